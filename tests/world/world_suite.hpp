#pragma once
// The world table's test suites around the fixture.

#include <gtest/gtest.h>

#include "tests/world/world_fixture.hpp"

namespace kavelmir::world::test {

// One service for a whole suite, its rate limits raised so that the suite's
// many players and runs are never refused for their number.
class OneServicePerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static unsigned short port();

private:
    static Service* service;
};

}  // namespace kavelmir::world::test

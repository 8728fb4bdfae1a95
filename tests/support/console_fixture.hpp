#pragma once
// A fresh console on the scripted device for each test.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "console/scripted/controls.hpp"
#include "support/key_printing.hpp"

namespace kavelmir {

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripted::reset();
        openConsole({}, stopPrompt);
    }
    void TearDown() override { closeConsole(); }

    static void keys(const std::vector<std::string>& list) { scripted::pushKeys(list); }

    // What the fatal stop says, as the program under test gives it.
    std::string_view stopPrompt;
};

}  // namespace kavelmir

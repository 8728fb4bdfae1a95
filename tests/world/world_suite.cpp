/*
 * Starts one service before a suite's first test and deletes it after the last, so the port can be
 * asked for only between the two.
 */
#include "tests/world/world_suite.hpp"

namespace kavelmir::world::test {

void reportBadEnd(const std::string& what) { ADD_FAILURE() << what; }

Service* OneServicePerSuite::service = nullptr;

void OneServicePerSuite::SetUpTestSuite() {
    service = new Service({"--claims-per-minute=100000", "--runs-per-minute=100000"});
}

void OneServicePerSuite::TearDownTestSuite() {
    delete service;
    service = nullptr;
}

unsigned short OneServicePerSuite::port() { return service->port(); }

}  // namespace kavelmir::world::test

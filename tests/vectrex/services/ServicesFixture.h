// Shared set-up of the console-services tests on the test console: a freshly powered test
// console and the library started with v_init, inside a temporary working directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TestConsole.h"
#include "TestSupport.h"
#include "vectrexInterface.h"

namespace servicestest {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs v_init again with the controller as set (standard output captured and returned).
    std::string restart();

    static std::string output(const std::function<void()>& f) { return outputOf(f); }

    std::unique_ptr<TemporaryWorkingDirectory> workdir;
    std::filesystem::path dir;       // the temporary working directory
};

}  // namespace servicestest

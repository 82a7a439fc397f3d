// Shared set-up of the console-services tests: a freshly powered test console, the library
// started with v_init inside a temporary working directory (removed afterwards, the old
// working directory restored), standard output captured per case, and a way to run code
// that ends the process in a child and read its exit status and output.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestConsole.h"
#include "vectrexInterface.h"

namespace servicestest {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs v_init again with the controller as set (standard output captured and returned).
    std::string restart();

    // Standard output of `f`.
    static std::string output(const std::function<void()>& f);

    std::filesystem::path dir;       // the temporary working directory
    std::filesystem::path previous;  // the working directory before the case
};

struct ChildResult {
    bool exited = false;  // ended through exit()
    int status = -1;      // its exit status
    std::string out;      // what it wrote to standard output
};

// Runs `f` in a child process; a child that returns from `f` ends with status 99.
ChildResult runInChild(const std::function<void()>& f);

// Writes and reads whole files.
void writeFile(const std::filesystem::path& p, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> readFile(const std::filesystem::path& p);

}  // namespace servicestest

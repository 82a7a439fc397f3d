// Files the tests write and read back: an empty directory of a test's own under the build's
// test output (QUASTRON_TEST_OUTPUT, or the system's temporary directory), and a file read
// whole.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quastron::test {

// `leaf` under the test output, emptied and made afresh.
inline std::filesystem::path freshOutputDir(const std::string& leaf) {
    const char* base = std::getenv("QUASTRON_TEST_OUTPUT");
    std::filesystem::path dir = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) / leaf;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace quastron::test

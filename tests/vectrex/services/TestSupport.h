// Helpers of the console-services tests that need no console: running code that ends the
// process in a child (its exit status and standard output), whole-file reads and writes,
// standard output of a call, and a temporary working directory.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace servicestest {

struct ChildResult {
    bool exited = false;  // ended through exit()
    int status = -1;      // its exit status
    std::string out;      // what it wrote to standard output
};

// Runs `f` in a child process; a child that returns from `f` ends with status 99.
ChildResult runInChild(const std::function<void()>& f);

// Standard output of `f`.
std::string outputOf(const std::function<void()>& f);

void writeFile(const std::filesystem::path& p, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> readFile(const std::filesystem::path& p);

// A fresh directory under /tmp made the working directory; the old one is restored and the
// directory removed when it goes.
class TemporaryWorkingDirectory {
public:
    TemporaryWorkingDirectory();
    ~TemporaryWorkingDirectory();
    TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
    TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;
    const std::filesystem::path& path() const { return dir_; }
    const std::filesystem::path& previous() const { return previous_; }

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

}  // namespace servicestest

/*
 * Isolates what tests do to the process: exits happen in a forked child whose output returns
 * through a pipe, and file work happens in a directory removed afterwards.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace servicestest {

namespace fs = std::filesystem;

ChildResult runInChild(const std::function<void()>& f) {
    ChildResult r;
    // Text still buffered here would be copied by the fork and printed a second time by the child.
    std::fflush(stdout);
    int pipefd[2];
    if (pipe(pipefd) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipefd[0]);
        dup2(pipefd[1], STDOUT_FILENO);
        close(pipefd[1]);
        f();
        std::fflush(stdout);
        // `_exit` skips the exit handlers and static destructors inherited from the test program;
        // it does not flush stdio either, hence the flush before it.
        _exit(99);
    }
    // While the parent holds a write end, the read loop would never see end of file.
    close(pipefd[1]);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
    close(pipefd[0]);
    int status = 0;
    // Waiting comes after draining the pipe, since a child blocked on a full pipe could not end.
    waitpid(pid, &status, 0);
    r.exited = WIFEXITED(status);
    r.status = r.exited ? WEXITSTATUS(status) : -1;
    return r;
}

std::string outputOf(const std::function<void()>& f) {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

void writeFile(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream o(p, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<unsigned char> readFile(const fs::path& p) {
    std::ifstream i(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(i), std::istreambuf_iterator<char>()};
}

TemporaryWorkingDirectory::TemporaryWorkingDirectory() : previous_(fs::current_path()) {
    char pattern[] = "/tmp/services-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary directory");
    dir_ = pattern;
    fs::current_path(dir_);
}

// Errors go to `ec` so the destructor does not throw. Permissions are added before the iterator
// advances, which lets it enter that directory next.
TemporaryWorkingDirectory::~TemporaryWorkingDirectory() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    // A case may have made directories read-only.
    for (auto it = fs::recursive_directory_iterator(dir_, ec); it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
}

}  // namespace servicestest

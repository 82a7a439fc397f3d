#include "ServicesFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace servicestest {

namespace fs = std::filesystem;

void ServicesTest::SetUp() {
    previous = fs::current_path();
    char pattern[] = "/tmp/services-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    fs::current_path(dir);
    errdone = 0;
    console().powerUp();  // controller at rest, nothing held
    restart();
}

void ServicesTest::TearDown() {
    fs::current_path(previous);
    std::error_code ec;
    // A case may have made the directory read-only.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    if (fs::exists(dir / "settings")) fs::permissions(dir / "settings", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
}

std::string ServicesTest::restart() {
    const std::uint8_t held = console().buttonsHeld;
    const auto stick = console().stick;
    console().powerUp();
    console().buttonsHeld = held;
    for (int i = 0; i < 4; ++i) console().stick[i] = stick[i];
    return output([] { v_init(); });
}

std::string ServicesTest::output(const std::function<void()>& f) {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

ChildResult runInChild(const std::function<void()>& f) {
    ChildResult r;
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
        _exit(99);
    }
    close(pipefd[1]);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exited = WIFEXITED(status);
    r.status = r.exited ? WEXITSTATUS(status) : -1;
    return r;
}

void writeFile(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream o(p, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> readFile(const fs::path& p) {
    std::ifstream i(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(i), std::istreambuf_iterator<char>()};
}

}  // namespace servicestest

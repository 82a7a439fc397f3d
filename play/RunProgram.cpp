#include "play/RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace quastron::play {

namespace {

pid_t child = -1;

// A stop request for the launcher is one for the program: it ends it, and its own copy of
// the launcher puts the terminal back. Ctrl-C reaches the program from the terminal itself.
void forward(int sig) {
    if (child > 0) ::kill(child, sig);
}

// Where to look for the program: the path as given when it has a slash, else each directory of
// PATH in turn, as a shell does (but without a shell's retry of a file that is not a program
// as a script: a file the kernel cannot start is reported).
std::vector<std::string> candidates(const std::string& name) {
    if (name.find('/') != std::string::npos) return {name};
    std::vector<std::string> out;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t start = 0;;) {
        const std::size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        out.push_back((dir.empty() ? "." : dir) + "/" + name);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// In the child, between fork and exec: only async-signal-safe calls. The first reason other
// than "not there" is the one reported.
[[noreturn]] void startChild(const std::vector<std::string>& paths, const std::vector<char*>& argv,
                             const std::vector<char*>& envp, int errorFd) {
    int e = ENOENT;
    for (const std::string& p : paths) {
        ::execve(p.c_str(), argv.data(), envp.data());
        if (errno != ENOENT && errno != ENOTDIR) {
            e = errno;
            break;
        }
    }
    ssize_t ignored = ::write(errorFd, &e, sizeof e);
    (void)ignored;
    ::_exit(127);
}

}  // namespace

int runProgramProcess(const Options& o) {
    const char* name = o.runProgram.c_str();
    std::vector<std::string> env;
    env.push_back(std::string(kHostedArgCount) + "=" + std::to_string(o.forwarded.size()));
    for (std::size_t i = 0; i < o.forwarded.size(); ++i) {
        env.push_back(std::string(kHostedArgPrefix) + std::to_string(i + 1) + "=" + o.forwarded[i]);
    }
    int errorPipe[2];
    int readyPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0 || ::pipe2(readyPipe, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "quastron-play: cannot start %s: %s\n", name, std::strerror(errno));
        return 126;
    }
    // The ready pipe's write end goes to the program (without close-on-exec), under a
    // number of its own that the program reads from the environment.
    const int readyFd = ::fcntl(readyPipe[1], F_DUPFD, 3);
    env.push_back(std::string(kHostedReadyFd) + "=" + std::to_string(readyFd));
    // The program's environment: the launcher's, without any such variables of an outer
    // run, and these.
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "QUASTRON_PLAY_", 14) != 0) envp.push_back(*e);
    }
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(name));
    for (const std::string& a : o.runArgs) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const std::vector<std::string> paths = candidates(o.runProgram);

    // The terminal as it is now, to put back if the program dies without doing so itself.
    termios terminalModes{};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &terminalModes) == 0;

    std::fflush(stdout);
    std::fflush(stderr);
    child = ::fork();
    if (child < 0) {
        std::fprintf(stderr, "quastron-play: cannot start %s: %s\n", name, std::strerror(errno));
        return 126;
    }
    if (child == 0) {
        startChild(paths, argv, envp, errorPipe[1]);
    }
    ::close(errorPipe[1]);
    ::close(readyPipe[1]);
    ::close(readyFd);

    // Ctrl-C and Ctrl-\ go to the program, which is in this terminal's foreground group;
    // the launcher stays to report how it ended.
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGQUIT, SIG_IGN);
    ::signal(SIGTERM, forward);
    ::signal(SIGHUP, forward);

    int execError = 0;
    const bool notStarted = ::read(errorPipe[0], &execError, sizeof execError) == sizeof execError;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (notStarted) {
        std::fprintf(stderr, "quastron-play: cannot start %s: %s\n", name, std::strerror(execError));
        return execError == ENOENT ? 127 : 126;
    }
    // The program says at start that it carries the launcher; anything else ran without
    // the emulated console. Whatever the program left open, this looks without waiting.
    pollfd ready{readyPipe[0], POLLIN, 0};
    char byte = 0;
    const bool hosted = ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) && ::read(readyPipe[0], &byte, 1) == 1;

    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        // A program killed outright (SIGKILL) leaves the terminal front end's modes and screen.
        if (terminal) {
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &terminalModes);
            if (::isatty(STDOUT_FILENO)) {
                static constexpr char kNormalScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
                ssize_t ignored = ::write(STDOUT_FILENO, kNormalScreen, sizeof kNormalScreen - 1);
                (void)ignored;
            }
        }
        std::fprintf(stderr, "quastron-play: %s crashed: %s (signal %d)%s\n", name, strsignal(sig), sig,
                     WCOREDUMP(status) ? ", core dumped" : "");
        return 128 + sig;
    }
    if (!hosted) {
        std::fprintf(stderr,
                     "quastron-play: %s ran without the emulated console (status %d): build it with the SDK for the "
                     "emulated platform (pkg-config quastron-svgalib or quastron-vectrex, or find_package(Quastron))\n",
                     name, WEXITSTATUS(status));
        return 1;
    }
    return WEXITSTATUS(status);
}

}  // namespace quastron::play

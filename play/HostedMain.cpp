// The launcher inside a program built with the SDK for the emulated platform.
//
// Such a program is linked with --wrap=main: the process starts here, with a copy of the
// launcher that runs the program's own main on a thread of its own against the emulated
// console, exactly as quastron-play runs its built-in programs, and shows it in a window,
// in the terminal, or records it. `quastron-play --run PROGRAM` starts the program with the
// launcher options in the environment; started by hand, it takes the defaults (a window
// when a display is present, else the terminal).
//
// The other wrapped calls give the launcher its frame ticks and its time:
//   v_WaitRecal, v_WaitRecal_buffered - after each frame boundary the controllers take what
//       the front end or the input script holds, and the recorder ends a span that is over;
//   usleep, nanosleep - on the program's thread in virtual time (the recorder), a sleep is
//       console time passing, so a program that paces itself by sleeping records as it runs.
// They live in this one object, so that the program's first reference (main) brings them all.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/Console.h"
#include "play/Launch.h"
#include "play/RunProgram.h"

extern "C" {
int __real_main(int argc, char** argv, char** envp);
int __wrap_main(int argc, char** argv, char** envp);
void __real_v_WaitRecal(void);
void __wrap_v_WaitRecal(void);
void __real_v_WaitRecal_buffered(int build);
void __wrap_v_WaitRecal_buffered(int build);
int __real_usleep(useconds_t us);
int __wrap_usleep(useconds_t us);
int __real_nanosleep(const struct timespec* request, struct timespec* remaining);
int __wrap_nanosleep(const struct timespec* request, struct timespec* remaining);
}

namespace {

int programArgc = 0;
char** programArgv = nullptr;
std::string programName = "program";
thread_local bool onProgramThread = false;

int runProgram() {
    onProgramThread = true;
    quastron::play::useShippedSettingsWhereNone();
    return __real_main(programArgc, programArgv, environ);
}

// The launcher options handed over by quastron-play --run, taken out of the environment so
// that a program the program starts does not see them.
std::vector<std::string> handedOptions() {
    std::vector<std::string> options;
    if (const char* fd = std::getenv(quastron::play::kHostedReadyFd)) {
        const int n = std::atoi(fd);
        if (n > 2) {
            const char ready = 'r';
            if (::write(n, &ready, 1) == 1) {
                ::close(n);
            }
        }
        ::unsetenv(quastron::play::kHostedReadyFd);
    }
    const char* count = std::getenv(quastron::play::kHostedArgCount);
    const int n = count ? std::atoi(count) : 0;
    for (int i = 1; i <= n; ++i) {
        const std::string name = quastron::play::kHostedArgPrefix + std::to_string(i);
        const char* value = std::getenv(name.c_str());
        options.emplace_back(value ? value : "");
        ::unsetenv(name.c_str());
    }
    ::unsetenv(quastron::play::kHostedArgCount);
    return options;
}

bool sleepsInConsoleTime() { return onProgramThread && quastron::play::consoleInVirtualTime(); }

}  // namespace

namespace quastron::play {

Program hostedProgram() { return {programName.c_str(), runProgram, "the program this copy of the launcher is in"}; }

}  // namespace quastron::play

extern "C" int __wrap_main(int argc, char** argv, char** /*envp*/) {
    programArgc = argc;
    programArgv = argv;
    if (argc > 0 && argv[0] != nullptr) {
        const std::string path = argv[0];
        programName = path.substr(path.find_last_of('/') + 1);
    }
    static std::vector<std::string> options = handedOptions();
    static std::vector<char*> launcherArgv;
    launcherArgv.push_back(argc > 0 ? argv[0] : const_cast<char*>("program"));
    for (std::string& o : options) launcherArgv.push_back(o.data());
    launcherArgv.push_back(nullptr);
    return quastron::play::launch(static_cast<int>(launcherArgv.size()) - 1, launcherArgv.data());
}

extern "C" void __wrap_v_WaitRecal(void) {
    __real_v_WaitRecal();
    quastron::play::programFrameTick();
}

extern "C" void __wrap_v_WaitRecal_buffered(int build) {
    __real_v_WaitRecal_buffered(build);
    quastron::play::programFrameTick();
}

extern "C" int __wrap_usleep(useconds_t us) {
    if (!sleepsInConsoleTime()) return __real_usleep(us);
    quastron::console::Console::instance().advance(static_cast<quastron::console::Tick>(us) *
                                                   quastron::console::kTicksPerMicro);
    return 0;
}

extern "C" int __wrap_nanosleep(const struct timespec* request, struct timespec* remaining) {
    if (!sleepsInConsoleTime()) return __real_nanosleep(request, remaining);
    if (request == nullptr || request->tv_nsec < 0 || request->tv_nsec >= 1000000000L || request->tv_sec < 0) {
        return __real_nanosleep(request, remaining);  // the system's own EINVAL or EFAULT
    }
    const auto ns = static_cast<quastron::console::Tick>(request->tv_sec) * 1000000000ULL +
                    static_cast<quastron::console::Tick>(request->tv_nsec);
    quastron::console::Console::instance().advance(ns * quastron::console::kTicksPerNs);
    if (remaining != nullptr) *remaining = {};
    return 0;
}

// quastron-play: runs a program on the emulated console, in a window, in the terminal, or
// headless as a recorder. The program runs on a thread of its own with its own main loop
// and reaches the console through the bus calls, as it would on a Pi; the front end runs
// on this thread and meets it only through the Session.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/Console.h"
#include "play/AudioRing.h"
#include "play/CalendarClock.h"
#include "play/Launch.h"
#include "play/Options.h"
#include "play/Recorder.h"
#include "play/RunProgram.h"
#include "play/Session.h"
#include "play/Terminal.h"
#include "play/Window.h"

#ifdef QUASTRON_PLAY_HAS_GAME
extern "C" int quastron_program_game_main(void);
#endif
#ifdef QUASTRON_PLAY_HAS_SELFTEST
extern "C" int quastron_program_selftest_main(void);
#endif

namespace quastron::play {

namespace {

using console::Console;

const std::vector<Program>& programs() {
    static const std::vector<Program> list = {
#ifdef QUASTRON_PLAY_HOSTED
        hostedProgram(),
#endif
#ifdef QUASTRON_PLAY_HAS_GAME
        {"quastron", quastron_program_game_main, "the game"},
#endif
#ifndef QUASTRON_PLAY_HOSTED
        {"demo", quastron_demo_main, "a ship that turns with the stick, drawn straight through the VIA"},
#ifdef QUASTRON_PLAY_HAS_SELFTEST
        {"selftest", quastron_program_selftest_main, "quastron-selftest: the checks of a console's wiring and board"},
#endif
#endif
    };
    return list;
}

std::vector<std::string> programNames() {
    std::vector<std::string> names;
    for (const Program& p : programs()) {
        names.emplace_back(p.name);
    }
    return names;
}

// The run, shared by the program's thread and this one.
struct Run {
    Options options;
    Session session;
    std::unique_ptr<Recorder> recorder;
    PadState scriptPads;
    bool virtualTime = false;
    std::unique_ptr<AudioRing> audio;  // the window's sound, when it plays any
    bool programEndsOnItsOwn = false;  // its end and status are the run's, not a failure
};
Run* run = nullptr;

// The sound made since the last frame, rendered in console time, to the host's audio and
// to the recording. Only on the program's thread, outside any console call.
void drainSound() {
    const bool recording = run->recorder && run->recorder->keepsSound();
    if (!run->audio && !recording) {
        return;
    }
    Console& c = Console::instance();
    c.sync();
    std::int16_t samples[4096];
    for (std::size_t n; (n = c.sound().drain(samples, std::size(samples))) > 0;) {
        if (run->audio) {
            run->audio->push(samples, n);
        }
        if (recording) {
            run->recorder->onSound(samples, n);
        }
    }
}

void printStats() {
    if (run == nullptr || !run->options.stats) {
        return;
    }
    const SessionStats s = run->session.stats();
    const double seconds = static_cast<double>(s.consoleTime) / (1e6 * console::kTicksPerMicro);
    const double refreshes = s.refreshes > 0 ? static_cast<double>(s.refreshes) : 1.0;
    const double replayMs = s.replayCycles / refreshes / 1500.0;  // 1500 VIA cycles a millisecond
    std::printf("stats: %.1f s of console time: %.1f program frames/s, %.1f replays/s, replay %.2f ms a refresh "
                "(%.1f%% of the 20 ms refresh), %.0f segments a refresh\n",
                seconds, seconds > 0 ? s.frames / seconds : 0.0, seconds > 0 ? s.refreshes / seconds : 0.0, replayMs,
                replayMs / 20.0 * 100.0, s.segments / refreshes);
}

#ifdef QUASTRON_PLAY_HOSTED
constexpr bool kProgramEndsOnItsOwn = true;
#else
constexpr bool kProgramEndsOnItsOwn = false;
#endif

// Every way the run ends comes here, on whichever thread: the terminal back to normal,
// the recorder's summary closed, figures printed, and the process gone without running
// the console's destructors under a program that may still be using it.
[[noreturn]] void endRun(int status) {
    restoreTerminal();
    if (run != nullptr && run->recorder) {
        // The recorder ends the run on the program's thread, between two of its frames:
        // the sound up to now is taken before the files are closed.
        drainSound();
        const Recorder::Closing closing = run->recorder->finish(Console::instance().now());
        std::fprintf(closing.error ? stderr : stdout, "%s%s\n", closing.error ? "quastron-play: " : "",
                     closing.line.c_str());
        // A program of its own (built with the SDK) and the self-test end when they are done,
        // with a status that is the launcher's; for the other built-in programs, which never
        // end by themselves, an end before the span is the recording's failure.
        const bool programsOwnEnd = run->programEndsOnItsOwn && closing.status == Recorder::kEndedEarly;
        if (!programsOwnEnd && (closing.status == Recorder::kWriteFailed || status == EXIT_SUCCESS)) {
            status = closing.status;
        }
    }
    printStats();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}

void onProgramExit(int status, void*) { endRun(status); }

// The whole of a text file; false with "cannot read FILE: reason" in `error`. A directory
// is refused at once (reading it would give nothing, an empty script without a word).
bool readFile(const std::string& path, std::string& out, std::string& error) {
    auto fail = [&](int errnum) {
        error = "cannot read " + path + ": " + std::strerror(errnum);
        return false;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail(errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(EISDIR);
    }
    out.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int saved = errno;
            ::close(fd);
            return fail(saved);
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace

bool consoleInVirtualTime() { return run != nullptr && run->virtualTime; }

PadState programFrameTick() {
    if (run == nullptr) {
        return {};
    }
    Console& c = Console::instance();
    run->session.frameTick();
    PadState pads;
    bool reset = false;
    bool done = false;
    if (run->recorder) {
        done = run->recorder->onFrame(c.now(), run->scriptPads, reset);
        pads = run->scriptPads;
    } else {
        // A paused front end holds the program here, between two frames; the console's
        // clock then goes on from where it stood.
        c.skipHostTime(run->session.holdWhilePaused());
        pads = run->session.pads();
        reset = run->session.takeReset();
    }
    for (int pad = 0; pad < 2; ++pad) {
        for (int b = 0; b < 4; ++b) {
            c.controllers().setButton(pad, b, (pads.buttons[pad] >> b) & 1);
        }
        c.controllers().setStick(pad, pads.stickX[pad], pads.stickY[pad]);
    }
    drainSound();
    if (done || (run->recorder && run->recorder->failed())) {
        endRun(EXIT_SUCCESS);
    }
    if (reset) {
        c.resetButton();
    }
    return pads;
}

int launch(int argc, char** argv) {
    static Run theRun;
    run = &theRun;
    Options& o = run->options;
    std::string message;
    switch (parseOptions(argc, argv, programNames(), o, message)) {
    case ParseResult::Help:
        std::printf("%s", message.c_str());
        return EXIT_SUCCESS;
    case ParseResult::Error:
        std::fprintf(stderr, "quastron-play: %s\n", message.c_str());
        return 2;
    case ParseResult::Run:
        break;
    }
    if (!o.runProgram.empty()) {
        return runProgramProcess(o);
    }
    [[maybe_unused]] const bool windowAsked = o.frontEnd == Options::FrontEnd::Window;  // read only with a window
    if (o.frontEnd == Options::FrontEnd::Auto) {
#ifdef QUASTRON_HAVE_WINDOW
        o.frontEnd = Options::FrontEnd::Window;  // the terminal when no window can be seen (below)
#else
        o.frontEnd = Options::FrontEnd::Terminal;
#endif
    }
#ifndef QUASTRON_HAVE_WINDOW
    if (o.frontEnd == Options::FrontEnd::Window) {
        std::fprintf(stderr, "quastron-play: built without SDL2, no window; try --terminal\n");
        return EXIT_FAILURE;
    }
#endif
    const Program* program = nullptr;
    for (const Program& p : programs()) {
        if (o.program == p.name) {
            program = &p;
        }
    }
    if (program == nullptr) {
        std::fprintf(stderr, "quastron-play: no program to run\n");
        return EXIT_FAILURE;
    }
    run->programEndsOnItsOwn = kProgramEndsOnItsOwn || std::string_view(program->name) == "selftest";

    if (o.frontEnd == Options::FrontEnd::Record) {
        std::vector<InputEvent> script;
        if (!o.inputScript.empty()) {
            std::string text, error;
            if (!readFile(o.inputScript, text, error)) {
                std::fprintf(stderr, "quastron-play: %s\n", error.c_str());
                return EXIT_FAILURE;
            }
            std::vector<std::string> warnings;
            const auto endMicros = static_cast<std::uint64_t>(std::llround(o.seconds * 1e6));
            auto events = parseInputScript(text, error, &warnings, endMicros);
            if (!events) {
                std::fprintf(stderr, "quastron-play: %s: %s\n", o.inputScript.c_str(), error.c_str());
                return EXIT_FAILURE;
            }
            for (const std::string& w : warnings) {
                std::fprintf(stderr, "quastron-play: %s: %s\n", o.inputScript.c_str(), w.c_str());
            }
            script = std::move(*events);
        }
        run->recorder = std::make_unique<Recorder>(o, std::move(script), [] { return Console::instance().viaAccesses(); },
                                                   console::SoundOutput::Settings{}.sampleRate);
        std::string error;
        if (!run->recorder->open(error)) {
            std::fprintf(stderr, "quastron-play: %s\n", error.c_str());
            return EXIT_FAILURE;
        }
        run->virtualTime = !o.realTime;
    }

    // The program's frame clock is SIGALRM: only the program's thread may take it, so it is
    // blocked here before any other thread (SDL's among them) is made.
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
#ifdef QUASTRON_HAVE_WINDOW
    // A window nobody can see (SDL's offscreen driver when the display is gone) would run the
    // game unseen: say so, and play in the terminal, or stop when a window was asked for.
    if (std::string why; o.frontEnd == Options::FrontEnd::Window && !windowVisible(why)) {
        if (windowAsked) {
            std::fprintf(stderr, "quastron-play: %s\n", why.c_str());
            return 2;
        }
        if (windowAvailable()) {  // with no display named at all, the terminal is the plain choice
            std::fprintf(stderr, "quastron-play: %s; playing in the terminal\n", why.c_str());
        }
        o.frontEnd = Options::FrontEnd::Terminal;
    }
#endif

    Console& c = Console::instance();
    Console::Settings settings;
    settings.time = run->virtualTime ? Console::Settings::TimeMode::Virtual : Console::Settings::TimeMode::RealTime;
    if (run->recorder) {
        // A recording always ends: a program that stops making frames is stopped a second
        // of console time after the span.
        settings.haltAt = static_cast<console::Tick>(std::llround((o.seconds + 1.0) * 3e9));
    }
    c.configure(settings);
    if (o.clockStart >= 0) {
        fixCalendarClock(o.clockStart);
    }
    c.tube().setRefreshObserver([](const console::Refresh& r) {
        run->session.publish(r);
        if (run->recorder) {
            run->recorder->onRefresh(r);
        }
    });
    if (o.frontEnd == Options::FrontEnd::Window && o.sound) {
        // Half a second of sound in hand at most: more would only be late.
        run->audio = std::make_unique<AudioRing>(static_cast<int>(c.sound().settings().sampleRate),
                                                 c.sound().settings().sampleRate / 2);
    }
    ::on_exit(onProgramExit, nullptr);

    std::thread([program] {
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, SIGALRM);
        pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
        try {
            std::exit(program->main());
        } catch (const Console::Halted&) {
            // The recorder's span is long over and the program makes no more frames (it
            // waits for something that never comes, as the demo after a reset).
            run->recorder->stalled();
            endRun(EXIT_SUCCESS);
        }
    }).detach();

    int status = EXIT_SUCCESS;
    switch (o.frontEnd) {
    case Options::FrontEnd::Window:
#ifdef QUASTRON_HAVE_WINDOW
        status = runWindow(run->session, o, run->audio.get());
#endif
        break;
    case Options::FrontEnd::Terminal:
        status = runTerminal(run->session, o);
        break;
    default:
        // The recorder works on the program's thread and ends the run from there.
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    endRun(status);
}

}  // namespace quastron::play

#ifndef QUASTRON_PLAY_HOSTED
int main(int argc, char** argv) { return quastron::play::launch(argc, argv); }
#endif

// The launcher as a user runs it, checked by what it shows: the recorder's PNG and summary,
// a real window on a virtual X server read back from the server's framebuffer, and the
// terminal front end inside tmux read back from the pane.
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "LauncherSupport.h"
#include "ShippedSettings.h"

namespace {

using namespace launcher_test;
using namespace std::chrono_literals;

TEST(Recorder, DemoRunWritesCheckedSnapshotsAndADeterministicSummary) {
    const fs::path dir = outputDir("record");
    const fs::path script = dir / "input.txt";
    std::ofstream(script) << "# turn right for a while\n0.2s stick 1 127 0\n0.6s stick 1 0 0\n";
    auto record = [&](const fs::path& out) {
        return shell("timeout 60 " + kLauncher + " --program demo --record " + out.string() +
                     " --seconds 1 --every 10 --framing face --stats --input " + script.string() + " > " +
                     (out / "stdout.txt").string() + " 2>&1");
    };
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    ASSERT_EQ(record(dir / "a"), 0) << readFile(dir / "a" / "stdout.txt");
    ASSERT_EQ(record(dir / "b"), 0);

    // 50 refreshes a second for a second of console time; each shows the demo's picture.
    const std::string summary = readFile(dir / "a" / "summary.txt");
    const std::vector<std::string> lines = linesOf(summary);
    ASSERT_GE(lines.size(), 49u);
    EXPECT_EQ(lines[0].rfind("# refresh", 0), 0u);
    int full = 0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        unsigned long number = 0, lineCount = 0, dots = 0, cycles = 0;
        double start = 0;
        unsigned long bus = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lu %lf %lu %lu %lu %lu", &number, &start, &lineCount, &dots, &bus,
                              &cycles),
                  6)
            << lines[i];
        full += lineCount >= 7;  // the face's frame and the ship
        EXPECT_NEAR(static_cast<double>(cycles), 30000.0, 200.0) << lines[i];
    }
    EXPECT_GE(full, 45);
    // Virtual time: the same run gives the same record.
    EXPECT_EQ(summary, readFile(dir / "b" / "summary.txt"));
    const std::string out = readFile(dir / "a" / "stdout.txt");
    EXPECT_NE(out.find("replays/s"), std::string::npos) << out;

    // The snapshots: the face's frame (16 000 by 20 000 units inside a face of 16 500 by
    // 20 500) shows near the picture's corners, the centre dot, and dark elsewhere.
    Grey early, late;
    ASSERT_TRUE(readPng(dir / "a" / "refresh-00010.png", early));
    ASSERT_TRUE(readPng(dir / "a" / "refresh-00040.png", late));
    ASSERT_EQ(early.width, 600u);
    const double scale = 600.0 / 33000.0;
    const unsigned left = static_cast<unsigned>((16500 - 16000) * scale);
    const unsigned top = static_cast<unsigned>((20500 - 20000) * scale);
    EXPECT_GT(brightestNear(early, left, top, 3), 80);
    EXPECT_GT(brightestNear(early, early.width - 1 - left, early.height - 1 - top, 3), 80);
    EXPECT_GT(brightestNear(early, early.width / 2, early.height / 2, 2), 200);  // the dot
    EXPECT_EQ(brightestNear(early, early.width / 4, early.height / 8, 5), 0);
    // The ship's nose: up at the start, turned right by the stick later.
    const unsigned noseUp = static_cast<unsigned>(early.height / 2 - 6000 * scale);
    EXPECT_GT(brightestNear(early, early.width / 2, noseUp, 3), 60);
    EXPECT_EQ(brightestNear(late, late.width / 2, noseUp, 3), 0);
}

#ifdef QUASTRON_PLAY_HAS_SELFTEST
// The self-test run by the launcher: it ends by itself once its checks are done, with its
// verdict as the launcher's status, and its test pattern is on the tube meanwhile.
TEST(Recorder, TheSelftestRunsToItsEndWithItsVerdict) {
    const fs::path dir = outputDir("selftest");
    const int status = shell("timeout 300 " + kLauncher + " --program selftest --record " + dir.string() +
                             " --seconds 60 --every 0 > " + (dir / "stdout.txt").string() + " 2>&1");
    const std::string out = readFile(dir / "stdout.txt");
    EXPECT_EQ(status, 0) << out;
    unsigned passed = 0;
    for (const std::string& line : linesOf(out)) passed += line.rfind("PASS  ", 0) == 0;
    EXPECT_EQ(passed, 11u) << out;
    EXPECT_EQ(out.find("FAIL  "), std::string::npos) << out;
    EXPECT_NE(out.find("11 of 11 checks passed"), std::string::npos) << out;
    EXPECT_NE(out.find("the program ended after"), std::string::npos) << out;
    // The last refreshes show the pattern: the border's 4 lines, the cross's 2, the circle's
    // 32 sides and the 8 brightness steps.
    const std::vector<std::string> rows = linesOf(readFile(dir / "summary.txt"));
    ASSERT_GE(rows.size(), 3u);
    unsigned long number = 0, lineCount = 0;
    double start = 0;
    ASSERT_EQ(std::sscanf(rows.back().c_str(), "%lu %lf %lu", &number, &start, &lineCount), 3) << rows.back();
    EXPECT_GE(lineCount, 46u) << rows.back();
}
#endif

// Runs the launcher in a 400 x 520 window on a virtual display for `seconds`, and grabs the
// screen while it still runs.
bool screensOfWindow(const char* name, std::vector<const char*> args, std::chrono::milliseconds first,
                     int looks, std::vector<Grey>& screens) {
    const fs::path dir = outputDir(name);
    VirtualDisplay x(dir);
    if (!x.up()) {
        ADD_FAILURE() << "Xvfb did not start";
        return false;
    }
    args.insert(args.begin(), {kLauncher.c_str(), "--window", "--size", "400x520", "--no-sound"});
    args.push_back(nullptr);
    const pid_t launcher = fork();
    if (launcher == 0) {
        setenv("DISPLAY", x.name().c_str(), 1);
        execv(kLauncher.c_str(), const_cast<char* const*>(args.data()));
        _exit(127);
    }
    std::this_thread::sleep_for(first);
    bool grabbed = true;
    for (int i = 0; i < looks; ++i) {
        if (i > 0) {
            std::this_thread::sleep_for(500ms);
        }
        screens.emplace_back();
        grabbed = grabbed && x.grab(screens.back());
    }
    int status = 0;
    const bool stillRunning = waitpid(launcher, &status, WNOHANG) == 0;
    kill(launcher, SIGTERM);
    waitpid(launcher, &status, 0);
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(grabbed);
    if (grabbed) {
        writePng(dir / "screen.png", screens.back());  // for a person to look at
    }
    return stillRunning && grabbed;
}

bool screenOfWindow(const char* name, std::vector<const char*> args, std::chrono::milliseconds after, Grey& screen) {
    std::vector<Grey> screens;
    const bool ok = screensOfWindow(name, std::move(args), after, 1, screens);
    if (ok) {
        screen = std::move(screens.front());
    }
    return ok;
}

// The window sits in the middle of the 640 x 800 screen: x 120-519, y 140-659, with a key
// line (12 pixels) at its bottom; the tube fills the rest in its portrait shape.
constexpr unsigned kWx = 120, kWy = 140, kWw = 400, kWh = 520, kHelp = 12;

struct Lit {
    std::size_t inside = 0, outside = 0, help = 0;
};
Lit litPixels(const Grey& screen) {
    Lit l;
    for (unsigned y = 0; y < screen.height; ++y) {
        for (unsigned x = 0; x < screen.width; ++x) {
            if (screen.at(x, y) < 60) {
                continue;
            }
            const bool inside = x >= kWx && x < kWx + kWw && y >= kWy && y < kWy + kWh;
            (inside ? l.inside : l.outside) += 1;
            l.help += inside && y >= kWy + kWh - kHelp;
        }
    }
    return l;
}

// Where a point of the face (beam units) lands on the screen for a frame of half-width
// `halfW` (the face's shape).
std::pair<unsigned, unsigned> onScreen(double x, double y, double halfW) {
    const double halfH = halfW * 41000.0 / 33000.0;
    const double scale = std::min(kWw / (2 * halfW), (kWh - kHelp) / (2 * halfH));
    return {static_cast<unsigned>(kWx + kWw / 2.0 + x * scale), static_cast<unsigned>(kWy + (kWh - kHelp) / 2.0 - y * scale)};
}

TEST(Window, RealWindowShowsTheTubeAndTheHelpLine) {
    if (!haveTool("Xvfb")) {
        GTEST_SKIP() << "no Xvfb";
    }
    Grey screen;
    ASSERT_TRUE(screenOfWindow("window-demo", {"--framing", "face", "--program", "demo"}, 3000ms, screen));
    const Lit lit = litPixels(screen);
    EXPECT_GT(lit.inside, 1000u);                   // lines, not a blank tube
    EXPECT_LT(lit.inside, std::size_t{kWw} * kWh / 4);  // and not a white one
    EXPECT_EQ(lit.outside, 0u);
    EXPECT_GT(lit.help, 100u);  // the help line along the bottom
    // The centre dot, and the face's frame near the tube's top left corner.
    const auto [cx, cy] = onScreen(0, 0, 16500);
    EXPECT_GT(brightestNear(screen, cx, cy, 3), 100);  // a dot outshines the lines (about 60)
    const auto [fx, fy] = onScreen(-16000, 20000, 16500);
    EXPECT_GT(brightestNear(screen, fx, fy, 4), 60);
}

#ifdef BOUNCE_PROGRAM
// A program of its own, built with the SDK, started with --run in the window.
TEST(Window, AProgramStartedWithRunShowsInTheWindow) {
    if (!haveTool("Xvfb")) {
        GTEST_SKIP() << "no Xvfb";
    }
    Grey screen;
    ASSERT_TRUE(screenOfWindow("window-run", {"--run", BOUNCE_PROGRAM}, 2000ms, screen));
    const Lit lit = litPixels(screen);
    EXPECT_GT(lit.inside, 200u);  // its bouncing lines
    EXPECT_EQ(lit.outside, 0u);
}
#endif

TEST(Window, SoundChipReachesTheHostAudio) {
    if (!haveTool("Xvfb")) {
        GTEST_SKIP() << "no Xvfb";
    }
    // SDL's disk driver writes what it would play to a file: signed 16-bit mono at 44.1 kHz.
    const fs::path dir = outputDir("window-sound");
    const fs::path audio = dir / "audio.raw";
    VirtualDisplay x(dir);
    ASSERT_TRUE(x.up());
    const pid_t launcher = fork();
    if (launcher == 0) {
        setenv("DISPLAY", x.name().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
        execl(kLauncher.c_str(), kLauncher.c_str(), "--window", "--size", "300x380", "--program", "demo",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(2s);
    kill(launcher, SIGTERM);
    waitpid(launcher, nullptr, 0);
    const std::string raw = readFile(audio);
    std::vector<std::int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    // The demo greets with 0.3 s of tone A at about 500 Hz (period 187 at 1.5 MHz / 16). The
    // window plays at the host's pace: on a busy host the audio device may run dry and insert
    // silence into the tone, so the pitch is judged by the spacing of its rising edges, which
    // such gaps do not change, rather than by the span from its first to its last sample.
    std::vector<std::size_t> rises;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i] != 0 && samples[i - 1] == 0) {
            rises.push_back(i);
        }
    }
    ASSERT_GT(rises.size(), 2u) << "silence";
    std::vector<std::size_t> periods;
    for (std::size_t i = 1; i < rises.size(); ++i) {
        periods.push_back(rises[i] - rises[i - 1]);
    }
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    const double hz = 44100.0 / static_cast<double>(periods[periods.size() / 2]);
    const double expectedHz = 1500000.0 / (16 * 187);
    EXPECT_NEAR(hz, expectedHz, 50.0);
    // One rising edge a period: 0.3 s of tone. At the host's pace its length in the recording
    // grows with the host's load (0.38 s seen at three jobs a core); a tone cut short, or one
    // that never stops (it would fill the whole 2 s), is a fault.
    const double toneSeconds = static_cast<double>(rises.size()) / expectedHz;
    EXPECT_GT(toneSeconds, 0.25);
    EXPECT_LT(toneSeconds, 1.0);
}

#ifdef QUASTRON_PLAY_HAS_GAME
TEST(Recorder, GameFromAFixedCalendarClockRepeatsExactly) {
    // The game seeds its asteroids from the calendar clock: with --clock two recordings are
    // the same refresh for refresh, and another start gives another game.
    const fs::path dir = outputDir("record-game");
    auto record = [&](const std::string& name, const char* clock) {
        fs::create_directories(dir / name);
        const int rc = shell("timeout 120 " + kLauncher + " --record " + (dir / name).string() +
                             " --seconds 3 --every 0 --clock " + clock + " > " + (dir / name / "stdout.txt").string() +
                             " 2>&1");
        EXPECT_EQ(rc, 0) << readFile(dir / name / "stdout.txt");
        return readFile(dir / name / "summary.txt");
    };
    const std::string first = record("a", "1234567");
    const std::string again = record("b", "1234567");
    const std::string other = record("c", "7654321");
    // The screen is refreshed 50 times a second while the game waits, for 3 s.
    ASSERT_GE(linesOf(first).size(), 145u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

// The game draws 20 frames a second; the screen is refreshed 50 times a second all the same,
// each refresh showing a whole game frame: in virtual time and at the host's pace alike. Ten
// seconds of the game from a fixed calendar clock, a scripted pilot turning, thrusting and
// firing through the first level, recorded with the recorder's summary and figures.
void expectFiftyWholeRefreshesASecond(const char* pace, bool realTime) {
    const fs::path dir = outputDir(std::string("record-refresh-") + pace);
    const fs::path pilot = dir / "pilot.txt";
    std::ofstream(pilot) << "# turn, thrust and fire through the first level\n"
                            "1s stick 1 127 0\n1.5s press 1 4\n2.5s release 1 4\n3s stick 1 0 -127\n"
                            "3.4s stick 1 -127 0\n4s tap 1 4 150ms\n5s stick 1 0 0\n5.5s tap 1 3 200ms\n"
                            "6s press 1 4\n7s release 1 4\n7.5s stick 1 127 -127\n8.5s stick 1 0 0\n"
                            "9s tap 1 4 150ms\n";
    double seconds = 0, frames = 0, replays = 0;
    // At the host's pace the emulated console keeps up only while the host has the time for
    // it: a run on a machine busy with other work may fall behind, so it gets further tries.
    // In virtual time a run is exact, and the sanitizers' slowdown only makes it take longer.
    const int attempts = realTime ? 3 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        ASSERT_EQ(shell(std::string(realTime ? "timeout 120 " : "timeout 600 ") + kLauncher + " --record " +
                        dir.string() + (realTime ? " --real-time" : "") +
                        " --seconds 10 --every 0 --stats --clock 1766400000 --input " + pilot.string() + " > " +
                        (dir / "stdout.txt").string() + " 2>&1"),
                  0)
            << readFile(dir / "stdout.txt");
        const std::string stdoutText = readFile(dir / "stdout.txt");
        const std::size_t at = stdoutText.find("stats: ");
        ASSERT_NE(at, std::string::npos) << stdoutText;
        ASSERT_EQ(std::sscanf(stdoutText.c_str() + at, "stats: %lf s of console time: %lf program frames/s, %lf replays/s",
                              &seconds, &frames, &replays),
                  3)
            << stdoutText.substr(at);
        if (replays >= 49.0) break;
    }
    EXPECT_NEAR(seconds, 10.0, 0.05);
    EXPECT_NEAR(frames, 20.0, 0.3);
    EXPECT_GE(replays, 49.0);

    // From the first refresh that shows the game on, none is empty or shows a frame's first
    // few lines only; in virtual time (the host's load cannot stretch a replay there) none
    // runs beyond its 20 ms period.
    const std::vector<std::string> rows = linesOf(readFile(dir / "summary.txt"));
    ASSERT_GE(rows.size(), 490u);
    bool inPlay = false;
    int shown = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        unsigned long number = 0, lineCount = 0, dots = 0, bus = 0, cycles = 0;
        double start = 0;
        ASSERT_EQ(std::sscanf(rows[i].c_str(), "%lu %lf %lu %lu %lu %lu", &number, &start, &lineCount, &dots, &bus,
                              &cycles),
                  6)
            << rows[i];
        inPlay = inPlay || lineCount > 0;
        if (!inPlay) continue;
        ++shown;
        EXPECT_GT(lineCount, 20u) << "refresh " << number << " shows no whole game frame";
        if (!realTime) {
            EXPECT_LT(cycles, 30000u + 400u) << "refresh " << number << " overran its period";
        }
    }
    EXPECT_GE(shown, 480);
}

TEST(Recorder, GameScreenRefreshes50TimesASecondWithWholeFrames) { expectFiftyWholeRefreshesASecond("virtual", false); }

TEST(RecorderAtTheHostsPace, GameScreenRefreshes50TimesASecondWithWholeFrames) {
    expectFiftyWholeRefreshesASecond("real", true);
}

TEST(Window, GameInARealWindowLightsTheTubeAndTheStatusLine) {
    if (!haveTool("Xvfb")) {
        GTEST_SKIP() << "no Xvfb";
    }
    // Looks every half second from 1 s to 7 s: the status line is hidden during the second
    // half of a get-ready countdown (at the start, and after the ship is lost), shown otherwise.
    std::vector<Grey> screens;
    // From a fixed calendar clock, so the asteroids start where they leave the ship alone for
    // these seconds: a ship lost while the test looks hides the status line for a while.
    ASSERT_TRUE(screensOfWindow("window-game", {"--clock", "1000000000"}, 1000ms, 13, screens));
    // The status line starts at the top left of the console's text space, about (-16 000,
    // 16 800) in beam units; the default frame is the face (half-width 16 500).
    const auto [x0, y0] = onScreen(-17000, 18500, 16500);
    const auto [x1, y1] = onScreen(-12000, 15500, 16500);
    std::size_t cornerLooks = 0;
    for (const Grey& screen : screens) {
        const Lit lit = litPixels(screen);
        EXPECT_GT(lit.inside, 300u);  // never a blank tube
        EXPECT_EQ(lit.outside, 0u);
        std::size_t corner = 0;
        for (unsigned y = y0; y <= y1; ++y) {
            for (unsigned x = x0; x <= x1; ++x) {
                corner += screen.at(x, y) >= 60;
            }
        }
        cornerLooks += corner > 15;
    }
    EXPECT_GE(cornerLooks, 4u) << "status line corner " << x0 << "," << y0 << " to " << x1 << "," << y1;
}
#endif

// tmux running the terminal front end in a detached session of a known size.
class Tmux {
public:
    explicit Tmux(const std::string& command, int columns = 100, int rows = 42)
        : socket_("quastron-test-" + std::to_string(getpid()) + "-" + std::to_string(sessions_++)) {
        // The pane's shell ignores Ctrl-C (an interactive shell would not be in the job's
        // process group); after the run it shows how the run ended and the terminal's modes.
        started_ = shell("LANG=C.UTF-8 tmux -u -L " + socket_ + " new-session -d -x " + std::to_string(columns) +
                         " -y " + std::to_string(rows) + " \"trap '' INT; LANG=C.UTF-8 " +
                         command + "; echo EXITED \\$?; stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo -e -icanon -e -echo | tr '\\n' ' '; sleep 30\"") == 0;
    }
    ~Tmux() { shell("tmux -L " + socket_ + " kill-server >/dev/null 2>&1"); }
    bool started() const { return started_; }
    void keys(const std::string& keys) { shell("tmux -L " + socket_ + " send-keys " + keys); }
    // The pid of the command the pane's shell runs.
    pid_t commandPid() {
        const fs::path f = fs::temp_directory_path() / (socket_ + ".pid");
        shell("ps -o pid= --ppid $(tmux -L " + socket_ + " list-panes -F '#{pane_pid}') > " + f.string());
        const std::string text = readFile(f);
        fs::remove(f);
        return static_cast<pid_t>(std::atoi(text.c_str()));
    }
    std::vector<std::string> pane() {
        const fs::path f = fs::temp_directory_path() / (socket_ + ".txt");
        shell("tmux -L " + socket_ + " capture-pane -p > " + f.string());
        std::vector<std::string> rows = linesOf(readFile(f));
        fs::remove(f);
        return rows;
    }

private:
    static inline int sessions_ = 0;  // one server per session: a closing one cannot get in the way
    std::string socket_;
    bool started_ = false;
};

// Raised Braille dots in the cells of columns [c0, c1) of rows [r0, r1).
int raisedDots(const std::vector<std::string>& rows, std::size_t r0, std::size_t r1, std::size_t c0, std::size_t c1) {
    int n = 0;
    for (std::size_t r = r0; r < std::min(r1, rows.size()); ++r) {
        // Each Braille cell is three bytes: E2, A0-A3, 80-BF.
        const std::string& row = rows[r];
        std::size_t column = 0;
        for (std::size_t i = 0; i < row.size(); ++column) {
            if (static_cast<unsigned char>(row[i]) == 0xE2 && i + 2 < row.size()) {
                const unsigned bits = ((static_cast<unsigned char>(row[i + 1]) & 0x03u) << 6) |
                                      (static_cast<unsigned char>(row[i + 2]) & 0x3Fu);
                if (column >= c0 && column < c1) {
                    n += __builtin_popcount(bits);
                }
                i += 3;
            } else {
                ++i;
            }
        }
    }
    return n;
}

// Braille dots that differ between two captures in rows [r0, r1), columns [c0, c1).
int differentDots(const std::vector<std::string>& a, const std::vector<std::string>& b, std::size_t r0, std::size_t r1,
                  std::size_t c0, std::size_t c1) {
    int n = 0;
    for (std::size_t r = r0; r < std::min({r1, a.size(), b.size()}); ++r) {
        for (std::size_t c = c0; c < c1; ++c) {
            const std::size_t i = c * 3;
            if (i + 2 >= a[r].size() || i + 2 >= b[r].size()) {
                break;
            }
            auto bits = [&](const std::string& row) {
                return ((static_cast<unsigned char>(row[i + 1]) & 0x03u) << 6) | (static_cast<unsigned char>(row[i + 2]) & 0x3Fu);
            };
            n += __builtin_popcount(bits(a[r]) ^ bits(b[r]));
        }
    }
    return n;
}

TEST(Terminal, BrailleTubeInTmuxTurnsTheShipAndRestoresTheTerminal) {
    if (!haveTool("tmux")) {
        GTEST_SKIP() << "no tmux";
    }
    Tmux tmux(kLauncher + " --terminal --framing face --program demo");
    ASSERT_TRUE(tmux.started());
    std::this_thread::sleep_for(1500ms);
    const std::vector<std::string> first = tmux.pane();
    std::this_thread::sleep_for(500ms);
    const std::vector<std::string> still = tmux.pane();
    ASSERT_GE(first.size(), 41u);
    // The picture (41 rows above the help line): the frame's edges and the ship in the middle.
    EXPECT_GT(raisedDots(first, 0, 41, 0, 100), 200);
    EXPECT_NE(first[41].find("R reset"), std::string::npos) << first[41];
    // The middle of the picture, where the ship is. In real time a ramp may start anywhere
    // within a VIA cycle, so a line can land a dot apart from one refresh to the next; a
    // turn moves most of the ship's dots.
    const int shipDots = raisedDots(first, 14, 27, 38, 62);
    EXPECT_GT(shipDots, 20);
    EXPECT_LT(differentDots(first, still, 14, 27, 38, 62), shipDots / 4);  // nothing turns by itself

    for (int i = 0; i < 6; ++i) {
        tmux.keys("Right");
        std::this_thread::sleep_for(100ms);
    }
    std::this_thread::sleep_for(300ms);
    const std::vector<std::string> turned = tmux.pane();
    EXPECT_GT(differentDots(first, turned, 14, 27, 38, 62), shipDots / 2);
    // The frame's top edge is still drawn along the first rows.
    EXPECT_GT(raisedDots(turned, 0, 2, 0, 100), 100);

    tmux.keys("q");
    std::this_thread::sleep_for(500ms);
    const std::vector<std::string> after = tmux.pane();
    std::string all;
    for (const std::string& r : after) {
        all += r + "\n";
    }
    EXPECT_NE(all.find("EXITED 0"), std::string::npos) << all;
    EXPECT_EQ(raisedDots(after, 0, after.size(), 0, 100), 0) << all;  // the normal screen is back
}

TEST(Terminal, RestoredOnEveryWayOut) {
    if (!haveTool("tmux")) {
        GTEST_SKIP() << "no tmux";
    }
    struct Ending {
        const char* what;
        const char* keys;  // or nothing: a crash signal instead
        const char* status;
    };
    for (const Ending e : {Ending{"quit key", "q", "EXITED 0"}, Ending{"Ctrl-C", "C-c", "EXITED 130"},
                           Ending{"crash", nullptr, "EXITED 139"}}) {
        SCOPED_TRACE(e.what);
        Tmux tmux(kLauncher + " --terminal --program demo");
        ASSERT_TRUE(tmux.started());
        // Up and drawing (a loaded machine may take a moment).
        bool drawing = false;
        for (int i = 0; i < 50 && !drawing; ++i) {
            std::this_thread::sleep_for(100ms);
            drawing = raisedDots(tmux.pane(), 0, 41, 0, 100) > 100;
        }
        ASSERT_TRUE(drawing);
        std::this_thread::sleep_for(200ms);
        if (e.keys != nullptr) {
            tmux.keys(e.keys);
        } else {
            const pid_t pid = tmux.commandPid();
            ASSERT_GT(pid, 0);
            kill(pid, SIGSEGV);
        }
        std::this_thread::sleep_for(700ms);
        std::string all;
        for (const std::string& r : tmux.pane()) {
            all += r + "\n";
        }
        EXPECT_NE(all.find(e.status), std::string::npos) << all;
        EXPECT_NE(all.find("icanon echo"), std::string::npos) << all;  // line modes back
        EXPECT_EQ(raisedDots(tmux.pane(), 0, 42, 0, 100), 0) << all;   // the normal screen is back
    }
}

// The terminal front end in an interactive shell: Ctrl-Z gives the terminal back (line modes
// and the normal screen) and the shell its prompt; fg brings raw mode and the picture back;
// the quit key then ends it with the terminal restored. SIGUSR1 and SIGPIPE, which end the
// program, restore it too.
TEST(Terminal, StopsWithCtrlZAndComesBackWithFg) {
    if (!haveTool("tmux") || !haveTool("bash")) {
        GTEST_SKIP() << "no tmux or no bash";
    }
    const auto drawing = [](Tmux& tmux) {
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(100ms);
            if (raisedDots(tmux.pane(), 0, 41, 0, 100) > 100) return true;
        }
        return false;
    };
    const auto paneText = [](Tmux& tmux) {
        std::string all;
        for (const std::string& r : tmux.pane()) all += r + "\n";
        return all;
    };
    // The terminal's line modes, as a script the shell runs (no quoting through tmux).
    const fs::path modesScript = fs::temp_directory_path() / ("quastron-modes-" + std::to_string(getpid()) + ".sh");
    {
        std::ofstream script(modesScript);
        script << "stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo -e -icanon -e -echo | tr '\\n' ' '; echo\n";
    }
    const std::string modes = "sh " + modesScript.string();
    Tmux tmux("PS1=READY: bash --norc --noprofile -i");
    ASSERT_TRUE(tmux.started());
    std::this_thread::sleep_for(300ms);
    tmux.keys("'" + kLauncher + " --terminal --program demo' Enter");
    ASSERT_TRUE(drawing(tmux));
    std::this_thread::sleep_for(200ms);

    tmux.keys("C-z");
    std::this_thread::sleep_for(700ms);
    std::string all = paneText(tmux);
    EXPECT_NE(all.find("Stopped"), std::string::npos) << all;
    EXPECT_EQ(raisedDots(tmux.pane(), 0, 42, 0, 100), 0) << all;  // the normal screen
    tmux.keys("'" + modes + "' Enter");
    std::this_thread::sleep_for(500ms);
    all = paneText(tmux);
    EXPECT_NE(all.find("icanon echo"), std::string::npos) << all;  // line modes while stopped

    tmux.keys("fg Enter");
    EXPECT_TRUE(drawing(tmux)) << paneText(tmux);  // the picture back
    // Raw mode back: a single key, with no Enter, quits.
    tmux.keys("q");
    std::this_thread::sleep_for(700ms);
    tmux.keys("'echo EXIT=$?' Enter");
    tmux.keys("'" + modes + "' Enter");
    std::this_thread::sleep_for(500ms);
    all = paneText(tmux);
    EXPECT_NE(all.find("EXIT=0"), std::string::npos) << all;
    EXPECT_NE(all.find("icanon echo"), std::string::npos) << all;
    EXPECT_EQ(raisedDots(tmux.pane(), 0, 42, 0, 100), 0) << all;
    fs::remove(modesScript);

    for (const auto& [name, sig, status] : {std::tuple{"SIGUSR1", SIGUSR1, "EXITED 138"},
                                            std::tuple{"SIGPIPE", SIGPIPE, "EXITED 141"}}) {
        SCOPED_TRACE(name);
        Tmux ended(kLauncher + " --terminal --program demo");
        ASSERT_TRUE(ended.started());
        ASSERT_TRUE(drawing(ended));
        const pid_t pid = ended.commandPid();
        ASSERT_GT(pid, 0);
        kill(pid, sig);
        std::this_thread::sleep_for(700ms);
        const std::string text = paneText(ended);
        EXPECT_NE(text.find(status), std::string::npos) << text;
        EXPECT_NE(text.find("icanon echo"), std::string::npos) << text;
        EXPECT_EQ(raisedDots(ended.pane(), 0, 42, 0, 100), 0) << text;
    }
}

#ifdef QUASTRON_PLAY_HAS_GAME
TEST(Terminal, GameShipTurnsInTheBrailleTube) {
    if (!haveTool("tmux")) {
        GTEST_SKIP() << "no tmux";
    }
    // The game seeds its asteroids from the calendar clock; the launcher fixes it, so the
    // asteroids start where they started when these values were chosen, clear of the ship
    // for the seconds the test looks. In real time a run can still drift from that by a
    // frame or two; if something crosses the ship, the next start is tried.
    // The working directory's settings: the shipped ones with both sizes doubled.
    const fs::path bigPicture = outputDir("terminal-big-picture");
    ASSERT_TRUE(quastron::test::writeSettingsWithSizes(fs::path(QUASTRON_FITTED_SETTINGS_DIR) / "default", bigPicture,
                                                       1.0f, 0.75f));
    for (const char* clock : {"1000000000", "1100000000", "1200000000"}) {
        SCOPED_TRACE(clock);
        // A large terminal, the face's framing and a picture twice the size of the shipped
        // settings' (which fit the whole svgalib screen onto the face), so the ship covers
        // a good many dots.
        Tmux tmux("cd " + bigPicture.string() + " && " + kLauncher + " --terminal --framing face --clock " + clock, 160,
                  70);
        ASSERT_TRUE(tmux.started());
        // The game opens with the ship in the middle, nose up; the title rises past it.
        std::this_thread::sleep_for(6s);
        // The ship: the cells round the middle of the 160 x 69 picture.
        const std::size_t r0 = 28, r1 = 42, c0 = 72, c1 = 89;
        // Left alone, the ship stays put; in real time a line may start a little late when
        // the host is busy, so three looks give the picture's own unsteadiness.
        std::vector<std::vector<std::string>> idle;
        for (int i = 0; i < 3; ++i) {
            idle.push_back(tmux.pane());
            ASSERT_GE(idle.back().size(), 69u);
            std::this_thread::sleep_for(300ms);
        }
        int unsteady = 0;
        for (int i = 0; i < 3; ++i) {
            for (int j = i + 1; j < 3; ++j) {
                unsteady = std::max(unsteady, differentDots(idle[i], idle[j], r0, r1, c0, c1));
            }
        }
        const int shipDots = raisedDots(idle[0], r0, r1, c0, c1);
        if (unsteady > shipDots / 3 || shipDots < 10) {
            continue;  // something else was there
        }
        for (int i = 0; i < 8; ++i) {
            tmux.keys("Right");
            std::this_thread::sleep_for(100ms);
        }
        const std::vector<std::string> turned = tmux.pane();
        EXPECT_GT(raisedDots(turned, r0, r1, c0, c1), 10);
        // The stick turned it: its cells changed by more than the picture wavers by itself.
        for (const auto& look : idle) {
            EXPECT_GT(differentDots(look, turned, r0, r1, c0, c1), unsteady + 3);
        }
        tmux.keys("q");
        std::this_thread::sleep_for(500ms);
        std::string all;
        for (const std::string& r : tmux.pane()) {
            all += r + "\n";
        }
        EXPECT_NE(all.find("EXITED 0"), std::string::npos) << all;
        return;
    }
    FAIL() << "something crossed the ship in every run";
}
#endif

TEST(Launcher, HelpAndBadOptions) {
    const fs::path dir = outputDir("help");
    EXPECT_EQ(shell(kLauncher + " --help > " + (dir / "help.txt").string()), 0);
    const std::string help = readFile(dir / "help.txt");
    for (const char* option : {"--window", "--terminal", "--record DIR", "--input FILE", "--stats"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(shell(kLauncher + " --bogus 2> " + (dir / "err.txt").string()), 2);
    EXPECT_NE(readFile(dir / "err.txt").find("unknown option"), std::string::npos);
}

}  // namespace

// quastron-play --run as a user runs it: programs built with the SDK, started by the launcher
// in the recorder, judged by their exit status, what they print, and the refreshes on the tube.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RecordedRun.h"

namespace {

namespace fs = std::filesystem;
using quastron::test::quoted;
using quastron::test::readFile;
using quastron::test::RefreshLine;
using quastron::test::summary;

fs::path outputDir(const std::string& name) { return quastron::test::freshOutputDir("run-" + name); }

struct Ran {
    int status = -1;  // the exit status, -1 if the launcher itself did not exit
    std::string out, err;
};

Ran launcher(const fs::path& dir, const std::vector<std::string>& args) {
    std::string command = quoted(QUASTRON_PLAY_BINARY);
    for (const std::string& a : args) {
        command += ' ';
        command += quoted(a);
    }
    command += " >" + quoted((dir / "stdout").string()) + " 2>" + quoted((dir / "stderr").string()) + " </dev/null";
    const int status = std::system(command.c_str());
    Ran r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(dir / "stdout");
    r.err = readFile(dir / "stderr");
    return r;
}

int litPixels(const fs::path& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str())) return -1;
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return -1;
    int lit = 0;
    for (png_byte p : pixels) lit += p > 64;
    return lit;
}

TEST(Run, TheProgramsExitStatusIsTheLaunchers) {
    struct Case {
        std::vector<std::string> programArgs;
        int status;
    };
    const Case cases[] = {{{"exit", "3"}, 3}, {{"exit", "0"}, 0}, {{"exit", "42"}, 42}};
    for (const Case& c : cases) {
        const fs::path dir = outputDir("status-" + c.programArgs[1]);
        std::vector<std::string> args = {"--record", (dir / "rec").string(), "--seconds", "2", "--run", STATUS_PROGRAM};
        args.insert(args.end(), c.programArgs.begin(), c.programArgs.end());
        const Ran r = launcher(dir, args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.find("quastron-play:"), std::string::npos) << r.err;
        // It drew its line before it ended: the refresh of its retrace shows it.
        bool drawn = false;
        for (const RefreshLine& l : summary(dir / "rec")) drawn = drawn || l.lines == 1;
        EXPECT_TRUE(drawn);
    }
}

TEST(Run, ACrashOrAProgramThatCannotStartIsReportedWithItsReason) {
    // A file nobody may run, and one that may be run but holds no program (nor a #! line).
    fs::create_directories(fs::path(NOT_A_PROGRAM).parent_path());
    std::ofstream(NOT_A_PROGRAM) << "echo not run\n";
    fs::permissions(NOT_A_PROGRAM, fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(NOT_AN_ELF) << "echo not run either\n";
    fs::permissions(NOT_AN_ELF, fs::perms::owner_all);
    struct Case {
        const char* name;
        std::vector<std::string> run;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"abort", {STATUS_PROGRAM, "abort"}, 128 + 6, "crashed: Aborted (signal 6)"},
        {"missing", {"./no-such-program"}, 127, "cannot start ./no-such-program: No such file or directory"},
        {"not-executable", {NOT_A_PROGRAM}, 126, "cannot start " NOT_A_PROGRAM ": Permission denied"},
        {"not-a-program", {NOT_AN_ELF}, 126, "cannot start " NOT_AN_ELF ": Exec format error"},
        {"not-built-with-the-sdk", {"/bin/true"}, 1, "/bin/true ran without the emulated console"},
    };
    for (const Case& c : cases) {
        const fs::path dir = outputDir(c.name);
        std::vector<std::string> args = {"--record", (dir / "rec").string(), "--seconds", "2", "--run"};
        args.insert(args.end(), c.run.begin(), c.run.end());
        const Ran r = launcher(dir, args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find("quastron-play: "), std::string::npos) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
}

// Its own arguments reach the program unchanged, the options before --run the launcher in it:
// here the fixed calendar clock.
TEST(Run, ArgumentsGoToTheProgramAndOptionsToItsLauncher) {
    const fs::path dir = outputDir("arguments");
    const Ran r = launcher(dir, {"--record", (dir / "rec").string(), "--clock", "1000000000", "--run", STATUS_PROGRAM,
                                 "clock", "two words", "--seconds", "-x"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("clock 1000000000\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("arg 1 [two words]\narg 2 [--seconds]\narg 3 [-x]\n"), std::string::npos) << r.out;
}

TEST(Run, TheSvgalibPatternIsShownAndEndsAtTheFireButton) {
    const fs::path dir = outputDir("pattern");
    std::ofstream(dir / "input.txt") << "0.5s tap 1 4 100ms\n";
    const Ran r = launcher(dir, {"--record", (dir / "rec").string(), "--seconds", "10", "--every", "10", "--input",
                                 (dir / "input.txt").string(), "--run", PATTERN_PROGRAM});
    EXPECT_EQ(r.status, 0) << r.err;  // 0: the key it saw was the fire button (space)
    const std::vector<RefreshLine> refreshes = summary(dir / "rec");
    ASSERT_FALSE(refreshes.empty());
    // It ended soon after the press, long before the recorder's 10 s...
    EXPECT_LT(refreshes.back().startMs, 1000.0);
    // ...and until then every refresh after the first showed its seven lines and four pixels.
    int shown = 0;
    for (const RefreshLine& l : refreshes) {
        if (l.number < 2) continue;
        EXPECT_EQ(l.lines, 7) << "refresh " << l.number;
        EXPECT_GE(l.dots, 4) << "refresh " << l.number;
        ++shown;
    }
    EXPECT_GE(shown, 20);
    EXPECT_GT(litPixels(dir / "rec" / "refresh-00020.png"), 1000);
}

// A demo that draws its picture and waits for the retrace shows one picture a refresh: every
// refresh holds exactly one pass of its loop (its trail of 12 lines), none piles up or is lost.
TEST(Run, ADemoPacedByTheRetraceShowsOnePassOfItsLoopPerRefresh) {
    const fs::path dir = outputDir("bounce");
    constexpr int kFrames = 60;
    constexpr int kTrail = 12;
    const Ran r = launcher(dir, {"--record", (dir / "rec").string(), "--seconds", "3", "--every", "0", "--run",
                                 BOUNCE_PROGRAM, std::to_string(kFrames)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("bounce: 60 frames"), std::string::npos) << r.out;
    int withLines = 0;
    for (const RefreshLine& l : summary(dir / "rec")) {
        if (l.lines == 0) continue;
        ++withLines;
        EXPECT_EQ(l.lines, std::min(withLines, kTrail)) << "refresh " << l.number;
    }
    EXPECT_EQ(withLines, kFrames);
}

#ifdef QUASTRON_PLAY_HAS_VIDEO
// A program that sets its own refresh rate is recorded at that rate: as many frames a
// second as it has refreshes, over the whole span.
TEST(Run, AVideoKeepsTheProgramsOwnRefreshRate) {
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no ffprobe";
    }
    const fs::path dir = outputDir("video-rate");
    for (int hz : {60, 25}) {
        SCOPED_TRACE(hz);
        const fs::path video = dir / ("rate-" + std::to_string(hz) + ".mp4");
        const Ran r = launcher(dir, {"--record", (dir / "rec").string(), "--seconds", "2", "--every", "0", "--video",
                                     video.string(), "--run", STATUS_PROGRAM, "refresh", std::to_string(hz)});
        ASSERT_EQ(r.status, 0) << r.err;
        const fs::path report = dir / "probe.txt";
        std::system(("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                     "stream=r_frame_rate,nb_read_frames:format=duration -of default=noprint_wrappers=1 " +
                     quoted(video.string()) + " > " + quoted(report.string()) + " 2>&1")
                        .c_str());
        const std::string probe = readFile(report);
        EXPECT_NE(probe.find("r_frame_rate=" + std::to_string(hz) + "/1\n"), std::string::npos) << probe;
        EXPECT_NE(probe.find("nb_read_frames=" + std::to_string(2 * hz) + "\n"), std::string::npos) << probe;
        const std::size_t at = probe.find("duration=");
        ASSERT_NE(at, std::string::npos) << probe;
        EXPECT_NEAR(std::stod(probe.substr(at + 9)), 2.0, 0.025) << probe;
    }
}
#endif

}  // namespace

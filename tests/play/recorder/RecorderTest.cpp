// The recorder as a user runs it, judged by its files and its words: the sound measured
// with sox, the video as ffprobe and ffmpeg read it, the exit status and the closing line
// when a file fails or the program ends before the span asked for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"

namespace {

namespace fs = std::filesystem;

const std::string kLauncher = QUASTRON_PLAY_BINARY;

using quastron::test::readFile;

fs::path outputDir(const std::string& name) { return quastron::test::freshOutputDir("recorder-" + name); }

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveTool(const char* tool) { return shell(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0; }

// A figure from sox's report, such as "Rough   frequency:  500"; -1 when absent.
double soxFigure(const std::string& report, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(report, m, std::regex(name + R"(:\s+(-?[0-9.]+))"))) {
        return -1.0;
    }
    return std::stod(m[1]);
}

// Runs the launcher with `args`; its standard output and error land in `out`.
int record(const std::string& args, const fs::path& out) {
    return shell("timeout 120 " + kLauncher + " " + args + " > " + out.string() + " 2>&1");
}

TEST(RecorderSound, DemoToneMeasuresFiveHundredHertz) {
    if (!haveTool("sox")) {
        GTEST_SKIP() << "no sox";
    }
    const fs::path dir = outputDir("sound");
    const fs::path wav = dir / "demo.wav";
    ASSERT_EQ(record("--program demo --record " + (dir / "out").string() + " --seconds 1 --every 0 --audio " +
                         wav.string(),
                     dir / "log.txt"),
              0)
        << readFile(dir / "log.txt");
    const auto sox = [&](const std::string& effects) {
        const fs::path report = dir / "sox.txt";
        shell("sox " + wav.string() + " -n " + effects + " stat 2> " + report.string());
        return readFile(report);
    };
    // The whole span: one second at 44.1 kHz, 16-bit mono.
    const std::string whole = sox("");
    EXPECT_DOUBLE_EQ(soxFigure(whole, "Samples read"), 44100.0) << whole;
    // The demo greets with 0.3 s of tone A, period 187: 1.5 MHz / (16 x 187) = 501 Hz.
    // Through a band around it the square wave's fundamental alone is left, and sox's
    // rough frequency reads it.
    const std::string tone = sox("trim 0.01 0.28 sinc 300-700");
    EXPECT_NEAR(soxFigure(tone, "Rough\\s+frequency"), 501.3, 5.0) << tone;
    EXPECT_GT(soxFigure(tone, "RMS\\s+amplitude"), 0.005) << tone;
    // Then it is quiet.
    const std::string after = sox("trim 0.32");
    EXPECT_DOUBLE_EQ(soxFigure(after, "Maximum\\s+amplitude"), soxFigure(after, "Minimum\\s+amplitude")) << after;
}

// A file that fails stops the recording: the file and the reason named, the partial file
// gone (a device named as the output is left alone), and status 1.
TEST(RecorderFiles, AFailedWriteStopsTheRecordingAndSaysWhy) {
    const fs::path dir = outputDir("failures");
    struct Case {
        const char* name;
        std::string before;  // shell commands run first, in the case's directory
        std::string args;
        std::string says;
        std::string gone;  // a file that must not be left behind
        std::string kept;  // a file that must be there
    };
    const std::string full = std::strerror(ENOSPC);
    const Case cases[] = {
        {"audio", "", "--seconds 1 --every 0 --audio /dev/full", "cannot write /dev/full: " + full, "", ""},
        // The summary is checked on every write (10 s fill the stream's buffer several times)
        // and on close (1 s fits in it).
        {"summary-long", "mkdir out && ln -s /dev/full out/summary.txt", "--seconds 10 --every 0",
         "cannot write out/summary.txt: " + full, "", ""},
        {"summary-close", "mkdir out && ln -s /dev/full out/summary.txt", "--seconds 1 --every 0",
         "cannot write out/summary.txt: " + full, "", ""},
        // Files of at most 2 kB, as on a disk that fills up: the first snapshot (the dark
        // tube) fits, the second (the demo's picture, 3 kB) does not.
        {"snapshot", "ulimit -f 2", "--seconds 1 --every 1",
         "cannot write out/refresh-00001.png: " + std::string(std::strerror(EFBIG)), "out/refresh-00001.png",
         "out/refresh-00000.png"},
#ifdef QUASTRON_PLAY_HAS_VIDEO
        // The video's writes are buffered: 1 s of the demo (10 kB) fails when the file is
        // finished, 10 s (40 kB) while the run goes on.
        {"video-close", "ulimit -f 2", "--seconds 1 --every 0 --video video.mp4",
         "cannot write video.mp4: " + std::string(std::strerror(EFBIG)), "video.mp4", "out/summary.txt"},
        {"video-full", "ln -s /dev/full video.mp4", "--seconds 10 --every 0 --video video.mp4",
         "cannot write video.mp4: " + full, "", "video.mp4"},
#endif
    };
    for (const Case& c : cases) {
        const fs::path here = dir / c.name;
        fs::create_directories(here);
        // SIGXFSZ ignored, so an over-long file gives EFBIG as a full disk gives ENOSPC.
        const std::string command = "cd " + here.string() + " && trap '' XFSZ && " +
                                    (c.before.empty() ? "true" : c.before) + " && timeout 120 " + kLauncher +
                                    " --program demo --record out " + c.args + " > log.txt 2>&1";
        EXPECT_EQ(shell("bash -c \"" + command + "\""), 1) << c.name << ": " << readFile(here / "log.txt");
        const std::string log = readFile(here / "log.txt");
        EXPECT_NE(log.find("quastron-play: " + c.says + "; recording stopped after "), std::string::npos)
            << c.name << ": " << log;
        if (!c.gone.empty()) {
            EXPECT_FALSE(fs::exists(here / c.gone)) << c.name;
        }
        if (!c.kept.empty()) {
            EXPECT_TRUE(fs::exists(here / c.kept)) << c.name;
        }
    }
    struct stat st {};
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A program that ends before the span, or stops making frames, is reported with the
// console time it was recorded for, and status 3.
TEST(RecorderFiles, AProgramThatEndsEarlyIsReportedSo) {
    const fs::path dir = outputDir("early");
    struct Case {
        const char* name;
        const char* program;
        const char* script;
        const char* says;
    };
    const Case cases[] = {
#ifdef QUASTRON_PLAY_HAS_GAME
        // The controller's four-button gesture ends the game.
        {"gesture", "quastron", "1s press 1 1\n1s press 1 2\n1s press 1 3\n1s press 1 4\n",
         "the program ended after 1.0"},
#endif
        // The demo waits for a timer that a reset stopped: it is stopped a second past the span.
        {"stall", "demo", "1s reset\n", "the program made no frame after 1.0"},
    };
    for (const Case& c : cases) {
        const fs::path script = dir / (std::string(c.name) + ".txt");
        std::ofstream(script) << c.script;
        const fs::path log = dir / (std::string(c.name) + ".log");
        EXPECT_EQ(record("--program " + std::string(c.program) + " --record " + (dir / c.name).string() +
                             " --seconds 3 --every 0 --input " + script.string(),
                         log),
                  3)
            << readFile(log);
        const std::string said = readFile(log);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_NE(said.find("(3.000 s asked)"), std::string::npos) << said;
    }
}

#ifdef QUASTRON_PLAY_HAS_VIDEO
// ffprobe's report of one stream ("v:0", "a:0") or of the container (""), as key=value lines.
std::string probe(const fs::path& video, const std::string& stream, const fs::path& dir) {
    const fs::path report = dir / "probe.txt";
    const std::string select = stream.empty() ? "-show_format" : "-count_frames -show_streams -select_streams " + stream;
    shell("ffprobe -v error " + select + " " + video.string() + " > " + report.string() + " 2>&1");
    return readFile(report);
}

std::string field(const std::string& report, const std::string& key) {
    std::smatch m;
    return std::regex_search(report, m, std::regex("(^|\n)" + key + "=([^\n]*)")) ? m[2].str() : "";
}

// An 8-bit grey picture read back through ffmpeg (a PGM).
struct Grey {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    int at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[static_cast<std::size_t>(y) * width + x];
    }
};

Grey readGrey(const std::string& ffmpegInput, const fs::path& dir) {
    const fs::path pgm = dir / "frame.pgm";
    fs::remove(pgm);
    shell("ffmpeg -v error -y " + ffmpegInput + " -frames:v 1 -pix_fmt gray " + pgm.string());
    Grey g;
    std::ifstream in(pgm, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> g.width >> g.height >> maxval;
    in.get();
    if (magic != "P5" || g.width <= 0 || g.height <= 0) {
        return Grey{};
    }
    g.pixels.resize(static_cast<std::size_t>(g.width) * g.height);
    in.read(reinterpret_cast<char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
    return g;
}

// The share of `a`'s lit pixels in the middle of the picture (where the ship turns, inside
// the demo's border in either framing) that have a lit pixel of `b` beside them; -1 when
// `a` has none there.
double overlap(const Grey& a, const Grey& b) {
    int lit = 0, met = 0;
    for (int y = a.height * 3 / 10; y < a.height * 7 / 10; ++y) {
        for (int x = a.width * 3 / 10; x < a.width * 7 / 10; ++x) {
            if (a.at(x, y) < 96) {
                continue;
            }
            ++lit;
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy) {
                for (int dx = -2; dx <= 2 && !near; ++dx) {
                    near = b.at(x + dx, y + dy) >= 48;
                }
            }
            met += near;
        }
    }
    return lit == 0 ? -1.0 : static_cast<double>(met) / lit;
}

// The video as ffprobe sees it: as long as the recording, at the refresh rate, with the
// console's sound, in whichever container the name asks for.
TEST(RecorderVideo, FfprobeReportsTheLengthTheRateAndTheSound) {
    if (!haveTool("ffprobe") || !haveTool("sox")) {
        GTEST_SKIP() << "no ffprobe or sox";
    }
    const fs::path dir = outputDir("video");
    struct Case {
        const char* file;
        double seconds;
        const char* picture;
    };
    for (const Case& c : {Case{"demo.mp4", 2.0, "h264"}, Case{"demo.mkv", 1.5, "h264"}}) {
        SCOPED_TRACE(c.file);
        const fs::path video = dir / c.file;
        char seconds[16];
        std::snprintf(seconds, sizeof seconds, "%.1f", c.seconds);
        ASSERT_EQ(record("--program demo --record " + (dir / "out").string() + " --seconds " + seconds +
                             " --every 0 --video " + video.string(),
                         dir / "log.txt"),
                  0)
            << readFile(dir / "log.txt");
        const std::string format = probe(video, "", dir);
        // AAC's last frame of 1024 samples may run 23 ms past the end.
        EXPECT_NEAR(std::stod("0" + field(format, "duration")), c.seconds, 0.025) << format;
        const std::string picture = probe(video, "v:0", dir);
        EXPECT_EQ(field(picture, "codec_name"), c.picture) << picture;
        EXPECT_EQ(field(picture, "r_frame_rate"), "50/1") << picture;
        EXPECT_EQ(field(picture, "avg_frame_rate"), "50/1") << picture;
        EXPECT_EQ(field(picture, "nb_read_frames"), std::to_string(static_cast<int>(c.seconds * 50))) << picture;
        EXPECT_EQ(field(picture, "width"), "600");
        EXPECT_EQ(field(picture, "height"), "746");  // the face's shape, made even
        const std::string sound = probe(video, "a:0", dir);
        EXPECT_EQ(field(sound, "codec_type"), "audio") << sound;
        EXPECT_EQ(field(sound, "codec_name"), "aac") << sound;
        EXPECT_EQ(field(sound, "sample_rate"), "44100") << sound;
        EXPECT_EQ(field(sound, "channels"), "1") << sound;
        // The sound is the console's: the demo's greeting, 0.3 s of 501 Hz, then quiet.
        const fs::path wav = dir / "sound.wav";
        shell("ffmpeg -v error -y -i " + video.string() + " -vn " + wav.string());
        const auto sox = [&](const std::string& effects) {
            const fs::path report = dir / "sox.txt";
            shell("sox " + wav.string() + " -n " + effects + " stat 2> " + report.string());
            return readFile(report);
        };
        const std::string tone = sox("trim 0.03 0.24 sinc 300-700");
        EXPECT_NEAR(soxFigure(tone, "Rough\\s+frequency"), 501.3, 5.0) << tone;
        EXPECT_GT(soxFigure(tone, "RMS\\s+amplitude"), 0.005) << tone;
        EXPECT_LT(soxFigure(sox("trim 0.5"), "RMS\\s+amplitude"), 0.001);
    }
    // A name that gives no video format is refused before anything is written.
    const fs::path out = dir / "refused";
    EXPECT_EQ(record("--program demo --record " + out.string() + " --seconds 1 --video " + (dir / "run.txt").string(),
                     dir / "log.txt"),
              1);
    EXPECT_NE(readFile(dir / "log.txt").find("cannot write " + (dir / "run.txt").string() +
                                             ": its name gives no video format (try .mp4 or .mkv)"),
              std::string::npos)
        << readFile(dir / "log.txt");
    EXPECT_FALSE(fs::exists(out / "summary.txt"));
}

// Each frame shows the refresh that began in its slot, in the framing asked for: the ship,
// turning with the stick, stands where the snapshot of that refresh has it.
TEST(RecorderVideo, EachFrameShowsItsRefreshInTheChosenFraming) {
    if (!haveTool("ffmpeg")) {
        GTEST_SKIP() << "no ffmpeg";
    }
    const fs::path dir = outputDir("video-frames");
    const fs::path script = dir / "turn.txt";
    std::ofstream(script) << "0.1s stick 1 127 0\n";
    for (const char* framing : {"face", "drawn"}) {
        SCOPED_TRACE(framing);
        const fs::path out = dir / framing;
        const fs::path video = dir / (std::string(framing) + ".mp4");
        ASSERT_EQ(record("--program demo --record " + out.string() + " --seconds 2 --every 10 --framing " + framing +
                             " --input " + script.string() + " --video " + video.string(),
                         dir / "log.txt"),
                  0)
            << readFile(dir / "log.txt");
        // The refreshes' starts, from the summary.
        std::map<int, double> startMs;
        std::istringstream summary(readFile(out / "summary.txt"));
        for (std::string line; std::getline(summary, line);) {
            int number = 0;
            double start = 0;
            if (line[0] != '#' && std::sscanf(line.c_str(), "%d %lf", &number, &start) == 2) {
                startMs[number] = start;
            }
        }
        const auto snapshot = [&](int refresh) {
            char png[32];
            std::snprintf(png, sizeof png, "refresh-%05d.png", refresh);
            return readGrey("-i " + (out / png).string(), dir);
        };
        for (auto [refresh, other] : {std::pair{40, 70}, std::pair{70, 40}}) {
            SCOPED_TRACE(refresh);
            const int slot = static_cast<int>(startMs.at(refresh) * 50 / 1000);
            const Grey frame =
                readGrey("-i " + video.string() + " -vf 'select=eq(n\\," + std::to_string(slot) + ")'", dir);
            const Grey same = snapshot(refresh);
            ASSERT_EQ(frame.width, same.width);
            EXPECT_NEAR(frame.height, same.height, 1);  // made even for the encoder
            EXPECT_GT(overlap(same, frame), 0.9);
            EXPECT_GT(overlap(frame, same), 0.9);
            // The ship turned between the two refreshes: the other one's picture is not this.
            EXPECT_LT(overlap(snapshot(other), frame), 0.5);
        }
    }
}
#endif

TEST(RecorderFiles, InputScriptsThatCannotBeReadOrMislead) {
    const fs::path dir = outputDir("input");
    const fs::path log = dir / "log.txt";
    const std::string run = "--program demo --record " + (dir / "out").string() + " --seconds 1 --every 0 --input ";
    EXPECT_EQ(record(run + dir.string(), log), 1);
    EXPECT_NE(readFile(log).find("cannot read " + dir.string() + ": " + std::strerror(EISDIR)), std::string::npos)
        << readFile(log);
    EXPECT_EQ(record(run + (dir / "none.txt").string(), log), 1);
    EXPECT_NE(readFile(log).find("cannot read " + (dir / "none.txt").string() + ": " + std::strerror(ENOENT)),
              std::string::npos)
        << readFile(log);
    // A script out of order or beyond the end runs, with a warning for each such line.
    const fs::path script = dir / "late.txt";
    std::ofstream(script) << "0.5s stick 1 127 0\n0.2s stick 1 0 0\n2s press 1 1\n";
    EXPECT_EQ(record(run + script.string(), log), 0) << readFile(log);
    const std::string said = readFile(log);
    EXPECT_NE(said.find(script.string() + ": line 2: the event at 200 ms comes before line 1's at 500 ms"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(script.string() + ": line 3: the event at 2 s is not reached: the run ends at 1 s"),
              std::string::npos)
        << said;
}

}  // namespace

// The recorder as a user runs it, judged by its files and its words: the sound measured
// with sox, the exit status and the closing line when a file fails or the program ends
// before the span asked for.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kLauncher = QUASTRON_PLAY_BINARY;

fs::path outputDir(const std::string& name) {
    const char* base = std::getenv("QUASTRON_TEST_OUTPUT");
    fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / ("recorder-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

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

}  // namespace

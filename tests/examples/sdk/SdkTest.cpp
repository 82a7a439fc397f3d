// The SDK as someone with a program of their own uses it: a staging install, the examples
// built against it with pkg-config and with find_package, run by the installed launcher in
// the recorder, and what they show on the tube.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RecordedRun.h"
#include "ShippedSettings.h"

namespace {

namespace fs = std::filesystem;
using quastron::test::readFile;
using quastron::test::RefreshLine;
using quastron::test::summary;

fs::path root() {
    const char* base = std::getenv("QUASTRON_TEST_OUTPUT");
    return fs::path(base ? base : fs::temp_directory_path().string()) / "examples-sdk";
}

// Runs a shell command, its output into `log`; the exit status.
int shell(const std::string& command, const fs::path& log) {
    const int status = std::system((command + " >'" + log.string() + "' 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path stage() { return root() / "stage"; }
fs::path launcher() { return stage() / "bin" / "quastron-play"; }

// The install, and the examples built against it both ways; false (with logs in root()) when
// any step fails.
bool installAndBuild() {
    bool ready = false;
    fs::remove_all(root());
    fs::create_directories(root() / "pkg-config");
    ready = shell(std::string(CMAKE_COMMAND) + " --install '" + BUILD_DIR + "' --prefix '" + stage().string() +
                      "' --component sdk && " + CMAKE_COMMAND + " --install '" + BUILD_DIR + "' --prefix '" +
                      stage().string() + "' --component launcher",
                  root() / "install.log") == 0;
    if (!ready) return false;
    const std::string pc = "PKG_CONFIG_PATH='" + (stage() / INSTALL_LIBDIR / "pkgconfig").string() + "' ";
    for (const char* example : {"bounce", "wireframe", "sketch"}) {
        // Exactly as the README has it: the C compiler, the source, pkg-config.
        const std::string command = pc + C_COMPILER + " '" + EXAMPLES_DIR + "/" + example + ".c' -o '" +
                                    (root() / "pkg-config" / example).string() + "' $(" + pc +
                                    "pkg-config --cflags --libs quastron-svgalib) -lm";
        ready = ready && shell(command, root() / (std::string("pkg-config-") + example + ".log")) == 0;
    }
    ready = ready &&
            shell(std::string(CMAKE_COMMAND) + " -S '" + EXAMPLES_DIR + "' -B '" + (root() / "find-package").string() +
                      "' -DCMAKE_PREFIX_PATH='" + stage().string() + "' -DCMAKE_C_COMPILER='" + C_COMPILER + "' && " +
                      CMAKE_COMMAND + " --build '" + (root() / "find-package").string() + "'",
                  root() / "find-package.log") == 0;
    return ready;
}

// Runs an example with the installed launcher in the recorder; its output.
// `workdir`, when given, is the working directory of the run (its settings/ are the program's).
std::string record(const fs::path& program, const std::string& name, const std::string& options,
                   const std::string& args, int& status, const fs::path& workdir = {}) {
    const fs::path dir = root() / "runs" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string command;
    if (!workdir.empty()) {
        command = "cd '";
        command += workdir.string();
        command += "' && ";
    }
    command += "'";
    command += launcher().string();
    command += "' --record '" + (dir / "rec").string() + "' " + options + " --run '" + program.string() + "' " + args;
    status = shell(command, dir / "output.txt");
    return readFile(dir / "output.txt");
}
fs::path recording(const std::string& name) { return root() / "runs" / name / "rec"; }

const char* const kBuilds[] = {"pkg-config", "find-package"};

void bouncingLinesShowOnePassPerRefresh() {
    for (const char* build : kBuilds) {
        int status = -1;
        const std::string name = std::string("bounce-") + build;
        const std::string out = record(root() / build / "bounce", name, "--seconds 2 --every 0", "40", status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_NE(out.find("bounce: 40 frames"), std::string::npos) << out;
        int withLines = 0;
        for (const RefreshLine& r : summary(recording(name))) {
            if (r.lines == 0) continue;
            ++withLines;
            EXPECT_EQ(r.lines, std::min(withLines, 12)) << build << " refresh " << r.number;
        }
        EXPECT_EQ(withLines, 40) << build;
    }
}

// The title and the frame counter are drawn in strokes; a reader of text reads them on the tube.
void theTurningWireframeWritesItsTitleAndFrameCount() {
    if (std::system("command -v tesseract >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "no tesseract (scripts/setup-debian.sh installs it)";
        return;
    }
    // The reader reads the title's thin strokes at the size the whole svgalib screen has at
    // sizes 1.0 (twice the shipped settings', which fit it onto the face): the runs get
    // settings of their own with those sizes, and the frame that holds all of that screen.
    const fs::path big = root() / "big-picture";
    ASSERT_TRUE(
        quastron::test::writeSettingsWithSizes(fs::path(QUASTRON_FITTED_SETTINGS_DIR) / "default", big, 1.0f, 1.0f));
    for (const char* build : kBuilds) {
        int status = -1;
        const std::string name = std::string("wireframe-") + build;
        const std::string out = record(root() / build / "wireframe", name,
                                       "--seconds 1 --every 15 --png-width 900 --framing drawn", "20", status, big);
        ASSERT_EQ(status, 0) << out;
        std::vector<RefreshLine> refreshes = summary(recording(name));
        ASSERT_GT(refreshes.size(), 16u);
        // The cube's 12 edges, the box and the text: the same count every refresh once it turns.
        for (std::size_t i = 3; i < refreshes.size() && i < 20; ++i) EXPECT_GE(refreshes[i].lines, 12 + 3 + 40);
        const fs::path png = recording(name) / "refresh-00015.png";
        ASSERT_TRUE(fs::exists(png));
        const fs::path text = root() / "runs" / name / "ocr";
        ASSERT_EQ(shell("tesseract '" + png.string() + "' '" + text.string() + "'", root() / "runs" / name / "ocr.log"),
                  0);
        const std::string read = readFile(text.string() + ".txt");
        EXPECT_NE(read.find("WIREFRAME"), std::string::npos) << read;
        EXPECT_NE(read.find("FRAME"), std::string::npos) << read;
    }
}

// The stick moves the pen and button 1 draws: a stroke appears beside the frame and the cursor.
void theDrawingToyDrawsWhereTheStickTakesThePen() {
    const fs::path input = root() / "sketch-input.txt";
    std::ofstream(input) << "0.2s stick 1 120 80\n0.2s press 1 1\n0.8s release 1 1\n0.8s stick 1 0 0\n";
    for (const char* build : kBuilds) {
        int status = -1;
        const std::string name = std::string("sketch-") + build;
        const std::string out = record(root() / build / "sketch", name,
                                       "--seconds 2 --every 0 --input '" + input.string() + "'", "60", status);
        ASSERT_EQ(status, 0) << out;
        const std::vector<RefreshLine> refreshes = summary(recording(name));
        ASSERT_GE(refreshes.size(), 55u);
        // Before the button: the frame (4) and the cursor (2). After it: the stroke too.
        EXPECT_EQ(refreshes[5].lines, 6);
        EXPECT_GT(refreshes.back().lines, 6 + 10);
        EXPECT_NE(out.find("sketch: "), std::string::npos) << out;
    }
}

// One case, since the three share the install and the builds (and cases run as processes of
// their own, in parallel).
TEST(Sdk, ExamplesBuiltAgainstAStagingInstallRunAndShowTheirPictures) {
    ASSERT_TRUE(installAndBuild()) << "see the logs in " << root();
    {
        SCOPED_TRACE("bouncing lines");
        bouncingLinesShowOnePassPerRefresh();
    }
    {
        SCOPED_TRACE("turning wireframe");
        theTurningWireframeWritesItsTitleAndFrameCount();
    }
    {
        SCOPED_TRACE("drawing toy");
        theDrawingToyDrawsWhereTheStickTakesThePen();
    }
}

}  // namespace

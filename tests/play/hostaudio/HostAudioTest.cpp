// No sound card: the window opens, the program plays silent, and the only word about it is
// one line of ours (not the sound library's list of every card it looked for).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> linesOf(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

TEST(HostAudio, NoSoundCardIsOneLineAndTheGamePlaysSilent) {
    if (shell("command -v Xvfb >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no Xvfb";
    }
    const char* base = std::getenv("QUASTRON_TEST_OUTPUT");
    const fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / "hostaudio-none";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A virtual display of its own (Xvfb picks the number), ALSA asked for a card that is
    // not there; the launcher must still be running when it is stopped after 3 s.
    const std::string script =
        "cd " + dir.string() +
        " && { Xvfb -displayfd 3 -nolisten tcp -screen 0 640x800x24 3>display.txt 2>/dev/null & x=$!; }"
        " && for i in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done"
        " && DISPLAY=:$(cat display.txt) SDL_AUDIODRIVER=alsa ALSA_CARD=quastron-no-such-card"
        " timeout -s KILL 3 " QUASTRON_PLAY_BINARY " --window --program demo 2> err.txt; s=$?; kill $x; exit $s";
    EXPECT_EQ(shell("bash -c '" + script + "'"), 128 + 9) << "the launcher did not keep running";
    const std::vector<std::string> err = linesOf(dir / "err.txt");
    ASSERT_EQ(err.size(), 1u) << (err.empty() ? "nothing said" : err.front() + " ...");
    EXPECT_EQ(err[0].rfind("quastron-play: no sound device (", 0), 0u) << err[0];
    EXPECT_NE(err[0].find("; playing silent"), std::string::npos) << err[0];
}

}  // namespace

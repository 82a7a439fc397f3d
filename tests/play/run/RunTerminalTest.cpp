// quastron-play --run with the terminal front end, inside tmux: the program's picture in
// Braille while it runs, and its exit status once it ends by itself.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

// Lit Braille cells: any of U+2801 to U+28FF (E2 A0 81 .. E2 A3 BF in UTF-8).
int litCells(const std::string& s) {
    int lit = 0;
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]),
                   c = static_cast<unsigned char>(s[i + 2]);
        if (a == 0xE2 && b >= 0xA0 && b <= 0xA3 && !(b == 0xA0 && c == 0x80)) ++lit;
    }
    return lit;
}

// The process running `program` with the one argument `marker` (a number no other run uses).
pid_t findProgram(const std::string& program, const std::string& marker) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (cmdline == program + '\0' + marker + '\0') return static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    }
    return -1;
}

TEST(RunTerminal, TheProgramIsShownInBrailleAndItsStatusComesBack) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    const std::string socket = "quastron-run-" + std::to_string(::getpid());
    const std::string tmux = "tmux -L " + socket;
    // 150 frames of bouncing lines: 3 s at 50 refreshes a second, then the shell says how it ended.
    const std::string command = std::string("'") + QUASTRON_PLAY_BINARY + "' --terminal --run '" + BOUNCE_PROGRAM +
                                "' 150; echo \\\"ENDED \\$?\\\"; sleep 30";
    ASSERT_EQ(std::system(("LANG=C.UTF-8 " + tmux + " -u new-session -d -x 100 -y 40 \"" + command + "\"").c_str()),
              0);
    int mostLit = 0;
    std::string screen;
    for (auto waited = 0ms; waited < 20s; waited += 200ms) {
        std::this_thread::sleep_for(200ms);
        screen = output("LANG=C.UTF-8 " + tmux + " capture-pane -p");
        mostLit = std::max(mostLit, litCells(screen));
        if (screen.find("ENDED") != std::string::npos) break;
    }
    std::system((tmux + " kill-server >/dev/null 2>&1").c_str());
    EXPECT_GT(mostLit, 20) << "no lines in the terminal:\n" << screen;
    EXPECT_NE(screen.find("ENDED 0"), std::string::npos) << screen;
}

// A program killed outright cannot put the terminal back; the launcher does, and says so.
TEST(RunTerminal, AProgramKilledOutrightLeavesTheTerminalAsItWas) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    const std::string socket = "quastron-kill-" + std::to_string(::getpid());
    const std::string tmux = "tmux -L " + socket;
    const std::string marker = std::to_string(900000 + ::getpid() % 99999);  // frames: it never ends by itself
    const std::string command = std::string("'") + QUASTRON_PLAY_BINARY + "' --terminal --run '" + BOUNCE_PROGRAM +
                                "' " + marker + "; echo \\\"ENDED \\$?\\\"; stty -a | tr ' ' '\\\\n' | grep -x -e "
                                "icanon -e -icanon -e echo -e -echo | tr '\\\\n' ' '; sleep 30";
    ASSERT_EQ(std::system(("LANG=C.UTF-8 " + tmux + " -u new-session -d -x 100 -y 40 \"" + command + "\"").c_str()),
              0);
    pid_t program = -1;
    for (auto waited = 0ms; program < 0 && waited < 10s; waited += 100ms) {
        std::this_thread::sleep_for(100ms);
        program = findProgram(BOUNCE_PROGRAM, marker);
    }
    ASSERT_GT(program, 0);
    std::this_thread::sleep_for(1s);  // its picture is up, the terminal in raw mode
    ::kill(program, SIGKILL);
    std::string screen;
    for (auto waited = 0ms; waited < 10s && screen.find("icanon") == std::string::npos; waited += 200ms) {
        std::this_thread::sleep_for(200ms);
        screen = output("LANG=C.UTF-8 " + tmux + " capture-pane -p");
    }
    std::system((tmux + " kill-server >/dev/null 2>&1").c_str());
    EXPECT_NE(screen.find("crashed: Killed (signal 9)"), std::string::npos) << screen;
    EXPECT_NE(screen.find("ENDED 137"), std::string::npos) << screen;
    EXPECT_NE(screen.find("icanon echo"), std::string::npos) << screen;  // line editing and echo back on
    EXPECT_EQ(litCells(screen), 0) << screen;                           // the normal screen, not the picture
}

}  // namespace

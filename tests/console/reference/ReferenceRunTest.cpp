// The game's reference run with the console's fast paths and without them: every refresh's
// figures and segments, every frame's sound samples and the snapshots must be the same.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ReferenceRun.h"

namespace {

std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ReferenceRun, TwelveSecondsOfTheGameAreTheSameWithAndWithoutTheFastPaths) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' Debug build is some twenty times slower: the first refreshes of the title.
    constexpr double kSeconds = 1.5;
#else
    constexpr double kSeconds = 12.0;  // the title, then eight seconds of play
#endif
    // The game opens the console once per process: the run without the fast paths is made in
    // a child process, at the same time as this one's.
    const std::string slowFile = (std::filesystem::temp_directory_path() /
                                  ("quastron-reference-slow-" + std::to_string(::getpid()) + ".txt"))
                                     .string();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 1;
        try {
            const auto slow = quastron::reference::runReferenceGame({.seconds = kSeconds, .fastPaths = false});
            std::ofstream out(slowFile);
            for (const auto& line : slow.lines) out << line << '\n';
            out.close();
            status = out ? 0 : 1;
        } catch (...) {
        }
        std::_Exit(status);
    }
    const auto fast = quastron::reference::runReferenceGame({.seconds = kSeconds});
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run without the fast paths failed";
    const std::vector<std::string> slow = readLines(slowFile);
    std::filesystem::remove(slowFile);

    EXPECT_GT(static_cast<double>(fast.refreshes), kSeconds * 50 - 10) << "50 refreshes a second";
    EXPECT_GE(static_cast<double>(fast.frames), kSeconds * 20) << "20 frames a second";
    // The first difference says where the runs part; later ones follow from it.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::min(slow.size(), fast.lines.size()); ++i) {
        if (slow[i] == fast.lines[i]) continue;
        if (++differing <= 3)
            ADD_FAILURE() << "line " << i + 1 << "\n  without fast paths: " << slow[i]
                          << "\n  with them:          " << fast.lines[i];
    }
    EXPECT_EQ(differing, 0u) << "differing lines";
    EXPECT_EQ(fast.lines.size(), slow.size());
}

}  // namespace

// The game's reference run against its recording: every refresh's figures and segments, every
// frame's sound samples and the snapshots must be exactly as recorded.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ReferenceRun.h"

namespace {

std::vector<std::string> recorded() {
    std::ifstream in(QUASTRON_REFERENCE_FILE);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ReferenceRun, TwentySecondsOfTheGameDrawAndSoundExactlyAsRecorded) {
    const std::vector<std::string> expected = recorded();
    ASSERT_GT(expected.size(), 1300u) << "the recording " << QUASTRON_REFERENCE_FILE << " is missing or short";
    const auto run = quastron::reference::runReferenceGame({});
    EXPECT_GT(run.refreshes, 950u) << "50 refreshes a second";
    EXPECT_GE(run.frames, 400u) << "20 frames a second";
    // The first difference says where the run went its own way; later ones follow from it.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::min(expected.size(), run.lines.size()); ++i) {
        if (expected[i] == run.lines[i]) continue;
        if (++differing <= 3) ADD_FAILURE() << "line " << i + 1 << "\n  recorded: " << expected[i] << "\n  now:      " << run.lines[i];
    }
    EXPECT_EQ(differing, 0u) << "differing lines. If the change is meant to change what the game or the console "
                                "does, record the run again (build/tests/console/reference/reference_run "
                                "tests/console/reference/game-20s.txt) and say why in the commit";
    EXPECT_EQ(run.lines.size(), expected.size());
}

}  // namespace

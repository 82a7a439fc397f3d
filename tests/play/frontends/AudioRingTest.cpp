/*
 * Checks a four-sample AudioRing at both limits, overfilled and then pulled for more than it
 * holds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "play/AudioRing.h"

namespace quastron::play {
namespace {

TEST(AudioRing, BehindDropsTheOldestDryGivesSilence) {
    AudioRing ring(44100, 4);
    const std::int16_t in[] = {1, 2, 3, 4, 5, 6};
    ring.push(in, 6);  // two more than it holds: 1 and 2 are dropped
    EXPECT_EQ(ring.available(), 4u);
    // Starts at -1 so the trailing zeros below prove that pull wrote the silence itself.
    std::vector<std::int16_t> out(6, -1);
    EXPECT_EQ(ring.pull(out.data(), 6), 4u);
    EXPECT_EQ(out, (std::vector<std::int16_t>{3, 4, 5, 6, 0, 0}));
    ring.push(in, 1);
    EXPECT_EQ(ring.pull(out.data(), 2), 1u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 0);
}

}  // namespace
}  // namespace quastron::play

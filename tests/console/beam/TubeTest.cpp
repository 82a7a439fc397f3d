/*
 * Feeds hand-made segments to a tube and checks how ending a refresh moves the current picture to
 * the last one, and how a refresh that never ends stays bounded.
 */
#include <gtest/gtest.h>

#include "console/Tube.h"

namespace quastron::console {
namespace {

// Differing `x1` and `start` values keep segments distinguishable when whole lists are compared.
Segment line(double x1, Tick start) { return Segment{0, 0, x1, 0, 100, 10.0, start}; }

TEST(Tube, RefreshBoundaryKeepsTheLastCompleteRefresh) {
    Tube tube;
    tube.addSegment(line(1, 10));
    tube.endRefresh(100);
    tube.addSegment(line(2, 150));
    tube.addSegment(line(3, 160));
    EXPECT_EQ(tube.refreshCount(), 1u);
    EXPECT_EQ(tube.lastRefresh().segments, std::vector<Segment>{line(1, 10)});
    EXPECT_EQ(tube.lastRefresh().end, 100u);
    // The tick that ends one refresh starts the next, leaving no gap between them.
    EXPECT_EQ(tube.currentRefresh().start, 100u);
    EXPECT_EQ(tube.currentRefresh().segments.size(), 2u);
    tube.endRefresh(200);
    EXPECT_EQ(tube.refreshCount(), 2u);
    // Numbering starts at 0, so the second completed refresh is number 1 while the count is 2.
    EXPECT_EQ(tube.lastRefresh().number, 1u);
    EXPECT_EQ(tube.lastRefresh().segments.size(), 2u);
    EXPECT_TRUE(tube.currentRefresh().segments.empty());
    tube.clear(300);
    EXPECT_EQ(tube.refreshCount(), 0u);
    EXPECT_TRUE(tube.lastRefresh().segments.empty());
}

TEST(Tube, RefreshThatNeverEndsIsCappedAndCountsWhatItDrops) {
    Tube tube;
    for (std::size_t i = 0; i < Tube::kMaxSegmentsPerRefresh + 5; ++i) {
        tube.addSegment(line(1, i));
    }
    EXPECT_EQ(tube.currentRefresh().segments.size(), Tube::kMaxSegmentsPerRefresh);
    EXPECT_EQ(tube.currentRefresh().dropped, 5u);
    // Ending the full refresh makes room again and restarts the drop count at 0.
    tube.endRefresh(1);
    tube.addSegment(line(1, 2));
    EXPECT_EQ(tube.currentRefresh().dropped, 0u);
    EXPECT_EQ(tube.currentRefresh().segments.size(), 1u);
}

}  // namespace
}  // namespace quastron::console

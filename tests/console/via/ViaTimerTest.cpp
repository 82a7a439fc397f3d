// Timers 1 and 2 against the datasheet: loads, counts, time-outs, PB7 and the flags.
#include "ViaFixture.h"

#include <string>

namespace quastron::console::test {
namespace {

using R = Via6522::Reg;

// Timer 1 one-shot with PB7: T1CH starts the count and pulls PB7 low; at time-out PB7 goes
// high and the flag comes, at the latency the settings choose.
struct Timer1Case {
    std::uint32_t delayHalfCycles;
    Tick pb7RiseAfterLoad;        // ticks from the start of the load cycle
    std::uint64_t firstFlagCycle; // cycles after the load cycle
};

class Timer1Latency : public ::testing::TestWithParam<Timer1Case> {};

TEST_P(Timer1Latency, PB7LowForTheCountThenHighWithTheFlagOnce) {
    const auto& c = GetParam();
    Via6522 via({.timerFlagDelayHalfCycles = c.delayHalfCycles});
    PinRecorder rec;
    via.powerUp(0);
    via.addListener(&rec);
    const std::uint64_t n = 100;
    const std::uint64_t load = 50;
    via.write(R::ACR, 0x80, cyc(10));  // one-shot, PB7 output
    via.write(R::DDRB, 0xFF, cyc(11));
    via.write(R::ORB, 0x00, cyc(12));  // PB7 from ORB would be low: the timer must override it
    EXPECT_TRUE(via.pins().portB & 0x80) << "timer 1 idles high on PB7";
    via.write(R::T1LL, n & 0xFF, cyc(20));
    via.write(R::T1CH, n >> 8, cyc(load));
    EXPECT_FALSE(via.pins().portB & 0x80);

    // Time-out fired between bus accesses, at its own tick.
    via.advanceTo(cyc(load + n + 10));
    const auto edges = rec.pb7();
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0], std::make_pair(cyc(load), false));
    EXPECT_EQ(edges[1], std::make_pair(cyc(load) + c.pb7RiseAfterLoad, true));

    Via6522 probe({.timerFlagDelayHalfCycles = c.delayHalfCycles});
    probe.powerUp(0);
    probe.write(R::T1LL, n & 0xFF, cyc(20));
    probe.write(R::T1CH, 0, cyc(load));
    EXPECT_EQ(probe.read(R::IFR, cyc(load + c.firstFlagCycle - 1)) & Via6522::IrqT1, 0);
    EXPECT_EQ(probe.read(R::IFR, cyc(load + c.firstFlagCycle)) & Via6522::IrqT1, Via6522::IrqT1);
    // Reading T1CL clears it, and a one-shot timer never sets it again.
    probe.read(R::T1CL, cyc(load + c.firstFlagCycle + 1));
    EXPECT_EQ(probe.read(R::IFR, cyc(load + 200000)) & Via6522::IrqT1, 0);
}

INSTANTIATE_TEST_SUITE_P(Latencies, Timer1Latency,
                         ::testing::Values(Timer1Case{2, cyc(101), 101},   // N + 1
                                           Timer1Case{3, cyc(101) + 1000, 102},  // N + 1.5 (datasheet)
                                           Timer1Case{6, cyc(103), 103}),  // N + 3
                         [](const auto& info) {
                             return "DelayHalfCycles" + std::to_string(info.param.delayHalfCycles);
                         });

class Timer : public ViaTest {};

TEST_F(Timer, Timer1CountsDownFromTheLatchesAndReloadsThemAfterTimeOut) {
    wr(R::T1LL, 0x05, 1);
    wr(R::T1LH, 0x01, 2);  // the high latch alone loads nothing
    EXPECT_EQ(rd(R::T1LL, 3), 0x05);
    EXPECT_EQ(rd(R::T1LH, 4), 0x01);
    wr(R::T1CH, 0x00, 10);  // latch high 0: count 5
    // The datasheet's one-shot timing figure: N, N-1, ... 0, then -1 (0xFFFF), then N again
    // from the latches, and so on every N + 2 cycles.
    struct { std::uint64_t cycle; std::uint16_t value; } reads[] = {
        {11, 5}, {12, 4}, {16, 0}, {17, 0xFFFF}, {18, 5}, {19, 4}, {23, 0}, {24, 0xFFFF}, {25, 5}};
    for (const auto& r : reads) {
        EXPECT_EQ(via.timer1Counter(r.cycle), r.value) << "cycle " << r.cycle;
    }
    EXPECT_EQ(rd(R::T1CL, 12), 4);
    EXPECT_EQ(rd(R::T1CH, 17), 0xFF);
    EXPECT_EQ(rd(R::T1LH, 18), 0x00) << "T1CH writes the high latch too";
    EXPECT_EQ(rd(R::T1CL, 19), 4);
}

TEST_F(Timer, OneShotTimer1FlagsAndRaisesPB7OnlyAtTheFirstTimeOutThoughItReloads) {
    wr(R::ACR, 0x80, 1);  // one-shot, PB7 output
    wr(R::T1LL, 20, 2);
    wr(R::T1CH, 0, 10);
    EXPECT_TRUE(flag(Via6522::IrqT1, 10 + 22)) << "the time-out at N + 1.5";
    rd(R::T1CL, 33);  // clears the flag
    via.advanceTo(cyc(10 + 10 * 22));
    EXPECT_FALSE(flag(Via6522::IrqT1, 10 + 10 * 22 + 1)) << "the reloads do not flag again";
    const auto edges = rec.pb7();
    ASSERT_EQ(edges.size(), 2u) << "PB7 low at the load, high at the time-out, and it stays";
    EXPECT_EQ(edges[1], std::make_pair(cyc(10 + 20 + 1) + 1000, true));
    EXPECT_EQ(via.timer1Counter(10 + 10 * 22 + 1), 20) << "ten runs of N + 2 cycles later the count is N again";
}

TEST_F(Timer, ALatchWriteAfterTimeOutTakesEffectAtTheNextReloadNotInTheRunUnderWay) {
    wr(R::T1LL, 10, 2);
    wr(R::T1CH, 0, 10);  // runs of 12 cycles: reloads read 10 in cycles 23, 35, 47 ...
    EXPECT_EQ(rd(R::T1CL, 23), 10);
    wr(R::T1LL, 3, 25);  // the run under way (8 in cycle 25) goes on to 0 and 0xFFFF
    struct { std::uint64_t cycle; std::uint16_t value; } reads[] = {
        {26, 7}, {33, 0}, {34, 0xFFFF}, {35, 3}, {38, 0}, {39, 0xFFFF}, {40, 3}};
    for (const auto& r : reads) {
        EXPECT_EQ(via.timer1Counter(r.cycle), r.value) << "cycle " << r.cycle;
    }
}

TEST_F(Timer, WithAcrBit7ClearPB7FollowsOrbAndTheTimerLeavesItAlone) {
    wr(R::ORB, 0x80, 1);
    wr(R::DDRB, 0x80, 2);
    wr(R::ACR, 0x18, 2);
    wr(R::ORB, 0x00, 3);
    wr(R::T1LL, 3, 4);
    wr(R::T1CH, 0, 5);
    via.advanceTo(cyc(20));
    wr(R::ORB, 0x80, 21);
    const auto edges = rec.pb7();
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[0], std::make_pair(cyc(3), false));
    EXPECT_EQ(edges[1], std::make_pair(cyc(21), true));
    EXPECT_TRUE(flag(Via6522::IrqT1, 22)) << "the flag comes whatever PB7 does";
}

TEST_F(Timer, Timer1FreeRunningRepeatsEveryNPlus2CyclesTogglingPB7) {
    wr(R::ACR, 0xC0, 1);
    wr(R::T1LL, 8, 2);
    wr(R::T1CH, 0, 10);
    via.advanceTo(cyc(10 + 3 * 10 + 5));
    const auto edges = rec.pb7();
    ASSERT_EQ(edges.size(), 4u);
    for (std::size_t i = 1; i < edges.size(); ++i) {
        EXPECT_EQ(edges[i].first, cyc(10) + cyc(8) + 3000 + (i - 1) * cyc(10));
        EXPECT_EQ(edges[i].second, i % 2 == 1);
    }
    // The counter reloads after showing 0 and 0xFFFF.
    EXPECT_EQ(via.timer1Counter(39), 0);
    EXPECT_EQ(via.timer1Counter(40), 0xFFFF);
    EXPECT_EQ(via.timer1Counter(41), 8);
}

TEST_F(Timer, Timer2OneShotFlagsOnceAndKeepsCounting) {
    wr(R::T2CL, 0x30, 5);  // 0x7530 = 30000, the console's refresh period
    wr(R::T2CH, 0x75, 10);
    EXPECT_EQ(rec.refreshes, std::vector<Tick>{cyc(10)});
    EXPECT_EQ(via.timer2Counter(11), 30000);
    EXPECT_EQ(via.timer2Counter(10 + 30001), 0);
    EXPECT_FALSE(flag(Via6522::IrqT2, 10 + 30001));
    EXPECT_TRUE(flag(Via6522::IrqT2, 10 + 30002));
    EXPECT_EQ(rd(R::T2CH, 10 + 30003), 0xFF) << "after time-out the count goes on through 0xFFFF";
    EXPECT_TRUE(flag(Via6522::IrqT2, 10 + 30004)) << "reading T2CH does not clear the flag";
    rd(R::T2CL, 10 + 30005);
    EXPECT_FALSE(flag(Via6522::IrqT2, 10 + 30006));
    EXPECT_FALSE(flag(Via6522::IrqT2, 10 + 100000)) << "one-shot: one flag per load";
    EXPECT_TRUE(rec.changes.empty()) << "timer 2 has no pin";
}

TEST_F(Timer, Timer2RestartedBeforeTimeOutFlagsOnlyForTheNewCount) {
    wr(R::T2CL, 100, 1);
    wr(R::T2CH, 0, 2);
    wr(R::T2CH, 0, 50);  // the low latch still holds 100
    EXPECT_FALSE(flag(Via6522::IrqT2, 104));
    EXPECT_FALSE(flag(Via6522::IrqT2, 151));
    EXPECT_TRUE(flag(Via6522::IrqT2, 152));
    EXPECT_EQ(rec.refreshes, (std::vector<Tick>{cyc(2), cyc(50)}));
}

TEST_F(Timer, Timer2HoldsItsCountWhileCountingPB6Pulses) {
    wr(R::T2CL, 20, 1);
    wr(R::T2CH, 0, 2);
    wr(R::ACR, 0x20, 8);  // count PB6 pulses: none arrive on this console
    EXPECT_EQ(via.timer2Counter(500), via.timer2Counter(9));
    EXPECT_FALSE(flag(Via6522::IrqT2, 600));
    wr(R::ACR, 0x00, 1000);  // back to phi2: the rest of the count
    const std::uint16_t left = via.timer2Counter(1000);
    EXPECT_FALSE(flag(Via6522::IrqT2, 1000 + left));
    EXPECT_TRUE(flag(Via6522::IrqT2, 1000 + left + 2));
}

}  // namespace
}  // namespace quastron::console::test

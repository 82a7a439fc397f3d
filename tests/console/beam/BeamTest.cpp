#include <gtest/gtest.h>

#include <vector>

#include "BeamDriver.h"

namespace quastron::console {
namespace {

using testing::BeamDriver;
using testing::kMuxOff;
using testing::kMuxRef;
using testing::kMuxSound;
using testing::kMuxY;
using testing::kMuxZ;
using testing::kRampOn;

// Y loaded at cycle 10, X at 22, ramp over cycles [30, 30 + length): the steps of a move.
void rampScenario(BeamDriver& d, std::int8_t xRate, std::int8_t yRate, std::uint64_t length) {
    d.at(10);
    d.portB(kMuxY);
    d.at(12);
    d.dac(yRate);
    d.at(20);
    d.portB(kMuxOff);
    d.at(22);
    d.dac(xRate);
    d.at(30);
    d.portB(kRampOn);
    d.at(30 + length);
    d.portB(kMuxOff);
}

struct RampCase {
    std::int8_t xRate, yRate;
    std::uint64_t length;
    double x, y;
};

TEST(BeamRamp, LandsAtRateTimesLength) {
    const RampCase cases[] = {
        {98, -2, 100, 9800, -200},
        {-64, 0, 7, -448, 0},
        {127, 127, 127, 16129, 16129},  // a full-rate ramp of 127 cycles: about the face's edge
        {-128, -128, 255, -32640, -32640},
        {0, 0, 5, 0, 0},
    };
    for (const RampCase& c : cases) {
        BeamDriver d;
        rampScenario(d, c.xRate, c.yRate, c.length);
        const Beam::Point p = d.positionAt(1000);
        EXPECT_DOUBLE_EQ(p.x, c.x) << int(c.xRate) << "," << int(c.yRate) << " for " << c.length;
        EXPECT_DOUBLE_EQ(p.y, c.y) << int(c.xRate) << "," << int(c.yRate) << " for " << c.length;
    }
}

TEST(BeamRamp, PositionIsLinearWithinACycle) {
    BeamDriver d;
    d.at(0);
    d.load(kMuxY, -30);
    d.dac(60);
    d.at(30);
    d.portB(kRampOn);
    // A quarter of a cycle into the ramp.
    d.beam.advanceTo(ticksOfCycles(30) + kTicksPerCycle / 4);
    EXPECT_DOUBLE_EQ(d.beam.position().x, 15.0);
    EXPECT_DOUBLE_EQ(d.beam.position().y, -7.5);
    // A ramp that stops between two cycle edges.
    d.now = ticksOfCycles(40) + kTicksPerCycle / 4;
    d.portB(kMuxOff);
    EXPECT_DOUBLE_EQ(d.positionAt(50).x, 615.0);
}

// A lit line with a dwell at each end; with `poll`, the beam is also looked at every
// 7 ticks between the pin changes, as a program busy-polling the VIA would make it.
std::vector<Segment> litLine(bool poll) {
    BeamDriver d;
    auto step = [&](std::uint64_t cycle) {
        for (Tick t = d.now; poll && t < ticksOfCycles(cycle); t += 7) {
            d.beam.advanceTo(t);
        }
        d.at(cycle);
    };
    d.load(kMuxZ, 100);
    step(12);
    d.beamOn(true);
    d.portB(kMuxY);
    step(14);
    d.dac(-41);
    step(22);
    d.portB(kMuxOff);
    step(24);
    d.dac(77);
    step(30);
    d.portB(kRampOn);
    step(153);
    d.portB(kMuxOff);
    step(200);
    d.beamOn(false);
    return d.tube.currentRefresh().segments;
}

TEST(BeamRamp, PictureDoesNotDependOnHowOftenTheBeamIsLookedAt) {
    const std::vector<Segment> quiet = litLine(false);
    ASSERT_EQ(quiet.size(), 3u);
    EXPECT_DOUBLE_EQ(quiet[1].x1, 77.0 * 123);
    EXPECT_DOUBLE_EQ(quiet[1].y1, -41.0 * 123);
    EXPECT_EQ(litLine(true), quiet);
}

TEST(BeamRamp, OffsetReferenceIsSubtractedFromBothAxes) {
    BeamDriver d;
    d.at(0);
    d.load(kMuxRef, 10);
    rampScenario(d, 50, 0, 100);
    const Beam::Point p = d.positionAt(300);
    EXPECT_DOUBLE_EQ(p.x, 4000.0);
    EXPECT_DOUBLE_EQ(p.y, -1000.0);
    EXPECT_EQ(d.beam.offsetReference(), 10);
}

TEST(BeamRamp, DacReachesXAlwaysButTheHoldsOnlyThroughTheMultiplexer) {
    BeamDriver d;
    d.at(0);
    d.load(kMuxY, 20);
    d.load(kMuxSound, 90);  // the sound channel leaves every hold alone
    EXPECT_EQ(d.beam.ySampleHold(), 20);
    EXPECT_EQ(d.beam.offsetReference(), 0);
    EXPECT_EQ(d.beam.brightness(), 0);
    // With the multiplexer off, the DAC drives X only; Y keeps its hold while X follows.
    d.at(40);
    d.dac(-5);
    d.portB(kRampOn);
    d.at(50);
    d.dac(-100);
    EXPECT_EQ(d.beam.ySampleHold(), 20);
    d.at(60);
    d.portB(kMuxOff);
    const Beam::Point p = d.positionAt(70);
    EXPECT_DOUBLE_EQ(p.x, -5.0 * 10 - 100.0 * 10);
    EXPECT_DOUBLE_EQ(p.y, 20.0 * 20);
}

TEST(BeamRamp, HoldFollowsTheDacWhileItsChannelIsSelected) {
    BeamDriver d;
    d.at(0);
    d.portB(kMuxY);
    d.dac(30);
    d.at(5);
    d.dac(-70);  // still selected: the hold takes the new value
    EXPECT_EQ(d.beam.ySampleHold(), -70);
    d.at(10);
    d.portB(kMuxOff);
    d.dac(12);
    EXPECT_EQ(d.beam.ySampleHold(), -70);
}

TEST(BeamZero, HoldsTheIntegratorsAtTheCentre) {
    BeamDriver d;
    rampScenario(d, 100, 50, 100);
    EXPECT_DOUBLE_EQ(d.positionAt(200).x, 10000.0);
    d.at(200);
    d.zero(true);
    EXPECT_EQ(d.positionAt(200), (Beam::Point{0, 0}));
    // A ramp while zero is held does not move the spot, and releasing zero leaves it there.
    d.at(210);
    d.portB(kRampOn);
    d.at(260);
    d.portB(kMuxOff);
    EXPECT_EQ(d.positionAt(270), (Beam::Point{0, 0}));
    d.at(280);
    d.zero(false);
    EXPECT_EQ(d.positionAt(400), (Beam::Point{0, 0}));
    // Released, the next ramp starts from the centre.
    d.at(400);
    d.portB(kRampOn);
    d.at(410);
    d.portB(kMuxOff);
    EXPECT_EQ(d.positionAt(500), (Beam::Point{1000, 500}));
}

TEST(BeamTrace, LitRampIsOneSegmentWithDotsWhereTheBeamStood) {
    BeamDriver d;
    d.at(0);
    d.load(kMuxZ, 100);
    d.at(25);
    d.beamOn(true);  // on 5 cycles before the ramp
    rampScenario(d, 50, -25, 40);
    d.at(78);
    d.beamOn(false);  // and 8 cycles after
    const std::vector<Segment>& s = d.tube.currentRefresh().segments;
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], (Segment{0, 0, 0, 0, 100, 5.0, ticksOfCycles(25)}));
    EXPECT_EQ(s[1], (Segment{0, 0, 2000, -1000, 100, 40.0, ticksOfCycles(30)}));
    EXPECT_EQ(s[2], (Segment{2000, -1000, 2000, -1000, 100, 8.0, ticksOfCycles(70)}));
    EXPECT_TRUE(s[0].isDot());
    EXPECT_FALSE(s[1].isDot());
}

TEST(BeamTrace, BlankCutsTheLitStretchOutOfARamp) {
    BeamDriver d;
    d.at(0);
    d.load(kMuxZ, 60);
    rampScenario(d, 10, 0, 100);  // ramp over [30, 130)
    // Blanked again: nothing drawn. Now draw only the part over [50, 90).
    BeamDriver e;
    e.at(0);
    e.load(kMuxZ, 60);
    e.at(10);
    e.dac(10);
    e.at(30);
    e.portB(kRampOn);
    e.at(50);
    e.beamOn(true);
    e.at(90);
    e.beamOn(false);
    e.at(130);
    e.portB(kMuxOff);
    EXPECT_TRUE(d.tube.currentRefresh().segments.empty());
    ASSERT_EQ(e.tube.currentRefresh().segments.size(), 1u);
    const Segment& s = e.tube.currentRefresh().segments[0];
    EXPECT_DOUBLE_EQ(s.x0, 200.0);
    EXPECT_DOUBLE_EQ(s.x1, 600.0);
    EXPECT_DOUBLE_EQ(s.cycles, 40.0);
}

TEST(BeamTrace, BrightnessComesFromZAndNegativeGivesNone) {
    BeamDriver d;
    d.at(0);
    d.load(kMuxZ, -40);
    EXPECT_EQ(d.beam.brightness(), 0);
    d.beamOn(true);
    d.at(20);
    EXPECT_FALSE(d.beam.lit());
    d.load(kMuxZ, 127);  // Z changes while the spot stands: two dots of their brightness
    d.at(40);
    d.load(kMuxZ, 30);
    d.at(60);
    d.beamOn(false);
    const std::vector<Segment>& s = d.tube.currentRefresh().segments;
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].brightness, 127);
    EXPECT_EQ(s[1].brightness, 30);
    // The hold took 127 at cycle 22 (two cycles into its load) and 30 at cycle 42.
    EXPECT_DOUBLE_EQ(s[0].cycles, 20.0);
    EXPECT_DOUBLE_EQ(s[1].cycles, 18.0);
}

TEST(BeamTrace, ZeroWhileLitEndsTheLineAndLeavesADotAtTheCentre) {
    BeamDriver d;
    d.at(0);
    d.load(kMuxZ, 80);
    d.beamOn(true);
    d.at(10);
    d.dac(20);
    d.portB(kRampOn);
    d.at(30);
    d.portB(kMuxOff);
    d.at(40);
    d.zero(true);
    d.at(50);
    d.beamOn(false);
    const std::vector<Segment> lines = d.tube.currentRefresh().lines();
    const std::vector<Segment> dots = d.tube.currentRefresh().dots();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].x1, 400.0);
    // The spot stood at the line's end, then at the centre once zeroed.
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_DOUBLE_EQ(dots[0].x0, 400.0);
    EXPECT_DOUBLE_EQ(dots[1].x0, 0.0);
    EXPECT_DOUBLE_EQ(dots[1].cycles, 10.0);
}

TEST(BeamTrace, RefreshStartClosesTheStretchBeingDrawn) {
    BeamDriver d;
    d.at(0);
    d.load(kMuxZ, 90);
    d.beamOn(true);
    d.at(10);
    d.dac(10);
    d.portB(kRampOn);
    d.beam.refreshStarted(ticksOfCycles(20));
    d.at(30);
    d.portB(kMuxOff);
    d.beamOn(false);
    const Refresh& before = d.tube.lastRefresh();
    const Refresh& after = d.tube.currentRefresh();
    ASSERT_EQ(before.lines().size(), 1u);
    EXPECT_DOUBLE_EQ(before.lines()[0].x1, 100.0);
    EXPECT_EQ(before.end, ticksOfCycles(20));
    ASSERT_EQ(after.segments.size(), 1u);
    EXPECT_DOUBLE_EQ(after.segments[0].x0, 100.0);
    EXPECT_DOUBLE_EQ(after.segments[0].x1, 200.0);
    EXPECT_EQ(after.start, ticksOfCycles(20));
}

// The imperfections, each on its own, against the ramp scenario (Y 50 and X 100 over 100 cycles).
struct ImperfectionCase {
    const char* what;
    Beam::Settings settings;
    double x, y;
};

Beam::Settings withDelays(Beam::Delays delays) {
    Beam::Settings s;
    s.delays = delays;
    return s;
}

TEST(BeamImperfections, EachChangesTheLandingAsARealConsoleWould) {
    Beam::Settings drift;
    drift.driftX = 0.5;
    drift.driftY = -0.25;
    Beam::Settings size;
    size.sizeErrorX = 0.1;
    size.sizeErrorY = -0.05;
    Beam::Settings offset;
    offset.offsetErrorX = 300;
    offset.offsetErrorY = -120;
    Beam::Delays dac;
    dac.dac = 12;  // Y's value reaches the DAC after the multiplexer moved on: Y stays 0
    Beam::Delays ramp;
    ramp.rampOn = 12;
    ramp.rampOff = 15;
    Beam::Delays slowHold;
    slowHold.sampleHold = 20;  // Y settles 2 cycles into the ramp
    Beam::Delays mux;
    mux.mux = 1;
    const ImperfectionCase cases[] = {
        {"ideal", {}, 10000, 5000},
        {"drift", drift, 10050, 4975},
        {"size", size, 11000, 4750},
        {"offset", offset, 10300, 4880},
        {"dac delay", withDelays(dac), 50 * 4 + 100 * 96, 0},
        {"ramp delays", withDelays(ramp), 10300, 5150},
        {"slow hold", withDelays(slowHold), 10000, 4900},
        {"mux delay", withDelays(mux), 10000, 5000},
    };
    for (const ImperfectionCase& c : cases) {
        BeamDriver d(c.settings);
        rampScenario(d, 100, 50, 100);
        const Beam::Point p = d.positionAt(400);
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.what;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.what;
    }
}

TEST(BeamImperfections, OffsetReferenceCancelsDriftOnTheAxisItMatches) {
    Beam::Settings s;
    s.driftX = 3.0;
    s.driftY = 1.0;
    BeamDriver d(s);
    d.at(0);
    d.load(kMuxRef, 3);
    rampScenario(d, 0, 0, 1000);
    const Beam::Point p = d.positionAt(2000);
    EXPECT_DOUBLE_EQ(p.x, 0.0);
    EXPECT_DOUBLE_EQ(p.y, -2000.0);
}

TEST(BeamImperfections, ZeroAndBlankDelays) {
    Beam::Delays delays;
    delays.zero = 5;
    delays.blank = 3;
    BeamDriver d(withDelays(delays));
    d.at(0);
    d.load(kMuxZ, 100);
    d.at(10);
    d.dac(10);
    d.beamOn(true);  // lit from cycle 13
    d.portB(kRampOn);
    d.at(50);
    d.zero(true);  // held from cycle 55
    EXPECT_DOUBLE_EQ(d.positionAt(54).x, 440.0);
    EXPECT_DOUBLE_EQ(d.positionAt(55).x, 0.0);
    const std::vector<Segment> lines = d.tube.currentRefresh().lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0].x0, 30.0);
    EXPECT_DOUBLE_EQ(lines[0].x1, 450.0);
}

TEST(BeamState, ResetRestoresPowerUpAndStateCompares) {
    BeamDriver d;
    const Beam::State fresh = d.beam.state();
    rampScenario(d, 90, 90, 50);
    EXPECT_NE(d.beam.state(), fresh);
    Beam copy = d.beam;
    EXPECT_EQ(copy.state(), d.beam.state());
    // Power-up with the pins the driver started from gives the state it started in.
    ViaPins start;
    start.portB = kMuxOff;
    start.portA = 0;
    start.cb2 = false;
    d.beam.reset(0, start);
    EXPECT_EQ(d.beam.state(), fresh);
}

}  // namespace
}  // namespace quastron::console

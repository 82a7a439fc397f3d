// Sample-and-holds that charge through the multiplexer with a time constant, against the
// closed form of a capacitor charging towards the DAC's value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "BeamDriver.h"

namespace quastron::console {
namespace {

using testing::BeamDriver;
using testing::kMuxOff;
using testing::kMuxRef;
using testing::kMuxY;
using testing::kMuxZ;
using testing::kRampOn;

constexpr double kTau = 4.0;
// Port B with the ramp running and the multiplexer on the Y hold.
constexpr std::uint8_t kRampOnMuxY = 0x00;

Beam::Settings charging(double tau, std::uint32_t holdDelay = 0) {
    Beam::Settings s;
    s.holdChargeCycles = tau;
    s.delays.sampleHold = holdDelay;
    return s;
}

// A hold at h0 connected to `target` for t cycles.
double charged(double h0, double target, double t, double tau) {
    return target + (h0 - target) * std::exp(-t / tau);
}

TEST(HoldCharge, FollowsTheChargeCurveAndKeepsItsValueWhenLetGo) {
    struct Case {
        const char* what;
        std::uint32_t holdDelay;
    };
    // The sample-and-hold delay shifts the whole curve, its start and its end.
    for (const Case c : {Case{"no delay", 0}, Case{"delay 5", 5}}) {
        SCOPED_TRACE(c.what);
        BeamDriver d(charging(kTau, c.holdDelay));
        const double lag = c.holdDelay;
        d.at(10);
        d.dac(100);
        d.portB(kMuxY);
        for (const double t : {0.5, 1.0, 4.0, 6.0}) {
            d.beam.advanceTo(ticksOfCycles(10) + static_cast<Tick>((t + lag) * kTicksPerCycle));
            EXPECT_NEAR(d.beam.ySampleHold(), charged(0, 100, t, kTau), 1e-9) << t;
        }
        // The DAC moves while still connected: the curve turns towards the new value.
        d.at(30);
        d.dac(-50);
        const double at20 = charged(0, 100, 20, kTau);
        d.beam.advanceTo(ticksOfCycles(30 + 3 + c.holdDelay));
        EXPECT_NEAR(d.beam.ySampleHold(), charged(at20, -50, 3, kTau), 1e-9);
        // Let go at 40: the hold keeps what it reached, whatever the DAC does next, and the
        // other holds never saw any of it.
        d.at(40);
        d.portB(kMuxOff);
        const double kept = charged(at20, -50, 10, kTau);
        d.at(50);
        d.dac(77);
        d.beam.advanceTo(ticksOfCycles(500));
        EXPECT_NEAR(d.beam.ySampleHold(), kept, 1e-9);
        EXPECT_EQ(d.beam.offsetReference(), 0.0);
        EXPECT_EQ(d.beam.brightness(), 0);
        // The Y integrator runs at what the hold kept.
        d.at(500);
        d.portB(kRampOn);
        d.at(600);
        d.portB(kMuxOff);
        EXPECT_NEAR(d.positionAt(700).y, kept * 100, 1e-6);
    }
}

TEST(HoldCharge, SwitchingChannelsLeavesEachHoldWhereItGot) {
    BeamDriver d(charging(kTau));
    d.at(0);
    d.dac(60);
    d.portB(kMuxY);
    d.at(3);
    d.portB(kMuxRef);  // straight on to the reference, the DAC unchanged
    d.at(5);
    d.dac(-90);
    d.at(7);
    d.portB(kMuxZ);  // the brightness amplifier passes only positive levels: Z heads for 0
    d.beam.advanceTo(ticksOfCycles(40));
    const double ref = charged(charged(0, 60, 2, kTau), -90, 2, kTau);
    EXPECT_NEAR(d.beam.ySampleHold(), charged(0, 60, 3, kTau), 1e-9);
    EXPECT_NEAR(d.beam.offsetReference(), ref, 1e-9);
    EXPECT_EQ(d.beam.brightness(), 0);
}

TEST(HoldCharge, IntegratorsFollowAHoldChargingDuringTheRampExactly) {
    // The Y hold charges from 0 towards 80 while the ramp runs: y is the integral of the
    // charge curve, 80 (t - tau (1 - e^(-t/tau))). Looking often or seldom gives the same.
    const auto run = [](bool lookOften) {
        BeamDriver d(charging(kTau));
        d.at(0);
        d.dac(80);
        d.portB(kRampOnMuxY);
        std::vector<Beam::Point> seen;
        for (std::uint64_t c = 1; c <= 20; ++c) {
            if (lookOften || c % 10 == 0) seen.push_back(d.positionAt(c));
        }
        return seen.back();
    };
    const double t = 20;
    const double y = 80 * (t - kTau * (1 - std::exp(-t / kTau)));
    const Beam::Point often = run(true);
    EXPECT_NEAR(often.y, y, 1e-9);
    EXPECT_NEAR(often.x, 80 * t, 1e-9);  // X takes the DAC directly
    const Beam::Point seldom = run(false);
    EXPECT_EQ(seldom, often);
}

// The engine's reload of the offset reference: the DAC at 0, multiplexer on the reference,
// 2 cycles, the compensation for 6 cycles, 0xFF (-1) for 2 cycles, multiplexer off.
double referenceAfterReload(const Beam::Settings& settings, std::int8_t value, int times) {
    BeamDriver d(settings);
    std::uint64_t c = 0;
    for (int i = 0; i < times; ++i) {
        d.at(c);
        d.dac(0);  // the Y rate 0 the engine loads first
        d.at(c + 4);
        d.portB(kMuxRef);
        d.at(c + 6);
        d.dac(value);
        d.at(c + 12);
        d.dac(-1);
        d.at(c + 14);
        d.portB(kMuxOff);
        c += 1000;
    }
    d.beam.advanceTo(ticksOfCycles(c));
    return d.beam.offsetReference();
}

TEST(HoldCharge, ReferenceAfterTheEnginesReloadDependsOnTheValueLoaded) {
    // Instant holds keep the last 2 cycles' -1 whatever was loaded; a charging reference
    // keeps most of the value, and settles (frame after frame) where each reload leaves it.
    const double a = std::exp(-6 / kTau), b = std::exp(-2 / kTau);
    for (const std::int8_t value : {std::int8_t{0}, std::int8_t{5}, std::int8_t{40}, std::int8_t{-30}}) {
        SCOPED_TRACE(int(value));
        EXPECT_EQ(referenceAfterReload({}, value, 1), -1.0);
        const double once = charged(charged(0, value, 6, kTau), -1, 2, kTau);  // 2 at 0 keep 0
        EXPECT_NEAR(referenceAfterReload(charging(kTau), value, 1), once, 1e-9);
        // Where a reload leaves what it started from: h = -1 + b (v (1 - a) + a b h + 1).
        const double settled = (value * b * (1 - a) - (1 - b)) / (1 - a * b * b);
        EXPECT_NEAR(referenceAfterReload(charging(kTau), value, 30), settled, 1e-6);
    }
    // Each step of the value moves the reference by the same fraction of a unit.
    const double step = referenceAfterReload(charging(kTau), 41, 30) - referenceAfterReload(charging(kTau), 40, 30);
    EXPECT_GT(step, 0.2);
    EXPECT_LT(step, 1.0);
}

TEST(HoldCharge, AChargedReferenceCancelsDrift) {
    // A reference charged to the drift nulls it: the line of rate 0 stays put.
    Beam::Settings s = charging(kTau);
    s.driftX = 2.0;
    s.driftY = 2.0;
    BeamDriver d(s);
    d.at(0);
    d.portB(kMuxRef);
    d.dac(2);
    d.at(200);  // 50 time constants: charged to within 1e-21
    d.portB(kMuxOff);
    d.dac(0);
    d.at(300);
    d.portB(kRampOn);
    d.at(1300);
    d.portB(kMuxOff);
    const Beam::Point p = d.positionAt(1400);
    EXPECT_NEAR(p.x, 0.0, 1e-6);
    EXPECT_NEAR(p.y, 0.0, 1e-6);
}

TEST(HoldCharge, ABrightnessStillChargingIsTakenAtEachChange) {
    BeamDriver d(charging(kTau));
    d.at(0);
    d.dac(100);
    d.portB(kMuxZ);
    d.at(4);
    d.portB(kMuxOff);  // one time constant: 63
    EXPECT_EQ(d.beam.brightness(), std::lround(charged(0, 100, 4, kTau)));
    d.dac(10);
    d.beamOn(true);
    d.portB(kRampOn);
    d.at(14);
    d.portB(kMuxOff);
    d.beam.flush(ticksOfCycles(20));
    const auto& segments = d.tube.currentRefresh().segments;
    ASSERT_FALSE(segments.empty());
    bool line = false;
    for (const Segment& s : segments) {
        EXPECT_EQ(s.brightness, 63);
        line = line || s.x1 - s.x0 == 100.0;
    }
    EXPECT_TRUE(line);
}

}  // namespace
}  // namespace quastron::console

// The beam wired to the real VIA: register writes as a display routine makes them, the
// picture read off the tube.
#include <gtest/gtest.h>

#include "console/Beam.h"
#include "console/Tube.h"
#include "console/Via6522.h"

namespace quastron::console {
namespace {

class ViaBeam : public ::testing::Test {
protected:
    void SetUp() override {
        via.addListener(&beam);
        via.powerUp(0);
        write(Via6522::DDRB, 0x9F);
        write(Via6522::DDRA, 0xFF);
        write(Via6522::ACR, Via6522::AcrT1OnPB7);
        write(Via6522::PCR, kZeroBlank);
    }

    // One bus write, then the cycles the routine waits after it.
    void write(std::uint8_t reg, std::uint8_t value, std::uint64_t waitCycles = 1) {
        via.write(reg, value, now);
        now += ticksOfCycles(waitCycles);
        via.advanceTo(now);
    }
    void waitForRamp() {
        while ((via.read(Via6522::IFR, now) & Via6522::IrqT1) == 0) {
            now += ticksOfCycles(3);
            via.advanceTo(now);
        }
    }
    void brightness(std::uint8_t z) {
        write(Via6522::ORB, 0x84);
        write(Via6522::ORA, z, 8);
        write(Via6522::ORB, 0x81);
    }
    // A ramp of `length` cycles at rates (x, y); returns how long RAMP was low, in ticks, as
    // the VIA's timer 1 set it.
    Tick ramp(std::int8_t x, std::int8_t y, std::uint16_t length, bool lit) {
        write(Via6522::ORB, 0x80);
        write(Via6522::ORA, static_cast<std::uint8_t>(y), 8);
        write(Via6522::ORB, 0x81);
        write(Via6522::ORA, static_cast<std::uint8_t>(x));
        write(Via6522::T1CL, length & 0xFF);
        const Tick start = now;
        write(Via6522::T1CH, length >> 8);
        const Tick pb7High = via.state().t1PinAt;
        if (lit) {
            write(Via6522::PCR, kBeamOn);
        }
        waitForRamp();
        if (lit) {
            write(Via6522::PCR, kBlank);
        }
        return pb7High - start;
    }

    static constexpr std::uint8_t kZeroBlank = 0xCC, kBlank = 0xCE, kBeamOn = 0xEE;
    Tube tube;
    Beam beam{tube};
    Via6522 via;
    Tick now = 0;
};

TEST_F(ViaBeam, MoveThenLineLandWhereTimerOneSaysTheRampEnded) {
    brightness(100);
    write(Via6522::PCR, kBlank, 5);  // zero released
    const Tick move = ramp(-50, 40, 100, false);
    const Tick draw = ramp(100, -20, 60, true);
    const double moveCycles = static_cast<double>(move) / kTicksPerCycle;
    const double drawCycles = static_cast<double>(draw) / kTicksPerCycle;
    // Timer 1 holds RAMP low for its count and a cycle and a half (the datasheet's N + 1.5).
    EXPECT_DOUBLE_EQ(moveCycles, 101.5);
    EXPECT_DOUBLE_EQ(drawCycles, 61.5);
    const std::vector<Segment> lines = tube.currentRefresh().lines();
    ASSERT_EQ(lines.size(), 1u);
    const Segment& l = lines[0];
    // The beam comes on with the write after T1CH, one cycle into the ramp.
    EXPECT_DOUBLE_EQ(l.x0, -50 * moveCycles + 100);
    EXPECT_DOUBLE_EQ(l.y0, 40 * moveCycles - 20);
    EXPECT_DOUBLE_EQ(l.x1, -50 * moveCycles + 100 * drawCycles);
    EXPECT_DOUBLE_EQ(l.y1, 40 * moveCycles - 20 * drawCycles);
    EXPECT_EQ(l.brightness, 100);
    // Lit for the rest of the ramp, then standing at the end until blanked.
    EXPECT_DOUBLE_EQ(l.cycles, drawCycles - 1);
    const std::vector<Segment> dots = tube.currentRefresh().dots();
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_DOUBLE_EQ(dots[0].x0, l.x1);
    EXPECT_GT(dots[0].cycles, 0.0);
}

TEST_F(ViaBeam, ZeroAndTimerTwoFrameTheRefresh) {
    brightness(80);
    write(Via6522::PCR, kBlank, 5);
    ramp(30, 30, 50, true);
    write(Via6522::PCR, kZeroBlank, 40);
    EXPECT_EQ(beam.position(), (Beam::Point{0, 0}));
    write(Via6522::T2CL, 0x30);
    write(Via6522::T2CH, 0x75);  // the next refresh starts
    EXPECT_EQ(tube.refreshCount(), 1u);
    EXPECT_EQ(tube.lastRefresh().lines().size(), 1u);
    EXPECT_TRUE(tube.currentRefresh().segments.empty());
}

}  // namespace
}  // namespace quastron::console

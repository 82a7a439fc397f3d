// The whole road: VIA register writes over the GPIO bus link, through the interface board
// and the VIA, to the beam and the tube of the emulated console.
#include <gtest/gtest.h>

#include <cmath>

#include "console/Console.h"
#include "viabus/viabus.h"

namespace quastron::console {
namespace {

enum : std::uint16_t { kOrb = 0xD000, kOra = 0xD001, kT1cl = 0xD004, kT1ch = 0xD005, kT2cl = 0xD008,
                       kT2ch = 0xD009, kAcr = 0xD00B, kPcr = 0xD00C, kIfr = 0xD00D };

class ConsoleBeam : public ::testing::Test {
protected:
    void SetUp() override { open(Console::Settings{}); }

    void open(const Console::Settings& settings) {
        Console::instance().configure(settings);
        ASSERT_EQ(vectrexinit(1), 1);
        vectrexwrite(kAcr, 0x80);  // timer 1 drives RAMP, the shift register leaves CB2 to the PCR
        vectrexwrite(kPcr, 0xCC);
    }

    // Z, then a line from the centre at rates (x, y) for a ramp of `length` cycles.
    static void lineFromCentre(std::int8_t x, std::int8_t y, std::uint16_t length, std::uint8_t z) {
        vectrexwrite(kOrb, 0x84);
        vectrexwrite(kOra, z);
        vectrexwrite(kOrb, 0x81);
        vectrexwrite(kPcr, 0xCE);
        vectrexwrite(kOrb, 0x80);
        vectrexwrite(kOra, static_cast<std::uint8_t>(y));
        vectrexwrite(kOrb, 0x81);
        vectrexwrite(kOra, static_cast<std::uint8_t>(x));
        vectrexwrite(kT1cl, length & 0xFF);
        vectrexwrite(kT1ch, length >> 8);
        vectrexwrite(kPcr, 0xEE);
        while ((vectrexread(kIfr) & 0x40) == 0) {
        }
        vectrexwrite(kPcr, 0xCE);
        vectrexwrite(kPcr, 0xCC);
    }

    static Tube& tube() { return Console::instance().tube(); }
};

TEST_F(ConsoleBeam, LineDrawnOverTheBusEndsWhereTheRampSendsIt) {
    lineFromCentre(-60, 40, 200, 90);
    const std::vector<Segment> lines = tube().currentRefresh().lines();
    ASSERT_EQ(lines.size(), 1u);
    const Segment& l = lines[0];
    // Timer 1 holds RAMP low for 200 + 1.5 cycles: the end is the rates times that, exactly.
    EXPECT_DOUBLE_EQ(l.x1, -60 * 201.5);
    EXPECT_DOUBLE_EQ(l.y1, 40 * 201.5);
    // The beam came on a bus access after the ramp started, on the same path from the centre.
    EXPECT_NEAR(l.x0 * 40 + l.y0 * 60, 0.0, 1e-6);
    EXPECT_LT(l.x0, 0.0);
    EXPECT_GT(l.x0, -60 * 20.0);
    EXPECT_EQ(l.brightness, 90);
    // It stood lit at the end for the poll that saw the flag and the blanking write.
    const std::vector<Segment> dots = tube().currentRefresh().dots();
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_DOUBLE_EQ(dots[0].x0, l.x1);
    // The zero brought the spot back to the centre.
    Console::instance().sync();
    EXPECT_EQ(Console::instance().beam().position(), (Beam::Point{0, 0}));
}

TEST_F(ConsoleBeam, TimerTwoRestartEndsTheRefreshAndPowerUpClearsTheTube) {
    lineFromCentre(50, 50, 100, 100);
    vectrexwrite(kT2cl, 0x30);
    vectrexwrite(kT2ch, 0x75);
    EXPECT_EQ(tube().refreshCount(), 2u);  // vectrexinit's own start of timer 2, then this one
    EXPECT_EQ(tube().lastRefresh().lines().size(), 1u);
    EXPECT_TRUE(tube().currentRefresh().segments.empty());
    open(Console::Settings{});
    EXPECT_EQ(tube().refreshCount(), 1u);
    EXPECT_TRUE(tube().lastRefresh().segments.empty());
}

TEST_F(ConsoleBeam, BeamImperfectionsComeFromTheConsoleSettings) {
    Console::Settings s;
    s.beam.sizeErrorX = 0.1;
    s.beam.offsetErrorY = -500;
    open(s);
    lineFromCentre(100, 0, 100, 100);
    const std::vector<Segment> lines = tube().currentRefresh().lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].x1, 100 * 101.5 * 1.1, 1e-6);
    EXPECT_DOUBLE_EQ(lines[0].y1, -500.0);
}

TEST_F(ConsoleBeam, ViaAccessesAreCounted) {
    const std::uint64_t before = Console::instance().viaAccesses();
    vectrexwrite(kOra, 1);
    vectrexread(kIfr);
    EXPECT_EQ(Console::instance().viaAccesses(), before + 2);
}

}  // namespace
}  // namespace quastron::console

// The joystick comparator on PB5, read the way the console software reads it.
#include <gtest/gtest.h>

#include <cstdint>

#include "SoundRig.h"

namespace quastron::console::test {
namespace {

using R = Via6522::Reg;

// Multiplexer on select `select` for the settle time, then off, then an eight-step
// successive approximation with the DAC (the analogue joystick read).
std::int8_t approximate(SoundRig& rig, std::uint8_t select) {
    rig.write(R::ORA, 0);
    rig.write(R::ORB, static_cast<std::uint8_t>(select << 1));  // PB0 low: multiplexer on
    rig.run(60);
    rig.write(R::ORB, static_cast<std::uint8_t>(select << 1 | 1));
    std::uint8_t value = 0;
    for (std::uint8_t t = 0x80; t; t >>= 1) {
        rig.write(R::ORA, value);
        if (!(rig.read(R::ORB) & Controllers::kComparator)) value ^= t;
        value |= t >> 1;
    }
    return static_cast<std::int8_t>(value);
}

TEST(Comparator, SuccessiveApproximationFindsEachPotThroughItsSelect) {
    const std::int8_t positions[] = {-128, -127, -65, -64, -1, 0, 1, 63, 64, 126, 127};
    for (std::int8_t p : positions) {
        SoundRig rig;
        rig.controllers.setStick(0, p, static_cast<std::int8_t>(-p - 1));
        rig.controllers.setStick(1, static_cast<std::int8_t>(p / 2), static_cast<std::int8_t>(p / 3));
        EXPECT_EQ(approximate(rig, 0), p) << "pad 1 x";
        EXPECT_EQ(approximate(rig, 1), -p - 1) << "pad 1 y";
        EXPECT_EQ(approximate(rig, 2), p / 2) << "pad 2 x";
        EXPECT_EQ(approximate(rig, 3), p / 3) << "pad 2 y";
    }
}

TEST(Comparator, DigitalThresholdsGiveTheDeadZone) {
    // Threshold +64 then -64, as the digital read does: PB5 tells which side.
    struct { std::int8_t y; bool above64, aboveMinus64; } cases[] = {
        {127, true, true}, {64, true, true}, {63, false, true}, {0, false, true},
        {-64, false, true}, {-65, false, false}, {-128, false, false}};
    for (const auto& c : cases) {
        SoundRig rig;
        rig.controllers.setStick(0, 0, c.y);
        rig.write(R::ORA, 0);
        rig.write(R::ORB, 0x02);
        rig.run(60);
        rig.write(R::ORB, 0x03);
        rig.write(R::ORA, 0x40);
        EXPECT_EQ((rig.read(R::ORB) & 0x20) != 0, c.above64) << int(c.y);
        rig.write(R::ORA, 0xC0);
        EXPECT_EQ((rig.read(R::ORB) & 0x20) != 0, c.aboveMinus64) << int(c.y);
    }
}

TEST(Comparator, HoldsThePotSampledWhileTheMultiplexerWasOn) {
    SoundRig rig;
    rig.controllers.setStick(0, 0, 100);
    rig.write(R::ORB, 0x02);  // select 1 (pad 1 y), multiplexer on
    rig.controllers.setStick(0, 0, 90);  // it follows the pot while on
    rig.write(R::ORB, 0x03);
    rig.controllers.setStick(0, 0, -100);  // moved after the multiplexer let go
    rig.write(R::ORA, 85);
    EXPECT_TRUE(rig.read(R::ORB) & 0x20);
    rig.write(R::ORA, 95);
    EXPECT_FALSE(rig.read(R::ORB) & 0x20);
    EXPECT_EQ(rig.controllers.comparatorInput(), 90);
}

}  // namespace
}  // namespace quastron::console::test

// The GPIO block on its own: where a level comes from, and when an event is latched.
#include <gtest/gtest.h>

#include "console/GpioBlock.h"

namespace {

using quastron::console::GpioBlock;

constexpr std::uint32_t bit(unsigned pin) { return 1u << pin; }
// GPFSEL2 with pin 24 (field 4) set to output.
constexpr std::uint32_t kPin24Output = 1u << 12;

TEST(GpioBlock, LevelComesFromTheOutputLatchTheOutsideOrThePull) {
    GpioBlock gpio;
    // Reset pulls: up on 0-8, down on 9-27, none above.
    EXPECT_TRUE(gpio.level(8));
    EXPECT_FALSE(gpio.level(9));
    EXPECT_FALSE(gpio.level(28));
    // An input follows what drives it, then its pull once released.
    gpio.drive(24, true, 10);
    EXPECT_TRUE(gpio.level(24));
    gpio.release(24, 20);
    EXPECT_FALSE(gpio.level(24));
    // The latch is set while the pin is an input and shows once it is an output; an
    // output wins over an outside driver.
    gpio.write(GpioBlock::GPSET0, bit(24), 30);
    gpio.drive(24, false, 30);
    EXPECT_FALSE(gpio.level(24));
    gpio.write(GpioBlock::GPFSEL2, kPin24Output, 40);
    EXPECT_EQ(gpio.function(24), GpioBlock::Function::Output);
    EXPECT_TRUE(gpio.level(24));
    EXPECT_EQ(gpio.changedAt(24), 40u);
    gpio.write(GpioBlock::GPCLR0, 0xFFFFFFFF, 50);
    EXPECT_FALSE(gpio.level(24));
    EXPECT_EQ(gpio.read(GpioBlock::GPLEV0) & bit(24), 0u);
}

TEST(GpioBlock, PullIsAppliedByTheClockPulse) {
    GpioBlock gpio;
    gpio.write(GpioBlock::GPPUD, static_cast<std::uint32_t>(GpioBlock::Pull::Up), 0);
    EXPECT_EQ(gpio.pull(27), GpioBlock::Pull::Down);  // not yet clocked in
    gpio.write(GpioBlock::GPPUDCLK0, bit(27), 1);
    EXPECT_EQ(gpio.pull(27), GpioBlock::Pull::Up);
    EXPECT_TRUE(gpio.level(27));
    EXPECT_EQ(gpio.pull(26), GpioBlock::Pull::Down);  // only the clocked pin
    gpio.write(GpioBlock::GPPUD, static_cast<std::uint32_t>(GpioBlock::Pull::Off), 2);
    gpio.write(GpioBlock::GPPUDCLK0, 0, 3);
    EXPECT_EQ(gpio.pull(27), GpioBlock::Pull::Up);  // releasing the clock keeps it
}

TEST(GpioBlock, AnEdgeIsLatchedOnlyIfItsDetectIsArmedWhenItHappens) {
    GpioBlock gpio;
    gpio.drive(24, false, 0);
    gpio.drive(24, true, 100);  // nothing armed: lost
    gpio.write(GpioBlock::GPREN0, bit(24), 200);
    EXPECT_EQ(gpio.read(GpioBlock::GPEDS0), 0u);
    gpio.drive(24, false, 300);
    EXPECT_EQ(gpio.read(GpioBlock::GPEDS0), 0u);  // falling edge not armed
    gpio.drive(24, true, 400);
    EXPECT_EQ(gpio.read(GpioBlock::GPEDS0), bit(24));
    gpio.drive(24, false, 500);
    gpio.write(GpioBlock::GPEDS0, bit(24), 600);  // writing 1 clears it
    EXPECT_EQ(gpio.read(GpioBlock::GPEDS0), 0u);
    gpio.write(GpioBlock::GPFEN0, bit(24), 700);
    gpio.drive(24, true, 800);
    gpio.write(GpioBlock::GPEDS0, bit(24), 900);
    gpio.drive(24, false, 1000);
    EXPECT_EQ(gpio.read(GpioBlock::GPEDS0), bit(24));
}

TEST(GpioBlock, LevelDetectHoldsItsEventWhileTheLevelLasts) {
    GpioBlock gpio;
    gpio.drive(26, true, 0);
    EXPECT_EQ(gpio.read(GpioBlock::GPEDS0), 0u);
    gpio.write(GpioBlock::GPHEN0, bit(26), 10);  // arming while high latches at once
    EXPECT_EQ(gpio.read(GpioBlock::GPEDS0), bit(26));
    gpio.write(GpioBlock::GPEDS0, bit(26), 20);
    EXPECT_EQ(gpio.read(GpioBlock::GPEDS0), bit(26)) << "still high: set again";
    gpio.drive(26, false, 30);
    gpio.write(GpioBlock::GPEDS0, bit(26), 40);
    EXPECT_EQ(gpio.read(GpioBlock::GPEDS0), 0u);
    gpio.write(GpioBlock::GPLEN0, bit(26), 50);
    EXPECT_EQ(gpio.read(GpioBlock::GPEDS0), bit(26));
}

TEST(GpioBlock, ResetIsPowerUpAndStateComparesWhole) {
    GpioBlock gpio;
    const GpioBlock fresh;
    gpio.write(GpioBlock::GPFSEL1, 0x24249, 5);
    gpio.write(GpioBlock::GPSET0, 0x1E80, 6);
    EXPECT_NE(gpio.state(), fresh.state());
    gpio.reset();
    EXPECT_EQ(gpio.state(), fresh.state());
}

}  // namespace

// The stand-in bcm2835 library: its messages, the block pointers, the register words the
// pin calls touch, the System Timer and what each access and spin costs.
#include <bcm2835.h>
#include <emuconsole.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/Console.h"

namespace {

using quastron::console::Console;
using quastron::console::GpioBlock;
using quastron::console::kTicksPerMicro;
using quastron::console::kTicksPerNs;
using quastron::console::Tick;

// MAP_FAILED is the address -1, not null, so an unmapped block is found by comparing with this
// value; a null check would take it for a mapped one.
volatile uint32_t* const kUnmapped = static_cast<volatile uint32_t*>(MAP_FAILED);

Console& console() { return Console::instance(); }

class StandIn : public ::testing::Test {
protected:
    // The settings go in before bcm2835_init(), since they decide what it maps and prints. A
    // failed ASSERT here returns from start() only; the test that called it goes on.
    static void start(Console::Settings settings = {}) {
        console().configure(settings);
        ASSERT_EQ(bcm2835_init(), 1);
    }
};

TEST_F(StandIn, InitAsRootMapsBothBlocksAndSaysSo) {
    console().configure({});
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(bcm2835_init(), 1);
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(bcm2835_st, kUnmapped);
    EXPECT_NE(bcm2835_gpio, kUnmapped);
    // The address is printed through a cast to unsigned, so a 64-bit host shows just its low 32
    // bits: a block at 0x7F0012345000 appears as 305418240 (0x12345000).
    EXPECT_EQ(out, "bcm2835_init()\rDEV: /dev/mem - opened as root\rDEV: bcm2835_st: " +
                       std::to_string(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(bcm2835_st))) + "\r\n");
    EXPECT_EQ(bcm2835_close(), 1);
    EXPECT_EQ(bcm2835_gpio, kUnmapped);
    EXPECT_EQ(bcm2835_st, kUnmapped);
}

TEST_F(StandIn, InitWithoutRootLeavesTheTimerUnmapped) {
    Console::Settings settings;
    // bcm2835_init() still returns 1 without the timer, so its result does not tell whether
    // bcm2835_st can be read; the pointer itself has to be checked.
    settings.systemTimerMapped = false;
    console().configure(settings);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(bcm2835_init(), 1);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "bcm2835_init()\r");
    EXPECT_NE(bcm2835_gpio, kUnmapped);
    EXPECT_EQ(bcm2835_st, kUnmapped);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(bcm2835_st), -1);
}

TEST_F(StandIn, FailedInitReportsOnStandardErrorAndMapsNothing) {
    start();
    Console::Settings settings;
    settings.initSucceeds = false;
    console().configure(settings);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(bcm2835_init(), 0);
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "bcm2835_init()\r");
    EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(bcm2835_gpio, kUnmapped);
    EXPECT_EQ(bcm2835_st, kUnmapped);
}

TEST_F(StandIn, PinCallsTouchOnlyTheirPinsBit) {
    start();
    // Offsets are in bytes and the pointer steps in 32-bit words, hence the / 4. Written before
    // the trace starts, this access is not among the expected ones.
    bcm2835_peri_write(bcm2835_gpio + BCM2835_GPREN0 / 4, 0x00F0000F);
    console().traceGpio(true);
    // Enabling ORs the pin's bit into the word just read: 0x00F0000F with bit 24 (0x01000000)
    // gives 0x01F0000F. Clearing pin 2 then takes away 0x4, turning the last F into B.
    bcm2835_gpio_ren(24);
    bcm2835_gpio_clr_ren(2);
    bcm2835_gpio_hen(26);
    bcm2835_gpio_clr_hen(26);
    // Set, clear and event status take a lone write of the pin's bit, with no read first. Writing
    // back a whole event word would also clear events pending on other pins, as a 1 clears there.
    bcm2835_gpio_set(13);
    bcm2835_gpio_clr(13);
    bcm2835_gpio_set_eds(24);
    using A = Console::GpioAccess;
    std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>> seen;
    for (const A& a : console().gpioTrace()) seen.emplace_back(a.wordIndex, a.value, a.write);
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>> expected{
        {GpioBlock::GPREN0, 0x00F0000F, false}, {GpioBlock::GPREN0, 0x01F0000F, true},
        {GpioBlock::GPREN0, 0x01F0000F, false}, {GpioBlock::GPREN0, 0x01F0000B, true},
        {GpioBlock::GPHEN0, 0, false},          {GpioBlock::GPHEN0, 1u << 26, true},
        {GpioBlock::GPHEN0, 1u << 26, false},   {GpioBlock::GPHEN0, 0, true},
        {GpioBlock::GPSET0, 1u << 13, true},    {GpioBlock::GPCLR0, 1u << 13, true},
        {GpioBlock::GPEDS0, 1u << 24, true}};
    EXPECT_EQ(seen, expected);
}

TEST_F(StandIn, LevelAndEventCallsReadTheirBit) {
    start();
    console().gpio().drive(24, true, console().now());
    EXPECT_EQ(bcm2835_gpio_lev(24), HIGH);
    EXPECT_EQ(bcm2835_gpio_lev(23), LOW);
    EXPECT_EQ(bcm2835_gpio_eds(24), LOW);
    // Pin 24 was high before detection was enabled; a level detector needs no edge, so the event
    // shows at once.
    bcm2835_gpio_hen(24);
    EXPECT_EQ(bcm2835_gpio_eds(24), HIGH);
    EXPECT_EQ(bcm2835_gpio_eds(25), LOW);
}

TEST_F(StandIn, SetPudAppliesThePullBeforeItReturns) {
    start();
    bcm2835_gpio_set_pud(27, BCM2835_GPIO_PUD_UP);
    EXPECT_EQ(console().gpio().pull(27), GpioBlock::Pull::Up);
    EXPECT_EQ(bcm2835_gpio_lev(27), LOW) << "the board pulls the presence line down against it";
    bcm2835_gpio_set_pud(9, BCM2835_GPIO_PUD_OFF);
    EXPECT_EQ(console().gpio().pull(9), GpioBlock::Pull::Off);
    EXPECT_EQ(console().gpio().pull(27), GpioBlock::Pull::Up);
}

TEST_F(StandIn, SystemTimerCountsMicrosecondsOfConsoleTime) {
    start();
    const Console::Settings& s = console().settings();
    const Tick t0 = console().now();
    const std::uint32_t lo = bcm2835_peri_read(bcm2835_st + BCM2835_ST_CLO / 4);
    EXPECT_EQ(lo, t0 / kTicksPerMicro);
    console().advance(5000 * kTicksPerMicro);
    // The first read's cost counts too, and the sum is divided as a whole. With 3000 ticks to the
    // microsecond, a 225-tick read and t0 = 2900, the first read gives 0 and this one 15003125 /
    // 3000 = 5001, not 5000.
    EXPECT_EQ(bcm2835_peri_read(bcm2835_st + BCM2835_ST_CLO / 4),
              (t0 + s.timerReadCost + 5000 * kTicksPerMicro) / kTicksPerMicro);
    // Past 2^32 microseconds the high word counts.
    console().advance((std::uint64_t{1} << 32) * kTicksPerMicro);
    EXPECT_EQ(bcm2835_peri_read(bcm2835_st + BCM2835_ST_CHI / 4), 1u);
}

TEST_F(StandIn, AccessesAndSpinsCostTheirDocumentedTime) {
    start();
    const Console::Settings& s = console().settings();
    Tick t = console().now();
    bcm2835_gpio_lev(24);
    EXPECT_EQ(console().now() - t, s.gpioReadCost);
    t = console().now();
    bcm2835_gpio_set(13);
    EXPECT_EQ(console().now() - t, s.gpioWriteCost);
    t = console().now();
    bcm2835_gpio_ren(24);  // a read and a write
    EXPECT_EQ(console().now() - t, s.gpioReadCost + s.gpioWriteCost);
    t = console().now();
    bcm2835_peri_read(bcm2835_st + BCM2835_ST_CLO / 4);
    EXPECT_EQ(console().now() - t, s.timerReadCost);
    // A spin of 232 passes is 1000 ns of the Pi's delay loop; 29 passes are exactly 125 ns.
    t = console().now();
    emu_spin(232);
    EXPECT_EQ(console().now() - t, 1000 * kTicksPerNs);
    t = console().now();
    // 125 ns is 375 ticks at 3 ticks to the nanosecond, which 29 does not divide. The cost has to
    // be worked out for the whole spin: 13 ticks a pass would give 377.
    emu_spin(29);
    EXPECT_EQ(console().now() - t, 125 * kTicksPerNs);
    t = console().now();
    emu_spin(0);
    EXPECT_EQ(console().now(), t);
}

TEST_F(StandIn, AnAccessOutsideTheMappedBlocksStopsWithAMessage) {
    start();
    volatile uint32_t stray = 0;  // ordinary memory, not a register
    // EXPECT_DEATH runs its statement in a child process, so the stop does not end this test and
    // the parent's blocks stay mapped for the next checks.
    EXPECT_DEATH(bcm2835_peri_read(&stray), "no mapped peripheral register");
    // One past the GPIO block is no register either, wherever the build put the timer's block.
    volatile uint32_t* const beyond = bcm2835_gpio + GpioBlock::kWords;
    EXPECT_DEATH(bcm2835_peri_read(beyond), "no mapped peripheral register");
    // Closing puts bcm2835_gpio back to kUnmapped, so the pin call works out its register address
    // from -1 and must be stopped too.
    bcm2835_close();
    EXPECT_DEATH(bcm2835_gpio_lev(24), "no mapped peripheral register");
}

}  // namespace

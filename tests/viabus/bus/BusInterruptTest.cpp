// Waiting for VIA interrupts on pin 26.
#include "BusFixture.h"

namespace bus_test {
namespace {

using quastron::console::ticksOfCycles;

constexpr std::uint16_t kT1CL = 0xD004, kT1CH = 0xD005, kT2CL = 0xD008, kT2CH = 0xD009, kIFR = 0xD00D,
                        kIER = 0xD00E;

class InterruptTest : public BusTest {
protected:
    // Starts timer 2 for `cycles` and returns the VIA cycle of the write that started it.
    static std::uint64_t startTimer2(std::uint16_t cycles) {
        vectrexwrite(kT2CL, static_cast<std::uint8_t>(cycles));
        console().traceVia(true);
        vectrexwrite(kT2CH, static_cast<std::uint8_t>(cycles >> 8));
        return console().viaTrace().at(0).cycle;
    }
    static std::size_t edsReads(unsigned pinNo) {
        std::size_t n = 0;
        for (const auto& a : console().gpioTrace())
            if (!a.write && a.wordIndex == GpioBlock::GPEDS0 && (a.value & pinBit(pinNo))) ++n;
        return n;
    }
};

TEST_F(InterruptTest, AnyInterruptReturnsOnTheFirstActiveLookWithoutVia) {
    vectrexwrite(kIER, 0xA0);
    startTimer2(100);
    console().advance(ticksOfCycles(200));
    ASSERT_TRUE(console().via().irqActive());
    traceBoth();
    vectrexinterrupt(7);
    EXPECT_TRUE(console().viaTrace().empty());
    std::size_t looks = 0;
    for (const auto& a : console().gpioTrace()) looks += !a.write && a.wordIndex == GpioBlock::GPEDS0;
    EXPECT_EQ(looks, 1u);
    EXPECT_EQ(console().gpio().state().high & pinBit(26), 0u) << "level detect left on";
    EXPECT_EQ(console().gpio().state().rising & pinBit(24), 0u);
}

TEST_F(InterruptTest, AnyInterruptWaitsForTheLine) {
    vectrexwrite(kIER, 0xA0);
    const std::uint64_t started = startTimer2(5000);
    traceBoth();
    vectrexinterrupt(7);
    EXPECT_TRUE(console().viaTrace().empty());
    EXPECT_TRUE(console().via().irqActive());
    // Back within a few cycles of the time-out (one look costs a read and a write).
    EXPECT_GE(console().cycle(), started + 5000);
    EXPECT_LE(console().cycle(), started + 5003);
}

TEST_F(InterruptTest, AwaitedFlagClearsTheOtherSourcesUntilItComes) {
    vectrexwrite(kIER, 0xE0);  // timers 1 and 2
    vectrexwrite(kT1CL, 0xE8);
    vectrexwrite(kT1CH, 0x03);  // timer 1 runs out first, after 1000 cycles
    const std::uint64_t started = startTimer2(3000);
    traceBoth();
    vectrexinterrupt(5);
    using A = Console::ViaAccess;
    const auto& trace = console().viaTrace();
    // The level detect on pin 26 latched again while the line was still high during the
    // IFR read and write, so one more look finds a stale event and reads IFR once more.
    ASSERT_EQ(trace.size(), 7u);
    auto op = [](const A& a) { return std::tuple(a.reg, a.value, a.write); };
    using V = std::uint8_t;
    const std::tuple<std::uint8_t, std::uint8_t, bool> expected[] = {
        {Via6522::IER, V{0xE0}, false},
        {Via6522::IFR, V{0xC0}, true},   // clear every enabled source but timer 2
        {Via6522::IFR, V{0xC0}, false},  // timer 1 woke the wait
        {Via6522::IFR, V{0xC0}, true},
        {Via6522::IFR, V{0x00}, false},  // the stale look
        {Via6522::IFR, V{0xC0}, true},
        {Via6522::IFR, V{0xA0}, false},  // timer 2: done
    };
    for (std::size_t i = 0; i < trace.size(); ++i) EXPECT_EQ(op(trace[i]), expected[i]) << i;
    EXPECT_GE(trace[2].cycle, started + 1000);
    EXPECT_LT(trace[2].cycle, started + 1020);
    EXPECT_GE(trace[6].cycle, started + 3000);
    EXPECT_LT(trace[6].cycle, started + 3020);
    EXPECT_EQ(console().gpio().state().high & pinBit(26), 0u);
}

TEST_F(InterruptTest, HalvesLookOnceWithoutWaiting) {
    vectrexwrite(kIER, 0xA0);
    startTimer2(2000);
    vectrexinterrupt_begin();
    traceBoth();
    EXPECT_EQ(vectrexinterrupt_end(5, 0), 0);
    EXPECT_TRUE(console().viaTrace().empty());
    EXPECT_EQ(edsReads(26), 0u);
    EXPECT_NE(console().gpio().state().high & pinBit(26), 0u) << "a look alone keeps the detect armed";
    console().advance(ticksOfCycles(2100));
    EXPECT_EQ(vectrexinterrupt_end(5, 0), 1);
    EXPECT_TRUE(console().viaTrace().empty());
    // With wait, the same halves finish the wait: the flag is already there.
    EXPECT_EQ(vectrexinterrupt_end(5, 1), 1);
    EXPECT_EQ(console().gpio().state().high & pinBit(26), 0u);
}

TEST_F(InterruptTest, AConsoleThatNeverInterruptsHoldsTheCaller) {
    Console::Settings settings;
    settings.haltAt = ticksOfCycles(50'000);
    open(settings);
    traceBoth();
    EXPECT_THROW(vectrexinterrupt(7), Console::Halted);
    EXPECT_TRUE(console().viaTrace().empty());
}

}  // namespace
}  // namespace bus_test

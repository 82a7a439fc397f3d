// The wiring faults of a hand-built board, at its pins: what the VIA receives and what the
// Pi's pins show when a data line is tied, two address lines are crossed, the board dies
// after a number of cycles, the interrupt wire is missing, or the console's crystal is off.
#include "BoardFixture.h"

namespace board_test {
namespace {

using quastron::console::InterfaceBoard;
using quastron::console::kTicksPerMicro;
using quastron::console::SystemTimer;

class WiringFault : public BoardTest {
protected:
    static Console::Settings with(InterfaceBoard::Faults faults) {
        Console::Settings s;
        s.boardFaults = faults;
        return s;
    }
    explicit WiringFault(InterfaceBoard::Faults faults) : BoardTest(with(faults)) {}

    // A read by hand: the byte on D0-D7 once the handshake has risen.
    std::uint8_t read(std::uint8_t reg) {
        request(false, reg);
        console.advance(ticksOfCycles(3));
        const auto value = static_cast<std::uint8_t>(console.gpio().levels() >> 16);
        console.gpioWrite(GpioBlock::GPCLR0, 0xFFFFFFFF & ~bit(kReadWrite));
        return value;
    }
};

struct StuckData : WiringFault {
    StuckData() : WiringFault({.dataStuckHigh = 0x08, .dataStuckLow = 0x40}) {}
};

TEST_F(StuckData, TheForcedLevelsReachTheViaAndComeBackToThePi) {
    write(Via6522::DDRA, 0x40);  // D6 set by the Pi, D3 clear
    console.sync();
    EXPECT_EQ(console.via().read(Via6522::DDRA, console.now()), 0x08);
    console.via().write(Via6522::T1LL, 0xC3, console.now());
    EXPECT_EQ(read(Via6522::T1LL), 0x8B);  // D6 lost, D3 added
}

struct CrossedAddress : WiringFault {
    CrossedAddress() : WiringFault({.swapAddressA = 1, .swapAddressB = 2}) {}
};

TEST_F(CrossedAddress, ARegisterWithTheTwoBitsDifferentLandsOnItsMirror) {
    console.traceVia(true);
    write(Via6522::DDRB, 0x11);  // 0010 reaches 0100, T1CL
    write(Via6522::T1LH, 0x22);  // 0111: both bits set, unchanged
    write(Via6522::ORB, 0x33);   // 0000: unchanged
    ASSERT_EQ(console.viaTrace().size(), 3u);
    EXPECT_EQ(console.viaTrace()[0].reg, Via6522::T1CL);
    EXPECT_EQ(console.viaTrace()[1].reg, Via6522::T1LH);
    EXPECT_EQ(console.viaTrace()[2].reg, Via6522::ORB);
}

struct DiesAfterTwo : WiringFault {
    DiesAfterTwo() : WiringFault({.answersFor = 2}) {}
};

TEST_F(DiesAfterTwo, TheThirdRequestIsIgnoredAndTheHandshakeStaysReady) {
    console.traceVia(true);
    write(Via6522::DDRA, 1);
    write(Via6522::DDRA, 2);
    request(true, Via6522::DDRA, 3);
    console.advance(ticksOfCycles(1000));
    EXPECT_EQ(console.viaTrace().size(), 2u);
    EXPECT_EQ(console.board().state().completed, 2u);
    EXPECT_TRUE(console.gpio().level(kHandshake));
    console.sync();
    EXPECT_EQ(console.via().read(Via6522::DDRA, console.now()), 2);
}

struct IrqUnwired : WiringFault {
    IrqUnwired() : WiringFault({.irqWired = false}) {}
};

TEST_F(IrqUnwired, TheViaInterruptsButPin26StaysAtItsPull) {
    write(Via6522::IER, 0xA0);
    write(Via6522::T2CL, 100);
    write(Via6522::T2CH, 0);
    console.advance(ticksOfCycles(200));
    EXPECT_TRUE(console.via().irqActive());
    EXPECT_FALSE(console.gpio().level(kIrq));
    // The board itself still sees the interrupt: a deferred cycle runs.
    console.traceVia(true);
    request(true, Via6522::ORB, 0x42, kDeferred);
    finish();
    EXPECT_EQ(console.viaTrace().size(), 1u);
}

// The crystal off by a factor: a millisecond on the Pi's System Timer holds that factor times
// the VIA's 1500 cycles; the Pi's own costs and spins are unchanged in its microseconds.
struct ClockCase {
    const char* name;
    double factor;
    std::uint64_t cyclesPerMs;
};
class ClockFactor : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockFactor, ViaCyclesPerSystemTimerMillisecond) {
    Console::Settings s;
    s.clockFactor = GetParam().factor;
    Console console;
    console.configure(s);
    const std::uint32_t t0 = console.timerRead(SystemTimer::CLO);
    const std::uint64_t c0 = console.cycle();
    console.advance(1000 * kTicksPerMicro);
    const std::uint32_t t1 = console.timerRead(SystemTimer::CLO);
    const std::uint64_t c1 = console.cycle();
    // The read itself costs 75 ns: within the same microsecond or the next.
    EXPECT_GE(t1 - t0, 1000u);
    EXPECT_LE(t1 - t0, 1001u);
    EXPECT_NEAR(static_cast<double>(c1 - c0), static_cast<double>(GetParam().cyclesPerMs), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Crystal, ClockFactor,
                         ::testing::Values(ClockCase{"AsBuilt", 1.0, 1500}, ClockCase{"Fast20Percent", 1.2, 1800},
                                           ClockCase{"Slow", 0.75, 1125}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace board_test

// The interface board's side of the pin protocol, driven by hand through the GPIO block.
#include "BoardFixture.h"

namespace board_test {
namespace {

TEST_F(BoardTest, HandshakeFallsAtTheRequestAndRisesAfterTheViaCycle) {
    console.traceVia(true);
    const Tick at = request(true, Via6522::ORA, 0x7F);
    EXPECT_FALSE(console.gpio().level(kHandshake));
    EXPECT_EQ(console.gpio().changedAt(kHandshake), at);
    console.advance(ticksOfCycles(3));
    // The bus cycle is the first whole VIA cycle after the request.
    const std::uint64_t busCycle = cyclesOf(at) + 1;
    ASSERT_EQ(console.viaTrace().size(), 1u);
    EXPECT_EQ(console.viaTrace()[0], (Console::ViaAccess{Via6522::ORA, 0x7F, true, busCycle}));
    EXPECT_TRUE(console.gpio().level(kHandshake));
    EXPECT_EQ(console.gpio().changedAt(kHandshake), ticksOfCycles(busCycle + 1) + console.settings().handshakeDelay);
    EXPECT_EQ(console.board().state().completed, 1u);
}

// Rising-edge detect armed some time after the request: soon enough (as the bus link
// does, a few accesses later) it sees the handshake; once the cycle is over it is lost.
struct ArmCase {
    const char* name;
    Tick armAfter;
    bool seen;
};
class ArmingTest : public BoardTest, public ::testing::WithParamInterface<ArmCase> {};

TEST_P(ArmingTest, EdgeIsSeenOnlyIfArmedBeforeTheHandshakeRises) {
    request(false, Via6522::IFR);
    console.advance(GetParam().armAfter);
    console.gpioWrite(GpioBlock::GPREN0, bit(kHandshake));
    console.gpioWrite(GpioBlock::GPEDS0, bit(kHandshake));
    console.advance(ticksOfCycles(4));
    EXPECT_EQ((console.gpioRead(GpioBlock::GPEDS0) & bit(kHandshake)) != 0, GetParam().seen);
    EXPECT_TRUE(console.gpio().level(kHandshake));
}

INSTANTIATE_TEST_SUITE_P(Arming, ArmingTest,
                         ::testing::Values(ArmCase{"Immediately", 0, true},
                                           ArmCase{"AfterAFewAccesses", 600, true},
                                           ArmCase{"AfterTheCycle", ticksOfCycles(3), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, AReadsByteStaysOnTheDataLinesUntilTheRequestFalls) {
    write(Via6522::DDRA, 0xFF);
    write(Via6522::ORA, 0xA5);
    request(false, Via6522::ORA);
    console.advance(ticksOfCycles(3));
    EXPECT_EQ((console.gpioRead(GpioBlock::GPLEV0) >> 16) & 0xFF, 0xA5u);
    console.advance(ticksOfCycles(100));
    EXPECT_EQ((console.gpioRead(GpioBlock::GPLEV0) >> 16) & 0xFF, 0xA5u);
    console.gpioWrite(GpioBlock::GPCLR0, bit(kRequest));
    EXPECT_EQ((console.gpioRead(GpioBlock::GPLEV0) >> 16) & 0xFF, 0u) << "released to the pull-downs";
}

TEST_F(BoardTest, ARequestDroppedEarlyStillCompletesItsCycle) {
    console.traceVia(true);
    request(true, Via6522::DDRB, 0x9F);
    console.gpioWrite(GpioBlock::GPCLR0, 0xFFFFFFFF);
    EXPECT_FALSE(console.gpio().level(kHandshake));
    console.advance(ticksOfCycles(3));
    ASSERT_EQ(console.viaTrace().size(), 1u);
    EXPECT_EQ(console.viaTrace()[0].value, 0x9F);
    EXPECT_TRUE(console.gpio().level(kHandshake));
    EXPECT_EQ(console.board().state().phase, quastron::console::InterfaceBoard::Phase::Idle);
}

TEST_F(BoardTest, InterruptLineFollowsTheViaIrqAtItsTick) {
    write(Via6522::IER, 0xA0);
    write(Via6522::T2CL, 100);
    console.traceVia(true);
    write(Via6522::T2CH, 0);
    const std::uint64_t started = console.viaTrace().at(0).cycle;
    EXPECT_FALSE(console.gpio().level(kIrq));
    console.advance(ticksOfCycles(200));
    EXPECT_TRUE(console.gpio().level(kIrq));
    const Tick rose = console.gpio().changedAt(kIrq);
    EXPECT_GE(cyclesOf(rose), started + 100);
    EXPECT_LE(cyclesOf(rose), started + 102);
    // Reading T2CL clears the flag: the line falls at the tick of that bus cycle.
    console.traceVia(true);
    request(false, Via6522::T2CL);
    finish();
    EXPECT_FALSE(console.gpio().level(kIrq));
    EXPECT_EQ(cyclesOf(console.gpio().changedAt(kIrq)), console.viaTrace().at(0).cycle);
}

TEST_F(BoardTest, ADeferredRequestRunsWhenTheInterruptComes) {
    write(Via6522::IER, 0xA0);
    write(Via6522::T2CL, 0xF4);
    write(Via6522::T2CH, 0x01);  // 500 cycles
    console.traceVia(true);
    request(true, Via6522::ORB, 0x42, kDeferred);
    console.advance(ticksOfCycles(400));
    EXPECT_TRUE(console.viaTrace().empty());
    EXPECT_FALSE(console.gpio().level(kHandshake));
    console.advance(ticksOfCycles(200));
    ASSERT_EQ(console.viaTrace().size(), 1u);
    // In the first VIA cycle after the one the interrupt line rose in.
    EXPECT_EQ(console.viaTrace()[0].cycle, cyclesOf(console.gpio().changedAt(kIrq)) + 1);
    EXPECT_TRUE(console.gpio().level(kHandshake));
}

struct FaultCase {
    const char* name;
    bool present;
    bool answers;
    bool presenceHigh;
};
class FaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTest, BoardFaultsShowOnThePins) {
    const FaultCase& f = GetParam();
    Console::Settings settings;
    settings.boardPresent = f.present;
    settings.boardAnswers = f.answers;
    Console console;
    console.configure(settings);
    // The bus link's pulls: up on the presence line, none on the handshake.
    console.gpioWrite(GpioBlock::GPPUD, 2);
    console.gpioWrite(GpioBlock::GPPUDCLK0, bit(kPresence));
    console.gpioWrite(GpioBlock::GPPUD, 0);
    console.gpioWrite(GpioBlock::GPPUDCLK0, bit(kHandshake));
    EXPECT_EQ(console.gpio().level(kPresence), f.presenceHigh);
    console.traceVia(true);
    console.gpioWrite(GpioBlock::GPFSEL1, 0x9264249);
    console.gpioWrite(GpioBlock::GPFSEL2, 0x8249);
    console.gpioWrite(GpioBlock::GPSET0, (0x30u | Via6522::ORA) << 7 | bit(kRequest));
    console.advance(ticksOfCycles(1000));
    const bool works = f.present && f.answers;
    EXPECT_EQ(console.viaTrace().size(), works ? 1u : 0u);
    // A board that never answers stays ready; an absent one leaves the line floating low.
    EXPECT_EQ(console.gpio().level(kHandshake), f.present);
    EXPECT_EQ(console.board().state().completed, works ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest,
                         ::testing::Values(FaultCase{"Working", true, true, false},
                                           FaultCase{"Absent", false, true, true},
                                           FaultCase{"NeverAnswers", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace board_test

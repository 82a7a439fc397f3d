// Opening the bus: the results, the pins, and the VIA traffic of mode 1.
#include "BusFixture.h"

namespace bus_test {
namespace {

struct InitCase {
    const char* name;
    bool initSucceeds;
    bool boardPresent;
    // 1 when the bus is up, 0 when the library fails to start, -1 when no board is found.
    int result;
};

class InitResultTest : public BusTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(InitResultTest, ReportsTheLinkAndTouchesTheViaOnlyWhenUp) {
    const InitCase& c = GetParam();
    Console::Settings settings;
    settings.initSucceeds = c.initSucceeds;
    settings.boardPresent = c.boardPresent;
    // Configures directly instead of through open(), which would insist on a result of 1. Mode 1
    // is used below because mode 0 leaves the VIA alone even on success.
    console().configure(settings);
    traceBoth();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(vectrexinit(1), c.result);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(console().viaTrace().empty(), c.result != 1);
    // The pins must be untouched just for result 0; for -1 the test makes no demand on them.
    if (c.result == 0) {
        EXPECT_TRUE(console().gpioTrace().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Results, InitResultTest,
                         ::testing::Values(InitCase{"Ready", true, true, 1}, InitCase{"NoLibrary", false, true, 0},
                                           InitCase{"NoBoard", true, false, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BusTest, PinsOnlyModeSetsThePinsAndLeavesTheViaAlone) {
    // SetUp has already opened the bus, so the console is powered up again to show what this call
    // alone sets.
    console().configure(Console::Settings{});
    traceBoth();
    EXPECT_EQ(vectrexinit(0), 1);
    EXPECT_TRUE(console().viaTrace().empty());
    const auto& gpio = console().gpio();
    // Pins 6-13 and 25 become outputs, while the data pins 16-23 start as inputs.
    EXPECT_EQ(gpio.state().fsel[0], 0x9240000u);
    EXPECT_EQ(gpio.state().fsel[1], 0x12249u);
    EXPECT_EQ(gpio.state().fsel[2], 0x8000u);
    EXPECT_EQ(gpio.pull(27), GpioBlock::Pull::Up);
    EXPECT_EQ(gpio.pull(24), GpioBlock::Pull::Off);
    expectRest();
}

TEST_F(BusTest, ModeOneSetsUpTheViaAndClearsTheSoundChip) {
    console().configure(Console::Settings{});
    console().traceVia(true);
    ASSERT_EQ(vectrexinit(1), 1);
    // The port directions come first, as the sound chip is driven through both ports. Timer 2 gets
    // 0x7530, 30000 cycles. With six writes for each of 14 sound registers, the list has 6 + 84 =
    // 90 entries.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> expected{
        {Via6522::DDRB, 0x9F}, {Via6522::DDRA, 0xFF}, {Via6522::ACR, 0x98},
        {Via6522::T1CL, 0x7F}, {Via6522::T2CL, 0x30}, {Via6522::T2CH, 0x75}};
    for (std::uint8_t reg = 14; reg >= 1; --reg) {
        // Latch the register number, then write 0 into it.
        for (const auto& w : {std::pair<std::uint8_t, std::uint8_t>{Via6522::ORA, reg},
                              {Via6522::ORB, 0x19}, {Via6522::ORB, 0x01}, {Via6522::ORA, 0x00},
                              {Via6522::ORB, 0x11}, {Via6522::ORB, 0x01}})
            expected.push_back(w);
    }
    const auto& trace = console().viaTrace();
    ASSERT_EQ(trace.size(), expected.size());
    for (std::size_t i = 0; i < trace.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(trace[i].write);
        EXPECT_EQ(std::pair(trace[i].reg, trace[i].value), expected[i]);
        if (i) {
            EXPECT_GT(trace[i].cycle, trace[i - 1].cycle);
        }
    }
    EXPECT_EQ(viaReg(Via6522::DDRB), 0x9F);
    EXPECT_EQ(viaReg(Via6522::ACR), 0x98);
    // The refresh timer runs: 30000 cycles from its start.
    console().sync();
    // Entry 5 is the T2CH write that starts the timer. The counter holds 30000 one cycle later, so
    // 10001 cycles after the write it has fallen by 10000.
    const std::uint64_t t2Start = trace[5].cycle;
    EXPECT_EQ(console().via().timer2Counter(t2Start + 10001), 30000 - 10000);
    expectRest();
}

TEST_F(BusTest, ModeOneLeavesTheSoundChipsRegistersOneToFourteenAtZero) {
    console().configure(Console::Settings{});
    // Filling the registers with a nonzero value first proves that the zeros come from the
    // opening. 0x0A also fits the chip's four-bit registers.
    for (std::uint8_t reg = 0; reg < 16; ++reg) console().ay().writeRegister(reg, 0x0A, 0);
    ASSERT_EQ(vectrexinit(1), 1);
    console().sync();
    const auto& regs = console().ay().state().regs;
    EXPECT_EQ(regs[0], 0x0A) << "register 0 is left alone";
    for (std::uint8_t reg = 1; reg <= 14; ++reg) EXPECT_EQ(regs[reg], 0) << int(reg);
    EXPECT_EQ(regs[15], 0x0A);
}

}  // namespace
}  // namespace bus_test

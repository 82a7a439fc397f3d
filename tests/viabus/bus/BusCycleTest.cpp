// Read and write cycles as the pins and the VIA see them.
#include <functional>
#include <optional>

#include "BusFixture.h"

namespace bus_test {
namespace {

using Writes = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
// These are word indexes into the GPIO block, as the trace records them, so a list of (index,
// value) pairs compares directly with gpioWrites().
constexpr std::uint32_t kRen = GpioBlock::GPREN0, kHen = GpioBlock::GPHEN0, kEds = GpioBlock::GPEDS0,
                        kSet = GpioBlock::GPSET0, kClr = GpioBlock::GPCLR0;

struct CycleCase {
    const char* name;
    bool write;
    std::uint16_t address;
    std::uint8_t data;
    // Address bits 0-3 go to pins 7-10, 0x1000 to pin 11, 0xC000 to pin 12, and a write's data to
    // pins 16-23. For 0xD00D that is 0xD << 7 = 0x680 plus 0x1800, giving 0x1E80.
    std::uint32_t addressWord;         // what the cycle puts on GPSET0 besides single pins
    // Empty where the cycle runs on the pins but selects no VIA register. Register 0 (ORB) still
    // counts as a value, since the test asks whether the optional is filled, not whether it is
    // nonzero.
    std::optional<std::uint8_t> reg;   // the VIA register reached, if any
};

class BusCycleTest : public BusTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(BusCycleTest, PutsTheAddressWordOnGpset0AndReachesTheRegister) {
    const CycleCase& c = GetParam();
    traceBoth();
    if (c.write)
        vectrexwrite(c.address, c.data);
    else
        vectrexread(c.address);
    // A write starts with every output cleared, so pin 13 stays low through the cycle and is
    // raised last. A read raises pin 13 first, and its closing clear spares that pin, so no
    // further set follows.
    const std::vector<std::uint32_t> expected =
        c.write ? std::vector<std::uint32_t>{c.addressWord, pinBit(25), pinBit(13)}
                : std::vector<std::uint32_t>{pinBit(13), c.addressWord, pinBit(25)};
    EXPECT_EQ(setWords(), expected);
    const auto& via = console().viaTrace();
    if (c.reg) {
        ASSERT_EQ(via.size(), 1u);
        EXPECT_EQ(via[0].reg, *c.reg);
        EXPECT_EQ(via[0].write, c.write);
        if (c.write) {
            EXPECT_EQ(via[0].value, c.data);
        }
    } else {
        EXPECT_TRUE(via.empty());
    }
    expectRest();
}

// The names become part of the test names, so they must be unique and alphanumeric. HighestMirror
// shows the whole word: 0xF << 7 = 0x780, plus 0x1800 and the data 0xA5 << 16, is 0x00A51F80. The
// two single-select cases must finish like normal cycles although no register answers.
INSTANTIATE_TEST_SUITE_P(
    Words, BusCycleTest,
    ::testing::Values(CycleCase{"ReadIfr", false, 0xD00D, 0, 0x1E80, Via6522::IFR},
                      CycleCase{"WritePortA", true, 0xD001, 0x7F, 0x007F1880, Via6522::ORA},
                      CycleCase{"MirrorAbove", false, 0xD010, 0, 0x1800, Via6522::ORB},
                      CycleCase{"HighestMirror", true, 0xD7FF, 0xA5, 0x00A51F80, Via6522::ORA_NH},
                      CycleCase{"SelectAOnly", false, 0x1003, 0, 0x0980, std::nullopt},
                      CycleCase{"SelectBOnly", true, 0xC002, 0x55, 0x00551100, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BusTest, ReadCycleDrivesThePinsInProtocolOrder) {
    traceBoth();
    const std::uint8_t ifr = vectrexread(0xD00D);
    // The function words make pins 16-23 inputs before pin 25 starts the cycle. Pin 24 is watched
    // twice: for a high level before pin 25 rises, and for a rising edge afterwards. Writing a 1
    // to GPEDS0 clears that pin's event, so an old event cannot end the wait. The last clear,
    // 0xFFFFDFFF, leaves out bit 13.
    const Writes expected{{kClr, 0xFFFFFFFF}, {GpioBlock::GPFSEL1, 0x24249}, {GpioBlock::GPFSEL2, 0x8000},
                          {kSet, pinBit(13)},  {kSet, 0x1E80},                {kHen, pinBit(24)},
                          {kEds, pinBit(24)},  {kHen, 0},                     {kSet, pinBit(25)},
                          {kRen, pinBit(24)},  {kEds, pinBit(24)},            {kRen, 0},
                          {kClr, 0xFFFFDFFF}};
    EXPECT_EQ(gpioWrites(), expected);
    ASSERT_EQ(console().viaTrace().size(), 1u);
    EXPECT_EQ(ifr, console().viaTrace()[0].value);
    // The byte comes from the one level read of the cycle, bits 16-23.
    std::vector<std::uint32_t> levelReads;
    for (const auto& a : console().gpioTrace())
        if (!a.write && a.wordIndex == GpioBlock::GPLEV0) levelReads.push_back(a.value);
    ASSERT_EQ(levelReads.size(), 1u);
    EXPECT_EQ((levelReads[0] >> 16) & 0xFF, ifr);
}

TEST_F(BusTest, WriteCycleDrivesThePinsInProtocolOrder) {
    traceBoth();
    vectrexwrite(0xD001, 0x7F);
    // 0x9264249 and 0x8249 turn pins 16-23 into outputs before the data appears on them. Address
    // and data go out in one word ahead of pin 25, and pin 13 returns high only after everything
    // else has dropped.
    const Writes expected{{kClr, 0xFFFFFFFF}, {GpioBlock::GPFSEL1, 0x9264249}, {GpioBlock::GPFSEL2, 0x8249},
                          {kSet, 0x007F1880}, {kSet, pinBit(25)},              {kRen, pinBit(24)},
                          {kEds, pinBit(24)}, {kRen, 0},                       {kClr, 0xFFFFFFFF},
                          {kSet, pinBit(13)}};
    EXPECT_EQ(gpioWrites(), expected);
}

TEST_F(BusTest, ReadsGiveWhatTheRegisterHolds) {
    vectrexwrite(0xD003, 0xFF);  // DDRA all outputs: port A reads back ORA
    // The values put both a 0 and a 1 on every data line, and each read has to turn the lines
    // round after the write before it.
    for (const std::uint8_t value : {0x00, 0x01, 0x80, 0x5A, 0xA5, 0xFF}) {
        vectrexwrite(0xD001, value);
        EXPECT_EQ(vectrexread(0xD001), value);
    }
    EXPECT_EQ(vectrexread(0xD003), 0xFF);
}

TEST_F(BusTest, AddressesRepeatEverySixteen) {
    traceBoth();
    vectrexwrite(0xD012, 0xFF);  // DDRB
    vectrexwrite(0xD010, 0x5A);  // ORB
    EXPECT_EQ(vectrexread(0xD000), 0x5A);
    EXPECT_EQ(vectrexread(0xD7F0), 0x5A);
    std::vector<std::uint8_t> regs;
    for (const auto& a : console().viaTrace()) regs.push_back(a.reg);
    // 0xD012 and 0xD010 come down to registers 2 and 0 by their low four bits; 0xD000 and 0xD7F0
    // reach register 0 as well.
    EXPECT_EQ(regs, (std::vector<std::uint8_t>{Via6522::DDRB, Via6522::ORB, Via6522::ORB, Via6522::ORB}));
    EXPECT_EQ(viaReg(Via6522::DDRB), 0xFF);
}

TEST_F(BusTest, RefusedAddressesTouchNothing) {
    // 0xD800 is one past the highest mirror, and 0x400D has just one of the two bits of 0xC000.
    const std::uint16_t refused[] = {0xE000, 0xC800, 0x2000, 0x0800, 0xD800, 0xF00D, 0x0000, 0x0FFF, 0x400D};
    for (const std::uint16_t address : refused) {
        SCOPED_TRACE(::testing::Message() << std::hex << address);
        traceBoth();
        // A returned 0 could also be a register's content, so the unchanged clock, pins and empty
        // traces are what prove that no cycle ran.
        const Tick before = console().now();
        const auto pins = console().gpio().state();
        EXPECT_EQ(vectrexread(address), 0);
        vectrexwrite(address, 0x42);
        EXPECT_EQ(vectrexread_on_irq(address), 0);
        vectrexwrite_on_irq(address, 0x42);
        EXPECT_EQ(vectrexread_begin(address), 0);
        EXPECT_EQ(vectrexread_end(), 0);  // no cycle open: nothing to wait for
        EXPECT_EQ(vectrexwrite_begin(address, 0x42), 0);
        // Even when told to wait, the end call must come back at once, because the refused begin
        // opened no cycle that could finish.
        EXPECT_EQ(vectrexwrite_end(1), 0);
        EXPECT_EQ(vectrexread_begin_on_irq(address), 0);
        EXPECT_EQ(vectrexwrite_begin_on_irq(address, 0x42), 0);
        EXPECT_TRUE(console().gpioTrace().empty());
        EXPECT_TRUE(console().viaTrace().empty());
        EXPECT_EQ(console().now(), before);
        EXPECT_EQ(console().gpio().state(), pins);
    }
}

// Every way of completing a cycle leaves the pins at rest, and the data lines in the
// direction of the last cycle.
struct Completion {
    const char* name;
    bool write;
    // Must carry out exactly one VIA access, as the test checks the trace for a single entry.
    std::function<void()> run;
};

class BusRestTest : public BusTest, public ::testing::WithParamInterface<Completion> {};

TEST_P(BusRestTest, PinsAreAtRestAfterTheCycle) {
    // The deferred cycles need the IRQ: timer 2 enabled and run out.
    vectrexwrite(0xD00E, 0xA0);
    // The count is 0x0010, 16 cycles, so advancing by 0x20 runs it out. The cycles below touch
    // neither timer 2 nor IFR, so its flag keeps the IRQ active through both rounds.
    vectrexwrite(0xD008, 0x10);
    vectrexwrite(0xD009, 0x00);
    console().advance(quastron::console::ticksOfCycles(0x20));
    ASSERT_TRUE(console().via().irqActive());
    for (int repeat = 0; repeat < 2; ++repeat) {  // from rest after a read and after a write
        vectrexread(0xD000);
        if (repeat) vectrexwrite(0xD000, 0);
        // Starts the traces afresh, which keeps the preparing read and write out of the count of
        // one.
        traceBoth();
        // A failed ASSERT inside the lambda leaves just the lambda; the checks after it still run.
        GetParam().run();
        expectRest();
        const auto& via = console().viaTrace();
        ASSERT_EQ(via.size(), 1u);
        EXPECT_EQ(via[0].write, GetParam().write);
        EXPECT_EQ(console().gpio().state().fsel[1], GetParam().write ? 0x9264249u : 0x24249u);
        EXPECT_EQ(console().gpio().state().fsel[2], GetParam().write ? 0x8249u : 0x8000u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Completions, BusRestTest,
    ::testing::Values(
        Completion{"Read", false, [] { vectrexread(0xD003); }},
        Completion{"Write", true, [] { vectrexwrite(0xD003, 0x3C); }},
        Completion{"ReadHalves", false, [] { ASSERT_EQ(vectrexread_begin(0xD003), 1); vectrexread_end(); }},
        Completion{"WriteHalvesWaiting", true,
                   [] { ASSERT_EQ(vectrexwrite_begin(0xD003, 0x3C), 1); EXPECT_EQ(vectrexwrite_end(1), 1); }},
        Completion{"WriteHalvesLookingOnceLate", true,
                   [] {
                       ASSERT_EQ(vectrexwrite_begin(0xD003, 0x3C), 1);
                       // After three cycles the board is done, so a single look without waiting
                       // already reports 1.
                       console().advance(quastron::console::ticksOfCycles(3));
                       EXPECT_EQ(vectrexwrite_end(0), 1);
                   }},
        Completion{"ReadOnIrq", false, [] { vectrexread_on_irq(0xD003); }},
        Completion{"WriteOnIrq", true, [] { vectrexwrite_on_irq(0xD003, 0x3C); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BusTest, WriteEndWithoutWaitingReportsAnUnfinishedCycleThatStillCompletes) {
    vectrexwrite(0xD003, 0xFF);
    traceBoth();
    ASSERT_EQ(vectrexwrite_begin(0xD001, 0x99), 1);
    // 0 means not finished yet, not failed: the board has taken address and data and still writes
    // 0x99 after the pins are released. Repeating the write on a 0 would write twice.
    EXPECT_EQ(vectrexwrite_end(0), 0);
    expectRest();
    EXPECT_NE(console().gpio().state().rising & pinBit(24), 0u) << "rising-edge detect left enabled";
    EXPECT_FALSE(console().gpio().level(24)) << "the board is still busy";
    console().advance(quastron::console::ticksOfCycles(3));
    ASSERT_EQ(console().viaTrace().size(), 1u);
    EXPECT_EQ(console().viaTrace()[0].value, 0x99);
    EXPECT_EQ(vectrexread(0xD001), 0x99);            // and the next cycle runs normally
}

TEST_F(BusTest, WriteOnIrqWaitsForTheInterrupt) {
    vectrexwrite(0xD00E, 0xA0);  // timer 2's interrupt enabled
    vectrexwrite(0xD008, 0xE8);
    // Switched on between the two timer bytes, so the first traced access is the write of the high
    // byte, which starts the count of 0x03E8.
    console().traceVia(true);
    vectrexwrite(0xD009, 0x03);  // 1000 cycles from here
    const std::uint64_t started = console().viaTrace().at(0).cycle;
    traceBoth();
    ASSERT_EQ(vectrexwrite_begin_on_irq(0xD001, 0x21), 1);
    EXPECT_EQ(vectrexwrite_end(0), 0);  // the interrupt is far off
    // 900 cycles stay short of the time-out; the 200 after them pass it.
    console().advance(quastron::console::ticksOfCycles(900));
    EXPECT_TRUE(console().viaTrace().empty());
    console().advance(quastron::console::ticksOfCycles(200));
    ASSERT_EQ(console().viaTrace().size(), 1u);
    EXPECT_EQ(console().viaTrace()[0].value, 0x21);
    EXPECT_GE(console().viaTrace()[0].cycle, started + 1000);
    EXPECT_LE(console().viaTrace()[0].cycle, started + 1003);
    // With the interrupt active a deferred write runs at once.
    const std::uint64_t now = console().cycle();
    // Writing port A does not clear timer 2's flag, so the interrupt is still active here.
    vectrexwrite_on_irq(0xD001, 0x22);
    ASSERT_EQ(console().viaTrace().size(), 2u);
    EXPECT_EQ(console().viaTrace()[1].value, 0x22);
    EXPECT_LE(console().viaTrace()[1].cycle, now + 2);
    expectRest();
}

TEST_F(BusTest, ABoardThatNeverAnswersHoldsTheCallerForEver) {
    Console::Settings settings;
    settings.boardAnswers = false;
    // The bus calls have no time-out of their own; the console's halt at 5000 cycles is what ends
    // the wait, by throwing. Opening still succeeds because mode 0 needs no answer from the board.
    settings.haltAt = quastron::console::ticksOfCycles(5000);
    open(settings);
    traceBoth();
    EXPECT_THROW(vectrexwrite(0xD001, 1), Console::Halted);
    EXPECT_THROW(vectrexread(0xD001), Console::Halted);
    EXPECT_TRUE(console().viaTrace().empty());
}

}  // namespace
}  // namespace bus_test

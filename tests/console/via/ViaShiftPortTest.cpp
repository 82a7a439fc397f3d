// The shift register on CB2, the ports with their data direction registers, CA2/CB2
// control, and the reset line.
#include "ViaFixture.h"

namespace quastron::console::test {
namespace {

using R = Via6522::Reg;

class Shift : public ViaTest {
protected:
    void SetUp() override { wr(R::ACR, 0x18, 1); }  // mode 110, as the console ROM sets it
};

// Bit 7 goes out at `first` and each later bit two cycles after the one before, so bit 0 goes out
// at first + 14 and the flag comes at first + 16. The recorder notes only changes of level, so
// equal neighbouring bits make a single entry in `expected`.
TEST_F(Shift, ShiftsMsbFirstEveryTwoCyclesAndTheLastBitStays) {
    const std::uint64_t w = 20;
    const std::uint64_t first = w + via.settings().shiftStartDelay;
    wr(R::SR, 0x4D, w);  // 0100 1101
    // The flag is looked for on a copy, so that `via` itself is not moved on in time or disturbed
    // by the reads. The recorder is taken off the copy, or its shifting would be recorded along
    // with the real chip's.
    Via6522 probe = via;
    probe.removeListener(&rec);  // a copy keeps the listeners
    EXPECT_FALSE((probe.read(R::IFR, cyc(first + 15)) & Via6522::IrqSR) != 0);
    EXPECT_TRUE((probe.read(R::IFR, cyc(first + 16)) & Via6522::IrqSR) != 0) << "flag after the eighth bit";
    via.advanceTo(cyc(w + 100));
    const std::vector<std::pair<Tick, bool>> expected = {
        {cyc(first), false},      // bit 7 = 0
        {cyc(first + 2), true},   // bit 6 = 1
        {cyc(first + 4), false},  // bits 5, 4 = 0
        {cyc(first + 8), true},   // bits 3, 2 = 1
        {cyc(first + 12), false}, // bit 1 = 0
        {cyc(first + 14), true},  // bit 0 = 1, and it stays
    };
    EXPECT_EQ(rec.cb2(), expected);
    EXPECT_TRUE(via.pins().cb2);
    EXPECT_EQ(rd(R::SR, w + 100), 0x4D) << "the byte comes round to where it was";
}

// The ninth slot moves the flag from first + 16 to first + 18 but puts no bit out. 0x01 shows
// this: after eight shifts its top bit is 0 again, and shifting that out would pull CB2 low at
// first + 16.
TEST_F(Shift, WithANinthSlotTheFlagComesOneBitLaterAndTheLineHolds) {
    via.configure({.shiftNinthSlot = true});
    wr(R::SR, 0x01, 10);
    const std::uint64_t first = 10 + via.settings().shiftStartDelay;
    EXPECT_FALSE(flag(Via6522::IrqSR, first + 17));
    EXPECT_TRUE(flag(Via6522::IrqSR, first + 18));
    EXPECT_EQ(rec.cb2().back(), std::make_pair(cyc(first + 14), true));
}

TEST_F(Shift, SolidAndBlankBytesHoldTheLine) {
    wr(R::SR, 0xFF, 10);
    via.advanceTo(cyc(100));
    EXPECT_TRUE(rec.cb2().empty()) << "0xFF keeps CB2 high";
    wr(R::SR, 0x00, 100);
    via.advanceTo(cyc(200));
    ASSERT_EQ(rec.cb2().size(), 1u);
    EXPECT_EQ(rec.cb2()[0], std::make_pair(cyc(100 + via.settings().shiftStartDelay), false));
}

// The PCR keeps what is written while the shift register has the line. CB2 therefore falls as soon
// as ACR goes to 0, with no new PCR write.
TEST_F(Shift, WhileTheShiftRegisterOwnsCb2ThePcrDoesNotDriveIt) {
    wr(R::PCR, 0xCC, 2);  // CA2 low (ZERO), CB2 low (BLANK)
    EXPECT_FALSE(via.pins().ca2);
    EXPECT_TRUE(via.pins().cb2);
    wr(R::SR, 0x01, 3);
    via.advanceTo(cyc(40));
    EXPECT_TRUE(via.pins().cb2);
    wr(R::ACR, 0x00, 41);  // shift register off: the PCR drives CB2 again
    EXPECT_FALSE(via.pins().cb2);
    wr(R::PCR, 0xEE, 42);
    EXPECT_TRUE(via.pins().cb2);
}

// The second write drops the rest of the first byte and starts the bit count again. The four 1
// bits of 0xF0 hold CB2 high for 8 cycles, and the flag comes 16 cycles after the new byte's first
// bit, not the old one's.
TEST_F(Shift, WritingMidByteRestartsWithTheNewByte) {
    wr(R::SR, 0x00, 10);
    wr(R::SR, 0xF0, 15);  // two zero bits out, then the new byte from its top bit
    via.advanceTo(cyc(60));
    const auto d = via.settings().shiftStartDelay;
    const std::vector<std::pair<Tick, bool>> expected = {
        {cyc(10 + d), false}, {cyc(15 + d), true}, {cyc(15 + d + 8), false}};
    EXPECT_EQ(rec.cb2(), expected);
    EXPECT_TRUE(flag(Via6522::IrqSR, 15 + d + 16));
}

TEST_F(ViaTest, PortsReadOutputBitsFromTheRegistersAndInputBitsFromOutside) {
    std::vector<ViaPins> seenA;
    via.setPortAInput([&](const ViaPins& out, Tick) {
        seenA.push_back(out);
        return std::uint8_t{0x3C};
    });
    via.setPortBInput([](const ViaPins&, Tick) { return std::uint8_t{0x20}; });  // PB5 high
    wr(R::DDRA, 0xF0, 1);
    wr(R::ORA, 0xA5, 2);
    // The high half comes from ORA (0xA_) and the low half from the outside (0x_C), as DDRA 0xF0
    // divides them.
    EXPECT_EQ(rd(R::ORA, 3), 0xAC);
    EXPECT_EQ(rd(R::ORA_NH, 4), 0xAC);
    EXPECT_EQ(via.pins().portA, 0xAC) << "the lines carry the outside's levels where PA is an input";
    ASSERT_FALSE(seenA.empty());
    EXPECT_EQ(seenA.back().portA, 0xAF) << "the source sees undriven lines high";
    // DDRB 0x9F makes PB5 and PB6 inputs, so the 1 that ORB 0x41 holds for PB6 never reaches the
    // line.
    wr(R::DDRB, 0x9F, 5);
    wr(R::ORB, 0x41, 6);
    EXPECT_EQ(rd(R::ORB, 7), 0x21) << "PB5 from the comparator, PB6 input low, PB0 from ORB";
    EXPECT_EQ(via.pins().portB, 0x61) << "the pins show undriven PB5/PB6 high";
    EXPECT_EQ(rd(R::DDRA, 8), 0xF0);
    EXPECT_EQ(rd(R::DDRB, 9), 0x9F);
}

TEST_F(ViaTest, Ca2PulseFollowsOraAccessesButNotOraWithoutHandshake) {
    wr(R::PCR, 0x0A, 1);  // CA2 pulse output
    wr(R::ORA_NH, 0x12, 5);
    rd(R::ORA_NH, 6);
    // DDRA is still 0, so writing 0x12 moves no port line either, and any recorded change would
    // have to be a stray pulse.
    EXPECT_TRUE(rec.changes.empty());
    wr(R::ORA, 0x12, 10);
    rd(R::ORA, 14);
    // The second pulse ends as an event at cycle 15, after the last access, so time has to be
    // moved on to see CA2 rise.
    via.advanceTo(cyc(20));
    // The datasheet's pulse mode: low for one cycle after each access.
    const std::vector<std::pair<Tick, bool>> expected = {
        {cyc(10), false}, {cyc(11), true}, {cyc(14), false}, {cyc(15), true}};
    std::vector<std::pair<Tick, bool>> seen;
    for (const auto& c : rec.changes) seen.emplace_back(c.at, c.pins.ca2);
    EXPECT_EQ(seen, expected);
}

TEST_F(ViaTest, Cb2PulseLastsOneCycleAfterAnOrbWrite) {
    wr(R::PCR, 0xA0, 1);  // CB2 pulse output
    rd(R::ORB, 3);
    EXPECT_TRUE(rec.cb2().empty()) << "only writes of ORB pulse CB2";
    wr(R::ORB, 0, 7);
    via.advanceTo(cyc(20));
    const std::vector<std::pair<Tick, bool>> expected = {{cyc(7), false}, {cyc(8), true}};
    EXPECT_EQ(rec.cb2(), expected);
}

TEST_F(ViaTest, InputLatchingHoldsThePortInputsFromTheActiveCa1AndCb1Edges) {
    std::uint8_t outsideA = 0x11, outsideB = 0x22;
    // The sources hold the variables by reference, so changing `outsideA` or `outsideB` later
    // changes the levels on the lines without touching the chip.
    via.setPortAInput([&](const ViaPins&, Tick) { return outsideA; });
    via.setPortBInput([&](const ViaPins&, Tick) { return outsideB; });
    wr(R::DDRB, 0x0F, 1);
    wr(R::ORB, 0x05, 2);
    wr(R::PCR, 0x01, 3);  // CA1 active on the rising edge, CB1 on the falling one
    wr(R::ACR, 0x03, 4);  // latch both ports
    // CA1 has to be low first, or raising it at cycle 7 would be no edge.
    via.setCA1(false, cyc(5));
    via.setCB1(false, cyc(5));  // CB1's active edge: port B latched (0x22)
    EXPECT_EQ(rd(R::IFR, 6) & (Via6522::IrqCA1 | Via6522::IrqCB1), Via6522::IrqCB1)
        << "CA1 fell, which is not its active edge";
    via.setCA1(true, cyc(7));  // CA1's active edge: port A latched (0x11)
    EXPECT_EQ(rd(R::IFR, 8) & Via6522::IrqCA1, Via6522::IrqCA1);
    outsideA = 0x33;
    outsideB = 0x44;
    EXPECT_EQ(rd(R::ORA, 9), 0x11) << "port A reads what its lines carried at the CA1 edge";
    EXPECT_EQ(rd(R::ORA_NH, 9), 0x11);
    // DDRB 0x0F takes 5 from ORB, and the latched 0x22 gives the upper half 0x20. The outside's
    // present 0x44 would have given 0x45, as it does once latching is off.
    EXPECT_EQ(rd(R::ORB, 10), 0x25) << "port B: the output bits from ORB, the inputs as latched";
    EXPECT_EQ(rd(R::IFR, 11) & (Via6522::IrqCA1 | Via6522::IrqCB1), 0) << "reading the ports clears their flags";

    via.setCA1(false, cyc(12));
    via.setCA1(true, cyc(13));  // the next active edge latches again
    EXPECT_EQ(rd(R::ORA, 14), 0x33);
    wr(R::ACR, 0x00, 15);  // latching off: the ports read their lines as they are
    EXPECT_EQ(rd(R::ORA, 16), 0x33);
    EXPECT_EQ(rd(R::ORB, 17), 0x45);
    // The latch also held 0x33, so only a new outside level proves that port A is read live again.
    outsideA = 0x55;
    EXPECT_EQ(rd(R::ORA, 18), 0x55);
}

// Unlike the pulse mode, no time ends the handshake: CA2 stays low until CA1 makes its active
// edge.
TEST_F(ViaTest, Ca2HandshakeEndsAtTheActiveCa1Edge) {
    wr(R::PCR, 0x08, 1);  // CA2 handshake output, CA1 active falling
    rd(R::ORA, 2);
    EXPECT_FALSE(via.pins().ca2) << "low after the read: data taken, waiting for the next";
    via.setCA1(false, cyc(6));
    EXPECT_TRUE(via.pins().ca2) << "high again at the active CA1 edge";
    EXPECT_TRUE(flag(Via6522::IrqCA1, 7));
}

TEST_F(ViaTest, Cb2HandshakeGoesLowOnAnOrbWrite) {
    wr(R::PCR, 0x80, 1);  // CB2 handshake output
    rd(R::ORB, 2);
    EXPECT_TRUE(via.pins().cb2) << "only writes of ORB start the CB2 handshake";
    wr(R::ORB, 0, 3);
    EXPECT_FALSE(via.pins().cb2);
}

// Both timers are still running at the reset in cycle 50: timer 1 counts from 0x1234 (4660) and
// timer 2 from 0x7530 (30000). The last read, at cycle 40000, lies past both time-outs, so a timer
// the reset had failed to stop would show in IFR.
TEST_F(ViaTest, ResetClearsRegistersKeepsTimerLatchesAndStopsInterrupts) {
    wr(R::DDRA, 0xFF, 1);
    wr(R::ORA, 0x80, 2);
    wr(R::DDRB, 0x9F, 3);
    wr(R::ORB, 0x01, 4);
    wr(R::ACR, 0x98, 5);
    wr(R::PCR, 0xCC, 6);
    wr(R::IER, 0xFF, 7);
    wr(R::T1LL, 0x34, 8);
    wr(R::T1CH, 0x12, 9);
    wr(R::T2CL, 0x30, 10);
    wr(R::T2CH, 0x75, 11);
    wr(R::SR, 0x5A, 12);
    // The shift register turns its byte round as it shifts. Running to cycle 40 lets all eight
    // shifts finish, so SR holds 0x5A again when the reset comes; a reset in the middle would keep
    // a partly turned byte.
    via.advanceTo(cyc(40));
    via.reset(cyc(50));
    for (std::uint8_t reg : {R::DDRB, R::DDRA, R::ACR, R::PCR, R::IFR}) {
        EXPECT_EQ(rd(reg, 51), 0) << "register " << int(reg);
    }
    // ORA and ORB are looked up in the state because, with every line an input, reading the ports
    // gives the line levels and not the registers.
    EXPECT_EQ(via.state().ora, 0);
    EXPECT_EQ(via.state().orb, 0);
    EXPECT_EQ(rd(R::ORA, 51), 0xFF) << "with every line an input the ports read the pull-ups";
    EXPECT_EQ(rd(R::IER, 52), 0x80);
    EXPECT_EQ(rd(R::T1LL, 53), 0x34);
    EXPECT_EQ(rd(R::T1LH, 54), 0x12);
    EXPECT_EQ(rd(R::SR, 55), 0x5A);
    EXPECT_EQ(via.pins(), ViaPins{}) << "every line an input, CA2 and CB2 floating high";
    EXPECT_EQ(rec.changes.back().at, cyc(50));
    EXPECT_EQ(via.nextEventAt(), Via6522::kNever);
    EXPECT_EQ(rd(R::IFR, 40000), 0) << "the timers started before the reset flag nothing";
}

// Both chips are powered up at the same tick, so whatever differs in the state can only be left
// over from the ACR and SR writes and the shift they started.
TEST_F(ViaTest, PowerUpStateComparesEqualToAFreshChip) {
    wr(R::ACR, 0x98, 1);
    wr(R::SR, 0x0F, 2);
    via.powerUp(cyc(10));
    Via6522 fresh;
    fresh.powerUp(cyc(10));
    EXPECT_EQ(via.state(), fresh.state());
}

}  // namespace
}  // namespace quastron::console::test

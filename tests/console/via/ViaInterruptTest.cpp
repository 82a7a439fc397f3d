// The interrupt flags and enables: which access clears which flag, IER set and clear, IRQ.
#include "ViaFixture.h"

#include <string>

namespace quastron::console::test {
namespace {

using R = Via6522::Reg;
constexpr std::uint8_t kT1 = Via6522::IrqT1, kT2 = Via6522::IrqT2, kSR = Via6522::IrqSR;

// Timer 1, timer 2 and the shift register all flagged by cycle 100.
class Flags : public ViaTest {
protected:
    // Timer 1 starts at cycle 3 with a count of 10 and times out at 14.5; timer 2 starts at 5 with
    // 20 and its flag shows by 27. ACR 0x18 leaves timer 1 one-shot, so a flag that a test clears
    // does not come back at the next reload.
    void SetUp() override {
        wr(R::ACR, 0x18, 1);  // shift out under phi2
        wr(R::T1LL, 10, 2);
        wr(R::T1CH, 0, 3);
        wr(R::T2CL, 20, 4);
        wr(R::T2CH, 0, 5);
        wr(R::SR, 0x55, 6);
        ASSERT_EQ(rd(R::IFR, 100) & 0x7F, kT1 | kT2 | kSR);
    }
};

// `cleared` is the mask of flags the access must take away, 0 when it must leave all three
// standing.
struct Access {
    std::string name;
    bool write;
    std::uint8_t reg;
    std::uint8_t value;
    std::uint8_t cleared;
};

TEST_F(Flags, EachFlagIsClearedOnlyByItsOwnAccesses) {
    const Access accesses[] = {
        {"read T1CL", false, R::T1CL, 0, kT1},
        {"write T1CH", true, R::T1CH, 0x10, kT1},
        {"read T1CH", false, R::T1CH, 0, 0},
        {"read T1LL", false, R::T1LL, 0, 0},
        {"write T1LL", true, R::T1LL, 1, 0},
        {"write T1LH", true, R::T1LH, 1, kT1},  // the datasheet's T1LH description
        {"write T1CL", true, R::T1CL, 1, 0},
        {"read T2CL", false, R::T2CL, 0, kT2},
        {"write T2CH", true, R::T2CH, 0x10, kT2},
        {"read T2CH", false, R::T2CH, 0, 0},
        {"write T2CL", true, R::T2CL, 1, 0},
        {"read SR", false, R::SR, 0, kSR},
        {"write SR", true, R::SR, 0xAA, kSR},
        {"read IFR", false, R::IFR, 0, 0},
        {"write IFR 0x60", true, R::IFR, 0x60, kT1 | kT2},
        {"write IFR 0x84", true, R::IFR, 0x84, kSR},
        {"write IFR 0x80", true, R::IFR, 0x80, 0},
        {"read ORA", false, R::ORA, 0, 0},
        {"write ORB", true, R::ORB, 0, 0},
        {"write IER", true, R::IER, 0xFF, 0},
        {"write ACR", true, R::ACR, 0x18, 0},
    };
    for (const auto& a : accesses) {
        SCOPED_TRACE(a.name);
        // Each access gets its own copy of the flagged chip, so no row sees what an earlier one
        // cleared.
        Via6522 copy = via;
        if (a.write) copy.write(a.reg, a.value, cyc(101));
        else copy.read(a.reg, cyc(101));
        // The high bytes of 0x10 in the table start counts of over 4000 cycles, so a restarted
        // timer cannot flag again by cycle 102.
        EXPECT_EQ(copy.read(R::IFR, cyc(102)) & 0x7F, (kT1 | kT2 | kSR) & ~a.cleared);
    }
}

TEST_F(Flags, T1LatchHighWriteKeepsTheFlagWhenConfiguredAsTheIfrSummaryTable) {
    Via6522 copy = via;
    copy.configure({.t1LatchHighWriteClearsFlag = false});
    copy.write(R::T1LH, 0, cyc(101));
    EXPECT_EQ(copy.read(R::IFR, cyc(102)) & 0x7F, kT1 | kT2 | kSR);
}

TEST_F(Flags, IrqAndIfrBit7FollowTheEnabledFlags) {
    EXPECT_FALSE(via.irqActive()) << "flags with nothing enabled do not interrupt";
    EXPECT_EQ(rd(R::IFR, 101) & 0x80, 0);
    EXPECT_EQ(rd(R::IER, 102), 0x80) << "IER reads bit 7 as 1";

    wr(R::IER, 0x80 | kT2 | 0x01, 103);  // bit 7 set: set the named bits
    EXPECT_EQ(rd(R::IER, 104), 0x80 | kT2 | 0x01);
    EXPECT_TRUE(via.irqActive());
    EXPECT_EQ(rd(R::IFR, 105), 0x80 | kT1 | kT2 | kSR);

    // Timer 1 and the shift register are still flagged, but only bit 0 stays enabled and its flag
    // is not set, so IRQ falls.
    wr(R::IER, kT2, 106);  // bit 7 clear: clear the named bits, leave the others
    EXPECT_EQ(rd(R::IER, 107), 0x81);
    EXPECT_FALSE(via.irqActive());

    // Timer 1's flag has been pending since SetUp, so enabling it raises IRQ at once, without a
    // new time-out.
    wr(R::IER, 0x80 | kT1, 108);
    EXPECT_TRUE(via.irqActive());
    rd(R::T1CL, 109);
    EXPECT_FALSE(via.irqActive()) << "clearing the only enabled flag releases IRQ";
    EXPECT_EQ(rd(R::IFR, 110), kT2 | kSR);

    wr(R::IFR, 0xFF, 111);
    EXPECT_EQ(rd(R::IFR, 112), 0) << "bit 7 cannot be written";
}

TEST_F(ViaTest, IrqRisesBetweenAccessesAtTheTimeOut) {
    wr(R::IER, 0x80 | Via6522::IrqT1, 1);
    wr(R::T1LL, 40, 2);
    wr(R::T1CH, 0, 10);
    // 3000 ticks are 1.5 cycles, which puts the time-out at 51.5, between the two looks below. No
    // register is accessed there: advanceTo alone must fire the event and raise IRQ.
    EXPECT_EQ(via.nextEventAt(), cyc(50) + 3000);
    via.advanceTo(cyc(51));
    EXPECT_FALSE(via.irqActive());
    via.advanceTo(cyc(52));
    EXPECT_TRUE(via.irqActive());
}

}  // namespace
}  // namespace quastron::console::test

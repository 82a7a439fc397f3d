// The sound chip's bus: latch, write, read and inactive through the VIA's pins, its
// registers' widths, chip select, and register 14 reading the buttons.
#include <gtest/gtest.h>

#include "SoundRig.h"

namespace quastron::console::test {
namespace {

using R = Via6522::Reg;

TEST(SoundChipBus, RegistersKeepTheirImplementedBitsAndReadBackThroughPortA) {
    SoundRig rig;
    struct { std::uint8_t reg, written, kept; } cases[] = {
        {0, 0xFF, 0xFF},  {1, 0xFF, 0x0F},  {2, 0xA5, 0xA5},  {3, 0xF3, 0x03},  {4, 0x5A, 0x5A},
        {5, 0xFF, 0x0F},  {6, 0xFF, 0x1F},  {7, 0xBF, 0xBF},  {8, 0xFF, 0x1F},  {9, 0x2F, 0x0F},
        {10, 0x10, 0x10}, {11, 0xFF, 0xFF}, {12, 0x34, 0x34}, {13, 0xFE, 0x0E}, {15, 0x77, 0x77},
    };
    for (const auto& c : cases) rig.psgWrite(c.reg, c.written);
    for (const auto& c : cases) {
        EXPECT_EQ(rig.ay.state().regs[c.reg], c.kept) << "register " << int(c.reg);
        EXPECT_EQ(rig.psgRead(c.reg), c.kept) << "register " << int(c.reg);
    }
}

TEST(SoundChipBus, OnlyTheReadModeDrivesTheBus) {
    SoundRig rig;
    rig.psgWrite(2, 0x3C);
    rig.write(R::ORA, 2);
    rig.write(R::ORB, SoundRig::kLatch);
    rig.write(R::ORB, SoundRig::kIdle);
    rig.write(R::DDRA, 0x00);
    EXPECT_EQ(rig.read(R::ORA), 0xFF) << "inactive: the lines float high";
    rig.write(R::ORB, SoundRig::kRead);
    EXPECT_EQ(rig.via.pins().portA, 0x3C) << "the chip drives port A as soon as BC1 rises";
    EXPECT_EQ(rig.read(R::ORA), 0x3C);
    rig.write(R::ORB, SoundRig::kIdle);
    EXPECT_EQ(rig.read(R::ORA), 0xFF);
}

TEST(SoundChipBus, AnAddressOutsideTheChipDeselectsIt) {
    SoundRig rig;
    rig.psgWrite(8, 0x0A);
    rig.psgWrite(0x18, 0x05);  // upper nibble 1: another chip's register 8
    EXPECT_EQ(rig.ay.state().regs[8], 0x0A);
    EXPECT_EQ(rig.psgRead(0x18), 0xFF) << "a deselected chip leaves the bus alone";
    EXPECT_EQ(rig.psgRead(0x08), 0x0A) << "latching a good address selects it again";
}

TEST(SoundChipBus, WritesTakeTheDataOnTheBusDuringTheWritePulse) {
    // Latch, then change port A while BDIR is still high: the register holds the last data.
    SoundRig rig;
    rig.write(R::ORA, 11);
    rig.write(R::ORB, SoundRig::kLatch);
    rig.write(R::ORB, SoundRig::kIdle);
    rig.write(R::ORA, 0x11);
    rig.write(R::ORB, SoundRig::kWrite);
    rig.write(R::ORA, 0x22);
    rig.write(R::ORB, SoundRig::kIdle);
    rig.write(R::ORA, 0x33);  // after the pulse: not taken
    EXPECT_EQ(rig.ay.state().regs[11], 0x22);
    EXPECT_EQ(rig.ay.state().address, 11);
}

TEST(SoundChipBus, Register14ReadsTheButtonsPressedAsZero) {
    struct Case {
        int pad, button;
        std::uint8_t lines;
    } cases[] = {{0, 0, 0xFE}, {0, 3, 0xF7}, {1, 0, 0xEF}, {1, 3, 0x7F}};
    for (const auto& c : cases) {
        SoundRig rig;
        EXPECT_EQ(rig.psgRead(14), 0xFF) << "nothing pressed";
        rig.controllers.setButton(c.pad, c.button, true);
        EXPECT_EQ(rig.psgRead(14), c.lines) << "pad " << c.pad << " button " << c.button + 1;
    }
    SoundRig rig;
    for (int b = 0; b < 4; ++b) rig.controllers.setButton(0, b, true);
    rig.controllers.setButton(1, 1, true);
    EXPECT_EQ(rig.psgRead(14), 0xD0);
    // Switched to output, the port reads its register with the pressed lines still low.
    rig.psgWrite(7, Ay38912::MixerIoAOutput);
    rig.psgWrite(14, 0x3C);
    EXPECT_EQ(rig.psgRead(14), 0x10);
}

}  // namespace
}  // namespace quastron::console::test

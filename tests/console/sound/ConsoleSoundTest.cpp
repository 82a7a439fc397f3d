// The sound chip and the controllers inside the whole console, reached through the bus
// link as the interface library reaches them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "console/Console.h"
#include "viabus/viabus.h"

namespace quastron::console::test {
namespace {

// Drives the sound chip and the joystick comparator through VIA register accesses, then compares
// the outcome with the state or samples of the one shared console. The register helpers end with
// the chip's bus idle, and the read helper turns port A back to output for the access that
// follows.
constexpr std::uint16_t kPortB = 0xD000, kPortA = 0xD001, kDdrA = 0xD003;

// 0x99 raises BDIR and BC1 to latch the register number, 0x91 raises BDIR alone to write the
// value, and 0x81 drops both.
void psgWrite(std::uint8_t reg, std::uint8_t value) {
    vectrexwrite(kPortA, reg);
    vectrexwrite(kPortB, 0x99);
    vectrexwrite(kPortB, 0x81);
    vectrexwrite(kPortA, value);
    vectrexwrite(kPortB, 0x91);
    vectrexwrite(kPortB, 0x81);
}

std::uint8_t psgRead(std::uint8_t reg) {
    vectrexwrite(kPortA, reg);
    vectrexwrite(kPortB, 0x99);
    vectrexwrite(kPortB, 0x81);
    // Port A becomes an input before BC1 rises, so the VIA and the chip do not both drive the
    // lines.
    vectrexwrite(kDdrA, 0x00);
    vectrexwrite(kPortB, 0x89);
    const std::uint8_t v = vectrexread(kPortA);
    vectrexwrite(kPortB, 0x81);
    vectrexwrite(kDdrA, 0xFF);
    return v;
}

class ConsoleSound : public ::testing::Test {
protected:
    void SetUp() override {
        console.configure(Console::Settings{});
        ASSERT_EQ(vectrexinit(1), 1);
    }
    Console& console = Console::instance();
};

TEST_F(ConsoleSound, BusSetUpClearsTheSoundRegistersAndTheButtonsReadBack) {
    for (std::uint8_t r = 1; r <= 14; ++r) EXPECT_EQ(console.ay().state().regs[r], 0) << int(r);
    console.controllers().setButton(0, 3, true);
    console.controllers().setButton(1, 0, true);
    // Pressed buttons read as 0, hence the inversion: 0x08 for pad 0 plus 0x10 for pad 1.
    EXPECT_EQ(static_cast<std::uint8_t>(~psgRead(14)), 0x18);
    psgWrite(9, 0x0C);
    EXPECT_EQ(console.ay().state().regs[9], 0x0C);
    EXPECT_EQ(psgRead(9), 0x0C);
}

TEST_F(ConsoleSound, AToneWrittenOverTheBusIsHeard) {
    psgWrite(0, 0x7D);  // period 125: 750 Hz
    psgWrite(1, 0x00);
    psgWrite(8, 15);
    psgWrite(7, 0x3E);
    console.sync();
    // Throws away the samples from before the tone, leaving 44100 x 0.1 = 4410 to count.
    console.sound().drainAll();
    console.advance(ticksOfCycles(150'000));  // 0.1 s
    console.sync();
    const auto s = console.sound().drainAll();
    ASSERT_NEAR(s.size(), 4410, 1);
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    const double mid = (*lo + *hi) / 2.0;
    int rising = 0;
    for (std::size_t i = 1; i < s.size(); ++i) rising += s[i - 1] < mid && s[i] >= mid;
    EXPECT_NEAR(rising, 75, 1);
}

TEST_F(ConsoleSound, TheStickReachesPB5ThroughTheMultiplexer) {
    console.controllers().setStick(0, 0, 100);
    vectrexwrite(kPortA, 0);
    vectrexwrite(kPortB, 0x02);  // select 1: pad 1 y, multiplexer on
    // With the multiplexer off the sampled 100 is held, so the port A values below move only the
    // DAC side of the comparison.
    vectrexwrite(kPortB, 0x03);
    vectrexwrite(kPortA, 99);
    EXPECT_TRUE(vectrexread(kPortB) & 0x20);
    vectrexwrite(kPortA, 101);
    EXPECT_FALSE(vectrexread(kPortB) & 0x20);
}

}  // namespace
}  // namespace quastron::console::test

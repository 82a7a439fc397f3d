// A freshly powered console with the bus opened, and helpers to look at the pins.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/Console.h"
#include "viabus/viabus.h"

namespace bus_test {

using quastron::console::Console;
using quastron::console::GpioBlock;
using quastron::console::Tick;
using quastron::console::Via6522;

constexpr std::uint32_t pinBit(unsigned pin) { return 1u << pin; }

// Between cycles: pin 13 high, every other bus output (6-12, 25) low.
constexpr std::uint32_t kRestOutputsLow =
    pinBit(6) | pinBit(7) | pinBit(8) | pinBit(9) | pinBit(10) | pinBit(11) | pinBit(12) | pinBit(25);
constexpr std::uint32_t kReadWrite = pinBit(13);

inline Console& console() { return Console::instance(); }

class BusTest : public ::testing::Test {
protected:
    void SetUp() override { open(Console::Settings{}); }

    // Powers up with `settings` and opens the bus with mode 0 (pins only, VIA untouched).
    static void open(const Console::Settings& settings, unsigned char mode = 0, int expected = 1) {
        console().configure(settings);
        ASSERT_EQ(vectrexinit(mode), expected);
    }

    static void traceBoth() {
        console().traceGpio(true);
        console().traceVia(true);
    }

    // The GPIO writes of the trace, as (word, value).
    static std::vector<std::pair<std::uint32_t, std::uint32_t>> gpioWrites() {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
        for (const auto& a : console().gpioTrace())
            if (a.write) writes.emplace_back(a.wordIndex, a.value);
        return writes;
    }

    static std::vector<std::uint32_t> setWords() {
        std::vector<std::uint32_t> words;
        for (const auto& [word, value] : gpioWrites())
            if (word == GpioBlock::GPSET0) words.push_back(value);
        return words;
    }

    static void expectRest() {
        const std::uint32_t levels = console().gpio().levels();
        EXPECT_EQ(levels & kRestOutputsLow, 0u) << std::hex << levels;
        EXPECT_NE(levels & kReadWrite, 0u) << std::hex << levels;
    }

    static std::uint8_t viaReg(std::uint8_t reg) {
        console().sync();
        const auto& s = console().via().state();
        switch (reg) {
        case Via6522::DDRB: return s.ddrb;
        case Via6522::DDRA: return s.ddra;
        case Via6522::ORA: return s.ora;
        case Via6522::ORB: return s.orb;
        case Via6522::ACR: return s.acr;
        case Via6522::IER: return s.ier;
        default: return s.ifr;
        }
    }
};

}  // namespace bus_test

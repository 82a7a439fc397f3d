// A console of its own, and the Pi's side of a bus cycle done by hand on its GPIO block.
#pragma once

#include <gtest/gtest.h>

#include "console/Console.h"

namespace board_test {

using quastron::console::Console;
using quastron::console::cyclesOf;
using quastron::console::GpioBlock;
using quastron::console::Tick;
using quastron::console::ticksOfCycles;
using quastron::console::Via6522;

constexpr std::uint32_t bit(unsigned pin) { return 1u << pin; }
constexpr unsigned kRequest = 25, kDeferred = 6, kHandshake = 24, kIrq = 26, kPresence = 27, kReadWrite = 13;

class BoardTest : public ::testing::Test {
protected:
    explicit BoardTest(Console::Settings settings = {}) { console.configure(settings); }

    // Directions, address, selects, read/write and data on the pins, then the request
    // raised on `line`; gives the tick of the request.
    Tick request(bool write, std::uint8_t reg, std::uint8_t data = 0, unsigned line = kRequest) {
        console.gpioWrite(GpioBlock::GPCLR0, 0xFFFFFFFF);
        console.gpioWrite(GpioBlock::GPFSEL0, 0x9240000);  // 6-9 output
        console.gpioWrite(GpioBlock::GPFSEL1, write ? 0x9264249 : 0x24249);
        console.gpioWrite(GpioBlock::GPFSEL2, write ? 0x8249 : 0x8000);
        const std::uint32_t address = (0x30u | (reg & 0xFu)) << 7;
        console.gpioWrite(GpioBlock::GPSET0, (write ? 0 : bit(kReadWrite)) | (std::uint32_t{data} << 16) | address);
        const Tick at = console.now();
        console.gpioWrite(GpioBlock::GPSET0, bit(line));
        return at;
    }
    // Waits long enough for any cycle and drops the request.
    void finish() {
        console.advance(ticksOfCycles(3));
        console.gpioWrite(GpioBlock::GPCLR0, 0xFFFFFFFF & ~bit(kReadWrite));
    }
    void write(std::uint8_t reg, std::uint8_t data) {
        request(true, reg, data);
        finish();
    }

    Console console;
};

}  // namespace board_test

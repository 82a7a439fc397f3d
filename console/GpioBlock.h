// The BCM2835's GPIO register block, bank 0 (pins 0-31), as the program and the interface
// board see it.
//
// A pin's level is its output latch when its function is output; otherwise whatever
// drives it from outside (the interface board), else its pull resistor (a floating pin
// with no pull reads low). Every change of a level runs the event detectors at the tick
// it happens: rising and falling edge (synchronous and asynchronous, which are the same
// here) set the pin's GPEDS0 bit if enabled at that moment, so an edge that comes before
// its detector is armed is lost, as on the chip; high and low level detect keep the bit
// set as long as the level lasts, so clearing it while the level holds sets it again at
// once.
//
// Bank 1 (pins 32-53) is not wired to anything: its words read 0 and ignore writes.
#pragma once

#include <array>
#include <cstdint>

#include "console/Time.h"

namespace quastron::console {

class GpioBlock {
public:
    // Register words, by index from the block's base (byte offset / 4).
    enum Word : std::uint8_t {
        GPFSEL0 = 0, GPFSEL1 = 1, GPFSEL2 = 2, GPFSEL3 = 3, GPFSEL4 = 4, GPFSEL5 = 5,
        GPSET0 = 7, GPSET1 = 8,
        GPCLR0 = 10, GPCLR1 = 11,
        GPLEV0 = 13, GPLEV1 = 14,
        GPEDS0 = 16, GPEDS1 = 17,
        GPREN0 = 19, GPREN1 = 20,
        GPFEN0 = 22, GPFEN1 = 23,
        GPHEN0 = 25, GPHEN1 = 26,
        GPLEN0 = 28, GPLEN1 = 29,
        GPAREN0 = 31, GPAREN1 = 32,
        GPAFEN0 = 34, GPAFEN1 = 35,
        GPPUD = 37,
        GPPUDCLK0 = 38, GPPUDCLK1 = 39,
    };
    static constexpr std::size_t kWords = 41;  // 0x00-0xA0, the block's whole register window
    static constexpr unsigned kPins = 32;

    // The three-bit function-select field of a pin.
    enum class Function : std::uint8_t {
        Input = 0b000, Output = 0b001,
        Alt0 = 0b100, Alt1 = 0b101, Alt2 = 0b110, Alt3 = 0b111, Alt4 = 0b011, Alt5 = 0b010,
    };
    enum class Pull : std::uint8_t { Off = 0, Down = 1, Up = 2 };

    struct State {
        std::array<std::uint32_t, 6> fsel{};
        std::uint32_t outputs = 0;    // pins whose function is output (from fsel)
        std::uint32_t latch = 0;      // output latch (GPSET0/GPCLR0)
        std::uint32_t events = 0;     // GPEDS0
        std::uint32_t rising = 0;     // GPREN0
        std::uint32_t falling = 0;    // GPFEN0
        std::uint32_t high = 0;       // GPHEN0
        std::uint32_t low = 0;        // GPLEN0
        std::uint32_t asyncRising = 0;   // GPAREN0
        std::uint32_t asyncFalling = 0;  // GPAFEN0
        std::uint32_t pudControl = 0;    // GPPUD, applied by a write of GPPUDCLK0
        std::uint32_t pullUp = 0;     // pins whose pull-up is on
        std::uint32_t pullDown = 0;   // pins whose pull-down is on
        std::uint32_t driven = 0;     // pins driven from outside
        std::uint32_t drivenHigh = 0; // and the levels they are driven to
        std::uint32_t levels = 0;     // GPLEV0 as of the last change
        std::array<Tick, kPins> changedAt{};  // tick of each pin's last level change
        bool operator==(const State&) const = default;
    };

    GpioBlock() { reset(); }

    // The Pi's reset state: every pin an input, pulls up on 0-8 and down on 9-27.
    void reset();

    // One register access at tick `at`. Reads have no side effect.
    std::uint32_t read(unsigned word) const {
        // The words a bus cycle polls, first.
        if (word == GPEDS0) return state_.events;
        if (word == GPLEV0) return state_.levels;
        return readOther(word);
    }
    // Returns the pins whose level the write changed.
    std::uint32_t write(unsigned word, std::uint32_t value, Tick at) {
        // The words a bus cycle writes, first: the output latch and the event flags, whose
        // effect on the levels is one mask (only the latch's output pins can change).
        switch (word) {
        case GPSET0: return setLatch(state_.latch | value, at);
        case GPCLR0: return setLatch(state_.latch & ~value, at);
        case GPEDS0:
            state_.events &= ~value;  // writing 1 clears the event
            applyLevelDetect();
            return 0;
        // Arming an edge detector changes no level; a level detector latches at once.
        case GPREN0: state_.rising = value; return 0;
        case GPHEN0: state_.high = value; applyLevelDetect(); return 0;
        default: return writeOther(word, value, at);
        }
    }

    // The outside world (the interface board) drives pin `pin` high or low, or lets go.
    void drive(unsigned pin, bool high, Tick at);
    void release(unsigned pin, Tick at);
    // The same for several pins at once (bank-0 bit masks): `high` gives the levels.
    void driveMany(std::uint32_t pins, std::uint32_t high, Tick at);
    void releaseMany(std::uint32_t pins, Tick at);

    Function function(unsigned pin) const;
    Pull pull(unsigned pin) const;
    std::uint32_t levels() const { return state_.levels; }
    bool level(unsigned pin) const { return (state_.levels >> pin) & 1u; }
    // Pins whose function is output.
    std::uint32_t outputs() const { return state_.outputs; }
    // Tick of the last level change of each pin (0 before the first).
    Tick changedAt(unsigned pin) const { return state_.changedAt[pin]; }

    const State& state() const { return state_; }

private:
    std::uint32_t readOther(unsigned word) const;
    std::uint32_t writeOther(unsigned word, std::uint32_t value, Tick at);
    // The output latch takes `latch`: the levels of the output pins whose latch bit changed
    // flip, nothing else moves.
    std::uint32_t setLatch(std::uint32_t latch, Tick at) {
        const std::uint32_t changed = (latch ^ state_.latch) & state_.outputs;
        state_.latch = latch;
        if (changed == 0) return 0;
        levelsBecome(state_.levels ^ changed, at);
        return changed;
    }
    // Brings the levels up to date after any change; returns the pins that changed.
    std::uint32_t update(Tick at);
    // The levels change to `after` at `at`: the edge detectors see it.
    void levelsBecome(std::uint32_t after, Tick at);
    std::uint32_t computeLevels() const;
    // A pin's high or low level detect keeps its event flag set while the level lasts. The
    // flags always hold what the levels and the detectors set, so only what changes one of
    // them (a level, GPHEN0, GPLEN0, a clear of GPEDS0) needs to apply it again.
    void applyLevelDetect() {
        state_.events |= (state_.levels & state_.high) | (~state_.levels & state_.low);
    }
    // The output pins of select word `word` holding `value`, with the last two values each
    // word held remembered (a bus cycle switches the data lines between in and out).
    std::uint32_t outputPinsOfSelect(unsigned word, std::uint32_t value);
    struct SelectMemo {
        std::array<std::uint32_t, 2> value{};
        std::array<std::uint32_t, 2> pins{};
        unsigned last = 0;
    };
    std::array<SelectMemo, 4> selectMemo_{};

    State state_;
};

}  // namespace quastron::console

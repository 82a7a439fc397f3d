#include "console/GpioBlock.h"

#include <bit>

namespace quastron::console {

namespace {

// Reset pulls of the BCM2835: pins 0-8 pulled up, 9-27 pulled down, 28-31 none.
constexpr std::uint32_t kResetPullUp = 0x000001FFu;
constexpr std::uint32_t kResetPullDown = 0x0FFFFE00u;

constexpr std::uint32_t bit(unsigned pin) { return 1u << pin; }

// The lowest bit of each of a function-select word's ten three-bit fields.
constexpr std::uint32_t kFieldLowBits = 0x09249249u;
constexpr unsigned kPinsPerSelectWord = 10;

// The pins (as bank-0 bits) whose field in select word `word` holds `value` reads Output.
constexpr std::uint32_t outputPinsOf(unsigned word, std::uint32_t value) {
    // A field is output (0b001) when its low bit is set and its other two are clear.
    const std::uint32_t fields = value & ~(value >> 1) & ~(value >> 2) & kFieldLowBits;
    std::uint32_t pins = 0;
    for (std::uint32_t f = fields; f != 0; f &= f - 1) {
        const unsigned pin = word * kPinsPerSelectWord + static_cast<unsigned>(std::countr_zero(f)) / 3;
        if (pin < GpioBlock::kPins) pins |= bit(pin);
    }
    return pins;
}

// The bank-0 pins whose function select word `word` holds.
constexpr std::uint32_t pinsOfSelectWord(unsigned word) {
    const unsigned first = word * kPinsPerSelectWord;
    if (first >= GpioBlock::kPins) return 0;
    const std::uint32_t ten = (1u << kPinsPerSelectWord) - 1;
    return ten << first;
}

static_assert(outputPinsOf(0, 0x0) == 0);
static_assert(outputPinsOf(0, 0b001'000'000) == bit(2));
static_assert(outputPinsOf(1, 0b001'011'101'111'001u) == (bit(10) | bit(14)));
static_assert(outputPinsOf(3, 0b001'001'001u) == (bit(30) | bit(31)));

}  // namespace

void GpioBlock::reset() {
    state_ = State{};
    selectMemo_ = {};
    state_.pullUp = kResetPullUp;
    state_.pullDown = kResetPullDown;
    state_.levels = computeLevels();
}

GpioBlock::Function GpioBlock::function(unsigned pin) const {
    return static_cast<Function>((state_.fsel[pin / 10] >> ((pin % 10) * 3)) & 7u);
}

GpioBlock::Pull GpioBlock::pull(unsigned pin) const {
    if (state_.pullUp & bit(pin)) return Pull::Up;
    if (state_.pullDown & bit(pin)) return Pull::Down;
    return Pull::Off;
}

std::uint32_t GpioBlock::computeLevels() const {
    const std::uint32_t out = outputs();
    const std::uint32_t external = state_.driven & ~out;
    const std::uint32_t floating = ~out & ~state_.driven;
    return (state_.latch & out) | (state_.drivenHigh & external) | (state_.pullUp & floating);
}

std::uint32_t GpioBlock::update(Tick at) {
    const std::uint32_t before = state_.levels;
    const std::uint32_t after = computeLevels();
    if (after == before) {
        applyLevelDetect();
        return 0;
    }
    levelsBecome(after, at);
    return after ^ before;
}

void GpioBlock::levelsBecome(std::uint32_t after, Tick at) {
    const std::uint32_t before = state_.levels;
    const std::uint32_t rose = after & ~before;
    const std::uint32_t fell = before & ~after;
    state_.levels = after;
    state_.events |= (rose & (state_.rising | state_.asyncRising)) | (fell & (state_.falling | state_.asyncFalling));
    applyLevelDetect();
    for (std::uint32_t changed = rose | fell; changed != 0; changed &= changed - 1)
        state_.changedAt[static_cast<unsigned>(std::countr_zero(changed))] = at;
}

std::uint32_t GpioBlock::readOther(unsigned word) const {
    switch (word) {
    case GPFSEL0: case GPFSEL1: case GPFSEL2: case GPFSEL3: case GPFSEL4: case GPFSEL5:
        return state_.fsel[word - GPFSEL0];
    case GPLEV0: return state_.levels;
    case GPEDS0: return state_.events;
    case GPREN0: return state_.rising;
    case GPFEN0: return state_.falling;
    case GPHEN0: return state_.high;
    case GPLEN0: return state_.low;
    case GPAREN0: return state_.asyncRising;
    case GPAFEN0: return state_.asyncFalling;
    case GPPUD: return state_.pudControl;
    default: return 0;  // write-only words, bank 1 and reserved words
    }
}

std::uint32_t GpioBlock::outputPinsOfSelect(unsigned word, std::uint32_t value) {
    // Both entries start as 0, which holds no output: a true entry.
    SelectMemo& memo = selectMemo_[word];
    for (unsigned i = 0; i < memo.value.size(); ++i)
        if (memo.value[i] == value) return memo.pins[i];
    memo.last ^= 1u;
    memo.value[memo.last] = value;
    memo.pins[memo.last] = outputPinsOf(word, value);
    return memo.pins[memo.last];
}

std::uint32_t GpioBlock::writeOther(unsigned word, std::uint32_t value, Tick at) {
    switch (word) {
    case GPFSEL0: case GPFSEL1: case GPFSEL2: case GPFSEL3:  // GPFSEL3 holds pins 30 and 31
        if ((value & 0x3FFFFFFFu) == state_.fsel[word - GPFSEL0]) {
            // The same functions again (a bus cycle like the one before): no level moves.
            return 0;
        }
        state_.fsel[word - GPFSEL0] = value & 0x3FFFFFFFu;
        state_.outputs = (state_.outputs & ~pinsOfSelectWord(word - GPFSEL0)) |
                         outputPinsOfSelect(word - GPFSEL0, state_.fsel[word - GPFSEL0]);
        break;
    // (GPSET0, GPCLR0, GPEDS0, GPREN0 and GPHEN0 are written in write().)
    case GPFEN0: state_.falling = value; break;
    case GPLEN0: state_.low = value; break;
    case GPAREN0: state_.asyncRising = value; break;
    case GPAFEN0: state_.asyncFalling = value; break;
    case GPPUD: state_.pudControl = value & 3u; break;
    case GPPUDCLK0: {
        // The clocked pins take the control's pull.
        const auto control = static_cast<Pull>(state_.pudControl);
        state_.pullUp &= ~value;
        state_.pullDown &= ~value;
        if (control == Pull::Up) state_.pullUp |= value;
        if (control == Pull::Down) state_.pullDown |= value;
        break;
    }
    default: return 0;  // read-only words, bank 1 and reserved words
    }
    return update(at);
}

void GpioBlock::drive(unsigned pin, bool high, Tick at) {
    const std::uint32_t b = bit(pin);
    state_.driven |= b;
    if (high)
        state_.drivenHigh |= b;
    else
        state_.drivenHigh &= ~b;
    // Only this pin can change: to what drives it, unless it is an output (its latch wins).
    const std::uint32_t level = (state_.outputs & b) != 0 ? state_.latch & b : state_.drivenHigh & b;
    if ((state_.levels & b) == level) return;
    levelsBecome(state_.levels ^ b, at);
}

void GpioBlock::driveMany(std::uint32_t pins, std::uint32_t high, Tick at) {
    state_.driven |= pins;
    state_.drivenHigh = (state_.drivenHigh & ~pins) | (high & pins);
    update(at);
}

void GpioBlock::releaseMany(std::uint32_t pins, Tick at) {
    state_.driven &= ~pins;
    state_.drivenHigh &= ~pins;
    update(at);
}

void GpioBlock::release(unsigned pin, Tick at) {
    state_.driven &= ~bit(pin);
    state_.drivenHigh &= ~bit(pin);
    update(at);
}

}  // namespace quastron::console

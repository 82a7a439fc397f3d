/*
 * Turns the bytes read back from the VIA into verdicts on the data and address lines, and the
 * verdicts into text. The tables fix the order of the tests, and the reads must be passed in with
 * the same indices. Data faults are found by comparing bits across registers and patterns. Address
 * faults are found by replaying the sequence through each candidate wiring into a small register
 * model and keeping the wirings that no read contradicts. The data lines have to be judged first,
 * since the address side compares just the bits it is told are good.
 */
#include "selftest/Wiring.h"

#include <cstdio>
#include <cstring>

#include "selftest/Bus.h"

namespace selftest {

namespace {

constexpr unsigned kFirstDataPin = 16;  // D0 on GPIO 16
constexpr unsigned kFirstAddressPin = 7;  // A0 on GPIO 7

// Appends printf-style text to a bounded buffer.
template <typename... Args>
void append(char* out, std::size_t size, const char* format, Args... args) {
    // The text already in the buffer marks where to write, so the caller must have terminated it.
    // Text that does not fit is cut short and still terminated.
    const std::size_t used = std::strlen(out);
    if (used + 1 >= size) return;
    std::snprintf(out + used, size - used, format, args...);
}

}  // namespace

// ---- data lines

const std::array<std::uint8_t, kDataRegisters> kDataRegisterList = {DDRA, T1LL, T1LH, PCR};
// Each line is driven both ways, and any two lines differ in some pattern, so a short has to spoil
// a read: 0x20 asks for D5 high and D6 low, which joined lines cannot give.
const std::array<std::uint8_t, kDataPatterns> kDataPatternList = {
    0x00, 0xFF, 0x55, 0xAA,                          // all lines low, all high, alternate
    0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80,  // one line high
    0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F,  // one line low
};

std::uint8_t DataVerdict::faulty() const {
    std::uint8_t shorted = 0;
    for (unsigned b = 0; b < 8; ++b)
        if (shortedWith[b] >= 0) shorted |= static_cast<std::uint8_t>(1u << b);
    return static_cast<std::uint8_t>(stuckHigh | stuckLow | flaky | shorted);
}

// Sorts each line that fails in all four registers into one kind of fault, tried in the order
// stuck high, stuck low, shorted, flaky.
DataVerdict judgeData(const std::array<std::array<std::uint8_t, kDataPatterns>, kDataRegisters>& read) {
    DataVerdict v;
    std::uint8_t wrongEverywhere = 0xFF;
    for (unsigned r = 0; r < kDataRegisters; ++r) {
        std::uint8_t wrong = 0;
        // Collects the bits that differed in any pattern: 0x01 read back for 0x00 sets bit 0, and
        // later correct reads do not clear it.
        for (unsigned p = 0; p < kDataPatterns; ++p) wrong |= static_cast<std::uint8_t>(read[r][p] ^ kDataPatternList[p]);
        if (wrong) v.registersWrong |= static_cast<std::uint8_t>(1u << r);
        // Keeps the bits wrong in every register so far. Masks of 0x28, 0x08, 0x08 and 0x08 leave
        // 0x08: bit 5 failed in one register alone, which shows in registersWrong but blames no
        // data line.
        wrongEverywhere &= wrong;
    }
    for (unsigned b = 0; b < 8; ++b) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << b);
        if (!(wrongEverywhere & bit)) continue;
        bool allHigh = true, allLow = true;
        for (const auto& reg : read)
            for (std::uint8_t value : reg) (value & bit ? allLow : allHigh) = false;
        // The stuck tests come before the search for a partner because two lines stuck at the same
        // level also read alike and would pass for a short.
        if (allHigh) {
            v.stuckHigh |= bit;
            continue;
        }
        if (allLow) {
            v.stuckLow |= bit;
            continue;
        }
        for (unsigned c = 0; c < 8 && v.shortedWith[b] < 0; ++c) {
            // A partner must itself be wrong in every register; a line that works is not blamed
            // for a short.
            if (c == b || !(wrongEverywhere & (1u << c))) continue;
            bool alike = true;
            for (const auto& reg : read)
                for (std::uint8_t value : reg) alike = alike && (((value >> b) ^ (value >> c)) & 1u) == 0;
            if (alike) v.shortedWith[b] = static_cast<std::int8_t>(c);
        }
        if (v.shortedWith[b] < 0) v.flaky |= bit;
    }
    return v;
}

void describeData(const DataVerdict& v, char* out, std::size_t size) {
    // Needs a size of at least 1. The empty string is also the result when no line is at fault.
    out[0] = '\0';
    const char* sep = "";
    for (unsigned b = 0; b < 8; ++b) {
        const unsigned pin = kFirstDataPin + b;
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << b);
        if (v.stuckHigh & bit) append(out, size, "%sD%u (pin %u) stuck high", sep, b, pin);
        else if (v.stuckLow & bit) append(out, size, "%sD%u (pin %u) stuck low or open", sep, b, pin);
        else if (v.flaky & bit) append(out, size, "%sD%u (pin %u) unreliable", sep, b, pin);
        else if (v.shortedWith[b] > static_cast<int>(b))
            append(out, size, "%sD%u (pin %u) and D%d (pin %u) shorted together", sep, b, pin, v.shortedWith[b],
                   kFirstDataPin + static_cast<unsigned>(v.shortedWith[b]));
        else continue;
        sep = "; ";
    }
}

// ---- address lines

// The values are the registers' own (those the bus link's set-up gives DDRB, DDRA and ACR;
// PCR zeroes and blanks the beam), all different, so a register reached in place of another
// is told apart. IER is cleared first, given two sources and cleared again at the end.
const std::array<AddressOp, kAddressOps> kAddressSequence = {{
    {true, IER, 0x7F},
    {true, DDRB, 0x9F},
    {true, DDRA, 0xFF},
    {true, T1LL, 0x5A},
    {true, T1LH, 0x03},
    {true, ACR, 0x98},
    {true, PCR, 0xCC},
    {true, IER, 0x92},   // CB1 and the shift register enabled: reads 0x92
    {false, DDRB, 0x9F},
    {false, DDRA, 0xFF},
    {false, T1LL, 0x5A},
    {false, T1LH, 0x03},
    {false, ACR, 0x98},
    {false, PCR, 0xCC},
    {false, IER, 0x92},
    {true, T1CL, 0xA5},  // the low latch, through the counter's address
    {false, T1LL, 0xA5},
    {true, T1CH, 0x00},  // the high latch (and timer 1 starts: 165 cycles, the beam held at zero)
    {false, T1LH, 0x00},
}};

// A stuck line folds two register numbers into one, so A0 stuck high sends both 2 and 3 to 3. A
// swap loses nothing but moves the numbers whose two bits differ.
std::uint8_t Wiring::map(std::uint8_t reg) const {
    const std::uint8_t bitA = static_cast<std::uint8_t>(1u << a);
    const std::uint8_t bitB = static_cast<std::uint8_t>(1u << b);
    switch (kind) {
    case Kind::Right: return reg;
    case Kind::StuckLow: return static_cast<std::uint8_t>(reg & ~bitA);
    case Kind::StuckHigh: return static_cast<std::uint8_t>(reg | bitA);
    case Kind::Swapped:
        // Equal bits look the same after a swap. Different bits are both flipped: with A0 and A1
        // swapped, 1 becomes 2, 2 becomes 1 and 3 stays 3.
        if (((reg & bitA) != 0) == ((reg & bitB) != 0)) return reg;
        return static_cast<std::uint8_t>(reg ^ bitA ^ bitB);
    }
    return reg;
}

void Wiring::describe(char* out, std::size_t size) const {
    switch (kind) {
    case Kind::Right: std::snprintf(out, size, "as wired"); break;
    case Kind::StuckLow: std::snprintf(out, size, "A%u (pin %u) stuck low or open", a, kFirstAddressPin + a); break;
    case Kind::StuckHigh: std::snprintf(out, size, "A%u (pin %u) stuck high", a, kFirstAddressPin + a); break;
    case Kind::Swapped:
        std::snprintf(out, size, "A%u (pin %u) and A%u (pin %u) swapped", a, kFirstAddressPin + a, b,
                      kFirstAddressPin + b);
        break;
    }
}

namespace {

// The registers the sequence relies on, as the VIA keeps them. Everything else is not
// modelled: a read of it could give anything.
struct Model {
    std::array<int, 16> cell;  // by the register that reads it back; -1 unknown
    Model() { cell.fill(-1); }

    void write(std::uint8_t reg, std::uint8_t value) {
        switch (reg) {
        case DDRB: case DDRA: case ACR: case PCR: cell[reg] = value; break;
        // A counter write is filed under the latch it loads, so 0xA5 sent to T1CL is what a later
        // read of T1LL predicts.
        case T1CL: case T1LL: cell[T1LL] = value; break;
        case T1CH: case T1LH: cell[T1LH] = value; break;
        case IER:
            if (cell[IER] < 0) cell[IER] = 0x80;  // bit 7 always reads 1; the rest unknown until cleared
            // Bit 7 of the value chooses between setting and clearing the sources whose bits are
            // 1. In the sequence, 0x7F clears all seven and leaves 0x80, then 0x92 adds 0x12 to
            // give 0x92.
            cell[IER] = (value & 0x80) ? (cell[IER] | (value & 0x7F)) : ((cell[IER] & ~value) | 0x80);
            break;
        default: break;
        }
    }
    int read(std::uint8_t reg) const {
        switch (reg) {
        case DDRB: case DDRA: case ACR: case PCR: case T1LL: case T1LH: case IER: return cell[reg];
        default: return -1;
        }
    }
};

// The array size must match what the loops add: the right wiring, two stuck states for each of
// four lines, and six pairs, 1 + 8 + 6 = 15.
constexpr std::array<Wiring, 15> allWirings() {
    std::array<Wiring, 15> w{};
    unsigned n = 0;
    w[n++] = Wiring{};
    for (std::uint8_t line = 0; line < 4; ++line) {
        w[n++] = Wiring{Wiring::Kind::StuckLow, line, 0};
        w[n++] = Wiring{Wiring::Kind::StuckHigh, line, 0};
    }
    for (std::uint8_t x = 0; x < 4; ++x)
        for (std::uint8_t y = static_cast<std::uint8_t>(x + 1); y < 4; ++y) w[n++] = Wiring{Wiring::Kind::Swapped, x, y};
    return w;
}

// How many reads the wiring predicts, or -1 if one of them does not hold.
int explains(const Wiring& wiring, const std::array<std::uint8_t, kAddressOps>& values, std::uint8_t goodBits) {
    // The model starts afresh for each wiring and the operations run in order, because later
    // writes change what the same register should read.
    Model model;
    int known = 0;
    for (unsigned i = 0; i < kAddressOps; ++i) {
        const AddressOp& op = kAddressSequence[i];
        const std::uint8_t reg = wiring.map(op.reg);
        if (op.write) {
            model.write(reg, op.value);
            continue;
        }
        const int predicted = model.read(reg);
        // An unknown register neither supports nor contradicts the wiring, so the read is not
        // counted.
        if (predicted < 0) continue;
        if ((predicted ^ values[i]) & goodBits) return -1;
        ++known;
    }
    return known;
}

}  // namespace

AddressVerdict judgeAddress(const std::array<std::uint8_t, kAddressOps>& values, std::uint8_t goodBits) {
    AddressVerdict v;
    for (unsigned i = 0; i < kAddressOps; ++i) {
        const AddressOp& op = kAddressSequence[i];
        if (!op.write && ((op.value ^ values[i]) & goodBits)) {
            v.firstWrong = static_cast<int>(i);
            v.firstWrongValue = values[i];
            break;
        }
    }
    if (v.firstWrong < 0) {
        v.pass = true;
        return v;
    }
    int best = 0;
    for (const Wiring& w : allWirings()) {
        // The mismatch found above already contradicts the right wiring.
        if (w.kind == Wiring::Kind::Right) continue;
        const int known = explains(w, values, goodBits);
        // Drops wirings that are contradicted (-1), that predict nothing (0), or that explain
        // fewer reads than the best so far.
        if (known <= 0 || known < best) continue;
        // A higher count empties the list and an equal one adds to it: counts of 7, 7 and 9 leave
        // just the third wiring.
        if (known > best) {
            best = known;
            v.matches = 0;
        }
        v.wirings[v.matches++] = w;
    }
    return v;
}

void describeAddress(const AddressVerdict& v, char* out, std::size_t size) {
    out[0] = '\0';
    if (v.pass) return;
    if (v.matches == 0) {
        // With no pass and no match, judgeAddress has set firstWrong to a valid index, so v must
        // come from there and not be a default verdict.
        const AddressOp& op = kAddressSequence[static_cast<unsigned>(v.firstWrong)];
        std::snprintf(out, size, "%s read 0x%02X, 0x%02X expected: no single line explains it, check A0-A3 (pins 7-10) "
                                 "and the selects (pins 11 and 12)",
                      regName(op.reg), v.firstWrongValue, op.value);
        return;
    }
    for (unsigned i = 0; i < v.matches; ++i) {
        char one[64];
        v.wirings[i].describe(one, sizeof one);
        append(out, size, "%s%s", i == 0 ? "" : ", or ", one);
    }
}

}  // namespace selftest

// Judging the data and address lines from what came back from the VIA.
//
// Data lines: patterns are written to four VIA registers that keep what they are given
// (DDRA, the timer 1 latches, PCR) and read back. A line at fault is wrong in every one of
// them (a register that alone goes wrong points at the address lines instead): always 1 is
// a line stuck high, always 0 stuck low or open, two lines that always read alike are
// shorted together.
//
// Address lines: a write and a read through the same crossed lines meet in the same
// register, so a swap cannot show in a plain read-back. The sequence therefore gives the
// registers that keep their contents values of their own and also reaches the timer 1
// latches through the counter's addresses (a write of T1CL sets the low latch that T1LL
// reads, T1CH the high one). Each wiring a board might have (the right one, a line stuck
// high or low, two lines crossed) predicts what the reads give, from a small model of those
// registers; the wirings whose predictions all hold are the verdict, the one that explains
// the most reads first.
#pragma once

#include <array>
#include <cstdint>

namespace selftest {

// ---- data lines
inline constexpr unsigned kDataRegisters = 4;
inline constexpr unsigned kDataPatterns = 20;
extern const std::array<std::uint8_t, kDataRegisters> kDataRegisterList;
extern const std::array<std::uint8_t, kDataPatterns> kDataPatternList;

struct DataVerdict {
    std::uint8_t stuckHigh = 0;
    std::uint8_t stuckLow = 0;
    std::uint8_t flaky = 0;                // wrong sometimes, in every register
    std::array<std::int8_t, 8> shortedWith{-1, -1, -1, -1, -1, -1, -1, -1};
    std::uint8_t registersWrong = 0;       // bit r: register kDataRegisterList[r] read wrong
    std::uint8_t faulty() const;           // every line at fault
    bool pass() const { return faulty() == 0; }
};
// read[r][p]: what register r gave back after pattern p was written.
DataVerdict judgeData(const std::array<std::array<std::uint8_t, kDataPatterns>, kDataRegisters>& read);
// "D3 (pin 19) stuck high; D5 (pin 21) and D6 (pin 22) shorted together"
void describeData(const DataVerdict& v, char* out, std::size_t size);

// ---- address lines
struct AddressOp {
    bool write;
    std::uint8_t reg;
    std::uint8_t value;  // written; for a read, what the right wiring gives
};
inline constexpr unsigned kAddressOps = 19;
extern const std::array<AddressOp, kAddressOps> kAddressSequence;

// A wiring of A0-A3: where each register number the Pi puts out lands.
struct Wiring {
    enum class Kind : std::uint8_t { Right, StuckLow, StuckHigh, Swapped } kind = Kind::Right;
    std::uint8_t a = 0, b = 0;  // the line (stuck), the two lines (swapped)
    std::uint8_t map(std::uint8_t reg) const;
    void describe(char* out, std::size_t size) const;
};

struct AddressVerdict {
    bool pass = false;
    unsigned matches = 0;                 // wirings that explain the reads equally well
    std::array<Wiring, 15> wirings{};     // the best ones
    int firstWrong = -1;                  // index in kAddressSequence of the first wrong read
    std::uint8_t firstWrongValue = 0;
};
// values[i]: what read i of kAddressSequence gave (writes' entries are ignored); only the
// bits in `goodBits` (the data lines that work) are compared.
AddressVerdict judgeAddress(const std::array<std::uint8_t, kAddressOps>& values, std::uint8_t goodBits);
void describeAddress(const AddressVerdict& v, char* out, std::size_t size);

}  // namespace selftest

// The pin side of the 6522 VIA as the rest of the console sees it.
//
// The VIA drives its outputs; the circuits wired to them (the beam, the sound chip, the
// joystick comparator) listen. Every change reaches the listeners with the tick at which
// it happens, in time order, including changes between bus accesses (timer 1 ending a
// ramp on PB7, the shift register clocking bits out on CB2).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Time.h"

namespace quastron::console {

struct ViaPins {
    std::uint8_t portA = 0xFF;  // levels on PA0-7: ORA where DDRA is output, else what drives the bus
    std::uint8_t ddrA = 0;      // which PA bits the VIA drives
    std::uint8_t portB = 0xFF;  // levels on PB0-7 as driven by the VIA (PB7 from timer 1 when ACR bit 7 is set)
    std::uint8_t ddrB = 0;      // which PB bits the VIA drives
    bool ca2 = true;            // CA2 level; low holds the integrators at zero
    bool cb2 = true;            // CB2 level; low blanks the beam (PCR or shift register output)

    bool operator==(const ViaPins&) const = default;
};

// The VIA's output lines as bits of one word, for a listener to name the lines it acts on
// and for the VIA to tell which lines a change touched: PA0-7 in bits 0-7, DDRA in 8-15,
// PB0-7 in 16-23, DDRB in 24-31, CA2 bit 32, CB2 bit 40.
using PinLines = std::uint64_t;
namespace pin_lines {
constexpr PinLines kPortA = 0xFF;
constexpr PinLines kDdrA = PinLines{0xFF} << 8;
constexpr PinLines portB(std::uint8_t bits) { return PinLines{bits} << 16; }
constexpr PinLines kDdrB = PinLines{0xFF} << 24;
constexpr PinLines kCA2 = PinLines{1} << 32;
constexpr PinLines kCB2 = PinLines{1} << 40;
constexpr PinLines kAll = kPortA | kDdrA | portB(0xFF) | kDdrB | kCA2 | kCB2;
// The levels of `p` laid out so: two sets of levels differ on the lines where these differ.
// On a little-endian host that is the struct's own six bytes, taken in one load.
constexpr PinLines of(const ViaPins& p) {
    if (!std::is_constant_evaluated() && std::endian::native == std::endian::little) {
        // The fields in the word's order, one byte each (a bool's byte is 0 or 1).
        static_assert(sizeof(ViaPins) == 6 && offsetof(ViaPins, portA) == 0 && offsetof(ViaPins, ddrA) == 1 &&
                      offsetof(ViaPins, portB) == 2 && offsetof(ViaPins, ddrB) == 3 && offsetof(ViaPins, ca2) == 4 &&
                      offsetof(ViaPins, cb2) == 5 && sizeof(bool) == 1);
        PinLines word = 0;
        std::memcpy(&word, &p, sizeof p);
        return word;
    }
    return PinLines{p.portA} | PinLines{p.ddrA} << 8 | PinLines{p.portB} << 16 | PinLines{p.ddrB} << 24 |
           PinLines{p.ca2} << 32 | PinLines{p.cb2} << 40;
}
}  // namespace pin_lines

class PinListener {
public:
    virtual ~PinListener() = default;
    // The VIA's output pins took the levels `pins` at tick `at`.
    virtual void pinsChanged(const ViaPins& pins, Tick at) = 0;
    // The program restarted timer 2 (a write of T2CH): the start of a display refresh.
    virtual void refreshStarted(Tick /*at*/) {}
    // Called before anything reads state that depends on time (a bus read, a snapshot).
    virtual void advanceTo(Tick /*at*/) {}
    // The lines whose changes this listener acts on, asked once when it is added: a change
    // that touches none of them may pass it by.
    virtual PinLines linesListenedTo() const { return pin_lines::kAll; }
};

}  // namespace quastron::console

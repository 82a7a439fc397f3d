// The pin side of the 6522 VIA as the rest of the console sees it.
//
// The VIA drives its outputs; the circuits wired to them (the beam, the sound chip, the
// joystick comparator) listen. Every change reaches the listeners with the tick at which
// it happens, in time order, including changes between bus accesses (timer 1 ending a
// ramp on PB7, the shift register clocking bits out on CB2).
#pragma once

#include <cstdint>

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

class PinListener {
public:
    virtual ~PinListener() = default;
    // The VIA's output pins took the levels `pins` at tick `at`.
    virtual void pinsChanged(const ViaPins& pins, Tick at) = 0;
    // The program restarted timer 2 (a write of T2CH): the start of a display refresh.
    virtual void refreshStarted(Tick /*at*/) {}
    // Called before anything reads state that depends on time (a bus read, a snapshot).
    virtual void advanceTo(Tick /*at*/) {}
};

}  // namespace quastron::console

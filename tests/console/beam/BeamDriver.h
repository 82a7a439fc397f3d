// Drives a Beam through its pins the way the VIA would, with time in VIA cycles.
#pragma once

#include <cstdint>

#include "console/Beam.h"
#include "console/Tube.h"

namespace quastron::console::testing {

// Port B as the beam reads it: PB0 high switches the multiplexer off, PB1-2 select its
// channel, PB7 low runs the ramp.
enum PortB : std::uint8_t {
    kMuxY = 0x80,       // multiplexer on, Y sample-and-hold, ramp stopped
    kMuxRef = 0x82,
    kMuxZ = 0x84,
    kMuxSound = 0x86,
    kMuxOff = 0x81,
    kRampOn = 0x01,     // multiplexer off, ramp running
};

struct BeamDriver {
    BeamDriver() : BeamDriver(Beam::Settings{}) {}
    explicit BeamDriver(const Beam::Settings& settings) : beam(tube, settings) {
        pins.portB = kMuxOff;
        pins.portA = 0;
        pins.ca2 = true;   // zero released
        pins.cb2 = false;  // blanked
        beam.pinsChanged(pins, 0);
    }

    void at(std::uint64_t cycle) { now = ticksOfCycles(cycle); }
    void push() { beam.pinsChanged(pins, now); }
    void dac(std::int8_t v) { pins.portA = static_cast<std::uint8_t>(v); push(); }
    void portB(std::uint8_t v) { pins.portB = v; push(); }
    void zero(bool on) { pins.ca2 = !on; push(); }
    void beamOn(bool on) { pins.cb2 = on; push(); }
    // Loads a sample-and-hold through the multiplexer at the current cycle (takes 10 cycles).
    void load(std::uint8_t channel, std::int8_t v) {
        portB(channel);
        now += ticksOfCycles(2);
        dac(v);
        now += ticksOfCycles(8);
        portB(kMuxOff);
    }
    Beam::Point positionAt(std::uint64_t cycle) {
        beam.advanceTo(ticksOfCycles(cycle));
        return beam.position();
    }

    Tube tube;
    Beam beam;
    ViaPins pins;
    Tick now = 0;
};

}  // namespace quastron::console::testing

// The console's two controller pads: four buttons each, and an analogue stick with two
// potentiometers.
//
// The buttons pull the sound chip's I/O port lines low: bits 0-3 buttons 1-4 of pad 1,
// bits 4-7 those of pad 2 (buttonLines, the sound chip's I/O input). The pots reach a
// comparator through a second multiplexer on the beam's select lines (PB1-2: 0 pad 1 X,
// 1 pad 1 Y, 2 pad 2 X, 3 pad 2 Y). While the multiplexer is enabled (PB0 low) the
// selected pot charges the comparator's hold capacitor; once it is disabled the held value
// stays. The comparator's output is PB5: 1 when the held pot is above the DAC (port A,
// signed) at that moment.
#pragma once

#include <array>
#include <cstdint>

#include "console/Time.h"
#include "console/ViaPins.h"

namespace quastron::console {

class Controllers : public PinListener {
public:
    static constexpr int kPads = 2;
    static constexpr int kButtons = 4;
    static constexpr std::uint8_t kComparator = 0x20;  // PB5

    struct Pad {
        std::array<bool, kButtons> pressed{};
        std::int8_t x = 0;  // -128 left .. 127 right
        std::int8_t y = 0;  // -128 down .. 127 up
        bool operator==(const Pad&) const = default;
    };
    struct State {
        std::array<Pad, kPads> pads{};
        bool muxOn = false;          // multiplexer enabled, as last seen on PB0
        std::uint8_t select = 0;     // PB1-2 as last seen
        std::int8_t held = 0;        // the comparator's held pot value while the mux is off
        bool operator==(const State&) const = default;
    };

    void powerUp();  // nothing pressed, sticks centred
    // pad 0 or 1, button 0-3 (buttons 1-4).
    void setButton(int pad, int button, bool pressed);
    void setStick(int pad, std::int8_t x, std::int8_t y);
    const Pad& pad(int pad) const { return state_.pads.at(pad); }

    // The I/O port's lines: a pressed button reads 0.
    std::uint8_t buttonLines() const;
    // The VIA's port B input source: PB5 from the comparator, the other lines high.
    std::uint8_t portBLines(const ViaPins& outputs, Tick at) const;
    // The pot voltage the comparator compares now.
    std::int8_t comparatorInput() const;

    void pinsChanged(const ViaPins& pins, Tick at) override;
    // The multiplexer: PB0-2. (The pot it holds is taken when the multiplexer lets go; while
    // it is on, the comparator sees the pot itself.)
    PinLines linesListenedTo() const override { return pin_lines::portB(0x07); }
    const State& state() const { return state_; }

private:
    std::int8_t pot(std::uint8_t select) const;
    State state_{};
};

}  // namespace quastron::console

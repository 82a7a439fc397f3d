#include "console/Controllers.h"

namespace quastron::console {

namespace {

constexpr std::uint8_t kMuxOff = 0x01;  // PB0
constexpr unsigned kSelectShift = 1;    // PB1-2
constexpr std::uint8_t kSelectMask = 0x03;

// Which pot each multiplexer select reaches: pad and axis.
struct PotWire {
    int pad;
    bool yAxis;
};
constexpr PotWire kPots[4] = {{0, false}, {0, true}, {1, false}, {1, true}};

}  // namespace

void Controllers::powerUp() { state_ = State{}; }

void Controllers::setButton(int pad, int button, bool pressed) { state_.pads.at(pad).pressed.at(button) = pressed; }

void Controllers::setStick(int pad, std::int8_t x, std::int8_t y) {
    state_.pads.at(pad).x = x;
    state_.pads.at(pad).y = y;
}

std::uint8_t Controllers::buttonLines() const {
    std::uint8_t lines = 0xFF;
    for (int p = 0; p < kPads; ++p)
        for (int b = 0; b < kButtons; ++b)
            if (state_.pads[p].pressed[b]) lines &= static_cast<std::uint8_t>(~(1u << (p * kButtons + b)));
    return lines;
}

std::int8_t Controllers::pot(std::uint8_t select) const {
    const PotWire& w = kPots[select & kSelectMask];
    return w.yAxis ? state_.pads[w.pad].y : state_.pads[w.pad].x;
}

std::int8_t Controllers::comparatorInput() const { return state_.muxOn ? pot(state_.select) : state_.held; }

std::uint8_t Controllers::portBLines(const ViaPins& outputs, Tick) const {
    const auto dac = static_cast<std::int8_t>(outputs.portA);
    // A pot is never exactly on a DAC step: position p stands for p + 1/2 step, so it is
    // above the DAC for every value up to p, and a successive approximation finds p.
    return comparatorInput() >= dac ? 0xFF : static_cast<std::uint8_t>(~kComparator);
}

void Controllers::pinsChanged(const ViaPins& pins, Tick) {
    State& s = state_;
    const bool muxOn = !(pins.portB & kMuxOff);
    const auto select = static_cast<std::uint8_t>((pins.portB >> kSelectShift) & kSelectMask);
    if (s.muxOn) s.held = pot(s.select);  // the pot charged the hold up to now
    s.muxOn = muxOn;
    s.select = select;
}

}  // namespace quastron::console

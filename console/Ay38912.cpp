#include "console/Ay38912.h"

#include <algorithm>

namespace quastron::console {

namespace {

constexpr std::uint8_t kBC1 = 0x08;   // PB3
constexpr std::uint8_t kBDIR = 0x10;  // PB4
constexpr std::uint8_t kChipSelectMask = 0xF0;  // the upper address nibble must be 0000
constexpr std::uint32_t kEnvelopeSteps = 16;     // steps of one envelope cycle
constexpr std::uint32_t kLfsrTop = 16;           // the noise register is 17 bits

std::uint64_t toneStepOf(Tick at) { return at / Ay38912::kTicksPerToneStep; }
std::uint64_t slowStepOf(Tick at) { return at / Ay38912::kTicksPerSlowStep; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Dividers: count up each step; on reaching the period (or being past it after the period
// was lowered) restart at 0 and count one event.

std::uint64_t Ay38912::Divider::eventsAt(std::uint64_t step, std::uint32_t period) const {
    if (step <= base) return events;
    const std::uint64_t n = step - base;
    const std::uint64_t first = count + 1 >= period ? 1 : period - count;
    if (n < first) return events;
    return events + 1 + (n - first) / period;
}

std::uint32_t Ay38912::Divider::countAt(std::uint64_t step, std::uint32_t period) const {
    if (step <= base) return count;
    const std::uint64_t n = step - base;
    const std::uint64_t first = count + 1 >= period ? 1 : period - count;
    if (n < first) return static_cast<std::uint32_t>(count + n);
    return static_cast<std::uint32_t>((n - first) % period);
}

std::uint64_t Ay38912::Divider::nextEventAfter(std::uint64_t step, std::uint32_t period) const {
    // The steps whose count of events is one more than the step before's: base + first,
    // then every period.
    const std::uint64_t first = count + 1 >= period ? 1 : period - count;
    if (step < base + first) return base + first;
    return base + first + ((step - base - first) / period + 1) * period;
}

void Ay38912::Divider::rebase(std::uint64_t step, std::uint32_t period) {
    if (step <= base) return;
    count = countAt(step, period);
    events = eventsAt(step, period);
    base = step;
}

// ---------------------------------------------------------------------------------------
// Periods (a period of 0 counts as 1)

std::uint32_t Ay38912::tonePeriod(int channel) const {
    const auto& r = state_.regs;
    const std::uint32_t p = r[2 * channel] | (r[2 * channel + 1] & kRegisterMask[ToneAHigh]) << 8;
    return p ? p : 1;
}

std::uint32_t Ay38912::noisePeriod() const {
    const std::uint32_t p = state_.regs[NoisePeriod] & kRegisterMask[NoisePeriod];
    return p ? p : 1;
}

std::uint32_t Ay38912::envelopePeriod() const {
    const std::uint32_t p = state_.regs[EnvelopeLow] | state_.regs[EnvelopeHigh] << 8;
    return p ? p : 1;
}

// ---------------------------------------------------------------------------------------
// Bus side

void Ay38912::powerUp(Tick at) {
    (void)at;
    state_ = State{};
}

Ay38912::BusMode Ay38912::modeOf(const ViaPins& pins) {
    const bool bc1 = pins.portB & kBC1;
    const bool bdir = pins.portB & kBDIR;
    if (bdir) return bc1 ? BusMode::Latch : BusMode::Write;
    return bc1 ? BusMode::Read : BusMode::Inactive;
}

void Ay38912::pinsChanged(const ViaPins& pins, Tick at) {
    State& s = state_;
    const BusMode mode = modeOf(pins);
    const bool fresh = mode != s.mode || pins.portA != s.bus;
    s.mode = mode;
    s.bus = pins.portA;
    if (!fresh) return;
    switch (mode) {
    case BusMode::Latch:
        s.address = s.bus & 0x0F;
        s.selected = (s.bus & kChipSelectMask) == 0;
        break;
    case BusMode::Write:
        // The chip takes the bus while BDIR is high; a change of the data during the write
        // pulse is what the register ends up holding.
        if (s.selected) writeRegister(s.address, s.bus, at);
        break;
    case BusMode::Read:
    case BusMode::Inactive: break;
    }
}

std::uint8_t Ay38912::busOutput(const ViaPins& outputs, Tick at) const {
    if (modeOf(outputs) != BusMode::Read || !state_.selected) return 0xFF;
    return registerValue(state_.address, at);
}

std::uint8_t Ay38912::registerValue(std::uint8_t reg, Tick at) const {
    reg &= 0x0F;
    const std::uint8_t stored = state_.regs[reg];
    if (reg == IoPortA) {
        // As an input the register reads the lines; as an output a button pressed still
        // pulls its line low.
        const std::uint8_t lines = ioInput_ ? ioInput_(at) : 0xFF;
        return (state_.regs[Mixer] & MixerIoAOutput) ? static_cast<std::uint8_t>(stored & lines) : lines;
    }
    return stored;
}

void Ay38912::writeRegister(std::uint8_t reg, std::uint8_t value, Tick at) {
    reg &= 0x0F;
    value &= kRegisterMask[reg];
    State& s = state_;
    if (s.regs[reg] == value && reg != EnvelopeShape) return;
    if (observer_) observer_->soundChanging(at);
    // Bring the counters to the present under the old periods before any period changes.
    const std::uint64_t toneStep = toneStepOf(at);
    const std::uint64_t slowStep = slowStepOf(at);
    for (int c = 0; c < 3; ++c) s.tone[c].rebase(toneStep, tonePeriod(c));
    s.noise.rebase(slowStep, noisePeriod());
    s.envelope.rebase(slowStep, envelopePeriod());
    s.regs[reg] = value;
    if (reg == EnvelopeShape) s.envelope = Divider{slowStep, 0, 0};  // a write restarts the envelope
}

// ---------------------------------------------------------------------------------------
// Sound side

bool Ay38912::noiseBitAt(std::uint64_t slowStep) {
    State& s = state_;
    const std::uint64_t shifts = s.noise.eventsAt(slowStep, noisePeriod());
    for (; s.lfsrShifts < shifts; ++s.lfsrShifts) {
        // Taps at bits 0 and 3 feed bit 16.
        const std::uint32_t in = (s.lfsr ^ (s.lfsr >> 3)) & 1;
        s.lfsr = (s.lfsr >> 1) | (in << kLfsrTop);
    }
    return s.lfsr & 1;
}

std::uint8_t Ay38912::envelopeLevelAt(std::uint64_t step) const {
    const State& s = state_;
    const std::uint8_t shape = s.regs[EnvelopeShape];
    const std::uint64_t e = s.envelope.eventsAt(step * kClocksPerToneStep / kClocksPerSlowStep, envelopePeriod());
    const std::uint64_t cycle = e / kEnvelopeSteps;
    const auto pos = static_cast<std::uint8_t>(e % kEnvelopeSteps);
    const bool attack = shape & ShapeAttack;
    const auto ramp = [pos](bool up) { return up ? pos : static_cast<std::uint8_t>(15 - pos); };
    if (cycle == 0) return ramp(attack);
    // After the first cycle: shapes 0-7 fall silent; with hold the envelope stays at the
    // end of the first cycle (inverted by alternate); otherwise it repeats, reversing
    // direction each cycle with alternate.
    if (!(shape & ShapeContinue)) return 0;
    const bool alternate = shape & ShapeAlternate;
    if (shape & ShapeHold) return (attack != alternate) ? 15 : 0;
    return ramp(attack != (alternate && (cycle & 1)));
}

std::uint64_t Ay38912::steadyUntil(std::uint64_t step) const {
    const State& s = state_;
    const std::uint8_t mixer = s.regs[Mixer];
    std::uint64_t until = kSteadyForEver;
    for (int c = 0; c < 3; ++c) {
        const std::uint8_t amp = s.regs[AmplitudeA + c];
        const bool envelope = (amp & AmplitudeEnvelope) != 0;
        if (!envelope && (amp & AmplitudeLevel) == 0) continue;  // silent whatever it plays
        const bool toneOff = mixer & (MixerToneOffA << c);
        const bool noiseOff = mixer & (MixerNoiseOffA << c);
        if (envelope || !noiseOff) return step + 1;
        if (!toneOff) until = std::min(until, s.tone[c].nextEventAfter(step, tonePeriod(c)));
    }
    return until;
}

double Ay38912::outputAt(std::uint64_t step) {
    const State& s = state_;
    const std::uint64_t slowStep = step * kClocksPerToneStep / kClocksPerSlowStep;
    const bool noise = noiseBitAt(slowStep);
    const std::uint8_t mixer = s.regs[Mixer];
    double sum = 0.0;
    for (int c = 0; c < 3; ++c) {
        const bool toneOff = mixer & (MixerToneOffA << c);
        const bool noiseOff = mixer & (MixerNoiseOffA << c);
        const bool tone = s.tone[c].eventsAt(step, tonePeriod(c)) & 1;
        // A channel sounds its amplitude while every source switched on is high; with both
        // switched off it holds its amplitude steadily.
        if (!((toneOff || tone) && (noiseOff || noise))) continue;
        const std::uint8_t amp = s.regs[AmplitudeA + c];
        const std::uint8_t level = (amp & AmplitudeEnvelope) ? envelopeLevelAt(step) : (amp & AmplitudeLevel);
        sum += kLevel[level];
    }
    return sum;
}

}  // namespace quastron::console

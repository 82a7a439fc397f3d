#include "console/SoundOutput.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace quastron::console {

namespace {

constexpr std::uint8_t kMuxOff = 0x01;      // PB0 high: multiplexer disabled
constexpr std::uint8_t kMuxSelect = 0x06;   // PB1-2
constexpr std::uint8_t kMuxAudio = 0x06;    // select 3: the audio amplifier
constexpr double kChannels = 3.0;
constexpr double kDacFullScale = 128.0;
constexpr double kInt16Max = 32767.0;

}  // namespace

SoundOutput::SoundOutput(Ay38912& chip) : SoundOutput(chip, Settings{}) {}

SoundOutput::SoundOutput(Ay38912& chip, const Settings& settings) : chip_(chip) {
    chip_.setObserver(this);
    configure(settings);
}

SoundOutput::~SoundOutput() { chip_.setObserver(nullptr); }

void SoundOutput::configure(const Settings& settings) {
    settings_ = settings;
    if (settings_.sampleRate == 0) settings_.sampleRate = Settings{}.sampleRate;
    const std::uint64_t g = std::gcd<std::uint64_t, std::uint64_t>(kTicksPerSecond, settings_.sampleRate);
    tickNum_ = kTicksPerSecond / g;
    tickDen_ = settings_.sampleRate / g;
    ring_.assign(std::max<std::size_t>(settings_.capacity, 1), 0);
    powerUp(state_.renderedTo);
}

void SoundOutput::powerUp(Tick at) {
    state_ = State{};
    state_.renderedTo = at;
    // Samples are counted from tick 0, so the first one may start before `at`.
    state_.sampleIndex = (at / tickNum_) * tickDen_ + (at % tickNum_) * tickDen_ / tickNum_;
    state_.accumulated = 0.0;
    head_ = count_ = 0;
    sampleFrom_ = sampleStart(state_.sampleIndex);
    sampleTo_ = sampleStart(state_.sampleIndex + 1);
    levelKnown_ = false;
    steadyTo_ = 0;
}

Tick SoundOutput::sampleStart(std::uint64_t k) const {
    // k * kTicksPerSecond / sampleRate, split so that it cannot overflow.
    return (k / tickDen_) * tickNum_ + (k % tickDen_) * tickNum_ / tickDen_;
}

inline double SoundOutput::levelAt(std::uint64_t chipStep) {
    if (chipStep < state_.cachedStep || chipStep >= state_.cachedUntil) {
        state_.cachedChip = chip_.outputAt(chipStep);
        state_.cachedStep = chipStep;
        state_.cachedUntil = settings_.keepSteadyOutput ? chip_.steadyUntil(chipStep) : chipStep + 1;
        levelKnown_ = false;
    }
    if (!levelKnown_) {
        level_ = settings_.chipGain * state_.cachedChip / kChannels + settings_.dacGain * state_.dac / kDacFullScale;
        levelKnown_ = true;
    }
    return level_;
}

inline void SoundOutput::emit(double mean) {
    const double scaled = std::clamp(std::round(mean * kInt16Max), -kInt16Max - 1, kInt16Max);
    push(static_cast<std::int16_t>(scaled));
}

inline void SoundOutput::push(std::int16_t sample) {
    const std::size_t size = ring_.size();
    if (count_ == size) {
        head_ = head_ + 1 == size ? 0 : head_ + 1;
        --count_;
        ++state_.dropped;
    }
    const std::size_t at = head_ + count_;  // both below size
    ring_[at >= size ? at - size : at] = sample;
    ++count_;
}

void SoundOutput::renderSteps(Tick at) {
    constexpr Tick kStep = Ay38912::kTicksPerToneStep;
    constexpr Tick kLastStep = std::numeric_limits<Tick>::max() / kStep;
    State& s = state_;
    if (at <= s.renderedTo) return;
    if (settings_.keepSteadyOutput && levelKnown_ && level_ == 0.0) {
        // Silence from here to `at`: the rest of the sample under way, then zeros, without a
        // full pass each (the same products the passes below would add).
        const std::uint64_t step = s.renderedTo / kStep;
        const Tick silenceEnd = s.cachedUntil > kLastStep ? std::numeric_limits<Tick>::max() : s.cachedUntil * kStep;
        if (step >= s.cachedStep && step < s.cachedUntil && at <= silenceEnd) {
            const double level = level_;
            double accumulated = s.accumulated;
            Tick from = s.renderedTo;
            while (sampleTo_ <= at) {
                accumulated += level * static_cast<double>(sampleTo_ - from);
                from = sampleTo_;
                if (accumulated == 0.0) push(0);  // what emit makes of a mean of zero
                else emit(accumulated / static_cast<double>(sampleTo_ - sampleFrom_));
                accumulated = 0.0;
                ++s.sampleIndex;
                sampleFrom_ = sampleTo_;
                sampleTo_ = sampleStart(s.sampleIndex + 1);
            }
            if (from < at) {
                accumulated += level * static_cast<double>(at - from);
                from = at;
            }
            s.accumulated = accumulated;
            s.renderedTo = from;
            steadyTo_ = std::min(silenceEnd, sampleTo_);
            steadyLevel_ = level_;
            return;
        }
    }
    while (s.renderedTo < at) {
        if (settings_.keepSteadyOutput && levelKnown_ && level_ == 0.0 && s.renderedTo == sampleFrom_ &&
            s.accumulated == 0.0 && sampleTo_ <= at && s.cachedUntil > sampleTo_ / kStep) {
            // A whole sample in silence: its mean is exactly 0.
            s.renderedTo = sampleTo_;
            push(0);
            ++s.sampleIndex;
            sampleFrom_ = sampleTo_;
            sampleTo_ = sampleStart(s.sampleIndex + 1);
            steadyTo_ = 0;
            continue;
        }
        std::uint64_t whole = s.renderedTo / kStep;
        if (settings_.keepSteadyOutput && levelKnown_ && level_ != 0.0 && whole >= s.cachedStep &&
            whole < s.cachedUntil) {
            // The chip keeps its output through the steps cached: piece after piece at the same
            // level, each to the next 8-clock step, the end of the sample or `at`, whichever
            // comes first (the pieces and products of the passes below).
            const double level = level_;
            const std::uint64_t until = s.cachedUntil;
            double accumulated = s.accumulated;
            Tick from = s.renderedTo;
            Tick steady = 0;
            while (from < at && whole < until) {
                const Tick levelEnd = (whole + 1) * kStep;
                const Tick to = std::min(std::min(at, levelEnd), sampleTo_);
                accumulated += level * static_cast<double>(to - from);
                from = to;
                steady = std::min(levelEnd, sampleTo_);
                if (to == sampleTo_) {
                    emit(accumulated / static_cast<double>(sampleTo_ - sampleFrom_));
                    accumulated = 0.0;
                    ++s.sampleIndex;
                    sampleFrom_ = sampleTo_;
                    sampleTo_ = sampleStart(s.sampleIndex + 1);
                }
                if (to == levelEnd) ++whole;
            }
            s.accumulated = accumulated;
            s.renderedTo = from;
            steadyTo_ = steady;
            steadyLevel_ = level;
            continue;
        }
        const Tick from = s.renderedTo;
        const std::uint64_t step = from / kStep;
        const double level = levelAt(step);
        // The level holds to the next 8-clock step; silence adds exactly nothing, however
        // long, so through silence it goes straight to the end of it.
        const bool silentOn = level == 0.0 && s.cachedUntil > step + 1;
        const Tick levelEnd = !silentOn ? (step + 1) * kStep
                              : s.cachedUntil > kLastStep ? std::numeric_limits<Tick>::max()
                                                          : s.cachedUntil * kStep;
        const Tick sampleEnd = sampleTo_;
        const Tick to = std::min({at, levelEnd, sampleEnd});
        s.accumulated += level * static_cast<double>(to - from);
        s.renderedTo = to;
        // Up to where a later pass from here would still take this level in this sample.
        steadyTo_ = settings_.keepSteadyOutput ? std::min(levelEnd, sampleEnd) : 0;
        steadyLevel_ = level;
        if (to == sampleEnd) {
            const Tick length = sampleEnd - sampleFrom_;
            emit(s.accumulated / static_cast<double>(length));
            s.accumulated = 0.0;
            ++s.sampleIndex;
            sampleFrom_ = sampleTo_;
            sampleTo_ = sampleStart(s.sampleIndex + 1);
        }
    }
}

void SoundOutput::soundChanging(Tick at) {
    renderTo(at);
    state_.cachedStep = UINT64_MAX;  // the chip's output from here on is new
    state_.cachedUntil = 0;
    levelKnown_ = false;
    steadyTo_ = 0;
}

void SoundOutput::pinsChanged(const ViaPins& pins, Tick at) {
    renderTo(at);
    const bool muxOn = !(pins.portB & kMuxOff);
    if (muxOn && (pins.portB & kMuxSelect) == kMuxAudio) {
        const auto dac = static_cast<std::int8_t>(pins.portA);
        if (dac != state_.dac) {  // a new level from here on
            levelKnown_ = false;
            steadyTo_ = 0;
        }
        state_.dac = dac;
    }
}

std::size_t SoundOutput::drain(std::int16_t* out, std::size_t max) {
    const std::size_t n = std::min(max, count_);
    for (std::size_t i = 0; i < n; ++i) out[i] = ring_[(head_ + i) % ring_.size()];
    head_ = (head_ + n) % ring_.size();
    count_ -= n;
    return n;
}

std::vector<std::int16_t> SoundOutput::drainAll() {
    std::vector<std::int16_t> out(count_);
    drain(out.data(), out.size());
    return out;
}

}  // namespace quastron::console

// The console's sound as audio samples: the sound chip's three channels, and the DAC
// where the multiplexer routes it to the audio amplifier (PB0 low, PB1-2 select 3), mixed
// and rendered in console time.
//
// Each sample is the mean of the output over its own stretch of console time (a box
// filter), computed exactly from the pieces on which the output is constant: the sound
// chip changes only on its 8-clock steps, the DAC path at the ticks of pin changes. The
// audio line keeps the DAC's last value while the multiplexer looks elsewhere (the
// amplifier's coupling capacitor holds it).
//
// Samples collect in a buffer that a front end drains; when nobody drains, the oldest
// are dropped beyond the buffer's capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/Ay38912.h"
#include "console/Time.h"
#include "console/ViaPins.h"

namespace quastron::console {

class SoundOutput : public PinListener, private Ay38912::Observer {
public:
    static constexpr Tick kTicksPerSecond = 3'000'000'000;

    struct Settings {
        std::uint32_t sampleRate = 44100;         // samples per second, mono
        std::size_t capacity = 44100 * 4;         // samples kept undrained: 4 s at 44.1 kHz
        // Full scale of the mix: the sound chip's three channels at amplitude 15 make
        // chipGain, the DAC at +127 about dacGain; the sum stays within int16.
        double chipGain = 0.5;
        double dacGain = 0.5;
        // The sound chip's output is kept while nothing audible in it changes, and silence is
        // passed over in one step; off, the output is worked out at every 8-clock step (the
        // reference the shortcut must match, sample for sample).
        bool keepSteadyOutput = true;
        bool operator==(const Settings&) const = default;
    };

    struct State {
        Tick renderedTo = 0;          // the output is known up to here
        std::uint64_t sampleIndex = 0;  // the sample being accumulated
        double accumulated = 0.0;     // its integral so far (value x ticks)
        std::int8_t dac = 0;          // the DAC on the audio line
        // The chip's output, the same from step cachedStep up to (not including) cachedUntil.
        std::uint64_t cachedStep = UINT64_MAX;
        std::uint64_t cachedUntil = 0;
        double cachedChip = 0.0;
        std::uint64_t dropped = 0;    // samples lost to a full buffer
        bool operator==(const State&) const = default;
    };

    explicit SoundOutput(Ay38912& chip);
    SoundOutput(Ay38912& chip, const Settings& settings);
    ~SoundOutput() override;
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    void configure(const Settings& settings);
    const Settings& settings() const { return settings_; }
    // Silence from tick `at` on, the buffer emptied.
    void powerUp(Tick at);

    // PinListener: the DAC path; every change renders up to its tick first.
    void pinsChanged(const ViaPins& pins, Tick at) override;
    void advanceTo(Tick at) override { renderTo(at); }
    void renderTo(Tick at) {
        // Most pin changes fall inside the stretch the last pass ended in: the same level,
        // the same sample, so the pass would be this one product.
        if (at < steadyTo_ && at > state_.renderedTo) {
            state_.accumulated += steadyLevel_ * static_cast<double>(at - state_.renderedTo);
            state_.renderedTo = at;
            return;
        }
        renderSteps(at);
    }

    // The tick at which sample k begins.
    Tick sampleStart(std::uint64_t k) const;
    std::size_t available() const { return count_; }
    // Moves up to `max` of the oldest samples to `out`; returns how many.
    std::size_t drain(std::int16_t* out, std::size_t max);
    std::vector<std::int16_t> drainAll();
    const State& state() const { return state_; }

private:
    void soundChanging(Tick at) override;
    void renderSteps(Tick at);
    double levelAt(std::uint64_t chipStep);
    void emit(double mean);
    void push(std::int16_t sample);

    Ay38912& chip_;
    Settings settings_;
    State state_{};
    std::vector<std::int16_t> ring_;
    std::uint64_t tickNum_ = 1;  // ticks per sample as the fraction tickNum_ / tickDen_
    std::uint64_t tickDen_ = 1;
    std::size_t head_ = 0;  // the oldest sample
    std::size_t count_ = 0;
    // Where the sample being accumulated starts and ends (sampleStart of sampleIndex and the
    // next), and the level of the chip's cached output with the DAC, while they hold.
    Tick sampleFrom_ = 0;
    Tick sampleTo_ = 0;
    bool levelKnown_ = false;
    double level_ = 0.0;
    // With keepSteadyOutput: the level of the last pass of renderSteps and where that pass's
    // stretch ends (the next 8-clock step, the end of silence or the end of the sample,
    // whichever comes first); 0 once a register write or the DAC changes the level.
    Tick steadyTo_ = 0;
    double steadyLevel_ = 0.0;
};

}  // namespace quastron::console

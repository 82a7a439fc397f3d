// How fast the emulated console renders its sound: one second of console time, busy
// (three tones, noise and an envelope) and silent, as rendered seconds per host second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "console/Ay38912.h"
#include "console/SoundOutput.h"
#include "console/Time.h"

namespace {

using quastron::console::Ay38912;
using quastron::console::SoundOutput;
using quastron::console::Tick;
using quastron::console::ticksOfCycles;

constexpr std::uint64_t kCyclesPerSecond = 1'500'000;

void renderSeconds(benchmark::State& state, bool busy) {
    Ay38912 ay;
    SoundOutput sound(ay);
    // Power-up comes before the register writes, since it resets the chip's whole state and would
    // wipe them.
    ay.powerUp(0);
    sound.powerUp(0);
    if (busy) {
        // In register order: tone periods 0x07D, 0x140 and 0x0F0, noise period 6, then mixer 0x30,
        // which leaves noise on channel A only. Amplitude 0x10 puts B under the envelope, so
        // steadyUntil can never look further than one step ahead.
        const std::uint8_t regs[14] = {0x7D, 0, 0x40, 1, 0xF0, 0, 6, 0x30, 15, 0x10, 12, 0x20, 0x03, 10};
        for (std::uint8_t r = 0; r < 14; ++r) ay.writeRegister(r, regs[r], 0);
    }
    // Runs on across iterations, so each pass renders the next second rather than the same one
    // again.
    Tick at = 0;
    std::uint64_t samples = 0;
    for (auto _ : state) {
        at += ticksOfCycles(kCyclesPerSecond);
        sound.renderTo(at);
        samples += sound.drainAll().size();
    }
    // One iteration is one console second, so 200 iterations in half a host second read as 400.
    state.counters["console_s_per_host_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["samples_per_host_s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}

void BM_RenderBusySecond(benchmark::State& state) { renderSeconds(state, true); }
void BM_RenderSilentSecond(benchmark::State& state) { renderSeconds(state, false); }

}  // namespace

BENCHMARK(BM_RenderBusySecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSilentSecond)->Unit(benchmark::kMillisecond);

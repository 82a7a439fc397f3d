// What the beam and the pictures cost the host: pin changes turned into segments, a refresh
// rendered for a snapshot, and a terminal's work per picture (the window's: window_bench).
#include <benchmark/benchmark.h>

#include <cmath>

#include "console/Beam.h"
#include "console/Tube.h"
#include "console/TubeImage.h"
#include "BusyFrame.h"
#ifdef QUASTRON_BENCH_PLAY
#include "play/Braille.h"
#endif

namespace {

using namespace quastron::console;

// Pin changes of a lit line as the display routines make them: Y through the multiplexer,
// X on the DAC, ramp, beam on and off, zero.
void BM_BeamLitLines(benchmark::State& state) {
    Tube tube;
    Beam beam(tube);
    ViaPins pins;
    pins.cb2 = false;
    Tick t = 0;
    auto change = [&](Tick dt) {
        t += dt;
        beam.pinsChanged(pins, t);
    };
    pins.portB = 0x84;
    pins.portA = 100;
    change(kTicksPerCycle);
    std::uint64_t lines = 0;
    for (auto _ : state) {
        pins.portB = 0x80;
        pins.portA = static_cast<std::uint8_t>(lines * 7);
        change(2 * kTicksPerCycle);
        pins.portB = 0x81;
        pins.portA = static_cast<std::uint8_t>(lines * 13);
        change(8 * kTicksPerCycle);
        pins.cb2 = true;
        pins.portB = 0x01;
        pins.ca2 = true;
        change(2 * kTicksPerCycle);
        pins.portB = 0x81;
        change(60 * kTicksPerCycle);
        pins.cb2 = false;
        change(8 * kTicksPerCycle);
        pins.ca2 = false;
        change(20 * kTicksPerCycle);
        if (++lines % 1000 == 0) {
            beam.refreshStarted(t);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(lines));
    state.SetLabel("items = lit lines");
}
BENCHMARK(BM_BeamLitLines);

void BM_SnapshotRender(benchmark::State& state) {
    const Refresh r = busyFrame();
    const Frame frame = frameFor(r, Framing::Drawn);
    TubeImage image(600, 745);
    for (auto _ : state) {
        image.clear();
        image.draw(r, frame);
        benchmark::DoNotOptimize(image.levels().data());
    }
    state.SetLabel("300-line refresh, 600 x 745");
}
BENCHMARK(BM_SnapshotRender)->Unit(benchmark::kMillisecond);

#ifdef QUASTRON_BENCH_PLAY
void BM_TerminalPicture(benchmark::State& state) {
    const Refresh r = busyFrame();
    for (auto _ : state) {
        benchmark::DoNotOptimize(quastron::play::braillePicture(r, 160, 50));
    }
    state.SetLabel("300 lines in 160 x 50 Braille cells");
}
BENCHMARK(BM_TerminalPicture)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

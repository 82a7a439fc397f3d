// What the beam and the pictures cost the host: pin changes turned into segments, a refresh
// rendered for a snapshot, and a window's and a terminal's work per displayed frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "console/Beam.h"
#include "console/Tube.h"
#include "console/TubeImage.h"
#ifdef QUASTRON_BENCH_PLAY
#include "play/Braille.h"
#include "play/TubeShading.h"
#endif

namespace {

using namespace quastron::console;

// A busy game frame's worth of segments: 300 lines of 1 000 to 8 000 units at 100 units a
// cycle across the svgalib screen, with a dwell dot at each end.
Refresh busyFrame() {
    Refresh r;
    for (int i = 0; i < 300; ++i) {
        const double a = i * 0.7;
        const double x = std::fmod(i * 2111.0, 60000.0) - 30000.0;
        const double y = std::fmod(i * 1733.0, 44000.0) - 22000.0;
        const double len = 1000.0 + (i % 8) * 1000.0;
        const double x1 = x + len * std::cos(a), y1 = y + len * std::sin(a);
        r.segments.push_back(Segment{x, y, x1, y1, 100, len / 100.0, 0});
        r.segments.push_back(Segment{x1, y1, x1, y1, 100, 8.0, 0});
    }
    return r;
}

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
void BM_WindowFrame(benchmark::State& state) {
    const Refresh r = busyFrame();
    const int w = static_cast<int>(state.range(0));
    const int h = w * 41 / 33;
    quastron::play::TubeShading shading(w, h, 35.0, 0.6);
    std::vector<std::uint32_t> pixels;
    const Frame frame = frameFor(r, Framing::Drawn);
    for (auto _ : state) {
        shading.elapse(16.7);
        shading.add(r, frame);
        shading.shade(pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel("fade, 300 lines, glow, colour: one displayed frame");
}
BENCHMARK(BM_WindowFrame)->Arg(600)->Arg(1000)->Unit(benchmark::kMillisecond);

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

// What one svgalib drawing call costs: console time (as long as the same bus traffic takes
// on a Pi) and host time, for a visible line and for one in colour 0.
//
// Counters per benchmark:
//   console_ns   console time of one call, in ns (the refresh check's IFR read)
//   gpio/call    GPIO register accesses of one call
// Every kLinesPerFrame visible calls, outside the timing, the queue is built into a display
// list (which empties it) and a frame end starts a fresh refresh period, so that no replay
// falls inside the measurement.
#include <benchmark/benchmark.h>

#include "console/Console.h"
#include "vecsvga.h"
#include "vectrexInterface.h"
#include "vga.h"

namespace {

using quastron::console::Console;
using quastron::console::kTicksPerNs;
using quastron::console::Tick;

constexpr int kLinesPerFrame = 100;  // their IFR reads take well under one refresh period

void measure(benchmark::State& state, int colour) {
    Console& console = Console::instance();
    console.configure({});
    svgalib_initialised = 0;
    vga_init();
    vga_setmode(G640x480x256);
    vga_setcolor(colour);
    v_WaitRecal();

    Tick callTime = 0;
    std::size_t accesses = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        console.traceGpio(true);
        const Tick t0 = console.now();
        vga_drawline(static_cast<int>(n % 640), 10, 630, static_cast<int>(n % 480));
        callTime += console.now() - t0;
        accesses += console.gpioTrace().size();
        if (++n % kLinesPerFrame == 0 && colour != 0) {
            state.PauseTiming();
            handlePipeline();
            v_WaitRecal();  // a fresh refresh period: the next calls find timer 2 running
            state.ResumeTiming();
        }
    }
    console.traceGpio(false);
    state.counters["console_ns"] = static_cast<double>(callTime) / kTicksPerNs / static_cast<double>(n);
    state.counters["gpio/call"] = static_cast<double>(accesses) / static_cast<double>(n);
}

void BM_VisibleLine(benchmark::State& state) { measure(state, 3); }
BENCHMARK(BM_VisibleLine)->Iterations(10000);

void BM_LineInColourZero(benchmark::State& state) { measure(state, 0); }
BENCHMARK(BM_LineInColourZero);

}  // namespace

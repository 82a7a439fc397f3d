// One game frame (keys, status line, every list moved, tested and drawn) on a busy field: the
// level wave plus a field topped up with extra asteroids, the fire key held.
#include <benchmark/benchmark.h>

#include "display_double.h"
#include "game/quastron.h"
#include "vgakeyboard.h"

namespace {

void StartBusyGame(int extra_roids) {
    InitQuastron();
    dwSeed = 1;
    bRestart = 0;
    display_double::Reset();
    display_double::state.recording = false;
    RestartQuastron();
    for (int i = 0; i < extra_roids; ++i)
        CreateRoid(WorldPt{arand(16384) - 8192, arand(16384) - 8192}, WorldPt{0, 0}, 7, 1,
                   arand(256), 40, 0);
    display_double::state.keys[SCANCODE_SPACE] = 1;
}

void BM_Frame(benchmark::State &state) {
    StartBusyGame(static_cast<int>(state.range(0)));
    long frames = 0;
    for (auto _ : state) {
        RunFrame();
        if (++frames % 2000 == 0) {  // keep the field busy: a fresh game now and then
            state.PauseTiming();
            StartBusyGame(static_cast<int>(state.range(0)));
            state.ResumeTiming();
        }
    }
    state.counters["lines/frame"] =
        benchmark::Counter(static_cast<double>(display_double::state.lines) /
                           static_cast<double>(frames % 2000 == 0 ? 2000 : frames % 2000));
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(30);

}  // namespace

// handlePipeline's cost: building a display list from a full queue, per queued line.
#include <benchmark/benchmark.h>

#include "Scenes.h"
#include "vectrexInterface.h"

namespace {

void queue(const std::vector<enginebench::Request>& scene) {
    for (const auto& r : scene) v_directDraw32(r.x0, r.y0, r.x1, r.y1, r.brightness);
}

void build(benchmark::State& state, const std::vector<enginebench::Request>& scene) {
    int queued = 0;
    for (auto _ : state) {
        // Refilling the queue stays off the clock. It has to happen on each pass, because
        // handlePipeline empties the queue as it builds the list.
        state.PauseTiming();
        queue(scene);
        // Read before handlePipeline, which would leave nothing to count.
        queued = pipelineCounter;
        state.ResumeTiming();
        handlePipeline();
        benchmark::ClobberMemory();
    }
    state.counters["queued"] = queued;
    // kIsRate divides the line total by the elapsed time and kInvert turns that into seconds per
    // line: 300 lines over 1000 passes in 6 ms give 20e-9, printed as 20n.
    state.counters["ns_per_line"] =
        benchmark::Counter(static_cast<double>(queued) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Unlike build, this times the queueing too, and its loop carries no PauseTiming overhead.
void queueAndBuild(benchmark::State& state, const std::vector<enginebench::Request>& scene) {
    int queued = 0;
    for (auto _ : state) {
        queue(scene);
        queued = pipelineCounter;
        handlePipeline();
        benchmark::ClobberMemory();
    }
    state.counters["queued"] = queued;
    state.counters["ns_per_line"] =
        benchmark::Counter(static_cast<double>(queued) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Built once during static initialisation, so generating the scenes is never timed.
const auto kPolyline = enginebench::polyline3000();
const auto kScattered = enginebench::scattered3000();
const auto kBusy = enginebench::busyFrame();

BENCHMARK_CAPTURE(build, polyline3000, kPolyline);
BENCHMARK_CAPTURE(build, scattered3000, kScattered);
BENCHMARK_CAPTURE(build, busyFrame300, kBusy);
BENCHMARK_CAPTURE(queueAndBuild, polyline3000, kPolyline);
BENCHMARK_CAPTURE(queueAndBuild, busyFrame300, kBusy);

}  // namespace

// The replay's cost per frame for the reference scenes, on the scripted VIA: VIA cycles,
// bus accesses, and the ratio of the replay's time to the sum of its ramp lengths (the
// time the beam must travel anyway: the physical floor). Prints one block per scene.
#include <cstdio>

#include "ScriptedVia.h"
#include "Scenes.h"
#include "vectrexInterface.h"

namespace {

using enginetest::scriptedVia;

void figures(const char* name, const std::vector<enginebench::Request>& scene) {
    for (const auto& r : scene) v_directDraw32(r.x0, r.y0, r.x1, r.y1, r.brightness);
    const int queued = pipelineCounter;
    handlePipeline();
    const PipelineDisplayItem* list = _P[1 - pipelineAlt];
    long ramps = 0, vectors = 0, elements = 0;
    for (int i = 0; i < PIPELINE_DISPLAY_ITEMS && list[i].type != PL_END; ++i) {
        ++elements;
        if (list[i].type == PL_MOVE || list[i].type == PL_DRAW) ramps += list[i].scale;
        if (list[i].type == PL_MOVE || list[i].type == PL_DRAW || list[i].type == PL_DOT) ++vectors;
        if (list[i].type == PL_DOT) ramps += list[i].scale;
    }
    auto& via = scriptedVia();
    via.log.clear();
    const double start = via.cycles();
    displayPipeline();
    const double cycles = via.cycles() - start;
    long reads = 0, writes = 0;
    for (const auto& a : via.log) (a.write ? writes : reads) += 1;
    std::printf("%s: %zu requested, %d queued, %ld display elements, %ld ramps (moves, lines, dots)\n", name,
                scene.size(), queued, elements, vectors);
    std::printf("  replay: %.0f VIA cycles (%.2f ms of a 20 ms refresh), %ld bus accesses (%ld writes, %ld reads)\n",
                cycles, cycles / 1500.0, reads + writes, writes, reads);
    std::printf("  ramp lengths: %ld cycles; replay / ramps = %.2f; console ROM routines (ramp + 64 per vector): %ld cycles\n",
                ramps, cycles / static_cast<double>(ramps), ramps + 64 * vectors);
}

}  // namespace

int main() {
    enginetest::scriptedVia().reset();
    std::printf("Scripted VIA: one bus access %.1f VIA cycles, spins at the Pi's loop speed\n",
                static_cast<double>(enginetest::scriptedVia().accessTicks) / enginetest::ScriptedVia::kTicksPerCycle);
    figures("busy frame", enginebench::busyFrame());
    figures("3000 scattered lines", enginebench::scattered3000());
    figures("3000 joined lines", enginebench::polyline3000());
    return 0;
}

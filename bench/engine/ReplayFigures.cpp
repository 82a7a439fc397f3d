// The replay's cost per frame for the reference scenes on the emulated console (virtual
// time, the console's documented costs of the Pi's register accesses): VIA cycles, VIA bus
// accesses, GPIO register accesses, and the ratio of the replay's time to the sum of its
// ramp lengths (the time the beam must travel anyway: the physical floor). Prints one block
// per scene.
#include <cstdio>

#include "Scenes.h"
#include "console/Console.h"
#include "vectrexInterface.h"
#include "viabus/viabus.h"

namespace {

using quastron::console::Console;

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
    Console& console = Console::instance();
    console.traceVia(true);
    console.traceGpio(true);
    const auto start = console.now();
    displayPipeline();
    const double cycles = static_cast<double>(console.now() - start) / quastron::console::kTicksPerCycle;
    long reads = 0, writes = 0;
    for (const auto& a : console.viaTrace()) (a.write ? writes : reads) += 1;
    const auto gpio = static_cast<long>(console.gpioTrace().size());
    console.traceVia(false);
    console.traceGpio(false);
    std::printf("%s: %zu requested, %d queued, %ld display elements, %ld ramps (moves, lines, dots)\n", name,
                scene.size(), queued, elements, vectors);
    std::printf("  replay: %.0f VIA cycles (%.2f ms of a 20 ms refresh), %ld VIA accesses (%ld writes, %ld reads),"
                " %ld GPIO accesses\n",
                cycles, cycles / 1500.0, reads + writes, writes, reads, gpio);
    std::printf("  ramp lengths: %ld cycles; replay / ramps = %.2f; console ROM routines (ramp + 64 per vector): %ld cycles\n",
                ramps, cycles / static_cast<double>(ramps), ramps + 64 * vectors);
}

}  // namespace

int main() {
    Console::instance().configure({});
    if (vectrexinit(1) != 1) return 1;
    vectrexwrite(0xD00B, 0x80);  // as the library's start-up: timer 1 drives RAMP, shift register off
    const auto t0 = Console::instance().now();
    vectrexwrite(0xD000, 0x81);
    const auto t1 = Console::instance().now();
    (void)vectrexread(0xD00D);
    std::printf("Emulated console, virtual time: one VIA write %.2f VIA cycles, one read %.2f\n",
                static_cast<double>(t1 - t0) / quastron::console::kTicksPerCycle,
                static_cast<double>(Console::instance().now() - t1) / quastron::console::kTicksPerCycle);
    figures("busy frame", enginebench::busyFrame());
    // The sizes of the shipped settings, which fit the svgalib screen onto the face.
    sizeX = 0.5f;
    sizeY = 0.375f;
    figures("busy frame at the fitted sizes (0.5, 0.375)", enginebench::busyFrame());
    sizeX = sizeY = 1.0f;
    figures("3000 scattered lines", enginebench::scattered3000());
    figures("3000 joined lines", enginebench::polyline3000());
    return 0;
}

// What the emulated console costs the host per second of console time, in virtual time:
//   game     the whole game (the reference run: fixed seed, controller script, no digests)
//   replay   the busy 300-request frame's display list replayed again and again
//   gpio     GPIO register reads (GPLEV0), each charging the Pi's 75 ns
//   via      VIA bus cycles over the handshake (a write and an IFR poll in turn)
// `console_figures [WORKLOAD [SECONDS]]`; without arguments every workload in turn. Each line
// gives console seconds, host seconds, their ratio (times faster than real time) and host
// time per unit. Under callgrind (instructions.sh) each workload's function is what counts.
#include <bcm2835.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ReferenceRun.h"
#include "Scenes.h"
#include "console/Console.h"
#include "vectrexInterface.h"
#include "viabus/viabus.h"

namespace {

using quastron::console::Console;
using quastron::console::Tick;
using Clock = std::chrono::steady_clock;

constexpr double kTicksPerSecond = 3e9;

void report(const char* name, Tick consoleTicks, Clock::duration host, double units, const char* unit) {
    const double console = static_cast<double>(consoleTicks) / kTicksPerSecond;
    const double seconds = std::chrono::duration<double>(host).count();
    std::printf("%-7s %8.3f s console %8.3f s host %7.1fx real time %12.1f ns host per %s, %.0f of them\n", name,
                console, seconds, console / seconds, seconds * 1e9 / units, unit, units);
    std::fflush(stdout);
}

void openBus() {
    Console::instance().configure({});
    if (vectrexinit(1) != 1) std::exit(1);
    vectrexwrite(0xD00B, 0x80);  // as the library's start-up: timer 1 drives RAMP, shift register off
}

__attribute__((noinline)) void measureGame(double seconds) {
    const auto t0 = Clock::now();
    const auto run = quastron::reference::runReferenceGame({.seconds = seconds, .snapshotEvery = 0, .digest = false});
    const auto host = Clock::now() - t0;
    report("game", Console::instance().now(), host, static_cast<double>(run.refreshes), "refresh");
}

__attribute__((noinline)) void replayLoop(const std::vector<enginebench::Request>& scene, int times, Tick& ticks,
                                          Clock::duration& host) {
    for (int k = 0; k < times; ++k) {
        for (const auto& r : scene) v_directDraw32(r.x0, r.y0, r.x1, r.y1, r.brightness);
        handlePipeline();
        const Tick start = Console::instance().now();
        const auto t0 = Clock::now();
        displayPipeline();
        host += Clock::now() - t0;
        ticks += Console::instance().now() - start;
    }
}

__attribute__((noinline)) void measureReplay(double seconds) {
    openBus();
    const auto scene = enginebench::busyFrame();
    Tick ticks = 0;
    Clock::duration host{};
    // One replay of the busy frame takes about 21 ms of console time.
    const int times = static_cast<int>(seconds * 47) + 1;
    replayLoop(scene, times, ticks, host);
    report("replay", ticks, host, times, "replay");
}

__attribute__((noinline)) void measureGpio(double seconds) {
    openBus();
    Console& c = Console::instance();
    const auto n = static_cast<long>(seconds * 1e9 / 75);  // 75 ns a read
    volatile uint32_t* lev = bcm2835_gpio + BCM2835_GPLEV0 / 4;
    const Tick start = c.now();
    const auto t0 = Clock::now();
    std::uint32_t sink = 0;
    for (long i = 0; i < n; ++i) sink += bcm2835_peri_read(lev);
    const auto host = Clock::now() - t0;
    if (sink == 1) std::printf(" ");
    report("gpio", c.now() - start, host, static_cast<double>(n), "access");
}

__attribute__((noinline)) void measureVia(double seconds) {
    openBus();
    Console& c = Console::instance();
    const auto n = static_cast<long>(seconds * 1e6 / 1.6);  // about 1.6 us a bus cycle
    const Tick start = c.now();
    const auto t0 = Clock::now();
    for (long i = 0; i < n; ++i) {
        if (i & 1)
            (void)vectrexread(0xD00D);
        else
            vectrexwrite(0xD001, static_cast<std::uint8_t>(i));
    }
    const auto host = Clock::now() - t0;
    report("via", c.now() - start, host, static_cast<double>(n), "access");
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    const double seconds = argc > 2 ? std::atof(argv[2]) : 0.0;
    auto wanted = [&](const char* name) { return only.empty() || only == name; };
    // The game opens the console for good: it comes last when everything runs.
    if (wanted("replay")) measureReplay(seconds > 0 ? seconds : 10.0);
    if (wanted("gpio")) measureGpio(seconds > 0 ? seconds : 1.0);
    if (wanted("via")) measureVia(seconds > 0 ? seconds : 2.0);
    if (wanted("game")) measureGame(seconds > 0 ? seconds : 30.0);
    if (!wanted("replay") && !wanted("gpio") && !wanted("via") && !wanted("game")) {
        std::fprintf(stderr, "usage: console_figures [game|replay|gpio|via [SECONDS]]\n");
        return 2;
    }
    return 0;
}

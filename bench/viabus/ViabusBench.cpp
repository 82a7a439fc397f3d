// The emulated bus in virtual time: VIA bus cycles per host second, and what one cycle
// costs on the GPIO block (register accesses, console time).
//
// Counters per benchmark:
//   cycles/s      VIA bus cycles per second of host time
//   gpio/cycle    GPIO register accesses the bus link makes for one cycle
//   console_ns    console time one cycle takes, in ns (a Pi would take about as long)
#include <benchmark/benchmark.h>

#include "console/Console.h"
#include "viabus/viabus.h"

namespace {

using quastron::console::Console;
using quastron::console::kTicksPerNs;

void openBus() {
    Console::instance().configure({});
    vectrexinit(1);
    vectrexwrite(0xD003, 0xFF);
    Console::instance().traceGpio(true);
}

template <typename Cycle>
void measure(benchmark::State& state, Cycle cycle) {
    openBus();
    Console& console = Console::instance();
    const auto t0 = console.now();
    std::size_t accesses = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        cycle(n);
        ++n;
        // Keep the trace from growing without end while still counting every access.
        accesses += console.gpioTrace().size();
        console.traceGpio(true);
    }
    state.counters["cycles/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
    state.counters["gpio/cycle"] = static_cast<double>(accesses) / static_cast<double>(n);
    state.counters["console_ns"] = static_cast<double>(console.now() - t0) / kTicksPerNs / static_cast<double>(n);
}

void BM_Write(benchmark::State& state) {
    measure(state, [](std::int64_t n) { vectrexwrite(0xD001, static_cast<std::uint8_t>(n)); });
}
BENCHMARK(BM_Write);

void BM_Read(benchmark::State& state) {
    measure(state, [](std::int64_t) { benchmark::DoNotOptimize(vectrexread(0xD00D)); });
}
BENCHMARK(BM_Read);

// A replay's typical pattern: a write, then an IFR poll.
void BM_WriteThenPoll(benchmark::State& state) {
    measure(state, [](std::int64_t n) {
        if (n & 1)
            benchmark::DoNotOptimize(vectrexread(0xD00D));
        else
            vectrexwrite(0xD001, static_cast<std::uint8_t>(n));
    });
}
BENCHMARK(BM_WriteThenPoll);

}  // namespace

// viabus-demo: opens the VIA bus on the emulated console and shows it at work.
//
//   viabus-demo [--virtual]
//
// Sets up the VIA as the program does, reads the set-up back, round-trips port A, then
// waits for fifty refresh periods of timer 2 (one second of console time) and prints what
// the bus did. In real time (the default) the second is a second of the host's clock;
// with --virtual the console runs in virtual time, as fast as the host allows.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "console/Console.h"
#include "viabus/viabus.h"

namespace {

using quastron::console::Console;

constexpr std::uint16_t kViaDDRB = 0xD002, kViaDDRA = 0xD003, kViaORA = 0xD001, kViaT2CL = 0xD008,
                        kViaT2CH = 0xD009, kViaACR = 0xD00B, kViaIER = 0xD00E;
constexpr std::uint8_t kT2Flag = 5;
constexpr int kRefreshes = 50;

}  // namespace

int main(int argc, char** argv) {
    Console::Settings settings;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--virtual") == 0) {
            settings.time = Console::Settings::TimeMode::Virtual;
        } else {
            std::printf("usage: %s [--virtual]\n", argv[0]);
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    if (argc == 1) settings.time = Console::Settings::TimeMode::RealTime;
    Console& console = Console::instance();
    console.configure(settings);
    console.traceVia(true);

    const int opened = vectrexinit(1);
    std::printf("\nvectrexinit(1) = %d\n", opened);
    if (opened != 1) return 1;
    std::printf("set-up read back: DDRB 0x%02X  DDRA 0x%02X  ACR 0x%02X\n", vectrexread(kViaDDRB),
                vectrexread(kViaDDRA), vectrexread(kViaACR));

    int roundTrips = 0;
    for (int value = 0; value < 256; ++value) {
        vectrexwrite(kViaORA, static_cast<std::uint8_t>(value));
        roundTrips += vectrexread(kViaORA) == value;
    }
    std::printf("port A round trips: %d of 256 values came back\n", roundTrips);

    // The refresh clock: timer 2 runs 30000 cycles; wait for it and re-arm it, as a frame
    // boundary does. Enable its interrupt so the IRQ line shows it.
    vectrexwrite(kViaIER, 0x80 | 0x20);
    const std::size_t before = console.viaTrace().size();
    const auto hostStart = std::chrono::steady_clock::now();
    const auto consoleStart = console.now();
    for (int i = 0; i < kRefreshes; ++i) {
        vectrexinterrupt(kT2Flag);
        vectrexwrite(kViaT2CL, 0x30);
        vectrexwrite(kViaT2CH, 0x75);
    }
    const double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - hostStart).count();
    const double consoleSeconds =
        static_cast<double>(console.now() - consoleStart) / (1e9 * quastron::console::kTicksPerNs);
    const std::size_t cycles = console.viaTrace().size() - before;
    std::printf("%d refresh periods: %.3f s of console time, %.3f s of host time, %zu VIA bus cycles\n",
                kRefreshes, consoleSeconds, host, cycles);
    std::printf("bus cycles completed by the board since power-up: %llu\n",
                static_cast<unsigned long long>(console.board().state().completed));
    std::printf("vectrexclose() = %d\n", vectrexclose());
    return roundTrips == 256 ? 0 : 1;
}

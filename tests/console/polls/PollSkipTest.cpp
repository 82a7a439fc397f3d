// Waits that poll the console, made through the bus library as the display engine makes them:
// with the console's fast paths the repeated passes of a polling wait go by at once, and the
// program comes out of the wait at the same tick, having made the same VIA accesses as far as
// the console can tell, as when it makes every pass.
#include <emuconsole.h>
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cstdint>

#include "console/Console.h"
#include "viabus/viabus.h"

namespace {

using quastron::console::Console;
using quastron::console::kTicksPerMicro;
using quastron::console::Tick;

constexpr std::uint16_t kT1CL = 0xD004, kT1CH = 0xD005, kT2CL = 0xD008, kT2CH = 0xD009, kDDRA = 0xD003,
                        kIFR = 0xD00D;
constexpr std::uint8_t kTimer2 = 0x20, kTimer1 = 0x40;

Console& console() { return Console::instance(); }

void start(bool fastPaths, Tick haltAt = 0) {
    Console::Settings settings;
    settings.fastPaths = fastPaths;
    settings.haltAt = haltAt;
    console().configure(settings);
    ASSERT_EQ(vectrexinit(1), 1);
}

struct Outcome {
    Tick end = 0;                 // the tick the wait ended at
    std::uint64_t viaAccesses = 0;
    std::uint64_t passes = 0;     // passes the program really made
    std::uint64_t boardCycles = 0;
    bool operator==(const Outcome& o) const {
        return end == o.end && viaAccesses == o.viaAccesses && boardCycles == o.boardCycles;
    }
};

// The refresh wait: IFR until timer 2 runs out, DDRA read between two looks.
Outcome refreshWait(bool fastPaths, bool told) {
    start(fastPaths);
    vectrexwrite(kT2CL, 0x30);
    vectrexwrite(kT2CH, 0x75);  // 30000 cycles, 20 ms
    Outcome out;
    if (told) emu_polling(1);
    while ((vectrexread(kIFR) & kTimer2) == 0) {
        ++out.passes;
        if (vectrexread(kDDRA) == 0) break;
    }
    if (told) emu_polling(0);
    out.end = console().now();
    out.viaAccesses = console().viaAccesses();
    out.boardCycles = console().board().state().completed;
    return out;
}

// The end of a ramp: IFR until timer 1 runs out.
Outcome rampWait(bool fastPaths, bool told, std::uint16_t cycles) {
    start(fastPaths);
    vectrexwrite(kT1CL, static_cast<std::uint8_t>(cycles & 0xFF));
    vectrexwrite(kT1CH, static_cast<std::uint8_t>(cycles >> 8));
    Outcome out;
    if (told) emu_polling(1);
    while ((vectrexread(kIFR) & kTimer1) == 0) ++out.passes;
    if (told) emu_polling(0);
    out.end = console().now();
    out.viaAccesses = console().viaAccesses();
    out.boardCycles = console().board().state().completed;
    return out;
}

TEST(PollSkip, TheRefreshWaitEndsAtTheSameTickWithItsPassesLetGoBy) {
    const Outcome every = refreshWait(false, true);
    const Outcome skipped = refreshWait(true, true);
    EXPECT_EQ(skipped, every);
    EXPECT_GE(every.end, 20'000 * kTicksPerMicro);
    EXPECT_GT(every.passes, 1000u);
    EXPECT_LT(skipped.passes * 100, every.passes) << "the passes were made, not let go by";
}

TEST(PollSkip, RampWaitsOfEveryLengthEndAtTheSameTick) {
    for (const std::uint16_t cycles : {std::uint16_t{3}, std::uint16_t{17}, std::uint16_t{100}, std::uint16_t{1001},
                                       std::uint16_t{40000}}) {
        SCOPED_TRACE(cycles);
        const Outcome every = rampWait(false, true, cycles);
        const Outcome skipped = rampWait(true, true, cycles);
        EXPECT_EQ(skipped, every);
        EXPECT_LE(skipped.passes, every.passes);
    }
}

// A program that reads IFR again and again outside a polling wait (as the drawing calls do,
// one look before each line they queue) makes every read: its reads are not a wait.
TEST(PollSkip, RepeatedReadsOutsideAWaitAreAllMade) {
    for (const bool fastPaths : {false, true}) {
        start(fastPaths);
        vectrexwrite(kT2CL, 0x30);
        vectrexwrite(kT2CH, 0x75);
        for (int line = 0; line < 300; ++line) (void)vectrexread(kIFR);
        const Tick end = console().now();
        start(false);
        vectrexwrite(kT2CL, 0x30);
        vectrexwrite(kT2CH, 0x75);
        for (int line = 0; line < 300; ++line) (void)vectrexread(kIFR);
        EXPECT_EQ(end, console().now()) << (fastPaths ? "with" : "without") << " the fast paths";
    }
}

// A wait for a flag that never comes goes on until the console halts, and halts at the same
// tick either way.
TEST(PollSkip, AWaitWithNothingToEndItHaltsAtTheSameTick) {
    Tick halted[2] = {0, 0};
    for (const bool fastPaths : {false, true}) {
        start(fastPaths, 30'000 * kTicksPerMicro);
        emu_polling(1);
        try {
            // The bus library's start-up starts timer 2, never timer 1.
            while ((vectrexread(kIFR) & kTimer1) == 0) {
            }
            ADD_FAILURE() << "timer 1 was never started";
        } catch (const Console::Halted& h) {
            halted[fastPaths ? 1 : 0] = h.at;
        }
        emu_polling(0);
    }
    EXPECT_GE(halted[0], 30'000 * kTicksPerMicro);
    EXPECT_EQ(halted[1], halted[0]);
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// At the host's pace ten refresh waits take their 200 ms of console time on the host's clock
// too (less the lead console time may keep), with the host asleep most of it, and each ends on
// timer 2's flag.
TEST(PollSkipAtTheHostsPace, RefreshWaitsKeepPaceAsleepAndEndOnTheFlag) {
    Console::Settings settings;
    settings.time = Console::Settings::TimeMode::RealTime;
    console().configure(settings);
    ASSERT_EQ(vectrexinit(1), 1);
    // Console time catches up with the host's first (a slow host, an emulator, leaves it
    // behind while the start-up's bus cycles run), so that the two start together.
    console().advance(0);
    const auto wall0 = std::chrono::steady_clock::now();
    const Tick console0 = console().now();
    const double cpu0 = threadCpuSeconds();
    for (int refresh = 0; refresh < 10; ++refresh) {
        vectrexwrite(kT2CL, 0x30);
        const Tick armed = console().now();
        vectrexwrite(kT2CH, 0x75);
        emu_polling(1);
        while ((vectrexread(kIFR) & kTimer2) == 0) (void)vectrexread(kDDRA);
        emu_polling(0);
        const Tick end = console().now();
        EXPECT_GE(end, armed + 20'000 * kTicksPerMicro);
        EXPECT_LT(end, armed + 21'000 * kTicksPerMicro) << "refresh " << refresh << ": the wait ended late";
    }
    const double cpu = threadCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    // The host is at most the lead behind, and a wait's last millisecond of polls (and a
    // little for the host's own clock reads).
    const double consoleSeconds = static_cast<double>(console().now() - console0) / 3e9;
    EXPECT_GE(consoleSeconds, 0.2);
    EXPECT_GE(wall, consoleSeconds - static_cast<double>(quastron::console::Clock::kLead) / 3e9 - 0.004);
    EXPECT_LT(cpu, wall / 2) << "the host polled the waits: " << cpu * 1e3 << " ms of CPU in " << wall * 1e3
                             << " ms";
}

}  // namespace

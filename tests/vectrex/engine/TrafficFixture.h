// Engine tests that look at the VIA traffic. The same tests run on two backends: the
// scripted VIA (the engine's sources alone), and the emulated console behind the real bus
// link (ENGINE_TRAFFIC_ON_CONSOLE), whose trace gives whole VIA cycles.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "EngineState.h"

#ifdef ENGINE_TRAFFIC_ON_CONSOLE
#include "console/Console.h"
#include "viabus/viabus.h"
#else
#include "ScriptedVia.h"
#endif

namespace enginetest {

enum Reg : std::uint8_t { ORB = 0, ORA = 1, T1CL = 4, T1CH = 5, T2CL = 8, T2CH = 9, PCR = 12, IFR = 13 };

using Write = std::pair<std::uint8_t, std::uint8_t>;  // register, value

#ifdef ENGINE_TRAFFIC_ON_CONSOLE
struct Access {
    std::uint8_t reg;
    std::uint8_t value;
    bool write;
    double cycle;
};
// What the engine's spin of k waits takes in VIA cycles: k x 940 ns against 666.7 ns.
constexpr double waitCycles(double k) { return k * 940.0 / (2000.0 / 3.0); }
// The trace counts whole cycles: each of the two accesses compared may lie up to a cycle
// off the tick it was made at.
constexpr double kSpinTolerance = 1.05;

namespace backend {
inline quastron::console::Console& console() { return quastron::console::Console::instance(); }
inline std::vector<Access>& log() {
    static std::vector<Access> converted;
    const auto& trace = console().viaTrace();
    converted.clear();
    for (const auto& a : trace) converted.push_back({a.reg, a.value, a.write, static_cast<double>(a.cycle)});
    return converted;
}
inline void clearLog() {
    console().traceVia(false);
    console().traceVia(true);
}
inline double accessCyclesMeasured = 0;
inline void start() {
    console().configure({});
    vectrexinit(1);
    vectrexwrite(0xD00B, 0x80);  // as the library's start-up: the shift register off
    // One register write through the GPIO handshake, in VIA cycles.
    const auto t0 = console().now();
    vectrexwrite(0xD000, 0x01);
    accessCyclesMeasured = static_cast<double>(console().now() - t0) / quastron::console::kTicksPerCycle;
    console().traceVia(true);
}
inline double accessCycles() { return accessCyclesMeasured; }
}  // namespace backend
#else
// Spin passes are whole numbers, so a wait is a little off its nominal length.
constexpr double kSpinTolerance = 0.2;  // a fifth of a VIA cycle, for waits up to 40

namespace backend {
inline std::vector<Access>& log() { return scriptedVia().log; }
inline void clearLog() { scriptedVia().log.clear(); }
inline void start() { scriptedVia().reset(); }
inline double accessCycles() {
    return static_cast<double>(scriptedVia().accessTicks) / ScriptedVia::kTicksPerCycle;
}
}  // namespace backend
#endif

class Traffic : public ::testing::Test {
protected:
    void SetUp() override {
        backend::start();
        resetEngine();
        backend::clearLog();
    }
    void TearDown() override { resetEngine(); }

    static void clearLog() { backend::clearLog(); }
    static const std::vector<Access>& log() { return backend::log(); }
    static double accessCycles() { return backend::accessCycles(); }
    static std::vector<Write> writes(std::size_t from = 0) {
        const auto& all = log();
        std::vector<Write> w;
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].write) w.emplace_back(all[i].reg, all[i].value);
        return w;
    }
    static long countWrites(const Write& w) {
        const auto all = writes();
        return std::count(all.begin(), all.end(), w);
    }
    // Index of the first access at or after `from` that writes value to reg.
    static std::size_t find(std::uint8_t reg, std::uint8_t value, std::size_t from = 0) {
        const auto& all = log();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].write && all[i].reg == reg && all[i].value == value) return i;
        ADD_FAILURE() << "no write of " << int(value) << " to register " << int(reg);
        return all.empty() ? 0 : all.size() - 1;
    }
    // Index of the first IFR read at or after `from` that saw the ramp's end.
    static std::size_t rampEndSeen(std::size_t from) {
        const auto& all = log();
        for (std::size_t i = from; i < all.size(); ++i)
            if (!all[i].write && all[i].reg == IFR && (all[i].value & 0x40)) return i;
        ADD_FAILURE() << "no read saw timer 1 run out";
        return all.empty() ? 0 : all.size() - 1;
    }
    static double cyclesBetween(std::size_t a, std::size_t b) {
        const auto& all = log();
        return all[b].cycle - all[a].cycle;
    }
    // Builds the queue and replays it with an empty log.
    static void buildAndReplay() {
        handlePipeline();
        clearLog();
        displayPipeline();
    }
};

// Two accesses with a spin of k waits between them, the first `accesses` accesses' own
// time included.
inline double afterWait(double k, int accesses = 1) { return accesses * backend::accessCycles() + waitCycles(k); }

}  // namespace enginetest

// Engine tests that look at the VIA traffic on the scripted VIA.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "EngineState.h"
#include "ScriptedVia.h"

namespace enginetest {

enum Reg : std::uint8_t { ORB = 0, ORA = 1, T1CL = 4, T1CH = 5, T2CL = 8, T2CH = 9, PCR = 12, IFR = 13 };

using Write = std::pair<std::uint8_t, std::uint8_t>;  // register, value

class Traffic : public ::testing::Test {
protected:
    void SetUp() override {
        scriptedVia().reset();
        resetEngine();
        scriptedVia().log.clear();
    }
    void TearDown() override { resetEngine(); }

    static const std::vector<Access>& log() { return scriptedVia().log; }
    static double accessCycles() {
        return static_cast<double>(scriptedVia().accessTicks) / ScriptedVia::kTicksPerCycle;
    }
    static std::vector<Write> writes(std::size_t from = 0) {
        std::vector<Write> w;
        for (std::size_t i = from; i < log().size(); ++i)
            if (log()[i].write) w.emplace_back(log()[i].reg, log()[i].value);
        return w;
    }
    static long countWrites(const Write& w) {
        const auto all = writes();
        return std::count(all.begin(), all.end(), w);
    }
    // Index of the first access at or after `from` that writes value to reg.
    static std::size_t find(std::uint8_t reg, std::uint8_t value, std::size_t from = 0) {
        for (std::size_t i = from; i < log().size(); ++i)
            if (log()[i].write && log()[i].reg == reg && log()[i].value == value) return i;
        ADD_FAILURE() << "no write of " << int(value) << " to register " << int(reg);
        return log().size() - 1;
    }
    // Index of the first IFR read at or after `from` that saw the ramp's end.
    static std::size_t rampEndSeen(std::size_t from) {
        for (std::size_t i = from; i < log().size(); ++i)
            if (!log()[i].write && log()[i].reg == IFR && (log()[i].value & 0x40)) return i;
        ADD_FAILURE() << "no read saw timer 1 run out";
        return log().size() - 1;
    }
    static double cyclesBetween(std::size_t a, std::size_t b) { return log()[b].cycle - log()[a].cycle; }
    // Builds the queue and replays it with an empty log.
    static void buildAndReplay() {
        handlePipeline();
        scriptedVia().log.clear();
        displayPipeline();
    }
};

// Two accesses with a spin of k waits between them, the first access's own time included.
inline double afterWait(double k, int accesses = 1) {
    return accesses * static_cast<double>(scriptedVia().accessTicks) / ScriptedVia::kTicksPerCycle + waitCycles(k);
}

// Spin passes are whole numbers, so a wait is a little off its nominal length.
constexpr double kSpinTolerance = 0.2;  // a fifth of a VIA cycle, for waits up to 40

}  // namespace enginetest

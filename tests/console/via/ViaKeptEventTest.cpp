// The VIA's kept next event (set only by the accesses and events that can move it) against the
// next event worked out afresh at every look: the same tick, the same chip and the same pin
// changes after every access, over accesses of every register in every mode the chip has.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ViaFixture.h"

namespace quastron::console::test {
namespace {

struct Step {
    Tick nextEvent;
    Via6522::State state;
    std::size_t changes;
};

struct Accesses {
    std::vector<Step> steps;
    std::vector<PinRecorder::Change> changes;
};

Accesses play(bool keep) {
    Via6522::Settings settings;
    settings.keepNextEvent = keep;
    Via6522 via(settings);
    PinRecorder rec;
    via.powerUp(0);
    via.addListener(&rec);
    std::uint32_t seed = 2024;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    // The values that matter most often: short counts, the pulse and handshake modes on CA2
    // and CB2, shifting out under phi2, timer 1 on PB7 in both modes.
    constexpr std::uint8_t kPcr[] = {0x00, 0x0A, 0x08, 0xA0, 0x80, 0xCC, 0xEE, 0xAA, 0x0C};
    constexpr std::uint8_t kAcr[] = {0x00, 0x18, 0x98, 0xC0, 0x80, 0x40, 0x20, 0x10, 0xD8};
    Accesses run;
    std::uint64_t cycle = 1;
    for (int i = 0; i < 4000; ++i) {
        cycle += next(5) == 0 ? next(300) : next(4);
        const Tick at = ticksOfCycles(cycle) + next(2) * (kTicksPerCycle / 2);
        const auto reg = static_cast<std::uint8_t>(next(16));
        std::uint8_t value = static_cast<std::uint8_t>(next(256));
        if (reg == Via6522::PCR) value = kPcr[next(sizeof kPcr)];
        if (reg == Via6522::ACR) value = kAcr[next(sizeof kAcr)];
        if (reg == Via6522::T1CH || reg == Via6522::T2CH || reg == Via6522::T1LH) value = static_cast<std::uint8_t>(next(2));
        if (next(3) == 0) via.read(reg, at);
        else via.write(reg, value, at);
        run.steps.push_back({via.nextEventAt(), via.state(), rec.changes.size()});
    }
    via.advanceTo(ticksOfCycles(cycle + 1'000'000));
    run.changes = rec.changes;
    return run;
}

TEST(ViaKeptEvent, EveryAccessLeavesTheSameNextEventStateAndPinsAsWorkingItOutAfresh) {
    const Accesses kept = play(true);
    const Accesses afresh = play(false);
    ASSERT_EQ(kept.steps.size(), afresh.steps.size());
    for (std::size_t i = 0; i < kept.steps.size(); ++i) {
        ASSERT_EQ(kept.steps[i].nextEvent, afresh.steps[i].nextEvent) << "after access " << i;
        ASSERT_TRUE(kept.steps[i].state == afresh.steps[i].state) << "after access " << i;
        ASSERT_EQ(kept.steps[i].changes, afresh.steps[i].changes) << "after access " << i;
    }
    ASSERT_EQ(kept.changes.size(), afresh.changes.size());
    for (std::size_t i = 0; i < kept.changes.size(); ++i) {
        ASSERT_EQ(kept.changes[i].at, afresh.changes[i].at) << "change " << i;
        ASSERT_TRUE(kept.changes[i].pins == afresh.changes[i].pins) << "change " << i;
    }
    // The run reaches what it is for: pulses and time-outs fire as events between accesses.
    std::size_t ca2Pulses = 0, cb2Changes = 0;
    for (std::size_t i = 1; i < kept.changes.size(); ++i) {
        if (!kept.changes[i].pins.ca2 && kept.changes[i - 1].pins.ca2) ++ca2Pulses;
        if (kept.changes[i].pins.cb2 != kept.changes[i - 1].pins.cb2) ++cb2Changes;
    }
    EXPECT_GT(ca2Pulses, 20u);
    EXPECT_GT(cb2Changes, 20u);
}

}  // namespace
}  // namespace quastron::console::test

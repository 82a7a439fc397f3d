// A VIA on its own, with a listener recording every pin change and refresh start.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/Time.h"
#include "console/Via6522.h"
#include "console/ViaPins.h"

namespace quastron::console::test {

// Logs the VIA's pin changes and refresh starts with their ticks, while the fixture makes register
// accesses at cycles the test chooses. The pb7 and cb2 filters then reduce the shared log to the
// edges of a single line, in the order recorded.
struct PinRecorder : PinListener {
    struct Change {
        ViaPins pins;
        Tick at;
    };
    std::vector<Change> changes;
    std::vector<Tick> refreshes;
    void pinsChanged(const ViaPins& pins, Tick at) override { changes.push_back({pins, at}); }
    void refreshStarted(Tick at) override { refreshes.push_back(at); }

    // Ticks at which PB7 changed, with the level it took.
    std::vector<std::pair<Tick, bool>> pb7() const {
        std::vector<std::pair<Tick, bool>> out;
        // The line is taken as high before the first record. Changes on other pins repeat its
        // level and add nothing: levels 1, 0, 0, 1 give two edges.
        bool last = true;
        for (const auto& c : changes) {
            const bool level = (c.pins.portB & 0x80) != 0;
            if (level != last) out.emplace_back(c.at, level);
            last = level;
        }
        return out;
    }
    std::vector<std::pair<Tick, bool>> cb2() const {
        std::vector<std::pair<Tick, bool>> out;
        bool last = true;
        for (const auto& c : changes) {
            if (c.pins.cb2 != last) out.emplace_back(c.at, c.pins.cb2);
            last = c.pins.cb2;
        }
        return out;
    }
};

constexpr Tick cyc(std::uint64_t n) { return ticksOfCycles(n); }

class ViaTest : public ::testing::Test {
protected:
    ViaTest() {
        // Power-up comes before the recorder is attached, so the log starts empty of its pin
        // changes.
        via.powerUp(0);
        via.addListener(&rec);
    }
    using R = Via6522::Reg;
    std::uint8_t rd(std::uint8_t reg, std::uint64_t cycle) { return via.read(reg, cyc(cycle)); }
    void wr(std::uint8_t reg, std::uint8_t v, std::uint64_t cycle) { via.write(reg, v, cyc(cycle)); }
    // This is a real register read at the given cycle, not a peek at state.
    bool flag(std::uint8_t bit, std::uint64_t cycle) { return (rd(R::IFR, cycle) & bit) != 0; }

    Via6522 via;
    PinRecorder rec;
};

}  // namespace quastron::console::test

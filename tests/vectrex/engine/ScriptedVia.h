// A scripted stand-in for the bus link and the console's clock, for testing the engine's
// register traffic on its own: every VIA access is logged with the VIA cycle it happens
// at, spins advance time as the delay loop would on the Pi, timer 1 and timer 2 run out
// when their counts say, and the System Timer counts microseconds of the same clock.
//
// It models only what the engine looks at (IFR's timer flags, the data-direction registers
// for the console's reset); the picture itself is checked on the emulated console.
#pragma once

#include <cstdint>
#include <vector>

namespace enginetest {

struct Access {
    std::uint8_t reg;    // 0-15
    std::uint8_t value;
    bool write;
    double cycle;        // VIA cycles since the clock started
};

struct ScriptedVia {
    static constexpr std::uint64_t kTicksPerCycle = 2000;  // ticks of 1/3 ns per 1.5 MHz cycle
    // One bus access through the GPIO handshake: about 1 us on the Pi.
    std::uint64_t accessTicks = 3000;
    // One System Timer read through the peripheral bus.
    std::uint64_t timerReadTicks = 300;

    std::uint64_t now = 0;
    std::vector<Access> log;
    std::uint8_t regs[16] = {};
    std::uint64_t t1End = 0;
    bool t1Running = false;
    std::uint64_t t2End = 0;
    bool t2Running = false;
    std::uint8_t ifrExtra = 0;   // flags a test wants set besides the timers'

    void reset();
    double cycles() const { return static_cast<double>(now) / kTicksPerCycle; }
    std::uint8_t read(std::uint8_t reg);
    void write(std::uint8_t reg, std::uint8_t value);
    void spin(std::uint32_t passes);
    std::uint32_t systemTimer(int word);
};

ScriptedVia& scriptedVia();

// What the engine's spin of k waits takes in VIA cycles: k x 940 ns against 666.7 ns.
constexpr double waitCycles(double k) { return k * 940.0 / (2000.0 / 3.0); }

}  // namespace enginetest

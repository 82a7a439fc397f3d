// A small console for testing the console services on their own: the VIA's registers with
// timers 1 and 2 counted in virtual time, the sound chip on port A with its bus control on
// PB3/PB4, two controllers (buttons on the chip's I/O port, joystick 1 on the comparator),
// the console's reset, and the System Timer. Every VIA access is logged with its VIA cycle,
// every sound chip register write with its value. The picture is checked on the emulated
// console's tube.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace servicestest {

enum Reg : std::uint8_t { ORB, ORA, DDRB, DDRA, T1CL, T1CH, T1LL, T1LH, T2CL, T2CH, SR, ACR, PCR, IFR, IER, ORA_NH };

struct Access {
    std::uint8_t reg;
    std::uint8_t value;
    bool write;
    double cycle;
};

struct PsgWrite {
    std::uint8_t reg;
    std::uint8_t value;
    bool operator==(const PsgWrite&) const = default;
};

struct TestConsole {
    static constexpr std::uint64_t kTicksPerCycle = 2000;  // 1/3 ns ticks per 1.5 MHz cycle
    static constexpr std::uint64_t kAccessTicks = 3000;    // one bus handshake, about 1 us

    std::uint64_t now = 0;
    std::vector<Access> log;
    std::uint8_t regs[16] = {};
    std::uint64_t t1End = 0, t2End = 0;
    bool t1Running = false, t2Running = false;
    std::uint64_t resetAt = UINT64_MAX;  // the console's reset button pressed at this tick

    // Sound chip.
    std::uint8_t psg[16] = {};
    std::uint8_t psgLatch = 0;
    std::vector<PsgWrite> psgWrites;

    // Controllers: bit set = button held (bits 0-3 controller 1, 4-7 controller 2).
    std::uint8_t buttonsHeld = 0;
    std::int8_t stick[4] = {};       // pot 0 pad 1 X, 1 pad 1 Y, 2 pad 2 X, 3 pad 2 Y
    std::int8_t comparatorInput = 0; // what the pot gave while the multiplexer was on

    bool systemTimerMapped = true;

    void powerUp();
    void pressReset();
    double cycles() const { return static_cast<double>(now) / kTicksPerCycle; }
    std::uint8_t read(std::uint8_t reg);
    void write(std::uint8_t reg, std::uint8_t value);
    void spin(std::uint32_t passes);
    std::uint32_t systemTimer(int word);

    // Accesses of one register from the log, in order (write or read).
    std::vector<std::uint8_t> written(std::uint8_t reg) const;
    std::size_t countAccesses() const { return log.size(); }
    void clearLogs();

private:
    void catchUp();
    void busControl();
};

TestConsole& console();

// What the library's spin of k waits takes in VIA cycles: k x 940 ns against 666.7 ns.
constexpr double waitCycles(double k) { return k * 940.0 / (2000.0 / 3.0); }

}  // namespace servicestest

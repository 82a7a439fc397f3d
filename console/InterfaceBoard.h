// The interface board on the cartridge port, seen from its GPIO side.
//
// The Pi puts an address (A0-A3 and two select lines), a direction and, for a write, a
// data byte on its pins and raises a request line; the board runs one bus cycle of the
// console and answers on the handshake line:
//   - at rest the handshake is high (ready);
//   - when a request rises the board latches address, selects, direction and data, and
//     pulls the handshake low at once;
//   - the bus cycle takes the first whole VIA cycle that starts after the request (the
//     board runs in step with the console's E clock);
//   - at the end of that VIA cycle, plus the board's own `handshakeDelay`, it puts a read's
//     byte on D0-D7 and raises the handshake. From the request to that edge is therefore
//     more than one VIA cycle (667 ns), long after the few register accesses the program
//     makes to arm rising-edge detect once the request is up;
//   - a read's byte stays on the data lines until the request falls; then the board lets
//     go of them. A request that falls before the cycle is over does not stop it.
// The deferred request line (pin 6) is the same, except that the bus cycle waits until the
// VIA's interrupt line is active. The interrupt line (pin 26) is driven high while the
// VIA's IRQ is asserted; the presence line (pin 27) is pulled low by a present board.
//
// Faults, only when asked for: an absent board drives nothing (the presence line floats
// to the Pi's pull-up, the handshake floats); a board that never answers is present and
// ready but ignores every request, so the handshake never rises. The wiring faults of a
// hand-built board (Faults) sit at its pins: a data line tied high or low, two address
// lines crossed, a board that dies after a number of cycles, an interrupt wire missing.
#pragma once

#include <cstdint>
#include <optional>

#include "console/Time.h"

namespace quastron::console {

class GpioBlock;

// The board's wires on the Pi's GPIO header (BCM numbering).
namespace board_pin {
enum Pin : std::uint8_t {
    RequestDeferred = 6,  // request, cycle on the next VIA interrupt
    A0 = 7,               // A0-A3 on 7-10
    SelectA = 11,         // address bit 12
    SelectB = 12,         // address bits 15 and 14
    ReadWrite = 13,       // high read, low write
    D0 = 16,              // D0-D7 on 16-23
    Handshake = 24,       // low while a cycle runs, rises when it completes
    Request = 25,         // request for an ordinary cycle
    Irq = 26,             // high while the VIA's IRQ is asserted
    Presence = 27,        // pulled low by the board
};
}  // namespace board_pin

// One bus cycle as the board puts it on the cartridge port.
struct BusRequest {
    bool write = false;
    bool deferred = false;  // started from the deferred request line
    bool selectA = false;
    bool selectB = false;
    std::uint8_t address = 0;  // A0-A3
    std::uint8_t data = 0;     // the byte a write puts on the bus
    bool operator==(const BusRequest&) const = default;
};

// The console behind the cartridge port: it decodes the selects and runs the cycle. A
// read gives the byte a chip put on the bus, or nothing if no chip answered (the board
// then leaves the data lines alone).
class CartridgePort {
public:
    virtual ~CartridgePort() = default;
    virtual std::optional<std::uint8_t> busCycle(const BusRequest& request, Tick at) = 0;
};

class InterfaceBoard {
public:
    // Wiring faults, between the Pi's header and the board's logic.
    struct Faults {
        // Data lines tied to the supply or to ground (bit n: Dn): the console sees the
        // forced level in a written byte, the Pi sees it in a byte read.
        std::uint8_t dataStuckHigh = 0;
        std::uint8_t dataStuckLow = 0;
        // Two of A0-A3 (0-3) crossed: each carries the other's bit. -1: none.
        std::int8_t swapAddressA = -1;
        std::int8_t swapAddressB = -1;
        // The board answers this many bus cycles and then ignores every request (its
        // handshake stays high, as for a board that never answers). 0: it never stops.
        std::uint64_t answersFor = 0;
        // The VIA's interrupt reaches pin 26; if not, nothing drives it (the Pi's
        // pull-down holds it low), though the board still runs deferred cycles on it.
        bool irqWired = true;
        bool operator==(const Faults&) const = default;
    };

    struct Settings {
        bool present = true;
        bool answers = true;
        Faults faults{};
        // The board's logic delay from the end of the VIA cycle to the handshake edge:
        // 50 ns.
        Tick handshakeDelay = 50 * kTicksPerNs;
        bool operator==(const Settings&) const = default;
    };

    enum class Phase : std::uint8_t {
        Idle,           // handshake high, no request
        WaitingForIrq,  // deferred request up, VIA interrupt not yet active
        Running,        // bus cycle scheduled or under way
        Holding,        // cycle complete, request still up (a read's byte on D0-D7)
    };
    enum class Step : std::uint8_t { None, Access, Complete };

    struct State {
        Phase phase = Phase::Idle;
        Step next = Step::None;
        Tick nextAt = 0;
        BusRequest cycle{};
        std::optional<std::uint8_t> readValue;
        bool drivingData = false;
        bool requestHigh = false;   // pin 25 as last seen
        bool deferredHigh = false;  // pin 6 as last seen
        bool irq = false;           // the VIA's IRQ as last told
        std::uint64_t completed = 0;  // bus cycles completed since power-up
        bool operator==(const State&) const = default;
    };

    static constexpr Tick kNever = ~Tick{0};

    InterfaceBoard(GpioBlock& gpio, CartridgePort& port) : gpio_(gpio), port_(port) {}

    // Power-up (or plugging in) at tick `at`: the board drives its lines to rest.
    void reset(const Settings& settings, Tick at);

    // The Pi's lines the board's logic watches: the two request lines. Nothing it does
    // depends on the others until a request rises.
    static constexpr std::uint32_t kWatchedPins = 1u << board_pin::Request | 1u << board_pin::RequestDeferred;
    // The levels of the watched lines changed at tick `at` (`levels`: all the Pi's pins).
    void pinsChanged(std::uint32_t levels, Tick at);
    // The VIA's IRQ line, at tick `at`.
    void setIrq(bool active, Tick at) {
        if (active != state_.irq) irqChanged(active, at);
    }

    // The tick of the board's next step, or kNever.
    Tick nextEventAt() const { return state_.next == Step::None ? kNever : state_.nextAt; }
    // Carries out the step due at nextEventAt().
    void runEvent();

    // Bus cycles the console let go by for the program (a skipped wait, see PollSkip): they
    // count as completed.
    void countSkipped(std::uint64_t cycles) { state_.completed += cycles; }

    // A bus cycle is in flight: the Pi's request is up and the handshake has not risen.
    bool busy() const { return state_.phase == Phase::Running; }

    const Settings& settings() const { return settings_; }
    const State& state() const { return state_; }

private:
    void start(std::uint32_t levels, bool deferred, Tick at);
    void schedule(Tick from);
    void releaseData(Tick at);
    void irqChanged(bool active, Tick at);
    bool answering() const;
    std::uint8_t addressSeen(std::uint8_t address) const;

    GpioBlock& gpio_;
    CartridgePort& port_;
    Settings settings_;
    State state_;
};

}  // namespace quastron::console

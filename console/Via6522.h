// The 6522 Versatile Interface Adapter: the console's one link to the outside.
//
// Sixteen registers on the bus side; ports A and B, CA2 and CB2 on the pin side. The chip
// knows nothing of what hangs on its pins: the beam, the sound chip and the comparator
// listen to the outputs (PinListener) and drive the inputs (InputSource).
//
// Shift register: mode 110 (out under phi2) shifts; in the other shift-out modes the
// register owns CB2 and holds its output bit but takes no clock (nothing here times it
// from timer 2 or CB1), and the shift-in modes take no bits (nothing drives CB2). Timer 2's
// pulse-counting mode holds the count (PB6 never pulses on this console). CA1 and CB1 are
// inputs (setCA1, setCB1): their active edge (PCR bits 0 and 4) sets the flag, ends a read or
// write handshake on CA2/CB2 and latches the port's input lines, which reads of the port give
// while ACR bit 0 (port A) or 1 (port B) is set. Nothing drives them on this console.
//
// Timer 1 counts N, N-1, ... 0, 0xFFFF and then reloads from its latches and counts down
// again, in either mode (the datasheet's timing figure); only free-running mode flags and
// toggles PB7 again at the later time-outs. Timer 2 counts on through 0xFFFF.
//
// Time. The chip runs on its phi2 clock, one VIA cycle = kTicksPerCycle ticks. An access
// at tick t belongs to the cycle t lies in (cyclesOf(t)); its effect on the pins is seen
// at t itself, and a timer or shift register it starts counts on the phi2 grid from the
// start of that cycle. Everything the chip does on its own (a timer running out, the shift
// register clocking a bit) happens at a tick derived from the cycle it was started in, so
// nothing is stepped cycle by cycle: counters are computed from the time since they were
// loaded, and advanceTo() fires each pin change at its own tick, in order. An interrupt
// flag set part-way through a cycle is seen by the accesses of the cycles after it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "console/Time.h"
#include "console/ViaPins.h"

namespace quastron::console {

class Via6522 {
public:
    enum Reg : std::uint8_t { ORB, ORA, DDRB, DDRA, T1CL, T1CH, T1LL, T1LH, T2CL, T2CH, SR, ACR, PCR, IFR, IER, ORA_NH };

    // Interrupt flag and enable bits (IFR, IER).
    enum Irq : std::uint8_t {
        IrqCA2 = 0x01,
        IrqCA1 = 0x02,
        IrqSR = 0x04,
        IrqCB2 = 0x08,
        IrqCB1 = 0x10,
        IrqT2 = 0x20,
        IrqT1 = 0x40,
        IrqAny = 0x80,  // IFR: set while any enabled flag is set; IER: set/clear selector
    };

    // Auxiliary control register fields.
    enum AcrBits : std::uint8_t {
        AcrPALatch = 0x01,
        AcrPBLatch = 0x02,
        AcrShiftMask = 0x1C,
        AcrT2CountPulses = 0x20,  // timer 2 counts PB6 pulses instead of phi2
        AcrT1FreeRun = 0x40,      // timer 1 reloads from its latches at every time-out
        AcrT1OnPB7 = 0x80,        // timer 1 drives PB7
    };
    // Peripheral control register: the CA1/CB1 active edge (0: falling, 1: rising).
    enum PcrBits : std::uint8_t { PcrCA1Rising = 0x01, PcrCB1Rising = 0x10 };
    // Shift register modes (ACR bits 4-2).
    enum class ShiftMode : std::uint8_t {
        Disabled = 0,
        InUnderT2 = 1,
        InUnderPhi2 = 2,
        InUnderCB1 = 3,
        OutFreeT2 = 4,
        OutUnderT2 = 5,
        OutUnderPhi2 = 6,
        OutUnderCB1 = 7,
    };
    // Peripheral control register: CA2 control is bits 3-1, CB2 control bits 7-5.
    enum class Control2 : std::uint8_t {
        InputNegative = 0,
        IndependentNegative = 1,
        InputPositive = 2,
        IndependentPositive = 3,
        Handshake = 4,  // low after an access of the port's register, high on the CA1/CB1 edge
        Pulse = 5,      // low for one cycle after an access of the port's register
        Low = 6,        // manual output
        High = 7,
    };

    // Where the sources describing this chip disagree, the choice is a setting.
    struct Settings {
        // When a timer's interrupt flag (and PB7, for timer 1) changes after the write that
        // loaded N, in half cycles beyond N: 3 is the datasheet's N + 1.5, 2 gives N + 1 and
        // 6 gives N + 3 as other sources measure. At least 2.
        std::uint32_t timerFlagDelayHalfCycles = 3;
        // Cycles from the write (or read) of SR to the first bit on CB2 in shift-out modes.
        // The chip starts shifting a few cycles after the access; at least 1.
        std::uint32_t shiftStartDelay = 2;
        // Some sources see a ninth slot after the eighth bit (the line keeps that bit
        // through it), so the shift register's flag comes one bit time later.
        bool shiftNinthSlot = false;
        // Writing the high latch (T1LH) clears the T1 interrupt flag, as the datasheet's
        // register description gives; its IFR summary table lists only a read of T1CL and a
        // write of T1CH, which `false` follows.
        bool t1LatchHighWriteClearsFlag = true;
        // The next event's tick is worked out again only by the accesses and events that can
        // set one, an access that cannot move a pin leaves the pins alone, and a pin change is
        // told only to the listeners of the lines it touched; off, the next event is worked out
        // afresh after every access and event, the pins after every access, and every change
        // is told to every listener (the reference the kept ones must match).
        bool keepNextEvent = true;
        bool operator==(const Settings&) const = default;
    };

    static constexpr Tick kNever = std::numeric_limits<Tick>::max();

    // Everything the chip holds: reset, snapshot and compare are a copy and an ==.
    struct State {
        Tick now = 0;  // the tick the state is valid at (the last advance or access)
        // Ports.
        std::uint8_t orb = 0;
        std::uint8_t ora = 0;
        std::uint8_t ddrb = 0;
        std::uint8_t ddra = 0;
        // Control.
        std::uint8_t acr = 0;
        std::uint8_t pcr = 0;
        std::uint8_t ifr = 0;  // bits 0-6; bit 7 is computed
        std::uint8_t ier = 0;  // bits 0-6
        // Timer 1: latches, and the counter as loaded: it reads t1Count in cycle
        // t1LoadCycle + 1 and one less every cycle after, down to 0 and 0xFFFF; then it
        // reloads from t1Latch (timer1Counter).
        std::uint16_t t1Latch = 0;
        std::uint16_t t1Count = 0;
        std::uint64_t t1LoadCycle = 0;
        bool t1Reloaded = false;  // the load was a free-running reload, not a write of T1CH
        bool t1Pb7 = true;        // timer 1's PB7 output
        Tick t1PinAt = kNever;    // next time-out as seen on PB7
        Tick t1FlagAt = kNever;   // next time-out as seen in IFR
        // Timer 2: low latch and the counter as loaded (same scheme as timer 1).
        std::uint8_t t2LatchLow = 0;
        std::uint16_t t2Count = 0;
        std::uint64_t t2LoadCycle = 0;
        bool t2Armed = false;     // the one interrupt of this load is still to come
        Tick t2FlagAt = kNever;
        // Shift register: the byte as last loaded, how many of its bits have been shifted
        // out since, when the next bit (and the flag after the eighth) falls due.
        std::uint8_t srLoaded = 0;
        std::uint8_t srShifted = 0;
        bool srOut = true;        // the shift register's output bit, on CB2 while it owns CB2
        Tick srNextBitAt = kNever;
        Tick srFlagAt = kNever;
        // CA1/CB1 input levels as last driven, and the port inputs latched at their last
        // active edge.
        bool ca1 = true;
        bool cb1 = true;
        std::uint8_t paLatched = 0;
        std::uint8_t pbLatched = 0;
        // CA2/CB2 handshake and pulse outputs.
        bool ca2HandshakeLow = false;
        bool cb2HandshakeLow = false;
        Tick ca2PulseEndAt = kNever;
        Tick cb2PulseEndAt = kNever;
        // The output pins as last told to the listeners.
        ViaPins pins{};
        bool operator==(const State&) const = default;
    };

    // Both sources get the VIA's outputs (undriven lines read high) and the tick of the
    // access; they return the levels the outside drives on the port's lines (0xFF: none).
    using InputSource = std::function<std::uint8_t(const ViaPins& outputs, Tick at)>;

    Via6522() = default;
    explicit Via6522(const Settings& settings) : settings_(settings) {}

    void configure(const Settings& settings) { settings_ = settings; }
    const Settings& settings() const { return settings_; }

    // Power-up: every register, latch and counter at 0, every line an input, at tick `at`.
    void powerUp(Tick at);
    // The RES line: registers cleared as the real chip does (ports, DDRs, ACR, PCR, IFR,
    // IER); the timers' counters and latches and the shift register keep their contents,
    // but neither timer nor the shift register interrupts until started again.
    void reset(Tick at);
    std::uint8_t read(std::uint8_t reg, Tick at);  // one bus read of register reg & 15 at tick at
    void write(std::uint8_t reg, std::uint8_t value, Tick at);
    // Timers and shift register up to at, pin changes fired in order.
    void advanceTo(Tick at) {
        if (nextEventAt() <= at) processEventsUntil(at);
        if (at > state_.now) state_.now = at;
    }
    // IRQ line asserted (IFR bit 7), as of the last advanceTo.
    bool irqActive() const { return (state_.ifr & state_.ier & 0x7F) != 0; }
    // Next internal change (timer out, SR bit, pulse end), or kNever. Kept up to date by
    // every access and event, so asking costs nothing.
    Tick nextEventAt() const { return next_; }
    // Ticks at which the chip did something of its own (a timer out, a bit shifted, a pulse
    // ended) since it was made: nothing else changes it between two accesses.
    std::uint64_t eventsRun() const { return eventsRun_; }
    const ViaPins& pins() const { return state_.pins; }
    const State& state() const { return state_; }
    void addListener(PinListener* l);
    void removeListener(PinListener* l);
    void setPortAInput(InputSource s) { portAInput_ = std::move(s); }
    void setPortBInput(InputSource s) { portBInput_ = std::move(s); }
    // The CA1 and CB1 input lines, driven to `level` at tick `at`.
    void setCA1(bool level, Tick at);
    void setCB1(bool level, Tick at);

    // The timers' counters as a read in cycle `cycle` would see them (no side effects).
    std::uint16_t timer1Counter(std::uint64_t cycle) const;
    std::uint16_t timer2Counter(std::uint64_t cycle) const;

private:
    ShiftMode shiftMode() const;
    bool shiftOwnsCB2() const;
    Control2 ca2Control() const;
    Control2 cb2Control() const;
    ViaPins outputs() const;
    void updatePins(Tick at);
    void processEventsAt(Tick at);
    void processEventsUntil(Tick at);
    void updateNextEvent() { next_ = earliestEvent(); }
    Tick earliestEvent() const;
    Tick timeoutTick(std::uint64_t loadCycle, std::uint16_t count) const;
    void loadTimer1(std::uint64_t cycle);
    void loadTimer2(std::uint64_t cycle);
    void rebaseTimer1(std::uint64_t cycle);
    std::uint8_t portAInputLines(Tick at);
    std::uint8_t portBInputLines(Tick at);
    void startShift(std::uint64_t cycle);
    void stopShift();
    void writeAcr(std::uint8_t value, Tick at);
    // Whether the pins depend on what the outside drives (port A lines set as inputs).
    bool samplesPortA() const { return state_.ddra != 0xFF && portAInput_; }
    void portAAccessed(Tick at);
    void portBWritten(Tick at);
    std::uint8_t readPortA(Tick at);
    std::uint8_t readPortB(Tick at);

    Settings settings_{};
    State state_{};
    Tick next_ = kNever;  // the earliest of the event ticks in state_
    std::uint64_t eventsRun_ = 0;
    struct Listener {
        PinListener* listener;
        PinLines lines;  // the lines it listens to
    };
    std::vector<Listener> listeners_;
    InputSource portAInput_;
    InputSource portBInput_;
};

}  // namespace quastron::console

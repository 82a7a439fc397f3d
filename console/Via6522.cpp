#include "console/Via6522.h"

#include <algorithm>
#include <bit>

namespace quastron::console {

namespace {

constexpr Tick kHalfCycle = kTicksPerCycle / 2;
constexpr std::uint32_t kBitsPerByte = 8;
constexpr std::uint64_t kCyclesPerShiftBit = 2;  // under phi2 CB1 is low one cycle, high the next

constexpr Tick cycleStart(std::uint64_t cycle) { return ticksOfCycles(cycle); }
// A flag set part-way through a cycle is seen from the next cycle on.
constexpr Tick roundUpToCycle(Tick t) { return (t + kTicksPerCycle - 1) / kTicksPerCycle * kTicksPerCycle; }
constexpr std::uint8_t lo(std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
constexpr std::uint8_t hi(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }

bool isIndependent(Via6522::Control2 c) {
    return c == Via6522::Control2::IndependentNegative || c == Via6522::Control2::IndependentPositive;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Decoding the control registers

inline Via6522::ShiftMode Via6522::shiftMode() const {
    return static_cast<ShiftMode>((state_.acr & AcrShiftMask) >> 2);
}

inline bool Via6522::shiftOwnsCB2() const {
    // The four shift-out modes drive CB2 with the register's output bit.
    return static_cast<std::uint8_t>(shiftMode()) >= static_cast<std::uint8_t>(ShiftMode::OutFreeT2);
}

inline Via6522::Control2 Via6522::ca2Control() const { return static_cast<Control2>((state_.pcr >> 1) & 7); }
inline Via6522::Control2 Via6522::cb2Control() const { return static_cast<Control2>((state_.pcr >> 5) & 7); }

// ---------------------------------------------------------------------------------------
// Pins

inline ViaPins Via6522::outputs() const {
    const State& s = state_;
    ViaPins p;
    p.ddrA = s.ddra;
    p.portA = static_cast<std::uint8_t>(s.ora | ~s.ddra);  // undriven lines are pulled high
    p.ddrB = s.ddrb;
    p.portB = static_cast<std::uint8_t>(s.orb | ~s.ddrb);
    if (s.acr & AcrT1OnPB7) {
        // Timer 1 drives PB7 whatever DDRB says.
        p.ddrB |= 0x80;
        p.portB = static_cast<std::uint8_t>((p.portB & 0x7F) | (s.t1Pb7 ? 0x80 : 0));
    }
    auto level = [](Control2 c, bool handshakeLow, Tick pulseEndAt) {
        // The manual outputs first (the console's ZERO and BLANK); an input floats high, as
        // nothing on this console drives it.
        if (c >= Control2::Low) return c == Control2::High;
        if (c < Control2::Handshake) return true;
        return c == Control2::Handshake ? !handshakeLow : pulseEndAt == kNever;
    };
    p.ca2 = level(ca2Control(), s.ca2HandshakeLow, s.ca2PulseEndAt);
    p.cb2 = shiftOwnsCB2() ? s.srOut : level(cb2Control(), s.cb2HandshakeLow, s.cb2PulseEndAt);
    return p;
}

void Via6522::updatePins(Tick at) {
    ViaPins p = outputs();
    if (samplesPortA()) {
        // Port A lines set as inputs carry whatever the outside drives (the sound chip's bus).
        const std::uint8_t in = portAInput_(p, at);
        p.portA = static_cast<std::uint8_t>((state_.ora & state_.ddra) | (in & ~state_.ddra));
    }
    const PinLines changed = pin_lines::of(p) ^ pin_lines::of(state_.pins);
    if (changed == 0) return;
    state_.pins = p;
    const PinLines told = settings_.keepNextEvent ? changed : pin_lines::kAll;
    for (const Listener& l : listeners_)
        if (l.lines & told) l.listener->pinsChanged(state_.pins, at);
}

void Via6522::addListener(PinListener* l) {
    if (!l) return;
    const auto same = [l](const Listener& e) { return e.listener == l; };
    if (std::find_if(listeners_.begin(), listeners_.end(), same) != listeners_.end()) return;
    listeners_.push_back({l, l->linesListenedTo()});
}

void Via6522::removeListener(PinListener* l) {
    std::erase_if(listeners_, [l](const Listener& e) { return e.listener == l; });
}

std::uint8_t Via6522::portAInputLines(Tick at) {
    updatePins(at);  // sample the outside now
    return state_.pins.portA;
}

std::uint8_t Via6522::portBInputLines(Tick at) {
    return portBInput_ ? portBInput_(state_.pins, at) : 0xFF;
}

std::uint8_t Via6522::readPortA(Tick at) {
    // With latching on, the input lines read as they were at CA1's last active edge.
    return (state_.acr & AcrPALatch) ? state_.paLatched : portAInputLines(at);
}

std::uint8_t Via6522::readPortB(Tick at) {
    const State& s = state_;
    // With latching on, the input lines read as they were at CB1's last active edge.
    const std::uint8_t in = (s.acr & AcrPBLatch) ? s.pbLatched : portBInputLines(at);
    auto v = static_cast<std::uint8_t>((s.orb & s.ddrb) | (in & ~s.ddrb));
    if (s.acr & AcrT1OnPB7) v = static_cast<std::uint8_t>((v & 0x7F) | (s.t1Pb7 ? 0x80 : 0));
    return v;
}

// ---------------------------------------------------------------------------------------
// Timers

Tick Via6522::timeoutTick(std::uint64_t loadCycle, std::uint16_t count) const {
    const std::uint32_t delay = std::max<std::uint32_t>(settings_.timerFlagDelayHalfCycles, 2);
    return cycleStart(loadCycle) + ticksOfCycles(count) + delay * kHalfCycle;
}

std::uint16_t Via6522::timer1Counter(std::uint64_t cycle) const {
    const State& s = state_;
    const std::int64_t m = static_cast<std::int64_t>(cycle) - static_cast<std::int64_t>(s.t1LoadCycle + 1);
    const std::uint64_t n = s.t1Count;
    if (m < 0) {
        // A reload happens after the counter has shown 0 and then 0xFFFF.
        if (s.t1Reloaded && m == -1) return 0xFFFF;
        if (s.t1Reloaded && m == -2) return 0;
        return s.t1Count;
    }
    const auto um = static_cast<std::uint64_t>(m);
    if (um <= n) return static_cast<std::uint16_t>(n - um);
    if (um == n + 1) return 0xFFFF;
    // Then it reloads from the latches and counts down again, every L + 2 cycles, in
    // one-shot mode too (free-running mode reloads through its time-out events instead, so
    // a read never gets here).
    const std::uint64_t l = s.t1Latch;
    const std::uint64_t r = (um - n - 2) % (l + 2);
    return r <= l ? static_cast<std::uint16_t>(l - r) : std::uint16_t{0xFFFF};
}

void Via6522::rebaseTimer1(std::uint64_t cycle) {
    // A write of the latches changes what later reloads load, not the run under way: make
    // that run the one the counter is described from.
    State& s = state_;
    const std::int64_t m = static_cast<std::int64_t>(cycle) - static_cast<std::int64_t>(s.t1LoadCycle + 1);
    const std::uint64_t n = s.t1Count;
    if (m < 0 || static_cast<std::uint64_t>(m) < n + 2) return;
    const std::uint64_t l = s.t1Latch;
    const std::uint64_t runs = (static_cast<std::uint64_t>(m) - n - 2) / (l + 2);
    s.t1LoadCycle += n + 2 + runs * (l + 2);
    s.t1Count = s.t1Latch;
    s.t1Reloaded = true;
}

std::uint16_t Via6522::timer2Counter(std::uint64_t cycle) const {
    const State& s = state_;
    if (s.acr & AcrT2CountPulses) return s.t2Count;  // held: PB6 never pulses on this console
    const std::int64_t m = static_cast<std::int64_t>(cycle) - static_cast<std::int64_t>(s.t2LoadCycle + 1);
    if (m < 0) return s.t2Count;
    return static_cast<std::uint16_t>(s.t2Count - static_cast<std::uint64_t>(m));
}

void Via6522::loadTimer1(std::uint64_t cycle) {
    State& s = state_;
    s.t1Count = s.t1Latch;
    s.t1LoadCycle = cycle;
    s.t1Reloaded = false;
    s.t1Pb7 = false;
    s.t1PinAt = timeoutTick(cycle, s.t1Count);
    s.t1FlagAt = roundUpToCycle(s.t1PinAt);
    s.ifr &= ~IrqT1;
}

void Via6522::loadTimer2(std::uint64_t cycle) {
    State& s = state_;
    s.t2LoadCycle = cycle;
    s.t2Armed = true;
    s.t2FlagAt = (s.acr & AcrT2CountPulses) ? kNever : roundUpToCycle(timeoutTick(cycle, s.t2Count));
    s.ifr &= ~IrqT2;
}

// ---------------------------------------------------------------------------------------
// Shift register

void Via6522::startShift(std::uint64_t cycle) {
    State& s = state_;
    const std::uint64_t first = cycle + std::max<std::uint32_t>(settings_.shiftStartDelay, 1);
    s.srShifted = 0;
    s.srNextBitAt = cycleStart(first);
    const std::uint64_t slots = kBitsPerByte + (settings_.shiftNinthSlot ? 1 : 0);
    s.srFlagAt = cycleStart(first + kCyclesPerShiftBit * slots);
}

void Via6522::stopShift() {
    State& s = state_;
    s.srLoaded = std::rotl(s.srLoaded, s.srShifted);
    s.srShifted = 0;
    s.srNextBitAt = kNever;
    s.srFlagAt = kNever;
}

// ---------------------------------------------------------------------------------------
// Time

Tick Via6522::earliestEvent() const {
    // Pairs, then pairs of pairs: the minimum without a pass over a list.
    const State& s = state_;
    const Tick t1 = std::min(s.t1PinAt, s.t1FlagAt);
    const Tick t2sr = std::min(s.t2FlagAt, std::min(s.srNextBitAt, s.srFlagAt));
    const Tick pulses = std::min(s.ca2PulseEndAt, s.cb2PulseEndAt);
    return std::min(std::min(t1, t2sr), pulses);
}

void Via6522::processEventsAt(Tick at) {
    ++eventsRun_;
    State& s = state_;
    // Of the events, a time-out on PB7, a bit shifted out and a pulse's end move a pin; a
    // flag set moves none.
    bool movesPins = false;
    if (s.t1PinAt == at) {
        movesPins = true;
        if (s.acr & AcrT1FreeRun) {
            // PB7 toggles and the counter reloads from the latches after showing 0xFFFF.
            s.t1Pb7 = !s.t1Pb7;
            s.t1LoadCycle += static_cast<std::uint64_t>(s.t1Count) + 2;
            s.t1Count = s.t1Latch;
            s.t1Reloaded = true;
            s.t1PinAt = timeoutTick(s.t1LoadCycle, s.t1Count);
        } else {
            s.t1Pb7 = true;
            s.t1PinAt = kNever;
        }
    }
    if (s.t1FlagAt == at) {
        s.ifr |= IrqT1;
        s.t1FlagAt = s.t1PinAt == kNever ? kNever : roundUpToCycle(s.t1PinAt);
    }
    if (s.t2FlagAt == at) {
        s.ifr |= IrqT2;
        s.t2Armed = false;
        s.t2FlagAt = kNever;
    }
    if (s.srNextBitAt == at) {
        movesPins = true;
        // Most significant bit first; what leaves bit 7 comes back in at bit 0.
        s.srOut = (std::rotl(s.srLoaded, s.srShifted) & 0x80) != 0;
        ++s.srShifted;
        if (s.srShifted == kBitsPerByte) {
            s.srShifted = 0;  // eight shifts bring the byte round to where it was
            s.srNextBitAt = kNever;
        } else {
            s.srNextBitAt += ticksOfCycles(kCyclesPerShiftBit);
        }
    }
    if (s.srFlagAt == at) {
        s.ifr |= IrqSR;
        s.srFlagAt = kNever;
    }
    if (s.ca2PulseEndAt == at) {
        s.ca2PulseEndAt = kNever;
        movesPins = true;
    }
    if (s.cb2PulseEndAt == at) {
        s.cb2PulseEndAt = kNever;
        movesPins = true;
    }
    updateNextEvent();
    if (movesPins || !settings_.keepNextEvent || samplesPortA()) updatePins(at);
}

void Via6522::processEventsUntil(Tick at) {
    for (Tick e = nextEventAt(); e <= at; e = nextEventAt()) processEventsAt(e);
}

// ---------------------------------------------------------------------------------------
// Power-up and reset

void Via6522::powerUp(Tick at) {
    const ViaPins before = state_.pins;
    state_ = State{};
    state_.now = at;
    state_.pins = before;
    updateNextEvent();
    updatePins(at);
}

void Via6522::reset(Tick at) {
    advanceTo(at);
    State& s = state_;
    stopShift();
    s.orb = s.ora = s.ddrb = s.ddra = 0;
    s.acr = s.pcr = s.ifr = s.ier = 0;
    s.t1PinAt = s.t1FlagAt = kNever;
    s.t1Pb7 = true;
    s.t2Armed = false;
    s.t2FlagAt = kNever;
    s.ca2HandshakeLow = s.cb2HandshakeLow = false;
    s.ca2PulseEndAt = s.cb2PulseEndAt = kNever;
    s.now = at;
    updateNextEvent();
    updatePins(at);
}

// ---------------------------------------------------------------------------------------
// CA1 and CB1

void Via6522::setCA1(bool level, Tick at) {
    advanceTo(at);
    State& s = state_;
    const bool activeHigh = (s.pcr & PcrCA1Rising) != 0;
    const bool active = level != s.ca1 && level == activeHigh;
    s.ca1 = level;
    if (!active) return;
    s.paLatched = portAInputLines(at);
    s.ifr |= IrqCA1;
    if (ca2Control() == Control2::Handshake) s.ca2HandshakeLow = false;  // the data was taken
    updatePins(at);
}

void Via6522::setCB1(bool level, Tick at) {
    advanceTo(at);
    State& s = state_;
    const bool activeHigh = (s.pcr & PcrCB1Rising) != 0;
    const bool active = level != s.cb1 && level == activeHigh;
    s.cb1 = level;
    if (!active) return;
    s.pbLatched = portBInputLines(at);
    s.ifr |= IrqCB1;
    if (cb2Control() == Control2::Handshake) s.cb2HandshakeLow = false;
    updatePins(at);
}

// ---------------------------------------------------------------------------------------
// Bus accesses

void Via6522::portAAccessed(Tick at) {
    // An access of ORA (not of ORA_NH) clears the CA1 flag, the CA2 flag unless CA2 is an
    // independent input, and starts the CA2 handshake or pulse.
    State& s = state_;
    s.ifr &= ~IrqCA1;
    if (!isIndependent(ca2Control())) s.ifr &= ~IrqCA2;
    if (ca2Control() == Control2::Handshake) s.ca2HandshakeLow = true;
    // The pulse is one cycle long: low until the next phi2 cycle starts.
    if (ca2Control() == Control2::Pulse) s.ca2PulseEndAt = cycleStart(cyclesOf(at) + 1);
}

void Via6522::portBWritten(Tick at) {
    State& s = state_;
    if (cb2Control() == Control2::Handshake) s.cb2HandshakeLow = true;
    if (cb2Control() == Control2::Pulse) s.cb2PulseEndAt = cycleStart(cyclesOf(at) + 1);
}

std::uint8_t Via6522::read(std::uint8_t reg, Tick at) {
    advanceTo(at);
    State& s = state_;
    const std::uint64_t cycle = cyclesOf(at);
    std::uint8_t v = 0;
    switch (static_cast<Reg>(reg & 15)) {
    case ORB:
        v = readPortB(at);
        s.ifr &= ~IrqCB1;
        if (!isIndependent(cb2Control())) s.ifr &= ~IrqCB2;
        break;
    case ORA:
        v = readPortA(at);
        portAAccessed(at);
        break;
    case ORA_NH: v = readPortA(at); break;
    case DDRB: v = s.ddrb; break;
    case DDRA: v = s.ddra; break;
    case T1CL:
        v = lo(timer1Counter(cycle));
        s.ifr &= ~IrqT1;
        break;
    case T1CH: v = hi(timer1Counter(cycle)); break;
    case T1LL: v = lo(s.t1Latch); break;
    case T1LH: v = hi(s.t1Latch); break;
    case T2CL:
        v = lo(timer2Counter(cycle));
        s.ifr &= ~IrqT2;
        break;
    case T2CH: v = hi(timer2Counter(cycle)); break;
    case SR:
        v = std::rotl(s.srLoaded, s.srShifted);
        s.ifr &= ~IrqSR;
        if (shiftMode() == ShiftMode::OutUnderPhi2) {
            // A read starts another eight shifts of what the register holds.
            s.srLoaded = v;
            startShift(cycle);
        }
        break;
    case ACR: v = s.acr; break;
    case PCR: v = s.pcr; break;
    case IFR: v = static_cast<std::uint8_t>(s.ifr | (irqActive() ? IrqAny : 0)); break;
    case IER: v = static_cast<std::uint8_t>(s.ier | IrqAny); break;
    }
    // Of the reads, only one of ORA (CA2's pulse) and one of SR (another eight shifts) set
    // an event's tick.
    const Reg r = static_cast<Reg>(reg & 15);
    if (!settings_.keepNextEvent || r == ORA || r == SR) updateNextEvent();
    // Of the reads, only one of ORA moves a pin (CA2's handshake or pulse).
    if (!settings_.keepNextEvent || (reg & 15) == ORA || samplesPortA()) updatePins(at);
    return v;
}

void Via6522::writeAcr(std::uint8_t value, Tick at) {
    State& s = state_;
    const bool ownedCB2 = shiftOwnsCB2();
    const bool wasShifting = shiftMode() == ShiftMode::OutUnderPhi2;
    const bool wasCounting = (s.acr & AcrT2CountPulses) != 0;
    const std::uint64_t cycle = cyclesOf(at);
    const std::uint16_t t2Now = timer2Counter(cycle);
    s.acr = value;
    // Taking CB2 over, the shift register holds the line where it was until its first bit.
    if (!ownedCB2 && shiftOwnsCB2()) s.srOut = s.pins.cb2;
    if (wasShifting && shiftMode() != ShiftMode::OutUnderPhi2) stopShift();
    const bool counting = (s.acr & AcrT2CountPulses) != 0;
    if (counting != wasCounting) {
        // Timer 2 stops at its present count (pulse counting) or resumes from it.
        s.t2Count = t2Now;
        s.t2LoadCycle = cycle > 0 ? cycle - 1 : 0;
        s.t2FlagAt = (!counting && s.t2Armed) ? roundUpToCycle(timeoutTick(s.t2LoadCycle, s.t2Count)) : kNever;
        if (s.t2FlagAt != kNever && s.t2FlagAt <= at) s.t2FlagAt = roundUpToCycle(at + 1);
    }
}

void Via6522::write(std::uint8_t reg, std::uint8_t value, Tick at) {
    advanceTo(at);
    State& s = state_;
    const std::uint64_t cycle = cyclesOf(at);
    bool refresh = false;
    bool movesPins = true;  // the timers' registers, SR, IFR and IER drive no pin at once
    bool timing = false;    // the write may set the tick of an event (a time-out, a bit, a pulse end)
    switch (static_cast<Reg>(reg & 15)) {
    case ORB:
        s.orb = value;
        s.ifr &= ~IrqCB1;
        if (!isIndependent(cb2Control())) s.ifr &= ~IrqCB2;
        portBWritten(at);
        timing = cb2Control() == Control2::Pulse;
        break;
    case ORA:
        s.ora = value;
        portAAccessed(at);
        timing = ca2Control() == Control2::Pulse;
        break;
    case ORA_NH: s.ora = value; break;
    case DDRB: s.ddrb = value; break;
    case DDRA: s.ddra = value; break;
    case T1CL:
    case T1LL:
        rebaseTimer1(cycle);
        s.t1Latch = static_cast<std::uint16_t>((s.t1Latch & 0xFF00) | value);
        movesPins = false;
        break;
    case T1LH:
        rebaseTimer1(cycle);
        s.t1Latch = static_cast<std::uint16_t>((s.t1Latch & 0x00FF) | (value << 8));
        if (settings_.t1LatchHighWriteClearsFlag) s.ifr &= ~IrqT1;
        movesPins = false;
        break;
    case T1CH:
        s.t1Latch = static_cast<std::uint16_t>((s.t1Latch & 0x00FF) | (value << 8));
        loadTimer1(cycle);
        timing = true;
        break;
    case T2CL:
        s.t2LatchLow = value;
        movesPins = false;
        break;
    case T2CH:
        s.t2Count = static_cast<std::uint16_t>((value << 8) | s.t2LatchLow);
        loadTimer2(cycle);
        refresh = true;
        movesPins = false;
        timing = true;
        break;
    case SR:
        // The output bit on CB2 changes only as the bits are clocked out.
        s.srLoaded = value;
        s.srShifted = 0;
        s.srNextBitAt = s.srFlagAt = kNever;
        s.ifr &= ~IrqSR;
        if (shiftMode() == ShiftMode::OutUnderPhi2) startShift(cycle);
        movesPins = false;
        timing = true;
        break;
    case ACR:
        writeAcr(value, at);
        timing = true;
        break;
    case PCR:
        s.pcr = value;
        s.ca2HandshakeLow = s.cb2HandshakeLow = false;
        break;
    case IFR:
        s.ifr &= static_cast<std::uint8_t>(~(value & 0x7F));
        movesPins = false;
        break;
    case IER:
        if (value & IrqAny) s.ier |= value & 0x7F;
        else s.ier &= static_cast<std::uint8_t>(~(value & 0x7F));
        movesPins = false;
        break;
    }
    // The ports, the latches, PCR, IFR and IER leave every event where it was.
    if (timing || !settings_.keepNextEvent) updateNextEvent();
    if (movesPins || !settings_.keepNextEvent || samplesPortA()) updatePins(at);
    if (refresh)
        for (const Listener& l : listeners_) l.listener->refreshStarted(at);
}

}  // namespace quastron::console

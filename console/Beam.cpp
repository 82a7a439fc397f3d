#include "console/Beam.h"

#include <algorithm>
#include <cmath>

#include "console/Tube.h"

namespace quastron::console {

namespace {

// Port B bits the beam listens to.
enum PortBBit : std::uint8_t {
    kMuxDisable = 0x01,  // PB0: 1 switches the multiplexer off
    kMuxSelect = 0x06,   // PB1-2: the multiplexer channel
    kRamp = 0x80,        // PB7: low lets the integrators run
};
constexpr int kMuxSelectShift = 1;

// Multiplexer channels.
enum Channel : std::uint8_t { kChannelY = 0, kChannelRef = 1, kChannelZ = 2, kChannelSound = 3 };

// The multiplexer's state as one value: its channel, or kMuxOff.
constexpr std::int32_t kMuxOff = -1;

std::int32_t dacOf(const ViaPins& pins) { return static_cast<std::int8_t>(pins.portA); }

std::int32_t muxOf(const ViaPins& pins) {
    if (pins.portB & kMuxDisable) {
        return kMuxOff;
    }
    return (pins.portB & kMuxSelect) >> kMuxSelectShift;
}

bool rampOf(const ViaPins& pins) { return (pins.portB & kRamp) == 0; }

}  // namespace

Beam::Beam(Tube& tube) : Beam(tube, Settings{}) {}

Beam::Beam(Tube& tube, const Settings& settings) : tube_(tube) {
    configure(settings);
    reset(0);
}

void Beam::configure(const Settings& settings) {
    settings_ = settings;
    immediate_ = settings_.delays == Delays{};
}

void Beam::reset(Tick at) { reset(at, ViaPins{}); }

void Beam::reset(Tick at, const ViaPins& pins) {
    if (state_.pieceOpen) {
        integrateTo(std::max(at, state_.now));
        closePiece();
    }
    state_ = State{};
    state_.now = at;
    state_.anchor = at;
    state_.pins = pins;
    state_.dac = dacOf(pins);
    const std::int32_t mux = muxOf(pins);
    state_.muxEnabled = mux != kMuxOff;
    state_.muxChannel = static_cast<std::uint8_t>(mux == kMuxOff ? kChannelSound : mux);
    state_.ramp = rampOf(pins);
    state_.zero = !pins.ca2;
    state_.blank = !pins.cb2;
}

void Beam::pinsChanged(const ViaPins& pins, Tick at) {
    advanceTo(at);
    const ViaPins old = state_.pins;
    state_.pins = pins;
    const Tick now = state_.now;
    if (immediate_) {
        // No analogue delays: each change acts now, in the order the delayed ones would.
        const auto portB = static_cast<std::uint8_t>(pins.portB ^ old.portB);
        if (pins.portA != old.portA) act<Input::Dac>(dacOf(pins));
        if ((portB & (kMuxDisable | kMuxSelect)) && muxOf(pins) != muxOf(old)) act<Input::Mux>(muxOf(pins));
        if (portB & kRamp) act<Input::Ramp>(rampOf(pins));
        if (pins.ca2 != old.ca2) act<Input::Zero>(!pins.ca2);
        if (pins.cb2 != old.cb2) act<Input::Blank>(!pins.cb2);
        return;
    }
    const Delays& d = settings_.delays;
    if (dacOf(pins) != dacOf(old)) {
        schedule(now + ticksOfCycles(d.dac), Input::Dac, dacOf(pins));
    }
    if (muxOf(pins) != muxOf(old)) {
        schedule(now + ticksOfCycles(d.mux), Input::Mux, muxOf(pins));
    }
    if (rampOf(pins) != rampOf(old)) {
        const bool on = rampOf(pins);
        schedule(now + ticksOfCycles(on ? d.rampOn : d.rampOff), Input::Ramp, on);
    }
    if (pins.ca2 != old.ca2) {
        schedule(now + ticksOfCycles(d.zero), Input::Zero, !pins.ca2);
    }
    if (pins.cb2 != old.cb2) {
        schedule(now + ticksOfCycles(d.blank), Input::Blank, !pins.cb2);
    }
}

void Beam::refreshStarted(Tick at) {
    flush(at);
    tube_.endRefresh(at);
}

void Beam::flush(Tick at) {
    advanceTo(at);
    if (state_.pieceOpen) {
        closePiece();
        notePathChange();
    }
}

Beam::Point Beam::position() const {
    const Point p = here();
    return onFace(p.x, p.y);
}

bool Beam::lit() const { return !state_.blank && brightness() > 0; }

double Beam::ySampleHold() const { return holdNow(kChannelY); }

double Beam::offsetReference() const { return holdNow(kChannelRef); }

std::int32_t Beam::brightness() const { return zNow(); }

inline double& Beam::hold(std::int32_t channel) {
    return channel == kChannelY ? state_.yHold : channel == kChannelRef ? state_.refHold : state_.zHold;
}

inline const double& Beam::hold(std::int32_t channel) const {
    return channel == kChannelY ? state_.yHold : channel == kChannelRef ? state_.refHold : state_.zHold;
}

// How much of the way to its target a charging hold gets in `cycles`: 1 - e^(-t/tau).
double Beam::chargedFraction(double cycles) const { return -std::expm1(-cycles / settings_.holdChargeCycles); }

inline double Beam::holdNow(std::int32_t channel) const {
    const double h = hold(channel);
    if (state_.charging != channel) {
        return h;
    }
    const double cycles = static_cast<double>(state_.now - state_.anchor) / kTicksPerCycle;
    return h + (state_.chargeTarget - h) * chargedFraction(cycles);
}

inline std::int32_t Beam::zNow() const {
    const double z = holdNow(kChannelZ);  // 0-127
    // A hold that takes the DAC's value at once holds a whole number: nothing to round.
    const auto whole = static_cast<std::int32_t>(z);
    return whole == z ? whole : static_cast<std::int32_t>(std::lround(z));
}

void Beam::applyDueUntil(Tick at) {
    while (!state_.pending.empty() && state_.pending.front().at <= at) {
        const Pending change = state_.pending.front();
        state_.pending.erase(state_.pending.begin());
        integrateTo(change.at);
        apply(change);
    }
}

inline void Beam::schedule(Tick at, Input input, std::int32_t value) {
    const Pending change{at, input, value};
    if (at <= state_.now) {
        apply(change);
        return;
    }
    // After every change due at the same tick: changes made together act in the order made.
    auto pos = std::upper_bound(state_.pending.begin(), state_.pending.end(), at,
                                [](Tick t, const Pending& p) { return t < p.at; });
    state_.pending.insert(pos, change);
}

inline void Beam::integrateTo(Tick at) { state_.now = std::max(state_.now, at); }

inline Beam::Point Beam::here() const { return hereAt(velocity()); }

// here() with the rate velocity() gives now, worked out already.
inline Beam::Point Beam::hereAt(const Point& v) const {
    // Stopped or held, the integrators stay where they were: adding their zero rate would
    // give the same numbers (the position is never a negative zero).
    if (!state_.ramp || state_.zero) return {state_.x, state_.y};
    // Rate times ticks is exact; one division per look, however often anyone looks.
    const double ticks = static_cast<double>(state_.now - state_.anchor);
    Point p{state_.x + v.x * ticks / kTicksPerCycle, state_.y + v.y * ticks / kTicksPerCycle};
    // A hold charging while it feeds running integrators: its rate is exponential in time,
    // and so is its integral. v holds its value at `anchor`; what it gains since then adds
    //   delta * (t - tau * (1 - e^(-t/tau)))   with delta = target - hold at anchor.
    const bool feedsIntegrators = state_.charging == kChannelY || state_.charging == kChannelRef;
    if (feedsIntegrators && state_.ramp && !state_.zero) {
        const double t = ticks / kTicksPerCycle;
        const double delta = state_.chargeTarget - hold(state_.charging);
        const double gained = delta * (t - settings_.holdChargeCycles * chargedFraction(t));
        const double gx = 1.0 + settings_.sizeErrorX;
        const double gy = 1.0 + settings_.sizeErrorY;
        if (state_.charging == kChannelY) {
            p.y += gained * gy;
        } else {  // the reference is subtracted from both axes
            p.x -= gained * gx;
            p.y -= gained * gy;
        }
    }
    return p;
}

inline void Beam::rebase() {
    const Point p = here();
    state_.x = p.x;
    state_.y = p.y;
    if (state_.charging != kNotCharging) {
        hold(state_.charging) = holdNow(state_.charging);
    }
    state_.anchor = state_.now;
}

inline Beam::Point Beam::velocity() const {
    if (!state_.ramp || state_.zero) {
        return {};
    }
    // The rates at `anchor` (a charging hold's change since then is in here()).
    const double ref = state_.refHold;
    return {(state_.dac - ref + settings_.driftX) * (1.0 + settings_.sizeErrorX),
            (state_.yHold - ref + settings_.driftY) * (1.0 + settings_.sizeErrorY)};
}

// One input taking its new value now: the path so far with the inputs as they were, then
// the new piece, if any.
template <Beam::Input kInput>
inline void Beam::act(std::int32_t value) {
    rebase();  // the path so far, with the inputs as they were
    switch (kInput) {
    case Input::Dac:
        state_.dac = value;
        updateSampleHolds();
        break;
    case Input::Mux:
        state_.muxEnabled = value != kMuxOff;
        if (state_.muxEnabled) {
            state_.muxChannel = static_cast<std::uint8_t>(value);
        }
        updateSampleHolds();
        break;
    case Input::Ramp:
        state_.ramp = value != 0;
        break;
    case Input::Zero:
        state_.zero = value != 0;
        if (state_.zero) {
            // The integrators are discharged at once: the spot jumps to the centre,
            // which ends whatever was being drawn.
            if (state_.pieceOpen && (state_.x != 0.0 || state_.y != 0.0)) {
                closePiece();
            }
            state_.x = 0.0;
            state_.y = 0.0;
        }
        break;
    case Input::Blank:
        state_.blank = value != 0;
        break;
    case Input::YHold:
    case Input::RefHold:
    case Input::ZHold: {
        const std::int32_t channel = kInput == Input::YHold     ? kChannelY
                                     : kInput == Input::RefHold ? kChannelRef
                                                                      : kChannelZ;
        if (charges()) {
            state_.charging = channel;  // the multiplexer connects one hold at a time
            state_.chargeTarget = value;
        } else {
            hold(channel) = value;
        }
        break;
    }
    case Input::Release:
        state_.charging = kNotCharging;  // the hold keeps what it reached
        break;
    }
    notePathChange();
}

void Beam::apply(const Pending& change) {
    switch (change.input) {
    case Input::Dac: act<Input::Dac>(change.value); break;
    case Input::Mux: act<Input::Mux>(change.value); break;
    case Input::Ramp: act<Input::Ramp>(change.value); break;
    case Input::Zero: act<Input::Zero>(change.value); break;
    case Input::Blank: act<Input::Blank>(change.value); break;
    case Input::YHold: act<Input::YHold>(change.value); break;
    case Input::RefHold: act<Input::RefHold>(change.value); break;
    case Input::ZHold: act<Input::ZHold>(change.value); break;
    case Input::Release: act<Input::Release>(change.value); break;
    }
}

void Beam::updateSampleHolds() {
    if (charges()) {
        feedHolds();
        return;
    }
    if (!state_.muxEnabled) {
        return;
    }
    switch (state_.muxChannel) {
    case kChannelY:
        setHoldTarget(state_.yTarget, Input::YHold, state_.dac);
        break;
    case kChannelRef:
        setHoldTarget(state_.refTarget, Input::RefHold, state_.dac);
        break;
    case kChannelZ:
        // The brightness amplifier passes only positive levels.
        setHoldTarget(state_.zTarget, Input::ZHold, std::max(state_.dac, 0));
        break;
    default:
        break;  // the sound output: the sound chip's concern
    }
}

void Beam::feedHolds() {
    const bool toHold = state_.muxEnabled && state_.muxChannel != kChannelSound;
    const std::int32_t channel = toHold ? state_.muxChannel : kNotCharging;
    // The brightness amplifier passes only positive levels.
    const std::int32_t value = channel == kChannelZ ? std::max(state_.dac, 0) : state_.dac;
    if (channel == state_.feedChannel && (channel == kNotCharging || value == state_.feedValue)) {
        return;
    }
    state_.feedChannel = channel;
    state_.feedValue = value;
    // The sample-and-hold delay shifts the charging, start and end alike.
    const Tick at = state_.now + ticksOfCycles(settings_.delays.sampleHold);
    switch (channel) {
    case kChannelY: schedule(at, Input::YHold, value); break;
    case kChannelRef: schedule(at, Input::RefHold, value); break;
    case kChannelZ: schedule(at, Input::ZHold, value); break;
    default: schedule(at, Input::Release, 0); break;
    }
}

void Beam::setHoldTarget(std::int32_t& target, Input output, std::int32_t value) {
    if (target == value) {
        return;
    }
    target = value;
    if (immediate_) {
        apply({state_.now, output, value});
        return;
    }
    schedule(state_.now + ticksOfCycles(settings_.delays.sampleHold), output, value);
}

// Pieces are cut at every change of an input. A hold charging while it feeds running
// integrators bends the path between two changes: its ends are exact (here()), the tube
// gets the chord, which is off the curve by at most |delta| * min(T / 4, tau) units for a
// stretch of T cycles. The engine's drawing loads the holds with the ramp stopped, so the
// lines it draws are exact; cutting the curve finer would cost events for a case only an
// odd program produces. A charging Z hold is taken at each change, for the same reason:
// brightness is set before the line it is for.
inline void Beam::notePathChange() {
    const std::int32_t z = zNow();
    const bool on = !state_.blank && z > 0;
    const Point v = velocity();
    if (state_.pieceOpen && (!on || z != state_.pieceZ || v.x != state_.pieceVx || v.y != state_.pieceVy)) {
        closePiece();
    }
    if (!state_.pieceOpen && on) {
        state_.pieceOpen = true;
        state_.pieceStart = state_.now;
        const Point p = hereAt(v);
        state_.pieceX = p.x;
        state_.pieceY = p.y;
        state_.pieceVx = v.x;
        state_.pieceVy = v.y;
        state_.pieceZ = z;
    }
}

void Beam::closePiece() {
    state_.pieceOpen = false;
    if (state_.now <= state_.pieceStart) {
        return;  // lit for no time: nothing reached the phosphor
    }
    const Point from = onFace(state_.pieceX, state_.pieceY);
    const Point end = here();
    const Point to = onFace(end.x, end.y);
    Segment s;
    s.x0 = from.x;
    s.y0 = from.y;
    s.x1 = to.x;
    s.y1 = to.y;
    s.brightness = static_cast<std::uint8_t>(state_.pieceZ);
    s.cycles = static_cast<double>(state_.now - state_.pieceStart) / static_cast<double>(kTicksPerCycle);
    s.start = state_.pieceStart;
    tube_.addSegment(s);
}

Beam::Point Beam::onFace(double x, double y) const {
    return {x + settings_.offsetErrorX, y + settings_.offsetErrorY};
}

}  // namespace quastron::console

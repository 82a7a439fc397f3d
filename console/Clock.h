// The console clock: console time in ticks since power-up.
//
// Virtual mode (what tests use): time moves only when the program spends it. Every
// register access of the emulated Pi charges its cost, every spin delay its length, so a
// run is exact and does not depend on how fast the host is.
//
// Real-time mode (what a player uses): console time keeps pace with the host's monotonic
// clock. Every access and spin moves it on by its virtual cost, as in virtual mode, so a
// host faster than a Pi runs ahead of its clock; and it never falls behind the host's by
// more than a few accesses:
//   - Ahead: a wait that would only poll (a declared polling wait, with nothing due before
//     the VIA's next event) moves console time on to shortly before that event, and the host
//     sleeps while console time is more than kLead ahead of its own (keepPace). The picture
//     and the sound are worked out in console time, so they are the same however far ahead
//     the program runs; the host's clock only sets the pace, 50 refreshes a second.
//   - Behind (a host slower than a Pi, or preempted): the clock catches up with the host at
//     every few accesses and at every spin delay, except while the interface board runs a
//     bus cycle or the beam draws or sweeps. There it keeps to the virtual costs, so a host
//     that is preempted in the middle of a handshake cannot make the board finish before
//     the program has armed the edge detect that waits for it (the real Pi would not be
//     preempted between those few instructions), and a stroke is not cut short.
//
// Looking at the host's clock costs more than an emulated register access (about 65 ns
// against 15 on a virtual machine's clock), and a replay makes some hundred thousand
// accesses: the clock looks once every kAccessesPerLook accesses.
//
// The rate: the console's crystal against the Pi's clocks. Console time always counts VIA
// cycles of kTicksPerCycle; a console whose crystal runs `rate` times too fast (a fault
// for tests) is one on which everything the Pi times (its register accesses, its spins,
// its System Timer, and in real time the host's clock) takes `rate` times as many ticks.
#pragma once

#include <chrono>

#include "console/Time.h"

namespace quastron::console {

class Clock {
public:
    enum class Mode : std::uint8_t { Virtual, RealTime };

    // The rate in parts per million: 1 000 000 is a console on its 1.5 MHz.
    static constexpr std::uint64_t kRateOne = 1'000'000;

    struct State {
        Mode mode = Mode::Virtual;
        Tick now = 0;
        std::uint64_t ratePpm = kRateOne;
        bool operator==(const State&) const = default;
    };

    // Power-up: console time 0 now.
    void start(Mode mode, std::uint64_t ratePpm = kRateOne);
    Mode mode() const { return state_.mode; }
    Tick now() const { return state_.now; }

    // One register access costing `cost` ticks of the emulated processor (Pi ticks, scaled
    // by the rate; so is the delay of wait). `holding` is true while a bus cycle is in
    // flight (see above).
    void charge(Tick cost, bool holding) {
        if (state_.ratePpm != kRateOne) cost = fromPi(cost);
        if (state_.mode == Mode::Virtual) {
            state_.now += cost;
            return;
        }
        chargeRealTime(cost, holding);
    }
    // An access's cost already in console ticks, on an access that does not look at the host's
    // clock (see looksNext): in either mode it only moves console time on.
    void chargeTicks(Tick ticks) {
        state_.now += ticks;
        ++accessesSinceLook_;
    }
    // Whether the next access's charge looks at the host's clock (at the host's pace, every
    // kAccessesPerLook accesses).
    bool looksNext() const {
        return state_.mode == Mode::RealTime && accessesSinceLook_ + 1 >= kAccessesPerLook;
    }
    // A delay of `dt` ticks: virtual time jumps; in real time the delay starts at the
    // host's now at the latest (unless a cycle is in flight, as for charge), and the host
    // waits only while console time is too far ahead (keepPace).
    void wait(Tick dt, bool holding);

    // Console time moves on by `dt` ticks of its own (a wait of the program's the console has
    // worked out without it), in either mode: at the host's pace the next spin or polling
    // pass keeps pace.
    void skip(Tick dt) { state_.now += dt; }

    // Real time only: console time moves on to tick `at` (a polling wait the console has
    // worked out without its passes), and the host keeps pace.
    void idleUntil(Tick at);
    // How far console time may run ahead of the host's in real time.
    static constexpr Tick kLead = 20'000 * kTicksPerMicro;

    // The console was stopped for `host` of the host's time (a paused front end): in real
    // time the clock goes on from where it stood, as if that time had not passed. Virtual
    // time does not move while nothing runs, so it is not affected.
    void skipHostTime(std::chrono::steady_clock::duration host);

    // A span the Pi measures, in console ticks; and back: what the Pi's clocks (the
    // System Timer) have counted by console tick `at`.
    Tick fromPi(Tick piTicks) const;
    Tick toPi(Tick at) const;

    const State& state() const { return state_; }

private:
    static constexpr unsigned kAccessesPerLook = 16;

    Tick hostNow() const;
    // The host's clock as last looked at, for the accesses until the next look.
    Tick lookAtHost() {
        accessesSinceLook_ = 0;
        lastHost_ = hostNow();
        return lastHost_;
    }
    void chargeRealTime(Tick cost, bool holding);
    // Sleeps while console time is more than kLead ahead of the host's.
    void keepPace();

    State state_;
    std::chrono::steady_clock::time_point origin_{};
    Tick lastHost_ = 0;
    unsigned accessesSinceLook_ = 0;
};

}  // namespace quastron::console

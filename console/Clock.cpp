/*
 * Moves console time on by the program's costs and, in real time, ties it to the host's steady
 * clock. Charges and waits pull it up when it lags; keepPace sleeps when it leads too far. Host
 * readings count from the origin that start sets.
 */
#include "console/Clock.h"

#include <algorithm>
#include <thread>

namespace quastron::console {

namespace {

// t * num / den without overflowing 64 bits (num and den are near a million).
Tick scale(Tick t, std::uint64_t num, std::uint64_t den) {
    if (num == den) return t;
    // Quotient and remainder are scaled apart for the same rounded-down result: 2,500,000 at
    // 1,200,000/1,000,000 gives 2,400,000 + 600,000.
    return t / den * num + t % den * num / den;
}

}  // namespace

void Clock::start(Mode mode, std::uint64_t ratePpm) {
    state_ = State{mode, 0, ratePpm == 0 ? kRateOne : ratePpm};
    origin_ = std::chrono::steady_clock::now();
    lastHost_ = 0;
    accessesSinceLook_ = 0;
}

Tick Clock::fromPi(Tick piTicks) const { return scale(piTicks, state_.ratePpm, kRateOne); }
Tick Clock::toPi(Tick at) const { return scale(at, kRateOne, state_.ratePpm); }

Tick Clock::hostNow() const {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - origin_);
    return fromPi(static_cast<Tick>(ns.count()) * kTicksPerNs);
}

void Clock::skipHostTime(std::chrono::steady_clock::duration host) {
    if (state_.mode == Mode::RealTime && host.count() > 0) {
        origin_ += host;
        lookAtHost();
    }
}

void Clock::chargeRealTime(Tick cost, bool holding) {
    state_.now += cost;
    if (++accessesSinceLook_ < kAccessesPerLook) return;
    const Tick host = lookAtHost();
    if (!holding) state_.now = std::max(state_.now, host);
}

void Clock::keepPace() {
    // An old reading can only be too low, so being within kLead of it already rules out a sleep,
    // without another look.
    if (state_.now <= lastHost_ + kLead) return;
    for (Tick host = lookAtHost(); state_.now > host + kLead; host = lookAtHost())
        std::this_thread::sleep_until(origin_ + std::chrono::nanoseconds(toPi(state_.now - kLead) / kTicksPerNs));
}

void Clock::idleUntil(Tick at) {
    if (state_.mode != Mode::RealTime) return;
    state_.now = std::max(state_.now, at);
    keepPace();
}

void Clock::wait(Tick piDt, bool holding) {
    const Tick dt = fromPi(piDt);
    // Catching up before dt is added makes a late program's delay run in full from the host's
    // present.
    if (state_.mode == Mode::RealTime && !holding) state_.now = std::max(state_.now, lookAtHost());
    state_.now += dt;
    if (state_.mode == Mode::RealTime) keepPace();
}

}  // namespace quastron::console

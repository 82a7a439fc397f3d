#include "console/Clock.h"

#include <algorithm>
#include <thread>

namespace quastron::console {

namespace {

// t * num / den without overflowing 64 bits (num and den are near a million).
Tick scale(Tick t, std::uint64_t num, std::uint64_t den) {
    if (num == den) return t;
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
    const Tick host = ++accessesSinceLook_ >= kAccessesPerLook ? lookAtHost() : lastHost_;
    const Tick target = holding ? std::min(host, state_.now + cost) : host;
    state_.now = std::max(state_.now, target);
}

void Clock::idleUntil(Tick at) {
    if (state_.mode != Mode::RealTime) return;
    std::this_thread::sleep_until(origin_ + std::chrono::nanoseconds(toPi(at) / kTicksPerNs));
    state_.now = std::max(state_.now, lookAtHost());
}

void Clock::wait(Tick piDt, bool holding) {
    const Tick dt = fromPi(piDt);
    if (state_.mode == Mode::RealTime && !holding) state_.now = std::max(state_.now, lookAtHost());
    const Tick target = state_.now + dt;
    if (state_.mode == Mode::RealTime) {
        // Long waits sleep most of the way; the last stretch spins, as short delays must
        // not be rounded up to the scheduler's granularity.
        constexpr Tick kSpinTail = 200'000 * kTicksPerNs;
        for (Tick host = hostNow(); host < target; host = hostNow()) {
            if (target - host > kSpinTail)
                std::this_thread::sleep_for(std::chrono::nanoseconds(toPi(target - host - kSpinTail) / kTicksPerNs));
        }
    }
    state_.now = target;
}

}  // namespace quastron::console

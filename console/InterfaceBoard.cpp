/*
 * Answers request edges from the Pi with a bus cycle run in two timed steps. pinsChanged() passes
 * a rising request to start(), which latches the pins and schedules the access or, for a deferred
 * request without an active interrupt, leaves that to irqChanged(). The caller then runs
 * runEvent() at the tick nextEventAt() names, first for the access, then for the completion. The
 * phase in state_ decides which inputs count: a new request is taken only when idle.
 */
#include "console/InterfaceBoard.h"

#include "console/GpioBlock.h"

namespace quastron::console {

namespace {

constexpr bool pinHigh(std::uint32_t levels, unsigned pin) { return (levels >> pin) & 1u; }
constexpr std::uint32_t kDataPins = 0xFFu << board_pin::D0;

}  // namespace

void InterfaceBoard::reset(const Settings& settings, Tick at) {
    settings_ = settings;
    // Also forgets the request levels and the completed count, so a request line already high
    // counts as risen at the next pinsChanged(), and answersFor starts afresh.
    state_ = State{};
    gpio_.releaseMany(kDataPins, at);
    if (!settings_.present) {
        gpio_.release(board_pin::Presence, at);
        gpio_.release(board_pin::Handshake, at);
        gpio_.release(board_pin::Irq, at);
        return;
    }
    gpio_.drive(board_pin::Presence, false, at);
    gpio_.drive(board_pin::Handshake, true, at);
    if (settings_.faults.irqWired)
        gpio_.drive(board_pin::Irq, false, at);
    else
        gpio_.release(board_pin::Irq, at);
}

bool InterfaceBoard::answering() const {
    if (!settings_.present || !settings_.answers) return false;
    // With answersFor at 2, requests made at a completed count of 0 and 1 are answered and the
    // next is ignored.
    return settings_.faults.answersFor == 0 || state_.completed < settings_.faults.answersFor;
}

std::uint8_t InterfaceBoard::addressSeen(std::uint8_t address) const {
    const int a = settings_.faults.swapAddressA;
    const int b = settings_.faults.swapAddressB;
    if (a < 0 || b < 0 || a > 3 || b > 3) return address;
    const unsigned bitA = (address >> a) & 1u;
    const unsigned bitB = (address >> b) & 1u;
    if (bitA == bitB) return address;
    return static_cast<std::uint8_t>(address ^ (1u << a) ^ (1u << b));
}

void InterfaceBoard::pinsChanged(std::uint32_t levels, Tick at) {
    const bool request = pinHigh(levels, board_pin::Request);
    const bool deferred = pinHigh(levels, board_pin::RequestDeferred);
    const bool rose = (request && !state_.requestHigh) || (deferred && !state_.deferredHigh);
    // Recorded in every phase: runEvent() needs the current levels to choose between holding and
    // idle, and an edge that finds the board occupied must not count again later.
    state_.requestHigh = request;
    state_.deferredHigh = deferred;
    if (!settings_.present) return;

    if (state_.phase == Phase::Idle && rose && answering()) {
        // An ordinary request wins over a deferred one up at the same moment.
        start(levels, /*deferred=*/!request, at);
    } else if (state_.phase == Phase::Holding && !request && !deferred) {
        releaseData(at);
        state_.phase = Phase::Idle;
    }
}

void InterfaceBoard::start(std::uint32_t levels, bool deferred, Tick at) {
    BusRequest& cycle = state_.cycle;
    cycle.write = !pinHigh(levels, board_pin::ReadWrite);
    cycle.deferred = deferred;
    cycle.selectA = pinHigh(levels, board_pin::SelectA);
    cycle.selectB = pinHigh(levels, board_pin::SelectB);
    cycle.address = addressSeen(static_cast<std::uint8_t>((levels >> board_pin::A0) & 0xFu));
    const Faults& f = settings_.faults;
    cycle.data = static_cast<std::uint8_t>(((levels >> board_pin::D0) | f.dataStuckHigh) & ~f.dataStuckLow);
    state_.readValue.reset();
    gpio_.drive(board_pin::Handshake, false, at);
    // The interrupt counts by level, so one already active lets a deferred cycle run without
    // waiting.
    if (deferred && !state_.irq) {
        state_.phase = Phase::WaitingForIrq;
        return;
    }
    schedule(at);
}

void InterfaceBoard::schedule(Tick from) {
    state_.phase = Phase::Running;
    state_.next = Step::Access;
    state_.nextAt = ticksOfCycles(cyclesOf(from) + 1);
}

void InterfaceBoard::irqChanged(bool active, Tick at) {
    state_.irq = active;
    if (!settings_.present) return;
    if (settings_.faults.irqWired) gpio_.drive(board_pin::Irq, active, at);
    if (active && state_.phase == Phase::WaitingForIrq) schedule(at);
}

void InterfaceBoard::runEvent() {
    const Tick at = state_.nextAt;
    switch (state_.next) {
    case Step::None:
        return;
    case Step::Access:
        state_.readValue = port_.busCycle(state_.cycle, at);
        // Whatever the port returns for a write is dropped, so completion drives the data lines
        // only for a read that got a byte.
        if (state_.cycle.write) state_.readValue.reset();
        state_.next = Step::Complete;
        state_.nextAt = at + kTicksPerCycle + settings_.handshakeDelay;
        return;
    case Step::Complete:
        state_.next = Step::None;
        ++state_.completed;
        if (state_.readValue) {
            const Faults& f = settings_.faults;
            state_.readValue = static_cast<std::uint8_t>((*state_.readValue | f.dataStuckHigh) & ~f.dataStuckLow);
            // The byte goes out before the handshake rises, so it is in place for whoever reacts
            // to that edge.
            gpio_.driveMany(kDataPins, static_cast<std::uint32_t>(*state_.readValue) << board_pin::D0, at);
            state_.drivingData = true;
        }
        gpio_.drive(board_pin::Handshake, true, at);
        // If the request fell during the cycle, pinsChanged() has already seen that edge and will
        // not release the data, so it is done here.
        if (state_.requestHigh || state_.deferredHigh) {
            state_.phase = Phase::Holding;
        } else {
            releaseData(at);
            state_.phase = Phase::Idle;
        }
        return;
    }
}

void InterfaceBoard::releaseData(Tick at) {
    if (!state_.drivingData) return;
    gpio_.releaseMany(kDataPins, at);
    state_.drivingData = false;
}

}  // namespace quastron::console

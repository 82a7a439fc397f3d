#include "console/Console.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace quastron::console {

namespace {

// The VIA registers a read leaves as they were: no flag cleared, no handshake, no shift.
constexpr bool readLeavesViaAlone(std::uint8_t reg) {
    switch (static_cast<Via6522::Reg>(reg & 15)) {
    case Via6522::DDRB: case Via6522::DDRA: case Via6522::T1CH: case Via6522::T1LL: case Via6522::T1LH:
    case Via6522::T2CH: case Via6522::ACR: case Via6522::PCR: case Via6522::IFR: case Via6522::IER:
        return true;
    default:
        return false;
    }
}

}  // namespace

Console::Halted::Halted(Tick when)
    : std::runtime_error("emulated console halted at tick " + std::to_string(when) + " (VIA cycle " +
                         std::to_string(cyclesOf(when)) + "): the program is still waiting"),
      at(when) {}

Console Console::theOne_;

Console::Console() : board_(gpio_, *this) { powerUp(); }

void Console::configure(const Settings& settings) {
    settings_ = settings;
    powerUp();
}

void Console::powerUp() {
    const double factor = settings_.clockFactor > 0 ? settings_.clockFactor : 1.0;
    clock_.start(settings_.time == Settings::TimeMode::RealTime ? Clock::Mode::RealTime : Clock::Mode::Virtual,
                 static_cast<std::uint64_t>(std::llround(factor * static_cast<double>(Clock::kRateOne))));
    gpio_.reset();
    timer_.reset();
    // Every chip starts afresh at tick 0 (a fresh object, as time starts again); the
    // circuits on the VIA's pins are made afresh here too and added as its listeners and
    // input sources.
    Via6522::Settings via = settings_.via;
    via.keepNextEvent = via.keepNextEvent && settings_.fastPaths;
    via_.emplace(via);
    via_->addListener(&beam_);
    via_->powerUp(0);
    viaAt_ = 0;
    wireSound();
    beam_.configure(settings_.beam);
    beam_.reset(0, via_->pins());
    tube_.clear(0);
    viaAccesses_ = 0;
    InterfaceBoard::Settings board;
    board.present = settings_.boardPresent;
    board.answers = settings_.boardAnswers;
    board.handshakeDelay = settings_.handshakeDelay;
    board.faults = settings_.boardFaults;
    board_.reset(board, 0);
    syncIrq(0);
    gpioTrace_.clear();
    viaTrace_.clear();
    unsettled_ = 0;
    pollingWait_ = false;
    decideSkipping();
}

void Console::decideLean() {
    lean_ = settings_.fastPaths && !tracingGpio_;
    haltTick_ = settings_.haltAt != 0 ? settings_.haltAt : InterfaceBoard::kNever;
    readTicks_ = clock_.fromPi(settings_.gpioReadCost);
    writeTicks_ = clock_.fromPi(settings_.gpioWriteCost);
    timerReadTicks_ = clock_.fromPi(settings_.timerReadCost);
    findQuiet();
}

void Console::decideSkipping() {
    decideLean();
    skipping_ = settings_.fastPaths && !tracingGpio_ && !tracingVia_ && settings_.boardFaults.answersFor == 0;
    polls_.restart();
    reread_.forget();
}

Tick Console::nextChangeAt() const { return std::min(viaEventAhead(), haltTick_); }

void Console::skipRereads() {
    // The reads come every `cost` ticks; the first one at or after the change sees it. (In
    // real time the read just made may have caught up with the host: its own cost counts.)
    const Tick cost = readTicks_;
    const Tick change = std::min(board_.nextEventAt(), nextChangeAt());
    if (cost == 0 || change == InterfaceBoard::kNever || change <= now()) return;
    const Tick reads = (change - now() + cost - 1) / cost;
    clock_.skip(reads * cost);
}

std::uint64_t Console::pinsDigest() const {
    // Each word goes into the digest by one multiply (a one-to-one step, so two states that
    // differ in one word always differ), the whole mixed once at the end.
    const GpioBlock::State& g = gpio_.state();
    std::uint64_t h = 0;
    const auto add = [&h](std::uint64_t v) { h = (h ^ v) * 0xff51afd7ed558ccdull; };
    const auto pair = [](std::uint32_t low, std::uint32_t high) { return low | static_cast<std::uint64_t>(high) << 32; };
    add(pair(g.fsel[0], g.fsel[1]));
    add(pair(g.fsel[2], g.fsel[3]));
    add(pair(g.fsel[4], g.fsel[5]));
    add(pair(g.outputs, g.latch));
    add(pair(g.events, g.rising));
    add(pair(g.falling, g.high));
    add(pair(g.low, g.asyncRising));
    add(pair(g.asyncFalling, g.pudControl));
    add(pair(g.pullUp, g.pullDown));
    add(pair(g.driven, g.drivenHigh));
    add(g.levels);
    return PollSkip::mix(h);
}

void Console::idleInWait() {
    // What the wait waits for comes at the VIA's next event: console time moves on to shortly
    // before it (the host sleeps while console time is too far ahead of its own). Only once
    // the wait has polled in vain twice (the first look may already find its flag), and only
    // when the VIA has changed nothing since the pass before (what it did since may be what
    // the wait waits for, and the pass about to be made would see it).
    const std::uint64_t changes = unsettled_ + via_->eventsRun();
    const bool settled = changes == changesAtPass_;
    changesAtPass_ = changes;
    if (++passesInWait_ < 3 || !settled || holdingTime()) return;
    const Tick change = viaEventAhead();
    if (change == InterfaceBoard::kNever || change <= now() + 2 * kIdleMargin) return;
    clock_.idleUntil(change - kIdleMargin);
    runTo(now());
}

void Console::beginPass() {
    const Tick at = now();
    const auto repeat =
        polls_.passBegins({at, pinsDigest(), viaAccesses_, board_.state().completed, unsettled_ + via_->eventsRun()});
    if (!repeat || repeat->length == 0) return;
    // The whole repeats that end by the next change: every access of theirs comes before it, so
    // each sees what the ones just made saw. A wait with nothing to end it (it would poll for
    // ever) goes on in steps of a second.
    constexpr Tick kLongest = 3'000'000'000;
    const Tick change = nextChangeAt();
    const Tick room = change == InterfaceBoard::kNever ? kLongest : std::min(change - at, kLongest);
    const std::uint64_t skipped = room / repeat->length;
    if (skipped == 0) return;
    clock_.skip(skipped * repeat->length);
    viaAccesses_ += skipped * repeat->viaAccesses;
    board_.countSkipped(skipped * repeat->boardCycles);
    polls_.restart();
    runTo(now());
}

void Console::wireSound() {
    ay_.powerUp(0);
    controllers_.powerUp();
    SoundOutput::Settings sound = settings_.sound;
    sound.keepSteadyOutput = sound.keepSteadyOutput && settings_.fastPaths;
    sound_.configure(sound);
    sound_.powerUp(0);
    via_->addListener(&controllers_);
    via_->addListener(&ay_);
    via_->addListener(&sound_);
    // The sound chip drives port A while it is read; the comparator drives PB5.
    via_->setPortAInput([this](const ViaPins& out, Tick at) { return ay_.busOutput(out, at); });
    via_->setPortBInput([this](const ViaPins& out, Tick at) { return controllers_.portBLines(out, at); });
    ay_.setIoInput([this](Tick) { return controllers_.buttonLines(); });
}

void Console::resetButton() {
    runTo(now());
    ++unsettled_;
    via_->reset(now());
    syncIrq(now());
    findQuiet();
}

void Console::advance(Tick dt) {
    checkHalt();
    noteAccess(Access::Delay, 0, dt);
    const bool realTime = clock_.mode() == Clock::Mode::RealTime;
    if (realTime) runTo(now());
    clock_.wait(dt, realTime && holdingTime());
    runTo(now());
    findQuiet();
}

void Console::sync() {
    runTo(now());
    settleAt(now());
    sound_.renderTo(now());
    findQuiet();
}

void Console::runEventsTo(Tick to) {
    for (;;) {
        const Tick boardAt = board_.nextEventAt();
        const Tick viaNext = viaEventAhead();
        if (boardAt > to && viaNext > to) break;
        if (viaNext < boardAt) {
            via_->advanceTo(viaNext);
            viaAt_ = viaNext;
            syncIrq(viaNext);
        } else {
            board_.runEvent();
        }
    }
    settleAt(to);
}

std::optional<std::uint8_t> Console::busCycle(const BusRequest& request, Tick at) {
    // The console decodes 0xD000-0xD7FF (both selects) to the VIA; the rest of what the
    // selects can reach has no chip the board is wired to answer for.
    if (!(request.selectA && request.selectB)) return std::nullopt;
    viaAt_ = at;
    ++viaAccesses_;
    std::uint8_t value = request.data;
    if (request.write || !readLeavesViaAlone(request.address)) ++unsettled_;
    if (request.write)
        via_->write(request.address, request.data, at);
    else
        value = via_->read(request.address, at);
    if (tracingVia_) viaTrace_.push_back({request.address, value, request.write, cyclesOf(at)});
    syncIrq(at);
    return value;
}

std::uint32_t Console::gpioReadInFull(unsigned word) {
    checkHalt();
    runTo(now());
    const Tick at = now();
    const std::uint32_t value = gpio_.read(word);
    if (tracingGpio_) gpioTrace_.push_back({word, value, false, at});
    charge(settings_.gpioReadCost);
    afterRead(word, value, at);
    findQuiet();
    return value;
}

void Console::gpioWriteInFull(unsigned word, std::uint32_t value) {
    checkHalt();
    runTo(now());
    if (beginsPass(word, value)) {
        if (skipping_) beginPass();
        if (clock_.mode() == Clock::Mode::RealTime) idleInWait();
    }
    noteAccess(Access::GpioWrite, word, value);
    const std::uint32_t changed = gpio_.write(word, value, now());
    if (tracingGpio_) gpioTrace_.push_back({word, value, true, now()});
    if (changed & InterfaceBoard::kWatchedPins) board_.pinsChanged(gpio_.levels(), now());
    charge(settings_.gpioWriteCost);
    findQuiet();
}

std::uint32_t Console::timerReadInFull(unsigned word) {
    checkHalt();
    runTo(now());
    const std::uint32_t value = timer_.read(word, clock_.toPi(now()));
    noteAccess(Access::TimerRead, word, value);
    charge(settings_.timerReadCost);
    findQuiet();
    return value;
}

void Console::timerWrite(unsigned word, std::uint32_t value) {
    checkHalt();
    runTo(now());
    noteAccess(Access::TimerWrite, word, value);
    timer_.write(word, value);
    charge(settings_.timerWriteCost);
    findQuiet();
}

void Console::traceGpio(bool on) {
    tracingGpio_ = on;
    gpioTrace_.clear();
    decideSkipping();
}

void Console::traceVia(bool on) {
    tracingVia_ = on;
    viaTrace_.clear();
    decideSkipping();
}

}  // namespace quastron::console

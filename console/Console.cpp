#include "console/Console.h"

#include <cmath>
#include <string>

namespace quastron::console {

Console::Halted::Halted(Tick when)
    : std::runtime_error("emulated console halted at tick " + std::to_string(when) + " (VIA cycle " +
                         std::to_string(cyclesOf(when)) + "): the program is still waiting"),
      at(when) {}

Console& Console::instance() {
    static Console console;
    return console;
}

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
    via_ = std::make_unique<Via6522>(via);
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
    via_->reset(now());
    syncIrq(now());
}

void Console::advance(Tick dt) {
    checkHalt();
    clock_.wait(dt, clock_.mode() == Clock::Mode::RealTime && holdingTime());
    runTo(now());
}

void Console::sync() {
    runTo(now());
    sound_.renderTo(now());
}

void Console::runEventsTo(Tick to) {
    for (;;) {
        const Tick boardAt = board_.nextEventAt();
        Tick viaNext = via_->nextEventAt();
        if (viaNext <= viaAt_) viaNext = InterfaceBoard::kNever;  // already brought past it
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
    if (request.write)
        via_->write(request.address, request.data, at);
    else
        value = via_->read(request.address, at);
    if (tracingVia_) viaTrace_.push_back({request.address, value, request.write, cyclesOf(at)});
    syncIrq(at);
    return value;
}

void Console::gpioWrite(unsigned word, std::uint32_t value) {
    checkHalt();
    runTo(now());
    const std::uint32_t before = gpio_.levels();
    gpio_.write(word, value, now());
    if (tracingGpio_) gpioTrace_.push_back({word, value, true, now()});
    if (gpio_.levels() != before) board_.pinsChanged(gpio_.levels(), now());
    charge(settings_.gpioWriteCost);
}

std::uint32_t Console::timerRead(unsigned word) {
    checkHalt();
    runTo(now());
    const std::uint32_t value = timer_.read(word, clock_.toPi(now()));
    charge(settings_.timerReadCost);
    return value;
}

void Console::timerWrite(unsigned word, std::uint32_t value) {
    checkHalt();
    runTo(now());
    timer_.write(word, value);
    charge(settings_.timerWriteCost);
}

void Console::traceGpio(bool on) {
    tracingGpio_ = on;
    gpioTrace_.clear();
}

void Console::traceVia(bool on) {
    tracingVia_ = on;
    viaTrace_.clear();
}

}  // namespace quastron::console

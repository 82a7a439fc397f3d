// The emulated console as a whole: the Pi's GPIO block and System Timer as the stand-in
// bcm2835 library reaches them, the interface board on the cartridge port, and the
// Vectrex behind it (its VIA, and the circuits on the VIA's pins as they join).
//
// Console owns every chip, wires them, keeps the clock and the settings, and records
// traces for tests. The stand-in library drives the one global instance.
//
// Time: every GPIO or System Timer register access of the program is made at the current
// tick and then charges its cost (see Settings); spin delays advance the clock by their
// length. Before an access sees anything, everything due by the current tick has run, the
// board's steps and the VIA's internal events (timers, shift register, the IRQ line) in time
// order, so an edge or a level lands on the GPIO pins at the very tick it happens. (A chip
// with nothing due is brought up to a tick only when it next acts or is looked at: sync().)
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "console/Ay38912.h"
#include "console/Beam.h"
#include "console/Clock.h"
#include "console/Controllers.h"
#include "console/GpioBlock.h"
#include "console/InterfaceBoard.h"
#include "console/PollSkip.h"
#include "console/SoundOutput.h"
#include "console/SystemTimer.h"
#include "console/Time.h"
#include "console/Tube.h"
#include "console/Via6522.h"

namespace quastron::console {

class Console final : private CartridgePort {
public:
    struct Settings {
        enum class TimeMode : std::uint8_t { Virtual, RealTime } time = TimeMode::Virtual;
        // bcm2835_init maps the System Timer (the program runs as root); if not, bcm2835_st
        // stays MAP_FAILED as for an ordinary user.
        bool systemTimerMapped = true;
        // Faults of the interface board, for tests that ask for them.
        bool boardPresent = true;
        bool boardAnswers = true;
        // Wiring faults of a hand-built board: data lines stuck, address lines crossed, a
        // board that stops answering, the interrupt wire missing (InterfaceBoard::Faults).
        InterfaceBoard::Faults boardFaults{};
        // The console's crystal against its 1.5 MHz: 1.2 is a VIA clock of 1.8 MHz as the
        // Pi's System Timer measures it (Clock's rate). Kept to whole parts per million.
        double clockFactor = 1.0;
        // bcm2835_init fails (no peripheral window): the program cannot reach the pins.
        bool initSucceeds = true;

        // Virtual costs of the emulated Pi (a 1 GHz ARM11 reaching its peripherals
        // through the bus bridge, each access fenced by memory barriers as the library
        // does). Virtual mode charges them; real time uses them only to bound the clock's
        // step per access while a bus cycle is in flight (see Clock).
        Tick gpioReadCost = 75 * kTicksPerNs;    // one GPIO register read: 75 ns
        Tick gpioWriteCost = 50 * kTicksPerNs;   // one GPIO register write: 50 ns
        Tick timerReadCost = 75 * kTicksPerNs;   // one System Timer register read: 75 ns
        Tick timerWriteCost = 50 * kTicksPerNs;  // one System Timer register write: 50 ns
        // bcm2835_gpio_set_pud waits this long twice (control set-up, then the clock
        // pulse to the pins) on top of its four register writes: the chip asks for at least
        // 150 core cycles (600 ns at 250 MHz) each; 1 µs.
        Tick pullSettle = 1000 * kTicksPerNs;
        // The board's logic delay before a handshake edge (InterfaceBoard::Settings).
        Tick handshakeDelay = 50 * kTicksPerNs;

        // The console's shortcuts (the VIA's kept next event, nothing-due accesses, the sound
        // chip's steady output, and the program's repeated polls skipped over, see PollSkip).
        // Off, everything is worked out afresh at every access and every poll is made: slower,
        // and a reference run the shortcuts must match bit for bit.
        bool fastPaths = true;

        // Tests of waits that never end: once console time reaches this tick, the next
        // register access or delay throws Halted instead of going on for ever. 0: never.
        Tick haltAt = 0;

        // The beam's analogue imperfections (all off: an ideal beam).
        Beam::Settings beam{};
        // The VIA's timing where sources disagree (timer flag latency, shift start), and
        // the sound output's rate and buffer.
        Via6522::Settings via{};
        SoundOutput::Settings sound{};

        bool operator==(const Settings&) const = default;
    };

    // Thrown by an access at or after Settings::haltAt.
    struct Halted : std::runtime_error {
        explicit Halted(Tick at);
        Tick at;
    };

    // Traces for tests (off by default; enabling one clears it).
    struct GpioAccess {
        std::uint32_t wordIndex;  // register word in the GPIO block
        std::uint32_t value;      // written, or read
        bool write;
        Tick at;
        bool operator==(const GpioAccess&) const = default;
    };
    struct ViaAccess {
        std::uint8_t reg;  // 0-15
        std::uint8_t value;
        bool write;
        std::uint64_t cycle;  // VIA cycle of the access
        bool operator==(const ViaAccess&) const = default;
    };

    // The one the stand-in bcm2835 library drives (an object of its own at a fixed address, so
    // that a register access reaches it without asking for it first).
    static Console& instance() { return theOne_; }

    Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Takes new settings and powers the console up with them.
    void configure(const Settings& settings);
    const Settings& settings() const { return settings_; }

    // Power-up: console time 0, every chip in its power-up state, traces emptied.
    void powerUp();
    // The console's reset button: the VIA's RES line (every register cleared); the Pi and
    // the board are not affected.
    void resetButton();

    Tick now() const { return clock_.now(); }
    std::uint64_t cycle() const { return cyclesOf(now()); }
    // Lets `dt` ticks of console time pass (a spin delay, or a test stepping the console).
    void advance(Tick dt);
    // Brings every chip up to the current tick, before looking at their state.
    void sync();
    // The program and the console stood still for `host` of the host's time (a pause, on
    // the program's thread, outside any console call): console time goes on from where it
    // stopped.
    void skipHostTime(std::chrono::steady_clock::duration host) { clock_.skipHostTime(host); }

    // Reaching in to the VIA or the board (a test, a demo driving the VIA itself) makes the
    // next access look afresh at when their next events are.
    Via6522& via() {
        quietUntil_ = 0;
        return *via_;
    }
    InterfaceBoard& board() {
        quietUntil_ = 0;
        return board_;
    }
    GpioBlock& gpio() { return gpio_; }
    // The beam on the VIA's pins and the tube it draws on.
    Beam& beam() { return beam_; }
    Tube& tube() { return tube_; }
    // VIA bus accesses (reads and writes) since power-up.
    std::uint64_t viaAccesses() const { return viaAccesses_; }
    SystemTimer& systemTimer() { return timer_; }
    const Clock& clock() const { return clock_; }
    // The sound chip on port A (BC1 PB3, BDIR PB4), the two pads on its I/O port and the
    // comparator, and the sound they make with the DAC (sync() renders it up to now).
    Ay38912& ay() { return ay_; }
    Controllers& controllers() { return controllers_; }
    SoundOutput& sound() { return sound_; }

    // The emulated Pi's register accesses, by word index in the GPIO block or the System
    // Timer block: one access at the current tick, then its cost.
    std::uint32_t gpioRead(unsigned word) {
        if (!quiet()) [[unlikely]]
            return gpioReadInFull(word);
        // Nothing due: the value as it stands, and the access's cost in console ticks.
        const Tick at = now();
        const std::uint32_t value = gpio_.read(word);
        clock_.chargeTicks(readTicks_);
        afterRead(word, value, at);
        return value;
    }
    void gpioWrite(unsigned word, std::uint32_t value) {
        if (!quiet() || beginsPass(word, value)) [[unlikely]] {
            gpioWriteInFull(word, value);
            return;
        }
        noteAccess(Access::GpioWrite, word, value);
        const std::uint32_t changed = gpio_.write(word, value, now());
        if (changed & InterfaceBoard::kWatchedPins) {
            board_.pinsChanged(gpio_.levels(), now());
            findQuiet();
        }
        clock_.chargeTicks(writeTicks_);
    }
    std::uint32_t timerRead(unsigned word) {
        if (!quiet()) [[unlikely]]
            return timerReadInFull(word);
        // Nothing due: the counter as the Pi's clocks have it now, and the read's cost.
        const std::uint32_t value = timer_.read(word, clock_.toPi(now()));
        noteAccess(Access::TimerRead, word, value);
        clock_.chargeTicks(timerReadTicks_);
        return value;
    }
    void timerWrite(unsigned word, std::uint32_t value);

    // The program begins or ends a wait that polls (emu_polling): only its passes are let go by.
    void programPolling(bool waiting) {
        pollingWait_ = waiting;
        passesInWait_ = 0;
        polls_.restart();
    }

    void traceGpio(bool on);
    void traceVia(bool on);
    const std::vector<GpioAccess>& gpioTrace() const { return gpioTrace_; }
    const std::vector<ViaAccess>& viaTrace() const { return viaTrace_; }

private:
    // Whether an access at the current tick can take the short way: with the fast paths and no
    // trace, before the board's next step, the VIA's next event and the halt, and (at the host's
    // pace) not on an access that looks at the host's clock. Then checking for the halt, running
    // events and keeping pace all have nothing to do.
    bool quiet() const { return now() < quietUntil_ && !clock_.looksNext(); }
    // Works out the tick the short way lasts until (0: not at all). Whatever may move the
    // board's or the VIA's next event (an access the whole way, an event, a bus cycle, a
    // request the board takes, a reset, new settings) calls it again when done.
    void findQuiet() {
        quietUntil_ = lean_ ? std::min({board_.nextEventAt(), via_->nextEventAt(), haltTick_}) : 0;
    }
    // In a polling wait, a request line about to rise on an idle board begins a bus cycle: a
    // pass of the wait.
    bool beginsPass(unsigned word, std::uint32_t value) const {
        return pollingWait_ && word == GpioBlock::GPSET0 &&
               (value & InterfaceBoard::kWatchedPins & ~gpio_.levels()) != 0 &&
               board_.state().phase == InterfaceBoard::Phase::Idle;
    }
    std::uint32_t gpioReadInFull(unsigned word);
    std::uint32_t timerReadInFull(unsigned word);
    void gpioWriteInFull(unsigned word, std::uint32_t value);
    // What the poll skipping notes of a read.
    void afterRead(unsigned word, std::uint32_t value, Tick at) {
        if (!skipping_) return;
        if (pollingWait_) polls_.note(accessKey(Access::GpioRead, word, value), at);
        if (word == GpioBlock::GPEDS0 && reread_.repeats(word, value) && board_.busy()) skipRereads();
    }
    // The short way's conditions that hold for a whole run (see quiet()).
    void decideLean();
    // The program's accesses as the poll skipping tells them apart.
    enum class Access : std::uint8_t { GpioRead, GpioWrite, TimerRead, TimerWrite, Delay };
    static std::uint64_t accessKey(Access kind, unsigned word, std::uint64_t value) {
        return (value << 16) ^ (static_cast<std::uint64_t>(word) << 4) ^ static_cast<std::uint64_t>(kind);
    }
    // Any access but a repeated read: the repeat is broken.
    void noteAccess(Access kind, unsigned word, std::uint64_t value) {
        if (!skipping_) return;
        reread_.forget();
        if (pollingWait_) polls_.note(accessKey(kind, word, value), now());
    }
    // Whether the program's repeated polls are skipped (with the fast paths, no trace being
    // kept, and no board that counts its cycles to stop answering).
    void decideSkipping();
    // The VIA's next event still to come, or kNever.
    Tick viaEventAhead() const {
        const Tick next = via_->nextEventAt();
        return next <= viaAt_ ? InterfaceBoard::kNever : next;  // already brought past it
    }
    // The tick before which nothing the program could see changes by itself: the VIA's next
    // event, the halt, or kNever.
    Tick nextChangeAt() const;
    // The handshake's event flag, read again and again with the same value while the board
    // runs a bus cycle (the wait for its end): the reads before the board's next step are let
    // go by.
    void skipRereads();
    // A bus request from an idle board is about to be made: the repeated passes before the
    // next change are let go by.
    void beginPass();
    // The same in real time: console time moves on to shortly before the VIA's next event.
    void idleInWait();
    std::uint64_t pinsDigest() const;
    std::optional<std::uint8_t> busCycle(const BusRequest& request, Tick at) override;
    void checkHalt() const {
        if (now() >= haltTick_) throw Halted(now());
    }
    // Brings the board and the VIA up to `to`; nothing to do (the common case: the program
    // polling while a bus cycle runs) costs two comparisons. With nothing due, the VIA and the
    // beam are not even brought up to `to`: nothing the program sees depends on them until
    // their next event or bus cycle, which brings them there first; sync() does it for anyone
    // who looks, and at the host's pace holdingTime() brings the beam up.
    void runTo(Tick to) {
        const Tick viaNext = via_->nextEventAt();
        if (settings_.fastPaths && to < board_.nextEventAt()) {
            if (to < viaNext) return;
            if (viaNext <= viaAt_) {
                settleAt(to);
                return;
            }
        }
        runEventsTo(to);
    }
    void runEventsTo(Tick to);
    // With every event before `to` run: the VIA, the beam and the IRQ line brought up to it.
    void settleAt(Tick to) {
        if (to > viaAt_) {
            via_->advanceTo(to);
            viaAt_ = to;
        }
        beam_.advanceTo(to);
        syncIrq(to);
    }
    void syncIrq(Tick at) { board_.setIrq(via_->irqActive(), at); }
    // In real time, console time keeps to the virtual costs (never catching up with the host's
    // clock) while a bus cycle is in flight, and also while the beam draws or sweeps: there a host
    // that is slower than a Pi, or preempted, would otherwise let the ramp run on between the
    // program's writes, and a short stroke (a letter's) would come out cut or dark. In the dark
    // and at rest the clock catches up with the host.
    // Everything before now must have been run (runTo(now())): the beam is brought up to now.
    bool holdingTime() {
        beam_.advanceTo(now());
        return board_.busy() || beam_.lit() || beam_.state().ramp;
    }
    // Whether time is held matters only in real time; in virtual time the beam's brightness
    // (a hold capacitor's charge) is not worked out at every access for nothing.
    void charge(Tick cost) {
        clock_.charge(cost, clock_.mode() == Clock::Mode::RealTime && holdingTime());
    }
    void wireSound();

    Settings settings_;
    Clock clock_;
    GpioBlock gpio_;
    SystemTimer timer_;
    Tube tube_;
    Beam beam_{tube_};
    std::uint64_t viaAccesses_ = 0;
    std::optional<Via6522> via_;  // made afresh at every power-up, in place
    Ay38912 ay_;
    Controllers controllers_;
    SoundOutput sound_{ay_};
    InterfaceBoard board_;
    Tick viaAt_ = 0;  // the last tick the VIA was brought to

    bool lean_ = false;
    Tick quietUntil_ = 0;  // see quiet()
    Tick haltTick_ = InterfaceBoard::kNever;  // Settings::haltAt, or never
    // The cost in console ticks (the rate applied) of a GPIO read, a GPIO write and a System
    // Timer read.
    Tick readTicks_ = 0;
    Tick writeTicks_ = 0;
    Tick timerReadTicks_ = 0;
    bool skipping_ = false;
    bool pollingWait_ = false;
    unsigned passesInWait_ = 0;
    std::uint64_t changesAtPass_ = 0;  // the VIA's changes at the last pass begun, in real time
    // In real time, how long before the end of a polling wait the program polls again.
    static constexpr Tick kIdleMargin = 1'000 * kTicksPerMicro;
    PollSkip polls_;
    RepeatedRead reread_;
    // Changes the VIA was made to make (writes, reads with side effects, a reset) since
    // power-up; with its own events, a wait that is skipped over has none.
    std::uint64_t unsettled_ = 0;

    bool tracingGpio_ = false;
    bool tracingVia_ = false;
    std::vector<GpioAccess> gpioTrace_;
    std::vector<ViaAccess> viaTrace_;

    static Console theOne_;
};

}  // namespace quastron::console

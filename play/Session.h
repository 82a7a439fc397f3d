// The meeting point of the program's thread and a front end's thread.
//
// The program runs its own main loop and reaches the emulated console through the bus
// calls; nothing in the console is locked, so a front end never touches it. Instead the
// console hands each complete refresh to the session on the program's thread (at the
// refresh boundary), and takes back the controller state and a pending reset there. The
// front end reads the latest refresh and sets the controllers from its own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "console/Time.h"
#include "console/Tube.h"
#include "play/InputScript.h"

namespace quastron::play {

// Pacing figures over a run, for a --stats line.
struct SessionStats {
    std::uint64_t refreshes = 0;    // complete refreshes (replays on the tube)
    std::uint64_t frames = 0;       // the program's frame ticks
    std::uint64_t segments = 0;     // lit segments drawn
    double replayCycles = 0.0;      // sum over refreshes of the time the beam was busy drawing
    console::Tick consoleTime = 0;  // console time of the last refresh boundary
};

class Session {
public:
    // Front end side.
    void setPads(const PadState& pads);
    void requestReset() { resetRequested_.store(true); }
    // The program and the console stop at the program's next frame tick, or go on.
    void setPaused(bool paused);
    bool paused() const { return paused_.load(); }
    // Waits up to `wait` for a refresh newer than number `seen`; copies it into `out`.
    bool latest(std::uint64_t& seen, console::Refresh& out, std::chrono::milliseconds wait);
    SessionStats stats() const;

    // Program side (the program's thread, at a refresh boundary or a frame tick).
    void publish(const console::Refresh& refresh);
    void frameTick();
    PadState pads() const;
    bool takeReset() { return resetRequested_.exchange(false); }
    // Waits while the front end holds the program paused; returns how long it waited.
    std::chrono::steady_clock::duration holdWhilePaused();

private:
    mutable std::mutex mutex_;
    std::condition_variable fresh_;
    console::Refresh latest_;
    PadState pads_;
    SessionStats stats_;
    std::atomic<bool> resetRequested_{false};
    std::atomic<bool> paused_{false};
    std::condition_variable resumed_;
};

// The time within a refresh the beam was busy: from the start of its first lit segment to
// the end of its last, in VIA cycles. The display list is replayed in one go just before
// the refresh ends, so this is the replay's length as the tube saw it.
double busyCycles(const console::Refresh& refresh);

}  // namespace quastron::play

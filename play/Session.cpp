/*
 * Passes refreshes, controller state and the pause flag between two threads through single slots,
 * where a new value replaces the old and nothing queues up. One mutex guards the refresh, pads and
 * statistics, and two condition variables wake the waiters, one for a new refresh and one for a
 * change of pause.
 */
#include "play/Session.h"

#include <algorithm>

namespace quastron::play {

void Session::setPads(const PadState& pads) {
    std::lock_guard lock(mutex_);
    pads_ = pads;
}

PadState Session::pads() const {
    std::lock_guard lock(mutex_);
    return pads_;
}

bool Session::latest(std::uint64_t& seen, console::Refresh& out, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // The caller keeps its own number, so a slow reader skips straight to the newest refresh. On a
    // timeout `out` and `seen` stay as they were.
    if (!fresh_.wait_for(lock, wait, [&] { return latest_.number > seen; })) {
        return false;
    }
    out = latest_;
    seen = latest_.number;
    return true;
}

SessionStats Session::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

void Session::publish(const console::Refresh& refresh) {
    {
        std::lock_guard lock(mutex_);
        latest_ = refresh;
        // Numbered from 1 here, so "nothing seen yet" (0) is older than the first refresh.
        latest_.number = refresh.number + 1;
        ++stats_.refreshes;
        stats_.segments += refresh.segments.size();
        stats_.replayCycles += busyCycles(refresh);
        stats_.consoleTime = refresh.end;
    }
    fresh_.notify_all();
}

void Session::setPaused(bool paused) {
    {
        std::lock_guard lock(mutex_);
        // Stored under the mutex although atomic: otherwise the change and its notify could fall
        // between holdWhilePaused's test and its sleep, and the wake-up would be lost.
        paused_.store(paused);
    }
    resumed_.notify_all();
}

std::chrono::steady_clock::duration Session::holdWhilePaused() {
    if (!paused_.load()) {
        return {};
    }
    // Taken before the lock, so time spent waiting for the mutex counts as held too.
    const auto from = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    resumed_.wait(lock, [&] { return !paused_.load(); });
    return std::chrono::steady_clock::now() - from;
}

void Session::frameTick() {
    std::lock_guard lock(mutex_);
    ++stats_.frames;
}

double busyCycles(const console::Refresh& refresh) {
    if (refresh.segments.empty()) {
        return 0.0;
    }
    double first = static_cast<double>(refresh.segments.front().start);
    double last = first;
    for (const console::Segment& s : refresh.segments) {
        first = std::min(first, static_cast<double>(s.start));
        // Gaps between segments count: with k ticks per cycle, starts at 0 and 10k lasting 5 and 3
        // cycles give 13, not 8. Taking the minimum and maximum makes the segments' order
        // irrelevant.
        last = std::max(last, static_cast<double>(s.start) + s.cycles * console::kTicksPerCycle);
    }
    return (last - first) / console::kTicksPerCycle;
}

}  // namespace quastron::play

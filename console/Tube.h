// The console's vector screen: what the beam drew, refresh by refresh, as data.
//
// A refresh runs from one start of timer 2 (the program's frame boundary) to the next.
// Within it, each stretch of the lit path with constant velocity and brightness is one
// segment; a place where the beam stood lit is a segment of length zero with its dwell
// time. The last complete refresh and the one being drawn are kept for tests and front
// ends; pictures of them are made by TubeImage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "console/Time.h"

namespace quastron::console {

struct Segment {
    double x0 = 0.0, y0 = 0.0;  // where the beam came on, in beam units (y upwards)
    double x1 = 0.0, y1 = 0.0;  // where it went off or turned
    std::uint8_t brightness = 0;  // the Z sample-and-hold, 1-127
    double cycles = 0.0;          // time lit, in VIA cycles
    Tick start = 0;               // when it came on

    bool isDot() const { return x0 == x1 && y0 == y1; }
    double length() const;
    bool operator==(const Segment&) const = default;
};

struct Refresh {
    std::uint64_t number = 0;  // 0 for what was drawn before the first refresh started
    Tick start = 0;
    Tick end = 0;              // 0 while it is being drawn
    std::vector<Segment> segments;
    std::size_t dropped = 0;   // segments beyond the per-refresh limit, not kept

    // The moving segments and the dots, for tests that look at one kind.
    std::vector<Segment> lines() const;
    std::vector<Segment> dots() const;
    bool operator==(const Refresh&) const = default;
};

class Tube {
public:
    // A refresh that never ends (a program that stops re-arming timer 2 but keeps the
    // beam lit) must not eat the host's memory: beyond this many segments a refresh only
    // counts what it drops. A full 3000-line display list with its dots is far below it.
    static constexpr std::size_t kMaxSegmentsPerRefresh = 200000;

    Tube();

    void addSegment(const Segment& s);
    // Timer 2 was restarted at `at`: the refresh being drawn is complete.
    void endRefresh(Tick at);
    // Power-up: nothing drawn yet.
    void clear(Tick at = 0);

    // Told each complete refresh as it ends, on whatever thread drives the console (a
    // front end copies it from there; it must not call back into the console).
    using RefreshObserver = std::function<void(const Refresh&)>;
    void setRefreshObserver(RefreshObserver observer) { observer_ = std::move(observer); }

    const Refresh& lastRefresh() const { return last_; }
    const Refresh& currentRefresh() const { return current_; }
    // Complete refreshes so far.
    std::uint64_t refreshCount() const { return current_.number; }

private:
    Refresh last_;
    Refresh current_;
    RefreshObserver observer_;
};

}  // namespace quastron::console

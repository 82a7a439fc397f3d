#include "console/Tube.h"

#include <cmath>
#include <utility>

namespace quastron::console {

double Segment::length() const { return std::hypot(x1 - x0, y1 - y0); }

std::vector<Segment> Refresh::lines() const {
    std::vector<Segment> out;
    for (const Segment& s : segments) {
        if (!s.isDot()) {
            out.push_back(s);
        }
    }
    return out;
}

std::vector<Segment> Refresh::dots() const {
    std::vector<Segment> out;
    for (const Segment& s : segments) {
        if (s.isDot()) {
            out.push_back(s);
        }
    }
    return out;
}

Tube::Tube() { clear(0); }

void Tube::addSegment(const Segment& s) {
    if (current_.segments.size() >= kMaxSegmentsPerRefresh) {
        ++current_.dropped;
        return;
    }
    current_.segments.push_back(s);
}

void Tube::endRefresh(Tick at) {
    current_.end = at;
    last_ = std::move(current_);
    current_ = Refresh{};
    current_.number = last_.number + 1;
    current_.start = at;
    // Keep the capacity of a typical refresh so the next one does not grow from nothing.
    current_.segments.reserve(last_.segments.size());
    if (observer_) {
        observer_(last_);
    }
}

void Tube::clear(Tick at) {
    last_ = Refresh{};
    current_ = Refresh{};
    current_.start = at;
}

}  // namespace quastron::console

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
    // The two refreshes trade places: the one just drawn becomes the last, and the next is
    // drawn into the other's storage, so a refresh allocates nothing once the tube has seen
    // one as busy.
    std::swap(last_, current_);
    current_.segments.clear();
    current_.dropped = 0;
    current_.number = last_.number + 1;
    current_.start = at;
    current_.end = 0;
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

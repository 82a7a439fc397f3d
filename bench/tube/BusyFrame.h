// The reference scene of the picture benchmarks.
#pragma once

#include <cmath>

#include "console/Tube.h"

namespace quastron::console {

// A busy game frame's worth of segments: 300 lines of 1 000 to 8 000 units at 100 units a
// cycle across the svgalib screen, with a dwell dot at each end.
inline Refresh busyFrame() {
    Refresh r;
    for (int i = 0; i < 300; ++i) {
        const double a = i * 0.7;
        const double x = std::fmod(i * 2111.0, 60000.0) - 30000.0;
        const double y = std::fmod(i * 1733.0, 44000.0) - 22000.0;
        const double len = 1000.0 + (i % 8) * 1000.0;
        const double x1 = x + len * std::cos(a), y1 = y + len * std::sin(a);
        r.segments.push_back(Segment{x, y, x1, y1, 100, len / 100.0, 0});
        r.segments.push_back(Segment{x1, y1, x1, y1, 100, 8.0, 0});
    }
    return r;
}

}  // namespace quastron::console

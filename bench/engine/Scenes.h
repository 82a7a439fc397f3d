// Reference scenes for the engine's benchmarks, in vector coordinates as the svgalib layer
// passes them (its screen spans about -32767..32767 on both axes).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace enginebench {

struct Request {
    std::int32_t x0, y0, x1, y1, brightness;
};

// A small deterministic generator, so every run draws the same scene.
struct Lcg {
    std::uint32_t state;
    std::int32_t next(std::int32_t lo, std::int32_t hi) {
        state = state * 1664525u + 1013904223u;
        return lo + static_cast<std::int32_t>((state >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    }
};

inline void polygon(std::vector<Request>& out, std::int32_t cx, std::int32_t cy, std::int32_t r, int sides,
                    int turn, std::int32_t brightness) {
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2 * pi * (i + turn / 64.0) / sides, a1 = 2 * pi * (i + 1 + turn / 64.0) / sides;
        out.push_back({cx + static_cast<std::int32_t>(r * std::cos(a0)), cy + static_cast<std::int32_t>(r * std::sin(a0)),
                       cx + static_cast<std::int32_t>(r * std::cos(a1)), cy + static_cast<std::int32_t>(r * std::sin(a1)),
                       brightness});
    }
}

// A busy game frame: 24 asteroids (8 sides), 6 spinners (6), 4 hunters (8), the ship (5
// lines), 15 shots (dots) and a status line of 20 strokes: 300 requests.
inline std::vector<Request> busyFrame() {
    std::vector<Request> s;
    Lcg g{12345};
    for (int i = 0; i < 24; ++i) polygon(s, g.next(-28000, 28000), g.next(-28000, 24000), g.next(1500, 4000), 8, i, 90);
    for (int i = 0; i < 6; ++i) polygon(s, g.next(-28000, 28000), g.next(-28000, 24000), 800, 6, i * 7, 110);
    for (int i = 0; i < 4; ++i) polygon(s, g.next(-28000, 28000), g.next(-28000, 24000), 1200, 8, 0, 100);
    const std::int32_t sx = 2000, sy = -1000;
    s.push_back({sx, sy + 1200, sx - 700, sy - 700, 127});
    s.push_back({sx - 700, sy - 700, sx, sy - 300, 127});
    s.push_back({sx, sy - 300, sx + 700, sy - 700, 127});
    s.push_back({sx + 700, sy - 700, sx, sy + 1200, 127});
    s.push_back({sx - 300, sy - 500, sx + 300, sy - 500, 60});
    for (int i = 0; i < 15; ++i) {
        const std::int32_t x = g.next(-30000, 30000), y = g.next(-30000, 26000);
        s.push_back({x, y, x, y, 127});
    }
    for (int i = 0; i < 20; ++i) {
        const std::int32_t x = -30000 + i * 1500;
        s.push_back({x, 30000, x + (i % 3) * 400, 30000 + ((i + 1) % 2) * 1200, 80});
    }
    return s;
}

// The worst case: 3000 lines scattered over the whole screen, brightness changing, each
// far from the one before (a zero and a move each). Only part of it fits a display list.
inline std::vector<Request> scattered3000() {
    std::vector<Request> s;
    Lcg g{777};
    for (int i = 0; i < 3000; ++i) {
        const std::int32_t x = g.next(-32000, 32000), y = g.next(-32000, 32000);
        s.push_back({x, y, x + g.next(-8000, 8000), y + g.next(-8000, 8000), 60 + (i % 2) * 60});
    }
    return s;
}

// 3000 joined lines of one brightness: the most lines a display list can hold.
inline std::vector<Request> polyline3000() {
    std::vector<Request> s;
    Lcg g{99};
    std::int32_t x = 0, y = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::int32_t nx = std::max(-30000, std::min(30000, x + g.next(-3000, 3000)));
        const std::int32_t ny = std::max(-30000, std::min(30000, y + g.next(-3000, 3000)));
        s.push_back({x, y, nx, ny, 100});
        x = nx;
        y = ny;
    }
    return s;
}

}  // namespace enginebench

// The look of the tube for a window: light that fades like the phosphor, a glow around the
// lines, and the colour of the screen, on top of the plain rendering of TubeImage.
#pragma once

#include <cstdint>
#include <vector>

#include "console/TubeImage.h"

namespace quastron::play {

class TubeShading {
public:
    TubeShading(int width, int height, double persistenceMs, double glow);

    int width() const { return light_.width(); }
    int height() const { return light_.height(); }
    // A refresh lands on the phosphor.
    void add(const console::Refresh& refresh, const console::Frame& frame);
    // `ms` of time pass: the phosphor fades.
    void elapse(double ms);
    // ARGB8888 pixels, row by row.
    void shade(std::vector<std::uint32_t>& out);
    const console::TubeImage& light() const { return light_; }

private:
    console::TubeImage light_;
    double persistenceMs_;
    double glow_;
    std::vector<float> small_, blurred_, blurredGlow_, glowRow_, columnWeight_;
    std::vector<int> columnCell_;
    std::vector<std::uint32_t> shadeTable_;
};

}  // namespace quastron::play

/*
 * Turns the light gathered in a TubeImage into screen pixels. Refreshes add light, the passing of
 * time fades it, and shade reads it without changing it, so the same light can be shaded again.
 * Shading averages the light into coarse cells, blurs them, interpolates the blur back to full
 * size, adds it to the sharp light and looks the sum up in a colour table. The working buffers are
 * members, reused from one picture to the next.
 */
#include "play/TubeShading.h"

#include <algorithm>
#include <cmath>

namespace quastron::play {

namespace {

// The glow is computed at a quarter of the resolution: it is soft anyway.
constexpr int kGlowStep = 4;
// Screen colour: the phosphor is white with a touch of blue.
constexpr float kTint[3] = {0.92f, 0.96f, 1.0f};
// The colour table covers light from 0 to kShadeMax (beyond it the tone curve is flat).
constexpr int kShadeSteps = 1024;
// At 4 the tone curve gives 1 - exp(-6.4), about 0.998, which still rounds to 255 in the blue
// channel.
constexpr float kShadeMax = 4.0f;

// Light to display level: saturates smoothly, so overlapping lines and dots look bright
// but not clipped.
float toneMap(float light) { return 1.0f - std::exp(-1.6f * light); }

// Blurs across into `tmp`, then down back into `v`, so the cost grows with r and not its square.
// Reads past an edge repeat the edge cell, which keeps the divisor at 2r + 1 and leaves an even
// area unchanged. `v` and `tmp` must be different vectors.
void boxBlur(std::vector<float>& v, std::vector<float>& tmp, int w, int h, int r) {
    tmp.assign(v.size(), 0.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0.0f;
            for (int k = -r; k <= r; ++k) {
                sum += v[static_cast<std::size_t>(y) * w + std::clamp(x + k, 0, w - 1)];
            }
            tmp[static_cast<std::size_t>(y) * w + x] = sum / (2 * r + 1);
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0.0f;
            for (int k = -r; k <= r; ++k) {
                sum += tmp[static_cast<std::size_t>(std::clamp(y + k, 0, h - 1)) * w + x];
            }
            v[static_cast<std::size_t>(y) * w + x] = sum / (2 * r + 1);
        }
    }
}

}  // namespace

TubeShading::TubeShading(int width, int height, double persistenceMs, double glow)
    : light_(width, height), persistenceMs_(persistenceMs), glow_(glow) {}

void TubeShading::add(const console::Refresh& refresh, const console::Frame& frame) { light_.draw(refresh, frame); }

// With no persistence the light is cleared whatever `ms` is, which also avoids dividing by zero,
// so a picture must be shaded before time is made to pass. Otherwise the factors multiply: two
// steps of 10 ms fade by the same factor as one of 20.
void TubeShading::elapse(double ms) {
    if (persistenceMs_ <= 0.0) {
        light_.clear();
        return;
    }
    light_.fade(static_cast<float>(std::exp(-ms / persistenceMs_)));
}


void TubeShading::shade(std::vector<std::uint32_t>& out) {
    const int w = light_.width();
    const int h = light_.height();
    // Rounded up so that leftover pixels get a cell: a width of 10 makes 3 cells, the last
    // covering 2 columns.
    const int sw = (w + kGlowStep - 1) / kGlowStep;
    const int sh = (h + kGlowStep - 1) / kGlowStep;
    const std::vector<float>& l = light_.levels();
    const bool glowing = glow_ > 0.0;
    if (glowing) {
        small_.assign(static_cast<std::size_t>(sw) * sh, 0.0f);
        for (int y = 0; y < h; ++y) {
            float* cell = &small_[static_cast<std::size_t>(y / kGlowStep) * sw];
            const float* row = &l[static_cast<std::size_t>(y) * w];
            for (int x = 0; x < w; ++x) {
                cell[x / kGlowStep] += row[x];
            }
        }
        // A cell cut off by the right or bottom edge is divided by 16 too, its absent pixels
        // counting as dark.
        const float norm = 1.0f / (kGlowStep * kGlowStep);
        for (float& v : small_) {
            v *= norm;
        }
        boxBlur(small_, blurred_, sw, sh, 2);
        // `small_` takes the previous picture's buffer in exchange; its old values are overwritten
        // at the next call.
        blurredGlow_.swap(small_);
        // Where each column falls between the coarse cells' centres, once per frame.
        columnCell_.resize(static_cast<std::size_t>(w));
        columnWeight_.resize(static_cast<std::size_t>(w));
        for (int x = 0; x < w; ++x) {
            // Measured between pixel and cell centres: x = 6 gives 6.5 / 4 - 0.5 = 1.125, so cell
            // 1 with weight 0.125 towards cell 2. The clamp holds the outermost pixels at the edge
            // cell's value.
            const float fx = std::clamp((x + 0.5f) / kGlowStep - 0.5f, 0.0f, static_cast<float>(sw - 1));
            columnCell_[static_cast<std::size_t>(x)] = static_cast<int>(fx);
            columnWeight_[static_cast<std::size_t>(x)] = fx - static_cast<int>(fx);
        }
    }
    // Display level to colour, through a table: an exp and three roundings per pixel would
    // cost more than everything else here.
    if (shadeTable_.empty()) {
        // One entry more than the steps, because light clamped to kShadeMax indexes entry
        // kShadeSteps itself.
        shadeTable_.resize(kShadeSteps + 1);
        for (int i = 0; i <= kShadeSteps; ++i) {
            const float level = toneMap(static_cast<float>(i) * kShadeMax / kShadeSteps);
            std::uint32_t px = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const auto byte = static_cast<std::uint32_t>(std::clamp(level * kTint[c], 0.0f, 1.0f) * 255.0f + 0.5f);
                px |= byte << (16 - 8 * c);
            }
            shadeTable_[static_cast<std::size_t>(i)] = px;
        }
    }
    out.resize(static_cast<std::size_t>(w) * h);
    const float glow = static_cast<float>(glow_) * 3.0f;
    const float toStep = kShadeSteps / kShadeMax;
    std::vector<float>& glowRow = glowRow_;
    // Stays zero when there is no glow, so the sum below needs no separate case.
    glowRow.assign(static_cast<std::size_t>(w), 0.0f);
    for (int y = 0; y < h; ++y) {
        if (glowing) {
            const float fy = std::clamp((y + 0.5f) / kGlowStep - 0.5f, 0.0f, static_cast<float>(sh - 1));
            const int y0 = static_cast<int>(fy);
            const int y1 = std::min(y0 + 1, sh - 1);
            const float ay = fy - y0;
            const float* r0 = &blurredGlow_[static_cast<std::size_t>(y0) * sw];
            const float* r1 = &blurredGlow_[static_cast<std::size_t>(y1) * sw];
            for (int x = 0; x < w; ++x) {
                const int x0 = columnCell_[static_cast<std::size_t>(x)];
                const int x1 = std::min(x0 + 1, sw - 1);
                const float ax = columnWeight_[static_cast<std::size_t>(x)];
                const float top = r0[x0] + (r0[x1] - r0[x0]) * ax;
                const float bottom = r1[x0] + (r1[x1] - r1[x0]) * ax;
                glowRow[static_cast<std::size_t>(x)] = glow * (top + (bottom - top) * ay);
            }
        }
        const float* row = &l[static_cast<std::size_t>(y) * w];
        std::uint32_t* dst = &out[static_cast<std::size_t>(y) * w];
        for (int x = 0; x < w; ++x) {
            // The clamp keeps the index inside the table; light of 0.5 picks entry 128.
            const float v = std::clamp(row[x] + glowRow[static_cast<std::size_t>(x)], 0.0f, kShadeMax);
            dst[x] = shadeTable_[static_cast<std::size_t>(v * toStep)];
        }
    }
}

}  // namespace quastron::play

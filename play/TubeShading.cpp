#include "play/TubeShading.h"

#include <algorithm>
#include <cmath>

namespace quastron::play {

namespace {

// The glow is computed at a quarter of the resolution: it is soft anyway.
constexpr int kGlowStep = 4;
// Screen colour: the phosphor is white with a touch of blue.
constexpr float kTint[3] = {0.92f, 0.96f, 1.0f};

// Light to display level: saturates smoothly, so overlapping lines and dots look bright
// but not clipped.
float toneMap(float light) { return 1.0f - std::exp(-1.6f * light); }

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

void TubeShading::elapse(double ms) {
    if (persistenceMs_ <= 0.0) {
        light_.clear();
        return;
    }
    light_.fade(static_cast<float>(std::exp(-ms / persistenceMs_)));
}

float TubeShading::glowAt(int x, int y, int sw, int sh) const {
    // Bilinear between the centres of the coarse cells, so the glow has no blocks.
    const float fx = std::clamp((x + 0.5f) / kGlowStep - 0.5f, 0.0f, static_cast<float>(sw - 1));
    const float fy = std::clamp((y + 0.5f) / kGlowStep - 0.5f, 0.0f, static_cast<float>(sh - 1));
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
    const float ax = fx - x0, ay = fy - y0;
    auto at = [&](int cx, int cy) { return blurredGlow_[static_cast<std::size_t>(cy) * sw + cx]; };
    return (at(x0, y0) * (1 - ax) + at(x1, y0) * ax) * (1 - ay) + (at(x0, y1) * (1 - ax) + at(x1, y1) * ax) * ay;
}

void TubeShading::shade(std::vector<std::uint32_t>& out) {
    const int w = light_.width();
    const int h = light_.height();
    const int sw = (w + kGlowStep - 1) / kGlowStep;
    const int sh = (h + kGlowStep - 1) / kGlowStep;
    const std::vector<float>& l = light_.levels();
    if (glow_ > 0.0) {
        small_.assign(static_cast<std::size_t>(sw) * sh, 0.0f);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                small_[static_cast<std::size_t>(y / kGlowStep) * sw + x / kGlowStep] += l[static_cast<std::size_t>(y) * w + x];
            }
        }
        const float norm = 1.0f / (kGlowStep * kGlowStep);
        for (float& v : small_) {
            v *= norm;
        }
        boxBlur(small_, blurred_, sw, sh, 2);
        blurredGlow_.swap(small_);
    }
    out.resize(static_cast<std::size_t>(w) * h);
    const float glow = static_cast<float>(glow_) * 3.0f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float v = l[static_cast<std::size_t>(y) * w + x];
            if (glow_ > 0.0) {
                v += glow * glowAt(x, y, sw, sh);
            }
            const float level = toneMap(v);
            std::uint32_t px = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const auto byte = static_cast<std::uint32_t>(std::lround(std::clamp(level * kTint[c], 0.0f, 1.0f) * 255.0f));
                px |= byte << (16 - 8 * c);
            }
            out[static_cast<std::size_t>(y) * w + x] = px;
        }
    }
}

}  // namespace quastron::play

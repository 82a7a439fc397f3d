#include "console/TubeImage.h"

#include <algorithm>
#include <cmath>

#include "console/PngWriter.h"

namespace quastron::console {

namespace {

// The face's shape, width over height.
constexpr double kFaceAspect = (kFaceFrame.right - kFaceFrame.left) / (kFaceFrame.top - kFaceFrame.bottom);
// A little room around the svgalib screen so lines on its border are not cut.
constexpr double kScreenMargin = 1.02;

// A line drawn at this many units per VIA cycle has the plain brightness of its Z; a
// slower one, or a dot, has more light per length.
constexpr double kReferenceSpeed = 100.0;
// How much a slow line or a dwelling spot may outshine a reference line, and how dim a
// very fast one may get: the phosphor saturates, and a fast sweep still shows.
constexpr double kMaxDwellGain = 4.0;
constexpr double kMinDwellGain = 0.3;

Frame grownToShape(Frame f) {
    const double w = f.width();
    const double h = f.height();
    if (w / h > kFaceAspect) {
        const double grow = (w / kFaceAspect - h) / 2.0;
        f.bottom -= grow;
        f.top += grow;
    } else {
        const double grow = (h * kFaceAspect - w) / 2.0;
        f.left -= grow;
        f.right += grow;
    }
    return f;
}

double distanceToSegment(double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    double t = 0.0;
    if (len2 > 0.0) {
        t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0);
    }
    return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

}  // namespace

double dwellGain(const Segment& s, double lengthPx) {
    if (lengthPx < 1.0) {
        return kMaxDwellGain;  // a dot, or a line shorter than a pixel: the spot dwells
    }
    return std::clamp(std::sqrt(kReferenceSpeed * s.cycles / s.length()), kMinDwellGain, kMaxDwellGain);
}

Frame frameFor(const Refresh& refresh, Framing framing) {
    if (framing == Framing::Face) {
        return kFaceFrame;
    }
    const double halfW = kScreenHalfSpan * kScreenMargin;
    Frame f = grownToShape(Frame{-halfW, halfW, -halfW, halfW});
    for (const Segment& s : refresh.segments) {
        f.left = std::min({f.left, s.x0, s.x1});
        f.right = std::max({f.right, s.x0, s.x1});
        f.bottom = std::min({f.bottom, s.y0, s.y1});
        f.top = std::max({f.top, s.y0, s.y1});
    }
    return grownToShape(f);
}

TubeImage::TubeImage(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      levels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0.0f) {}

void TubeImage::clear() { std::fill(levels_.begin(), levels_.end(), 0.0f); }

void TubeImage::fade(float keep) {
    for (float& v : levels_) {
        v *= keep;
    }
}

TubeImage::Mapping TubeImage::mappingFor(const Frame& frame) const {
    const double scale = std::min(width_ / frame.width(), height_ / frame.height());
    // Centre the frame in the image.
    const double cx = (frame.left + frame.right) / 2.0;
    const double cy = (frame.bottom + frame.top) / 2.0;
    return {scale, width_ / 2.0 - cx * scale, height_ / 2.0 + cy * scale};
}

void TubeImage::plot(int x, int y, float amount) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    levels_[static_cast<std::size_t>(y) * width_ + x] += amount;
}

void TubeImage::draw(const Refresh& refresh, const Frame& frame, float gain) {
    for (const Segment& s : refresh.segments) {
        drawSegment(s, frame, gain);
    }
}

void TubeImage::drawSegment(const Segment& s, const Frame& frame, float gain) {
    const Mapping m = mappingFor(frame);
    const double x0 = m.px(s.x0);
    const double y0 = m.py(s.y0);
    const double x1 = m.px(s.x1);
    const double y1 = m.py(s.y1);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        return;
    }
    // The spot is about a pixel across in a picture of 600 pixels; bigger pictures get a
    // proportionally wider spot so lines keep their look.
    const double radius = std::max(1.0, std::min(width_, height_) / 600.0);
    const double dwell = dwellGain(s, std::hypot(x1 - x0, y1 - y0));
    const float intensity = static_cast<float>(gain * (s.brightness / 127.0) * dwell);
    if (intensity <= 0.0f) {
        return;
    }
    // Walk the longer axis pixel by pixel, and across it only as far as the spot reaches:
    // each pixel is visited once, and a long line costs its length, not its bounding box.
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    const double a0 = steep ? y0 : x0, b0 = steep ? x0 : y0;
    const double a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
    const int limitA = steep ? height_ : width_;
    const int limitB = steep ? width_ : height_;
    const double slope = (a1 != a0) ? (b1 - b0) / (a1 - a0) : 0.0;
    const double reach = radius * 1.5 + 1.0;
    const double aLo = std::max(std::min(a0, a1) - radius - 1.0, -1.0);
    const double aHi = std::min(std::max(a0, a1) + radius + 1.0, static_cast<double>(limitA));
    if (aLo > aHi) {
        return;  // wholly beside the picture
    }
    for (int a = static_cast<int>(std::floor(aLo)); a <= static_cast<int>(std::ceil(aHi)); ++a) {
        const double ca = a + 0.5;
        const double t = std::clamp(ca, std::min(a0, a1), std::max(a0, a1));
        const double cb = b0 + (t - a0) * slope;
        const double bLo = std::max(cb - reach, -1.0);
        const double bHi = std::min(cb + reach, static_cast<double>(limitB));
        if (bLo > bHi) {
            continue;
        }
        for (int b = static_cast<int>(std::floor(bLo)); b <= static_cast<int>(std::ceil(bHi)); ++b) {
            const double px = steep ? b + 0.5 : ca;
            const double py = steep ? ca : b + 0.5;
            const double d = distanceToSegment(px, py, x0, y0, x1, y1);
            if (d < radius) {
                const int ix = steep ? b : a;
                const int iy = steep ? a : b;
                plot(ix, iy, intensity * static_cast<float>(1.0 - d / radius));
            }
        }
    }
}

std::vector<std::uint8_t> TubeImage::grey() const {
    std::vector<std::uint8_t> out(levels_.size());
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        out[i] = static_cast<std::uint8_t>(std::lround(std::clamp(levels_[i], 0.0f, 1.0f) * 255.0f));
    }
    return out;
}

bool TubeImage::writePng(const std::string& path) const {
    const std::vector<std::uint8_t> pixels = grey();
    return writePngFile(path, pixels, static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_),
                        PngColour::Grey);
}

bool writeSnapshot(const Refresh& refresh, const std::string& path, const SnapshotSettings& settings) {
    const Frame frame = frameFor(refresh, settings.framing);
    const int width = std::max(settings.width, 16);
    const int height = static_cast<int>(std::lround(width * frame.height() / frame.width()));
    TubeImage image(width, height);
    image.draw(refresh, frame);
    return image.writePng(path);
}

}  // namespace quastron::console

// A picture of the tube: segments rendered with anti-aliasing into a grey image whose
// levels come from the beam's brightness (Z) and from how long it dwelt (a slow line or a
// dot glows brighter than a fast line), and a PNG of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/Tube.h"

namespace quastron::console {

// A region of the face in beam units (y upwards).
struct Frame {
    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;
    double width() const { return right - left; }
    double height() const { return top - bottom; }
    bool contains(double x, double y) const { return x >= left && x <= right && y >= bottom && y <= top; }
    bool operator==(const Frame&) const = default;
};

enum class Framing {
    Face,   // the console's visible face: about 33 000 units wide and 41 000 high
    Drawn,  // a portrait frame holding everything drawn and at least the svgalib screen
};

// How much light per length a segment gives relative to a line of its brightness drawn at
// the reference speed: a slow line or a dwelling spot glows brighter, a fast sweep dimmer.
// `lengthPx` is its length in the picture (under a pixel, the spot dwells in one place).
double dwellGain(const Segment& s, double lengthPx);

// The visible face of the console, centred, in its portrait shape.
inline constexpr Frame kFaceFrame{-16500.0, 16500.0, -20500.0, 20500.0};
// The svgalib screen spans about +-32 767 units on either axis, twice the face.
inline constexpr double kScreenHalfSpan = 32767.0;

// The frame `framing` gives for `refresh`. Drawn keeps the face's shape, so pictures
// of one program at different moments line up as long as it draws inside the screen.
Frame frameFor(const Refresh& refresh, Framing framing);

class TubeImage {
public:
    TubeImage(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // Everything dark again.
    void clear();
    // Multiplies every level by `keep` (0-1): the phosphor fading between two refreshes.
    void fade(float keep);
    // Adds the light of `refresh`'s segments, with `frame` fitted into the image (centred,
    // its shape kept) and every level multiplied by `gain`.
    void draw(const Refresh& refresh, const Frame& frame, float gain = 1.0f);
    void drawSegment(const Segment& s, const Frame& frame, float gain = 1.0f);

    // Linear light per pixel, row by row from the top; 1 is full brightness, more saturates.
    const std::vector<float>& levels() const { return levels_; }
    float level(int x, int y) const { return levels_[static_cast<std::size_t>(y) * width_ + x]; }
    // 8-bit grey, saturating at 1.
    std::vector<std::uint8_t> grey() const;
    // Writes the grey image as a PNG; false when the file cannot be written.
    bool writePng(const std::string& path) const;

private:
    struct Mapping {
        double scale, offsetX, offsetY;
        double px(double x) const { return (x * scale) + offsetX; }
        double py(double y) const { return offsetY - (y * scale); }
    };
    Mapping mappingFor(const Frame& frame) const;
    void plot(int x, int y, float amount);

    int width_;
    int height_;
    std::vector<float> levels_;
};

// A snapshot of one refresh as a PNG: `width` pixels wide, the height following the
// frame's shape.
struct SnapshotSettings {
    int width = 600;
    Framing framing = Framing::Drawn;
};
bool writeSnapshot(const Refresh& refresh, const std::string& path, const SnapshotSettings& settings = {});

}  // namespace quastron::console

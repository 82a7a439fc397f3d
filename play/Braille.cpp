#include "play/Braille.h"

#include <algorithm>
#include <cstdint>

namespace quastron::play {

namespace {

// Unicode Braille patterns start at U+2800; bit n raises dot n + 1 of the cell:
//   dots 1 4      bits 0x01 0x08
//        2 5           0x02 0x10
//        3 6           0x04 0x20
//        7 8           0x40 0x80
constexpr std::uint8_t kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
constexpr char32_t kBrailleBase = 0x2800;

void appendUtf8(std::string& out, char32_t c) {
    // Every Braille pattern lies in U+2800-U+28FF: three bytes.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

// A dot is all or nothing: whatever the beam lit counts, however dim or fast (brightness 1
// on a fast line is about 1/400 of full light), and a dot is raised where the line passes
// within about half a dot of its centre.
constexpr float kBrailleGain = 400.0f;
constexpr float kBrailleThreshold = 0.4f;

}  // namespace

std::vector<std::string> brailleRows(const console::TubeImage& image, float threshold) {
    std::vector<std::string> out;
    brailleRowsInto(image, threshold, out);
    return out;
}

void brailleRowsInto(const console::TubeImage& image, float threshold, std::vector<std::string>& out) {
    const int columns = image.width() / 2;
    const int rows = image.height() / 4;
    out.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        std::string& line = out[static_cast<std::size_t>(r)];
        line.clear();
        line.reserve(static_cast<std::size_t>(columns) * 3);
        for (int c = 0; c < columns; ++c) {
            std::uint8_t bits = 0;
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    if (image.level(c * 2 + dx, r * 4 + dy) >= threshold) {
                        bits |= kDotBit[dy][dx];
                    }
                }
            }
            appendUtf8(line, kBrailleBase + bits);
        }
    }
}

std::vector<std::string> braillePicture(const console::Refresh& refresh, int columns, int rows,
                                        console::Framing framing) {
    BrailleCanvas canvas;
    return canvas.draw(refresh, columns, rows, framing);
}

const std::vector<std::string>& BrailleCanvas::draw(const console::Refresh& refresh, int columns, int rows,
                                                     console::Framing framing) {
    const int width = std::max(columns * 2, 1), height = std::max(rows * 4, 1);
    if (!image_ || image_->width() != width || image_->height() != height) {
        image_.emplace(width, height);
    } else {
        image_->clear();
    }
    image_->draw(refresh, console::frameFor(refresh, framing), kBrailleGain);
    brailleRowsInto(*image_, kBrailleThreshold, rows_);
    return rows_;
}

}  // namespace quastron::play

// A small bitmap font (5 x 7 cells) for the window's help line: capitals, digits and the
// few marks the line uses; lower case is shown as capitals, anything else as a space.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quastron::play {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphAdvance = 6;

// Draws `text` into ARGB pixels `px` (width `w`), its top left at (x, y), each font
// pixel `scale` screen pixels; clipped to the buffer.
void drawText(std::vector<std::uint32_t>& px, int w, int h, int x, int y, std::string_view text, int scale,
              std::uint32_t colour);

}  // namespace quastron::play

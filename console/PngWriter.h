// The PNG encoder for the tube's snapshots: 8-bit grey or RGB, compressed with zlib's
// deflate. A snapshot of line drawings on a dark face is mostly black and deflates to about
// one percent of its pixels.
//
// The deflate stream and the buffers are kept from one picture to the next (one set per
// thread): after the first snapshot of a size, writing another allocates nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quastron::console {

enum class PngColour : std::uint8_t { Grey = 0, Rgb = 2 };  // the PNG colour types used

// Encodes width x height pixels (rows top to bottom, 1 byte a pixel for Grey, 3 for Rgb).
// Returns the file's bytes; empty when the sizes do not match the pixels.
std::vector<std::uint8_t> encodePng(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                    std::uint32_t height, PngColour colour);

// Encodes and writes the file. False when it cannot be written, with errno saying why;
// a partly written regular file is removed then (a device or a pipe is left alone).
bool writePngFile(const std::string& path, std::span<const std::uint8_t> pixels, std::uint32_t width,
                  std::uint32_t height, PngColour colour);

}  // namespace quastron::console

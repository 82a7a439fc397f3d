// A small PNG encoder for the tube's snapshots: 8-bit grey or RGB, written with stored
// (uncompressed) deflate blocks, so the emulated console needs no image library and builds
// the same on every target, the 32-bit ARM boards included.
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

// Encodes and writes the file; false when it cannot be written.
bool writePngFile(const std::string& path, std::span<const std::uint8_t> pixels, std::uint32_t width,
                  std::uint32_t height, PngColour colour);

}  // namespace quastron::console

// The shipped settings file with other picture sizes, for runs that want the svgalib screen
// larger than the shipped sizes make it (a reader of thin strokes, a ship drawn big enough to
// see turn in a terminal).
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestFiles.h"

namespace quastron::test {

// Writes `dir`/settings/default: the 1024-byte image of `shipped` with sizeX and sizeY (the
// floats at offset 16, little-endian like the host) replaced. False if the shipped file is
// not such an image.
inline bool writeSettingsWithSizes(const std::filesystem::path& shipped, const std::filesystem::path& dir, float x,
                                   float y) {
    std::string image = readFile(shipped);
    if (image.size() != 1024u) return false;
    const float sizes[2] = {x, y};
    std::memcpy(image.data() + 16, sizes, sizeof sizes);
    std::filesystem::create_directories(dir / "settings");
    std::ofstream(dir / "settings" / "default", std::ios::binary) << image;
    return true;
}

}  // namespace quastron::test

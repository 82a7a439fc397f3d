// The snapshot encoder's files are read back by an independent PNG decoder (where the
// build machine has one), pixel for pixel; a picture of lines on the dark tube deflates
// to a small part of its pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/PngWriter.h"
#include "console/TubeImage.h"

#ifdef QUASTRON_TEST_HAVE_LIBPNG
#include <png.h>
#endif

using quastron::console::encodePng;
using quastron::console::PngColour;

namespace {

std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 7 + i / 13) & 0xFF);
    return v;
}

}  // namespace

TEST(PngWriter, RejectsPixelsThatDoNotMatchTheSize) {
    EXPECT_TRUE(encodePng(pattern(10), 3, 3, PngColour::Grey).empty());
    EXPECT_TRUE(encodePng({}, 0, 0, PngColour::Grey).empty());
    EXPECT_FALSE(encodePng(pattern(27), 3, 3, PngColour::Rgb).empty());
}

TEST(PngWriter, StartsWithTheSignatureAndHeader) {
    const auto png = encodePng(pattern(6 * 4), 6, 4, PngColour::Grey);
    ASSERT_GT(png.size(), 33u);
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, png.begin()));
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(png[19], 6);  // width, low byte
    EXPECT_EQ(png[23], 4);  // height, low byte
    EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
}

// A busier refresh than the game's: 250 lines and 40 dots of all lengths and brightnesses
// across the face, anti-aliased into a 600 x 745 snapshot.
std::vector<std::uint8_t> tubePicture(std::uint32_t& width, std::uint32_t& height) {
    using namespace quastron::console;
    Refresh r;
    for (int i = 0; i < 290; ++i) {
        Segment s;
        s.x0 = ((i * 7919) % 30000) - 15000.0;
        s.y0 = ((i * 104729) % 38000) - 19000.0;
        const bool dot = i % 7 == 0;
        s.x1 = dot ? s.x0 : s.x0 + ((i * 31) % 4000) - 2000.0;
        s.y1 = dot ? s.y0 : s.y0 + ((i * 57) % 4000) - 2000.0;
        s.brightness = static_cast<std::uint8_t>(40 + i % 88);
        s.cycles = dot ? 20.0 : 30.0;
        r.segments.push_back(s);
    }
    TubeImage image(600, 745);
    image.draw(r, kFaceFrame);
    width = 600;
    height = 745;
    return image.grey();
}

TEST(PngWriter, ATubePictureDeflatesToAFewKilobytes) {
    std::uint32_t width = 0, height = 0;
    const auto pixels = tubePicture(width, height);
    const auto png = encodePng(pixels, width, height, PngColour::Grey);
    ASSERT_FALSE(png.empty());
    // Stored (uncompressed) the file takes 447 843 bytes; this busy picture deflates to
    // about 28 kB, the game's own frames to 4-6 kB.
    EXPECT_LT(png.size(), 447843u / 10);
    EXPECT_GT(png.size(), 1000u);  // the lines are there
    // The same picture again gives the same bytes (the stream is reset between pictures).
    EXPECT_EQ(encodePng(pixels, width, height, PngColour::Grey), png);
}

#ifdef QUASTRON_TEST_HAVE_LIBPNG
struct DecodeCase {
    std::uint32_t width, height;
    PngColour colour;
};

class PngRoundTrip : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PngRoundTrip, DecodesToTheSamePixels) {
    const auto [width, height, colour] = GetParam();
    const std::size_t channels = colour == PngColour::Rgb ? 3 : 1;
    const auto pixels = pattern(std::size_t{width} * height * channels);
    const auto png = encodePng(pixels, width, height, colour);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    image.format = colour == PngColour::Rgb ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(decoded, pixels);
}

// 300 x 300 RGB and 640 x 800 grey take many deflate blocks; 1 x 1 is the smallest image.
INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(DecodeCase{1, 1, PngColour::Grey}, DecodeCase{17, 5, PngColour::Grey},
                                           DecodeCase{300, 300, PngColour::Rgb},
                                           DecodeCase{640, 800, PngColour::Grey}));

TEST(PngWriter, ATubePictureDecodesToItsPixels) {
    std::uint32_t width = 0, height = 0;
    const auto pixels = tubePicture(width, height);
    const auto png = encodePng(pixels, width, height, PngColour::Grey);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    image.format = PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(decoded, pixels);
}
#endif

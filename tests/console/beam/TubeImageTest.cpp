#include <gtest/gtest.h>

#if QUASTRON_TEST_WITH_LIBPNG
#include <png.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/TubeImage.h"

namespace quastron::console {
namespace {

// A horizontal line through the centre at 100 units per cycle: a reference line.
Segment across(double x0, double x1, double y, std::uint8_t z, double cycles) {
    return Segment{x0, y, x1, y, z, cycles, 0};
}

Refresh refreshOf(std::initializer_list<Segment> segments) {
    Refresh r;
    r.segments = segments;
    return r;
}

// The face at 330 x 410 pixels: 100 units a pixel, the centre at pixel (165, 205).
TEST(TubeImage, LineLightsItsPixelsAndNothingElse) {
    TubeImage img(330, 410);
    img.draw(refreshOf({across(-10000, 10000, 50, 127, 200)}), kFaceFrame);
    // y = 50 units lies on the centre of row 204 (pixel rows run downwards).
    EXPECT_NEAR(img.level(165, 204), 1.0f, 1e-3);
    EXPECT_NEAR(img.level(70, 204), 1.0f, 1e-3);
    EXPECT_FLOAT_EQ(img.level(165, 202), 0.0f);
    EXPECT_FLOAT_EQ(img.level(165, 206), 0.0f);
    EXPECT_FLOAT_EQ(img.level(60, 204), 0.0f);   // beyond the line's left end
    EXPECT_FLOAT_EQ(img.level(270, 204), 0.0f);  // beyond its right end
}

TEST(TubeImage, AntiAliasedBetweenRows) {
    TubeImage img(330, 410);
    // y = 0 runs along the border between rows 204 and 205: both half lit.
    img.draw(refreshOf({across(-10000, 10000, 0, 127, 200)}), kFaceFrame);
    EXPECT_NEAR(img.level(165, 204), 0.5f, 1e-3);
    EXPECT_NEAR(img.level(165, 205), 0.5f, 1e-3);
}

TEST(TubeImage, BrightnessFromZAndDwell) {
    const Segment dim = across(-10000, 10000, 50, 40, 200);
    const Segment bright = across(-10000, 10000, 50, 120, 200);
    const Segment slow = across(-10000, 10000, 50, 40, 800);  // a quarter of the speed
    const Segment dot{50, 50, 50, 50, 40, 20.0, 0};  // on the centre of pixel (165, 204)
    auto at = [](const Segment& s, int x) {
        TubeImage img(330, 410);
        img.drawSegment(s, kFaceFrame);
        return img.level(x, 204);
    };
    EXPECT_LT(at(dim, 100), at(bright, 100));
    EXPECT_NEAR(at(slow, 100), 2.0f * at(dim, 100), 1e-3);
    EXPECT_GT(at(dot, 165), at(slow, 165));
}

TEST(TubeImage, DefaultFramingHoldsTheSvgalibScreenAndEverythingDrawn) {
    const Refresh corners = refreshOf({Segment{-32767, -32767, 32767, 32767, 100, 600, 0}});
    const Frame drawn = frameFor(corners, Framing::Drawn);
    EXPECT_TRUE(drawn.contains(-32767, -32767));
    EXPECT_TRUE(drawn.contains(32767, 32767));
    EXPECT_NEAR(drawn.width() / drawn.height(), kFaceFrame.width() / kFaceFrame.height(), 1e-9);
    // The same frame when nothing was drawn at all: pictures of one program line up.
    EXPECT_EQ(frameFor(Refresh{}, Framing::Drawn), drawn);
    EXPECT_FALSE(frameFor(corners, Framing::Face).contains(32767, 32767));
    // Far outside the screen, the frame grows to hold it.
    const Refresh far = refreshOf({Segment{0, 0, 200000, -90000, 100, 2000, 0}});
    EXPECT_TRUE(frameFor(far, Framing::Drawn).contains(200000, -90000));
}

TEST(TubeImage, SegmentsFarOutsideOrHugeLeaveThePictureDefined) {
    TubeImage img(100, 124);
    img.draw(refreshOf({Segment{1e12, 1e12, 2e12, -3e12, 127, 5, 0}, Segment{-1e15, 0, 1e15, 0, 127, 5, 0},
                        Segment{5e9, 5e9, 5e9, 5e9, 127, 5, 0}}),
             kFaceFrame);
    float sum = 0.0f;
    for (float v : img.levels()) {
        sum += v;
    }
    // Only the very long horizontal line crosses the face; it is too fast to be more than dim.
    EXPECT_GT(sum, 0.0f);
    EXPECT_LT(sum, 100.0f);
}

#if QUASTRON_TEST_WITH_LIBPNG
// Read back with libpng, an independent decoder (not there for every target architecture).
TEST(TubeImage, SnapshotIsAPngOfTheFrame) {
    const char* dir = std::getenv("QUASTRON_TEST_OUTPUT");
    const std::filesystem::path out = std::filesystem::path(dir ? dir : ".") / "tube-snapshot.png";
    std::filesystem::create_directories(out.parent_path());
    const Refresh r = refreshOf({across(-30000, 30000, 0, 127, 600), Segment{0, 30000, 0, 30000, 127, 30, 0}});
    ASSERT_TRUE(writeSnapshot(r, out.string(), SnapshotSettings{300, Framing::Drawn}));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, out.string().c_str()));
    image.format = PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(image.width, 300u);
    EXPECT_EQ(image.height, 373u);  // the face's portrait shape
    const auto px = [&](unsigned x, unsigned y) { return pixels[y * image.width + x]; };
    // The line across the middle, the dot above it, and dark elsewhere.
    int lit = 0;
    for (unsigned y = 185; y <= 188; ++y) {
        lit += px(150, y) > 60;
    }
    EXPECT_GE(lit, 1);
    EXPECT_EQ(px(150, 100), 0);
    EXPECT_EQ(px(10, 10), 0);
    unsigned dotRow = 0;
    for (unsigned y = 0; y < image.height; ++y) {
        if (px(150, y) == 255) {
            dotRow = y;
            break;
        }
    }
    EXPECT_NEAR(dotRow, 373 / 2 - 30000 * 300 / (2 * 32767 * 1.02) , 2);
}
#endif

}  // namespace
}  // namespace quastron::console

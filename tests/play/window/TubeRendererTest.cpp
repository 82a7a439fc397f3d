// The window's tube as the graphics stack draws it, read back from the renderer: lines
// anti-aliased and even along their length, a phosphor that holds a steady picture at any
// refresh rate and leaves no trail at its default, and no allocation once drawing is steady.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "play/Options.h"
#include "play/TubeRenderer.h"

namespace {

// Every allocation of this program, C++ and SDL's, counted.
std::atomic<std::size_t> allocations{0};

}  // namespace

// Every form of new and delete, so each pair stays matched (the libraries loaded, Mesa's
// among them, use several).
namespace {
void* counted(std::size_t n) {
    ++allocations;
    return std::malloc(n == 0 ? 1 : n);
}
}  // namespace
void* operator new(std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace quastron::play {
namespace {

using console::Refresh;
using console::Segment;

constexpr int kW = 330, kH = 410;  // the face's shape
constexpr console::Tick kMs = 1000 * console::kTicksPerMicro;

void* countedMalloc(std::size_t n) {
    ++allocations;
    return std::malloc(n);
}
void* countedCalloc(std::size_t n, std::size_t size) {
    ++allocations;
    return std::calloc(n, size);
}
void* countedRealloc(void* p, std::size_t n) {
    ++allocations;
    return std::realloc(p, n);
}

// A hidden window on SDL's offscreen driver with the renderer the window would pick (GL
// through EGL where the host has it).
class TubeRendererTest : public ::testing::Test {
protected:
    // SDL's video stays up for the whole program: quitting it unloads the GL driver, whose
    // own allocations then look lost to a leak checker.
    static void SetUpTestSuite() {
        SDL_SetMemoryFunctions(countedMalloc, countedCalloc, countedRealloc, std::free);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        videoUp_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    void SetUp() override {
        ASSERT_TRUE(videoUp_) << SDL_GetError();
        window_ = SDL_CreateWindow("test", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (renderer_ == nullptr) {
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        }
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
    }
    // The picture's grey levels (its brightest channel) after `t` was shown.
    std::vector<int> picture(TubeRenderer& t) {
        std::vector<std::uint8_t> rgb;
        EXPECT_TRUE(t.read(rgb));
        std::vector<int> grey(rgb.size() / 3);
        for (std::size_t i = 0; i < grey.size(); ++i) {
            grey[i] = std::max({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
        }
        return grey;
    }
    static inline bool videoUp_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// A refresh `ms` long holding one horizontal line at height y (beam units).
Refresh lineAt(double y, double ms, std::uint64_t number = 1) {
    Refresh r;
    r.number = number;
    r.start = number * 100 * kMs;
    r.end = r.start + static_cast<console::Tick>(ms * kMs);
    r.segments.push_back(Segment{-10000, y, 10000, y, 100, 200, r.start});
    return r;
}

int rowOf(double y) { return static_cast<int>(kH / 2.0 - y * (kH / 41000.0)); }

// The game shows each of its frames for two or three refreshes: a refresh whose light is the
// last one's needs no drawing, any change does, and with a persistence that keeps something
// of the refresh before every one changes the picture.
TEST_F(TubeRendererTest, ARefreshLikeTheOneBeforeNeedsNoDrawing) {
    TubeRenderer t(renderer_, Options{}.persistenceMs, 0.0);
    ASSERT_TRUE(t.ready());
    ASSERT_TRUE(t.resize(kW, kH));
    EXPECT_TRUE(t.add(lineAt(1000, 20), console::kFaceFrame));
    Refresh again = lineAt(1000, 20);
    again.start += 20 * kMs;  // the next refresh: later, the same light
    again.end += 20 * kMs;
    again.segments[0].start += 20 * kMs;
    EXPECT_FALSE(t.add(again, console::kFaceFrame));
    const std::vector<int> before = picture(t);
    EXPECT_TRUE(t.add(lineAt(1001, 20), console::kFaceFrame)) << "a line a unit higher";
    Refresh dimmer = lineAt(1001, 20);
    dimmer.segments[0].brightness = 99;
    EXPECT_TRUE(t.add(dimmer, console::kFaceFrame));
    EXPECT_NE(picture(t), before);

    TubeRenderer kept(renderer_, 30.0, 0.0);
    ASSERT_TRUE(kept.resize(kW, kH));
    EXPECT_TRUE(kept.add(lineAt(1000, 20), console::kFaceFrame));
    EXPECT_TRUE(kept.add(lineAt(1000, 20), console::kFaceFrame)) << "the phosphor still fills in";
}

TEST_F(TubeRendererTest, LineIsAntiAliasedAcrossAndEvenAlong) {
    TubeRenderer t(renderer_, Options{}.persistenceMs, 0.0);
    ASSERT_TRUE(t.ready());
    ASSERT_TRUE(t.resize(kW, kH));
    const double y = 1234.0;  // between pixel rows
    t.add(lineAt(y, 20), console::kFaceFrame);
    const std::vector<int> g = picture(t);
    const int row = rowOf(y);
    // Across: the brightest row and a fall-off over the spot's radius, dark beyond.
    std::vector<int> across;
    for (int r = row - 4; r <= row + 4; ++r) {
        across.push_back(g[static_cast<std::size_t>(r) * kW + kW / 2]);
    }
    const int peak = *std::max_element(across.begin(), across.end());
    EXPECT_GT(peak, 100);
    const int partial = static_cast<int>(std::count_if(across.begin(), across.end(), [&](int v) { return v > 5 && v < peak * 9 / 10; }));
    EXPECT_GE(partial, 1) << "no anti-aliased edge";
    EXPECT_EQ(across.front(), 0);
    EXPECT_EQ(across.back(), 0);
    // Along: every column the line crosses as bright as the others.
    const int x0 = kW / 2 - 70, x1 = kW / 2 + 70;
    int lo = 255, hi = 0;
    for (int x = x0; x <= x1; ++x) {
        int best = 0;
        for (int r = row - 3; r <= row + 3; ++r) {
            best = std::max(best, g[static_cast<std::size_t>(r) * kW + x]);
        }
        lo = std::min(lo, best);
        hi = std::max(hi, best);
    }
    EXPECT_GE(lo, hi * 9 / 10) << "uneven line: " << lo << " to " << hi;
}

// A line is lit up to the picture's edge where it runs out of it, however far it runs on,
// as evenly as inside; one wholly outside lights nothing.
TEST_F(TubeRendererTest, LineRunningOutOfThePictureIsLitToItsEdge) {
    struct Case {
        const char* what;
        double x0, x1;  // along the middle row, beam units (the picture spans -16 500 to 16 500)
        double y;
    };
    for (const Case& c : {Case{"from the middle out to the left", -60000, 0, -50},
                          Case{"across, far longer than the picture", -1e12, 3e12, -50},
                          Case{"outside, above the picture", -60000, 60000, 30000}}) {
        SCOPED_TRACE(c.what);
        for (const double glow : {0.0, Options{}.glow}) {
            TubeRenderer t(renderer_, Options{}.persistenceMs, glow);
            ASSERT_TRUE(t.resize(kW, kH));
            Refresh r;
            r.start = 100 * kMs;
            r.end = r.start + 20 * kMs;
            r.segments.push_back(Segment{c.x0, c.y, c.x1, c.y, 100, std::abs(c.x1 - c.x0) / 100, 0});
            t.add(r, console::kFaceFrame);
            const std::vector<int> g = picture(t);
            if (c.y > 20500) {
                EXPECT_EQ(*std::max_element(g.begin(), g.end()), 0);
                continue;
            }
            // Every column up to the edge as bright as the others, the line's own row.
            const int row = kH / 2;
            const int last = c.x1 > 0 ? kW - 1 : kW / 2 - 10;
            int lo = 255, hi = 0;
            for (int x = 0; x <= last; ++x) {
                lo = std::min(lo, g[static_cast<std::size_t>(row) * kW + x]);
                hi = std::max(hi, g[static_cast<std::size_t>(row) * kW + x]);
            }
            EXPECT_GT(hi, 100);
            EXPECT_GE(lo, hi * 9 / 10) << "uneven line: " << lo << " to " << hi;
        }
    }
}

// A dot's glow is the glow around a line as bright: the same light at the same distance,
// also where the dot and its glow together carry more light than a vertex colour holds.
TEST_F(TubeRendererTest, GlowAroundADotIsTheGlowAcrossALineAsBright) {
    // Both at a pixel's centre (half a pixel is 50 units), a line dwelling as long as a dot.
    const Segment dot{50, -50, 50, -50, 127, 40, 0};
    const Segment line{-8000, -50, 8000, -50, 127, 2560, 0};
    const int x = kW / 2, y = kH / 2;
    for (const double glow : {Options{}.glow, 1.0, 2.0}) {
        SCOPED_TRACE(::testing::Message() << "glow " << glow);
        std::vector<int> g[2];
        for (int i = 0; i < 2; ++i) {
            TubeRenderer t(renderer_, Options{}.persistenceMs, glow);
            ASSERT_TRUE(t.resize(kW, kH));
            Refresh r;
            r.start = 100 * kMs;
            r.end = r.start + 20 * kMs;
            r.segments.push_back(i == 0 ? dot : line);
            t.add(r, console::kFaceFrame);
            g[i] = picture(t);
        }
        EXPECT_GT(g[0][static_cast<std::size_t>(y) * kW + x], 200) << "the dot";
        // Beyond the spot's radius (1.5 pixels here), within the glow's reach (6).
        for (int d = 2; d <= 5; ++d) {
            const int aroundDot = g[0][static_cast<std::size_t>(y) * kW + x + d];
            const int acrossLine = g[1][static_cast<std::size_t>(y + d) * kW + x];
            EXPECT_NEAR(aroundDot, acrossLine, 3) << d << " pixels out";
            if (d == 3) {
                EXPECT_GT(acrossLine, 4) << "no glow";
            }
        }
    }
}

TEST_F(TubeRendererTest, StillPictureEquallyBrightAtAnyRefreshRateAndMovingLineLeavesNoTrail) {
    struct Case {
        double persistenceMs;
        double refreshMs;
        int trailAtMost;  // what a line moved away leaves at its old place, after one refresh
    };
    int reference = 0;  // the first case's still picture
    for (const Case c : {Case{Options{}.persistenceMs, 20, 2}, Case{Options{}.persistenceMs, 50, 2},
                         Case{35, 20, 160}, Case{35, 50, 80}}) {
        SCOPED_TRACE(::testing::Message() << "persistence " << c.persistenceMs << " ms, refresh " << c.refreshMs);
        TubeRenderer t(renderer_, c.persistenceMs, 0.0);
        ASSERT_TRUE(t.resize(kW, kH));
        std::vector<int> levels;
        for (std::uint64_t n = 1; n <= 12; ++n) {
            t.add(lineAt(0, c.refreshMs, n), console::kFaceFrame);
            const std::vector<int> g = picture(t);
            levels.push_back(g[static_cast<std::size_t>(rowOf(0)) * kW + kW / 2] +
                             g[static_cast<std::size_t>(rowOf(0) - 1) * kW + kW / 2]);
        }
        // Settled after a few refreshes, and as bright as the reference case.
        EXPECT_NEAR(levels[11], levels[6], 3);
        if (reference == 0) {
            reference = levels[11];
        }
        EXPECT_NEAR(levels[11], reference, reference / 10);
        // The line moves away: its old place keeps at most the phosphor's share.
        t.add(lineAt(8000, c.refreshMs, 13), console::kFaceFrame);
        const std::vector<int> g = picture(t);
        const int old = std::max(g[static_cast<std::size_t>(rowOf(0)) * kW + kW / 2], g[static_cast<std::size_t>(rowOf(0) - 1) * kW + kW / 2]);
        EXPECT_LE(old, c.trailAtMost);
        if (c.persistenceMs > 10) {
            EXPECT_GT(old, 5) << "the long phosphor shows the line fading";
        }
    }
}

TEST_F(TubeRendererTest, SteadyDrawingAllocatesNothing) {
    for (const double persistence : {Options{}.persistenceMs, 35.0}) {
        SCOPED_TRACE(persistence);
        TubeRenderer t(renderer_, persistence, 0.6);
        ASSERT_TRUE(t.resize(kW, kH));
        // A game-like refresh of a few hundred lines and dots.
        Refresh r;
        for (int i = 0; i < 400; ++i) {
            const double x = (i * 733) % 30000 - 15000, y = (i * 1013) % 38000 - 19000;
            r.segments.push_back(Segment{x, y, x + 900, y + (i % 2 ? 900 : 0), 90, 12, 0});
            r.segments.push_back(Segment{x + 900, y, x + 900, y, 90, 4, 0});
        }
        const SDL_Rect where{0, 0, kW, kH};
        auto frame = [&](std::uint64_t n) {
            r.number = n;
            r.start = n * 20 * kMs;
            r.end = r.start + 20 * kMs;
            t.add(r, console::kFaceFrame);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            t.show(where);
            SDL_RenderPresent(renderer_);
        };
        for (std::uint64_t n = 1; n <= 20; ++n) {
            frame(n);  // the first frames may size the renderer's own buffers
        }
        const std::size_t before = allocations.load();
        for (std::uint64_t n = 21; n <= 120; ++n) {
            frame(n);
        }
        EXPECT_EQ(allocations.load() - before, 0u);
    }
}

}  // namespace
}  // namespace quastron::play

// No heap allocation in a refresh, once warmed up: a plain engine loop (lines queued, the
// frame boundary, the replay on the emulated console), and the same loop with each front end
// taking every refresh as it would (the recorder writing its summary, the terminal making its
// Braille picture). Another front end joins by adding a row to the table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "console/Console.h"
#include "play/Braille.h"
#include "play/Recorder.h"
#include "play/Session.h"
#include "play/Terminal.h"
#include "vectrexInterface.h"
#include "viabus/viabus.h"

namespace {

using quastron::console::Console;
using quastron::console::Refresh;
namespace play = quastron::play;
namespace alloctest = quastron::alloctest;

constexpr int kWarmUp = 50;
constexpr int kCounted = 200;

// A front end as the loop sees it: told each refresh on the program's thread, and given a
// turn between two frames (where a front end's own thread would look at the latest refresh).
struct FrontEnd {
    std::function<void(const Refresh&)> onRefresh;
    std::function<void()> betweenFrames;
};

struct Case {
    const char* name;
    std::function<FrontEnd(const std::string& dir)> make;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The lines of frame k: a turning fan of 60 lines and a few dots, so the display list changes
// from one refresh to the next as a game's does.
void drawFrame(int k) {
    for (int i = 0; i < 60; ++i) {
        const std::int32_t a = (i * 1100 + k * 97) % 20000 - 10000;
        v_directDraw32(-a, -15000 + i * 400, a, 12000 - i * 300, 40 + (i % 4) * 20);
    }
    for (int i = 0; i < 8; ++i) v_directDraw32(i * 2000 - 8000, k % 50 * 100, i * 2000 - 8000, k % 50 * 100, 100);
}

class Allocations : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        // The library looks for its settings in the working directory: a fresh empty one.
        dir_ = std::filesystem::temp_directory_path() / ("quastron-alloc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        home_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        Console::instance().configure({});
        ASSERT_EQ(vectrexinit(1), 1);
        v_init();
    }
    static void TearDownTestSuite() {
        Console::instance().tube().setRefreshObserver(nullptr);
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(dir_);
    }
    static inline std::filesystem::path dir_, home_;
};

TEST_P(Allocations, NoneInTwoHundredRefreshesAfterWarmUp) {
    const Case& c = GetParam();
    const std::string out = (dir_ / c.name).string();
    FrontEnd front = c.make(out);
    Console& console = Console::instance();
    std::uint64_t refreshes = 0;
    console.tube().setRefreshObserver([&](const Refresh& r) {
        ++refreshes;
        if (front.onRefresh) front.onRefresh(r);
    });
    const auto frames = [&](int n, int first) {
        for (int k = first; k < first + n; ++k) {
            drawFrame(k);
            v_WaitRecal();
            if (front.betweenFrames) front.betweenFrames();
        }
    };
    frames(kWarmUp, 0);
    const std::uint64_t before = refreshes;
    alloctest::startCounting();
    frames(kCounted, kWarmUp);
    const std::uint64_t allocations = alloctest::stopCounting();
    console.tube().setRefreshObserver(nullptr);
    EXPECT_GE(refreshes - before, static_cast<std::uint64_t>(kCounted)) << "one refresh a frame boundary";
    EXPECT_GT(console.tube().lastRefresh().segments.size(), 60u) << "the refreshes drew the frame's lines";
    EXPECT_EQ(allocations, 0u) << c.name << ": heap allocations in " << kCounted << " refreshes"
                               << (alloctest::countsMalloc() ? "" : " (operator new only)");
}

FrontEnd plainLoop(const std::string&) { return {}; }

FrontEnd recorder(const std::string& dir) {
    play::Options options;
    options.outDir = dir;
    options.every = 0;  // no snapshots: the summary line of every refresh
    options.seconds = 1e6;
    auto r = std::make_shared<play::Recorder>(options, std::vector<play::InputEvent>{},
                                              [] { return Console::instance().viaAccesses(); });
    std::string error;
    EXPECT_TRUE(r->open(error)) << error;
    auto pads = std::make_shared<play::PadState>();
    return {[r](const Refresh& refresh) { r->onRefresh(refresh); },
            [r, pads] {
                bool reset = false;
                r->onFrame(Console::instance().now(), *pads, reset);
            }};
}

// The terminal's loop: the session hands the latest refresh over, the canvas makes the Braille
// picture and the frame is put together (what would go to the terminal).
FrontEnd terminal(const std::string&) {
    struct State {
        play::Session session;
        std::uint64_t seen = 0;
        Refresh refresh;
        play::BrailleCanvas canvas;
        std::string frame;
        std::string help = "help line";
    };
    auto s = std::make_shared<State>();
    return {[s](const Refresh& refresh) { s->session.publish(refresh); },
            [s] {
                if (s->session.latest(s->seen, s->refresh, std::chrono::milliseconds(0)))
                    play::terminalFrameInto(s->frame, s->canvas.draw(s->refresh, 120, 39), s->help, 120);
                EXPECT_GT(s->frame.size(), 120u * 39u * 3u);
            }};
}

INSTANTIATE_TEST_SUITE_P(FrontEnds, Allocations,
                         ::testing::Values(Case{"PlainEngineLoop", plainLoop}, Case{"Recorder", recorder},
                                           Case{"Terminal", terminal}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

// The game's sound as the recorder keeps it: the launcher's recording of a scripted pilot
// (one shot, a thrust, fire while turning through the asteroids, then rammed by one), its
// WAV measured with sox against the moments the game asked for each sound, and the same run
// with the silent sound module: the same picture, refresh by refresh, and no sound at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "effect_frames.h"
#include "game/quastron.h"
#include "game/sound.h"
#include "TestFiles.h"

namespace gamesound {
namespace {

namespace fs = std::filesystem;

constexpr double kSpan = 12.0;                // seconds of console time recorded
constexpr const char* kClock = "1766400004";  // the calendar clock the game seeds from

struct Event {
    double at;
    int channel, sound;
};

// Each test process records on its own (CTest runs the cases as processes side by side).
fs::path outputDir(const std::string& name) {
    return quastron::test::freshOutputDir("game-sound-" + name + "-" + std::to_string(::getpid()));
}

using quastron::test::readFile;

std::string capture(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
        ::pclose(p);
    }
    return out;
}

// What sox's stat says of a stretch of the WAV, band-passed first when lo-hi is given.
double soxFigure(const fs::path& wav, const std::string& figure, double from, double seconds, const std::string& band = "") {
    std::ostringstream cmd;
    cmd << "sox '" << wav.string() << "' -n " << (band.empty() ? "" : "sinc " + band + " ") << "trim " << from << " "
        << seconds << " stat 2>&1";
    const std::string out = capture(cmd.str());
    const std::size_t at = out.find(figure);
    if (at == std::string::npos) return -1.0;
    return std::atof(out.c_str() + out.find(':', at) + 1);
}

// One recording by a build of the launcher, in its own directory.
struct Recording {
    fs::path dir;
    int status = -1;
    std::vector<Event> events;
    fs::path wav() const { return dir / "out.wav"; }
    fs::path summary() const { return dir / "rec" / "summary.txt"; }

    Recording(const std::string& binary, const std::string& name) : dir(outputDir(name)) {
        std::ostringstream cmd;
        cmd << "cd '" << dir.string() << "' && QUASTRON_SOUND_EVENTS=events.txt '" << binary << "' --record rec --seconds "
            << kSpan << " --every 20 --clock " << kClock << " --input '" << QUASTRON_PILOT_INPUT
            << "' --audio out.wav > out.txt 2>&1";
        status = std::system(cmd.str().c_str());
        std::istringstream in(readFile(dir / "events.txt"));
        Event e{};
        while (in >> e.at >> e.channel >> e.sound) events.push_back(e);
    }
};

class RecordedSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        heard_ = new Recording(QUASTRON_PLAY_HEARD, "heard");
        silent_ = new Recording(QUASTRON_PLAY_SILENT, "silent");
    }
    static void TearDownTestSuite() {
        // A failed run's files stay for a look.
        if (!::testing::UnitTest::GetInstance()->Failed()) {
            fs::remove_all(heard_->dir);
            fs::remove_all(silent_->dir);
        }
        delete heard_;
        delete silent_;
    }
    void SetUp() override {
        if (capture("command -v sox").empty()) GTEST_SKIP() << "no sox";
        ASSERT_EQ(heard_->status, 0) << readFile(heard_->dir / "out.txt");
        ASSERT_EQ(silent_->status, 0) << readFile(silent_->dir / "out.txt");
    }
    static inline Recording* heard_ = nullptr;
    static inline Recording* silent_ = nullptr;
};

TEST_F(RecordedSound, EachOfThePilotsEventsIsHeardInItsBandWithin100Ms) {
    struct Kind {
        const char* what;
        int channel, sound;
        const char* band;
    };
    const Kind kinds[] = {
        {"fire", 0, SoundPlayerShot, "350-1700"},
        {"thrust", 1, SoundThrust, "25-3400"},
        {"an asteroid broken", 2, SoundExplode, "25-12000"},
        {"the ship hit", 5, SoundPlayerHit, "25-2600"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.what);
        int seen = 0;
        for (const Event& e : heard_->events) {
            if (e.channel != k.channel || e.sound != k.sound) continue;
            SCOPED_TRACE(testing::Message() << "at " << e.at << " s");
            const double within = soxFigure(heard_->wav(), "RMS     amplitude", e.at, 0.100, k.band);
            EXPECT_GT(within, 0.015) << "energy in the band within 100 ms";
            if (seen++ == 0) {
                // The first of its kind stands out from what sounded just before.
                const double before = soxFigure(heard_->wav(), "RMS     amplitude", e.at - 0.12, 0.100, k.band);
                EXPECT_GT(within, 1.5 * before);
            }
        }
        EXPECT_GT(seen, 0) << "the pilot's run has it";
    }
}

TEST_F(RecordedSound, NothingIsHeardWhenNoEffectPlays) {
    // Where an effect may sound: from its request to its last frame, with the refresh that
    // starts it and one to spare.
    std::vector<std::pair<double, double>> busy;
    for (const Event& e : heard_->events) {
        const auto frames = decode(quastron::sound::effectFor(e.channel, e.sound).data()).size();
        busy.emplace_back(e.at, e.at + static_cast<double>(frames) * 0.020 + 0.060);
    }
    std::sort(busy.begin(), busy.end());
    double from = 0.0, quiet = 0.0;
    busy.emplace_back(kSpan, kSpan);
    for (const auto& [start, end] : busy) {
        if (start - from >= 0.1) {
            SCOPED_TRACE(testing::Message() << "quiet from " << from << " to " << start << " s");
            EXPECT_EQ(soxFigure(heard_->wav(), "Maximum amplitude", from, start - from),
                      soxFigure(heard_->wav(), "Minimum amplitude", from, start - from))
                << "not a single change";
            EXPECT_LT(soxFigure(heard_->wav(), "RMS     amplitude", from, start - from), 1e-4);
            quiet += start - from;
        }
        from = std::max(from, end);
    }
    EXPECT_GT(quiet, 2.0) << "the pilot's run has quiet stretches";
}

// The silent sound module (QUASTRON_GAME_SOUND=OFF) changes nothing but the sound: every
// refresh draws the same lines and dots, every snapshot is the same picture, and its WAV
// holds nothing but silence.
TEST_F(RecordedSound, TheSilentBuildDrawsTheSameGameAndMakesNoSound) {
    // The game asked for the same sounds in the same frames (a frame's work starts a few
    // microseconds later where the refresh before it wrote the chip).
    ASSERT_EQ(silent_->events.size(), heard_->events.size());
    for (std::size_t i = 0; i < heard_->events.size(); ++i) {
        EXPECT_NEAR(silent_->events[i].at, heard_->events[i].at, 0.001) << i;
        EXPECT_EQ(silent_->events[i].channel, heard_->events[i].channel) << i;
        EXPECT_EQ(silent_->events[i].sound, heard_->events[i].sound) << i;
    }
    EXPECT_EQ(soxFigure(silent_->wav(), "Maximum amplitude", 0, kSpan), 0.0);
    EXPECT_GT(soxFigure(heard_->wav(), "Maximum amplitude", 0, kSpan), 0.1);

    std::istringstream a(readFile(heard_->summary())), b(readFile(silent_->summary()));
    std::string la, lb;
    std::size_t refreshes = 0, snapshots = 0;
    while (std::getline(a, la) && std::getline(b, lb)) {
        if (la.empty() || la[0] == '#') continue;
        std::istringstream fa(la), fb(lb);
        std::string number[2], start[2], lines[2], dots[2], png[2], skip;
        fa >> number[0] >> start[0] >> lines[0] >> dots[0] >> skip >> skip >> skip >> png[0];
        fb >> number[1] >> start[1] >> lines[1] >> dots[1] >> skip >> skip >> skip >> png[1];
        SCOPED_TRACE("refresh " + number[0]);
        EXPECT_EQ(lines[0], lines[1]);
        EXPECT_EQ(dots[0], dots[1]);
        ASSERT_EQ(png[0], png[1]);
        if (png[0] != "-") {
            EXPECT_EQ(readFile(heard_->dir / "rec" / png[0]), readFile(silent_->dir / "rec" / png[1]));
            ++snapshots;
        }
        ++refreshes;
    }
    EXPECT_FALSE(std::getline(b, lb)) << "as many refreshes";
    EXPECT_GT(refreshes, 590u);
    EXPECT_GT(snapshots, 25u);
}

}  // namespace
}  // namespace gamesound

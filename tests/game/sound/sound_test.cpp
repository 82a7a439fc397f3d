// The game's sounds on the emulated console's AY-3-8912: each effect heard in its band and
// gone when it ends, the priority among the six game channels read off the chip's registers
// refresh by refresh, and the game itself with a pilot who fires, thrusts, breaks an asteroid
// and is hit, its sound measured against the moments those happen, with the bus time the
// sound costs a refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "console_audio.h"
#include "game/sound.h"
#include "vectrexInterface.h"

namespace gamesound {
namespace {

using quastron::console::Ay38912;
using namespace quastron::sound;

class GameSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() { opened_ = ConsoleAudio::open(); }
    static void TearDownTestSuite() { ConsoleAudio::close(); }
    void SetUp() override {
        ASSERT_EQ(opened_, 0);
        start_sound();
        boundary();  // the set-up flushed
        audio_.clear();
        ConsoleAudio::collect(audio_);
        audio_.clear();
        origin_ = ConsoleAudio::soundTime();
    }
    void TearDown() override { stop_sound(); }

    // One frame boundary: the (empty) picture replayed, the effects stepped and flushed, the
    // wait for the refresh timer. Returns the time of the flush, on the audio's clock.
    double boundary() {
        const double at = ConsoleAudio::now() - origin_;
        v_WaitRecal();
        ConsoleAudio::collect(audio_);
        return at;
    }
    static const Ay38912::State& chip() {
        Console::instance().sync();
        return Console::instance().ay().state();
    }

    static inline int opened_ = -1;
    std::vector<std::int16_t> audio_;
    double origin_ = 0;
};

constexpr double kFrame = 0.020;  // an effect frame: one refresh

// Every sound: heard within 100 ms of its request, in its band, with its pitch where the
// design puts it; silent, with its voice free, once its frames are over.
TEST_F(GameSound, EachEffectSoundsInItsBandAndEndsInSilence) {
    enum Kind { Tone, Noise, Mixed };  // Mixed: noise gated by a tone, a pitch in a hiss
    struct Case {
        const char* what;
        int32_t channel, sound;
        Kind kind;
        double lo, hi;            // band of the first 100 ms, Hz
        double firstLo, firstHi;  // strongest pitch of the first frame (tones)
        double lastLo, lastHi;    // and of the last sounding frame
    };
    const Case cases[] = {
        {"player's shot falls", 0, SoundPlayerShot, Tone, 350, 1700, 1350, 1650, 360, 440},
        {"thrust is low noise", 1, SoundThrust, Noise, 25, 3400, 0, 0, 0, 0},
        {"asteroid explodes", 2, SoundExplode, Noise, 25, 12000, 0, 0, 0, 0},
        {"ship explodes", 5, SoundExplode2, Mixed, 25, 3200, 0, 0, 0, 0},
        {"hunter's shot rises", 4, SoundHunterShot, Tone, 500, 2000, 550, 650, 1700, 1900},
        {"ship hit buzzes low", 5, SoundPlayerHit, Mixed, 25, 2600, 0, 0, 0, 0},
        {"title rises from C5 to C7", 5, SoundTitle, Tone, 450, 1400, 500, 550, 2050, 2150},
        {"title's harmony from G4", 2, SoundTitle, Tone, 350, 1400, 375, 410, 1540, 1600},
        {"title's bass on C3", 3, SoundTitle, Tone, 100, 700, 120, 140, 250, 275},
        {"new bonus chimes high", 5, SoundNewBonus, Tone, 1500, 2200, 1540, 1600, 2050, 2150},
        {"new hostile warbles low", 5, SoundNewBad, Tone, 180, 700, 290, 310, 250, 270},
        {"bonus collected runs up", 3, SoundBonusGot, Tone, 950, 2300, 1020, 1075, 2600, 2680},
        {"hostile wounded clanks", 3, SoundWound, Mixed, 25, 12000, 0, 0, 0, 0},
        {"swarmer splits", 3, SoundSwarmSplit, Tone, 300, 1300, 1150, 1250, 280, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::vector<EffectFrame> frames = decode(effectFor(c.channel, c.sound).data());
        int firstSounding = 0, lastSounding = 0;
        for (int k = 0; k < static_cast<int>(frames.size()); ++k)
            if (frames[k].level > 0) lastSounding = k;
        while (frames[firstSounding].level == 0) ++firstSounding;

        queuesam(c.channel, c.sound);
        const double start = boundary();
        for (std::size_t k = 1; k < frames.size() + 10; ++k) boundary();

        const double began = start + firstSounding * kFrame;
        EXPECT_GT(acRms(stretch(audio_, start, 0.100)), 300.0) << "heard within 100 ms";
        const Spectrum opening(stretch(audio_, began, std::min(0.100, (lastSounding + 1 - firstSounding) * kFrame)));
        EXPECT_GT(opening.share(c.lo, c.hi), 0.75) << "peak " << opening.peak();
        if (c.kind == Tone) {
            const Spectrum first(stretch(audio_, began, kFrame));
            const Spectrum last(stretch(audio_, start + lastSounding * kFrame, kFrame));
            EXPECT_GT(first.peakShare(), 0.4);
            EXPECT_GE(first.peak(), c.firstLo);
            EXPECT_LE(first.peak(), c.firstHi);
            EXPECT_GE(last.peak(), c.lastLo);
            EXPECT_LE(last.peak(), c.lastHi);
        } else if (c.kind == Noise) {
            EXPECT_LT(opening.peakShare(), 0.25) << "spread like noise, not one pitch";
        }
        // Over: the voice free, the chip silent.
        EXPECT_EQ(voiceUse(0).priority + voiceUse(1).priority + voiceUse(2).priority, 0);
        const double end = start + static_cast<double>(frames.size()) * kFrame;
        EXPECT_LT(acRms(stretch(audio_, end + 0.01, 0.15)), 1.0) << "silence after the last frame";
        for (int a = Ay38912::AmplitudeA; a <= Ay38912::AmplitudeC; ++a) EXPECT_EQ(chip().regs[a], 0);
        EXPECT_EQ(chip().regs[Ay38912::Mixer] & 0x3F, 0x3F);
    }
}

// Which voice an effect takes when the game asks for more than the chip has, read off the
// chip's registers: every voice follows its effect frame by frame, and a request that loses
// leaves no trace.
TEST_F(GameSound, APriorityDecidesTheVoicesAndALowerEffectNeverCutsAHigherOne) {
    struct Request {
        int32_t channel, sound;
    };
    struct Case {
        const char* what;
        std::vector<Request> before;  // asked for one refresh earlier, in this order
        Request request;
        std::vector<Request> playing;  // voices A, B, C afterwards ({-1, -1}: free)
    };
    const Case cases[] = {
        {"a shot during the ship's explosion takes a free voice and leaves it alone",
         {{5, SoundExplode2}},
         {0, SoundPlayerShot},
         {{5, SoundExplode2}, {0, SoundPlayerShot}, {-1, -1}}},
        {"a shot with every voice on something higher is dropped",
         {{5, SoundExplode2}, {2, SoundExplode}, {3, SoundExplode2}},
         {0, SoundPlayerShot},
         {{5, SoundExplode2}, {2, SoundExplode}, {3, SoundExplode2}}},
        {"an explosion takes the oldest of the routine voices, never the ship's explosion",
         {{5, SoundExplode2}, {1, SoundThrust}, {0, SoundPlayerShot}},
         {2, SoundExplode},
         {{5, SoundExplode2}, {2, SoundExplode}, {0, SoundPlayerShot}}},
        {"a hostile's arrival on the ship's channel does not cut its explosion: it takes another voice",
         {{5, SoundExplode2}},
         {5, SoundNewBad},
         {{5, SoundExplode2}, {5, SoundNewBad}, {-1, -1}}},
        {"a hostile's arrival with its channel's voice on the ship's explosion and the others higher is dropped",
         {{5, SoundExplode2}, {2, SoundExplode}, {3, SoundSwarmSplit}},
         {5, SoundNewBad},
         {{5, SoundExplode2}, {2, SoundExplode}, {3, SoundSwarmSplit}}},
        {"a bonus collected during the ship's explosion takes the oldest blast's voice, never the explosion's",
         {{5, SoundExplode2}, {2, SoundExplode}, {3, SoundExplode}},
         {5, SoundBonusGot},
         {{5, SoundExplode2}, {5, SoundBonusGot}, {3, SoundExplode}}},
        {"a hunter's big explosion is a blast: the ship hit takes its voice, not the ship's explosion's",
         {{3, SoundExplode2}, {2, SoundExplode}, {5, SoundExplode2}},
         {5, SoundPlayerHit},
         {{5, SoundPlayerHit}, {2, SoundExplode}, {5, SoundExplode2}}},
        {"the ship hit on its channel replaces a lower effect there",
         {{5, SoundNewBad}, {0, SoundPlayerShot}},
         {5, SoundPlayerHit},
         {{5, SoundPlayerHit}, {0, SoundPlayerShot}, {-1, -1}}},
        {"the title takes the voice of the least important effect",
         {{2, SoundExplode}, {3, SoundSwarmSplit}, {0, SoundPlayerShot}},
         {5, SoundTitle},
         {{2, SoundExplode}, {3, SoundSwarmSplit}, {5, SoundTitle}}},
        {"a new shot restarts the shot on its voice",
         {{0, SoundPlayerShot}, {1, SoundThrust}},
         {0, SoundPlayerShot},
         {{0, SoundPlayerShot}, {1, SoundThrust}, {-1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (const Request& r : c.before) queuesam(r.channel, r.sound);
        boundary();
        queuesam(c.request.channel, c.request.sound);
        // Where the request landed its effect starts from the first frame; the others have
        // played one frame.
        std::vector<const std::uint8_t*> effect(3, nullptr);
        std::vector<int> frame(3, 1);
        for (int v = 0; v < 3; ++v) {
            const VoiceUse use = voiceUse(v);
            const Request want = c.playing[v];
            EXPECT_EQ(use.channel, want.channel) << "voice " << v;
            EXPECT_EQ(use.sound, want.sound) << "voice " << v;
            if (want.channel == c.request.channel && want.sound == c.request.sound) frame[v] = 0;
            effect[v] = use.effect;
        }
        // Five refreshes: each voice's registers are its effect's frames, in order.
        for (int refresh = 0; refresh < 5; ++refresh) {
            boundary();
            const auto& regs = chip().regs;
            for (int v = 0; v < 3; ++v) {
                SCOPED_TRACE(testing::Message() << "voice " << v << ", refresh " << refresh);
                if (effect[v] == nullptr) {
                    EXPECT_EQ(regs[Ay38912::AmplitudeA + v], 0);
                    continue;
                }
                const std::vector<EffectFrame> frames = decode(effect[v]);
                const EffectFrame& f = frames[static_cast<std::size_t>(frame[v]++)];
                EXPECT_EQ(regs[Ay38912::AmplitudeA + v], f.level);
                EXPECT_EQ((regs[Ay38912::Mixer] >> v) & 1, f.tone < 0 ? 1 : 0) << "tone switch";
                EXPECT_EQ((regs[Ay38912::Mixer] >> (3 + v)) & 1, f.noise < 0 ? 1 : 0) << "noise switch";
                if (f.tone >= 0) {
                    EXPECT_EQ(regs[Ay38912::ToneALow + 2 * v] | (regs[Ay38912::ToneAHigh + 2 * v] << 8), f.tone);
                }
            }
        }
    }
}

// The program's end: every voice silenced on the chip at once, and no frame boundary after it
// touches the chip again.
TEST_F(GameSound, StopSoundSilencesTheChipAtOnceAndTheBoundaryLeavesItAlone) {
    queuesam(5, SoundExplode2);
    queuesam(0, SoundPlayerShot);
    queuesam(1, SoundThrust);
    boundary();
    ASSERT_GT(chip().regs[Ay38912::AmplitudeA], 0);
    stop_sound();
    for (int a = Ay38912::AmplitudeA; a <= Ay38912::AmplitudeC; ++a) EXPECT_EQ(chip().regs[a], 0);
    EXPECT_EQ(chip().regs[Ay38912::Mixer] & 0x3F, 0x3F);
    Console::instance().traceVia(true);
    boundary();
    boundary();
    int chipWrites = 0;
    for (const auto& a : Console::instance().viaTrace()) chipWrites += ConsoleAudio::isChipWrite(a);
    Console::instance().traceVia(false);
    EXPECT_EQ(chipWrites, 0);
}

// The bus time the sound takes from a refresh, in the game with a pilot who fires and turns
// through the asteroids: the chip writes of the boundary's flush, each six VIA accesses, and
// the VIA cycles from the first of a write's accesses to the end of its last.
TEST_F(GameSound, TheSoundTakesAtMostTwoPercentOfARefreshOnTheBus) {
    ConsoleAudio::startGame(1766400004);
    for (int f = 0; f < 20; ++f) ConsoleAudio::frame(0, 0, 0);  // the title
    Console::instance().traceVia(true);
    for (int f = 0; f < 100; ++f) ConsoleAudio::frame(f % 40 < 20 ? 0x08 : 0x00, -127, f % 10 < 5 ? -127 : 0);
    const auto trace = Console::instance().viaTrace();
    Console::instance().traceVia(false);

    constexpr std::uint8_t kT2CH = 9;
    constexpr double kRefreshCycles = 30000.0;
    std::vector<double> cycles(1, 0.0);
    std::vector<int> accesses(1, 0);
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].write && trace[i].reg == kT2CH) {
            cycles.push_back(0.0);
            accesses.push_back(0);
        }
        if (!ConsoleAudio::isChipWrite(trace[i]) || i < 4 || i + 2 >= trace.size()) continue;
        // Register number on port A, latch, idle, value, write (this one), idle.
        accesses.back() += 6;
        cycles.back() += static_cast<double>(trace[i + 2].cycle - trace[i - 4].cycle);
    }
    cycles.pop_back();  // the refresh still running
    accesses.pop_back();
    ASSERT_GT(cycles.size(), 240u) << "50 refreshes a second";
    double sum = 0;
    int sounding = 0;
    for (double c : cycles) {
        sum += c;
        sounding += c > 0;
    }
    const double worst = *std::max_element(cycles.begin(), cycles.end());
    const int most = *std::max_element(accesses.begin(), accesses.end());
    std::printf("sound on the bus over %zu refreshes (%d with chip writes): %.1f VIA cycles a refresh on average "
                "(%.3f %%), at most %.0f cycles (%.3f %%) in %d accesses\n",
                cycles.size(), sounding, sum / static_cast<double>(cycles.size()),
                100.0 * sum / static_cast<double>(cycles.size()) / kRefreshCycles, worst, 100.0 * worst / kRefreshCycles,
                most);
    EXPECT_GT(sounding, 100) << "the effects played";
    EXPECT_LE(worst, 0.02 * kRefreshCycles);
}

}  // namespace
}  // namespace gamesound

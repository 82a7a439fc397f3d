// The sound as rendered samples: tone frequencies, noise rate, the sixteen envelope shapes
// and their timing, the DAC path on multiplexer channel 3, and the sample buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "SoundRig.h"

namespace quastron::console::test {
namespace {

using R = Via6522::Reg;
constexpr double kClock = 1.5e6;
constexpr std::uint32_t kRate = 44100;

// Rising crossings of the midpoint between the lowest and highest sample.
int risingCrossings(const std::vector<std::int16_t>& s) {
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    const double mid = (*lo + *hi) / 2.0;
    int n = 0;
    for (std::size_t i = 1; i < s.size(); ++i) n += s[i - 1] < mid && s[i] >= mid;
    return n;
}

// The amplitude level (0-15) a channel at full scale makes in a sample, one channel sounding.
int levelOf(std::int16_t sample) {
    const SoundOutput::Settings s;
    const double full = s.chipGain / 3.0 * 32767.0;
    int best = 0;
    for (int l = 0; l < 16; ++l)
        if (std::abs(Ay38912::kLevel[l] * full - sample) < std::abs(Ay38912::kLevel[best] * full - sample)) best = l;
    return best;
}

struct ToneCase {
    int channel;
    std::uint8_t low, high;
    double hz;  // 1.5 MHz / (16 x period), the period's 12 bits only
};

TEST(SoundOutput, ToneFrequencyFollowsThePeriodOnEachChannel) {
    const ToneCase cases[] = {
        {0, 200, 0x00, kClock / (16 * 200)},       // 468.75 Hz
        {1, 0x00, 0x01, kClock / (16 * 256)},      // 366.2 Hz
        {2, 0xF0, 0x1F, kClock / (16 * 0xFF0)},    // the high byte's upper nibble is not there: 23 Hz
        {0, 25, 0x00, kClock / (16 * 25)},         // 3750 Hz
    };
    for (const auto& c : cases) {
        SoundRig rig;
        rig.psgWrite(2 * c.channel, c.low);
        rig.psgWrite(2 * c.channel + 1, c.high);
        rig.psgWrite(8 + c.channel, 15);
        rig.psgWrite(7, static_cast<std::uint8_t>(0x3F & ~(1 << c.channel)));  // that tone alone
        rig.sound.drainAll();
        rig.run(1'500'000);  // one second
        const auto samples = rig.sound.drainAll();
        EXPECT_NEAR(samples.size(), kRate, 1);
        EXPECT_NEAR(risingCrossings(samples), c.hz, 1.5) << "channel " << c.channel;
        EXPECT_EQ(levelOf(*std::max_element(samples.begin(), samples.end())), 15);
    }
}

TEST(SoundOutput, SilentWhenEverySourceIsOffAndAmplitudesAreZero) {
    SoundRig rig;
    rig.psgWrite(7, 0x3F);
    rig.run(10000);
    const auto samples = rig.sound.drainAll();
    ASSERT_FALSE(samples.empty());
    for (auto s : samples) ASSERT_EQ(s, 0);
}

TEST(SoundOutput, NoiseShiftsAtTheNoisePeriod) {
    // Each shift changes the output with probability 1/2.
    for (std::uint8_t np : {8, 31}) {
        SoundRig rig;
        rig.psgWrite(6, np);
        rig.psgWrite(8, 15);
        rig.psgWrite(7, 0x37);  // noise A alone
        rig.sound.drainAll();
        rig.run(1'500'000);
        const auto samples = rig.sound.drainAll();
        int changes = 0, high = 0;
        const std::int16_t mid = *std::max_element(samples.begin(), samples.end()) / 2;
        for (std::size_t i = 1; i < samples.size(); ++i) {
            changes += (samples[i - 1] >= mid) != (samples[i] >= mid);
            high += samples[i] >= mid;
        }
        const double shifts = kClock / (16.0 * np);
        EXPECT_NEAR(changes, shifts / 2, shifts * 0.08) << "noise period " << int(np);
        EXPECT_NEAR(high, samples.size() / 2.0, samples.size() * 0.05);
    }
}

// The sixteen shapes, cycle by cycle: A attack, D decay, L low, H high.
struct ShapeCase {
    std::uint8_t shape;
    std::string cycles;
};

class EnvelopeShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(EnvelopeShape, FollowsItsCyclesStepByStep) {
    const auto& c = GetParam();
    const std::uint32_t period = 60;  // a step every 16 x 60 clocks: 640 us, 28 samples
    SoundRig rig;
    rig.psgWrite(11, period);
    rig.psgWrite(12, 0);
    rig.psgWrite(8, Ay38912::AmplitudeEnvelope);
    rig.psgWrite(7, 0x3F);  // tone and noise off: the channel holds its level
    rig.sound.drainAll();
    const std::uint64_t start = rig.cycle;
    rig.psgWrite(13, c.shape);
    const std::uint64_t stepCycles = 16 * period;
    rig.run(stepCycles * 16 * c.cycles.size() + 100);
    const auto samples = rig.sound.drainAll();
    for (std::size_t cycle = 0; cycle < c.cycles.size(); ++cycle) {
        for (int step = 0; step < 16; ++step) {
            int expected = 0;
            switch (c.cycles[cycle]) {
            case 'A': expected = step; break;
            case 'D': expected = 15 - step; break;
            case 'H': expected = 15; break;
            default: expected = 0; break;
            }
            // The middle of the step, as a sample index counted from the first drained one.
            const double t = (start + (cycle * 16 + step + 0.5) * stepCycles) / kClock;
            const auto at = static_cast<std::size_t>(t * kRate) - (rig.sound.state().sampleIndex - samples.size());
            ASSERT_LT(at, samples.size());
            EXPECT_EQ(levelOf(samples[at]), expected) << "cycle " << cycle << " step " << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllSixteen, EnvelopeShape,
                         ::testing::Values(ShapeCase{0, "DLL"}, ShapeCase{1, "DLL"}, ShapeCase{2, "DLL"},
                                           ShapeCase{3, "DLL"}, ShapeCase{4, "ALL"}, ShapeCase{5, "ALL"},
                                           ShapeCase{6, "ALL"}, ShapeCase{7, "ALL"}, ShapeCase{8, "DDD"},
                                           ShapeCase{9, "DLL"}, ShapeCase{10, "DAD"}, ShapeCase{11, "DHH"},
                                           ShapeCase{12, "AAA"}, ShapeCase{13, "AHH"}, ShapeCase{14, "ADA"},
                                           ShapeCase{15, "ALL"}),
                         [](const auto& info) { return "Shape" + std::to_string(info.param.shape); });

TEST(SoundOutput, EnvelopeCycleLastsTwoHundredFiftySixPeriodClocks) {
    // Sawtooth (shape 8) with period 500: 256 x 500 clocks = 85.3 ms a cycle, 11.72 Hz.
    SoundRig rig;
    rig.psgWrite(11, 0xF4);
    rig.psgWrite(12, 0x01);
    rig.psgWrite(9, Ay38912::AmplitudeEnvelope);
    rig.psgWrite(7, 0x3F);
    rig.psgWrite(13, 8);
    rig.sound.drainAll();
    rig.run(1'500'000);
    const auto samples = rig.sound.drainAll();
    // Each cycle ends with one jump from level 0 back to 15.
    EXPECT_NEAR(risingCrossings(samples), kClock / (256.0 * 500), 1.0);
}

TEST(SoundOutput, RestartingTheShapeRestartsTheEnvelope) {
    SoundRig rig;
    rig.psgWrite(11, 200);
    rig.psgWrite(8, Ay38912::AmplitudeEnvelope);
    rig.psgWrite(7, 0x3F);
    rig.psgWrite(13, 13);  // attack and hold at 15
    rig.run(16 * 200 * 20);
    EXPECT_EQ(rig.ay.envelopeLevelAt(rig.now() / Ay38912::kTicksPerToneStep), 15);
    rig.psgWrite(13, 13);  // the same shape again starts from 0
    EXPECT_LE(rig.ay.envelopeLevelAt(rig.now() / Ay38912::kTicksPerToneStep), 1);
}

TEST(SoundOutput, DacReachesTheAudioOnlyThroughMultiplexerChannel3AndHolds) {
    SoundRig rig;
    const double perStep = SoundOutput::Settings{}.dacGain / 128.0 * 32767.0;
    auto lastSample = [&] {
        rig.run(200);
        const auto s = rig.sound.drainAll();
        return s.back();
    };
    rig.write(R::ORA, 0);
    rig.write(R::ORB, 0x06);  // multiplexer on, select 3: the audio amplifier
    rig.write(R::ORA, 64);
    EXPECT_NEAR(lastSample(), 64 * perStep, 1);
    rig.write(R::ORA, static_cast<std::uint8_t>(-100));
    EXPECT_NEAR(lastSample(), -100 * perStep, 1);
    rig.write(R::ORB, 0x01);  // multiplexer off: the line keeps its level
    rig.write(R::ORA, 20);
    EXPECT_NEAR(lastSample(), -100 * perStep, 1);
    rig.write(R::ORB, 0x00);  // on, but select 0 (the beam's Y)
    rig.write(R::ORA, 90);
    EXPECT_NEAR(lastSample(), -100 * perStep, 1);
}

TEST(SoundOutput, SamplesAreTheMeanOverTheirOwnTime) {
    // A DAC pulse of half a sample's length shows as half its level in one sample.
    SoundRig rig;
    rig.write(R::ORA, 0);
    rig.write(R::ORB, 0x06);
    rig.run(100);
    rig.sound.drainAll();
    const std::uint64_t k = rig.sound.state().sampleIndex + 2;
    const Tick a = rig.sound.sampleStart(k), b = rig.sound.sampleStart(k + 1);
    rig.via.write(R::ORA, 100, a + (b - a) / 4);
    rig.via.write(R::ORA, 0, a + 3 * (b - a) / 4);
    rig.cycle = cyclesOf(b) + 100;
    rig.run(0);
    const auto s = rig.sound.drainAll();
    const double perStep = SoundOutput::Settings{}.dacGain / 128.0 * 32767.0;
    ASSERT_GE(s.size(), 4u);
    EXPECT_EQ(s[1], 0);
    EXPECT_NEAR(s[2], 50 * perStep, 2);
    EXPECT_EQ(s[3], 0);
}

// The sound chip's kept output and the shortcuts built on it (a change inside the last
// stretch, whole silent samples, whole steps at a kept level) against the output worked out
// at every 8-clock step: a tone switched on and off, its period changed, and the DAC put on
// the audio line and taken off it, at irregular times across steps and samples.
TEST(SoundOutput, TheKeptOutputSoundsTheSameSamplesAsEveryStepWorkedOut) {
    std::vector<double> integrals;
    auto play = [&integrals](bool keep) {
        SoundRig rig({.keepSteadyOutput = keep});
        rig.psgWrite(Ay38912::Mixer, 0x3E);  // tone A alone
        rig.psgWrite(Ay38912::ToneAHigh, 0);
        std::uint32_t seed = 12345;
        auto next = [&seed](std::uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        for (int i = 0; i < 3000; ++i) {
            switch (next(8)) {
            case 0: rig.psgWrite(Ay38912::AmplitudeA, static_cast<std::uint8_t>(next(3) == 0 ? 0 : 1 + next(15))); break;
            case 1: rig.psgWrite(Ay38912::ToneALow, static_cast<std::uint8_t>(1 + next(40))); break;
            case 2: rig.write(R::ORB, next(2) ? 0x06 : 0x01); break;  // the DAC on the audio line, or not
            case 3: rig.write(R::ORB, 0x00); break;                   // the multiplexer on the beam's Y
            default: rig.write(R::ORA, static_cast<std::uint8_t>(next(3) == 0 ? 0 : next(256))); break;
            }
            rig.run(next(4) == 0 ? next(400) : next(20));
            // The integral of the sample under way, to the bit: a product added in another
            // order or over other pieces can round to the same sample and still be wrong.
            integrals.push_back(rig.sound.state().accumulated);
        }
        rig.run(1'000);
        return rig.sound.drainAll();
    };
    const auto kept = play(true);
    const std::vector<double> keptIntegrals = std::exchange(integrals, {});
    const auto stepped = play(false);
    ASSERT_EQ(keptIntegrals.size(), integrals.size());
    for (std::size_t i = 0; i < integrals.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>(keptIntegrals[i]), std::bit_cast<std::uint64_t>(integrals[i]))
            << "after change " << i;
    ASSERT_EQ(kept.size(), stepped.size());
    EXPECT_GT(std::count(kept.begin(), kept.end(), std::int16_t{0}), 100) << "stretches of silence";
    EXPECT_GT(std::count_if(kept.begin(), kept.end(), [](std::int16_t v) { return v != 0; }), 1000);
    for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], stepped[i]) << "sample " << i;
}

TEST(SoundOutput, AFullBufferDropsTheOldestSamples) {
    SoundRig rig({.capacity = 100});
    rig.write(R::ORA, 0);
    rig.write(R::ORB, 0x06);
    rig.run(100'000);            // about 2940 samples of silence
    rig.write(R::ORA, 127);
    rig.run(1'000);              // about 29 samples of sound
    EXPECT_EQ(rig.sound.available(), 100u);
    EXPECT_GT(rig.sound.state().dropped, 2800u);
    std::int16_t out[100];
    ASSERT_EQ(rig.sound.drain(out, 100), 100u);
    EXPECT_GT(out[99], 16000) << "the newest samples are the ones kept";
    EXPECT_EQ(rig.sound.available(), 0u);
}

}  // namespace
}  // namespace quastron::console::test

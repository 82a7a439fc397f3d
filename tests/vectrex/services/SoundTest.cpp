// The sound chip calls, checked on the chip's registers: direct, shadowed and double-buffered
// writes, the flush, music frames with looping, the effect player, and samples on the DAC.
#include <sys/mman.h>

#include "ServicesFixture.h"
#include "bcm2835.h"

namespace servicestest {
namespace {

class SoundTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        console().clearLogs();
    }
};

TEST_F(SoundTest, RegisterWritesAndReadsReachTheChip) {
    v_writePSG(6, 0x1F);
    EXPECT_EQ(console().psg[6], 0x1F);
    // Six bus accesses, no waits needed.
    std::vector<std::pair<int, int>> seen;
    for (const auto& a : console().log) seen.emplace_back(a.reg, a.value);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{ORA, 6}, {ORB, 0x99}, {ORB, 0x81}, {ORA, 0x1F}, {ORB, 0x91}, {ORB, 0x81}}));
    EXPECT_EQ(currentPortA, 256);
    EXPECT_EQ(v_readPSG(6), 0x1F);
    console().buttonsHeld = 0x05;
    EXPECT_EQ(v_readPSG(14), 0xFA);
    EXPECT_EQ(console().regs[DDRA], 0xFF);  // port A is an output again
}

TEST_F(SoundTest, TheShadowAndTheFlushWriteOnlyChangedRegisters) {
    v_writePSG_buffered(8, 5);
    v_writePSG_buffered(8, 5);
    EXPECT_EQ(console().psgWrites, (std::vector<PsgWrite>{{8, 5}}));
    EXPECT_EQ(v_readPSG_buffered(8), 5);

    v_initSound();
    console().clearLogs();
    v_doSound();
    // Silence left the mixer at "all off" in the shadow; the empty buffer differs only there.
    EXPECT_EQ(console().psgWrites, (std::vector<PsgWrite>{{7, 0}}));
    console().clearLogs();
    v_doSound();
    EXPECT_TRUE(console().psgWrites.empty());
    EXPECT_TRUE(console().log.empty());

    v_writePSG_double_buffered(0, 0x34);
    v_writePSG_double_buffered(15, 0x77);  // the second I/O port is never written
    EXPECT_EQ(v_readPSG_double_buffered(0), 0x34);
    EXPECT_TRUE(console().psgWrites.empty());
    v_PSG_writeDoubleBuffer();
    EXPECT_EQ(console().psgWrites, (std::vector<PsgWrite>{{0, 0x34}}));
    EXPECT_EQ(console().psg[15], 0);
}

TEST_F(SoundTest, TheEffectExamplePlaysItsTwoFramesAndEnds) {
    const std::uint8_t effect[] = {0x2F, 0x10, 0x00, 0x95, 0xD0, 0x20};
    v_writePSG_double_buffered(7, 0xFF);  // every source off before it starts
    v_playSFXCont(effect, 0, 0);
    EXPECT_EQ(sfx_status_1, 1);

    EXPECT_EQ(play_sfx1(), 1);
    v_doSound();
    EXPECT_EQ(console().psg[0], 0x10);
    EXPECT_EQ(console().psg[1], 0x00);
    EXPECT_EQ(console().psg[8], 15);
    EXPECT_EQ(console().psg[7], 0xFF & ~0x09);  // tone A and noise A on

    EXPECT_EQ(play_sfx1(), 1);
    v_doSound();
    EXPECT_EQ(console().psg[8], 5);
    EXPECT_EQ(console().psg[7], 0xFF);  // both off again

    EXPECT_EQ(play_sfx1(), 0);
    EXPECT_EQ(sfx_status_1, 0);
    EXPECT_EQ(sfx_pointer_1_org, nullptr);
    EXPECT_EQ(play_sfx1(), 0);
    console().clearLogs();
    v_doSound();
    EXPECT_TRUE(console().psgWrites.empty());  // the last frame's values stay
}

TEST_F(SoundTest, ALoopingEffectRestartsAndARepeatedStartDoesNotRestart) {
    const std::uint8_t effect[] = {0x2F, 0x10, 0x00, 0x95, 0xD0, 0x20};
    v_playSFXCont(effect, 1, 1);
    EXPECT_EQ(sfx_status_2, 2);
    std::vector<int> amplitudes;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(play_sfx2(), 1);
        if (i == 1) v_playSFXCont(effect, 1, 1);  // goes on where it was
        amplitudes.push_back(v_readPSG_double_buffered(9));
    }
    EXPECT_EQ(amplitudes, (std::vector<int>{15, 5, 15, 5, 15}));
    EXPECT_EQ(v_readPSG_double_buffered(2), 0x10);  // channel B's tone registers

    // Stopping with other data does nothing; with its own data it frees the channel.
    const std::uint8_t other[] = {0x01, 0xD0, 0x20};
    v_playSFXStop(other, 1);
    EXPECT_EQ(sfx_status_2, 2);
    v_writePSG_double_buffered(7, 0);
    v_playSFXStop(effect, 1);
    EXPECT_EQ(sfx_status_2, 0);
    EXPECT_EQ(v_readPSG_double_buffered(9), 0);
    EXPECT_EQ(v_readPSG_double_buffered(7), 0x12);
    EXPECT_EQ(play_sfx2(), 0);

    // The three channels each own their amplitude and mixer bits.
    v_writePSG_double_buffered(7, 0);
    const std::uint8_t noisy[] = {0x47, 0x1F, 0xD0, 0x20};  // amplitude 7, noise period 0x1F, tone on, noise on
    const std::uint8_t quiet[] = {0x82, 0xD0, 0x20};        // amplitude 2, tone on, noise off
    v_playSFXCont(noisy, 2, 0);
    v_playSFXCont(quiet, 0, 0);
    v_playAllSFX();
    EXPECT_EQ(v_readPSG_double_buffered(10), 7);
    EXPECT_EQ(v_readPSG_double_buffered(6), 0x1F);
    EXPECT_EQ(v_readPSG_double_buffered(8), 2);
    EXPECT_EQ(v_readPSG_double_buffered(7), 0x08);
    v_playSFXCont(quiet, 3, 0);  // no such channel
    EXPECT_EQ(sfx_pointer_3_org, noisy);
}

TEST_F(SoundTest, MusicFramesLoopOrEnd) {
    std::uint8_t music[3 * 14];
    for (int i = 0; i < 3 * 14; ++i) music[i] = static_cast<std::uint8_t>(i);
    for (int loop : {1, 0}) {
        SCOPED_TRACE(loop);
        v_initYM(music, 3, loop);
        std::vector<int> frames;
        for (int call = 0; call < 7; ++call) {
            const int took = v_playYM();
            frames.push_back(took ? v_readPSG_double_buffered(0) / 14 : -1);
            if (took) {
                for (int reg = 0; reg < 14; ++reg)
                    EXPECT_EQ(v_readPSG_double_buffered(static_cast<uint8_t>(reg)), frames.back() * 14 + reg);
            }
        }
        EXPECT_EQ(frames, loop ? (std::vector<int>{0, 1, 2, 0, 1, 2, 0}) : (std::vector<int>{0, 1, 2, -1, -1, -1, -1}));
    }
    v_doSound();
    EXPECT_EQ(console().psg[13], 2 * 14 + 13);
}

TEST_F(SoundTest, SamplesGoToTheDacAtTheirRateAlsoWithoutTheSystemTimer) {
    const std::uint8_t samples[] = {0x10, 0x80, 0xF0, 0x00};
    for (bool mapped : {true, false}) {
        SCOPED_TRACE(mapped);
        errdone = 0;
        bcm2835_st = mapped ? bcm2835_st : reinterpret_cast<volatile uint32_t*>(MAP_FAILED);
        console().clearLogs();
        const double start = console().cycles();
        std::string out = output([&] { v_playDirectSampleAll(samples, 4, 8000); });
        const double took = console().cycles() - start;
        EXPECT_EQ(out, mapped ? "" : "Read system time failed - try running with SUDO \r\n");
        // The multiplexer on the sound channel, the four samples on the DAC, multiplexer off.
        std::vector<int> ora, orb;
        for (const auto& a : console().log)
            if (a.write) (a.reg == ORA ? ora : orb).push_back(a.value);
        EXPECT_EQ(ora, (std::vector<int>{0, 0x10, 0x80, 0xF0, 0x00}));
        EXPECT_EQ(orb, (std::vector<int>{0x06, 0x01}));
        // 125 us per sample at 8000 per second: 4 samples are about 500 us = 750 cycles.
        EXPECT_GT(took, 740.0);
        EXPECT_LT(took, 800.0);
    }
    // A rate of 0 has no period: nothing is played.
    console().clearLogs();
    v_playDirectSampleAll(samples, 4, 0);
    EXPECT_TRUE(console().log.empty());
}

}  // namespace
}  // namespace servicestest

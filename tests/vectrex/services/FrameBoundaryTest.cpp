// The frame boundary: it waits for timer 2 and re-arms it from Vec_Rfrsh, replays according
// to bufferType, and acts on the controller's gestures and the console's reset.
#include "ServicesFixture.h"

namespace servicestest {
namespace {

class FrameBoundaryTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        console().clearLogs();
    }
    static int litLines() {
        int n = 0;
        for (auto v : console().written(PCR)) n += v == 0xEE;
        return n;
    }
    static int cornerRamps() {
        int n = 0, lo = 0;
        for (const auto& a : console().log) {
            if (a.write && a.reg == T1CL) lo = a.value;
            if (a.write && a.reg == T1CH) n += (lo | (a.value << 8)) == 255;
        }
        return n;
    }
    // The tick of the last T2CH write and the count it started.
    static std::pair<double, int> lastReArm() {
        double at = -1;
        int lo = 0, count = 0;
        for (const auto& a : console().log) {
            if (!a.write) continue;
            if (a.reg == T2CL) lo = a.value;
            if (a.reg == T2CH) {
                at = a.cycle;
                count = lo | (a.value << 8);
            }
        }
        return {at, count};
    }
};

TEST_F(FrameBoundaryTest, ItBlocksUntilTimer2RunsOutAndReArmsIt) {
    const double periodEnd = static_cast<double>(console().t2End) / TestConsole::kTicksPerCycle;
    ASSERT_GT(periodEnd, console().cycles() + 25000);
    v_WaitRecal();
    auto [at, count] = lastReArm();
    EXPECT_GE(at, periodEnd);
    EXPECT_LT(at, periodEnd + 10);  // re-armed as soon as the flag is seen
    EXPECT_EQ(count, 30000);
    EXPECT_EQ(console().written(PCR).back(), 0xCC);  // integrators held at zero for the next list
    EXPECT_EQ(currentZSH, 256);
    EXPECT_EQ(consecutiveDraws, 0);
    EXPECT_EQ(ioDone, 0);

    // Called after the period ran out, it returns right after the replay and the recalibration.
    console().now = console().t2End + 5000 * TestConsole::kTicksPerCycle;
    const double start = console().cycles();
    console().clearLogs();
    v_WaitRecal();
    EXPECT_LT(console().cycles() - start, 2000);

    v_setRefresh(100);
    console().clearLogs();
    v_WaitRecal();
    EXPECT_EQ(lastReArm().second, 15000);
    EXPECT_EQ(console().written(T2CL).back(), 0x98);
    EXPECT_EQ(console().written(T2CH).back(), 0x3A);
}

TEST_F(FrameBoundaryTest, BufferTypesDecideWhatIsReplayed) {
    struct Case {
        const char* what;
        int type;
        int pipeline;
        int lit;         // lines lit at the boundary
        int corners;     // corner excursions' ramps
        int periods;     // refresh periods waited
        int leftQueued;  // requests still queued afterwards
    };
    const Case cases[] = {
        {"once", 0, 1, 1, 2, 1, 0},
        {"twice", 1, 1, 2, 8, 2, 0},
        {"no replay", 3, 1, 0, 2, 1, 1},
        {"pipeline off", 0, 0, 0, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        v_directDraw32(-20000, 0, 20000, 0, 100);
        bufferType = c.type;
        usePipeline = c.pipeline;
        console().clearLogs();
        v_WaitRecal();
        EXPECT_EQ(litLines(), c.lit);
        EXPECT_EQ(cornerRamps(), c.corners);
        EXPECT_EQ(console().written(T2CH).size(), static_cast<std::size_t>(c.periods));
        EXPECT_EQ(pipelineCounter, c.leftQueued);
    }
}

TEST_F(FrameBoundaryTest, BufferType2RebuildsOnlyWhenLinesWereQueued) {
    bufferType = 2;
    v_directDraw32(-20000, 0, 20000, 0, 100);
    v_WaitRecal();
    EXPECT_EQ(pipelineCounter, 0);
    // Nothing queued: the same list again, byte for byte on port A.
    console().clearLogs();
    v_WaitRecal();
    const auto shownOnce = console().written(ORA);
    EXPECT_EQ(litLines(), 1);
    console().clearLogs();
    v_WaitRecal();
    EXPECT_EQ(console().written(ORA), shownOnce);
    EXPECT_EQ(litLines(), 1);
    // A new line replaces the list.
    v_directDraw32(-20000, 5000, 20000, 5000, 100);
    v_directDraw32(-20000, -5000, 20000, -5000, 100);
    console().clearLogs();
    v_WaitRecal();
    EXPECT_EQ(litLines(), 2);
    console().clearLogs();
    v_WaitRecal();
    EXPECT_EQ(litLines(), 2);
}

TEST_F(FrameBoundaryTest, TheButtonByteLastReadDecidesTheGestures) {
    struct Case {
        std::uint8_t held;
        int calibration;
    };
    for (const Case c : {Case{0x03, 1}, Case{0x07, 0}, Case{0x13, 0}, Case{0x00, 0}}) {
        SCOPED_TRACE(int{c.held});
        restart();
        console().buttonsHeld = c.held;
        ioDone = 0;
        v_readButtons();
        valueChangeDelay = 5;
        v_WaitRecal();
        EXPECT_EQ(inCalibration, c.calibration);
        EXPECT_EQ(clipActive, c.calibration);
        EXPECT_EQ(valueChangeDelay, c.calibration ? 0 : 5);
    }
    // The byte is not read again at the boundary: holding the buttons without a read does nothing.
    restart();
    console().buttonsHeld = 0x03;
    ioDone = 0;
    currentButtonState = 0;
    v_WaitRecal();
    EXPECT_EQ(inCalibration, 0);
}

// With sfxAtRecal set, every boundary plays one frame of each effect channel and flushes it
// after the replay, before it waits for the refresh timer; without, it leaves the chip alone.
TEST_F(FrameBoundaryTest, SfxAtRecalPlaysAnEffectFrameAtEveryBoundaryBeforeTheWait) {
    const std::uint8_t effect[] = {0x2F, 0x10, 0x00, 0x95, 0xD0, 0x20};
    v_writePSG_double_buffered(7, 0x3F);
    v_playSFXCont(effect, 0, 0);
    v_WaitRecal();
    EXPECT_EQ(console().psgWrites, std::vector<PsgWrite>{}) << "off by default";

    v_initSound();
    v_writePSG_double_buffered(7, 0x3F);
    v_playSFXCont(effect, 0, 0);
    v_setSFXAtRecal(1);
    console().clearLogs();
    v_WaitRecal();
    EXPECT_EQ(console().psgWrites, (std::vector<PsgWrite>{{0, 0x10}, {7, 0x36}, {8, 15}}));
    // The last chip write comes before the wait's first IFR read and the re-arm.
    std::size_t lastChipWrite = 0, firstWaitRead = 0, reArm = 0;
    for (std::size_t i = 0; i < console().log.size(); ++i) {
        const Access& a = console().log[i];
        if (a.write && a.reg == ORB && a.value == 0x91) lastChipWrite = i;
        if (!a.write && a.reg == IFR && firstWaitRead == 0 && lastChipWrite != 0) firstWaitRead = i;
        if (a.write && a.reg == T2CH) reArm = i;
    }
    EXPECT_GT(firstWaitRead, lastChipWrite);
    EXPECT_GT(reArm, lastChipWrite);
    console().clearLogs();
    v_WaitRecal();
    EXPECT_EQ(console().psgWrites, (std::vector<PsgWrite>{{7, 0x3F}, {8, 5}}));
    console().clearLogs();
    v_WaitRecal();  // the end marker: nothing changes
    EXPECT_EQ(console().psgWrites, std::vector<PsgWrite>{});
    v_initSound();
    EXPECT_EQ(sfxAtRecal, 0) << "the sound reset turns it off again";
}

TEST_F(FrameBoundaryTest, AllFourButtonsEndTheProgramWithStatus0) {
    const ChildResult r = runInChild([] {
        console().buttonsHeld = 0x0F;
        ioDone = 0;
        v_readButtons();
        v_WaitRecal();
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(FrameBoundaryTest, AConsoleResetEndsTheProgramWithStatus0) {
    // Before the wait, and while waiting for the refresh timer.
    for (std::uint64_t after : {std::uint64_t{0}, std::uint64_t{10000}}) {
        SCOPED_TRACE(after);
        const ChildResult r = runInChild([after] {
            console().resetAt = console().now + after * TestConsole::kTicksPerCycle;
            v_WaitRecal();
        });
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "Reset detected!\r\n");
    }
}

}  // namespace
}  // namespace servicestest

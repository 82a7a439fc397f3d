// The calibration screen: the menu's cursor, the repeat rule of the adjustment screens and
// their limits, the way in (button 4 at start-up, buttons 1 and 2 at a frame boundary) and
// the way out (DONE saves the settings file).
#include "ServicesFixture.h"

namespace servicestest {
namespace {

namespace fs = std::filesystem;

class CalibrationTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        inCalibration = 1;
        console().clearLogs();
    }
    // One frame of a screen with the smoothed stick and the buttons as given.
    void frame(void (*screen)(), std::int32_t x, std::int32_t y = 0, std::uint8_t buttons = 0) {
        internalJoy1X = x;
        internalJoy1Y = y;
        internalButtonState = buttons;
        screen();
        handlePipeline();  // the queued texts go, as at a frame boundary
    }
};

TEST_F(CalibrationTest, TheCursorMovesOneEntryPerPushWithinTheMenu) {
    struct Step {
        std::int32_t y;
        int selected;
    };
    struct Case {
        const char* what;
        int start;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"up at DRIFT stays", 6, {{100, 6}}},
        {"down at DONE stays", 0, {{-100, 0}}},
        {"one entry per push", 0, {{100, 1}, {100, 1}, {60, 1}, {30, 1}, {-60, 1}, {19, 1}, {-51, 0}, {-19, 0}, {51, 1}}},
        {"a push of 50 is not a push", 3, {{50, 3}, {-50, 3}, {0, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selectedCalibrationMenu = c.start;
        selectionCalibrationMade = 0;
        for (const auto& s : c.steps) {
            frame(v_calibrationMenu, 0, s.y);
            EXPECT_EQ(selectedCalibrationMenu, s.selected) << s.y;
        }
    }
}

TEST_F(CalibrationTest, TheMenuQueuesItsEntriesAndTheCursor) {
    selectedCalibrationMenu = 4;
    internalJoy1Y = 0;
    internalButtonState = 0;
    v_calibrate();
    EXPECT_EQ(commonHints, 0);
    ASSERT_GT(pipelineCounter, 0);
    // The title comes first, with the overlay's hints and brightness 80.
    // "C" begins with a move of (120, 60) font units at size 10 (factor 15).
    EXPECT_EQ(pb[0].x0, -50 * 128 + 60 * 15);
    EXPECT_EQ(pb[0].y0, 100 * 128 + 120 * 15);
    EXPECT_EQ(pb[0].flags, PL_BASE_FIRST | PL_BASE_NO_CLIP);
    EXPECT_EQ(pb[0].brightness, 80);
    // The cursor, a right arrow, ends the queue at (-60, 10 x 4 + 20) with size 5.
    const PipelineBaseItem& shaft = pb[pipelineCounter - 3];
    EXPECT_EQ(shaft.x0, -60 * 128);
    EXPECT_EQ(shaft.y0, 60 * 128 + static_cast<int>(60 * 7.5));
    EXPECT_EQ(shaft.x1, -60 * 128 + static_cast<int>(60 * 7.5));
    for (int i = 0; i < pipelineCounter; ++i) EXPECT_EQ(pb[i].flags, 0xC00) << i;
}

TEST_F(CalibrationTest, AHeldStickRepeatsAtTheRateOfItsDeflection) {
    struct Case {
        std::int32_t x;
        int frames;
        std::vector<int> changesAt;  // frames (from 1) in which the value changed
    };
    const Case cases[] = {
        {126, 4, {1, 2, 3, 4}},
        {-128, 4, {1, 2, 3, 4}},
        {81, 50, {1, 25, 49}},
        {-81, 50, {1, 24, 47}},
        {80, 10, {}},
        {-80, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        MAX_USED_STRENGTH = 60;
        valueChangeDelay = 0;
        std::vector<int> changes;
        for (int f = 1; f <= c.frames; ++f) {
            const int before = MAX_USED_STRENGTH;
            frame(v_SMSCalibration, c.x);
            if (MAX_USED_STRENGTH != before) changes.push_back(f);
        }
        EXPECT_EQ(changes, c.changesAt);
    }
}

TEST_F(CalibrationTest, OnlyAStickCentredExactlyClearsTheRepeatDelay) {
    MAX_USED_STRENGTH = 60;
    valueChangeDelay = 0;
    frame(v_SMSCalibration, 81);
    EXPECT_EQ(MAX_USED_STRENGTH, 61);
    EXPECT_EQ(valueChangeDelay, 24);
    frame(v_SMSCalibration, 3);  // resting a little off centre: the delay runs on
    EXPECT_EQ(valueChangeDelay, 23);
    frame(v_SMSCalibration, 0, 0);
    EXPECT_EQ(valueChangeDelay, 0);
    frame(v_SMSCalibration, 81);
    EXPECT_EQ(MAX_USED_STRENGTH, 62);
    frame(v_SMSCalibration, 0, 5);  // x centred, y not: no change, no clearing
    EXPECT_EQ(valueChangeDelay, 23);
}

TEST_F(CalibrationTest, NumberScreensKeepTheirLimits) {
    struct Case {
        const char* what;
        void (*screen)();
        std::function<void(int)> set;
        std::function<int()> get;
        int start;
        std::int32_t x;
        int expected;
    };
    auto sms = [](int v) { MAX_USED_STRENGTH = v; };
    auto smsGet = [] { return MAX_USED_STRENGTH; };
    auto sto = [](int v) { DELAY_AFTER_T1_END_VALUE = v; };
    auto stoGet = [] { return DELAY_AFTER_T1_END_VALUE; };
    auto sss = [](int v) { SCALE_STRENGTH_DIF = static_cast<uint16_t>(v); };
    auto sssGet = [] { return static_cast<int>(SCALE_STRENGTH_DIF); };
    const Case cases[] = {
        {"SMS at 10, left", v_SMSCalibration, sms, smsGet, 10, -128, 10},
        {"SMS at 11, left", v_SMSCalibration, sms, smsGet, 11, -128, 10},
        {"SMS at 127, right", v_SMSCalibration, sms, smsGet, 127, 126, 127},
        {"SMS negative, right: the upper limit", v_SMSCalibration, sms, smsGet, -3, 126, 127},
        {"SMS negative, left: keeps going", v_SMSCalibration, sms, smsGet, -3, -128, -4},
        {"STO at 1, left", v_STOCalibration, sto, stoGet, 1, -128, 1},
        {"STO at 255, right", v_STOCalibration, sto, stoGet, 255, 126, 255},
        {"STO at 20, right", v_STOCalibration, sto, stoGet, 20, 126, 21},
        {"SSS at 10, right", v_SSSCalibration, sss, sssGet, 10, 126, 10},
        {"SSS at 0, left: stays", v_SSSCalibration, sss, sssGet, 0, -128, 0},
        {"SSS at 3, left", v_SSSCalibration, sss, sssGet, 3, -128, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(c.start);
        valueChangeDelay = 0;
        frame(c.screen, c.x);
        EXPECT_EQ(c.get(), c.expected);
    }
}

TEST_F(CalibrationTest, NumberScreensShowTheValueInDecimal) {
    for (int value : {-42, 0, 127}) {
        SCOPED_TRACE(value);
        DELAY_AFTER_T1_END_VALUE = value;
        internalJoy1X = internalJoy1Y = 0;
        internalButtonState = 0;
        v_STOCalibration();
        // "STO", "JOYSTICK" and then the number, whose strokes start at (-10, 30).
        int before = 0;
        for (char c : std::string("STOJOYSTICK"))
            for (const int8_t* e = ABC[c - 32]; e[0] <= 0; e += 3) before += e[0] != 0;
        int digits = 0;
        for (char c : std::to_string(value))
            for (const int8_t* e = ABC[c - 32]; e[0] <= 0; e += 3) digits += e[0] != 0;
        EXPECT_EQ(pipelineCounter, before + digits);
        handlePipeline();
    }
}

TEST_F(CalibrationTest, DriftPositionAndSizeScreens) {
    calibrationValue = 40;
    valueChangeDelay = 0;
    frame(v_driftCalibration, 0, 0, 0x01);  // button 1: reset
    EXPECT_EQ(calibrationValue, 0);
    calibrationValue = 40;
    frame(v_driftCalibration, 126, 0, 0x01);  // reset first, then the due step
    EXPECT_EQ(calibrationValue, 1);
    calibrationValue = 255;
    frame(v_driftCalibration, 126);
    EXPECT_EQ(calibrationValue, 0);
    frame(v_driftCalibration, -128);
    EXPECT_EQ(calibrationValue, 255);

    // Both axes in one frame, x first: the delay is the one y sets.
    valueChangeDelay = 0;
    frame(v_positionCalibration, 126, -128);
    EXPECT_EQ(offsetX, 100);
    EXPECT_EQ(offsetY, -100);
    EXPECT_EQ(valueChangeDelay, 0);
    frame(v_positionCalibration, 0, 126);
    EXPECT_EQ(offsetX, 100);
    EXPECT_EQ(offsetY, 0);
    EXPECT_EQ(valueChangeDelay, 1);

    valueChangeDelay = 0;
    frame(v_sizeCalibration, -128, 126);
    EXPECT_FLOAT_EQ(sizeX, 0.99f);
    EXPECT_FLOAT_EQ(sizeY, 1.01f);
    EXPECT_EQ(valueChangeDelay, 1);

    // Button 3 goes back to the menu; the values stay.
    calibrationStep = V_CAL_SIZE;
    frame(v_sizeCalibration, 0, 0, 0x04);
    EXPECT_EQ(calibrationStep, V_CAL_MENU);
    EXPECT_FLOAT_EQ(sizeX, 0.99f);
}

TEST_F(CalibrationTest, Button4PicksAnEntryAndDoneSavesAndCloses) {
    fs::create_directory(dir / "settings");
    selectedCalibrationMenu = V_CAL_SMS;
    frame(v_calibrationMenu, 0, 0, 0x08);
    EXPECT_EQ(calibrationStep, V_CAL_SMS);
    EXPECT_EQ(inCalibration, 1);

    MAX_USED_STRENGTH = 88;
    clipActive = 1;
    calibrationStep = V_CAL_MENU;
    selectedCalibrationMenu = 0;
    const std::string out = output([&] { frame(v_calibrationMenu, 0, 0, 0x08); });
    EXPECT_EQ(out, "Saving settings for: default!\r\n");
    EXPECT_EQ(inCalibration, 0);
    EXPECT_EQ(clipActive, 0);
    const auto saved = readFile(dir / "settings" / "default");
    ASSERT_EQ(saved.size(), 1024u);
    EXPECT_EQ(saved[32], 88);

    // Without the directory the screen closes all the same.
    fs::remove_all(dir / "settings");
    inCalibration = 1;
    EXPECT_EQ(output([&] { frame(v_calibrationMenu, 0, 0, 0x08); }),
              "Saving settings for: default!\r\nNO settings directory found...(2)!\r\n");
    EXPECT_EQ(inCalibration, 0);

    // A step outside the screens closes without saving.
    inCalibration = 1;
    calibrationStep = 9;
    EXPECT_EQ(output([] { v_calibrate(); }), "");
    EXPECT_EQ(inCalibration, 0);
}

TEST_F(CalibrationTest, OpenedAtStartUpItWaitsForButton4ToBeReleased) {
    fs::create_directory(dir / "settings");
    console().buttonsHeld = 0x08;
    restart();
    ASSERT_EQ(inCalibration, 1);
    // Frames with button 4 still held: the menu stays open on DONE.
    for (int i = 0; i < 3; ++i) {
        output([] { v_WaitRecal(); });
        EXPECT_EQ(inCalibration, 1) << i;
    }
    EXPECT_FALSE(fs::exists(dir / "settings" / "default"));
    console().buttonsHeld = 0;
    output([] { v_WaitRecal(); });
    EXPECT_EQ(inCalibration, 1);
    console().buttonsHeld = 0x08;
    const std::string out = output([] { v_WaitRecal(); });
    EXPECT_EQ(out, "Saving settings for: default!\r\n");
    EXPECT_EQ(inCalibration, 0);
    EXPECT_TRUE(fs::exists(dir / "settings" / "default"));
}

TEST_F(CalibrationTest, ButtonsOneAndTwoAtAFrameBoundaryOpenTheOverlayOverThePicture) {
    inCalibration = 0;
    console().buttonsHeld = 0x03;
    ioDone = 0;
    v_readButtons();
    valueChangeDelay = 9;
    v_WaitRecal();
    EXPECT_EQ(inCalibration, 1);
    EXPECT_EQ(clipActive, 1);
    EXPECT_EQ(valueChangeDelay, 0);

    // The next boundary builds the overlay with the program's line and shows both; the
    // program no longer sees the buttons.
    v_directDraw32(-20000, -20000, -18000, -20000, 100);
    console().clearLogs();
    v_WaitRecal();
    EXPECT_EQ(currentButtonState, 0);
    EXPECT_EQ(internalButtonState, 0x03);
    int lit = 0;
    for (auto v : console().written(PCR)) lit += v == 0xEE;
    int strokes = 1;  // the program's line
    for (const char* s : {"CALIBRATION", "DRIFT", "SIZE", "POSITION", "SMS", "STO", "SSS", "DONE", ">"})
        for (const char* p = s; *p; ++p)
            for (const int8_t* e = ABC[*p - 32]; e[0] <= 0; e += 3) strokes += e[0] != 0;
    EXPECT_GE(lit, strokes);
}

}  // namespace
}  // namespace servicestest

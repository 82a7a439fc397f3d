// The calibration screen: a menu of six adjustments and DONE, and one screen per adjustment,
// driven once per display frame from the frame boundary while the program's own picture
// keeps running underneath. DONE saves the result in the settings file.
#include "ServicesBus.h"

extern "C" {
int inCalibration = 0;
int calibrationStep = 0;
int selectedCalibrationMenu = 0;
int selectionCalibrationMade = 0;
int valueChangeDelay = 0;
}

namespace vectrex::services {

bool calibrationAwaitsRelease = false;

void calibrationFrame() { v_calibrate(); }

}  // namespace vectrex::services

namespace {

using namespace vectrex::services;

// Buttons of controller 1 in the button byte.
enum Button : std::uint8_t {
    Button1 = 0x01,
    Button3 = 0x04,
    Button4 = 0x08,
};

// The calibration texts are queued ahead of the picture and exempt from the pipeline window.
constexpr int kOverlayHints = PL_BASE_FIRST | PL_BASE_NO_CLIP;
constexpr std::uint8_t kTextBrightness = 80;
constexpr std::uint8_t kTitleSize = 10;
constexpr std::uint8_t kMenuSize = 4;
constexpr std::uint8_t kScreenSize = 5;

// The stick moves the cursor beyond +-50 and must come back within +-19 before it moves again.
constexpr int kMenuPush = 50;
constexpr int kMenuRest = 19;
// A value changes when the stick is beyond +-80; the repeat delay shrinks with the deflection.
constexpr int kValuePush = 80;
constexpr int kRepeatBase = 64;

struct MenuEntry {
    const char* text;
    std::int8_t y;
};
// Numbered as calibrationStep: 0 DONE, 1 SSS ... 6 DRIFT.
constexpr MenuEntry kMenu[] = {{"DONE", 20}, {"SSS", 30}, {"STO", 40}, {"SMS", 50},
                               {"POSITION", 60}, {"SIZE", 70}, {"DRIFT", 80}};
constexpr int kLastEntry = V_CAL_DRIFT;

void text(std::int8_t x, std::int8_t y, const char* s, std::uint8_t size) {
    v_printString(x, y, s, size, kTextBrightness);
}

bool held(std::uint8_t button) { return (internalButtonState & button) != 0; }

// The repeat rule. Returns whether a value may change in this frame.
bool changeDue(bool pushed) {
    const int d = valueChangeDelay;
    if (d > 0) valueChangeDelay = d - 1;
    if (internalJoy1X == 0 && internalJoy1Y == 0) {
        valueChangeDelay = 0;  // centred: the next push acts at once
        return false;
    }
    return pushed && (d <= 0 || d - 1 == 0);
}

// +1 or -1 for an axis beyond the push threshold (and the delay until the next change), else 0.
int axisStep(std::int32_t a) {
    if (a > kValuePush) {
        valueChangeDelay = kRepeatBase - (a >> 1);
        return 1;
    }
    if (a < -kValuePush) {
        valueChangeDelay = kRepeatBase + (a >> 1);
        return -1;
    }
    return 0;
}

void backToMenuOnButton3() {
    if (held(Button3)) calibrationStep = V_CAL_MENU;
}

// Decimal digits by repeated division, reversed, with a leading "-" for a negative value.
void showNumber(long value) {
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    unsigned long v = negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    char shown[26];
    int k = 0;
    if (negative) shown[k++] = '-';
    while (n > 0) shown[k++] = digits[--n];
    shown[k] = '\0';
    text(-10, 30, shown, kScreenSize);
}

void numberScreenTexts(const char* title) {
    text(-20, 80, title, kScreenSize);
    text(-50, 50, "JOYSTICK", kScreenSize);
}

}  // namespace

extern "C" {

void v_calibrate(void) {
    commonHints = kOverlayHints;
    text(-50, 100, "CALIBRATION", kTitleSize);
    v_readButtons();
    v_readJoystick1Analog();
    switch (calibrationStep) {
        case V_CAL_MENU: v_calibrationMenu(); break;
        case V_CAL_SSS: v_SSSCalibration(); break;
        case V_CAL_STO: v_STOCalibration(); break;
        case V_CAL_SMS: v_SMSCalibration(); break;
        case V_CAL_POSITION: v_positionCalibration(); break;
        case V_CAL_SIZE: v_sizeCalibration(); break;
        case V_CAL_DRIFT: v_driftCalibration(); break;
        default: inCalibration = 0; break;
    }
    commonHints = 0;
}

void v_calibrationMenu(void) {
    v_setBrightness(kTextBrightness);
    for (int i = kLastEntry; i >= 0; --i) text(-40, kMenu[i].y, kMenu[i].text, kMenuSize);
    text(-60, static_cast<int8_t>(10 * selectedCalibrationMenu + 20), ">", kScreenSize);

    const std::int32_t y = internalJoy1Y;
    if (y > kMenuPush && !selectionCalibrationMade) {
        if (selectedCalibrationMenu < kLastEntry) ++selectedCalibrationMenu;
        selectionCalibrationMade = 1;
    }
    if (y < -kMenuPush && !selectionCalibrationMade) {
        if (selectedCalibrationMenu > 0) --selectedCalibrationMenu;
        selectionCalibrationMade = 1;
    }
    if (y >= -kMenuRest && y <= kMenuRest) selectionCalibrationMade = 0;

    // Opened at start-up by holding button 4: that same press must not also pick DONE.
    if (calibrationAwaitsRelease) {
        if (!held(Button4)) calibrationAwaitsRelease = false;
        return;
    }
    if (!held(Button4)) return;
    if (selectedCalibrationMenu == V_CAL_MENU) {
        inCalibration = 0;
        clipActive = 0;
        v_saveSettings(knownName, knownBlob, knownBlobSize);
    } else {
        calibrationStep = selectedCalibrationMenu;
    }
}

void v_SSSCalibration(void) {
    numberScreenTexts("SSS");
    showNumber(SCALE_STRENGTH_DIF);
    if (changeDue(internalJoy1X != 0)) {
        const int step = axisStep(internalJoy1X);
        constexpr unsigned kLimit = 10;
        if (step > 0) {
            const auto next = static_cast<std::uint16_t>(SCALE_STRENGTH_DIF + 1);
            SCALE_STRENGTH_DIF = next > kLimit ? static_cast<std::uint16_t>(kLimit) : next;
        } else if (step < 0 && SCALE_STRENGTH_DIF > 0) {
            // Stops at 0: below it the unsigned value would wrap to 65535 and every rate to 0.
            --SCALE_STRENGTH_DIF;
        }
    }
    backToMenuOnButton3();
}

void v_STOCalibration(void) {
    numberScreenTexts("STO");
    showNumber(DELAY_AFTER_T1_END_VALUE);
    if (changeDue(internalJoy1X != 0)) {
        const int step = axisStep(internalJoy1X);
        constexpr unsigned kLimit = 255;
        if (step > 0) {
            const int next = DELAY_AFTER_T1_END_VALUE + 1;
            DELAY_AFTER_T1_END_VALUE = static_cast<unsigned>(next) > kLimit ? static_cast<int>(kLimit) : next;
        } else if (step < 0) {
            const int next = DELAY_AFTER_T1_END_VALUE - 1;
            DELAY_AFTER_T1_END_VALUE = next == 0 ? 1 : next;
        }
    }
    backToMenuOnButton3();
}

void v_SMSCalibration(void) {
    numberScreenTexts("SMS");
    showNumber(MAX_USED_STRENGTH);
    if (changeDue(internalJoy1X != 0)) {
        const int step = axisStep(internalJoy1X);
        constexpr unsigned kLimit = 127;
        constexpr int kFloor = 10;
        if (step > 0) {
            const int next = MAX_USED_STRENGTH + 1;
            MAX_USED_STRENGTH = static_cast<unsigned>(next) > kLimit ? static_cast<int>(kLimit) : next;
        } else if (step < 0) {
            const int next = MAX_USED_STRENGTH - 1;
            MAX_USED_STRENGTH = (next >= 0 && next < kFloor) ? kFloor : next;
        }
    }
    backToMenuOnButton3();
}

void v_positionCalibration(void) {
    text(-50, 20, "JOYSTICK", kScreenSize);
    if (changeDue(internalJoy1X != 0 || internalJoy1Y != 0)) {
        constexpr int kStep = 100;
        offsetX = static_cast<int16_t>(offsetX + kStep * axisStep(internalJoy1X));
        offsetY = static_cast<int16_t>(offsetY + kStep * axisStep(internalJoy1Y));
    }
    backToMenuOnButton3();
}

void v_sizeCalibration(void) {
    text(-50, 20, "JOYSTICK", kScreenSize);
    if (changeDue(internalJoy1X != 0 || internalJoy1Y != 0)) {
        constexpr double kStep = 0.01;
        sizeX = static_cast<float>(static_cast<double>(sizeX) + kStep * axisStep(internalJoy1X));
        sizeY = static_cast<float>(static_cast<double>(sizeY) + kStep * axisStep(internalJoy1Y));
    }
    backToMenuOnButton3();
}

void v_driftCalibration(void) {
    text(-50, 50, "LEFT <> RIGHT!", kScreenSize);
    text(-50, 30, "1 RESET!", kScreenSize);
    if (held(Button1)) calibrationValue = 0;
    if (changeDue(internalJoy1X != 0)) {
        calibrationValue = static_cast<uint8_t>(calibrationValue + axisStep(internalJoy1X));
    }
    backToMenuOnButton3();
}

}  // extern "C"

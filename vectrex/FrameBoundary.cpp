// The frame boundary: build and replay the queued picture, wait for the refresh timer
// (VIA timer 2) to run out, re-arm it and put the beam back into its rest state. It is also
// where a console reset is noticed, where the calibration overlay opens, and where the
// controller's four-button gesture ends the program.
#include <cstdlib>

#include "ServicesBus.h"

extern "C" {
int bufferType = 0;
}

namespace {

using namespace vectrex::engine;
using namespace vectrex::services;

enum BufferType : int {
    BufferOnce = 0,       // build and show once per boundary
    BufferTwice = 1,      // show every list on two refreshes
    BufferWhenQueued = 2, // rebuild only when lines were queued since the last build
    BufferNoReplay = 3,   // only wait and re-arm
};

// Button bytes that mean something at a boundary: all four buttons of controller 1 alone
// end the program, buttons 1 and 2 alone open the calibration overlay.
constexpr std::uint8_t kQuitGesture = 0x0F;
constexpr std::uint8_t kCalibrationGesture = 0x03;

void showAgainCleanly() {
    v_deflok();
    v_resetIntegratorOffsets();
}

}  // namespace

extern "C" {

void v_WaitRecal(void) {
    if (bufferType == BufferWhenQueued && pipelineFilled) {
        v_WaitRecal_buffered(pipelineCounter != 0);
        return;
    }
    v_WaitRecal_buffered(1);
    if (bufferType == BufferTwice) {
        showAgainCleanly();
        v_WaitRecal_buffered(0);
        showAgainCleanly();
    }
}

void v_WaitRecal_buffered(int build) {
    if (bufferType != BufferNoReplay && usePipeline) {
        if (build) {
            if (inCalibration) calibrationFrame();
            handlePipeline();
        }
        displayPipeline();
        // Timer 1's latch now holds the low byte of the list's last ramp. currentScale knows
        // it only when the list was built just now; 0 (no ramp is shorter than 5 cycles) has
        // the corner excursion load both bytes.
        currentScale = 0;
    }
    ioDone = 0;
    write(ViaPCR, PcrBlank);
    if (consoleWasReset()) handleConsoleReset();

    // The button byte last read; it is not read again here.
    if (currentButtonState == kQuitGesture) std::exit(0);
    if (currentButtonState == kCalibrationGesture) {
        clipActive = 1;
        inCalibration = 1;
        valueChangeDelay = 0;
    }

    // The program's sound, once a refresh: the beam is blanked and held at zero, so port A
    // and the sound chip's bus lines are free, and the writes go into time the boundary
    // spends waiting anyway. The effects' pace is the refresh's.
    if (sfxAtRecal) {
        v_playAllSFX();
        v_doSound();
    }

    {
        const PollingWait waiting;
        while ((read(ViaIFR) & IfrTimer2) == 0) {
            if (consoleWasReset()) handleConsoleReset();
        }
    }

    // Writing the high byte restarts timer 2 and clears its flag.
    write(ViaT2CL, static_cast<std::uint8_t>((Vec_Rfrsh >> 8) & 0xFF));
    write(ViaT2CH, static_cast<std::uint8_t>(Vec_Rfrsh & 0xFF));
    currentZSH = kShadowUnknown;
    consecutiveDraws = 0;
    v_deflok();
    v_resetIntegratorOffsets();
}

}  // extern "C"

// The replay of a display list: nothing but bus cycles and waits, everything else was
// decided when the list was built. The one freedom is timing: the end of a line that left
// the beam on is folded into the set-up of the next move or line (merge), so the beam is
// blanked while the next rates settle. Once a hand-over has merged, every later ramp takes
// the merged set-up (its blanking and its wait) until a zero element: a line after its own
// move then waits out the end of the line before that move.
#include <cstdio>

#include "EngineBus.h"

extern "C" {
// Both lists start out empty (an end element), so showing one before any build draws nothing.
PipelineDisplayItem P0[PIPELINE_DISPLAY_ITEMS] = {{PL_END, 0, 0, 0, 0, 0, 0, nullptr}};
PipelineDisplayItem P1[PIPELINE_DISPLAY_ITEMS] = {{PL_END, 0, 0, 0, 0, 0, 0, nullptr}};
PipelineDisplayItem* _P[2] = {P0, P1};
int pipelineAlt = 0;
PipelineDisplayItem* pl = P0;
int browseMode = 0;
int currentBrowsline = 0;
int currentDisplayedBrowseLine = -1;
}

namespace vectrex::engine {
namespace {

// Browse mode shows every line dim and the inspected one bright.
constexpr std::uint8_t kBrowseDim = 50;
constexpr std::uint8_t kBrowseBright = 127;
// Cycles the beam stays on at a ramp's end before a dot, so the dot's start is not dimmer.
constexpr int kBeforeDot = 4;
// A line's beam goes off 5 cycles earlier than a move's when merged: a line is blanked
// while the next ramp's rates settle, a move had the beam off anyway.
constexpr int kLineMergeEarlier = 5;

bool isRamp(const PipelineDisplayItem& e) { return e.type == PL_MOVE || e.type == PL_DRAW; }

struct Replay {
    bool merge = false;
    bool lit = false;  // the beam is on (PCR last written 0xEE)
    int lineIndex = 0;

    void pcr(std::uint8_t v) {
        write(ViaPCR, v);
        lit = v == PcrBeamOn;
    }

    void intensity(const PipelineDisplayItem& e) {
        if (browseMode) return;
        if (myDebug) std::printf("PL Brightness  A = %x\r\n", e.intensity);
        write(ViaORB, OrbRamp | OrbMuxZ);
        if (e.flags & PL_Z_DAC) {
            v_delayCycles(kMuxSwitchCycles);
            write(ViaORA, static_cast<std::uint8_t>(e.intensity));
        }
        waitYZSettle();
    }

    void ramp(const PipelineDisplayItem& e) {
        if (e.type == PL_MOVE) {
            if (myDebug) std::printf("PL MOVE %i, %i :%i\r\n", e.scale * e.xRate, e.scale * e.yRate, e.scale);
        } else {
            const char* label = e.base ? e.base->label : "";
            if (browseMode && lineIndex == currentBrowsline && lineIndex != currentDisplayedBrowseLine) {
                currentDisplayedBrowseLine = lineIndex;
                std::printf("PL DRAW %s\r\n", label);
            }
            ++lineIndex;
            if (myDebug)
                std::printf("PL DRAW %i, %i :%i - %s\r\n", e.scale * e.xRate, e.scale * e.yRate, e.scale, label);
        }
        // 1. The vertical rate; `spent` counts the cycles its bus writes take.
        int spent = 1;
        if (e.flags & PL_Y_LOAD) {
            if (e.yRate == 0) {
                write(ViaORB, OrbRamp | OrbMuxOff);
                write(ViaORA, 0);
                v_delayCycles(kMuxSwitchCycles);
                if (calibrationValue == 0) {
                    // Without drift compensation the offset reference takes the 0 as well.
                    write(ViaORB, OrbRamp | OrbMuxOffset);
                    v_delayCycles(kMuxSwitchCycles);
                }
                write(ViaORB, OrbRamp | OrbMuxY);
                spent = calibrationValue == 0 ? 9 : 5;
            } else if (e.flags & PL_Y_DAC) {
                if (e.flags & PL_Y_SELECT) {
                    write(ViaORB, OrbRamp | OrbMuxY);
                    v_delayCycles(kMuxSwitchCycles);
                    write(ViaORA, static_cast<std::uint8_t>(e.yRate));
                    spent = 7;
                } else {
                    write(ViaORA, static_cast<std::uint8_t>(e.yRate));
                    spent = 3;
                }
            } else {
                if (e.flags & PL_Y_SELECT) write(ViaORB, OrbRamp | OrbMuxY);
                spent = 3;
            }
        }
        // 2. Settling of the Y sample-and-hold; a drop to 0 takes longer.
        int settle;
        if (e.flags & PL_AFTER_ZERO) {
            pcr(PcrBlank);
            spent += 2;
            settle = (e.flags & PL_Y_TO_ZERO) ? 11 : 5;
        } else {
            settle = (e.flags & PL_Y_TO_ZERO) ? 13 : 7;
        }
        // 3. A merged hand-over: the line before is still lit; blank it once its end has
        // had its time, overlapping that with the settling. A line joined to a lit one with
        // the beam kept on (beamOffBetweenConsecutiveDraws 0) is the exception: the merged
        // set-up would blank it, and it would be drawn dark.
        const bool keptOn = lit && !(e.flags & PL_BLANK_BEFORE);
        if (merge && !keptOn) {
            int rest = DELAY_AFTER_T1_END_VALUE - spent - (e.type == PL_DRAW ? kLineMergeEarlier : 0);
            if (rest >= settle) {
                v_delayCycles(rest);
                pcr(PcrBlank);
            } else {
                if (rest > 0) {
                    v_delayCycles(rest);
                    settle -= rest;
                }
                pcr(PcrBlank);
                v_delayCycles(settle);
            }
        } else {
            v_delayCycles(settle);
        }
        // 4-5. Multiplexer off: the DAC now drives the horizontal rate.
        write(ViaORB, OrbRamp | OrbMuxOff);
        if (e.flags & PL_X_DAC) {
            v_delayCycles(kMuxSwitchCycles);
            write(ViaORA, static_cast<std::uint8_t>(e.xRate));
        }
        // 6-8. The ramp, and the beam on once it runs.
        setMarkStart();
        if (!(e.flags & PL_SAME_LOW_BYTE)) write(ViaT1CL, static_cast<std::uint8_t>(e.scale & 0xFF));
        write(ViaT1CH, static_cast<std::uint8_t>((e.scale >> 8) & 0xFF));
        if (e.flags & PL_BEAM_ON) pcr(PcrBeamOn);
    }

    void element(const PipelineDisplayItem& e) {
        switch (e.type) {
            case PL_ZERO:
                if (myDebug) std::printf("PL ZERO\r");
                pcr(PcrZeroBlank);
                currentCursorX = currentCursorY = 0;
                merge = false;
                break;
            case PL_INTENSITY: intensity(e); break;
            case PL_DOT:
                if (myDebug) std::printf("PL Dot\r");
                if (e.flags & PL_BEAM_ON) pcr(PcrBeamOn);
                break;
            case PL_MOVE:
            case PL_DRAW: ramp(e); break;
            default: break;
        }
    }

    // The wait between an element and the next, as the next element's flags describe it.
    void after(const PipelineDisplayItem& next) {
        const bool blank = (next.flags & PL_BLANK_BEFORE) != 0;
        if ((next.flags & (PL_WAIT_BEFORE | PL_RAMP_BEFORE)) == (PL_WAIT_BEFORE | PL_RAMP_BEFORE)) {
            awaitFlag(IfrTimer1);
            if (blank) {
                if (isRamp(next)) {
                    merge = true;
                } else {
                    v_delayCycles(DELAY_AFTER_T1_END_VALUE);
                    pcr(PcrBlank);
                }
            } else {
                v_delayCycles(kSampleSettleCycles);
                if (next.type == PL_DOT) v_delayCycles(kBeforeDot);
            }
        } else if (next.flags & PL_WAIT_BEFORE) {
            v_delayCycles(next.wait);
            if (blank) pcr(PcrBlank);
        } else if (blank) {
            pcr(PcrBlank);
        }
    }
};

// The replay writes port A without keeping its shadow, so the highlight always writes it.
void loadBrowseBrightness(std::uint8_t v) {
    currentPortA = kShadowUnknown;
    loadZ(v);
}

}  // namespace
}  // namespace vectrex::engine

using namespace vectrex::engine;

extern "C" {

void displayPipeline(void) {
    const PipelineDisplayItem* list = _P[1 - pipelineAlt];
    if (myDebug) std::printf("Display pipeline started...!\r");
    if (browseMode) v_setBrightness(kBrowseDim);
    Replay r;
    int count = 0;
    // A list built by handlePipeline always ends with its end element; the bound keeps a
    // list overwritten by hand from running off the array.
    for (int i = 0; i < PIPELINE_DISPLAY_ITEMS && list[i].type != PL_END; ++i) {
        if (browseMode) {
            if (r.lineIndex == currentBrowsline && currentZSH != kBrowseBright) loadBrowseBrightness(kBrowseBright);
            else if (r.lineIndex == currentBrowsline + 1 && currentZSH != kBrowseDim) loadBrowseBrightness(kBrowseDim);
        }
        ++count;
        r.element(list[i]);
        if (myDebug) std::printf("handled %i display elements...!\r\n", count);
        if (i + 1 < PIPELINE_DISPLAY_ITEMS) r.after(list[i + 1]);
    }
    write(ViaPCR, PcrBlank);
    write(ViaPCR, PcrZeroBlank);
    currentCursorX = currentCursorY = 0;
    // The replay wrote port A and the sample-and-holds behind the shadows' back.
    currentPortA = currentYSH = currentZSH = kShadowUnknown;
}

}  // extern "C"

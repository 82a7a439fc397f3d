// Puts the engine's globals back to their start-up values between test cases, and reads the
// display list the last handlePipeline built.
#pragma once

#include <vector>

#include "vectrexInterface.h"

namespace enginetest {

inline void resetEngine() {
    currentPortA = currentYSH = currentZSH = 256;
    currentScale = 0;
    lastScale = 1;
    currentCursorX = currentCursorY = 0;
    consecutiveDraws = 0;
    MAX_USED_STRENGTH = 100;
    SCALE_STRENGTH_DIF = 2;
    DELAY_ZERO_VALUE = 40;
    DELAY_AFTER_T1_END_VALUE = 20;
    isCranky = 1;
    MAX_CONSECUTIVE_DRAWS = 65;
    resetToZeroDifMax = 4000;
    beamOffBetweenConsecutiveDraws = 1;
    optimizationON = 1;
    usePipeline = 1;
    orientation = 0;
    offsetX = offsetY = 0;
    sizeX = sizeY = 1.0f;
    calibrationValue = 0;
    Vec_Rfrsh = 0x3075;
    setCustomClippEnabled = 0;
    clipActive = 0;
    clipMode = 1;
    clipminX = -10000;
    clipminY = 0;
    clipmaxX = 10000;
    clipmaxY = 15000;
    commonHints = 0;
    myDebug = 0;
    browseMode = 0;
    currentBrowsline = 0;
    currentDisplayedBrowseLine = -1;
    // Empty the queue by building it (the build also clears every consumed item's flags),
    // twice so both display arrays hold an empty list.
    handlePipeline();
    handlePipeline();
    pipelineFilled = 0;
    pipelineDropped = 0;
}

// The list handlePipeline built last (the one displayPipeline shows), up to its end element.
inline std::vector<PipelineDisplayItem> builtList() {
    std::vector<PipelineDisplayItem> out;
    const PipelineDisplayItem* list = _P[1 - pipelineAlt];
    for (int i = 0; i < PIPELINE_DISPLAY_ITEMS; ++i) {
        out.push_back(list[i]);
        if (list[i].type == PL_END) break;
    }
    return out;
}

inline std::vector<int> typesOf(const std::vector<PipelineDisplayItem>& list) {
    std::vector<int> t;
    for (const auto& e : list) t.push_back(e.type);
    return t;
}

}  // namespace enginetest

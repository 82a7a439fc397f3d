// The test pattern, drawn straight through the VIA with the self-test's bounded bus: the
// border of the face, a cross at the centre, a circle, and eight brightness steps. One
// refresh of it takes well under the 20 ms of timer 2.
#pragma once

namespace selftest {

// Where the pattern lies, in beam units (one DAC step for one VIA cycle), centre 0, y up.
inline constexpr int kBorderX = 16000;   // the face is about 33 000 wide
inline constexpr int kBorderY = 20000;   // and 41 000 high
inline constexpr int kCrossArm = 2000;
inline constexpr int kCircleRadius = 10000;
inline constexpr int kCircleSides = 32;
inline constexpr int kSteps = 8;         // brightness 16, 32 ... 128 (127)
inline constexpr int kStepsY = -15000;
inline constexpr int kStepWidth = 2400;

// Sets the VIA up for drawing (timer 1 on RAMP, no shift register on BLANK), draws
// `refreshes` refreshes paced by timer 2, and gives the VIA back as the bus link's set-up
// leaves it. False if the bus stopped answering.
bool drawPattern(unsigned refreshes, void (*betweenFrames)());

}  // namespace selftest

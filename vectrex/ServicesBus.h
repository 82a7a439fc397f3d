// What the console services add to the engine's view of the VIA: the shift register and the
// auxiliary control, the port B values that drive the sound chip's bus control lines and the
// joystick comparator, and the few shared steps of the controller, sound and text code.
#pragma once

#include <cstdint>

#include "EngineBus.h"

namespace vectrex::services {

using engine::read;
using engine::write;

enum ViaAddress : std::uint16_t {
    ViaSR = 0xD00A,    // shift register: its bits go out on CB2 (the blank line) for raster text
    ViaACR = 0xD00B,
};

// ACR values.
enum Acr : std::uint8_t {
    AcrRampOnT1 = 0x80,       // timer 1 drives PB7 (the ramp), shift register off, timer 2 one-shot
    AcrShiftOutSystem = 0x18, // shift register out under the system clock; PB7 follows ORB
};

// ORB values for the sound chip: BC1 is PB3, BDIR PB4; PB0 high keeps the multiplexer off and
// PB7 high keeps the ramp off (both matter when timer 1 does not own PB7).
enum OrbSound : std::uint8_t {
    OrbPsgLatch = 0x99,   // BDIR and BC1: latch the register number on port A
    OrbPsgWrite = 0x91,   // BDIR: write port A into the latched register
    OrbPsgRead = 0x89,    // BC1: the chip drives the latched register onto port A
    OrbPsgIdle = 0x81,    // inactive
};

// ORB values for the joystick comparator: the channel select also picks the potentiometer
// compared with the DAC on PB5.
enum OrbJoystick : std::uint8_t {
    OrbJoyXMuxOn = 0x00,
    OrbJoyXMuxOff = 0x01,
    OrbJoyYMuxOn = 0x02,
    OrbJoyYMuxOff = 0x03,
    OrbSoundMuxOn = 0x06,  // channel 3: the DAC drives the audio output
};

enum PortBBit : std::uint8_t {
    PbComparator = 0x20,   // 1: the selected potentiometer is above the DAC
};

enum DataDirection : std::uint8_t {
    DdrAllInputs = 0x00,
    DdrAllOutputs = 0xFF,
    DdrbConsole = 0x9F,    // PB5 (comparator) and PB6 inputs, the rest outputs
};

// The sound chip's register that reads its I/O port: the controller buttons.
inline constexpr std::uint8_t kPsgIoPort = 14;

// Reads one sound chip register through port A, with the waits the controller read needs
// between the bus-control changes (0 for the sound calls, which need none).
std::uint8_t psgRead(std::uint8_t reg, int settle);
void psgWrite(std::uint8_t reg, std::uint8_t value);

// Ends the program after a console reset: the data direction registers read 0 together.
[[noreturn]] void handleConsoleReset();
// True when both data direction registers read 0 (the reset clears them).
bool consoleWasReset();

// The calibration frame step run by the frame boundary when it builds the picture.
void calibrationFrame();

// Set by start-up when it opens the calibration screen because button 4 is held: the menu
// takes button 4 only once it has been seen released, so that press does not also pick DONE.
extern bool calibrationAwaitsRelease;

}  // namespace vectrex::services

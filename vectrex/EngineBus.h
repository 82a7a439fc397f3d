// How the display engine reaches the console: VIA register addresses and the values it
// writes, the bus calls, and the shared beam steps that every drawing path is made of.
#pragma once

#include <cstdint>

#include "vectrexInterface.h"
#include "viabus/viabus.h"

namespace vectrex::engine {

// The 6522's registers as the console maps them.
enum ViaAddress : std::uint16_t {
    ViaORB = 0xD000,
    ViaORA = 0xD001,
    ViaDDRB = 0xD002,
    ViaDDRA = 0xD003,
    ViaT1CL = 0xD004,
    ViaT1CH = 0xD005,
    ViaT2CL = 0xD008,
    ViaT2CH = 0xD009,
    ViaPCR = 0xD00C,
    ViaIFR = 0xD00D,
};

// PCR: CA2 is the zero line (low holds the integrators at the centre), CB2 the blank line
// (low switches the beam off).
enum Pcr : std::uint8_t {
    PcrZeroBlank = 0xCC,   // integrators held at zero, beam off
    PcrBlank = 0xCE,       // zero released, beam off
    PcrBeamOn = 0xEE,      // zero released, beam on
};

// ORB: bit 0 high switches the multiplexer off (the DAC then drives the X rate), bits 1-2
// select its channel. Bit 7 is RAMP, driven by timer 1, so the written value does not matter;
// the queued path writes it set.
enum Orb : std::uint8_t {
    OrbMuxY = 0x00,        // DAC into the Y rate sample-and-hold
    OrbMuxOff = 0x01,      // multiplexer off: DAC is the X rate
    OrbMuxOffset = 0x02,   // DAC into the integrator offset reference
    OrbMuxZ = 0x04,        // DAC into the brightness sample-and-hold
    OrbRamp = 0x80,
};

enum IfrFlag : std::uint8_t {
    IfrTimer2 = 0x20,      // refresh period over
    IfrTimer1 = 0x40,      // ramp ended
};

inline constexpr std::int16_t kShadowUnknown = 256;

// A sample-and-hold needs 8 cycles to take the DAC's value (some consoles need isCranky more).
inline constexpr int kSampleSettleCycles = 8;
// The DAC output needs 2 cycles to settle after the multiplexer switches.
inline constexpr int kMuxSwitchCycles = 2;

// Platform seam: `passes` turns of the two-instruction delay loop.
void spin(std::uint32_t passes);

inline void write(std::uint16_t address, std::uint8_t value) { vectrexwrite(address, value); }
inline std::uint8_t read(std::uint16_t address) { return static_cast<std::uint8_t>(vectrexread(address)); }

// Platform seam: a wait that polls the console begins (true) or ends (false). In between,
// each pass of the wait depends on nothing but what it reads. The Pi has nothing to do; the
// emulated console lets repeated passes with nothing due go by at once.
void pollingWait(bool waiting);

// The span of one polling wait.
class PollingWait {
public:
    PollingWait() { pollingWait(true); }
    ~PollingWait() { pollingWait(false); }
    PollingWait(const PollingWait&) = delete;
    PollingWait& operator=(const PollingWait&) = delete;
};

// Reads IFR until `flag` is set (the end of a ramp, of the refresh period).
inline void awaitFlag(std::uint8_t flag) {
    const PollingWait waiting;
    while ((read(ViaIFR) & flag) == 0) {
    }
}

// Shared beam steps (each is the one place its register sequence is written down).
void toEngineCoordinates(std::int32_t x, std::int32_t y, std::int32_t& ex, std::int32_t& ey);
void sizeDistance(std::int32_t dx, std::int32_t dy, std::int32_t& sx, std::int32_t& sy);
void setRampFor(std::int32_t dx, std::int32_t dy);   // lastScale, currentScale
void loadY(std::uint8_t v);
void loadX(std::uint8_t v);
void startRamp();
void endRamp();
void zero();
void waitYZSettle();   // 8 cycles plus isCranky after a Y or Z load
void loadZ(std::uint8_t b);  // brightness without the shadow test
void loadRates(std::uint8_t y, std::uint8_t x);  // both rates, whatever the shadows hold

}  // namespace vectrex::engine

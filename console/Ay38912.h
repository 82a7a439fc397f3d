// The AY-3-8912 sound chip: three square-wave tone channels, a noise generator, a mixer,
// amplitudes or a shared envelope per channel, and one 8-bit I/O port (register 14) that
// carries the controller buttons.
//
// Bus side. Its data bus hangs on VIA port A; its bus control lines BC1 and BDIR are VIA
// PB3 and PB4 (BC2 is tied high). BDIR BC1 = 1 1 latches a register address from the bus,
// 1 0 writes the latched register, 0 1 drives the register onto the bus (through the VIA's
// port A input source: busOutput), 0 0 leaves the bus alone. An address with a non-zero
// upper nibble deselects the chip: it neither takes writes nor drives the bus until a
// good address is latched.
//
// Sound side. The chip runs on the console's 1.5 MHz clock (one VIA cycle a clock). Tone
// counters step every 8 clocks, noise and envelope counters every 16; every change of the
// output therefore falls on an 8-clock boundary, and the output over any stretch is derived
// from the counters' state at their last register change, never stepped clock by clock.
// SoundOutput turns it into samples.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "console/Time.h"
#include "console/ViaPins.h"

namespace quastron::console {

class Ay38912 : public PinListener {
public:
    enum Reg : std::uint8_t {
        ToneALow, ToneAHigh, ToneBLow, ToneBHigh, ToneCLow, ToneCHigh,
        NoisePeriod, Mixer, AmplitudeA, AmplitudeB, AmplitudeC,
        EnvelopeLow, EnvelopeHigh, EnvelopeShape, IoPortA, IoPortB,
    };
    enum MixerBits : std::uint8_t {
        MixerToneOffA = 0x01,   // bits 0-2: tone A-C off; bits 3-5: noise A-C off
        MixerNoiseOffA = 0x08,
        MixerIoAOutput = 0x40,  // port A drives its lines (register 14 as output)
    };
    enum AmplitudeBits : std::uint8_t { AmplitudeLevel = 0x0F, AmplitudeEnvelope = 0x10 };
    enum ShapeBits : std::uint8_t { ShapeHold = 0x01, ShapeAlternate = 0x02, ShapeAttack = 0x04, ShapeContinue = 0x08 };
    enum class BusMode : std::uint8_t { Inactive, Read, Write, Latch };

    // The implemented bits of each register; the others read 0.
    static constexpr std::array<std::uint8_t, 16> kRegisterMask = {
        0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF, 0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
    // The amplitude DAC is logarithmic, about 3 dB a step; level 0 is silent.
    static constexpr std::array<double, 16> kLevel = {
        0.0,       0.0078125, 0.0110485, 0.015625, 0.0220971, 0.03125, 0.0441942, 0.0625,
        0.0883883, 0.125,     0.1767767, 0.25,     0.3535534, 0.5,     0.7071068, 1.0};

    static constexpr std::uint32_t kClocksPerToneStep = 8;
    static constexpr std::uint32_t kClocksPerSlowStep = 16;  // noise and envelope
    static constexpr Tick kTicksPerToneStep = kClocksPerToneStep * kTicksPerCycle;
    static constexpr Tick kTicksPerSlowStep = kClocksPerSlowStep * kTicksPerCycle;

    // A counter that counts steps and overflows (restarting at 0) when it reaches its
    // period; its state at step `base` is enough to know it at every later step.
    struct Divider {
        std::uint64_t base = 0;    // the step the two values below hold at
        std::uint32_t count = 0;   // counter value
        std::uint64_t events = 0;  // overflows so far
        std::uint64_t eventsAt(std::uint64_t step, std::uint32_t period) const;
        std::uint32_t countAt(std::uint64_t step, std::uint32_t period) const;
        std::uint64_t nextEventAfter(std::uint64_t step, std::uint32_t period) const;
        void rebase(std::uint64_t step, std::uint32_t period);
        bool operator==(const Divider&) const = default;
    };

    struct State {
        std::array<std::uint8_t, 16> regs{};
        std::uint8_t address = 0;   // latched register number
        bool selected = true;       // the latched address named this chip
        BusMode mode = BusMode::Inactive;
        std::uint8_t bus = 0xFF;    // port A as last seen
        std::array<Divider, 3> tone{};  // overflows toggle the channel's square wave
        Divider noise{};                // overflows shift the noise register
        Divider envelope{};             // overflows step the envelope
        std::uint32_t lfsr = 1;         // 17-bit noise shift register, output bit 0
        std::uint64_t lfsrShifts = 0;   // shifts applied to lfsr
        bool operator==(const State&) const = default;
    };

    // Told just before a register write changes what the chip sounds like.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void soundChanging(Tick at) = 0;
    };

    // What the outside drives on the I/O port's lines (the buttons); 0xFF: nothing.
    using IoInput = std::function<std::uint8_t(Tick at)>;

    void powerUp(Tick at);
    void setIoInput(IoInput in) { ioInput_ = std::move(in); }
    void setObserver(Observer* o) { observer_ = o; }

    // PinListener: BC1, BDIR and the bus.
    void pinsChanged(const ViaPins& pins, Tick at) override;
    // The bus (port A), BC1 and BDIR (PB3-4).
    PinLines linesListenedTo() const override { return pin_lines::kPortA | pin_lines::portB(0x18); }
    // The VIA's port A input source: the register while the chip is read, else 0xFF.
    std::uint8_t busOutput(const ViaPins& outputs, Tick at) const;

    static BusMode modeOf(const ViaPins& pins);
    std::uint8_t registerValue(std::uint8_t reg, Tick at) const;  // as a read would give it
    void writeRegister(std::uint8_t reg, std::uint8_t value, Tick at);
    const State& state() const { return state_; }

    // The chip's three channel outputs summed (0 to 3) during the tone step `step`
    // (the 8-clock stretch starting at tick step * kTicksPerToneStep). Steps asked for
    // must not go backwards (the noise register is shifted forward to them).
    double outputAt(std::uint64_t step);
    // The first tone step after `step` at which outputAt may give another value, without a
    // register write in between: the next toggle of an audible tone channel, the next step
    // while noise or an envelope is audible, kSteadyForEver when nothing audible changes.
    static constexpr std::uint64_t kSteadyForEver = UINT64_MAX;
    std::uint64_t steadyUntil(std::uint64_t step) const;
    std::uint8_t envelopeLevelAt(std::uint64_t step) const;

private:
    std::uint32_t tonePeriod(int channel) const;
    std::uint32_t noisePeriod() const;
    std::uint32_t envelopePeriod() const;
    bool noiseBitAt(std::uint64_t slowStep);

    State state_{};
    IoInput ioInput_;
    Observer* observer_ = nullptr;
};

}  // namespace quastron::console

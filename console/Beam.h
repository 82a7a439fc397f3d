// The console's analogue beam circuit, as driven by the VIA's pins.
//
// Port A drives an 8-bit DAC (signed). The DAC feeds the X integrator directly, always.
// PB0 low enables the multiplexer, which samples the DAC into the channel selected by
// PB1-2: 0 the Y sample-and-hold (the Y integrator's input), 1 the integrators' offset
// reference, 2 the Z sample-and-hold (brightness; negative values give 0), 3 the sound
// output (not the beam's concern). While RAMP (PB7) is low both integrators run: per VIA
// cycle x += X - ref and y += Y - ref. ZERO (CA2 low) holds both at the centre; BLANK (CB2
// low) switches the beam off.
//
// Between two pin changes every input is constant, so the position is a linear function
// of time there (plus a closed-form exponential term while a hold that feeds the
// integrators charges, see Settings::holdChargeCycles): it is computed exactly from the
// ticks of the changes, never stepped, and the picture does not depend on how often anyone
// looks. One DAC step for one VIA cycle is one unit of position.
//
// Whatever stretch of the path the beam draws lit with constant velocity and brightness
// goes to the Tube as one segment; a stretch where it stands still is a dot (a segment of
// length zero) with its dwell time.
#pragma once

#include <cstdint>
#include <vector>

#include "console/Time.h"
#include "console/ViaPins.h"

namespace quastron::console {

class Tube;

class Beam final : public PinListener {
public:
    // Analogue delays between a pin change and its effect on the beam, in VIA cycles.
    // Sources measure roughly 12 cycles for DAC, multiplexer, RAMP and ZERO, or RAMP on 12 /
    // off 15, sample-and-holds 11, ZERO 5, multiplexer 1, BLANK 0; all 0 by default.
    struct Delays {
        std::uint32_t dac = 0;         // port A to the DAC's output
        std::uint32_t mux = 0;         // PB0-2 to the multiplexer's switches
        std::uint32_t sampleHold = 0;  // a sample-and-hold's input to its output
        std::uint32_t rampOn = 0;      // PB7 falling to the integrators running
        std::uint32_t rampOff = 0;     // PB7 rising to the integrators stopping
        std::uint32_t zero = 0;        // CA2 to the integrators being held (or released)
        std::uint32_t blank = 0;       // CB2 to the beam switching
        bool operator==(const Delays&) const = default;
    };

    // The imperfections of a real console, all off by default (an ideal beam).
    struct Settings {
        // Integrator drift, in units per VIA cycle while the integrators run: the
        // integrators' own input offset. It adds to X - ref and Y - ref, so an offset
        // reference equal to it cancels it (one reference for both axes nulls only one
        // axis when the two drifts differ).
        double driftX = 0.0;
        double driftY = 0.0;
        // Size error: the integrators' gain is 1 + sizeError (0.05 draws 5% too large).
        double sizeErrorX = 0.0;
        double sizeErrorY = 0.0;
        // Offset error: where the centre lands on the face, in units.
        double offsetErrorX = 0.0;
        double offsetErrorY = 0.0;
        // Sample-and-hold charge time constant, in VIA cycles; 0 takes the DAC's value at
        // once. A real hold is a capacitor charged through the multiplexer's resistance:
        // while its channel is connected it approaches the DAC's value exponentially with
        // this time constant, and it keeps whatever it reached when the multiplexer lets
        // go. The sample-and-hold delay above still acts: it shifts the whole curve.
        double holdChargeCycles = 0.0;
        Delays delays{};
        bool operator==(const Settings&) const = default;
    };

    struct Point {
        double x = 0.0;
        double y = 0.0;
        bool operator==(const Point&) const = default;
    };

    // One input of the circuit whose change is waiting out its analogue delay.
    // With a charge time, YHold, RefHold and ZHold start that hold charging towards their
    // value and Release stops the charging (the multiplexer let go).
    enum class Input : std::uint8_t { Dac, Mux, Ramp, Zero, Blank, YHold, RefHold, ZHold, Release };
    struct Pending {
        Tick at = 0;
        Input input = Input::Dac;
        std::int32_t value = 0;
        bool operator==(const Pending&) const = default;
    };

    static constexpr std::int32_t kNotCharging = -1;

    // Everything the circuit holds, so a reset is an assignment and a snapshot a copy.
    struct State {
        Tick now = 0;                 // the tick the state below is valid at
        // Inputs as they act on the circuit (after their delays).
        std::int32_t dac = -1;        // signed DAC output
        bool muxEnabled = false;
        std::uint8_t muxChannel = 3;
        bool ramp = false;            // integrators running
        bool zero = false;            // integrators held at the centre
        bool blank = false;           // beam switched off
        // Sample-and-hold outputs, as of tick `anchor` while one of them is charging.
        double yHold = 0.0;
        double refHold = 0.0;
        double zHold = 0.0;           // 0-127
        // With a charge time: the channel whose hold is charging (kNotCharging for none),
        // and the level it approaches.
        std::int32_t charging = kNotCharging;
        double chargeTarget = 0.0;
        // With a charge time: what the multiplexer last fed a hold (channel and DAC value,
        // or kNotCharging), so a change schedules one charging event.
        std::int32_t feedChannel = kNotCharging;
        std::int32_t feedValue = 0;
        // What the sample-and-holds' inputs were last set to (their outputs follow after
        // the sample-and-hold delay).
        std::int32_t yTarget = 0;
        std::int32_t refTarget = 0;
        std::int32_t zTarget = 0;
        // Integrator outputs, in units, as of tick `anchor` (the last change of an input):
        // the position at `now` is derived from them, so looking at the beam never
        // changes what it draws.
        Tick anchor = 0;
        double x = 0.0;
        double y = 0.0;
        // Pin levels last seen, to tell which input a change touched.
        ViaPins pins{};
        // Changes waiting for their delay, in tick order.
        std::vector<Pending> pending;
        // The lit stretch being drawn: it becomes a segment when the beam goes off, turns,
        // or changes brightness.
        bool pieceOpen = false;
        Tick pieceStart = 0;
        double pieceX = 0.0;
        double pieceY = 0.0;
        double pieceVx = 0.0;
        double pieceVy = 0.0;
        std::int32_t pieceZ = 0;
        bool operator==(const State&) const = default;
    };

    explicit Beam(Tube& tube);
    Beam(Tube& tube, const Settings& settings);

    void configure(const Settings& settings);
    const Settings& settings() const { return settings_; }
    // Power-up: integrators at the centre, beam off, at tick `at`, with the VIA's pins at
    // their reset levels.
    void reset(Tick at);
    void reset(Tick at, const ViaPins& pins);

    // PinListener
    void pinsChanged(const ViaPins& pins, Tick at) override;
    // The DAC, the multiplexer (PB0-2), RAMP (PB7), ZERO and BLANK.
    PinLines linesListenedTo() const override {
        return pin_lines::kPortA | pin_lines::portB(0x87) | pin_lines::kCA2 | pin_lines::kCB2;
    }
    void refreshStarted(Tick at) override;
    void advanceTo(Tick at) override {
        if (!state_.pending.empty() && state_.pending.front().at <= at) applyDueUntil(at);
        if (at > state_.now) state_.now = at;
    }

    // The spot on the face (integrators plus the offset error), as of the last advance.
    Point position() const;
    bool lit() const;
    const State& state() const { return state_; }
    // Sample-and-hold outputs and the DAC as they act now.
    std::int32_t dac() const { return state_.dac; }
    double ySampleHold() const;
    double offsetReference() const;
    // The brightness the beam draws with: the Z hold in whole steps.
    std::int32_t brightness() const;

    // Ends the stretch being drawn at `at` (the beam keeps drawing from there): makes
    // everything lit so far visible on the tube without waiting for the beam to turn.
    void flush(Tick at);

private:
    void integrateTo(Tick at);
    bool charges() const { return settings_.holdChargeCycles > 0.0; }
    // A hold by its multiplexer channel.
    double holdNow(std::int32_t channel) const;
    double& hold(std::int32_t channel);
    const double& hold(std::int32_t channel) const;
    double chargedFraction(double cycles) const;
    void feedHolds();
    Point here() const;
    Point hereAt(const Point& v) const;
    std::int32_t zNow() const;
    void rebase();
    void applyDueUntil(Tick at);
    void apply(const Pending& change);
    template <Input kInput>
    void act(std::int32_t value);
    void schedule(Tick at, Input input, std::int32_t value);
    void updateSampleHolds();
    void setHoldTarget(std::int32_t& target, Input output, std::int32_t value);
    void closePiece();
    void notePathChange();
    Point velocity() const;
    Point onFace(double x, double y) const;

    Tube& tube_;
    Settings settings_;
    bool immediate_ = true;  // no analogue delays: every change acts when it is made
    State state_;
};

}  // namespace quastron::console

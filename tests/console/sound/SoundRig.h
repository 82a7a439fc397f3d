// The VIA with the sound chip, the controllers and the sound output wired as on the
// console, driven the way the console software drives them: register by register, one
// bus access every few cycles.
#pragma once

#include <cstdint>

#include "console/Ay38912.h"
#include "console/Controllers.h"
#include "console/SoundOutput.h"
#include "console/Time.h"
#include "console/Via6522.h"

namespace quastron::console::test {

class SoundRig {
public:
    using R = Via6522::Reg;
    // Port B values of the console software: BDIR and BC1 on PB4 and PB3, PB0 high keeps
    // the multiplexer off.
    static constexpr std::uint8_t kLatch = 0x99, kWrite = 0x91, kRead = 0x89, kIdle = 0x81;
    static constexpr std::uint64_t kAccessCycles = 4;  // cycles between two bus accesses

    explicit SoundRig(const SoundOutput::Settings& settings = {}) : sound(ay, settings) {
        via.powerUp(0);
        ay.powerUp(0);
        controllers.powerUp();
        via.addListener(&controllers);
        via.addListener(&ay);
        via.addListener(&sound);
        via.setPortAInput([this](const ViaPins& out, Tick at) { return ay.busOutput(out, at); });
        via.setPortBInput([this](const ViaPins& out, Tick at) { return controllers.portBLines(out, at); });
        ay.setIoInput([this](Tick) { return controllers.buttonLines(); });
        write(R::DDRA, 0xFF);
        write(R::DDRB, 0x9F);
        write(R::ORB, kIdle);
    }

    Tick now() const { return ticksOfCycles(cycle); }
    void write(std::uint8_t reg, std::uint8_t v) {
        via.write(reg, v, now());
        cycle += kAccessCycles;
    }
    std::uint8_t read(std::uint8_t reg) {
        const std::uint8_t v = via.read(reg, now());
        cycle += kAccessCycles;
        return v;
    }
    void psgWrite(std::uint8_t reg, std::uint8_t value) {
        write(R::ORA, reg);
        write(R::ORB, kLatch);
        write(R::ORB, kIdle);
        write(R::ORA, value);
        write(R::ORB, kWrite);
        write(R::ORB, kIdle);
    }
    std::uint8_t psgRead(std::uint8_t reg) {
        write(R::ORA, reg);
        write(R::ORB, kLatch);
        write(R::ORB, kIdle);
        write(R::DDRA, 0x00);
        write(R::ORB, kRead);
        const std::uint8_t v = read(R::ORA);
        write(R::ORB, kIdle);
        write(R::DDRA, 0xFF);
        return v;
    }
    // Lets `cycles` pass and renders the sound up to then.
    void run(std::uint64_t cycles) {
        cycle += cycles;
        via.advanceTo(now());
        sound.renderTo(now());
    }

    Via6522 via;
    Ay38912 ay;
    Controllers controllers;
    SoundOutput sound;
    std::uint64_t cycle = 0;
};

}  // namespace quastron::console::test

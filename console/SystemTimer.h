// The BCM2835 System Timer: a free-running 64-bit counter at 1 MHz (CLO low word, CHI
// high word) and four compare registers. Its count is derived from console time, so it
// is exact in virtual time and follows the host in real time.
//
// The compare registers and the match flags in CS are kept (the GPU owns channels 0 and
// 2 on a Pi, and the program does not use them); a match raises nothing here.
#pragma once

#include <array>
#include <cstdint>

#include "console/Time.h"

namespace quastron::console {

class SystemTimer {
public:
    enum Word : std::uint8_t { CS = 0, CLO = 1, CHI = 2, C0 = 3, C1 = 4, C2 = 5, C3 = 6 };
    static constexpr std::size_t kWords = 7;

    struct State {
        std::array<std::uint32_t, 4> compare{};
        std::uint32_t matched = 0;  // CS bits 0-3
        bool operator==(const State&) const = default;
    };

    void reset() { state_ = State{}; }
    std::uint32_t read(unsigned word, Tick at) const;
    void write(unsigned word, std::uint32_t value);

    // The counter at tick `at`: whole microseconds since power-up.
    static std::uint64_t count(Tick at) { return at / kTicksPerMicro; }

    const State& state() const { return state_; }

private:
    State state_;
};

}  // namespace quastron::console

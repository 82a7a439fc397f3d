/*
 * Serves the timer's registers by word index: the counter is worked out from the caller's tick at
 * each read, and only compare and match words are stored.
 */
#include "console/SystemTimer.h"

namespace quastron::console {

// CLO and CHI read at different ticks can straddle a carry.
std::uint32_t SystemTimer::read(unsigned word, Tick at) const {
    switch (word) {
    case CS: return state_.matched;
    case CLO: return static_cast<std::uint32_t>(count(at));
    case CHI: return static_cast<std::uint32_t>(count(at) >> 32);
    case C0: case C1: case C2: case C3: return state_.compare[word - C0];
    default: return 0;
    }
}

void SystemTimer::write(unsigned word, std::uint32_t value) {
    switch (word) {
    case CS: state_.matched &= ~(value & 0xFu); break;  // writing 1 clears a match
    case C0: case C1: case C2: case C3: state_.compare[word - C0] = value; break;
    default: break;  // the counter is read-only
    }
}

}  // namespace quastron::console

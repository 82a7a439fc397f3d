/*
 * Replaces the program's time() with a clock that passes calls to the system until a start is
 * fixed, then counts in console time. fixCalendarClock stores the chosen second and the current
 * console tick, and every later call adds the difference to that second.
 */
#include "play/CalendarClock.h"

#include <ctime>

#include "console/Console.h"

// The linker sends the program's calls of time() here (--wrap=time).
extern "C" {
std::time_t __real_time(std::time_t* out);
std::time_t __wrap_time(std::time_t* out);
}

namespace {

bool fixed = false;
long long startSeconds = 0;
quastron::console::Tick startTick = 0;

}  // namespace

namespace quastron::play {

void fixCalendarClock(long long seconds) {
    fixed = true;
    startSeconds = seconds;
    startTick = console::Console::instance().now();
}

}  // namespace quastron::play

extern "C" std::time_t __wrap_time(std::time_t* out) {
    if (!fixed) {
        return __real_time(out);
    }
    constexpr quastron::console::Tick kTicksPerSecond = 1'000'000 * quastron::console::kTicksPerMicro;
    // The division drops the fraction: 2.9 s of console time adds 2.
    const auto elapsed = (quastron::console::Console::instance().now() - startTick) / kTicksPerSecond;
    const auto now = static_cast<std::time_t>(startSeconds + static_cast<long long>(elapsed));
    if (out != nullptr) {
        *out = now;
    }
    return now;
}

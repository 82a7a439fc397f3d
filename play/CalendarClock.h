// The calendar clock the program sees. The game seeds its random generator from the
// calendar clock at start; the launcher can fix where that clock starts (--clock), so a
// game can be repeated: exactly in the recorder's virtual time, closely in real time.
#pragma once

namespace quastron::play {

// From now on the program's time() reads `seconds` since 1970 plus the console time that
// has passed since this call.
void fixCalendarClock(long long seconds);

}  // namespace quastron::play

// The delay loop on the Pi: a decrement and a branch per pass, about 0.232 passes per
// nanosecond on the BCM2835 at its usual clock. Written in assembly so that the compiler can
// neither remove nor reshape it. Other processors run it at another speed: every spin is
// scaled by the rate measured once against the System Timer (SpinCalibration.cpp).
#include "EngineBus.h"
#include "SpinCalibration.h"
#include "SpinLoop.h"

namespace vectrex::engine {

void spinLoop(std::uint32_t passes) {
    if (passes == 0) return;
#if defined(__arm__)
    asm volatile("1: subs %0, %0, #1\n\tbne 1b" : "+r"(passes) : : "cc");
#elif defined(__aarch64__)
    asm volatile("1: subs %w0, %w0, #1\n\tb.ne 1b" : "+r"(passes) : : "cc");
#else
    // Other hosts (a build check of the Pi platform): an empty asm keeps every pass.
    while (passes-- != 0) asm volatile("" : "+r"(passes));
#endif
}

void spin(std::uint32_t passes) { spinLoop(scaledPasses(passes, spinLoopScale())); }

}  // namespace vectrex::engine

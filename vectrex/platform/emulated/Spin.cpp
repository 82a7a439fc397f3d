// The delay loop on the emulated console: the console turns the passes into the time the
// loop takes on the Pi (virtual time advances, or the host waits it out in real time).
#include "EngineBus.h"
#include "emuconsole.h"

namespace vectrex::engine {

void spin(std::uint32_t passes) {
    if (passes != 0) emu_spin(passes);
}

}  // namespace vectrex::engine

// A polling wait on the emulated console: the console is told where it begins and ends, so
// that in virtual time it can let the passes that would only repeat go by at once.
#include "EngineBus.h"
#include "emuconsole.h"

namespace vectrex::engine {

void pollingWait(bool waiting) { emu_polling(waiting ? 1 : 0); }

}  // namespace vectrex::engine

// A polling wait on the Pi is only its polls: nobody else needs to know where it begins.
#include "EngineBus.h"

namespace vectrex::engine {

void pollingWait(bool) {}

}  // namespace vectrex::engine

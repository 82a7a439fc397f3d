// The settings a program on the emulated console starts with where its working directory has
// none: the shipped ones, whose sizes fit the svgalib screen onto the console's face. The
// library reads them only when there is no settings/default in the working directory, and a
// calibration saved with DONE still goes to settings/ there, never over the shipped file.
#include <unistd.h>

#include <string>

#include "play/Launch.h"
#include "vectrex/vectrexInterface.h"

namespace quastron::play {

void useShippedSettingsWhereNone() {
    // In the source tree the program was built from, else where the SDK and the launcher were
    // installed.
    static const char* const kPlaces[] = {QUASTRON_FITTED_SETTINGS_DIR, QUASTRON_INSTALLED_SETTINGS_DIR};
    for (const char* dir : kPlaces) {
        if (::access((std::string(dir) + "/default").c_str(), R_OK) == 0) {
            v_settingsFallback = dir;
            return;
        }
    }
}

}  // namespace quastron::play

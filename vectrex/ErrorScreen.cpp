// The last resort: report why the program cannot go on, and keep showing it in raster text
// (which needs no queue) until the controller's gesture or a console reset ends the program
// at a frame boundary.
#include <cstdio>

#include "ServicesBus.h"

namespace {

constexpr std::uint8_t kBrightness = 64;
constexpr std::uint8_t kSweepSpeed = 40;
constexpr std::int8_t kRowStep = -7;

}  // namespace

extern "C" {

void v_error(const char* message) {
    if (message == nullptr) message = "";
    std::printf("Vectrex/Zarnix bailing out - error:\r\n\t%s\r\n", message);
    std::fflush(stdout);
    for (;;) {
        v_WaitRecal();
        v_setBrightness(kBrightness);
        v_printStringRaster(-30, 80, "ERROR", kSweepSpeed, kRowStep, '\0');
        v_printStringRaster(-100, 0, message, kSweepSpeed, kRowStep, '\0');
        v_readButtons();
    }
}

}  // extern "C"

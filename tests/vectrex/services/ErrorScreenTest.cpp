// The error screen: two lines on standard output, then the message in raster text every
// frame until the controller or a reset ends the program.
#include <cstdlib>

#include "ServicesFixture.h"

namespace servicestest {
namespace {

class ErrorScreenTest : public ServicesTest {};

// Reports, as the child ends, what the error screen sent to the shift register and
// whether the calibration screen is open.
void reportAtExit() {
    std::atexit([] {
        std::printf("[sr");
        for (auto v : console().written(SR)) std::printf(" %02X", v);
        std::printf("][cal %d]", inCalibration);
    });
}

std::string rasterOf(const char* text) {
    std::string s;
    char buf[8];
    for (int r = 0; r < 7; ++r)
        for (const char* p = text; *p; ++p) {
            std::snprintf(buf, sizeof buf, " %02X", rasterlines[r][*p - 32]);
            s += buf;
        }
    return s + " 00";
}

TEST_F(ErrorScreenTest, ItReportsShowsTheMessageAndEndsOnAllFourButtons) {
    const ChildResult r = runInChild([] {
        reportAtExit();
        console().clearLogs();
        console().buttonsHeld = 0x0F;
        v_error("DISK ON FIRE");
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    // One frame was shown: "ERROR", then the message.
    EXPECT_EQ(r.out, "Vectrex/Zarnix bailing out - error:\r\n\tDISK ON FIRE\r\n[sr" + rasterOf("ERROR") +
                         rasterOf("DISK ON FIRE") + "][cal 0]");
}

TEST_F(ErrorScreenTest, ButtonsOneAndTwoOpenCalibrationOnTopAndAResetEndsIt) {
    const ChildResult r = runInChild([] {
        reportAtExit();
        console().buttonsHeld = 0x03;
        console().resetAt = console().now + 200000 * TestConsole::kTicksPerCycle;  // about 7 frames
        console().clearLogs();
        v_error("X");
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Reset detected!\r\n"), std::string::npos);
    EXPECT_NE(r.out.find("[cal 1]"), std::string::npos);
}

}  // namespace
}  // namespace servicestest

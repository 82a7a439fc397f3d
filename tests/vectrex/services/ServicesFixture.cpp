/*
 * Enters a fresh temporary directory before powering up and running v_init, which looks for its
 * settings under the working directory.
 */
#include "ServicesFixture.h"

namespace servicestest {

void ServicesTest::SetUp() {
    workdir = std::make_unique<TemporaryWorkingDirectory>();
    dir = workdir->path();
    errdone = 0;
    console().powerUp();  // controller at rest, nothing held
    restart();
}

void ServicesTest::TearDown() { workdir.reset(); }

std::string ServicesTest::restart() {
    // powerUp puts the controller to rest, so buttons and stick are saved here and restored before
    // v_init runs.
    const std::uint8_t held = console().buttonsHeld;
    const auto stick = console().stick;
    console().powerUp();
    console().buttonsHeld = held;
    for (int i = 0; i < 4; ++i) console().stick[i] = stick[i];
    return output([] { v_init(); });
}

}  // namespace servicestest

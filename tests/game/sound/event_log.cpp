// The game's sound requests as they happen, for a test that listens to a recording: every
// call of queuesam is written to the file named by QUASTRON_SOUND_EVENTS as one line, the
// console time in seconds, the channel and the sound, and then goes on to the sound module.
// The linker sends the game's calls here (--wrap=queuesam).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/Console.h"

extern "C" {
void __real_queuesam(int32_t channel, int32_t sound);
void __wrap_queuesam(int32_t channel, int32_t sound);
}

extern "C" void __wrap_queuesam(int32_t channel, int32_t sound) {
    static std::FILE* log = [] {
        const char* path = std::getenv("QUASTRON_SOUND_EVENTS");
        return path != nullptr ? std::fopen(path, "w") : nullptr;
    }();
    if (log != nullptr) {
        const auto& c = quastron::console::Console::instance();
        std::fprintf(log, "%.6f %d %d\n",
                     static_cast<double>(c.now()) / static_cast<double>(quastron::console::SoundOutput::kTicksPerSecond),
                     static_cast<int>(channel), static_cast<int>(sound));
        std::fflush(log);
    }
    __real_queuesam(channel, sound);
}

// The game and its sound module on the emulated console, opened once per process as the
// program does it, with the console's sound collected as it is made and the time of each
// sample known (sample k starts at k / 44 100 s of console time).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio.h"
#include "console/Console.h"
#include "game/quastron.h"

namespace gamesound {

using quastron::console::Console;
using quastron::console::Tick;

inline constexpr Tick kTicksPerSecond = quastron::console::SoundOutput::kTicksPerSecond;
inline constexpr Tick kGameFrame = kTicksPerSecond / 20;  // the game's 50 ms frame tick

class ConsoleAudio {
public:
    // Powers the console up in a fresh working directory and opens it through the game's
    // adapter. Returns graphics_init's result.
    static int open() {
        dir() = std::filesystem::temp_directory_path() / ("quastron-sound-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir());
        home() = std::filesystem::current_path();
        std::filesystem::current_path(dir());
        Console::instance().configure({});
        static int32_t palette[48];
        std::memcpy(palette, palrgb, sizeof palette);
        return graphics_init(0, 0, palette);
    }
    static void close() {
        std::filesystem::current_path(home());
        std::filesystem::remove_all(dir());
    }

    // The sound made so far, appended.
    static void collect(std::vector<std::int16_t>& audio) {
        Console::instance().sync();
        const std::vector<std::int16_t> more = Console::instance().sound().drainAll();
        audio.insert(audio.end(), more.begin(), more.end());
    }
    // Console time in seconds.
    static double now() { return static_cast<double>(Console::instance().now()) / static_cast<double>(kTicksPerSecond); }
    // The time of the next sample to be collected.
    static double soundTime() {
        Console::instance().sync();
        const auto& s = Console::instance().sound();
        return static_cast<double>(s.state().sampleIndex - s.available()) / kRate;
    }

private:
    static std::filesystem::path& dir() {
        static std::filesystem::path d;
        return d;
    }
    static std::filesystem::path& home() {
        static std::filesystem::path h;
        return h;
    }
};

// One frame of an effect as the interface library's player reads it.
struct EffectFrame {
    int level;
    int tone;   // period, or -1: tone off
    int noise;  // period, or -1: noise off
};
inline std::vector<EffectFrame> decode(const std::uint8_t* p) {
    std::vector<EffectFrame> frames;
    int tone = 0, noise = 0;
    for (;;) {
        const std::uint8_t f = *p++;
        if (f == 0xD0 && *p == 0x20) return frames;
        if (f & 0x20) {
            tone = p[0] | (p[1] << 8);
            p += 2;
        }
        if (f & 0x40) noise = *p++;
        frames.push_back({f & 0x0F, (f & 0x10) ? -1 : tone, (f & 0x80) ? -1 : noise});
    }
}

}  // namespace gamesound

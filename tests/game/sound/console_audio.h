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
#include "effect_frames.h"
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

    // The game's start-up after the display's, with a fixed seed instead of the clock's, and
    // its frame clock started now.
    static void startGame(uint32_t seed) {
        start_sound();
        InitQuastron();
        dwSeed = seed;
        bRestart = 0;
        RestartQuastron();
        firstTick() = Console::instance().now();
        ticks() = 0;
    }
    // The game's wait for its next 50 ms tick, refreshing the screen meanwhile as its own
    // wait does, then one frame with controller 1 as given (buttons bits 0-3, the stick).
    static void frame(std::uint8_t buttons, std::int8_t x, std::int8_t y) {
        const Tick tick = firstTick() + ++ticks() * kGameFrame;
        while (Console::instance().now() < tick) graphics_refresh();
        auto& pads = Console::instance().controllers();
        for (int b = 0; b < 4; ++b) pads.setButton(0, b, (buttons >> b) & 1);
        pads.setStick(0, x, y);
        RunFrame();
    }

    // Sound chip writes in the VIA trace: port B (register 0) written with BDIR high and BC1
    // low.
    static bool isChipWrite(const Console::ViaAccess& a) { return a.write && a.reg == 0 && (a.value & 0x18) == 0x10; }

private:
    static Tick& firstTick() {
        static Tick t = 0;
        return t;
    }
    static std::uint64_t& ticks() {
        static std::uint64_t n = 0;
        return n;
    }
    static std::filesystem::path& dir() {
        static std::filesystem::path d;
        return d;
    }
    static std::filesystem::path& home() {
        static std::filesystem::path h;
        return h;
    }
};

}  // namespace gamesound

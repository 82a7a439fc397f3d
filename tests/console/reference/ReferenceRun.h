// A fixed run of the whole game on the emulated console, written down as text: one line per
// refresh (the recorder's summary line and a digest of every segment, bit for bit), one per
// game frame (a digest of the sound samples rendered during it) and a digest of the tube's
// snapshot every so many refreshes. Two runs that print the same lines drew the same lines
// at the same ticks, sounded the same samples and showed the same pictures.
//
// The seed is fixed and the controller plays tests/arm/controller-input.txt: the ship turns,
// thrusts, fires, shields and bombs, and the game's sound effects play on the sound chip.
//
// The game opens the console once per process: one run per process. A run with the console's
// fast paths and one without must print the same lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quastron::reference {

struct RunSettings {
    double seconds = 20.0;         // console time
    std::uint64_t snapshotEvery = 25;  // a snapshot digest of every Nth refresh; 0 for none
    bool digest = true;            // false: only run (a benchmark of the console's own cost)
    bool fastPaths = true;         // the console's shortcuts (Console::Settings::fastPaths)
};

struct RunResult {
    std::vector<std::string> lines;
    std::uint64_t refreshes = 0;
    std::uint64_t frames = 0;
    std::uint64_t viaAccesses = 0;
};

RunResult runReferenceGame(const RunSettings& settings);

// FNV-1a, 64 bits, over raw bytes.
std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t hash = 0xcbf29ce484222325ull);

}  // namespace quastron::reference

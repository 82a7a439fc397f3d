/*
 * Plays the game on the emulated console from a fixed seed and a pad script, and gathers text
 * lines with hashes by which two runs can be compared. The console is configured and the refresh
 * observer attached before the graphics open, so start-up refreshes are counted as well. From then
 * on the observer adds a line for each refresh while the main loop feeds the pads, runs a game
 * frame and adds a line for its sound, both into the same result. Without the digest setting only
 * the counts are kept.
 */
#include "ReferenceRun.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/Console.h"
#include "console/TubeImage.h"
#include "game/quastron.h"
#include "play/InputScript.h"
#include "play/Recorder.h"

namespace quastron::reference {

namespace {

using console::Console;
using console::Tick;

constexpr Tick kFramePeriod = 50'000 * console::kTicksPerMicro;  // the game's 20 frames a second

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

std::uint64_t segmentsDigest(const console::Refresh& r) {
    std::uint64_t h = fnv1a(&r.dropped, sizeof r.dropped);
    for (const console::Segment& s : r.segments) {
        // The fields are hashed one by one, since hashing the whole struct could take in padding
        // bytes of no fixed value. The doubles go in bit for bit, so the smallest difference in a
        // coordinate changes the digest.
        const double coords[] = {s.x0, s.y0, s.x1, s.y1, s.cycles};
        h = fnv1a(coords, sizeof coords, h);
        h = fnv1a(&s.brightness, sizeof s.brightness, h);
        h = fnv1a(&s.start, sizeof s.start, h);
    }
    return h;
}

std::uint64_t snapshotDigest(const console::Refresh& r) {
    console::TubeImage image(300, 372);
    image.draw(r, console::frameFor(r, console::Framing::Face));
    // The 8-bit picture a PNG would hold (the same on every architecture the game is built for).
    const std::vector<std::uint8_t> grey = image.grey();
    return fnv1a(grey.data(), grey.size());
}

}  // namespace

// Passing an earlier result as hash continues it: hashing "a" and then "b" equals hashing "ab".
// With size 0 the hash comes back unchanged and data is not read, so it may be null.
std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t hash) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

RunResult runReferenceGame(const RunSettings& settings) {
    RunResult result;
    std::string error;
    auto events = play::parseInputScript(readFile(QUASTRON_SOURCE_DIR "/tests/arm/controller-input.txt"), error);
    if (!events) throw std::runtime_error("controller input: " + error);
    play::InputPlayer script(std::move(*events));

    // The library looks for its settings in the working directory: a fresh empty one.
    const auto home = std::filesystem::current_path();
    const auto dir = std::filesystem::temp_directory_path() / ("quastron-reference-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);

    Console& console = Console::instance();
    Console::Settings consoleSettings;
    consoleSettings.fastPaths = settings.fastPaths;
    console.configure(consoleSettings);
    std::uint64_t busAtLast = 0;
    // The observer holds references to locals of this function, so it has to be detached before
    // the return. busAtLast starts at 0, which gives the first refresh the start-up's bus accesses
    // too.
    console.tube().setRefreshObserver([&](const console::Refresh& r) {
        ++result.refreshes;
        const std::uint64_t bus = console.viaAccesses();
        if (settings.digest) {
            std::string png;
            if (settings.snapshotEvery > 0 && r.number % settings.snapshotEvery == 0)
                png = "snapshot " + hex(snapshotDigest(r));
            result.lines.push_back(play::summaryLine(r, bus - busAtLast, png) + "\tsegments " + hex(segmentsDigest(r)));
        }
        busAtLast = bus;
    });

    static std::int32_t palette[48];
    std::memcpy(palette, palrgb, sizeof palette);
    if (graphics_init(0, 0, palette) != 0) throw std::runtime_error("the console did not open");
    start_sound();
    InitQuastron();
    dwSeed = 1766400000u;
    bRestart = 0;
    RestartQuastron();

    const Tick first = console.now();
    // The end is compared with console.now() itself, so start-up counts towards the seconds, while
    // the frame ticks are counted from first.
    const auto end = static_cast<Tick>(settings.seconds * 1e6) * console::kTicksPerMicro;
    play::PadState pads;
    std::vector<std::int16_t> samples(8192);
    std::uint64_t ticksTaken = 0;
    for (std::uint64_t frame = 0; console.now() < end; ++frame) {
        // The recorder's frame clock: a tick every 50 ms from the start, taken at once if one
        // came during the frame; until it comes the game refreshes the screen.
        for (;;) {
            // Ticks missed in a long frame merge into one: with 3 taken and 260 ms gone, due is 5
            // and a single frame follows. At 170 ms due is still 3, so the screen is refreshed
            // again.
            const std::uint64_t due = (console.now() - first) / kFramePeriod;
            if (due > ticksTaken) {
                ticksTaken = due;
                break;
            }
            const Tick before = console.now();
            // If a refresh returns 0 or takes no console time, repeating it might never reach the
            // tick, so the clock is moved there: at 170 ms with 3 taken, the count becomes 4 and
            // the console advances 30 ms.
            if (graphics_refresh() == 0 || console.now() == before) {
                ++ticksTaken;
                console.advance(first + ticksTaken * kFramePeriod - console.now());
                break;
            }
        }
        if (script.advanceTo(console.now() / console::kTicksPerMicro, pads)) console.resetButton();
        for (int pad = 0; pad < 2; ++pad) {
            for (int b = 0; b < 4; ++b) console.controllers().setButton(pad, b, (pads.buttons[pad] >> b) & 1);
            console.controllers().setStick(pad, pads.stickX[pad], pads.stickY[pad]);
        }
        if (RunFrame() != 0) break;
        ++result.frames;
        console.sync();
        std::uint64_t h = fnv1a(nullptr, 0);
        std::size_t count = 0;
        // Chaining the hash makes it independent of the portions drained: 20000 samples taken as
        // 8192, 8192 and 3616 hash as one run. The drain goes on until it returns 0, with or
        // without the digest, so no samples pile up for the next frame.
        for (std::size_t n; (n = console.sound().drain(samples.data(), samples.size())) > 0; count += n)
            h = fnv1a(samples.data(), n * sizeof(std::int16_t), h);
        if (settings.digest) result.lines.push_back("frame " + std::to_string(frame) + "\tsound " +
                                                    std::to_string(count) + " " + hex(h));
    }
    result.viaAccesses = console.viaAccesses();
    console.tube().setRefreshObserver(nullptr);
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
    return result;
}

}  // namespace quastron::reference

/*
 * Turns the refreshes, frame ticks and sound of a run into a summary table, PNG snapshots and,
 * when asked, a sound file and a video. open() comes first, since it creates the files that the
 * callbacks write to, and finish() closes them and words the result. The first failure, kept in
 * error_, makes onRefresh() and onSound() return at once and decides what finish() throws away.
 * Pictures are timed in ticks and sound in samples, both limited by the same options_.seconds.
 */
#include "play/Recorder.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "console/TubeImage.h"
#include "play/Session.h"

namespace quastron::play {

namespace {

constexpr console::Tick kTicksPerMs = 3000000;  // 1/3 ns ticks
constexpr double kTicksPerSecond = 3e9;

// Pads to five digits so that names sort in order: 42 gives refresh-00042.png. Larger numbers
// simply get longer.
std::string fileOf(std::uint64_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "refresh-%05" PRIu64 ".png", number);
    return name;
}

}  // namespace

std::string summaryHeader() {
    return "# refresh\tstart_ms\tlines\tdots\tbus_accesses\tvia_cycles\tbeam_busy_cycles\tsnapshot";
}

std::string summaryLine(const console::Refresh& r, std::uint64_t busAccesses, const std::string& png) {
    char line[256];
    formatSummaryLine(line, sizeof line, r, busAccesses, png.c_str());
    return line;
}

void formatSummaryLine(char* out, std::size_t size, const console::Refresh& r, std::uint64_t busAccesses,
                       const char* png) {
    // Dots are counted apart and subtracted from the total: 10 segments with 3 dots are written as
    // 7 lines and 3 dots. A start of 4,500,000 ticks is written as 1.500 ms.
    std::size_t dots = 0;
    for (const console::Segment& s : r.segments) {
        dots += s.isDot();
    }
    std::snprintf(out, size, "%" PRIu64 "\t%.3f\t%zu\t%zu\t%" PRIu64 "\t%" PRIu64 "\t%.0f\t%s", r.number,
                  static_cast<double>(r.start) / kTicksPerMs, r.segments.size() - dots, dots, busAccesses,
                  console::cyclesOf(r.end - r.start), busyCycles(r), png[0] == '\0' ? "-" : png);
}

// The span is also fixed as a number of samples, rounded to the nearest: 5.0 s at 44100 Hz is
// 220500. onSound() cuts both the sound file and the video's sound at that count.
Recorder::Recorder(const Options& options, std::vector<InputEvent> script, std::function<std::uint64_t()> busAccesses,
                   std::uint32_t sampleRate)
    : options_(options),
      script_(std::move(script)),
      busAccesses_(std::move(busAccesses)),
      sampleRate_(sampleRate),
      spanSamples_(static_cast<std::uint64_t>(std::llround(options.seconds * sampleRate))) {}

Recorder::~Recorder() = default;

void Recorder::fail(const std::string& error) {
    if (error_.empty()) {
        error_ = error;
    }
}

// Each step that fails discards the files opened before it, so a failed start leaves no partial
// outputs, though the directory stays.
bool Recorder::open(std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(options_.outDir, ec);
    if (ec) {
        error = "cannot create " + options_.outDir + ": " + ec.message();
        return false;
    }
    const std::string summaryPath = (std::filesystem::path(options_.outDir) / "summary.txt").string();
    if (!summary_.open(summaryPath) || !summary_.write(summaryHeader() + "\n")) {
        error = summary_.error();
        summary_.discard();
        return false;
    }
    if (!options_.audio.empty() && !audio_.open(options_.audio, sampleRate_)) {
        error = audio_.error();
        summary_.discard();
        return false;
    }
    if (!options_.video.empty() && !video_.open(options_.video, {options_.pngWidth, options_.framing, sampleRate_})) {
        error = video_.error();
        summary_.discard();
        audio_.discard();
        return false;
    }
    // The starting count, so that the first refresh is charged only with the accesses made since
    // open().
    lastBus_ = busAccesses_ ? busAccesses_() : 0;
    return true;
}

void Recorder::onRefresh(const console::Refresh& refresh) {
    if (failed()) {
        return;  // the recording has stopped; the run ends at the next frame tick
    }
    ++refreshes_;
    // Nothing here allocates unless a snapshot is written.
    char png[32] = "";
    // Zero is tested first because it would be a division by zero in the remainder. With every =
    // 3, refreshes 3, 6 and 9 get a snapshot.
    if (options_.every > 0 && refresh.number % static_cast<std::uint64_t>(options_.every) == 0) {
        std::snprintf(png, sizeof png, "%s", fileOf(refresh.number).c_str());
        const std::string path = (std::filesystem::path(options_.outDir) / png).string();
        if (!console::writeSnapshot(refresh, path, {options_.pngWidth, options_.framing})) {
            fail("cannot write " + path + ": " + std::strerror(errno));
            return;
        }
        ++snapshots_;
    }
    // The video holds the span: a refresh begun after it is not shown.
    if (video_.isOpen() && static_cast<double>(refresh.start) < options_.seconds * kTicksPerSecond &&
        !video_.addRefresh(refresh)) {
        fail(video_.error());
        return;
    }
    const std::uint64_t bus = busAccesses_ ? busAccesses_() : 0;
    char line[256];
    // The text is at most 254 characters, so the line feed replaces its terminator inside the
    // buffer. The write below takes an explicit length and needs no terminator.
    formatSummaryLine(line, sizeof line - 1, refresh, bus - lastBus_, png);  // room for the line feed
    const std::size_t length = std::strlen(line);
    line[length] = '\n';
    if (!summary_.write(std::string_view(line, length + 1))) {
        fail(summary_.error());
    }
    lastBus_ = bus;
}

bool Recorder::onFrame(console::Tick now, PadState& pads, bool& reset) {
    reset = script_.advanceTo(now / console::kTicksPerMicro, pads);
    lastFrame_ = now;
    // Once set it stays set, and finish() reads it to tell a full recording from one that ended
    // early. A span of 5 s is over at 15,000,000,000 ticks.
    spanOver_ = spanOver_ || static_cast<double>(now) >= options_.seconds * kTicksPerSecond;
    return spanOver_;
}

void Recorder::onSound(const std::int16_t* samples, std::size_t count) {
    if (failed()) {
        return;
    }
    if (audio_.isOpen()) {
        // The inner min keeps the unsigned subtraction from wrapping. With a span of 220500
        // samples and 220000 written, a block of 800 is cut to 500; once the span is full, the
        // room is 0.
        const std::uint64_t room = spanSamples_ - std::min(spanSamples_, audio_.samples());
        if (!audio_.write(samples, static_cast<std::size_t>(std::min<std::uint64_t>(count, room)))) {
            fail(audio_.error());
            return;
        }
    }
    if (video_.isOpen()) {
        // The video has a count of its own, as it may be recorded without a sound file.
        const auto n = static_cast<std::size_t>(
            std::min<std::uint64_t>(count, spanSamples_ - std::min(spanSamples_, videoSamples_)));
        videoSamples_ += n;
        if (!video_.addSound(samples, n)) {
            fail(video_.error());
        }
    }
}

Recorder::Closing Recorder::finish(console::Tick now) {
    // Capped at the span, since the last frame tick usually falls a little past it: 5.01 s of a 5
    // s span counts as 5.
    const double recorded = std::min(options_.seconds, static_cast<double>(now) / kTicksPerSecond);
    if (!summary_.close()) {
        fail(summary_.error());
    }
    // A recording that stopped leaves no half-made sound or video; a file that fails on
    // closing removes itself.
    if (!failed() && audio_.isOpen() && !audio_.close()) {
        fail(audio_.error());
    }
    // The video ends where the recording does, its last picture held until then.
    const auto end = static_cast<console::Tick>(std::llround(recorded * kTicksPerSecond));
    if (!failed() && video_.isOpen() && !video_.close(end)) {
        fail(video_.error());
    }
    // Reached with files still open when the failure came earlier, in a callback or in closing the
    // summary, because the closes above are then skipped.
    if (failed()) {
        if (audio_.isOpen()) {
            audio_.discard();
        }
        video_.discard();
    }
    Closing c;
    char what[256];
    std::snprintf(what, sizeof what, "%" PRIu64 " refreshes, %" PRIu64 " snapshots in %s", refreshes_, snapshots_,
                  options_.outDir.c_str());
    char line[1024];
    // The order matters: a write failure outranks a stall, and a stall is reported even when the
    // span was over. The stall's line gives the time of the last frame tick, not the time of
    // stopping.
    if (failed()) {
        c.status = kWriteFailed;
        c.error = true;
        std::snprintf(line, sizeof line, "%s; recording stopped after %.3f s of console time (%s)", error_.c_str(),
                      recorded, what);
    } else if (stalled_) {
        c.status = kEndedEarly;
        std::snprintf(line, sizeof line,
                      "the program made no frame after %.3f s of console time and was stopped (%.3f s asked): %s",
                      static_cast<double>(lastFrame_) / kTicksPerSecond, options_.seconds, what);
    } else if (!spanOver_) {
        c.status = kEndedEarly;
        std::snprintf(line, sizeof line, "the program ended after %.3f s of console time (%.3f s asked): %s",
                      recorded, options_.seconds, what);
    } else {
        std::snprintf(line, sizeof line, "recorded %.3f s of console time: %s", options_.seconds, what);
    }
    c.line = line;
    return c;
}

}  // namespace quastron::play

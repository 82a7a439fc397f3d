#include "play/Recorder.h"

#include <cinttypes>
#include <filesystem>
#include <system_error>

#include "console/TubeImage.h"
#include "play/Session.h"

namespace quastron::play {

namespace {

constexpr console::Tick kTicksPerMs = 3000000;  // 1/3 ns ticks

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
    std::size_t dots = 0;
    for (const console::Segment& s : r.segments) {
        dots += s.isDot();
    }
    char line[256];
    std::snprintf(line, sizeof line, "%" PRIu64 "\t%.3f\t%zu\t%zu\t%" PRIu64 "\t%" PRIu64 "\t%.0f\t%s", r.number,
                  static_cast<double>(r.start) / kTicksPerMs, r.segments.size() - dots, dots, busAccesses,
                  console::cyclesOf(r.end - r.start), busyCycles(r), png.empty() ? "-" : png.c_str());
    return line;
}

Recorder::Recorder(const Options& options, std::vector<InputEvent> script, std::function<std::uint64_t()> busAccesses)
    : options_(options), script_(std::move(script)), busAccesses_(std::move(busAccesses)) {}

Recorder::~Recorder() {
    if (summary_ != nullptr) {
        std::fclose(summary_);
    }
}

bool Recorder::open(std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(options_.outDir, ec);
    if (ec) {
        error = "cannot create " + options_.outDir + ": " + ec.message();
        return false;
    }
    const std::string path = (std::filesystem::path(options_.outDir) / "summary.txt").string();
    summary_ = std::fopen(path.c_str(), "w");
    if (summary_ == nullptr) {
        error = "cannot write " + path;
        return false;
    }
    std::fprintf(summary_, "%s\n", summaryHeader().c_str());
    lastBus_ = busAccesses_ ? busAccesses_() : 0;
    return true;
}

void Recorder::onRefresh(const console::Refresh& refresh) {
    ++refreshes_;
    std::string png;
    if (options_.every > 0 && refresh.number % static_cast<std::uint64_t>(options_.every) == 0) {
        png = fileOf(refresh.number);
        const std::string path = (std::filesystem::path(options_.outDir) / png).string();
        if (console::writeSnapshot(refresh, path, {options_.pngWidth, options_.framing})) {
            ++snapshots_;
        } else {
            if (!failedSnapshot_) {
                std::fprintf(stderr, "quastron-play: cannot write %s\n", path.c_str());
            }
            failedSnapshot_ = true;
            png.clear();
        }
    }
    const std::uint64_t bus = busAccesses_ ? busAccesses_() : 0;
    if (summary_ != nullptr) {
        std::fprintf(summary_, "%s\n", summaryLine(refresh, bus - lastBus_, png).c_str());
    }
    lastBus_ = bus;
}

bool Recorder::onFrame(console::Tick now, PadState& pads, bool& reset) {
    reset = script_.advanceTo(now / console::kTicksPerMicro, pads);
    return static_cast<double>(now) >= options_.seconds * 1e3 * kTicksPerMs;
}

std::string Recorder::finish() {
    if (summary_ != nullptr) {
        std::fclose(summary_);
        summary_ = nullptr;
    }
    char line[256];
    std::snprintf(line, sizeof line, "recorded %.3f s of console time: %" PRIu64 " refreshes, %" PRIu64
                  " snapshots in %s", options_.seconds, refreshes_, snapshots_, options_.outDir.c_str());
    return line;
}

}  // namespace quastron::play

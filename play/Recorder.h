// The headless recorder: runs the program for a span of console time with an input script,
// writing PNG snapshots (every Nth refresh) and a summary line per refresh.
//
// Everything here runs on the program's thread: refreshes as the tube ends them, frame
// ticks between two frames of the program (outside any console call).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/Time.h"
#include "console/Tube.h"
#include "play/InputScript.h"
#include "play/Options.h"

namespace quastron::play {

class Recorder {
public:
    // `busAccesses` counts the VIA bus accesses so far (for the per-refresh figure).
    Recorder(const Options& options, std::vector<InputEvent> script, std::function<std::uint64_t()> busAccesses);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates the directory and the summary file; false with `error` when it cannot.
    bool open(std::string& error);
    void onRefresh(const console::Refresh& refresh);
    // At console time `now`: applies the script to `pads`; `reset` when the script presses
    // the reset button. True once the span is over.
    bool onFrame(console::Tick now, PadState& pads, bool& reset);
    // Closes the summary; the line to print about the run.
    std::string finish();

    std::uint64_t refreshes() const { return refreshes_; }
    std::uint64_t snapshots() const { return snapshots_; }

private:
    Options options_;
    InputPlayer script_;
    std::function<std::uint64_t()> busAccesses_;
    std::FILE* summary_ = nullptr;
    std::uint64_t refreshes_ = 0;
    std::uint64_t snapshots_ = 0;
    std::uint64_t lastBus_ = 0;
    bool failedSnapshot_ = false;
};

// The summary's column header and one line, as written to summary.txt.
std::string summaryHeader();
std::string summaryLine(const console::Refresh& refresh, std::uint64_t busAccesses, const std::string& png);

}  // namespace quastron::play

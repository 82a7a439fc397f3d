// The headless recorder: runs the program for a span of console time with an input script,
// writing PNG snapshots (every Nth refresh), a summary line per refresh and, when asked,
// the console's sound as a WAV file and a video of the run with its sound.
//
// Everything here runs on the program's thread: refreshes as the tube ends them, frame
// ticks and sound between two frames of the program (outside any console call).
//
// The recorder tells the truth about what it wrote: the first write that fails stops the
// recording (the launcher ends the run at the next frame tick), the file it failed on is
// removed, and the closing line and status say so. A program that ends before the span
// is over (a reset, the controller's four-button gesture) is reported with the console
// time actually recorded.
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
#include "play/OutputFile.h"
#include "play/VideoFile.h"
#include "play/WavFile.h"

namespace quastron::play {

class Recorder {
public:
    // Exit statuses of a recording, besides 0 (the whole span recorded).
    static constexpr int kWriteFailed = 1;  // a file could not be written: the recording stopped
    static constexpr int kEndedEarly = 3;   // the program ended before the span was over

    // What the launcher prints and returns at the end.
    struct Closing {
        int status = 0;
        std::string line;
        bool error = false;  // the line is an error message (standard error)
    };

    // `busAccesses` counts the VIA bus accesses so far (for the per-refresh figure);
    // `sampleRate` is the sound output's, for the WAV file.
    Recorder(const Options& options, std::vector<InputEvent> script, std::function<std::uint64_t()> busAccesses,
             std::uint32_t sampleRate = 44100);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates the directory, the summary file, the WAV file and the video; false with
    // `error` when one of them cannot be made.
    bool open(std::string& error);
    void onRefresh(const console::Refresh& refresh);
    // At console time `now`: applies the script to `pads`; `reset` when the script presses
    // the reset button. True once the span is over.
    bool onFrame(console::Tick now, PadState& pads, bool& reset);
    // Whether the recording keeps the console's sound (onSound wants every sample).
    bool keepsSound() const { return !options_.audio.empty() || !options_.video.empty(); }
    // The sound rendered since the last call, in order; nothing beyond the span is kept.
    void onSound(const std::int16_t* samples, std::size_t count);
    // The program made no frame for a second of console time past the span: it is stopped.
    void stalled() { stalled_ = true; }
    // True once a write has failed: the run should end.
    bool failed() const { return !error_.empty(); }
    // Closes every file at console time `now` and says how the recording went.
    Closing finish(console::Tick now);

    std::uint64_t refreshes() const { return refreshes_; }
    std::uint64_t snapshots() const { return snapshots_; }

private:
    void fail(const std::string& error);

    Options options_;
    InputPlayer script_;
    std::function<std::uint64_t()> busAccesses_;
    std::uint32_t sampleRate_;
    OutputFile summary_;
    WavFile audio_;
    VideoFile video_;
    std::uint64_t videoSamples_ = 0;
    std::uint64_t spanSamples_ = 0;
    std::uint64_t refreshes_ = 0;
    std::uint64_t snapshots_ = 0;
    std::uint64_t lastBus_ = 0;
    bool spanOver_ = false;
    bool stalled_ = false;
    console::Tick lastFrame_ = 0;
    std::string error_;
};

// The summary's column header and one line, as written to summary.txt.
std::string summaryHeader();
std::string summaryLine(const console::Refresh& refresh, std::uint64_t busAccesses, const std::string& png);
// The same line into `out` (cut to `size`), without allocating; `png` may be empty.
void formatSummaryLine(char* out, std::size_t size, const console::Refresh& refresh, std::uint64_t busAccesses,
                       const char* png);

}  // namespace quastron::play

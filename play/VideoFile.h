// The recording as a video file: the tube's refreshes as frames at the program's refresh
// rate, in the chosen framing, with the console's sound.
//
// The container comes from the file's name (.mp4, .mkv, ...); the picture is H.264 and
// the sound AAC where the container takes them, the container's own choice otherwise.
// Frames are placed by console time: a refresh shows from the slot its start falls in
// (of two in one slot, the later), a slot with none keeps the picture before it, and the
// sound starts at console time 0, so picture and sound stay together however the program
// paces its refreshes. The rate is the one that eight whole refreshes (of a millisecond or
// more) in a row keep, rounded to whole frames a second: a program that sets its own rate
// after its first refreshes is recorded at its own. Until then the refreshes wait; a run
// that never settles is written at its last whole refresh's rate, or the console's usual
// 50 Hz.
//
// Errors are kept as the recorder's other files keep them: the first one as "cannot
// write FILE: reason", nothing written after it, and the file removed when it fails.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/Tube.h"
#include "console/TubeImage.h"

namespace quastron::play {

class VideoFile {
public:
    struct Settings {
        int width = 600;  // pixels; the height follows the framing's shape (both made even)
        console::Framing framing = console::Framing::Drawn;
        std::uint32_t sampleRate = 44100;  // the console's sound, 16-bit mono
    };

    VideoFile();
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // Whether this build can write videos at all.
    static bool available();

    // Creates `path`; false with error() when the name gives no known format or the file
    // cannot be made.
    bool open(const std::string& path, const Settings& settings);
    // One refresh of the tube, in the order the tube ends them.
    bool addRefresh(const console::Refresh& refresh);
    // The sound that follows what was given before.
    bool addSound(const std::int16_t* samples, std::size_t count);
    // Ends the picture at console time `end`, finishes the file and closes it; false with
    // error() when any of it fails, and then the file is removed.
    bool close(console::Tick end);
    // Closes and removes the file.
    void discard();

    bool isOpen() const;
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // The frames a second, once known (0 before).
    int frameRate() const;

private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder_;
    std::string error_;
};

}  // namespace quastron::play

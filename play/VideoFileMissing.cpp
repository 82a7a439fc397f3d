// A build without FFmpeg's libraries: --video is refused with the reason when the
// recording starts, before anything is written.
#include "play/VideoFile.h"

namespace quastron::play {

struct VideoFile::Encoder {};

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

bool VideoFile::available() { return false; }

bool VideoFile::open(const std::string& path, const Settings&) {
    error_ = "cannot write " + path + ": this build has no video (made without FFmpeg's libraries)";
    return false;
}

bool VideoFile::addRefresh(const console::Refresh&) { return false; }
bool VideoFile::addSound(const std::int16_t*, std::size_t) { return false; }
bool VideoFile::close(console::Tick) { return !failed(); }
void VideoFile::discard() {}
bool VideoFile::isOpen() const { return false; }
int VideoFile::frameRate() const { return 0; }

}  // namespace quastron::play

// The console's sound as a WAV file: 16-bit signed mono PCM at the sound output's rate.
//
// The header's sizes are written when the file is closed; a file that cannot seek (a
// pipe) keeps the "unknown length" sizes that players accept for a stream. Errors are
// those of OutputFile: the first one is kept with the file's name and the reason.
#pragma once

#include <cstdint>
#include <string>

#include "play/OutputFile.h"

namespace quastron::play {

class WavFile {
public:
    // A WAV file's sizes are 32-bit: 4 GiB of samples at most (13.5 hours at 44.1 kHz).
    static constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

    // Creates `path` and writes the header; false with error().
    bool open(const std::string& path, std::uint32_t sampleRate);
    // Appends samples; false (and nothing more written) once a write has failed.
    bool write(const std::int16_t* samples, std::size_t count);
    // Completes the header and closes; false with error() when that fails (the file is
    // then removed).
    bool close();
    void discard() { file_.discard(); }

    bool isOpen() const { return file_.isOpen(); }
    std::uint64_t samples() const { return dataBytes_ / 2; }
    const std::string& error() const { return file_.error(); }

private:
    bool writeHeader(std::uint32_t dataBytes);

    OutputFile file_;
    std::uint32_t rate_ = 0;
    std::uint64_t dataBytes_ = 0;
};

}  // namespace quastron::play

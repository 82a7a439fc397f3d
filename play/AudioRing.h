// Sound samples from the program's thread (rendered in console time) to the host's audio
// callback. When the consumer falls behind, the oldest samples are dropped; when it runs
// dry, it gets silence: audio never holds up the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace quastron::play {

class AudioRing {
public:
    AudioRing(int sampleRate, std::size_t capacity) : rate_(sampleRate), buffer_(capacity) {}

    int sampleRate() const { return rate_; }
    void push(const std::int16_t* samples, std::size_t count);
    // Fills `out` with `count` samples, silence where none are left; returns how many were real.
    std::size_t pull(std::int16_t* out, std::size_t count);
    std::size_t available() const;

private:
    int rate_;
    mutable std::mutex mutex_;
    std::vector<std::int16_t> buffer_;
    std::size_t head_ = 0;  // next to read
    std::size_t size_ = 0;
};

}  // namespace quastron::play

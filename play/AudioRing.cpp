/*
 * Passes samples through a fixed circular buffer under one mutex: size_ samples starting at head_,
 * wrapping at the end, oldest first.
 */
#include "play/AudioRing.h"

#include <algorithm>

namespace quastron::play {

void AudioRing::push(const std::int16_t* samples, std::size_t count) {
    std::lock_guard lock(mutex_);
    const std::size_t cap = buffer_.size();
    // Without this, the % cap below would divide by zero.
    if (cap == 0) {
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (size_ == cap) {
            head_ = (head_ + 1) % cap;  // drop the oldest
            --size_;
        }
        // With cap 4, head_ 3 and size_ 2, this writes slot 1.
        buffer_[(head_ + size_) % cap] = samples[i];
        ++size_;
    }
}

std::size_t AudioRing::pull(std::int16_t* out, std::size_t count) {
    std::lock_guard lock(mutex_);
    // An empty ring gives 0, so the output becomes all silence.
    const std::size_t real = std::min(count, size_);
    for (std::size_t i = 0; i < real; ++i) {
        out[i] = buffer_[head_];
        head_ = (head_ + 1) % buffer_.size();
    }
    size_ -= real;
    std::fill(out + real, out + count, std::int16_t{0});
    return real;
}

std::size_t AudioRing::available() const {
    std::lock_guard lock(mutex_);
    return size_;
}

}  // namespace quastron::play

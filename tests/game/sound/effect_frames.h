// An effect's frames as the interface library's effect player reads them from its bytes:
// what the test expects each voice's registers to hold, refresh by refresh.
#pragma once

#include <cstdint>
#include <vector>

namespace gamesound {

// One frame of an effect as the interface library's player reads it.
struct EffectFrame {
    int level;
    int tone;   // period, or -1: tone off
    int noise;  // period, or -1: noise off
};
inline std::vector<EffectFrame> decode(const std::uint8_t* p) {
    std::vector<EffectFrame> frames;
    int tone = 0, noise = 0;
    for (;;) {
        const std::uint8_t f = *p++;
        if (f == 0xD0 && *p == 0x20) return frames;
        if (f & 0x20) {
            tone = p[0] | (p[1] << 8);
            p += 2;
        }
        if (f & 0x40) noise = *p++;
        frames.push_back({f & 0x0F, (f & 0x10) ? -1 : tone, (f & 0x80) ? -1 : noise});
    }
}

}  // namespace gamesound

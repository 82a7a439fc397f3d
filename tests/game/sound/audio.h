// Measures of a stretch of the console's sound, as an ear would judge it: how loud it is
// (the mean removed: the chip's output is one-sided), where its energy lies in frequency
// (a Hann-windowed Goertzel filter bank every 25 Hz), its strongest pitch, and whether it is
// a tone (one narrow peak holds much of the energy) or noise (spread out).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace gamesound {

inline constexpr double kRate = 44100.0;  // the emulated console's sound output

struct Spectrum {
    static constexpr double kStep = 25.0, kLow = 25.0, kHigh = 12000.0;
    std::vector<double> power;  // at kLow + i * kStep

    explicit Spectrum(std::span<const std::int16_t> x) {
        const std::size_t n = x.size();
        double mean = 0;
        for (auto v : x) mean += v;
        mean /= n > 0 ? static_cast<double>(n) : 1.0;
        std::vector<double> w(n);
        for (std::size_t i = 0; i < n; ++i)
            w[i] = (x[i] - mean) * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
        for (double f = kLow; f <= kHigh; f += kStep) {
            const double c = 2 * std::cos(2 * std::numbers::pi * f / kRate);
            double s1 = 0, s2 = 0;
            for (double v : w) {
                const double s0 = v + c * s1 - s2;
                s2 = s1;
                s1 = s0;
            }
            power.push_back(s1 * s1 + s2 * s2 - c * s1 * s2);
        }
    }
    double frequency(std::size_t i) const { return kLow + static_cast<double>(i) * kStep; }
    double total() const {
        double t = 0;
        for (double p : power) t += p;
        return t;
    }
    // Share of the energy between lo and hi Hz.
    double share(double lo, double hi) const {
        double in = 0;
        for (std::size_t i = 0; i < power.size(); ++i)
            if (frequency(i) >= lo && frequency(i) <= hi) in += power[i];
        const double t = total();
        return t > 0 ? in / t : 0.0;
    }
    double peak() const {
        return frequency(static_cast<std::size_t>(std::max_element(power.begin(), power.end()) - power.begin()));
    }
    // Share of the energy within 75 Hz of the strongest pitch: near 1/2 or more for a square
    // tone (its fundamental), a few hundredths for noise.
    double peakShare() const { return share(peak() - 75.0, peak() + 75.0); }
};

// Loudness of the sound's changes, 0 to 32767.
inline double acRms(std::span<const std::int16_t> x) {
    if (x.empty()) return 0.0;
    double mean = 0;
    for (auto v : x) mean += v;
    mean /= static_cast<double>(x.size());
    double sum = 0;
    for (auto v : x) sum += (v - mean) * (v - mean);
    return std::sqrt(sum / static_cast<double>(x.size()));
}

// The samples from second `from` for `seconds`, clipped to what there is.
inline std::span<const std::int16_t> stretch(const std::vector<std::int16_t>& audio, double from, double seconds) {
    const auto a = static_cast<std::size_t>(std::clamp(from * kRate, 0.0, static_cast<double>(audio.size())));
    const auto b = static_cast<std::size_t>(std::clamp((from + seconds) * kRate, 0.0, static_cast<double>(audio.size())));
    return std::span<const std::int16_t>(audio).subspan(a, b - a);
}

}  // namespace gamesound

/*
 * Writes 16-bit mono samples as a WAV file whose header goes out twice. open puts down a header
 * with placeholder sizes, write appends the samples and counts their bytes in dataBytes_, and
 * close goes back to the start and writes the header again with that count. The header's length is
 * fixed, so the second one covers the first exactly and the samples stay where they are.
 */
#include "play/WavFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace quastron::play {

namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
constexpr std::uint32_t kHeaderBytes = 44;
constexpr std::uint32_t kUnknownLength = 0xFFFFFFFFu;

// Shifts put the low byte first on any host; `at` is a reference and ends past what was written.
void put16(std::uint8_t*& at, std::uint16_t v) {
    *at++ = static_cast<std::uint8_t>(v);
    *at++ = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t*& at, std::uint32_t v) {
    put16(at, static_cast<std::uint16_t>(v));
    put16(at, static_cast<std::uint16_t>(v >> 16));
}

void putTag(std::uint8_t*& at, const char (&tag)[5]) {
    std::memcpy(at, tag, 4);
    at += 4;
}

}  // namespace

bool WavFile::open(const std::string& path, std::uint32_t sampleRate) {
    rate_ = sampleRate;
    dataBytes_ = 0;
    // Until the sizes are known, a stream's "unknown length".
    if (!file_.open(path) || !writeHeader(kUnknownLength)) {
        file_.discard();
        return false;
    }
    return true;
}

bool WavFile::writeHeader(std::uint32_t dataBytes) {
    std::array<std::uint8_t, kHeaderBytes> header{};
    std::uint8_t* at = header.data();
    putTag(at, "RIFF");
    // The RIFF size leaves out the tag and the size field itself: 1000 bytes of samples give 1000
    // + 44 - 8 = 1036. The unknown length is passed as it is, since adding 36 would wrap it round
    // to 35.
    put32(at, dataBytes == kUnknownLength ? kUnknownLength : dataBytes + kHeaderBytes - 8);
    putTag(at, "WAVE");
    putTag(at, "fmt ");
    put32(at, 16);
    put16(at, kPcm);
    put16(at, kChannels);
    put32(at, rate_);
    put32(at, rate_ * kBlockAlign);
    put16(at, kBlockAlign);
    put16(at, kBitsPerSample);
    putTag(at, "data");
    put32(at, dataBytes);
    return file_.write(header.data(), header.size());
}

bool WavFile::write(const std::int16_t* samples, std::size_t count) {
    // Checked before the first byte goes out, so a block that passes the limit is refused whole.
    if (dataBytes_ + std::uint64_t{count} * kBlockAlign > kMaxDataBytes) {
        return file_.refuse(EFBIG);
    }
    // Little-endian on disk, whatever the host, through a buffer on the stack: no
    // allocation while the console runs.
    std::array<std::uint8_t, 2048> bytes{};
    while (count > 0) {
        const std::size_t n = std::min(count, bytes.size() / kBlockAlign);
        for (std::size_t i = 0; i < n; ++i) {
            const auto v = static_cast<std::uint16_t>(samples[i]);
            bytes[2 * i] = static_cast<std::uint8_t>(v);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        if (!file_.write(bytes.data(), n * kBlockAlign)) {
            return false;
        }
        // Counted only once written: the final header's sizes come from here.
        dataBytes_ += n * kBlockAlign;
        samples += n;
        count -= n;
    }
    return true;
}

bool WavFile::close() {
    if (file_.isOpen() && !file_.failed() && file_.rewind()) {
        writeHeader(static_cast<std::uint32_t>(dataBytes_));
    }
    return file_.close();
}

}  // namespace quastron::play

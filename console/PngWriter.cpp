/*
 * Builds a PNG in memory and returns a copy of it or writes it to a file. Encoder::encode() lays
 * down the signature, the header chunk, one data chunk and the end chunk, while deflateRows()
 * compresses straight into the same buffer. Both public functions use the calling thread's one
 * Encoder, so file() holds a picture only until the next encode on that thread.
 */
#include "PngWriter.h"

#include <sys/stat.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>

namespace quastron::console {
namespace {

// zlib's level 6: about as small as level 9 for these pictures, at a third of its time.
constexpr int kLevel = 6;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Closes the chunk whose length field starts at `at`: its length, then the CRC over the
// type and the data.
void endChunk(std::vector<std::uint8_t>& out, std::size_t at) {
    // The 8 takes off the length field and the type: an IHDR chunk spans 21 bytes here, giving 13.
    // The CRC then starts past the length field and covers 17.
    const auto length = static_cast<std::uint32_t>(out.size() - at - 8);
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    const uLong crc = ::crc32(::crc32(0L, Z_NULL, 0), out.data() + at + 4, static_cast<uInt>(length + 4));
    put32(out, static_cast<std::uint32_t>(crc));
}

// Returns an offset because the vector may move as the chunk grows; the zero length holds the
// place until endChunk().
std::size_t beginChunk(std::vector<std::uint8_t>& out, const char (&type)[5]) {
    const std::size_t at = out.size();
    put32(out, 0);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(type[i]));
    return at;
}

// The encoder's state kept between pictures: zlib's stream (its window and tables are
// allocated once) and the file's bytes.
class Encoder {
public:
    Encoder() { ready_ = deflateInit(&z_, kLevel) == Z_OK; }
    ~Encoder() {
        if (ready_) deflateEnd(&z_);
    }
    // A copy would share zlib's internal state and end it twice.
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // The file's bytes in file(); false when the sizes do not match or zlib fails.
    bool encode(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, PngColour colour);
    const std::vector<std::uint8_t>& file() const { return file_; }

private:
    bool deflateRows(std::span<const std::uint8_t> pixels, std::size_t rowBytes, std::uint32_t height);

    z_stream z_{};
    bool ready_ = false;
    std::vector<std::uint8_t> file_;
};

bool Encoder::deflateRows(std::span<const std::uint8_t> pixels, std::size_t rowBytes, std::uint32_t height) {
    // The reset also clears away a stream that an earlier failure left unfinished.
    if (!ready_ || deflateReset(&z_) != Z_OK) return false;
    // Each row gains one filter byte: 640 x 480 in Rgb gives 1921 * 480 = 922080.
    const uLong rawBytes = static_cast<uLong>((rowBytes + 1) * height);
    const std::size_t at = file_.size();
    file_.resize(at + deflateBound(&z_, rawBytes));
    // Taken after the resize; file_ must not grow again before Z_FINISH, or zlib would write
    // through a stale pointer.
    z_.next_out = file_.data() + at;
    z_.avail_out = static_cast<uInt>(file_.size() - at);
    static const Bytef kFilterNone = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Each row starts with its filter type; None keeps the pixels as they are.
        z_.next_in = const_cast<Bytef*>(&kFilterNone);
        z_.avail_in = 1;
        if (deflate(&z_, Z_NO_FLUSH) != Z_OK) return false;
        z_.next_in = const_cast<Bytef*>(pixels.data() + y * rowBytes);
        z_.avail_in = static_cast<uInt>(rowBytes);
        if (deflate(&z_, Z_NO_FLUSH) != Z_OK) return false;
    }
    if (deflate(&z_, Z_FINISH) != Z_STREAM_END) return false;
    // avail_out is the unused tail of the worst-case space; cutting it off lets endChunk() work
    // out the true length from the size.
    file_.resize(file_.size() - z_.avail_out);
    return true;
}

bool Encoder::encode(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t height,
                     PngColour colour) {
    const std::size_t channels = colour == PngColour::Rgb ? 3 : 1;
    const std::size_t rowBytes = std::size_t{width} * channels;
    if (width == 0 || height == 0 || pixels.size() != rowBytes * height) return false;

    static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file_.assign(kSignature.begin(), kSignature.end());
    std::size_t chunk = beginChunk(file_, "IHDR");
    put32(file_, width);
    put32(file_, height);
    file_.push_back(8);                                  // bits per channel
    file_.push_back(static_cast<std::uint8_t>(colour));  // colour type
    file_.push_back(0);                                  // deflate
    file_.push_back(0);                                  // adaptive filtering
    file_.push_back(0);                                  // not interlaced
    endChunk(file_, chunk);

    chunk = beginChunk(file_, "IDAT");
    if (!deflateRows(pixels, rowBytes, height)) return false;
    endChunk(file_, chunk);
    endChunk(file_, beginChunk(file_, "IEND"));
    return true;
}

Encoder& encoder() {
    thread_local Encoder e;
    return e;
}

}  // namespace

std::vector<std::uint8_t> encodePng(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                    std::uint32_t height, PngColour colour) {
    Encoder& e = encoder();
    if (!e.encode(pixels, width, height, colour)) return {};
    return e.file();
}

bool writePngFile(const std::string& path, std::span<const std::uint8_t> pixels, std::uint32_t width,
                  std::uint32_t height, PngColour colour) {
    Encoder& e = encoder();
    if (!e.encode(pixels, width, height, colour)) {
        // Encoding comes before fopen(), so a rejected picture leaves an existing file untouched.
        // A size mismatch sets no errno of its own, hence EINVAL.
        errno = EINVAL;
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    struct stat st {};
    // A failed fstat() counts as not regular, so the path is then left in place after a write
    // error.
    const bool regular = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    bool written = std::fwrite(e.file().data(), 1, e.file().size(), f) == e.file().size();
    // fflush() stands first so that it runs even after a short write. errno is saved next because
    // fclose() and remove() may change it.
    written = std::fflush(f) == 0 && written;
    int error = errno;
    // The stream is closed in either case, but a close error counts only when nothing failed
    // earlier.
    if (std::fclose(f) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        if (regular) std::remove(path.c_str());
        errno = error;
    }
    return written;
}

}  // namespace quastron::console

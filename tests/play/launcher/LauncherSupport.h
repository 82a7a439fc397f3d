// What the launcher's tests share: files, the shell, grey pictures, and a virtual X server.
#pragma once

#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace launcher_test {

namespace fs = std::filesystem;

inline const std::string kLauncher = QUASTRON_PLAY_BINARY;

inline fs::path outputDir(const std::string& name) { return quastron::test::freshOutputDir("launcher-" + name); }

using quastron::test::readFile;

// Empty lines are kept, but a final newline adds none: "a\n\nb\n" gives "a", "" and "b".
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

// Gives the shell's exit status, or -1 if the shell did not exit normally. A command killed by a
// signal inside the shell usually shows as 128 plus the signal's number.
inline int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool haveTool(const char* tool) { return shell(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0; }

// One byte a pixel, row after row with no padding. at() does not check its arguments, so callers
// must keep x below width and y below height.
struct Grey {
    unsigned width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t at(unsigned x, unsigned y) const { return pixels[y * width + x]; }
};

inline bool readPng(const fs::path& path, Grey& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    // Set after the header is read, because that call fills in the file's own format; libpng then
    // converts to 8-bit grey. PNG_IMAGE_SIZE depends on the format, so the buffer is sized after
    // this line.
    image.format = PNG_FORMAT_GRAY;
    out.width = image.width;
    out.height = image.height;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

inline bool writePng(const fs::path& path, const Grey& g) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = g.width;
    image.height = g.height;
    image.format = PNG_FORMAT_GRAY;
    return png_image_write_to_file(&image, path.c_str(), 0, g.pixels.data(), 0, nullptr) != 0;
}

// The brightest pixel within `r` of (x, y).
inline std::uint8_t brightestNear(const Grey& g, unsigned x, unsigned y, unsigned r) {
    std::uint8_t best = 0;
    // The area is a square cut off at the picture's edges. The test before subtracting keeps the
    // unsigned value from wrapping: y = 2 with r = 5 starts at 0. The picture must have at least
    // one pixel.
    for (unsigned yy = y > r ? y - r : 0; yy <= std::min(g.height - 1, y + r); ++yy) {
        for (unsigned xx = x > r ? x - r : 0; xx <= std::min(g.width - 1, x + r); ++xx) {
            best = std::max(best, g.at(xx, yy));
        }
    }
    return best;
}

// A virtual X server whose screen is a file (XWD format) we can read at any moment.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const fs::path& dir, const char* screen = "640x800x24") : dir_(dir) {
        // Xvfb picks a free display itself and tells its number on the pipe: tests running
        // side by side cannot take the same one.
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-fbdir", dir_.c_str(),
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            // If Xvfb cannot be started, leave without running the exit handlers and buffered
            // output copied from the test process.
            _exit(127);
        }
        // With our copy of the write end closed, a server that dies early gives end of file at
        // once instead of a wait for the timeout.
        close(fds[1]);
        std::string number;
        struct pollfd in {fds[0], POLLIN, 0};
        // Reads up to the newline, one byte at a time, waiting at most 10 s for each. A timeout or
        // end of file ends the loop too; with no digits read, display_ becomes -1 and up() is
        // false.
        for (char c = 0; number.find('\n') == std::string::npos && poll(&in, 1, 10000) > 0 && read(fds[0], &c, 1) == 1;) {
            number += c;
        }
        close(fds[0]);
        display_ = number.empty() ? -1 : std::atoi(number.c_str());
    }
    ~VirtualDisplay() {
        // The guard matters: pid_ is -1 when the pipe or the fork failed, and kill(-1, ...) would
        // signal every process we are allowed to signal. Waiting afterwards leaves no zombie.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The constructor reports no failure itself, so callers check this before they use name() or
    // grab().
    bool up() const { return pid_ > 0 && display_ >= 0 && fs::exists(screenFile()); }
    std::string name() const {
        std::string n = ":";
        n += std::to_string(display_);
        return n;
    }
    fs::path screenFile() const { return dir_ / "Xvfb_screen0"; }

    // The screen as grey levels (the brightest channel of each pixel).
    bool grab(Grey& out) const {
        const std::string f = readFile(screenFile());
        // XWD header fields are 32-bit big-endian numbers whatever the host's order; field(i)
        // starts at byte 4 * i. The lambda reads nothing until it is called, after the size check
        // below.
        auto field = [&](int i) {
            const auto* p = reinterpret_cast<const unsigned char*>(f.data()) + 4 * i;
            return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
        };
        if (f.size() < 100) {
            return false;
        }
        const std::uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                            bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
        // The pixels follow the header and the colour map, which takes 12 bytes an entry: 256
        // entries put them 3072 bytes after the header.
        const std::size_t data = headerSize + colours * 12u;
        // The loop below steps four bytes a pixel, so other depths are refused, as is a file too
        // short for its stated rows.
        if (bitsPerPixel != 32 || f.size() < data + std::size_t{bytesPerLine} * height) {
            return false;
        }
        out.width = width;
        out.height = height;
        out.pixels.assign(std::size_t{width} * height, 0);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                // Rows are bytesPerLine apart, which may be more than width * 4.
                const auto* p = reinterpret_cast<const unsigned char*>(f.data()) + data + y * bytesPerLine + x * 4;
                // Either byte order: the three colour bytes are the low three (LSB first) or the high three.
                const unsigned char c[3] = {byteOrder == 0 ? p[0] : p[3], byteOrder == 0 ? p[1] : p[2],
                                            byteOrder == 0 ? p[2] : p[1]};
                // The maximum rather than an average, so a pure blue line counts as 255 and not as
                // a dark one.
                out.pixels[std::size_t{y} * width + x] = std::max({c[0], c[1], c[2]});
            }
        }
        return true;
    }

private:
    fs::path dir_;
    int display_ = -1;
    pid_t pid_ = -1;
};

}  // namespace launcher_test

// The recorder's file writers against real files: a WAV read back byte by byte, a pipe that
// cannot seek, and the ways a write fails (a full device, a file size limit reached, a
// directory that is not there), each named with the file and the reason.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "play/OutputFile.h"
#include "play/WavFile.h"
#include "TestFiles.h"

namespace quastron::play {
namespace {

namespace fs = std::filesystem;

using quastron::test::readFile;

fs::path outputDir(const std::string& name) { return quastron::test::freshOutputDir("recorder-files-" + name); }

std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

TEST(WavFile, HeaderAndSamplesAsPlayersReadThem) {
    const fs::path path = outputDir("wav") / "tone.wav";
    WavFile wav;
    ASSERT_TRUE(wav.open(path.string(), 44100)) << wav.error();
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 3000; ++i) {  // more than one pass of the writer's buffer
        samples.push_back(static_cast<std::int16_t>(i % 2 ? -32768 + i : 32767 - i));
    }
    ASSERT_TRUE(wav.write(samples.data(), 1000));
    ASSERT_TRUE(wav.write(samples.data() + 1000, 2000));
    ASSERT_TRUE(wav.close()) << wav.error();

    const std::string b = readFile(path);
    ASSERT_EQ(b.size(), 44u + 6000u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(b, 4), 36u + 6000u);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(le16(b, 20), 1u);  // PCM
    EXPECT_EQ(le16(b, 22), 1u);  // mono
    EXPECT_EQ(le32(b, 24), 44100u);
    EXPECT_EQ(le32(b, 28), 88200u);  // bytes a second
    EXPECT_EQ(le16(b, 32), 2u);
    EXPECT_EQ(le16(b, 34), 16u);
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(le32(b, 40), 6000u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(static_cast<std::int16_t>(le16(b, 44 + 2 * i)), samples[i]) << i;
    }
}

TEST(WavFile, APipeKeepsTheStreamsUnknownLength) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    WavFile wav;
    ASSERT_TRUE(wav.open("/proc/self/fd/" + std::to_string(fds[1]), 8000)) << wav.error();
    const std::int16_t samples[3] = {1, -2, 300};
    ASSERT_TRUE(wav.write(samples, 3));
    ASSERT_TRUE(wav.close()) << wav.error();
    close(fds[1]);
    std::string b(100, '\0');
    const ssize_t n = read(fds[0], b.data(), b.size());
    close(fds[0]);
    ASSERT_EQ(n, 50);
    EXPECT_EQ(le32(b, 4), 0xFFFFFFFFu);
    EXPECT_EQ(le32(b, 40), 0xFFFFFFFFu);
    EXPECT_EQ(le32(b, 24), 8000u);
    EXPECT_EQ(static_cast<std::int16_t>(le16(b, 48)), 300);
}

// A full device refuses the samples: the error names it and the reason, and the device
// itself is left in place (only a regular file is ever removed).
TEST(OutputFile, FailuresNameTheFileAndTheReason) {
    const fs::path dir = outputDir("errors");
    struct Case {
        std::string path;
        std::string says;
    };
    const Case cases[] = {
        {"/dev/full", "cannot write /dev/full: " + std::string(std::strerror(ENOSPC))},
        {(dir / "missing" / "out.wav").string(),
         "cannot create " + (dir / "missing" / "out.wav").string() + ": " + std::strerror(ENOENT)},
        {dir.string(), "cannot create " + dir.string() + ": " + std::strerror(EISDIR)},
    };
    for (const Case& c : cases) {
        WavFile wav;
        bool ok = wav.open(c.path, 44100);
        const std::vector<std::int16_t> second(44100, 1000);
        ok = ok && wav.write(second.data(), second.size());
        ok = ok && wav.close();
        EXPECT_FALSE(ok) << c.path;
        EXPECT_EQ(wav.error(), c.says);
    }
    struct stat st {};
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(fs::is_directory(dir));
}

// A disk that fills up mid-file, as the file size limit makes it: the write fails with
// the reason and the partial file is gone.
TEST(OutputFile, AFileThatFillsUpIsRemoved) {
    const fs::path path = outputDir("full") / "out.wav";
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const struct rlimit small = {64 * 1024, old.rlim_max};
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    WavFile wav;
    const bool opened = wav.open(path.string(), 44100);
    const std::vector<std::int16_t> second(44100, -7);
    const bool wrote = opened && wav.write(second.data(), second.size());
    const bool closed = opened && wav.close();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(opened) << wav.error();
    EXPECT_FALSE(wrote && closed);
    EXPECT_EQ(wav.error(), "cannot write " + path.string() + ": " + std::strerror(EFBIG));
    EXPECT_FALSE(fs::exists(path));

    // After a failure nothing more is written, and the first reason stays.
    EXPECT_FALSE(wav.write(second.data(), 1));
    EXPECT_EQ(wav.error(), "cannot write " + path.string() + ": " + std::strerror(EFBIG));
}

}  // namespace
}  // namespace quastron::play

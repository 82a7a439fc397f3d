// A file the recorder writes, with every write checked.
//
// The first failure is kept as "cannot write FILE: reason" (or "cannot create ..."), and
// nothing more is written after it. A failed or abandoned file is removed when it is a
// regular file; a device (/dev/full, /dev/null) or a pipe named as the output is left
// alone. Closing flushes and, for a regular file, syncs it, so a full disk or an I/O
// error is caught before the recording is called good.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace quastron::play {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates `path`, replacing what was there; false with error().
    bool open(const std::string& path);
    bool write(const void* bytes, std::size_t size);
    bool write(std::string_view text) { return write(text.data(), text.size()); }
    // Back to the start, to rewrite a header; false (without an error) when the file
    // cannot seek, as a pipe cannot.
    bool rewind();
    // Flushes, syncs and closes; false with error() when any of it fails, and then the
    // file is removed.
    bool close();
    // Closes and removes the file (when it is a regular file).
    void discard();
    // Records a failure found by the caller (errno `error`), as a failed write would.
    bool refuse(int error);

    bool isOpen() const { return file_ != nullptr; }
    bool seekable() const { return seekable_; }
    bool failed() const { return !error_.empty(); }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    bool fail(const char* what);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string error_;
    bool regular_ = false;
    bool seekable_ = false;
};

}  // namespace quastron::play

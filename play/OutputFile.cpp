/*
 * Writes one output through stdio and remembers the first error. open() sets the state the other
 * calls depend on; write() and rewind() do nothing once error_ is set, and close() turns any
 * earlier failure into removal of the file through discard().
 */
#include "play/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quastron::play {

OutputFile::~OutputFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool OutputFile::fail(const char* what) {
    if (error_.empty()) {
        error_ = std::string(what) + " " + path_ + ": " + std::strerror(errno);
    }
    // Always false, so that callers can chain it as "call succeeded || fail(...)".
    return false;
}

bool OutputFile::open(const std::string& path) {
    path_ = path;
    error_.clear();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        // With regular_ false, a later discard() does not remove a path that could not be opened.
        regular_ = seekable_ = false;
        return fail("cannot create");
    }
    struct stat st {};
    regular_ = ::fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode);
    seekable_ = regular_;
    return true;
}

bool OutputFile::write(const void* bytes, std::size_t size) {
    if (file_ == nullptr || failed()) {
        return false;
    }
    return std::fwrite(bytes, 1, size, file_) == size || fail("cannot write");
}

bool OutputFile::rewind() {
    if (file_ == nullptr || failed() || !seekable_) {
        return false;
    }
    return (std::fflush(file_) == 0 || fail("cannot write")) &&
           (std::fseek(file_, 0, SEEK_SET) == 0 || fail("cannot write"));
}

bool OutputFile::close() {
    if (file_ == nullptr) {
        return !failed();
    }
    bool ok = !failed();
    ok = ok && (std::fflush(file_) == 0 || fail("cannot write"));
    // A regular file is synced: an I/O error of the disk shows only here.
    ok = ok && (!regular_ || ::fsync(fileno(file_)) == 0 || fail("cannot write"));
    // Runs even after a failure, to release the handle; file_ is cleared next so that discard()
    // does not close it twice.
    const int closed = std::fclose(file_);
    file_ = nullptr;
    ok = ok && (closed == 0 || fail("cannot write"));
    if (!ok) {
        discard();
    }
    return ok;
}

bool OutputFile::refuse(int error) {
    errno = error;
    return fail("cannot write");
}

void OutputFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    // Still set after a good close(), so discard() then removes the finished file too.
    if (regular_) {
        std::remove(path_.c_str());
        regular_ = false;
    }
}

}  // namespace quastron::play

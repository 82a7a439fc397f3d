// The settings directory's files. A save writes a temporary file beside the one it replaces,
// syncs it and renames it over the old one, so a Pi switched off mid-save keeps either the
// old file or the new one and a program reading meanwhile sees one of them whole:
// - the temporary name is made afresh for every save (the process, a count and the clock),
//   created exclusively (a link planted under that name is never followed), and short, so
//   any file name the system takes can be saved;
// - the new file gets the old one's mode and owner;
// - a name that is a symbolic link is followed to the file it leads to, which is replaced
//   there: the link stays a link;
// - a file the user may not read and write is refused as opening it for writing would be;
// - where no new file can be made beside it (a directory the user may not write) or its
//   owner cannot be given to a new one, a writable file is rewritten in place and synced.
#include "SettingsFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace vectrex::services::files {
namespace {

constexpr const char* kSettingsDir = "settings";
// Links followed for one name at most, as the kernel allows in one path.
constexpr int kMaxLinks = 40;
// Fresh temporary names tried before giving up (each clash means another saver's file).
constexpr unsigned kNameAttempts = 100;

void closeKeepingErrno(int fd) {
    const int e = errno;
    close(fd);
    errno = e;
}

// The file a name leads to: its directory (owned here) and its name there.
struct Target {
    int dir = -1;
    char name[NAME_MAX + 1] = {};
    bool exists = false;
    struct stat st {};

    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() {
        if (dir >= 0) close(dir);
    }
};

// Follows `path` from `dir` through symbolic links to the file they lead to, which need not
// exist yet. False with errno set when a directory on the way cannot be opened.
bool resolve(int dir, const char* path, Target& t) {
    char current[PATH_MAX];
    if (std::strlen(path) >= sizeof current) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::strcpy(current, path);
    t.dir = openat(dir, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (t.dir < 0) return false;
    for (int links = 0; links <= kMaxLinks; ++links) {
        const char* base = current;
        if (char* slash = std::strrchr(current, '/')) {
            base = slash + 1;
            const bool fromRoot = slash == current;
            *slash = '\0';
            const int next = openat(t.dir, fromRoot ? "/" : current, O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (next < 0) return false;
            close(t.dir);
            t.dir = next;
        }
        const std::size_t length = std::strlen(base);
        if (length == 0) {
            errno = EISDIR;
            return false;
        }
        if (length > NAME_MAX) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::memcpy(t.name, base, length + 1);
        if (fstatat(t.dir, t.name, &t.st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return false;
            t.exists = false;
            return true;
        }
        if (!S_ISLNK(t.st.st_mode)) {
            t.exists = true;
            return true;
        }
        const ssize_t n = readlinkat(t.dir, t.name, current, sizeof current - 1);
        if (n < 0) return false;
        current[n] = '\0';
    }
    errno = ELOOP;
    return false;
}

using TemporaryName = char[32];

void makeTemporaryName(TemporaryName& out, unsigned attempt) {
    static unsigned count = 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto mix = static_cast<unsigned>(++count * 2654435761u) ^ static_cast<unsigned>(now.tv_nsec) ^ (attempt << 24);
    std::snprintf(out, sizeof out, ".save-%08x-%08x", static_cast<unsigned>(getpid()), mix);
}

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Syncs a directory so that a rename in it survives a power cut; best effort (a directory
// that cannot be opened for reading is still renamed in).
void syncDirectory(int dir) {
    const int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Gives the new file the old one's owner and mode (the owner first: a change of owner
// clears the set-id bits).
bool takeOver(int fd, const struct stat& old) {
    struct stat now {};
    if (fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && fchown(fd, old.st_uid, old.st_gid) != 0) return false;
    return fchmod(fd, old.st_mode & 07777) == 0;
}

enum class Replaced { Done, Failed, CannotReplace };

Replaced replace(const Target& t, const void* data, std::size_t size, int& written) {
    TemporaryName temporary;
    int fd = -1;
    // A new file takes the usual mode (0666 less the umask); a replacement starts private
    // and takes the old file's mode once it has its owner.
    const mode_t mode = t.exists ? 0600 : 0666;
    for (unsigned attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        makeTemporaryName(temporary, attempt);
        fd = openat(t.dir, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Replaced::CannotReplace;
    if (t.exists && !takeOver(fd, t.st)) {
        unlinkat(t.dir, temporary, 0);
        closeKeepingErrno(fd);
        return Replaced::CannotReplace;
    }
    bool ok = writeAll(fd, data, size);
    if (ok) written = 1;
    ok = ok && fsync(fd) == 0;
    int e = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && renameat(t.dir, temporary, t.dir, t.name) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        unlinkat(t.dir, temporary, 0);
        errno = e;
        written = 0;
        return Replaced::Failed;
    }
    syncDirectory(t.dir);
    return Replaced::Done;
}

SaveResult rewriteInPlace(const Target& t, const void* data, std::size_t size, int& written) {
    const int fd = openat(t.dir, t.name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return SaveResult::NotOpened;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return SaveResult::NotRegular;
    }
    bool ok = writeAll(fd, data, size);
    if (ok) written = 1;
    ok = ok && ftruncate(fd, static_cast<off_t>(size)) == 0 && fsync(fd) == 0;
    if (!ok) written = 0;
    closeKeepingErrno(fd);
    return ok ? SaveResult::Saved : SaveResult::NotWritten;
}

}  // namespace

int openSettingsDirectory() {
    const int dir = open(kSettingsDir, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    if (faccessat(dir, ".", X_OK, AT_EACCESS) != 0) {
        closeKeepingErrno(dir);
        return -1;
    }
    return dir;
}

OpenResult openForReading(int dir, const char* name, std::FILE*& f) {
    f = nullptr;
    // Not blocking: a FIFO would wait for a writer here.
    const int fd = openat(dir, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return OpenResult::Failed;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        closeKeepingErrno(fd);
        return OpenResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return OpenResult::NotRegular;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    f = fdopen(fd, "rb");
    if (f == nullptr) {
        closeKeepingErrno(fd);
        return OpenResult::Failed;
    }
    return OpenResult::Opened;
}

SaveResult save(int dir, const char* name, const void* data, std::size_t size, int& written) {
    written = 0;
    Target t;
    if (!resolve(dir, name, t)) return SaveResult::NotOpened;
    if (t.exists) {
        if (!S_ISREG(t.st.st_mode)) return SaveResult::NotRegular;
        if (faccessat(t.dir, t.name, R_OK | W_OK, AT_EACCESS) != 0) return SaveResult::NotOpened;
    }
    switch (replace(t, data, size, written)) {
        case Replaced::Done: return SaveResult::Saved;
        case Replaced::Failed: return SaveResult::NotWritten;
        case Replaced::CannotReplace: break;
    }
    if (!t.exists) return SaveResult::NotOpened;
    return rewriteInPlace(t, data, size, written);
}

}  // namespace vectrex::services::files

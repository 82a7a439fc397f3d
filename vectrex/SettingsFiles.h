// The files of the settings directory as the settings load and save use them: reached
// through a descriptor of the directory (the working directory never changes), read only
// when they are regular files, and saved so that a reader never sees a short or mixed file
// while the saved file keeps its mode, its owner and the links that lead to it.
#pragma once

#include <cstddef>
#include <cstdio>

namespace vectrex::services::files {

// The settings directory, or -1 with errno set as changing into it would have failed
// (missing, not a directory, or not searchable).
int openSettingsDirectory();

enum class OpenResult { Opened, Failed, NotRegular };

// Opens `name` in `dir` for reading. A FIFO, a device or a directory is not opened for
// good (NotRegular) and never blocks; Failed leaves errno set.
OpenResult openForReading(int dir, const char* name, std::FILE*& f);

enum class SaveResult {
    Saved,
    NotOpened,   // the file cannot be written, or no file can be made: errno says why
    NotWritten,  // writing failed part way (errno says why); the old file is whole
    NotRegular,  // the name leads to something that is not a regular file: left alone
};

// Writes `size` bytes as one record to the file `name` (relative to `dir`, through any
// symbolic links) leads to. `written` is the count of whole records that reached the file
// (0 or 1).
SaveResult save(int dir, const char* name, const void* data, std::size_t size, int& written);

}  // namespace vectrex::services::files

// What the tests of programs run through the launcher share: files read whole, shell words
// quoted, and the recorder's summary.txt read back one refresh a line.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace quastron::test {

// A word for sh, in single quotes.
inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// One line of the recorder's summary.txt.
struct RefreshLine {
    int number = 0;
    double startMs = 0;
    int lines = 0, dots = 0;
    std::string png;  // "-" when the refresh has no snapshot
};

inline std::vector<RefreshLine> summary(const std::filesystem::path& recording) {
    std::vector<RefreshLine> out;
    std::istringstream in(readFile(recording / "summary.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        RefreshLine r;
        long long bus = 0, via = 0, busy = 0;
        f >> r.number >> r.startMs >> r.lines >> r.dots >> bus >> via >> busy >> r.png;
        out.push_back(r);
    }
    return out;
}

}  // namespace quastron::test

// Writes the reference run's lines to a file: reference_run [--slow] FILE [SECONDS]. With
// --slow the console runs without its fast paths.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "ReferenceRun.h"

// Reads the options, plays the whole run in memory and only then opens the output file, so a run
// that throws leaves an existing file as it was. The exit status is 2 when FILE is missing and 1
// when the run or the file fails.
int main(int argc, char** argv) {
    quastron::reference::RunSettings settings;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--slow") == 0) {
        settings.fastPaths = false;
        ++arg;
    }
    if (arg >= argc) {
        std::fprintf(stderr, "usage: reference_run [--slow] FILE [SECONDS]\n");
        return 2;
    }
    const char* path = argv[arg++];
    if (arg < argc) settings.seconds = std::atof(argv[arg]);
    try {
        const auto run = quastron::reference::runReferenceGame(settings);
        std::FILE* out = std::fopen(path, "w");
        if (out == nullptr) {
            std::perror(path);
            return 1;
        }
        for (const auto& line : run.lines) std::fprintf(out, "%s\n", line.c_str());
        // The lines are buffered, so a full disk may show only when fclose flushes them; the
        // summary is printed only once this has succeeded.
        if (std::fclose(out) != 0) {
            std::perror(path);
            return 1;
        }
        std::printf("%zu lines: %llu refreshes, %llu frames\n", run.lines.size(),
                    static_cast<unsigned long long>(run.refreshes), static_cast<unsigned long long>(run.frames));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "reference_run: %s\n", e.what());
        return 1;
    }
    return 0;
}

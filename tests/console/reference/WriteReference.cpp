// Writes the reference run's lines to a file: reference_run FILE [SECONDS].
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "ReferenceRun.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: reference_run FILE [SECONDS]\n");
        return 2;
    }
    quastron::reference::RunSettings settings;
    if (argc > 2) settings.seconds = std::atof(argv[2]);
    try {
        const auto run = quastron::reference::runReferenceGame(settings);
        std::FILE* out = std::fopen(argv[1], "w");
        if (out == nullptr) {
            std::perror(argv[1]);
            return 1;
        }
        for (const auto& line : run.lines) std::fprintf(out, "%s\n", line.c_str());
        if (std::fclose(out) != 0) {
            std::perror(argv[1]);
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

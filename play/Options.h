// The launcher's command line: the emulated console's own options. The program it runs
// still takes no arguments and reads no environment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/TubeImage.h"

namespace quastron::play {

struct Options {
    enum class FrontEnd { Auto, Window, Terminal, Record };
    FrontEnd frontEnd = FrontEnd::Auto;
    std::string program;  // empty: the first one linked in (the game when present)
    // --run PROGRAM [ARGS...]: a program built with the SDK, started as a process of its own
    // with these arguments; `forwarded` are the launcher options given before --run, which
    // the program's own copy of the launcher takes.
    std::string runProgram;
    std::vector<std::string> runArgs;
    std::vector<std::string> forwarded;
    console::Framing framing = console::Framing::Face;  // what a person in front of a Vectrex sees
    bool stats = false;
    // The calendar clock the program reads, in seconds since 1970 at the start of the run;
    // -1: the host's. The game seeds its random generator from it, so a fixed start
    // repeats a game exactly in the recorder and closely in real time.
    long long clockStart = -1;
    // Window.
    int width = 0;  // 0: a size that fits the display
    int height = 0;
    bool fullscreen = false;
    double persistenceMs = 4.0;  // the phosphor's decay time
    double glow = 0.3;            // share of light spread around the lines
    bool sound = true;
    // Terminal.
    int keyHoldMs = 250;  // terminals send no key releases: a key counts as held this long
    std::string log;      // where the program's standard output goes meanwhile (empty: nowhere)
    // Recorder.
    std::string outDir;
    double seconds = 5.0;     // console time
    std::string inputScript;  // file
    int every = 1;            // a PNG of every Nth refresh; 0 for none
    int pngWidth = 600;
    bool realTime = false;  // record at the host's pace instead of in virtual time
    std::string audio;      // a WAV file of the console's sound (empty: none)
    std::string video;      // a video of the run with its sound (empty: none)
};

enum class ParseResult { Run, Help, Error };

// Parses argv; on Help, `message` holds the help text, on Error the reason.
ParseResult parseOptions(int argc, const char* const* argv, const std::vector<std::string>& programs,
                         Options& options, std::string& message);

std::string helpText(const std::string& self, const std::vector<std::string>& programs);

}  // namespace quastron::play

/*
 * Turns the launcher's command line into an Options value, or into a message to show instead.
 * parseOptions walks the arguments once, checking each value as it is read and noting which
 * options belong to a single front end. Checks that depend on several options wait until the walk
 * is over, because the arguments may come in any order. helpText writes the usage text, and a
 * small table ties front-end options to their owners for the final check.
 */
#include "play/Options.h"

#include <charconv>
#include <sstream>
#include <string_view>

namespace quastron::play {

namespace {

using FrontEnd = Options::FrontEnd;

// The options that only one front end uses, with that front end: given with another one,
// they would be ignored without a word.
struct OwnedOption {
    std::string_view name;
    FrontEnd owner;
};
// Options left out of this table, such as --framing or --clock, are accepted with any front end. A
// name here must be spelled exactly as in parseOptions, which compares the whole argument; a new
// option for one front end needs both a branch there and an entry here.
constexpr OwnedOption kOwnedOptions[] = {
    {"--size", FrontEnd::Window},        {"--fullscreen", FrontEnd::Window}, {"--key-hold", FrontEnd::Terminal},
    {"--log", FrontEnd::Terminal},       {"--seconds", FrontEnd::Record},    {"--input", FrontEnd::Record},
    {"--every", FrontEnd::Record},       {"--png-width", FrontEnd::Record},  {"--real-time", FrontEnd::Record},
    {"--audio", FrontEnd::Record},       {"--video", FrontEnd::Record},
};

// Auto has no option of its own and gives an empty string. The conflict message never meets that
// case, since choose refuses only when a front end is already set.
std::string frontEndOption(FrontEnd f) {
    switch (f) {
    case FrontEnd::Window:
        return "--window";
    case FrontEnd::Terminal:
        return "--terminal";
    case FrontEnd::Record:
        return "--record";
    case FrontEnd::Auto:
        break;
    }
    return "";
}

// Worded to follow "is for " in the messages at the end of parseOptions.
std::string frontEndName(FrontEnd f) {
    switch (f) {
    case FrontEnd::Window:
        return "the window (--window)";
    case FrontEnd::Terminal:
        return "the terminal (--terminal)";
    case FrontEnd::Record:
        return "the recorder (--record DIR)";
    case FrontEnd::Auto:
        break;
    }
    return "";
}

// The whole text must be the number: from_chars skips no leading blanks, and anything left over,
// as in "250ms", fails the end test. The range is inclusive, and its negated comparisons also
// refuse a NaN, for which both >= and <= are false. out changes only on success. T is deduced from
// out, lo and hi together, so the limits must be written in the target's own type.
template <typename T>
bool numberOf(std::string_view s, T& out, T lo, T hi) {
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end != s.data() + s.size() || !(value >= lo) || !(value <= hi)) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

// The defaults and ranges in this text are written by hand, so a change to them elsewhere must be
// repeated here. Only the program names and the default program come from the arguments.
std::string helpText(const std::string& self, const std::vector<std::string>& programs) {
    std::ostringstream s;
    s << "Usage: " << self << " [options] [--run PROGRAM [ARGS...]]\n"
      << "Runs a program on the emulated console, shown in a window, in this terminal, or recorded.\n"
      << "\n"
      << "Front end (default: a window when a display is present, else the terminal):\n"
      << "  --window              the tube in a window\n"
      << "  --terminal            the tube in Braille characters in this terminal\n"
      << "  --record DIR          headless: run for --seconds of console time, writing PNG\n"
      << "                        snapshots and summary.txt (one line per refresh) into DIR\n"
      << "\n"
      << "Program:\n"
      << "  --program NAME        which program to run:";
    for (const std::string& p : programs) {
        s << ' ' << p;
    }
    // parseOptions falls back on the same first entry, so the order of the list decides the
    // default.
    s << " (default " << (programs.empty() ? "none" : programs.front()) << ")\n"
      << "  --run PROGRAM [ARGS]  run a program built with the SDK for the emulated console, with\n"
      << "                        its own arguments (everything after PROGRAM); the options before\n"
      << "                        --run apply to it, and its exit status is the launcher's\n"
      << "\n"
      << "Picture:\n"
      << "  --framing face|drawn  face: the console's visible face, what a person in front of a\n"
      << "                        Vectrex sees (default); drawn: everything drawn, at least the\n"
      << "                        whole svgalib screen\n"
      << "  --size WxH            window size in pixels (the tube keeps its portrait shape)\n"
      << "  --fullscreen          window over the whole display\n"
      << "  --persistence MS      phosphor decay time in ms (default 4)\n"
      << "  --glow G              light spread around the lines, 0 to 2 (default 0.3)\n"
      << "  --no-sound            keep the sound chip silent\n"
      << "\n"
      << "Terminal:\n"
      << "  --key-hold MS         a key counts as held this long after each press (default 250)\n"
      << "  --log FILE            the program's own output lines go to FILE (default: dropped, as\n"
      << "                        they would scroll the picture away)\n"
      << "\n"
      << "Recorder:\n"
      << "  --seconds S           console time to run (default 5)\n"
      << "  --input FILE          timed controller events, one per line:\n"
      << "                          0.5s press 1 4 | 700ms release 1 4 | 1s tap 2 1 150ms\n"
      << "                          1.2s stick 1 127 0 | 3s reset      (# starts a comment)\n"
      << "  --every N             a PNG of every Nth refresh (default 1, 0 for none)\n"
      << "  --png-width W         snapshot and video width in pixels (default 600)\n"
      << "  --audio FILE          the console's sound as a WAV file (16-bit mono, 44.1 kHz)\n"
      << "  --video FILE          a video of the run with its sound, at the program's refresh\n"
      << "                        rate, in the --framing chosen (.mp4: H.264 and AAC; .mkv ...)\n"
      << "  --real-time           run at the host's pace, as the window does (default: virtual\n"
      << "                        time, exact and as fast as the host allows)\n"
      << "\n"
      << "  --clock T             the calendar clock starts at T seconds since 1970 (default: the\n"
      << "                        host's); the game seeds from it, so a run can be repeated\n"
      << "  --stats               print pacing figures: program frames and replays per second, and\n"
      << "                        the share of the 20 ms refresh the replay used\n"
      << "  --help                this text\n"
      << "\n"
      << "Keys (window and terminal):\n"
      << "  controller 1: buttons 1-4 on A S D F, stick on the arrow keys\n"
      << "  controller 2: buttons 1-4 on 1 2 3 4, stick on I J K L\n"
      << "  R: the console's reset button; Esc (window) or Q (terminal): quit\n";
    return s.str();
}

// Fills o as it goes, so after an Error it may hold some of the options already read. message gets
// the help text for Help and the reason for Error, and is left alone for Run. o.frontEnd should be
// Auto on entry: any other value counts as a choice already made.
ParseResult parseOptions(int argc, const char* const* argv, const std::vector<std::string>& programs,
                         Options& o, std::string& message) {
    // argc can be 0, in which case there is no argv[0] to name the launcher by.
    const std::string self = argc > 0 ? argv[0] : "quastron-play";
    auto error = [&](const std::string& why) {
        message = why + "\nTry '" + self + " --help'.";
        return ParseResult::Error;
    };
    // One front end at a time: a second, different choice is a mistake, not a preference.
    auto choose = [&](FrontEnd f) {
        // Repeating the same front end is accepted; only a different one is refused.
        if (o.frontEnd != FrontEnd::Auto && o.frontEnd != f) {
            return false;
        }
        o.frontEnd = f;
        return true;
    };
    auto conflict = [&](FrontEnd f) {
        return error(frontEndOption(o.frontEnd) + " and " + frontEndOption(f) +
                     " cannot be used together: they choose different front ends");
    };
    // Remembered for the check after the loop, since the front end may be named after its options,
    // as in "--size 600x740 --window".
    std::vector<OwnedOption> given;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        for (const OwnedOption& owned : kOwnedOptions) {
            if (a == owned.name) {
                given.push_back(owned);
            }
        }
        // Takes the next argument whatever it looks like, even if it starts with "--". It advances
        // the loop's own i, so the value is not then read as an option. Callers test it first in
        // their conditions, so that v is filled before numberOf or empty() looks at it.
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--help" || a == "-h") {
            // Help wins as soon as it is met, but a mistake earlier on the line has already
            // returned an error.
            message = helpText(self, programs);
            return ParseResult::Help;
        } else if (a == "--window") {
            if (!choose(FrontEnd::Window)) {
                return conflict(FrontEnd::Window);
            }
        } else if (a == "--terminal") {
            if (!choose(FrontEnd::Terminal)) {
                return conflict(FrontEnd::Terminal);
            }
        } else if (a == "--record") {
            if (!value(v) || v.empty()) {
                return error("--record needs a directory");
            }
            if (!choose(FrontEnd::Record)) {
                return conflict(FrontEnd::Record);
            }
            // Stored only after choose agrees, so a refused --record leaves outDir as it was.
            o.outDir = v;
        } else if (a == "--program") {
            if (!value(v)) {
                return error("--program needs a name");
            }
            bool known = false;
            for (const std::string& p : programs) {
                known = known || p == v;
            }
            if (!known) {
                return error("no program '" + std::string(v) + "' is linked in");
            }
            o.program = v;
        } else if (a == "--run") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                return error("--run needs a program");
            }
            // For "self --stats --run game 1", i is 2: forwarded gets "--stats", runProgram "game"
            // and runArgs "1". The test above ensures argv[i + 1] exists, so argv + i + 2 is at
            // most argv + argc, and runArgs is empty when nothing follows the program.
            o.forwarded.assign(argv + 1, argv + i);
            o.runProgram = argv[i + 1];
            o.runArgs.assign(argv + i + 2, argv + argc);
            // What follows belongs to the program, so it must not be parsed here: a --help after
            // the program's name reaches the program.
            break;
        } else if (a == "--framing") {
            if (!value(v) || (v != "face" && v != "drawn")) {
                return error("--framing takes face or drawn");
            }
            o.framing = v == "face" ? console::Framing::Face : console::Framing::Drawn;
        } else if (a == "--size") {
            // A missing value and a value without an 'x' both give npos and share one message. For
            // "600x740" the 'x' is at 3, so the width is read from "600" and the height from
            // "740". A separator in upper case is not accepted.
            const std::size_t x = value(v) ? v.find('x') : std::string_view::npos;
            if (x == std::string_view::npos || !numberOf(v.substr(0, x), o.width, 16, 16384) ||
                !numberOf(v.substr(x + 1), o.height, 16, 16384)) {
                return error("--size takes WIDTHxHEIGHT, for example 600x740");
            }
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--persistence") {
            // The limits are doubles to match the field, so fractions such as "2.5" are accepted,
            // unlike in the whole-number options.
            if (!value(v) || !numberOf(v, o.persistenceMs, 0.0, 10000.0)) {
                return error("--persistence takes milliseconds from 0 to 10000");
            }
        } else if (a == "--glow") {
            if (!value(v) || !numberOf(v, o.glow, 0.0, 2.0)) {
                return error("--glow takes a number from 0 to 2");
            }
        } else if (a == "--no-sound") {
            o.sound = false;
        } else if (a == "--key-hold") {
            if (!value(v) || !numberOf(v, o.keyHoldMs, 10, 5000)) {
                return error("--key-hold takes milliseconds from 10 to 5000");
            }
        } else if (a == "--log") {
            if (!value(v) || v.empty()) {
                return error("--log needs a file");
            }
            o.log = v;
        } else if (a == "--seconds") {
            if (!value(v) || !numberOf(v, o.seconds, 0.0, 86400.0)) {
                return error("--seconds takes a number of seconds up to 86400");
            }
        } else if (a == "--input") {
            if (!value(v) || v.empty()) {
                return error("--input needs a file");
            }
            o.inputScript = v;
        } else if (a == "--every") {
            // Read as an integer, so "1.5" fails: the parse stops at the point and leaves text
            // over.
            if (!value(v) || !numberOf(v, o.every, 0, 1000000)) {
                return error("--every takes a whole number, 0 for no snapshots");
            }
        } else if (a == "--png-width") {
            if (!value(v) || !numberOf(v, o.pngWidth, 16, 8192)) {
                return error("--png-width takes pixels from 16 to 8192");
            }
        } else if (a == "--audio") {
            if (!value(v) || v.empty()) {
                return error("--audio needs a file");
            }
            o.audio = v;
        } else if (a == "--video") {
            if (!value(v) || v.empty()) {
                return error("--video needs a file");
            }
            o.video = v;
        } else if (a == "--real-time") {
            o.realTime = true;
        } else if (a == "--clock") {
            // The LL suffix makes both limits long long, the one type that numberOf can deduce for
            // them. The upper limit of 1 << 40 is far beyond what 32 bits of seconds can hold.
            if (!value(v) || !numberOf(v, o.clockStart, 0LL, 1LL << 40)) {
                return error("--clock takes whole seconds since 1970, 0 or more");
            }
        } else if (a == "--stats") {
            o.stats = true;
        } else {
            return error("unknown option '" + std::string(a) + "'");
        }
    }
    // Must come before the default is filled in below; after that, a plain --run would look as if
    // --program had been given too.
    if (!o.runProgram.empty() && !o.program.empty()) {
        return error("--program and --run name two programs; give one");
    }
    if (o.program.empty() && !programs.empty()) {
        // This also happens with --run, so a program name in o does not mean that --run was
        // absent; runProgram tells. With no programs linked in, the name stays empty.
        o.program = programs.front();
    }
    // An option of one front end with another chosen would do nothing; the recorder's own
    // make no sense without it even when the front end is left to the display.
    for (const OwnedOption& owned : given) {
        // With no front end named, --size and --key-hold both pass, as the window or the terminal
        // may yet be picked, while --seconds is refused. With --terminal, --key-hold passes and
        // --size does not.
        if (o.frontEnd == owned.owner || (o.frontEnd == FrontEnd::Auto && owned.owner != FrontEnd::Record)) {
            continue;
        }
        // No front end was named, so there is no option to put after "not with".
        if (o.frontEnd == FrontEnd::Auto) {
            return error(std::string(owned.name) + " is for " + frontEndName(owned.owner));
        }
        return error(std::string(owned.name) + " is for " + frontEndName(owned.owner) + ", not with " +
                     frontEndOption(o.frontEnd));
    }
    // A WAV file holds 4 GiB of samples: 13.5 hours of 16-bit sound at 44.1 kHz.
    if (!o.audio.empty() && o.seconds > 48000.0) {
        // The sum is 4294967296 bytes at 88200 bytes a second, about 48695 s, and the limit stays
        // a little below it. Both options are compared only here, after the loop, because
        // --seconds may come before or after --audio.
        return error("--audio keeps at most 48000 s of sound (a WAV file's 4 GiB)");
    }
    return ParseResult::Run;
}

}  // namespace quastron::play

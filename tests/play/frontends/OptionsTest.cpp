/*
 * Feeds made-up command lines to parseOptions and checks the three things it gives back: the
 * ParseResult, the filled Options and the message for the user. Accepted lines are judged by the
 * fields they set and by the defaults they leave alone, refused ones by the text of the message.
 * The parse helper stands between the tests and parseOptions. Cases in a table get an Options of
 * their own, so nothing set by one line can colour the next.
 */
#include <gtest/gtest.h>

#include "play/Options.h"

namespace quastron::play {
namespace {

// The order matters: the first name is the program expected when --program is absent, and the help
// text is expected to list the names in this order with a space between.
const std::vector<std::string> kPrograms = {"quastron", "demo"};

// The caller gives just the user's arguments. The list is taken by value, so putting argv[0] in
// front changes a copy and the caller's table stays as it was.
ParseResult parse(std::vector<const char*> args, Options& o, std::string& message) {
    args.insert(args.begin(), "quastron-play");
    return parseOptions(static_cast<int>(args.size()), args.data(), kPrograms, o, message);
}

TEST(Options, RecorderAndPictureSettings) {
    Options o;
    std::string message;
    // An assertion rather than an expectation: after a refused line the field checks below would
    // say nothing useful, so the test stops here and prints the message.
    ASSERT_EQ(parse({"--record", "out", "--seconds", "2.5", "--input", "moves.txt", "--every", "3", "--framing",
                     "drawn", "--program", "demo", "--stats"},
                    o, message),
              ParseResult::Run)
        << message;
    EXPECT_EQ(o.frontEnd, Options::FrontEnd::Record);
    EXPECT_EQ(o.outDir, "out");
    EXPECT_DOUBLE_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.inputScript, "moves.txt");
    EXPECT_EQ(o.every, 3);
    EXPECT_EQ(o.framing, console::Framing::Drawn);
    EXPECT_EQ(o.program, "demo");
    EXPECT_TRUE(o.stats);
    EXPECT_EQ(o.clockStart, -1);  // the host's calendar clock unless asked otherwise

    // A second Options, because o already has "demo" as its program and "drawn" as its framing,
    // which would hide the defaults checked below.
    Options w;
    ASSERT_EQ(parse({"--window", "--size", "500x620", "--glow", "0", "--no-sound", "--clock", "1000000000"}, w,
                    message),
              ParseResult::Run);
    EXPECT_EQ(w.clockStart, 1000000000);
    EXPECT_EQ(w.width, 500);
    EXPECT_EQ(w.height, 620);
    EXPECT_EQ(w.program, "quastron");  // the first linked program by default
    EXPECT_EQ(w.framing, console::Framing::Face);  // what a person in front of a Vectrex sees
    EXPECT_FALSE(w.sound);
}

TEST(Options, HelpAndMistakes) {
    Options o;
    std::string message;
    EXPECT_EQ(parse({"--help"}, o, message), ParseResult::Help);
    EXPECT_NE(message.find("--record DIR"), std::string::npos);
    EXPECT_NE(message.find("quastron demo"), std::string::npos);
    // Each line has one reason to be refused: an unknown name, a missing value, a value of the
    // wrong form ("600" has no height, "1.5" is not a whole number), one out of range, or an
    // option without the recorder it needs. "--input x.txt" fails here though --input passes
    // beside --record in the test above.
    const std::vector<std::vector<const char*>> wrong = {
        {"--bogus"},           {"--record"},          {"--size", "600"},      {"--size", "axb"},
        {"--program", "tetris"}, {"--seconds", "-1"}, {"--framing", "wide"}, {"--input", "x.txt"},
        {"--every", "1.5"},    {"--glow", "3"},       {"--clock", "-5"},      {"--clock", "soon"},
        {"--clock"},
        {"--audio", "a.wav"},  {"--window", "--audio", "a.wav"}, {"--record", "d", "--audio"},
        {"--record", "d", "--audio", "a.wav", "--seconds", "50000"},
        {"--record", "d", "--video"},
    };
    for (const auto& args : wrong) {
        Options fresh;
        EXPECT_EQ(parse(args, fresh, message), ParseResult::Error) << args[0];
        // Whatever the mistake, the message must point the user to --help.
        EXPECT_NE(message.find("--help"), std::string::npos);
    }
}

// Options that cannot go together are refused with both named, never resolved in silence.
TEST(Options, ConflictsNameBothOptions) {
    struct Case {
        std::vector<const char*> args;
        const char* says;
    };
    // Two front ends are named in the order they were typed: "--terminal --record d" gives
    // "--terminal and --record". A misplaced option is named before the front end even when it is
    // typed first, as in "--size 300x400 --terminal", so a front end that comes later on the line
    // still counts against it.
    const Case cases[] = {
        {{"--window", "--terminal"}, "--window and --terminal cannot be used together"},
        {{"--terminal", "--record", "d"}, "--terminal and --record cannot be used together"},
        {{"--record", "d", "--window"}, "--record and --window cannot be used together"},
        {{"--window", "--seconds", "3"}, "--seconds is for the recorder (--record DIR), not with --window"},
        {{"--terminal", "--every", "3"}, "--every is for the recorder (--record DIR), not with --terminal"},
        {{"--audio", "a.wav"}, "--audio is for the recorder (--record DIR)"},
        {{"--real-time"}, "--real-time is for the recorder (--record DIR)"},
        {{"--window", "--video", "v.mp4"}, "--video is for the recorder (--record DIR), not with --window"},
        {{"--record", "d", "--log", "f"}, "--log is for the terminal (--terminal), not with --record"},
        {{"--window", "--key-hold", "100"}, "--key-hold is for the terminal (--terminal), not with --window"},
        {{"--size", "300x400", "--terminal"}, "--size is for the window (--window), not with --terminal"},
        {{"--record", "d", "--fullscreen"}, "--fullscreen is for the window (--window), not with --record"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string message;
        EXPECT_EQ(parse(c.args, o, message), ParseResult::Error) << c.says;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
    // The same choice twice is no conflict, and with the front end left to the display the
    // window's and the terminal's own options both stand.
    const std::vector<std::vector<const char*>> fine = {
        {"--window", "--window", "--size", "300x400"},
        {"--record", "d", "--seconds", "2", "--record", "e"},
        {"--size", "300x400", "--log", "game.log", "--key-hold", "100"},
    };
    for (const auto& args : fine) {
        Options o;
        std::string message;
        EXPECT_EQ(parse(args, o, message), ParseResult::Run) << message;
    }
}

}  // namespace
// --run takes the rest of the line as the program and its own arguments; what came before is
// handed on to the program's launcher.
TEST(Options, RunTakesTheProgramAndItsArgumentsAndHandsOnTheOptionsBefore) {
    Options o;
    std::string message;
    // "--seconds x" would be refused as an option of the launcher, so a Run result shows that
    // parsing stops at the first --run. The second --run is just one more argument for ./prog.
    ASSERT_EQ(parse({"--record", "out", "--clock", "5", "--run", "./prog", "--seconds", "x", "--run"}, o, message),
              ParseResult::Run)
        << message;
    EXPECT_EQ(o.runProgram, "./prog");
    EXPECT_EQ(o.runArgs, (std::vector<std::string>{"--seconds", "x", "--run"}));
    EXPECT_EQ(o.forwarded, (std::vector<std::string>{"--record", "out", "--clock", "5"}));

    // Refused are --run with nothing after it, with an empty name, and together with --program,
    // since both choose what to run. The size printed on failure (1, 2 or 4) tells which case it
    // was.
    for (std::vector<const char*> args : {std::vector<const char*>{"--run"}, {"--run", ""},
                                          {"--program", "demo", "--run", "./prog"}}) {
        Options fresh;
        EXPECT_EQ(parse(args, fresh, message), ParseResult::Error) << args.size();
    }
}

}  // namespace quastron::play

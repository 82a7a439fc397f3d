// keys.conf as a player writes it: good lines rebind, bad ones are reported by number.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "play/KeyBindings.h"

namespace quastron::play {
namespace {

// Controllers count from 0 here but from 1 in keys.conf, so "pad 1 up" there is pad(0, PadKey::Up)
// here.
Action pad(int n, PadKey k) { return Action{Action::Kind::Pad, {n, k}}; }
Action act(Action::Kind k) { return Action{k, {}}; }

TEST(KeyBindings, DefaultsCoverTheControllersAndTheWindowKeys) {
    const KeyBindings b;
    EXPECT_EQ(b.forKey(SDLK_a), pad(0, PadKey::Button1));
    EXPECT_EQ(b.forKey(SDLK_LEFT), pad(0, PadKey::Left));
    EXPECT_EQ(b.forKey(SDLK_l), pad(1, PadKey::Right));
    EXPECT_EQ(b.forKey(SDLK_p), act(Action::Kind::Pause));
    EXPECT_EQ(b.forKey(SDLK_F11), act(Action::Kind::Fullscreen));
    EXPECT_EQ(b.forKey(SDLK_F12), act(Action::Kind::Screenshot));
    EXPECT_EQ(b.forKey(SDLK_F1), act(Action::Kind::Help));
    EXPECT_EQ(b.forKey(SDLK_ESCAPE), act(Action::Kind::Quit));
    // A key with no binding gives the Nothing action, the same one that "= nothing" sets in
    // keys.conf.
    EXPECT_EQ(b.forKey(SDLK_z), act(Action::Kind::Nothing));
    EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_Y), pad(0, PadKey::Button4));
    // The lookup in reverse, from an action to the names of its keys.
    EXPECT_EQ(b.keysFor(pad(0, PadKey::Button4)), std::vector<std::string>{"F"});
}

TEST(KeyBindings, ConfLinesRebindAndBadOnesAreReportedWithTheirNumber) {
    KeyBindings b;
    std::vector<std::string> errors;
    b.apply("# my layout\n"
            "key W = pad 1 up\n"
            "key   Left Ctrl   =   pad 1   button 4   # fire\n"
            "\n"
            "key A = nothing\n"
            "gamepad leftshoulder = pad 2 button 3\n"
            "key Space = screenshot\n"
            "key Nonsense = pause\n"
            "key Q = pad 3 button 1\n"
            "gamepad zz = quit\n"
            "mouse 1 = pause\n"
            "key B\n"
            "key C = pad 1 button 5\n",
            errors);
    EXPECT_EQ(b.forKey(SDLK_w), pad(0, PadKey::Up));
    EXPECT_EQ(b.forKey(SDLK_LCTRL), pad(0, PadKey::Button4));
    // A was button 1 by default, so this shows that a default can be taken away.
    EXPECT_EQ(b.forKey(SDLK_a), act(Action::Kind::Nothing));
    EXPECT_EQ(b.forKey(SDLK_SPACE), act(Action::Kind::Screenshot));
    EXPECT_EQ(b.forKey(SDLK_f), pad(0, PadKey::Button4));  // other defaults stay
    EXPECT_EQ(b.forButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), pad(1, PadKey::Button3));
    // The default F stays beside the added key, and comparing vectors fixes the order of the names
    // as well.
    EXPECT_EQ(b.keysFor(pad(0, PadKey::Button4)), (std::vector<std::string>{"F", "Left Ctrl"}));
    // This must stop the test on a mismatch: the loop below indexes expected by errors.size(), and
    // a seventh error would read past its end.
    ASSERT_EQ(errors.size(), 6u);
    const char* expected[][2] = {{"8: ", "no key named 'Nonsense'"},   {"9: ", "no action 'pad 3 button 1'"},
                                 {"10: ", "no gamepad button named 'zz'"}, {"11: ", "starts with 'key' or 'gamepad'"},
                                 {"12: ", "expected 'key NAME = ACTION'"}, {"13: ", "no action 'pad 1 button 5'"}};
    for (std::size_t i = 0; i < errors.size(); ++i) {
        // Searching backwards from position 0 can match only at the start, so this checks for a
        // prefix.
        EXPECT_EQ(errors[i].rfind(expected[i][0], 0), 0u) << errors[i];
        EXPECT_NE(errors[i].find(expected[i][1]), std::string::npos) << errors[i];
    }
}

TEST(KeyBindings, ConfFileUnderTheConfigHome) {
    namespace fs = std::filesystem;
    // The process id keeps test programs running at the same time out of each other's directory.
    const fs::path home = fs::temp_directory_path() / ("keys-conf-test-" + std::to_string(::getpid()));
    fs::create_directories(home / "quastron");
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    EXPECT_EQ(keysConfPath(), (home / "quastron" / "keys.conf").string());
    KeyBindings b;
    EXPECT_TRUE(loadKeysConf(keysConfPath(), b).empty());  // no file: the defaults, nothing to say
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // load below.
    std::ofstream(home / "quastron" / "keys.conf") << "key X = pad 1 button 1\nkey X =\n";
    const std::vector<std::string> report = loadKeysConf(keysConfPath(), b);
    EXPECT_EQ(b.forKey(SDLK_x), pad(0, PadKey::Button1));
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].rfind(keysConfPath() + ":2: ", 0), 0u) << report[0];
    // A relative config home is not one (the convention wants an absolute path).
    setenv("XDG_CONFIG_HOME", "relative", 1);
    // HOME points into the test's directory too, so the expected fallback path is known.
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(keysConfPath(), (home / ".config" / "quastron" / "keys.conf").string());
    fs::remove_all(home);
}

}  // namespace
}  // namespace quastron::play

// The window as a player uses it, on a virtual X server with no window manager: keys typed
// with xdotool, the screen read back from the server's framebuffer, text read with OCR
// (tesseract), and what the launcher prints.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <array>
#include <cmath>
#include <regex>
#include <thread>

#include "LauncherSupport.h"

namespace {

using namespace launcher_test;
using namespace std::chrono_literals;

// The launcher in a window on its own virtual display, started in its own working directory
// with its output in files there.
class WindowRun {
public:
    WindowRun(const std::string& name, std::vector<std::string> args, const char* screen = "640x800x24",
              std::vector<std::pair<std::string, std::string>> env = {})
        : dir_(outputDir(name)), x_(dir_, screen) {
        if (!x_.up()) {
            return;
        }
        args.insert(args.begin(), {kLauncher, "--no-sound"});
        pid_ = fork();
        if (pid_ == 0) {
            setenv("DISPLAY", x_.name().c_str(), 1);
            for (const auto& [k, v] : env) {
                setenv(k.c_str(), v.c_str(), 1);
            }
            if (chdir(dir_.c_str()) != 0) _exit(127);
            const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(kLauncher.c_str(), argv.data());
            _exit(127);
        }
    }
    ~WindowRun() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool up() const { return x_.up() && pid_ > 0; }
    const fs::path& dir() const { return dir_; }
    // xdotool on this display: waits for the window, gives it the keyboard, then `what`.
    bool xdotool(const std::string& what) {
        const std::string x = "DISPLAY=" + x_.name() + " timeout 30 xdotool ";
        if (!focused_) {
            focused_ = shell(x + "search --sync --name Quastron windowfocus --sync >/dev/null 2>&1") == 0;
            std::this_thread::sleep_for(200ms);
        }
        return focused_ && shell(x + what + " >/dev/null 2>&1") == 0;
    }
    bool grab(Grey& g) const { return x_.grab(g); }
    bool running() { return !ended_ && waitpid(pid_, &status_, WNOHANG) == 0; }
    // Waits up to `limit` for the launcher to end; its exit status, or -1.
    int wait(std::chrono::milliseconds limit = 10s) {
        for (auto t = std::chrono::steady_clock::now(); !ended_ && std::chrono::steady_clock::now() - t < limit;) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_) {
                ended_ = true;
            } else {
                std::this_thread::sleep_for(50ms);
            }
        }
        return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    std::string out() const { return readFile(dir_ / "stdout.txt"); }
    std::string err() const { return readFile(dir_ / "stderr.txt"); }

private:
    fs::path dir_;
    VirtualDisplay x_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    bool focused_ = false;
};

std::size_t litCount(const Grey& g, unsigned x0, unsigned y0, unsigned x1, unsigned y1, int threshold = 60) {
    std::size_t n = 0;
    for (unsigned y = y0; y < std::min(y1, g.height); ++y) {
        for (unsigned x = x0; x < std::min(x1, g.width); ++x) {
            n += g.at(x, y) >= threshold;
        }
    }
    return n;
}

double meanLevel(const Grey& g) {
    double sum = 0;
    for (std::uint8_t v : g.pixels) sum += v;
    return g.pixels.empty() ? 0.0 : sum / static_cast<double>(g.pixels.size());
}

// Text in a part of the screen as OCR reads it: the part cut out with a dark margin, made
// dark on light and twice as large (what the OCR engine reads best), its lines joined. A
// pixel font reads better softened (`soften`: a 3 x 3 box blur), as a scanned page would be.
std::string ocr(const Grey& g, unsigned x0, unsigned y0, unsigned x1, unsigned y1, const fs::path& dir,
                const std::string& name, const char* options = "--psm 6", bool soften = false) {
    Grey crop;
    constexpr unsigned k = 2, margin = 10;
    x1 = std::min(x1, g.width);
    y1 = std::min(y1, g.height);
    crop.width = (x1 - x0 + 2 * margin) * k;
    crop.height = (y1 - y0 + 2 * margin) * k;
    crop.pixels.assign(std::size_t{crop.width} * crop.height, 255);
    for (unsigned y = 0; y < (y1 - y0) * k; ++y) {
        for (unsigned x = 0; x < (x1 - x0) * k; ++x) {
            crop.pixels[std::size_t{y + margin * k} * crop.width + x + margin * k] =
                static_cast<std::uint8_t>(255 - g.at(x0 + x / k, y0 + y / k));
        }
    }
    if (soften) {
        const Grey sharp = crop;
        for (unsigned y = 1; y + 1 < crop.height; ++y) {
            for (unsigned x = 1; x + 1 < crop.width; ++x) {
                unsigned sum = 0;
                for (unsigned yy = y - 1; yy <= y + 1; ++yy)
                    for (unsigned xx = x - 1; xx <= x + 1; ++xx) sum += sharp.at(xx, yy);
                crop.pixels[std::size_t{y} * crop.width + x] = static_cast<std::uint8_t>(sum / 9);
            }
        }
    }
    const fs::path png = dir / (name + ".png");
    const fs::path txt = dir / (name + ".txt");
    writePng(png, crop);
    // One thread: the machine is shared, and one small picture gains nothing from more.
    shell("OMP_THREAD_LIMIT=1 tesseract " + png.string() + " stdout " + options + " > " + txt.string() + " 2>/dev/null");
    std::string text = readFile(txt);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

bool haveDesktopTools() { return haveTool("Xvfb") && haveTool("xdotool"); }

// The window at 400 x 520 sits in the middle of the 640 x 800 screen.
constexpr unsigned kWx = 120, kWy = 140, kWw = 400, kWh = 520;

// The tube's rectangle in a window `w` x `h` pixels with a key line of 12 at the bottom.
struct Rect {
    unsigned x0, y0, x1, y1;
};
Rect tubeIn(unsigned x, unsigned y, unsigned w, unsigned h) {
    const unsigned area = h - 12;
    unsigned tw = w, th = static_cast<unsigned>(w * 41.0 / 33.0);
    if (th > area) {
        th = area;
        tw = static_cast<unsigned>(area * 33.0 / 41.0);
    }
    return {x + (w - tw) / 2, y + (area - th) / 2, x + (w - tw) / 2 + tw, y + (area - th) / 2 + th};
}

TEST(WindowKeys, NoVisibleWindowIsReportedAndFallsBackToTheTerminal) {
    const fs::path dir = outputDir("no-window");
    // --window with no display at all, and with a display whose server is gone.
    struct Case {
        const char* display;
        const char* says;
    };
    for (const Case c : {Case{nullptr, "no display"}, Case{":59998", "cannot be reached"}}) {
        SCOPED_TRACE(c.display ? c.display : "no DISPLAY");
        const std::string env = std::string("env -u WAYLAND_DISPLAY ") + (c.display ? std::string("DISPLAY=") + c.display : "-u DISPLAY");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(shell("timeout 20 " + env + " " + kLauncher + " --window --program demo > " + (dir / "out.txt").string() +
                        " 2> " + (dir / "err.txt").string()),
                  2);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);  // at once, not after a run nobody saw
        const std::vector<std::string> lines = linesOf(readFile(dir / "err.txt"));
        ASSERT_EQ(lines.size(), 1u) << readFile(dir / "err.txt");
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
    // Without --window, a stale display gives the terminal, with the line saying why.
    if (!haveTool("tmux")) {
        GTEST_SKIP() << "no tmux";
    }
    const std::string socket = "quastron-fallback-" + std::to_string(getpid());
    ASSERT_EQ(shell("LANG=C.UTF-8 tmux -u -L " + socket + " new-session -d -x 100 -y 42 \"env -u WAYLAND_DISPLAY DISPLAY=:59998 LANG=C.UTF-8 " +
                    kLauncher + " --program demo 2> " + (dir / "fallback.txt").string() + "; sleep 30\""),
              0);
    std::string pane;
    for (int i = 0; i < 50 && pane.find("R reset") == std::string::npos; ++i) {
        std::this_thread::sleep_for(100ms);
        shell("tmux -L " + socket + " capture-pane -p > " + (dir / "pane.txt").string());
        pane = readFile(dir / "pane.txt");
    }
    shell("tmux -L " + socket + " send-keys q; sleep 0.5; tmux -L " + socket + " kill-server");
    EXPECT_NE(pane.find("R reset"), std::string::npos) << pane;  // the terminal's help line
    const std::string said = readFile(dir / "fallback.txt");
    EXPECT_NE(said.find("playing in the terminal"), std::string::npos) << said;
}

TEST(WindowKeys, PauseStopsTheConsoleAndKeepsThePicture) {
    if (!haveDesktopTools()) {
        GTEST_SKIP() << "no Xvfb or xdotool";
    }
    WindowRun w("window-pause", {"--window", "--size", "400x520", "--framing", "face", "--program", "demo", "--stats"});
    ASSERT_TRUE(w.up());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(w.xdotool("sleep 1 key p"));
    std::this_thread::sleep_for(1s);
    Grey a, b;
    ASSERT_TRUE(w.grab(a));
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(w.grab(b));
    ASSERT_TRUE(w.xdotool("key p"));
    const auto paused = 3s;
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(w.xdotool("key Escape"));
    ASSERT_EQ(w.wait(), 0) << w.err();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The picture stays while paused: lit, and the same from one look to the next.
    EXPECT_GT(litCount(a, kWx, kWy, kWx + kWw, kWy + kWh), 1000u);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) changed += a.pixels[i] != b.pixels[i];
    EXPECT_EQ(changed, 0u);
    // The paused window says so on its key line.
    EXPECT_GT(litCount(a, kWx, kWy + kWh - 24, kWx + kWw, kWy + kWh), 100u);
    // Console time stood still for the pause: the run's console time is its wall time less it.
    std::smatch m;
    const std::string out = w.out();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("stats: ([0-9.]+) s of console time"))) << out;
    const double console = std::stod(m[1]);
    EXPECT_LT(console, wall - std::chrono::duration<double>(paused).count() + 0.5) << "wall " << wall;
    EXPECT_GT(console, 1.0);
}

TEST(WindowKeys, ScreenshotKeyWritesAPngOfTheTube) {
    if (!haveDesktopTools()) {
        GTEST_SKIP() << "no Xvfb or xdotool";
    }
    WindowRun w("window-screenshot", {"--window", "--size", "400x520", "--framing", "face", "--program", "demo"});
    ASSERT_TRUE(w.up());
    ASSERT_TRUE(w.xdotool("sleep 1.5 key F12"));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(w.running());
    std::smatch m;
    const std::string out = w.out();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("screenshot: (/[^\n]+\\.png)"))) << out;
    const fs::path file = m[1].str();
    EXPECT_EQ(file.parent_path(), fs::canonical(w.dir()));
    Grey shot;
    ASSERT_TRUE(readPng(file, shot));
    // The tube alone, in its portrait shape, with the demo on it: the centre dot and the face's frame.
    EXPECT_EQ(shot.width, kWw);
    EXPECT_NEAR(static_cast<double>(shot.height), kWw * 41.0 / 33.0, 2.0);
    EXPECT_GT(brightestNear(shot, shot.width / 2, shot.height / 2, 3), 100);
    const double scale = shot.width / 33000.0;
    EXPECT_GT(brightestNear(shot, static_cast<unsigned>(500 * scale), static_cast<unsigned>(500 * scale), 4), 60);
    EXPECT_EQ(litCount(shot, shot.width / 8, shot.height / 8, shot.width / 3, shot.height / 4), 0u);
}

TEST(WindowKeys, FullScreenWithoutAWindowManagerAndBack) {
    if (!haveDesktopTools()) {
        GTEST_SKIP() << "no Xvfb or xdotool";
    }
    WindowRun w("window-fullscreen", {"--window", "--size", "400x520", "--framing", "face", "--program", "demo"});
    ASSERT_TRUE(w.up());
    auto outside = [](const Grey& g) {
        return litCount(g, 0, 0, g.width, kWy) + litCount(g, 0, kWy + kWh, g.width, g.height) +
               litCount(g, 0, kWy, kWx, kWy + kWh) + litCount(g, kWx + kWw, kWy, g.width, kWy + kWh);
    };
    Grey windowed, full, back, alt;
    ASSERT_TRUE(w.xdotool("sleep 1.5"));
    ASSERT_TRUE(w.grab(windowed));
    ASSERT_TRUE(w.xdotool("key F11 sleep 1"));
    ASSERT_TRUE(w.grab(full));
    ASSERT_TRUE(w.xdotool("key F11 sleep 1"));
    ASSERT_TRUE(w.grab(back));
    ASSERT_TRUE(w.xdotool("key alt+Return sleep 1"));
    ASSERT_TRUE(w.grab(alt));
    EXPECT_EQ(outside(windowed), 0u);
    EXPECT_EQ(outside(back), 0u);
    // Full screen: the tube as tall as the 800-pixel screen, the face's frame near its top
    // and bottom edges, well beyond where the window was.
    const Rect tube = tubeIn(0, 0, 640, 800);
    for (const Grey* g : {&full, &alt}) {
        EXPECT_GT(outside(*g), 1000u);
        EXPECT_GT(litCount(*g, 0, 0, g->width, 40), 200u);
        // The centre dot, in the middle of the tube that fills the screen.
        EXPECT_GT(brightestNear(*g, (tube.x0 + tube.x1) / 2, (tube.y0 + tube.y1) / 2, 3), 120);
    }
}

TEST(WindowKeys, KeysConfRebindsAKeyAndReportsBadLines) {
    if (!haveDesktopTools()) {
        GTEST_SKIP() << "no Xvfb or xdotool";
    }
    const fs::path config = outputDir("window-keys-conf-home");
    fs::create_directories(config / "quastron");
    std::ofstream(config / "quastron" / "keys.conf") << "# fire with W\nkey W = pad 1 button 1\nkey A = nothing\n"
                                                       << "key Nowhere = pause\nkey Q = pad 1 trigger\n";
    WindowRun w("window-keys-conf", {"--window", "--size", "400x520", "--framing", "face", "--program", "demo"},
                "640x800x24", {{"XDG_CONFIG_HOME", config.string()}});
    ASSERT_TRUE(w.up());
    // The demo draws brighter lines while controller 1's button 1 is held.
    const unsigned ex = kWx + 20, ey = kWy + 20;  // around the face's frame corner
    Grey idle, held, oldKey;
    ASSERT_TRUE(w.xdotool("sleep 1.5"));
    ASSERT_TRUE(w.grab(idle));
    ASSERT_TRUE(w.xdotool("keydown w sleep 0.6"));
    ASSERT_TRUE(w.grab(held));
    ASSERT_TRUE(w.xdotool("keyup w keydown a sleep 0.6"));
    ASSERT_TRUE(w.grab(oldKey));
    ASSERT_TRUE(w.xdotool("keyup a"));
    auto frameLight = [&](const Grey& g) {
        double sum = 0;
        for (unsigned y = ey - 20; y < ey + 60; ++y)
            for (unsigned x = ex - 20; x < ex + 60; ++x) sum += g.at(x, y);
        return sum;
    };
    writePng(w.dir() / "idle.png", idle);
    writePng(w.dir() / "held.png", held);
    EXPECT_GT(frameLight(held), frameLight(idle) * 1.12);
    EXPECT_LT(frameLight(oldKey), frameLight(idle) * 1.1);  // A is unbound
    const std::vector<std::string> said = linesOf(w.err());
    std::vector<std::string> reports;
    for (const std::string& l : said) {
        if (l.find("keys.conf:") != std::string::npos) reports.push_back(l);
    }
    ASSERT_EQ(reports.size(), 2u) << w.err();
    EXPECT_NE(reports[0].find("keys.conf:4: no key named 'Nowhere'"), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("keys.conf:5: no action 'pad 1 trigger'"), std::string::npos) << reports[1];
}

TEST(WindowKeys, PhosphorGivesASteadyPicture) {
    if (!haveDesktopTools()) {
        GTEST_SKIP() << "no Xvfb or xdotool";
    }
    // 24 grabs in a row: the tube's light the same in every one, as a person sees a screen
    // refreshed 50 times a second. The demo left alone is a still picture; the game in play
    // moves, but its light stays. At the host's pace the demo's face frame comes out a little
    // brighter or dimmer from one refresh to the next (up to 10 % seen on a loaded host), far
    // below what a person sees at 50 Hz; a phosphor that flickers swings the picture by far
    // more (2.5 times).
    struct Case {
        const char* name;
        std::vector<std::string> program;
        const char* settle;
        double ratio;
    };
    std::vector<Case> cases = {{"demo", {"--program", "demo"}, "sleep 1.5", 1.2}};
#ifdef QUASTRON_PLAY_HAS_GAME
    cases.push_back({"game", {"--clock", "1000000000"}, "sleep 6", 1.1});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--window", "--size", "400x520", "--framing", "face"};
        args.insert(args.end(), c.program.begin(), c.program.end());
        WindowRun w(std::string("window-steady-") + c.name, args);
        ASSERT_TRUE(w.up());
        ASSERT_TRUE(w.xdotool(c.settle));
        std::vector<double> light;
        for (int i = 0; i < 24; ++i) {
            Grey g;
            ASSERT_TRUE(w.grab(g));
            Grey tube;  // the window's tube alone
            tube.width = kWw;
            tube.height = kWh - 12;
            for (unsigned y = 0; y < tube.height; ++y)
                for (unsigned x = 0; x < tube.width; ++x) tube.pixels.push_back(g.at(kWx + x, kWy + y));
            light.push_back(meanLevel(tube));
            std::this_thread::sleep_for(7ms);
        }
        const auto [lo, hi] = std::minmax_element(light.begin(), light.end());
        std::printf("%s: window brightness over 24 grabs: %.3f to %.3f (ratio %.3f)\n", c.name, *lo, *hi, *hi / *lo);
        EXPECT_GT(*lo, 0.5);
        EXPECT_LT(*hi / *lo, c.ratio);
    }
}

#ifdef QUASTRON_PLAY_HAS_GAME
TEST(WindowKeys, StatusLineReadsAsTextInTheDefaultWindow) {
    if (!haveDesktopTools() || !haveTool("tesseract")) {
        GTEST_SKIP() << "no Xvfb, xdotool or tesseract";
    }
    // The default window on a 1280 x 1024 screen: 85 % of its height, the face's shape.
    WindowRun w("window-ocr", {"--window", "--framing", "face", "--clock", "1000000000"}, "1280x1024x24");
    ASSERT_TRUE(w.up());
    const unsigned h = 1024 * 85 / 100, wd = static_cast<unsigned>(h * 33.0 / 41.0);
    const Rect tube = tubeIn((1280 - wd) / 2, (1024 - h) / 2, wd, h);
    // The status line runs along the top of the svgalib screen; it hides in the second half
    // of the get-ready countdown, so look a few times.
    std::vector<std::string> reads;
    bool level = false, score = false;
    // The score's seven zeros: the font's 0 is a plain rectangle, which OCR also takes for
    // the letters O, D or Q; in the score's place any of these is the digit.
    const std::regex line("LEV 01 +[0OoDQ]{7}\\b");
    ASSERT_TRUE(w.xdotool("sleep 1"));
    for (int i = 0; i < 12 && !(level && score); ++i) {
        Grey g;
        ASSERT_TRUE(w.grab(g));
        const unsigned th = tube.y1 - tube.y0, tw = tube.x1 - tube.x0;
        const std::string text = ocr(g, tube.x0, tube.y0 + th / 20, tube.x0 + tw * 6 / 10, tube.y0 + th * 3 / 20,
                                     w.dir(), "status-" + std::to_string(i), "--psm 7");
        reads.push_back(text);
        level = level || text.find("LEV 01") != std::string::npos;
        score = score || std::regex_search(text, line);
        std::this_thread::sleep_for(500ms);
    }
    std::string all;
    for (const std::string& r : reads) all += "[" + r + "] ";
    EXPECT_TRUE(level) << all;
    EXPECT_TRUE(score) << all;
}

TEST(WindowKeys, HelpOverlaySaysWhatEachKeyDoesInTheGame) {
    if (!haveDesktopTools() || !haveTool("tesseract")) {
        GTEST_SKIP() << "no Xvfb, xdotool or tesseract";
    }
    WindowRun w("window-help", {"--window", "--size", "400x520", "--clock", "1000000000"});
    ASSERT_TRUE(w.up());
    Grey g;
    ASSERT_TRUE(w.xdotool("sleep 1.5 key F1 sleep 0.5"));
    ASSERT_TRUE(w.grab(g));
    std::string text = ocr(g, kWx, kWy, kWx + kWw, kWy + kWh - 12, w.dir(), "help", "--psm 6", true);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* said : {"TURN", "THRUST", "FIRE", "SHIELD", "BOMB", "ABORT", "QUIT", "PAUSE", "SCREENSHOT"}) {
        EXPECT_NE(text.find(said), std::string::npos) << said << " in: " << text;
    }
    // The keys that do it, from the bindings.
    // (a game line behind the overlay may come out as a stray mark before a word)
    for (const std::regex& row : {std::regex("LEFT RIGHT +[^ ]{0,2}TURN"), std::regex("\\bF +FIRE"), std::regex("\\bA +ABORT")}) {
        EXPECT_TRUE(std::regex_search(text, row)) << text;
    }
    // F1 again: gone.
    Grey after;
    ASSERT_TRUE(w.xdotool("key F1 sleep 0.5"));
    ASSERT_TRUE(w.grab(after));
    EXPECT_LT(litCount(after, kWx + 60, kWy + 200, kWx + kWw - 60, kWy + 300), litCount(g, kWx + 60, kWy + 200, kWx + kWw - 60, kWy + 300) / 4);
}
#endif

}  // namespace

/*
 * Opens an SDL window on the running session and keeps it going until it is told to stop.
 * runWindow makes the sound device, the window, the renderer and the tube in that order, hands
 * them to showTube for the main loop, and takes them down afterwards. In the loop, events change
 * the held keys or set one of two flags: relayout, which has sizes and text worked out again, and
 * dirty, which has the picture drawn again. The session is the link to the program: controller
 * states go in, refreshes come out.
 */
#include "play/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/PngWriter.h"
#include "play/AudioRing.h"
#include "play/HostAudio.h"
#include "play/Controls.h"
#include "play/Gamepad.h"
#include "play/HelpFont.h"
#include "play/KeyBindings.h"
#include "play/TubeRenderer.h"
#include "play/WindowPlacement.h"

namespace quastron::play {

namespace {

// The face is 33 000 units wide and 41 000 high.
constexpr double kFaceAspect = 33.0 / 41.0;
constexpr std::uint32_t kTextColour = 0xFF8FA3B8u;
constexpr std::uint32_t kOverlayColour = 0xFFE8F0FFu;
// The top byte is the opacity: 0xD8 is 216 of 255, so the tube still shows faintly behind the
// help.
constexpr std::uint32_t kOverlayBackground = 0xD8101418u;
constexpr const char* kTitle = "Quastron on the emulated console";

// Lines of text in the window's bitmap font, in a texture made again only when the text or
// its size changes.
class TextPanel {
public:
    explicit TextPanel(SDL_Renderer* r) : renderer_(r) {}
    // The texture belongs to the renderer, so a panel must go first; those in showTube are locals
    // and are gone before runWindow destroys the renderer.
    ~TextPanel() {
        if (texture_ != nullptr) {
            SDL_DestroyTexture(texture_);
        }
    }
    // A copy would share the texture and destroy it a second time.
    TextPanel(const TextPanel&) = delete;
    TextPanel& operator=(const TextPanel&) = delete;

    // `scale` screen pixels a font pixel, `pad` font pixels of background around the text.
    void set(const std::vector<std::string>& lines, int scale, int pad, std::uint32_t colour, std::uint32_t background) {
        // Without a texture the early return is not taken, so one that could not be created is
        // tried again with the same text.
        if (texture_ != nullptr && lines == lines_ && scale == scale_ && colour == colour_ && background == background_) {
            return;
        }
        lines_ = lines;
        scale_ = scale;
        colour_ = colour;
        background_ = background;
        // Starts at 1, as the line count does below, so that empty text still gives a texture with
        // a size SDL accepts.
        std::size_t longest = 1;
        for (const std::string& l : lines) {
            longest = std::max(longest, l.size());
        }
        const int w = (static_cast<int>(longest) * kGlyphAdvance + 2 * pad) * scale;
        const int h = (static_cast<int>(std::max<std::size_t>(lines.size(), 1)) * (kGlyphHeight + 3) + 2 * pad) * scale;
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, background);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            drawText(px, w, h, pad * scale, (pad + static_cast<int>(i) * (kGlyphHeight + 3)) * scale, lines[i], scale,
                     colour);
        }
        // A texture of the right size is kept and only filled again; SDL textures cannot change
        // size, so otherwise a new one is made.
        if (texture_ != nullptr && (w != width_ || h != height_)) {
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
        }
        if (texture_ == nullptr) {
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
            // show() draws nothing while texture_ is null, so a failure here costs the text but
            // not the window.
            if (texture_ == nullptr) {
                return;
            }
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        }
        width_ = w;
        height_ = h;
        // The pitch is in bytes: four for each pixel of a row.
        SDL_UpdateTexture(texture_, nullptr, px.data(), w * static_cast<int>(sizeof(std::uint32_t)));
    }
    int width() const { return width_; }
    int height() const { return height_; }
    void show(int x, int y) const {
        if (texture_ != nullptr) {
            const SDL_Rect where{x, y, width_, height_};
            SDL_RenderCopy(renderer_, texture_, nullptr, &where);
        }
    }

private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    std::vector<std::string> lines_;
    int scale_ = 0, width_ = 0, height_ = 0;
    std::uint32_t colour_ = 0, background_ = 0;
};

// The key line cut into as many lines as `fits` characters allow (at its " | " separators).
std::vector<std::string> wrapped(const std::string& text, std::size_t fits) {
    std::vector<std::string> lines;
    std::string line;
    // The `<=` lets empty text through once, giving one empty line rather than none.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = text.find(" | ", start);
        const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The 3 is the length of the separator. With `fits` 10, "abc | defg | hi" gives "abc |
        // defg" (3 + 3 + 4 = 10 still fits) and then "hi" (10 + 3 + 2 = 15 does not). A single
        // piece longer than `fits` is not cut; it gets a line to itself.
        if (!line.empty() && line.size() + 3 + piece.size() > fits) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " | ") + piece;
        if (end == std::string::npos) {
            break;
        }
        start = end + 3;
    }
    // The loop stores a line only when the next one begins, so the last is still to be added.
    lines.push_back(line);
    return lines;
}

// A file name for a screenshot in the working directory that is not taken yet.
std::string screenshotName() {
    char stamp[32];
    // The host's calendar, not the program's (the launcher may fix the program's clock).
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const std::time_t now = ts.tv_sec;
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string("quastron-") + stamp + ".png";
    // The stamp counts whole seconds: a second shot within the same one ends in -2, a third in -3.
    for (int n = 2; std::filesystem::exists(name); ++n) {
        name = std::string("quastron-") + stamp + "-" + std::to_string(n) + ".png";
    }
    return name;
}

// Each set of flags asks for render targets, because the tube is drawn into textures. Waiting for
// the display's refresh is given up before acceleration is. Null when all three fail, with the
// reason in SDL_GetError().
SDL_Renderer* makeRenderer(SDL_Window* window) {
    // The graphics stack first; SDL's own rasteriser where there is none.
    for (Uint32 flags : {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE,
                         SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE,
                         SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE}) {
        if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags)) {
            return r;
        }
    }
    return nullptr;
}

// SDL can create windows on these drivers without an error, so the driver's name is what tells
// that nobody will see them.
bool offersNothingToSee(const char* driver) {
    return driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

// The window's main loop: events, the controllers, and a new picture at each refresh.
int showTube(Session& session, const Options& options, SDL_Window* window, SDL_Renderer* renderer,
             TubeRenderer& tube);

}  // namespace

// Looks at the environment only and contacts no display; a variable set to an empty string counts
// as not set.
bool windowAvailable() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Finds out by trying: SDL's video is started, the driver it settled on is looked at, and the
// video is stopped again. runWindow later starts it afresh.
bool windowVisible(std::string& why) {
    if (!windowAvailable()) {
        why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    const char* display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : std::getenv("WAYLAND_DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A driver chosen through SDL_VIDEODRIVER is left to the user. The hint outlasts the
    // SDL_QuitSubSystem below, so runWindow's SDL_Init follows it too.
    if ((wayland == nullptr || *wayland == '\0') && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        // Only an X display is named: asking for a Wayland one as well would only add the
        // Wayland library's own complaints to the reason given below.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("no window: the display ") + display + " cannot be reached (" + SDL_GetError() + ")";
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool visible = !offersNothingToSee(driver);
    if (!visible) {
        why = std::string("no window: the display ") + display +
              " cannot be reached, and SDL offers only its " + (driver != nullptr ? driver : "no") +
              " video driver, which shows nothing";
    }
    // Matches the SDL_InitSubSystem above; the failed start returned earlier and has nothing to
    // undo.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return visible;
}

// Each failure on the way reports the reason, undoes what was made so far and returns
// EXIT_FAILURE; after that, the status is showTube's.
int runWindow(Session& session, const Options& options, AudioRing* audio) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "quastron-play: no window: %s\n", SDL_GetError());
        return EXIT_FAILURE;
    }
    // Without a ring, or with sound switched off, this stays 0, which is no device in SDL, and the
    // window opens all the same.
    const SDL_AudioDeviceID device = audio != nullptr && options.sound ? openHostAudio(*audio) : 0;

    int w = options.width;
    int h = options.height;
    // One missing size is enough to have both worked out, so that the window gets the face's
    // shape. A screen 1080 high gives h = 918 and w = 918 * 33 / 41 = 738. Where SDL cannot tell
    // the screen's height, 900 is assumed.
    if (w == 0 || h == 0) {
        SDL_DisplayMode mode{};
        const int screenH = SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.h : 900;
        h = std::max(200, screenH * 85 / 100);
        w = static_cast<int>(h * kFaceAspect);
    }
    requestFlatSurface();
    SDL_Window* window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        std::fprintf(stderr, "quastron-play: no window: %s\n", SDL_GetError());
        SDL_Quit();
        return EXIT_FAILURE;
    }
    SDL_Renderer* renderer = makeRenderer(window);
    std::unique_ptr<TubeRenderer> tube =
        renderer != nullptr ? std::make_unique<TubeRenderer>(renderer, options.persistenceMs, options.glow) : nullptr;
    // A missing renderer leaves `tube` null, so this one test covers both failures.
    if (tube == nullptr || !tube->ready()) {
        std::fprintf(stderr, "quastron-play: no renderer that draws into textures: %s\n", SDL_GetError());
        tube.reset();
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        SDL_DestroyWindow(window);
        SDL_Quit();
        return EXIT_FAILURE;
    }
    const int status = showTube(session, options, window, renderer, *tube);
    // programFrameTick holds the program's thread while the session is paused; quitting during a
    // pause must let it go.
    session.setPaused(false);
    closeHostAudio(device);
    // Taken down in the reverse order of making: the tube draws with the renderer, and the
    // renderer belongs to the window.
    tube.reset();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

namespace {

// A pass of the loop takes the waiting events, hands the controllers to the session, lays out if
// asked, waits briefly for a refresh and draws if something changed. The lambdas share the locals
// below, which is how a key press reaches the layout and the drawing.
int showTube(Session& session, const Options& options, SDL_Window* window, SDL_Renderer* renderer, TubeRenderer& tubeRef) {
    TubeRenderer* tube = &tubeRef;
    KeyBindings bindings;
    // What loadKeysConf reports is printed and play goes on with the bindings as they then are.
    for (const std::string& line : loadKeysConf(keysConfPath(), bindings)) {
        std::fprintf(stderr, "quastron-play: %s\n", line.c_str());
    }
    WindowPlacement placement(window);
    if (options.fullscreen) {
        placement.setFullscreen(true);
    }

    Gamepad gamepad;
    gamepad.openFirst();
    HeldKeys held;
    TextPanel keyLine(renderer), overlay(renderer);
    const std::vector<std::string> helpLines = helpOverlay(options.program, bindings);
    std::vector<std::string> keyLines;
    std::uint64_t seen = 0;
    console::Refresh refresh;
    // `dirty` and `relayout` start true so that the first pass sets the sizes and draws the window
    // before any refresh has come.
    bool haveRefresh = false, showHelp = false, dirty = true, relayout = true;
    int outW = 0, outH = 0;
    SDL_Rect tubeRect{0, 0, 1, 1};
    int status = EXIT_SUCCESS;

    // The order matters: the key line is set first because its height decides the area left for
    // the tube, and the tube's width then decides the size of the help text. False only when the
    // tube cannot be resized.
    auto layout = [&] {
        // In pixels, which can be more than the window's own units on a high-density display.
        SDL_GetRendererOutputSize(renderer, &outW, &outH);
        outW = std::max(outW, 16);
        outH = std::max(outH, 16);
        // One more screen pixel for each font pixel per 560 of width: 1200 wide gives 2.
        const int scale = std::max(1, outW / 560);
        // Of the 4 * scale held back, half is the panel's own padding of one font pixel on each
        // side; the rest is spare.
        const std::size_t fits = static_cast<std::size_t>(std::max(1, (outW - 4 * scale) / (kGlyphAdvance * scale)));
        keyLines = wrapped(session.paused() ? std::string("PAUSED - P to go on | ") + kWindowKeyLine : kWindowKeyLine,
                           fits);
        keyLine.set(keyLines, scale, 1, kTextColour, 0xFF000000u);
        const int area = std::max(1, outH - keyLine.height());
        // The largest rectangle of the face's shape in the area above the key line.
        int tw = outW, th = static_cast<int>(outW / kFaceAspect);
        // The full width is tried first. With 1000 by 800 to fill, th = 1000 * 41 / 33 = 1242 is
        // too high, so th becomes 800 and tw = 800 * 33 / 41 = 643.
        if (th > area) {
            th = area;
            tw = static_cast<int>(area * kFaceAspect);
        }
        tubeRect = SDL_Rect{(outW - tw) / 2, (area - th) / 2, std::max(tw, 1), std::max(th, 1)};
        // A layout that leaves the tube's size alone, as a pause often does, keeps its picture
        // untouched.
        if (tube->width() != tubeRect.w || tube->height() != tubeRect.h) {
            if (!tube->resize(tubeRect.w, tubeRect.h)) {
                return false;
            }
            // A new size needs the picture drawn anew, and while paused no refresh may come to do
            // it, so the last one is added again.
            if (haveRefresh) {
                tube->add(refresh, console::frameFor(refresh, options.framing));  // a paused picture stays
            }
        }
        overlay.set(helpLines, std::max(2, tubeRect.w / 300), 2, kOverlayColour, kOverlayBackground);
        relayout = false;
        dirty = true;
        return true;
    };

    // Carries out one bound action, from a key or a gamepad button. It is called for press and
    // release; only the controllers use both. The result is whether to go on running.
    auto act = [&](const Action& a, bool down) {
        switch (a.kind) {
        case Action::Kind::Pad:
            held.set(a.pad, down);
            break;
        case Action::Kind::Quit:
            return !down;  // false: stop
        case Action::Kind::Reset:
            if (down) session.requestReset();
            break;
        case Action::Kind::Pause:
            if (down) {
                // The PAUSED text lengthens the key line and may wrap it onto one more line, which
                // takes height from the tube.
                session.setPaused(!session.paused());
                relayout = true;
            }
            break;
        case Action::Kind::Fullscreen:
            if (down) placement.setFullscreen(!placement.fullscreen());
            break;
        case Action::Kind::Screenshot:
            if (down) {
                std::vector<std::uint8_t> rgb;
                const std::string name = screenshotName();
                // The image has the tube's width and height, not the window's.
                if (tube->read(rgb) &&
                    console::writePngFile(name, rgb, static_cast<std::uint32_t>(tube->width()),
                                          static_cast<std::uint32_t>(tube->height()), console::PngColour::Rgb)) {
                    std::printf("screenshot: %s\n", std::filesystem::absolute(name).c_str());
                } else {
                    std::fprintf(stderr, "quastron-play: screenshot %s: %s\n", name.c_str(),
                                 errno != 0 ? std::strerror(errno) : SDL_GetError());
                }
                std::fflush(stdout);
            }
            break;
        case Action::Kind::Help:
            if (down) {
                showHelp = !showHelp;
                // Only a redraw: layout has already made the overlay's texture.
                dirty = true;
            }
            break;
        case Action::Kind::Nothing:
            break;
        }
        return true;
    };

    for (bool running = true; running;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                running = false;
            } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
                const bool down = e.type == SDL_KEYDOWN;
                const SDL_Keycode k = e.key.keysym.sym;
                // Comes before the bindings, and its `continue` covers the release too, so that
                // Enter with Alt held does not also act as whatever Enter is bound to.
                if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
                    if (down && !e.key.repeat) placement.setFullscreen(!placement.fullscreen());
                    continue;
                }
                const Action a = bindings.forKey(k);
                if (a.kind != Action::Kind::Pad && e.key.repeat) {
                    continue;  // a held window key acts once
                }
                // act stands on the left so that it runs even after an earlier event has asked to
                // stop, and `&& running` keeps that request from being undone.
                running = act(a, down) && running;
            } else if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP) {
                const Action a = bindings.forButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
                // Buttons bound to the controllers are not handled here; gamepad.addTo brings them
                // in below, once a pass.
                if (a.kind != Action::Kind::Pad) {
                    running = act(a, e.type == SDL_CONTROLLERBUTTONDOWN) && running;
                }
            } else if (gamepad.onEvent(e)) {
            } else if (e.type == SDL_WINDOWEVENT) {
                // Only a change of size needs a new layout, but any window event, such as being
                // uncovered, has the picture drawn again.
                relayout = relayout || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
                dirty = true;
            } else if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
                relayout = true;
                // layout leaves a tube alone when its size already fits; 1 by 1 makes the sizes
                // differ, which forces the resize and the last refresh with it.
                tube->resize(1, 1);  // the phosphor's content is gone: made again by layout
            }
        }
        if (!running) {
            break;
        }
        // Starts from the held keys on each pass, so a gamepad's input is added for this pass and
        // does not stick.
        PadState pads = held.pads();
        gamepad.addTo(pads, bindings);
        session.setPads(pads);
        // Done before the refresh is added, so that the refresh is drawn at the new size.
        if (relayout && !layout()) {
            std::fprintf(stderr, "quastron-play: no picture: %s\n", SDL_GetError());
            status = EXIT_FAILURE;
            break;
        }
        // Wait a little for the next refresh: the picture changes only when one arrives.
        if (session.latest(seen, refresh, std::chrono::milliseconds(10))) {
            haveRefresh = true;
            // A refresh that shows the same picture as the one before needs no drawing.
            if (tube->add(refresh, console::frameFor(refresh, options.framing))) dirty = true;
        }
        if (!dirty) {
            continue;
        }
        // The tube is drawn into textures; the window must be the target again before anything is
        // put on it.
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        // Black also fills the bars left beside or above the tube.
        SDL_RenderClear(renderer);
        tube->show(tubeRect);
        // A key line wider than the window starts at the left edge, so that its beginning can be
        // read.
        keyLine.show(std::max(0, (outW - keyLine.width()) / 2), outH - keyLine.height());
        if (showHelp) {
            overlay.show(tubeRect.x + (tubeRect.w - overlay.width()) / 2, tubeRect.y + (tubeRect.h - overlay.height()) / 2);
        }
        SDL_RenderPresent(renderer);
        dirty = false;
    }
    return status;
}

}  // namespace

}  // namespace quastron::play

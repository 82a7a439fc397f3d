#include "play/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "play/AudioRing.h"
#include "play/HelpFont.h"
#include "play/Keys.h"
#include "play/TubeShading.h"

namespace quastron::play {

namespace {

// The face is 33 000 units wide and 41 000 high.
constexpr double kFaceAspect = 33.0 / 41.0;
constexpr std::uint32_t kHelpColour = 0xFF8FA3B8u;
constexpr std::uint32_t kBackground = 0xFF000000u;

struct KeyBinding {
    SDL_Keycode key;
    PadKeyBinding binding;
};

constexpr KeyBinding kKeys[] = {
    {SDLK_a, {0, PadKey::Button1}},  {SDLK_s, {0, PadKey::Button2}},    {SDLK_d, {0, PadKey::Button3}},
    {SDLK_f, {0, PadKey::Button4}},  {SDLK_UP, {0, PadKey::Up}},        {SDLK_DOWN, {0, PadKey::Down}},
    {SDLK_LEFT, {0, PadKey::Left}},  {SDLK_RIGHT, {0, PadKey::Right}},  {SDLK_1, {1, PadKey::Button1}},
    {SDLK_2, {1, PadKey::Button2}},  {SDLK_3, {1, PadKey::Button3}},    {SDLK_4, {1, PadKey::Button4}},
    {SDLK_i, {1, PadKey::Up}},       {SDLK_k, {1, PadKey::Down}},       {SDLK_j, {1, PadKey::Left}},
    {SDLK_l, {1, PadKey::Right}},
};

// The gamepad drives controller 1: face buttons A B X Y are buttons 1-4, the left stick
// and the direction pad the stick.
struct Gamepad {
    SDL_GameController* pad = nullptr;

    void openFirst() {
        for (int i = 0; pad == nullptr && i < SDL_NumJoysticks(); ++i) {
            if (SDL_IsGameController(i)) {
                pad = SDL_GameControllerOpen(i);
            }
        }
    }
    void addTo(PadState& p) const {
        if (pad == nullptr) {
            return;
        }
        const SDL_GameControllerButton buttons[] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                                    SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y};
        for (int b = 0; b < 4; ++b) {
            if (SDL_GameControllerGetButton(pad, buttons[b])) {
                p.buttons[0] |= static_cast<std::uint8_t>(1u << b);
            }
        }
        if (p.stickX[0] == 0 && p.stickY[0] == 0) {
            // SDL's axes run -32768..32767 with y downwards; the console's stick y is up.
            int x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX) / 256;
            int y = -(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY) + 1) / 256;
            if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) x = -128;
            if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) x = 127;
            if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP)) y = 127;
            if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) y = -128;
            p.stickX[0] = static_cast<std::int8_t>(std::clamp(x, -128, 127));
            p.stickY[0] = static_cast<std::int8_t>(std::clamp(y, -128, 127));
        }
    }
};

void audioCallback(void* user, Uint8* stream, int bytes) {
    auto* ring = static_cast<AudioRing*>(user);
    ring->pull(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

// The help line's font scale for a window `w` pixels wide, and the help cut into as many
// lines as that width needs (at its " | " separators).
int helpScaleFor(int w) { return std::max(1, w / 560); }
std::vector<std::string> helpLinesFor(const std::string& help, int w) {
    const int scale = helpScaleFor(w);
    const std::size_t fits = static_cast<std::size_t>(std::max(1, (w - 4 * scale) / (kGlyphAdvance * scale)));
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t start = 0; start <= help.size();) {
        std::size_t end = help.find(" | ", start);
        const std::string piece = help.substr(start, end == std::string::npos ? std::string::npos : end - start);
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
    lines.push_back(line);
    return lines;
}
int helpHeightFor(const std::vector<std::string>& lines, int w) {
    const int scale = helpScaleFor(w);
    return static_cast<int>(lines.size()) * (kGlyphHeight + 2) * scale + 4;
}

}  // namespace

bool windowAvailable() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

int runWindow(Session& session, const Options& options, AudioRing* audio) {
    Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;
    if (SDL_Init(systems) != 0) {
        std::fprintf(stderr, "quastron-play: no window: %s\n", SDL_GetError());
        return EXIT_FAILURE;
    }
    SDL_AudioDeviceID device = 0;
    if (audio != nullptr && options.sound && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = audio->sampleRate();
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = audioCallback;
        want.userdata = audio;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device != 0) {
            SDL_PauseAudioDevice(device, 0);
        }
    }

    int w = options.width;
    int h = options.height;
    if (w == 0 || h == 0) {
        SDL_DisplayMode mode{};
        const int screenH = SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.h : 900;
        h = std::max(200, screenH * 85 / 100);
        w = static_cast<int>(h * kFaceAspect);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* window = SDL_CreateWindow("Quastron on the emulated console", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window == nullptr) {
        std::fprintf(stderr, "quastron-play: no window: %s\n", SDL_GetError());
        SDL_Quit();
        return EXIT_FAILURE;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) {
        std::fprintf(stderr, "quastron-play: no renderer: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return EXIT_FAILURE;
    }

    Gamepad gamepad;
    gamepad.openFirst();
    HeldKeys held;
    SDL_Texture* texture = nullptr;
    std::unique_ptr<TubeShading> shading;
    std::vector<std::uint32_t> pixels;
    int texW = 0, texH = 0;
    std::uint64_t seen = 0;
    console::Refresh refresh;
    auto last = std::chrono::steady_clock::now();
    const std::string help = std::string(kKeyHelp) + " | Esc quit";
    int status = EXIT_SUCCESS;

    for (bool running = true; running;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                running = false;
            } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
                const SDL_Keycode k = e.key.keysym.sym;
                const bool down = e.type == SDL_KEYDOWN;
                if (down && k == SDLK_ESCAPE) {
                    running = false;
                } else if (down && !e.key.repeat && (k == SDLK_r || k == SDLK_F5)) {
                    session.requestReset();
                }
                for (const KeyBinding& b : kKeys) {
                    if (b.key == k) {
                        held.set(b.binding, down);
                    }
                }
            } else if (e.type == SDL_CONTROLLERDEVICEADDED && gamepad.pad == nullptr) {
                gamepad.openFirst();
            } else if (e.type == SDL_CONTROLLERDEVICEREMOVED && gamepad.pad != nullptr &&
                       !SDL_GameControllerGetAttached(gamepad.pad)) {
                SDL_GameControllerClose(gamepad.pad);
                gamepad.pad = nullptr;
            }
        }
        PadState pads = held.pads();
        gamepad.addTo(pads);
        session.setPads(pads);

        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(renderer, &outW, &outH);
        outW = std::max(outW, 16);
        const std::vector<std::string> helpLines = helpLinesFor(help, outW);
        const int helpHeight = helpHeightFor(helpLines, outW);
        outH = std::max(outH, 16 + helpHeight);
        if (outW != texW || outH != texH) {
            if (texture != nullptr) {
                SDL_DestroyTexture(texture);
            }
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, outW, outH);
            shading = std::make_unique<TubeShading>(outW, outH - helpHeight, options.persistenceMs,
                                                    options.glow);
            texW = outW;
            texH = outH;
            if (texture == nullptr) {
                std::fprintf(stderr, "quastron-play: no texture: %s\n", SDL_GetError());
                status = EXIT_FAILURE;
                break;
            }
        }

        const auto now = std::chrono::steady_clock::now();
        shading->elapse(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        // Wait a little for the next refresh rather than spinning; vsync paces the rest.
        if (session.latest(seen, refresh, std::chrono::milliseconds(5))) {
            shading->add(refresh, console::frameFor(refresh, options.framing));
        }
        shading->shade(pixels);
        pixels.resize(static_cast<std::size_t>(texW) * texH, kBackground);
        std::fill(pixels.begin() + static_cast<std::ptrdiff_t>(shading->width()) * shading->height(), pixels.end(),
                  kBackground);
        const int scale = helpScaleFor(texW);
        for (std::size_t i = 0; i < helpLines.size(); ++i) {
            drawText(pixels, texW, texH, 2 * scale,
                     shading->height() + 2 + scale + static_cast<int>(i) * (kGlyphHeight + 2) * scale, helpLines[i],
                     scale, kHelpColour);
        }
        SDL_UpdateTexture(texture, nullptr, pixels.data(), texW * static_cast<int>(sizeof(std::uint32_t)));
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }

    if (device != 0) {
        SDL_CloseAudioDevice(device);
    }
    shading.reset();
    if (texture != nullptr) {
        SDL_DestroyTexture(texture);
    }
    if (gamepad.pad != nullptr) {
        SDL_GameControllerClose(gamepad.pad);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace quastron::play

// A displayed frame of the window, drawn by the graphics stack: the 300-line reference scene
// landing on the phosphor, the phosphor shown in the window, and the frame presented. On a
// machine without a GPU this is Mesa's software rasteriser (its threads included, as the
// time is measured on the wall clock); without a display, SDL's offscreen driver gives it a
// surface of the same size. Each frame is waited for to the end (a pixel read back), so
// nothing is left queued in the driver.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "BusyFrame.h"
#include "play/TubeRenderer.h"

namespace {

using namespace quastron::console;

// `lines` false: the same frame with nothing lit, the part of the cost that is the window's
// clear, the picture's copy to the display and the read-back, whatever the tube shows.
void displayedFrame(benchmark::State& state, bool lines) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    if (std::getenv("DISPLAY") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    quastron::play::requestFlatSurface();  // as the window asks
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, w, h, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    if (renderer == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    {
        // The tube in its portrait shape, as tall as the window (the key line aside).
        const int th = h - 16, tw = th * 33 / 41;
        const SDL_Rect where{(w - tw) / 2, 0, tw, th};
        quastron::play::TubeRenderer tube(renderer, 4.0, 0.3);  // the window's defaults
        tube.resize(tw, th);
        const Refresh r = lines ? busyFrame() : Refresh{};
        const Frame frame = frameFor(r, Framing::Face);
        std::uint32_t pixel = 0;
        const SDL_Rect one{w / 2, h / 2, 1, 1};
        for (auto _ : state) {
            tube.add(r, frame);
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            tube.show(where);
            SDL_RenderPresent(renderer);
            SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
            benchmark::DoNotOptimize(pixel);
        }
        char label[96];
        std::snprintf(label, sizeof label, "%s, %d x %d window, %s renderer on %s", lines ? "300 lines" : "dark", w, h, info.name,
                      SDL_GetCurrentVideoDriver());
        state.SetLabel(label);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
void BM_WindowDisplayedFrame(benchmark::State& state) { displayedFrame(state, true); }
void BM_WindowDarkFrame(benchmark::State& state) { displayedFrame(state, false); }
BENCHMARK(BM_WindowDarkFrame)->Args({703, 870})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowDisplayedFrame)->Args({703, 870})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

#include "play/TubeRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace quastron::play {

namespace {

// The profiles' textures: square, the spot's centre in the middle.
constexpr int kProfileSize = 64;
// Screen colour: the phosphor is white with a touch of blue.
constexpr float kTint[3] = {0.92f, 0.96f, 1.0f};
// The glow reaches this many spot radii from the line.
constexpr float kGlowReach = 4.0f;
// The glow's light at the line, per unit of --glow, relative to the line's own.
constexpr float kGlowLevel = 0.2f;
// Vertices and indices of one segment: one quad, a spot's radius beyond either end. A line
// takes the profile across it (the texture's middle column), a dot the whole round spot.
constexpr int kVerticesPerSegment = 4;
constexpr int kIndicesPerSegment = 6;
// Below this share of the last picture the phosphor keeps, a refresh is drawn alone: the
// rest would be less than a step of the display's 8-bit levels at full brightness.
constexpr float kKeepNegligible = 1.0f / 128.0f;

// Light to display level: saturates smoothly, so a bright dot looks bright but not clipped.
float toneMap(float light) { return 1.0f - std::exp(-1.8f * light); }

// The light of a segment: its beam brightness times how long the spot dwelt per length. The
// eye's response to that is far from linear: a line swept ten times faster than a dot dwells
// looks dimmer, not ten times dimmer. The square root narrows the range the dwell gives, so
// a letter's fast strokes keep enough light to be read next to the dots at their ends.
float lightOf(const console::Segment& s, float lengthPx) {
    return static_cast<float>(s.brightness / 127.0 * std::sqrt(console::dwellGain(s, lengthPx)));
}

// A white texture whose alpha is `profile(distance from the centre, 0 at the centre and 1
// at the edge's middle)`; drawn additively, its alpha scales the light.
SDL_Texture* profileTexture(SDL_Renderer* r, float (*profile)(float)) {
    SDL_Texture* t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kProfileSize, kProfileSize);
    if (t == nullptr) {
        return nullptr;
    }
    std::array<std::uint32_t, kProfileSize * kProfileSize> px{};
    for (int y = 0; y < kProfileSize; ++y) {
        for (int x = 0; x < kProfileSize; ++x) {
            const float dx = (x + 0.5f) / kProfileSize * 2.0f - 1.0f;
            const float dy = (y + 0.5f) / kProfileSize * 2.0f - 1.0f;
            const float a = std::clamp(profile(std::sqrt(dx * dx + dy * dy)), 0.0f, 1.0f);
            px[static_cast<std::size_t>(y) * kProfileSize + x] =
                (static_cast<std::uint32_t>(std::lround(a * 255.0f)) << 24) | 0x00FFFFFFu;
        }
    }
    SDL_UpdateTexture(t, nullptr, px.data(), kProfileSize * static_cast<int>(sizeof(std::uint32_t)));
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

float spotProfile(float d) { return 1.0f - d; }
float glowProfile(float d) { return std::exp(-4.0f * d * d) - std::exp(-4.0f); }

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

TubeRenderer::TubeRenderer(SDL_Renderer* renderer, double persistenceMs, double glow)
    : renderer_(renderer), persistenceMs_(persistenceMs), glow_(static_cast<float>(glow)) {
    profile_ = profileTexture(renderer_, spotProfile);
    glowProfile_ = profileTexture(renderer_, glowProfile);
    // Room for a busy refresh from the start; a bigger one grows these once.
    constexpr std::size_t kSegments = 4096;
    spot_.reserve(kSegments * kVerticesPerSegment);
    glowSpot_.reserve(kSegments * kVerticesPerSegment);
    indices_.reserve(kSegments * kIndicesPerSegment);
}

TubeRenderer::~TubeRenderer() {
    for (SDL_Texture* t : {profile_, glowProfile_, phosphor_}) {
        if (t != nullptr) {
            SDL_DestroyTexture(t);
        }
    }
}

bool TubeRenderer::resize(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (phosphor_ != nullptr && w == width_ && h == height_) {
        return true;
    }
    if (phosphor_ != nullptr) {
        SDL_DestroyTexture(phosphor_);
    }
    phosphor_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (phosphor_ == nullptr) {
        return false;
    }
    SDL_SetTextureBlendMode(phosphor_, SDL_BLENDMODE_NONE);
    width_ = w;
    height_ = h;
    // The spot is about three pixels across in a picture of 450 pixels; bigger ones get a
    // proportionally wider spot so lines keep their look.
    spotRadius_ = std::max(1.5f, static_cast<float>(std::min(w, h)) / 450.0f);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, phosphor_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, previous);
    return true;
}

void TubeRenderer::appendSegment(const console::Segment& s, float scale, float offsetX, float offsetY,
                                 float weight) {
    const float x0 = static_cast<float>(s.x0) * scale + offsetX;
    const float y0 = offsetY - static_cast<float>(s.y0) * scale;
    const float x1 = static_cast<float>(s.x1) * scale + offsetX;
    const float y1 = offsetY - static_cast<float>(s.y1) * scale;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        return;
    }
    const float lengthPx = std::hypot(x1 - x0, y1 - y0);
    const float level = toneMap(lightOf(s, lengthPx)) * weight;
    if (level <= 0.0f) {
        return;
    }
    // Along the segment and across it, in pixels; a dot points anywhere.
    const float ux = lengthPx > 0.0f ? (x1 - x0) / lengthPx : 1.0f;
    const float uy = lengthPx > 0.0f ? (y1 - y0) / lengthPx : 0.0f;
    const bool dot = lengthPx < 1.0f;
    auto quad = [&](std::vector<SDL_Vertex>& out, float radius, float strength) {
        const SDL_Color c{channel(strength * kTint[0]), channel(strength * kTint[1]), channel(strength * kTint[2]), 255};
        const float ax = ux * radius, ay = uy * radius;  // along, one radius
        const float nx = -ay, ny = ax;                    // across, one radius
        const float u0 = dot ? 0.0f : 0.5f, u1 = dot ? 1.0f : 0.5f;
        out.push_back(SDL_Vertex{{x0 - ax + nx, y0 - ay + ny}, c, {u0, 0.0f}});
        out.push_back(SDL_Vertex{{x0 - ax - nx, y0 - ay - ny}, c, {u0, 1.0f}});
        out.push_back(SDL_Vertex{{x1 + ax + nx, y1 + ay + ny}, c, {u1, 0.0f}});
        out.push_back(SDL_Vertex{{x1 + ax - nx, y1 + ay - ny}, c, {u1, 1.0f}});
    };
    quad(spot_, spotRadius_, level);
    if (glow_ > 0.0f) {
        quad(glowSpot_, spotRadius_ * kGlowReach, level * glow_ * kGlowLevel);
    }
}

void TubeRenderer::drawLight() {
    const std::size_t segments = spot_.size() / kVerticesPerSegment;
    while (indices_.size() < segments * kIndicesPerSegment) {
        const int a = static_cast<int>(indices_.size() / kIndicesPerSegment) * kVerticesPerSegment;
        for (int i : {a, a + 1, a + 2, a + 1, a + 3, a + 2}) {
            indices_.push_back(i);
        }
    }
    if (!glowSpot_.empty()) {
        SDL_RenderGeometry(renderer_, glowProfile_, glowSpot_.data(), static_cast<int>(glowSpot_.size()),
                           indices_.data(), static_cast<int>(glowSpot_.size() / kVerticesPerSegment * kIndicesPerSegment));
    }
    if (!spot_.empty()) {
        SDL_RenderGeometry(renderer_, profile_, spot_.data(), static_cast<int>(spot_.size()), indices_.data(),
                           static_cast<int>(segments * kIndicesPerSegment));
    }
}

void TubeRenderer::add(const console::Refresh& refresh, const console::Frame& frame) {
    if (phosphor_ == nullptr) {
        return;
    }
    // The share of the picture this refresh takes: the time it was on the screen against
    // the persistence.
    const double ms = refresh.end > refresh.start
                          ? static_cast<double>(refresh.end - refresh.start) / (1000.0 * console::kTicksPerMicro)
                          : 20.0;
    const float keep = persistenceMs_ > 0.0 ? static_cast<float>(std::exp(-ms / persistenceMs_)) : 0.0f;
    // With next to nothing kept, the refresh is drawn straight into the window when it is
    // shown: no render target to fade and copy, which is most of the cost on a software
    // rasteriser.
    alone_ = keep < kKeepNegligible;
    const float scale = static_cast<float>(std::min(width_ / frame.width(), height_ / frame.height()));
    const float offsetX = width_ / 2.0f - static_cast<float>((frame.left + frame.right) / 2.0) * scale;
    const float offsetY = height_ / 2.0f + static_cast<float>((frame.bottom + frame.top) / 2.0) * scale;
    spot_.clear();
    glowSpot_.clear();
    for (const console::Segment& s : refresh.segments) {
        appendSegment(s, scale, offsetX, offsetY, alone_ ? 1.0f : 1.0f - keep);
    }
    if (alone_) {
        return;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, phosphor_);
    // picture *= keep: black laid over it with an opacity of 1 - keep.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, channel(1.0f - keep));
    SDL_RenderFillRect(renderer_, nullptr);
    drawLight();
    SDL_SetRenderTarget(renderer_, previous);
}

void TubeRenderer::show(const SDL_Rect& where) {
    if (phosphor_ == nullptr) {
        return;
    }
    if (alone_) {
        SDL_RenderSetViewport(renderer_, &where);
        drawLight();
        SDL_RenderSetViewport(renderer_, nullptr);
    } else {
        SDL_RenderCopy(renderer_, phosphor_, nullptr, &where);
    }
}

bool TubeRenderer::read(std::vector<std::uint8_t>& rgb) {
    if (phosphor_ == nullptr) {
        return false;
    }
    readBack_.resize(static_cast<std::size_t>(width_) * height_);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, phosphor_);
    if (alone_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        drawLight();
    }
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, readBack_.data(),
                                         width_ * static_cast<int>(sizeof(std::uint32_t))) == 0;
    SDL_SetRenderTarget(renderer_, previous);
    if (!ok) {
        return false;
    }
    rgb.resize(readBack_.size() * 3);
    for (std::size_t i = 0; i < readBack_.size(); ++i) {
        rgb[3 * i] = static_cast<std::uint8_t>(readBack_[i] >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(readBack_[i] >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(readBack_[i]);
    }
    return true;
}

}  // namespace quastron::play

#include "play/TubeRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace quastron::play {

namespace {

// The light texture: two squares of kProfileSize texels, one above the other. The top one
// holds a line's profiles across it (v, from one edge of its quad to the other): the spot's
// in its left half, the glow's in its right half, the same in every column of a half. The
// bottom one is a dot: its spot and its glow together, round.
constexpr int kProfileSize = 128;
// Screen colour: the phosphor is white with a touch of blue.
constexpr float kTint[3] = {0.92f, 0.96f, 1.0f};
// The glow reaches this many spot radii from the line.
constexpr float kGlowReach = 4.0f;
// The glow's light at the line, per unit of --glow, relative to the line's own.
constexpr float kGlowLevel = 0.2f;
// A segment is drawn as quads: a line as two (its spot, its glow), a dot as one.
constexpr int kVerticesPerQuad = 4;
constexpr int kIndicesPerQuad = 6;
// Below this share of the last picture the phosphor keeps, a refresh is drawn alone: the
// rest would be less than a step of the display's 8-bit levels at full brightness.
constexpr float kKeepNegligible = 1.0f / 128.0f;

// Two refreshes' geometry the same to the bit: the same picture.
bool sameLight(const std::vector<SDL_Vertex>& a, const std::vector<SDL_Vertex>& b) {
    static_assert(sizeof(SDL_Vertex) == 5 * sizeof(float), "SDL_Vertex has no padding to compare");
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(SDL_Vertex)) == 0);
}

// Light to display level: saturates smoothly, so a bright dot looks bright but not clipped.
float toneMap(float light) { return 1.0f - std::exp(-1.8f * light); }

// The light of a segment: its beam brightness times how long the spot dwelt per length. The
// eye's response to that is far from linear: a line swept ten times faster than a dot dwells
// looks dimmer, not ten times dimmer. The square root narrows the range the dwell gives, so
// a letter's fast strokes keep enough light to be read next to the dots at their ends.
float lightOf(const console::Segment& s, float lengthPx) {
    return static_cast<float>(s.brightness / 127.0 * std::sqrt(console::dwellGain(s, lengthPx)));
}

// The spot: a cone, full at the centre, dark at its radius (`d` in spot radii).
float spotProfile(float d) { return std::max(0.0f, 1.0f - d); }
// The glow: a wide soft bell, dark at its reach (`d` in glow radii).
float glowProfile(float d) { return std::max(0.0f, std::exp(-4.0f * d * d) - std::exp(-4.0f)); }

// Texture columns of a line's spot and of its glow.
constexpr float kLineSpotU = 0.25f;
constexpr float kLineGlowU = 0.75f;

// The light texture (see kProfileSize) for a glow of `glow` (the line's own light 1) reaching
// `reach` spot radii. A dot's alpha is its light over its peak (`peak`, the light at its
// centre): drawn additively, a vertex colour of level * peak gives the dot and its glow.
SDL_Texture* lightTexture(SDL_Renderer* r, float glow, float reach, float& peak) {
    SDL_Texture* t =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kProfileSize, 2 * kProfileSize);
    if (t == nullptr) {
        return nullptr;
    }
    // A dot's light `d` from its centre, in glow radii.
    auto dot = [&](float d) { return spotProfile(d * reach) + glow * glowProfile(d); };
    peak = dot(0.0f);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(kProfileSize) * 2 * kProfileSize);
    auto at = [](int i) { return (i + 0.5f) / kProfileSize * 2.0f - 1.0f; };  // texel centre, -1 to 1
    auto set = [&](int x, int y, float a) {
        px[static_cast<std::size_t>(y) * kProfileSize + x] =
            (static_cast<std::uint32_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f)) << 24) | 0x00FFFFFFu;
    };
    for (int y = 0; y < kProfileSize; ++y) {
        for (int x = 0; x < kProfileSize; ++x) {
            set(x, y, x < kProfileSize / 2 ? spotProfile(std::abs(at(y))) : glowProfile(std::abs(at(y))));
            set(x, kProfileSize + y, dot(std::hypot(at(x), at(y))) / peak);
        }
    }
    SDL_UpdateTexture(t, nullptr, px.data(), kProfileSize * static_cast<int>(sizeof(std::uint32_t)));
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

void requestFlatSurface() {
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

TubeRenderer::TubeRenderer(SDL_Renderer* renderer, double persistenceMs, double glow)
    : renderer_(renderer), persistenceMs_(persistenceMs), glow_(static_cast<float>(glow)) {
    reach_ = glow_ > 0.0f ? kGlowReach : 1.0f;
    light_ = lightTexture(renderer_, glow_ * kGlowLevel, reach_, peak_);
    // Room for a busy refresh from the start; a bigger one grows these once.
    constexpr std::size_t kQuads = 8192;
    vertices_.reserve(kQuads * kVerticesPerQuad);
    indices_.reserve(kQuads * kIndicesPerQuad);
}

TubeRenderer::~TubeRenderer() {
    for (SDL_Texture* t : {light_, phosphor_}) {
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
    // How far out a quad's corner may lie: a line is cut at its light's reach outside the
    // picture and its corners lie up to 1.4 reaches beyond that; a dot's, 2 reaches out.
    margin_ = static_cast<int>(std::ceil((2.0f + std::sqrt(2.0f)) * spotRadius_ * reach_)) + 1;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, phosphor_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderTarget(renderer_, previous);
    return true;
}

void TubeRenderer::appendSegment(const console::Segment& s, float scale, float offsetX, float offsetY,
                                 float weight) {
    float x0 = static_cast<float>(s.x0) * scale + offsetX;
    float y0 = offsetY - static_cast<float>(s.y0) * scale;
    float x1 = static_cast<float>(s.x1) * scale + offsetX;
    float y1 = offsetY - static_cast<float>(s.y1) * scale;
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
    // Only what lights the picture is drawn: a line is cut where it leaves the picture by
    // more than its light reaches (its ends there are square, as the line itself across), a
    // dot that far out is left out. So no quad reaches further out than the margin, and the
    // graphics stack never has to clip one (which a software rasteriser does slowly, for
    // every triangle drawn with it).
    const float reach = spotRadius_ * reach_;
    const float left = -reach, right = static_cast<float>(width_) + reach;
    const float top = -reach, bottom = static_cast<float>(height_) + reach;
    if (lengthPx < 1.0f) {
        if (std::max(x0, x1) < left || std::min(x0, x1) > right || std::max(y0, y1) < top || std::min(y0, y1) > bottom) {
            return;
        }
    } else {
        // The part of the line inside, from t0 to t1 of its length (in double: a line far
        // longer than the picture is cut without losing where it runs).
        double t0 = 0.0, t1 = 1.0;
        const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
        for (const auto& [p, q] : {std::pair{-dx, static_cast<double>(x0) - left}, std::pair{dx, static_cast<double>(right) - x0},
                                   std::pair{-dy, static_cast<double>(y0) - top}, std::pair{dy, static_cast<double>(bottom) - y0}}) {
            if (p == 0.0) {
                if (q < 0.0) {
                    return;  // alongside the picture, outside it
                }
            } else if (p < 0.0) {
                t0 = std::max(t0, q / p);
            } else {
                t1 = std::min(t1, q / p);
            }
        }
        if (t0 > t1) {
            return;
        }
        x1 = static_cast<float>(x0 + t1 * dx);
        y1 = static_cast<float>(y0 + t1 * dy);
        x0 = static_cast<float>(x0 + t0 * dx);
        y0 = static_cast<float>(y0 + t0 * dy);
    }
    const float m = static_cast<float>(margin_);
    x0 += m;
    y0 += m;
    x1 += m;
    y1 += m;
    // `radius` beyond either end and on either side, from texture column u0 at the start to
    // u1 at the end, rows v0 to v1 across.
    auto quad = [&](float radius, float strength, float u0, float u1, float v0, float v1) {
        const SDL_Color c{channel(strength * kTint[0]), channel(strength * kTint[1]), channel(strength * kTint[2]), 255};
        const float ax = ux * radius, ay = uy * radius;  // along, one radius
        const float nx = -ay, ny = ax;                    // across, one radius
        vertices_.push_back(SDL_Vertex{{x0 - ax + nx, y0 - ay + ny}, c, {u0, v0}});
        vertices_.push_back(SDL_Vertex{{x0 - ax - nx, y0 - ay - ny}, c, {u0, v1}});
        vertices_.push_back(SDL_Vertex{{x1 + ax + nx, y1 + ay + ny}, c, {u1, v0}});
        vertices_.push_back(SDL_Vertex{{x1 + ax - nx, y1 + ay - ny}, c, {u1, v1}});
    };
    if (lengthPx < 1.0f) {
        // A dot: spot and glow in one quad. Its texture holds the light over its peak, so the
        // colour is the level times the peak; a vertex colour stops at full, and what is left
        // over is laid again over the same place.
        for (float strength = level * peak_; strength > 0.5f / 255.0f; strength -= 1.0f) {
            quad(spotRadius_ * reach_, std::min(strength, 1.0f), 0.0f, 1.0f, 0.5f, 1.0f);
        }
        return;
    }
    quad(spotRadius_, level, kLineSpotU, kLineSpotU, 0.0f, 0.5f);
    if (glow_ > 0.0f) {
        quad(spotRadius_ * kGlowReach, level * glow_ * kGlowLevel, kLineGlowU, kLineGlowU, 0.0f, 0.5f);
    }
}

void TubeRenderer::drawLight(int x, int y) {
    const std::size_t quads = vertices_.size() / kVerticesPerQuad;
    while (indices_.size() < quads * kIndicesPerQuad) {
        const int a = static_cast<int>(indices_.size() / kIndicesPerQuad) * kVerticesPerQuad;
        for (int i : {a, a + 1, a + 2, a + 1, a + 3, a + 2}) {
            indices_.push_back(i);
        }
    }
    if (vertices_.empty()) {
        return;
    }
    // The picture with its margin all round, drawn into the picture alone.
    const SDL_Rect around{x - margin_, y - margin_, width_ + 2 * margin_, height_ + 2 * margin_};
    const SDL_Rect inside{margin_, margin_, width_, height_};
    SDL_RenderSetViewport(renderer_, &around);
    SDL_RenderSetClipRect(renderer_, &inside);
    SDL_RenderGeometry(renderer_, light_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(quads * kIndicesPerQuad));
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderSetViewport(renderer_, nullptr);
}

bool TubeRenderer::add(const console::Refresh& refresh, const console::Frame& frame) {
    if (phosphor_ == nullptr) {
        return false;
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
    const bool wasAlone = alone_;
    alone_ = keep < kKeepNegligible;
    const float scale = static_cast<float>(std::min(width_ / frame.width(), height_ / frame.height()));
    const float offsetX = width_ / 2.0f - static_cast<float>((frame.left + frame.right) / 2.0) * scale;
    const float offsetY = height_ / 2.0f + static_cast<float>((frame.bottom + frame.top) / 2.0) * scale;
    vertices_.swap(lastVertices_);
    vertices_.clear();
    for (const console::Segment& s : refresh.segments) {
        appendSegment(s, scale, offsetX, offsetY, alone_ ? 1.0f : 1.0f - keep);
    }
    if (alone_) {
        return !wasAlone || !sameLight(vertices_, lastVertices_);
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, phosphor_);
    // picture *= keep: black laid over it with an opacity of 1 - keep.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, channel(1.0f - keep));
    SDL_RenderFillRect(renderer_, nullptr);
    drawLight(0, 0);
    SDL_SetRenderTarget(renderer_, previous);
    return true;
}

void TubeRenderer::show(const SDL_Rect& where) {
    if (phosphor_ == nullptr) {
        return;
    }
    if (alone_) {
        drawLight(where.x, where.y);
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
        drawLight(0, 0);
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

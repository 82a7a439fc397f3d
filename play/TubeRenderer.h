// The tube drawn by the graphics hardware (or the host's GL rasteriser) through SDL's
// renderer: every lit segment becomes a few textured triangles at the window's resolution,
// with an anti-aliased spot profile, its brightness and dwell, a soft glow around it, and a
// phosphor kept in a render target.
//
// The phosphor: what a person sees of a screen refreshed 50 times a second is steady, and a
// moving line leaves no trail. So the picture is the light of the recent refreshes, each
// weighted by the time it was on the screen, over a short window (the persistence):
//     picture = keep * picture + (1 - keep) * refresh,   keep = exp(-refresh length / persistence)
// and it is shown unchanged until the next refresh arrives. A still picture is as bright
// at 20 as at 50 refreshes a second, and grabs of the window at any moment agree. With the
// default persistence a refresh of 20 ms keeps under 1/128 of the one before: then it is
// drawn alone, straight into the window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "console/TubeImage.h"

namespace quastron::play {

// Asks SDL for GL surfaces without a depth or stencil buffer: the tube is drawn flat, and a
// depth buffer the size of the window only costs a software rasteriser time each frame.
// Called before the window's renderer is made.
void requestFlatSurface();

class TubeRenderer {
public:
    // `persistenceMs` 0: each refresh alone.
    TubeRenderer(SDL_Renderer* renderer, double persistenceMs, double glow);
    ~TubeRenderer();
    TubeRenderer(const TubeRenderer&) = delete;
    TubeRenderer& operator=(const TubeRenderer&) = delete;

    // False when the renderer cannot draw into a texture (then nothing here works).
    bool ready() const { return light_ != nullptr; }
    // The tube's picture is `w` x `h` pixels; a new size starts from the last refresh alone.
    bool resize(int w, int h);
    int width() const { return width_; }
    int height() const { return height_; }

    // A refresh lands on the phosphor, `frame` fitted into the picture. False when the picture
    // is the one already shown: a refresh drawn alone whose light is the last one's to the bit
    // (the game shows each of its frames two or three refreshes running), which need not be
    // drawn and presented again.
    bool add(const console::Refresh& refresh, const console::Frame& frame);
    // Draws the picture at `where` on the renderer's current target.
    void show(const SDL_Rect& where);
    // The picture as 8-bit RGB rows, top first; false when it cannot be read back.
    bool read(std::vector<std::uint8_t>& rgb);

private:
    void appendSegment(const console::Segment& s, float scale, float offsetX, float offsetY, float weight);
    // The refresh's light, the picture's top left corner at (x, y) on the current target.
    void drawLight(int x, int y);

    SDL_Renderer* renderer_;
    double persistenceMs_;
    float glow_;
    // The spot (a cone, full at the centre, dark at its radius) and the glow around it (a
    // wide soft bell) in one texture, so the whole refresh is one batch of triangles and a
    // dot one quad.
    SDL_Texture* light_ = nullptr;
    float peak_ = 1.0f;   // a dot's light at its centre, which the texture holds as full
    float reach_ = 1.0f;  // a dot's light reaches this many spot radii
    SDL_Texture* phosphor_ = nullptr;     // the picture, a render target
    int width_ = 0, height_ = 0;
    float spotRadius_ = 1.0f;
    int margin_ = 0;  // pixels round the picture the light's geometry may reach into
    bool alone_ = true;  // the last refresh is drawn alone, straight where it is shown
    // Geometry of one refresh, kept between refreshes so steady drawing allocates nothing.
    std::vector<SDL_Vertex> vertices_;
    std::vector<SDL_Vertex> lastVertices_;  // the refresh before's, to tell a repeat
    std::vector<int> indices_;
    std::vector<std::uint32_t> readBack_;
};

}  // namespace quastron::play

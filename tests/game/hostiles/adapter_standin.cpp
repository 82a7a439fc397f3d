// Takes the place of the game's drawing and key adapter while the display layer it calls is not
// part of the build: nothing is drawn and no key is down.
#include "game/quastron.h"

extern "C" {
int32_t current_x, current_y;
char scoreLine[35];
int32_t palrgb[48];

int32_t graphics_init(int32_t, int32_t, int32_t *) { return 0; }
int32_t graphics_update(void) { return 0; }
void graphics_exit(void) {}
void set_colour(int32_t) {}
void MoveTo(int32_t, int32_t) {}
void LineTo(int32_t, int32_t) {}
void Polyline(const WorldPt *, int32_t) {}
void drawline(int32_t, int32_t, int32_t, int32_t) {}
void SetPixel(int32_t, int32_t, int32_t) {}
void score_graphics(int32_t, int32_t, int32_t, int32_t, int32_t) {}
int32_t IsKeyDown(int32_t) { return 0; }
}

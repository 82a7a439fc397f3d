/* Quastron: the game's shared types, globals and operations. */
#ifndef QUASTRON_GAME_H
#define QUASTRON_GAME_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================================
 * Game core: entry and frame loop, object pool and lists, player, collisions and scoring,
 * lettering, the drawing, sound and key adapter.
 * ====================================================================================== */

/* end of the game core */


/* ======================================================================================
 * Hostile objects and bonuses: asteroids, spinners, swarmers, hunters and their shots,
 * bonuses.
 * ====================================================================================== */

/* end of the hostile objects and bonuses */

#ifdef __cplusplus
}
#endif

#endif

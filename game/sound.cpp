// Sound effects by number. The game is silent: the calls keep the places where the effects
// belong and the names of their samples.
#include "game/quastron.h"

extern "C" {

const char *samplename[12] = {
    "pshot.ub",   "thrust.ub",  "explode.ub",  "explode2.ub", "bshot.ub",   "phit.ub",
    "title.ub",   "newbonus.ub", "newbad.ub",  "bonusgot.ub", "bwound.ub",  "swarmsplit.ub",
};

void queuesam(int32_t, int32_t) {}
void start_sound(void) {}
void stop_sound(void) {}

}  // extern "C"

// The host's sound device for the window: SDL audio fed from the AudioRing.
//
// Without a sound device the program plays silent, and says so in one line: the sound
// library's own complaints about every card it could not find (nine lines or more from
// ALSA on a machine without a sound card) are kept off the terminal.
#pragma once

#include <SDL.h>

#include "play/AudioRing.h"

namespace quastron::play {

// Opens and starts the default device, playing `ring`; 0 (after the one line on standard
// error) when there is none.
SDL_AudioDeviceID openHostAudio(AudioRing& ring);
void closeHostAudio(SDL_AudioDeviceID device);

}  // namespace quastron::play

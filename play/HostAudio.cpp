/*
 * Plays the AudioRing through an SDL device whose callback pulls samples from it. The callback
 * runs on SDL's audio thread and holds the ring by address, so the ring must outlive the device. A
 * failed open yields 0, which closeHostAudio accepts and ignores.
 */
#include "play/HostAudio.h"

#include <cstdio>
#include <cstring>

#ifdef QUASTRON_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace quastron::play {

namespace {

void audioCallback(void* user, Uint8* stream, int bytes) {
    auto* ring = static_cast<AudioRing*>(user);
    // SDL counts bytes and the ring counts samples: 1024 bytes are 512 samples.
    ring->pull(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

#ifdef QUASTRON_HAVE_ALSA
// ALSA reports each device it fails to open on standard error by itself; the one line
// below says what matters.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

SDL_AudioDeviceID openHostAudio(AudioRing& ring) {
#ifdef QUASTRON_HAVE_ALSA
    snd_lib_error_set_handler(quietAlsa);
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "quastron-play: no sound device (%s); playing silent\n", SDL_GetError());
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = ring.sampleRate();
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = audioCallback;
    want.userdata = &ring;
    // The last 0 allows no change of format, so SDL converts where needed and the callback can
    // rely on 16-bit mono.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        std::fprintf(stderr, "quastron-play: no sound device (%s); playing silent\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    // SDL opens a device paused; without this call the callback would not run.
    SDL_PauseAudioDevice(device, 0);
    return device;
}

void closeHostAudio(SDL_AudioDeviceID device) {
    if (device != 0) {
        SDL_CloseAudioDevice(device);
    }
}

}  // namespace quastron::play

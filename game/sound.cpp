// Sound effects by number, played on the console's AY-3-8912. Each of the twelve sounds is
// an effect of frame-by-frame register settings for the interface library's effect player;
// the game's six channels share the chip's three voices under a fixed priority. The chip is
// written only by the frame boundary's sound flush (once a refresh, while the beam rests),
// and by stop_sound when the program ends. The sample names of the original table stay as
// names: no sample is played.
//
// Built with QUASTRON_GAME_SOUND=0 the three calls are empty and the game is silent.
#include "game/quastron.h"

extern "C" {
const char *samplename[12] = {
    "pshot.ub",   "thrust.ub",  "explode.ub",  "explode2.ub", "bshot.ub",   "phit.ub",
    "title.ub",   "newbonus.ub", "newbad.ub",  "bonusgot.ub", "bwound.ub",  "swarmsplit.ub",
};
}

#if QUASTRON_GAME_SOUND

#include <array>

#include "game/sound.h"
#include "vectrex/vectrexInterface.h"

namespace quastron::sound {

namespace {

// ---- Effect frames ------------------------------------------------------------------------

// One frame (one refresh, 20 ms) of a voice: its amplitude (0 to 15, about 3 dB a step), its
// square tone's period and its noise period; 0 switches that source off. A frame that
// sounds sets the periods it uses again, since the noise period is shared by all voices.
struct Step {
    std::uint8_t level;
    std::uint16_t tone;   // 1 to 4095: 1.5 MHz / (16 x period)
    std::uint8_t noise;   // 1 to 31: the noise shifts at 93 750 / period a second
};

// The effect player's control byte: amplitude in bits 0-3, then these.
enum Control : std::uint8_t {
    ToneOff = 0x10,
    TonePeriodFollows = 0x20,
    NoisePeriodFollows = 0x40,
    NoiseOff = 0x80,
};
constexpr std::array<std::uint8_t, 2> kEnd = {0xD0, 0x20};

// Tone period of a pitch in Hz.
constexpr std::uint16_t hz(double f) { return static_cast<std::uint16_t>(kChipClockHz / 16.0 / f + 0.5); }

constexpr Step tone(std::uint8_t level, double f) { return {level, hz(f), 0}; }
constexpr Step noise(std::uint8_t level, std::uint8_t period) { return {level, 0, period}; }
constexpr Step both(std::uint8_t level, double f, std::uint8_t period) { return {level, hz(f), period}; }
constexpr Step kRest = {0, 0, 0};

template <std::size_t N>
constexpr std::size_t encodedSize(const std::array<Step, N> &steps) {
    std::size_t n = kEnd.size();
    for (const Step &s : steps) n += 1 + (s.tone != 0 ? 2 : 0) + (s.noise != 0 ? 1 : 0);
    return n;
}

// The frames as the effect player reads them, ending in the end marker.
template <auto Steps>
constexpr auto encode() {
    std::array<std::uint8_t, encodedSize(Steps)> out{};
    std::size_t i = 0;
    for (const Step &s : Steps) {
        auto control = static_cast<std::uint8_t>(s.level & 0x0F);
        if (s.tone == 0) control |= ToneOff;
        if (s.tone != 0) control |= TonePeriodFollows;
        if (s.noise == 0) control |= NoiseOff;
        if (s.noise != 0) control |= NoisePeriodFollows;
        out[i++] = control;
        if (s.tone != 0) {
            out[i++] = static_cast<std::uint8_t>(s.tone & 0xFF);
            out[i++] = static_cast<std::uint8_t>(s.tone >> 8);
        }
        if (s.noise != 0) out[i++] = s.noise;
    }
    out[i++] = kEnd[0];
    out[i++] = kEnd[1];
    return out;
}

// Every effect ends on a frame that switches its voice off (the player keeps the last
// frame's values when the effect ends), uses only what the chip has, and never makes the
// end marker by accident (a noise period byte is at most 31).
template <std::size_t N>
constexpr bool wellFormed(const std::array<Step, N> &steps) {
    if (steps.back().level != 0 || steps.back().tone != 0 || steps.back().noise != 0) return false;
    for (const Step &s : steps) {
        if (s.level > 15 || s.tone > 0x0FFF || s.noise > 31) return false;
        if (s.level != 0 && s.tone == 0 && s.noise == 0) return false;  // a level with nothing to sound
    }
    return true;
}

// Notes of the tunes.
constexpr double G4 = 392.00, C5 = 523.25, E5 = 659.26, G5 = 783.99, C6 = 1046.50, E6 = 1318.51,
                 G6 = 1567.98, C7 = 2093.00, E7 = 2637.02, C3 = 130.81, C4 = 261.63;

// The player's shot: a square tone falling from 1.5 kHz to 400 Hz, fading.
constexpr std::array<Step, 8> kShot = {{
    tone(14, 1500), tone(13, 1150), tone(12, 900), tone(11, 720), tone(9, 580), tone(7, 470),
    tone(4, 400), kRest}};

// Thrust: low, dull noise (the noise shifting at 3.3 kHz keeps its energy below about
// 2 kHz). The game asks for it every frame the thrust is held, which starts it again before
// its steady part is over; let go, the tail fades it out in 100 ms.
constexpr std::array<Step, 10> kThrust = {{
    noise(11, 28), noise(11, 28), noise(11, 28), noise(11, 28), noise(9, 28), noise(7, 28),
    noise(5, 28), noise(3, 28), noise(1, 28), kRest}};

// An asteroid, spinner or bonus breaking: noise from bright to dull under a decay.
constexpr std::array<Step, 17> kExplode = {{
    noise(15, 8), noise(15, 10), noise(14, 12), noise(13, 14), noise(12, 16), noise(11, 18),
    noise(10, 20), noise(9, 22), noise(8, 24), noise(7, 24), noise(6, 26), noise(5, 26),
    noise(4, 28), noise(3, 28), noise(2, 30), noise(1, 30), kRest}};

// The big explosion (the ship, the bomb, a hunter): the deepest noise gated by a 55 Hz
// rumble, held, then a second-long decay.
constexpr auto kExplode2Steps = [] {
    std::array<Step, 4 + 9 * 3 + 5 * 4 + 1> s{};
    std::size_t i = 0;
    for (int k = 0; k < 4; ++k) s[i++] = both(15, 55, 31);
    for (int level = 14; level >= 1; --level)
        for (int k = 0; k < (level < 6 ? 4 : 3); ++k) s[i++] = both(static_cast<std::uint8_t>(level), 55, 31);
    s[i++] = kRest;
    return s;
}();

// The hunter's shot: a rising zap, the other way round from the player's.
constexpr std::array<Step, 7> kHunterShot = {{
    tone(12, 600), tone(12, 800), tone(11, 1050), tone(10, 1350), tone(9, 1800), tone(6, 1800), kRest}};

// The ship hit and surviving: a low buzz with noise that shudders.
constexpr std::array<Step, 9> kPlayerHit = {{
    both(15, 150, 16), both(12, 150, 16), both(15, 140, 16), both(11, 140, 16), both(13, 130, 18),
    both(9, 130, 18), both(6, 120, 20), both(3, 120, 20), kRest}};

// The title: a rising C major arpeggio up to a held high C (channel 5), the same a third
// lower and two frames behind (channel 2), and a bass C under it (channel 3).
constexpr int kNoteFrames = 4;
constexpr std::array<std::uint8_t, 8> kTitleTail = {0, 0, 0, 2, 4, 6, 8, 10};  // below the level
template <int Delay>
constexpr auto arpeggio(std::array<double, 7> notes, std::uint8_t level) {
    std::array<Step, Delay + 6 * kNoteFrames + kTitleTail.size() + 1> s{};
    std::size_t i = 0;
    for (int k = 0; k < Delay; ++k) s[i++] = kRest;
    for (std::size_t n = 0; n + 1 < notes.size(); ++n)
        for (int k = 0; k < kNoteFrames; ++k) s[i++] = tone(level, notes[n]);
    for (std::uint8_t below : kTitleTail) s[i++] = tone(static_cast<std::uint8_t>(level - below), notes.back());
    s[i++] = kRest;
    return s;
}
constexpr auto kTitleMelodySteps = arpeggio<0>({C5, E5, G5, C6, E6, G6, C7}, 13);
constexpr auto kTitleHarmonySteps = arpeggio<2>({G4, C5, E5, G5, C6, E6, G6}, 11);
constexpr auto kTitleBassSteps = [] {
    std::array<Step, 6 * kNoteFrames + kTitleTail.size() + 1> s{};
    std::size_t i = 0;
    for (int k = 0; k < 6 * kNoteFrames; ++k) s[i++] = tone(11, C3);
    for (std::uint8_t below : kTitleTail) s[i++] = tone(static_cast<std::uint8_t>(11 - below), C4);
    s[i++] = kRest;
    return s;
}();

// A bonus appearing: a bright two-note chime.
constexpr std::array<Step, 14> kNewBonus = {{
    tone(12, G6), tone(12, G6), tone(12, C7), tone(12, C7), tone(12, G6), tone(12, G6), tone(12, C7),
    tone(10, C7), tone(8, C7), tone(6, C7), tone(4, C7), tone(2, C7), tone(1, C7), kRest}};

// A hostile arriving: a low alarm warble, sinking.
constexpr std::array<Step, 19> kNewBad = {{
    tone(12, 300), tone(12, 300), tone(12, 225), tone(12, 225), tone(12, 290), tone(12, 290),
    tone(12, 215), tone(12, 215), tone(11, 280), tone(11, 280), tone(10, 205), tone(10, 205),
    tone(9, 270), tone(8, 270), tone(7, 195), tone(5, 195), tone(3, 260), tone(1, 260), kRest}};

// A bonus collected or an extra life: a quick rising run.
constexpr std::array<Step, 15> kBonusGot = {{
    tone(13, C6), tone(13, C6), tone(13, E6), tone(13, E6), tone(13, G6), tone(13, G6), tone(13, C7),
    tone(13, C7), tone(13, E7), tone(12, E7), tone(10, E7), tone(8, E7), tone(5, E7), tone(2, E7), kRest}};

// A hostile wounded: a short metallic clank.
constexpr std::array<Step, 6> kWound = {{
    both(14, 900, 3), both(11, 900, 3), both(8, 880, 4), both(5, 860, 5), both(2, 840, 6), kRest}};

// A swarmer splitting: the tone leaps between high and low, scattering.
constexpr std::array<Step, 9> kSwarmSplit = {{
    tone(14, 1200), tone(13, 500), tone(12, 1000), tone(11, 420), tone(10, 800), tone(8, 350),
    tone(6, 650), tone(3, 300), kRest}};

static_assert(wellFormed(kShot) && wellFormed(kThrust) && wellFormed(kExplode) && wellFormed(kExplode2Steps) &&
              wellFormed(kHunterShot) && wellFormed(kPlayerHit) && wellFormed(kTitleMelodySteps) &&
              wellFormed(kTitleHarmonySteps) && wellFormed(kTitleBassSteps) && wellFormed(kNewBonus) &&
              wellFormed(kNewBad) && wellFormed(kBonusGot) && wellFormed(kWound) && wellFormed(kSwarmSplit));

constexpr auto kShotData = encode<kShot>();
constexpr auto kThrustData = encode<kThrust>();
constexpr auto kExplodeData = encode<kExplode>();
constexpr auto kExplode2Data = encode<kExplode2Steps>();
constexpr auto kHunterShotData = encode<kHunterShot>();
constexpr auto kPlayerHitData = encode<kPlayerHit>();
constexpr auto kTitleMelodyData = encode<kTitleMelodySteps>();
constexpr auto kTitleHarmonyData = encode<kTitleHarmonySteps>();
constexpr auto kTitleBassData = encode<kTitleBassSteps>();
constexpr auto kNewBonusData = encode<kNewBonus>();
constexpr auto kNewBadData = encode<kNewBad>();
constexpr auto kBonusGotData = encode<kBonusGot>();
constexpr auto kWoundData = encode<kWound>();
constexpr auto kSwarmSplitData = encode<kSwarmSplit>();

// By sound number (the title's melody; its other parts go by channel).
constexpr std::array<std::span<const std::uint8_t>, 12> kEffects = {
    kShotData,      kThrustData,   kExplodeData, kExplode2Data, kHunterShotData, kPlayerHitData,
    kTitleMelodyData, kNewBonusData, kNewBadData, kBonusGotData, kWoundData,    kSwarmSplitData,
};
static_assert(kEffects.size() == sizeof samplename / sizeof samplename[0]);

// By sound number. The big explosion ranks as the game's turning point on channel 5 (the
// ship destroyed, the bomb, an aborted game) and as a blast on channel 3 (a hunter).
constexpr std::array<Priority, 12> kPriority = {
    PriorityRoutine, PriorityRoutine, PriorityBlast,   PriorityBlast,  PriorityWarning, PriorityPlayer,
    PriorityTurn,    PriorityWarning, PriorityWarning, PriorityPlayer, PriorityWarning, PriorityBlast,
};

// The game's channels the module knows by name.
constexpr std::int32_t kChannelRoid = 2;
constexpr std::int32_t kChannelHostile = 3;
constexpr std::int32_t kChannelPlayer = 5;

// ---- Voices ---------------------------------------------------------------------------------

std::array<VoiceUse, kVoices> voices{};
std::array<std::uint32_t, kVoices> startedAt{};  // request count when the voice was given out
std::uint32_t requests = 0;

const std::uint8_t *playing(int voice) {
    switch (voice) {
        case 0: return sfx_pointer_1_org;
        case 1: return sfx_pointer_2_org;
        default: return sfx_pointer_3_org;
    }
}

bool busy(int voice) { return voices[voice].effect != nullptr && playing(voice) == voices[voice].effect; }

// The voice a request goes to, or -1: its channel's own voice when that plays nothing more
// important (a game channel plays one sound at a time); else a free voice; else the least
// important voice (the oldest among equals) when it plays nothing more important than the
// request. A channel whose voice is busy with something more important gets another voice
// rather than none.
int voiceFor(std::int32_t channel, Priority priority) {
    for (int v = 0; v < kVoices; ++v)
        if (busy(v) && voices[v].channel == channel && voices[v].priority <= priority) return v;
    for (int v = 0; v < kVoices; ++v)
        if (!busy(v)) return v;
    int weakest = 0;
    for (int v = 1; v < kVoices; ++v) {
        const bool lower = voices[v].priority < voices[weakest].priority;
        const bool older = voices[v].priority == voices[weakest].priority && startedAt[v] < startedAt[weakest];
        if (lower || older) weakest = v;
    }
    return voices[weakest].priority <= priority ? weakest : -1;
}

void silenceAll() {
    for (int v = 0; v < kVoices; ++v) {
        if (playing(v) != nullptr) v_playSFXStop(playing(v), v);
        voices[v] = VoiceUse{};
    }
}

}  // namespace

std::span<const std::uint8_t> effectFor(std::int32_t channel, std::int32_t sound) {
    if (sound < 0 || sound >= static_cast<std::int32_t>(kEffects.size())) return {};
    if (sound == SoundTitle && channel == kChannelRoid) return kTitleHarmonyData;
    if (sound == SoundTitle && channel == kChannelHostile) return kTitleBassData;
    return kEffects[static_cast<std::size_t>(sound)];
}

Priority priorityOf(std::int32_t channel, std::int32_t sound) {
    if (sound < 0 || sound >= static_cast<std::int32_t>(kPriority.size())) return PriorityNone;
    if (sound == SoundExplode2 && channel == kChannelPlayer) return PriorityTurn;
    return kPriority[static_cast<std::size_t>(sound)];
}

VoiceUse voiceUse(int voice) {
    if (voice < 0 || voice >= kVoices || !busy(voice)) return VoiceUse{};
    return voices[voice];
}

}  // namespace quastron::sound

using namespace quastron::sound;

extern "C" {

// Starts the sound's effect from its first frame on the voice the priority gives it, or
// drops it. Only the library's effect state changes here: the chip hears of it at the next
// frame boundary.
void queuesam(int32_t channel, int32_t sound) {
    const std::span<const std::uint8_t> effect = effectFor(channel, sound);
    if (effect.empty()) return;
    const Priority priority = priorityOf(channel, sound);
    const int v = voiceFor(channel, priority);
    if (v < 0) return;
    // The player starts an effect only when another one was playing; stopping first starts
    // a repeated request from its beginning (a new shot is a new shot).
    if (playing(v) != nullptr) v_playSFXStop(playing(v), v);
    v_playSFXCont(effect.data(), v, 0);
    voices[v] = VoiceUse{channel, sound, priority, effect.data()};
    startedAt[v] = ++requests;
}

// The chip set up silent (every tone and noise source off, amplitudes 0, the I/O port an
// input for the buttons); from now on every frame boundary plays the effects and flushes.
void start_sound(void) {
    silenceAll();
    v_writePSG_double_buffered(7, 0x3F);
    for (uint8_t amplitude = 8; amplitude <= 10; ++amplitude) v_writePSG_double_buffered(amplitude, 0);
    v_setSFXAtRecal(1);
}

// Every voice silenced at once: the program is ending and no frame boundary will come.
void stop_sound(void) {
    v_setSFXAtRecal(0);
    silenceAll();
    v_doSound();
}

}  // extern "C"

#else  // QUASTRON_GAME_SOUND

extern "C" {
void queuesam(int32_t, int32_t) {}
void start_sound(void) {}
void stop_sound(void) {}
}

#endif  // QUASTRON_GAME_SOUND

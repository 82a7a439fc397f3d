// The game's sounds on the console's sound chip, as the sound module keeps them: one effect
// (a string of frames for the interface library's effect player) per sound number, the
// priority that decides which effect one of the chip's three voices plays, and the voices'
// bookkeeping. The game itself knows only queuesam, start_sound and stop_sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quastron::sound {

// The chip's clock on the console: 1.5 MHz. A tone period p gives 1.5 MHz / (16 p).
inline constexpr double kChipClockHz = 1500000.0;
// Tone channels A, B and C. Effect frames come once a refresh (every frame boundary): 50 a
// second at the console's 20 ms refresh, whatever the game's own frame rate.
inline constexpr int kVoices = 3;

// What a voice plays, in order of importance: a request takes a voice only from an effect
// of the same rank or below, so a lower-ranked effect never cuts a higher one.
enum Priority : int {
    PriorityNone = 0,     // the voice is free
    PriorityRoutine = 1,  // the player's shots and thrust: constant, and the player knows
    PriorityWarning = 2,  // the hunter's shot, a hostile or bonus arriving, a hostile wounded
    PriorityBlast = 3,    // asteroids, hostiles and bonuses destroyed, a swarmer splitting
    PriorityPlayer = 4,   // the ship hit and surviving, a bonus collected, an extra life
    PriorityTurn = 5,     // the title, the ship destroyed, the bomb, an aborted game
};

// The effect that sound `sound` plays when the game asks for it on its channel `channel`
// (the title has a part for each of the three channels it is asked on); empty for a sound
// number outside 0 to 11.
std::span<const std::uint8_t> effectFor(std::int32_t channel, std::int32_t sound);
Priority priorityOf(std::int32_t channel, std::int32_t sound);

// One voice of the chip as the module last gave it out.
struct VoiceUse {
    std::int32_t channel = -1;  // the game channel it plays for
    std::int32_t sound = -1;
    Priority priority = PriorityNone;
    const std::uint8_t *effect = nullptr;
};
// The voice's use while its effect still plays, else a free voice's.
VoiceUse voiceUse(int voice);

}  // namespace quastron::sound

// The game built with the silent sound module (QUASTRON_GAME_SOUND=OFF): its start-up and a
// stretch of play with shots, thrust and explosions never write the sound chip.
#include <gtest/gtest.h>

#include "console_audio.h"

namespace gamesound {
namespace {

TEST(SilentGame, TheSoundChipSeesNoWriteFromTheGame) {
    ASSERT_EQ(ConsoleAudio::open(), 0);
    // Whatever the interface's own start-up wrote is before this point.
    Console::instance().traceVia(true);
    ConsoleAudio::startGame(1766400004);
    std::vector<std::int16_t> audio;
    for (int f = 0; f < 200; ++f) {
        ConsoleAudio::frame(f % 40 < 20 ? 0x08 : 0x00, -127, f % 10 < 5 ? -127 : 0);
        ConsoleAudio::collect(audio);
    }
    stop_sound();
    ConsoleAudio::collect(audio);
    int chipWrites = 0, accesses = 0;
    for (const auto& a : Console::instance().viaTrace()) {
        chipWrites += ConsoleAudio::isChipWrite(a);
        ++accesses;
    }
    Console::instance().traceVia(false);
    EXPECT_GT(accesses, 100000) << "the game drew";
    EXPECT_GT(ShotList.npHead != nullptr || FlameList.npHead != nullptr, 0) << "the pilot fired and thrust";
    EXPECT_EQ(chipWrites, 0);
    EXPECT_EQ(acRms(audio), 0.0);
    EXPECT_GT(audio.size(), 44100u * 9);
    ConsoleAudio::close();
}

}  // namespace
}  // namespace gamesound

// The settings loader against random, truncated and oversized files: it never crashes, and
// whatever it loads leaves the engine with values it can work with.
#include <cmath>
#include <random>

#include "ServicesFixture.h"

namespace servicestest {
namespace {

namespace fs = std::filesystem;

class SettingsFuzzTest : public ServicesTest {};

void expectUsable() {
    EXPECT_GE(MAX_USED_STRENGTH, 1);
    EXPECT_LE(MAX_USED_STRENGTH, 127);
    EXPECT_GE(DELAY_ZERO_VALUE, 1);
    EXPECT_LE(DELAY_ZERO_VALUE, 255);
    EXPECT_GE(DELAY_AFTER_T1_END_VALUE, 1);
    EXPECT_LE(DELAY_AFTER_T1_END_VALUE, 255);
    EXPECT_GE(isCranky, 0);
    const unsigned swapped = static_cast<unsigned>(Vec_Rfrsh);
    const unsigned count = ((swapped & 0xFF) << 8) | ((swapped >> 8) & 0xFF);
    EXPECT_GE(count, 1500u);
    EXPECT_TRUE(std::isfinite(sizeX) && std::fabs(sizeX) <= 16.0f);
    EXPECT_TRUE(std::isfinite(sizeY) && std::fabs(sizeY) <= 16.0f);
    EXPECT_GE(cycleEquivalent, 1);
    EXPECT_LE(cycleEquivalent, 10000);
}

TEST_F(SettingsFuzzTest, RandomTruncatedAndOversizedFilesLeaveUsableValues) {
    fs::create_directory(dir / "settings");
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> byte(0, 255);
    constexpr int kRounds = 1500;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Mostly whole images; some short ones and some longer than an image.
        std::size_t size = V_SETTINGS_SIZE;
        switch (round % 5) {
            case 3: size = static_cast<std::size_t>(random() % V_SETTINGS_SIZE); break;
            case 4: size = V_SETTINGS_SIZE + 1 + random() % 4096; break;
            default: break;
        }
        std::vector<unsigned char> bytes(size);
        for (auto& b : bytes) b = static_cast<unsigned char>(byte(random));
        // Some rounds take extreme values at the field positions: all ones, all zeros, sign bits.
        if (round % 7 == 0 && size >= 60)
            for (std::size_t i = 0; i < 60; ++i) bytes[i] = (round / 7) % 2 ? 0xFF : (i % 4 == 3 ? 0x80 : 0x00);
        writeFile(dir / "settings" / "default", bytes);

        int result = -1;
        output([&] { result = v_loadSettings("", nullptr, 0); });
        EXPECT_EQ(result, size >= V_SETTINGS_SIZE ? 1 : 0);
        expectUsable();
        // The engine draws with what was loaded (the sanitizers watch the arithmetic).
        if (round % 10 == 0) {
            v_directDraw32(-20000, -20000, 20000, 15000, 100);
            v_directDraw32(0, 0, 0, 0, 255);
            handlePipeline();
            displayPipeline();
        }
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace servicestest

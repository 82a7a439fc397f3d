// The settings file: its byte layout, the caller's own file, every failure message, the
// replacing save that never leaves a short file, and the values a file cannot impose.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <limits>
#include <cstring>

#include "SettingsSupport.h"

namespace servicestest {
namespace {

namespace fs = std::filesystem;

struct Defaults {
    int8_t cranky = isCranky;
    int refresh = Vec_Rfrsh;
    int optimization = optimizationON;
    uint8_t calibration = calibrationValue;
    float sx = sizeX, sy = sizeY;
    int16_t ox = offsetX, oy = offsetY;
    int orient = orientation, strength = MAX_USED_STRENGTH, consecutive = MAX_CONSECUTIVE_DRAWS;
    int zeroDelay = DELAY_ZERO_VALUE, t1Delay = DELAY_AFTER_T1_END_VALUE;
    uint16_t dif = SCALE_STRENGTH_DIF;
    int cycle = cycleEquivalent, beamOff = beamOffBetweenConsecutiveDraws;
};

// The values are written out as literals, so they also tie the engine's variables to the reference
// image: 0x3075 is stored as 75 30, 666 (0x029A) as 9A 02, and 1.0f as 00 00 80 3F. The checks are
// non-fatal and report lines in this helper, so a caller that loops over cases needs a
// SCOPED_TRACE to tell which case failed.
void expectDefaultsInForce() {
    EXPECT_EQ(isCranky, 1);
    // The two bytes stand in the reverse of the usual order for a count: swapped, 0x3075 is
    // 0x7530, or 30000 cycles. The start-up test sees the same pair go out as T2CL 0x30 and T2CH
    // 0x75.
    EXPECT_EQ(Vec_Rfrsh, 0x3075);
    EXPECT_EQ(optimizationON, 1);
    EXPECT_EQ(calibrationValue, 0);
    EXPECT_EQ(sizeX, 1.0f);
    EXPECT_EQ(sizeY, 1.0f);
    EXPECT_EQ(offsetX, 0);
    EXPECT_EQ(offsetY, 0);
    EXPECT_EQ(orientation, 0);
    EXPECT_EQ(MAX_USED_STRENGTH, 100);
    EXPECT_EQ(MAX_CONSECUTIVE_DRAWS, 65);
    EXPECT_EQ(DELAY_ZERO_VALUE, 40);
    EXPECT_EQ(DELAY_AFTER_T1_END_VALUE, 20);
    EXPECT_EQ(SCALE_STRENGTH_DIF, 2);
    EXPECT_EQ(cycleEquivalent, 666);
    EXPECT_EQ(beamOffBetweenConsecutiveDraws, 1);
}

// An empty name with a null block means the default file alone. The whole directory listing is
// compared, not just the one file, so a temporary file left behind by the save would fail here.
// The working directory must be the same afterwards as before.
TEST_F(SettingsTest, SaveFromTheDefaultsWritesTheReferenceImageAndNothingElse) {
    makeSettings();
    int result = 0;
    const std::string out = output([&] { result = v_saveSettings("", nullptr, 0); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, "Saving settings for: default!\r\n");
    EXPECT_EQ(readFile(file()), defaultImage());
    EXPECT_EQ(settingsEntries(), std::vector<std::string>{"default"});
    EXPECT_EQ(currentSettings, v_settingsBlob);
    EXPECT_EQ(fs::current_path(), dir);
}

// Each field gets a value different from its default, so a field that the load skips cannot pass
// by luck. The offsets are the file format: moving one breaks settings files that already exist.
TEST_F(SettingsTest, LoadAppliesEveryFieldAndASaveWritesTheSameFileBack) {
    makeSettings();
    auto image = defaultImage();
    patch<int8_t>(image, 0, 3);
    // Byte-swapped like the default: 0x983A stands for 0x3A98, which is 15000.
    patch<uint32_t>(image, 4, 0x983A);  // 15000 cycles
    patch<int32_t>(image, 8, 0);
    patch<uint8_t>(image, 12, 0x7B);
    patch<float>(image, 16, 1.25f);
    patch<float>(image, 20, 0.75f);
    patch<int16_t>(image, 24, -300);
    patch<int16_t>(image, 26, 500);
    patch<int32_t>(image, 28, 2);
    patch<int32_t>(image, 32, 90);
    patch<int32_t>(image, 36, 30);
    patch<int32_t>(image, 40, 50);
    patch<int32_t>(image, 44, 7);
    patch<uint16_t>(image, 48, 5);
    patch<int32_t>(image, 52, 700);
    patch<int32_t>(image, 56, 0);
    // Bytes the program does not use come back unchanged, also in the gaps between fields.
    image[1] = 0xA1;
    // Offset 13 follows the one-byte calibration value at 12 and lies before the float at 16. In
    // the same way 1 follows the one-byte field at 0, and 50 follows the two-byte field at 48. A
    // save that rebuilt the image from the variables alone would lose these bytes.
    image[13] = 0xB2;
    image[50] = 0xC3;
    // The pattern is cut to a byte, so offset 60 holds 420 - 256 = 164. Neighbouring bytes differ,
    // and a tail that was shifted, cleared or cut short would not compare equal.
    for (std::size_t i = 60; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i * 7);
    writeFile(file(), image);

    int result = 0;
    const std::string out = output([&] { result = v_loadSettings("", nullptr, 0); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, "Loading settings for: default!\r\n");
    EXPECT_EQ(isCranky, 3);
    EXPECT_EQ(Vec_Rfrsh, 0x983A);
    EXPECT_EQ(optimizationON, 0);
    EXPECT_EQ(calibrationValue, 0x7B);
    EXPECT_EQ(sizeX, 1.25f);
    EXPECT_EQ(sizeY, 0.75f);
    EXPECT_EQ(offsetX, -300);
    EXPECT_EQ(offsetY, 500);
    EXPECT_EQ(orientation, 2);
    EXPECT_EQ(MAX_USED_STRENGTH, 90);
    EXPECT_EQ(MAX_CONSECUTIVE_DRAWS, 30);
    EXPECT_EQ(DELAY_ZERO_VALUE, 50);
    EXPECT_EQ(DELAY_AFTER_T1_END_VALUE, 7);
    EXPECT_EQ(SCALE_STRENGTH_DIF, 5);
    EXPECT_EQ(cycleEquivalent, 700);
    EXPECT_EQ(beamOffBetweenConsecutiveDraws, 0);
    EXPECT_EQ(currentSettings, v_settingsBlob);

    // With the loaded file gone, the image read back below can only come from the save. Otherwise
    // a save that wrote nothing would still find the matching old file.
    fs::remove(file());
    EXPECT_EQ(output([&] { result = v_saveSettings("", nullptr, 0); }), "Saving settings for: default!\r\n");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(readFile(file()), image);
}

// Loading a named file also records its name, block and size in knownName, knownBlob and
// knownBlobSize, and the later save is made from just those three. The name is copied but the
// block is not: knownBlob is the caller's own pointer, so the block has to outlive its use by the
// library.
TEST_F(SettingsTest, TheCallersFileIsReadAndWrittenBesideTheDefaultFile) {
    makeSettings();
    writeFile(file(), defaultImage());
    writeFile(file("game.dat"), {1, 2, 3, 4, 5, 6, 7, 8, 9});  // longer than the block: the rest is ignored
    unsigned char block[8] = {};
    char name[16] = "game.dat";
    int result = 0;
    std::string out = output([&] { result = v_loadSettings(name, block, sizeof block); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, "Loading settings for: game.dat!\r\n");
    EXPECT_EQ(std::vector<unsigned char>(block, block + 8), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8}));
    // The name is kept by the library: the caller's buffer may change or go away.
    std::strcpy(name, "other");
    EXPECT_STREQ(knownName, "game.dat");
    EXPECT_EQ(knownBlob, block);
    EXPECT_EQ(knownBlobSize, 8);

    // The change is made in the caller's array after the load, and the save must pick it up
    // through knownBlob. The file shrinks from nine bytes to eight, because a save replaces the
    // file with the block and does not write over its beginning.
    block[0] = 0xEE;
    out = output([&] { result = v_saveSettings(knownName, knownBlob, knownBlobSize); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, "Saving settings for: game.dat!\r\n");
    EXPECT_EQ(readFile(file("game.dat")), (std::vector<unsigned char>{0xEE, 2, 3, 4, 5, 6, 7, 8}));
    // The default file is written by this save too. It keeps its bytes because the values loaded
    // from it are still in force.
    EXPECT_EQ(readFile(file()), defaultImage());

    // A name with no block creates an empty file.
    EXPECT_EQ(output([&] { result = v_saveSettings("empty.dat", nullptr, 0); }), "Saving settings for: empty.dat!\r\n");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(fs::exists(file("empty.dat")));
    EXPECT_EQ(fs::file_size(file("empty.dat")), 0u);
    EXPECT_EQ(settingsEntries(), (std::vector<std::string>{"default", "empty.dat", "game.dat"}));
}

// One row of the failure table. `arrange` runs after the settings directory has been removed and
// the engine restarted, so it builds all the files its case needs. `expected` is the complete
// output, not a part of it, and an empty `name` stands for the default file alone.
struct FailureCase {
    const char* what;
    std::function<void(SettingsTest&)> arrange;
    bool save;
    const char* name;
    std::string expected;
    bool engineSettingsApplied;  // the default file was read before the failure
};

TEST_F(SettingsTest, EveryFailureIsOneMessageAndResultZero) {
    auto withDefault = [](SettingsTest& t) {
        t.makeSettings();
        auto image = defaultImage();
        // 77 marks the default file as applied: the built-in strength is 100, so the two outcomes
        // can be told apart after the failure.
        patch<int32_t>(image, 32, 77);
        writeFile(t.file(), image);
    };
    // The numbers in the messages are errno values: 2 is ENOENT, and 20 is ENOTDIR for a path that
    // exists but is a plain file. A short read reports error 0, since reaching the end of a file
    // is not a system error, and its loaded length is 0 even when part of the block was there.
    const FailureCase cases[] = {
        {"no settings directory", [](SettingsTest&) {}, false, "",
         "Loading settings for: default!\r\nNO settings directory found...(2)!\r\n", false},
        {"settings is a file", [](SettingsTest& t) { writeFile(t.settings(), {1}); }, false, "",
         "Loading settings for: default!\r\nNO settings directory found...(20)!\r\n", false},
        {"no default file", [](SettingsTest& t) { t.makeSettings(); }, false, "",
         "Loading settings for: default!\r\nCould not open file default (2) \r\n", false},
        {"short default file",
         [](SettingsTest& t) {
             t.makeSettings();
             auto image = defaultImage();
             patch<int32_t>(image, 32, 77);
             // One byte less than the full 1024. The strength of 77 at offset 32 lies well inside
             // what remains, so a load that applied a partial image would show it.
             image.resize(1023);
             writeFile(t.file(), image);
         },
         false, "", "Loading settings for: default!\r\nRead(1) of default fails (len loaded: 0) (Error: 0)\r\n", false},
        {"the caller's file missing", withDefault, false, "game.dat",
         "Loading settings for: game.dat!\r\nCould not open file game.dat (2) \r\n", true},
        {"the caller's file short",
         [&](SettingsTest& t) {
             withDefault(t);
             writeFile(t.file("game.dat"), {1, 2, 3});
         },
         false, "game.dat", "Loading settings for: game.dat!\r\nRead(2) of game.dat fails (len loaded: 0) (Error: 0)\r\n",
         true},
        {"save without the directory", [](SettingsTest&) {}, true, "",
         "Saving settings for: default!\r\nNO settings directory found...(2)!\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters. The old files go first so that the restart finds nothing to load, the
        // image is cleared so that the zero check below has a known start, and only then does the
        // case lay out its own files. remove_all also copes with the case that left a plain file
        // in place of the directory.
        fs::remove_all(settings());
        std::memset(v_settingsBlob, 0, sizeof v_settingsBlob);
        restart();
        c.arrange(*this);
        // Stays empty when the case has no default file, and then the comparison at the end is
        // skipped. Where there is one, no failure may alter it.
        const auto before = fs::exists(settings()) && fs::is_directory(settings()) && fs::exists(file())
                                ? readFile(file())
                                : std::vector<unsigned char>{};
        unsigned char block[8] = {};
        // -1 is neither of the two results, so it cannot be mistaken for the library's answer.
        int result = -1;
        const std::string out = output([&] {
            result = c.save ? v_saveSettings(c.name, block, sizeof block) : v_loadSettings(c.name, block, sizeof block);
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(fs::current_path(), dir);
        // The default file is read before the caller's file, and its values are not rolled back
        // when the second one fails. A result of 0 therefore does not mean that the engine's
        // settings are unchanged.
        if (c.engineSettingsApplied) {
            EXPECT_EQ(MAX_USED_STRENGTH, 77);
        } else {
            expectDefaultsInForce();
            // A short file leaves nothing of itself in the image either.
            EXPECT_EQ(std::vector<unsigned char>(v_settingsBlob, v_settingsBlob + V_SETTINGS_SIZE),
                      std::vector<unsigned char>(V_SETTINGS_SIZE, 0));
        }
        if (!before.empty()) {
            EXPECT_EQ(readFile(file()), before);
        }
    }
}

// The shipped settings are what the calibration screen saves from the defaults with the sizes
// that fit the svgalib screen (+-32 767 units on both axes, 640 x 480 pixels) onto the face
// (about +-16 500 x +-20 500 units): x 0.5 puts the width at +-16 384, and y 0.375 = 0.5 x 480 /
// 640 makes the pixels square (+-12 288 high, well inside the face).
TEST_F(SettingsTest, TheShippedSettingsAreTheDefaultsWithTheSizesThatFitTheFace) {
    auto expected = defaultImage();
    // Offsets 16 and 20 hold sizeX and sizeY. Both 0.5 and 0.375 (3/8) are exact as binary floats,
    // so the files can be compared byte for byte without rounding trouble.
    patch<float>(expected, 16, 0.5f);
    patch<float>(expected, 20, 0.375f);
    EXPECT_EQ(readFile(fs::path(QUASTRON_FITTED_SETTINGS_DIR) / "default"), expected);

    makeSettings();
    sizeX = 0.5f;
    sizeY = 0.375f;
    output([] { v_saveSettings("", nullptr, 0); });
    EXPECT_EQ(readFile(file()), expected);
}

// A program that names a fallback directory gets its settings from there when the working
// directory has no settings/default; a settings/default of its own always wins, and a save
// goes to settings/ in the working directory, never to the fallback.
TEST_F(SettingsTest, WithoutSettingsOfItsOwnTheProgramReadsItsFallback) {
    // The fallback directory holds the file `default` directly, with no settings/ below it. It
    // lies beside settings/, so clearing settings/ between the cases leaves it alone.
    const fs::path fallback = dir / "shipped";
    fs::create_directory(fallback);
    auto shipped = defaultImage();
    // Three strengths tell the sources apart: 77 comes from the fallback, 55 from the program's
    // own file, and 100 is the built-in default when neither could be read.
    patch<int32_t>(shipped, 32, 77);
    writeFile(fallback / "default", shipped);
    const std::string fallbackLine = "Loading settings from " + fallback.string() + "!\r\n";
    const struct {
        const char* what;
        void (*arrange)(SettingsTest&);
        const char* fallbackName;  // relative to dir; null for the directory made above
        int result;
        std::string expected;
        int strength;
    } cases[] = {
        {"no settings directory", [](SettingsTest&) {}, nullptr, 1,
         "Loading settings for: default!\r\nNO settings directory found...(2)!\r\n" + fallbackLine, 77},
        {"a settings directory without its default file", [](SettingsTest& t) { t.makeSettings(); }, nullptr, 1,
         "Loading settings for: default!\r\nCould not open file default (2) \r\n" + fallbackLine, 77},
        {"settings of its own",
         [](SettingsTest& t) {
             t.makeSettings();
             auto own = defaultImage();
             patch<int32_t>(own, 32, 55);
             writeFile(t.file(), own);
         },
         nullptr, 1, "Loading settings for: default!\r\n", 55},
        {"a fallback that is not there", [](SettingsTest&) {}, "nowhere", 0,
         "Loading settings for: default!\r\nNO settings directory found...(2)!\r\nLoading settings from " +
             (dir / "nowhere").string() + "!\r\nNO settings directory found...(2)!\r\n",
         100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(settings());
        // The restart happens while no fallback is set, so the start-up load cannot take 77 from
        // it before the case begins.
        restart();
        c.arrange(*this);
        // The library is given a bare pointer into this string, so the string must live through
        // the load. The pointer is set back to null before the string goes away at the end of the
        // round.
        const std::string named = c.fallbackName ? (dir / c.fallbackName).string() : fallback.string();
        v_settingsFallback = named.c_str();
        int result = -1;
        EXPECT_EQ(output([&] { result = v_loadSettings("", nullptr, 0); }), c.expected);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(MAX_USED_STRENGTH, c.strength);
        v_settingsFallback = nullptr;
    }

    // A calibration saved after the fallback was read lands in settings/, the fallback unchanged.
    fs::remove_all(settings());
    restart();
    v_settingsFallback = fallback.c_str();
    output([] { v_loadSettings("", nullptr, 0); });
    int result = -1;
    // The first save fails because settings/ does not exist: a save neither creates the directory
    // nor turns to the fallback that the values came from. Once the directory is there, the same
    // call succeeds.
    EXPECT_EQ(output([&] { result = v_saveSettings("", nullptr, 0); }),
              "Saving settings for: default!\r\nNO settings directory found...(2)!\r\n");
    EXPECT_EQ(result, 0);
    makeSettings();
    MAX_USED_STRENGTH = 90;
    output([&] { result = v_saveSettings("", nullptr, 0); });
    EXPECT_EQ(result, 1);
    // Offset 32 is the lowest byte of the strength in little-endian order, and 90 fits in that
    // byte alone.
    EXPECT_EQ(readFile(file())[32], 90);
    EXPECT_EQ(readFile(fallback / "default"), shipped);
    v_settingsFallback = nullptr;
}

TEST_F(SettingsTest, AReadOnlyDirectoryKeepsTheOldFile) {
    makeSettings();
    auto old = defaultImage();
    patch<int32_t>(old, 32, 77);
    writeFile(file(), old);
    // Without write permission on the directory no new file can be made in it, whatever the rights
    // of the old file. This has to follow writeFile, because the owner loses the right as well.
    fs::permissions(settings(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    SKIP_WITHOUT_UNPRIVILEGED_USER();
    // The strength of 50 is set in the child, so the value in the test's own process stays as it
    // was. The child prints its result and the last part of its working directory, which shows
    // that a failed save returns to where it started. Error 13 is EACCES.
    const ChildResult r = unprivileged([] {
        MAX_USED_STRENGTH = 50;
        const int result = v_saveSettings("", nullptr, 0);
        std::printf("result %d cwd %s\n", result, fs::current_path().filename().c_str());
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out, "Saving settings for: default!\r\nCould not open file default (13) \r\nresult 0 cwd " +
                         dir.filename().string() + "\n");
    EXPECT_EQ(readFile(file()), old);
    EXPECT_EQ(settingsEntries(), std::vector<std::string>{"default"});
}

TEST_F(SettingsTest, AnUnsearchableDirectoryIsReportedAsMissing) {
    makeSettings();
    writeFile(file(), defaultImage());
    // Nobody keeps the execute bit, which on a directory is the right to reach what is inside. The
    // file is present and complete, but the directory cannot be entered, so the load stops with
    // error 13 before it gets to the file.
    fs::permissions(settings(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    SKIP_WITHOUT_UNPRIVILEGED_USER();
    const ChildResult r = unprivileged([] { std::printf("result %d\n", v_loadSettings("", nullptr, 0)); });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out, "Loading settings for: default!\r\nNO settings directory found...(13)!\r\nresult 0\n");
}

TEST_F(SettingsTest, ASaveOfTheCallersFileThatFailsMidWriteLeavesItWhole) {
    makeSettings();
    // The old file differs from the new block in length (1300 against 1200) and in content (0x11
    // against 0), so even a partly replaced file would be noticed.
    const std::vector<unsigned char> old(1300, 0x11);
    writeFile(file("game.dat"), old);
    // The default file fits under the limit, the caller's block does not.
    const ChildResult r = runInChild([] {
        // By default SIGXFSZ kills a process that writes past its file size limit. Ignored, it
        // lets the write fail with EFBIG, error 27, so that the library's own error path runs. The
        // limit is set in the child because it holds for the whole process.
        std::signal(SIGXFSZ, SIG_IGN);
        // 1100 lies between the two sizes: the 1024-byte default image fits and the 1200-byte
        // block does not. That puts the failure in the second write, which the message marks with
        // (2).
        rlimit limit{1100, 1100};
        setrlimit(RLIMIT_FSIZE, &limit);
        static unsigned char block[1200] = {};
        std::printf("result %d\n", v_saveSettings("game.dat", block, sizeof block));
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out, "Saving settings for: game.dat!\r\nFile not saved (2) (size written = 0) (error: 27)\r\nresult 0\n");
    EXPECT_EQ(readFile(file("game.dat")), old);
    EXPECT_EQ(readFile(file()).size(), 1024u);  // the default file was saved first
    // The listing also shows that the partly written data was not left behind under another name.
    EXPECT_EQ(settingsEntries(), (std::vector<std::string>{"default", "game.dat"}));
}

// The two files are not saved as one unit: the default file is already in place when opening the
// caller's file fails. The result is still 0, and the working directory is restored.
TEST_F(SettingsTest, TheCallersFileInAMissingDirectoryIsReportedAfterTheDefaultFileIsSaved) {
    makeSettings();
    unsigned char block[4] = {1, 2, 3, 4};
    int result = -1;
    const std::string out = output([&] { result = v_saveSettings("nosuch/game.dat", block, sizeof block); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, "Saving settings for: nosuch/game.dat!\r\nCould not open file nosuch/game.dat (2) \r\n");
    EXPECT_EQ(readFile(file()), defaultImage());
    EXPECT_EQ(fs::current_path(), dir);
}

TEST_F(SettingsTest, ASaveThatFailsMidWriteLeavesTheOldFileWhole) {
    makeSettings();
    auto old = defaultImage();
    // The strength of 77 and the 0x5A filler both differ from what the child tries to write, so
    // any new byte in the old file would show. The old content can only survive if the new image
    // is written in full elsewhere before it takes the file's place.
    patch<int32_t>(old, 32, 77);
    for (std::size_t i = 60; i < old.size(); ++i) old[i] = 0x5A;
    writeFile(file(), old);
    // The disk fills after 512 bytes: the write of the 1024-byte image fails part way.
    const ChildResult r = runInChild([] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{512, 512};
        setrlimit(RLIMIT_FSIZE, &limit);
        MAX_USED_STRENGTH = 50;
        std::printf("result %d\n", v_saveSettings("", nullptr, 0));
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out, "Saving settings for: default!\r\nFile not saved (1) (size written = 0) (error: 27)\r\nresult 0\n");
    EXPECT_EQ(readFile(file()), old);
    EXPECT_EQ(settingsEntries(), std::vector<std::string>{"default"});
}

// One row of the table of odd values. `bytes` are laid over the default image at `offset`, and
// `value` reads the matching variable after the load. It returns long long so that one table can
// hold signed, unsigned and float settings of different widths.
struct UnusableCase {
    const char* what;
    std::size_t offset;
    std::vector<unsigned char> bytes;
    std::function<long long()> value;
    long long expected;
    std::string message;  // empty: the value is taken as it is
};

// Copies the host's own byte order, which is the file's order on a little-endian host: -5 becomes
// FB FF FF FF.
std::vector<unsigned char> le32(std::int32_t v) {
    std::vector<unsigned char> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}
std::vector<unsigned char> f32(float v) {
    std::vector<unsigned char> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

TEST_F(SettingsTest, ValuesTheEngineCannotWorkWithAreReplacedByTheirDefaults) {
    const auto strength = [] { return static_cast<long long>(MAX_USED_STRENGTH); };
    const auto zeroDelay = [] { return static_cast<long long>(DELAY_ZERO_VALUE); };
    const auto t1Delay = [] { return static_cast<long long>(DELAY_AFTER_T1_END_VALUE); };
    const auto refresh = [] { return static_cast<long long>(Vec_Rfrsh); };
    // Scaled by 100 so that the fraction survives the conversion to an integer: -1.5 is compared
    // as -150, and the default 1.0 as 100.
    const auto sx = [] { return static_cast<long long>(sizeX * 100.0f); };
    const auto cycle = [] { return static_cast<long long>(cycleEquivalent); };
    const auto cranky = [] { return static_cast<long long>(isCranky); };
    const auto dif = [] { return static_cast<long long>(SCALE_STRENGTH_DIF); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Most rows sit on the two sides of a limit: strength 9 and 128 are refused while 10 and 127
    // pass, and a strength difference of 10 passes while 11 does not. Refresh counts are judged
    // after swapping the bytes: 0xDB05 is 0x05DB, or 1499, and is refused, while 0xDC05 is 0x05DC,
    // or 1500, and passes. The message still prints the stored number, 56069 for 0xDB05.
    const UnusableCase cases[] = {
        {"strength 0", 32, le32(0), strength, 100, "Setting MAX_USED_STRENGTH = 0 cannot be used, 100 taken instead\r\n"},
        {"strength negative", 32, le32(-5), strength, 100,
         "Setting MAX_USED_STRENGTH = -5 cannot be used, 100 taken instead\r\n"},
        {"strength beyond the DAC", 32, le32(128), strength, 100,
         "Setting MAX_USED_STRENGTH = 128 cannot be used, 100 taken instead\r\n"},
        {"strength 1 draws every line as a dot", 32, le32(1), strength, 100,
         "Setting MAX_USED_STRENGTH = 1 cannot be used, 100 taken instead\r\n"},
        {"strength 9 is below the calibration screen's floor", 32, le32(9), strength, 100,
         "Setting MAX_USED_STRENGTH = 9 cannot be used, 100 taken instead\r\n"},
        {"strength 10 is usable", 32, le32(10), strength, 10, ""},
        {"strength 127 is usable", 32, le32(127), strength, 127, ""},
        {"strength difference 11", 48, {11, 0}, dif, 2, "Setting SCALE_STRENGTH_DIF = 11 cannot be used, 2 taken instead\r\n"},
        {"strength difference 65535", 48, {0xFF, 0xFF}, dif, 2,
         "Setting SCALE_STRENGTH_DIF = 65535 cannot be used, 2 taken instead\r\n"},
        {"strength difference 0 is usable", 48, {0, 0}, dif, 0, ""},
        {"strength difference 10 is usable", 48, {10, 0}, dif, 10, ""},
        {"zero delay negative", 40, le32(-1), zeroDelay, 40,
         "Setting DELAY_ZERO_VALUE = -1 cannot be used, 40 taken instead\r\n"},
        {"zero delay huge", 40, le32(1 << 30), zeroDelay, 40,
         "Setting DELAY_ZERO_VALUE = 1073741824 cannot be used, 40 taken instead\r\n"},
        {"ramp-end delay 0", 44, le32(0), t1Delay, 20,
         "Setting DELAY_AFTER_T1_END_VALUE = 0 cannot be used, 20 taken instead\r\n"},
        {"ramp-end delay 255 is usable", 44, le32(255), t1Delay, 255, ""},
        {"refresh count 0", 4, le32(0), refresh, 0x3075, "Setting Vec_Rfrsh = 0 cannot be used, 12405 taken instead\r\n"},
        {"refresh count 1499", 4, le32(0xDB05), refresh, 0x3075,
         "Setting Vec_Rfrsh = 56069 cannot be used, 12405 taken instead\r\n"},
        {"refresh count 1500 is usable", 4, le32(0xDC05), refresh, 0xDC05, ""},
        {"size not a number", 16, f32(nan), sx, 100, "Setting sizeX = nan cannot be used, 1 taken instead\r\n"},
        {"size huge", 16, f32(1e30f), sx, 100, "Setting sizeX = 1e+30 cannot be used, 1 taken instead\r\n"},
        {"mirrored size is usable", 16, f32(-1.5f), sx, -150, ""},
        {"cycle length negative", 52, le32(-666), cycle, 666,
         "Setting cycleEquivalent = -666 cannot be used, 666 taken instead\r\n"},
        {"cranky negative", 0, {0xFF}, cranky, 1, "Setting isCranky = -1 cannot be used, 1 taken instead\r\n"},
    };
    makeSettings();
    // The engine is not restarted between rows, so each load starts from the values the row before
    // left. Each file is a full default image with one field changed, which puts the other fields
    // back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = defaultImage();
        std::memcpy(image.data() + c.offset, c.bytes.data(), c.bytes.size());
        writeFile(file(), image);
        int result = 0;
        const std::string out = output([&] { result = v_loadSettings("", nullptr, 0); });
        // A value that had to be replaced is not a failure: the load still succeeds, and the
        // message is the only sign of it.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(out, "Loading settings for: default!\r\n" + c.message);
        EXPECT_EQ(c.value(), c.expected);
    }
}

TEST_F(SettingsTest, StartUpSetsEveryDefaultProgramsTheViaAndLoadsTheFile) {
    makeSettings();
    auto image = defaultImage();
    // The calibration value of 9 differs from the built-in 0, so it shows that the file was read
    // after the defaults were set.
    patch<uint8_t>(image, 12, 9);
    writeFile(file(), image);
    // Change what start-up must put back.
    v_directDraw32(0, 0, 100, 100, 50);
    // Makes sure a line really is queued. Without it, the check for an empty pipeline after
    // start-up could pass with nothing ever having been cleared.
    ASSERT_EQ(pipelineCounter, 1);
    bufferType = 3;
    usePipeline = 0;
    clipActive = 1;
    clipMode = 0;
    commonHints = 0xC00;
    MAX_USED_STRENGTH = 12;
    sizeX = 3.0f;
    currentButtonState = 0x0F;
    ioDone = 7;
    inCalibration = 1;
    calibrationStep = 4;
    selectedCalibrationMenu = 5;
    currentJoy1X = 5;
    medianX1[3] = 9;
    psgDoubleBuffer[3] = 9;
    ymloop = 0;
    sfx_status_2 = 2;

    int result = 0;
    console().powerUp();
    const std::string out = output([&] { result = v_init(); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out, "v_init()\r\nLoading settings for: default!\r\n");
    EXPECT_EQ(calibrationValue, 9);
    EXPECT_EQ(bufferType, 0);
    EXPECT_EQ(usePipeline, 1);
    EXPECT_EQ(clipActive, 0);
    EXPECT_EQ(clipMode, 1);
    EXPECT_EQ(commonHints, 0);
    // Both the built-in default and the file say 100 here, so this check shows that the 12 set
    // above is gone, not which of the two replaced it.
    EXPECT_EQ(MAX_USED_STRENGTH, 100);
    EXPECT_EQ(sizeX, 1.0f);
    EXPECT_EQ(currentButtonState, 0);
    EXPECT_EQ(ioDone, V_IO_BUTTONS);  // the start-up button read counts for the first frame
    EXPECT_EQ(inCalibration, 0);
    EXPECT_EQ(calibrationStep, 0);
    EXPECT_EQ(selectedCalibrationMenu, 0);
    EXPECT_EQ(currentJoy1X, 0);
    EXPECT_EQ(medianX1[3], 0);
    EXPECT_EQ(psgDoubleBuffer[3], 0);
    EXPECT_EQ(ymloop, 1);
    EXPECT_EQ(sfx_status_2, 0);
    EXPECT_EQ(pipelineCounter, 0);
    EXPECT_EQ(cpb, pb);
    EXPECT_EQ(pl, P0);
    // 256 is no possible value of an 8-bit port, so the first byte compared with it is bound to
    // count as a change. A start value of 0 would look the same as a real 0 on the port.
    EXPECT_EQ(currentPortA, 256);
    EXPECT_EQ(currentZSH, 256);
    EXPECT_STREQ(knownName, "");
    EXPECT_EQ(knownBlob, nullptr);

    // The VIA set-up, in order, ends with T2CH starting the first 20 ms period; the button
    // read follows it.
    std::vector<std::pair<int, int>> setup;
    // Keeps just the writes to the five set-up registers, in the order they were made, so other
    // traffic in between does not disturb the comparison. The size is asserted before the first
    // five are taken, since the range would otherwise run past the end.
    for (const auto& a : console().log)
        if (a.write && (a.reg == DDRB || a.reg == ACR || a.reg == T2CL || a.reg == T2CH || a.reg == DDRA))
            setup.emplace_back(a.reg, a.value);
    ASSERT_GE(setup.size(), 5u);
    // T2CL has to come before T2CH: on the 6522, writing the high byte loads the counter and
    // starts it with the low byte latched earlier. Together 0x75 and 0x30 make 0x7530, or 30000
    // cycles.
    EXPECT_EQ(std::vector(setup.begin(), setup.begin() + 5),
              (std::vector<std::pair<int, int>>{{DDRB, 0x9F}, {DDRA, 0xFF}, {ACR, 0x80}, {T2CL, 0x30}, {T2CH, 0x75}}));
    for (const auto& a : console().log)
        if (a.write && a.reg == T2CH) {
            // t2End is kept in ticks, so it is turned into cycles before the time of the write is
            // taken off. The loop stops at the first T2CH write, the one that starts the first
            // period.
            EXPECT_DOUBLE_EQ(static_cast<double>(console().t2End) / TestConsole::kTicksPerCycle - a.cycle, 30000.0);
            break;
        }
    // The chip starts silent: amplitudes 0 (already in the shadow), every source off.
    EXPECT_EQ(console().psgWrites, (std::vector<PsgWrite>{{7, 0x3F}}));
}

TEST_F(SettingsTest, Button4HeldAtStartUpOpensCalibrationAndStillLoadsTheFile) {
    makeSettings();
    auto image = defaultImage();
    patch<int32_t>(image, 32, 60);
    writeFile(file(), image);
    // Button 4 is bit 3, hence 0x08. It has to be held before restart(), because start-up itself
    // reads the buttons.
    console().buttonsHeld = 0x08;
    EXPECT_EQ(restart(), "v_init()\r\nLoading settings for: default!\r\n");
    EXPECT_EQ(inCalibration, 1);
    EXPECT_EQ(MAX_USED_STRENGTH, 60);
    // The press is seen inside the library but is not passed on in currentButtonState, so the
    // button that opened calibration does not also reach the program as a press.
    EXPECT_EQ(internalButtonState, 0x08);
    EXPECT_EQ(currentButtonState, 0);
}

}  // namespace
}  // namespace servicestest

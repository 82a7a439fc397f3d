// Saving the settings keeps what the file was: its mode and owner, the links that lead to it,
// the user's refusal to have it written; it saves where no new file can be made, never follows
// a planted link, never shows a reader a short or mixed file, takes any name the system takes,
// and leaves a FIFO or a device alone. The permission cases run as an unprivileged user:
// root passes every permission check.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>

#include "SettingsSupport.h"

namespace servicestest {
namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> imageWithStrength(std::int32_t strength) {
    auto image = defaultImage();
    patch<int32_t>(image, 32, strength);
    return image;
}

struct stat statOf(const fs::path& p, bool followLink = true) {
    struct stat st {};
    EXPECT_EQ(followLink ? stat(p.c_str(), &st) : lstat(p.c_str(), &st), 0) << p;
    return st;
}

using SettingsSave = SettingsTest;

// A save by the program (as root, as the service runs it) keeps the owner the user gave the
// file; a save by the user keeps the mode the user gave it, whatever the umask.
TEST_F(SettingsSave, TheSavedFileKeepsItsModeAndOwner) {
    SKIP_WITHOUT_UNPRIVILEGED_USER();
    makeSettings();
    giveToUser(settings());
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        writeFile(file(), imageWithStrength(77));
        giveToUser(file());
        ASSERT_EQ(chmod(file().c_str(), mode), 0);
        const ChildResult r = unprivileged([] {
            umask(022);
            MAX_USED_STRENGTH = 50;
            std::printf("result %d\n", v_saveSettings("", nullptr, 0));
        });
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.out, "Saving settings for: default!\r\nresult 1\n");
        EXPECT_EQ(readFile(file()), imageWithStrength(50));
        const struct stat st = statOf(file());
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(st.st_uid, geteuid() == 0 ? user->uid : geteuid());
    }
    if (geteuid() != 0) return;
    // Root saving a file that belongs to the user.
    ASSERT_EQ(chmod(file().c_str(), 0640), 0);
    MAX_USED_STRENGTH = 60;
    int result = 0;
    output([&] { result = v_saveSettings("", nullptr, 0); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(readFile(file()), imageWithStrength(60));
    const struct stat st = statOf(file());
    EXPECT_EQ(st.st_uid, user->uid);
    EXPECT_EQ(st.st_gid, user->gid);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(settingsEntries(), std::vector<std::string>{"default"});
}

// A file name that is a symbolic link (relative, absolute, or a chain of them) is written
// where the links lead, and stays a link; the load reads through it as well.
TEST_F(SettingsSave, ALinkIsWrittenThroughAndStaysALink) {
    makeSettings();
    fs::create_directory(dir / "kept");
    writeFile(dir / "kept" / "tuning", imageWithStrength(77));
    fs::create_symlink("../kept/tuning", file());
    writeFile(dir / "kept" / "game.bin", {9, 9, 9, 9});
    fs::create_symlink(dir / "kept" / "game.bin", file("chain2"));
    fs::create_symlink("chain2", file("game.dat"));
    unsigned char block[4] = {1, 2, 3, 4};
    MAX_USED_STRENGTH = 50;
    int result = 0;
    EXPECT_EQ(output([&] { result = v_saveSettings("game.dat", block, sizeof block); }),
              "Saving settings for: game.dat!\r\n");
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_TRUE(fs::is_symlink(file("game.dat")));
    EXPECT_TRUE(fs::is_symlink(file("chain2")));
    EXPECT_EQ(readFile(dir / "kept" / "tuning"), imageWithStrength(50));
    EXPECT_EQ(readFile(dir / "kept" / "game.bin"), (std::vector<unsigned char>{1, 2, 3, 4}));
    EXPECT_EQ(settingsEntries(), (std::vector<std::string>{"chain2", "default", "game.dat"}));
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(dir / "kept")) kept.push_back(e.path().filename().string());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"game.bin", "tuning"}));

    // A link to nowhere yet: the file is made where it points.
    fs::remove(file());
    fs::create_symlink("../kept/new-tuning", file());
    output([&] { result = v_saveSettings("", nullptr, 0); });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(readFile(dir / "kept" / "new-tuning"), imageWithStrength(50));
}

// A file the user made read-only, or may not read, is refused as opening it for writing
// refuses it: the message with the error number of a denied permission, result 0, the
// file as it was. The caller's file is refused the same way after the default file saved.
TEST_F(SettingsSave, AFileTheUserMayNotWriteOrReadIsRefused) {
    SKIP_WITHOUT_UNPRIVILEGED_USER();
    makeSettings();
    giveToUser(settings());
    struct Case { const char* name; mode_t mode; std::string expected; };
    const Case cases[] = {
        {"", 0444, "Saving settings for: default!\r\nCould not open file default (13) \r\nresult 0\n"},
        {"", 0200, "Saving settings for: default!\r\nCould not open file default (13) \r\nresult 0\n"},
        {"", 0000, "Saving settings for: default!\r\nCould not open file default (13) \r\nresult 0\n"},
        {"game.dat", 0444, "Saving settings for: game.dat!\r\nCould not open file game.dat (13) \r\nresult 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << std::oct << c.mode);
        const fs::path refused = file(c.name[0] ? c.name : "default");
        const auto old = c.name[0] ? std::vector<unsigned char>{5, 6, 7, 8} : imageWithStrength(77);
        if (c.name[0]) {
            writeFile(file(), imageWithStrength(77));
            giveToUser(file());
        }
        writeFile(refused, old);
        giveToUser(refused);
        ASSERT_EQ(chmod(refused.c_str(), c.mode), 0);
        const std::string name = c.name;
        const ChildResult r = unprivileged([&name] {
            MAX_USED_STRENGTH = 50;
            static unsigned char block[4] = {1, 2, 3, 4};
            std::printf("result %d\n", v_saveSettings(name.c_str(), block, sizeof block));
        });
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.out, c.expected);
        EXPECT_EQ(readFile(refused), old);
        EXPECT_EQ(statOf(refused).st_mode & 07777, c.mode);
        if (c.name[0]) {
            EXPECT_EQ(readFile(file()), imageWithStrength(50));
        }
        fs::remove(refused);
        fs::remove(file());
        EXPECT_TRUE(settingsEntries().empty());
    }
}

// Where no new file can be made beside it (a directory the user may not write), or a new
// file could not be given the old one's owner, a file the user may write is rewritten in
// place: the same file, the new content and length.
TEST_F(SettingsSave, AWritableFileIsRewrittenInPlaceWhereItCannotBeReplaced) {
    SKIP_WITHOUT_UNPRIVILEGED_USER();
    makeSettings();
    struct Case { const char* what; bool userOwnsDirectory; bool userOwnsFiles; mode_t fileMode; };
    const Case cases[] = {
        {"a directory the user may not write", false, true, 0644},
        {"files that belong to someone else", true, false, 0666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (geteuid() != 0 && !c.userOwnsFiles) continue;  // needs root to hand files away
        writeFile(file(), imageWithStrength(77));
        writeFile(file("game.dat"), std::vector<unsigned char>(2000, 0x11));
        for (const char* n : {"default", "game.dat"}) {
            if (c.userOwnsFiles) giveToUser(file(n));
            ASSERT_EQ(chmod(file(n).c_str(), c.fileMode), 0);
        }
        if (c.userOwnsDirectory) {
            giveToUser(settings());
            fs::permissions(settings(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
        } else {
            ASSERT_EQ(lchown(settings().c_str(), geteuid(), getegid()), 0);
            fs::permissions(settings(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        }
        const struct stat before = statOf(file()), blockBefore = statOf(file("game.dat"));
        const ChildResult r = unprivileged([] {
            MAX_USED_STRENGTH = 50;
            static unsigned char block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            std::printf("result %d\n", v_saveSettings("game.dat", block, sizeof block));
        });
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.out, "Saving settings for: game.dat!\r\nresult 1\n");
        EXPECT_EQ(readFile(file()), imageWithStrength(50));
        EXPECT_EQ(readFile(file("game.dat")), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8}));
        const struct stat after = statOf(file()), blockAfter = statOf(file("game.dat"));
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(blockAfter.st_ino, blockBefore.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(settingsEntries(), (std::vector<std::string>{"default", "game.dat"}));
        fs::permissions(settings(), fs::perms::owner_all);
        fs::remove(file());
        fs::remove(file("game.dat"));
    }
}

// A link planted under the name an older save used for its temporary file leads nowhere the
// save writes: the file it points to is untouched, as is the link.
TEST_F(SettingsSave, APlantedLinkIsNeverFollowed) {
    makeSettings();
    writeFile(dir / "victim", {'k', 'e', 'e', 'p'});
    fs::create_symlink(dir / "victim", file("default.new"));
    fs::create_symlink(dir / "victim", file(".save-00000000-00000000"));
    MAX_USED_STRENGTH = 50;
    int result = 0;
    output([&] { result = v_saveSettings("", nullptr, 0); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(readFile(dir / "victim"), (std::vector<unsigned char>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(readFile(file()), imageWithStrength(50));
    EXPECT_TRUE(fs::is_symlink(file("default.new")));
    EXPECT_EQ(settingsEntries(), (std::vector<std::string>{".save-00000000-00000000", "default", "default.new"}));
}

// Three programs saving over and over while a fourth reads: every read finds one whole
// image that one of them saved, and no temporary file stays behind.
TEST_F(SettingsSave, SaversAtOnceNeverLeaveAShortOrMixedFile) {
    makeSettings();
    writeFile(file(), imageWithStrength(77));
    const std::int32_t strengths[] = {20, 30, 40};
    std::vector<pid_t> savers;
    for (const std::int32_t s : strengths) {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(97);
            MAX_USED_STRENGTH = s;
            for (int i = 0; i < 150; ++i)
                if (v_saveSettings("", nullptr, 0) != 1) _exit(1);
            _exit(0);
        }
        ASSERT_GT(pid, 0);
        savers.push_back(pid);
    }
    // A list rather than a set of images: GCC 12's Release build warns falsely about the
    // ordering's memcmp (-Wstringop-overread), and four images need no ordering.
    const std::vector<std::vector<unsigned char>> valid = {imageWithStrength(77), imageWithStrength(20),
                                                           imageWithStrength(30), imageWithStrength(40)};
    std::set<std::int32_t> seen;
    int reads = 0;
    std::vector<int> statuses;
    while (statuses.size() < savers.size()) {
        const auto image = readFile(file());
        ++reads;
        ASSERT_EQ(image.size(), 1024u) << "read " << reads;
        ASSERT_NE(std::find(valid.begin(), valid.end(), image), valid.end())
            << "read " << reads << " found a mixed image";
        std::int32_t s = 0;
        std::memcpy(&s, image.data() + 32, 4);
        seen.insert(s);
        int status = 0;
        if (waitpid(-1, &status, WNOHANG) > 0) statuses.push_back(status);
    }
    for (const int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(reads, 10);
    EXPECT_GE(seen.size(), 2u);
    EXPECT_EQ(settingsEntries(), std::vector<std::string>{"default"});
}

// Every name the system takes for a file (up to 255 bytes) saves and loads; one byte more
// is the system's own refusal.
TEST_F(SettingsSave, ACallersNameUpToTheSystemsLimitSaves) {
    makeSettings();
    const std::string longest(NAME_MAX, 'n');
    unsigned char block[4] = {1, 2, 3, 4};
    int result = 0;
    output([&] { result = v_saveSettings(longest.c_str(), block, sizeof block); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(readFile(settings() / longest), (std::vector<unsigned char>{1, 2, 3, 4}));
    unsigned char back[4] = {};
    output([&] { result = v_loadSettings(longest.c_str(), back, sizeof back); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(std::vector<unsigned char>(back, back + 4), (std::vector<unsigned char>{1, 2, 3, 4}));
    EXPECT_EQ(settingsEntries(), (std::vector<std::string>{"default", longest}));

    const std::string tooLong(NAME_MAX + 1, 'n');
    EXPECT_EQ(output([&] { result = v_saveSettings(tooLong.c_str(), block, sizeof block); }),
              "Saving settings for: " + tooLong + "!\r\nCould not open file " + tooLong + " (36) \r\n");
    EXPECT_EQ(result, 0);
}

// A FIFO, a link to a device, or a directory under the settings file's name is reported and
// left alone: start-up and a save go on at once (a child that blocked is ended by its alarm),
// with the defaults in force.
TEST_F(SettingsSave, ADefaultThatIsNotARegularFileIsReportedAndSkipped) {
    struct Case { const char* what; std::function<void(const fs::path&)> make; };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }},
        {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
    };
    makeSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(file());
        const auto type = fs::symlink_status(file()).type();
        const ChildResult r = runInChild([] {
            alarm(5);
            std::printf("start %d\n", v_init());
            std::printf("strength %d\n", MAX_USED_STRENGTH);
            MAX_USED_STRENGTH = 50;
            std::printf("save %d\n", v_saveSettings("", nullptr, 0));
        });
        ASSERT_TRUE(r.exited) << "blocked";
        EXPECT_EQ(r.out,
                  "v_init()\r\nLoading settings for: default!\r\nFile default is not a regular file, skipped\r\n"
                  "start 0\nstrength 100\n"
                  "Saving settings for: default!\r\nFile default is not a regular file, skipped\r\nsave 0\n");
        EXPECT_EQ(fs::symlink_status(file()).type(), type);
        EXPECT_EQ(settingsEntries(), std::vector<std::string>{"default"});
        fs::remove(file());
    }
}

}  // namespace
}  // namespace servicestest

// What the settings tests share: the reference image of a save from the defaults, patching
// fields into an image, the fixture with its settings directory, and running a save or load
// as a user without root's right to ignore file permissions.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ServicesFixture.h"

namespace servicestest {

// A file saved from the defaults, with nothing loaded before.
inline const std::vector<unsigned char> kDefaultImageHead = {
    0x01, 0x00, 0x00, 0x00, 0x75, 0x30, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x64, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x9A, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};

inline std::vector<unsigned char> defaultImage() {
    auto image = kDefaultImageHead;
    image.resize(V_SETTINGS_SIZE, 0);
    return image;
}

template <typename T>
void patch(std::vector<unsigned char>& image, std::size_t at, T value) {
    std::memcpy(image.data() + at, &value, sizeof value);  // the test host is little-endian
}

// The unprivileged user the permission cases run as: "nobody", when the system has one.
struct Unprivileged {
    uid_t uid;
    gid_t gid;
};
inline std::optional<Unprivileged> unprivilegedUser() {
    if (const passwd* p = getpwnam("nobody")) return Unprivileged{p->pw_uid, p->pw_gid};
    return std::nullopt;
}

class SettingsTest : public ServicesTest {
public:
    std::filesystem::path settings() const { return dir / "settings"; }
    std::filesystem::path file(const char* name = "default") const { return settings() / name; }
    void makeSettings() { std::filesystem::create_directory(settings()); }
    std::vector<std::string> settingsEntries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(settings()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs `f` in a child as the unprivileged user (when the tests run as root; as anyone
    // else the child keeps its user), in a working directory that user may enter. The caller
    // skips the test when there is no such user (`user` is empty).
    ChildResult unprivileged(const std::function<void()>& f) const {
        namespace fs = std::filesystem;
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        const Unprivileged u = *user;
        return runInChild([&] {
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(u.gid) != 0 || setuid(u.uid) != 0)) _exit(98);
            f();
        });
    }
    // Hands a path of the test to the unprivileged user.
    void giveToUser(const std::filesystem::path& p) const {
        if (geteuid() != 0) return;  // the tests' own files are the user's already
        if (lchown(p.c_str(), user->uid, user->gid) != 0) ADD_FAILURE() << "cannot give " << p << " away";
    }
    const std::optional<Unprivileged> user = unprivilegedUser();
};

#define SKIP_WITHOUT_UNPRIVILEGED_USER() \
    if (!user) GTEST_SKIP() << "the system has no user \"nobody\" to run the permission cases as"

}  // namespace servicestest

// Long runs from fixed seeds with a scripted pilot: after every frame the pool still holds its
// hundred records, each on exactly one list, the links agree, the count of hostiles matches the
// lists, and no colour leaves the palette.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "game_fixture.h"

namespace {

constexpr int kFrames = 100000;

// The position is the list's id: 0 is the free list and 4 to 7 are the hostiles counted in
// nBadGuys. Reordering this table breaks both uses.
ObjList *const kLists[] = {&FreeList, &ShotList, &FlameList, &LetterList, &RoidList,
                           &SpinnerList, &SwarmerList, &HunterList, &HunterShotList, &BonusList};

// Walks one list; fails on a record outside the pool, on a second list, or with links that
// do not agree. Counts the records it saw.
::testing::AssertionResult WalkList(const ObjList &list, std::array<int, OBJ_COUNT> &owner,
                                    int id, int &length) {
    length = 0;
    const ObjRecord *prev = nullptr;
    for (const ObjRecord *r = list.npHead; r != nullptr; prev = r, r = r->npNext) {
        const long index = r - Obj;
        if (index < 0 || index >= OBJ_COUNT)
            return ::testing::AssertionFailure() << "list " << id << " holds a foreign record";
        // Also ends the walk on a list that loops back on itself, since a record met twice already
        // has an owner.
        if (owner[static_cast<size_t>(index)] != -1)
            return ::testing::AssertionFailure() << "Obj[" << index << "] on lists "
                                                 << owner[static_cast<size_t>(index)] << " and " << id;
        owner[static_cast<size_t>(index)] = id;
        // The head must have a null back link, because prev is still null there.
        if (r->npPrev != prev)
            return ::testing::AssertionFailure() << "Obj[" << index << "] back link on list " << id;
        // Records on the free list are exempt: what they hold is left over from earlier use.
        if (id != 0 && (r->byColor > 15 || r->byPts < 1 || r->byPts > OBJ_MAX_PTS))
            return ::testing::AssertionFailure() << "Obj[" << index << "] colour " << int(r->byColor)
                                                 << " points " << int(r->byPts) << " on list " << id;
        ++length;
    }
    // For an empty list prev is null, so its tail must be null as well.
    if (list.npTail != prev)
        return ::testing::AssertionFailure() << "tail of list " << id;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PoolIsWhole() {
    std::array<int, OBJ_COUNT> owner;
    owner.fill(-1);
    std::array<int, std::size(kLists)> length{};
    for (size_t id = 0; id < std::size(kLists); ++id) {
        // Stops at the first bad list, because the ownership table is then only partly filled.
        auto walked = WalkList(*kLists[id], owner, static_cast<int>(id), length[id]);
        if (!walked) return walked;
    }
    // The ship uses the last record of the pool and must never be on a list, which leaves 0 to 98
    // to be found on one.
    if (npPlayer != &Obj[99] || owner[99] != -1)
        return ::testing::AssertionFailure() << "the ship's record is on a list";
    for (int i = 0; i < 99; ++i)
        if (owner[static_cast<size_t>(i)] == -1)
            return ::testing::AssertionFailure() << "Obj[" << i << "] is on no list";
    // Hunter shots and bonuses are left out, as they do not count as hostiles.
    const int hostiles = length[4] + length[5] + length[6] + length[7];
    if (nBadGuys != hostiles)
        return ::testing::AssertionFailure() << "nBadGuys " << nBadGuys << " but " << hostiles
                                             << " hostiles";
    if (npPlayer->byColor > 15) return ::testing::AssertionFailure() << "ship colour";
    if (display_double::state.colours_out_of_range != 0)
        return ::testing::AssertionFailure() << "a colour outside 0-15 reached the display";
    return ::testing::AssertionSuccess();
}

// Shortest way from a to b across the wrapping field.
int32_t Across(int32_t a, int32_t b) {
    int32_t d = b - a;
    // One correction is enough for two points inside the field. From WORLD_EDGE - 10 to 10 -
    // WORLD_EDGE the plain difference is 20 - 2 * WORLD_EDGE, which becomes 20: the short way over
    // the edge.
    if (d > WORLD_EDGE) d -= 2 * WORLD_EDGE;
    if (d < -WORLD_EDGE) d += 2 * WORLD_EDGE;
    return d;
}

// Turns towards the nearest hostile and keeps firing; shields when something is close, bombs
// when the homing kinds gather, thrusts in short bursts, and aborts the game now and then.
class Pilot {
public:
    // The lowest bit is set because the generator would stay at zero for ever if it started there.
    explicit Pilot(uint32_t seed) : state_(seed | 1u) {}

    void Fly(int frame) {
        // Left and right exclude each other, as do up and down, so at most six of the eight places
        // are used.
        std::array<int, 8> keys{};
        size_t n = 0;
        const ObjRecord *p = npPlayer;
        const ObjRecord *target = nullptr;
        int64_t best = INT64_MAX;
        for (ObjList *l : {&RoidList, &SpinnerList, &SwarmerList, &HunterList, &BonusList}) {
            for (const ObjRecord *r = l->npHead; r != nullptr; r = r->npNext) {
                // Held in 64 bits because the squares are summed below. Distances stay squared, so
                // the nearness test compares with 1200 * 1200.
                const int64_t dx = Across(p->nX, r->nX);
                const int64_t dy = Across(p->nY, r->nY);
                const int64_t d = dx * dx + dy * dy;
                if (d < best) {
                    best = d;
                    target = r;
                }
            }
        }
        if (target != nullptr) {
            const double want = std::atan2(Across(p->nY, target->nY), Across(p->nX, target->nX)) *
                                128.0 / M_PI;
            // The mask and the correction give the shortest turn, from -128 to 127, in steps of
            // 256 to a circle. Wanting 4 while heading 250 gives -246, masked to 10: a turn of 10
            // to the left. Within 6 either way the pilot holds its course, so it does not swing to
            // and fro.
            int32_t diff = (static_cast<int32_t>(std::lround(want)) - p->nDir) & 255;
            if (diff > 127) diff -= 256;
            if (diff > 6) keys[n++] = SCANCODE_CURSORBLOCKLEFT;
            if (diff < -6) keys[n++] = SCANCODE_CURSORBLOCKRIGHT;
            if (best < 1200 * 1200 && Next() % 4 == 0) keys[n++] = SCANCODE_TAB;
        }
        keys[n++] = SCANCODE_SPACE;
        // The random draw is taken only when three or more are in play, so the pilot's sequence
        // depends on the game's state but still repeats for a given seed.
        if (Length(SpinnerList) + Length(SwarmerList) + Length(HunterList) >= 3 && Next() % 8 == 0)
            keys[n++] = SCANCODE_S;
        const int burst = frame % 300;
        if (burst < 4) keys[n++] = SCANCODE_CURSORBLOCKDOWN;
        if (burst >= 150 && burst < 154) keys[n++] = SCANCODE_CURSORBLOCKUP;
        // Falls on frames 39999 and 79999, so a run of 100000 frames includes two aborts.
        if (frame % 40000 == 39999) keys[n++] = SCANCODE_F1;
        // Released first, so that no key from the frame before stays held.
        display_double::state.keys.fill(0);
        for (size_t i = 0; i < n; ++i) display_double::state.keys[static_cast<size_t>(keys[i])] = 1;
    }

private:
    static int Length(const ObjList &l) { return game_test::Length(l); }
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    uint32_t state_;
};

class LongRun : public ::testing::TestWithParam<uint32_t> {};

TEST_P(LongRun, PoolListsCountAndColoursHoldEveryFrame) {
    game_test::ResetGlobals(GetParam());
    // Must follow ResetGlobals, which turns recording on again. Keeping every call of so many
    // frames would fill memory; the counters go on without it.
    display_double::state.recording = false;
    RestartQuastron();
    ASSERT_TRUE(PoolIsWhole());
    Pilot pilot(GetParam());
    int32_t highest_level = 0;
    std::array<bool, std::size(kLists)> seen{};  // each kind was in play at some time
    int shields = 0;
    int bombs = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        pilot.Fly(frame);
        // Taken before the frame so that a fall in stock shows a shield or bomb was used; a refill
        // at a restart only raises it.
        const int32_t shield_stock = nShield;
        const int32_t bomb_stock = nBomb;
        // RunFrame returns 1 for the quit key, which the pilot never holds.
        ASSERT_EQ(RunFrame(), 0);
        shields += nShield < shield_stock;
        bombs += nBomb < bomb_stock;
        if (nLevel > highest_level) highest_level = nLevel;
        // Tracks whether each list was ever occupied, so that the checks cannot pass merely
        // because some kind never appeared.
        for (size_t id = 0; id < std::size(kLists); ++id) seen[id] = seen[id] || kLists[id]->npHead;
        ASSERT_TRUE(PoolIsWhole()) << "after frame " << frame;
    }
    EXPECT_GE(highest_level, 3) << "the pilot shoots its way to level 3";
    for (size_t id = 0; id < std::size(kLists); ++id) EXPECT_TRUE(seen[id]) << "list " << id;
    EXPECT_GT(shields, 0);
    EXPECT_GT(bombs, 0);
    EXPECT_GT(display_double::state.lit_lines, kFrames) << "the field was drawn";
    RecordProperty("highest_level", highest_level);
    RecordProperty("final_score", lScore);
}

// The seed drives both the game and the pilot, so a failing run can be repeated from the seed in
// its test name.
INSTANTIATE_TEST_SUITE_P(Seeds, LongRun, ::testing::Values(1u, 4242u, 20261222u, 0xDEADBEEFu),
                         [](const auto &info) { return "seed" + std::to_string(info.param); });

}  // namespace

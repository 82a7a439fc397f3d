// The level cycle and the frame: start of a game, waves, the restart countdown and its
// messages, the abort and quit keys, the frame clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/time.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "game_fixture.h"

namespace {

using game_test::Hold;
using game_test::Length;
using game_test::Place;
using game_test::Records;

// What a letter looks like and how it moves; enough to tell two messages apart.
using LetterImage = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int, int,
                               std::vector<int32_t>>;
std::vector<LetterImage> Letters() {
    std::vector<LetterImage> out;
    for (const ObjRecord *r : Records(LetterList)) {
        std::vector<int32_t> shape;
        for (int k = 0; k < r->byPts; ++k) {
            shape.push_back(r->Pts[k].nAngle);
            shape.push_back(r->Pts[k].nRadius);
        }
        out.emplace_back(r->nX, r->nY, r->nDx, r->nDy, r->nSpin, r->byColor, r->byPts, shape);
    }
    return out;
}

// The letters a message call makes on an empty field.
template <typename Call>
std::vector<LetterImage> LettersOf(Call call) {
    game_test::ResetGlobals(1);
    call();
    return Letters();
}

class Cycle : public game_test::Game {
protected:
    // A new game as the program starts it.
    void StartGame(uint32_t seed) {
        game_test::ResetGlobals(seed);
        RestartQuastron();
        Hold({});
    }
    void ClearLetters() {
        while (ObjRecord *r = RemHead(&LetterList)) AddHead(&FreeList, r);
    }
    // Take every hostile off the field without scoring, as if it had never been.
    void ClearField() {
        for (ObjList *l : {&RoidList, &SpinnerList, &SwarmerList, &HunterList, &HunterShotList,
                           &BonusList})
            while (ObjRecord *r = RemHead(l)) AddHead(&FreeList, r);
        nBadGuys = 0;
    }
    // Frames with the keys held; returns how many printed the status line.
    int Frames(int n, std::initializer_list<int> keys = {}) {
        Hold(keys);
        int printed = 0;
        for (int i = 0; i < n; ++i) {
            const long before = display_double::state.texts;
            RunFrame();
            if (display_double::state.texts > before) ++printed;
        }
        Hold({});
        return printed;
    }
    // The last hostile, a swarmer far from the ship, cleared by a bomb: the countdown is armed
    // in the Draw step of the frame this returns after.
    void ClearLevelByBomb() {
        ClearField();
        ObjRecord *s = Place(SwarmerList, 8000, 8000);
        s->nCount = 1;
        s->nDelay = 1000;  // no split while the bomb is on its way
        nBadGuys = 1;
        nBomb = 1;
        Frames(1, {SCANCODE_S});
        Frames(4);
        ASSERT_EQ(bRestart, 0);
        Frames(1);
        ASSERT_EQ(bRestart, 1);
        ASSERT_EQ(nBadGuys, 0);
    }
};

TEST_F(Cycle, FirstFrameShowsTitleWaveAndStatusLine) {
    StartGame(2024);
    RunFrame();
    EXPECT_EQ(npPlayer->nCount, 3);
    EXPECT_EQ(nShield, 3);
    EXPECT_EQ(nBomb, 3);
    EXPECT_EQ(nLevel, 1);
    EXPECT_EQ(Length(RoidList), 6);
    EXPECT_EQ(nBadGuys, 6);
    EXPECT_EQ(display_double::state.last_text, "LEV 01  0000000   L3 S3 B3");
    EXPECT_EQ(npPlayer->byColor, 7);
    EXPECT_EQ(nSafe, 29);
    const auto title = Records(LetterList);
    ASSERT_EQ(title.size(), 8u);
    for (const ObjRecord *l : title) EXPECT_EQ(l->nY, -4246 + 150) << "one step up";
}

TEST_F(Cycle, TitleRisesFromBelowTheCentre) {
    StartGame(2024);
    const auto title = Letters();
    EXPECT_EQ(title, LettersOf([] { PrintLetters("QUASTRON", 0, -4246, 0, 150, 11, 800); }));
    ASSERT_EQ(title.size(), 8u);
}

// A reference of the generator, so that the order of the draws is checked independently.
struct Draws {
    uint32_t seed;
    int32_t operator()(int32_t n) {
        seed = seed * 214013u + 2531011u;
        return static_cast<int32_t>((static_cast<int64_t>(n) * ((seed >> 16) & 0x7FFF)) >> 15);
    }
};

TEST_F(Cycle, WaveDrawsPositionSidesColourDirectionAndSpeedInOrder) {
    for (uint32_t seed : {1u, 77u, 123456789u}) {
        game_test::ResetGlobals(seed);
        nLevel = 2;
        npPlayer->nCount = 3;  // a cleared level, not a new game
        RestartQuastron();
        ASSERT_EQ(nLevel, 3);
        const auto roids = Records(RoidList);
        ASSERT_EQ(roids.size(), 8u);
        Draws draw{seed};
        for (auto it = roids.rbegin(); it != roids.rend(); ++it) {  // first made is last
            const ObjRecord *r = *it;
            const int32_t x = draw(16384) - 8192;
            const int32_t y = draw(16384) - 8192;
            const int32_t sides = 6 + draw(2);
            const int colour = draw(2) == 0 ? 1 : 10;
            const int32_t dir = draw(16384);
            const int32_t speed = draw(24) + 30;
            EXPECT_EQ(r->nX, x);
            EXPECT_EQ(r->nY, y);
            EXPECT_EQ(r->byPts, sides + 1);
            EXPECT_EQ(r->byColor, colour);
            EXPECT_EQ(r->nDir, dir);
            EXPECT_EQ(r->nDx, speed * nCos[dir & 255] / 16384);
            EXPECT_EQ(r->nDy, speed * nSin[dir & 255] / 16384);
            for (int i = 0; i < 1 + 2 * sides; ++i) draw(1);  // the asteroid's own spin and corners
        }
        EXPECT_EQ(dwSeed, draw.seed);
    }
}

TEST_F(Cycle, CountdownArmedInTheDrawStepRestartsInFrameNPlus99) {
    StartGame(5);
    ClearLevelByBomb();  // frame N
    EXPECT_EQ(restart_timer_count, 99);
    EXPECT_EQ(Frames(44), 44) << "frames N+1 to N+44 still show the status line";
    EXPECT_EQ(Frames(54), 0);
    EXPECT_EQ(bRestart, 1);
    EXPECT_EQ(Frames(1), 0) << "frame N+99";
    EXPECT_EQ(bRestart, 0);
    EXPECT_EQ(restart_timer_count, 100);
    EXPECT_EQ(nLevel, 2);
    EXPECT_EQ(Length(RoidList), 7);
}

TEST_F(Cycle, CountdownArmedByAbortRestartsInFrameNPlus100) {
    StartGame(6);
    Frames(3);
    Frames(1, {SCANCODE_F1});  // frame N
    EXPECT_EQ(bRestart, 1);
    EXPECT_EQ(restart_timer_count, 100);
    EXPECT_EQ(Frames(45), 45);
    EXPECT_EQ(Frames(54), 0);
    EXPECT_EQ(bRestart, 1);
    EXPECT_EQ(Frames(1), 0) << "frame N+100";
    EXPECT_EQ(bRestart, 0);
    EXPECT_EQ(npPlayer->nCount, 3) << "a new game";
    EXPECT_EQ(nLevel, 1);
    EXPECT_EQ(Length(RoidList), 6);
}

TEST_F(Cycle, AbortHeldExplodesTheWreckEachFrameButEndsTheGameOnce) {
    StartGame(7);
    ClearField();  // the ship's wreck alone, so that the pool does not run out
    Frames(2);
    std::vector<int> flames;
    int game_over_letters = 0;
    for (int frame = 0; frame < 4; ++frame) {
        Frames(1, {SCANCODE_F1});
        flames.push_back(Length(FlameList));
        game_over_letters = 0;
        for (const ObjRecord *l : Records(LetterList)) game_over_letters += l->byColor == 5;
    }
    EXPECT_LT(flames[0], flames[1]);
    EXPECT_LT(flames[1], flames[2]);
    EXPECT_LT(flames[2], flames[3]);
    EXPECT_EQ(game_over_letters, 8) << "one GAME OVER";
    EXPECT_EQ(restart_timer_count, 97) << "the countdown started once";
    EXPECT_EQ(nBadGuys, 0);
    EXPECT_EQ(Length(RoidList), 0);
}

TEST_F(Cycle, AbortShowsNoLevelMessageAndStartsANewGameOnLevelOne) {
    StartGame(8);
    Frames(2);
    ClearLetters();
    ASSERT_GT(nBadGuys, 0);
    Frames(1, {SCANCODE_F1});
    EXPECT_EQ(Letters(), LettersOf([] { SpinLetters("GAME OVER", 0, 0, 0, 0, 5, 400); }))
        << "GAME OVER alone, no level message from clearing the field";
}

TEST_F(Cycle, AbortDuringALevelClearedCountdownShowsNoGameOver) {
    StartGame(9);
    ClearLevelByBomb();
    Frames(10);
    Frames(1, {SCANCODE_F1});
    for (const ObjRecord *l : Records(LetterList)) EXPECT_NE(l->byColor, 5);
    EXPECT_EQ(npPlayer->nCount, 0);
    Frames(88);
    ASSERT_EQ(bRestart, 0);
    EXPECT_EQ(nLevel, 1);
    EXPECT_EQ(npPlayer->nCount, 3);
    EXPECT_EQ(lScore, 0);
    EXPECT_EQ(Length(RoidList), 6);
}

TEST_F(Cycle, RestartMessagesByKind) {
    struct Case { int32_t kind; int32_t level; std::vector<LetterImage> letters; };
    const Case cases[] = {
        {0, 1, LettersOf([] { SpinLetters("GAME OVER", 0, 0, 0, 0, 5, 400); })},
        {1, 1, LettersOf([] { PrintLetters("GET READY", 0, 0, 0, 0, 9, 300); })},
        {2, 4, LettersOf([] { PrintLetters("LEVEL 5", 0, 0, 0, 0, 9, 300); })},
        {2, 9, LettersOf([] { PrintLetters("LEVEL 10", 0, 0, 0, 0, 9, 300); })},
        {7, 1, {}},
    };
    for (const Case &c : cases) {
        game_test::ResetGlobals(1);
        nLevel = c.level;
        SetRestart(c.kind);
        EXPECT_EQ(bRestart, 1);
        EXPECT_EQ(restart_timer_count, 100);
        EXPECT_EQ(Letters(), c.letters) << "kind " << c.kind << " on level " << c.level;
    }
    EXPECT_EQ(cases[0].letters.size(), 8u);
    EXPECT_EQ(std::get<2>(cases[0].letters.front()), -128);  // the G flies left...
    EXPECT_EQ(std::get<4>(cases[0].letters.front()), 8);     // ...turning +8 a frame

    // A running countdown keeps its count and its message.
    game_test::ResetGlobals(1);
    bRestart = 1;
    restart_timer_count = 42;
    for (int32_t kind : {0, 1, 2}) SetRestart(kind);
    EXPECT_EQ(restart_timer_count, 42);
    EXPECT_EQ(Length(LetterList), 0);
}

TEST_F(Cycle, RestartBringsTheShipBackByTheSignOfItsLives) {
    struct Case { int32_t lives; int32_t want_lives; int32_t want_stock; };
    for (Case c : {Case{-2, 2, 3}, Case{2, 2, 1}}) {
        StartGame(10);
        Frames(2);
        nLevel = 4;
        nShield = 1;
        nBomb = 1;
        ObjRecord *p = npPlayer;
        p->nCount = c.lives;
        p->nX = 500;
        p->nDy = -20;
        p->nSpin = 3;
        p->nDir = 7;
        p->byColor = 2;
        ObjRecord *shot = Place(ShotList, 0, 0);
        shot->nCount = 15;
        const int roids = Length(RoidList);
        RestartQuastron();
        EXPECT_EQ(p->nCount, c.want_lives);
        EXPECT_EQ(nShield, c.want_stock);
        EXPECT_EQ(nBomb, c.want_stock);
        EXPECT_EQ(p->nX, 0);
        EXPECT_EQ(p->nDy, 0);
        EXPECT_EQ(p->nSpin, 0);
        EXPECT_EQ(p->nDir, 64);
        EXPECT_EQ(p->byColor, 7);
        EXPECT_EQ(nSafe, 30);
        EXPECT_EQ(shot->nCount, 1) << "shots in flight vanish next frame";
        EXPECT_EQ(nLevel, 4) << "hostiles are left: no new wave";
        EXPECT_EQ(Length(RoidList), roids);
    }
}

TEST_F(Cycle, QuitKeyStopsTheDisplayAndEndsTheLoop) {
    StartGame(11);
    EXPECT_EQ(RunFrame(), 0);
    display_double::Reset();
    Hold({SCANCODE_ESCAPE});
    EXPECT_EQ(RunFrame(), 1);
    using display_double::Call;
    using display_double::Op;
    EXPECT_EQ(display_double::Calls(Op::KeyClose).size(), 1u);
    EXPECT_EQ(display_double::state.calls.back(), (Call{Op::SetMode, 0}));
}

TEST(FrameClock, WaitSleepsUntilATickAndConsumesIt) {
    timer_flag = 1;
    wait_for_timer();  // a tick already there: no sleep
    EXPECT_EQ(timer_flag, 0);

    start_timer();
    wait_for_timer();
    EXPECT_EQ(timer_flag, 0);
    sigset_t now;
    sigprocmask(SIG_BLOCK, nullptr, &now);
    EXPECT_EQ(sigismember(&now, SIGALRM), 0) << "SIGALRM is unblocked between frames";

    struct itimerval running {};
    getitimer(ITIMER_REAL, &running);
    EXPECT_EQ(running.it_interval.tv_sec, 0);
    EXPECT_EQ(running.it_interval.tv_usec, 50000);
    struct sigaction installed {};
    sigaction(SIGALRM, nullptr, &installed);
    EXPECT_EQ(installed.sa_handler, &sighandler);
    EXPECT_TRUE(installed.sa_flags & SA_RESTART);

    struct itimerval off {};
    setitimer(ITIMER_REAL, &off, nullptr);
    signal(SIGALRM, SIG_IGN);
}

}  // namespace

namespace {

// One record of every kind, each in a colour of its own, and the ship: a frame prints the
// status line first, then runs the ten Draw passes in their fixed order, which the order of
// the colours drawn shows (every record is erased in colour 0, then drawn in its colour).
TEST_F(Cycle, AFramePrintsTheStatusLineThenRunsTheTenDrawPassesInOrder) {
    game_test::ResetGlobals(77);
    restart_timer_count = 100;
    npPlayer->nCount = 3;
    npPlayer->byColor = 7;
    struct Kind { const char* name; ObjList* list; uint8_t colour; };
    const Kind kinds[] = {
        {"flames", &FlameList, 1},       {"shots", &ShotList, 2},         {"asteroids", &RoidList, 3},
        {"spinners", &SpinnerList, 4},   {"swarmers", &SwarmerList, 5},   {"hunters", &HunterList, 6},
        {"hunter shots", &HunterShotList, 8}, {"letters", &LetterList, 9}, {"bonuses", &BonusList, 10},
    };
    int column = 0;
    for (const Kind& k : kinds) {
        // Far from the ship and from each other, so nothing meets anything.
        ObjRecord* r = Place(*k.list, -6000 + 1300 * column++, 6000);
        r->byPts = 2;
        r->Pts[0] = PolarPt{0, 200};
        r->Pts[1] = PolarPt{128, 200};
        r->nCount = 50;
        r->nDelay = 1000;
        r->byColor = k.colour;
    }
    display_double::Reset();
    RunFrame();
    std::vector<std::string> order;
    bool textFirst = false;
    for (const auto& c : display_double::state.calls) {
        if (c.op == display_double::Op::Text && order.empty()) textFirst = true;
        if (c.op != display_double::Op::SetColor || c.a == 0) continue;
        std::string name = c.a == 7 && order.empty() ? "ship" : "colour " + std::to_string(c.a);
        for (const Kind& k : kinds)
            if (k.colour == c.a) name = k.name;
        if (order.empty() || order.back() != name) order.push_back(name);
    }
    EXPECT_TRUE(textFirst) << "the status line comes before every Draw pass";
    EXPECT_EQ(order, (std::vector<std::string>{"ship", "flames", "shots", "asteroids", "spinners", "swarmers",
                                               "hunters", "hunter shots", "letters", "bonuses"}));
}

}  // namespace

namespace {

// The abort key explodes the ship, then the asteroids, spinners, swarmers and hunters in that
// order; hunter shots and bonuses stay.
TEST_F(Cycle, AbortExplodesTheShipThenEachKindInOrder) {
    game_test::ResetGlobals(31);
    npPlayer->nCount = 3;
    npPlayer->byColor = 7;  // the wreck takes colour 3
    game_test::PlaceOutlined(HunterList, 4000, -4000, 6);
    game_test::PlaceOutlined(SwarmerList, -4000, 4000, 5);
    game_test::PlaceOutlined(SpinnerList, 4000, 4000, 4);
    game_test::PlaceOutlined(RoidList, -4000, -4000, 1);
    game_test::PlaceOutlined(HunterShotList, 0, 4000, 8);
    game_test::PlaceOutlined(BonusList, 0, -4000, 9);
    nBadGuys = 4;
    NewGame();
    EXPECT_EQ(game_test::ExplosionColours(), (std::vector<int>{3, 1, 4, 5, 6}));
    EXPECT_EQ(Length(HunterShotList), 1);
    EXPECT_EQ(Length(BonusList), 1);
}

}  // namespace

// The level cycle: one-time set-up, the start of every game, life and level, the restart
// countdown with its messages, the abort key, and the order of one game frame.
#include <cstdio>
#include <ctime>

#include "game/arith.h"
#include "game/quastron.h"

namespace {

constexpr int32_t kCountdownFrames = 100;  // five seconds between a death or a cleared level and the restart
constexpr int32_t kStatusFrames = 56;      // status line shown while the countdown reads at least this
constexpr int32_t kStartStock = 3;         // lives, shields and bombs of a new game
constexpr int32_t kStartSafe = 30;         // frames of invulnerability at every start
constexpr int32_t kRoidsAboveLevel = 5;    // a wave holds nLevel + 5 asteroids

enum RestartKind : int32_t { kGameOver = 0, kGetReady = 1, kNextLevel = 2 };

}  // namespace

extern "C" {

int32_t bRestart;
int32_t restart_timer_count;
int32_t nLevel;

int32_t InitQuastron(void) {
    dwSeed = static_cast<uint32_t>(time(nullptr));
    quastron::BuildTrigTables();
    quastron::BuildPool();
    nBadGuys = 0;  // no hostile is on any list now

    ObjRecord *const p = RemHead(&FreeList);  // Obj[99]: the ship, on no list
    *p = ObjRecord{};
    for (int k = 0; k < 5; ++k) p->Pts[k] = Player[k];
    p->byPts = 5;
    p->nMass = 256;
    npPlayer = p;
    return 0;
}

void RestartQuastron(void) {
    ObjRecord *const p = npPlayer;
    restart_timer_count = kCountdownFrames;

    if (p->nCount == 0) {
        // A new game: the title rises from below the centre.
        PrintLetters("QUASTRON", 0, -4246, 0, 150, 11, 800);
        queuesam(5, SoundTitle);
        queuesam(2, SoundTitle);
        queuesam(3, SoundTitle);
        lScore = 0;
        p->nCount = kStartStock;
        lLastLife = 0;
        nLevel = 0;
        nBomb = kStartStock;
        nShield = kStartStock;
    } else if (p->nCount < 0) {
        // Knocked out by an asteroid: the lives left were kept negative until now.
        p->nCount = -p->nCount;
        nBomb = kStartStock;
        nShield = kStartStock;
    }

    p->nX = p->nY = 0;
    p->nDx = p->nDy = 0;
    p->nSpin = 0;
    p->nDir = 64;  // nose up
    p->byColor = 7;
    nSafe = kStartSafe;

    for (ObjRecord *s = ShotList.npHead; s != nullptr; s = s->npNext) s->nCount = 1;

    if (nBadGuys != 0) return;  // the level goes on with the hostiles that are left

    ++nLevel;
    for (int32_t i = 0; i < nLevel + kRoidsAboveLevel; ++i) {
        // Six draws per asteroid, in this order.
        const int32_t x = arand(16384) - 8192;
        const int32_t y = arand(16384) - 8192;
        const int32_t sides = 6 + arand(2);
        const uint8_t colour = arand(2) == 0 ? 1 : 10;
        const int32_t dir = arand(16384);
        const int32_t speed = arand(8 * nLevel) + 30;
        CreateRoid(WorldPt{x, y}, WorldPt{0, 0}, sides, colour, dir, speed, 0);
    }
}

void NewGame(void) {
    ObjRecord *const p = npPlayer;
    p->byColor = 3;
    p->nCount = 0;
    Explode(p);
    // Armed before the hostiles go, so that clearing them shows no level message.
    SetRestart(kGameOver);
    ExplodeBadguys(&RoidList);
    ExplodeBadguys(&SpinnerList);
    ExplodeBadguys(&SwarmerList);
    ExplodeBadguys(&HunterList);
    queuesam(5, SoundExplode2);
}

void SetRestart(int32_t kind) {
    if (bRestart == 1) return;  // the running countdown and its message stay
    restart_timer_count = kCountdownFrames;
    bRestart = 1;
    switch (kind) {
    case kGameOver:
        SpinLetters("GAME OVER", 0, 0, 0, 0, 5, 400);
        break;
    case kGetReady:
        PrintLetters("GET READY", 0, 0, 0, 0, 9, 300);
        break;
    case kNextLevel: {
        char text[24];
        std::snprintf(text, sizeof text, "LEVEL %d", static_cast<int>(nLevel + 1));
        PrintLetters(text, 0, 0, 0, 0, 9, 300);
        break;
    }
    default:
        break;
    }
}

void DrawObjects(void) {
    DrawPlayer();
    DrawFlames();
    DrawShots();
    DrawRoids();
    DrawSpinners();
    DrawSwarmers();
    DrawHunters();
    DrawHunterShots();
    DrawLetters();
    DrawBonuses();
}

int32_t RunFrame(void) {
    graphics_update();
    // The status line and the extra-life test pause for the last 55 frames of a countdown.
    if (restart_timer_count >= kStatusFrames) CheckScore();
    DrawObjects();
    if (bRestart == 1 && --restart_timer_count == 0) {
        bRestart = 0;
        RestartQuastron();
    }
    if (IsKeyDown(KeyAbort)) NewGame();
    if (IsKeyDown(KeyQuit)) {
        graphics_exit();
        return 1;
    }
    return 0;
}

}  // extern "C"

/* Quastron: the game's shared types, globals and operations. */
#ifndef QUASTRON_GAME_H
#define QUASTRON_GAME_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================================
 * Game core: entry and frame loop, object pool and lists, player, collisions and scoring,
 * lettering, the drawing, sound and key adapter.
 * ====================================================================================== */

enum {
    OBJ_COUNT = 100,   /* records in the pool Obj; the player's is Obj[99] */
    OBJ_MAX_PTS = 8,   /* shape points per record */
    WORLD_EDGE = 8492  /* the field runs from -WORLD_EDGE to +WORLD_EDGE on both axes */
};

/* Key numbers for IsKeyDown. */
enum GameKey {
    KeyAbort = 0,   /* F1: abort the game */
    KeyShield = 1,  /* Tab */
    KeyBomb = 2,    /* S */
    KeyLeft = 3,    /* cursor left: turn left */
    KeyRight = 4,   /* cursor right: turn right */
    KeyThrust = 5,  /* cursor down: thrust along the nose */
    KeyReverse = 6, /* cursor up: thrust against the nose */
    KeyFire = 7,    /* Space */
    KeyQuit = 8     /* Escape */
};

/* Sound numbers for queuesam (index into samplename). */
enum GameSound {
    SoundPlayerShot = 0,
    SoundThrust = 1,
    SoundExplode = 2,
    SoundExplode2 = 3,
    SoundHunterShot = 4,
    SoundPlayerHit = 5,
    SoundTitle = 6,
    SoundNewBonus = 7,
    SoundNewBad = 8,
    SoundBonusGot = 9,
    SoundWound = 10,
    SoundSwarmSplit = 11
};

/* One shape point relative to an object: angle in 1/256 turn added to the heading, radius in
 * world units. */
typedef struct PolarPt {
    int32_t nAngle;
    int32_t nRadius;
} PolarPt;

/* One point in world coordinates (origin at the centre, y upwards). */
typedef struct WorldPt {
    int32_t nX;
    int32_t nY;
} WorldPt;

/* One game object: a record of the pool, on one list by kind. */
typedef struct ObjRecord {
    struct ObjRecord *npNext; /* next on the same list, null at the tail */
    struct ObjRecord *npPrev; /* previous on the same list, null at the head */
    int32_t nX, nY;           /* position, world units */
    int32_t nDx, nDy;         /* velocity, world units per frame */
    int32_t nMass;
    int32_t nDir;             /* heading, low 8 bits used */
    int32_t nSpin;            /* added to nDir every frame */
    int32_t nCount;           /* by kind: life, lives, hit points, bonus kind; drawn while > 0 */
    int32_t nDelay;           /* second countdown of some hostile kinds */
    uint8_t byColor;          /* palette index 0-15; 0 erases */
    uint8_t byPts;            /* shape points in use, 1-8 */
    PolarPt Pts[OBJ_MAX_PTS]; /* the shape, joined in order */
    WorldPt Old[OBJ_MAX_PTS]; /* the outline as last drawn, for erasing */
} ObjRecord;

/* Head and tail of a doubly linked list of records; both null when empty. */
typedef struct ObjList {
    ObjRecord *npHead;
    ObjRecord *npTail;
} ObjList;

/* Box around the positions of the player's shots, rebuilt by DrawShots. */
typedef struct ShotClipRect {
    int32_t nMinX, nMaxX, nMinY, nMaxY;
} ShotClipRect;

#ifdef __cplusplus
#define QUASTRON_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define QUASTRON_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
/* C programs link these records by field order: no padding between the pointers and the
 * counters, the two colour bytes, then the shape arrays at int32 alignment. */
QUASTRON_STATIC_ASSERT(offsetof(ObjRecord, npPrev) == sizeof(void *), "ObjRecord layout");
QUASTRON_STATIC_ASSERT(offsetof(ObjRecord, nX) == 2 * sizeof(void *), "ObjRecord layout");
QUASTRON_STATIC_ASSERT(offsetof(ObjRecord, nDelay) == offsetof(ObjRecord, nX) + 8 * 4,
                       "ObjRecord layout");
QUASTRON_STATIC_ASSERT(offsetof(ObjRecord, byColor) == offsetof(ObjRecord, nDelay) + 4,
                       "ObjRecord layout");
QUASTRON_STATIC_ASSERT(offsetof(ObjRecord, byPts) == offsetof(ObjRecord, byColor) + 1,
                       "ObjRecord layout");
QUASTRON_STATIC_ASSERT(offsetof(ObjRecord, Pts) == offsetof(ObjRecord, byColor) + 4,
                       "ObjRecord layout");
QUASTRON_STATIC_ASSERT(offsetof(ObjRecord, Old) == offsetof(ObjRecord, Pts) + 8 * 8,
                       "ObjRecord layout");
QUASTRON_STATIC_ASSERT(sizeof(PolarPt) == 8 && sizeof(WorldPt) == 8, "point layout");
QUASTRON_STATIC_ASSERT(sizeof(ObjList) == 2 * sizeof(void *), "ObjList layout");

/* --- entry, frame loop and level cycle --- */
extern volatile int32_t timer_flag; /* 1 when a tick came; set only by sighandler */
extern int32_t bRestart;            /* 1 while the restart countdown runs */
extern int32_t restart_timer_count; /* frames left in the countdown; 100 when none runs */
extern int32_t nLevel;

int32_t InitQuastron(void);
void RestartQuastron(void);
void NewGame(void);
void SetRestart(int32_t kind); /* 0 game over, 1 get ready, 2 next level */
void start_timer(void);
void sighandler(int signum);
void wait_for_timer(void);
/* One game frame after the tick: keys, status line, every object list, the countdown, the
 * abort and quit keys. Returns 1 when the quit key was seen (graphics_exit has then run and
 * the caller ends the process), else 0. */
int32_t RunFrame(void);

/* --- object pool, lists, random generator and motion --- */
extern ObjRecord Obj[OBJ_COUNT];
extern ObjList FreeList;
extern ObjList ShotList;
extern ObjList FlameList;
extern ObjList LetterList;
extern ObjList RoidList;
extern ObjList SpinnerList;
extern ObjList SwarmerList;
extern ObjList HunterList;
extern ObjList HunterShotList;
extern ObjList BonusList;
extern ObjRecord *npPlayer;
extern uint32_t dwSeed;
extern int32_t nCos[256]; /* cosine of i/256 turn, scaled by 16384, truncated */
extern int32_t nSin[256];

void AddHead(ObjList *list, ObjRecord *r);
ObjRecord *RemHead(ObjList *list);
void Remove(ObjList *list, ObjRecord *r);
int32_t arand(int32_t n);
void DrawObject(ObjRecord *r);
void DrawObjects(void);

/* --- player ship, shots and flames --- */
extern const PolarPt Player[5]; /* the ship's shape */
extern int32_t nShield;
extern int32_t nBomb;
extern int32_t nSafe;
extern ShotClipRect rectShotClip;

void DrawPlayer(void);
void AccelPlayer(int32_t offset, int32_t force);
void FireShot(void);
void DrawShots(void);
void DrawFlames(void);

/* --- collisions, explosions and scoring --- */
extern int32_t lScore;
extern int32_t lLastLife;
extern int32_t nBadGuys;

int32_t HitPlayer(ObjRecord *h);
void Hit(ObjRecord *r);
void HitList(ObjList *list);
void Explode(ObjRecord *r);
void ExplodeBadguys(ObjList *list);
void CheckScore(void);
void AddExtraLife(void);
void PrintPlayerMessage(const char *text);

/* --- lettering (the font tables, PrintLetters and SpinLetters are the letterfont module) --- */
ObjRecord *CreateLetter(char ch, int32_t scale);
void PrintLetters(const char *text, int32_t x, int32_t y, int32_t dx, int32_t dy,
                  int32_t colour, int32_t size);
void SpinLetters(const char *text, int32_t x, int32_t y, int32_t dx, int32_t dy,
                 int32_t colour, int32_t size);
void DrawLetters(void);

/* --- drawing, sound and key adapter --- */
extern int32_t current_x, current_y; /* screen position of the pen */
extern char scoreLine[35];
extern int32_t palrgb[48];           /* 16 colours as red, green, blue */
extern const char *samplename[12];

int32_t graphics_init(int32_t unused1, int32_t unused2, int32_t *palette);
int32_t graphics_update(void);
/* One refresh of the screen while the game waits for its next frame: shows the frame just
 * drawn, or shows it again, and returns at the end of the console's refresh period. 1, or 0
 * when there is no screen to refresh (the wait then sleeps). */
int32_t graphics_refresh(void);
void graphics_exit(void);
void set_colour(int32_t colour);
void MoveTo(int32_t x, int32_t y);
void LineTo(int32_t x, int32_t y);
void Polyline(const WorldPt *points, int32_t n);
void drawline(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void SetPixel(int32_t x, int32_t y, int32_t colour);
void score_graphics(int32_t level, int32_t score, int32_t lives, int32_t shields, int32_t bombs);
int32_t IsKeyDown(int32_t key);
void queuesam(int32_t channel, int32_t sound);
void start_sound(void);
void stop_sound(void);

/* end of the game core */


/* ======================================================================================
 * Hostile objects and bonuses: asteroids, spinners, swarmers, hunters and their shots,
 * bonuses.
 * ====================================================================================== */

/* --- the letter font (letterfont module): 13 grid points and one stroke path per character --- */
extern const PolarPt LetterPart[13];     /* points a to m of the 3 x 5 grid */
extern const char *const LetterDesc[26]; /* paths of 'A' to 'Z' as point names */
extern const char *const NumberDesc[10]; /* paths of '0' to '9' */

/* --- asteroids --- */
void CreateRoid(WorldPt position, WorldPt velocity, int32_t sides, uint8_t colour, int32_t direction,
                int32_t speed, int32_t spin);
void BreakRoid(ObjRecord *roid, ObjRecord *shot); /* shot may be null (rammed by the ship) */
void DrawRoids(void);

/* --- spinners --- */
extern const PolarPt Spinner[5];
void CreateSpinner(void);
void DrawSpinners(void);

/* --- swarmers --- */
extern const PolarPt Swarmer[5];
void CreateSwarmer(WorldPt position, int32_t direction, int32_t size);
void DrawSwarmers(void);

/* --- hunters and hunter shots --- */
extern const PolarPt Hunter[8];
void CreateHunter(void);
void FireHunterShot(ObjRecord *hunter);
void DrawHunters(void);
void DrawHunterShots(void);

/* --- bonuses --- */
extern const PolarPt Bonus[6];
void CreateBonus(void);
void DrawBonuses(void);

/* end of the hostile objects and bonuses */

#ifdef __cplusplus
}
#endif

#endif

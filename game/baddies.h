// Baddies: the static type table, the per-level baddie state and the live slots.
#pragma once
#include <cstdint>

#include "render/maths.h"

struct GameObject;
struct Spawner;

enum BaddieKind : int32_t {
    BADDIE_SCOUT = 0,
    BADDIE_FIREFLY = 1,
    BADDIE_DROPPER = 2,
    BADDIE_TURRET = 3,
    BADDIE_TANK = 4,
    BADDIE_MINE = 5,
    BADDIE_CAPSULE = 6,
    BADDIE_BOUNCER = 7,
    BADDIE_BOSS = 8,
};

struct BaddieType {
    const char* name;
    int32_t kind;
    int32_t score;         // points for a kill; for capsules the power-up type
    const char* meshCid;
    int32_t bigExplosion;  // 1 big, 2 the boss's
    uint8_t noGroundFollow;
    float scale;
    float speed;
    float hover;
    float hitPoints;
    float spacing;
    int32_t fireMode;
    uint8_t dropsCapsule;
    int32_t pathEnd;       // 0 stop, 1 fly on, 2 leave
    int32_t moveMode;
    float flameLength[4];
    int32_t meshId;
};

inline constexpr int32_t BAD_TYPE_COUNT = 30;  // row 0 empty, rows 1..29, then the end row
inline constexpr int32_t BAD_LIVE_SLOTS = 20;

// Row 0 is empty; the row after the last has a null name.
extern BaddieType baddieTypes[BAD_TYPE_COUNT + 1];

struct BaddieState {
    int32_t spawned = 0;
    int32_t killed = 0;
    int32_t onScreen = 0;
    int32_t bossState = 0;
    int32_t bossCycles = 0;
    float bossHealth = 0;
    uint8_t bossActive = 0;
    uint8_t mineSide = 0;
    float mineTimer = 0;
    float bossInvulnerable = 0;
    float levelEndTimer = 0;
    float endRampA = 0;
    float endRampB = 0;
    float startGrace = 0;
    int32_t bossColumn = -1;
    uint8_t levelEndDone = 0;  // 1: the level-end sequence has run, 2: its end was taken
};
extern BaddieState baddieState;

extern GameObject* liveBaddies[BAD_LIVE_SLOTS];

// The first row 1..29 whose name equals the given one ignoring case; 0 when none.
int32_t BAD_FindType(const char* name);
// Start-up: the mesh of every type row, then an empty spawner table.
void BAD_LoadMeshes();
// Level reset: boss and level-end state, every baddie, part, bullet and
// capsule object, the live slots, the spawners' fired flags, the start grace
// and the boss's hit points for the difficulty.
void BAD_ResetLevel();
// Smart bomb: every bullet goes, every baddie explodes four frames later.
void BAD_DestroyAll();
// The process of every baddie of the type table.
void BAD_Process();
// A passive part (turret base or gun, bouncer top) that its owner places.
void BAD_PartProcess();
// Fires a bullet at the craft from a point; false when no shot leaves.
bool BAD_Fire(const Vect* from, int32_t tag);
void BAD_BulletProcess();
// The mover's sphere against the live baddies: pushes it out, deals damage
// (above 0), sets off mines (exactly 0) or only pushes (below 0). True on contact.
bool BAD_CollideSphere(GameObject* mover, Vect* pushSum, float radius, float damage);
// Kills the given parts, frees the current object's live slot and kills it
// (its turn still runs to its end).
void BAD_Remove(GameObject* partA, GameObject* partB);
// Every live slot that holds the object becomes free.
void BAD_ReleaseSlot(GameObject* obj);
// The first free live slot, -1 when all are taken.
int32_t BAD_FreeSlot();

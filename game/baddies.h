// Baddies: the static type table, the per-level baddie state and the live slots.
#pragma once
#include <cstdint>

struct GameObject;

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
};
extern BaddieState baddieState;

extern GameObject* liveBaddies[BAD_LIVE_SLOTS];

// The first row 1..29 whose name equals the given one ignoring case; 0 when none.
int32_t BAD_FindType(const char* name);
void BAD_LoadMeshes();
void BAD_ResetLevel();

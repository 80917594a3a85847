#include "game/baddies.h"

#include <strings.h>

#include "game/spawners.h"

BaddieState baddieState;
GameObject* liveBaddies[BAD_LIVE_SLOTS] = {};

// clang-format off
BaddieType baddieTypes[BAD_TYPE_COUNT + 1] = {
    {"", 0, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"Vert1", 0, 150, "BFM_SCOUT03", 0, 0, 0.7f, 3, 0.5f, 0.15f, 1, 1, 1, 1, 4, {0.7f, 0.7f, 0, 0}, 0},
    {"Vert2", 0, 150, "BFM_SCOUT01", 0, 0, 0.7f, 3, 0.5f, 0.15f, 1, 1, 1, 1, 4, {0.8f, 0, 0, 0}, 0},
    {"Spin1", 0, 200, "BFM_SCOUT02", 0, 0, 0.7f, 3, 0.75f, 0.15f, 1, 1, 1, 0, 1, {1.1f, 0, 0, 0}, 0},
    {"Drop1", 2, 7500, "BFM_BUILDBOT01", 1, 0, 1.5f, 1.5f, 2.2f, 1, 1, 0, 0, 1, 6, {1.2f, 1.2f, 1.2f, 0}, 0},
    {"DropRed", 2, 15000, "BFM_BUILDBOT01", 1, 0, 1.5f, 1.5f, 2.2f, 1.5f, 1, 4, 0, 1, 6, {1.2f, 1.2f, 1.2f, 0}, 0},
    {"Turret1", 3, 500, "BFM_TURRET01", 0, 0, 0.5f, 0, 0, 0.2f, 1, 2, 0, 1, 0, {0, 0, 0, 0}, 0},
    {"TurretBurst", 3, 500, "BFM_TURRET01", 0, 0, 0.5f, 0, 0, 0.2f, 1, 3, 0, 1, 0, {0, 0, 0, 0}, 0},
    {"Tank1", 4, 5000, "BFM_TANK01", 0, 0, 0.7f, 1, 0.2f, 0.5f, 1.6f, 0, 0, 0, 8, {0, 0, 0, 0}, 0},
    {"Mine", 5, 250, "BFM_MINE01", 0, 0, 0.5f, 5, 0.5f, 0.01f, 1, 0, 0, 0, 3, {0, 0, 0, 0}, 0},
    {"Bouncer", 7, 1000, "BFM_BOUNCETOP01", 0, 1, 0.7f, 5, 0.2f, 0.01f, 1, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"FireFly1", 1, 2500, "BFM_FIREFLY01", 1, 0, 0.7f, 1.5f, 0.75f, 0.25f, 1, 4, 0, 0, 2, {0.6f, 0.6f, 0.6f, 0}, 0},
    {"Boss01", 8, 100000, "BFM_BOSS01", 2, 0, 1.05f, 1.5f, 0, 50, 1, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"C_500", 6, 1, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"C_1000", 6, 2, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"C_5000", 6, 3, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"C_SmartBomb", 6, 8, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"C_50Power", 6, 4, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"C_25Power", 6, 5, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"C_Ramming", 6, 10, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"C_SpeedBurst", 6, 12, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"C_Reversed", 6, 11, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"C_EnergyFreeze", 6, 7, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"C_PowerDrain", 6, 15, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"C_DoubleFire", 6, 9, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"C_CutThrough", 6, 6, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"REV_25Power", 6, 5, "BFM_BALL01", 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
    {"REV_Turret1", 3, 250, "BFM_TURRET01", 0, 0, 0.5f, 0, 0, 0.2f, 1, 2, 0, 1, 0, {0, 0, 0, 0}, 0},
    {"BOT_Vert1", 0, 250, "BFM_SCOUT03", 0, 0, 0.7f, 5, 0.5f, 0.15f, 1, 0, 1, 1, 5, {0.7f, 0.7f, 0, 0}, 0},
    {"BOT_Vert2", 0, 250, "BFM_SCOUT01", 0, 0, 0.7f, 5, 0.5f, 0.15f, 1, 0, 1, 1, 5, {0.8f, 0, 0, 0}, 0},
    {nullptr, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0}, 0},
};
// clang-format on

int32_t BAD_FindType(const char* name) {
    if (!name) return 0;
    for (int32_t row = 1; baddieTypes[row].name; ++row)
        if (strcasecmp(baddieTypes[row].name, name) == 0) return row;
    return 0;
}

// The meshes of the baddie types are looked up once the mesh table exists.
void BAD_LoadMeshes() { SPAWN_ClearAll(); }

// The level reset of the baddies comes with the baddie process.
void BAD_ResetLevel() {}

// The behaviour of the baddie kinds that have one of their own: fireflies,
// block droppers, turrets, tanks, mines and bouncers (the boss has its own
// module). The common baddie process calls out to these once in its set-up
// and once every turn.
#pragma once
#include <cstdint>

#include "render/maths.h"

struct GameObject;
struct Spawner;
struct BaddieType;

// What a baddie's process keeps between its turns. It lives on the process's
// own stack, so the kinds and the boss get a pointer to it.
struct BaddieTurn {
    GameObject* self;
    BaddieType* type;
    int32_t typeRow;
    Spawner* spawner;
    float fireTimer;
    int32_t shotCounter;
    bool dead;
    float animClock;
    Vect pathDir;   // direction of the path in the last turn
    bool moving;    // on its way along the path in this turn
    float bank;
    float recoil;
    GameObject* partA;
    GameObject* partB;
    Vect startPos;
    // Block dropper.
    float dropTimer;
    int32_t lastDropX, lastDropY;
    // Mine.
    bool armed;
    float armedTime;
    // Bouncer.
    float wait, waitLimit, jump;
    Vect jumpFrom, jumpTo;
    bool windPlayed;
};

// A uniformly chosen point of the spawner's path at its cell centre, on the
// surface of the blocks or the terrain. A spawner without points gives its own
// cell.
void BAD_RandomPathPoint(const Spawner* spawner, Vect* out);

// The kinds' set-up, in the baddie's first turn.
void BAD_KindSetUp(BaddieTurn* t);
// The kinds' behaviour, in every turn after the movement.
void BAD_KindTurn(BaddieTurn* t);

// Where a dropper or the boss lays a block: a one-cell cube of the block type
// at cell (cx, cy) with its bottom at z, falling into place. False when the
// pool is full or the cell has no room.
bool BAD_LayBlock(int32_t blockType, int32_t cx, int32_t cy, float z);

/*
 * Runs each baddie as a process with its own loop: a BaddieTurn on the stack is its memory and a
 * row of baddieTypes gives its character. A turn fires, follows the spawner's path, settles to
 * ground height, adds the type's own motion, hands over to the kind or boss module and then checks
 * for death. BAD_CollideSphere and BAD_DestroyAll do not kill a baddie themselves; they lower
 * userF1, and its own turn explodes it. Bullets are separate processes. BAD_LoadMeshes must run
 * before a baddie starts and BAD_ResetLevel before the boss does, because set-up copies the mesh
 * and hit points from the table.
 */
#include "game/baddies.h"

#include <cmath>
#include <strings.h>

#include "core/timer.h"
#include "game/baddiekinds.h"
#include "game/boss.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "game/scenery.h"
#include "game/scores.h"
#include "game/spawners.h"
#include "render/flashes.h"
#include "render/materials.h"
#include "render/meshes.h"
#include "render/particles.h"
#include "render/trails.h"
#include "audio/sound.h"

BaddieState baddieState;
// BAD_CollideSphere tests just the objects held here. BAD_Remove frees the slot along with the
// kill, so that a slot does not go on pointing at a dead baddie.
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

namespace {

const Vect kAhead(0, 1, 0);
// Up is negative z: a smaller z is higher. That is why hover is subtracted from the ground height
// and why a bullet below its lowest height has the larger z.
const Vect kUp(0, 0, -1);

// An effect at the point d units from the object toward the camera, facing
// along the corridor.
void EffectTowardCamera(const char* cid, GameObject* obj, float d) {
    Vect p;
    OBJ_PointTowardCamera(&p, obj, d);
    PFX_Start(PFX_Find(cid), &p, &kAhead, &kUp);
}

// The energy a bullet or a touched mine takes from the craft by difficulty.
void CraftHit() {
    // Difficulty 2 costs 0.1 and difficulty 1 costs 0.05; on 0 a hit takes no energy.
    if (gameState.difficulty == 2)
        GAME_AddEnergy(-0.1f, true);
    else if (gameState.difficulty == 1)
        GAME_AddEnergy(-0.05f, true);
}

// Row 0 and the end row both fail here, so a row that passes can be used as an index and has a
// name.
bool ValidRow(int32_t row) { return row >= 1 && row < BAD_TYPE_COUNT && baddieTypes[row].name; }

// The row of a baddie object, 0 when it holds none.
int32_t RowOf(const GameObject* obj) { return ValidRow(obj->userI1) ? obj->userI1 : 0; }

// Counts down to the next shot by the type's fire mode. Intervals are added to the timer rather
// than assigned, so the overshoot of one turn shortens the next wait and the rate does not depend
// on the frame length. The timer runs on even when BAD_Fire refuses the shot.
void Fire(BaddieTurn& t) {
    GameObject* b = t.self;
    const float dt = frameTimer.gameDt;
    const int32_t d = gameState.difficulty < 0 ? 0 : gameState.difficulty > 2 ? 2 : gameState.difficulty;
    const int32_t burst = d + 1;
    const float s = b->scale.x;
    // 1.6 ahead of the centre along the facing and 0.4 below it, both scaled with the object.
    const Vect muzzle(b->position.x + b->forward.x * 1.6f * s, b->position.y + b->forward.y * 1.6f * s,
                      b->position.z + 0.4f * s);
    switch (t.type->fireMode) {
        case 1:
            t.fireTimer -= dt;
            if (t.fireTimer < 0) {
                // The wait is 6, 5 or 4 for difficulty 0, 1 or 2.
                t.fireTimer += 6.0f - (float)d;
                BAD_Fire(&b->position, 0);
            }
            break;
        case 2:
            // While userI2 is set the timer is held at 0.7, so the first shot comes 0.7 after
            // userI2 returns to 0, not at once.
            if (b->userI2 == 0) {
                t.fireTimer -= dt;
                if (t.fireTimer < 0) {
                    t.fireTimer += 4.5f - (float)d;
                    if (BAD_Fire(&muzzle, 0)) t.recoil = 0.7f;
                }
            } else {
                t.fireTimer = 0.7f;
            }
            break;
        case 3:
            // The hold applies only from 0.5 upward. The gap inside a burst is 0.4, so a burst
            // already begun runs to its end even when userI2 becomes set, while the long wait
            // between bursts is cut to 0.7.
            if (b->userI2 != 0 && t.fireTimer >= 0.5f) {
                t.fireTimer = 0.7f;
            } else {
                t.fireTimer -= dt;
                if (t.fireTimer < 0) {
                    // A burst has d + 1 shots. On difficulty 2 the counter goes 1, 2 with gaps of
                    // 0.4, then reaches 3, returns to 0 and the wait is 2.5. On difficulty 0 the
                    // first shot already ends the burst.
                    if (++t.shotCounter >= burst) {
                        t.shotCounter = 0;
                        t.fireTimer += 4.5f - (float)d;
                    } else {
                        t.fireTimer += 0.4f;
                    }
                    if (BAD_Fire(&muzzle, 0)) t.recoil = 0.7f;
                }
            }
            break;
        case 4:
            t.fireTimer -= dt;
            if (t.fireTimer < 0) {
                if (++t.shotCounter >= burst) {
                    t.shotCounter = 0;
                    t.fireTimer += 6.0f - (float)d;
                } else {
                    t.fireTimer += 0.4f;
                }
                // The shot starts above the body of a firefly or dropper, by 0.8 or 2.0, since
                // less z is higher.
                Vect from = b->position;
                if (t.type->kind == BADDIE_FIREFLY)
                    from.z -= 0.8f;
                else if (t.type->kind == BADDIE_DROPPER)
                    from.z -= 2.0f;
                BAD_Fire(&from, 0);
            }
            break;
        default:
            break;
    }
}

// Moves the baddie along its spawner's path and notes in t.moving whether it is still under way.
// Without a spawner or points, and for bouncers, moving stays false and the position is left
// alone. Once the path is used up, the type's pathEnd decides what follows, again on every later
// turn.
void FollowPath(BaddieTurn& t) {
    Spawner* sp = t.spawner;
    t.moving = false;
    if (!sp || sp->pointCount <= 0 || t.type->kind == BADDIE_BOUNCER) return;
    GameObject* b = t.self;
    const float off = t.type->kind == BADDIE_DROPPER ? 0.5f : 0.0f;
    if (!SPAWN_FollowPath(sp, t.type->speed, 0.4f, &b->userF2, &t.pathDir, off, off)) {
        t.moving = true;
        return;
    }
    switch (t.type->pathEnd) {
        case 1:
            // Flies on in the direction of the last leg at the type's speed: a leg from (5,3) to
            // (5,6) gives (0,3,0), then cut to that speed. A path of one point has no leg, so the
            // baddie stays where it is.
            if (sp->pointCount >= 2) {
                const PathPoint& p0 = sp->points[sp->pointCount - 2];
                const PathPoint& p1 = sp->points[sp->pointCount - 1];
                Vect dir((float)(p1.dx - p0.dx), (float)(p1.dy - p0.dy), 0);
                dir.SetLength(t.type->speed);
                b->position += dir * frameTimer.gameDt;
            }
            break;
        case 2:
            BAD_Remove(t.partA, t.partB);
            break;
        default:
            break;
    }
}

// Adds the type's own motion and facing to what the path gave. It runs after FollowPath because
// the banking and turning modes read the pathDir of this turn.
void Move(BaddieTurn& t) {
    GameObject* b = t.self;
    const float dt = frameTimer.gameDt;
    const float c = t.animClock;
    switch (t.type->moveMode) {
        case 1:
        case 2:
            // A velocity of length 1 whose direction turns at 3.2 radians per unit of the clock,
            // which by itself is a circle of radius 1/3.2, about 0.31.
            b->position.x += std::cos(3.2f * c) * dt;
            b->position.y += std::sin(3.2f * c) * dt;
            MATH_YawBasis(&b->forward, &b->up, (t.type->moveMode == 1 ? 6.0f : -4.0f) * dt);
            break;
        case 3:
            b->position.x += std::cos(1.2f * c) * 0.2f * dt;
            b->position.y += std::sin(2.2f * c) * 0.2f * dt;
            b->position.z += std::sin(3.2f * c) * 0.3f * dt;
            break;
        case 4:
        case 5: {
            const bool back = t.type->moveMode == 5;
            // The facing is set afresh each turn because the roll below turns the basis it is
            // given; without this the bank would add up from turn to turn.
            b->forward = Vect(0, back ? -1.0f : 1.0f, 0);
            b->up = kUp;
            // Leans against the sideways part of the path, at most 0.8 either way: a pathDir.x of
            // 1 aims at -0.5, one of 2 gives -1 and is held at -0.8. The bank then eases toward
            // that target.
            float target = -0.5f * t.pathDir.x;
            target = target < -0.8f ? -0.8f : target > 0.8f ? 0.8f : target;
            MATH_Approach(&t.bank, target, dt / 0.8f, 10);
            // Facing the other way reverses the sense of a roll, so the sign is turned to keep the
            // same lean in the world.
            MATH_RollBasis(&b->forward, &b->up, back ? -t.bank : t.bank);
            break;
        }
        case 6:
            MATH_YawBasis(&b->forward, &b->up, dt);
            break;
        case 7:
        case 8: {
            Vect dir = t.pathDir;
            // A zero pathDir gives no direction to turn to, so the old facing is kept.
            if (dir.x != 0 || dir.y != 0 || dir.z != 0) b->TurnToward(&dir, dt / 0.3f);
            if (t.type->moveMode == 8) {
                // Rocks the body: the up vector chases a slightly random upright one, then is
                // normalised and made square to forward again so the basis stays valid.
                Vect w;
                w.SetRandomDirection(0.04f);
                w.z = -1;
                w.Normalise();
                b->up += (w - b->up) * (dt / 0.1f);
                b->up.Normalise();
                b->up.MakeOrthogonal(&b->forward);
            }
            break;
        }
        default:
            break;
    }
}

// Ends a baddie whose userF1 has fallen below 0: sound, effects, spawner count, points and
// removal. It must run inside the baddie's own process, since BAD_Remove acts on the current
// object.
void Explode(BaddieTurn& t) {
    GameObject* b = t.self;
    static const char* const kExplosions[3] = {"SND_EXPLO01", "SND_EXPLO02", "SND_EXPLO03"};
    const int32_t pick = MATH_RandomInt(0, 3);
    SND_PlayNamed(kExplosions[pick < 0 ? 0 : pick > 2 ? 2 : pick], MATH_RandomFloat(20000, 4000));
    SND_PlayNamed("SND_EXPLORUMBLE");
    // Stops the loop in BAD_Process from firing or exploding again in what is left of this
    // baddie's life.
    t.dead = true;

    // The boss has its own death effects and skips the spawner count, but its points and removal
    // follow below as for the others.
    if (t.type->kind == BADDIE_BOSS) {
        BOSS_Death(&t);
    } else {
        if (t.type->bigExplosion == 1) {
            FX_Flash(2);
            EffectTowardCamera("PFX_BADDIESEXPLO_BIG", b, 2);
        } else {
            EffectTowardCamera("PFX_BADDIESEXPLO_SM", b, 1);
        }
        if (t.spawner) {
            // The capsule comes from the kill that brings the spawner's count to 0. A baddie that
            // merely leaves through BAD_Remove does not lower the count here.
            if (--t.spawner->count == 0 && t.type->dropsCapsule) PWR_Drop(b->position);
        }
    }
    // BAD_CollideSphere sets userI2 on a mine the craft touched, so such a mine explodes without
    // giving points.
    if (b->userI2 == 0) {
        SCORE_BeginPopup(1, 0.2f, 0.3f, 0.8f, 1, 0);
        SCORE_SetPopupVelocity(Vect(0, 0, -1), 1.4f);
        SCORE_SetPopupFade(0.25f, 0.75f);
        SCORE_AddPoints(t.type->score, b->position);
        SCORE_EndPopup();
    }
    baddieState.killed++;
    BAD_Remove(t.partA, t.partB);
}

// The engine flames of the types that have them, from the mesh's flame points.
void DrawFlames(BaddieTurn& t) {
    const float* len = t.type->flameLength;
    // The lengths must be filled from the front, because the first 0 ends the list: {0.7, 0.7, 0,
    // 0} draws flame points 1 and 2.
    if (!(len[0] > 0)) return;
    THRUST_Reset();
    THRUST_SetFlicker(0.4f);
    THRUST_SetEffects(1, 0);
    THRUST_SetColour(0.8f, 0.5f, 0.2f);
    for (int32_t i = 1; i <= 4 && len[i - 1] > 0; ++i) THRUST_Draw(i, len[i - 1], -1);
}

}  // namespace

int32_t BAD_FindType(const char* name) {
    if (!name) return 0;
    // Ends at the null name of the last row. The 0 for an unknown name is itself a row of the
    // table, so indexing with the result stays in bounds.
    for (int32_t row = 1; baddieTypes[row].name; ++row)
        if (strcasecmp(baddieTypes[row].name, name) == 0) return row;
    return 0;
}

void BAD_LoadMeshes() {
    for (int32_t row = 0; baddieTypes[row].name; ++row)
        baddieTypes[row].meshId = baddieTypes[row].meshCid[0] ? MESH_Find(baddieTypes[row].meshCid) : 0;
    SPAWN_ClearAll();
}

// Clears what the last level left behind. The objects are killed before the slots are emptied, and
// the spawned, killed and onScreen counts keep their values.
void BAD_ResetLevel() {
    BaddieState& s = baddieState;
    s.bossState = 0;
    s.bossCycles = 0;
    s.bossHealth = 0;
    s.bossActive = 0;
    s.levelEndTimer = 0;
    s.levelEndDone = 0;
    s.endRampA = 0;
    s.endRampB = 0;
    s.bossInvulnerable = 0;
    s.bossColumn = -1;
    OBJ_KillAllOf(BAD_Process);
    OBJ_KillAllOf(BAD_PartProcess);
    OBJ_KillAllOf(PWR_Process);
    OBJ_KillAllOf(BAD_BulletProcess);
    for (GameObject*& slot : liveBaddies) slot = nullptr;
    for (int32_t i = 0; i < spawnerTable.count && i < SPAWN_MAX; ++i) spawnerTable.spawners[i].spawned = 0;
    // BAD_Process lets no baddie fire until this has dropped below 0.
    s.startGrace = 5;
    static const float kBossHitPoints[3] = {40, 60, 80};
    const int32_t d = gameState.difficulty < 0 ? 0 : gameState.difficulty > 2 ? 2 : gameState.difficulty;
    // Overwrites the shared table row, replacing the 50 written there. A boss copies its hit
    // points when its process starts, so a boss already running would not notice the change.
    baddieTypes[BAD_FindType("Boss01")].hitPoints = kBossHitPoints[d];
}

void BAD_DestroyAll() {
    OBJ_KillAllOf(BAD_BulletProcess);
    GameObject* cursor = nullptr;
    while (OBJ_FindNext(&objectLists.mainList, &cursor, BAD_Process)) {
        // Below 0 is the sign of death that BAD_Process looks for, so these baddies go through
        // Explode with its points and capsule count like any other kill.
        cursor->userF1 = -1;
        cursor->wait = 4;
    }
}

int32_t BAD_FreeSlot() {
    for (int32_t i = 0; i < BAD_LIVE_SLOTS; ++i)
        if (!liveBaddies[i]) return i;
    return -1;
}

void BAD_ReleaseSlot(GameObject* obj) {
    for (GameObject*& slot : liveBaddies)
        if (slot == obj) slot = nullptr;
}

// Works on the current object, so only the baddie's own process may call it. Null parts are
// skipped. As the kill does not end the turn, callers must expect the code after it to run.
void BAD_Remove(GameObject* partA, GameObject* partB) {
    if (partA) OBJ_Kill(partA);
    if (partB) OBJ_Kill(partB);
    GameObject* self = objectLists.current;
    if (!self) return;
    BAD_ReleaseSlot(self);
    OBJ_Kill(self);
}

// Keeps only the matrices fresh; the owner writes the position and facing.
void BAD_PartProcess() {
    GameObject* self = objectLists.current;
    for (;;) {
        self->InvalidateMatrices();
        OBJ_Wait(1);
    }
}

// The life of one baddie. Set-up fills the turn data and the object from the type row before the
// kind's or boss's set-up, which can therefore rely on these values or replace them. The loop then
// takes one turn per frame in a fixed order: a shot leaves from where the last turn ended, and the
// kind acts on the new position.
void BAD_Process() {
    BaddieTurn t = {};
    t.self = objectLists.current;
    GameObject* b = t.self;
    t.typeRow = RowOf(b);
    // An object without a valid row has no type to read, so it gives up its slot and ends here.
    if (t.typeRow == 0) {
        BAD_ReleaseSlot(b);
        OBJ_Kill(nullptr);
        return;
    }
    t.type = &baddieTypes[t.typeRow];
    // May be null; FollowPath and Explode both check for that.
    t.spawner = (Spawner*)b->source;
    // The random start keeps baddies that appear together from firing together; difficulty 0 waits
    // 2 longer before the first shot.
    t.fireTimer = MATH_RandomFloat(1, 1) + (gameState.difficulty == 0 ? 2.0f : 0.0f);
    // Puts each baddie at a different phase of the swaying in Move.
    t.animClock = MATH_RandomFloat(0, 10);
    t.pathDir = Vect(0, 0, 0);
    b->SetMesh(t.type->meshId, true);
    b->userF1 = t.type->hitPoints;
    t.startPos = b->position;
    t.lastDropX = t.lastDropY = -1;
    if (t.type->kind == BADDIE_BOSS)
        BOSS_SetUp(&t);
    else
        BAD_KindSetUp(&t);

    for (;;) {
        const float s = levelState.scrollRow;
        t.animClock += frameTimer.gameDt;
        if (!t.dead && baddieState.startGrace < 0) Fire(t);
        // Path first, then ground height, then Move, whose height changes would otherwise be
        // overwritten in the same turn.
        FollowPath(t);
        // Hover lifts the baddie off the ground: 2.2 over ground at z 0 gives -2.2. Turrets,
        // linked baddies and types with noGroundFollow keep the height they have.
        if (t.type->kind != BADDIE_TURRET && !b->link && !t.type->noGroundFollow)
            b->position.z = MAP_GetHeight(b->position.x, b->position.y) - t.type->hover;
        Move(t);
        if (t.type->kind == BADDIE_BOSS)
            BOSS_Turn(&t);
        else
            BAD_KindTurn(&t);
        // Out of play from 4 rows behind the scroll row or 26 ahead of it; this way out gives no
        // explosion and no points.
        if (b->position.y < s - 4 || b->position.y > s + 26) BAD_Remove(t.partA, t.partB);
        // A baddie goes together with the object it is linked to.
        if (b->link && b->link->state == OBJSTATE_DYING) BAD_Remove(t.partA, t.partB);
        // Forgets a part that is dying, so that a later BAD_Remove does not kill it a second time.
        if (t.partA && t.partA->state == OBJSTATE_DYING) t.partA = nullptr;
        if (t.partB && t.partB->state == OBJSTATE_DYING) t.partB = nullptr;
        // Strictly below 0: a baddie with exactly 0 left lives on. With 0.15 hit points and the
        // least damage of 0.1, the first hit leaves 0.05 and the second kills.
        if (!t.dead && b->userF1 < 0) Explode(t);
        b->InvalidateMatrices();
        DrawFlames(t);
        OBJ_Wait(1);
    }
}

// Refuses the shot when there is no craft, when the point lies outside rows 2 to 14 ahead of the
// scroll row, or when the craft is nearer than 3. Otherwise the bullet is aimed at the craft's
// present place at speed 5 and does not steer afterwards.
bool BAD_Fire(const Vect* from, int32_t tag) {
    const float s = levelState.scrollRow;
    GameObject* craft = gameState.craft;
    if (!craft) return false;
    if (!(from->y >= s + 2 && from->y <= s + 14)) return false;
    if ((craft->position - *from).Length() < 3) return false;
    GameObject* bullet = OBJ_New(BAD_BulletProcess);
    bullet->position = *from;
    bullet->userI1 = tag;
    bullet->velocity = craft->position - *from;
    bullet->velocity.SetLength(5);
    return true;
}

// Flies one bullet straight on until it meets scenery, the craft or the edge of play.
void BAD_BulletProcess() {
    GameObject* bullet = objectLists.current;
    RIBBON_Create(bullet, MTL_Find("MTL_BULLETTRAIL01"), 0.3f, 4, 0.05f);
    float grace = 0.2f;
    bool first = true;
    for (;;) {
        const float dt = frameTimer.gameDt;
        const float s = levelState.scrollRow;
        bullet->position += bullet->velocity * dt;
        // Keeps the bullet at least 0.5 above the ground: over ground at z 2 the limit is 1.5, and
        // a bullet at 1.8 is lifted to it.
        const float floor = MAP_GetHeight(bullet->position.x, bullet->position.y) - 0.5f;
        if (bullet->position.z > floor) bullet->position.z = floor;
        // Done here and not before the loop, so that the flash appears at the position after the
        // first move.
        if (first) {
            first = false;
            SND_PlayNamed("SND_BADDIEFIRE");
            EffectTowardCamera("PFX_FIREFLASH", bullet, 2);
        }
        FX_DrawGlare(&bullet->position, 0, 0.8f, 0.4f, 0.3f, 0.7f, 0);
        FX_DrawGlare(&bullet->position, 2, 0.8f, 0.4f, 0.3f, 0.6f, 0);
        // Scenery is not tested for the first 0.2, about 1 unit of flight at speed 5, so a shot
        // does not burst on what stands around its own muzzle.
        if (grace > 0) {
            grace -= dt;
        } else {
            Vect push(0, 0, 0);
            if (SCN_Collide(&bullet->position, &push, bullet->scale.x * 0.5f, nullptr, nullptr, false)) {
                PFX_Start(PFX_Find("PFX_FIREFLASH"), &bullet->position, &kAhead, &kUp);
                OBJ_Kill(nullptr);
            }
        }
        GameObject* craft = gameState.craft;
        if (craft) {
            // Height is left out, so a bullet passing above or below the craft still hits.
            Vect d(bullet->position.x - craft->position.x, bullet->position.y - craft->position.y, 0);
            if (d.Length() < 0.8f) {
                Vect v = craft->velocity;
                v.Normalise();
                Vect k = d;
                k.Normalise();
                // The throw combines away from the bullet with onward along the flight. Flying
                // along (1,0) with the bullet at (0,1), k is (-0.71, 0.71) and the new velocity
                // about (15.1, -14.1). Of the old velocity just the direction counts.
                k -= v;
                k.Normalise();
                craft->velocity = v - k * 20.0f;
                gameState.steerLock = 1;
                CraftHit();
                PFX_Start(PFX_Find("PFX_BADDIESEXPLO_SM"), &bullet->position, &kAhead, &kUp);
                OBJ_Kill(nullptr);
            }
        }
        if (bullet->position.x < -10 || bullet->position.x > 40 || bullet->position.y < s - 4 ||
            bullet->position.y > s + 26)
            OBJ_Kill(nullptr);
        bullet->InvalidateMatrices();
        OBJ_Wait(1);
    }
}

// Tests the mover against each live baddie in turn, from the position the previous contact left it
// in. The unit directions are summed in pushSum, from which the caller can work out a bounce.
bool BAD_CollideSphere(GameObject* mover, Vect* pushSum, float radius, float damage) {
    bool touched = false;
    for (GameObject* b : liveBaddies) {
        if (!b || b == mover) continue;
        const int32_t row = RowOf(b);
        if (row == 0) continue;
        BaddieType& T = baddieTypes[row];
        // Types hovering at 2 or more are passed over; with the table's 2.2 that means the
        // droppers.
        if (!(T.hover < 2)) continue;
        // A type scale of 0.7 on an object of scale 1 gives 1.54, plus the mover's radius.
        const float R = T.scale * b->scale.x * 2.2f + radius;
        Vect d = mover->position - b->position;
        // The distance includes height, but the mover is shifted in x and y only, so its z stays
        // as it was.
        const float L = d.NormaliseGetLength();
        if (!(L < R)) continue;
        mover->position.x = b->position.x + d.x * R;
        mover->position.y = b->position.y + d.y * R;
        mover->InvalidateMatrices();
        *pushSum += d;
        touched = true;
        if (damage > 0) {
            if (T.kind == BADDIE_BOSS) {
                // The boss still pushes the mover but takes no damage. Each hit sets 0.1 of
                // protection, so a ball in lasting contact does not hurt it every frame.
                if (baddieState.bossInvulnerable > 0) continue;
                baddieState.bossInvulnerable = 0.1f;
            }
            // Even the weakest hit takes 0.1.
            b->userF1 -= damage > 0.1f ? damage : 0.1f;
        } else if (damage == 0 && T.kind == BADDIE_MINE && !(b->userF1 < 0)) {
            // A mine already set off costs the craft nothing more before it goes.
            b->userF1 = -1;
            // Marks the mine as set off by the craft, so Explode gives no points for it.
            b->userI2 = 1;
            CraftHit();
        }
    }
    return touched;
}

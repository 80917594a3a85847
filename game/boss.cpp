/*
 * Runs the boss as a state machine, advanced one step by each BOSS_Turn. BOSS_SetUp must come
 * first, as it makes the two turrets that each turn places on the mount bone. States change on dy,
 * the boss's distance ahead of the scroll row, and on the end of the current animation. Attacks
 * lead back to state 2, the retreat, where ChooseNext picks the next one: pounce (10 to 13), lay
 * blocks (20 to 22) or advance with mines (30 and 31). State, timers and counters live in the
 * shared baddieState.
 */
#include "game/boss.h"

#include <initializer_list>

#include "audio/sound.h"
#include "core/timer.h"
#include "game/baddiekinds.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "render/flashes.h"
#include "render/meshes.h"
#include "render/particles.h"
#include "render/puppets.h"

namespace {

// The mount of the turrets and mines.
constexpr int32_t kMountBone = 13;

// The frame of the mount bone: P its world position, F and U its world axes,
// M their rotation. A boss without that bone uses its own placement.
struct Mount {
    Vect P, F, U;
    Matrix4 M;
    // P + M applied to the offset o.
    Vect At(const Vect& o) const {
        // Row-vector product: o.x runs along the first row of M, o.y along the second and o.z
        // along the third, before P is added.
        return Vect(P.x + o.x * M.m[0][0] + o.y * M.m[1][0] + o.z * M.m[2][0],
                    P.y + o.x * M.m[0][1] + o.y * M.m[1][1] + o.z * M.m[2][1],
                    P.z + o.x * M.m[0][2] + o.y * M.m[1][2] + o.z * M.m[2][2]);
    }
};

Mount MountOf(GameObject* boss) {
    Mount m;
    // bones[13] needs at least 14 bones, so the count is tested before the index is used.
    if (boss->puppet && boss->puppet->bones && MESH_BoneCount(boss->mesh) > kMountBone) {
        const PuppetBone& bone = boss->puppet->bones[kMountBone];
        m.P = bone.worldPosition;
        m.F = bone.worldForward;
        m.U = bone.worldUp;
    } else {
        m.P = boss->position;
        m.F = boss->forward;
        m.U = boss->up;
    }
    m.M.SetBasis(&m.F, &m.U);
    return m;
}

void Play(const char* anim) { PUP_SetAnimation(PAN_Find(anim), false); }

// True when the boss's animation reached its end in the last update. A boss
// without a puppet has nothing to wait for.
bool Ended(GameObject* boss) { return !boss->puppet || boss->puppet->ended; }

// The placement given here is provisional, since BOSS_Turn moves the turret to the mount. link
// ties it to its boss.
GameObject* NewTurret(GameObject* boss) {
    GameObject* turret = OBJ_New(BAD_Process);
    turret->userI1 = BAD_FindType("TurretBurst");
    turret->position = boss->position;
    turret->forward = boss->forward;
    turret->up = boss->up;
    turret->scale = Vect(0.7f, 0.7f, 0.7f);
    turret->link = boss;
    return turret;
}

// After a retreat: lay, advance with mines, or from the eighth cycle on also
// crouch and pounce (and no more advancing once it is badly hurt).
void ChooseNext(BaddieTurn* t) {
    BaddieState& s = baddieState;
    const int32_t cycles = ++s.bossCycles;
    // Before the eighth cycle the choice is between laying (20) and advancing (30), so a pounce
    // cannot come up.
    if (cycles < 8) {
        s.bossState = MATH_RandomChance(50) ? 20 : 30;
    } else if (t->self->userF1 <= 0.3f * t->type->hitPoints) {
        if (MATH_RandomChance(50)) {
            s.bossState = 10;
            // The crouch must be started here, because state 10 does nothing but wait for its end.
            Play("PAN_BOSS01_CROUCH");
        } else {
            s.bossState = 20;
        }
    } else {
        switch (MATH_RandomInt(0, 3)) {
            case 0:
                s.bossState = 10;
                Play("PAN_BOSS01_CROUCH");
                break;
            case 1: s.bossState = 20; break;
            default: s.bossState = 30; break;
        }
    }
}

void Lay(BaddieTurn* t) {
    GameObject* boss = t->self;
    if (!boss->puppet) return;
    // Maps the stretch of the animation from 0.4 to 0.7 onto f from 0 to 1, and so onto columns 10
    // to 20. A played fraction of 0.55 gives f = 0.5 and column 15. Outside that stretch nothing
    // is laid.
    const float f = (boss->puppet->GetPlayedFraction() - 0.4f) / 0.3f;
    if (!(f >= 0 && f <= 1)) return;
    const int32_t c = (int32_t)(10 + 10 * f);
    // Several turns can fall within one column, so the last one is remembered to avoid laying a
    // second block there.
    if (c == baddieState.bossColumn) return;
    baddieState.bossColumn = c;
    BAD_LayBlock(baddieState.bossCycles <= 10 ? BLK_TYPE_NORM : BLK_TYPE_BRKB, c, (int32_t)(boss->position.y - 3),
                 boss->position.z - 1.2f);
}

void ThrowMines(BaddieTurn* t, const Mount& mount) {
    BaddieState& s = baddieState;
    s.mineTimer -= frameTimer.gameDt;
    if (!(s.mineTimer < 0)) return;
    // Side and timer change before the slot test, so a throw without a free slot is skipped and
    // the next try comes a second later from the other side.
    s.mineSide = !s.mineSide;
    s.mineTimer = 1;
    const int32_t slot = BAD_FreeSlot();
    if (slot < 0) return;
    GameObject* boss = t->self;
    SND_PlayNamed("SND_B_NORMAL");
    GameObject* mine = OBJ_New(BAD_Process);
    mine->userI1 = BAD_FindType("Mine");
    mine->forward = boss->forward;
    mine->up = boss->up;
    mine->scale = Vect(0.6f, 0.6f, 0.6f);
    mine->link = boss;
    if (s.mineSide) {
        mine->position = mount.At(Vect(0.2f, -0.2f, 0.5f));
        mine->velocity = Vect(4, -4, 0);
    } else {
        mine->position = mount.At(Vect(0.2f, -0.2f, -0.5f));
        mine->velocity = Vect(-4, -4, 0);
    }
    liveBaddies[slot] = mine;
}

}  // namespace

void BOSS_SetUp(BaddieTurn* t) {
    t->partA = NewTurret(t->self);
    t->partB = NewTurret(t->self);
    PUP_SetPuppet();
    Play("PAN_BOSS01_WAIT");
}

void BOSS_Turn(BaddieTurn* t) {
    GameObject* boss = t->self;
    BaddieState& s = baddieState;
    const float dt = frameTimer.gameDt;
    // Taken before any movement, so the thresholds below test the position at the start of the
    // turn.
    const float dy = boss->position.y - levelState.scrollRow;
    float health = t->type->hitPoints > 0 ? boss->userF1 / t->type->hitPoints : 0;
    s.bossHealth = health < 0 ? 0 : health > 1 ? 1 : health;
    const Mount mount = MountOf(boss);
    bool fire = false;

    switch (s.bossState) {
        case 0:
            if (dy < 15) {
                s.bossState = 1;
                s.bossActive = 1;
                Play("PAN_BOSS01_ENCOUNTER");
            }
            break;
        case 1:
            if (Ended(boss)) s.bossState = 2;
            break;
        case 2:
            Play("PAN_BOSS01_WALKBACK");
            boss->position.y += 3 * dt;
            if (dy > 13) ChooseNext(t);
            break;
        case 10:
            if (Ended(boss)) s.bossState = 11;
            break;
        case 11:
            Play("PAN_BOSS01_POUNCE");
            boss->position.y -= 8 * dt;
            // The new animation replaces the pounce set above in the same turn, and state 12 then
            // waits for its end.
            if (dy < 5) {
                Play("PAN_BOSS01_POUNCED");
                s.bossState = 12;
            }
            break;
        case 12:
            if (Ended(boss)) s.bossState = 13;
            break;
        case 13:
            fire = true;
            Play("PAN_BOSS01_WALKBACK");
            boss->position.y += 3 * dt;
            // State 2 tests the same limit, so it normally chooses the next attack on the
            // following turn.
            if (dy > 13) s.bossState = 2;
            break;
        case 20:
            Play("PAN_BOSS01_WAIT");
            // This state does not move the boss; the scroll has to close the gap. Arriving from
            // the retreat at just over 13, that is about two rows.
            if (dy < 11) {
                Play("PAN_BOSS01_LAY");
                s.bossState = 21;
            }
            break;
        case 21:
            Lay(t);
            if (Ended(boss)) {
                Play("PAN_BOSS01_LAYED");
                s.bossState = 22;
            }
            break;
        case 22:
            if (Ended(boss)) s.bossState = 2;
            break;
        case 30:
            fire = true;
            Play("PAN_BOSS01_WALK");
            boss->position.y -= 2 * dt;
            if (dy < 8) {
                // Puts the first mine one second into the retreat. With the scroll at rest, going
                // from 8 to 13 at 3 rows a second takes about 1.7 seconds, enough for one mine; a
                // forward scroll lengthens it.
                s.mineTimer = 1;
                s.bossState = 31;
            }
            break;
        case 31:
            fire = true;
            Play("PAN_BOSS01_WALKBACK");
            boss->position.y += 3 * dt;
            if (dy > 13) s.bossState = 2;
            ThrowMines(t, mount);
            break;
        default:
            break;
    }

    GameObject* turrets[2] = {t->partA, t->partB};
    static const Vect kOffsets[2] = {Vect(1.15f, 1.2f, -0.8f), Vect(1.15f, 1.2f, 0.8f)};
    for (int32_t i = 0; i < 2; ++i) {
        GameObject* turret = turrets[i];
        if (!turret || turret->state == OBJSTATE_DYING) continue;
        // userI2 is 0 in states 13, 30 and 31, which set fire, and 1 in the others.
        turret->userI2 = fire ? 0 : 1;
        turret->up = mount.F;
        turret->position = mount.At(kOffsets[i]);
        // Position and up were written directly, so matrices built from the old values must be
        // dropped.
        turret->InvalidateMatrices();
    }
}

void BOSS_Death(BaddieTurn* t) {
    GameObject* boss = t->self;
    FX_Flash(7);
    BLK_ClearScreen();
    const Vect ahead(0, 1, 0), up(0, 0, -1);
    for (float d : {6.0f, 3.0f}) {
        Vect p;
        OBJ_PointTowardCamera(&p, boss, d);
        PFX_Start(PFX_Find("PFX_BADDIESEXPLO_BIG"), &p, &ahead, &up);
    }
    // The level end starts only if the craft is not already exploding. CRAFT_Process reads
    // levelEndTimer to take over the controls.
    if (gameState.deathTimer == 0) baddieState.levelEndTimer = 1;
}

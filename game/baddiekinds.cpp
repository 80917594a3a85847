/*
 * Gives each kind of baddie its own set-up and its own behaviour per turn. BAD_KindSetUp and
 * BAD_KindTurn choose by the type's kind and hand the same BaddieTurn on, which keeps timers, hop
 * data and the extra objects partA and partB between turns. Set-up has to come first, because the
 * turns move the parts it creates. Speeds and timers are scaled by frameTimer.gameDt. Height runs
 * towards negative z, so subtracting from z lifts an object and adding to it lets it sink.
 */
#include "game/baddiekinds.h"

#include <cmath>

#include "audio/sound.h"
#include "core/timer.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "game/scenery.h"
#include "game/spawners.h"
#include "render/flashes.h"
#include "render/meshes.h"

namespace {

// A passive part of a baddie with its mesh and scale, placed at its owner.
GameObject* NewPart(GameObject* owner, const char* meshCid, float scale) {
    // The pose is copied only once; TurretTurn and BouncerTurn have to move their parts along
    // afterwards.
    GameObject* part = OBJ_New(BAD_PartProcess);
    part->position = owner->position;
    part->forward = owner->forward;
    part->up = owner->up;
    part->scale = Vect(scale, scale, scale);
    part->SetMesh(MESH_Find(meshCid), false);
    return part;
}

// The pair of glows of fireflies and droppers at p, sizes times k.
void BodyGlows(const Vect& p, float k) {
    FX_DrawGlare(&p, 3, 0.6f, 0.3f, 0.1f, k * MATH_RandomFloat(0.6f, 0.3f), -0.3f);
    FX_DrawGlare(&p, 2, 0.7f, 0.2f, 0.1f, k * MATH_RandomFloat(1.4f, 0.7f), -0.2f);
}

void DropperTurn(BaddieTurn* t) {
    GameObject* b = t->self;
    BodyGlows(Vect(b->position.x, b->position.y, b->position.z - 1.1f), 2);
    // Standing still or moving diagonally winds the timer back to half a second, so blocks come
    // only after that long on a straight course.
    if (!t->moving || (t->pathDir.x != 0 && t->pathDir.y != 0)) {
        t->dropTimer = 0.5f;
        return;
    }
    if (t->dropTimer > 0) t->dropTimer -= frameTimer.gameDt;
    if (t->dropTimer > 0) return;
    const float x = b->position.x, y = b->position.y;
    // The range is checked before the casts, since converting a NaN or a value too large for
    // int32_t is undefined; the negated form turns NaN away too.
    if (!(x >= 0 && x < (float)MAP_WIDTH && y >= 0 && y < (float)MAP_HEIGHT)) return;
    const int32_t cx = (int32_t)x, cy = (int32_t)y;
    // Only near the middle of a square: x = 4.65 is 0.15 off the centre of column 4 and passes, x
    // = 4.75 is 0.25 off and does not.
    if (!(std::fabs(x - 0.5f - (float)cx) < 0.2f && std::fabs(y - 0.5f - (float)cy) < 0.2f)) return;
    // The timer is not wound up again after a drop, so this test is what stops a block being laid
    // every frame over the same square.
    if (cx == t->lastDropX && cy == t->lastDropY) return;
    if (cx < 0 || cx > 29 || cy <= 0) return;
    // Noted before the attempt, so a square where the block did not fit is not tried again on the
    // next frame.
    t->lastDropX = cx;
    t->lastDropY = cy;
    BAD_LayBlock(t->type->fireMode == 4 ? BLK_TYPE_BRKA : BLK_TYPE_NORM, cx, cy, b->position.z + 0.5f);
}

void TurretSetUp(BaddieTurn* t) {
    GameObject* b = t->self;
    const float s = b->scale.x;
    b->forward = Vect(0, -1, 0);
    // A link means the turret rides on another object, as TankSetUp arranges, and it gets no base.
    // Otherwise the body rises by half its height scale and the base is put back at the original
    // height.
    if (!b->link) {
        b->position.z -= b->scale.z * 0.5f;
        t->partA = NewPart(b, "BFM_TURRETBASE01", 1.8f * s);
        t->partA->position.z += b->scale.z * 0.5f;
    }
    t->partB = NewPart(b, "BFM_GUN01", s);
}

void TurretTurn(BaddieTurn* t) {
    GameObject* b = t->self;
    const float s = b->scale.x;
    const float dt = frameTimer.gameDt;
    if (t->type->fireMode == 3) {
        const Vect p(b->position.x, b->position.y, b->position.z - 0.3f);
        FX_DrawGlare(&p, 3, 0.9f, 0.3f, 0.1f, 2 * MATH_RandomFloat(1.6f, 0.7f), -2);
        FX_DrawGlare(&p, 2, 0.6f, 0.6f, 0.6f, 2 * MATH_RandomFloat(0.8f, 0.5f), -2);
        // The glares stand in for the meshes in this fire mode, so body and gun are both hidden.
        b->drawKind = DRAWKIND_NONE;
        if (t->partB) t->partB->drawKind = DRAWKIND_NONE;
    }
    if (GameObject* craft = gameState.craft) {
        Vect a(craft->position.x - b->position.x, craft->position.y - b->position.y, 0);
        a.Normalise();
        // Closes the share dt / 0.3 of the remaining difference: at dt = 0.03 that is a tenth per
        // turn, so the aim trails the craft smoothly. Blending changes the length, hence the
        // second Normalise, and up must be squared to the new direction.
        b->forward += (a - b->forward) * (dt / 0.3f);
        b->forward.Normalise();
        b->up.MakeOrthogonal(&b->forward);
    }
    if (GameObject* base = t->partA) {
        base->position = b->position;
        base->position.z += b->scale.z * 0.5f;
    }
    if (GameObject* gun = t->partB) {
        gun->position = b->position;
        gun->forward = b->forward;
        // Recoil pushes the gun back against its aim in the plane, while the last component raises
        // it by 0.4 s above the body.
        gun->position -= Vect(t->recoil * b->forward.x * s, t->recoil * b->forward.y * s, 0.4f * s);
        gun->InvalidateMatrices();
    }
    // A recoil of 1 dies away in 0.4 seconds.
    t->recoil -= dt / 0.4f;
    if (t->recoil < 0) t->recoil = 0;
}

void TankSetUp(BaddieTurn* t) {
    GameObject* b = t->self;
    const float s = b->scale.x;
    // Unlike the parts made by NewPart, the turret runs BAD_Process and so is a baddie in its own
    // right, with its type in userI1. The link is what makes TurretSetUp leave out the base.
    GameObject* turret = OBJ_New(BAD_Process);
    turret->userI1 = BAD_FindType("Turret1");
    turret->position = b->position;
    turret->position.z -= s * 0.85f;
    turret->forward = b->forward;
    turret->up = b->up;
    turret->scale = Vect(0.8f * s, 0.8f * s, 0.8f * s);
    turret->link = b;
    t->partA = turret;
}

void TankTurn(BaddieTurn* t) {
    GameObject* b = t->self;
    SND_SetAmbient(gameState.loopChannel[4], 1, -1);
    GameObject* turret = t->partA;
    if (!turret) return;
    turret->position = b->position;
    turret->position.z -= b->scale.x * 0.85f;
    turret->InvalidateMatrices();
    // With 10 hit points the turret goes once the tank has fewer than 5. The pointer is cleared in
    // the same step, so later turns leave at the null check above and never touch an object that
    // may be gone.
    if (b->userF1 < t->type->hitPoints * 0.5f) {
        turret->userF1 = -1;
        t->partA = nullptr;
    }
}

// An unarmed mine turns slowly and brakes until the craft comes within 3 units, measured without
// height. From then on it stays armed, chases the craft and ends itself after 4 seconds; touching
// scenery ends it in either state.
void MineTurn(BaddieTurn* t) {
    GameObject* b = t->self;
    const float dt = frameTimer.gameDt;
    GameObject* craft = gameState.craft;
    if (!t->armed) {
        MATH_YawBasis(&b->forward, &b->up, 0.5f * dt);
        if (craft) {
            const float dx = craft->position.x - b->position.x, dy = craft->position.y - b->position.y;
            if (std::sqrt(dx * dx + dy * dy) < 3) {
                t->armed = true;
                t->armedTime = 0;
                SND_PlayNamed("SND_MINEACTIVE");
            }
        }
        b->velocity -= b->velocity * (dt / 0.3f);
        b->position += b->velocity * dt;
    } else {
        Vect d = craft ? craft->position - b->position : Vect(0, 0, 0);
        d.SetLength(t->type->speed);
        // The velocity only leans towards the craft, so the mine swings wide when the craft turns;
        // without a craft the target is zero.
        b->velocity += (d - b->velocity) * dt;
        b->position += b->velocity * dt;
        const float v = b->velocity.Length();
        MATH_YawBasis(&b->forward, &b->up, v * dt);
        MATH_PitchBasis(&b->forward, &b->up, 0.6f * v * dt);
        MATH_RollBasis(&b->forward, &b->up, -0.5f * v * dt);
        t->armedTime += dt;
        if (t->armedTime > 4) {
            b->userI2 = 1;
            b->userF1 = -1;
        }
    }
    const float rest = BLK_SurfaceHeight(b->position.x, b->position.y) - 0.4f;
    // Sinks at 3 units per second but never below 0.4 above the surface. The smaller z is the
    // higher place, so a mine that is too low is lifted at once.
    b->position.z = b->position.z + 3 * dt < rest ? b->position.z + 3 * dt : rest;
    const float R = b->scale.x * t->type->scale * 1.4f;
    Vect push(0, 0, 0);
    if (SCN_Collide(&b->position, &push, R, nullptr, nullptr, false)) {
        b->userI2 = 1;
        b->userF1 = -1;
    }
    BAD_CollideSphere(b, &push, R, -1);
}

void BouncerSetUp(BaddieTurn* t) {
    GameObject* b = t->self;
    t->wait = MATH_RandomFloat(0.1f, 1);
    t->waitLimit = -MATH_RandomFloat(0.2f, 1.5f);
    b->SetMesh(MESH_Find("BFM_BOUNCEBOTTOM01"), false);
    t->partA = NewPart(b, "BFM_BOUNCETOP01", b->scale.x);
}

// True when some point of the spawner's path lies at least 1.5 from p: only
// then can a hop target be drawn.
bool HasFarPathPoint(const Spawner* sp, const Vect& p) {
    if (!sp) return false;
    // A path without points is still tested at index 0, the entry BAD_RandomPathPoint falls back
    // to.
    const int32_t n = sp->pointCount > 0 ? sp->pointCount : 1;
    for (int32_t i = 0; i < n && i < SPAWN_MAX_POINTS; ++i) {
        const float x = (float)(sp->x + sp->points[i].dx) + 0.5f, y = (float)(sp->y + sp->points[i].dy) + 0.5f;
        const Vect q(x, y, BLK_SurfaceHeight(x, y));
        // This is the exact opposite of the loop condition in BouncerTurn, also for a NaN
        // distance, so true means that a point exists which ends that loop.
        if (!((q - p).Length() < 1.5f)) return true;
    }
    return false;
}

// The bouncer waits while wait is above waitLimit and hops once it has reached it. Landing sets
// wait to 1.5 and draws a new limit, which starts the next round.
void BouncerTurn(BaddieTurn* t) {
    GameObject* b = t->self;
    const float dt = frameTimer.gameDt;
    if (t->wait > t->waitLimit) {
        t->wait -= dt;
        if (t->wait <= t->waitLimit) {
            if (HasFarPathPoint(t->spawner, b->position)) {
                // Set exactly to the limit, so that the next turn takes the hop branch.
                t->wait = t->waitLimit;
                t->jumpFrom = b->position;
                // Redraws until the target is far enough away; without the HasFarPathPoint test
                // this could spin forever.
                do {
                    BAD_RandomPathPoint(t->spawner, &t->jumpTo);
                } while ((t->jumpTo - b->position).Length() < 1.5f);
                t->jump = 0;
                const Vect from(b->position.x, b->position.y, b->position.z - 1);
                BAD_Fire(&from, 0);
            } else {
                // Nowhere to hop to: it stays and winds up again.
                t->wait = 1.5f;
                t->waitLimit = -MATH_RandomFloat(0.2f, 1.5f);
            }
        }
        const float surface = BLK_SurfaceHeight(b->position.x, b->position.y);
        b->position.z = b->position.z + 3 * dt < surface ? b->position.z + 3 * dt : surface;
    } else {
        // A hop takes 0.7 seconds. Clamping at 1 puts the landing on jumpTo, where the sine is
        // practically zero; halfway, at 0.5, the arc is 4 units above the straight line.
        t->jump += dt / 0.7f;
        if (t->jump >= 1) {
            t->jump = 1;
            t->wait = 1.5f;
            t->waitLimit = -MATH_RandomFloat(0.2f, 1.5f);
        }
        b->position = t->jumpFrom + (t->jumpTo - t->jumpFrom) * t->jump;
        b->position.z -= 4 * std::sin(t->jump * MATH_PI);
    }

    GameObject* top = t->partA;
    if (!top) return;
    const float w = t->wait;
    float c;
    if (w > 1) {
        // One dip on the way from 1.5 to 1: c is 1 at w = 1.5, 0.8 at 1.25 and 1 again at 1, where
        // the next phase takes over without a jump.
        c = 1 - 0.2f * std::sin((w - 1) * MATH_TWO_PI);
        t->windPlayed = false;
    } else if (w >= 0.1f) {
        c = w;
        top->Spin(5 * dt);
        if (!t->windPlayed) {
            t->windPlayed = true;
            SND_PlayNamed("SND_BOUNCEWIND");
        }
    } else {
        // Held down at 0.1 until the wait is within 0.01 of its limit, then the top springs to
        // full height and stays there during the hop.
        c = w >= t->waitLimit + 0.01f ? 0.1f : 1.0f;
        t->windPlayed = false;
    }
    top->position = b->position;
    top->position.z -= c * 0.6f;
    top->InvalidateMatrices();
}

}  // namespace

// The spawner must not be null. An index outside the points table is replaced by 0, and the half
// added to each coordinate gives the middle of the square.
void BAD_RandomPathPoint(const Spawner* spawner, Vect* out) {
    int32_t i = MATH_RandomInt(0, spawner->pointCount);
    if (i < 0 || i >= SPAWN_MAX_POINTS) i = 0;
    out->x = (float)(spawner->x + spawner->points[i].dx) + 0.5f;
    out->y = (float)(spawner->y + spawner->points[i].dy) + 0.5f;
    out->z = BLK_SurfaceHeight(out->x, out->y);
}

bool BAD_LayBlock(int32_t blockType, int32_t cx, int32_t cy, float z) {
    Block* block = BLK_Alloc();
    if (!block) return false;
    SND_PlayNamed("SND_DROPCUBE");
    block->shape = (int16_t)BLK_RandomAlt(1);
    block->type = (int16_t)blockType;
    block->x = (int16_t)cx;
    block->y = (int16_t)cy;
    block->colour = Colour(100, 100, 100, 0);
    block->z = z;
    // The fit is tested before linking, with shape, type and place already filled in; only a
    // linked block gets its resting height.
    if (BLK_Fits(block)) {
        BLK_Link(block);
        block->restZ = BLK_RestHeight(block);
        return true;
    }
    // Gives the slot from BLK_Alloc back by lowering the count, so no other block may be allocated
    // in between.
    levelState.blockCount--;
    return false;
}

void BAD_KindSetUp(BaddieTurn* t) {
    switch (t->type->kind) {
        case BADDIE_TURRET: TurretSetUp(t); break;
        case BADDIE_TANK: TankSetUp(t); break;
        // A random heading keeps mines from all turning in step.
        case BADDIE_MINE: MATH_YawBasis(&t->self->forward, &t->self->up, MATH_RandomFloat(0, MATH_PI)); break;
        case BADDIE_BOUNCER: BouncerSetUp(t); break;
        default: break;
    }
}

void BAD_KindTurn(BaddieTurn* t) {
    GameObject* b = t->self;
    switch (t->type->kind) {
        case BADDIE_FIREFLY: BodyGlows(Vect(b->position.x, b->position.y, b->position.z - 0.8f), 1); break;
        case BADDIE_DROPPER: DropperTurn(t); break;
        case BADDIE_TURRET: TurretTurn(t); break;
        case BADDIE_TANK: TankTurn(t); break;
        case BADDIE_MINE: MineTurn(t); break;
        case BADDIE_BOUNCER: BouncerTurn(t); break;
        default: break;
    }
}

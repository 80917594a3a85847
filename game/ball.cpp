#include "game/ball.h"

#include <algorithm>
#include <cmath>

#include "audio/sound.h"
#include "core/config.h"
#include "core/input.h"
#include "core/timer.h"
#include "game/baddies.h"
#include "game/blockhits.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "game/scenery.h"
#include "game/sfx.h"
#include "render/camera.h"
#include "render/flashes.h"
#include "render/lines.h"
#include "render/materials.h"
#include "render/particles.h"
#include "render/trails.h"

namespace {

// Electric sparks from the trailing anchor toward the ball.
void DrawSparks(const GameObject* me, const Vect& anchor, float charge) {
    LINE_SetMaterial(MTL_Find("MTL_BALLELEC01"), LINE_TEX_CAPS);
    int32_t k = (int32_t)(charge * 6 - 1);
    if (k > 0) k += 1;
    const float t0 = frameTimer.gameTime;
    for (int32_t j = 0; j < k; ++j) {
        const float t = (float)j / (1.3f * (float)k);
        Vect P = anchor + (me->position - anchor) * t;
        P.x += std::cos(5.0f * j + 8 * t0) * (charge + 0.3f);
        P.y += std::sin(4.0f * j + 16 * t0) * (charge + 0.3f);
        P.z = MAP_GetHeight(P.x, P.y);
        LINE_ResetBeam();
        LINE_SetWidth(0.04f * charge);
        LINE_SetArc(-(charge + 1) * t, nullptr);
        LINE_SetJitter((0.1f * charge + 0.1f) * t, false);
        LINE_SetSegmentLength(0.3f);
        LINE_DrawBeam(&me->position, &P, false);
    }
}

// Fires the held ball: pays for it, kicks the craft back on a strong shot and
// sets the direction (two balls in a V with double fire).
void Fire(GameObject* me, SoundHandle chargeSound) {
    GameState& G = gameState;
    SND_Stop(chargeSound);
    SND_PlayNamed("SND_E_FIRE");
    float& power = me->userF1;
    if (power > 0.9f) {
        const Vect at = me->position - Vect(0.5f, 0.5f, 0.5f), dir(0, 1, 0), up(0, 0, -1);
        PFX_Start(PFX_Find("PFX_MAXPOWER"), &at, &dir, &up);
    }
    if (G.activePowerUp != POWERUP_ENERGYFREEZE) {
        float cost = power * G.shotCost;
        if (cost < G.minShotCost) {
            cost = std::fmin(G.energy, G.minShotCost);
            power = G.shotCost > 0 ? cost / G.shotCost : 0;
        }
        GAME_AddEnergy(-cost, false);
    }
    G.pendingShotCost = 0;
    GameObject* craft = G.craft;
    if (power > 0.33f && craft) {
        craft->velocity.y -= 20 * power;
        // The recoil weakens the steering; past 1 it would turn it round.
        G.steerLock = std::fmin(1.0f, G.steerLock + 0.3f);
    }
    if (G.activePowerUp == POWERUP_DOUBLEFIRE) {
        Vect v(0.4f, 1.2f, 0);
        v.Normalise();
        me->velocity = v;
        GameObject* twin = OBJ_New(BALL_Process, nullptr);
        twin->userF1 = power;
        twin->position = me->position;
        twin->velocity = Vect(-v.x, v.y, v.z);
    } else {
        Vect v(craft ? 0.1f * craft->velocity.x : 0, 1.2f, 0);
        v.Normalise();
        me->velocity = v;
    }
}

// Pushes the ball clear of the scenery it touches, without a bounce.
void HoldOffScenery(GameObject* me, float radius) {
    Vect out;
    SCN_CollideScenery(&me->position, &out, radius, nullptr);
}

// Moves the ball in x and y to (toX, toY) in steps no longer than its
// radius (taken as least when it is smaller), each held by the scenery:
// whatever carries the ball there, it stops at a wall's face and never comes
// out inside or behind the wall.
void SlideTo(GameObject* me, float toX, float toY, float least = 0.01f) {
    const float radius = std::fmax(0.2f * me->scale.x, least);
    const float dx = toX - me->position.x, dy = toY - me->position.y;
    const float step = std::fmin(0.06f, radius);
    const int32_t n = std::clamp((int32_t)std::ceil(std::sqrt(dx * dx + dy * dy) / step), 1, 200);
    for (int32_t i = 0; i < n; ++i) {
        me->position.x += dx / (float)n;
        me->position.y += dy / (float)n;
        HoldOffScenery(me, radius);
    }
}

// Puts a held ball at the craft's front. The craft leans into its turns,
// which can swing that point over a wall the craft is pressed against, so
// the ball is carried out to it from the craft's centre; it is kept a little
// off the wall even while it is still small.
void HoldAtCraft(GameObject* me, const GameObject* craft) {
    const Vect at = craft->position + craft->forward * 0.54f + craft->up * 0.225f;
    me->position = Vect(craft->position.x, craft->position.y, at.z);
    SlideTo(me, at.x, at.y, 0.06f);
}

}  // namespace

void BALL_Process() {
    GameState& G = gameState;
    GameObject* me = objectLists.current;
    bool held = me->userF1 <= 0;
    bool absorbing = false;
    float charge = 0;
    // A ball made at the craft starts at its holding point, so that the sparks
    // do not reach out from wherever the object was created.
    if (held && G.craft) me->position = G.craft->position + G.craft->forward * 0.54f + G.craft->up * 0.225f;
    Vect anchor = me->position;
    float launch = 0.3f;
    float sizeFactor = 0;
    float absorbTime = 0;
    float beam = 0;
    float bounceGlow = 0;
    Vect bouncePoint = me->position;
    bool midPlayed = false, fullPlayed = false;
    bool absorbSoundPlayed = false;
    GameObject* trail = RIBBON_Create(me, MTL_Find("MTL_BALLTRAIL01"), 0.4f, 8, 0.05f);
    const SoundHandle chargeSound = SND_PlayNamed("SND_E_POWERUP");

    for (;;) {
        me = objectLists.current;
        const float gdt = frameTimer.gameDt;
        float& power = me->userF1;
        GameObject* craft = G.craft;

        if (trail) {
            trail->userF1 = std::fmax(0.0f, charge * 0.8f + 0.1f);
            trail->userF2 = charge * 0.05f + 0.02f;
        }
        anchor += (me->position - anchor) * (gdt / 0.3f);
        DrawSparks(me, anchor, charge);

        G.ballsAlive += 1;
        if (!absorbing) G.chargeSum += power;

        if (!held) {
            if (const MapSquare* sq = MAP_GetSquare(me->position.x, me->position.y)) {
                const int32_t effect = squareTypes[sq->type].floorEffect;
                Vect& v = me->velocity;
                switch (effect) {
                case SQUARE_EFFECT_PUSH_NEG_X: v.x -= 30 * gdt; v.y += MATH_RandomFloat(-30, 60) * gdt; break;
                case SQUARE_EFFECT_PUSH_POS_X: v.x += 30 * gdt; v.y += MATH_RandomFloat(-30, 60) * gdt; break;
                case SQUARE_EFFECT_PUSH_POS_Y: v.y += 30 * gdt; v.x += MATH_RandomFloat(-30, 60) * gdt; break;
                case SQUARE_EFFECT_PUSH_NEG_Y: v.y -= 30 * gdt; v.x += MATH_RandomFloat(-30, 60) * gdt; break;
                case SQUARE_EFFECT_LETHAL:
                    power -= gdt / 0.4f;
                    if (power <= 0) OBJ_Kill(nullptr);
                    break;
                default: break;
                }
            }
        }
        me->velocity.z = 0;
        if (!(me->velocity.x == 0 && me->velocity.y == 0)) me->velocity.SetLength(5);

        if (held) {
            launch = 0.3f;
            if (craft) HoldAtCraft(me, craft);
            me->velocity = Vect(0, 0, 0);
            power += 0.5f * gdt;
            if (!midPlayed && power >= 0.33f) {
                midPlayed = true;
                SND_PlayNamed("SND_E_MIDPOWER");
            }
            if (!fullPlayed && power >= 0.66f) {
                fullPlayed = true;
                SND_PlayNamed("SND_E_FULLPOWER");
            }
            LINE_SetMaterial(MTL_Find("MTL_BALLELEC01"), LINE_TEX_CAPS);
            LINE_ResetBeam();
            LINE_SetWidth(charge * 0.15f + 0.02f);
            const Vect waveDir(1, 0, 0);
            LINE_SetWave(0.3f, 2, 12 * frameTimer.gameTime, &waveDir);
            LINE_SetArc(-1, nullptr);
            LINE_SetSegmentLength(0.1f);
            LINE_DrawBeam(&me->position, &G.absorbPoint, false);
            G.heldBallPower = charge;
            if (!inputState.leftDown || power >= 1 || G.energy < power * G.shotCost) {
                held = false;
                Fire(me, chargeSound);
            } else if (G.activePowerUp != POWERUP_ENERGYFREEZE) {
                G.pendingShotCost = power * G.shotCost;
            }
        }

        // Flight: sub-steps against the scenery and blocks.
        Vect push(0, 0, 0);
        G.blockHit = 0;
        const Vect s = me->velocity * gdt;
        int32_t n = (int32_t)(s.Length() / 0.06f);
        n = n < 1 ? 1 : (n > 5 ? 5 : n);
        // No sub-step may carry the ball past a wall's face between two
        // tests: inside a wall nothing pushes it back out. So the ball is
        // first pushed clear of what it stands against (the scroll and its
        // growing in may have pressed it in since the last test), and no
        // sub-step is longer than its radius (a young ball, still growing in
        // after a short click, is small).
        const float radius = 0.2f * me->scale.x;
        if (!held && radius > 0) {
            HoldOffScenery(me, radius);
            n = std::max(n, std::min((int32_t)std::ceil(s.Length() / radius), 50));
        }
        for (int32_t i = 0; i < n; ++i) {
            me->position += s * (1.0f / (float)n);
            if (held) continue;
            G.hittingBall = me;
            Vect out;
            SCN_Collide(&me->position, &out, radius, [](GameObject*) {}, GAME_HitBlock,
                        G.activePowerUp == POWERUP_CUTTHROUGH);
            out.z = 0;
            push += out;
        }
        // A damage of 0 would read as the craft itself (a mine would charge
        // it): a ball without power still hits, as the weakest ball does.
        BAD_CollideSphere(me, &push, 0.5f * me->scale.x, std::fmax(power, 0.001f));

        bool shieldBounce = false;
        bool pulling = false;
        if (craft) {
            Vect d(me->position.x - craft->position.x, me->position.y - craft->position.y, 0);
            const float dist = d.Length();
            const float R = 0.2f * me->scale.x + 0.675f;
            bool runAbsorb = absorbing;
            // The pull acts on flying balls only: a held ball has not been
            // paid for, so it cannot be absorbed for a refund.
            if (!held && inputState.rightDown && G.deathTimer == 0) {
                pulling = true;
                me->velocity += ((craft->position - me->position) - me->velocity) * (gdt / 0.15f);
                if (dist < R + 1) {
                    if (!absorbSoundPlayed) {
                        absorbSoundPlayed = true;
                        SND_PlayNamed("SND_E_ABSORB");
                    }
                    absorbing = true;
                    runAbsorb = true;
                }
            }
            if (runAbsorb) {
                absorbTime += 2 * gdt;
                if (absorbTime <= 1) {
                    me->userF2 = power;
                } else {
                    absorbTime = 1;
                    sizeFactor -= 2 * gdt;
                    if (sizeFactor <= 0) {
                        const float refund = me->userF2 * G.shotCost * G.absorbRefund;
                        if (refund > G.minRefund) {
                            GAME_AddEnergy(refund, true);
                            G.energyGainGlow = 1;
                        }
                        OBJ_Kill(nullptr);
                    }
                    // The shrinking ball's power follows its size.
                    power = me->userF2 * sizeFactor;
                }
                const float k = std::fmin(1.0f, gdt / ((1 - absorbTime) * 0.2f + 0.01f));
                me->position.x += (G.absorbPoint.x - me->position.x) * 0.8f * k;
                me->position.y += (G.absorbPoint.y - me->position.y) * 0.8f * k;
                me->position.z += (G.absorbPoint.z - me->position.z) * k;
                me->velocity -= me->velocity * k;
            } else {
                sizeFactor = std::fmin(1.0f, sizeFactor + gdt / 0.3f);
                if (launch > 0) {
                    launch -= gdt;
                } else if (!held && dist < R && dist > 0) {
                    const Vect u = d * (1.0f / dist);
                    SlideTo(me, craft->position.x + u.x * R, craft->position.y + u.y * R);
                    Vect nrm(u.x * 0.5f, u.y >= 0 ? u.y + 0.5f : u.y - 0.5f, 0);
                    nrm.Normalise();
                    push = nrm;
                    shieldBounce = true;
                }
            }
        }

        bounceGlow -= gdt / 0.2f;
        if (bounceGlow > 0)
            FX_DrawGlare(&bouncePoint, 3, 0.5f, 0.55f, 0.7f, 2 * (charge + 1) * bounceGlow, 0.5f);

        if (pulling || absorbing) beam = std::fmin(1.0f, beam + gdt / 0.2f);
        else beam = std::fmax(0.0f, beam - gdt / 0.2f);
        if (beam > 0 && craft) {
            Vect dir(me->position.x - craft->position.x, me->position.y - craft->position.y, 0);
            dir.Normalise();
            const Vect perp(-dir.y, dir.x, 0);
            LINE_SetMaterial(MTL_Find("MTL_BALLELEC01"), LINE_TEX_CAPS);
            LINE_ResetBeam();
            LINE_SetJitter(charge * 0.06f + 0.05f, false);
            LINE_SetWidth((charge * 0.05f + 0.02f) * (1 - absorbTime) * beam);
            LINE_SetWave((charge * 0.4f + 0.3f) * (1 - absorbTime) * beam, 2, -15 * frameTimer.gameTime, &perp);
            LINE_SetArc(-1.5f * (1 - absorbTime), nullptr);
            LINE_SetSegmentLength(0.4f);
            LINE_DrawBeam(&me->position, &G.absorbPoint, false);
        }

        if (me->position.x < 0.1f) {
            me->position.x = 0.1f;
            push.x += 1;
        }
        if (me->position.x > 28.9f) {
            me->position.x = 28.9f;
            push.x -= 1;
        }
        Vect screen;
        CAM_Project(&me->position, &screen);
        if (appConfig.height > 0 && screen.y / (float)appConfig.height < -0.1f) push.y -= 1;

        if (me->position.y < levelState.scrollRow - 1) {
            G.lostBallCount += 1;
            OBJ_Kill(nullptr);
        }

        if (!(push.x == 0 && push.y == 0 && push.z == 0)) {
            bounceGlow = 1;
            bouncePoint = me->position;
            if (!G.blockHit) SFX_Play(SND_GetSampleID("SND_E_BOUNCE"));
            Vect N = push;
            N.Normalise();
            // Leave the surface: the velocity's part into it turns outward.
            const float vn = MATH_Dot(me->velocity, N);
            if (vn < 0) me->velocity -= N * (2 * vn);
            if (shieldBounce && craft) me->velocity += craft->velocity * 0.05f;
            me->velocity.z = 0;
        }

        if (!absorbing && !held) {
            SlideTo(me, me->position.x, me->position.y + G.scrollDelta);
            me->position.z = MAP_GetHeight(me->position.x, me->position.y) - 0.5f;
        }
        MATH_Approach(&charge, power, gdt / 0.05f, 0);
        float sc = power < 0.3f ? 0.3f + 0.7f * power / 0.3f : power + 0.7f;
        sc *= sizeFactor;
        me->scale = Vect(sc, sc, sc);
        MATH_RollBasis(&me->forward, &me->up, 10 * charge * gdt);

        float g = charge;
        if (charge > 0.3f) g += 0.5f * MATH_RandomFloat(-(charge - 0.3f), 2 * (charge - 0.3f));
        FX_DrawGlare(&me->position, 0, 0.5f, 0.55f, 0.7f, 1.2f * g + 0.2f, 1.5f * charge);
        FX_DrawGlare(&me->position, 2, 0.5f, 0.55f, 0.7f, (1 - absorbTime) * (0.8f * g + 0.5f), 1.5f * charge);
        if (charge > 0.9f) FX_DrawLensFlare(&me->position, 1, 1);
        me->InvalidateMatrices();
        OBJ_Wait(1);
    }
}

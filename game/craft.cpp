/*
 * Flies the player's craft as a process that loops once per frame and yields in OBJ_Wait. Each
 * pass settles the input, moves and collides the craft on the terrain, derives its speed from the
 * distance really covered, then poses and draws it with its three rings, glares and thrust.
 * Steering, power-ups, energy and timers are shared through gameState, and the input overrides
 * must come before the mouse movement is read. The craft keeps two places: one on the terrain,
 * which stays in its position, and a hovering one used for drawing.
 */
#include "game/craft.h"

#include <cmath>

#include "core/appwindow.h"
#include "core/config.h"
#include "core/input.h"
#include "core/timer.h"
#include "audio/sound.h"
#include "editor/editor.h"
#include "game/ball.h"
#include "game/baddies.h"
#include "game/blockhits.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "game/scenery.h"
#include "render/camera.h"
#include "render/flashes.h"
#include "render/meshes.h"
#include "render/particles.h"
#include "render/trails.h"
#include "ui/intro.h"
#include "ui/modes.h"

namespace {

constexpr float kRingScale[3] = {0.4158f, 0.4536f, 0.4914f};
constexpr const char* kRingMesh[3] = {"BFM_UFOR01", "BFM_UFOR02", "BFM_UFOR03"};

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Crash damage of one contact frame by the difficulty.
float CrashLoss(float sy) {
    // Below the bottom edge the loss is fixed at 0.1. This comes before the energy freeze test, so
    // the freeze does not prevent it.
    if (sy > 1) return 0.1f;
    if (gameState.activePowerUp == POWERUP_ENERGYFREEZE) return 0;
    static const float kLoss[3] = {0.02f, 0.04f, 0.06f};
    const int32_t d = gameState.difficulty;
    return (d >= 0 && d <= 2) ? kLoss[d] : kLoss[0];
}

// Screen y of a point as a fraction of the screen height (0 top, 1 bottom).
float ScreenY(const Vect& p) {
    Vect s;
    CAM_Project(&p, &s);
    // A height of zero, or less, is replaced by 1 to avoid dividing by it.
    const float h = appConfig.height > 0 ? (float)appConfig.height : 1.0f;
    return s.y / h;
}

// Ring-dependent turn order of the spin (pitch/roll pairs).
void SpinRing(int32_t i, Vect* F, Vect* U, float a) {
    // Rotations do not commute, so the order of pitch and roll matters as much as the rates.
    // Differing orders, rates and signs keep the rings from turning as one.
    switch (i) {
    case 0: MATH_PitchBasis(F, U, 2.3f * a); MATH_RollBasis(F, U, 4.7f * a); break;
    case 1: MATH_RollBasis(F, U, -4.3f * a); MATH_PitchBasis(F, U, 2.7f * a); break;
    default: MATH_PitchBasis(F, U, 3.3f * a); MATH_RollBasis(F, U, -3.7f * a); break;
    }
}

// The steering, collision and crash step; only while the level is played.
void ControlAndCollide(GameObject* me, Vect& prev, float mx, float my, float L, float sy) {
    GameState& G = gameState;
    const float gdt = frameTimer.gameDt;
    if (!appWindow.focus) {
        inputState.deltaX = 0;
        inputState.deltaY = 0;
        mx = my = 0;
    }
    // The lock drains at 2 per second, so a full lock of 1 lasts half a second while steering
    // returns gradually.
    G.steerLock -= 2 * gdt;
    if (G.steerLock < 0) G.steerLock = 0;

    // ballsAlive is used here and then zeroed, so it has to be counted up again before the next
    // frame's tests, including the stranded test in CRAFT_Process.
    if ((float)G.ballsAlive < G.maxBalls && G.energy > 0 && inputState.leftClicked) OBJ_New(BALL_Process, nullptr);
    G.ballsAlive = 0;

    Vect& v = me->velocity;
    Vect& pos = me->position;
    if (modeState.current == GM_LEVEL) {
        if (pos.x < 3) {
            // f falls from 1 at x = 3 to 0 at x = 0.5 and scales both the outward input and the
            // outward speed. At x = 1.75, f is 0.5, so with L = 9 the speed to the left is cut to
            // 4.5. Moving back inwards is not slowed.
            const float f = std::fmax(0.0f, 1 - (3 - pos.x) / 2.5f);
            if (mx < 0) mx *= f;
            if (v.x < -f * L) v.x = -f * L;
        }
        if (pos.x > 26) {
            const float f = std::fmax(0.0f, 1 - (pos.x - 26) / 2.5f);
            if (mx > 0) mx *= f;
            if (v.x > f * L) v.x = f * L;
        }
        // Near the bottom edge, input and speed that lead further down are cancelled. Mouse y
        // grows downwards while world y grows up the screen, hence the opposite signs.
        if (sy > 0.96f) {
            if (my > 0) my = 0;
            if (v.y < 0) v.y = 0;
        }
        if (sy < 0.02f) {
            if (my < 0) my = 0;
            if (v.y > 0) v.y = 0;
        }
    }
    mx *= 1 - G.steerLock;
    my *= 1 - G.steerLock;
    // Time constant of the slowdown in seconds: 0.25 at grip 0, 0.05 at grip 1. At grip 0.5 it is
    // 0.15, so a frame of 0.015 seconds takes away a tenth of the speed.
    const float damping = (1 - G.craftGrip) * 0.2f + 0.05f;
    v.x *= 1 - gdt / damping;
    v.y *= 1 - gdt / damping;

    if (const MapSquare* sq = MAP_GetSquare(pos.x, pos.y)) {
        switch (squareTypes[sq->type].floorEffect) {
        case SQUARE_EFFECT_PUSH_NEG_X: v.x -= 10 * gdt; break;
        case SQUARE_EFFECT_PUSH_POS_X: v.x += 10 * gdt; break;
        case SQUARE_EFFECT_PUSH_POS_Y: v.y += 10 * gdt; break;
        case SQUARE_EFFECT_PUSH_NEG_Y: v.y -= 10 * gdt; break;
        default: break;
        }
    }
    // The mouse movement is turned straight into speed, without gdt. craftAccel from 0 to 1 gives
    // a factor from 50 to 150.
    const float A = G.craftAccel * 100 + 50;
    v.x += A * mx;
    v.y -= A * my;
    v.ClampLength(L);

    // The charged ball sits in front of the craft and collides with it.
    const Vect shift = me->forward * (0.4f * G.heldBallPower);
    // Moved forward for the collision tests and back again below; an early return in between would
    // leave the craft displaced.
    pos += shift;
    Vect s = v * gdt;
    // Splits the move so that a fast craft does not jump past thin obstacles. At speed 9 and 60
    // frames a second the move is 0.15, and 0.15 / 0.06 gives 2 steps. The cap of 5 bounds the
    // cost.
    int32_t n = (int32_t)(s.Length() / 0.06f);
    n = n < 1 ? 1 : (n > 5 ? 5 : n);
    // While the level ends the craft's own movement shrinks with scrollTarget, and stops when that
    // reaches 0.
    if (baddieState.levelEndTimer != 0) {
        s.x *= G.scrollTarget;
        s.y *= G.scrollTarget;
    }
    const bool ram = G.activePowerUp == POWERUP_RAMMING;
    Vect pushSum(0, 0, 0);
    bool pushed = false;
    for (int32_t i = 0; i < n; ++i) {
        pos.x += s.x / n;
        pos.y += s.y / n;
        Vect push;
        if (SCN_Collide(&pos, &push, 0.3f + 0.3f * G.heldBallPower, nullptr, ram ? CRAFT_RamBlock : nullptr, ram)) {
            pushed = true;
            pushSum += push;
        }
    }
    Vect badPush(0, 0, 0);
    // Baddies are tested once, after the steps, with the plain radius of 0.3 even when a ball is
    // held.
    if (BAD_CollideSphere(me, &badPush, 0.3f, 0)) {
        pushed = true;
        pushSum += badPush;
    }
    if (pushed) {
        // Counts frames with contact, not contacts: several pushes in one frame add 1 here and
        // cost energy once.
        G.crashCount += 1;
        Vect unit = pushSum;
        unit.Normalise();
        const Vect at = pos - unit * 0.36f - Vect(0, 0, 0.5f);
        const Vect dir(0, 1, 0), up(0, 0, -1);
        PFX_Start(PFX_Find("PFX_BLOCKEXPLO_SM"), &at, &dir, &up);
        const float loss = CrashLoss(sy);
        if (loss > 0) GAME_AddEnergy(-loss, true);
    }
    pos -= shift;
    // Cleared after use, so a held ball has to set its power again for the next frame.
    G.heldBallPower = 0;

    // Follow the terrain: roll from the heights at the sides, pitch from the
    // heights behind and ahead.
    Vect side = MATH_Cross(me->forward, Vect(0, 0, -1));
    // With forward (0, 1, 0), side points to lower x and the cross product below gives up as (0,
    // 0, -1), which is upwards because z grows downwards. Swapping a and b would turn the craft
    // over.
    side.SetLength(0.5f);
    const Vect a = pos - side, b = pos + side;
    const float h1 = MAP_GetHeight(a.x, a.y), h2 = MAP_GetHeight(b.x, b.y);
    Vect right(b.x - a.x, b.y - a.y, h2 - h1);
    right.Normalise();
    me->up = MATH_Cross(right, me->forward);
    const float h3 = MAP_GetHeight(pos.x, pos.y - 1), h4 = MAP_GetHeight(pos.x, pos.y + 1);
    // The 2 is the distance between the two sampled rows, so the vector has the true slope of the
    // ground.
    me->forward = Vect(0, 2, h4 - h3);
    me->forward.Normalise();
    me->forward.MakeOrthogonal(&me->up);
    pos.z = (h1 + h2 + h3 + h4) / 4;

    if (pushed) {
        const Vect d = pos - prev;
        // Makes the bounce. The caller computes speed as (position - prev) / gdt, so shifting prev
        // leaves half of this frame's speed and adds pushSum times (speed + 5). At speed 5, a push
        // of 0.1 adds 1 unit per second.
        prev = prev + d * 0.5f - pushSum * ((v.Length() + 5) * gdt);
        G.steerLock = 1;
    }
}

}  // namespace

void CRAFT_Process() {
    GameState& G = gameState;
    GameObject* me = objectLists.current;
    Vect prev = me->position;
    me->SetMesh(MESH_Find("BFM_UFO01"), true);
    me->scale = Vect(0.45f, 0.45f, 0.45f);
    me->InvalidateMatrices();
    OBJ_Wait(1);

    GameObject* rings[3];
    for (int32_t i = 0; i < 3; ++i) {
        rings[i] = OBJ_New(CRAFT_RingProcess, nullptr);
        rings[i]->SetMesh(MESH_Find(kRingMesh[i]), true);
        rings[i]->scale = Vect(kRingScale[i], kRingScale[i], kRingScale[i]);
        rings[i]->position = me->position;
    }
    G.steerLock = 1;
    // The terrain is sampled no lower than row 3, even if the craft starts below it.
    me->position.z = MAP_GetHeight(me->position.x, std::fmax(me->position.y, 3.0f));
    float hold = 0.2f;
    float ringAngle = 0;
    float absorbGlow = 0;

    for (;;) {
        me = objectLists.current;
        const float gdt = frameTimer.gameDt;
        Vect& v = me->velocity;

        if (modeState.current == GM_LEVEL && G.deathTimer == 0) {
            if (inputState.wheel == 1 || inputState.wheel == -1)
                G.wheelSpeedTarget = Clamp(G.wheelSpeedTarget + inputState.wheel * 0.3f, -0.9f, 0.9f);
            else
                MATH_Approach(&G.wheelSpeedTarget, 0, gdt / 2.5f, 0);
        }
        MATH_Approach(&G.wheelSpeed, G.wheelSpeedTarget, 2 * gdt, 0);

        // A craft that has won the level is not stranded while the level ends:
        // the end stops the scroll and refunds no longer count then.
        const bool levelEnding = baddieState.levelEndTimer != 0 || G.levelEndReached;
        // Out of energy, with no ball alive and the scroll nearly at rest, the counter grows by
        // 0.5 per second, so the craft explodes after about two seconds. A frame in which one
        // condition fails resets it.
        if (G.energy == 0 && G.ballsAlive == 0 && std::fabs(G.scrollTarget) <= 0.5f && !levelEnding) {
            G.stranded += gdt * 0.5f;
            if (G.stranded > 1 && G.deathTimer == 0) GAME_CraftExplode();
        } else {
            G.stranded = 0;
        }

        // Takes over the controls while the level ends by overwriting the shared input: no shots,
        // and the right button held down while the timer is above 0.4.
        if (baddieState.levelEndTimer != 0 && modeState.current == GM_LEVEL) {
            inputState.leftDown = 0;
            inputState.leftClicked = 0;
            inputState.rightClicked = 0;
            inputState.rightDown = baddieState.levelEndTimer > 0.4f ? 1 : 0;
        }
        if (G.flyIn != 0 && modeState.current == GM_LEVEL) {
            G.flyIn -= gdt;
            if (G.flyIn < 0) G.flyIn = 0;
            inputState.deltaX = inputState.deltaY = 0;
            inputState.leftDown = inputState.leftClicked = 0;
            me->position.x = G.startX;
            v = Vect(0, 0, 0);
            G.steerLock = 1;
            // An eased value of 1 puts the craft one row below the scroll row, and 0 puts it three
            // rows above.
            me->position.y = levelState.scrollRow + 3 - 4 * MATH_EaseIn(G.flyIn);
        }
        if (hold > 0 && modeState.current == GM_LEVEL) {
            hold -= gdt;
            me->position.x = G.startX;
            v = Vect(0, 0, 0);
        }
        if (modeState.current == GM_PAUSE) {
            inputState.deltaX = inputState.deltaY = 0;
            v = Vect(0, 0, 0);
            // Locking the steering here lets it return gradually once play resumes.
            G.steerLock = 1;
        }
        float mx = inputState.deltaX, my = inputState.deltaY, L = 9;
        if (G.activePowerUp == POWERUP_REVERSED) {
            mx = -mx;
            my = -my;
        } else if (G.activePowerUp == POWERUP_SLOWSTEER) {
            // Input and speed limit are scaled by the same factor, 0.4 here (9 becomes 3.6) and 2
            // for the fast case.
            mx *= 0.4f;
            my *= 0.4f;
            L = 3.6f;
        } else if (G.activePowerUp == POWERUP_FASTSTEER) {
            mx *= 2;
            my *= 2;
            L = 18;
        }

        if (G.deathTimer != 0 && modeState.shown != GM_INTRO) {
            // The craft has exploded: it stays hidden until the level ends.
            for (;;) {
                objectLists.current->drawKind = 0;
                // The wait hands control back each frame; without it this endless loop would hang
                // the game.
                OBJ_Wait(1);
            }
        }

        const float sy = ScreenY(me->position);
        if (modeState.shown == GM_LEVEL && !editorState.active && !modeState.tipPage[0])
            ControlAndCollide(me, prev, mx, my, L, sy);

        const bool intro = modeState.shown == GM_INTRO;
        Vect shown = me->position;
        if (modeState.current != GM_INTRO) {
            // Speed comes from the distance really covered, so pushes and the bounce in prev
            // count. It must be taken before the scroll is added, or the scroll would count as
            // speed. A gdt of 0 keeps the old value.
            if (gdt != 0) v = (me->position - prev) * (1.0f / gdt);
            me->position.y += G.scrollDelta;
            prev = me->position;
            shown = me->position;
            if (baddieState.endRampB != 0)
                shown.y += 12 * MATH_EaseIn(std::fmax(0.0f, (baddieState.endRampB - 0.5f) * 2));
            shown += me->up * (0.6f + 0.05f * std::cos(7 * frameTimer.gameTime));
            // The roll follows -0.08 times the sideways speed with a lag of 0.4 seconds. Speed 5
            // aims at -0.4, and from 6.25 on the limit of 0.5 holds.
            G.bank = Clamp(G.bank + (gdt / 0.4f) * (-v.x * 0.08f - G.bank), -0.5f, 0.5f);
            MATH_RollBasis(&me->forward, &me->up, G.bank);
            MATH_YawBasis(&me->forward, &me->up, -1.2f * G.bank);
        } else {
            prev = me->position;  // the launch scene places the craft itself
        }
        if (G.stranded > 0.01f) {
            MATH_PitchBasis(&me->forward, &me->up, MATH_RandomFloat(-0.2f * G.stranded, -0.4f * G.stranded));
            MATH_RollBasis(&me->forward, &me->up, MATH_RandomFloat(-0.2f * G.stranded, -0.4f * G.stranded));
        }
        G.absorbPoint = shown + me->up * 0.2f;
        const Vect engine = shown - me->forward * 0.1035f - me->up * 0.0135f;

        // The rings turn faster with more energy left after the pending shot: rate 0.5 when empty,
        // 1.5 at energy 1.
        if (intro)
            ringAngle += (G.energy - G.pendingShotCost + 0.5f) * introState.launchLift * frameTimer.dt;
        else
            ringAngle += (G.energy - G.pendingShotCost + 0.5f) * gdt;
        for (int32_t i = 0; i < 3; ++i) {
            GameObject* r = rings[i];
            r->position = engine;
            // Each ring starts again from the craft's axes and gets the whole angle, so rounding
            // errors do not build up.
            r->forward = me->forward;
            r->up = me->up;
            SpinRing(i, &r->forward, &r->up, ringAngle);
            r->InvalidateMatrices();
        }
        const float g = ((G.energy - G.pendingShotCost) * 0.7f + 0.6f) * 0.45f * (intro ? introState.launchLift : 1.0f);
        FX_DrawGlare(&engine, 3, 0.3f, 0.5f, 0.7f, g * MATH_RandomFloat(1.8f, 0.3f), 1);
        FX_DrawGlare(&engine, 2, 0.5f, 0.55f, 0.7f, g * MATH_RandomFloat(1.8f, 0.3f), 0);

        if (intro) {
            // The launch scene tilts the craft up as it lifts off.
            me->forward = Vect(0, 1, 0);
            MATH_PitchBasis(&me->forward, &me->up, introState.launchPitch);
        }
        // The drawn pose hovers and rushes; every other module reads the
        // position on the terrain.
        me->position = shown;
        me->InvalidateMatrices();
        // Builds the world matrix while position still holds the hovering place. Afterwards the
        // terrain position returns and just the inverse is marked stale, so drawing keeps the
        // hover and collision tests do not. Invalidating both here would lose the hover.
        me->GetWorldMatrix();
        me->position = prev;
        me->inverseValid = 0;

        if (inputState.rightDown) {
            G.idleTime = 0;
            SND_SetAmbient(G.loopChannel[LOOP_ABSORBING], 1, -1.0f);
            absorbGlow = std::fmin(1.0f, absorbGlow + gdt / 0.2f);
        } else {
            SND_SetAmbient(G.loopChannel[LOOP_ABSORBING], 0, -1.0f);
            absorbGlow = std::fmax(0.0f, absorbGlow - gdt / 0.2f);
        }
        if (absorbGlow > 0) {
            float S = absorbGlow;
            // Flicker sets in above 0.3 and widens with the glow: at full glow S varies between
            // 0.65 and 1.7.
            if (absorbGlow > 0.3f) S += 0.5f * MATH_RandomFloat(-(absorbGlow - 0.3f), 2 * (absorbGlow - 0.3f));
            FX_DrawGlare(&G.absorbPoint, 0, 0.5f, 0.55f, 0.7f, S * 0.8f, 0.4f);
            FX_DrawGlare(&G.absorbPoint, 2, 0.5f, 0.55f, 0.7f, S * 0.6f, 0.4f);
        }
        if (modeState.shown == GM_LEVEL) {
            // The flame follows the forward speed: 0.2 at rest, 0.5 at speed 5, at most 0.9. The
            // next line adds the scroll and end-of-level shares and smooths the sum over 0.4
            // seconds.
            const float t = Clamp(v.y * 0.06f + 0.2f, 0.2f, 0.9f);
            G.thrust += (gdt / 0.4f) * (t + (G.minScroll - 1) * 0.2f + baddieState.endRampB - G.thrust);
        } else if (G.thrust > 0.5f) {
            FX_DrawLensFlare(&me->position, 1, 1);
        }
        THRUST_Reset();
        THRUST_SetFlicker(0.4f);
        THRUST_SetEffects(1, 0);
        THRUST_SetColour(0.3f, 0.5f, 0.8f);
        THRUST_Draw(1, G.thrust, -1);
        THRUST_Draw(2, G.thrust, -1);
        OBJ_Wait(1);
    }
}

void CRAFT_RingProcess() {
    for (;;) {
        // The rings only hide themselves here; CRAFT_Process sets their pose.
        if (gameState.deathTimer != 0) objectLists.current->drawKind = 0;
        OBJ_Wait(1);
    }
}

void CRAFT_RamBlock(GameObject* instance) {
    // The caller fixes its ram flag before the movement steps, so this test stops further hits if
    // the power-up ends between them.
    if (gameState.activePowerUp != POWERUP_RAMMING) return;
    gameState.ramming = 1;
    // No ball causes this hit, so the pointer must be cleared before GAME_HitBlock runs. The
    // ramming flag is raised just for that call.
    gameState.hittingBall = nullptr;
    GAME_HitBlock(instance);
    gameState.ramming = 0;
}

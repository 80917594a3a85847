/*
 * Draws streaks in three independent ways. Flames take their look from thrustState, which the
 * setters fill before THRUST_Draw projects two mesh points of the current object and builds one
 * screen quad. A ribbon is an object of its own whose process samples a target's position over
 * time and draws a line strip through the samples. Streamer trails are chains of points pinned to
 * an owner, which TRAIL_UpdateAll moves and then draws as world quads facing the camera.
 */
#include "render/trails.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "core/timer.h"
#include "game/objects.h"
#include "render/batch.h"
#include "render/camera.h"
#include "render/flashes.h"
#include "render/lines.h"
#include "render/materials.h"
#include "render/meshes.h"
#include "render/particles.h"
#include "render/quads.h"

ThrustState thrustState;
StreamerTrailPool streamerTrailPool;

namespace {

float Distance3(const Vect& a, const Vect& b) { return (a - b).Length(); }

}  // namespace

// --- Engine flames ----------------------------------------------------------

void THRUST_Reset() {
    // The material is not touched, so flames keep drawing with the one last set.
    thrustState.flicker = 0;
    thrustState.glow = 0;
    thrustState.flare = 0;
    thrustState.red = 0.5f, thrustState.green = 0.3f, thrustState.blue = 0.2f;
}

void THRUST_SetMaterial(int32_t material) {
    // A material of another type is stored as 0, which makes THRUST_Draw return without drawing.
    thrustState.material = MTL_GetOfType(material, MTL_TYPE_PRCT) ? material : 0;
}

void THRUST_SetColour(float r, float g, float b) {
    thrustState.red = r, thrustState.green = g, thrustState.blue = b;
}

void THRUST_SetEffects(uint8_t glow, uint8_t flare) {
    thrustState.glow = glow;
    thrustState.flare = flare;
}

void THRUST_SetFlicker(float flicker) { thrustState.flicker = flicker; }

void THRUST_Draw(int32_t n, float length, float width) {
    const ThrustState& t = thrustState;
    Material* m = MTL_GetOfType(t.material, MTL_TYPE_PRCT);
    GameObject* obj = objectLists.current;
    if (!m || !obj) return;
    // The default width comes from the length before flicker. With length 10, width -1 and flicker
    // 1.5, width becomes 4, then length is drawn from 10 to 15 and width separately from 4 to 6.
    if (width < 0) width = 0.4f * length;
    if (t.flicker != 0) {
        length = MATH_RandomFloat(length, length * t.flicker);
        width = MATH_RandomFloat(width, width * t.flicker);
    }
    char name[16];
    std::snprintf(name, sizeof name, "V_TP%02d", (int)n);
    Vect base, tip;
    MESH_GetVertexByCID(&base, obj, name);
    std::snprintf(name, sizeof name, "V_TD%02d", (int)n);
    MESH_GetVertexByCID(&tip, obj, name);
    Vect dir = tip - base;
    dir.Normalise();
    // The tip point gives only a direction; how far the flame reaches comes from length. The base
    // moves along it by 0.4 of the width, since the quad also extends behind the base.
    base += dir * (width * 0.4f);

    CAM_ResetWorld();
    Vect P, T, W;
    const Vect end = base + dir * length;
    CAM_Project(&base, &P);
    CAM_Project(&end, &T);
    const float L = Distance3(P, T);
    const float depth = (P.z + T.z) * 0.5f;
    if (depth < 0) return;
    // Projecting a second point, one width away along world z, turns the width into a screen
    // distance at the base's depth.
    const Vect across = base + Vect(0, 0, 1) * width;
    CAM_Project(&across, &W);
    const float w = Distance3(P, W);

    Vect d(P.x - T.x, P.y - T.y, 0);  // from the tail to the base on screen
    d.Normalise();
    // The tail is at least as long as the half-width, so a flame seen end-on does not shrink to a
    // sliver.
    const float tail = L > w ? L : w;
    const float sw = (float)appConfig.width, sh = (float)appConfig.height;
    if (sw <= 0 || sh <= 0) return;
    // The corners form a kite: tail, two sides, and a point behind the base. With P (100,100), T
    // (100,160), L 60 and w 10, d is (0,-1) and the corners are (100,160), (90,100), (110,100) and
    // (100,90).
    const float x0 = P.x - d.x * tail, y0 = P.y - d.y * tail;
    const float x1 = P.x + d.y * w, y1 = P.y - d.x * w;
    const float x2 = P.x - d.y * w, y2 = P.y + d.x * w;
    const float x3 = P.x + d.x * w, y3 = P.y + d.y * w;
    QUAD_SetCorners(x0 / sw, y0 / sh, x1 / sw, y1 / sh, x2 / sw, y2 / sh, x3 / sw, y3 / sh);
    QUAD_SetZ(depth);
    QUAD_SetUV(0, 0, 1, 1);
    QUAD_SetColour(t.red, t.green, t.blue, 1);
    m->AddQuadArray(screenQuad);

    if (t.glow) FX_DrawGlare(&base, GLARE_BOTTOMLEFT, t.red, t.green, t.blue, 3 * width, 0);
    if (t.flare) FX_DrawLensFlare(&base, 1, 1);
}

// --- Ribbons ---------------------------------------------------------------

GameObject* RIBBON_Create(GameObject* target, int32_t material, float width, int32_t maxSamples, float interval) {
    if (material == 0) return nullptr;
    GameObject* obj = OBJ_New(RIBBON_Process);
    if (!obj) return nullptr;
    // These user fields are the ribbon's parameters, read by RIBBON_Process. The sample cap keeps
    // its indexing within the history array.
    obj->userI1 = material;
    obj->userI2 = maxSamples > RIBBON_MAX_SAMPLES ? RIBBON_MAX_SAMPLES : maxSamples;
    obj->userF1 = width;
    obj->userF2 = interval;
    obj->link = target;
    return obj;
}

void RIBBON_Process() {
    GameObject* self = objectLists.current;
    // The history lives in this function's locals and must survive each OBJ_Wait, so the loop may
    // not be left and re-entered between frames.
    Vect history[RIBBON_MAX_SAMPLES + 1];
    for (Vect& v : history) v = Vect(0, 0, 0);
    float time = 0;
    int32_t count = 0;
    PfxParticle* const particle = static_cast<PfxParticle*>(self->source);
    for (;;) {
        GameObject* target = self->link;
        const bool livingTarget = target && target->state != OBJSTATE_DYING;
        // Without a living target the ribbon follows its source particle, but only while source
        // still equals the pointer saved at the start; a changed source ends the ribbon.
        const bool onParticle = !livingTarget && particle && self->source == particle;
        if (!livingTarget && !onParticle) break;

        time += frameTimer.dt;
        if (time > self->userF2) {
            // The remainder is carried over: with interval 0.1 and dt 0.04, the third frame
            // reaches 0.12, shifts the history and leaves 0.02. At most one shift happens per
            // frame, however long it was.
            time -= self->userF2;
            for (int32_t k = RIBBON_MAX_SAMPLES; k > 0; --k) history[k] = history[k - 1];
            if (count < self->userI2) ++count;
        }
        // The head follows the target every frame, while older samples move only on a shift.
        history[0] = livingTarget ? target->position : particle->position;

        if (count > 2) {
            LINE_SetMaterial(self->userI1, LINE_TEX_STRETCH);
            LINE_SetStripPointCount(count);
            LINE_SetColour(self->colour.r / 255.0f, self->colour.g / 255.0f, self->colour.b / 255.0f);
            LINE_StripBegin();
            for (int32_t j = 0; j < count; ++j) {
                // Width falls linearly from the head: 4 samples and width 8 give 8, 6, 4 and 2.
                float w = (1.0f - (float)j / (float)count) * self->userF1;
                // A negative width on a particle is a multiplier of the particle's current size.
                // With -2, size 3 and curve value 0.5, the head gets -3, and fabs makes it 3.
                if (onParticle && self->userF1 < 0 && particle->def) {
                    w *= particle->size * PFX_EvalCurve(particle->def->sizeFactor, particle->ageFraction);
                    w = std::fabs(w);
                }
                LINE_StripPoint(&history[j], w, false);
            }
            LINE_StripEnd();
        }
        OBJ_Wait(1);
    }
    OBJ_Kill(nullptr);
}

// --- Streamer trails -------------------------------------------------------

void TRAIL_ClearAll() {
    // Zeroing bypasses the member defaults, so colour and its alpha become 0 too and must be set
    // before a trail can show its own colour.
    for (StreamerTrail& t : streamerTrailPool.trails) {
        std::memset(static_cast<void*>(&t), 0, sizeof t);
    }
    streamerTrailPool.count = 0;
}

void TRAIL_SideVector(const Vect* direction, Vect* out, float halfWidth) {
    *out = LINE_SideVector(*direction, halfWidth);
}

void TRAIL_UpdateAll() {
    const float dt = frameTimer.gameDt;
    for (StreamerTrail& t : streamerTrailPool.trails) {
        if (!t.active || !t.owner) continue;
        const int32_t count = t.count > TRAIL_MAX_POINTS ? TRAIL_MAX_POINTS : t.count;
        if (count <= 0) continue;
        t.points[0] = t.owner->position;
        t.velocities[0] = Vect(0, 0, 0);
        const float width = t.width * t.owner->scale.x;
        // Runs from the owner outwards, because each point is placed relative to its predecessor's
        // new position. Velocities are displacements per call; only the drift is scaled by dt.
        // With 20 points, point 10 gains 0.75 * dt of drift.
        for (int32_t i = 1; i < count; ++i) {
            const Vect old = t.points[i];
            t.velocities[i].z -= (1.0f - (float)i / (float)count * 0.5f) * dt;  // drifts up (z points down)
            t.points[i] += t.velocities[i];
            Vect along = t.points[i] - t.points[i - 1];
            along.Normalise();
            // Puts the point back at exactly segmentLength from its predecessor, so the chain
            // cannot stretch. The velocity is then taken from the real movement, damped to 0.75,
            // so it includes this pull.
            t.points[i] = t.points[i - 1] + along * t.segmentLength;
            t.velocities[i] = (t.points[i] - old) * 0.75f;
        }
        Material* m = MTL_GetOfType(t.material, MTL_TYPE_PNCT);
        // The points have already moved by now, so a trail without a usable material still follows
        // its owner unseen.
        if (!m) continue;
        WQUAD_SetUV(0, 0, 1, 1);
        WQUAD_SetColour(t.colour.r / 255.0f, t.colour.g / 255.0f, t.colour.b / 255.0f, t.colour.a / 255.0f);
        const Vect normal = -camera.forward;
        WQUAD_SetNormal(&normal);
        for (int32_t j = 0; j + 1 < count; ++j) {
            const Vect dir = t.points[j + 1] - t.points[j];
            const float w0 = t.taper ? (1.0f - (float)j / (float)count) * width : width;
            // Each segment ends at the width the next one starts with: 4 points and width 8 give 8
            // to 6, 6 to 4 and 4 to 2.
            const float w1 = t.taper ? (1.0f - (float)(j + 1) / (float)count) * width : width;
            Vect s0, s1;
            TRAIL_SideVector(&dir, &s0, w0);
            TRAIL_SideVector(&dir, &s1, w1);
            const Vect c0 = t.points[j] + s0, c1 = t.points[j] - s0;
            const Vect c2 = t.points[j + 1] + s1, c3 = t.points[j + 1] - s1;
            WQUAD_SetCorners(&c0, &c1, &c2, &c3);
            m->AddQuadArray(worldQuad);
        }
    }
}

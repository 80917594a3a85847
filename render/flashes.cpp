/*
 * Computes screen flashes, lens flares and glares and draws them with the shared screen quad.
 * FX_Flash arms a preset row by loading its countdown; FX_DrawFlashes turns the running countdowns
 * into one clamped colour, stores it in flashColour and draws it over the frame. Flare and glare
 * instead project a world point to pixels, set colour, texture area and depth on the quad, and
 * pass it to QueueSprite. The custom glare needs one step before that: FX_SetCustomGlare must have
 * stored its material and texture area.
 */
#include "render/flashes.h"

#include <cmath>

#include "core/config.h"
#include "core/timer.h"
#include "render/batch.h"
#include "render/camera.h"
#include "render/materials.h"
#include "render/maths.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/trails.h"

// Columns: name, red, green, blue, duration, split, frames, splitFrames, then the two countdowns,
// which start inactive. Each row has split equal to duration, so these flashes begin at full
// strength and only fall.
FlashPreset flashPresets[FX_FLASH_COUNT] = {
    {"BIGBOMB_A", 0.4f, 0.4f, 0.4f, 0.3f, 0.3f, 0, 0, 0, 0},
    {"BIGBOMB_B", 0.1f, 0, 0, 0.5f, 0.5f, 0, 0, 0, 0},
    {"RED", 0.45f, 0, 0, 0.8f, 0.8f, 0, 0, 0, 0},
    {"GREEN", 0, 0.45f, 0, 0.8f, 0.8f, 0, 0, 0, 0},
    {"BLUE", 0, 0, 0.45f, 0.8f, 0.8f, 0, 0, 0, 0},
    {"PURPLE", 0.45f, 0, 0.45f, 0.8f, 0.8f, 0, 0, 0, 0},
    {"YELLOW", 0.45f, 0.45f, 0, 0.8f, 0.8f, 0, 0, 0, 0},
    {"WHITE", 0.5f, 0.5f, 0.5f, 0.8f, 0.8f, 0, 0, 0, 0},
    {"CRAFTEXPLO", 0.1f, 0.3f, 0.5f, 1.0f, 1.0f, 0, 0, 0, 0},
    {"INTRO", 0.5f, 0.5f, 0.5f, 0.3f, 0.3f, 0, 0, 0, 0},
};

FlashColour flashColour;
CustomGlare customGlare;

// Columns: u, v, w, h in texels, size, position, then the colour. A position below 0 lies beyond
// the bright point, away from the centre, and 2 is the point mirrored through the centre. The row
// with u -1 must stay last, because the drawing loop has no other stop.
const FlareElement flareElements[17] = {
    {70, 2, 16, 16, 2, 0.98f, 200, 230, 200},   {2, 70, 54, 58, 15, -0.12f, 30, 30, 30},
    {64, 64, 64, 64, 80, -0.02f, 250, 250, 250}, {0, 0, 70, 70, 30, 0.02f, 150, 50, 20},
    {2, 70, 54, 58, 20, 0.5f, 7, 7, 22},         {76, 18, 50, 50, 15, 0.53f, 15, 15, 35},
    {76, 18, 50, 50, 10, 0.8f, 30, 20, 10},      {86, 2, 16, 16, 5, 1.3f, 180, 200, 180},
    {76, 18, 50, 50, 17, 1.47f, 35, 24, 10},     {2, 70, 54, 58, 26, 1.5f, 40, 25, 10},
    {76, 18, 50, 50, 7, 1.52f, 30, 20, 10},      {76, 18, 50, 50, 8, 1.67f, 2, 15, 10},
    {2, 70, 54, 58, 34, 1.83f, 6, 13, 1},        {0, 0, 70, 70, 37, 1.83f, 35, 5, 0},
    {0, 0, 70, 70, 90, 2.0f, 0, 0, 20},          {0, 0, 70, 70, 94, 2.0f, 20, 0, 0},
    {-1, 0, 0, 0, 0, 0, 0, 0, 0},
};

namespace {

float ScreenWidth() { return (float)appConfig.width; }
float ScreenHeight() { return (float)appConfig.height; }

// Queues the screen quad as a sprite centred on (cx, cy) pixels with the
// given half-sizes in pixels.
void QueueSprite(Material* m, float cx, float cy, float halfW, float halfH) {
    const float w = ScreenWidth(), h = ScreenHeight();
    // Both sizes are divisors below; with no screen area nothing is queued.
    if (w <= 0 || h <= 0) return;
    // Pixels become fractions of the screen. The quad is shared, so the caller must have set
    // colour, texture area and depth before this call.
    QUAD_SetRect((cx - halfW) / w, (cy - halfH) / h, (cx + halfW) / w, (cy + halfH) / h);
    m->AddQuadArray(screenQuad);
}

}  // namespace

void FX_ResetAll() {
    TRAIL_ClearAll();
    THRUST_Reset();
}

void FX_Flash(int32_t row) {
    if (row < 0 || row >= FX_FLASH_COUNT) return;
    FlashPreset& p = flashPresets[row];
    // The countdown is overwritten, not added to, so a second hit on a running row restarts it
    // without making it brighter.
    if (p.duration != 0)
        p.timer = p.duration;
    else
        p.frameCounter = p.frames;
}

void FX_DrawFlashes() {
    float sum[3] = {0, 0, 0};
    int32_t count = 0;
    const float dt = frameTimer.dt;
    for (FlashPreset& p : flashPresets) {
        if (p.timer == 0) continue;
        float e;
        // The countdown runs from duration to 0: above split the strength rises from 0 to 1, below
        // it falls back to 0. WHITE with 0.4 of its 0.8 seconds left gives 0.4 / 0.8 = 0.5 and
        // adds 0.25 to each channel. With split equal to duration the first branch, which would
        // divide by zero, is not reached.
        if (p.timer > p.split)
            e = 1.0f - (p.timer - p.split) / (p.duration - p.split);
        else
            e = p.timer / p.split;
        if (e > 1.0f) e = 1.0f;
        sum[0] += p.red * e, sum[1] += p.green * e, sum[2] += p.blue * e;
        ++count;
        // Stepped after its share is taken, so the first frame shows the starting strength.
        // Exactly 0 marks the row as inactive, hence the clamp.
        p.timer -= dt;
        if (p.timer <= 0) p.timer = 0;
    }
    for (FlashPreset& p : flashPresets) {
        if (p.frameCounter == 0) continue;
        float e;
        if (p.frameCounter > p.splitFrames)
            e = 1.0f - (float)(p.frameCounter - p.splitFrames) / (float)(p.frames - p.splitFrames);
        else
            e = (float)p.frameCounter / (float)p.splitFrames;
        if (e > 1.0f) e = 1.0f;
        sum[0] += p.red * e, sum[1] += p.green * e, sum[2] += p.blue * e;
        ++count;
        --p.frameCounter;
    }
    if (count == 0) {
        // Once every flash has run out the level light loses its tint too;
        // keeping the last frame's small remainder would tint the level
        // until the next flash, by an amount that depends on the frame rate.
        flashColour = FlashColour{};
        return;
    }
    // Flashes add up: RED, YELLOW and WHITE together at full strength give a red of 1.4, which is
    // cut to 1.
    for (float& c : sum)
        if (c > 1.0f) c = 1.0f;
    flashColour.red = sum[0], flashColour.green = sum[1], flashColour.blue = sum[2];
    RS_SetTexture(0, 0);
    RS_SetBlend(BLEND_ADD);
    QUAD_SetZ(0.0003f);
    QUAD_SetUV(0, 0, 0, 0);
    QUAD_SetRect(0, 0, 1, 1);
    QUAD_SetColour(sum[0], sum[1], sum[2], 1);
    QUAD_Draw();
}

void FX_SetCustomGlare(int32_t material, float uLeft, float vTop, float uRight, float vBottom) {
    customGlare.material = material;
    customGlare.uLeft = uLeft, customGlare.vTop = vTop;
    customGlare.uRight = uRight, customGlare.vBottom = vBottom;
}

void FX_DrawLensFlare(const Vect* point, float intensity, float range) {
    Material* m = MTL_GetOfType(MTL_Find("MTL_FX_LENS"), MTL_TYPE_PRCT);
    if (!m || !point) return;
    CAM_ResetWorld();
    Vect p;
    CAM_Project(point, &p);
    const float dx = p.x - ScreenWidth() * 0.5f, dy = p.y - ScreenHeight() * 0.5f;
    const float d = std::sqrt(dx * dx + dy * dy);
    // The flare fades with the distance of the point from the screen centre. On a screen 1280 wide
    // with range 1 the limit is 384 pixels, so a point 192 pixels out is drawn at half intensity.
    const float limit = ScreenWidth() * 0.3f * range;
    // Written as a negation so that a NaN distance is rejected too; a limit of 0 also ends here,
    // before the division.
    if (!(d < limit)) return;
    const float fade = (1.0f - d / limit) * intensity;
    QUAD_SetZ(0.0003f);
    for (const FlareElement* e = flareElements; e->u != -1; ++e) {
        QUAD_SetColour(fade * (float)e->red / 256.0f, fade * (float)e->green / 256.0f,
                       fade * (float)e->blue / 256.0f, 1);
        QUAD_SetUV(e->u / 128.0f, e->v / 128.0f, (e->u + e->w) / 128.0f, (e->v + e->h) / 128.0f);
        // Walks from the point toward the centre and past it: with dx 160 and the point at x 800,
        // position 1 lands at 640 and position 2 at 480.
        QueueSprite(m, p.x - e->position * dx, p.y - e->position * dy, e->size, e->size);
    }
}

void FX_DrawGlare(const Vect* point, int32_t kind, float red, float green, float blue, float size, float depthPull) {
    if (!point) return;
    int32_t handle;
    float u0, v0, u1, v1;
    if (kind == GLARE_CUSTOM) {
        handle = customGlare.material;
        u0 = customGlare.uLeft, v0 = customGlare.vTop, u1 = customGlare.uRight, v1 = customGlare.vBottom;
    } else {
        handle = MTL_Find("MTL_FX_GLARE");
        // The low bit of kind picks the column and the next the row: kind 2 gives u 0 and v 0.5.
        u0 = (float)(kind % 2) * 0.5f, v0 = (float)(kind / 2) * 0.5f;
        u1 = u0 + 0.5f, v1 = v0 + 0.5f;
    }
    Material* m = MTL_GetOfType(handle, MTL_TYPE_PRCT);
    if (!m) return;
    QUAD_SetColour(red, green, blue, 1);
    QUAD_SetUV(u0, v0, u1, v1);
    CAM_ResetWorld();

    // A positive pull brings the glare toward the camera, so that a glow
    // just above a surface is not swallowed by it; a negative one sinks it.
    Vect toCamera = camera.position - *point;
    toCamera.Normalise();
    // Only the depth comes from the pulled point. Place and size are taken from the real point, so
    // the pull neither shifts nor scales the sprite.
    const Vect pulled = *point + toCamera * depthPull;
    Vect depthPoint;
    CAM_Project(&pulled, &depthPoint);

    Vect p, edge;
    CAM_Project(point, &p);
    const Vect upPoint = *point + camera.up * size;
    CAM_Project(&upPoint, &edge);
    // The projected length of size world units along the camera's up axis becomes the half-size in
    // pixels, so the glare shrinks with distance like an object in the world.
    const float half = std::sqrt((edge.x - p.x) * (edge.x - p.x) + (edge.y - p.y) * (edge.y - p.y));
    QUAD_SetZ(depthPoint.z);
    QueueSprite(m, p.x, p.y, half, half);
}

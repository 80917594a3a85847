/*
 * Darkens the finished picture with subtractive quads: a timed fade over the whole screen and two
 * letterbox bars. FADE_Start and FADE_SetLevel only store values; FADE_Draw advances the fade by
 * frame time, so it must be called once a frame. The bars are drawn first, so the fade covers them
 * too.
 */
#include "render/fades.h"

#include "core/config.h"
#include "core/timer.h"
#include "render/maths.h"
#include "render/materials.h"
#include "render/quads.h"
#include "render/renderstate.h"

FadeState fadeState;
LetterboxState letterboxState;

void FADE_Start(float from, float to, float seconds) {
    fadeState.from = from;
    fadeState.to = to;
    fadeState.fadeTime = seconds;
    fadeState.elapsed = 0;
}

void FADE_SetLevel(float brightness) {
    fadeState.from = brightness;
    fadeState.to = brightness;
    fadeState.fadeTime = 0;
    fadeState.darkness = 1.0f - brightness;
}

bool FADE_IsBlack() { return fadeState.darkness > 0.99f; }

void FADE_Draw() {
    FadeState& f = fadeState;
    // A nonzero fadeTime marks a running fade; at its end it returns to 0 and darkness holds.
    if (f.fadeTime != 0) {
        f.elapsed += frameTimer.dt;
        float t = f.elapsed / f.fadeTime;
        if (!(t < 1.0f)) {
            t = 1.0f;
            f.fadeTime = 0;
        }
        const float e = MATH_EaseInOut(t);
        // Fading from 0 to 1, an eased value of 0.25 leaves darkness at 0.75.
        f.darkness = 1.0f - (f.from + (f.to - f.from) * e);
    }
    if (f.darkness == 0) return;
    RS_SetTexture(0, 0);
    RS_SetBlend(BLEND_SUB);
    QUAD_SetColour(f.darkness, f.darkness, f.darkness, 1);
    QUAD_SetZ(0.0003f);
    QUAD_SetRect(0, 0, 1, 1);
    QUAD_Draw();
}

void FADE_DrawLetterbox() {
    LetterboxState& l = letterboxState;
    if (l.on) {
        // Bars reach 0.5 in a quarter of a second and take half a second to leave.
        l.level += 2.0f * frameTimer.dt;
        if (l.level > 0.5f) l.level = 0.5f;
    } else {
        l.level -= frameTimer.dt;
        if (l.level <= 0) {
            l.level = 0;
            return;
        }
    }
    if (l.level == 0) return;
    const float level = l.level;
    RS_SetTexture(0, 0);
    QUAD_SetUV(0, 0, 0, 0);
    QUAD_SetZ(0.0002f);
    RS_SetBlend(BLEND_SUB);
    QUAD_SetColour(level, level, level, level);
    QUAD_SetRect(0, 0, 1, 0.2f);
    QUAD_Draw();
    QUAD_SetRect(0, 0.8f, 1, 1);
    QUAD_Draw();
    // A faint bright edge on the inside of each bar.
    const float pixel = appConfig.height > 0 ? 1.0f / (float)appConfig.height : 0.0f;
    RS_SetBlend(BLEND_ADD);
    QUAD_SetColour(0.3f * level, 0.3f * level, 0.3f * level, level);
    QUAD_SetRect(0, 0.2f - pixel, 1, 0.2f);
    QUAD_Draw();
    QUAD_SetRect(0, 0.8f, 1, 0.8f + pixel);
    QUAD_Draw();
}

void FADE_DrawOverlays() {
    FADE_DrawLetterbox();
    FADE_Draw();
}

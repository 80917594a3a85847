/*
 * Collects points into one pop-up at a time and animates the finished ones. SCORE_BeginPopup
 * resets scoreState.collecting, so the velocity and fade setters must follow it and precede
 * SCORE_EndPopup, which copies the record into a free slot. SCORE_DrawPopups then ages the slots
 * and frees each one by setting its points to 0.
 */
#include "game/scores.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/files.h"
#include "core/timer.h"
#include "game/rules.h"
#include "render/camera.h"
#include "render/materials.h"
#include "render/text.h"

ScoreState scoreState;

void SCORE_Init(const char* gameId) {
    FILE_CreateDir(appPaths.dataDir, u"Scores");
    std::memset(scoreState.gameId, 0, sizeof scoreState.gameId);
    // The last byte stays zero, so at most four characters are kept and the id is terminated.
    if (gameId) std::strncpy(scoreState.gameId, gameId, sizeof scoreState.gameId - 1);
}

void SCORE_BeginPopup(float life, float r, float g, float b, float size, int32_t style) {
    ScorePopup& p = scoreState.collecting;
    p.life = life;
    p.r = r, p.g = g, p.b = b;
    p.size = size;
    p.style = style;
    p.age = 0;
    p.rise = 0;
    p.points = 0;
    p.position = Vect(0, 0, 0);
    p.velocity = Vect(0, 0, 0);
    p.fadeIn = 0.2f;
    p.fadeOut = 0.5f;
    scoreState.count = 0;
}

void SCORE_SetPopupVelocity(Vect direction, float speed) {
    scoreState.collecting.velocity = direction;
    scoreState.collecting.velocity.SetLength(speed);
}

void SCORE_SetPopupFade(float fadeIn, float fadeOut) {
    scoreState.collecting.fadeIn = fadeIn;
    scoreState.collecting.fadeOut = fadeOut;
}

void SCORE_AddPoints(int32_t points, Vect position) {
    scoreState.collecting.points += points;
    scoreState.collecting.position = scoreState.collecting.position + position;
    scoreState.count++;
}

void SCORE_EndPopup() {
    if (scoreState.count == 0) return;
    ScorePopup& p = scoreState.collecting;
    // The points always count; with every slot taken the number is not shown.
    gameState.score += p.points;
    // Turns the summed positions into their mean: 100 points at x 2 and 50 at x 4 show one 150 at
    // x 3.
    p.position = p.position * (1.0f / float(scoreState.count));
    if (ScorePopup* slot = SCORE_FreePopupSlot()) slot->CopyPopup(p);
    scoreState.count = 0;
}

ScorePopup* SCORE_FreePopupSlot() {
    for (ScorePopup& p : scoreState.popups)
        if (p.points == 0) return &p;
    return nullptr;
}

void SCORE_ClearPopups() {
    for (ScorePopup& p : scoreState.popups) p.points = 0;
}

void SCORE_DrawPopups() {
    // The positions are already in world space, so no object's transform may remain in effect for
    // the projection.
    CAM_ResetWorld();
    TXT_SetDepth(0.0004f);
    const CameraViewport vp = CAM_Viewport();
    const float dt = frameTimer.gameDt;
    for (ScorePopup& p : scoreState.popups) {
        if (p.points == 0) continue;
        Vect screen;
        CAM_Project(&p.position, &screen);
        // Screen coordinates become fractions of the viewport; one without size gives 0 instead of
        // a division by zero.
        const float sx = vp.width > 0 ? screen.x / vp.width : 0.0f;
        const float sy = vp.height > 0 ? screen.y / vp.height : 0.0f;

        p.position = p.position + p.velocity * dt;
        p.age += dt;

        // A pop-up without a life span is over at once.
        const float t = p.life > 0 ? std::min(1.0f, (p.life - p.age) / p.life) : 0.0f;
        if (!(t > 0)) {
            p.points = 0;
            continue;
        }
        float s = p.size;
        // Grows from nothing: with fadeIn 0.2 and age 0.05 the text has a quarter of its size.
        if (p.age < p.fadeIn) s = s * p.age / p.fadeIn;
        float a = 1.0f;
        // With life 2 and fadeOut 0.5, age 1.75 gives a = 0.5. A fadeOut of 0 is not divided by,
        // since age is below life here.
        if (p.age > p.life - p.fadeOut) a = (p.life - p.age) / p.fadeOut;

        char text[16];
        std::snprintf(text, sizeof text, "%d", p.points);
        TXT_SetBox(sx - 0.2f, sy - p.rise, sx + 0.2f, sy + 0.2f);
        TXT_SetColour(p.r * a, p.g * a, p.b * a);
        TXT_SetEffect(p.style, -1);
        TXT_SetBlend(BLEND_ADD);
        TXT_Draw8(text, a * 0.7f, s * 0.8f, s, JUSTIFY_CENTRE);
    }
    TXT_SetDepth(0.0003f);
}

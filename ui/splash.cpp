/*
 * Runs a start-up sequence in a frame loop of its own: a picture, an animated page, then a second
 * picture. SPL_Run calls SPL_Begin to reset splashState, and SPL_DrawCurrent then picks the first
 * stage whose clock has time left. The pictures count down from 1 to 0 while the page counts up in
 * seconds, so a stage is cut short by moving its clock to the end. SPL_Begin has to come first,
 * because it loads the pictures and restarts those clocks.
 */
#include "ui/splash.h"

#include <cstdio>

#include "core/appwindow.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/hooks.h"
#include "core/input.h"
#include "core/timer.h"
#include "render/device.h"
#include "render/maths.h"
#include "render/materials.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/textures.h"
#include "ui/pages.h"

SplashState splashState;

namespace {

constexpr float kDepth = 0.0004f;

void LoadPicture(SplashPicture& p) {
    TEX_AddPointFiltered(p.cid);
    LMO_LoadTexture(p.cid);
    p.texture = TEX_Find(p.cid);
    p.present = p.texture != 0 && TEX_GetTexture(p.texture) != nullptr;
    p.fullSize = p.present && TEX_GetWidth(p.texture) == 1024.0f && TEX_GetHeight(p.texture) == 768.0f;
    p.countdown = 1.0f;
}

// One picture screen's frame: five seconds of game time, faded at both ends.
void DrawPicture(SplashPicture& p) {
    p.countdown -= frameTimer.gameDt / SPL_PICTURE_SECONDS;
    // The step above can carry the countdown below 0 on the last frame; SPL_PictureLevel turns
    // that into level 0, which is black.
    const float level = SPL_PictureLevel(p.countdown);
    RS_SetBlend(BLEND_OPAQUE);
    QUAD_SetZ(kDepth);
    QUAD_SetColour(level * 0.5f, level * 0.5f, level * 0.5f, 1.0f);
    if (p.fullSize) {
        QUAD_DrawTexture(p.texture, false, true, false, false);
    } else {
        RS_SetTexture(p.texture, 0);
        QUAD_SetRect(0, 0, 1, 1);
        QUAD_SetUV(0, 0, 1, 1);
        QUAD_Draw();
    }
    if (inputState.leftClicked) {
        // The click is used up here, and the zero countdown makes SPL_DrawCurrent move on at the
        // next frame.
        inputState.leftClicked = 0;
        p.countdown = 0;
    }
}

void DrawBackdrop(BlendMode blend, float grey, float alpha) {
    RS_SetBlend(blend);
    RS_SetTexture(TEX_Find("TEX_MOTHSPLASH03"), 0);
    QUAD_SetZ(kDepth);
    QUAD_SetColour(grey, grey, grey, alpha);
    QUAD_SetRect(0, 0, 1, 1);
    QUAD_SetUV(0, 0, 1, 1);
    QUAD_Draw();
}

void FinishMaker() {
    splashState.makerClock = SPL_MAKER_SECONDS;
    inputState.leftClicked = 0;
    PAG_Unload(0, true);
}

}  // namespace

float SPL_PictureLevel(float c) {
    float level = 1.0f;
    if (c < 0.1f)
        level = c / 0.1f;
    else if (c > 0.9f)
        level = (1.0f - c) / 0.1f;
    return level < 0 ? 0 : level > 1 ? 1 : level;
}

void SPL_MakerLevels(float t, float* a, float* w) {
    if (t < 0.3f) {
        *a = t / 0.3f, *w = 0;
    } else if (t < 2.0f) {
        *a = 1, *w = 1 - (t - 0.3f) / 1.7f;
    } else if (t < 4.2f) {
        *a = 1, *w = 0;
    } else if (t < 4.6f) {
        *a = 1, *w = (t - 4.2f) / 0.4000001f;
    } else if (t < 5.0f) {
        *a = 1 - (t - 4.6f) / 0.4000001f, *w = 0;
    } else {
        *a = 0, *w = 0;
    }
}

void SPL_MakerSplash() {
    SplashState& s = splashState;
    if (!LMO_Exists("PAG_MOTHSPLASH")) {
        s.makerClock = SPL_MAKER_SECONDS;
        return;
    }
    // Frame times are taken unsmoothed again, so a stall of the loading
    // before does not slow the animation.
    TIMER_Resync();
    s.makerClock += frameTimer.dt;
    const float t = s.makerClock;
    const float e = MATH_EaseOut(t / 3.0f < 1.0f ? t / 3.0f : 1.0f);

    PAG_Load("PAG_MOTHSPLASH", 0, true, false, false);
    // DrawBackdrop paints the backdrop with its own levels, so the page must not draw it too.
    if (PagePicture* backdrop = PAG_FindPicture("backdrop", 0)) backdrop->hidden = true;

    if (t >= SPL_MAKER_SECONDS || inputState.leftClicked) {
        FinishMaker();
        return;
    }
    float a, w;
    SPL_MakerLevels(t, &a, &w);
    DrawBackdrop(BLEND_OPAQUE, a * 0.5f, 1.0f);

    if (t >= 0.3f && t < 4.6f) {
        // The rest poses are copied once, before the loop below overwrites them in the page;
        // reading them back on later frames would shrink the pieces again and again.
        if (!s.piecesTaken) {
            s.piecesTaken = true;
            s.pieceCount = 0;
            char name[16];
            for (int32_t i = 0; i < SPL_MAX_PIECES; ++i) {
                std::snprintf(name, sizeof name, "p%d", i);
                const PagePicture* p = PAG_FindPicture(name, 0);
                if (!p) break;
                s.pieces[s.pieceCount++] = {p->x, p->y, p->halfW, p->halfH, p->rotation};
            }
        }
        char name[16];
        for (int32_t i = 0; i < s.pieceCount; ++i) {
            std::snprintf(name, sizeof name, "p%d", i);
            PagePicture* p = PAG_FindPicture(name, 0);
            if (!p) continue;
            const SplashPiece& o = s.pieces[i];
            p->halfW = (0.5f * e + 0.5f) * o.halfW;
            p->halfH = (0.5f * e + 0.5f) * o.halfH;
            p->rotation = o.rotation - ((float)(i - 3) / 3.0f) * (1 - e);
            // Positions spread out from the centre at 0.5: a piece resting at x = 0.9 starts at
            // 0.7 * 0.4 + 0.5 = 0.78 and reaches 0.9 when e is 1.
            p->x = (0.3f * e + 0.7f) * (o.x - 0.5f) + 0.5f;
            p->y = (0.3f * e + 0.7f) * (o.y - 0.5f) + 0.5f;
            p->alpha = e;
        }
        PAG_SetTransform(0, 0, (0.2f * e + 0.8f) * 0.9f, -0.03f * (1 - e), 0, false);
        PAG_Draw(0);
    }
    if (w > 0) DrawBackdrop(BLEND_ALPHA, 0.5f, w);
}

bool SPL_DrawCurrent() {
    SplashState& s = splashState;
    if (s.pre.present && s.pre.countdown > 0)
        DrawPicture(s.pre);
    else if (s.makerClock < SPL_MAKER_SECONDS)
        SPL_MakerSplash();
    else if (s.post.present && s.post.countdown > 0)
        DrawPicture(s.post);
    else
        return true;
    return false;
}

void SPL_Begin() {
    SplashState& s = splashState;
    // The reset comes before the loads, because LoadPicture takes its texture names from the
    // defaults it restores.
    s = SplashState{};
    LoadPicture(s.pre);
    LoadPicture(s.post);
    TIMER_Reset();
    s.startDelay = appConfig.windowed ? 0.5f : 2.0f;
    INP_ShowCursor(false);
}

bool SPL_Run() {
    SPL_Begin();
    for (;;) {
        appHooks.pumpMessages();
        if (appWindow.quit) return false;
        if (!TIMER_Update() || !TestRestore()) continue;
        INP_UpdateMouse();
        INP_UpdateModifiers();
        if (!DEV_BeginScene()) continue;
        DEV_SetViewport(-1, -1);
        DEV_Clear(1, 0, 0, 0);
        RS_SetDefaults();
        bool finished = false;
        if (frameTimer.gameTime > splashState.startDelay) finished = SPL_DrawCurrent();
        DEV_EndScene();
        DEV_Present();
        // Keys hit during the sequence do not reach the first game frame.
        INP_EndFrame();
        // Tested after the present, so a scene that was begun is also ended and shown.
        if (finished) break;
    }
    INP_ShowCursor(true);
    return true;
}

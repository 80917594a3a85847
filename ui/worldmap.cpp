/*
 * Runs the campaign map each frame and fills the pages shown after a stage or the whole game. The
 * map call draws its page first, then lays the route, the points, the marker, the info box and the
 * description over it, so a click on a point changes the stage that the later steps of the same
 * frame show. The chosen stage stays in gameState.stage, while the return value only tells the
 * caller to start or go back. Flash, typing progress and bonuses live in modeState between frames.
 * The bonuses must be computed before the stage-complete page is drawn, because the page only
 * reads them.
 */
#include "ui/worldmap.h"

#include <cmath>
#include <cstdio>

#include "core/input.h"
#include "core/timer.h"
#include "game/baddies.h"
#include "game/levelmap.h"
#include "game/rules.h"
#include "game/stages.h"
#include "render/language.h"
#include "render/materials.h"
#include "render/maths.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/text.h"
#include "render/textures.h"
#include "ui/modes.h"
#include "ui/pages.h"
#include "ui/players.h"
#include "ui/skin.h"
#include "ui/widgets.h"

namespace {

int32_t ContinuePoint() { return PlayerContinuePoint(); }
int32_t StageScore(int32_t stage) { return playerState.current ? playerState.current->scores[stage] : 0; }
// Last frame's claim is used because the checkpoint button is drawn after the points, so its claim
// in this frame would come too late.
bool MouseOwnedByWidget() { return widgetState.mouseTakenLastFrame; }
// A start from the page or a double click begins the stage from its start.
void ResetCheckpoint() {
    // Both values hide the checkpoint button: the shown stage is clamped to 0 or more, so -1 never
    // matches, and row 5 fails the "above 5" test.
    gameState.checkpointStage = -1;
    gameState.checkpointRow = 5;
}

void PlayInterface(const char* sample, float volume) { FE_PlayInterface(sample, -1, volume); }

// Only sets up corners, texture and blend. The caller adds scale, turn and colour, then calls
// QUAD_Draw.
void Quad(int32_t texture, int32_t blend, float x0, float y0, float x1, float y1) {
    QUAD_SetRect(x0, y0, x1, y1);
    QUAD_SetUV(0, 0, 1, 1);
    RS_SetBlend((BlendMode)blend);
    RS_SetTexture(texture, 0);
}

void DrawRoute(float b, float t) {
    const int32_t texture = TEX_Find("TEX_PANELS02");
    const int32_t reached = ContinuePoint();
    // Segment i joins stage i to i + 1, so a continue point of 3 draws three segments. A null
    // levelCid ends the table.
    for (int32_t i = 0; stageInfo[i + 1].levelCid && i < reached; ++i) {
        float x0, y0, x1, y1;
        FE_StagePoint(i, &x0, &y0);
        FE_StagePoint(i + 1, &x1, &y1);
        const float dx = x1 - x0, dy = y1 - y0;
        const float L = sqrtf(dx * dx + dy * dy);
        // Two stages on one point would otherwise divide by zero below.
        if (L <= 0) continue;
        // Half-width 0.003 screen heights across the segment; x offsets squeezed for the aspect.
        const float nx = -dy / L * 0.003f / (4.0f / 3.0f), ny = dx / L * 0.003f;
        QUAD_SetCorners(x0 + nx, y0 + ny, x1 + nx, y1 + ny, x0 - nx, y0 - ny, x1 - nx, y1 - ny);
        // The texture span grows with the length, so the pattern keeps its density: a segment 0.2
        // long spans 2 repeats. The time term slides it along.
        QUAD_SetUVRotated(-0.2f * t, 0, 10 * L - 0.2f * t, 1);
        QUAD_SetColour(0, 0.2f * b, 0.5f * b, 1);
        RS_SetBlend(BLEND_ADD);
        RS_SetTexture(texture, 0);
        QUAD_Draw();
    }
}

}  // namespace

// Maps a 512 by 256 grid onto the map panel. A mapY of 128 gives 0.3375 + 0.062 = 0.3995, the
// panel's centre. The stage must be a valid index into stageInfo.
void FE_StagePoint(int32_t stage, float* x, float* y) {
    *x = stageInfo[stage].mapX / 512.0f;
    *y = stageInfo[stage].mapY / 256.0f * 0.675f + 0.062f;
}

int32_t FE_MapScreen() {
    ModeState& m = modeState;
    const float b = m.brightness, t = m.timeInMode, dt = frameTimer.dt;
    int32_t action = 0;

    PAG_SelectSlot(0);
    PAG_Load("PAG_GETREADY", 0, true, false, false);
    if (PageText* item = PAG_FindText("score", 0)) {
        // The parameter must be set before the text is expanded, and the text stored before
        // PAG_Draw.
        TXT_SetParamNumber(1, m.totalScore);
        TXT_CopyWide(TXT_ExpandParams(LANG_Translate(u"T_GR03")), item->text);
    }
    const int32_t page = PAG_Draw(0);
    if (page == 1) {
        ResetCheckpoint();
        action = 1;
    } else if (page == 2) {
        action = 2;
    }

    QUAD_SetRect(0, 0, 1, 1);
    QUAD_SetColour(0.4f * b, 0.5f * b, 0.7f * b, 0.9f * b);
    RS_SetBlend(BLEND_ALPHA);
    QUAD_DrawTexture(TEX_Find("TEX_MAP"), false, true, false, false);
    SKIN_DrawPanelFrame(0.5f, 0.3995f, 0.55f, 0.331425f, b);

    DrawRoute(b, t);

    const int32_t reached = ContinuePoint();
    const int32_t point = TEX_Find("TEX_MAPPOINT"), glow = TEX_Find("TEX_MAPGLOW"),
                  small = TEX_Find("TEX_MAPPOINTSM");
    bool hovered = false;
    for (int32_t i = 0; stageInfo[i].levelCid; ++i) {
        float x, y;
        FE_StagePoint(i, &x, &y);
        float hw, hh;
        if (i <= reached) {
            hw = 0.0162f, hh = 0.0216f;
            Quad(point, BLEND_ALPHA, x - hw, y - hh, x + hw, y + hh);
            QUAD_SetColour(0.5f, 0.6f, 0.8f, b);
            QUAD_Draw();
            Quad(glow, BLEND_ADD, x - hw, y - hh, x + hw, y + hh);
            QUAD_Scale(0.8f, x, y);
            // The furthest open stage blinks, changing every 0.2 seconds: t = 0.3 gives 1, dark,
            // and t = 0.5 gives 2, lit. Black adds nothing under additive blending.
            const bool dark = i == reached && (((int32_t)(5 * t)) & 1);
            if (dark)
                QUAD_SetColour(0, 0, 0, 1);
            else
                QUAD_SetColour(0, 0.4f * b, b, 1);
            QUAD_Draw();
        } else {
            hw = 0.009f, hh = 0.012f;
            Quad(small, BLEND_ALPHA, x - hw, y - hh, x + hw, y + hh);
            QUAD_Scale(1 + 0.1f * sinf(3 * t), x, y);
            QUAD_SetColour(0.75f + 0.25f * sinf(3 * t), 0.6f, 0.8f, b);
            QUAD_Draw();
        }
        // Stages past the continue point are drawn but can't be picked. Where points overlap, the
        // first one hit wins.
        if (hovered || MouseOwnedByWidget() || i > reached) continue;
        const float mx = inputState.mouseX, my = inputState.mouseY;
        if (fabsf(mx - x) < hw * 1.2f && fabsf(my - y) < hh * 1.2f) {
            hovered = true;
            Quad(glow, BLEND_ADD, x - hw, y - hh, x + hw, y + hh);
            QUAD_Scale(0.8f, x, y);
            QUAD_SetColour(0.4f * b, 0.7f * b, b, 1);
            QUAD_Draw();
            // Clicking the stage already selected restarts neither the flash nor the typed text.
            if (inputState.leftClicked && i != gameState.stage) {
                gameState.stage = i;
                m.mapFlash = 1;
                PlayInterface("SND_UI_MAP", 1);
                m.storyChars = 0;
            }
            if (inputState.doubleClick) {
                ResetCheckpoint();
                action = 1;
            }
        }
    }

    // The selection marker.
    const int32_t sel = gameState.stage < 0 ? 0 : (gameState.stage > STAGE_COUNT - 1 ? STAGE_COUNT - 1 : gameState.stage);
    float x, y;
    FE_StagePoint(sel, &x, &y);
    // A new selection's flash runs from 1 to 0 in half a second, shrinking the marker from 0.1 to
    // 0.04 while it and the info box fade in.
    m.mapFlash = std::fmax(0.0f, m.mapFlash - 2 * dt);
    const float e = (1 - m.mapFlash) * b;
    const float s = 0.04f + 0.06f * m.mapFlash;
    const int32_t marker = TEX_Find("TEX_PANELS01");
    Quad(marker, BLEND_ADD, x - s, y - 4 * s / 3, x + s, y + 4 * s / 3);
    QUAD_RotateAbout(t - 2 * m.mapFlash, x, y);
    QUAD_SetColour(0, 0.2f * e, 0.5f * e, 1);
    QUAD_Draw();
    Quad(marker, BLEND_ADD, x - s, y - 4 * s / 3, x + s, y + 4 * s / 3);
    QUAD_Scale(1.5f, x, y);
    QUAD_RotateAbout(t - 2 * m.mapFlash + t, x, y);
    QUAD_SetColour(0, 0.06f * e, 0.18f * e, 1);
    QUAD_Draw();

    // The info box beside the selected point.
    const float bx = x + (x < 0.5f ? 0.15f : -0.15f);
    // Like bx, this moves the box toward the middle of the screen, away from the nearer edge: y =
    // 0.7 gives 0.6615.
    const float by = y + (y < 0.5f ? 0.0385f : -0.0385f);
    UI_Frame(0, bx - 0.09f, by - 0.055f, bx + 0.09f, by + 0.055f, 0.6f * e);
    const StageInfo& info = stageInfo[sel];
    char number[16], population[16], score[16];
    snprintf(number, sizeof number, "%d", (int)(sel + 1));
    if (info.population > 0)
        snprintf(population, sizeof population, "%0.1fM", info.population);
    else
        snprintf(population, sizeof population, "- - -");
    // A score of 0 shows as dashes, the same as having no current player.
    if (StageScore(sel) != 0)
        snprintf(score, sizeof score, "%d", (int)StageScore(sel));
    else
        snprintf(score, sizeof score, "- - - - -");
    TXT_SetParam(1, number);
    TXT_SetParam(2, info.cityTextId);
    TXT_SetParam(3, population);
    TXT_SetParam(4, score);
    TXT_SetBox(bx - 0.09f, by - 0.03f, bx + 0.09f, 1);
    TXT_SetBlend(BLEND_ADD);
    TXT_SetColour(0.2f * e, 0.3f * e, 0.5f * e);
    TXT_Draw8("T_ING04", e, 0.3f, 0.4f, 'c');

    // The checkpoint button of a stage whose checkpoint was reached.
    if (gameState.checkpointRow > 5 && gameState.checkpointStage == sel) {
        UI_Frame(0, bx - 0.0675f, by + 0.07f, bx + 0.0675f, by + 0.12f, 0.6f * e);
        // The scale is kit state that outlasts the button, so it is set back to 1 afterwards or
        // later widgets would shrink too.
        UI_SetScale(0.35f);
        ButtonArgs button;
        button.text = "T_ING16";
        button.x = bx - 0.002f;
        button.y = by + 0.096f;
        button.sizeHint = 0.2f;
        if (UI_Button(button)) action = 1;  // keeps the checkpoint
        UI_SetScale(1);
    }

    // The stage description types itself.
    TXT_SetColour(0.4f * b, 0.5f * b, 0.8f * b);
    TXT_SetBlend(BLEND_ALPHA);
    // Slots 1 and 2 are reused here, so the info box text has to be drawn before this.
    TXT_SetParam(1, number);
    TXT_SetParam(2, info.stageTextId);
    // Typing runs at 65 characters a second and waits while shown and current differ.
    if (m.shown == m.current) m.storyChars += 65 * dt;
    const char16_t* full = TXT_ExpandParams(LANG_Translate(u"T_ING06"));
    int32_t length = 0;
    while (full && full[length]) ++length;
    const int32_t shownChars = (int32_t)m.storyChars;
    // The click sounds only while the text is partly typed, about once per 4.5 characters.
    if (shownChars >= 1 && shownChars < length) {
        m.clickTimer -= dt;
        if (m.clickTimer < 0) {
            m.clickTimer = 0.07f;
            PlayInterface("SND_UI_MAPCLICK", 0.8f);
        }
    }
    // The description goes to the top for stages on the lower half of the map, and otherwise to
    // the bottom, clear of the selected point.
    if (info.mapY > 128) {
        TXT_SetBox(0.02f, 0.105f, 0.98f, 1);
    } else {
        float w = 0, h = 0;
        TXT_SetBox(0.02f, 0, 0.98f, 1);
        // Measured before the character limit is set, and at the sizes used for drawing, so the
        // full height places the box and the text doesn't shift as it types.
        TXT_Measure8("T_ING06", 0.35f, 0.5f, &w, &h, nullptr, 0, nullptr);
        TXT_SetBox(0.02f, 0.815f - h - 0.03f - 0.06f, 0.98f, 1);
    }
    TXT_SetColour(0.4f * b, 0.5f * b, 0.8f * b);
    TXT_SetBlend(BLEND_ALPHA);
    TXT_SetCharLimit(shownChars);
    TXT_Draw8("T_ING06", b, 0.35f, 0.5f, 'c');
    return action;
}

void FE_ComputeStageBonus() {
    ModeState& m = modeState;
    for (float& d : m.bonusDelay) d = 0.25f;
    m.tallyTime = 0;
    int32_t v[3];
    // The 100.0 keeps the fraction until the final cut: 3 of 8 blocks give 37. A stage with
    // nothing to destroy earns 0 rather than dividing by zero.
    v[0] = levelState.blocksDestructible > 0
               ? (int32_t)(100.0 * levelState.blocksDestroyed / levelState.blocksDestructible)
               : 0;
    v[1] = baddieState.spawned > 0 ? (int32_t)(100.0 * baddieState.killed / baddieState.spawned) : 0;
    v[2] = (int32_t)(100 * gameState.energy);
    for (int k = 0; k < 3; ++k) {
        const int32_t c = v[k] < 0 ? 0 : (v[k] > 100 ? 100 : v[k]);
        m.bonusPercent[k] = c;
        // The page prints bonusPercent in its labels and bonusLeft times 100 as points, so 37
        // percent starts as 3700.
        m.bonusLeft[k] = c;
    }
}

int32_t FE_StageCompletePage() {
    const ModeState& m = modeState;
    PAG_SelectSlot(0);
    PAG_Load("PAG_STAGECOMPLETE", 0, true, false, false);
    if (PageText* item = PAG_FindText("title", 0)) TXT_Widen("T_ING01", item->text);
    if (PageText* item = PAG_FindText("names", 0)) {
        for (int k = 0; k < 3; ++k) TXT_SetParamNumber(k + 1, m.bonusPercent[k]);
        TXT_CopyWide(TXT_ExpandParams(LANG_Translate(u"T_ING03")), item->text);
    }
    char text[64];
    if (PageText* item = PAG_FindText("numbers", 0)) {
        snprintf(text, sizeof text, " %d\n %d\n %d", (int)(m.bonusLeft[0] * 100), (int)(m.bonusLeft[1] * 100),
                 (int)(m.bonusLeft[2] * 100));
        TXT_Widen(text, item->text);
    }
    if (PageText* item = PAG_FindText("score", 0)) {
        // Padded with zeros to eight digits: 4200 shows as 00004200.
        snprintf(text, sizeof text, "%08d", (int)gameState.score);
        TXT_Widen(text, item->text);
    }
    return PAG_Draw(0);
}

void FE_GameCompletePage() {
    modeState.brightness = 0;
    PAG_SetFade(1);
    PAG_Show("PAG_GAMECOMPLETE", true);
}

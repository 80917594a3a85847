/*
 * Draws the menus' backdrop tiles, the title and instruction pages, the tip shown over a halted
 * game and the line for typed text. Progress between frames lives in the shared modeState, while
 * quad, text, scale and blend settings are global and are set just before the draw that uses them,
 * so the order of calls matters. The title and instruction functions return the player's choice
 * and leave acting on it to the caller. For the tip, FE_SampleTipInput has to run early in the
 * frame, before the game can clear the button, and FE_DrawTipPage after that.
 */
#include "ui/backdrop.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/input.h"
#include "core/timer.h"
#include "core/winmsg.h"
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

// One delay per tile of the 5 by 4 grid, at 4 * column + row. All are zero until the first call
// that finds the backdrop gone deals out values from 0 to 0.3.
float fadeTileDelay[20] = {};

namespace {

// Decoration records of the title, refilled but never drawn.
float titleRecords[8][7];

// The left button as it stood at the start of this frame, before the game's
// processes ran: the craft's fly-in clears the button while the tip holds the
// game still, so the tip must not read the button after them.
uint8_t tipButtonHeld = 0;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

// The backdrop value B runs from 0, gone, to 1, closed, and the cosine turns it into f with a soft
// start and end. The tiles finish flying at f = 0.7, since a reaches 1 there.
void FE_DrawFadeTiles() {
    const float B = modeState.backdrop;
    QUAD_SetZ(0.0003f);
    const float f = 0.5f + 0.5f * cosf(MATH_PI * (1.0f - B));
    const float a = f / 0.7f;
    if (a <= 0) {
        // The backdrop is gone: its next closing flies in in a fresh order.
        for (float& d : fadeTileDelay) d = MATH_RandomFloat(0.0f, 0.3f);
        return;
    }
    const float c = std::fmin(a, 1.0f);
    // The border's opacity before easing: 1 up to f = 0.469, then falling to 0 at f = 0.625, so
    // the borders have faded out before the picture is complete at 0.7.
    const float e = MATH_EaseInOut(Clamp01(1.0f - 4.0f * (1.6f * f - 0.75f)));
    const int32_t picture = TEX_Find("TEX_FADEPIC");
    const int32_t glint = TEX_Find("TEX_FADEFX");
    const int32_t border = TEX_Find("TEX_FADEBORDER");
    // The exact comparison works because fmin returns 1 itself. From then on one full-screen quad
    // replaces the separate picture tiles.
    if (c == 1.0f) {
        RS_SetBlend(BLEND_OPAQUE);
        QUAD_SetRect(0, 0, 1, 1);
        QUAD_DrawTexture(picture, true, true, false, false);
    }
    const float T = frameTimer.totalTime;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j) {
            const float d = fadeTileDelay[4 * i + j];
            // A tile starts once c passes its delay d, and a late one moves faster to catch up. At
            // c = 1 a delay of 0 gives 1.3 and a delay of 0.3 gives 0.7 * 1.6 = 1.12, so every
            // tile has arrived.
            const float o = (c - d) * (d + 1.3f);
            if (o <= 0) continue;
            const float r = MATH_EaseOut(std::fmin(o, 1.0f));
            const float x0 = 0.2f * i, x1 = 0.2f * (i + 1), y0 = 0.25f * j, y1 = 0.25f * (j + 1);
            const float s2 = 1.0f - 0.5f * (1.0f - r);
            // The tile flies in from small and turned about its own centre.
            auto place = [&]() {
                QUAD_SetRect(x0, y0, x1, y1);
                QUAD_Scale(r, (x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
                QUAD_Scale(s2, 0.5f, 0.5f);
                // The scaling about the screen centre also moved the tile's centre, so the
                // rotation needs the new one. With s2 = 0.5, the first column's centre goes from
                // 0.1 to 0.3.
                const float cx = 0.5f + ((x0 + x1) * 0.5f - 0.5f) * s2;
                const float cy = 0.5f + ((y0 + y1) * 0.5f - 0.5f) * s2;
                // Delays below 0.15 turn one way and those above it the other; the angle reaches 0
                // as r reaches 1.
                QUAD_RotateAbout((d - 0.15f) * 10.0f * (1.0f - r), cx, cy);
            };
            if (c != 1.0f) {
                place();
                QUAD_SetColour(0.5f, 0.5f, 0.5f, 1);
                // The texture coordinates equal the tile's resting place on the screen, so the
                // settled tiles join into one picture.
                QUAD_SetUV(x0, y0, x1, y1);
                RS_SetBlend(BLEND_OPAQUE);
                RS_SetTexture(picture, 0);
                QUAD_Draw();
            }
            place();
            // The speed is looked up by column only, so the four tiles of a column scroll together
            // and the glint runs on across their edges. It lies between 0.15 and 0.3 texture
            // heights per second.
            const float v = j - (fadeTileDelay[i] + 0.3f) * T * 0.5f;
            QUAD_SetColour(0.3f, 0.3f, 0.3f, 1);
            QUAD_SetUV((float)i, v, (float)i + 1, v + 1);
            RS_SetBlend(BLEND_ADD);
            RS_SetTexture(glint, 0);
            QUAD_Draw();

            place();
            QUAD_SetColour(0.5f, 0.5f, 0.5f, e);
            QUAD_SetUV(0, 0, 1, 1);
            RS_SetBlend(BLEND_ALPHA);
            RS_SetTexture(border, 0);
            QUAD_Draw();
        }
    }
}

// The first wavy edge lies behind the page and the other two over it. Without a current player the
// name is blanked and the difficulty buttons are not bound to a profile.
int32_t FE_TitlePage() {
    SKIN_DrawWavyEdge(0.16f, 0.75f, 4.5f, 0.4f, false);
    PAG_SelectSlot(0);
    PAG_Load("PAG_TITLE", 0, true, false, false);
    Player* p = playerState.current;
    if (PageText* item = PAG_FindText("player", 0)) {
        if (p)
            TXT_CopyWide(p->name, item->text);
        else
            item->text[0] = 0;
    }
    // The page's difficulty buttons edit the profile directly.
    if (p) PAG_BindToggle(1, &p->difficulty);
    const int32_t result = PAG_Draw(0);
    SKIN_DrawWavyEdge(0.16f, 0.675f, 1.5f, 0.5f, false);
    SKIN_DrawWavyEdge(0.16f, 0.7125f, 3.0f, 0.45f, true);
    return result;
}

// Returns 1 when the page itself reports 1, -1 when the last button is clicked and 0 otherwise;
// that button wins if both happen.
int32_t FE_InstructionPages() {
    ModeState& m = modeState;
    UI_Frame(0, 0.37f, 0.83f, 0.63f, 0.96f, 1);
    UI_Frame(0, -0.1f, 0.21f, 1.1f, 0.78f, 1);
    RS_SetBlend(BLEND_ALPHA);
    QUAD_SetRect(0.31f, 0.005f, 0.69f, 0.215f);
    QUAD_SetColour(0.5f, 0.6f, 0.7f, 1);
    QUAD_SetUV(0, 0, 1, 1);
    RS_SetTexture(TEX_Find("TEX_LOGO01"), 0);
    QUAD_Draw();

    // The page's animations run on real time while the game stands still.
    const float keepDt = frameTimer.gameDt, keepTime = frameTimer.gameTime;
    frameTimer.gameDt = frameTimer.dt;
    frameTimer.gameTime = frameTimer.totalTime;
    char name[32];
    snprintf(name, sizeof name, "PAG_INS%02d", (int)(m.instructionPage + 1));
    const int32_t result = PAG_Show(name, true);
    // Restored right after the page, so only its animations see real time and the game clock is
    // unchanged for everything later.
    frameTimer.gameDt = keepDt;
    frameTimer.gameTime = keepTime;

    int32_t action = result == 1 ? 1 : 0;
    UI_SetScale(0.4f);
    ButtonArgs back;
    back.text = "T_ING13";
    back.x = 0.42f;
    back.y = 0.866f;
    back.sizeHint = 0.15f;
    // Adding 5 modulo 6 steps back one page without going negative: 0 becomes 5. The counter below
    // already shows the new number, while the page itself changes on the next frame.
    if (UI_Button(back)) m.instructionPage = (m.instructionPage + 5) % 6;
    char counter[16];
    snprintf(counter, sizeof counter, "%d/%d", (int)(m.instructionPage + 1), 6);
    TXT_SetBox(0, 0.866f, 1, 1);
    TXT_Draw8(counter, 1, 0.5f, 0.7f, 'c');
    ButtonArgs forward = back;
    forward.text = "T_ING14";
    forward.x = 0.58f;
    if (UI_Button(forward)) m.instructionPage = (m.instructionPage + 1) % 6;
    UI_SetScale(0.45f);
    ButtonArgs title;
    title.text = "T_ING15";
    title.x = 0.5f;
    title.y = 0.921f;
    title.sizeHint = 0.3f;
    if (UI_Button(title)) action = -1;
    UI_SetScale(1);
    return action;
}

// An empty tipPage means no tip. tipTime rises from 0 to 1 for the fade-in and waits there; a
// press jumps it to 2, and from 2 to 3 it fades out at double speed, in half a second. It stays at
// 3 afterwards, so a new tip needs it set back or it vanishes at once.
void FE_DrawTipPage() {
    ModeState& m = modeState;
    if (!m.tipPage[0]) return;
    float fade;
    if (m.tipTime >= 2) {
        m.tipTime += 2 * frameTimer.dt;
        if (m.tipTime > 3) {
            m.tipPage[0] = 0;
            m.tipTime = 3;
            return;
        }
        fade = 3 - m.tipTime;
    } else {
        // The cap at 1 keeps the waiting tip from drifting into the fade-out range.
        m.tipTime = std::fmin(1.0f, m.tipTime + frameTimer.dt);
        fade = m.tipTime;
        if (m.tipTime > 0.9f && (inputState.leftDown || tipButtonHeld)) m.tipTime = 2;
    }
    PAG_SetFade(fade);
    PAG_SetDepthAll(0.0003f);
    PAG_Show(m.tipPage, true);
    frameTimer.speed = 0;
    // The tip swallows this frame's input: no firing and no pause behind it.
    inputState.leftClicked = inputState.rightClicked = 0;
    inputState.leftDown = inputState.rightDown = 0;
    inputState.lastKey = 0;
    inputState.pressed[VK_ESCAPE] = 0;
}

void FE_SampleTipInput() { tipButtonHeld = inputState.leftDown; }

void FE_EntryTyping(int32_t maxLength) {
    ModeState& m = modeState;
    auto add = [&](char ch) {
        // maxLength includes the terminating zero, so 4 allows three characters. The check is
        // repeated for each character because several keys can arrive in one frame.
        if (m.entryLength < maxLength - 1 && m.entryLength < (int32_t)sizeof m.entryText - 1) {
            m.entryText[m.entryLength++] = ch;
            m.entryText[m.entryLength] = 0;
        }
    };
    if (m.entryLength < maxLength - 1) {
        // Windows key codes for letters and digits equal their ASCII codes, so the key index is
        // also the character, in upper case.
        for (int k = 'A'; k <= 'Z'; ++k)
            if (inputState.pressed[k]) add((char)k);
        for (int k = '0'; k <= '9'; ++k)
            if (inputState.pressed[k]) add((char)k);
        if (inputState.pressed[VK_SPACE]) add(' ');
    }
    // Outside the length check above, so that a full entry can still be shortened.
    if (inputState.pressed[VK_BACK] && m.entryLength > 0) m.entryText[--m.entryLength] = 0;
    m.entryText[m.entryLength] = 0;
}

void FE_DrawTextEntry(float y, float size, const char* prefix, int32_t maxLength, bool noPanel) {
    ModeState& m = modeState;
    if (!noPanel) UI_Frame(0, 0, y - 0.06f, 1, y + 0.06f, 1);
    TXT_SetBox(-0.5f, y, 1.5f, 1);
    // Typing is handled before the string is built, so a key shows in the same frame. Drawing the
    // entry twice in a frame would also type twice.
    FE_EntryTyping(maxLength);
    // Bit 3 of 16 * time flips every half second: at 0.25 s the value is 4 and the caret shows, at
    // 0.75 s it is 12 and the caret is hidden.
    const bool caretHidden = (((int32_t)(16 * m.timeInMode)) & 8) != 0 || m.changePending;
    char shown[80];
    if (prefix)
        snprintf(shown, sizeof shown, caretHidden ? "%s-%s~H1?" : "%s-%s?", prefix, m.entryText);
    else
        snprintf(shown, sizeof shown, caretHidden ? "%s~H1?" : "%s?", m.entryText);
    // Centred across the screen, hanging from the panel's middle line: centred
    // both ways in the box it would sit far below the panel and its buttons.
    TXT_Draw8(shown, 1, 1.5f * size, 1.7f * size, 'c');
}

void FE_ResetTitleRecords() {
    for (auto& r : titleRecords) {
        r[0] = 1;
        r[1] = 1;
        r[2] = MATH_RandomFloat(2.0f, 5.0f);
        for (int k = 3; k < 7; ++k) r[k] = 0;
    }
}

/*
 * Draws the in-level display and keeps its animation state. HUD_Draw moves hudShow between 0 and
 * 1, eases it and derives from it the height of the bottom panels; the top panels mirror those
 * heights with 1 - T and 1 - R. The panel functions do more than draw: they ease the displayed
 * bars, slide the top panels and age the glow timers in gameState, so each must run once per
 * frame. The power-up and boss panels share one place at the top centre. Once hudShow drops below
 * 0, ResetHud clears the state and nothing is drawn.
 */
#include "game/hud.h"

#include <algorithm>
#include <cstdio>

#include "audio/sound.h"
#include "core/timer.h"
#include "editor/editor.h"
#include "game/baddies.h"
#include "game/hints.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "render/language.h"
#include "render/maths.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/text.h"
#include "render/textures.h"
#include "ui/modes.h"

HudState hudState;

namespace {

struct HudTextures {
    TexHandle white, glare, rings, bars, overlays;
};

// Prepares the shared quad but does not draw it. The caller sets the UVs, and a rotation if it
// needs one, then calls QUAD_Draw; a second draw reuses whatever is still set.
void Quad(TexHandle texture, BlendMode blend, float x0, float y0, float x1, float y1, float r, float g, float b) {
    RS_SetTexture(texture, 0);
    RS_SetBlend(blend);
    QUAD_ResetRHW();
    QUAD_SetZ(0.0004f);  // text drawing moves the quad's depth
    QUAD_SetRect(x0, y0, x1, y1);
    QUAD_SetColour(r, g, b, 1.0f);
}

// A dark plate that darkens the screen under a panel.
void Plate(const HudTextures& tx, float x0, float y0, float x1, float y1) {
    Quad(tx.white, BLEND_SUB, x0, y0, x1, y1, 0.15f, 0.15f, 0.15f);
    QUAD_SetUV(0, 0, 1, 1);
    QUAD_Draw();
}

// Three spinning rings on a panel's centre line; e is the HUD's eased presence.
void Rings(const HudTextures& tx, float cx, float cy, bool leftPanel, float e) {
    const float t = frameTimer.gameTime;
    for (int32_t i = 0; i < 3; i++) {
        const float w = (0.035f * float(i) + 0.05f) * e;
        // Sizes are fractions of the screen, so the factor 4/3 makes the rings round at a 4:3
        // aspect. At full presence the half widths are 0.05, 0.085 and 0.12.
        const float h = 4.0f / 3.0f * w;
        const float spin = (1.3f - 0.3f * float(i)) * t;
        float angle = leftPanel ? float(i) + spin : float(i) - spin;
        // The middle ring turns against the other two.
        if (i == 1) angle = -angle;
        const float c = 0.2f - 0.06f * float(i);
        Quad(tx.rings, BLEND_ADD, cx - w, cy - h, cx + w, cy + h, c, 2 * c, 3 * c);
        QUAD_SetUV(0, 0, 1, 1);
        QUAD_Rotate(angle);
        QUAD_Draw();
    }
}

// The shimmer over a panel: a new random part of the overlay texture each frame.
void Overlay(const HudTextures& tx, float x0, float y0, float x1, float y1, float k, float r, float g, float b) {
    // u + k can reach 2.5 on the power-up panel, which is why HUD_Draw turns clamping off.
    const float u = MATH_RandomFloat(0, 1);
    const float v = MATH_RandomFloat(0, 1);
    Quad(tx.overlays, BLEND_ADD, x0, y0, x1, y1, r, g, b);
    QUAD_SetUV(u, v, u + k, v + 0.3f);
    QUAD_Draw();
}

// The large glow over the bottom left corner, from one quarter of the glare atlas.
void Glow(const HudTextures& tx, float r, float g, float b, float v0) {
    // Centred at x 0.12 on the bottom edge, the same column as the energy panel and its rings.
    Quad(tx.glare, BLEND_ADD, -0.14f, 0.7f, 0.38f, 1.3f, r, g, b);
    QUAD_SetUV(0, v0, 0.5f, v0 + 0.5f);
    QUAD_Draw();
}

void Label(const char* text, float x0, float y0, float x1, float y1, float r, float g, float b, float alpha,
           float sizeX, float sizeY) {
    TXT_SetBox(x0, y0, x1, y1);
    TXT_SetColour(r, g, b);
    TXT_Draw8(text, alpha, sizeX, sizeY, JUSTIFY_CENTRE);
}

bool InPlay() {
    return modeState.current == GM_LEVEL && !editorState.active && !modeState.changePending &&
           modeState.tipPage[0] == 0;
}

// Runs while the HUD is out of sight. Zeroed bars fill up again on the next entry, both top panels
// start fully out, and hintShown at 0 lets HUD_Draw ask for the first hint again.
void ResetHud() {
    HudState& h = hudState;
    hintState.hintRequest = 0;
    hintState.hintShown = 0;
    hintState.hintTimer = 0;
    h.powerUpPanelOut = 1;
    h.bossPanelOut = 1;
    h.shownPowerUp = 0;
    h.hudShow = 0;
    h.energyBar = 0;
    h.bossBar = 0;
    gameState.energyGainGlow = 0;
    gameState.damageGlow = 0;
}

void EnergyPanel(const HudTextures& tx, float T, float R, float e) {
    GameState& g = gameState;
    HudState& h = hudState;
    const float dt = frameTimer.gameDt;

    Plate(tx, 0.02f, T, 0.22f, T + 0.07f);
    // A glow above 1 holds full brightness until it has dropped to 1, then fades over one second
    // of game time. Damage fades in 0.4 seconds. The gain glow is drawn twice to double the added
    // light.
    if (g.energyGainGlow > 0) {
        const float k = std::min(1.0f, g.energyGainGlow);
        Glow(tx, 0.3f * k, 0.3f * k, k, 0);
        Glow(tx, 0.3f * k, 0.3f * k, k, 0);
        g.energyGainGlow -= dt;
    }
    if (g.damageGlow > 0) {
        const float k = std::min(1.0f, g.damageGlow);
        Glow(tx, k, 0.3f * k, 0.3f * k, 0);
        g.damageGlow -= dt / 0.4f;
    }
    Rings(tx, 0.12f, R, true, e);

    // The held ball's cost never shows as more than the energy there is.
    g.pendingShotCost = std::min(g.pendingShotCost, g.energy);
    MATH_Approach(&h.energyBar, g.energy, 0.5f * dt, 0);
    const float E = h.energyBar;
    // While the bar is still filling it can lag behind the pending cost.
    const float left = std::max(0.0f, E - g.pendingShotCost);
    const float y0 = T + 0.01f, y1 = T + 0.06f;
    // The bar is built in three layers: a flickering bright part up to what would remain after the
    // shot, a dim part up to the whole bar, and a darkened empty rest. With E 0.8 and a pending
    // cost of 0.3 the bright part ends at x 0.12, the dim one at 0.174 and the dark one at 0.21,
    // so the cost shows as the dim stretch between.
    if (E > 0.01f) {
        const float f = MATH_RandomFloat(1, 0.6f);
        Quad(tx.bars, BLEND_ADD, 0.03f, y0, left * 0.18f + 0.03f, y1, f * 0.2f, f * 0.3f, f * 0.5f);
        QUAD_SetUV(0, 0, left, 1);
        QUAD_Draw();
    }
    Quad(tx.bars, BLEND_ADD, 0.03f, y0, E * 0.18f + 0.03f, y1, 0.1f, 0.2f, 0.5f);
    QUAD_SetUV(0, 0, E, 1);
    QUAD_Draw();
    Quad(tx.bars, BLEND_SUB, E * 0.18f + 0.03f, y0, 0.21f, y1, 0.2f, 0.17f, 0.1f);
    QUAD_SetUV(E, 0, 1, 1);
    QUAD_Draw();

    // The percentage, or on low energy a warning that alternates with it every
    // half second of game time.
    if (g.energy > 0.25f || (int32_t(2 * frameTimer.gameTime) & 1) != 0) {
        char text[16];
        // Shows the eased bar less the pending cost, cut to a whole number, so it can differ from
        // the real energy for a moment.
        std::snprintf(text, sizeof text, "%d%%", int32_t(left * 100));
        Label(text, 0.02f, T + 0.035f, 0.22f, 1, 0.5f, 0.5f, 0.7f, 0.8f, 0.45f, 0.85f);
        // Rearms the alarm, so it sounds once per warning blink and not in every frame of it.
        h.alarmPlayed = 0;
    } else {
        Glow(tx, 1, 0.2f, 0.2f, 0);
        Glow(tx, 1, 0.2f, 0.2f, 0.5f);
        if (g.energy <= 0)
            Label("T_ING27", 0.02f, T + 0.035f, 0.22f, 1, 1, 0, 0, 0.9f, 0.55f, 0.85f);
        else
            Label("T_ING28", 0.02f, T + 0.035f, 0.22f, 1, 1, 0, 0, 0.9f, 0.43f, 0.85f);
        if (!h.alarmPlayed) {
            h.alarmPlayed = 1;
            SND_Play(SND_GetSampleID("SND_ALARM"), false, 55000.0f, 0.5f, 0.0f);
        }
    }
    Overlay(tx, 0.024f, T + 0.006f, 0.214f, T + 0.065f, 1, 0.1f, 0.2f, 0.4f);
    Label("T_ING29", 0.02f, T - 0.02f, 0.22f, 1, 0.5f, 0.5f, 0.7f, 0.7f, 0.3f, 0.5f);
}

void ScorePanel(const HudTextures& tx, float T, float R, float e) {
    Plate(tx, 0.78f, T, 0.98f, T + 0.07f);
    Rings(tx, 0.88f, R, false, e);
    char text[24];
    std::snprintf(text, sizeof text, "%09d", gameState.score);
    Label(text, 0.78f, T + 0.035f, 0.98f, 1, 0.5f, 0.5f, 0.7f, 0.8f, 0.45f, 0.85f);
    Overlay(tx, 0.784f, T + 0.005f, 0.976f, T + 0.065f, 1, 0.2f, 0.3f, 0.5f);
}

void PowerUpPanel(const HudTextures& tx, float T, float R, float e) {
    HudState& h = hudState;
    const float dt = frameTimer.gameDt;
    // The panel slides out, changes its content and slides back in.
    if (!baddieState.bossActive && h.shownPowerUp == gameState.activePowerUp) {
        // Copied only while the types match, so a panel on its way out keeps its last time instead
        // of showing the next power-up's.
        h.shownPowerUpTime = gameState.powerUpTime;
        if (h.shownPowerUp != 0) h.powerUpPanelOut = std::max(0.0f, h.powerUpPanelOut - dt / 0.3f);
    } else {
        // Also taken during a boss fight, which keeps this panel out of the boss panel's place.
        // The content is swapped only past 1, when the panel is fully out, so the name never
        // changes in view.
        h.powerUpPanelOut += dt / 0.3f;
        if (h.powerUpPanelOut > 1) {
            h.powerUpPanelOut = 1;
            h.shownPowerUp = gameState.activePowerUp;
        }
    }
    if (h.shownPowerUp <= POWERUP_NONE || h.shownPowerUp >= POWERUP_TYPES) return;
    const PowerUpRow& row = powerUpTable[h.shownPowerUp];

    const float slide = 0.2f * MATH_EaseInOut(h.powerUpPanelOut);
    // At full presence T is 0.91, so the panel's top edge rests at 0.02. Fully out it is at -0.18
    // and the lower edge at -0.11, above the screen.
    const float U = (1 - T) - 0.07f - slide;
    const float d = languageTable.language == LANGUAGE_RU ? 0.07f : 0.0f;
    Plate(tx, 0.3f - d, U, 0.7f + d, U + 0.07f);
    Rings(tx, 0.5f, (1 - R) + 0.02f - slide, false, e);
    Label(row.textId, 0, U + 0.035f, 1, 1, 0.5f, 0.5f, 0.7f, 1, 0.5f, 0.9f);
    if (row.timed) {
        // Each new second pops up large, shrinks and fades in its last sixth.
        const int32_t n = int32_t(h.shownPowerUpTime);
        // With 4.1 seconds left the digit is 4 and f is 0.1, giving alpha 0.6. With 4.9 left f is
        // 0.9, halfway through the shrink that ends at 0.8.
        const float f = h.shownPowerUpTime - float(n);
        const float alpha = std::min(1.0f, 6 * f);
        const float s = MATH_EaseIn(std::max(0.0f, f - 0.8f) / 0.2f) - 0.1f;
        char text[16];
        std::snprintf(text, sizeof text, "%d", n);
        const float sx = 0.7f * (1 + 0.4f * s), sy = 1.1f * (1 + 0.4f * s);
        Label(text, 0.14f - d, U + 0.035f, 0.54f - d, 1, 0.5f, 0.5f, 0.7f, alpha, sx, sy);
        Label(text, 0.46f + d, U + 0.035f, 0.86f + d, 1, 0.5f, 0.5f, 0.7f, alpha, sx, sy);
    }
    Overlay(tx, 0.304f - d, U + 0.005f, 0.696f + d, U + 0.065f, 1.5f, 0.2f, 0.3f, 0.5f);
}

void BossPanel(const HudTextures& tx, float T, float R, float e) {
    HudState& h = hudState;
    const float dt = frameTimer.gameDt;
    if (baddieState.bossActive)
        h.bossPanelOut = std::max(0.0f, h.bossPanelOut - dt / 0.3f);
    else
        h.bossPanelOut = std::min(1.0f, h.bossPanelOut + dt / 0.3f);
    // Returning here also leaves bossBar at its last value while the panel is away.
    if (h.bossPanelOut >= 0.99f) return;

    const float slide = 0.2f * MATH_EaseInOut(h.bossPanelOut);
    const float V = (1 - T) - 0.07f - slide;
    Plate(tx, 0.3f, V, 0.7f, V + 0.07f);
    Rings(tx, 0.5f, (1 - R) + 0.02f - slide, false, e);

    MATH_Approach(&h.bossBar, baddieState.bossHealth, 0.5f * dt, 0);
    const float H = h.bossBar;
    const float y0 = V + 0.01f, y1 = V + 0.06f;
    const float f = MATH_RandomFloat(1, 0.6f);
    Quad(tx.bars, BLEND_ADD, 0.31f, y0, 0.31f + 0.38f * H, y1, f * 0.2f, f * 0.3f, f * 0.5f);
    // The texture repeats three times over the full bar. With H 0.5 the lit part ends at x 0.5 and
    // u 1.5, and the dark part goes on from there.
    QUAD_SetUV(0, 0, 3 * H, 1);
    QUAD_Draw();
    // The same quad again in another colour, adding a steady blue under the flicker.
    QUAD_SetColour(0, 0.1f, 0.3f, 1);
    QUAD_Draw();
    Quad(tx.bars, BLEND_SUB, 0.31f + 0.38f * H, y0, 0.69f, y1, 0.1f, 0.05f, 0.01f);
    QUAD_SetUV(3 * H, 0, 3, 1);
    QUAD_Draw();

    Label("T_ING30", 0.3f, V + 0.035f, 0.7f, 1, 0.5f, 0.5f, 0.7f, 0.8f, 0.45f, 0.85f);
    Overlay(tx, 0.304f, V + 0.007f, 0.694f, V + 0.065f, 1, 0.1f, 0.2f, 0.4f);
}

}  // namespace

void HUD_Draw() {
    HudState& h = hudState;
    // Presence, in real time, so that the HUD also goes while the game is paused.
    if (InPlay()) {
        // Where hints are drawn, HINT_Draw sets hintShown later in this frame, so the request is
        // made once per entry.
        if (h.hudShow < 0.1f && hintState.hintShown == 0) HINT_Request(1);
        h.hudShow = std::min(1.0f, h.hudShow + frameTimer.dt / 0.8f);
    } else {
        h.hudShow -= frameTimer.dt / 0.6f;
        if (h.hudShow < 0) {
            ResetHud();
            return;
        }
    }

    // Placed after the early return, so hint timing stops while the HUD is hidden.
    HINT_Draw();

    const float e = MATH_EaseOut(h.hudShow);
    // Runs from 1.2, below the screen, up to 0.91.
    const float T = 1.2f - 0.29f * e;           // top edge of the bottom panels
    const float R = 1.02f + 0.02f * (1 - e);    // centre line of their rings

    const HudTextures tx{TEX_Find("TEX_FX_WHITE"), TEX_Find("TEX_FX_GLARE"), TEX_Find("TEX_PANELS01"),
                         TEX_Find("TEX_PANELS02"), TEX_Find("TEX_PANELS03")};
    // The bars and overlays run their texture past 1, so they need wrapping.
    const int32_t oldClamp = RS_GetClamp();
    RS_SetClamp(0);

    Label("T_ING26", 0.78f, T - 0.02f, 0.98f, 1, 0.5f, 0.5f, 0.7f, 0.7f, 0.3f, 0.5f);
    EnergyPanel(tx, T, R, e);
    ScorePanel(tx, T, R, e);
    PowerUpPanel(tx, T, R, e);
    BossPanel(tx, T, R, e);

    RS_SetClamp(oldClamp);
}

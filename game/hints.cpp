/*
 * Watches idle time, energy, crashes and lost balls, and puts up one line of advice at a time.
 * HINT_Triggers ages those counters and calls HINT_Request, which stores the number and readies
 * hintTimer; HINT_Draw then moves the timer and draws the line. Since only HINT_Draw moves the
 * timer up or down with time, a request stands still on stages that draw no hints.
 */
#include "game/hints.h"

#include <algorithm>

#include "core/timer.h"
#include "game/hud.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "render/language.h"
#include "render/text.h"

HintState hintState;

namespace {

struct HintRow {
    const char* text;
    float width;  // text width factor
};

// Hints 1..9.
const HintRow hintRows[10] = {
    {nullptr, 0},      {"T_ING17", 0.4f}, {"T_ING18", 0.4f},   {"T_ING19", 0.37f}, {"T_ING20", 0.4f},
    {"T_ING21", 0.4f}, {"T_ING22", 0.4f}, {"T_ING23", 0.345f}, {"T_ING24", 0.34f}, {"T_ING25", 0.35f},
};

// Hints are drawn only on the first stages of easy and medium games.
bool HintsDrawnHere() {
    return (gameState.difficulty == 0 && gameState.stage <= 10) ||
           (gameState.difficulty == 1 && gameState.stage <= 5);
}

}  // namespace

void HINT_Request(int32_t hint) {
    // In Russian hint 8 stays until it has gone.
    if (languageTable.language == LANGUAGE_RU && hintState.hintShown == 8) return;
    hintState.hintRequest = hint;
    // Lifts a negative timer to 0, so the line fades in at once instead of climbing back from as
    // low as -25, and cuts a timer near 6 to 1, so a replacing hint still gets most of its time.
    hintState.hintTimer = std::clamp(hintState.hintTimer, 0.0f, 1.0f);
}

bool HINT_IsShowing() { return hintState.hintTimer > 0.01f; }

void HINT_Triggers() {
    GameState& g = gameState;
    const float dt = frameTimer.gameDt;

    // A long spell without pulling the ball back.
    g.idleTime += dt;
    if (g.idleTime > 15 && !HINT_IsShowing()) {
        HINT_Request(g.idleAlternate ? 9 : 7);
        // Starting from -5, the next idle hint needs 20 seconds instead of 15.
        g.idleTime = -5;
        g.idleAlternate = !g.idleAlternate;
    }

    g.lowEnergyTime -= dt;
    // lowEnergyTime goes on falling while energy is high, so a dip after a long good spell asks at
    // once. Repeats wait 12 seconds and step through hints 6, 7 and 8.
    if (g.lowEnergyTime < 0 && g.energy < 0.25f && !HINT_IsShowing()) {
        g.lowEnergyTime = 12;
        HINT_Request(6 + g.lowEnergyCycle);
        g.lowEnergyCycle = (g.lowEnergyCycle + 1) % 3;
    }

    // Crashes and lost balls do not count while the energy is frozen.
    g.crashCount = std::max(0.0f, g.crashCount - dt / 1.4f);
    if (g.activePowerUp == POWERUP_ENERGYFREEZE) {
        g.crashCount = 0;
    } else if (g.crashCount > 1) {
        // Cleared even when another hint is up, so this one is not asked for late. A count of 1
        // drains away in 1.4 seconds.
        g.crashCount = 0;
        if (!HINT_IsShowing()) HINT_Request(5);
    }

    g.lostBallCount = std::max(0.0f, g.lostBallCount - dt / 3.0f);
    if (g.activePowerUp == POWERUP_ENERGYFREEZE) {
        g.lostBallCount = 0;
    } else if (g.lostBallCount > 2) {
        g.lostBallCount = 0;
        if (!HINT_IsShowing()) {
            HINT_Request(2 + g.lostBallCycle);
            g.lostBallCycle = (g.lostBallCycle + 1) % 3;
        }
    }
}

void HINT_Draw() {
    if (!HintsDrawnHere()) return;
    HintState& h = hintState;
    const float dt = frameTimer.gameDt;
    if (h.hintRequest != 0) {
        h.hintShown = h.hintRequest;
        h.hintTimer += 2 * dt;
        if (h.hintTimer > 6) h.hintRequest = 0;  // starts to fade
    } else {
        // Going on below 0 measures the silence: from 6 to -25 takes 15.5 seconds.
        h.hintTimer -= 2 * dt;
        // The first hint comes back after a long spell without hints.
        if (h.hintTimer < -25) HINT_Request(1);
    }

    if (h.hintTimer > 0 && (h.hintRequest != 0 || h.hintShown != 0)) {
        if (h.hintShown < 1 || h.hintShown > 9) return;
        const HintRow& row = hintRows[h.hintShown];
        const float a = std::min(1.0f, h.hintTimer) * hudState.hudShow;
        const float f = languageTable.language == LANGUAGE_RU ? 0.8f : 1.0f;
        TXT_SetDepth(0.0001f);
        TXT_SetBox(0.24f, 0.915f, 0.76f, 0.975f);
        TXT_DrawBoxFrame(0.7f * a, 0);
        TXT_SetBox(0.03f, 0.945f, 0.97f, 1.0f);
        TXT_SetColour(0.5f, 0.5f, 0.5f);
        TXT_Draw8(row.text, 0.7f * a, f * row.width, f * 0.6f, JUSTIFY_CENTRE);
        TXT_SetDepth(0.0003f);
    }
}

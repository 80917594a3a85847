#include "ui/modes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/app.h"
#include "app/errors.h"
#include "app/input.h"
#include "app/log.h"
#include "app/timer.h"
#include "game/leveldraw.h"
#include "game/levelmap.h"
#include "game/rules.h"
#include "render/materials.h"
#include "render/maths.h"
#include "ui/backdrop.h"
#include "ui/intro.h"
#include "ui/players.h"
#include "ui/worldmap.h"

ModeState modeState;
bool introVoiceAvailable = false;

namespace {

constexpr float kFadeSeconds = 1.5f;

// The entry action of a mode that has just become current.
void EnterMode(GameMode mode) {
    ModeState& m = modeState;
    switch (mode) {
        case GM_TITLE:
            m.introThenMap = 0;
            // Waiting on the game rules and music: GAME_EndLevel(), MUS_Play("MUS_TITLE", 1), score := 0.
            FE_ResetTitleRecords();
            break;
        case GM_QUIT:
            appWindow.quit = 1;
            break;
        case GM_SAVELEVEL:
        case GM_LOADLEVEL: {
            // The level name may be longer than the entry: cut it at the entry's size.
            size_t n = strnlen(levelState.levelName, sizeof levelState.levelName);
            if (n > sizeof m.entryText - 1) n = sizeof m.entryText - 1;
            memcpy(m.entryText, levelState.levelName, n);
            m.entryText[n] = 0;
            m.entryLength = (int32_t)n;
            break;
        }
        case GM_MAP:
            m.totalScore = 0;  // waiting on the player profiles: sum of the player's 50 stage scores
            m.storyChars = 0;
            // Waiting on the music: MUS_Play("MUS_MAP", 1).
            break;
        case GM_STAGECOMPLETE:
            // Waiting on the music: MUS_Play("MUS_MAP", 1).
            break;
        case GM_GAMECOMPLETE:
            // Waiting on the music and fades: MUS_Play("MUS_TITLE", 1).
            FE_ComputeStageBonus();
            // Waiting on the fades: FADE_Start(0, 1, 1).
            break;
        case GM_INTRO:
            FE_ResetIntro();
            break;
        default:
            break;
    }
}

// Plays the interface sample of the backdrop's fade.
void PlayFadeSound() {
    // Waiting on the sound module: SND_Play("SND_UI_FADE", ...) once, category 1.
}

void FadeStep() {
    ModeState& m = modeState;
    const float dt = frameTimer.dt;
    if (m.current == GM_INTRO && !m.changePending) {
        m.backdrop = 0;
        return;
    }
    if (m.changePending && (m.current == GM_LEVEL || m.current == GM_INTRO)) {
        const float before = m.backdrop;
        m.backdrop += dt / kFadeSeconds;
        if (before <= 0.05f && m.backdrop > 0.05f) PlayFadeSound();
        if (m.backdrop > 1) {
            m.backdrop = 1;
            const GameMode to = m.pendingMode;
            MODE_Set(to);
            m.pendingMode = 0;
            m.changePending = 0;
            m.shown = m.current;
        }
    } else if (m.changePending) {
        const float before = m.backdrop;
        m.backdrop -= dt / kFadeSeconds;
        if (before >= 0.95f && m.backdrop < 0.95f) PlayFadeSound();
        if (m.backdrop < 0) {
            m.backdrop = 0;
            const GameMode to = m.pendingMode;
            MODE_Set(to);
            m.pendingMode = 0;
            m.changePending = 0;
            m.shown = m.current;
        }
    } else if (m.current == GM_LEVEL) {
        m.backdrop = std::max(0.0f, m.backdrop - dt);
    } else {
        m.backdrop = std::min(1.0f, m.backdrop + dt);
    }
    FE_UpdateFadeLevel();
    // Waiting on the pages: PAG_SetFade(m.brightness).
    if (m.changePending) {
        if (m.pendingMode == GM_LEVEL) {
            if (m.brightness <= 0) m.shown = GM_LEVEL;
        } else if (m.brightness > 0) {
            m.shown = m.pendingMode;
        }
    }
}

}  // namespace

void MODE_Set(GameMode mode) {
    ModeState& m = modeState;
    LOG_Write("GameMode = %d\n", mode);
    if (mode == m.current) return;
    if (m.current == GM_LEVEL) PLR_Write(nullptr);
    m.timeInMode = 0;
    m.current = mode;
    // A change made at once also ends any request still waiting, so that a
    // stale request cannot keep the mouse switched off afterwards.
    m.changePending = 0;
    m.pendingMode = 0;
    // Waiting on the fades: if (FADE_IsBlack()) FADE_Start(0, 1, 1).
    EnterMode(mode);
}

void MODE_Request(GameMode mode) {
    ModeState& m = modeState;
    if (m.changePending) return;
    m.pendingMode = mode;
    m.changePending = 1;
}

void MODE_UpdateTimer() {
    ModeState& m = modeState;
    m.timeInMode += frameTimer.dt;
    if (m.pendingMode != 0) {
        frameTimer.speed = 1.0f;
        inputState.leftDown = inputState.leftClicked = 0;
        inputState.rightDown = inputState.rightClicked = 0;
    }
}

void FE_UpdateFadeLevel() {
    ModeState& m = modeState;
    const float c = 0.5f + 0.5f * cosf(MATH_PI * (1.0f - m.backdrop));
    float b = (c - 0.7f) / 0.3f;
    m.brightness = b < 0 ? 0 : (b > 1 ? 1 : b);
    frameTimer.speed = std::max(0.0f, 1.0f - 2.0f * m.backdrop) + 0.0001f;
}

void MODE_InLevelFrame() {
    modeState.storyChars = 0;
    // Waiting on the editor and score pop-ups: EDT_Page(), SCORE_DrawPopups().
    FE_DrawTipPage();
}

void MODE_StartGame() {}
void MODE_StartStage() {}
void MODE_TallyStep() {}
void MODE_BankStage() {}

void MODE_Frame() {
    ModeState& m = modeState;
    // Waiting on the game rules: GAME_Tick().
    // Waiting on the widget kit: UI_BeginFrame().
    m.shown = m.current;
    if (m.current != GM_GAMECOMPLETE) FadeStep();
    // Waiting on the widget kit and pages: UI_SetAlpha(m.brightness), PAG_SetFade(m.brightness).
    if (m.shown == GM_LEVEL) LEV_Draw();
    if (m.shown == GM_INTRO) FE_LaunchScene();
    MTL_DrawAll();
    if (m.shown == GM_INTRO) FE_IntroStory();
    FE_DrawFadeTiles();
    if (m.shown == GM_LEVEL) {
        m.introThenMap = 0;
        MODE_InLevelFrame();
    }
    // Waiting on the effects: FX_DrawFlashes(), FADE_DrawOverlays().
    APP_CheckLogHotkey();
    // Waiting on the HUD: HUD_Draw().
}

void FE_ChooseCursor() {
    const ModeState& m = modeState;
    const InputState& s = inputState;
    if (s.outside)
        INP_SetCursor(cursorState.arrow);
    else if ((m.shown == GM_LEVEL || m.shown == GM_INTRO) && !m.tipPage[0] && !appWindow.quit)
        INP_HideCursor();  // waiting on the editor: the editor flag also keeps the cursor
    else if (s.leftDown || s.middleDown || s.rightDown)
        INP_SetCursor(cursorState.pressed);
    else
        INP_SetCursor(cursorState.normal);
}

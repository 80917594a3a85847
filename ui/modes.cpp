/*
 * Drives the game's modes: which one is current, how one fades into the next and what a frame
 * draws. MODE_Set changes at once, while MODE_Request only notes the wish and MODE_FadeStep
 * carries it out when the backdrop has finished moving. During such a fade modeState.shown, which
 * decides what is drawn, can differ from modeState.current. A game runs from MODE_StartGame
 * through the map and MODE_StartStage into a level, then through MODE_TallyStep and MODE_BankStage
 * back to the map.
 */
#include "ui/modes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/appwindow.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/input.h"
#include "core/log.h"
#include "core/timer.h"
#include "core/winmsg.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "editor/editor.h"
#include "game/hud.h"
#include "game/leveldraw.h"
#include "game/levelfile.h"
#include "game/powerups.h"
#include "game/scores.h"
#include "game/stages.h"
#include "game/levelmap.h"
#include "game/rules.h"
#include "render/device.h"
#include "render/fades.h"
#include "render/flashes.h"
#include "render/materials.h"
#include "render/maths.h"
#include "ui/backdrop.h"
#include "ui/intro.h"
#include "ui/highscores.h"
#include "ui/pages.h"
#include "ui/players.h"
#include "ui/settings.h"
#include "ui/widgets.h"
#include "ui/worldmap.h"

ModeState modeState;
bool introVoiceAvailable = false;

namespace {

// Time for a requested change to move the backdrop across its whole range; without a request it
// settles in one second.
constexpr float kFadeSeconds = 1.5f;

// The entry action of a mode that has just become current.
void EnterMode(GameMode mode) {
    ModeState& m = modeState;
    switch (mode) {
        case GM_TITLE:
            m.introThenMap = 0;
            GAME_EndLevel();
            MUS_Play("MUS_TITLE", true);
            FE_ResetTitleRecords();
            gameState.score = 0;
            break;
        case GM_QUIT:
            appWindow.quit = 1;
            break;
        case GM_SAVELEVEL:
        case GM_LOADLEVEL: {
            // The level name may be longer than the entry: cut it at the entry's size.
            size_t n = strnlen(levelState.levelName, sizeof levelState.levelName);
            // strnlen above stops at the array's size, so a name that fills its array without an
            // end mark is not read past it.
            if (n > sizeof m.entryText - 1) n = sizeof m.entryText - 1;
            memcpy(m.entryText, levelState.levelName, n);
            m.entryText[n] = 0;
            m.entryLength = (int32_t)n;
            break;
        }
        case GM_MAP:
            m.totalScore = PlayerScoreSum();
            m.storyChars = 0;
            MUS_Play("MUS_MAP", true);
            break;
        case GM_STAGECOMPLETE:
            MUS_Play("MUS_MAP", true);
            break;
        case GM_GAMECOMPLETE:
            MUS_Play("MUS_TITLE", true);
            FE_ComputeStageBonus();
            FADE_Start(0, 1, 1);
            break;
        case GM_INTRO:
            FE_ResetIntro();
            break;
        default:
            break;
    }
}

// Plays the interface sample of the backdrop's fade.
void PlayFadeSound() { FE_PlayInterface("SND_UI_FADE", -1, 1); }

}  // namespace

void FE_PlayInterface(const char* sample, float frequency, float volume) {
    const SoundHandle h = SND_Play(SND_GetSampleID(sample), false, frequency, volume, 0);
    SND_SetCategory(1, h);
}

int32_t PlayerContinuePoint() { return playerState.current ? playerState.current->continuePoint : 0; }

int32_t PlayerScoreSum() {
    int32_t sum = 0;
    if (playerState.current)
        for (int i = 0; i < STAGE_COUNT; ++i) sum += playerState.current->scores[i];
    return sum;
}

// The backdrop runs from 0, open view, to 1, fully covering. Leaving a level or the intro raises
// it and changes the mode at 1; leaving a page lowers it and changes at 0. With no request it
// settles at 0 for the level and at 1 for pages. Must run after shown is set to current and before
// anything is drawn.
void MODE_FadeStep() {
    ModeState& m = modeState;
    const float dt = frameTimer.dt;
    // Returns before FE_UpdateFadeLevel, so brightness and game speed keep their last values while
    // the intro plays.
    if (m.current == GM_INTRO && !m.changePending) {
        m.backdrop = 0;
        return;
    }
    if (m.changePending && (m.current == GM_LEVEL || m.current == GM_INTRO)) {
        const float before = m.backdrop;
        m.backdrop += dt / kFadeSeconds;
        // Comparing the value before and after the step makes the sound play once, at the
        // crossing.
        if (before <= 0.05f && m.backdrop > 0.05f) PlayFadeSound();
        if (m.backdrop > 1) {
            m.backdrop = 1;
            const GameMode to = m.pendingMode;
            MODE_Set(to);
            // MODE_Set clears the request too, but not when the mode is already current, since it
            // returns early then. Without these lines such a request would stay pending.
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
    PAG_SetFade(m.brightness);
    // A level comes into view once the page has dimmed to 0. Another mode is shown as soon as
    // there is brightness to show it with, so its page can run before MODE_Set has entered it.
    if (m.changePending) {
        if (m.pendingMode == GM_LEVEL) {
            if (m.brightness <= 0) m.shown = GM_LEVEL;
        } else if (m.brightness > 0) {
            m.shown = m.pendingMode;
        }
    }
}

void MODE_Set(GameMode mode) {
    ModeState& m = modeState;
    LOG_Write("GameMode = %d\n", mode);
    // Setting the current mode again does nothing: the entry action isn't repeated, the mode's
    // time runs on and a waiting request stays.
    if (mode == m.current) return;
    // The two exit steps need the old mode, so they come before current is overwritten.
    if (m.current == GM_LEVEL) PLR_Write(nullptr);
    if (m.current == GM_INTRO) FE_EndLaunchScene();
    m.timeInMode = 0;
    m.current = mode;
    // A change made at once also ends any request still waiting, so that a
    // stale request cannot keep the mouse switched off afterwards.
    m.changePending = 0;
    m.pendingMode = 0;
    if (FADE_IsBlack()) FADE_Start(0, 1, 1);
    EnterMode(mode);
}

void MODE_Request(GameMode mode) {
    ModeState& m = modeState;
    // The first request wins; later ones are ignored until it is carried out or MODE_Set replaces
    // it.
    if (m.changePending) return;
    m.pendingMode = mode;
    m.changePending = 1;
}

void MODE_UpdateTimer() {
    ModeState& m = modeState;
    m.timeInMode += frameTimer.dt;
    // A page that is fading must not take another click, so the mouse buttons are cleared.
    // FE_SampleTipInput comes after this so that it sees them cleared too.
    if (m.pendingMode != 0) {
        frameTimer.speed = 1.0f;
        inputState.leftDown = inputState.leftClicked = 0;
        inputState.rightDown = inputState.rightClicked = 0;
    }
    FE_SampleTipInput();
}

void FE_UpdateFadeLevel() {
    ModeState& m = modeState;
    // c follows a cosine from 0 to 1 and only its top 0.3 gives brightness: a backdrop of 0.5
    // gives c = 0.5 and brightness 0, and pages begin to show at about 0.63.
    const float c = 0.5f + 0.5f * cosf(MATH_PI * (1.0f - m.backdrop));
    float b = (c - 0.7f) / 0.3f;
    m.brightness = b < 0 ? 0 : (b > 1 ? 1 : b);
    // The game slows to half speed at a backdrop of 0.25 and nearly stops from 0.5 on, before a
    // page becomes visible. The small addend keeps the speed above zero.
    frameTimer.speed = std::max(0.0f, 1.0f - 2.0f * m.backdrop) + 0.0001f;
}

void MODE_InLevelFrame() {
    modeState.storyChars = 0;
    EDT_Page();
    SCORE_DrawPopups();
    FE_DrawTipPage();
}

namespace {

void PlayInterfaceSample(const char* sample, float frequency) { FE_PlayInterface(sample, frequency, 1); }

// Leaves full screen and opens the maker's web site.
void OpenMakerSite() {
    SetToWindowed();
    APP_OpenURL("%s", pageSites.maker);
}

// The tip page of the first eight stages, by stage index.
const char* const kTipPages[8] = {"PAG_TIP_FIRING",  "PAG_TIP_ABSORBING", "PAG_TIP_BADDIES",
                                  "PAG_TIP_CORNERS", "PAG_TIP_MULTIHIT",  "PAG_TIP_POWERUP",
                                  "PAG_TIP_INDESTRUCTABLE", "PAG_TIP_RECYCLE"};

// One frame of the title screen (shown mode 1).
void TitleFrame() {
    ModeState& m = modeState;
    if (inputState.leftClicked) m.timeInMode = 0;
    int32_t result = 0;
    // One of three things runs per frame: the settings, the player pages or the title page. Only
    // the last gives a result, so the switch does nothing under the other two.
    if (SET_IsOpen()) {
        FE_ResetTitleRecords();
        if (SET_Update()) m.timeInMode = 0;
    } else if (m.showPlayerPages) {
        if (PLR_RunPages()) m.showPlayerPages = 0;
    } else {
        result = FE_TitlePage();
    }
    switch (result) {
        case 2:
            // Taken from the player before the start, because MODE_StartStage reads the difficulty
            // to choose a tip.
            if (playerState.current) gameState.difficulty = playerState.current->difficulty;
            MODE_StartGame();
            m.mapFlash = 1;
            PlayInterfaceSample("SND_UI_MAP", -1);
            break;
        case 4:
            SET_Open(true);
            break;
        case 5:
            MODE_Set(GM_INSTRUCTIONS);
            m.instructionPage = 0;
            FE_ResetTitleRecords();
            break;
        case 6:
            appWindow.quit = 1;
            break;
        case 7:
            OpenMakerSite();
            break;
        case 8:
        case 11:
            m.showPlayerPages = 1;
            break;
        case 10:
            MUS_Play(nullptr, true);
            // Makes EndIntro return to the title after a replay.
            m.introThenMap = 0;
            MODE_Set(GM_INTRO);
            break;
        case 12:
            MODE_Set(GM_WEBSCORES);
            break;
        default:
            break;
    }
}

void PauseFrame() {
    int32_t result = 0;
    if (SET_IsOpen()) {
        if (SET_Update()) modeState.timeInMode = 0;
    } else {
        result = PAG_Show("PAG_PAUSE", true);
    }
    // Outside the branches above, so Escape resumes the level even while the settings are open.
    if (inputState.pressed[VK_ESCAPE]) MODE_Request(GM_LEVEL);
    switch (result) {
        case 1:
            MODE_Request(GM_LEVEL);
            break;
        case 2:
            SET_Open(true);
            break;
        case 3:
            MODE_Set(GM_TITLE);
            break;
        case 4:
            MODE_Set(GM_MAP);
            modeState.mapFlash = 1;
            PlayInterfaceSample("SND_UI_MAP", -1);
            break;
        default:
            break;
    }
}

void InstructionsFrame() {
    const int32_t r = FE_InstructionPages();
    if (r == 1) OpenMakerSite();
    if (r == -1) MODE_Set(GM_TITLE);
}

void WebScoresFrame() {
    // The list is rebuilt each frame; without the clear, the same score would fill all ten places.
    // The name sent is the continue point plus one, so "4" for a continue point of 3.
    HS_ClearPending();
    const int32_t sum = PlayerScoreSum();
    if (sum > 0) {
        char name[16];
        snprintf(name, sizeof name, "%d", (int)(PlayerContinuePoint() + 1));
        HS_AddPending("Main", sum, name);
    }
    if (HS_RunPages(true)) MODE_Set(GM_TITLE);
}

// The page of the shown mode.
void ShownPage() {
    ModeState& m = modeState;
    switch (m.shown) {
        case GM_TITLE:
            TitleFrame();
            break;
        case GM_LEVEL:
            m.introThenMap = 0;
            MODE_InLevelFrame();
            break;
        case GM_SAVELEVEL:
        case GM_LOADLEVEL:
        case GM_CLEARLEVEL:
        case GM_MESHSELECT:
        case GM_DECALSELECT:
            SCORE_DrawPopups();
            break;
        case GM_PAUSE:
            PauseFrame();
            break;
        case GM_MAP: {
            const int32_t r = FE_MapScreen();
            if (r == 1)
                MODE_StartStage();
            else if (r == 2)
                MODE_Set(GM_TITLE);
            break;
        }
        case GM_STAGECOMPLETE:
            // While the level is still fading out this page is already shown but not current. The
            // bonus is then only computed, and counting starts once the mode has been entered.
            if (m.current == GM_STAGECOMPLETE)
                MODE_TallyStep();
            else
                FE_ComputeStageBonus();
            if (FE_StageCompletePage() == 1) MODE_BankStage();
            break;
        case GM_GAMECOMPLETE:
            FE_GameCompletePage();
            if (inputState.leftDown) MODE_Set(GM_STAGECOMPLETE);
            break;
        case GM_INSTRUCTIONS:
            InstructionsFrame();
            break;
        case GM_WEBSCORES:
            WebScoresFrame();
            break;
        default:
            break;
    }
}

}  // namespace

void MODE_StartGame() {
    gameState.stage = 0;
    editorState.active = 0;
    PWR_InitChances();
    // "#EDITOR" in Config.txt is the one switch of the level editor.
    if (appConfig.editor) editorState.active = 1;
    const int32_t cont = PlayerContinuePoint();
    // After the last stage MODE_BankStage leaves the continue point at STAGE_COUNT, one past the
    // end, so it is cut to the last stage.
    gameState.stage = cont > STAGE_COUNT - 1 ? STAGE_COUNT - 1 : cont;
    // A player with no score yet sees the intro first, and introThenMap sends EndIntro on to the
    // map.
    if (PlayerScoreSum() != 0) {
        MODE_Set(GM_MAP);
    } else {
        MUS_Play(nullptr, true);
        modeState.introThenMap = 1;
        MODE_Set(GM_INTRO);
    }
}

void MODE_StartStage() {
    ModeState& m = modeState;
    // A checkpoint counts only for its own stage. Row 5 is below the limit of 6 tested at the end,
    // so the level then starts without one.
    if (gameState.checkpointStage != gameState.stage) {
        gameState.checkpointStage = -1;
        gameState.checkpointRow = 5;
    }
    gameState.score = 0;
    const int32_t stage =
        gameState.stage < 0 ? 0 : (gameState.stage > STAGE_COUNT - 1 ? STAGE_COUNT - 1 : gameState.stage);
    // A level that cannot be loaded is not played as an empty stage: the map
    // stays, and the log says why.
    if (!LEV_Load(stageInfo[stage].levelCid)) {
        LOG_Write("MODE_StartStage : stage %d (%s) could not be loaded; back to the map", stage + 1,
                  stageInfo[stage].levelCid);
        return;
    }
    m.tipTime = 0;
    m.tipPage[0] = 0;
    // Tips appear at the lower difficulties for the first eight stages, as many as kTipPages
    // holds, and not for stages long passed: with a continue point of 6, stage indexes 2 to 7 get
    // one. The clearing above removes the tip of the previous stage.
    if (gameState.difficulty <= 1 && stage > PlayerContinuePoint() - 5 && stage <= 7)
        snprintf(m.tipPage, sizeof m.tipPage, "%s", kTipPages[stage]);
    // Requested only when the level really started; otherwise the map stays.
    if (GAME_StartLevel(false, gameState.checkpointRow > 6)) MODE_Request(GM_LEVEL);
}

void MODE_TallyStep() {
    ModeState& m = modeState;
    const float dt = frameTimer.dt;
    m.tallyTime += dt;
    // Counts in fixed steps of 0.02 seconds whatever the frame rate. A bonus of 30 units takes 30
    // steps after its delay, adds 3000 points and clicks 10 times.
    while (m.tallyTime > 0.02f) {
        m.tallyTime -= 0.02f;
        int k = 0;
        while (k < 3 && m.bonusLeft[k] == 0) ++k;
        // Goes on taking time off tallyTime when nothing is left to count, so none piles up.
        if (k == 3) continue;
        if (m.bonusDelay[k] > 0) {
            m.bonusDelay[k] -= dt;
            continue;
        }
        if (m.bonusLeft[k] % 3 == 0) PlayInterfaceSample("SND_UI_MAPCLICK", 30000);
        m.bonusLeft[k] -= 1;
        gameState.score += 100;
    }
}

void MODE_BankStage() {
    ModeState& m = modeState;
    // Pays out what the tally hasn't counted yet, so leaving early costs nothing: 12 units left
    // add 1200 points. The units are then cleared so they can't be paid twice.
    gameState.score += 100 * (m.bonusLeft[0] + m.bonusLeft[1] + m.bonusLeft[2]);
    for (int32_t& left : m.bonusLeft) left = 0;
    Player* p = playerState.current;
    const int32_t stage = gameState.stage;
    if (p) {
        p->energy = gameState.energy;
        // Keeps the best result per stage. It must be stored before MODE_Set(GM_MAP), which sums
        // these scores for the map.
        if (stage >= 0 && stage < STAGE_COUNT && gameState.score > p->scores[stage]) p->scores[stage] = gameState.score;
    }
    gameState.stage += 1;
    gameState.score = 0;
    // Only ever raised here: replaying stage index 2 with a continue point of 6 leaves it at 6.
    if (p && p->continuePoint < gameState.stage) p->continuePoint = gameState.stage;
    if (gameState.stage >= STAGE_COUNT) {
        MODE_Set(GM_TITLE);
    } else {
        MODE_Set(GM_MAP);
        m.mapFlash = 1;
        PlayInterfaceSample("SND_UI_MAP", -1);
    }
}

void MODE_Frame() {
    ModeState& m = modeState;
    GAME_Tick();
    UI_BeginFrame();
    // Starts each frame as the current mode; MODE_FadeStep may then change it. A page that calls
    // MODE_Set changes current but not shown, so the rest of the frame still draws the old mode.
    m.shown = m.current;
    if (m.current != GM_GAMECOMPLETE) MODE_FadeStep();
    UI_SetAlpha(m.brightness);
    PAG_SetFade(m.brightness);
    if (m.shown == GM_LEVEL) LEV_Draw();
    if (m.shown == GM_INTRO) FE_LaunchScene();
    // The order is the layering: the level or launch scene, then story pictures, backdrop tiles
    // and pages, with flashes and fades over them.
    MTL_DrawAll();
    if (m.shown == GM_INTRO) FE_IntroStory();
    FE_DrawFadeTiles();
    ShownPage();
    // A range test on the mode numbers, so it depends on the order of these modes in the
    // enumeration.
    if (m.shown >= GM_SAVELEVEL && m.shown <= GM_CLEARLEVEL) EDT_LevelDialog(m.shown);
    if (m.shown == GM_MESHSELECT) EDT_MeshSelectPage();
    if (m.shown == GM_DECALSELECT) EDT_DecalSelectPage();
    FX_DrawFlashes();
    FADE_DrawOverlays();
    APP_CheckLogHotkey();
    HUD_Draw();
}

// The first matching test wins. It goes by the shown mode, so the pointer appears together with a
// page fading in over a level. In a level it is hidden unless the editor or a tip page needs it or
// the game is quitting.
void FE_ChooseCursor() {
    const ModeState& m = modeState;
    const InputState& s = inputState;
    if (s.outside)
        INP_SetCursor(cursorState.arrow);
    else if ((m.shown == GM_LEVEL || m.shown == GM_INTRO) && !editorState.active && !m.tipPage[0] && !appWindow.quit)
        INP_HideCursor();
    else if (s.leftDown || s.middleDown || s.rightDown)
        INP_SetCursor(cursorState.pressed);
    else
        INP_SetCursor(cursorState.normal);
}

/*
 * Holds the state of a running level in gameState and advances it with each GAME_Tick.
 * GAME_StartLevel clears what the last run left, loads the level when needed, places the craft and
 * resets the counters; GAME_Tick then drives the power-up clock, pause requests, lighting,
 * scrolling and the death countdown. Energy changes made through GAME_AddEnergy can lead to
 * GAME_CraftExplode, which starts deathTimer. That timer slows the scrolling and, once it has run
 * out, sends the player back to the map.
 */
#include "game/rules.h"

#include <cmath>
#include <cstdio>

#include "core/appwindow.h"
#include "core/input.h"
#include "core/log.h"
#include "core/timer.h"
#include "audio/music.h"
#include "audio/sound.h"
#include "editor/editor.h"
#include "game/baddies.h"
#include "game/levelcamera.h"
#include "game/levelfile.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "game/hints.h"
#include "game/objects.h"
#include "game/powerups.h"
#include "game/scores.h"
#include "game/sfx.h"
#include "game/craft.h"
#include "game/ball.h"
#include "render/camera.h"
#include "render/flashes.h"
#include "render/lights.h"
#include "render/particles.h"
#include "ui/modes.h"
#include "ui/players.h"
#include "ui/settings.h"

GameState gameState;
// A request that GAME_StartLevel uses up: it goes back to the level start and clears the flag. A
// start with keepLevel leaves it pending.
bool gameRestartFromStart = false;

namespace {

bool TipShown() { return modeState.tipPage[0] != 0; }

void RequestPause() {
    // GAME_Tick can ask again on every frame while the window has no focus; a change that is
    // already pending is left alone.
    if (modeState.changePending) return;
    SET_Open(false);
    MODE_Request(GM_PAUSE);
}

// The death sequence has run out: the stage restarts from the map.
void PlayerDied() {
    // GAME_StartLevel reads this value back through PlayerEnergy, so the next attempt begins with
    // full energy.
    if (playerState.current) playerState.current->energy = 1;
    // DeathSequence calls this on every tick once its timer has run out, so the mode is requested
    // only while no change is under way.
    if (modeState.shown == modeState.current && !modeState.changePending) MODE_Request(GM_MAP);
}

float PlayerEnergy() { return playerState.current ? playerState.current->energy : 1.0f; }
int32_t PlayerDifficulty() { return playerState.current ? playerState.current->difficulty : gameState.difficulty; }

void DeathEffects() {
    MUS_Play(nullptr, true);
    SND_PlayNamed("SND_GAMEOVER");
    SND_PlayNamed("SND_EXPLORUMBLE");
    SND_PlayNamed("SND_EXPLORUMBLE", 17000);
    GameObject* craft = gameState.craft;
    if (craft) {
        const Vect dir(0, 1, 0), up(0, 0, -1);
        PFX_Start(PFX_Find("PFX_CRAFTEXPLO01"), &craft->position, &dir, &up);
        Vect front;
        OBJ_PointTowardCamera(&front, craft, 3);
        PFX_Start(PFX_Find("PFX_CRAFTEXPLO02"), &front, &dir, &up);
    }
    FX_Flash(8);
}

bool InLevelMode() { return modeState.shown == GM_LEVEL; }

// Scrolling of the level: the speed eases toward the target, the multiplier
// grows while the screen is empty, and the death sequence brings it to a stop.
void ScrollLevel() {
    GameState& G = gameState;
    const float gdt = frameTimer.gameDt;
    float target = G.scrollTarget;
    float step;
    // Three rates of change: a speed above 4 is braked with 50 times the ordinary step of 2 * gdt,
    // a stop uses a little over three times that step, and the rest uses the ordinary one.
    if (G.scrollSpeed > 4 && G.scrollSpeed > target) {
        step = gdt / 0.01f;
    } else if (target == 0) {
        step = gdt / 0.15f;
    } else {
        // Slow, stopped and backward targets stay as they are; the minimum speed and the speed
        // burst raise only targets of 1 or more.
        if (target >= 1) {
            if (target < G.minScroll) target = G.minScroll;
            if (G.activePowerUp == POWERUP_SPEEDBURST && target < 3) target = 3;
        }
        step = 2 * gdt;
    }
    MATH_Approach(&G.scrollSpeed, target, step, 0);

    // The wheel counts in proportion to the speed up to 1, so it cannot move a stopped level.
    // Speed 1 with wheel speed 0.5 gives 0.9 * 1.5 = 1.35 rows per second before the multiplier.
    G.scrollDelta = 0.9f * gdt * (G.scrollSpeed + G.wheelSpeed * std::fmin(std::fabs(G.scrollSpeed), 1.0f));
    const bool empty = levelState.blocksOnScreen == 0 && baddieState.onScreen == 0 && std::fabs(G.scrollSpeed) < 1.1f;
    // Changes by one third per second of game time, so going from 1 to the limit of 3 takes six
    // seconds on an empty screen, and falling back takes as long.
    G.scrollMultiplier += empty ? gdt / 3 : -gdt / 3;
    if (G.scrollMultiplier < 1) G.scrollMultiplier = 1;
    if (G.scrollMultiplier > 3) G.scrollMultiplier = 3;
    G.scrollDelta *= G.scrollMultiplier;
    if (G.deathTimer > 0)
        levelState.scrollRow += MATH_EaseInOut(G.deathTimer) * G.scrollDelta;
    else
        levelState.scrollRow += G.scrollDelta;
}

void DeathSequence() {
    GameState& G = gameState;
    // Uses dt and not the game time step; from 1 the countdown takes about two seconds.
    G.deathTimer -= frameTimer.dt * 0.5f;
    if (G.deathTimer > 0.01f) return;
    // Held just above 0 because a nonzero timer is what marks the craft as dying: GAME_Tick keeps
    // calling this function and GAME_AddEnergy keeps refusing changes until GAME_StartLevel clears
    // it.
    G.deathTimer = 0.01f;
    PlayerDied();
}

}  // namespace

// Runs on each level tick, so a changed difficulty takes effect during play. A value outside 0 to
// 2 leaves the current settings alone.
void GAME_ApplyDifficulty() {
    static const float kTable[3][4] = {
        {14, 0.2f, 1.0f, 0.02f},
        {12, 0.3f, 0.8f, 0.035f},
        {10, 0.4f, 0.6f, 0.05f},
    };
    const int32_t d = gameState.difficulty;
    if (d < 0 || d > 2) return;
    gameState.maxBalls = kTable[d][0];
    gameState.shotCost = kTable[d][1];
    gameState.absorbRefund = kTable[d][2];
    gameState.minShotCost = kTable[d][3];
}

// The limit decides when stored energy is replaced; the replacement is 0.25 at every difficulty.
// At difficulty 2 a stored 0.05 becomes 0.25, while 0.15 is kept.
float GAME_StartEnergy(float stored, int32_t playerDifficulty) {
    float floor = 0.5f;
    if (playerDifficulty == 1) floor = 0.3f;
    else if (playerDifficulty == 2) floor = 0.1f;
    return stored < floor ? 0.25f : stored;
}

void GAME_Tick() {
    GameState& G = gameState;
    const float gdt = frameTimer.gameDt;
    if (InLevelMode() && !editorState.active && !TipShown() && appWindow.focus) INP_KeepMouseInside();

    HINT_Triggers();

    if (G.dropCooldown > 0) {
        G.dropCooldown -= gdt;
        if (G.dropCooldown <= 0) G.dropCooldown = 0;
    }

    // The hum of the balls in play: up to three layers by the summed charge.
    for (int32_t c = LOOP_BALL_MIN; c <= LOOP_BALL_MAX; ++c) SND_SetAmbient(G.loopChannel[c], 0, -1.0f);
    // All layers were just set to 0, so a layer sounds only if it is raised again here. A sum of
    // 0.8 raises the first two and leaves the third silent.
    if (modeState.brightness == 0 && G.deathTimer == 0) {
        if (G.chargeSum > 0) SND_SetAmbient(G.loopChannel[LOOP_BALL_MIN], 1, -1.0f);
        if (G.chargeSum > 0.6f) SND_SetAmbient(G.loopChannel[LOOP_BALL_MID], 1, -1.0f);
        if (G.chargeSum > 1.2f) SND_SetAmbient(G.loopChannel[LOOP_BALL_MAX], 1, -1.0f);
    }
    // The sum is for one tick; without this reset, charge already counted would keep the layers
    // sounding.
    G.chargeSum = 0;

    SFX_TickCooldowns();

    // The drop cooldown, the hum and the sound cooldowns above run in other modes too; everything
    // below belongs to a shown level.
    if (!InLevelMode()) return;

    if (G.activePowerUp != 0) {
        G.powerUpTime -= gdt;
        if (G.powerUpTime <= 0) {
            G.powerUpTime = 0;
            G.activePowerUp = 0;
        }
    }

    if ((inputState.lastKey == 27 || !appWindow.focus) && modeState.current == GM_LEVEL && frameTimer.speed > 0.1f)
        RequestPause();

    GAME_UpdateLighting();
    GAME_ApplyDifficulty();

    // Between -0.1 and 0.1 the last direction is kept, so stopping the scroll does not flip it.
    if (G.scrollTarget < -0.1f) G.reversed = 1;
    else if (G.scrollTarget > 0.1f) G.reversed = 0;

    if (!editorState.active) ScrollLevel();
    if (G.deathTimer != 0) DeathSequence();
}

void GAME_AddEnergy(float amount, bool canExplode) {
    GameState& G = gameState;
    // Once the craft is dying or the level end is running, the energy is frozen. This also keeps a
    // second hit from setting deathTimer back to 1.
    if (baddieState.levelEndTimer != 0 || G.deathTimer != 0) return;
    if (amount < 0) {
        // After the end has been reached damage is ignored, but gains still count.
        if (G.levelEndReached) return;
        G.damageGlow = 1;
    }
    G.energy += amount;
    // Exactly 0 is survived; only a result below 0 can explode the craft. With canExplode false
    // the energy simply stays at 0.
    if (G.energy < 0) {
        G.energy = 0;
        if (canExplode) GAME_CraftExplode();
    }
    if (G.energy > 1) G.energy = 1;
}

void GAME_CraftExplode() {
    GameState& G = gameState;
    G.deathTimer = 1;
    DeathEffects();
    // Feeds HelpType in the power-up code: from 0, three deaths at difficulty 0 or six at
    // difficulty 1 reach 6, where the first extra energy chance opens. Difficulty 2 adds nothing.
    if (G.difficulty == 0) G.helpCounter += 2;
    else if (G.difficulty == 1) G.helpCounter += 1;
}

void GAME_EndLevel() {
    for (int32_t c = 0; c < 5; ++c) SND_SetAmbient(gameState.loopChannel[c], 0, -1.0f);
    OBJ_KillAllOf(CRAFT_Process);
    OBJ_KillAllOf(CRAFT_RingProcess);
    OBJ_KillAllOf(BALL_Process);
    SCORE_ClearPopups();
    BAD_ResetLevel();
    PFX_Clear();
    MRK_ResetTriggers();
    // The craft's process has been killed above, so the pointer must not outlive it; the users of
    // gameState.craft here test it for null.
    gameState.craft = nullptr;
}

// With fromScroll the craft starts at the current scroll row and no level is loaded; otherwise it
// starts at the checkpoint. keepLevel skips both loading and the restart request. On a failed load
// it returns false after GAME_EndLevel has already run, so there is no craft.
bool GAME_StartLevel(bool fromScroll, bool keepLevel) {
    GameState& G = gameState;
    LevelState& L = levelState;
    G.lightDir = {0, 1, 1};
    GAME_EndLevel();
    SFX_ClearCooldowns();
    G.dropCooldown = 5;
    G.idleTime = 0;
    G.lowEnergyTime = 0;
    G.crashCount = 0;
    G.lostBallCount = 0;
    G.lowEnergyCycle = 0;
    G.lostBallCycle = 0;
    G.idleAlternate = 0;
    G.reversed = 0;
    G.wheelSpeedTarget = 0;
    G.wheelSpeed = 0;

    if (!keepLevel) {
        if (!fromScroll && !LEV_Load(L.levelName)) {
            LOG_Write("GAME_StartLevel : the level %s could not be loaded; no stage is started", L.levelName);
            return false;
        }
        if (gameRestartFromStart) {
            L.scrollRow = 0;
            G.checkpointRow = 5;
            G.checkpointStage = -1;
            gameRestartFromStart = false;
        }
    }
    G.scrollTarget = 1;
    G.scrollSpeed = 0;

    GameObject* craft = OBJ_New(CRAFT_Process, nullptr);
    G.craft = craft;
    craft->position = {15, L.scrollRow + 4, 0};
    if (fromScroll) {
        craft->position.y = L.scrollRow + 5;
    } else {
        // The craft stands five rows ahead of the scroll row: checkpoint row 20 gives scroll row
        // 15.
        craft->position.y = (float)G.checkpointRow;
        L.scrollRow = (float)(G.checkpointRow - 5);
    }

    char music[16];
    // Four tunes take turns: stage 6 gives 6 % 4 + 1 = 3, so MUS_LEVEL03.
    std::snprintf(music, sizeof music, "MUS_LEVEL%02d", (int)(G.stage % 4) + 1);
    MUS_Play(music, true);

    // The middle of the first run of level squares in the craft's row; a row
    // without one keeps the craft in the middle of the corridor.
    float x = 15;
    int32_t row = (int32_t)craft->position.y;
    if (row >= 0 && row < MAP_HEIGHT) {
        int32_t h = 0;
        while (h < MAP_WIDTH && !MAP_IsLevelSquare(mapGrid[row][h].type)) ++h;
        if (h < MAP_WIDTH) {
            // Ends one past the last square of the run, so the average is its middle: squares 10
            // to 19 give h = 10, u = 20 and x = 15.
            int32_t u = h + 1;
            while (u < MAP_WIDTH && MAP_IsLevelSquare(mapGrid[row][u].type)) ++u;
            x = (h + u) * 0.5f;
        }
    }
    craft->position.x = x;
    G.startX = x;
    // Taken before the fly-in below moves the craft back, and never from a row below 3.
    craft->position.z = MAP_GetHeight(x, std::fmax(craft->position.y, 3.0f));
    // Near the level start the craft begins five rows behind the scroll row, at -5 for scroll row
    // 0, and flyIn is set.
    if (L.scrollRow < 5) {
        G.flyIn = 1;
        craft->position.y = L.scrollRow - 5;
    } else {
        G.flyIn = 0;
    }
    craft->InvalidateMatrices();
    G.thrust = 0;
    G.bank = 0;

    G.energy = GAME_StartEnergy(PlayerEnergy(), PlayerDifficulty());
    G.pendingShotCost = 0;
    G.deathTimer = 0;
    G.levelEndReached = 0;
    G.activePowerUp = 0;
    G.powerUpTime = 0;
    G.scrollMultiplier = 1;
    G.minScroll = 1;
    // Another attempt at the same stage keeps the help earned by deaths; a different stage starts
    // again from 0.
    if (G.stage != G.lastStartedStage) {
        G.lastStartedStage = G.stage;
        G.helpCounter = 0;
    }
    LEV_SnapCamera();
    return true;
}

void GAME_UpdateLighting() {
    GameState& G = gameState;
    Vect look = camera.position + camera.forward;
    Vect D;
    if (G.craft) D = G.craft->position - look;
    else D = camera.forward;
    Vect up = camera.up;
    D.MakeOrthogonal(&up);
    // Closes a fraction dt / 0.3 of the gap, so 10 percent in a frame of 0.03 seconds. Blending
    // changes the length, hence the normalising after it.
    G.lightDir = G.lightDir + (D - G.lightDir) * (frameTimer.dt / 0.3f);
    G.lightDir.Normalise();

    // A slow wobble of the light about the camera's up and side axes.
    Vect L = G.lightDir;
    Vect U = camera.up;
    // Turns the local copies, not G.lightDir, so the wobble swings by up to 0.2 around the eased
    // direction and does not add up from frame to frame.
    MATH_YawBasis(&L, &U, 0.2f * std::cos(frameTimer.gameTime));
    MATH_PitchBasis(&L, &U, 0.2f * std::sin(frameTimer.gameTime));

    const float flash[3] = {flashColour.red, flashColour.green, flashColour.blue};
    LIGHT_Allow(true);
    LIGHT_SetDirectional(&L, flash[0] * 20 + levelState.ambient[0] * 2.5f, flash[1] * 20 + levelState.ambient[1] * 2.5f,
                         flash[2] * 20 + levelState.ambient[2] * 2.5f, 0.4f, 0.4f, 0.4f, 0);
    if (editorState.active && editorState.view == EDITOR_VIEW_ZOOM) {
        FOG_Allow(false);
    } else {
        // Fog is set on each call, which brings it back after the zoom view of the editor has
        // switched it off.
        FOG_Allow(true);
        FOG_Set(levelState.fogMin, levelState.fogMax, levelState.fogColour[0], levelState.fogColour[1],
                levelState.fogColour[2]);
    }
}

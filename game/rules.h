// Game rules: difficulty, energy, scrolling, level start and end.
//
// GameState is the rules record of the running game. GAME_Tick runs once per
// frame at the start of the front end's frame; the objects' processes of that
// frame ran before it, so they saw the scroll row of the previous tick.
#pragma once
#include <cstdint>

#include "render/maths.h"

struct GameObject;

// Loop channels registered at load (indices of GameState::loopChannel).
enum LoopChannelRow : int32_t {
    LOOP_BALL_MIN = 0,   // "SND_E_LOOPMIN": the hum of the balls in play, three layers
    LOOP_BALL_MID = 1,   // "SND_E_LOOPMID"
    LOOP_BALL_MAX = 2,   // "SND_E_LOOPMAX"
    LOOP_ABSORBING = 3,  // "SND_E_ABSORBING"
    LOOP_TANK = 4,       // "SND_TANKRUMBLE"
};

struct GameState {
    float maxBalls = 20;        // balls that may exist at once (from the difficulty)
    float shotCost = 0.5f;      // energy of a shot at power 1
    float absorbRefund = 0.5f;  // part of a shot's cost paid back on absorption
    float minShotCost = 0.05f;  // least energy a shot costs
    float minRefund = 0.01f;    // refunds not above this are not paid
    float craftAccel = 0.5f;    // steering strength
    float craftGrip = 0.5f;     // steering grip
    float energy = 1;           // the craft's energy 0..1
    float scrollTarget = 1;     // wanted scroll speed; negative scrolls back
    float scrollMultiplier = 1; // 1..3, grows while nothing is on screen
    float scrollSpeed = 1;      // eased toward scrollTarget
    int32_t checkpointStage = -1;
    int32_t checkpointRow = 5;
    int32_t stage = 1;            // the current stage index 0..49 (row of the stage table)
    float minScroll = 1;          // least positive scroll target
    int32_t loopChannel[5] = {-1, -1, -1, -1, -1};
    float dropCooldown = 5;       // seconds before the next weighted power-up roll
    int32_t lastStartedStage = -1;
    GameObject* craft = nullptr;  // the player's craft while a level runs
    int32_t ballsAlive = 0;       // balls counted during the current frame
    float chargeSum = 0;          // power of the balls not being absorbed (the hum)
    float scrollDelta = 0;        // rows scrolled in the latest tick
    float heldBallPower = 0;      // power of the ball held at the craft
    float pendingShotCost = 0;    // energy the held ball would cost now
    float steerLock = 0;          // 0..1, weakens the steering while above 0
    float deathTimer = 0;         // 0 alive; 1 at the explosion, then running down
    GameObject* hittingBall = nullptr;  // the ball whose collision is handled; null while ramming
    float bank = 0;               // the craft's roll -0.5..0.5
    float thrust = 0;             // length of the craft's thrust flames
    float flyIn = 0;              // 1..0 while the craft flies in at the level start
    float startX = 0;             // the craft's x at the level start
    uint8_t levelEndReached = 0;  // set by the End mark; energy losses are ignored then
    uint8_t ramming = 0;          // set while the ramming craft hits a block
    uint8_t blockHit = 0;         // a block was struck in this ball step
    float stranded = 0;           // seconds x 0.5 without energy and ball
    int32_t activePowerUp = 0;    // running power-up type, 0 none
    float powerUpTime = 0;        // seconds left of activePowerUp
    int32_t difficulty = 0;       // 0 easy, 1 medium, 2 hard
    uint8_t reversed = 0;         // the level scrolls backwards
    int32_t helpCounter = 0;      // deaths on easy/medium; biases drops toward energy
    float wheelSpeedTarget = 0, wheelSpeed = 0;  // mouse-wheel speed boost
    Vect absorbPoint = {0, 0, 0}; // where balls are held and absorbed
    Vect lightDir = {0, 0, 0};    // smoothed direction of the scene light
    float energyGainGlow = 0;     // seconds of the HUD's blue glow
    float damageGlow = 0;         // the HUD's red glow
    int32_t score = 0;
    // Hint triggers.
    float idleTime = 0;
    uint8_t idleAlternate = 0;
    float lowEnergyTime = 0;
    int32_t lowEnergyCycle = 0;
    float crashCount = 0;         // +1 per crash frame, decays
    float lostBallCount = 0;      // +1 per lost ball, decays
    int32_t lostBallCycle = 0;
};
extern GameState gameState;

// Set by the front end when the next start must begin the stage from row 0.
extern bool gameRestartFromStart;

void GAME_Tick();
// (Re)starts the current level; false, with nothing started, when the level
// data had to be reloaded and could not be.
bool GAME_StartLevel(bool fromScroll, bool keepLevel);
void GAME_EndLevel();
void GAME_AddEnergy(float amount, bool canExplode);
void GAME_CraftExplode();
void GAME_UpdateLighting();
// The difficulty's ball limit, shot cost, refund and least cost.
void GAME_ApplyDifficulty();
// The player's stored energy raised to 0.25 when below the difficulty's floor.
float GAME_StartEnergy(float stored, int32_t playerDifficulty);

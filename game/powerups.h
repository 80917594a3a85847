// Power-ups: the glowing collectables that broken blocks drop and capsule
// spawners place, their drop choice and their effects on the game.
#pragma once
#include <cstdint>

#include "render/maths.h"

// PowerUpType: what a collectable does when the craft picks it up.
enum PowerUpType : int32_t {
    POWERUP_NONE = 0,
    POWERUP_500 = 1,            // 500 points
    POWERUP_1000 = 2,           // 1000 points
    POWERUP_5000 = 3,           // 5000 points
    POWERUP_50POWER = 4,        // energy + 0.5
    POWERUP_25POWER = 5,        // energy + 0.25
    POWERUP_CUTTHROUGH = 6,     // balls pass through the blocks they hit
    POWERUP_ENERGYFREEZE = 7,   // shots and crashes cost nothing
    POWERUP_SMARTBOMB = 8,      // clears the screen
    POWERUP_DOUBLEFIRE = 9,     // two balls per shot
    POWERUP_RAMMING = 10,       // the craft breaks the blocks it touches
    POWERUP_REVERSED = 11,      // reversed steering
    POWERUP_SPEEDBURST = 12,    // scroll target at least 3
    POWERUP_SLOWSTEER = 13,     // slow steering
    POWERUP_FASTSTEER = 14,     // fast steering
    POWERUP_POWERDRAIN = 15,    // energy - 0.5
    POWERUP_TYPES = 16,
};

// One row of the power-up table.
struct PowerUpRow {
    const char* textId;  // language key of the name the HUD shows; null ends the table
    float dropWeight;    // a percentage once PWR_InitChances has run
    int32_t value;       // informational, not read by the game
    float time;          // seconds the type stays the active power-up
    int32_t timed;       // 1 when the HUD shows the seconds left
    float u, v;          // top-left corner of its picture in the "MTL_POWERUPS" sheet
    float r, g, b;       // glow colour
};

// Rows 0 (empty) to 15, then an end row with a null text.
extern PowerUpRow powerUpTable[POWERUP_TYPES + 1];

// Resets the checkpoint to the level start and turns the drop weights into
// percentages of their sum (a second call leaves them unchanged).
void PWR_InitChances();
// May create a dropped collectable at the position and chooses its type.
void PWR_Drop(Vect position);
// The collectable's process; userI1 holds its PowerUpType and userI2 is 1 when
// it sits on the blocks (capsules), 0 when it slides along the floor (drops).
void PWR_Process();
// Explosions at the craft, a white flash, and every block and baddie on screen destroyed.
void PWR_SmartBomb();

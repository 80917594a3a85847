// The boss: the baddie of kind 8. Its two turrets, the state machine that
// keeps it ahead of the scroll while it retreats, pounces, lays rows of blocks
// or throws mines, and its death, which clears the screen and starts the end
// of the level. It runs inside the common baddie process.
#pragma once

struct BaddieTurn;

// Set-up in the boss's first turn: the turrets and the waiting animation.
void BOSS_SetUp(BaddieTurn* t);
// One turn of the state machine, the mines and the turrets' placement.
void BOSS_Turn(BaddieTurn* t);
// The boss's explosion (the sounds before and the score after are the common ones).
void BOSS_Death(BaddieTurn* t);

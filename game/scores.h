// Score pop-ups: points are awarded through floating numbers. A scorer begins
// a pop-up, adds amounts with their world positions and ends it; ending adds
// the sum to the score and shows one number at the mean of the positions.
#pragma once
#include <cstdint>

#include "render/maths.h"

inline constexpr int32_t SCORE_POPUP_SLOTS = 50;

struct ScorePopup {
    Vect position;      // world position
    Vect velocity;      // drift in world units per second
    float r, g, b;      // text colour 0..1
    float size;         // text size
    int32_t style;      // text effect (TextEffect)
    float life;         // seconds the pop-up lasts
    float age;          // seconds since it appeared
    float rise;         // raises the top of its text box
    int32_t points;     // the number shown; 0 marks a free slot
    float fadeIn;       // seconds of growing in
    float fadeOut;      // seconds of fading out before the end of life

    void CopyPopup(const ScorePopup& source) { *this = source; }
};

struct ScoreState {
    ScorePopup popups[SCORE_POPUP_SLOTS] = {};
    ScorePopup collecting = {};  // its position holds the sum of the added positions
    int32_t count = 0;           // positions added to the collected pop-up
    char gameId[5] = {};
};
extern ScoreState scoreState;

// Creates the "Scores" folder in the data folder and keeps the game id.
void SCORE_Init(const char* gameId);
void SCORE_BeginPopup(float life, float r, float g, float b, float size, int32_t style);
// The collected pop-up's drift: direction scaled to speed (a zero direction stays zero).
void SCORE_SetPopupVelocity(Vect direction, float speed);
void SCORE_SetPopupFade(float fadeIn, float fadeOut);
void SCORE_AddPoints(int32_t points, Vect position);
// Adds the collected points to the score and shows them; nothing when no
// points were added.
void SCORE_EndPopup();
ScorePopup* SCORE_FreePopupSlot();
void SCORE_ClearPopups();
// Moves, ages and draws every pop-up; once per frame while the level is shown.
void SCORE_DrawPopups();

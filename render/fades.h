// The full-screen fade to and from black, and the letterbox bars that share
// its overlay step. Both run on real time, so they also move while the game
// is paused, and both draw over everything else of the front-end frame.
#pragma once
#include <cstdint>

struct FadeState {
    float from = 1;       // brightness at the start of the fade (1 visible, 0 black)
    float to = 1;         // brightness at its end
    float fadeTime = 0;   // seconds the running fade lasts; 0: none runs
    float elapsed = 0;    // seconds since the fade started
    float darkness = 0;   // 1 - the current brightness: what is drawn
};
extern FadeState fadeState;

struct LetterboxState {
    uint8_t on = 0;      // nothing in the game switches the bars on
    float level = 0;     // 0..0.5
};
extern LetterboxState letterboxState;

// Starts a fade; the darkness moves from the next FADE_Draw on.
void FADE_Start(float from, float to, float seconds);
// Holds the brightness: both ends set, any fade stopped, darkness at once.
void FADE_SetLevel(float brightness);
// True when the screen is (all but) black.
bool FADE_IsBlack();
// Advances the fade by the real frame time and draws it (subtractive).
void FADE_Draw();
// Advances the letterbox level and draws the bars.
void FADE_DrawLetterbox();
// Both overlays, once per front-end frame: letterbox, then fade.
void FADE_DrawOverlays();

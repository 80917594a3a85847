// The splash sequence shown once at game load, before the bulk load of the
// main archive: the picture "TEX_PRESPLASH", the maker's animated splash page
// "PAG_MOTHSPLASH" and the picture "TEX_POSTSPLASH", each skipped by a click
// and left out when missing. It runs frames of its own because the game-mode
// frame does not run yet.
#pragma once
#include <cstdint>

inline constexpr int32_t SPL_MAX_PIECES = 10;
inline constexpr float SPL_PICTURE_SECONDS = 5.0f;  // game time
inline constexpr float SPL_MAKER_SECONDS = 5.0f;    // real time

struct SplashPicture {
    const char* cid = nullptr;
    int32_t texture = 0;
    bool present = false;
    bool fullSize = false;  // the source is exactly 1024 x 768
    float countdown = 1.0f;
};

struct SplashPiece {
    float x = 0, y = 0, halfW = 0, halfH = 0, rotation = 0;
};

struct SplashState {
    SplashPicture pre{"TEX_PRESPLASH"};
    SplashPicture post{"TEX_POSTSPLASH"};
    float startDelay = 0.5f;
    float makerClock = 0;  // real seconds since the maker splash's first frame
    SplashPiece pieces[SPL_MAX_PIECES];
    int32_t pieceCount = 0;
    bool piecesTaken = false;
};
extern SplashState splashState;

// Runs the whole sequence; false when the program is told to quit during it.
bool SPL_Run();
// Loads the pictures and sets the clocks (the start of SPL_Run).
void SPL_Begin();
// Draws what is shown in this pass once the start delay has passed; true
// when the sequence is finished.
bool SPL_DrawCurrent();
// One frame of the maker splash page.
void SPL_MakerSplash();
// The level of a picture screen (0..1) for its countdown: 0.5 s fades at
// both ends of its five seconds.
float SPL_PictureLevel(float countdown);
// The backdrop level a and cover level w of the maker splash at t seconds.
void SPL_MakerLevels(float t, float* backdrop, float* cover);

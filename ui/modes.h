// Game modes: which screen the player sees and what runs behind it, the
// backdrop fade between modes, and the driver of the 2D part of every frame.
#pragma once
#include <cstdint>

using GameMode = int32_t;
inline constexpr GameMode GM_NONE = 0;
inline constexpr GameMode GM_TITLE = 1;
inline constexpr GameMode GM_LEVEL = 2;
inline constexpr GameMode GM_QUIT = 3;
inline constexpr GameMode GM_SAVELEVEL = 5;
inline constexpr GameMode GM_LOADLEVEL = 6;
inline constexpr GameMode GM_CLEARLEVEL = 7;
inline constexpr GameMode GM_MESHSELECT = 8;
inline constexpr GameMode GM_DECALSELECT = 9;
inline constexpr GameMode GM_PAUSE = 10;
inline constexpr GameMode GM_MAP = 11;
inline constexpr GameMode GM_STAGECOMPLETE = 12;
inline constexpr GameMode GM_GAMECOMPLETE = 13;
inline constexpr GameMode GM_INSTRUCTIONS = 14;
inline constexpr GameMode GM_INTRO = 15;
inline constexpr GameMode GM_WEBSCORES = 16;

struct ModeState {
    GameMode current = 0;      // the mode whose rules run
    GameMode shown = 0;        // the mode whose screen is drawn this frame
    uint8_t changePending = 0; // a requested change waits for the backdrop fade
    GameMode pendingMode = 0;  // the requested mode, 0 = none
    float timeInMode = 0;      // real seconds since the last MODE_Set
    float backdrop = 0;        // 1 = the backdrop covers the screen, 0 = gone
    float brightness = 0;      // brightness of pages and widgets, from backdrop
    uint8_t showPlayerPages = 0;  // the title shows the player pages
    uint8_t introThenMap = 0;     // the intro leads on to the map (else to the title)
    float mapFlash = 0;        // selection flash on the map, decays to 0
    float storyChars = 0;      // characters of the stage description revealed
    float clickTimer = 0;      // interval of the map's typing clicks
    int32_t totalScore = 0;    // sum of the current player's 50 stage scores
    int32_t instructionPage = 0;  // 0..5
    char tipPage[32] = {};     // the tip page of this stage, empty = none
    float tipTime = 0;         // the tip page's fade clock
    int32_t bonusPercent[3] = {};  // blocks, baddies, energy
    int32_t bonusLeft[3] = {};     // what is left of each bonus to count
    float bonusDelay[3] = {};      // pause before each bonus counts
    float tallyTime = 0;           // time not yet consumed by the tally
    char entryText[32] = {};       // the editor's file-name entry
    int32_t entryLength = 0;
};
extern ModeState modeState;

// Set once at start-up: the archives hold the intro's voice-overs.
extern bool introVoiceAvailable;

// Switches to a mode at once, with the mode's entry action.
void MODE_Set(GameMode mode);
// Asks for a mode through the backdrop fade; the first request wins.
void MODE_Request(GameMode mode);
// Before the world update: the mode clock; no mouse buttons during a fade.
void MODE_UpdateTimer();
// After the world is drawn: the fade, the level or intro, the page, overlays.
void MODE_Frame();
// The 2D part of the in-level mode.
void MODE_InLevelFrame();
// The title's "play".
void MODE_StartGame();
// Starts the selected stage from the map (loads it, then asks for mode 2).
void MODE_StartStage();
// The backdrop fade of one frame (completes requested changes); skipped in mode 13.
void MODE_FadeStep();
// Brightness of pages and the game speed from the backdrop position.
void FE_UpdateFadeLevel();
// The cursor callback: hidden while steering, else the game's cursors.
void FE_ChooseCursor();

// Plays an interface sample (category 1); frequency -1 is the recorded pitch.
void FE_PlayInterface(const char* sample, float frequency, float volume);
// The current player's continue point (0 without a player) and the sum of its 50 stage scores.
int32_t PlayerContinuePoint();
int32_t PlayerScoreSum();

// The tally of the stage-complete bonuses, one frame of it.
void MODE_TallyStep();
// Banks the finished stage (the stage-complete page's result).
void MODE_BankStage();

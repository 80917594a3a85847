// The player's own MP3 folder, played in place of the game's music.
#pragma once
#include <cstdint>

struct AudioBuffer;
struct Mp3Decoder;

constexpr int32_t MP3_MAX_TRACKS = 99;

struct Mp3State {
    char16_t folder[512] = u"Not Defined";
    uint8_t random = 1;
    uint8_t playing = 0;
    uint8_t initialised = 0;
    Mp3Decoder* decoder = nullptr;  // the track playing (null = none)
    AudioBuffer* buffer = nullptr;
    int64_t length = 0;             // the track's length in frames as the decoder estimates it
    int64_t written = 0;            // frames written into the ring
    int64_t played = 0;             // frames played from the ring
    int64_t dataEnd = -1;           // frames of the track in the ring once decoded to its end
    uint32_t lastCursor = 0;
    uint8_t paused = 0;             // held where it was while the master level is 0
    int32_t ringFrames = 0;
    int32_t blockAlign = 4;
    char16_t tracks[MP3_MAX_TRACKS][256] = {};
    int32_t trackCount = 0;
    char16_t settingsPath[600] = {};  // of the current player; empty = none
};
extern Mp3State mp3State;

// Names the current player: the players folder and the player's name (null
// name = no current player). Called before MP3_LoadSettings.
void MP3_SetPlayer(const char16_t* playersFolder, const char16_t* playerName);
void MP3_LoadSettings();
void MP3_SaveSettings();
void MP3_Init();
void MP3_Restart();
void MP3_PlayNext();
// Lists the folder's tracks (up to MP3_MAX_TRACKS), sorted by name ignoring case.
void MP3_ListTracks();
bool MP3_PlayFile(const char16_t* path);
void MP3_Stop();
void MP3_Update();
// Whether a file name counts as a track (ends in a point, M, P and 3, any case).
bool MP3_IsTrackName(const char16_t* name);

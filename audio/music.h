// Music sequencer: each piece of music is a script of short looping OGG
// segments played one at a time on a music-category stream.
#pragma once
#include <cstdint>

struct MusicDef {
    const char* name;
    float fadeIn;
    float volume;
    float crossfade;
    const char* segment[10];
    int32_t script[50];
};

struct MusicState {
    const MusicDef* current = nullptr;
    int32_t channel = 0;
    int32_t step = 0;
    float delay = 0;
    uint8_t start = 0;
    uint8_t mp3Silenced = 0;
};
extern MusicState musicState;
extern const MusicDef musicDefs[];

void MUS_Reset();
void MUS_Play(const char* name, bool fadeOld);
void MUS_Stop();
int32_t MUS_NextStep();
void MUS_Update();

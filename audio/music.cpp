#include "audio/music.h"

MusicState musicState;
const MusicDef musicDefs[] = {{nullptr, 0, 0, 0, {}, {}}};

void MUS_Reset() {}
void MUS_Play(const char*, bool) {}
void MUS_Stop() {}
int32_t MUS_NextStep() { return -2; }
void MUS_Update() {}

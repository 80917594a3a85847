#include "audio/mp3.h"

Mp3State mp3State;

void MP3_SetPlayer(const char16_t*, const char16_t*) {}
void MP3_LoadSettings() {}
void MP3_SaveSettings() {}
void MP3_Init() {}
void MP3_Restart() {}
void MP3_PlayNext() {}
bool MP3_PlayFile(const char16_t*) { return false; }
void MP3_Stop() {}
void MP3_Update() {}
bool MP3_IsTrackName(const char16_t*) { return false; }

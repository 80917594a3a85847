#include "audio/streams.h"

OggState oggState;

bool OggChannel::Open(const char*, bool) { return false; }
void OggChannel::Start(bool) {}
void OggChannel::Stream() {}
void OggChannel::Release() {}
int32_t OggChannel::FillHalf(int32_t) { return -1; }
void OGG_SetDevice(SoundManager*) {}
void OGG_Register(const char*, const void*, int32_t) {}
OggChannelId OGG_Play(const char*, bool, float) { return 0; }
void OGG_Stop(OggChannelId) {}
void OGG_StopAll() {}
void OGG_SetVolume(float, OggChannelId) {}
void OGG_SetCategory(int32_t, OggChannelId) {}
void OGG_SetFadeLevel(float, OggChannelId) {}
void OGG_FadeTo(float, float, OggChannelId) {}
void OGG_ApplyVolume(OggChannelId) {}
OggChannel* OGG_GetChannel(OggChannelId) { return nullptr; }
void OGG_Update() {}
size_t OGG_MemRead(void*, size_t, size_t, void*) { return 0; }
int OGG_MemSeek(void*, int64_t, int) { return 0; }
int OGG_MemClose(void*) { return 1; }
long OGG_MemTell(void*) { return 0; }
void OGG_ResetForTests() {}

// Compiled into the tests as well: the sound tests build their WAV and OGG fixtures with it.
#include "content/lib/audio_write.cpp"

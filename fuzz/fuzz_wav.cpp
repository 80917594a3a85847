// fuzz-seeds: SND
// The sample loader over arbitrary bytes: a damaged WAV entry is refused
// with a log line, never read past, and never ends the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/dsound.h"
#include "audio/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        SoundManager::manualMixer = true;
        return SND_Init();
    }();
    if (!started) return 0;
    // An exact-size copy, so that any read past the entry is caught.
    std::vector<uint8_t> entry(data, data + size);
    SampleId id = SND_LoadSample("SND_FUZZ", entry.data(), int32_t(entry.size()));
    if (id) {
        SoundHandle h = SND_Play(id, false, -1, 1, 0);
        int16_t out[512];
        AUD_Mix(out, 256);
        SND_Stop(h);
        delete soundState.samples[id].sound;
        soundState.samples[id] = SoundSample{};
    }
    return 0;
}

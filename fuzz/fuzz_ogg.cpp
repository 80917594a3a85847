// fuzz-seeds: OGG
// A streamed channel over arbitrary bytes: opening, filling and looping a
// damaged stream must never crash, hang or write outside the stream buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/dsound.h"
#include "audio/sound.h"
#include "audio/streams.h"
#include "core/timer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        SoundManager::manualMixer = true;
        return SND_Init();
    }();
    if (!started) return 0;
    std::vector<uint8_t> entry(data, data + size);
    OGG_ResetForTests();
    OGG_Register("OGG_FUZZ", entry.data(), int32_t(entry.size()));
    for (bool loop : {true, false}) {
        OggChannelId id = OGG_Play("OGG_FUZZ", loop, 1);
        if (!id) continue;
        // Three seconds of output: past at least one refill of a half for
        // streams at 44100 Hz, and through the stream's end for short ones.
        static std::vector<int16_t> out(44100 * 2);
        frameTimer.dt = 1.0f;
        for (int i = 0; i < 3; ++i) {
            AUD_Mix(out.data(), 44100);
            OGG_Update();
        }
        OGG_Stop(id);
    }
    return 0;
}

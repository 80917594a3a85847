// fuzz-seeds:
// A streamed channel over arbitrary bytes: opening, filling and looping a
// damaged stream must never crash, hang or write outside the stream buffer.
// Its seeds are the quarter-second streams of fuzz/seeds/fuzz_ogg: a looping
// stream fills whole halves of the buffer whatever its length, and the game's
// own streams made each run decode seconds of sound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/dsound.h"
#include "audio/sound.h"
#include "audio/streams.h"
#include "core/timer.h"
#include "platform/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        SoundManager::manualMixer = true;
        return SND_Init();
    }();
    if (!started) return 0;
    std::vector<uint8_t> entry(data, data + size);
    OGG_ResetForTests();
    OGG_Register("OGG_FUZZ", entry.data(), int32_t(entry.size()));
    // The play cursor is set by hand, to the start and the end of each half
    // in turn, instead of mixing seconds of sound to move it: each step is a
    // refill of the half just left, as in play, and the stops at the ends of
    // the halves reach the end of a stream wherever it lies (the loop, the
    // near-end report, the stop of a stream played once). A short mix reads
    // what was written.
    static const uint32_t kCursor[] = {0, OGG_HALF_BYTES - 4, OGG_HALF_BYTES, OGG_BUFFER_BYTES - 4};
    static std::vector<int16_t> out(1024 * 2);
    frameTimer.dt = 0.02f;
    for (bool loop : {true, false}) {
        OggChannelId id = OGG_Play("OGG_FUZZ", loop, 1);
        if (!id) continue;
        OggChannel& channel = oggState.channels[id];
        for (int pass = 0; pass < (loop ? 1 : 2); ++pass)
            for (uint32_t cursor : kCursor) {
                if (!channel.IsActive()) break;
                AUD_SetPosition(channel.buffer, cursor);
                OGG_Update();
            }
        AUD_Mix(out.data(), 1024);
        OGG_Stop(id);
    }
    return 0;
}

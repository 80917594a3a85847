// fuzz-seeds: PFX
// The particle-effect reader: any bytes are either refused or become an
// effect that then runs for a while and is drawn, all inside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "render/maths.h"
#include "render/particles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        MEM_F_Init();
        started = true;
    }
    if (size > (1 << 20)) return 0;
    PFX_Init();
    MATH_SetRandState(1);
    // The entry is handed over with a zero after it, as the archive layer does.
    std::vector<char> entry(data, data + size);
    entry.push_back(0);
    const PfxEffectId id = PFX_Register("PFX_FUZZ", entry.data(), (int32_t)size);
    if (id) {
        const Vect position(1, 2, 3), forward(0, 1, 0), up(0, 0, -1);
        PFX_Start(id, &position, &forward, &up);
        PFX_Start(id, &position, &forward, &up);
        for (int i = 0; i < 30; ++i) {
            MEM_F_Reset();
            PFX_Update(0.05f);
            PFX_Draw();
        }
        PFX_Clear();
    }
    MEM_F_Reset();
    return 0;
}

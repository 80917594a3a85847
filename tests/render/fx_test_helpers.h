// Shared set-up of the screen-effect, line and trail tests: a recording
// device, an 800 x 600 back buffer, a camera at the origin looking along +y
// with up -z, and reading back the vertices a material queued.
#pragma once
#include <vector>

#include "app/config.h"
#include "app/memory.h"
#include "platform/recording_device.h"
#include "render/batch.h"
#include "render/camera.h"
#include "render/materials.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/textures.h"

namespace fxtest {

inline void SetUpScene(RecordingDevice& rec) {
    appConfig.width = 800;
    appConfig.height = 600;
    rec.Install();
    TEX_ResetTable();
    RS_ResetCache();
    MEM_F_Init();
    MEM_F_Reset();
    MTL_Reset();
    QUAD_ResetRHW();
    camera.position = Vect(0, 0, 0);
    camera.forward = Vect(0, 1, 0);
    camera.up = Vect(0, 0, -1);
    CAM_Apply();
}

template <typename V, typename M>
std::vector<V> Queued(int32_t handle) {
    std::vector<V> out;
    auto* m = static_cast<M*>(MTL_Get(handle));
    for (auto* b = m->head; b; b = b->next)
        for (int32_t i = 0; i < b->count; ++i) out.push_back(b->vertices[i]);
    return out;
}
inline std::vector<PRCT_Vect> QueuedScreen(int32_t h) { return Queued<PRCT_Vect, MRM_QuadPRCT>(h); }
inline std::vector<PNCT_Vect> QueuedWorld(int32_t h) { return Queued<PNCT_Vect, MRM_QuadPNCT>(h); }

}  // namespace fxtest

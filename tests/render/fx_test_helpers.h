// Shared set-up of the screen-effect, line and trail tests: a recording
// device, an 800 x 600 back buffer, a camera at the origin looking along +y
// with up -z, and reading back the vertices a material queued.
#pragma once
#include <vector>

#include "core/config.h"
#include "core/memory.h"
#include "platform/recording_device.h"
#include "render/batch.h"
#include "render/camera.h"
#include "render/materials.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/textures.h"
#include "tests/render/mesh_fixtures.h"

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

// A box whose flame 1 sits at its local origin and points along local -x
// (world +x for an object in the default pose).
inline MeshBuilder FlameMesh() {
    MeshBuilder b = BoxMesh();
    b.namedVertices.clear();
    for (size_t i = 0; i < b.vertices.size(); ++i) {
        const PNCT_Vect& v = b.vertices[i];
        if (v.x == 0 && v.y == 0 && v.z == 0 && b.namedVertices.empty()) b.namedVertices.push_back({"V_TP01", (int32_t)i});
    }
    for (size_t i = 0; i < b.vertices.size(); ++i) {
        const PNCT_Vect& v = b.vertices[i];
        if (v.x == -1 && v.y == 0 && v.z == 0) {
            b.namedVertices.push_back({"V_TD01", (int32_t)i});
            break;
        }
    }
    return b;
}

}  // namespace fxtest

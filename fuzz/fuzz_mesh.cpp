// fuzz-seeds: BFM
// Mesh entries come from archives in the install folder. A damaged entry must
// be refused with a logged error; one that is accepted must be safe to copy,
// clone, skin and query.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/timer.h"
#include "game/objects.h"
#include "render/meshes.h"
#include "render/puppets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static bool started = false;
    if (!started) {
        OBJ_Init();
        PAN_Init();
        started = true;
    }
    MESH_Init();
    // An exact-size copy, so that any read past the entry shows.
    uint8_t* entry = (uint8_t*)std::malloc(size ? size : 1);
    if (size) std::memcpy(entry, data, size);
    const int32_t id = MESH_Load("BFM_FUZZ", entry, (int32_t)size);
    if (id) {
        MESH_Free(MESH_Copy(id, nullptr));
        MESH_Free(MESH_Clone(id, "BFM_FUZZ2"));
        GameObject* obj = OBJ_New(nullptr);
        obj->SetMesh(id, true);
        obj->state = OBJSTATE_RUNNING;
        objectLists.current = obj;
        frameTimer.gameDt = 0.02f;
        PUP_Animate();
        PUP_SkinVertices();
        Vect out;
        MESH_GetVertexByCID(&out, obj, "V_TP01");
        const MESH* m = MESH_Get(obj->mesh);
        if (m) MESH_GetVertexPos(&out, obj, m->vertexCount - 1);
        OBJ_Kill(obj);
        for (int i = 0; i < 4; ++i) OBJ_RunAll(false);
        MESH_Free(id);
    }
    std::free(entry);
    return 0;
}

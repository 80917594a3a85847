// fuzz-seeds: PAN
// Animation entries come from archives in the install folder. A damaged entry
// must be refused with a logged error; one that is accepted must play on a
// skinned mesh of its bone count without reading outside its data.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "content/lib/mesh_write.cpp"  // builds the mesh the animation plays on
#include "core/memory.h"
#include "core/timer.h"
#include "game/objects.h"
#include "render/meshes.h"
#include "render/puppets.h"

namespace {
// A chain of n bones along +y, one box per bone.
std::vector<uint8_t> ChainMesh(int32_t n) {
    MeshBuilder b;
    b.materials[0] = "TEX_BOSS01";
    for (int32_t i = 0; i < n; ++i) {
        b.BeginPart(0);
        const size_t first = b.vertices.size();
        b.AddBox(Vect(-0.2f, (float)i, 0), Vect(0.2f, (float)i + 1, 0.4f));
        b.EndPart();
        for (size_t v = first; v < b.vertices.size(); ++v) b.skin.push_back({{i, -1, -1, -1}, {1, 0, 0, 0}});
        MeshBuilder::Bone bone;
        bone.origin = Vect(0, (float)i, 0);
        bone.forward = Vect(0, 1, 0);
        bone.up = Vect(0, 0, 1);
        bone.link = i == 0 ? BONELINK_ROOT : (BONELINK_CARRIED | (i - 1));
        b.bones.push_back(bone);
    }
    return b.Write();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    static bool started = false;
    if (!started) {
        OBJ_Init();
        started = true;
    }
    PAN_Init();
    MESH_Init();
    uint8_t* entry = (uint8_t*)std::malloc(size ? size : 1);
    if (size) std::memcpy(entry, data, size);
    const int32_t anim = PAN_Register("PAN_FUZZ", entry, (int32_t)size);
    if (anim) {
        int32_t bones = animTable.rows[anim].data->boneCount;
        if (bones < 1) bones = 1;
        const std::vector<uint8_t> mesh = ChainMesh(bones);
        GameObject* obj = OBJ_New(nullptr);
        obj->SetMesh(MESH_Load("BFM_CHAIN", mesh.data(), (int32_t)mesh.size()), true);
        obj->state = OBJSTATE_RUNNING;
        objectLists.current = obj;
        PUP_SetAnimation(anim, false);
        const float steps[] = {0.01f, 0.1f, 0.02f, 0.0f, 0.05f, 0.3f};
        for (float dt : steps) {
            frameTimer.gameDt = dt;
            objectLists.current = obj;
            PUP_Animate();
            PUP_SkinVertices();
        }
        OBJ_Kill(obj);
        for (int i = 0; i < 4; ++i) OBJ_RunAll(false);
        MESH_Free(MESH_Find("BFM_CHAIN"));
    }
    if (anim) MEM_Free(animTable.rows[anim].data, "fuzz");
    std::free(entry);
    return 0;
}

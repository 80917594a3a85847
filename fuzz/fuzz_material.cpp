// fuzz-seeds: MTL
// Material entries are outside input: any text handed to the material loader
// and the parse pass must make a material or none, never read outside the
// text or the registry, and leave a material that draws.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "platform/recording_device.h"
#include "platform/system.h"
#include "render/batch.h"
#include "render/materials.h"
#include "render/renderstate.h"
#include "render/textures.h"

namespace {
RecordingDevice* g_device = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    if (!g_device) {
        g_device = new RecordingDevice();
        g_device->Install();
        plat::SetMessageBoxHook([](plat::BoxIcon, bool, const char*, const char*) { return (int)plat::BOX_CANCEL; });
        plat::SetOpenURLHook([](const char*) { return false; });
        plat::SetClipboardHook([](const char*) { return plat::ClipResult::Ok; });
        MEM_F_Init();
        TEX_ResetTable();
    }
    MEM_F_Reset();
    RS_ResetCache();
    MTL_Reset();

    // The archive hands loaders a buffer of size + 1 bytes ending in a zero.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const int32_t index = MTL_Load_MEM("MTL_FUZZ", text.data());
    MTL_ParseAll();

    Material* m = MTL_Get(index);
    const PRCT_Vect s[4] = {};
    const PNCT_Vect l[4] = {};
    const PCT_Vect u[4] = {};
    m->AddQuadArray(s);
    m->AddQuadArray(l);
    m->AddTriangleArray(u);
    MTL_DrawAll();
    g_device->ClearCalls();

    // The text may also be taken as a texture name.
    text.resize(std::min<size_t>(size, 40));
    text.push_back('\0');
    MTL_FromTexture(text.data(), MTL_TYPE_PNCT, nullptr, nullptr);
    MTL_Reset();
    return 0;
}

#include "ui/loading.h"

#include "core/input.h"
#include "core/archive.h"
#include "core/hooks.h"
#include "render/device.h"
#include "render/materials.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/textures.h"

namespace {

// One screen quad with its own texture, blend, depth and colour.
void DrawPicture(const char* cid, BlendMode blend, float z, float x0, float y0, float x1, float y1, float u0,
                 float v0, float u1, float v1) {
    RS_SetBlend(blend);
    RS_SetTexture(TEX_Find(cid), 0);  // a missing picture draws untextured
    QUAD_SetZ(z);
    QUAD_SetColour(0.5f, 0.5f, 0.5f, 1.0f);
    QUAD_SetRect(x0, y0, x1, y1);
    QUAD_SetUV(u0, v0, u1, v1);
    QUAD_Draw();
}

}  // namespace

void LOAD_PreloadTextures() {
    // Without a device there is no screen to show them on (tools and tests
    // that load an archive); the bulk load still reaches them.
    if (!deviceState.device) return;
    LMO_LoadTexture("TEX_LOADINGBACK");
    LMO_LoadTexture("TEX_LOADINGBAR");
    LMO_LoadTexture("TEX_LOGO01");
}

void LOAD_OnArchiveStart() { LOAD_PreloadTextures(); }

void LOAD_OnProgress(float fraction, bool quiet) {
    if (!quiet) LOAD_DrawProgress(fraction);
}

void LOAD_DrawProgress(float x) {
    // The window stays responsive while the archive loads.
    appHooks.pumpMessages();
    if (!TestRestore() || !DEV_BeginScene()) return;
    if (!(x >= 0.0f)) x = 0.0f;
    if (x > 1.0f) x = 1.0f;
    INP_UpdateMouse();
    INP_UpdateModifiers();
    DEV_SetViewport(-1, -1);
    DEV_Clear(1, 0, 0, 0);
    RS_SetDefaults();

    DrawPicture("TEX_LOADINGBACK", BLEND_OPAQUE, 0.9997f, 0, 0, 1, 1, 0, 0, 1, 1);
    // The bar texture holds the empty bar in its upper half and the full one
    // in its lower half; the two parts meet at b.
    const float b = 0.4f + 0.2f * x;
    DrawPicture("TEX_LOADINGBAR", BLEND_ALPHA, 0.0003f, b, 0.58f, 0.6f, 0.68f, x, 0.0f, 1.0f, 0.5f);
    DrawPicture("TEX_LOADINGBAR", BLEND_ALPHA, 0.0003f, 0.4f, 0.58f, b, 0.68f, 0.0f, 0.5f, x, 1.0f);
    DrawPicture("TEX_LOGO01", BLEND_ALPHA, 0.0003f, 0.27f, 0.29f, 0.73f, 0.57f, 0, 0, 1, 1);

    DEV_EndScene();
    DEV_Present();
}

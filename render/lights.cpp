/*
 * Passes scene fog and light settings on to the render-state layer and holds the two permissions
 * that Material::Apply asks about before it touches fog or lighting. Withdrawing a permission also
 * switches the state off at once, because Apply then leaves it alone. The light records live here,
 * one for each of the four slots, and are handed over by address.
 */
#include "render/lights.h"

#include <bit>

#include "platform/dev8.h"
#include "render/maths.h"
#include "render/quads.h"
#include "render/renderstate.h"

namespace {

bool g_fogAllowed = false;
bool g_lightingAllowed = false;
// The records handed to the device; they stay in place because the light
// cache compares their addresses.
Dev8Light g_lights[4];

// Render states are 32-bit integers, so a float travels as its raw bits: 1.0f is sent as
// 0x3F800000, not as 1.
uint32_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }

}  // namespace

bool FOG_IsAllowed() { return g_fogAllowed; }
bool LIGHT_IsAllowed() { return g_lightingAllowed; }

void FOG_Allow(bool allowed) {
    g_fogAllowed = allowed;
    if (!allowed) RS_Set(D3DRS_FOGENABLE, 0);
}

void FOG_Set(float start, float end, float r, float g, float b) {
    // Each channel keeps its low 8 bits, so an out-of-range value cannot spill
    // into its neighbour.
    const uint32_t colour = 0xFF000000u | (QUAD_ChannelByte(r) << 16) | (QUAD_ChannelByte(g) << 8) | QUAD_ChannelByte(b);
    RS_Set(D3DRS_FOGCOLOR, colour);
    RS_Set(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    RS_Set(D3DRS_FOGSTART, FloatBits(start));
    RS_Set(D3DRS_FOGEND, FloatBits(end));
}

void LIGHT_Allow(bool allowed) {
    g_lightingAllowed = allowed;
    if (allowed) return;
    RS_Set(D3DRS_LIGHTING, 0);
    for (int32_t i = 0; i < 4; ++i) LIGHT_Disable(i);
}

void LIGHT_Disable(int32_t light) {
    if (light < 0 || light > 3) return;
    RS_SetLight(light, nullptr, true);
}

void LIGHT_SetDirectional(const Vect* direction, float diffuseR, float diffuseG, float diffuseB, float ambientR,
                          float ambientG, float ambientB, int32_t light) {
    if (light < 0 || light > 3 || !direction) return;
    // The record is refilled at the same address, so an address compare alone would miss the new
    // values.
    RS_ClearLightCache();
    RS_Set(D3DRS_NORMALIZENORMALS, 1);
    Dev8Light& record = g_lights[light];
    record = Dev8Light{};
    record.Type = D3DLIGHT_DIRECTIONAL;
    record.Diffuse = Dev8Colour{diffuseR, diffuseG, diffuseB, 0.0f};
    record.Ambient = Dev8Colour{ambientR, ambientG, ambientB, 0.0f};
    record.Specular = Dev8Colour{0.0f, 0.0f, 0.0f, 0.0f};
    record.Direction = Dev8Vector{direction->x, direction->y, direction->z};
    record.Position = Dev8Vector{0.0f, 0.0f, 0.0f};
    // Direct3D ignores position and range for a directional light.
    record.Range = 10000.0f;
    RS_SetLight(light, &record, true);
}

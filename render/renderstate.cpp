/*
 * Keeps a copy of the states last requested of the graphics device and forwards a request only
 * when it differs or the copy is unknown. Blend, cull and filter helpers are built on the same
 * cached setters, while texture clamping has its own flag and goes to the device directly. The
 * copy is updated even when there is no device, so RS_ResetCache has to make the state, texture,
 * format and light entries unknown before they can be sent to a new one.
 */
#include "render/renderstate.h"

#include <cstring>

namespace {

// What the device was last sent. RS_MARKER = not known.
struct RenderStateCache {
    uint32_t renderState[DEV8_RENDER_STATES];
    uint32_t stageState[DEV8_STAGES][DEV8_STAGE_STATES];
    // Holds texture handles, not device textures, so a handle that gets reused for another picture
    // would look unchanged; RS_ForgetTexture exists for that case.
    int32_t stageTexture[DEV8_STAGES];
    uint32_t fvf;
    // Compared by address only; editing a light in place is not noticed unless RS_SetLight is
    // called with force.
    const Dev8Light* lightData[4];
    bool lightEnabled[4];
    // Side caches that survive RS_ResetCache.
    BlendMode blend;
    int32_t clamp;
    bool cull;
};

RenderStateCache MakeStartCache() {
    RenderStateCache c;
    for (uint32_t& v : c.renderState) v = RS_MARKER;
    for (auto& stage : c.stageState)
        for (uint32_t& v : stage) v = RS_MARKER;
    for (int32_t& t : c.stageTexture) t = (int32_t)RS_MARKER;
    c.fvf = RS_MARKER;
    for (auto& p : c.lightData) p = nullptr;
    for (bool& e : c.lightEnabled) e = false;
    c.blend = (BlendMode)RS_MARKER;
    c.clamp = (int32_t)RS_MARKER;
    c.cull = false;
    return c;
}

RenderStateCache cache = MakeStartCache();

// True when a request must go to the device: the cached value is unknown, the
// value differs, or the value is itself the marker.
inline bool MustSend(uint32_t cached, uint32_t value) { return cached == RS_MARKER || cached != value; }

// Rows must stay in mode order from -1 to 8, since RS_BlendInfo indexes by mode + 1. The factors
// multiply source and destination: two ONEs add, ZERO with INVSRCCOLOR darkens by the source, and
// DESTCOLOR with SRCCOLOR gives twice the product, so half grey changes nothing. BLEND_MASK leaves
// colour alone but writes depth where the alpha test passes. Rows without letters cannot be chosen
// by name.
const BlendModeInfo kBlendModes[] = {
    {BLEND_ALPHA, "AL", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, 1},
    {BLEND_OPAQUE, nullptr, D3DBLEND_ONE, D3DBLEND_ZERO, 1, 0},
    {BLEND_FADE, "FA", D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, 0, 0},
    {BLEND_ADD, "AD", D3DBLEND_ONE, D3DBLEND_ONE, 0, 0},
    {BLEND_SUB, "SU", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0, 0},
    {BLEND_MASK, "MA", D3DBLEND_ZERO, D3DBLEND_ONE, 1, 1},
    {BLEND_NONE, nullptr, D3DBLEND_ZERO, D3DBLEND_ONE, 0, 0},
    {BLEND_INV, "IN", D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, 0, 0},
    {BLEND_BACK, "BA", D3DBLEND_ONE, D3DBLEND_ZERO, 0, 0},
    {BLEND_ALPHAZ, nullptr, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1, 1},
};

}  // namespace

const BlendModeInfo* RS_BlendInfo(BlendMode mode) {
    if (mode < -1 || mode > 8) return nullptr;
    return &kBlendModes[mode + 1];
}

void RS_ResetCache() {
    const RenderStateCache fresh = MakeStartCache();
    std::memcpy(cache.renderState, fresh.renderState, sizeof cache.renderState);
    std::memcpy(cache.stageState, fresh.stageState, sizeof cache.stageState);
    std::memcpy(cache.stageTexture, fresh.stageTexture, sizeof cache.stageTexture);
    // Setting entries to the marker makes the next request for each go out even if its value is
    // the same as before.
    cache.fvf = RS_MARKER;
    for (auto& p : cache.lightData) p = nullptr;
    for (bool& e : cache.lightEnabled) e = false;
}

void RS_ResetForTests() {
    cache = MakeStartCache();
}

void RS_Set(uint32_t state, uint32_t value) {
    if (state >= DEV8_RENDER_STATES) return;
    if (!MustSend(cache.renderState[state], value)) return;
    cache.renderState[state] = value;
    if (Dev8* dev = DEV8_Get()) dev->SetRenderState(state, value);
}

void RS_SetStage(int32_t stage, uint32_t type, uint32_t value) {
    if (stage < 0 || stage >= (int32_t)DEV8_STAGES || type >= DEV8_STAGE_STATES) return;
    if (!MustSend(cache.stageState[stage][type], value)) return;
    cache.stageState[stage][type] = value;
    if (Dev8* dev = DEV8_Get()) dev->SetTextureStageState((uint32_t)stage, type, value);
}

void RS_SetFVF(uint32_t fvf) {
    if (!MustSend(cache.fvf, fvf)) return;
    cache.fvf = fvf;
    if (Dev8* dev = DEV8_Get()) dev->SetVertexShader(fvf);
}

int32_t RS_GetTexture(int32_t stage) {
    if (stage < 0 || stage >= (int32_t)DEV8_STAGES) return (int32_t)RS_MARKER;
    return cache.stageTexture[stage];
}

void RS_SetTexture(TexHandle texture, int32_t stage) {
    if (stage < 0 || stage >= (int32_t)DEV8_STAGES) return;
    // Substituted before the comparison, so the cache stores the white texture's handle and
    // repeated requests for 0 are still skipped.
    if (texture == 0) texture = TEX_Find("TEX_FX_WHITE");
    if (!MustSend((uint32_t)cache.stageTexture[stage], (uint32_t)texture)) return;
    cache.stageTexture[stage] = texture;
    if (Dev8* dev = DEV8_Get()) dev->SetTexture((uint32_t)stage, TEX_GetTexture(texture));
}

// Call this when a handle's texture changes or goes away; the next RS_SetTexture with the same
// handle then reaches the device. The device binding itself is not touched.
void RS_ForgetTexture(TexHandle texture) {
    for (int32_t& t : cache.stageTexture)
        if (t == texture) t = (int32_t)RS_MARKER;
}

void RS_ClearLightCache() {
    // The enabled flags stay, so the next RS_SetLight resends the light's data without enabling it
    // a second time.
    for (auto& p : cache.lightData) p = nullptr;
}

void RS_SetLight(int32_t light, const Dev8Light* data, bool force) {
    if (light < 0 || light >= 4) return;
    Dev8* dev = DEV8_Get();
    if (data) {
        // Data goes out before the light is switched on, so it never shines with old settings. A
        // null pointer only switches it off and keeps the remembered address, so turning the same
        // light on again sends just the enable.
        if (data != cache.lightData[light] || force) {
            cache.lightData[light] = data;
            if (dev) dev->SetLight((uint32_t)light, *data);
        }
        if (!cache.lightEnabled[light]) {
            cache.lightEnabled[light] = true;
            if (dev) dev->LightEnable((uint32_t)light, true);
        }
    } else if (cache.lightEnabled[light]) {
        cache.lightEnabled[light] = false;
        if (dev) dev->LightEnable((uint32_t)light, false);
    }
}

BlendMode RS_BlendFromName(const char* name) {
    // The mode letters sit at positions 6 and 7, hence the minimum of eight characters. A name
    // such as TEX_01AD gives BLEND_ADD; unmatched, short or null names are opaque. Case matters.
    if (!name || std::strlen(name) < 8) return BLEND_OPAQUE;
    for (const BlendModeInfo& info : kBlendModes)
        if (info.letters && name[6] == info.letters[0] && name[7] == info.letters[1]) return info.mode;
    return BLEND_OPAQUE;
}

void RS_SetBlend(BlendMode mode) {
    if (mode == cache.blend) return;
    cache.blend = mode;
    const BlendModeInfo* info = RS_BlendInfo(mode);
    if (!info) return;
    RS_Set(D3DRS_DESTBLEND, info->destBlend);
    RS_Set(D3DRS_SRCBLEND, info->srcBlend);
    RS_Set(D3DRS_ZWRITEENABLE, info->zWrite);
    RS_Set(D3DRS_ALPHATESTENABLE, info->alphaTest);
}

BlendMode RS_GetBlend() { return cache.blend; }

// Answers from the state cache, so it also sees a cull mode set through RS_Set, and an unknown
// state counts as off.
bool RS_IsCullOn() { return cache.renderState[D3DRS_CULLMODE] == D3DCULL_CCW; }

void RS_SetCull(bool on) {
    if (on == cache.cull) return;
    cache.cull = on;
    RS_Set(D3DRS_CULLMODE, on ? D3DCULL_CCW : D3DCULL_NONE);
}

int32_t RS_GetClamp() { return cache.clamp; }

void RS_SetClamp(int32_t flags) {
    if (flags == cache.clamp) return;
    cache.clamp = flags;
    // Sent straight to the device: the stage cache is not told.
    if (Dev8* dev = DEV8_Get()) {
        // Bit 0 governs u and bit 1 governs v, so 2 wraps across and clamps down.
        dev->SetTextureStageState(0, D3DTSS_ADDRESSU, (flags & 1) ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
        dev->SetTextureStageState(0, D3DTSS_ADDRESSV, (flags & 2) ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
    }
}

// Judges by the minification filter of stage 0 alone; an unknown entry counts as not linear.
bool RS_IsFilterLinear() { return cache.stageState[0][D3DTSS_MINFILTER] == D3DTEXF_LINEAR; }

void RS_SetFilter(bool linear) {
    const uint32_t f = linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    RS_SetStage(0, D3DTSS_MINFILTER, f);
    RS_SetStage(0, D3DTSS_MAGFILTER, f);
    RS_SetStage(0, D3DTSS_MIPFILTER, f);
}

void RS_SetZEnable(bool on) { RS_Set(D3DRS_ZENABLE, on ? 1u : 0u); }

void RS_SetDefaults() {
    // Doubling lets vertex colours brighten a texture as well as darken it, with 0.5 as neutral.
    // On stage 0 the CURRENT argument is the vertex's diffuse colour.
    RS_SetStage(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    RS_SetStage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    RS_SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    RS_SetStage(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    RS_SetStage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    RS_SetStage(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);

    RS_Set(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    RS_Set(D3DRS_ZENABLE, D3DZB_TRUE);
    RS_Set(D3DRS_ZWRITEENABLE, 1);
    RS_Set(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    RS_Set(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    RS_Set(D3DRS_SPECULARENABLE, 0);
    // Blending stays on for every mode; opaque drawing comes from the factors ONE and ZERO, so
    // RS_SetBlend never has to toggle this.
    RS_Set(D3DRS_ALPHABLENDENABLE, 1);
    RS_Set(D3DRS_ALPHATESTENABLE, 0);
    RS_Set(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // Together with GREATER, pixels of alpha 5 or less out of 255 are dropped, depth included,
    // whenever a blend mode turns the test on.
    RS_Set(D3DRS_ALPHAREF, 5);
    RS_Set(D3DRS_ZBIAS, 0);

    RS_SetBlend(BLEND_OPAQUE);
    RS_SetFilter(true);
    RS_SetClamp(0);
}

/*
 * Checks the render state layer by what it lets through to the device: a state already set should
 * not be sent twice. The tests call the RS_ functions, then read a RecordingDevice in two ways:
 * its call log tells how often something was sent, its recorded states what the device holds now.
 * The caches differ in what makes them forget. RS_ResetCache makes plain states, stage states and
 * the vertex format go out again, while the blend mode and the cull flag outlast it, and light
 * records are forgotten through RS_ClearLightCache.
 */
#include <gtest/gtest.h>

#include "platform/image.h"
#include "platform/recording_device.h"
#include "render/renderstate.h"
#include "render/textures.h"

namespace {

// The state caches and the texture table are global and outlive a test. Without the resets in
// SetUp, a value left by an earlier test could hold back a call that the next one counts.
struct RenderStateTest : ::testing::Test {
    RecordingDevice rec;
    void SetUp() override {
        rec.Install();
        RS_ResetForTests();
        TEX_ResetTable();
    }
    // The recorder is a member, so it must be uninstalled before the fixture and the recorder are
    // destroyed.
    void TearDown() override { rec.Uninstall(); }

    // A 2 x 2 opaque PNG.
    static std::vector<uint8_t> SmallPng(uint8_t shade) {
        std::vector<uint8_t> px(2 * 2 * 4, shade);
        // The fill put the shade into alpha as well; bytes 3, 7, 11 and 15 are the alphas of the
        // four pixels and are set back to opaque.
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        return IMG_EncodePng(px.data(), 2, 2, false);
    }
};

TEST_F(RenderStateTest, RepeatedStateIsSentOnceUntilTheCacheIsReset) {
    RS_Set(D3DRS_ZENABLE, 1);
    RS_Set(D3DRS_ZENABLE, 1);
    EXPECT_EQ(rec.CountState(D3DRS_ZENABLE), 1);
    RS_Set(D3DRS_ZENABLE, 0);
    EXPECT_EQ(rec.CountState(D3DRS_ZENABLE), 2);

    // The device still holds 0, but the emptied cache cannot know that, so the same value has to
    // go out again.
    RS_ResetCache();
    RS_Set(D3DRS_ZENABLE, 0);
    EXPECT_EQ(rec.CountState(D3DRS_ZENABLE), 3);

    // A value equal to the marker is never taken as already sent.
    RS_Set(D3DRS_FOGCOLOR, RS_MARKER);
    // The marker stands for an unknown value in the cache, so storing it looks like nothing was
    // sent. The cost is a repeated call, never a missing one.
    RS_Set(D3DRS_FOGCOLOR, RS_MARKER);
    EXPECT_EQ(rec.CountState(D3DRS_FOGCOLOR), 2);

    // Stage states and the vertex format follow the same rule.
    RS_SetStage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    RS_SetStage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    RS_SetFVF(0x152);
    RS_SetFVF(0x152);
    EXPECT_EQ(rec.CountStage(0, D3DTSS_COLOROP), 1);
    // Direct3D 8 sets a fixed vertex format through SetVertexShader, so that is the call to count.
    EXPECT_EQ(rec.Count(Dev8Op::SetVertexShader), 1);
    RS_ResetCache();
    RS_SetStage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    RS_SetFVF(0x152);
    EXPECT_EQ(rec.CountStage(0, D3DTSS_COLOROP), 2);
    EXPECT_EQ(rec.Count(Dev8Op::SetVertexShader), 2);
}

TEST_F(RenderStateTest, BlendTableSendsItsFourStatesInOrder) {
    struct Row {
        BlendMode mode;
        uint32_t src, dest, zwrite, alphaTest;
    };
    // The result is source * src + target * dest. BLEND_MASK and BLEND_NONE both leave the colour
    // alone (0 and 1), but MASK still writes depth. BLEND_INV adds the same product twice, so a
    // source of 0.5 leaves the target unchanged.
    const Row rows[] = {
        {BLEND_ALPHA, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, 1},
        {BLEND_OPAQUE, D3DBLEND_ONE, D3DBLEND_ZERO, 1, 0},
        {BLEND_FADE, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, 0, 0},
        {BLEND_ADD, D3DBLEND_ONE, D3DBLEND_ONE, 0, 0},
        {BLEND_SUB, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0, 0},
        {BLEND_MASK, D3DBLEND_ZERO, D3DBLEND_ONE, 1, 1},
        {BLEND_NONE, D3DBLEND_ZERO, D3DBLEND_ONE, 0, 0},
        {BLEND_INV, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, 0, 0},
        {BLEND_BACK, D3DBLEND_ONE, D3DBLEND_ZERO, 0, 0},
        {BLEND_ALPHAZ, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        // Neighbouring rows share values, such as no depth write and no alpha test in BLEND_FADE
        // and BLEND_ADD. With a filled cache those would be held back and fewer than four calls
        // would arrive.
        RS_ResetCache();
        rec.ClearCalls();
        RS_SetBlend(r.mode);
        const std::vector<Dev8Call> sent = rec.Calls(Dev8Op::SetRenderState);
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(sent[0].a, (uint32_t)D3DRS_DESTBLEND);
        EXPECT_EQ(sent[0].b, r.dest);
        EXPECT_EQ(sent[1].a, (uint32_t)D3DRS_SRCBLEND);
        EXPECT_EQ(sent[1].b, r.src);
        EXPECT_EQ(sent[2].a, (uint32_t)D3DRS_ZWRITEENABLE);
        EXPECT_EQ(sent[2].b, r.zwrite);
        EXPECT_EQ(sent[3].a, (uint32_t)D3DRS_ALPHATESTENABLE);
        EXPECT_EQ(sent[3].b, r.alphaTest);
    }
}

TEST_F(RenderStateTest, UnknownBlendIsRecordedButSendsNothing) {
    RS_SetBlend((BlendMode)12);
    RS_SetBlend((BlendMode)12);
    EXPECT_EQ(rec.Count(Dev8Op::SetRenderState), 0);
    // The mode is stored even though no table row matches it, so a caller that saves and restores
    // the mode gets back what was set.
    EXPECT_EQ(RS_GetBlend(), (BlendMode)12);
    RS_SetBlend(BLEND_OPAQUE);
    EXPECT_EQ(rec.Count(Dev8Op::SetRenderState), 4);
    // The blend mode survives a cache reset: the same mode again sends nothing.
    RS_ResetCache();
    // The mode is compared before the state cache is asked, so a cache reset alone does not make
    // the current mode send its states again.
    RS_SetBlend(BLEND_OPAQUE);
    EXPECT_EQ(rec.Count(Dev8Op::SetRenderState), 4);
}

TEST_F(RenderStateTest, BlendFromNameReadsLettersSevenAndEight) {
    const struct {
        const char* name;
        BlendMode mode;
    } cases[] = {
        {"BLEND_ALPHA", BLEND_ALPHA}, {"BLEND_FADE", BLEND_FADE}, {"BLEND_ADD", BLEND_ADD},
        {"BLEND_SUB", BLEND_SUB},     {"BLEND_MASK", BLEND_MASK}, {"BLEND_INV", BLEND_INV},
        {"BLEND_BACK", BLEND_BACK},   {"BLEND_OPAQUE", BLEND_OPAQUE},
        {"BLEND_A", BLEND_OPAQUE},    // shorter than 8
        {"blend_al", BLEND_OPAQUE},   // letters compare exactly
        {"", BLEND_OPAQUE},
    };
    // Counting from one, letters seven and eight are the first two after the underscore. Both are
    // needed: ALPHA and ADD share the A and differ in L and D. Anything unmatched, too short or
    // null falls back to BLEND_OPAQUE.
    for (const auto& c : cases) EXPECT_EQ(RS_BlendFromName(c.name), c.mode) << c.name;
    EXPECT_EQ(RS_BlendFromName(nullptr), BLEND_OPAQUE);
}

TEST_F(RenderStateTest, NoTextureBindsTheWhiteRowAndRepeatsAreSkipped) {
    // The table was just reset, so the white picture lands in row 1. Both SmallPng temporaries
    // live until the load returns, and equal input gives them equal sizes.
    ASSERT_EQ(TEX_Load_MEM("TEX_FX_WHITE", SmallPng(255).data(), (int32_t)SmallPng(255).size()), 1);
    RS_SetTexture(0, 0);
    ASSERT_EQ(rec.Count(Dev8Op::SetTexture), 1);
    EXPECT_EQ(rec.texture[0], TEX_GetTexture(1));
    // Handle 0 is replaced by the white row before it is remembered, so the getter reports 1 and
    // binding row 1 next counts as a repeat.
    EXPECT_EQ(RS_GetTexture(0), 1);
    RS_SetTexture(1, 0);
    EXPECT_EQ(rec.Count(Dev8Op::SetTexture), 1);
}

TEST_F(RenderStateTest, ReloadedRowIsBoundAgain) {
    // A page picture row is released and loaded again with another picture:
    // the next bind of that row must reach the device with the new texture.
    const std::vector<uint8_t> a = SmallPng(10), b = SmallPng(200);
    const TexHandle row = TEX_Load_MEM("TEX_PAGEPIC", a.data(), (int32_t)a.size());
    ASSERT_NE(row, 0);
    RS_SetTexture(row, 0);
    TEX_Release(row);
    EXPECT_EQ(rec.texture[0], nullptr);  // the released texture is not left bound
    // The same name gets the same row back, so the handle alone cannot show that the picture
    // changed. If the release left the row remembered as bound, the next bind would be skipped.
    ASSERT_EQ(TEX_Load_MEM("TEX_PAGEPIC", b.data(), (int32_t)b.size()), row);
    RS_SetTexture(row, 0);
    // Two calls are the two binds; clearing the stage on release adds no SetTexture call to the
    // log.
    EXPECT_EQ(rec.Count(Dev8Op::SetTexture), 2);
    EXPECT_EQ(rec.texture[0], TEX_GetTexture(row));
    // 200 is the shade of the second picture; the first would give 10.
    EXPECT_EQ(static_cast<RecordingTexture*>(rec.texture[0])->bgra[0], 200);
}

TEST_F(RenderStateTest, LightCacheSendsRecordsAndEnablesOnce) {
    Dev8Light light;
    RS_SetLight(1, &light, false);
    RS_SetLight(1, &light, false);
    EXPECT_EQ(rec.Count(Dev8Op::SetLight), 1);
    EXPECT_EQ(rec.Count(Dev8Op::LightEnable), 1);
    // The last argument forces the record out although it is unchanged. The enable is tracked
    // separately and is not repeated.
    RS_SetLight(1, &light, true);
    EXPECT_EQ(rec.Count(Dev8Op::SetLight), 2);
    EXPECT_EQ(rec.Count(Dev8Op::LightEnable), 1);

    // Clearing the data cache re-sends the record but not the enable.
    RS_ClearLightCache();
    RS_SetLight(1, &light, false);
    EXPECT_EQ(rec.Count(Dev8Op::SetLight), 3);
    EXPECT_EQ(rec.Count(Dev8Op::LightEnable), 1);

    // Null disables an enabled light, once; a light never enabled sends nothing.
    RS_SetLight(1, nullptr, false);
    RS_SetLight(1, nullptr, false);
    RS_SetLight(2, nullptr, false);
    // The total of two is the first enable plus one disable. The second null for light 1 and the
    // null for light 2 add nothing.
    ASSERT_EQ(rec.Count(Dev8Op::LightEnable), 2);
    EXPECT_FALSE(rec.lightEnabled[1]);
    RS_SetLight(7, &light, false);  // out of range
    EXPECT_EQ(rec.Count(Dev8Op::SetLight), 3);
}

TEST_F(RenderStateTest, ClampIsSentDirectlyAndSurvivesSaveAndRestore) {
    RS_SetClamp(2);
    EXPECT_EQ(RS_GetClamp(), 2);
    // Mode 2 clamps V only, and mode 3 clamps U as well. Going from 3 back to the saved 2 must
    // therefore send U as wrapping again.
    EXPECT_EQ(rec.stageState[0][D3DTSS_ADDRESSU], (uint32_t)D3DTADDRESS_WRAP);
    EXPECT_EQ(rec.stageState[0][D3DTSS_ADDRESSV], (uint32_t)D3DTADDRESS_CLAMP);
    const int32_t saved = RS_GetClamp();
    RS_SetClamp(3);
    EXPECT_EQ(rec.stageState[0][D3DTSS_ADDRESSU], (uint32_t)D3DTADDRESS_CLAMP);
    RS_SetClamp(saved);
    EXPECT_EQ(rec.stageState[0][D3DTSS_ADDRESSU], (uint32_t)D3DTADDRESS_WRAP);
    EXPECT_EQ(rec.stageState[0][D3DTSS_ADDRESSV], (uint32_t)D3DTADDRESS_CLAMP);
    // The count is taken while mode 2 is set, so the repeat below must leave it unchanged.
    const int sent = rec.Count(Dev8Op::SetTextureStageState);
    RS_SetClamp(2);
    EXPECT_EQ(rec.Count(Dev8Op::SetTextureStageState), sent);
}

TEST_F(RenderStateTest, CullFlagIsItsOwnCache) {
    // The flag starts off, so asking for no culling first sends nothing.
    RS_SetCull(false);
    EXPECT_EQ(rec.CountState(D3DRS_CULLMODE), 0);
    RS_SetCull(true);
    EXPECT_EQ(rec.renderState[D3DRS_CULLMODE], (uint32_t)D3DCULL_CCW);
    EXPECT_TRUE(RS_IsCullOn());
    // After a cache reset the state cache no longer knows, but the flag does.
    RS_ResetCache();
    // RS_IsCullOn answers from the state cache, so it reads false after the reset even though the
    // device still culls. RS_SetCull goes by its own flag, which is still on, so the next call
    // sends nothing and the count stays at 1.
    EXPECT_FALSE(RS_IsCullOn());
    RS_SetCull(true);
    EXPECT_EQ(rec.CountState(D3DRS_CULLMODE), 1);
    RS_SetCull(false);
    EXPECT_EQ(rec.renderState[D3DRS_CULLMODE], (uint32_t)D3DCULL_NONE);
}

TEST_F(RenderStateTest, DefaultsAreSentOnceAndLeaveTheSceneStates) {
    RS_SetDefaults();
    const uint32_t expectStage[][2] = {
        {D3DTSS_COLOROP, D3DTOP_MODULATE2X}, {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
        {D3DTSS_COLORARG1, D3DTA_TEXTURE},   {D3DTSS_COLORARG2, D3DTA_CURRENT},
        {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},   {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
        {D3DTSS_MINFILTER, D3DTEXF_LINEAR},  {D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
        {D3DTSS_MIPFILTER, D3DTEXF_LINEAR},  {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
        {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
    };
    // The pairs are state and expected value, compared with what the device holds at stage 0.
    for (const auto& s : expectStage) EXPECT_EQ(rec.stageState[0][s[0]], s[1]) << "stage state " << s[0];
    // Blending stays enabled by default: ONE and ZERO give source * 1 + target * 0, which draws
    // opaque. The alpha test starts off, but its rule is ready: once enabled, alpha 6 passes and
    // alpha 5 does not.
    const uint32_t expectRs[][2] = {
        {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1}, {D3DRS_ZENABLE, 1},
        {D3DRS_ZWRITEENABLE, 1},                      {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},              {D3DRS_SPECULARENABLE, 0},
        {D3DRS_ALPHABLENDENABLE, 1},                  {D3DRS_ALPHATESTENABLE, 0},
        {D3DRS_ALPHAFUNC, D3DCMP_GREATER},            {D3DRS_ALPHAREF, 5},
        {D3DRS_ZBIAS, 0},                             {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    };
    for (const auto& s : expectRs) EXPECT_EQ(rec.renderState[s[0]], s[1]) << "render state " << s[0];
    EXPECT_TRUE(RS_IsFilterLinear());
    EXPECT_EQ(RS_GetClamp(), 0);

    // The second frame's defaults change nothing and send nothing.
    rec.ClearCalls();
    RS_SetDefaults();
    // An empty log covers every kind of recorded call, not just render states.
    EXPECT_TRUE(rec.calls.empty());
    RS_SetFilter(false);
    EXPECT_FALSE(RS_IsFilterLinear());
    // Turning linear filtering off switches the mip filter to point as well.
    EXPECT_EQ(rec.stageState[0][D3DTSS_MIPFILTER], (uint32_t)D3DTEXF_POINT);
}

}  // namespace

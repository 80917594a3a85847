// Fog and lights: the scene switches and what they send.
#include <gtest/gtest.h>

#include <bit>

#include "core/memory.h"
#include "platform/recording_device.h"
#include "render/batch.h"
#include "render/lights.h"
#include "render/maths.h"
#include "render/materials.h"
#include "render/renderstate.h"
#include "render/textures.h"

namespace {

// Runs each test with fog and lighting both disallowed, so a test has to allow what it wants to
// see sent.
class LightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec.Install();
        MEM_F_Init();
        MEM_F_Reset();
        TEX_ResetTable();
        RS_ResetCache();
        RS_ResetForTests();
        MTL_Reset();
        FOG_Allow(false);
        LIGHT_Allow(false);
        // Cleared last, because disallowing fog or lights can send states at once and those calls
        // would spoil the counts in the tests.
        rec.ClearCalls();
    }
    void TearDown() override {
        MTL_Reset();
        rec.Uninstall();
    }

    // The quad's content does not matter. It is queued because a material with nothing queued
    // sends no states, and the tests look at the states that Draw sends.
    void DrawOneQuad(int32_t material) {
        const PNCT_Vect c{};
        MTL_Get(material)->AddQuad(c, c, c, c);
        MTL_Get(material)->Draw();
    }

    RecordingDevice rec;
};

TEST_F(LightsTest, FogOffStaysOffThroughEveryMaterial) {
    const int32_t fogged = MTL_Create("MTL_FOGGED", MTL_TYPE_PNCT, 50);
    FOG_Allow(true);
    DrawOneQuad(fogged);
    EXPECT_EQ(rec.renderState[D3DRS_FOGENABLE], 1u);

    rec.ClearCalls();
    FOG_Allow(false);  // off at once
    EXPECT_EQ(rec.CountState(D3DRS_FOGENABLE), 1);
    EXPECT_EQ(rec.renderState[D3DRS_FOGENABLE], 0u);
    DrawOneQuad(fogged);
    EXPECT_EQ(rec.renderState[D3DRS_FOGENABLE], 0u);

    rec.ClearCalls();
    FOG_Allow(true);  // allowing alone sends nothing; the next material does
    EXPECT_EQ(rec.CountState(D3DRS_FOGENABLE), 0);
    DrawOneQuad(fogged);
    EXPECT_EQ(rec.renderState[D3DRS_FOGENABLE], 1u);
}

TEST_F(LightsTest, FogSetSendsLinearFogInTheOpaqueColour) {
    FOG_Set(85, 90.5f, 1.0f, 0.5f, 1.2f);
    // 0.5 x 255 = 127.5 is cut to 127 (7F), and 1.2 x 255 = 306 = 0x132 leaves 32. Alpha is FF.
    EXPECT_EQ(rec.renderState[D3DRS_FOGCOLOR], 0xFFFF7F32u);  // 1.2 keeps its low 8 bits (50)
    EXPECT_EQ(rec.renderState[D3DRS_FOGVERTEXMODE], D3DFOG_LINEAR);
    // Render states are 32-bit integers, so the distances travel as raw float bits, not as the
    // whole number 85.
    EXPECT_EQ(rec.renderState[D3DRS_FOGSTART], std::bit_cast<uint32_t>(85.0f));
    EXPECT_EQ(rec.renderState[D3DRS_FOGEND], std::bit_cast<uint32_t>(90.5f));
}

TEST_F(LightsTest, DirectionalLightsAreSentEveryTimeAndDisabledWhenLightingIsNotAllowed) {
    const Vect down(0, 0, 1);
    LIGHT_Allow(true);
    // The arguments are direction, diffuse r, g, b, ambient r, g, b, and the light's slot.
    LIGHT_SetDirectional(&down, 1, 0.9f, 0.8f, 0.4f, 0.4f, 0.4f, 0);
    EXPECT_EQ(rec.renderState[D3DRS_NORMALIZENORMALS], 1u);
    ASSERT_EQ(rec.Count(Dev8Op::SetLight), 1);
    EXPECT_TRUE(rec.lightEnabled[0]);
    const Dev8Light& l = rec.light[0];
    EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(l.Diffuse.g, 0.9f);
    EXPECT_EQ(l.Diffuse.a, 0.0f);
    EXPECT_EQ(l.Ambient.r, 0.4f);
    EXPECT_EQ(l.Specular.r, 0.0f);
    EXPECT_EQ(l.Direction.z, 1.0f);
    EXPECT_EQ(l.Range, 10000.0f);

    LIGHT_SetDirectional(&down, 0.2f, 0.2f, 0.2f, 0.4f, 0.4f, 0.4f, 0);
    // There was no ClearCalls in between, so 2 means that the second call was sent as well.
    EXPECT_EQ(rec.Count(Dev8Op::SetLight), 2);
    EXPECT_EQ(rec.light[0].Diffuse.r, 0.2f);

    rec.ClearCalls();
    LIGHT_Allow(false);
    EXPECT_FALSE(rec.lightEnabled[0]);
    EXPECT_EQ(rec.renderState[D3DRS_LIGHTING], 0u);
    // Disallowing lighting switches off slots that are already on, but does not block later calls:
    // this one enables slot 0 again.
    LIGHT_SetDirectional(&down, 1, 1, 1, 0, 0, 0, 0);
    EXPECT_TRUE(rec.lightEnabled[0]);

    // Lights outside 0-3 are ignored.
    rec.ClearCalls();
    // 4 and -1 are the nearest values outside the range, and neither may reach the device.
    LIGHT_SetDirectional(&down, 1, 1, 1, 0, 0, 0, 4);
    LIGHT_Disable(-1);
    EXPECT_TRUE(rec.calls.empty());
}

}  // namespace

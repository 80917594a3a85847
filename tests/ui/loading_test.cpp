/*
 * Checks the loading screen by what it sends to the graphics device: LOAD_OnProgress runs against
 * a RecordingDevice, and the tests read back the calls and vertices it noted. The recorder goes in
 * before DEV_Init, so that the device start also runs on it. Window, config and device state are
 * globals, which is why SetUp resets them for each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/appwindow.h"
#include "core/config.h"
#include "platform/recording_device.h"
#include "render/batch.h"
#include "render/device.h"
#include "render/renderstate.h"
#include "render/textures.h"
#include "ui/loading.h"

namespace {

struct LoadingTest : ::testing::Test {
    RecordingDevice rec;
    void SetUp() override {
        rec.Install();
        RS_ResetForTests();
        appWindow = AppWindow{};
        appConfig = AppConfig{};
        appConfig.width = 800;
        appConfig.height = 600;
        deviceState = DeviceState{};
        TEX_ResetTable();
        ASSERT_TRUE(DEV_Init());
        // Set a second time so that the size is 800 by 600 whatever DEV_Init left in appConfig;
        // the pixel checks multiply by these numbers.
        appConfig.width = 800;
        appConfig.height = 600;
        // The device is ready while the archive loads, as after DEV_Begin:
        // the loading screen's message pump never waits.
        appWindow.active = appWindow.renderReady = 1;
        // Drops what DEV_Init recorded, so that the counts in a test start at 0.
        rec.ClearCalls();
    }
    void TearDown() override {
        rec.Uninstall();
        deviceState = DeviceState{};
        appWindow = AppWindow{};
    }
    // The four corners of each quad drawn, in pixels.
    std::vector<std::vector<PRCT_Vect>> Quads() const {
        std::vector<std::vector<PRCT_Vect>> out;
        for (const Dev8Call& c : rec.Calls(Dev8Op::DrawPrimitiveUP)) {
            // The recorder keeps a call's vertices as raw bytes, so their number comes from the
            // byte size.
            std::vector<PRCT_Vect> v(c.bytes.size() / sizeof(PRCT_Vect));
            std::memcpy(v.data(), c.bytes.data(), v.size() * sizeof(PRCT_Vect));
            out.push_back(v);
        }
        return out;
    }
};

}  // namespace

TEST_F(LoadingTest, TheBarsTwoPartsMeetAtTheLoadedShare) {
    for (float x : {0.0f, 0.5f, 1.0f}) {
        rec.ClearCalls();
        LOAD_OnProgress(x, false);
        EXPECT_EQ(rec.Count(Dev8Op::Present), 1);
        const auto quads = Quads();
        ASSERT_EQ(quads.size(), 4u);  // background, the part to load, the loaded part, logo
        // The bar spans 0.4 to 0.6 of the width, 320 to 480 pixels; at x = 0.5 its parts meet at
        // 0.5 x 800 = 400. At 0 and at 1 one part has no width but is still drawn, so the count
        // stays at four.
        const float b = (0.4f + 0.2f * x) * 800.0f;
        const auto& empty = quads[1];
        const auto& full = quads[2];
        EXPECT_NEAR(empty[0].x, b, 0.01f);
        EXPECT_NEAR(empty[1].x, 0.6f * 800.0f, 0.01f);
        EXPECT_NEAR(full[0].x, 0.4f * 800.0f, 0.01f);
        EXPECT_NEAR(full[1].x, b, 0.01f);
        // Empty bar from the upper half of the texture, full bar from the lower.
        EXPECT_FLOAT_EQ(empty[0].u, x);
        EXPECT_FLOAT_EQ(empty[3].v, 0.5f);
        EXPECT_FLOAT_EQ(full[0].v, 0.5f);
        EXPECT_FLOAT_EQ(full[1].u, x);
        EXPECT_NEAR(full[0].y, 0.58f * 600.0f, 0.01f);
        EXPECT_NEAR(full[3].y, 0.68f * 600.0f, 0.01f);
        EXPECT_FLOAT_EQ(quads[0][0].z, 0.9997f);
        EXPECT_FLOAT_EQ(quads[3][0].z, 0.0003f);
    }
}

TEST_F(LoadingTest, QuietOrALostDeviceDrawsNothing) {
    LOAD_OnProgress(0.5f, true);
    EXPECT_EQ(rec.Count(Dev8Op::BeginScene), 0);
    rec.cooperativeLevel = D3DERR_DEVICELOST;
    LOAD_OnProgress(0.5f, false);
    EXPECT_EQ(rec.Count(Dev8Op::DrawPrimitiveUP), 0);
    EXPECT_EQ(rec.Count(Dev8Op::Present), 0);
    rec.cooperativeLevel = D3D_OK;
    LOAD_OnProgress(0.5f, false);
    EXPECT_EQ(rec.Count(Dev8Op::Present), 1);
}

// The camera: its projection and view maths, project and unproject of known
// points, the shake, and what it sends to the device.
#include <gtest/gtest.h>

#include <cmath>

#include "core/config.h"
#include "core/timer.h"
#include "platform/recording_device.h"
#include "render/camera.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        appConfig.width = 800;
        appConfig.height = 600;
        camera = Camera{};
        frameTimer.dt = 0;
        rec.Install();
    }
    void TearDown() override { rec.Uninstall(); }

    // Eye at (15, 0, -10) looking along +y (forward), up -z (the sky).
    void LookAlongTheCorridor() {
        camera.wantedPosition = Vect(15, 0, -10);
        camera.wantedForward = Vect(0, 1, 0);
        camera.wantedUp = Vect(0, 0, -1);
        CAM_Update();
    }

    RecordingDevice rec;
};

TEST_F(CameraTest, ProjectionAtEightHundredBySixHundred) {
    CAM_Apply();
    const Matrix4& p = camera.projection;
    EXPECT_NEAR(p.m[0][0], 1.81066f, 1e-5);
    EXPECT_NEAR(p.m[1][1], 2.41421f, 1e-5);
    EXPECT_NEAR(p.m[2][2], 1.0002f, 1e-6);
    EXPECT_NEAR(p.m[3][2], -0.10002f, 1e-6);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    // The aspect follows the back-buffer size at once.
    appConfig.width = 1024, appConfig.height = 768;
    CAM_Apply();
    EXPECT_NEAR(camera.projection.m[0][0], 2.41421f / (1024.0f / 768.0f), 1e-5);
    // Projection, view and the identity world go to the device.
    EXPECT_EQ(rec.Count(Dev8Op::SetTransform), 6);
    EXPECT_EQ(rec.projection.m[0][0], camera.projection.m[0][0]);
    EXPECT_EQ(rec.world.m[1][1], 1.0f);
    EXPECT_EQ(rec.world.m[3][0], 0.0f);
}

TEST_F(CameraTest, LookAtMovesTheEyeToTheOriginFacingPlusZ) {
    Matrix4 v;
    const Vect eye(1, 2, 3), at(1, 7, 3), up(0, 0, -1);
    CAM_LookAtLH(&v, &eye, &at, &up);
    Vect p;
    const Vect ahead(1, 12, 3);
    v.TransformPoint(&p, &ahead);
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 0, 1e-5);
    EXPECT_NEAR(p.z, 10, 1e-5);
    const Vect above(1, 2, 2);  // one unit toward the up vector: up in view space
    v.TransformPoint(&p, &above);
    EXPECT_NEAR(p.y, 1, 1e-5);
}

TEST_F(CameraTest, ProjectAndUnprojectKnownPoints) {
    LookAlongTheCorridor();
    struct Case {
        Vect world;
        float x, y;  // expected pixels (y down)
    };
    // 10 units ahead: the centre; 1 unit up at distance d appears cot(fov/2)/d of half the height above.
    const float cot = 1.0f / std::tan(CAM_FIELD_OF_VIEW / 2);
    const Case cases[] = {
        {Vect(15, 10, -10), 400, 300},
        {Vect(15, 10, -11), 400, 300 - 300 * cot / 10},
        {Vect(16, 20, -10), 400 + 400 * cot / (800.0f / 600.0f) / 20, 300},
    };
    for (const Case& c : cases) {
        Vect s;
        CAM_Project(&c.world, &s);
        EXPECT_NEAR(s.x, c.x, 1e-2) << c.world.x << "," << c.world.y << "," << c.world.z;
        EXPECT_NEAR(s.y, c.y, 1e-2);
        const float d = c.world.y;
        EXPECT_NEAR(s.z, CAM_FAR / (CAM_FAR - CAM_NEAR) * (1 - CAM_NEAR / d), 1e-5);
        Vect back;
        CAM_Unproject(&s, &back);
        EXPECT_NEAR(back.x, c.world.x, 2e-3);
        EXPECT_NEAR(back.y, c.world.y, 2e-3);
        EXPECT_NEAR(back.z, c.world.z, 2e-3);
    }
    // Fractions of the screen.
    Vect f;
    CAM_WorldToScreen(&f, Vect(15, 10, -11));
    EXPECT_NEAR(f.x, 0.5f, 1e-5);
    EXPECT_NEAR(f.y, (300 - 300 * cot / 10) / 600, 1e-5);
    EXPECT_EQ(f.z, 0.0f);
}

TEST_F(CameraTest, ScreenToWorldOfTheOriginsScreenPositionIsTheOrigin) {
    camera.wantedPosition = Vect(3, -8, -6);
    camera.wantedForward = Vect(-0.2f, 1, 0.6f);
    camera.wantedUp = Vect(0, 0, -1);
    CAM_Update();
    Vect s, w;
    CAM_WorldToScreen(&s, Vect(0, 0, 0));
    CAM_ScreenToWorld(&w, s.x, s.y);
    EXPECT_NEAR(w.x, 0, 1e-3);
    EXPECT_NEAR(w.y, 0, 1e-3);
    EXPECT_NEAR(w.z, 0, 1e-3);
}

TEST_F(CameraTest, UnprojectThroughASingularMatrixLeavesTheOutputAlone) {
    Matrix4 zero{};
    Matrix4 identity;
    identity.SetIdentity();
    const CameraViewport vp = CAM_Viewport();
    Vect out(7, 7, 7);
    const Vect in(1, 2, 0.5f);
    EXPECT_FALSE(CAM_UnprojectPoint(&out, &in, &vp, &zero, &identity, &identity));
    EXPECT_EQ(out, Vect(7, 7, 7));
}

TEST_F(CameraTest, ShakeDecaysOnRealTimeAndStaysSmall) {
    camera.wantedForward = Vect(0, 1, 0);
    camera.wantedUp = Vect(0, 0, -1);
    CAM_Shake(2);
    CAM_Shake(1);  // a smaller shake does not shorten it
    EXPECT_EQ(camera.shake, 2.0f);
    frameTimer.dt = 0.1f;
    frameTimer.gameDt = 0;  // paused: the shake still runs
    bool moved = false;
    for (int frame = 1; frame <= 17; ++frame) {
        CAM_Update();
        EXPECT_NEAR(camera.shake, 2.0f - 0.1f * frame, 1e-4);
        // Pitch and roll of at most 0.03 radians each.
        const float angle = std::acos(std::fmin(1.0f, MATH_Dot(camera.forward, camera.wantedForward)));
        EXPECT_LE(angle, 0.0301f * 1.5f);
        moved |= angle > 1e-4f;
        EXPECT_NEAR(MATH_Dot(camera.forward, camera.up), 0, 1e-5);
        // The wanted pose is never touched, so nothing accumulates.
        EXPECT_EQ(camera.wantedForward, Vect(0, 1, 0));
    }
    EXPECT_TRUE(moved);
    for (int frame = 0; frame < 5; ++frame) CAM_Update();
    EXPECT_EQ(camera.shake, 0.0f);
    EXPECT_EQ(camera.forward, Vect(0, 1, 0));
    EXPECT_EQ(camera.up, Vect(0, 0, -1));
}

TEST_F(CameraTest, ShakeDrawsTwoRandomNumbersEvenAtZero) {
    camera.wantedForward = Vect(0, 1, 0);
    camera.wantedUp = Vect(0, 0, -1);
    struct Case {
        float shake, dt;
        int draws;
    };
    const Case cases[] = {{0, 0, 2}, {0, 0.1f, 0}, {0.5f, 0.1f, 2}, {0.05f, 0.1f, 0}};
    for (const Case& c : cases) {
        camera.shake = c.shake;
        frameTimer.dt = c.dt;
        MATH_SetRandState(1);
        CAM_Update();
        const uint32_t after = MATH_GetRandState();
        MATH_SetRandState(1);
        for (int i = 0; i < c.draws; ++i) MATH_Rand();
        EXPECT_EQ(after, MATH_GetRandState()) << c.shake << " " << c.dt;
    }
}

}  // namespace

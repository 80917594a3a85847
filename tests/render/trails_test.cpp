// Engine flames from mesh points, ribbons following objects, and the
// streamer-trail pool.
#include <gtest/gtest.h>

#include <cmath>

#include "core/timer.h"
#include "game/objects.h"
#include "render/flashes.h"
#include "render/lines.h"
#include "render/meshes.h"
#include "render/trails.h"
#include "tests/render/fx_test_helpers.h"
#include "tests/render/mesh_fixtures.h"

namespace {

using fxtest::QueuedScreen;
using fxtest::QueuedWorld;

using fxtest::FlameMesh;

class TrailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fxtest::SetUpScene(rec);
        MESH_Init();
        OBJ_Init();
        lineState = LineState{};
        THRUST_Reset();
        TRAIL_ClearAll();
        frameTimer.speed = 1;
    }
    void TearDown() override {
        MEM_F_Reset();
        rec.Uninstall();
    }
    RecordingDevice rec;
};

TEST_F(TrailsTest, FlameIsASpriteFromTheMeshPointsWithTheDefaultWidth) {
    const int32_t thrust = MTL_Create("MTL_FX_THRUST", MTL_TYPE_PRCT, ORDER_FX);
    const int32_t glare = MTL_Create("MTL_FX_GLARE", MTL_TYPE_PRCT, ORDER_FX2);
    THRUST_SetMaterial(thrust);
    ASSERT_EQ(thrustState.material, thrust);
    const std::vector<uint8_t> bytes = FlameMesh().Write();
    GameObject* obj = OBJ_New(nullptr);
    obj->mesh = MESH_Load("BFM_FLAME", bytes.data(), (int32_t)bytes.size());
    obj->position = Vect(0, 10, 0);
    objectLists.current = obj;
    THRUST_SetEffects(1, 0);
    THRUST_SetColour(0.3f, 0.5f, 0.8f);
    THRUST_Draw(1, 2, -1);

    // Width 0.4 x 2 = 0.8; the base moves 0.4 x width along the flame.
    const Vect base(0.32f, 10, 0), end(2.32f, 10, 0), across(0.32f, 10, 0.8f);
    Vect P, T, W;
    CAM_Project(&base, &P);
    CAM_Project(&end, &T);
    CAM_Project(&across, &W);
    const float L = (P - T).Length(), w = (P - W).Length();
    const auto v = QueuedScreen(thrust);
    ASSERT_EQ(v.size(), 6u);
    // The flame runs to the right on screen; d points back to the base (-x).
    EXPECT_NEAR(v[0].x, P.x + L, 1e-3);  // the tail
    EXPECT_NEAR(v[0].y, P.y, 1e-3);
    EXPECT_NEAR(v[5].x, P.x - w, 1e-3);  // corner 3 just past the base
    EXPECT_NEAR(v[1].y, P.y + w, 1e-3);
    EXPECT_NEAR(v[2].y, P.y - w, 1e-3);
    EXPECT_FLOAT_EQ(v[0].z, (P.z + T.z) / 2);
    EXPECT_FLOAT_EQ(v[5].u, 1);
    EXPECT_EQ(v[0].colour, QUAD_PackColour(0.3f, 0.5f, 0.8f, 1));
    // With glow, a bottom-left glare at the base.
    const auto g = QueuedScreen(glare);
    ASSERT_EQ(g.size(), 6u);
    EXPECT_FLOAT_EQ(g[0].v, 0.5f);

    // A flame pointing straight away from the camera keeps a w-sized sprite.
    GameObject* away = OBJ_New(nullptr);
    MeshBuilder b = FlameMesh();
    for (auto& nv : b.namedVertices)
        if (nv.first == "V_TD01")
            for (size_t i = 0; i < b.vertices.size(); ++i)
                if (b.vertices[i].x == 0 && b.vertices[i].y == 1 && b.vertices[i].z == 0) nv.second = (int32_t)i;
    const std::vector<uint8_t> awayBytes = b.Write();
    away->mesh = MESH_Load("BFM_AWAY", awayBytes.data(), (int32_t)awayBytes.size());
    away->position = Vect(0.5f, 10, 0.5f);
    objectLists.current = away;
    THRUST_SetEffects(0, 0);
    THRUST_Draw(1, 2, 0.5f);
    const auto v2 = QueuedScreen(thrust);
    ASSERT_EQ(v2.size(), 12u);
    const float spread = std::hypot(v2[6].x - v2[11].x, v2[6].y - v2[11].y);
    EXPECT_GT(spread, 1.0f);
}

TEST_F(TrailsTest, FlamesNeedAScreenQuadMaterial) {
    const int32_t world = MTL_Create("MTL_FX_THRUST", MTL_TYPE_PNCT, ORDER_FX);
    THRUST_SetMaterial(world);
    EXPECT_EQ(thrustState.material, 0);
    GameObject* obj = OBJ_New(nullptr);
    obj->position = Vect(0, 10, 0);
    objectLists.current = obj;
    THRUST_Draw(1, 2, -1);  // no mesh either: nothing queued, no crash
    EXPECT_TRUE(QueuedWorld(world).empty());
    THRUST_SetFlicker(0.4f);
    THRUST_Reset();
    EXPECT_EQ(thrustState.flicker, 0);
    EXPECT_FLOAT_EQ(thrustState.green, 0.3f);
}

class RibbonTest : public TrailsTest {
protected:
    void SetUp() override {
        TrailsTest::SetUp();
        material = MTL_Create("MTL_BALLTRAIL01", MTL_TYPE_PNCT, ORDER_FX);
        target = OBJ_New(nullptr);
        target->position = Vect(0, 10, 0);
    }
    // One frame: run the processes and count the quads the ribbon queued.
    size_t Frame(float dt) {
        frameTimer.dt = dt;
        target->position.x += 0.1f;
        OBJ_RunAll(false);
        const size_t quads = QueuedWorld(material).size() / 6;
        MTL_Get(material)->Reset();
        MEM_F_Reset();
        return quads;
    }
    int32_t material = 0;
    GameObject* target = nullptr;
};

TEST_F(RibbonTest, StripAppearsAtThreeSamplesAndKeepsAtMostNineteen) {
    GameObject* ribbon = RIBBON_Create(target, material, 0.4f, 40, 0.05f);
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->userI2, 19);
    EXPECT_EQ(ribbon->link, target);
    std::vector<size_t> quads;
    for (int i = 0; i < 30; ++i) quads.push_back(Frame(0.06f));
    // A sample each frame (0.06 > 0.05): the third makes a strip of three
    // points, two quads.
    EXPECT_EQ(quads[0], 0u);
    EXPECT_EQ(quads[1], 0u);
    EXPECT_EQ(quads[2], 2u);
    EXPECT_EQ(quads[3], 3u);
    EXPECT_EQ(quads[29], 18u);
    EXPECT_EQ(quads[28], 18u);

    // The ribbon ends once its target dies, and its strip goes at once.
    OBJ_Kill(target);
    EXPECT_EQ(Frame(0.06f), 0u);
    EXPECT_EQ(ribbon->state, OBJSTATE_DYING);
}

TEST_F(RibbonTest, TargetAlreadyDyingDrawsNothingAndNoMaterialMakesNoRibbon) {
    EXPECT_EQ(RIBBON_Create(target, 0, 0.4f, 8, 0.05f), nullptr);
    GameObject* ribbon = RIBBON_Create(target, material, 0.4f, 8, 0.05f);
    OBJ_Kill(target);
    EXPECT_EQ(Frame(0.2f), 0u);
    EXPECT_EQ(ribbon->state, OBJSTATE_DYING);
}

TEST_F(RibbonTest, WidthTapersFromTheHeadInTheObjectColour) {
    GameObject* ribbon = RIBBON_Create(target, material, 0.5f, 4, 0.05f);
    ribbon->colour = Colour(255, 0, 51, 255);
    frameTimer.dt = 0.06f;
    for (int i = 0; i < 6; ++i) {
        target->position.x += 1;
        OBJ_RunAll(false);
        if (i < 5) {
            MTL_Get(material)->Reset();
            MEM_F_Reset();
        }
    }
    const auto v = QueuedWorld(material);
    ASSERT_EQ(v.size(), 3u * 6);  // four samples at most: three quads
    // Head width 0.5; the side of a strip along x is +-z.
    EXPECT_NEAR(std::fabs(v[0].z), 0.5f, 1e-5);
    EXPECT_NEAR(std::fabs(v[6].z), 0.375f, 1e-5);
    EXPECT_EQ(v[0].colour, QUAD_PackColour(1, 0, 0.2f, 1));
}

TEST_F(TrailsTest, ActiveStreamerKeepsItsSegmentLengthRisesAndDraws) {
    const int32_t material = MTL_Create("MTL_STREAMER", MTL_TYPE_PNCT, ORDER_FX);
    GameObject* owner = OBJ_New(nullptr);
    owner->position = Vect(0, 10, 0);
    StreamerTrail& t = streamerTrailPool.trails[0];
    t.active = 1;
    t.owner = owner;
    t.width = 0.2f;
    t.material = material;
    t.count = 5;
    t.segmentLength = 0.5f;
    for (int i = 0; i < 5; ++i) t.points[i] = Vect(-(float)i, 10, 0);
    frameTimer.gameDt = 0.1f;
    TRAIL_UpdateAll();
    for (int i = 1; i < 5; ++i) {
        EXPECT_NEAR((t.points[i] - t.points[i - 1]).Length(), 0.5f, 1e-5) << i;
        EXPECT_LT(t.points[i].z, 0) << i;  // drifting up
    }
    EXPECT_EQ(QueuedWorld(material).size(), 4u * 6);

    TRAIL_ClearAll();
    EXPECT_EQ(t.active, 0);
    EXPECT_EQ(t.colour.r, 0);
    EXPECT_EQ(streamerTrailPool.count, 0);
}

}  // namespace

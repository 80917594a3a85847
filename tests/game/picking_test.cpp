// Mouse picking: a point strictly inside a projected quad or an object's
// projected collision triangles, in one winding only, with nothing beyond the
// far plane.
#include "game/picking.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/config.h"
#include "game/objects.h"
#include "render/camera.h"
#include "world_fixtures.h"

namespace {

class PickingTest : public ::testing::Test {
protected:
    void SetUp() override {
        appConfig.width = 800;
        appConfig.height = 600;
        // Looking along +z from (0, 0, -10) with +y up on the screen.
        Vect eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
        CAM_PerspectiveFovLH(&camera.projection, CAM_FIELD_OF_VIEW, 800.0f / 600.0f, CAM_NEAR, CAM_FAR);
        CAM_LookAtLH(&camera.view, &eye, &at, &up);
        camera.position = eye;
    }

    // Which winding of the quad (0,0)-(1,0)-(1,1)-(0,1) in the z = 0 plane is
    // the hit one, found from the projection itself.
    static bool FirstWindingIsPositive() {
        Vect q[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, s[3];
        for (int i = 0; i < 3; i++) CAM_Project(&q[i], &s[i]);
        float side = (s[1].y - s[0].y) * (s[0].x - s[2].x) - (s[1].x - s[0].x) * (s[0].y - s[2].y);
        return side > 0;
    }

    // The mouse fraction over a world point.
    static void MouseAt(const Vect& w, float* mx, float* my) {
        Vect s;
        CAM_Project(&w, &s);
        *mx = s.x / 800.0f;
        *my = s.y / 600.0f;
    }
};

TEST_F(PickingTest, QuadIsHitStrictlyInsideInOneWindingOnly) {
    Vect p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    bool positive = FirstWindingIsPositive();
    const Vect* fwd[4] = {&p[0], &p[1], &p[2], &p[3]};
    const Vect* rev[4] = {&p[3], &p[2], &p[1], &p[0]};
    const Vect* const* hitOrder = positive ? fwd : rev;
    const Vect* const* missOrder = positive ? rev : fwd;

    float mx, my;
    MouseAt(Vect(0.5f, 0.5f, 0), &mx, &my);
    EXPECT_TRUE(PICK_PointInQuad(mx, my, hitOrder[0], hitOrder[1], hitOrder[2], hitOrder[3]));
    EXPECT_FALSE(PICK_PointInQuad(mx, my, missOrder[0], missOrder[1], missOrder[2], missOrder[3]));

    // Outside, and exactly on the edge x = 0 (the screen's centre column).
    MouseAt(Vect(1.5f, 0.5f, 0), &mx, &my);
    EXPECT_FALSE(PICK_PointInQuad(mx, my, hitOrder[0], hitOrder[1], hitOrder[2], hitOrder[3]));
    EXPECT_FALSE(PICK_PointInQuad(0.5f, my, hitOrder[0], hitOrder[1], hitOrder[2], hitOrder[3]));
}

TEST_F(PickingTest, QuadWithACornerBeyondTheFarPlaneIsNeverHit) {
    Vect p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1000}, {0, 1, 0}};
    bool positive = FirstWindingIsPositive();
    float mx, my;
    MouseAt(Vect(0.3f, 0.3f, 0), &mx, &my);
    if (positive)
        EXPECT_FALSE(PICK_PointInQuad(mx, my, &p[0], &p[1], &p[2], &p[3]));
    else
        EXPECT_FALSE(PICK_PointInQuad(mx, my, &p[3], &p[2], &p[1], &p[0]));
}

TEST_F(PickingTest, ObjectIsHitThroughItsCollisionTriangles) {
    world_test::BoxMesh box;
    world_test::BuildBox(box, Vect(-1, 0, 0), Vect(0, 1, 1));
    world_test::Register(box, 592, "BFM_TESTPICK");
    GameObject obj;
    std::memset(&obj, 0, sizeof obj);
    obj.mesh = 592;
    obj.position = Vect(0, 0, 0);  // world x 0..1, y 0..1, z -1..0
    obj.forward = Vect(0, 1, 0);
    obj.up = Vect(0, 0, -1);
    obj.scale = Vect(1, 1, 1);

    float mx, my;
    MouseAt(Vect(0.5f, 0.5f, 0), &mx, &my);
    EXPECT_TRUE(PICK_PointInObject(mx, my, &obj));
    MouseAt(Vect(3.0f, 0.5f, 0), &mx, &my);
    EXPECT_FALSE(PICK_PointInObject(mx, my, &obj));

    // A first triangle reaching beyond the far plane ends the test, whatever
    // the later triangles hold.
    box.positions[box.triangles[0].v[0]] = Vect(0, 0, -1000);
    obj.worldValid = 0;
    MouseAt(Vect(0.5f, 0.5f, 0), &mx, &my);
    EXPECT_FALSE(PICK_PointInObject(mx, my, &obj));

    box.mesh.collision = nullptr;
    EXPECT_FALSE(PICK_PointInObject(mx, my, &obj));
    std::memset(&meshTable.rows[592], 0, sizeof meshTable.rows[592]);
}

}  // namespace

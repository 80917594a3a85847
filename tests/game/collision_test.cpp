// Sphere collision: face, edge and vertex contacts with their slide
// responses, against single triangles and against placed, turned and scaled
// objects with a collision mesh.
#include "game/collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/objects.h"
#include "render/meshes.h"
#include "world_fixtures.h"

namespace {

// A triangle in the z = 0 plane, counter-clockwise seen from +z, normal +z.
const Vect kA(0, 0, 0), kB(1, 0, 0), kC(0, 1, 0), kUp(0, 0, 1);

class CollisionTriangleTest : public ::testing::Test {
protected:
    void SetUp() override {
        collisionState = CollisionState();
        collisionState.up = Vect(0, 0, 1);
    }
    bool Hit(Vect* p, float r, const Vect& n = kUp) {
        CollisionTriangle t{};
        t.normal = n;
        return COL_SphereVsTriangle(p, r, &t, &kA, &kB, &kC, &n);
    }
};

TEST_F(CollisionTriangleTest, FaceContactsAndMisses) {
    struct Case { Vect p; bool hit; float z; } cases[] = {
        {{0.2f, 0.2f, 0.1f}, true, 0.3f},    // inside, 0.1 above: moved up to r
        {{0.2f, 0.2f, 0.0f}, true, 0.3f},    // centre on the plane: depth r
        {{0.2f, 0.2f, -0.01f}, false, -0.01f},  // behind the plane
        {{0.2f, 0.2f, 0.3f}, true, 0.3f},    // exactly at r: a contact of depth 0
        {{0.2f, 0.2f, 0.31f}, false, 0.31f}, // out of reach
        {{2.0f, 2.0f, 0.1f}, false, 0.1f},   // beyond every edge and vertex
    };
    for (const Case& c : cases) {
        Vect p = c.p;
        EXPECT_EQ(Hit(&p, 0.3f), c.hit) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_NEAR(p.z, c.z, 1e-6f);
        EXPECT_FLOAT_EQ(p.x, c.p.x);
        EXPECT_FLOAT_EQ(p.y, c.p.y);
    }
}

TEST_F(CollisionTriangleTest, EdgeContactPushesRadiallyAwayFromTheEdge) {
    // Beside edge A-B (y < 0), within r of the edge line, low enough that the
    // contact is sideways: the push keeps x and drops the vertical part.
    Vect p(0.5f, -0.2f, 0.05f);
    ASSERT_TRUE(Hit(&p, 0.3f));
    float dist = std::sqrt(0.2f * 0.2f + 0.05f * 0.05f);
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_NEAR(p.y, -0.2f - (0.3f - dist) * (0.2f / dist), 1e-5f);
    EXPECT_FLOAT_EQ(p.z, 0.05f);
    EXPECT_NEAR(collisionState.worldPushNormal.y, -0.2f / dist, 1e-5f);
}

TEST_F(CollisionTriangleTest, PastTheEndOfAnEdgeTheVertexPushes) {
    Vect p(-0.2f, -0.1f, 0.05f);
    ASSERT_TRUE(Hit(&p, 0.3f));
    float len = std::sqrt(0.04f + 0.01f + 0.0025f);
    float depth = 0.3f - len;
    EXPECT_NEAR(p.x, -0.2f - depth * 0.2f / len, 1e-5f);
    EXPECT_NEAR(p.y, -0.1f - depth * 0.1f / len, 1e-5f);
    EXPECT_FLOAT_EQ(p.z, 0.05f);  // sideways: never lifted

    Vect far(-0.5f, -0.5f, 0.05f);
    EXPECT_FALSE(Hit(&far, 0.3f));
}

TEST_F(CollisionTriangleTest, WallContactsNeitherLiftNorPress) {
    // A wall leaning back: normal (1, 0, -0.6) normalised, through the origin.
    Vect n(1, 0, -0.6f);
    n.Normalise();
    Vect a(0, 0, 0), b(0, 1, 0), c(0.6f, 0, 1);
    CollisionTriangle t{};
    Vect p = Vect(0.12f, 0.2f, 0.2f) + n * 0.1f;  // 0.1 in front of the wall
    Vect before = p;
    ASSERT_TRUE(COL_SphereVsTriangle(&p, 0.3f, &t, &a, &b, &c, &n));
    EXPECT_NEAR(p.x, before.x + 0.2f * n.x, 1e-5f);
    EXPECT_FLOAT_EQ(p.y, before.y);
    EXPECT_FLOAT_EQ(p.z, before.z);
}

TEST_F(CollisionTriangleTest, MaskedContactKindsDoNotPush) {
    collisionState.responseMask = COL_RESPONSE_AGAINST_Z | COL_RESPONSE_ALONG_Z;
    Vect p(0.2f, 0.2f, 0.1f);
    EXPECT_TRUE(Hit(&p, 0.3f));
    EXPECT_FLOAT_EQ(p.z, 0.1f);
}

TEST(Direction2D, UnitDirectionInThePlane) {
    Vect from(1, 1, 5), to(4, 5, -2), dir;
    float d = 0;
    COL_Direction2D(&from, &dir, &to, &d);
    EXPECT_FLOAT_EQ(d, 5.0f);
    EXPECT_FLOAT_EQ(dir.x, 0.6f);
    EXPECT_FLOAT_EQ(dir.y, 0.8f);
    EXPECT_FLOAT_EQ(dir.z, 0.0f);
    COL_Direction2D(&from, &dir, &from, nullptr);
    EXPECT_TRUE(dir == Vect(0, 0, 0));
}

// Objects: a unit block in the block-mesh frame placed as a block instance.
class CollisionObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        collisionState = CollisionState();
        world_test::BuildBox(box, Vect(-1, 0, 0), Vect(0, 1, 1));
        world_test::Register(box, 591, "BFM_TESTBOX");
        std::memset(&obj, 0, sizeof obj);
        obj.mesh = 591;
        obj.position = Vect(5, 10, 0);
        obj.forward = Vect(0, 1, 0);
        obj.up = Vect(0, 0, -1);
        obj.scale = Vect(1, 1, 1);
    }
    void TearDown() override { std::memset(&meshTable.rows[591], 0, sizeof meshTable.rows[591]); }
    world_test::BoxMesh box;
    GameObject obj;
};

TEST_F(CollisionObjectTest, SphereRestingOnTheTopFaceMovesStraightUp) {
    Vect c(5.5f, 10.5f, -1.2f);  // the top is at z = -1; 0.1 deep
    ASSERT_TRUE(COL_SphereVsObject(&c, 0.3f, &obj));
    EXPECT_NEAR(c.x, 5.5f, 1e-5f);
    EXPECT_NEAR(c.y, 10.5f, 1e-5f);
    EXPECT_NEAR(c.z, -1.3f, 1e-5f);
    EXPECT_NEAR(collisionState.worldPushNormal.z, -1.0f, 1e-5f);
    EXPECT_EQ(collisionState.current, &obj);
}

TEST_F(CollisionObjectTest, SphereAgainstAWallSlidesWithoutLifting) {
    Vect c(4.8f, 10.5f, -0.5f);  // 0.2 from the x = 5 wall
    ASSERT_TRUE(COL_SphereVsObject(&c, 0.3f, &obj));
    EXPECT_NEAR(c.x, 4.7f, 1e-5f);
    EXPECT_NEAR(c.y, 10.5f, 1e-5f);
    EXPECT_NEAR(c.z, -0.5f, 1e-5f);
    EXPECT_NEAR(collisionState.worldPushNormal.x, -1.0f, 1e-5f);

    Vect clear(4.6f, 10.5f, -0.5f);
    EXPECT_FALSE(COL_SphereVsObject(&clear, 0.3f, &obj));
    EXPECT_NEAR(clear.x, 4.6f, 1e-5f);
}

TEST_F(CollisionObjectTest, TurnedObjectGivesWorldNormals) {
    // A quarter turn about up: the block's local +x face now faces world +y.
    obj.forward = Vect(0, 1, 0);
    obj.up = Vect(0, 0, -1);
    MATH_YawBasis(&obj.forward, &obj.up, 0.25f * MATH_TWO_PI);
    obj.worldValid = obj.inverseValid = 0;
    Matrix4* w = obj.GetWorldMatrix();
    Vect localOut(0.2f, 0.5f, 0.5f), world;
    w->TransformPoint(&world, &localOut);  // 0.2 outside the x = 0 face
    Vect c = world;
    ASSERT_TRUE(COL_SphereVsObject(&c, 0.3f, &obj));
    Vect local(0.3f, 0.5f, 0.5f), expected;
    w->TransformPoint(&expected, &local);
    EXPECT_NEAR(c.x, expected.x, 1e-4f);
    EXPECT_NEAR(c.y, expected.y, 1e-4f);
    EXPECT_NEAR(c.z, expected.z, 1e-4f);
    Vect dir = expected - world;
    dir.Normalise();
    EXPECT_NEAR(collisionState.worldPushNormal.x, dir.x, 1e-4f);
    EXPECT_NEAR(collisionState.worldPushNormal.y, dir.y, 1e-4f);
}

TEST_F(CollisionObjectTest, ScaledObjectKeepsTheContactDistanceInTheWorld) {
    obj.scale = Vect(2, 2, 2);  // top now at z = -2
    Vect c(5.5f, 10.5f, -2.2f);
    ASSERT_TRUE(COL_SphereVsObject(&c, 0.3f, &obj));
    EXPECT_NEAR(c.z, -2.3f, 1e-4f);

    // A zero scale cannot be touched (and yields no NaN).
    obj.scale = Vect(0, 1, 1);
    obj.worldValid = obj.inverseValid = 0;
    Vect d(5.5f, 10.5f, -0.5f);
    EXPECT_FALSE(COL_SphereVsObject(&d, 0.3f, &obj));
    EXPECT_FLOAT_EQ(d.z, -0.5f);
}

TEST_F(CollisionObjectTest, ObjectWithoutACollisionMeshNeverStopsASphere) {
    box.mesh.collision = nullptr;
    Vect c(5.5f, 10.5f, -0.5f);
    EXPECT_FALSE(COL_SphereVsObject(&c, 0.3f, &obj));
    obj.mesh = 0;
    EXPECT_FALSE(COL_SphereVsObject(&c, 0.3f, &obj));
    EXPECT_FLOAT_EQ(c.x, 5.5f);
}

TEST_F(CollisionObjectTest, TheSchedulersCurrentObjectIsLeftAlone) {
    GameObject caller{};
    objectLists.current = &caller;
    Vect c(5.5f, 10.5f, -1.2f);
    COL_SphereVsObject(&c, 0.3f, &obj);
    EXPECT_EQ(objectLists.current, &caller);
    objectLists.current = nullptr;
}

}  // namespace

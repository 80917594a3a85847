// Drawing meshes: device buffers made on first draw and released by a reset,
// parts queued with the current object's world matrix, and one frame on the
// GL device where the mesh lands where its object's world matrix says.
#include <gtest/gtest.h>

#include "gl_frames.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/appwindow.h"
#include "core/memory.h"
#include "game/objects.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "platform/recording_device.h"
#include "render/camera.h"
#include "render/materials.h"
#include "render/meshes.h"
#include "render/renderstate.h"
#include "render/textures.h"
#include "tests/render/mesh_fixtures.h"

namespace {

struct MeshDrawTest : ::testing::Test {
    std::vector<uint8_t> bytes = BoxMesh().Write();
    int32_t id = 0;

    void SetUp() override {
        MEM_F_Init();
        MTL_Reset();
        MESH_Init();
        OBJ_Init();
        id = MESH_Load("BFM_BOX", bytes.data(), (int32_t)bytes.size());
        ASSERT_GT(id, 0);
    }
    GameObject* Drawable(int32_t mesh, const Vect& at) {
        GameObject* obj = OBJ_New(nullptr);
        obj->SetMesh(mesh, true);
        obj->state = OBJSTATE_RUNNING;
        obj->position = at;
        return obj;
    }
    void Frame() {
        MEM_F_Reset();
        OBJ_DrawAll();
        MTL_DrawAll();
    }
};

TEST_F(MeshDrawTest, PartsDrawWithTheObjectsWorldMatrix) {
    RecordingDevice rec;
    rec.Install();
    RS_ResetCache();
    GameObject* obj = Drawable(id, Vect(5, 6, 7));
    obj->scale = Vect(2, 2, 2);
    Frame();
    EXPECT_EQ(rec.Count(Dev8Op::CreateVertexBuffer), 1);
    EXPECT_EQ(rec.Count(Dev8Op::CreateIndexBuffer), 1);
    const std::vector<Dev8Call> draws = rec.Calls(Dev8Op::DrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].a, (uint32_t)D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws[0].c, 24u);  // the part's vertex range
    EXPECT_EQ(draws[0].e, 12u);  // triangles
    const Matrix4* w = obj->GetWorldMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(rec.world.m[r][c], w->m[r][c]);
    EXPECT_EQ(rec.world.m[3][0], 5.0f);
    EXPECT_EQ(rec.world.m[0][0], -2.0f) << "local +x is the object's left: world -x";

    // The next frame reuses the buffers and uploads nothing.
    const int locks = rec.Count(Dev8Op::BufferLock);
    Frame();
    EXPECT_EQ(rec.Count(Dev8Op::CreateVertexBuffer), 1);
    EXPECT_EQ(rec.Count(Dev8Op::BufferLock), locks);
    rec.Uninstall();
}

TEST_F(MeshDrawTest, ResetReleasesEachBufferOnceAndTheNextDrawMakesThemAgain) {
    RecordingDevice rec;
    rec.Install();
    RS_ResetCache();
    const int32_t clone = MESH_Clone(id, "BFM_BOX2A");
    Drawable(id, Vect(0, 0, 0));
    Drawable(clone, Vect(3, 0, 0));
    Frame();
    EXPECT_EQ(rec.Count(Dev8Op::CreateVertexBuffer), 2) << "the clone has buffers of its own";
    EXPECT_EQ(rec.liveBuffers, 4);
    MESH_ReleaseAllBuffers();
    EXPECT_EQ(rec.liveBuffers, 0);
    EXPECT_EQ(rec.Count(Dev8Op::BufferRelease), 4);
    MESH_ReleaseAllBuffers();
    EXPECT_EQ(rec.Count(Dev8Op::BufferRelease), 4);
    Frame();
    EXPECT_EQ(rec.Count(Dev8Op::CreateVertexBuffer), 4);
    EXPECT_EQ(rec.Count(Dev8Op::DrawIndexedPrimitive), 4);
    // A part whose material handle is 0 is skipped.
    MESH_ReplaceMaterial(clone, MESH_Get(clone)->materials[0], 0);
    rec.ClearCalls();
    Frame();
    EXPECT_EQ(rec.Count(Dev8Op::DrawIndexedPrimitive), 1);
    MESH_ReleaseAllBuffers();
    rec.Uninstall();
}

TEST_F(MeshDrawTest, GLFrameShowsTheMeshWhereItsWorldMatrixPutsIt) {
    constexpr uint32_t W = 96, H = 96;
    Dev8* dev = TEST_CreateGLDevice(W, H);
    ASSERT_NE(dev, nullptr);
const Dev8Viewport vp{0, 0, W, H, 0, 1};
    dev->SetViewport(vp);
    RS_ResetCache();
    RS_SetDefaults();
    RS_Set(D3DRS_LIGHTING, 0);

    // Looking down the corridor from above and behind, as the level camera does.
    Matrix4 view, proj;
    const Vect eye(0, -6, -4), at(0, 0, 0), up(0, 0, -1);
    CAM_LookAtLH(&view, &eye, &at, &up);
    CAM_PerspectiveFovLH(&proj, 0.7853982f, 1.0f, 0.1f, 500.0f);
    Dev8Matrix m;
    std::memcpy(&m, &view, sizeof m);
    dev->SetTransform(D3DTS_VIEW, m);
    std::memcpy(&m, &proj, sizeof m);
    dev->SetTransform(D3DTS_PROJECTION, m);

    GameObject* obj = Drawable(id, Vect(-1.5f, 0, 0));
    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
    Frame();
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> px = TEST_SaveFrame(dev, "mesh_box_left_of_centre", &w, &h);
    ASSERT_EQ(px.size(), (size_t)W * H * 4);

    // The box spans world x -1.5..-0.5 (its local x -1..0 turned to world -x),
    // y 0..1 and 1 unit up from z 0: project its centre through the same matrices.
    Matrix4 identity;
    identity.SetIdentity();
    const CameraViewport cvp{0, 0, (float)W, (float)H, 0, 1};
    Vect centre(-1.0f, 0.5f, -0.5f), screen;
    CAM_ProjectPoint(&screen, &centre, &cvp, &proj, &view, &identity);
    auto isBlue = [&](int x, int y) {
        const uint8_t* c = &px[((size_t)y * W + x) * 4];
        return c[0] == 0 && c[1] == 0 && c[2] == 255;
    };
    EXPECT_FALSE(isBlue((int)screen.x, (int)screen.y)) << "the box covers its projected centre";
    EXPECT_LT(screen.x, W / 2.0f) << "world -x is the left of the screen";
    EXPECT_TRUE(isBlue((int)W - 10, (int)screen.y)) << "nothing on the other side";
    (void)obj;
    MESH_ReleaseAllBuffers();
    DEV8_Set(nullptr);
}

}  // namespace

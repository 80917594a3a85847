// One GL frame of the level's solid objects from the built content: a row of
// blocks of every type and a wall, queued by the block update and the scenery
// pass and drawn by the materials, seen from where the level camera sits.
#include <gtest/gtest.h>

#include "gl_frames.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/appwindow.h"
#include "core/lmo_format.h"
#include "core/memory.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "game/scenery.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "render/camera.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/meshes.h"
#include "render/renderstate.h"
#include "render/textures.h"
#include "ui/modes.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> g_archive;
std::vector<std::vector<uint8_t>> g_kept;

// Registers the archive's textures, materials and meshes as the bulk load does.
void LoadContent() {
    std::ifstream f(fs::path(TSV_BUILD_DIR) / "Tessavon.lmo", std::ios::binary);
    g_archive.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    std::vector<LMO_Entry> entries;
    std::string why;
    ASSERT_TRUE(LMO_ParseArchive(g_archive.data(), g_archive.size(), &entries, &why)) << why;
    for (const char* kind : {"TEX", "MTL", "BFM"}) {
        for (const LMO_Entry& e : entries) {
            if (std::strncmp(e.cid, kind, 3) != 0) continue;
            g_kept.emplace_back(g_archive.begin() + e.offset, g_archive.begin() + e.offset + e.size);
            g_kept.back().push_back(0);
            std::vector<uint8_t>& b = g_kept.back();
            if (kind[0] == 'T') TEX_Load_MEM(e.cid, b.data(), e.size);
            if (kind[0] == 'M') MTL_Load_MEM(e.cid, (char*)b.data());
            if (kind[0] == 'B') MESH_Load(e.cid, b.data(), e.size);
        }
        if (kind[0] == 'M') MTL_ParseAll();
    }
}

TEST(WorldDraw, BlocksOfEveryTypeAndAWallInOneFrame) {
    constexpr uint32_t W = 320, H = 240;
    Dev8* dev = TEST_CreateGLDevice(W, H);
    ASSERT_NE(dev, nullptr);
    RS_SetDefaults();
    RS_Set(D3DRS_LIGHTING, 0);

    MEM_F_Init();
    MTL_Reset();
    MESH_Init();
    OBJ_Init();
    levelState = LevelState();
    modeState = ModeState();
    gameState = GameState();
    // Fog and lighting start off, as at program start; a level start allows them.
    FOG_Allow(false);
    LIGHT_Allow(false);
    LoadContent();
    MAP_InitMaterials();
    MAP_Clear();
    for (auto& row : mapGrid)
        for (MapSquare& s : row) s.height = 0;

    // Six cubes, one per type, across row 8; a tall block behind; a wall.
    for (int t = 0; t < BLK_TYPE_COUNT; t++) {
        Block* b = BLK_Alloc();
        b->shape = (int16_t)BLK_FindShape("111A");
        b->type = (int16_t)t;
        b->x = (int16_t)(9 + 2 * t);
        b->y = 8;
        BLK_Link(b);
        b->z = b->restZ = BLK_RestHeight(b);
    }
    Block* tall = BLK_Alloc();
    tall->shape = (int16_t)BLK_FindShape("222");
    tall->x = 14;
    tall->y = 12;
    BLK_Link(tall);
    tall->z = tall->restZ = BLK_RestHeight(tall);
    LevelObject& wall = levelState.objects[levelState.objectCount++];
    wall = LevelObject();
    wall.kind = SCN_KIND_WALL;
    wall.x = 8;
    wall.y = 11;
    wall.scale = 1;
    wall.mesh = SCN_LoadMesh(&wall);
    ASSERT_NE(wall.mesh, 0);
    levelState.scrollRow = 2;

    // The level camera's pose: one row behind the scroll, nine above, pitched down.
    Vect eye(15, 1, -9), forward(0, 1, 0), up(0, 0, -1);
    MATH_PitchBasis(&forward, &up, -0.9f);
    Vect at = eye + forward;
    Matrix4 view, proj;
    CAM_LookAtLH(&view, &eye, &at, &up);
    CAM_PerspectiveFovLH(&proj, CAM_FIELD_OF_VIEW, (float)W / (float)H, CAM_NEAR, CAM_FAR);
    Dev8Matrix m;
    std::memcpy(&m, &view, sizeof m);
    dev->SetTransform(D3DTS_VIEW, m);
    std::memcpy(&m, &proj, sizeof m);
    dev->SetTransform(D3DTS_PROJECTION, m);

    dev->Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    MEM_F_Reset();
    SCN_Draw();
    BLK_Update(false);
    EXPECT_EQ(levelState.blockInstanceCount, 7);
    EXPECT_EQ(levelState.sceneryInstanceCount, 1);
    MTL_DrawAll();

    uint32_t w = 0, h = 0;
    std::vector<uint8_t> px = TEST_SaveFrame(dev, "world_blocks_of_each_type_and_a_wall", &w, &h);
    ASSERT_EQ(px.size(), (size_t)W * H * 4);

    // Each cube covers the projection of its centre, and the types look apart.
    Matrix4 identity;
    identity.SetIdentity();
    const CameraViewport cvp{0, 0, (float)W, (float)H, 0, 1};
    std::vector<uint32_t> seen;
    for (int t = 0; t < BLK_TYPE_COUNT; t++) {
        Vect centre(9.5f + 2 * t, 8.5f, -1.0f), s;  // the middle of the top face
        CAM_ProjectPoint(&s, &centre, &cvp, &proj, &view, &identity);
        ASSERT_TRUE(s.x >= 0 && s.x < W && s.y >= 0 && s.y < H) << t;
        const uint8_t* c = &px[((size_t)s.y * W + (size_t)s.x) * 4];
        EXPECT_GT(c[0] + c[1] + c[2], 60) << "type " << t << " is drawn";
        seen.push_back((uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | c[2]);
    }
    EXPECT_NE(seen[BLK_TYPE_NORM], seen[BLK_TYPE_RECY]);
    EXPECT_NE(seen[BLK_TYPE_NORM], seen[BLK_TYPE_PERM]);
    EXPECT_NE(seen[BLK_TYPE_RECY], seen[BLK_TYPE_PERM]);

    MESH_ReleaseAllBuffers();
    DEV8_Set(nullptr);
}

}  // namespace

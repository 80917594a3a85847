// Stage frames: the real start-up on the built content, stage 1 loaded from
// the archive, and frames of the level world drawn at places along the level.
// Each frame is saved under build/test-output/ so that people can see it.
#include <gtest/gtest.h>

#include "built_game.h"

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/window.h"
#include "core/appwindow.h"
#include "core/archive.h"
#include "core/config.h"
#include "core/files.h"
#include "game/blocks.h"
#include "game/levelcamera.h"
#include "game/leveldraw.h"
#include "game/levelfile.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "platform/dev8.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "render/camera.h"
#include "render/device.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/renderstate.h"

namespace {

struct StageFrames : BuiltGame {


    // One frame of the level pass, as the game draws it in play.
    std::vector<uint8_t> DrawFrame(const std::string& name, uint32_t* w, uint32_t* h) {
        EXPECT_TRUE(DEV_BeginScene());
        DEV_SetViewport(-1, -1);
        DEV_Clear(1, (int)(levelState.fogColour[0] * 255), (int)(levelState.fogColour[1] * 255),
                  (int)(levelState.fogColour[2] * 255));
        CAM_Apply();
        RS_SetDefaults();
        // The level's lighting and fog, as the game rules set them each frame.
        Vect dir = camera.forward;
        dir.Normalise();
        LIGHT_Allow(true);
        LIGHT_SetDirectional(&dir, levelState.ambient[0] * 2.5f, levelState.ambient[1] * 2.5f,
                             levelState.ambient[2] * 2.5f, 0.4f, 0.4f, 0.4f, 0);
        FOG_Allow(true);
        FOG_Set(levelState.fogMin, levelState.fogMax, levelState.fogColour[0], levelState.fogColour[1],
                levelState.fogColour[2]);
        RS_Set(D3DRS_LIGHTING, 1);
        LEV_Draw();
        MTL_DrawAll();
        DEV_EndScene();

        std::vector<uint8_t> px = SaveFrame(name, w, h);
        DEV_Present();
        return px;
    }
};

// The pixel at a world point, or null when it falls off the screen.
const uint8_t* PixelAt(const std::vector<uint8_t>& px, uint32_t w, uint32_t h, const Vect& world) {
    Vect s;
    CAM_Project(&world, &s);
    if (s.z <= 0 || s.z >= 1 || s.x < 0 || s.y < 0 || s.x >= (float)w || s.y >= (float)h) return nullptr;
    return &px[((size_t)(uint32_t)s.y * w + (uint32_t)s.x) * 4];
}

bool IsClearColour(const uint8_t* p) {
    const int r = (int)(levelState.fogColour[0] * 255), g = (int)(levelState.fogColour[1] * 255),
              b = (int)(levelState.fogColour[2] * 255);
    return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
}

}  // namespace

TEST_F(StageFrames, StageOneShowsItsCorridorBlocksAndScenery) {
    ASSERT_TRUE(LEV_Load("L01"));
    EXPECT_STREQ(levelState.levelName, "L01");
    ASSERT_GT(levelState.blockCount, 0);
    ASSERT_GT(levelState.objectCount, 0);

    GameObject craft{};
    gameState.craft = &craft;
    int framesWithBlocks = 0;
    for (float row : {0.0f, 22.0f, 60.0f, 120.0f, 170.0f}) {
        levelState.scrollRow = row;
        // The craft hovers mid-corridor a few rows ahead; the camera follows it.
        const int32_t y = (int32_t)row + 6;
        int32_t l = 0, r = 29;
        while (l < 29 && !MAP_IsLevelSquare(mapGrid[y][l].type)) ++l;
        r = l;
        while (r < 29 && MAP_IsLevelSquare(mapGrid[y][r + 1].type)) ++r;
        craft.position = Vect((float)(l + r + 1) * 0.5f, (float)y, MAP_GetHeight((float)(l + r + 1) * 0.5f, (float)y) - 1);
        craft.worldValid = craft.inverseValid = 0;
        LEV_SnapCamera();
        LEV_UpdateCamera();
        CAM_Update();

        uint32_t w = 0, h = 0;
        const std::string name = "stage01_row" + std::to_string((int)row);
        const std::vector<uint8_t> px = DrawFrame(name, &w, &h);
        SCOPED_TRACE(name);

        // The floor under the craft is drawn, not the clear colour.
        const Vect floor(craft.position.x, craft.position.y + 2, MAP_GetHeight(craft.position.x, craft.position.y + 2));
        const uint8_t* p = PixelAt(px, w, h, floor);
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(IsClearColour(p));

        // A block in view shows at its place on screen.
        for (int32_t i = 0; i < levelState.blockCount; ++i) {
            const Block& b = blockPool[i];
            if (!b.shape || b.y < row + 3 || b.y > row + 14) continue;
            Vect centre;
            BLK_GetCentre(&centre, &b);
            const uint8_t* q = PixelAt(px, w, h, centre);
            if (!q) continue;
            EXPECT_FALSE(IsClearColour(q));
            ++framesWithBlocks;
            break;
        }
    }
    EXPECT_GT(framesWithBlocks, 0);
    gameState.craft = nullptr;
}

TEST_F(StageFrames, EveryStageLoadsFromTheArchive) {
    for (int stage = 1; stage <= 50; ++stage) {
        char name[8];
        std::snprintf(name, sizeof name, "L%02d", stage);
        SCOPED_TRACE(name);
        ASSERT_TRUE(LEV_Load(name));
        // Row 5 holds the start run of the corridor; marks, blocks and scenery exist.
        bool startRun = false;
        for (int x = 0; x < 30; ++x) startRun = startRun || MAP_IsLevelSquare(mapGrid[5][x].type);
        EXPECT_TRUE(startRun);
        EXPECT_GT(levelState.markCount, 2);
        EXPECT_GT(levelState.blocksDestructible, 0);
        EXPECT_GT(levelState.objectCount, 0);
    }
}

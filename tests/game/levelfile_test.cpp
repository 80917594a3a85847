#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "../app/temp_folder.h"
#include "core/files.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/levelfile.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "game/scenery.h"
#include "game/spawners.h"
#include "render/materials.h"

namespace {

bool ReadText(const std::string& text) { return LEV_ReadText(text.data(), text.size()); }

std::string WriteText() {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    EXPECT_TRUE(LEV_WriteText(f));
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// The square lines of n rows of a flat floor with walls at columns 5 and 24.
std::string MapRows(int rows) {
    std::string s = "MAP 30 " + std::to_string(rows) + "\n";
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 30; ++x) {
            const char* type = (x < 5 || x > 24) ? "OUT01" : (x == 5 || x == 24) ? "Vert" : "IN01";
            s += std::string(type) + " " + (x == 5 || x == 24 ? "-1.25" : "0.00") + " 0.5 0.6 0.7\n";
        }
    return s;
}

struct LevelFileTest : ::testing::Test {
    void SetUp() override {
        MTL_Reset();
        MAP_Clear();
    }
};

}  // namespace

TEST_F(LevelFileTest, SavedLevelReadsBackTheSame) {
    const int32_t decal = MTL_Create("MTL_D_TEST", MTL_TYPE_PNCT, ORDER_DECAL);
    ASSERT_NE(decal, 0);
    std::string text = "TX1 2 3 1 1 2\nMPOS 12.5\nLIGHT 11 45 1 0.25 0.5 0.75 0.4 0.5 0.6\n" + MapRows(40) +
                       "OBJ 0\nDECAL 1\nMTL_D_TEST 6 10 9 14 6 1.0 0.5 0.5 0.8\nEND\n"
                       "111A Norm 10 12 255 0 0\n111B BrkA 10 12 0 255 0\n211A Perm 14 20 1 2 3\nEND\n"
                       "Vert1 12 30 0.250000 1.000000\nPATH 3 0 0 2 0 2 2\nCNT 3\nTurret1 6 25 0 1\nEND\n"
                       "Speed1Now 6\nWait 20\nEndOfLevel 35\nEND\n";
    ASSERT_TRUE(ReadText(text));
    EXPECT_EQ(levelState.textureNumbers[0], 2);
    EXPECT_EQ(levelState.textureNumbers[4], 2);
    EXPECT_FLOAT_EQ(levelState.scrollRow, 12.5f);
    EXPECT_FLOAT_EQ(levelState.fogColour[2], 0.75f);
    EXPECT_EQ(mapGrid[3][5].type, SQ_VERT);
    EXPECT_EQ(levelState.decalCount, 1);
    EXPECT_EQ(levelState.decals[0].orientation, 6);
    EXPECT_EQ(levelState.blockCount, 3);
    // The second block stacks on the first.
    EXPECT_EQ(blockCells[12][10].count, 2);
    EXPECT_LT(blockPool[1].restZ, blockPool[0].restZ);
    EXPECT_EQ(levelState.blocksDestructible, 2);  // the permanent block does not count
    ASSERT_EQ(spawnerTable.count, 2);
    EXPECT_EQ(spawnerTable.spawners[0].count, 3);
    EXPECT_EQ(spawnerTable.spawners[0].pointCount, 3);
    EXPECT_EQ(levelState.markCount, 3);
    EXPECT_EQ(levelState.marks[2].kind, MARK_ENDOFLEVEL);

    const std::string first = WriteText();
    ASSERT_TRUE(ReadText(first));
    EXPECT_EQ(WriteText(), first);
    // The map is written up to its last level row plus 20.
    EXPECT_NE(first.find("MAP 30 59\n"), std::string::npos);
}

TEST_F(LevelFileTest, KeywordsAndNamesAreMatchedAsTheFormatSays) {
    std::string text = "MPOSITION 7\nmpos 9\nTX1 3 3 3 3 3\n" + MapRows(2) +
                       "END\n"
                       "NoSuchShape Norm 1 1 1 1 1\n111A NoSuchType 8 8 10 10 10\nend\n"
                       "NoSuchBaddie 8 8 0 1\nPATH 2 0 0 1 0\ncnt 4\nspin1 9 9 0 1\nend\n"
                       "speed4now 10\nEndOfLevel 11\nNoSuchMark 12\nWait 12\nend\n";
    ASSERT_TRUE(ReadText(text));
    EXPECT_FLOAT_EQ(levelState.scrollRow, 7.0f);  // only the first three letters count; "mpos" is skipped
    EXPECT_EQ(levelState.textureNumbers[0], 3);
    // An unknown shape makes no block; an unknown type is "Norm".
    int blocks = 0;
    for (int i = 0; i < levelState.blockCount; ++i)
        if (blockPool[i].shape) {
            ++blocks;
            EXPECT_EQ(blockPool[i].type, BLK_TYPE_NORM);
        }
    EXPECT_EQ(blocks, 1);
    // An unknown baddie keeps its record without a type; its path and count still apply.
    ASSERT_EQ(spawnerTable.count, 2);
    EXPECT_EQ(spawnerTable.spawners[0].type, 0);
    EXPECT_EQ(spawnerTable.spawners[0].count, 4);
    EXPECT_EQ(spawnerTable.spawners[1].type, BAD_FindType("Spin1"));
    // Lower-case names; "EndOfLevel" is a mark, not the end; one mark per row.
    ASSERT_EQ(levelState.markCount, 3);
    EXPECT_EQ(levelState.marks[0].kind, MARK_SPEED4NOW);
    EXPECT_EQ(levelState.marks[1].kind, MARK_ENDOFLEVEL);
    EXPECT_EQ(levelState.marks[2].kind, MARK_WAIT);
    EXPECT_EQ(levelState.marks[2].row, 12);
}

TEST_F(LevelFileTest, MapOnlyFileWithoutEnd) {
    ASSERT_TRUE(ReadText(MapRows(2)));
    EXPECT_EQ(mapGrid[1][10].type, SQ_IN01);
    EXPECT_EQ(mapGrid[2][10].type, SQ_OUT01);  // as the clear left it
    EXPECT_EQ(levelState.blockCount, 0);
    EXPECT_EQ(spawnerTable.count, 0);
    EXPECT_EQ(levelState.markCount, 0);
    // Defaults of the texture numbers before the first part is read.
    EXPECT_EQ(levelState.textureNumbers[1], 2);
}

TEST_F(LevelFileTest, MapOfTheWrongWidthIsRefused) {
    EXPECT_FALSE(ReadText("TX1 4 4 4 4 4\nMAP 29 1\nIN01 0 0.5 0.5 0.5\nEND\n"));
    EXPECT_EQ(mapGrid[0][10].type, SQ_OUT01);
}

TEST_F(LevelFileTest, PathLengthsUseHeightsAtTheRawOffsets) {
    std::string text = MapRows(10) + "END\nEND\nVert1 20 5 0 1\nPATH 3 0 0 2 0 2 2\nEND\nEND\n";
    ASSERT_TRUE(ReadText(text));
    const Spawner& s = spawnerTable.spawners[0];
    ASSERT_EQ(s.pointCount, 3);
    const float h00 = MAP_GetHeight(0, 0), h20 = MAP_GetHeight(2, 0), h22 = MAP_GetHeight(2, 2);
    // The clamp of the height query reads (0, 3), (2, 3), (2, 3).
    EXPECT_FLOAT_EQ(h00, MAP_GetHeight(0, 3));
    EXPECT_FLOAT_EQ(s.points[0].length, std::sqrt(4.0f + (h00 - h20) * (h00 - h20)));
    EXPECT_FLOAT_EQ(s.points[1].length, std::sqrt(4.0f + (h20 - h22) * (h20 - h22)));
    EXPECT_FLOAT_EQ(s.points[2].length, std::sqrt(8.0f + (h22 - h00) * (h22 - h00)));
}

// Bad files are read as far as they are valid and never write outside a table.
TEST_F(LevelFileTest, BadInputIsDroppedOrCut) {
    const struct {
        const char* what;
        std::string tail;
    } cases[] = {
        {"block outside the map", "END\n111A Norm 29 499 1 1 1\n411 Norm 27 5 1 1 1\n111A Norm -3 5 1 1 1\nEND\n"},
        {"spawner outside the map", "END\nEND\nVert1 400 -2 0 1\nPATH 40 0 0 1 0 2 0 3 0\nEND\n"},
        {"mark outside the map", "END\nEND\nEND\nWait 9000\nWait -4\nEND\n"},
        {"huge counts", "OBJ 2000000000\nEND\n"},
        {"cut-off block line", "END\n111A Norm 4"},
        {"long names", "END\n" + std::string(200, 'X') + " " + std::string(300, 'Y') + " 1 1 1 1 1\nEND\n"},
        {"bad numbers", "END\n111A Norm 4 x 1 1 1\nEND\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MAP_Clear();
        EXPECT_TRUE(ReadText(MapRows(8) + c.tail));
        for (int i = 0; i < levelState.blockCount; ++i) {
            const Block& b = blockPool[i];
            if (!b.shape) continue;
            EXPECT_GE(b.x, 0);
            EXPECT_LE(b.x + blockShapes[b.shape].sizeX, 30);
            EXPECT_LE(b.y + blockShapes[b.shape].sizeY, 500);
        }
        for (int i = 0; i < spawnerTable.count; ++i) {
            const Spawner& s = spawnerTable.spawners[i];
            EXPECT_LE(s.pointCount, SPAWN_MAX_POINTS);
            if (s.type) {
                EXPECT_GE(s.x, 0);
                EXPECT_LT(s.x, 30);
            }
        }
        EXPECT_EQ(levelState.markCount, 0);
    }
}

TEST_F(LevelFileTest, DecalsAndSceneryNeedTheirMaterialAndMesh) {
    MTL_Create("MTL_D_OK", MTL_TYPE_PNCT, ORDER_DECAL);
    std::string text = MapRows(10) +
                       "OBJ 2\nWall 6 6 0 0 0 1 0 0 64 64 64\nPillar 7 7 0 0 0 1 0 0 64 64 64\n"
                       "DECAL 3\nMTL_D_NONE 6 2 8 4 0 1 1 1 1\nMTL_D_OK 6 2 8 4 9 1 1 1 1\n"
                       "MTL_D_OK 20 2 31 4 0 1 1 1 1\nEND\n";
    ASSERT_TRUE(ReadText(text));
    EXPECT_EQ(levelState.objectCount, 0);  // no meshes are loaded here
    ASSERT_EQ(levelState.decalCount, 1);   // no material; outside the map
    EXPECT_EQ(levelState.decals[0].orientation, 0);
}

TEST_F(LevelFileTest, MissingLevelIsAFailure) {
    std::strcpy(levelState.levelName, "L07");
    EXPECT_FALSE(LEV_Load("testplay"));
    EXPECT_STREQ(levelState.levelName, "L07");  // TESTPLAY in any case leaves the name
    EXPECT_FALSE(LEV_Load("NOSUCHLEVEL"));
    EXPECT_STREQ(levelState.levelName, "NOSUCHLEVEL");
    EXPECT_FALSE(LEV_Load(levelState.levelName));  // a reload by the level's own name
    EXPECT_STREQ(levelState.levelName, "NOSUCHLEVEL");
}

TEST_F(LevelFileTest, SaveWritesIntoTheLevelsFolderOfTheDataFolder) {
    TempFolder temp;
    AppPaths saved = appPaths;
    const std::u16string dir = temp.Wide();
    dir.copy(appPaths.dataDir, 511);
    appPaths.dataDir[dir.size()] = 0;

    ASSERT_TRUE(ReadText(MapRows(3) + "END\n111A Norm 8 1 9 9 9\nEND\nEND\nWait 6\nEND\n"));
    EXPECT_EQ(LEV_Save("T1"), 1);
    const std::filesystem::path file = temp.path / "Levels" / "T1.lev";
    ASSERT_TRUE(std::filesystem::exists(file));
    MAP_Clear();
    ASSERT_TRUE(LEV_Read(file.u16string().c_str()));
    EXPECT_EQ(levelState.blockCount, 1);
    EXPECT_EQ(levelState.markCount, 1);

    // Names that would leave the folder are refused.
    for (const char* bad : {"../escape", "a/b", "..", ".hidden", ""}) EXPECT_EQ(LEV_Save(bad), 0) << bad;
    EXPECT_FALSE(LEV_Read((dir + u"/Levels/none.lev").c_str()));
    appPaths = saved;
}

/*
 * Feeds level texts to the level reader from memory, and at the end through real files, then
 * checks the global tables it fills: the map grid, the level state, the block pool and the spawner
 * table. A text has four parts, each closed by END: map with lighting, scenery and decals, then
 * blocks, then spawners, then marks. MapRows supplies a valid map, a test appends the lines it is
 * about, and ReadText passes the result on. As the tables are global, the fixture clears the map,
 * materials and meshes before a test, and several loops clear the map or load a known level again
 * for each case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "../core/log_capture.h"
#include "../core/temp_folder.h"
#include "core/files.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/levelfile.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "game/scenery.h"
#include "game/spawners.h"
#include "render/materials.h"
#include "render/meshes.h"

namespace {

// The length goes along with the pointer, so texts holding zero bytes, such as the UTF-16 case,
// reach the reader whole.
bool ReadText(const std::string& text) { return LEV_ReadText(text.data(), text.size()); }

// Writes the current level into a memory stream. The buffer and its length are final only after
// fclose, so the string is made after that, and the buffer is then the caller's to free.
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
            // Columns 0 to 4 and 25 to 29 lie outside, 5 and 24 are walls raised to -1.25, since
            // negative z is up, and 6 to 23 are floor. A row comes to 672 characters, which the
            // tests that cut or patch the text at an offset build on.
            const char* type = (x < 5 || x > 24) ? "OUT01" : (x == 5 || x == 24) ? "Vert" : "IN01";
            s += std::string(type) + " " + (x == 5 || x == 24 ? "-1.25" : "0.00") + " 0.5 0.6 0.7\n";
        }
    return s;
}

// Starts from no materials, no meshes and the empty corridor. Decals and scenery find their
// material or mesh by name, so a test must create the ones it wants kept.
struct LevelFileTest : ::testing::Test {
    void SetUp() override {
        MTL_Reset();
        MESH_Init();
        MAP_Clear();
    }
};

}  // namespace

TEST_F(LevelFileTest, SavedLevelReadsBackTheSame) {
    // The decal line names this material; without it the decal would be dropped and the count of 1
    // below would fail.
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
    // The grid is indexed by row first, so this is column 5 of row 3, one of the walls from
    // MapRows.
    EXPECT_EQ(mapGrid[3][5].type, SQ_VERT);
    EXPECT_EQ(levelState.decalCount, 1);
    EXPECT_EQ(levelState.decals[0].orientation, 6);
    EXPECT_EQ(levelState.blockCount, 3);
    // The second block stacks on the first.
    EXPECT_EQ(blockCells[12][10].count, 2);
    // A smaller z is higher, so the second block rests above the first one in the same cell.
    EXPECT_LT(blockPool[1].restZ, blockPool[0].restZ);
    EXPECT_EQ(levelState.blocksDestructible, 2);  // the permanent block does not count
    ASSERT_EQ(spawnerTable.count, 2);
    // CNT and PATH lines belong to the spawner line before them, here Vert1; Turret1 follows with
    // neither.
    EXPECT_EQ(spawnerTable.spawners[0].count, 3);
    EXPECT_EQ(spawnerTable.spawners[0].pointCount, 3);
    EXPECT_EQ(levelState.markCount, 3);
    EXPECT_EQ(levelState.marks[2].kind, MARK_ENDOFLEVEL);

    // The first text written is compared with a second one, not with the hand-made input, because
    // the writer chooses its own number forms and row count. Here the last level row is 39, so 39
    // + 20 = 59 rows are written where the input had 40.
    const std::string first = WriteText();
    ASSERT_TRUE(ReadText(first));
    EXPECT_EQ(WriteText(), first);
    // The map is written up to its last level row plus 20.
    EXPECT_NE(first.find("MAP 30 59\n"), std::string::npos);
}

// Mixes known, unknown and differently cased words in all four parts. In the first part keywords
// must match in case, while the later parts accept "end" and "cnt" in lower case.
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
    // A slot of blockPool with shape 0 holds no block, so the blocks are counted by shape and not
    // taken from blockCount.
    for (int i = 0; i < levelState.blockCount; ++i)
        if (blockPool[i].shape) {
            ++blocks;
            EXPECT_EQ(blockPool[i].type, BLK_TYPE_NORM);
        }
    EXPECT_EQ(blocks, 1);
    // An unknown baddie keeps its record without a type; its path and count still apply.
    ASSERT_EQ(spawnerTable.count, 2);
    // Type 0 means no baddie. The record still has to exist, or the PATH and cnt lines after it
    // would have no spawner of their own to go to.
    EXPECT_EQ(spawnerTable.spawners[0].type, 0);
    EXPECT_EQ(spawnerTable.spawners[0].count, 4);
    EXPECT_EQ(spawnerTable.spawners[1].type, BAD_FindType("Spin1"));
    // Lower-case names; "EndOfLevel" is a mark, not the end; one mark per row.
    ASSERT_EQ(levelState.markCount, 3);
    EXPECT_EQ(levelState.marks[0].kind, MARK_SPEED4NOW);
    EXPECT_EQ(levelState.marks[1].kind, MARK_ENDOFLEVEL);
    // NoSuchMark and Wait both name row 12, and Wait is the one that holds it, so four lines give
    // three marks.
    EXPECT_EQ(levelState.marks[2].kind, MARK_WAIT);
    EXPECT_EQ(levelState.marks[2].row, 12);
}

TEST_F(LevelFileTest, MapOnlyFileWithoutEnd) {
    // The text stops right after the last square, with no END, and the parts that never came count
    // as empty.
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
    // The width must be exactly 30. The failed load leaves the grid as the clear made it.
    EXPECT_FALSE(ReadText("TX1 4 4 4 4 4\nMAP 29 1\nIN01 0 0.5 0.5 0.5\nEND\n"));
    EXPECT_EQ(mapGrid[0][10].type, SQ_OUT01);
}

// A text that gives no map row, or whose map stops at a word that is no
// number, is no level: the load fails and leaves the level empty. A text that
// ends inside the map after a whole row still loads, as one that reached END.
TEST_F(LevelFileTest, TextsWithoutAMapAreNotLevels) {
    std::string utf16;
    // Puts a zero byte after each character, which is how ASCII text looks in little-endian
    // UTF-16.
    for (char c : MapRows(2)) utf16 += std::string(1, c) + '\0';
    std::string badWord = MapRows(3);
    // The header and first row take 9 + 672 = 681 characters, so a search from 744 lands in the
    // second row. One whole row has thus been read before the bad word, and the load must still
    // fail.
    badWord.replace(badWord.find("IN01 0.00", badWord.find('\n', 31 * 24)), 9, "IN01 high");
    // The two cuts differ in what came before them: 200 characters do not complete a row, while
    // one row plus 40 characters does, and a text that simply ends there loads. In the case with
    // fewer rows than said, the OBJ line is taken for a square and stops the map as a bad word.
    const struct {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        {"empty", "", false},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
        {"UTF-16", utf16, false},
        {"only scroll and lighting", "MPOS 4\nLIGHT 1 2 1 0 0 0 0 0 0\nEND\n111A Norm 4 4 1 1 1\nEND\n", false},
        {"a map of no rows", "MAP 30 0\nEND\n111A Norm 4 4 1 1 1\nEND\n", false},
        {"cut inside the first row", MapRows(1).substr(0, 200), false},
        {"a bad word inside the map", badWord, false},
        {"fewer rows than said, then the next entry", "MAP 30 3\n" + MapRows(1).substr(8) + "OBJ 0\nEND\n", false},
        {"a bad map size", "MAP 30 many\n" + MapRows(1).substr(8), false},
        {"cut after its first row", MapRows(3).substr(0, MapRows(1).size() + 40), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Loads a level with a block first, so the checks show that the next read cleared it and
        // did not merely find empty tables.
        ReadText(MapRows(4) + "END\n111A Norm 4 4 1 1 1\nEND\n");  // a level loaded before
        EXPECT_EQ(ReadText(c.text), c.loads);
        EXPECT_EQ(mapGrid[0][10].type, c.loads ? SQ_IN01 : SQ_OUT01);
        // Holds for the text that loads as well, since it ends inside the map, before any block
        // line.
        EXPECT_EQ(levelState.blockCount, 0);
    }
}

// The stage bonus reads the block and baddie counts: a load that stops before
// the block or spawner section must not leave the previous level's behind.
TEST_F(LevelFileTest, CountsStartFromZeroWhereverReadingStops) {
    // Announces five rows but ends after two. substr(8) drops "MAP 30 2", so the new header can
    // stand in front of the same squares.
    const std::string cut = "MAP 30 5\n" + MapRows(2).substr(8);
    const std::string narrow = "MAP 29 1\nIN01 0 0.5 0.5 0.5\nEND\n";
    // Pointers let the check below tell the two texts apart by address: the cut one loads, the
    // narrow one is refused, and both must zero the counts.
    for (const std::string* next : {&cut, &narrow}) {
        ASSERT_TRUE(ReadText(MapRows(4) + "END\n111A Norm 4 4 1 1 1\n111B Norm 6 4 1 1 1\nEND\n"));
        ASSERT_EQ(levelState.blocksDestructible, 2);
        // Stands in for some play on the old level, so that the counters differ from zero before
        // the next read.
        levelState.blocksDestroyed = 1;
        baddieState.spawned = 3;
        baddieState.killed = 2;
        EXPECT_EQ(ReadText(*next), next == &cut);
        EXPECT_EQ(levelState.blocksDestructible, 0);
        EXPECT_EQ(levelState.blocksDestroyed, 0);
        EXPECT_EQ(baddieState.spawned, 0);
        EXPECT_EQ(baddieState.killed, 0);
    }
}

// Numbers at the ends of the number range, and numbers that are none, in every
// field: each is held where the game can use it (or ends the reading as a bad
// number), so no later sum or conversion overflows.
TEST_F(LevelFileTest, OutsideNumbersAreHeldInRange) {
    const int32_t decal = MTL_Create("MTL_D_HOLD", MTL_TYPE_PNCT, ORDER_DECAL);
    ASSERT_NE(decal, 0);
    const std::string kMax = "2147483647", kMin = "-2147483648", kHuge = "3e38", kTiny = "-3e38";
    const std::string map = MapRows(3);
    // The check runs straight after its text is read, while the global tables still hold that
    // result.
    struct Case {
        const char* what;
        std::string text;
        std::function<void()> check;
    };
    // Two rules show here. Quantities such as colours, heights, counts and angles are held to a
    // range, while a position outside the map drops its entry. In a spawner line nan or inf ends
    // the reading, so even the valid spawner after it is not taken.
    const Case cases[] = {
        {"texture numbers", "TX1 " + kMax + " " + kMin + " 3 " + kMax + " 1\n" + map,
         [] {
             EXPECT_EQ(levelState.textureNumbers[0], 99);
             EXPECT_EQ(levelState.textureNumbers[1], 0);
             EXPECT_EQ(levelState.textureNumbers[2], 3);
         }},
        {"scroll row", map + "MPOS " + kHuge + "\n", [] { EXPECT_EQ(levelState.scrollRow, 499.0f); }},
        {"scroll row below", map + "MPOS " + kTiny + "\n", [] { EXPECT_EQ(levelState.scrollRow, 0.0f); }},
        {"scroll row of no number", map + "MPOS nan\nMPOS inf\n", [] { EXPECT_EQ(levelState.scrollRow, 0.0f); }},
        {"lighting", map + "LIGHT " + kHuge + " " + kTiny + " " + kHuge + " " + kTiny + " 0.5 " + kHuge + " " +
                         kHuge + " 0 " + kTiny + "\n",
         [] {
             EXPECT_EQ(levelState.fogMin, 1000.0f);
             // Each limit is held on its own: fogMin ends at 1000 and fogMax at -1000, and the two
             // are not put in order.
             EXPECT_EQ(levelState.fogMax, -1000.0f);
             EXPECT_EQ(levelState.bgRatio, 1.0f);
             EXPECT_EQ(levelState.fogColour[0], 0.0f);
             EXPECT_EQ(levelState.fogColour[1], 0.5f);
             EXPECT_EQ(levelState.ambient[0], 1.0f);
             EXPECT_EQ(levelState.ambient[2], 0.0f);
         }},
        {"square height and colour", "MAP 30 1\nIN01 " + kHuge + " " + kHuge + " " + kTiny + " 0.5\n" +
                                         map.substr(map.find('\n', 8) + 1),
         [] {
             // The row is this square plus the first 29 lines of the map; the lines left over do
             // not make the load fail.
             EXPECT_EQ(mapGrid[0][0].height, 1000.0f);
             EXPECT_EQ(mapGrid[0][0].r, 1.0f);
             EXPECT_EQ(mapGrid[0][0].g, 0.0f);
             // The normals are worked out from the heights, so a height left at 3e38 could
             // overflow in them.
             EXPECT_TRUE(std::isfinite(mapGrid[0][0].normal1.z));
         }},
        {"map rows said", "MAP 30 " + kMax + "\n" + map.substr(map.find('\n') + 1),
         [] { EXPECT_EQ(mapGrid[2][10].type, SQ_IN01); }},
        {"decal colours", map + "DECAL 1\nMTL_D_HOLD 6 2 8 4 0 " + kHuge + " " + kTiny + " 0.5 " + kHuge + "\n",
         [] {
             ASSERT_EQ(levelState.decalCount, 1);
             EXPECT_EQ(levelState.decals[0].r, 1.0f);
             EXPECT_EQ(levelState.decals[0].g, 0.0f);
             EXPECT_EQ(levelState.decals[0].a, 1.0f);
         }},
        {"decal corners", map + "DECAL 2\nMTL_D_HOLD " + kMin + " 2 " + kMax + " 4 0 1 1 1 1\nMTL_D_HOLD 1 " +
                              kMin + " 4 " + kMax + " " + kMax + " 1 1 1 1\n",
         [] { EXPECT_EQ(levelState.decalCount, 0); }},
        {"scenery cells", map + "OBJ 2\nWall " + kMax + " 3 0 0 0 1 0 0 1 1 1\nWall 3 " + kMin + " " + kHuge +
                              " " + kTiny + " 0 " + kHuge + " " + kHuge + " 0 1 1 1\n",
         [] { EXPECT_EQ(levelState.objectCount, 0); }},
        {"block cells", map + "END\n111A Norm " + kMax + " 4 1 1 1\n111A Norm 4 " + kMax + " 1 1 1\n411 Norm " +
                            kMin + " " + kMin + " 1 1 1\n122 Norm 28 " + kMax + " 1 1 1\n",
         [] {
             // A block outside the map is not moved to the edge. Any slot it took keeps shape 0,
             // and it does not count as destructible, which would otherwise spoil the count of
             // blocks to destroy.
             EXPECT_EQ(levelState.blocksDestructible, 0);
             for (int32_t i = 0; i < levelState.blockCount; ++i) EXPECT_EQ(blockPool[i].shape, 0);
         }},
        {"block colours", map + "END\n111A Norm 4 4 " + kMax + " " + kMin + " 7\n",
         [] {
             // Block colours are whole numbers from 0 to 255, unlike the 0 to 1 fractions of
             // squares and decals.
             EXPECT_EQ(blockPool[0].colour.r, 255);
             EXPECT_EQ(blockPool[0].colour.g, 0);
         }},
        {"spawners", map + "END\nEND\nVert1 " + kMax + " 5 0 1\nVert1 4 " + kMin + " 0 1\nVert1 4 6 " + kHuge +
                         " " + kTiny + "\nCNT " + kMax + "\nPATH 2 " + kMax + " " + kMin + " 0 0\nVert1 4 7 0 1\nCNT " +
                         kMin + "\n",
         [] {
             ASSERT_EQ(spawnerTable.count, 4);
             // The first two spawners lie outside the map and keep a record with type 0, so the
             // third line is still found at index 2.
             EXPECT_EQ(spawnerTable.spawners[0].type, 0);
             EXPECT_EQ(spawnerTable.spawners[1].type, 0);
             const Spawner& s = spawnerTable.spawners[2];
             EXPECT_EQ(s.rotation, 1000.0f);
             EXPECT_EQ(s.scale, -100.0f);
             EXPECT_EQ(s.count, 1000);
             // Path offsets are held to 500 either way, which keeps the squares in the length
             // calculation small enough to stay finite.
             EXPECT_EQ(s.points[0].dx, 500);
             EXPECT_EQ(s.points[0].dy, -500);
             EXPECT_TRUE(std::isfinite(s.points[0].length));
             // The smallest count is 1, even for a negative number in the file.
             EXPECT_EQ(spawnerTable.spawners[3].count, 1);
         }},
        {"spawner numbers that are none", map + "END\nEND\nVert1 4 6 nan 1\nVert1 4 6 0 inf\nVert1 4 7 0 1\n",
         [] { EXPECT_EQ(spawnerTable.count, 0); }},
        {"mark rows", map + "END\nEND\nEND\nWait " + kMax + "\nWait " + kMin + "\nWait 12\n",
         [] {
             // The two marks outside the map are dropped without ending the part, so the one at
             // row 12 is still read.
             ASSERT_EQ(levelState.markCount, 1);
             EXPECT_EQ(levelState.marks[0].row, 12);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MAP_Clear();
        // The map clear is paired with a reset of the scroll row, so a value from an earlier case,
        // such as 499, cannot reach the checks of the next.
        levelState.scrollRow = 0;
        EXPECT_TRUE(ReadText(c.text));
        c.check();
    }
    // A number that is none inside the map stops the map: no level.
    for (const char* none : {"nan", "inf", "-inf", "1e999"}) {
        std::string text = map;
        // The first row covers offsets 9 to 680, so a search from 400 puts the bad number into
        // that row. 1e999 is too large for a floating-point number and counts as infinite.
        text.replace(text.find("0.5 0.6", text.find('\n', 400)), 3, none);
        EXPECT_FALSE(ReadText(text)) << none;
    }
}

// Words of the file that reach the log show their bytes that are no text as
// escapes, never raw.
TEST_F(LevelFileTest, FileWordsInTheLogAreEscaped) {
    LogCapture capture;
    // The last line has a name and a single number where a spawner needs four, so the reader
    // reports it as cut off and puts the name in the log.
    ReadText(MapRows(2) + "END\n111A Norm 400 4 1 1 1\nEND\n" + std::string("B\x01\xff\x1b[2J", 8) + " 1\n");
    const std::string log = capture.Text();
    EXPECT_NE(log.find("spawner B\\x01\\xFF\\x1B[2J is cut off"), std::string::npos) << log;
    // The escaped form being present is not enough; the raw control bytes must be absent from the
    // whole log too.
    EXPECT_EQ(log.find('\x01'), std::string::npos);
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
}

// The heights are taken at the offsets themselves, as if they were map positions, and not at the
// spawner's place (20, 5) plus the offset.
TEST_F(LevelFileTest, PathLengthsUseHeightsAtTheRawOffsets) {
    std::string text = MapRows(10) + "END\nEND\nVert1 20 5 0 1\nPATH 3 0 0 2 0 2 2\nEND\nEND\n";
    ASSERT_TRUE(ReadText(text));
    const Spawner& s = spawnerTable.spawners[0];
    ASSERT_EQ(s.pointCount, 3);
    const float h00 = MAP_GetHeight(0, 0), h20 = MAP_GetHeight(2, 0), h22 = MAP_GetHeight(2, 2);
    // The clamp of the height query reads (0, 3), (2, 3), (2, 3).
    EXPECT_FLOAT_EQ(h00, MAP_GetHeight(0, 3));
    // Each point stores the length to the next one, and the last leads back to the first: from (2,
    // 2) to (0, 0) is 2 x 2 + 2 x 2 = 8 under the root. The floor is level here, so the lengths
    // are 2, 2 and about 2.83.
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
        // The eight good rows in front make each of these a level, so whatever is wrong in the
        // tail must not fail the load.
        EXPECT_TRUE(ReadText(MapRows(8) + c.tail));
        for (int i = 0; i < levelState.blockCount; ++i) {
            const Block& b = blockPool[i];
            if (!b.shape) continue;
            EXPECT_GE(b.x, 0);
            // The sum may equal 30: a block one square wide at column 29 covers just the last
            // column.
            EXPECT_LE(b.x + blockShapes[b.shape].sizeX, 30);
            EXPECT_LE(b.y + blockShapes[b.shape].sizeY, 500);
        }
        for (int i = 0; i < spawnerTable.count; ++i) {
            const Spawner& s = spawnerTable.spawners[i];
            // One case announces 40 points and lists four; whatever is kept must fit the fixed
            // array of points.
            EXPECT_LE(s.pointCount, SPAWN_MAX_POINTS);
            // A record with type 0 is exempt, as a spawner outside the map stays in the table that
            // way.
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
    // Of three decal lines one is kept: the first names a missing material and the last reaches
    // column 31.
    ASSERT_EQ(levelState.decalCount, 1);   // no material; outside the map
    // The file says 9, which is no valid orientation, and it is read as 0.
    EXPECT_EQ(levelState.decals[0].orientation, 0);
}

TEST_F(LevelFileTest, MissingLevelIsAFailure) {
    std::strcpy(levelState.levelName, "L07");
    EXPECT_FALSE(LEV_Load("testplay"));
    EXPECT_STREQ(levelState.levelName, "L07");  // TESTPLAY in any case leaves the name
    // The level name is set even though the load fails, unlike with TESTPLAY.
    EXPECT_FALSE(LEV_Load("NOSUCHLEVEL"));
    EXPECT_STREQ(levelState.levelName, "NOSUCHLEVEL");
    // The argument is the very buffer the load writes the name to, so the name must survive being
    // copied onto itself.
    EXPECT_FALSE(LEV_Load(levelState.levelName));  // a reload by the level's own name
    EXPECT_STREQ(levelState.levelName, "NOSUCHLEVEL");
}

TEST_F(LevelFileTest, SaveWritesIntoTheLevelsFolderOfTheDataFolder) {
    TempFolder temp;
    // Points the global data folder at a temporary one for this test, and the last line puts the
    // old paths back.
    AppPaths saved = appPaths;
    const std::u16string dir = temp.Wide();
    dir.copy(appPaths.dataDir, 511);
    // copy writes no terminating zero, so it is added by hand.
    appPaths.dataDir[dir.size()] = 0;

    ASSERT_TRUE(ReadText(MapRows(3) + "END\n111A Norm 8 1 9 9 9\nEND\nEND\nWait 6\nEND\n"));
    EXPECT_EQ(LEV_Save("T1"), 1);
    const std::filesystem::path file = temp.path / "Levels" / "T1.lev";
    ASSERT_TRUE(std::filesystem::exists(file));
    MAP_Clear();
    // Reads by full path first, which tests the saved file itself, before LEV_Load has to find it
    // by name.
    ASSERT_TRUE(LEV_Read(file.u16string().c_str()));
    EXPECT_EQ(levelState.blockCount, 1);
    EXPECT_EQ(levelState.markCount, 1);

    // A name the archives lack loads the saved level.
    MAP_Clear();
    ASSERT_TRUE(LEV_Load("T1"));
    EXPECT_EQ(levelState.blockCount, 1);
    EXPECT_EQ(levelState.markCount, 1);
    EXPECT_STREQ(levelState.levelName, "T1");

    // Names that would leave the folder are refused, for saving and loading;
    // a refused or missing level leaves the map as it was.
    for (const char* bad : {"../escape", "a/b", "..", ".hidden", ""}) EXPECT_EQ(LEV_Save(bad), 0) << bad;
    const std::string escape = MapRows(3) + "END\nEND\nEND\nWait 6\nWait 9\nEND\n";
    // Puts a real, readable level just above the Levels folder, so "../escape" must be refused for
    // its name and not because the file is missing. It has two marks and no blocks, so loading it
    // would change both counts checked below.
    ASSERT_TRUE(FILE_Save(appPaths.dataDir, u"escape.lev", escape.data(), (int32_t)escape.size()));
    for (const char* bad : {"../escape", "NOWHERE"}) {
        EXPECT_FALSE(LEV_Load(bad)) << bad;
        EXPECT_EQ(levelState.markCount, 1) << bad;
        EXPECT_EQ(levelState.blockCount, 1) << bad;
    }
    EXPECT_FALSE(LEV_Read((dir + u"/Levels/none.lev").c_str()));
    appPaths = saved;
}

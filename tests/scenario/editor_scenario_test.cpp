// The level editor on the built content, switched on by "#EDITOR" in the
// Config.txt of an install folder of the test's own, and driven as a designer
// would: squares picked by the mouse, square types and heights changed,
// blocks of a chosen type and colour placed through the block panel, a decal
// and a mark laid, rows inserted, the level saved under a name, cleared,
// loaded back through the load dialog, and loaded again after a new start of
// the program. The editor page, the block panel and the dialogs are saved
// under build/test-output/.
#include <gtest/gtest.h>

#include "scripted_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/input.h"
#include "editor/editor.h"
#include "game/blocks.h"
#include "game/leveldraw.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "game/rules.h"
#include "render/camera.h"
#include "render/materials.h"
#include "ui/modes.h"
#include "ui/players.h"

namespace {

constexpr float kRow = 0.032f;  // the editor's rows
constexpr float kLeft = 0.1f, kRight = 0.9f;
// The tool buttons from the top of the left column.
const int32_t kToolButtons[] = {EDITOR_AUTO,    EDITOR_TYPE,    EDITOR_SET_SQUARE, EDITOR_HILLS,
                                EDITOR_FLATTEN, EDITOR_COLOR,   EDITOR_OBJECTS,    EDITOR_BLOCKS,
                                EDITOR_BADDIES, EDITOR_MARKS,   EDITOR_DECALS};

// What saving and loading must keep of a level: the map (heights to two
// decimals and colours to one, as the file holds them), the blocks, the marks
// and the decals.
struct LevelPicture {
    struct Square {
        int32_t type;
        float height, r, g, b;
    };
    struct Piece {
        int32_t shape, type, x, y, r, g, b;
    };
    std::vector<Square> map;
    std::vector<Piece> blocks;
    std::vector<std::pair<int32_t, int32_t>> marks;  // row, kind
    std::vector<LevelDecal> decals;

    static LevelPicture Take(int32_t rows) {
        LevelPicture p;
        for (int32_t y = 0; y < rows; ++y)
            for (const MapSquare& s : mapGrid[y]) p.map.push_back({s.type, s.height, s.r, s.g, s.b});
        for (int32_t i = 0; i < levelState.blockCount; ++i) {
            const Block& b = blockPool[i];
            if (b.shape) p.blocks.push_back({b.shape, b.type, b.x, b.y, b.colour.r, b.colour.g, b.colour.b});
        }
        for (int32_t i = 0; i < levelState.markCount; ++i)
            p.marks.emplace_back(levelState.marks[i].row, levelState.marks[i].kind);
        p.decals.assign(levelState.decals, levelState.decals + levelState.decalCount);
        return p;
    }
};

void ExpectSameLevel(const LevelPicture& want, const LevelPicture& got) {
    ASSERT_EQ(want.map.size(), got.map.size());
    int32_t differing = 0;
    for (size_t i = 0; i < want.map.size(); ++i) {
        const auto &a = want.map[i], &b = got.map[i];
        const bool same = a.type == b.type && std::fabs(a.height - b.height) < 0.006f && std::fabs(a.r - b.r) < 0.051f &&
                          std::fabs(a.g - b.g) < 0.051f && std::fabs(a.b - b.b) < 0.051f;
        if (!same && differing++ < 5)
            ADD_FAILURE() << "square " << i % MAP_WIDTH << "," << i / MAP_WIDTH << ": type " << a.type << "/" << b.type
                          << " height " << a.height << "/" << b.height;
    }
    EXPECT_EQ(differing, 0);
    ASSERT_EQ(want.blocks.size(), got.blocks.size());
    for (size_t i = 0; i < want.blocks.size(); ++i) {
        const auto &a = want.blocks[i], &b = got.blocks[i];
        EXPECT_TRUE(a.shape == b.shape && a.type == b.type && a.x == b.x && a.y == b.y && a.r == b.r && a.g == b.g &&
                    a.b == b.b)
            << "block " << i;
    }
    EXPECT_EQ(want.marks, got.marks);
    ASSERT_EQ(want.decals.size(), got.decals.size());
    for (size_t i = 0; i < want.decals.size(); ++i) {
        const LevelDecal &a = want.decals[i], &b = got.decals[i];
        EXPECT_TRUE(a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.material == b.material &&
                    a.orientation == b.orientation && std::fabs(a.a - b.a) < 0.051f)
            << "decal " << i;
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct EditorScenario : ScriptedGame {
    std::filesystem::path startFolder;
    float mx = 0.5f, my = 0.5f;  // where the mouse was put last

    void SetUp() override {
        ScriptedGame::SetUp();
        // The install folder: the built archive and a hand-written Config.txt.
        const std::filesystem::path install = temp.path / "install";
        std::filesystem::create_directories(install);
        std::filesystem::create_symlink(std::filesystem::path(TSV_BUILD_DIR) / "Tessavon.lmo", install / "Tessavon.lmo");
        std::ofstream(install / "Config.txt") << "#WINDOWED\n#WIDTH(800)\n#HEIGHT(600)\n#NOSOUND\n#EDITOR\n";
        startFolder = std::filesystem::current_path();
        std::filesystem::current_path(install);
    }
    void TearDown() override {
        std::filesystem::current_path(startFolder);
        ScriptedGame::TearDown();
    }

    void Mouse(float x, float y) {
        mx = x, my = y;
        MouseTo(x, y);
        Frame();
    }
    // The mouse over the middle of a map square, as the camera shows it.
    void MouseToSquare(int32_t x, int32_t y) {
        const Vect w((float)x + 0.5f, (float)y + 0.5f, MAP_GetHeight((float)x + 0.5f, (float)y + 0.5f));
        Vect s;
        CAM_Project(&w, &s);
        Mouse(s.x / (float)appConfig.width, s.y / (float)appConfig.height);
        Frame();
    }
    void HoldLeft(int frames) {
        plat::PostMsg({WM_LBUTTONDOWN, 1, Where(mx, my)});
        Frames(frames);
        plat::PostMsg({WM_LBUTTONUP, 0, Where(mx, my)});
        Frames(2);
    }
    void ChooseTool(int32_t mode) {
        const int32_t row = (int32_t)(std::find(std::begin(kToolButtons), std::end(kToolButtons), mode) - kToolButtons);
        Click(kLeft, kRow * (float)(2 + row));
        ASSERT_EQ(editorState.mode, mode);
    }
    void Type(const std::string& name) {
        for (int i = 0; i < 12; ++i) Key(VK_BACK);
        for (char c : name) Key((uint32_t)(unsigned char)c);
        ASSERT_STREQ(modeState.entryText, name.c_str());
    }
    bool BackInLevel() {
        return RunUntil([] { return modeState.current == GM_LEVEL && modeState.backdrop == 0; });
    }

    // From the title to stage 1 with the editor on: a player who has played
    // before goes straight to the map; the hardest difficulty shows no tips.
    void PlayToTheEditor() {
        if (!playerState.current) {
            Player* p = PLR_New();
            ASSERT_NE(p, nullptr);
            std::u16string name = u"Designer";
            name.copy(p->name, PLR_NAME_SIZE - 1);
            playerState.current = p;
        }
        playerState.current->scores[0] = 100;
        playerState.current->difficulty = 2;
        modeState.showPlayerPages = 0;
        Frames(60);
        Click(0.5f, 0.49f);
        ASSERT_EQ(modeState.current, GM_MAP);
        EXPECT_EQ(editorState.active, 1);
        Frames(60);
        Click(0.62f, 0.90f);
        ASSERT_EQ(modeState.pendingMode, GM_LEVEL);
        ASSERT_TRUE(RunUntil([] { return modeState.current == GM_LEVEL && gameState.flyIn == 0; }));
        ASSERT_TRUE(BackInLevel());
        Frames(20);
    }

    std::string Registry(const char* value) {
        char text[64] = {};
        REG_ReadString(value, text, sizeof text);
        return text;
    }
};

}  // namespace

TEST_F(EditorScenario, PicksPaintsPlacesSavesClearsAndLoadsBack) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    EXPECT_EQ(appConfig.editor, 1);
    ASSERT_NO_FATAL_FAILURE(PlayToTheEditor());
    ASSERT_STREQ(levelState.levelName, "L01");
    Shot("editor_page");

    // The square under the mouse is the editor's cursor square.
    for (const auto& [x, y] : {std::pair{12, 9}, {17, 7}, {9, 12}}) {
        MouseToSquare(x, y);
        EXPECT_EQ(editorState.cursorX, x);
        EXPECT_EQ(editorState.cursorY, y);
        EXPECT_EQ(editorState.pickedSquare, &mapGrid[y][x]);
    }

    // Square types: "-" from the first type wraps to the last, ConvD, which
    // the held button paints.
    ASSERT_NO_FATAL_FAILURE(ChooseTool(EDITOR_TYPE));
    Key(0xBD);
    EXPECT_EQ(editorState.squareType, MAP_SQUARE_TYPES - 1);
    MouseToSquare(12, 9);
    HoldLeft(3);
    EXPECT_EQ(mapGrid[9][12].type, MAP_SQUARE_TYPES - 1);

    // Heights: the hill brush raises the ground under the mouse toward its height.
    ASSERT_NO_FATAL_FAILURE(ChooseTool(EDITOR_HILLS));
    const float ground = mapGrid[11][16].height;
    MouseToSquare(16, 11);
    HoldLeft(30);
    EXPECT_LT(mapGrid[11][16].height, ground - 0.1f);

    // Blocks through the panel: type BrkB, no random alternates, a red colour.
    ASSERT_NO_FATAL_FAILURE(ChooseTool(EDITOR_BLOCKS));
    const float panel = kRow * 13;
    Click(kLeft + 0.07f, panel + kRow);  // Type +
    Click(kLeft + 0.07f, panel + kRow);
    Click(kLeft, panel + 2 * kRow);      // RAND ALTS -> NO ALTS
    Click(0.15f, panel + 4 * kRow);      // R high
    Click(0.05f, panel + 5 * kRow);      // G low
    Click(0.05f, panel + 6 * kRow);      // B low
    EXPECT_EQ(blockEditor.type, BLK_TYPE_BRKB);
    EXPECT_EQ(blockEditor.randomAlternates, 0);
    EXPECT_GT(blockEditor.r, 0.8f);
    EXPECT_LT(blockEditor.g, 0.2f);
    const int32_t blocksBefore = levelState.blockCount;
    MouseToSquare(14, 8);
    Click(mx, my);
    Click(mx, my);  // a second one stacks on the first
    ASSERT_EQ(levelState.blockCount, blocksBefore + 2);
    for (int32_t i = blocksBefore; i < levelState.blockCount; ++i) {
        const Block& b = blockPool[i];
        EXPECT_EQ(b.shape, 1);
        EXPECT_EQ(b.type, BLK_TYPE_BRKB);
        EXPECT_EQ(b.x, 14);
        EXPECT_EQ(b.y, 8);
        EXPECT_EQ(b.colour.r, (uint8_t)(blockEditor.r * 255));
        EXPECT_EQ(b.colour.g, (uint8_t)(blockEditor.g * 255));
    }
    EXPECT_EQ(blockCells[8][14].count, 2);
    Shot("editor_block_panel");

    // A selection of 3 x 2 squares (Shift and the right button), then a decal
    // of its size where the mouse is.
    ASSERT_NO_FATAL_FAILURE(ChooseTool(EDITOR_DECALS));
    MouseToSquare(10, 10);
    plat::PostMsg({WM_KEYDOWN, VK_SHIFT, 0});
    Frame();
    plat::PostMsg({WM_RBUTTONDOWN, 2, Where(mx, my)});
    Frame();
    plat::PostMsg({WM_KEYUP, VK_SHIFT, 0});
    MouseToSquare(12, 11);
    plat::PostMsg({WM_RBUTTONUP, 0, Where(mx, my)});
    Frames(2);
    ASSERT_TRUE(editorState.selectionValid);
    EXPECT_EQ(editorState.selX1 - editorState.selX0, 3);
    EXPECT_EQ(editorState.selY1 - editorState.selY0, 2);
    const int32_t decalsBefore = levelState.decalCount;
    MouseToSquare(18, 10);
    Key(VK_INSERT);
    ASSERT_EQ(levelState.decalCount, decalsBefore + 1);
    const LevelDecal laid = levelState.decals[decalsBefore];
    EXPECT_EQ(laid.x0, 18);
    EXPECT_EQ(laid.y0, 10);
    EXPECT_EQ(laid.x1, 21);
    EXPECT_EQ(laid.y1, 12);
    EXPECT_EQ(laid.material, MTL_Find("MTL_D_ARROW01"));

    // A mark on a row that has none.
    ASSERT_NO_FATAL_FAILURE(ChooseTool(EDITOR_MARKS));
    int32_t markRow = 9;
    const auto hasMark = [](int32_t row) {
        for (int32_t i = 0; i < levelState.markCount; ++i)
            if (levelState.marks[i].row == row) return true;
        return false;
    };
    while (hasMark(markRow)) ++markRow;
    MouseToSquare(15, markRow);
    Key(VK_INSERT);
    ASSERT_TRUE(hasMark(markRow));

    // Rows inserted at the band of rows 4..7: the decal, the mark and the
    // blocks after it move four rows on.
    ASSERT_NO_FATAL_FAILURE(ChooseTool(EDITOR_AUTO));
    MouseToSquare(15, 6);
    Key('I');
    EXPECT_EQ(levelState.decals[decalsBefore].y0, laid.y0 + 4);
    EXPECT_EQ(levelState.decals[decalsBefore].y1, laid.y1 + 4);
    EXPECT_TRUE(hasMark(markRow + 4));
    EXPECT_EQ(blockPool[blocksBefore].y, 12);
    EXPECT_EQ(blockPool[blocksBefore + 1].y, 12);
    EXPECT_EQ(mapGrid[13][12].type, MAP_SQUARE_TYPES - 1);  // the painted square moved with its row

    // Save under a name.
    Click(kRight, 3 * kRow);
    ASSERT_EQ(modeState.current, GM_SAVELEVEL);
    ASSERT_NO_FATAL_FAILURE(Type("CANYON 2"));
    Frames(5);
    Shot("editor_save_dialog");
    Click(0.35f, 0.65f);
    EXPECT_EQ(modeState.current, GM_LEVEL);
    const std::string file = data + "/Moth Lantern/Tessavon/Levels/CANYON 2.lev";
    const std::string text = ReadFile(file);
    ASSERT_FALSE(text.empty());
    int32_t rows = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("MAP "), "MAP 30 %d", &rows), 1);
    const LevelPicture saved = LevelPicture::Take(rows);
    EXPECT_STREQ(levelState.levelName, "CANYON 2");
    EXPECT_EQ(Registry("LevelName"), "CANYON 2");
    ASSERT_TRUE(BackInLevel());

    // Clear, then load it back through the load dialog.
    Click(kRight, 4 * kRow);
    ASSERT_EQ(modeState.current, GM_CLEARLEVEL);
    Click(0.35f, 0.55f);
    EXPECT_EQ(levelState.blockCount, 0);
    EXPECT_EQ(levelState.decalCount, 0);
    ASSERT_TRUE(BackInLevel());
    Click(kRight, 2 * kRow);
    ASSERT_EQ(modeState.current, GM_LOADLEVEL);
    EXPECT_STREQ(modeState.entryText, "CANYON 2");
    Click(0.35f, 0.65f);
    EXPECT_EQ(modeState.current, GM_LEVEL);
    ExpectSameLevel(saved, LevelPicture::Take(rows));

    // A name that is neither in the archives nor saved changes nothing, and
    // the dialog says so and stays.
    ASSERT_TRUE(BackInLevel());
    Click(kRight, 2 * kRow);
    ASSERT_NO_FATAL_FAILURE(Type("NOWHERE"));
    Click(0.35f, 0.65f);
    EXPECT_EQ(modeState.current, GM_LOADLEVEL);
    Frames(5);
    Shot("editor_load_failed");
    ExpectSameLevel(saved, LevelPicture::Take(rows));
    EXPECT_STREQ(levelState.levelName, "CANYON 2");
    EXPECT_EQ(Registry("LevelName"), "CANYON 2");
    Click(0.65f, 0.65f);  // CANCEL
    EXPECT_EQ(modeState.current, GM_LEVEL);

    appWindow.quit = 1;
    PLR_Write(nullptr);
    APP_Shutdown();
    const std::string log = ReadFile(data + "/Moth Lantern/Tessavon/Log.txt");
    EXPECT_EQ(log.find("Could Not Find The CID"), std::string::npos);
    EXPECT_EQ(log.find("FATAL"), std::string::npos);
    EXPECT_NE(log.find("Could not load the level (NOWHERE)"), std::string::npos);

    // A new start of the program: the registry names the saved level, the
    // stage loads its own, and the load dialog brings the saved one back.
    appWindow = AppWindow{};
    appConfig = AppConfig{};
    playerState = PlayerState{};
    modeState = ModeState{};
    editorState = EditorState{};
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NE(playerState.current, nullptr);  // the designer's profile, read back
    EXPECT_STREQ(levelState.levelName, "CANYON 2");
    ASSERT_NO_FATAL_FAILURE(PlayToTheEditor());
    EXPECT_STREQ(levelState.levelName, "L01");
    Click(kRight, 2 * kRow);
    ASSERT_EQ(modeState.current, GM_LOADLEVEL);
    ASSERT_NO_FATAL_FAILURE(Type("CANYON 2"));
    Click(0.35f, 0.65f);
    EXPECT_EQ(modeState.current, GM_LEVEL);
    ExpectSameLevel(saved, LevelPicture::Take(rows));
    EXPECT_STREQ(levelState.levelName, "CANYON 2");

    appWindow.quit = 1;
    APP_Shutdown();
}

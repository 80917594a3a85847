// The corridor holds the craft and its balls: every stage of the built
// content played through with the mouse held hard to one side, and then to the
// other, while balls are fired and pulled back along that wall. On every frame
// the craft and every ball must be over a floor square that has a wall square
// on either side of it in its row. Nothing but scenery stops them at a wall,
// so this is a test of where the stages stand their scenery.
#include <gtest/gtest.h>

#include "built_game.h"

#include <cstdio>
#include <string>

#include "core/winmsg.h"
#include "game/ball.h"
#include "game/blocks.h"
#include "game/levelfile.h"
#include "game/marks.h"
#include "game/objects.h"
#include "game/spawners.h"
#include "render/maths.h"

namespace {

constexpr float kLastScrollRow = 481;  // the level camera holds the scroll there

struct CorridorPlay : BuiltGame {
    void TearDown() override { APP_Shutdown(); }

    static void Button(uint32_t message) {
        const int64_t centre = ((int64_t)(kHeight / 2) << 16) | (kWidth / 2);
        INP_OnMouseButton(message, &centre);
    }
};

// The scroll row a stage is played up to: where its end mark stops the
// scroll, 5 rows short of the mark. A boss keeps ahead of the scroll, which
// goes on through the fight until the camera holds it at its last row.
float LastScrollRow() {
    for (int32_t i = 0; i < levelState.markCount; ++i)
        if (levelState.marks[i].kind == MARK_ENDOFLEVEL) return (float)(levelState.marks[i].row - 5);
    return kLastScrollRow;
}

// Why the point is not over the corridor's floor, or null when it is: the
// square under it must be a floor square with a wall square somewhere to its
// left and somewhere to its right in the same row.
const char* OffTheFloor(const Vect& p) {
    const MapSquare* sq = MAP_GetSquare(p.x, p.y);
    if (!MAP_IsLevelSquare(sq->type)) return "outside";
    if (MAP_IsWallType(sq->type)) return "on a wall square";
    const int32_t col = (int32_t)(sq - &mapGrid[0][0]) % MAP_WIDTH;
    const MapSquare* row = sq - col;
    bool left = false, right = false;
    for (int32_t x = 0; x < col; ++x) left = left || MAP_IsWallType(row[x].type);
    for (int32_t x = col + 1; x < MAP_WIDTH; ++x) right = right || MAP_IsWallType(row[x].type);
    return left && right ? nullptr : "beyond the walls";
}

// One run: the stage played from its start to its last row with the mouse
// held hard to one side. One ball at a time is charged for 0.3 s, fired, let
// fly for 1.5 s and pulled back home, and the next follows 0.2 s later.
void PlayHeldToOneSide(int32_t stage, int side) {
    char level[8];
    std::snprintf(level, sizeof level, "L%02d", stage);
    SCOPED_TRACE(std::string(level) + (side < 0 ? " held left" : " held right"));
    MATH_SetRandState(1);
    gameState.stage = stage - 1;
    gameState.difficulty = 0;
    gameState.checkpointRow = 5;
    gameState.checkpointStage = -1;
    ASSERT_TRUE(LEV_Load(level));
    const float last = LastScrollRow();
    // No blocks and no baddies: only the walls stand in the way, and the
    // waits let the scroll through at once.
    BLK_ClearAll();
    SPAWN_ClearAll();
    GAME_StartLevel(false, true);
    MODE_Set(GM_LEVEL);
    ASSERT_NE(gameState.craft, nullptr);

    int32_t frames = 0, ballFrames = 0, flight = 0;
    const char* craftOff = nullptr;
    const char* ballOff = nullptr;
    Vect craftAt, ballAt;
    while (levelState.scrollRow < last && frames < 100000) {
        int32_t balls = 0;
        GameObject* ball = nullptr;
        while (OBJ_FindNext(&objectLists.mainList, &ball, BALL_Process)) balls += ball->state != OBJSTATE_DYING;
        if (flight > 30 && balls == 0) {  // home (or never fired): the next ball soon
            CorridorPlay::Button(WM_RBUTTONUP);
            flight = -20;
        }
        if (flight == 0) CorridorPlay::Button(WM_LBUTTONDOWN);
        if (flight == 30) CorridorPlay::Button(WM_LBUTTONUP);
        if (flight == 180) CorridorPlay::Button(WM_RBUTTONDOWN);
        ++flight;
        // Scraping a wall costs energy, and a wall that narrows the corridor
        // pushes a craft held against it back down the screen, where crashes
        // cost more: the energy is kept full, so that the craft lasts the
        // whole stage.
        gameState.energy = 1;
        BuiltGame::WorldFrame(0.02f * (float)side, 0);
        ++frames;
        // A frame of each side of stage 3, where the craft was first seen
        // over the outside, and of a narrow, swaying late stage.
        if ((stage == 3 || stage == 48) && frames == 2500) {
            BuiltGame::Frame();
            BuiltGame::SaveFrame("corridor_" + std::string(level) + (side < 0 ? "_held_left" : "_held_right"));
        }
        if (!craftOff && (craftOff = OffTheFloor(gameState.craft->position))) craftAt = gameState.craft->position;
        ball = nullptr;
        while (OBJ_FindNext(&objectLists.mainList, &ball, BALL_Process)) {
            if (ball->state == OBJSTATE_DYING) continue;
            ++ballFrames;
            if (!ballOff && (ballOff = OffTheFloor(ball->position))) ballAt = ball->position;
        }
    }
    CorridorPlay::Button(WM_LBUTTONUP);
    CorridorPlay::Button(WM_RBUTTONUP);
    GAME_EndLevel();
    EXPECT_GE(levelState.scrollRow, last) << "the run ended at frame " << frames;
    EXPECT_GT(ballFrames, frames / 2) << "balls flew";
    if (craftOff) ADD_FAILURE() << "the craft is " << craftOff << " at (" << craftAt.x << ", " << craftAt.y << ")";
    if (ballOff) ADD_FAILURE() << "a ball is " << ballOff << " at (" << ballAt.x << ", " << ballAt.y << ")";
}

}  // namespace

// The stages in ten runs of five, so that they play side by side.
struct CorridorPlayStages : CorridorPlay, ::testing::WithParamInterface<int32_t> {};

TEST_P(CorridorPlayStages, HoldTheCraftAndItsBallsOverTheFloor) {
    for (int32_t stage = GetParam(); stage < GetParam() + 5; ++stage)
        for (const int side : {-1, 1}) PlayHeldToOneSide(stage, side);
}

INSTANTIATE_TEST_SUITE_P(Stages, CorridorPlayStages, ::testing::Values(1, 6, 11, 16, 21, 26, 31, 36, 41, 46),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "From" + std::to_string(info.param);
                         });

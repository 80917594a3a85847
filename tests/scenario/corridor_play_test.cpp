// The corridor holds the craft and its balls. Nothing but scenery stops
// either at a wall, so these are tests of where the stages stand their
// scenery and of how the ball keeps to the near side of it:
//  - at every scroll row of every stage, both walls are drawn (and so
//    collide) along every row a ball or the craft can reach;
//  - every stage is played through with the mouse held hard to one side and
//    then to the other while balls are fired along that wall, in a few ways
//    of playing, and on every frame the craft and every ball must be over a
//    floor square that has a wall square on either side of it in its row.
#include <gtest/gtest.h>

#include "built_game.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/winmsg.h"
#include "game/ball.h"
#include "game/blocks.h"
#include "game/levelfile.h"
#include "game/marks.h"
#include "game/objects.h"
#include "game/spawners.h"
#include "render/camera.h"
#include "render/maths.h"
#include "render/meshes.h"

namespace {

constexpr float kLastScrollRow = 481;  // the level camera holds the scroll there

// The rows around the scroll row that a ball or the craft reaches: a ball is
// lost a row behind it and turns at the top of the screen, about 18 rows
// ahead (further when the frames are slow); a narrowing wall pushes a craft
// held against it down the screen and below it.
constexpr float kReachBehind = 3, kReachAhead = 21;

struct CorridorPlay : BuiltGame {
    void TearDown() override { APP_Shutdown(); }

    static void Button(uint32_t message) {
        const int64_t centre = ((int64_t)(kHeight / 2) << 16) | (kWidth / 2);
        INP_OnMouseButton(message, &centre);
    }

    // Loads a stage as a run starts it, with nothing left of the run before
    // (its particles, the camera's easing, the shared random generator), so
    // that a run plays the same whatever ran before it in the process.
    static bool StartStage(int32_t stage) {
        char level[8];
        std::snprintf(level, sizeof level, "L%02d", stage);
        PFX_Clear();
        camera = Camera();
        MATH_SetRandState((uint32_t)stage);
        gameState.stage = stage - 1;
        gameState.difficulty = 0;
        gameState.checkpointRow = 5;
        gameState.checkpointStage = -1;
        return LEV_Load(level);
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

// The x halfway between a row's outermost wall squares.
float RowMiddle(int32_t y) {
    const MapSquare* row = mapGrid[std::clamp(y, 0, MAP_HEIGHT - 1)];
    int32_t l = 0, r = MAP_WIDTH - 1;
    while (l < r && !MAP_IsWallType(row[l].type)) ++l;
    while (r > l && !MAP_IsWallType(row[r].type)) --r;
    return (float)(l + r + 1) / 2;
}

// The first stretch of rows from..to that no drawn wall piece on one side of
// the corridor (left < 0, right > 0) covers with its solid body, or false.
bool FirstUncovered(int side, float from, float to, float* gapFrom, float* gapTo) {
    std::vector<std::pair<float, float>> spans;
    for (int32_t i = 0; i < levelState.sceneryInstanceCount; ++i) {
        GameObject& inst = sceneryInstances[i];
        const LevelObject* o = (const LevelObject*)inst.source;
        const MESH* mesh = MESH_Get(inst.mesh);
        if (!o || o->kind != SCN_KIND_WALL || !mesh || !mesh->collision) continue;
        const Matrix4* world = inst.GetWorldMatrix();
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (int32_t v = 0; v < mesh->collision->positionCount; ++v) {
            Vect p;
            world->TransformPoint(&p, &mesh->collision->positions[v]);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        const bool onLeft = (x0 + x1) / 2 < RowMiddle((int32_t)((y0 + y1) / 2));
        if (onLeft == (side < 0)) spans.emplace_back(y0, y1);
    }
    std::sort(spans.begin(), spans.end());
    float covered = from;
    for (const auto& [y0, y1] : spans) {
        if (y0 > covered) break;
        covered = std::max(covered, y1);
    }
    if (covered >= to) return false;
    *gapFrom = covered;
    *gapTo = to;
    for (const auto& span : spans)
        if (span.first > covered) {
            *gapTo = std::min(to, span.first);
            break;
        }
    return true;
}

// A way of playing a run: the frame length, how long each shot is charged,
// how long it flies before it is pulled home, how hard the mouse is held
// toward the wall, and how often the craft swings away from the wall for a
// moment and is slammed back into it (0: never).
struct Style {
    const char* name;
    float frame, charge, flight, mouse, weave;
};
const Style kStyles[] = {
    {"steady", 0.01f, 0.3f, 1.5f, 0.02f, 0},
    // Clicks: young balls, still growing in, small against the wall.
    {"clicks", 0.01f, 0.02f, 1.0f, 0.03f, 0.6f},
    // Balls left to bounce back down onto a craft that swings at the wall.
    {"unpulled", 0.01f, 0.1f, 2.5f, 0.03f, 0.8f},
    // 30 frames a second: longer steps, and balls that overshoot the top.
    {"slow frames", 0.033f, 0.05f, 1.0f, 0.02f, 0.6f},
};

// One run: the stage played from its start to its last row with the mouse
// held hard to one side. One ball at a time is charged, fired, let fly and
// pulled back home, and the next follows 0.2 s later.
void PlayHeldToOneSide(int32_t stage, int side, const Style& style) {
    char level[8];
    std::snprintf(level, sizeof level, "L%02d", stage);
    SCOPED_TRACE(std::string(level) + (side < 0 ? " held left, " : " held right, ") + style.name);
    ASSERT_TRUE(CorridorPlay::StartStage(stage));
    const float last = LastScrollRow();
    // No blocks and no baddies: only the walls stand in the way, and the
    // waits let the scroll through at once.
    BLK_ClearAll();
    SPAWN_ClearAll();
    GAME_StartLevel(false, true);
    MODE_Set(GM_LEVEL);
    ASSERT_NE(gameState.craft, nullptr);

    const float dt = style.frame;
    const int32_t charge = std::max(1, (int32_t)(style.charge / dt)), flown = charge + (int32_t)(style.flight / dt);
    const int32_t weave = (int32_t)(style.weave / dt);
    int32_t frames = 0, ballFrames = 0, flight = 0;
    float ahead = -1e9f, behind = 1e9f;
    const char* craftOff = nullptr;
    const char* ballOff = nullptr;
    Vect craftAt(0, 0, 0), ballAt(0, 0, 0);
    bool framed = false;
    while (levelState.scrollRow < last && frames < 100000) {
        int32_t balls = 0;
        GameObject* ball = nullptr;
        while (OBJ_FindNext(&objectLists.mainList, &ball, BALL_Process)) balls += ball->state != OBJSTATE_DYING;
        if (flight > charge && balls == 0) {  // home (or never fired): the next ball soon
            CorridorPlay::Button(WM_RBUTTONUP);
            flight = -(int32_t)(0.2f / dt);
        }
        if (flight == 0) CorridorPlay::Button(WM_LBUTTONDOWN);
        if (flight == charge) CorridorPlay::Button(WM_LBUTTONUP);
        if (flight == flown) CorridorPlay::Button(WM_RBUTTONDOWN);
        ++flight;
        // Scraping a wall costs energy, and a wall that narrows the corridor
        // pushes a craft held against it back down the screen, where crashes
        // cost more: the energy is kept full, so that the craft lasts the
        // whole stage.
        gameState.energy = 1;
        const bool away = weave > 0 && frames % weave < weave / 4;
        BuiltGame::WorldFrame(style.mouse * (dt / 0.01f) * (float)(away ? -side : side), 0, dt);
        ++frames;
        // A frame of each side of stage 3, where the craft was first seen
        // over the outside, and of a narrow, swaying late stage.
        if ((stage == 3 || stage == 48) && !framed && frames * dt >= 25) {
            framed = true;
            BuiltGame::Frame();
            BuiltGame::SaveFrame("corridor_" + std::string(level) + (side < 0 ? "_held_left" : "_held_right"));
        }
        const Vect& craft = gameState.craft->position;
        if (gameState.flyIn == 0) behind = std::min(behind, craft.y - levelState.scrollRow);
        if (!craftOff && (craftOff = OffTheFloor(craft))) craftAt = craft;
        ball = nullptr;
        while (OBJ_FindNext(&objectLists.mainList, &ball, BALL_Process)) {
            if (ball->state == OBJSTATE_DYING) continue;
            ++ballFrames;
            ahead = std::max(ahead, ball->position.y - levelState.scrollRow);
            behind = std::min(behind, ball->position.y - levelState.scrollRow);
            if (!ballOff && (ballOff = OffTheFloor(ball->position))) ballAt = ball->position;
        }
    }
    CorridorPlay::Button(WM_LBUTTONUP);
    CorridorPlay::Button(WM_RBUTTONUP);
    GAME_EndLevel();
    EXPECT_GE(levelState.scrollRow, last) << "the run ended at frame " << frames;
    EXPECT_GT(ballFrames, frames / 2) << "balls flew";
    // The rows the other test holds the walls drawn over.
    EXPECT_LT(ahead, kReachAhead) << "a ball flew further ahead than the walls are checked";
    EXPECT_GT(behind, -kReachBehind) << "the craft or a ball fell further behind than the walls are checked";
    if (craftOff) ADD_FAILURE() << "the craft is " << craftOff << " at (" << craftAt.x << ", " << craftAt.y << ")";
    if (ballOff) ADD_FAILURE() << "a ball is " << ballOff << " at (" << ballAt.x << ", " << ballAt.y << ")";
}

}  // namespace

// The scenery pass draws a piece only while the row it stands on is near the
// scroll row, so each wall must be lined with pieces that are drawn at the
// right times. The drawn set changes only as the scroll row passes a whole
// row: each whole row and each stretch between two is looked at once.
TEST_F(CorridorPlay, EveryWallIsDrawnAlongTheRowsABallOrTheCraftReaches) {
    for (int32_t stage = 1; stage <= 50; ++stage) {
        SCOPED_TRACE("L" + std::to_string(stage));
        ASSERT_TRUE(StartStage(stage));
        const float last = LastScrollRow();
        int32_t failures = 0;
        for (int32_t k = 0; k <= (int32_t)last && failures < 3; ++k)
            for (const float s : {(float)k, (float)k + 0.5f}) {
                levelState.scrollRow = s;
                MEM_F_Reset();  // what the pass queues lives for a frame
                SCN_Draw();
                MTL_DeviceReset();
                // Between two whole rows the scroll row runs up to the next one.
                const float from = std::max(0.0f, (float)k - kReachBehind);
                const float to = std::min((float)MAP_HEIGHT, (s == (float)k ? s : (float)k + 1) + kReachAhead);
                for (const int side : {-1, 1}) {
                    float gapFrom, gapTo;
                    if (failures < 3 && FirstUncovered(side, from, to, &gapFrom, &gapTo)) {
                        ++failures;
                        ADD_FAILURE() << "at scroll row " << s << " the " << (side < 0 ? "left" : "right")
                                      << " wall is not drawn over rows " << gapFrom << " to " << gapTo;
                    }
                }
            }
    }
}

// The stages in ten runs of five, so that they play side by side; each
// stage is played in two of the ways, and each way on both sides.
struct CorridorPlayStages : CorridorPlay, ::testing::WithParamInterface<int32_t> {};

TEST_P(CorridorPlayStages, HoldTheCraftAndItsBallsOverTheFloor) {
    constexpr int32_t kCount = (int32_t)(sizeof kStyles / sizeof kStyles[0]);
    for (int32_t stage = GetParam(); stage < GetParam() + 5; ++stage)
        for (const int side : {-1, 1}) PlayHeldToOneSide(stage, side, kStyles[(stage + (side > 0 ? 2 : 0)) % kCount]);
}

INSTANTIATE_TEST_SUITE_P(Stages, CorridorPlayStages, ::testing::Values(1, 6, 11, 16, 21, 26, 31, 36, 41, 46),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "From" + std::to_string(info.param);
                         });

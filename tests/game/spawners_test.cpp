// Spawners: when they fire, what they create, path following, the level-end
// sequence and the editor operations on the table and on paths.
#include "game/spawners.h"

#include <gtest/gtest.h>

#include <cmath>

#include "baddie_fixtures.h"
#include "core/input.h"
#include "editor/editor.h"
#include "ui/modes.h"
#include "ui/widgets.h"

namespace {

using baddie_test::BaddieWorld;

// Checks the spawner table from both sides: SPAWN_Update and SPAWN_Trigger turning entries into
// baddies or capsules during play, and the editor calls that add, copy, reshape and delete
// entries. Firing depends on levelState.scrollRow, on the sign of gameState.scrollTarget and on
// the type's name. What was created is read back from liveBaddies, objectLists.lastCreated and the
// two spawned values, one on the spawner and one in baddieState. Path tests first give a spawner
// offsets and segment lengths, which SPAWN_FollowPath then walks in game time.
class SpawnersTest : public BaddieWorld {
public:
    // The result of SPAWN_New is used unchecked, and it is null once the table holds SPAWN_MAX
    // entries, so tests must call this with room left.
    Spawner* Place(const char* type, int x, int y, int count = 1) {
        Spawner* sp = SPAWN_New(x, y);
        sp->type = BAD_FindType(type);
        sp->count = count;
        return sp;
    }
    // Segment lengths as the level reader gives them on flat ground.
    static void SetPath(Spawner* sp, std::initializer_list<std::pair<int, int>> pts) {
        sp->pointCount = 0;
        for (auto [dx, dy] : pts) {
            sp->points[sp->pointCount].dx = (int16_t)dx;
            sp->points[sp->pointCount].dy = (int16_t)dy;
            sp->pointCount++;
        }
        // Each point stores the length of the segment that leaves it. The modulo makes the last
        // one the closing segment back to point 0, and gives a single point length 0.
        for (int i = 0; i < sp->pointCount; ++i) {
            const PathPoint& a = sp->points[i];
            const PathPoint& b = sp->points[(i + 1) % sp->pointCount];
            sp->points[i].length = std::hypot((float)(a.dx - b.dx), (float)(a.dy - b.dy));
        }
    }
};

TEST_F(SpawnersTest, BotSpawnersComeInFromBehindOnlyWhileScrollingForwards) {
    Spawner* sp = Place("BOT_Vert1", 10, 50);
    gameState.scrollTarget = 1;
    // The spawner is at row 50: a scroll row of 53.0, exactly 3 past it, still holds it back,
    // while 53.5 lets it fire.
    for (float s : {40.0f, 52.9f, 53.0f}) {
        levelState.scrollRow = s;
        SPAWN_Update();
        EXPECT_EQ(sp->spawned, 0) << s;
    }
    gameState.scrollTarget = -1;
    levelState.scrollRow = 53.5f;
    SPAWN_Update();
    EXPECT_EQ(sp->spawned, 0);
    // Only the direction changes between this update and the last, which shows that the scroll
    // target alone was blocking the spawner.
    gameState.scrollTarget = 1;
    SPAWN_Update();
    EXPECT_EQ(sp->spawned, 1);
    EXPECT_EQ(BAD_FreeSlot(), 1);
}

TEST_F(SpawnersTest, RevSpawnersWaitForTheScrollToTurnBackwards) {
    Spawner* sp = Place("REV_Turret1", 10, 10);
    levelState.scrollRow = 5;
    // A target of 0, a stopped scroll, does not count as backwards.
    for (float target : {1.0f, 0.0f}) {
        gameState.scrollTarget = target;
        SPAWN_Update();
        EXPECT_EQ(sp->spawned, 0);
    }
    gameState.scrollTarget = -0.5f;
    SPAWN_Update();
    EXPECT_EQ(sp->spawned, 1);
}

TEST_F(SpawnersTest, TheSpawnWindowIsStrictOnBothSides) {
    // With the scroll at 20, rows 16 (4 behind) and 44 (24 ahead) are just outside, and row 43
    // fires.
    levelState.scrollRow = 20;
    Spawner* atBack = Place("Vert1", 5, 16);
    Spawner* atFront = Place("Vert1", 5, 44);
    Spawner* inside = Place("Vert1", 5, 43);
    Spawner* noType = Place("Vert1", 5, 30);
    noType->type = 0;
    SPAWN_Update();
    EXPECT_EQ(atBack->spawned, 0);
    EXPECT_EQ(atFront->spawned, 0);
    EXPECT_EQ(inside->spawned, 1);
    EXPECT_EQ(noType->spawned, 0);
    // The editor being active stops every spawner.
}

TEST_F(SpawnersTest, GroupMembersStartSpacedAlongThePath) {
    Spawner* sp = Place("Tank1", 10, 10, 3);
    SPAWN_Trigger(sp);
    ASSERT_NE(liveBaddies[2], nullptr);
    EXPECT_FLOAT_EQ(liveBaddies[0]->userF2, 0);
    // Member i starts i x 3.36 along the path, so the third begins at 6.72; userF2 holds that
    // distance.
    EXPECT_NEAR(liveBaddies[1]->userF2, 3.36f, 1e-5f);
    EXPECT_NEAR(liveBaddies[2]->userF2, 6.72f, 1e-5f);
    EXPECT_EQ(baddieState.spawned, 3);
    EXPECT_NEAR(liveBaddies[0]->scale.x, 0.7f, 1e-6f);
    EXPECT_EQ(liveBaddies[0]->source, sp);
}

TEST_F(SpawnersTest, FullSlotsCreateFewerAndTheSpawnerStillCountsAsFired) {
    // Any non-null pointer occupies a slot, so the craft stands in for live baddies and leaves one
    // slot for a group of three.
    for (int i = 0; i < BAD_LIVE_SLOTS - 1; ++i) liveBaddies[i] = craft;
    Spawner* sp = Place("Vert1", 10, 10, 3);
    SPAWN_Trigger(sp);
    // This value marks the spawner as fired, whereas baddieState.spawned counts the baddies really
    // created: 1 here, 3 for the full group above.
    EXPECT_EQ(sp->spawned, 1);
    EXPECT_EQ(baddieState.spawned, 1);
    EXPECT_EQ(BAD_FreeSlot(), -1);
    for (GameObject*& slot : liveBaddies)
        if (slot == craft) slot = nullptr;
}

TEST_F(SpawnersTest, CapsulesAreCollectablesAndHalfPowerBecomesAQuarterOnHard) {
    struct Case {
        const char* type;
        int difficulty;
        int32_t powerUp;
    };
    const Case cases[] = {{"C_50Power", 1, 4}, {"C_50Power", 2, 5}, {"C_SmartBomb", 2, 8}};
    for (const Case& c : cases) {
        // Each case gets its own SetUp and TearDown, so that one case's capsule and spawner do not
        // carry into the next.
        SetUp();
        gameState.difficulty = c.difficulty;
        SPAWN_Trigger(Place(c.type, 7, 12));
        GameObject* capsule = objectLists.lastCreated;
        ASSERT_EQ(capsule->process, PWR_Process);
        EXPECT_EQ(capsule->userI1, c.powerUp) << c.type << " " << c.difficulty;
        EXPECT_EQ(capsule->userI2, 1);
        // Capsules appear at the centre of their square: (7, 12) becomes (7.5, 12.5).
        EXPECT_EQ(capsule->position, Vect(7.5f, 12.5f, 0));
        EXPECT_EQ(baddieState.spawned, 0);
        TearDown();
    }
}

TEST_F(SpawnersTest, AfterACheckpointRestartOnlyFarBaddiesTurretsTheBossAndBotsAppear) {
    gameState.checkpointRow = 120;
    levelState.scrollRow = 115;
    struct Case {
        const char* type;
        int row;
        bool created;
    };
    // Row 134 is the first plain baddie created, 14 rows past the checkpoint and 19 past the
    // scroll. The turret and boss at row 125 appear although they are nearer than the suppressed
    // row 130.
    const Case cases[] = {
        {"Vert1", 130, false},  {"Vert1", 133, false}, {"Vert1", 134, true},
        {"Turret1", 125, true}, {"Boss01", 125, true}, {"BOT_Vert1", 111, true},
    };
    for (const Case& c : cases) {
        for (GameObject*& slot : liveBaddies) slot = nullptr;
        Spawner* sp = Place(c.type, 10, c.row);
        SPAWN_Trigger(sp);
        // A suppressed spawner is still marked as fired, so it cannot be told from one that
        // created something by this value.
        EXPECT_EQ(sp->spawned, 1);
        EXPECT_EQ(liveBaddies[0] != nullptr, c.created) << c.type << " at " << c.row;
    }
}

TEST_F(SpawnersTest, ShortClosingSegmentsLoopForEverLongerOnesEndAtTheLastPoint) {
    for (int closing : {4, 6}) {
        SetUp();
        Spawner* sp = Place("Vert1", 10, 10);
        // A rectangle: 4 across, `closing` up, 4 back; the closing segment
        // is the last point's length.
        SetPath(sp, {{0, 0}, {4, 0}, {4, closing}, {0, closing}});
        sp->points[3].length = (float)closing;
        GameObject* obj = OBJ_New(nullptr);
        obj->position = Vect(10, 10, 0);
        // SPAWN_FollowPath takes no object argument; it moves objectLists.current, which therefore
        // has to be set before the loop and cleared before the object is killed.
        objectLists.current = obj;
        float distance = 0;
        Vect dir(0, 0, 0);
        bool ended = false;
        int frames = 0;
        // At speed 3 and 0.01 s a frame, 3000 frames cover 90 units, more than five laps of the
        // 16-unit loop, so a path that wrongly ended would be caught.
        for (; frames < 3000 && !ended; ++frames)
            ended = SPAWN_FollowPath(sp, 3, 0.4f, &distance, &dir, 0, 0);
        objectLists.current = nullptr;
        if (closing == 4) {
            EXPECT_FALSE(ended);
            EXPECT_LT(distance, 4 + 4 + 4 + 4.0f + 0.1f);  // the distance wraps
        } else {
            // With a closing segment of 6 the walk stops at the last point, offset (0, 6), after 4
            // + 6 + 4 = 14 units, or about 467 frames.
            EXPECT_TRUE(ended);
            // The eased position trails the path point by about speed x smoothing.
            EXPECT_NEAR(obj->position.x, 10, 1.3f);
            EXPECT_NEAR(obj->position.y, 16, 0.2f);
            EXPECT_NEAR((float)frames * 0.01f * 3, 4 + 6 + 4, 0.05f);
        }
        OBJ_Kill(obj);
        TearDown();
    }
}

TEST_F(SpawnersTest, PathsWithoutLengthHoldTheBaddieInsteadOfSendingItToNowhere) {
    for (bool onePoint : {true, false}) {
        SetUp();
        Spawner* sp = Place("Vert1", 10, 10);
        if (onePoint)
            SetPath(sp, {{0, 0}});
        else
            SetPath(sp, {{0, 0}, {0, 0}, {3, 0}});
        // Both shapes contain a zero-length segment: the single point closes on itself, and the
        // other path starts with two equal points. Dividing by such a length would make the
        // position infinite or NaN.
        SPAWN_Trigger(sp);
        GameObject* b = liveBaddies[0];
        Frames(300);
        EXPECT_TRUE(std::isfinite(b->position.x) && std::isfinite(b->position.y) && std::isfinite(b->position.z));
        // Only the single point has a known resting place; the other path still has real segments
        // to travel along.
        if (onePoint) {
            EXPECT_NEAR(b->position.x, 10, 1.5f);
        }
        TearDown();
    }
}

TEST_F(SpawnersTest, OnScreenCountsBaddiesBetweenTwoAndTwelveRowsAhead) {
    // Baddies at 2.5 and 11.9 rows ahead count; those exactly 2 and 12 ahead do not, so both
    // limits are strict.
    levelState.scrollRow = 10;
    Baddie("Vert1", Vect(5, 12.5f, 0));
    Baddie("Vert1", Vect(5, 21.9f, 0));
    Baddie("Vert1", Vect(5, 12, 0));
    Baddie("Vert1", Vect(5, 22, 0));
    SPAWN_Update();
    EXPECT_EQ(baddieState.onScreen, 2);
}

TEST_F(SpawnersTest, LevelEndRunsSixSecondsAndAsksForTheStageScreenUntilItIsTaken) {
    modeState.current = 0;  // not in a level: the request cannot be taken yet
    baddieState.levelEndTimer = 1;
    // -1 means not seen yet, so only the first update with a zero target is recorded.
    int zeroTargetAt = -1;
    for (int i = 1; i <= 620; ++i) {
        SPAWN_Update();
        if (zeroTargetAt < 0 && gameState.scrollTarget == 0) zeroTargetAt = i;
    }
    // 180 updates of 0.01 s are 1.8 s; the full 620 run 0.2 s beyond the six-second sequence.
    EXPECT_NEAR(zeroTargetAt, 180, 2);
    // The timer rests at 0.01 instead of reaching 0 while the request waits.
    EXPECT_FLOAT_EQ(baddieState.levelEndTimer, 0.01f);
    EXPECT_FLOAT_EQ(baddieState.endRampA, 1);
    EXPECT_NEAR(baddieState.endRampB, 1, 0.02f);
    EXPECT_EQ(baddieState.levelEndDone, 1);
    // Once the mode is GM_LEVEL a single update takes the request: levelEndDone goes from 1 to 2
    // and a mode change is pending.
    modeState.current = GM_LEVEL;
    SPAWN_Update();
    EXPECT_EQ(baddieState.levelEndDone, 2);
    EXPECT_TRUE(modeState.changePending);
    BAD_ResetLevel();
    EXPECT_EQ(baddieState.levelEndDone, 0);
    modeState = ModeState{};
}

TEST_F(SpawnersTest, StartGraceAndBossImmunityRunDownOnGameTime) {
    baddieState.startGrace = 5;
    baddieState.bossInvulnerable = 0.1f;
    Frames(10);
    EXPECT_NEAR(baddieState.startGrace, 4.9f, 1e-4f);
    // Ten float steps of 0.01 need not bring 0.1 to exactly 0, hence a small bound instead of
    // equality.
    EXPECT_LT(baddieState.bossInvulnerable, 0.0001f);
    frameTimer.gameDt = 0;
    Frames(10);
    EXPECT_NEAR(baddieState.startGrace, 4.9f, 1e-4f);
}

TEST_F(SpawnersTest, EditorTableOperations) {
    spawnerTable.currentType = BAD_FindType("Spin1");
    Spawner* a = SPAWN_New(3, 4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(spawnerTable.selected, a);
    EXPECT_EQ(a->type, BAD_FindType("Spin1"));
    a->count = 2;
    a->scale = 1.5f;
    // Points arrive as map squares and are stored relative to the spawner: (5, 4) becomes (2, 0).
    // The first call also creates point 0 at the spawner itself, so two calls leave three points.
    SPAWN_AddPathPoint(5, 4);
    SPAWN_AddPathPoint(5, 8);
    ASSERT_EQ(a->pointCount, 3);
    EXPECT_EQ(a->points[0].dx, 0);
    EXPECT_EQ(a->points[2].dy, 4);

    // The path's offsets are copied unchanged, so the whole path moves with the new spawner.
    Spawner* b = SPAWN_Copy(10, 20);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(spawnerTable.selected, b);
    EXPECT_EQ(b->count, 2);
    EXPECT_EQ(b->pointCount, 3);
    EXPECT_EQ(b->x, 10);

    // Picking selects a point; a new point goes in after it; an equal one is refused.
    EXPECT_EQ(SPAWN_PickPathPoint(12, 20), 1);
    // Point 1 is selected, so offset (4, 0) goes in at index 2 and the old last point (2, 4) moves
    // to index 3.
    SPAWN_AddPathPoint(14, 20);
    ASSERT_EQ(b->pointCount, 4);
    EXPECT_EQ(b->points[2].dx, 4);
    EXPECT_EQ(spawnerTable.selectedPoint, 2);
    // This is offset (2, 4), the same as point 3, so the count stays at 4.
    SPAWN_AddPathPoint(12, 24);
    EXPECT_EQ(b->pointCount, 4);
    // Point 0 is neither picked nor moved; a miss moves the selected point.
    EXPECT_EQ(SPAWN_PickPathPoint(10, 20), 0);
    EXPECT_EQ(b->points[0].dx, 0);
    // The missed pick at (10, 20) moved selected point 2 from offset 4 to 0.
    EXPECT_EQ(b->points[2].dx, 0);

    // Deleting closes the gap: the copy moves down to index 0, so pointers into the table taken
    // earlier, b included, no longer name the same spawner.
    SPAWN_Delete(a);
    EXPECT_EQ(spawnerTable.count, 1);
    EXPECT_EQ(spawnerTable.spawners[0].x, 10);
    EXPECT_EQ(spawnerTable.selected, nullptr);
    EXPECT_EQ(SPAWN_Copy(0, 0), nullptr);  // nothing selected

    while (spawnerTable.count < SPAWN_MAX) SPAWN_New(0, 0);
    EXPECT_EQ(SPAWN_New(1, 1), nullptr);
    // The loop's SPAWN_New calls select what they create, so this refusal tests the full table,
    // unlike the null above for an empty selection.
    EXPECT_EQ(SPAWN_Copy(1, 1), nullptr);
}

}  // namespace

namespace {

// Adds clean editor, input and widget state to the spawner world. TearDown clears the editor and
// input again, so an active editor or a held key does not reach later tests.
class SpawnerEditorTest : public SpawnersTest {
public:
    void SetUp() override {
        SpawnersTest::SetUp();
        editorState = EditorState{};
        inputState = InputState{};
        widgetState = WidgetState{};
    }
    void TearDown() override {
        editorState = EditorState{};
        inputState = InputState{};
        SpawnersTest::TearDown();
    }
};

TEST_F(SpawnerEditorTest, KeysDeletePointsThenTheSpawnerAndPickTheType) {
    editorState.active = 1;
    editorState.mode = EDITOR_BADDIES;
    Spawner* sp = Place("Tank1", 10, 5);
    SetPath(sp, {{0, 0}, {2, 0}, {2, 2}});
    spawnerTable.selected = sp;
    spawnerTable.selectedPoint = 2;

    // With a spawner selected, this key copies its type into currentType, the type that new
    // spawners get. The test sets and clears the pressed flag by hand.
    inputState.pressed[(int)'G'] = 1;
    SPAWN_Update();
    inputState.pressed[(int)'G'] = 0;
    EXPECT_EQ(spawnerTable.currentType, BAD_FindType("Tank1"));
    EXPECT_EQ(sp->spawned, 0);  // nothing fires while the editor is on
    EXPECT_EQ(spawnerTable.previewsUsed, 1);

    // The flag stays set through the next updates, so each SPAWN_Update acts as another press:
    // points go first, then the spawner.
    inputState.pressed[0x2E] = 1;
    SPAWN_Update();
    EXPECT_EQ(sp->pointCount, 2);
    EXPECT_EQ(spawnerTable.selectedPoint, 0);
    // Deleting a point resets the selection to 0, so another point must be selected before the
    // next press can remove one.
    spawnerTable.selectedPoint = 1;
    SPAWN_Update();
    EXPECT_EQ(sp->pointCount, 0);  // a path of one point is no path
    SPAWN_Update();
    EXPECT_EQ(spawnerTable.count, 0);

    // Outside the baddies mode the selection is dropped.
    inputState.pressed[0x2E] = 0;
    Spawner* other = Place("Vert1", 10, 6);
    spawnerTable.selected = other;
    editorState.mode = 0;
    SPAWN_Update();
    EXPECT_EQ(spawnerTable.selected, nullptr);
}

}  // namespace

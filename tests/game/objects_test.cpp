// The object scheduler: order, same-pass creation, waits, the kill delay,
// process stacks, and the placement matrices.
#include "game/objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Runs the object scheduler pass by pass and compares a trace of notes with the expected order.
// The processes here call Note, which puts g_frame in front of a label, and Pass runs the
// scheduler once before it advances g_frame, so "1B" means that B ran in the second pass. The
// fixture resets the object lists, the frame count and the trace, and a test with several
// scenarios calls SetUp again between them. Where a process leaves no trace, as during the kill
// delay, the tests read the list and the object's fields instead.
int g_frame = 0;
std::vector<std::string> g_trace;

void Pass() {
    OBJ_RunAll(false);
    ++g_frame;
}

// obj is only compared, not read through, so this may be asked about an object that has already
// been deleted.
bool InMainList(const GameObject* obj) {
    for (GameObject* o = objectLists.mainList.next; o != &objectLists.mainList; o = o->next)
        if (o == obj) return true;
    return false;
}

void Note(const char* what) { g_trace.push_back(std::to_string(g_frame) + what); }

class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        OBJ_Init();
        g_frame = 0;
        g_trace.clear();
    }
};

// A creator notes its name (userI1) and on its first turn creates the object
// whose process is in userI2's slot of kMade.
void ProcNamed() {
    const char name[2] = {(char)objectLists.current->userI1, 0};
    for (;;) { Note(name); OBJ_Wait(1); }
}
void ProcCreator() {
    const char name[2] = {(char)objectLists.current->userI1, 0};
    const int made = objectLists.current->userI2;
    bool done = false;
    for (;;) {
        Note(name);
        // userI1 is filled in after OBJ_New returns, which works because a new object does not run
        // until a pass reaches it; its process reads the name on its first turn.
        if (!done && made) OBJ_New(ProcNamed)->userI1 = made;
        done = true;
        OBJ_Wait(1);
    }
}
GameObject* Named(ObjectProcess fn, char name, char makes = 0, GameObject* before = nullptr) {
    GameObject* obj = OBJ_New(fn, before);
    obj->userI1 = name;
    obj->userI2 = makes;
    return obj;
}

// New objects go to the end of the list in both halves. While A runs, B is still ahead, so the
// pass goes on to C; when B runs, nothing is behind it, and D first appears in frame 1.
TEST_F(ObjectsTest, ListOrderAndObjectsCreatedDuringThePass) {
    // A creates C: C starts in the same pass, after B.
    Named(ProcCreator, 'A', 'C');
    Named(ProcCreator, 'B');
    Pass();
    Pass();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"0A", "0B", "0C", "1A", "1B", "1C"}));
    EXPECT_EQ(objectLists.current, nullptr);
    // B, the last object, creates D: D starts in the next pass.
    SetUp();
    Named(ProcCreator, 'A');
    Named(ProcCreator, 'B', 'D');
    Pass();
    Pass();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"0A", "0B", "1A", "1B", "1D"}));
}

TEST_F(ObjectsTest, ObjectCreatedOutsideThePassStartsInTheNextOne) {
    Named(ProcNamed, 'A');
    GameObject* made = Named(ProcNamed, 'D');
    EXPECT_EQ(objectLists.lastCreated, made);
    EXPECT_EQ(made->state, OBJSTATE_NEW);
    EXPECT_EQ(made->forward, Vect(0, 1, 0));
    EXPECT_EQ(made->up, Vect(0, 0, -1));
    EXPECT_EQ(made->scale, Vect(1, 1, 1));
    EXPECT_EQ(made->colour.ARGB(), 0x80808080u);
    // An explicit successor puts the new object in front of it.
    GameObject* first = Named(ProcNamed, 'C', 0, objectLists.mainList.next);
    EXPECT_EQ(objectLists.mainList.next, first);
    Pass();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"0C", "0A", "0D"}));
}

int g_waitFrames = 0;
void ProcWaiter() {
    for (;;) {
        Note("W");
        OBJ_Wait(g_waitFrames);
    }
}

TEST_F(ObjectsTest, WaitCounts) {
    struct Case { int frames; std::vector<std::string> runs; };
    // A wait counts frames from the one it was called in: 3 at frame 0 resumes at frame 3. Zero
    // and negative counts act like 1, so a process cannot run twice in one pass.
    const Case cases[] = {
        {3, {"0W", "3W", "6W"}},
        {1, {"0W", "1W", "2W", "3W", "4W", "5W", "6W"}},
        {0, {"0W", "1W", "2W", "3W", "4W", "5W", "6W"}},
        {-2, {"0W", "1W", "2W", "3W", "4W", "5W", "6W"}},
    };
    for (const Case& c : cases) {
        SetUp();
        g_waitFrames = c.frames;
        OBJ_New(ProcWaiter);
        for (int i = 0; i < 7; ++i) Pass();
        EXPECT_EQ(g_trace, c.runs) << "OBJ_Wait(" << c.frames << ")";
    }
}

void ProcSelfKill() {
    Note("K");
    OBJ_Kill(nullptr);
    Note("after kill");  // never reached
}

TEST_F(ObjectsTest, SelfKillIsDeletedOnTheFourthVisit) {
    GameObject* obj = OBJ_New(ProcSelfKill);
    obj->drawKind = DRAWKIND_MESH;
    Pass();  // frame 0: runs and kills itself
    EXPECT_EQ(obj->state, OBJSTATE_DYING);
    EXPECT_EQ(obj->wait, 4);
    // The count of 4 drops by one a visit: 3, 2 and 1 in frames 1 to 3 leave the object listed,
    // and frame 4 takes it to 0 and deletes it.
    for (int f = 1; f <= 3; ++f) {
        Pass();
        EXPECT_TRUE(InMainList(obj)) << "frame " << f;
    }
    Pass();  // frame 4
    EXPECT_FALSE(InMainList(obj));
    EXPECT_EQ(g_trace, std::vector<std::string>{"0K"});
}

GameObject* g_victim = nullptr;
void ProcVictim() { for (;;) { Note("V"); OBJ_Wait(1); } }
void ProcKiller() {
    OBJ_Kill(g_victim);
    for (;;) OBJ_Wait(1);
}

// The killer stands earlier in the list, so the pass of frame 0 still visits the victim and counts
// 4 down to 3. Frames 1 and 2 bring 2 and 1, and frame 3 deletes it.
TEST_F(ObjectsTest, KilledByAnEarlierObjectGoesOneFrameSooner) {
    OBJ_New(ProcKiller);
    g_victim = OBJ_New(ProcVictim);
    Pass();  // frame 0: killer kills the victim before the victim's first visit
    Pass();
    Pass();
    EXPECT_TRUE(InMainList(g_victim));
    Pass();  // frame 3
    EXPECT_FALSE(InMainList(g_victim));
    EXPECT_TRUE(g_trace.empty()) << "a new object killed before it ran never runs";
}

TEST_F(ObjectsTest, KillingADyingObjectRestartsTheDelay) {
    GameObject* obj = OBJ_New(ProcVictim);
    Pass();
    OBJ_Kill(obj);  // outside the pass
    Pass();
    Pass();
    EXPECT_EQ(obj->wait, 2);
    OBJ_Kill(obj);
    EXPECT_EQ(obj->wait, 4);
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_TRUE(InMainList(obj));
    Pass();
    EXPECT_FALSE(InMainList(obj));
    EXPECT_EQ(g_trace, std::vector<std::string>{"0V"});
}

void ProcReturns() { Note("R"); }

TEST_F(ObjectsTest, AProcessThatReturnsIsTreatedAsKilled) {
    GameObject* obj = OBJ_New(ProcReturns);
    Pass();
    EXPECT_EQ(obj->state, OBJSTATE_DYING);
    for (int i = 0; i < 3; ++i) Pass();
    EXPECT_TRUE(InMainList(obj));
    Pass();
    EXPECT_FALSE(InMainList(obj));
    EXPECT_EQ(g_trace, std::vector<std::string>{"0R"});
}

void ProcMass() {
    Note("M");
    // Unlike OBJ_Kill(nullptr) in ProcSelfKill, this call returns although the caller is among the
    // killed; its process stops for good at the next wait.
    OBJ_KillAllOf(ProcMass);
    Note("M goes on");
    OBJ_Wait(1);
    Note("M resumed");  // never reached
}

TEST_F(ObjectsTest, KillAllOfFromAMatchingProcess) {
    OBJ_New(ProcMass);
    OBJ_New(ProcMass);
    GameObject* other = OBJ_New(ProcVictim);
    Pass();
    Pass();
    // The first kills both; the second was killed before its first visit.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"0M", "0M goes on", "0V", "1V"}));
    EXPECT_EQ(other->state, OBJSTATE_RUNNING);
}

// Deep, differently sized stacks that interleave: every local, and the
// addresses of the locals, survive every wait.
int Recurse(int depth, int seed) {
    // volatile makes the compiler really store and reload the buffer, so each level takes up at
    // least 200 bytes of stack that another process could damage.
    volatile char pad[200];
    for (int i = 0; i < 200; ++i) pad[i] = (char)(seed + i);
    int sum = 0;
    if (depth > 0) {
        sum = Recurse(depth - 1, seed + 1);
    } else {
        // Only the deepest level waits, for 1 to 3 frames. With id 1 and depth 7 the seed here is
        // 8, giving 1 + 8 % 3 = 3.
        OBJ_Wait(1 + seed % 3);
    }
    for (int i = 0; i < 200; ++i)
        if (pad[i] != (char)(seed + i)) return -1000000;
    return sum + seed;
}

int g_failures = 0;
int g_turns = 0;
void ProcStack() {
    const int id = objectLists.current->userI1;
    int values[64];
    int* self = &values[0];
    for (int i = 0; i < 64; ++i) values[i] = id * 1000 + i;
    for (int turn = 0;; ++turn) {
        const int depth = (id * 7 + turn) % 9;
        int expected = 0;
        // Adds up the seeds of all levels: id 1 at depth 2 gives 1 + 2 + 3 = 6.
        for (int d = 0; d <= depth; ++d) expected += id + d;
        if (Recurse(depth, id) != expected) ++g_failures;
        if (self != &values[0]) ++g_failures;
        for (int i = 0; i < 64; ++i)
            if (values[i] != id * 1000 + i) ++g_failures;
        if (objectLists.current->userI1 != id) ++g_failures;
        ++g_turns;
    }
}

TEST_F(ObjectsTest, LocalsSurviveManyWaitsAcrossInterleavedProcesses) {
    for (int id = 1; id <= 3; ++id) OBJ_New(ProcStack)->userI1 = id;
    g_failures = 0;
    g_turns = 0;
    for (int i = 0; i < 200; ++i) Pass();
    EXPECT_EQ(g_failures, 0);
    // No turn waits longer than 3 frames, so 200 passes give each process at least 66 turns, 198
    // in all.
    EXPECT_GT(g_turns, 150);
}

TEST_F(ObjectsTest, WaitOutsideAProcessIsRefused) {
    EXPECT_FALSE(OBJ_InProcess());
    OBJ_Wait(1);  // logs and returns
    GameObject* obj = OBJ_New(nullptr);
    Pass();
    EXPECT_EQ(obj->state, OBJSTATE_RUNNING);
    OBJ_Kill(obj);
    for (int i = 0; i < 4; ++i) Pass();
    EXPECT_FALSE(InMainList(obj));
}

TEST_F(ObjectsTest, FindNext) {
    GameObject* cursor = nullptr;
    OBJ_New(ProcVictim);
    EXPECT_FALSE(OBJ_FindNext(&objectLists.mainList, &cursor, ProcNamed));
    // A failed search leaves the cursor null, so the next call starts from the beginning of the
    // list again.
    EXPECT_EQ(cursor, nullptr);
    GameObject* a1 = OBJ_New(ProcNamed);
    OBJ_New(ProcVictim);
    GameObject* a2 = OBJ_New(ProcNamed);
    ASSERT_TRUE(OBJ_FindNext(&objectLists.mainList, &cursor, ProcNamed));
    EXPECT_EQ(cursor, a1);
    ASSERT_TRUE(OBJ_FindNext(&objectLists.mainList, &cursor, ProcNamed));
    EXPECT_EQ(cursor, a2);
    EXPECT_FALSE(OBJ_FindNext(&objectLists.mainList, &cursor, ProcNamed));
    EXPECT_EQ(cursor, nullptr);
}

TEST_F(ObjectsTest, WorldAndInverseMatricesAreCachedAndInverse) {
    GameObject* obj = OBJ_New(nullptr);
    obj->position = Vect(3, -2, 5);
    obj->forward = Vect(1, 1, 0);
    obj->up = Vect(0, 0.3f, -1);
    obj->scale = Vect(2, 0.5f, 4);
    Matrix4 product;
    MATH_MatrixMultiply(&product, obj->GetWorldMatrix(), obj->GetInverseMatrix());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << r << c;
    obj->position = Vect(100, 0, 0);
    EXPECT_EQ(obj->GetWorldMatrix()->m[3][0], 3.0f) << "cached until invalidated";
    // Writing position does not refresh the cached matrices; code that moves an object has to call
    // this before it asks for them again.
    obj->InvalidateMatrices();
    EXPECT_EQ(obj->GetWorldMatrix()->m[3][0], 100.0f);
}

TEST_F(ObjectsTest, TurnTowardStepsAndSnaps) {
    GameObject* obj = OBJ_New(nullptr);
    Vect dir(1, 1, 0);
    // forward starts at (0, 1, 0), an angle of 0 from +y, and dir lies at 45 degrees, 0.785 rad.
    // The step of 0.1 leaves 0.685, which the later step of 1.0 covers, so forward becomes dir
    // exactly.
    const float before = std::acos(obj->forward.y);
    EXPECT_FALSE(obj->TurnToward(&dir, 0.1f));
    EXPECT_NEAR(std::hypot(dir.x, dir.y), 1.0f, 1e-6f) << "dir is normalised in place";
    const float after = std::acos(obj->forward.y / obj->forward.Length());
    EXPECT_NEAR(after - before, 0.1f, 1e-4f);
    EXPECT_GT(obj->forward.x, 0.0f) << "turned toward the target's side";
    EXPECT_TRUE(obj->TurnToward(&dir, 1.0f));
    EXPECT_EQ(obj->forward, dir);
}

}  // namespace

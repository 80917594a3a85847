// Sprite puppets on small fixture skeletons and animations: lookups,
// interpolation, adjustments, events, playback, posing and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/timer.h"
#include "render/sprites.h"
#include "tests/render/fx_test_helpers.h"

namespace {

SkeletonBone Bone(int32_t id, const char* name, int32_t parent) {
    SkeletonBone b;
    b.id = id;
    std::snprintf(b.name, sizeof b.name, "%s", name);
    b.parent = parent;
    return b;
}

// Row 1: "SKE_MAN", a body with an arm hanging from its right edge.
Skeleton& ManSkeleton() {
    Skeleton& s = skeletonTable.rows[1];
    std::snprintf(s.name, sizeof s.name, "SKE_MAN");
    SkeletonBone body = Bone(1, "Body", 0);
    SkeletonBone arm = Bone(2, "Arm", 1);
    arm.offset[0] = 1, arm.offset[1] = 0.5f;  // right edge, half-way down
    arm.halfSize[0] = 0.25f, arm.halfSize[1] = 0.25f;
    s.bones = {body, arm};
    return s;
}

// Animation with keys at the given times; bone 2's track takes x = 10 x key index.
SpriteAnim& Anim(int32_t row, const char* name, std::vector<float> times, bool loops, float duration = 1) {
    SpriteAnim& a = spriteAnimTable.rows[row];
    a = SpriteAnim{};
    std::snprintf(a.name, sizeof a.name, "%s", name);
    a.loops = loops ? 1 : 0;
    a.duration = duration;
    std::vector<SpriteTrackKey> track;
    for (size_t i = 0; i < times.size(); ++i) {
        SpriteKey k;
        k.time = times[i];
        a.keys.push_back(k);
        SpriteTrackKey t;
        t.bone = 2;
        t.x = 10.0f * (float)i;
        t.key = (int32_t)i;
        track.push_back(t);
    }
    a.tracks.push_back(track);
    return a;
}

std::vector<std::string> hookedEvents;
void RecordEvent(const char* word, SpritePuppet*) { hookedEvents.push_back(word); }

class SpritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        fxtest::SetUpScene(rec);
        SPR_ResetAll();
        spriteEventHook = nullptr;
        hookedEvents.clear();
        frameTimer.gameTime = 0;
        frameTimer.gameDt = 0;
    }
    void TearDown() override {
        spriteEventHook = nullptr;
        rec.Uninstall();
    }
    RecordingDevice rec;
};

TEST_F(SpritesTest, WithEmptyTablesNothingIsFoundAndNothingDraws) {
    SpritePuppet p;
    p.speed = 3;
    EXPECT_FALSE(p.SPR_Init("man", "walk", 0.5f));
    EXPECT_EQ(p.skeleton, 0);
    EXPECT_FLOAT_EQ(p.speed, 1);
    EXPECT_EQ(SKE_Find("SKE_MAN"), 0);
    EXPECT_EQ(ANI_Find(""), 0);
    SPR_Draw(&p, true, true);
    SPR_Draw(nullptr, true, true);
    EXPECT_EQ(rec.Count(Dev8Op::DrawPrimitiveUP), 0);
    const SpritePuppet& spare = pagePuppetRecords[49].puppet;
    EXPECT_EQ(spare.skeleton, 0);
    EXPECT_FLOAT_EQ(spare.speed, 1);
    EXPECT_EQ(spare.currentKey, nullptr);
    EXPECT_EQ(spare.adjustCount, 0);
}

TEST_F(SpritesTest, LookupsAreExactAndInitTakesTheUpperCaseName) {
    ManSkeleton();
    Anim(3, "ANI_WALK", {0, 0.5f}, true);
    EXPECT_EQ(SKE_Find("SKE_MAN"), 1);
    EXPECT_EQ(SKE_Find("SKE_man"), 0);
    SpritePuppet p;
    EXPECT_TRUE(p.SPR_Init("man", "Walk", 0.25f));
    EXPECT_EQ(p.skeleton, 1);
    EXPECT_EQ(p.anim, 3);
    EXPECT_FLOAT_EQ(p.time, 0.25f);
    EXPECT_FALSE(p.SPR_PlayAnim("walk", 0, false));  // already playing
    EXPECT_TRUE(p.SPR_PlayAnim("walk", 0, true));
    EXPECT_EQ(SKE_FindBone(&skeletonTable.rows[1], 2)->offset[0], 1);
    EXPECT_EQ(SKE_FindBone(&skeletonTable.rows[1], 7), nullptr);
}

TEST_F(SpritesTest, TracksInterpolateWrapAndEase) {
    SpriteAnim& a = Anim(1, "ANI_A", {0.2f, 0.6f}, true);
    float v[4];
    struct Case {
        float t, x;
    } looping[] = {{0.2f, 0}, {0.4f, 5}, {0.6f, 10}, {0.8f, 20 / 3.0f}, {0.0f, 10 / 3.0f}, {1.0f, 10 / 3.0f}};
    // Past the last key the span runs to the first one a unit later (0.6 to 1.2).
    for (const Case& c : looping) {
        ANI_SampleTrack(2, &a, c.t, v);
        EXPECT_NEAR(v[0], c.x, 1e-4) << c.t;
    }
    a.loops = 0;
    ANI_SampleTrack(2, &a, 0.9f, v);
    EXPECT_FLOAT_EQ(v[0], 10);
    ANI_SampleTrack(2, &a, 0.1f, v);
    EXPECT_FLOAT_EQ(v[0], 0);
    ANI_SampleTrack(7, &a, 0.5f, v);  // no track: rest values
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[3], 1);

    // Ease pairs: linear into eased-in is eased out; both-ways into linear is eased in.
    a.keys[0].ease = SPREASE_LINEAR, a.keys[1].ease = SPREASE_IN;
    ANI_SampleTrack(2, &a, 0.3f, v);
    EXPECT_NEAR(v[0], 10 * MATH_EaseOut(0.25f), 1e-4);
    a.keys[0].ease = SPREASE_BOTH, a.keys[1].ease = SPREASE_LINEAR;
    ANI_SampleTrack(2, &a, 0.3f, v);
    EXPECT_NEAR(v[0], 10 * MATH_EaseIn(0.25f), 1e-4);

    // Angles take the short way round.
    a.keys[0].ease = a.keys[1].ease = SPREASE_LINEAR;
    a.tracks[0][0].angle = 0.1f, a.tracks[0][1].angle = MATH_TWO_PI - 0.1f;
    ANI_SampleTrack(2, &a, 0.4f, v);
    EXPECT_NEAR(v[2], 0, 1e-4);

    // Keys at exactly 0 and 1 in a loop leave a wrap span of no length: no NaN.
    SpriteAnim& edge = Anim(2, "ANI_EDGE", {0, 1}, true);
    ANI_SampleTrack(2, &edge, 1.0f, v);
    EXPECT_FALSE(std::isnan(v[0]));
    EXPECT_NE(ANI_NearestKey(&edge, 1.0f), nullptr);
}

TEST_F(SpritesTest, NearestKeyAndKeyAtTime) {
    SpriteAnim& a = Anim(1, "ANI_A", {0.2f, 0.4f, 0.8f}, true);
    EXPECT_EQ(ANI_FindKeyAtTime(&a, 0.1f), nullptr);
    EXPECT_EQ(ANI_FindKeyAtTime(&a, 0.4f), &a.keys[1]);
    EXPECT_EQ(ANI_FindKeyAtTime(&a, 0.9f), &a.keys[2]);
    struct Case {
        float t;
        int key;
    } cases[] = {{0.25f, 0}, {0.35f, 1}, {0.55f, 1}, {0.65f, 2}, {0.9f, 2}, {0.1f, 0}, {0.95f, 2}, {0.05f, 0}};
    // 0.9: between 0.8 and 1.2 at 0.25 -> 0.8; 0.1 (1.1): 0.75 -> first.
    for (const Case& c : cases) EXPECT_EQ(ANI_NearestKey(&a, c.t), &a.keys[(size_t)c.key]) << c.t;
    a.loops = 0;
    EXPECT_EQ(ANI_NearestKey(&a, 0.1f), &a.keys[0]);
    EXPECT_EQ(ANI_NearestKey(&a, 0.99f), &a.keys[2]);
}

TEST_F(SpritesTest, AdjustmentsAreCappedCompactedAndSubAnimationsShift) {
    SpritePuppet p;
    for (int32_t i = 0; i < SPR_MAX_ADJUSTS; ++i) ASSERT_NE(p.SPR_GetAdjust(i, SPRADJ_FRAME), nullptr);
    EXPECT_EQ(p.SPR_GetAdjust(99, SPRADJ_FRAME), nullptr);  // the 21st
    EXPECT_EQ(p.SPR_GetAdjust(3, SPRADJ_FRAME), &p.adjusts[3]);  // existing ones are found
    p.adjusts[0].type = SPRADJ_REMOVE;
    p.adjusts[5].type = SPRADJ_REMOVE;
    p.SPR_CompactAdjusts();
    ASSERT_EQ(p.adjustCount, 18);
    EXPECT_EQ(p.adjusts[0].bone, 1);
    EXPECT_EQ(p.adjusts[4].bone, 6);

    SpritePuppet q;
    q.SPR_SetBoneAnim(4, 7, 2, 0.3f, false);
    SpriteAdjust* a = q.SPR_GetAdjust(4, SPRADJ_SUBANIM);
    EXPECT_EQ(a->params[SUBANIM_ANIM], 7);
    EXPECT_EQ(a->params[SUBANIM_END_MODE], 2);
    a->params[SUBANIM_TIME] = 0.6f;
    q.SPR_SetBoneAnim(4, 7, 0, 0.1f, false);  // same animation, not forced: unchanged
    EXPECT_EQ(a->params[SUBANIM_END_MODE], 2);
    q.SPR_SetBoneAnim(4, 8, 0, 0.1f, false);
    EXPECT_EQ(a->params[SUBANIM_PREV_ANIM], 7);
    EXPECT_FLOAT_EQ(a->params[SUBANIM_PREV_TIME], 0.6f);
    EXPECT_EQ(a->params[SUBANIM_TIME], 0);
    q.SPR_SetBoneAnim(4, 0, 0, 0, false);
    EXPECT_EQ(a->type, SPRADJ_SUBANIM);  // cleared first ...
    q.SPR_SetBoneAnim(4, 0, 0, 0, false);
    EXPECT_EQ(a->type, SPRADJ_REMOVE);   // ... then marked for removal
}

TEST_F(SpritesTest, PlaybackEndsOrLoopsAndRunsKeyEvents) {
    Skeleton& s = ManSkeleton();
    std::snprintf(s.events, sizeof s.events, "BEEP\nFLA ignored");
    SpriteAnim& once = Anim(1, "ANI_ONCE", {0, 0.5f}, false, 2);
    std::snprintf(once.keys[1].events, sizeof once.keys[1].events, "HALFWAY");
    Anim(2, "ANI_LOOP", {0}, true, 1);
    spriteEventHook = RecordEvent;
    SpritePuppet p;
    ASSERT_TRUE(p.SPR_Init("MAN", "ONCE", 0));
    EXPECT_EQ(hookedEvents, std::vector<std::string>{"BEEP"});
    frameTimer.gameDt = 0.6f;
    SPR_Update(&p, true);
    EXPECT_FLOAT_EQ(p.time, 0.3f);
    SPR_Update(&p, true);
    EXPECT_EQ(hookedEvents.back(), "HALFWAY");
    for (int i = 0; i < 3; ++i) SPR_Update(&p, true);
    EXPECT_FLOAT_EQ(p.time, 1);
    EXPECT_EQ(p.loops, 1000);
    EXPECT_EQ(std::count(hookedEvents.begin(), hookedEvents.end(), "HALFWAY"), 1);

    ASSERT_TRUE(p.SPR_PlayAnim("loop", 0, false));
    for (int i = 0; i < 5; ++i) SPR_Update(&p, true);
    EXPECT_EQ(p.loops, 3);
    EXPECT_NEAR(p.time, 0.0f, 1e-5);

    // A zero-length animation reaches its end at once instead of dividing by zero.
    Anim(3, "ANI_ZERO", {0}, false, 0);
    ASSERT_TRUE(p.SPR_PlayAnim("zero", 0, false));
    SPR_Update(&p, true);
    EXPECT_EQ(p.time, 1);
}

TEST_F(SpritesTest, EventsPlayAnimationsAndBoneSubAnimations) {
    Skeleton& s = ManSkeleton();
    std::snprintf(s.bones[1].attachedSkeleton, SPR_NAME_SIZE, "SKE_HAND");
    Anim(1, "ANI_WAVE", {0}, true);
    Anim(2, "ANI_GRIP", {0}, true);
    SpritePuppet p;
    ASSERT_TRUE(p.SPR_Init("MAN", nullptr, 0));
    SPR_RunEvents("pla wave 0\r\nADJ_Play arm grip Freeze 0.2\nADJ_Play body grip\nADJ_Play arm nothing", &p);
    EXPECT_EQ(p.anim, 1);
    ASSERT_EQ(p.adjustCount, 1);  // only bones that carry a puppet take sub-animations
    const SpriteAdjust& a = p.adjusts[0];
    EXPECT_EQ(a.bone, 2);
    EXPECT_EQ(a.params[SUBANIM_ANIM], 2);
    EXPECT_EQ(a.params[SUBANIM_END_MODE], 2);
    EXPECT_FLOAT_EQ(a.params[SUBANIM_BLEND], 0.2f);
    SPR_RunEvents("ADJ_Play arm wave", &p);
    EXPECT_EQ(p.adjusts[0].params[SUBANIM_END_MODE], 1);
    EXPECT_FLOAT_EQ(p.adjusts[0].params[SUBANIM_BLEND], 0.5f);
    SPR_RunEvents(nullptr, &p);
    SPR_RunEvents("PLA", nullptr);

    // Two animations that start each other stop after a few rounds.
    std::snprintf(spriteAnimTable.rows[1].text, SPR_TEXT_SIZE, "PLA grip");
    std::snprintf(spriteAnimTable.rows[2].text, SPR_TEXT_SIZE, "PLA wave");
    EXPECT_TRUE(p.SPR_PlayAnim("grip", 0, true));
}

TEST_F(SpritesTest, PosingHangsChildrenOnTheirParentsQuadAndDrawsEachBone) {
    ManSkeleton();
    SpritePuppet p;
    ASSERT_TRUE(p.SPR_Init("MAN", nullptr, 0));
    const Vect at(3, 4, 0);
    SPR_SetPosition(&at);
    SPR_Draw(&p, true, true);
    EXPECT_EQ(SPR_QueuedCount(), 2);
    EXPECT_EQ(rec.Count(Dev8Op::DrawPrimitiveUP), 2);
    // The arm sits at the body quad's fraction (1, 0.5): its right edge (0.5, 0).
    const SkeletonBone& arm = skeletonTable.rows[1].bones[1];
    EXPECT_FLOAT_EQ(arm.poseX, 0.5f);
    EXPECT_FLOAT_EQ(arm.poseY, 0);
    // The last quad drawn is the arm, moved by the puppet position.
    EXPECT_FLOAT_EQ(worldQuad[0].x, 3.25f);
    EXPECT_FLOAT_EQ(worldQuad[3].x, 3.75f);
    EXPECT_FLOAT_EQ(spriteDrawState.colour[0], 0.5f);
}

TEST_F(SpritesTest, ASkeletonCarryingItselfIsDrawnOnceAndLoopedParentsEnd) {
    Skeleton& s = ManSkeleton();
    std::snprintf(s.bones[1].attachedSkeleton, SPR_NAME_SIZE, "MAN");  // carries itself
    SpritePuppet p;
    ASSERT_TRUE(p.SPR_Init("MAN", nullptr, 0));
    SPR_Draw(&p, true, true);
    EXPECT_EQ(SPR_QueuedCount(), 1);  // the body; the nested entry is refused
    EXPECT_EQ(spriteDrawState.depth, 0);

    // A carried hand puppet is drawn once inside the arm.
    Skeleton& hand = skeletonTable.rows[2];
    std::snprintf(hand.name, sizeof hand.name, "SKE_HAND");
    hand.bones = {Bone(1, "Palm", 0)};
    std::snprintf(s.bones[1].attachedSkeleton, SPR_NAME_SIZE, "HAND");
    SPR_Draw(&p, true, true);
    EXPECT_EQ(SPR_QueuedCount(), 2);

    // Bones that are each other's parents do not pose for ever.
    s.bones[0].parent = 2;
    s.bones.push_back(Bone(3, "Root", 0));
    s.bones[1].parent = 1;
    s.bones[0].parent = 3;
    s.bones[2].parent = 0;
    s.bones[1].id = 1;  // duplicated id: a bone that is its own grandparent
    SPR_Draw(&p, true, true);
    SUCCEED();
}

}  // namespace

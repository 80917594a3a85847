// Skinned puppets: animation timing, interpolation at and between keys, the
// cross-fade, bone placement by link kind, skinning, and the guards.
#include "render/puppets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/timer.h"
#include "game/objects.h"
#include "tests/render/mesh_fixtures.h"

namespace {

AnimBuilder::BonePose Pose(const Vect& forward) { return {forward, Vect(0, 0, 1), Vect(1, 1, 1)}; }
const Vect kBindForward(0, 1, 0);

// Two keys: bone 1 turns from +y (time 1) to +x (time 2); bone 0 stays.
AnimBuilder TurnAnim(float secondsPerUnit, float firstKey = 1, float lastKey = 2) {
    AnimBuilder a;
    a.boneCount = 2;
    a.secondsPerUnit = secondsPerUnit;
    a.keys.push_back({firstKey, Vect(0, 0, 0), {Pose(kBindForward), Pose(kBindForward)}});
    a.keys.push_back({lastKey, Vect(0, 0, 0), {Pose(kBindForward), Pose(Vect(1, 0, 0))}});
    return a;
}

int32_t Register(const char* cid, const AnimBuilder& a) {
    static std::vector<std::vector<uint8_t>> kept;  // entries stay loaded, as in the game
    kept.push_back(a.Write());
    return PAN_Register(cid, kept.back().data(), (int32_t)kept.back().size());
}

class PuppetsTest : public ::testing::Test {
protected:
    GameObject* obj = nullptr;
    std::vector<uint8_t> meshBytes;

    void SetUp() override {
        MESH_Init();
        PAN_Init();
        OBJ_Init();
        frameTimer.gameDt = 0;
    }
    void MakeObject(int32_t linkKind = BONELINK_CARRIED) { MakeObjectOf(TwoBoneMesh(linkKind)); }
    void MakeObjectOf(const MeshBuilder& mesh) {
        meshBytes = mesh.Write();
        const int32_t id = MESH_Load("BFM_TWOBONE", meshBytes.data(), (int32_t)meshBytes.size());
        ASSERT_GT(id, 0);
        obj = OBJ_New(nullptr);
        obj->SetMesh(id, true);
        obj->state = OBJSTATE_RUNNING;
        objectLists.current = obj;
    }
    void Frame(float dt) {
        frameTimer.gameDt = dt;
        objectLists.current = obj;
        PUP_Animate();
    }
};

TEST_F(PuppetsTest, SkinnedMeshGetsAPrivateCopyAndAPuppet) {
    MakeObject();
    const int32_t archive = MESH_Find("BFM_TWOBONE");
    EXPECT_NE(obj->mesh, archive);
    EXPECT_EQ(meshTable.rows[obj->mesh].kind, MESHKIND_COPY);
    EXPECT_EQ(obj->drawKind, DRAWKIND_PUPPET);
    ASSERT_NE(obj->puppet, nullptr);
    EXPECT_EQ(obj->puppet->anim, 0);
    // A second call with the archive id makes a fresh copy, frees the first,
    // and the puppet follows the new copy's bones.
    const int32_t firstCopy = obj->mesh;
    obj->SetMesh(archive, true);
    EXPECT_NE(obj->mesh, firstCopy);
    EXPECT_EQ(MESH_Get(firstCopy), nullptr);
    EXPECT_EQ(obj->puppet->bones[1].def, &MESH_Get(obj->mesh)->bones[1]);
    const int32_t held = obj->mesh;
    obj->SetMesh(held, true);
    EXPECT_EQ(obj->mesh, held) << "the id the object holds changes nothing";
    obj->SetMesh(0, true);
    EXPECT_EQ(obj->puppet, nullptr);
    EXPECT_EQ(MESH_Get(held), nullptr) << "dropping the mesh frees the private copy";
}

TEST_F(PuppetsTest, TimingLoopsAndSkipsLongSteps) {
    MakeObject();
    // Length 2 units at 0.5 s per unit: 0.02 s advances 0.04 units.
    ASSERT_TRUE(PUP_SetAnimation(Register("PAN_A", TurnAnim(0.5f, 1, 2)), false));
    EXPECT_FLOAT_EQ(obj->puppet->time, 1.0f) << "starts at the first key";
    Frame(0.02f);
    EXPECT_NEAR(obj->puppet->time, 1.04f, 1e-6f);
    // ended is set in the update whose step would reach the end; the time wraps in the next.
    obj->puppet->time = 1.97f;
    Frame(0.02f);
    EXPECT_TRUE(obj->puppet->ended);
    EXPECT_NEAR(obj->puppet->time, 2.01f, 1e-6f);
    Frame(0.02f);
    EXPECT_FALSE(obj->puppet->ended);
    EXPECT_NEAR(obj->puppet->time, 0.05f, 1e-5f);
    // At 0.05 s per unit a 0.025 s frame is a step of 0.5: skipped.
    ASSERT_TRUE(PUP_SetAnimation(Register("PAN_FAST", TurnAnim(0.05f)), false));
    const float t = obj->puppet->time;
    Frame(0.025f);
    EXPECT_EQ(obj->puppet->time, t);
    Frame(0.02f);
    EXPECT_NEAR(obj->puppet->time, t + 0.4f, 1e-6f);
}

TEST_F(PuppetsTest, PoseAtAndBetweenKeys) {
    MakeObject();
    ASSERT_TRUE(PUP_SetAnimation(Register("PAN_A", TurnAnim(1.0f)), false));
    Frame(0.3f);  // past the 0.2 s cross-fade
    struct Case { float time; Vect forward; };
    const float h = 0.5f;
    const Case cases[] = {
        {1.0f, Vect(0, 1, 0)},  // at the first key
        {2.0f, Vect(1, 0, 0)},  // at the last key
        {1.5f, Vect(h, h, 0)},  // half-way between
        {0.5f, Vect(h, h, 0)},  // before the first key: from the last key (taken at 0) to the first
    };
    for (const Case& c : cases) {
        obj->puppet->time = c.time;
        Frame(0);
        const Vect& f = obj->puppet->bones[1].forward;
        EXPECT_NEAR(f.x, c.forward.x, 1e-5f) << c.time;
        EXPECT_NEAR(f.y, c.forward.y, 1e-5f) << c.time;
        EXPECT_NEAR(f.z, c.forward.z, 1e-5f) << c.time;
    }
}

TEST_F(PuppetsTest, NewAnimationCrossFadesFromThePreviousPose) {
    MakeObject();
    ASSERT_TRUE(PUP_SetAnimation(Register("PAN_A", TurnAnim(1.0f)), false));
    Frame(0.5f);
    obj->puppet->time = 2.0f;
    Frame(0);  // bone 1 now points along +x
    AnimBuilder still = TurnAnim(1.0f);
    still.keys[1].bones[1] = Pose(kBindForward);  // a pose with bone 1 along +y throughout
    const int32_t b = Register("PAN_B", still);
    ASSERT_TRUE(PUP_SetAnimation(b, false));
    EXPECT_FALSE(PUP_SetAnimation(b, false)) << "the animation already playing is not restarted";
    // The blend weight falls linearly from 1 to 0 over 0.2 s.
    const float steps[] = {0.05f, 0.05f, 0.05f, 0.05f};
    float remaining = 0.2f;
    for (float dt : steps) {
        Frame(dt);
        remaining -= dt;
        const float k = remaining > 0 ? remaining / 0.2f : 0;
        const Vect& f = obj->puppet->bones[1].forward;
        EXPECT_NEAR(f.x, k, 1e-5f);
        EXPECT_NEAR(f.y, 1 - k, 1e-5f);
    }
    // keepTime clamps a time beyond the new animation's end to its last key.
    obj->puppet->time = 5;
    ASSERT_TRUE(PUP_SetAnimation(Register("PAN_C", TurnAnim(1.0f, 0.5f, 1.5f)), true));
    EXPECT_EQ(obj->puppet->time, 1.5f);
    EXPECT_FALSE(PUP_SetAnimation(0, false));
    EXPECT_FALSE(PUP_SetAnimation(PAN_ROWS - 1, false)) << "no data registered";
}

TEST_F(PuppetsTest, BindPoseKeysLeaveEveryVertexInPlace) {
    // (A bone placed at its parent's position has its bind origin elsewhere in this fixture.)
    for (int32_t kind : {BONELINK_CARRIED, BONELINK_TIP, 0}) {
        SetUp();
        MakeObject(kind);
        AnimBuilder bind = TurnAnim(1.0f);
        bind.keys[1].bones[1] = Pose(kBindForward);
        ASSERT_TRUE(PUP_SetAnimation(Register("PAN_BIND", bind), false));
        Frame(0.5f);
        PUP_SkinVertices();
        const MESH* m = MESH_Get(obj->mesh);
        for (int32_t v = 0; v < m->vertexCount; ++v) {
            EXPECT_NEAR(m->vertices[v].x, m->bindPositions[v].x, 1e-5f) << kind;
            EXPECT_NEAR(m->vertices[v].y, m->bindPositions[v].y, 1e-5f) << kind;
            EXPECT_NEAR(m->vertices[v].z, m->bindPositions[v].z, 1e-5f) << kind;
        }
        EXPECT_TRUE(meshTable.rows[obj->mesh].dirty);
    }
}

TEST_F(PuppetsTest, ChildBonesFollowTheirParentByLinkKind) {
    struct Case { int32_t kind; Vect position; };
    const Case cases[] = {
        {BONELINK_TIP, Vect(0, 1, 0) + Vect(0, 0.5f, 0)},  // root moved +y by 0.5, tip at length 1
        {BONELINK_BASE, Vect(0, 0.5f, 0)},                // at the parent's position
        {BONELINK_CARRIED, Vect(0, 1.5f, 0)},             // its origin carried by the parent's move
        {0, Vect(0, 1, 0)},                               // left where it was
    };
    for (const Case& c : cases) {
        SetUp();
        MakeObject(c.kind);
        AnimBuilder moved = TurnAnim(1.0f);
        for (auto& key : moved.keys) {
            key.root = Vect(0, 0.5f, 0);
            key.bones[1] = Pose(kBindForward);
        }
        ASSERT_TRUE(PUP_SetAnimation(Register("PAN_MOVE", moved), false));
        Frame(0.5f);
        const Vect& p = obj->puppet->bones[1].position;
        EXPECT_NEAR(p.x, c.position.x, 1e-5f) << c.kind;
        EXPECT_NEAR(p.y, c.position.y, 1e-5f) << c.kind;
        EXPECT_NEAR(p.z, c.position.z, 1e-5f) << c.kind;
    }
}

TEST_F(PuppetsTest, InfluencesBlendByWeight) {
    MeshBuilder b = TwoBoneMesh(BONELINK_CARRIED);
    for (SkinInfluence& s : b.skin) s = SkinInfluence{{1, 0, -1, -1}, {0.7f, 0.3f, 0, 0}};
    meshBytes = b.Write();
    obj = OBJ_New(nullptr);
    obj->SetMesh(MESH_Load("BFM_W", meshBytes.data(), (int32_t)meshBytes.size()), true);
    obj->state = OBJSTATE_RUNNING;
    objectLists.current = obj;
    AnimBuilder moved = TurnAnim(1.0f);
    for (auto& key : moved.keys) {
        key.root = Vect(0, 1, 0);  // bone 0 moves by (0, 1, 0), bone 1 is carried with it
        key.bones[1] = Pose(kBindForward);
    }
    for (auto& key : moved.keys) key.bones[1].scale = Vect(1, 1, 1);
    ASSERT_TRUE(PUP_SetAnimation(Register("PAN_W", moved), false));
    Frame(0.5f);
    obj->puppet->bones[1].position = obj->puppet->bones[1].position + Vect(0, 0, 1);  // bone 1 up by one more
    PUP_SkinVertices();
    const MESH* m = MESH_Get(obj->mesh);
    for (int32_t v = 0; v < m->vertexCount; ++v) {
        EXPECT_NEAR(m->vertices[v].y, m->bindPositions[v].y + 1, 1e-5f);
        EXPECT_NEAR(m->vertices[v].z, m->bindPositions[v].z + 0.7f, 1e-5f);
    }
}

TEST_F(PuppetsTest, GuardsKeepAValidPose) {
    MakeObject();
    // A first key at time 0 makes the segment before it zero-length.
    ASSERT_TRUE(PUP_SetAnimation(Register("PAN_ZERO", TurnAnim(1.0f, 0, 0)), false));
    Frame(0.3f);
    const Vect& f = obj->puppet->bones[1].forward;
    EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z));
    // An animation of another bone count leaves the pose as it is.
    AnimBuilder three = TurnAnim(1.0f);
    three.boneCount = 3;
    ASSERT_TRUE(PUP_SetAnimation(Register("PAN_THREE", three), false));
    const Vect before = obj->puppet->bones[1].forward;
    const float time = obj->puppet->time;
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(obj->puppet->bones[1].forward, before);
    EXPECT_EQ(obj->puppet->time, time);
}

// One key at time 0 on one bone (the entry is also a seed of the animation
// fuzz target): every frame pairs the key with itself, so the pose is the key's
// and the animation ends in every update.
TEST_F(PuppetsTest, SingleKeyAnimationHoldsItsKey) {
    std::ifstream in(TSV_SOURCE_DIR "/fuzz/seeds/fuzz_anim/one_key_at_zero.pan", std::ios::binary);
    const std::vector<uint8_t> entry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(entry.size(), 92u);
    MeshBuilder one = TwoBoneMesh(BONELINK_CARRIED);
    one.bones.resize(1);
    for (SkinInfluence& s : one.skin) s.bone[0] = 0;
    MakeObjectOf(one);
    obj->puppet->bones[0].forward = Vect(1, 0, 0);
    ASSERT_TRUE(PUP_SetAnimation(PAN_Register("PAN_ONEKEY", entry.data(), (int32_t)entry.size()), false));
    for (int i = 0; i < 8; ++i) {
        Frame(0.1f);
        EXPECT_TRUE(obj->puppet->ended);
        EXPECT_EQ(obj->puppet->key, 0);
    }
    const PuppetBone& bone = obj->puppet->bones[0];
    EXPECT_NEAR(bone.forward.x, 0, 1e-5f);
    EXPECT_NEAR(bone.forward.y, 1, 1e-5f);
    EXPECT_EQ(bone.position, Vect(0, 0, 0));
    PUP_SkinVertices();
}

TEST_F(PuppetsTest, DamagedAnimationsAreRefused) {
    const std::vector<uint8_t> good = TurnAnim(1.0f).Write();
    EXPECT_GT(PAN_Register("PAN_GOOD", good.data(), (int32_t)good.size()), 0);
    EXPECT_EQ(PAN_Register("PAN_GOOD", good.data(), (int32_t)good.size()), PAN_Find("PAN_GOOD"))
        << "the first registration stays";
    EXPECT_EQ(PAN_Register("PAN_NULL", nullptr, 0), 0);
    struct Case { const char* what; size_t at; int32_t value; };
    const Case cases[] = {
        {"no keys", 8, 0},
        {"keys past the end", 8, 1000},
        {"51 bones", 12, 51},
        {"key array past the end", 4, 0x7FFFFFF0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        std::memcpy(&b[c.at], &c.value, 4);
        EXPECT_EQ(PAN_Register("PAN_BAD", b.data(), (int32_t)b.size()), 0) << c.what;
        EXPECT_EQ(PAN_Find("PAN_BAD"), 0) << c.what;
    }
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<uint8_t> b(good.begin(), good.begin() + (long)cut);
        PAN_Register("PAN_CUT", b.data(), (int32_t)b.size());
    }
}

// Once a frame every running skinned object of the main list moves on, as the
// boss does; objects not yet started, dying or drawn as plain meshes are left
// where they are, and the current object is put back.
TEST_F(PuppetsTest, AnimateAllMovesEveryRunningPuppetOncePerFrame) {
    MakeObject();
    const int32_t anim = Register("PAN_A", TurnAnim(0.5f, 1, 2));
    ASSERT_TRUE(PUP_SetAnimation(anim, false));
    GameObject* running = obj;
    struct Other {
        int32_t state, drawKind;
        GameObject* obj;
    } others[] = {{OBJSTATE_NEW, DRAWKIND_PUPPET, nullptr},
                  {OBJSTATE_DYING, DRAWKIND_PUPPET, nullptr},
                  {OBJSTATE_RUNNING, DRAWKIND_MESH, nullptr}};
    for (Other& o : others) {
        o.obj = OBJ_New(nullptr);
        o.obj->SetMesh(MESH_Find("BFM_TWOBONE"), true);
        objectLists.current = o.obj;
        ASSERT_TRUE(PUP_SetAnimation(anim, false));
        o.obj->state = o.state;
        o.obj->drawKind = o.drawKind;
    }
    GameObject marker{};
    objectLists.current = &marker;
    frameTimer.gameDt = 0.02f;
    for (int frame = 1; frame <= 3; ++frame) {
        PUP_AnimateAll();
        EXPECT_NEAR(running->puppet->time, 1.0f + 0.04f * (float)frame, 1e-5f) << frame;
        for (const Other& o : others) EXPECT_EQ(o.obj->puppet->time, 1.0f) << o.state << "/" << o.drawKind;
        EXPECT_EQ(objectLists.current, &marker);
    }
}

}  // namespace

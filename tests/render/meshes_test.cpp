// Meshes: loading BFM_ entries into native records, refusing damaged ones,
// copies and clones, and the vertex queries.
#include "render/meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/objects.h"
#include "tests/render/mesh_fixtures.h"

namespace {

// Gives each test freshly initialised mesh and object tables, so names and ids registered by one
// test cannot make another test's load fail as a duplicate. The object table matters to
// NamedVertexInWorldSpace, which creates a GameObject to carry the mesh.
class MeshesTest : public ::testing::Test {
protected:
    void SetUp() override {
        MESH_Init();
        OBJ_Init();
    }
};

TEST_F(MeshesTest, LoadReadsEveryArrayBack) {
    const std::vector<uint8_t> bytes = BoxMesh().Write();
    const int32_t id = MESH_Load("BFM_BOX", bytes.data(), (int32_t)bytes.size());
    ASSERT_GT(id, 0);
    EXPECT_EQ(MESH_Find("BFM_BOX"), id);
    EXPECT_EQ(MESH_Find("bfm_box"), 0) << "names are case-sensitive";
    EXPECT_EQ(MESH_Find(""), 0);
    const MESH* m = MESH_Get(id);
    ASSERT_NE(m, nullptr);
    // The row's kind decides what MESH_FreeIfCopy does later: it drops MESHKIND_COPY rows and
    // leaves archive rows in place.
    EXPECT_EQ(meshTable.rows[id].kind, MESHKIND_ARCHIVE);
    // Six faces with four vertices each give 24, since corners are not shared between faces; two
    // triangles per face give 12 triangles and 36 indices. The collision data does share corners,
    // hence 8 positions below.
    EXPECT_EQ(m->vertexCount, 24);
    EXPECT_EQ(m->indexCount, 36);
    ASSERT_EQ(m->partCount, 1);
    EXPECT_EQ(m->parts[0].triangleCount, 12);
    EXPECT_STREQ(m->materialNames[0], "TEX_BLOCKS01");
    // BoxMesh names only material slot 0, so an unused slot must read back as an empty string.
    EXPECT_EQ(m->materialNames[1][0], 0);
    ASSERT_NE(m->collision, nullptr);
    EXPECT_EQ(m->collision->triangleCount, 12);
    EXPECT_EQ(m->collision->positionCount, 8);
    for (int32_t t = 0; t < 12; ++t) {
        // Outward normals: the box spans x -1..0, y 0..1, z 0..1 around (-0.5, 0.5, 0.5).
        const CollisionTriangle& tri = m->collision->triangles[t];
        const Vect& a = m->collision->positions[tri.v[0]];
        // A positive dot product means the normal points away from the box's centre. On the face x
        // = 0, for example, a corner is 0.5 from the centre along x and the normal (1, 0, 0) gives
        // 0.5; an inward normal would give -0.5. One corner is enough because all three lie in the
        // face's plane.
        EXPECT_GT(MATH_Dot(a - Vect(-0.5f, 0.5f, 0.5f), tri.normal), 0.0f) << t;
    }
    ASSERT_EQ(m->namedVertexCount, 1);
    EXPECT_STREQ(m->namedVertices[0].name, "V_TP01");
    EXPECT_EQ(m->boneCount, 0);
    // The radius is measured from the mesh's origin, not from the box's centre: the farthest
    // corner (-1, 1, 1) is sqrt(3) away, while the half diagonal would be only about 0.87.
    EXPECT_NEAR(m->radius, std::sqrt(3.0f), 1e-5f);
}

TEST_F(MeshesTest, DuplicateAndWrongVersionAreNotRegistered) {
    std::vector<uint8_t> bytes = BoxMesh().Write();
    const int32_t id = MESH_Load("BFM_BOX", bytes.data(), (int32_t)bytes.size());
    ASSERT_GT(id, 0);
    const MESH* first = MESH_Get(id);
    // A name already in the table yields 0, not the existing id, and the pointer check that
    // follows shows the first record was not replaced.
    EXPECT_EQ(MESH_Load("BFM_BOX", bytes.data(), (int32_t)bytes.size()), 0);
    EXPECT_EQ(MESH_Get(id), first);
    bytes[3] = 7;
    // The new name rules out the duplicate check, so this refusal comes from the changed byte
    // alone.
    EXPECT_EQ(MESH_Load("BFM_OLD", bytes.data(), (int32_t)bytes.size()), 0);
    EXPECT_EQ(MESH_Find("BFM_OLD"), 0);
}

// Writes v at byte offset at of an entry.
void Poke(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
// Reads an int32 through memcpy, so at need not be aligned. There is no bounds check: at + 4 must
// lie within b.
int32_t Peek(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

TEST_F(MeshesTest, DamagedEntriesAreRefused) {
    const std::vector<uint8_t> box = BoxMesh().Write();
    const std::vector<uint8_t> skinned = TwoBoneMesh(BONELINK_CARRIED).Write();
    // Array offsets are taken from the undamaged entries and count from the entry's start. The
    // bone and skin offsets hold only for the skinned entry, the other four only for the box.
    const int32_t bones = Peek(skinned, 0x1BC);
    const int32_t skin = Peek(skinned, 0x1C0);
    const int32_t parts = Peek(box, 0x38);
    const int32_t indices = Peek(box, 0x30);
    const int32_t collision = Peek(box, 0x1A8);
    const int32_t named = Peek(box, 0x1CC);
    // Both bases must load first, or a refusal further down would prove nothing. Freeing the mesh
    // releases the name for the second base.
    for (const std::vector<uint8_t>* good : {&box, &skinned}) {
        const int32_t id = MESH_Load("BFM_GOOD", good->data(), (int32_t)good->size());
        ASSERT_GT(id, 0) << "the undamaged entry loads";
        MESH_Free(id);
    }
    struct Case {
        const char* what;
        bool skinnedBase;
        // Arguments after the bytes are the offsets of named vertices, bones, parts, collision,
        // indices and skin, in that order. They are passed in because a lambda with captures could
        // not convert to this plain function pointer.
        void (*damage)(std::vector<uint8_t>&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
    };
    using B = std::vector<uint8_t>;
    // Each case breaks one rule. A part of 13 triangles needs 39 indices where the box has 36, and
    // index offset 0x7FFFFFF0 is only 15 below the int32 maximum, so adding the array's size in 32
    // bits would overflow.
    const Case cases[] = {
        {"vertex count past the end", false, [](B& b, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { Poke(b, 0x2C, 100000); }},
        {"negative index count", false, [](B& b, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { Poke(b, 0x34, -3); }},
        {"index offset past the end", false, [](B& b, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { Poke(b, 0x30, 0x7FFFFFF0); }},
        {"index past the vertices", false, [](B& b, int32_t, int32_t, int32_t, int32_t, int32_t i, int32_t) { b[i] = 200; }},
        {"material slot 10", false, [](B& b, int32_t, int32_t, int32_t p, int32_t, int32_t, int32_t) { Poke(b, p, 10); }},
        {"part past the indices", false, [](B& b, int32_t, int32_t, int32_t p, int32_t, int32_t, int32_t) { Poke(b, p + 4, 13); }},
        {"part vertex range too small", false, [](B& b, int32_t, int32_t, int32_t p, int32_t, int32_t, int32_t) { Poke(b, p + 12, 3); }},
        {"collision triangles past the end", false, [](B& b, int32_t, int32_t, int32_t, int32_t c, int32_t, int32_t) { Poke(b, c + 0x14, 1 << 20); }},
        {"collision block past the end", false, [](B& b, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { Poke(b, 0x1A8, (int32_t)b.size() - 4); }},
        {"named vertex index out of range", false, [](B& b, int32_t n, int32_t, int32_t, int32_t, int32_t, int32_t) { Poke(b, Peek(b, n + 32), 999); }},
        {"named vertex offset past the end", false, [](B& b, int32_t n, int32_t, int32_t, int32_t, int32_t, int32_t) { Poke(b, n + 32, (int32_t)b.size()); }},
        {"51 bones", true, [](B& b, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { Poke(b, 0x1B0, 51); }},
        {"bones without a bone array", true, [](B& b, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { Poke(b, 0x1BC, 0); }},
        {"root that is its own parent", true, [](B& b, int32_t, int32_t bo, int32_t, int32_t, int32_t, int32_t) { Poke(b, bo + 100, BONELINK_CARRIED | 0); }},
        {"two bones that are each other's parent", true, [](B& b, int32_t, int32_t bo, int32_t, int32_t, int32_t, int32_t) {
             // Bone records are 156 bytes apart with the link at byte 100, holding the link kind
             // combined with the parent's index. Neither bone is its own parent here, so only
             // following the chain of parents reveals the loop.
             Poke(b, bo + 100, BONELINK_CARRIED | 1);
             Poke(b, bo + 156 + 100, BONELINK_CARRIED | 0);
         }},
        {"parent that does not exist", true, [](B& b, int32_t, int32_t bo, int32_t, int32_t, int32_t, int32_t) { Poke(b, bo + 156 + 100, BONELINK_CARRIED | 7); }},
        {"vertex bound to no such bone", true, [](B& b, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t s) { Poke(b, s, 2); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = c.skinnedBase ? skinned : box;
        c.damage(b, named, bones, parts, collision, indices, skin);
        // BFM_BAD must stay unregistered after every case, otherwise later ones would be refused
        // as duplicates whatever their damage.
        EXPECT_EQ(MESH_Load("BFM_BAD", b.data(), (int32_t)b.size()), 0) << c.what;
        EXPECT_EQ(MESH_Find("BFM_BAD"), 0) << c.what;
    }
    // Every cut of a good entry is refused or read whole, never read past.
    for (size_t cut = 0; cut < skinned.size(); cut += 7) {
        std::vector<uint8_t> b(skinned.begin(), skinned.begin() + (long)cut);
        // Asks for storage no larger than the cut, so that a memory checker can notice a read
        // beyond it.
        b.shrink_to_fit();
        const int32_t id = MESH_Load("BFM_CUT", b.data(), (int32_t)b.size());
        // Either result is accepted, but a loaded mesh must be freed or the next cut would fail on
        // its name.
        if (id) MESH_Free(id);
    }
}

TEST_F(MeshesTest, CopiesAreIndependentAndClonesShareArrays) {
    const std::vector<uint8_t> bytes = BoxMesh().Write();
    const int32_t id = MESH_Load("BFM_BOX", bytes.data(), (int32_t)bytes.size());
    // A null name keeps the source's name, so two rows now share BFM_BOX.
    const int32_t copy = MESH_Copy(id, nullptr);
    const int32_t copyOfCopy = MESH_Copy(copy, "BFM_OTHER");
    ASSERT_GT(copyOfCopy, copy);
    EXPECT_STREQ(meshTable.rows[copy].name, "BFM_BOX");
    EXPECT_EQ(meshTable.rows[copy].kind, MESHKIND_COPY);
    EXPECT_EQ(MESH_Find("BFM_BOX"), id) << "the source has the lower id";
    MESH_Get(copy)->vertices[0].x = 42;
    EXPECT_NE(MESH_Get(id)->vertices[0].x, 42);
    EXPECT_NE(MESH_Get(copyOfCopy)->vertices[0].x, 42);
    MESH_FreeIfCopy(copy);
    EXPECT_EQ(MESH_Get(copy), nullptr);
    // The second copy survives the release of the row it was made from, so it owns its arrays.
    EXPECT_EQ(MESH_Get(copyOfCopy)->vertexCount, 24);
    MESH_FreeIfCopy(id);  // archive rows are never freed by it
    EXPECT_NE(MESH_Get(id), nullptr);

    const int32_t clone = MESH_Clone(id, "BFM_BOX2A");
    // A clone points at the source's vertex array but has its own material slots, which is why the
    // replacement below leaves the source unchanged.
    EXPECT_EQ(MESH_Get(clone)->vertices, MESH_Get(id)->vertices);
    const int32_t before = MESH_Get(id)->materials[0];
    MESH_ReplaceMaterial(clone, before, 77);
    EXPECT_EQ(MESH_Get(clone)->materials[0], 77);
    EXPECT_EQ(MESH_Get(id)->materials[0], before);
    // A copy of the clone reads the clone's arrays, not past its header.
    const int32_t copyOfClone = MESH_Copy(clone, nullptr);
    EXPECT_EQ(MESH_Get(copyOfClone)->indexCount, 36);
    EXPECT_EQ(MESH_Get(copyOfClone)->materials[0], 77);
}

TEST_F(MeshesTest, NamedVertexInWorldSpace) {
    const std::vector<uint8_t> bytes = BoxMesh().Write();
    GameObject* obj = OBJ_New(nullptr);
    obj->mesh = MESH_Load("BFM_BOX", bytes.data(), (int32_t)bytes.size());
    obj->position = Vect(10, 20, 5);
    Vect out;
    // V_TP01 is the box's corner (-1, 1, 1): the object's left is world -x, its up world -z.
    MESH_GetVertexByCID(&out, obj, "V_TP01");
    // Local (-1, 1, 1) turns into the world offset (1, 1, -1), and adding the position (10, 20, 5)
    // gives (11, 21, 4).
    EXPECT_EQ(out, Vect(11, 21, 4));
    MESH_GetVertexByCID(&out, obj, "V_TP99");
    // An unknown vertex name falls back to the object's position.
    EXPECT_EQ(out, obj->position);
}

TEST_F(MeshesTest, TableRunsOutOfRows) {
    const std::vector<uint8_t> bytes = BoxMesh().Write();
    const int32_t id = MESH_Load("BFM_BOX", bytes.data(), (int32_t)bytes.size());
    int32_t last = id;
    // The bound exceeds the number of rows, so the loop ends even if a full table never returned
    // 0.
    for (int32_t i = 0; i < MESH_MAX_ID + 5; ++i) {
        const int32_t c = MESH_Copy(id, nullptr);
        if (!c) break;
        last = c;
    }
    EXPECT_EQ(last, MESH_MAX_ID);
    EXPECT_EQ(MESH_Copy(id, nullptr), 0);
    // A clone shares arrays but still needs a row, so it fails as well.
    EXPECT_EQ(MESH_Clone(id, "BFM_X"), 0);
}

}  // namespace

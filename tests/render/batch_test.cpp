// Batch renderers: how loose quads and triangles are packed into frame
// buffers and sent, checked against the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "game/objects.h"
#include "platform/recording_device.h"
#include "render/batch.h"
#include "render/materials.h"
#include "render/maths.h"
#include "render/meshes.h"
#include "render/renderstate.h"
#include "render/textures.h"

namespace {

class BatchTest : public ::testing::Test {
protected:
    // The recorder goes in before the resets, so a state call made by one of them would land on it
    // and not on a device left by an earlier test. MEM_F_Init comes before MEM_F_Reset because the
    // frame memory has to exist before it can be emptied.
    void SetUp() override {
        rec.Install();
        MEM_F_Init();
        MEM_F_Reset();
        TEX_ResetTable();
        RS_ResetCache();
        RS_ResetForTests();
        MTL_Reset();
        MRM_InitDefaultWorld();
    }
    void TearDown() override {
        MTL_Reset();
        rec.Uninstall();
    }

    // Reads the recorder's log in call order. Field b of a DrawPrimitiveUP record is the number of
    // primitives, so the list shows both how the vertices were split over buffers and which buffer
    // was sent first.
    std::vector<uint32_t> DrawnPrimitives() {
        std::vector<uint32_t> counts;
        for (const Dev8Call& c : rec.Calls(Dev8Op::DrawPrimitiveUP)) counts.push_back(c.b);
        return counts;
    }

    RecordingDevice rec;
    // The corners stay zero because the tests that use them check counts, strides and order, not
    // positions. Each array has the vertex type of one material format and must go to a material
    // of that format.
    PRCT_Vect screenCorners[4] = {};
    PNCT_Vect litCorners[4] = {};
    PCT_Vect unlitCorners[4] = {};
};

// Makes a vertex that can be recognised after packing: x holds the number i, and the low bits of
// the opaque colour hold it too. Other fields are zero.
template <typename V>
V Numbered(int i) {
    V v{};
    v.x = (float)i;
    v.colour = 0xFF000000u | (uint32_t)i;
    return v;
}

// A PNCT buffer takes four quads. A quad is stored as two separate triangles, so the first four
// quads give 8 triangles and the remaining two give 4. The full buffer is sent before the one
// started after it.
TEST_F(BatchTest, SixLitQuadsAreTwoDrawsOfEightAndFourTriangles) {
    Material* m = MTL_Get(MTL_Create("MTL_SIX", MTL_TYPE_PNCT, 50));
    const PNCT_Vect c{};
    for (int i = 0; i < 6; ++i) m->AddQuad(c, c, c, c);
    rec.ClearCalls();
    m->Draw();
    EXPECT_EQ(DrawnPrimitives(), (std::vector<uint32_t>{8, 4}));
    for (const Dev8Call& d : rec.Calls(Dev8Op::DrawPrimitiveUP)) {
        // In these records a is the primitive type, c the bytes per vertex and d the vertex
        // format.
        EXPECT_EQ(d.a, D3DPT_TRIANGLELIST);
        EXPECT_EQ(d.c, 36u);
        EXPECT_EQ(d.d, FVF_PNCT);
    }
    // One Apply and one vertex format for the material; the identity world per buffer.
    EXPECT_EQ(rec.Count(Dev8Op::SetVertexShader), 1);
    EXPECT_EQ(rec.Count(Dev8Op::SetTransform), 2);
    EXPECT_EQ(rec.world.m[0][0], 1.0f);
    EXPECT_EQ(rec.world.m[3][3], 1.0f);
    // The list is empty afterwards.
    rec.ClearCalls();
    // A second draw must send nothing at all, not even the material's state, or quads of one frame
    // would show up again in the next.
    m->Draw();
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(BatchTest, BuffersAreNeverFilledToTheirLastVertex) {
    // Quads per buffer 5, 4, 6 and triangles 11, 8, 13 for the three formats.
    struct Case {
        int32_t type;
        int quadsPerBuffer, trianglesPerBuffer;
        uint32_t stride;
    };
    const Case cases[] = {{MTL_TYPE_PRCT, 5, 11, 28}, {MTL_TYPE_PNCT, 4, 8, 36}, {MTL_TYPE_PCT, 6, 13, 24}};
    for (const Case& k : cases) {
        Material* m = MTL_Get(MTL_Create("MTL_CAP", k.type, 50));
        // One more than fits forces a second buffer holding a single item. For PRCT, 6 quads give
        // draws of 10 and 2 triangles, and 12 loose triangles give draws of 11 and 1.
        const int quads = k.quadsPerBuffer + 1, triangles = k.trianglesPerBuffer + 1;
        for (int i = 0; i < quads; ++i) {
            if (k.type == MTL_TYPE_PRCT) m->AddQuadArray(screenCorners);
            if (k.type == MTL_TYPE_PNCT) m->AddQuadArray(litCorners);
            if (k.type == MTL_TYPE_PCT) m->AddQuadArray(unlitCorners);
        }
        rec.ClearCalls();
        m->Draw();
        EXPECT_EQ(DrawnPrimitives(), (std::vector<uint32_t>{(uint32_t)(2 * k.quadsPerBuffer), 2u})) << k.type;
        EXPECT_EQ(rec.Calls(Dev8Op::DrawPrimitiveUP)[0].c, k.stride);

        // The same material can be filled again because the draw above emptied its list, so these
        // triangles start in a new buffer and do not share one with the quads.
        for (int i = 0; i < triangles; ++i) {
            if (k.type == MTL_TYPE_PRCT) m->AddTriangleArray(screenCorners);
            if (k.type == MTL_TYPE_PNCT) m->AddTriangleArray(litCorners);
            if (k.type == MTL_TYPE_PCT) m->AddTriangleArray(unlitCorners);
        }
        rec.ClearCalls();
        m->Draw();
        EXPECT_EQ(DrawnPrimitives(), (std::vector<uint32_t>{(uint32_t)k.trianglesPerBuffer, 1u})) << k.type;
    }
}

// The corners are given in zigzag order, not around the edge: 1 and 2 are the ends of the shared
// diagonal. Passing them around the edge would make the two triangles overlap and leave part of
// the quad uncovered.
TEST_F(BatchTest, AQuadBecomesTrianglesZeroOneTwoAndTwoOneThree) {
    Material* m = MTL_Get(MTL_Create("MTL_ORDER", MTL_TYPE_PCT, 50));
    const PCT_Vect a = Numbered<PCT_Vect>(0), b = Numbered<PCT_Vect>(1), c = Numbered<PCT_Vect>(2),
                   d = Numbered<PCT_Vect>(3);
    PCT_Vect* first = m->AddQuad(a, b, c, d);
    ASSERT_NE(first, nullptr);
    const int expected[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(first[i].x, (float)expected[i]) << i;

    // The returned pointer is where the vertices were stored. Being exactly six past the quad's
    // first vertex, it shows that quads and triangles share a buffer without a gap, which is why
    // one draw of nine vertices follows.
    PCT_Vect* tri = m->AddTriangle(d, c, b);
    EXPECT_EQ(tri, first + 6);
    rec.ClearCalls();
    m->Draw();
    const auto draws = rec.Calls(Dev8Op::DrawPrimitiveUP);
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].bytes.size(), 9 * sizeof(PCT_Vect));
    PCT_Vect sent[9];
    std::memcpy(sent, draws[0].bytes.data(), sizeof sent);
    const int all[9] = {0, 1, 2, 2, 1, 3, 3, 2, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(sent[i].x, (float)all[i]) << i;
}

TEST_F(BatchTest, MeshPartsDrawInReverseOrderOfQueuing) {
    Material* m = MTL_Get(MTL_Create("MTL_MESHES", MTL_TYPE_CHUNK, 50));
    MeshSlot a{}, b{}, bare{};
    rec.CreateVertexBuffer(360, D3DUSAGE_WRITEONLY, FVF_PNCT, D3DPOOL_DEFAULT, &a.vertexBuffer);
    rec.CreateIndexBuffer(60, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &a.indexBuffer);
    rec.CreateVertexBuffer(360, D3DUSAGE_WRITEONLY, FVF_PNCT, D3DPOOL_DEFAULT, &b.vertexBuffer);
    rec.CreateIndexBuffer(60, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &b.indexBuffer);
    // Part A lies inside its buffers: 360 bytes hold 10 vertices of 36 bytes and it uses 2 to 7;
    // 60 bytes hold 30 indices and its 4 triangles use 9 to 20.
    const MeshPart partA{0, 4, 2, 6, 9, 0}, partB{0, 1, 0, 3, 0, 0};
    Matrix4 worldA;
    worldA.SetIdentity();
    worldA.m[3][0] = 5;
    m->AddMesh(&partA, &a, &worldA, 0);
    m->AddMesh(&partB, &b, nullptr, 0);
    m->AddMesh(&partB, &bare, nullptr, 0);  // no device buffers yet: skipped
    rec.ClearCalls();
    m->Draw();
    const auto draws = rec.Calls(Dev8Op::DrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].e, 1u);  // B first
    EXPECT_EQ(draws[1].a, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws[1].b, 2u);  // minimum vertex index
    EXPECT_EQ(draws[1].c, 6u);  // vertex count
    EXPECT_EQ(draws[1].d, 9u);  // start index
    EXPECT_EQ(draws[1].e, 4u);  // triangles
    EXPECT_EQ(rec.world.m[3][0], 5.0f);  // A's matrix, sent last
    EXPECT_EQ(rec.Calls(Dev8Op::SetStreamSource)[1].ptr, a.vertexBuffer);
    EXPECT_EQ(rec.Calls(Dev8Op::SetStreamSource)[1].b, 36u);
    EXPECT_EQ(rec.fvf, FVF_PNCT);
    rec.ClearCalls();
    m->Draw();
    EXPECT_TRUE(rec.calls.empty());
    // The test created these four buffers and gives them back itself. The slot called bare never
    // had any, so it is left out.
    for (MeshSlot* s : {&a, &b}) s->vertexBuffer->Release(), s->indexBuffer->Release();
}

TEST_F(BatchTest, AddBufferGoesInFrontOfTheList) {
    auto* m = static_cast<MRM_QuadPRCT*>(MTL_Get(MTL_Create("MTL_BUF", MTL_TYPE_PRCT, 50)));
    m->AddTriangleArray(screenCorners);
    // The buffer and its vertices live on the test's stack, and the material keeps a pointer to
    // them, so both must outlive the draw.
    QuadBuffer_PRCT own{};
    PRCT_Vect vertices[6] = {};
    own.vertices = vertices;
    own.count = 6;
    own.capacity = 6;
    m->AddBuffer(&own);
    EXPECT_EQ(m->head, &own);
    rec.ClearCalls();
    m->Draw();
    // Six vertices make the 2 triangles of the added buffer, which goes ahead of the single
    // triangle queued earlier. The pointer checked next shows that the vertices are sent from the
    // caller's array without a copy.
    EXPECT_EQ(DrawnPrimitives(), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(rec.Calls(Dev8Op::DrawPrimitiveUP)[0].ptr, vertices);
}

// A buffer with a placement draws with the placement's world matrix, built
// and cached as an object's (scale, then the basis, then the position).
TEST_F(BatchTest, APlacedBufferDrawsWithItsPlacementsWorldMatrix) {
    auto* m = static_cast<MRM_QuadPCT*>(MTL_Get(MTL_Create("MTL_PLACED", MTL_TYPE_PCT, 50)));
    GameObject placement{};
    placement.position = Vect(1, 2, 3);
    placement.forward = Vect(1, 0, 0);
    placement.up = Vect(0, 0, -1);
    placement.scale = Vect(2, 2, 2);
    QuadBuffer_PCT own{};
    PCT_Vect vertices[3] = {};
    own.vertices = vertices;
    own.count = 3;
    own.capacity = 3;
    own.placement = &placement;
    m->AddBuffer(&own);
    rec.ClearCalls();
    m->Draw();
    EXPECT_EQ(rec.Count(Dev8Op::SetTransform), 1);
    // The rows are forward x up = (0, 1, 0), forward = (1, 0, 0) and up = (0, 0, -1), each times
    // the scale of 2, and then the unscaled position.
    const float want[4][4] = {{0, 2, 0, 0}, {2, 0, 0, 0}, {0, 0, -2, 0}, {1, 2, 3, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(rec.world.m[r][c], want[r][c]) << r << "," << c;
    EXPECT_EQ(placement.worldValid, 1);

    // The next buffer, without a placement, goes back to the identity.
    m->AddTriangleArray(unlitCorners);
    // Added last but placed in front, the buffer with the placement is drawn first. The identity
    // sent for the loose triangle is therefore the matrix the recorder still holds at the end.
    m->AddBuffer(&own);
    rec.ClearCalls();
    m->Draw();
    EXPECT_EQ(rec.Count(Dev8Op::SetTransform), 2);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(rec.world.m[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
}

}  // namespace

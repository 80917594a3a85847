// The batch renderers: the concrete materials that collect geometry during a
// frame and draw it in one go when MTL_DrawAll reaches them, and the three
// vertex formats shared by the whole program.
#pragma once
#include <cstdint>

#include "render/materials.h"

struct GameObject;

// Screen-space vertex: pixels, depth 0..1, rhw; colour ARGB (bytes b, g, r, a).
struct PRCT_Vect {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
// Lit 3D vertex (also the mesh vertex).
struct PNCT_Vect {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
// Unlit 3D vertex.
struct PCT_Vect {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(PRCT_Vect) == 28);
static_assert(sizeof(PNCT_Vect) == 36);
static_assert(sizeof(PCT_Vect) == 24);

// Vertex-format codes (XYZRHW|DIFFUSE|TEX1, XYZ|NORMAL|DIFFUSE|TEX1, XYZ|DIFFUSE|TEX1).
inline constexpr uint32_t FVF_PRCT = 0x144;
inline constexpr uint32_t FVF_PNCT = 0x152;
inline constexpr uint32_t FVF_PCT = 0x142;

// Vertices per frame-allocated buffer: each array fits one scratch block.
inline constexpr int32_t QUADBUFFER_PRCT_CAPACITY = 35;  // 980 bytes
inline constexpr int32_t QUADBUFFER_PNCT_CAPACITY = 27;  // 972 bytes
inline constexpr int32_t QUADBUFFER_PCT_CAPACITY = 41;   // 984 bytes

// A frame-allocated run of loose triangles, drawn with its placement's world
// matrix, or with the identity when it has no placement.
template <typename V, typename Self>
struct QuadBufferOf {
    V* vertices;
    int32_t count;
    int32_t capacity;
    Self* next;
    GameObject* placement;
};
struct QuadBuffer_PRCT : QuadBufferOf<PRCT_Vect, QuadBuffer_PRCT> {};
struct QuadBuffer_PNCT : QuadBufferOf<PNCT_Vect, QuadBuffer_PNCT> {};
struct QuadBuffer_PCT : QuadBufferOf<PCT_Vect, QuadBuffer_PCT> {};

// One queued mesh part (frame-allocated).
struct ChunkNode {
    const MeshPart* part;
    const MeshSlot* buffers;  // the mesh row holding the vertex and index buffers
    float world[16];          // the Matrix4 to draw it with
    ChunkNode* next;
};

// Indexed mesh parts that live in device buffers. Nodes draw in the reverse
// order of queuing.
class MRM_Chunk : public Material {
public:
    ChunkNode* head = nullptr;

    void Reset() override;
    void Load(char* definition) override;
    void Draw() override;
    void DeviceReset() override;
    void AddMesh(const MeshPart* part, const MeshSlot* buffers, const Matrix4* world, int32_t reserved) override;
};

// Loose quads and triangles of one vertex format, in frame-allocated buffers
// drawn as user-pointer triangle lists.
template <typename V, uint32_t FVF, typename Buf, int32_t Capacity>
class MRM_Quad : public Material {
public:
    Buf* head = nullptr;
    Buf* tail = nullptr;

    using Material::AddBuffer;
    using Material::AddQuad;
    using Material::AddQuadArray;
    using Material::AddTriangle;
    using Material::AddTriangleArray;

    void Reset() override;
    void Load(char* definition) override;
    void Draw() override;
    void DeviceReset() override;

    // Quad corners in strip order (0 top-left, 1 top-right, 2 bottom-left,
    // 3 bottom-right) become the triangles (0, 1, 2) and (2, 1, 3). Each
    // returns the first vertex written, or null when nothing could be queued.
    V* AddQuad(const V& c0, const V& c1, const V& c2, const V& c3) override;
    V* AddQuadArray(const V* corners) override;
    V* AddTriangle(const V& a, const V& b, const V& c) override;
    V* AddTriangleArray(const V* corners) override;
    // Links a filled buffer in front of the list.
    void AddBuffer(Buf* buffer) override;

private:
    Buf* NewBuffer();
    V* Reserve(int32_t n);
};

using MRM_QuadPRCT = MRM_Quad<PRCT_Vect, FVF_PRCT, QuadBuffer_PRCT, QUADBUFFER_PRCT_CAPACITY>;
using MRM_QuadPNCT = MRM_Quad<PNCT_Vect, FVF_PNCT, QuadBuffer_PNCT, QUADBUFFER_PNCT_CAPACITY>;
using MRM_QuadPCT = MRM_Quad<PCT_Vect, FVF_PCT, QuadBuffer_PCT, QUADBUFFER_PCT_CAPACITY>;

extern template class MRM_Quad<PRCT_Vect, FVF_PRCT, QuadBuffer_PRCT, QUADBUFFER_PRCT_CAPACITY>;
extern template class MRM_Quad<PNCT_Vect, FVF_PNCT, QuadBuffer_PNCT, QUADBUFFER_PNCT_CAPACITY>;
extern template class MRM_Quad<PCT_Vect, FVF_PCT, QuadBuffer_PCT, QUADBUFFER_PCT_CAPACITY>;

// Sets the identity world matrix that buffers without a placement draw with.
void MRM_InitDefaultWorld();
// That matrix (16 floats, row-major).
const float* MRM_DefaultWorld();

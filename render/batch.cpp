/*
 * Queues triangles and mesh parts during a frame and sends them to the device when Draw runs. Each
 * renderer keeps a linked list in memory from MEM_F_Alloc; Draw applies the material once, sets
 * the vertex format, walks the list and then drops it without freeing anything. MRM_Chunk refers
 * to geometry already in device buffers, while MRM_Quad copies vertices into small buffers of its
 * own. A list must be drawn or reset before the scratch memory under it is reused.
 */
#include "render/batch.h"

#include <cstring>

#include "core/memory.h"
#include "game/objects.h"
#include "platform/dev8.h"
#include "render/maths.h"
#include "render/meshes.h"
#include "render/renderstate.h"

namespace {

// Identity from the start, so that nothing draws through a zero matrix before
// the module start-up has run.
float g_defaultWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Goes through a Dev8Matrix copy because SetTransform takes that type; matrix must point to at
// least that many bytes.
void SetWorld(const float* matrix) {
    Dev8* device = DEV8_Get();
    if (!device) return;
    Dev8Matrix m;
    std::memcpy(&m, matrix, sizeof m);
    device->SetTransform(D3DTS_WORLD, m);
}

// The world matrix of a buffer: its placement's, built and cached in the
// object as every object's is, or the identity. No caller places a buffer yet,
// so every buffer of the game draws with the identity.
const float* PlacementWorld(GameObject* placement) {
    return placement ? &placement->GetWorldMatrix()->m[0][0] : g_defaultWorld;
}

void DrawTriangles(int32_t primitives, const void* vertices, uint32_t stride) {
    Dev8* device = DEV8_Get();
    if (!device || primitives <= 0) return;
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (uint32_t)primitives, vertices, stride);
}

// One queued mesh part from its row's device buffers.
void DrawMeshPart(const MeshPart* part, const MeshSlot* buffers, const float* world) {
    Dev8* device = DEV8_Get();
    // A row without its device buffers is skipped, so the rest of the queue still draws.
    if (!device || !buffers->vertexBuffer || !buffers->indexBuffer) return;
    // The stride is fixed at the 36 bytes of PNCT_Vect, so mesh vertex buffers must hold that
    // format, matching the FVF that MRM_Chunk::Draw sets.
    device->SetStreamSource(0, buffers->vertexBuffer, (uint32_t)sizeof(PNCT_Vect));
    device->SetIndices(buffers->indexBuffer, 0);
    SetWorld(world);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, (uint32_t)part->minVertex, (uint32_t)part->vertexCount,
                                 (uint32_t)part->startIndex, (uint32_t)part->triangleCount);
}

}  // namespace

void MRM_InitDefaultWorld() {
    std::memset(g_defaultWorld, 0, sizeof g_defaultWorld);
    // Elements 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix.
    g_defaultWorld[0] = g_defaultWorld[5] = g_defaultWorld[10] = g_defaultWorld[15] = 1.0f;
}

// Hands out the shared array itself, not a copy.
const float* MRM_DefaultWorld() { return g_defaultWorld; }

// --- MRM_Chunk ---------------------------------------------------------------

void MRM_Chunk::Reset() { head = nullptr; }
// Takes nothing from the definition and, unlike MRM_Quad's Load, leaves the queue alone.
void MRM_Chunk::Load(char*) {}
void MRM_Chunk::DeviceReset() { head = nullptr; }

// AddMesh copies a Matrix4 into the node byte for byte, which needs equal sizes.
static_assert(sizeof(Matrix4) == sizeof(ChunkNode::world));

// The part and buffers pointers are stored as they are and must stay valid until Draw. The matrix
// is copied, so the caller may change it at once. If no node can be had, the part is silently left
// out.
void MRM_Chunk::AddMesh(const MeshPart* part, const MeshSlot* buffers, const Matrix4* world, int32_t) {
    if (!part || !buffers) return;
    ChunkNode* node = (ChunkNode*)MEM_F_Alloc((int32_t)sizeof(ChunkNode));
    if (!node) return;
    node->part = part;
    node->buffers = buffers;
    if (world)
        std::memcpy(node->world, world, sizeof node->world);
    else
        std::memcpy(node->world, g_defaultWorld, sizeof node->world);
    // Linking in front needs no tail pointer, and makes the last part queued the first one drawn.
    node->next = head;
    head = node;
}

void MRM_Chunk::Draw() {
    // An empty queue returns before Apply, so it causes no state changes.
    if (!head) return;
    Apply(0);
    RS_SetFVF(FVF_PNCT);
    for (const ChunkNode* node = head; node; node = node->next) DrawMeshPart(node->part, node->buffers, node->world);
    head = nullptr;
}

// --- MRM_Quad ----------------------------------------------------------------

template <typename V, uint32_t FVF, typename Buf, int32_t Capacity>
void MRM_Quad<V, FVF, Buf, Capacity>::Reset() {
    head = tail = nullptr;
}

template <typename V, uint32_t FVF, typename Buf, int32_t Capacity>
void MRM_Quad<V, FVF, Buf, Capacity>::Load(char*) {
    head = tail = nullptr;
}

// The tail is left as it is: the next reservation starts a new list.
template <typename V, uint32_t FVF, typename Buf, int32_t Capacity>
void MRM_Quad<V, FVF, Buf, Capacity>::DeviceReset() {
    head = nullptr;
}

// Takes two allocations, one for the header and one for the vertex array, and links nothing. A
// failure of either therefore leaves the caller's list as it was.
template <typename V, uint32_t FVF, typename Buf, int32_t Capacity>
Buf* MRM_Quad<V, FVF, Buf, Capacity>::NewBuffer() {
    static_assert(sizeof(Buf) < MEM_F_BLOCK_SIZE && sizeof(V) * Capacity < MEM_F_BLOCK_SIZE,
                  "a quad buffer must fit one scratch block");
    Buf* buffer = (Buf*)MEM_F_Alloc((int32_t)sizeof(Buf));
    if (!buffer) return nullptr;
    buffer->vertices = (V*)MEM_F_Alloc((int32_t)(sizeof(V) * Capacity));
    if (!buffer->vertices) return nullptr;
    buffer->count = 0;
    buffer->capacity = Capacity;
    buffer->next = nullptr;
    buffer->placement = nullptr;
    return buffer;
}

// A buffer is never filled to its last vertex (the ">=" test), so quads go
// 5, 4 and 6 to a buffer of the three formats.
template <typename V, uint32_t FVF, typename Buf, int32_t Capacity>
V* MRM_Quad<V, FVF, Buf, Capacity>::Reserve(int32_t n) {
    // Only head tells whether the list is empty; tail is read only when head is set, so a stale
    // tail does no harm.
    if (!head) {
        Buf* buffer = NewBuffer();
        if (!buffer) return nullptr;
        head = tail = buffer;
    } else if (tail->count + n >= tail->capacity) {
        Buf* buffer = NewBuffer();
        if (!buffer) return nullptr;
        tail->next = buffer;
        tail = buffer;
    }
    V* first = tail->vertices + tail->count;
    // The space counts as used from here on, so the caller must fill all n vertices before Draw.
    tail->count += n;
    return first;
}

template <typename V, uint32_t FVF, typename Buf, int32_t Capacity>
V* MRM_Quad<V, FVF, Buf, Capacity>::AddQuad(const V& c0, const V& c1, const V& c2, const V& c3) {
    // A triangle list shares no vertices, so four corners take six places, with c1 and c2 written
    // twice.
    V* out = Reserve(6);
    if (!out) return nullptr;
    out[0] = c0;
    out[1] = c1;
    out[2] = c2;
    out[3] = c2;
    out[4] = c1;
    out[5] = c3;
    return out;
}

template <typename V, uint32_t FVF, typename Buf, int32_t Capacity>
V* MRM_Quad<V, FVF, Buf, Capacity>::AddQuadArray(const V* corners) {
    // The array must hold four corners in the same order as AddQuad's arguments.
    if (!corners) return nullptr;
    return AddQuad(corners[0], corners[1], corners[2], corners[3]);
}

template <typename V, uint32_t FVF, typename Buf, int32_t Capacity>
V* MRM_Quad<V, FVF, Buf, Capacity>::AddTriangle(const V& a, const V& b, const V& c) {
    V* out = Reserve(3);
    if (!out) return nullptr;
    out[0] = a;
    out[1] = b;
    out[2] = c;
    return out;
}

template <typename V, uint32_t FVF, typename Buf, int32_t Capacity>
V* MRM_Quad<V, FVF, Buf, Capacity>::AddTriangleArray(const V* corners) {
    if (!corners) return nullptr;
    return AddTriangle(corners[0], corners[1], corners[2]);
}

template <typename V, uint32_t FVF, typename Buf, int32_t Capacity>
void MRM_Quad<V, FVF, Buf, Capacity>::AddBuffer(Buf* buffer) {
    if (!buffer) return;
    // Overwrites the buffer's own link, so buffers go in one at a time and not as a chain.
    buffer->next = head;
    // In an empty list the buffer is also the tail, and later quads go into it while its capacity
    // allows. Otherwise the tail stays, and new vertices still go to the end.
    if (!head) tail = buffer;
    head = buffer;
}

template <typename V, uint32_t FVF, typename Buf, int32_t Capacity>
void MRM_Quad<V, FVF, Buf, Capacity>::Draw() {
    if (head) {
        Apply(0);
        RS_SetFVF(FVF);
        for (const Buf* buffer = head; buffer; buffer = buffer->next) {
            SetWorld(PlacementWorld(buffer->placement));
            // Three vertices make one primitive: a buffer of 30 draws 10 triangles. A count below
            // 3 gives 0, which DrawTriangles skips.
            DrawTriangles(buffer->count / 3, buffer->vertices, (uint32_t)sizeof(V));
        }
    }
    head = tail = nullptr;
}

// The template bodies are visible here alone and the header declares these as extern, so a new
// vertex format needs its own line in both places.
template class MRM_Quad<PRCT_Vect, FVF_PRCT, QuadBuffer_PRCT, QUADBUFFER_PRCT_CAPACITY>;
template class MRM_Quad<PNCT_Vect, FVF_PNCT, QuadBuffer_PNCT, QUADBUFFER_PNCT_CAPACITY>;
template class MRM_Quad<PCT_Vect, FVF_PCT, QuadBuffer_PCT, QUADBUFFER_PCT_CAPACITY>;

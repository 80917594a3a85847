// The mesh table and BFM_ meshes.
#include "render/meshes.h"

#include <cstring>

#include "core/errors.h"
#include "core/log.h"
#include "core/memory.h"
#include "game/objects.h"
#include "platform/dev8.h"
#include "render/entry_reader.h"
#include "render/materials.h"
#include "render/puppets.h"

// A mesh ID is the index of its row, and row 0 stays unused so that 0 can mean no mesh. The used
// field is one past the highest ID filled and bounds the searches; freeing a mesh does not lower
// it.
MeshTable meshTable;

namespace {

// --- Reading the entry ------------------------------------------------------

// How many records of each array a mesh has; also the layout of its block.
struct MeshCounts {
    int32_t vertices = 0, indices = 0, parts = 0;
    bool collision = false;
    int32_t collisionPositions = 0, collisionTriangles = 0;
    int32_t bones = 0;  // skin and bind positions exist when bones > 0
    int32_t named = 0;
};

// Reads the counts back from an existing mesh, so that AllocMesh gives a copy the same layout as
// its source. A collision block with no triangles still counts as present.
MeshCounts CountsOf(const MESH* m) {
    MeshCounts c;
    c.vertices = m->vertexCount;
    c.indices = m->indexCount;
    c.parts = m->partCount;
    c.collision = m->collision != nullptr;
    if (m->collision) {
        c.collisionPositions = m->collision->positionCount;
        c.collisionTriangles = m->collision->triangleCount;
    }
    c.bones = m->boneCount;
    c.named = m->namedVertexCount;
    return c;
}

constexpr int64_t Align16(int64_t n) { return (n + 15) & ~(int64_t)15; }

// One heap block holding the MESH record and all its arrays, each aligned.
MESH* AllocMesh(const MeshCounts& c, int32_t* bytes, const char* tag) {
    // All offsets are laid out before anything is allocated. place returns where an array starts
    // and moves the cursor past it to the next multiple of 16: three vertices of 36 bytes need
    // 108, so the next array starts 112 bytes on. An empty array takes no room. The sums are in 64
    // bits so that large counts do not wrap before the total is checked against INT32_MAX.
    int64_t at = Align16(sizeof(MESH));
    auto place = [&](int64_t n) {
        const int64_t here = at;
        at = Align16(at + n);
        return here;
    };
    const int64_t vertices = place((int64_t)c.vertices * (int64_t)sizeof(PNCT_Vect));
    const int64_t indices = place((int64_t)c.indices * 2);
    const int64_t parts = place((int64_t)c.parts * (int64_t)sizeof(MeshPart));
    const int64_t collision = c.collision ? place(sizeof(CollisionMesh)) : 0;
    const int64_t positions = place((int64_t)c.collisionPositions * (int64_t)sizeof(Vect));
    const int64_t triangles = place((int64_t)c.collisionTriangles * (int64_t)sizeof(CollisionTriangle));
    const int64_t bones = place((int64_t)c.bones * (int64_t)sizeof(BoneDef));
    const int64_t skinCount = c.bones > 0 ? c.vertices : 0;
    const int64_t skin = place(skinCount * (int64_t)sizeof(SkinInfluence));
    const int64_t bind = place(skinCount * (int64_t)sizeof(Vect));
    const int64_t named = place((int64_t)c.named * (int64_t)sizeof(VertexCID));
    if (at > INT32_MAX) return nullptr;
    // The block has to come zeroed: collision, bones, skin and bindPositions are assigned only
    // when present and must be null otherwise. Since the arrays lie inside the block, a single
    // MEM_Free of the MESH releases them all.
    uint8_t* block = (uint8_t*)MEM_AllocZero((int32_t)at, tag);
    if (!block) return nullptr;
    MESH* m = (MESH*)block;
    m->vertices = c.vertices ? (PNCT_Vect*)(block + vertices) : nullptr;
    m->vertexCount = c.vertices;
    m->indices = c.indices ? (uint16_t*)(block + indices) : nullptr;
    m->indexCount = c.indices;
    m->parts = c.parts ? (MeshPart*)(block + parts) : nullptr;
    m->partCount = c.parts;
    if (c.collision) {
        m->collision = (CollisionMesh*)(block + collision);
        m->collision->positions = c.collisionPositions ? (Vect*)(block + positions) : nullptr;
        m->collision->positionCount = c.collisionPositions;
        m->collision->triangles = c.collisionTriangles ? (CollisionTriangle*)(block + triangles) : nullptr;
        m->collision->triangleCount = c.collisionTriangles;
    }
    m->boneCount = c.bones;
    if (c.bones > 0) {
        m->bones = (BoneDef*)(block + bones);
        m->skin = skinCount ? (SkinInfluence*)(block + skin) : nullptr;
        m->bindPositions = skinCount ? (Vect*)(block + bind) : nullptr;
    }
    m->namedVertexCount = c.named;
    m->namedVertices = c.named ? (VertexCID*)(block + named) : nullptr;
    *bytes = (int32_t)at;
    return m;
}

// Checks a whole entry and reads it into a new MESH. Null with *why set when
// the entry is damaged. Every array is checked to fit before it is read.
MESH* ReadEntry(EntryReader& r, int32_t* bytes, const char** why) {
    // Works in two stages: counts, offsets and indices are checked first, then the block is
    // allocated and filled. A damaged entry is therefore refused before there is anything to free,
    // and the filling stage needs no checks of its own.
    MeshCounts c;
    const int64_t vOff = r.U32(0x28), iOff = r.U32(0x30), pOff = r.U32(0x38);
    c.vertices = r.I32(0x2C);
    c.indices = r.I32(0x34);
    c.parts = r.I32(0x3C);
    if (!r.Fits(vOff, c.vertices, 36)) return *why = "vertices outside the entry", nullptr;
    if (!r.Fits(iOff, c.indices, 2)) return *why = "indices outside the entry", nullptr;
    if (!r.Fits(pOff, c.parts, BFM_PART_SIZE)) return *why = "parts outside the entry", nullptr;
    for (int32_t i = 0; i < c.indices; ++i)
        if (r.U16(iOff + 2 * (int64_t)i) >= c.vertices) return *why = "an index past the vertices", nullptr;
    for (int32_t p = 0; p < c.parts; ++p) {
        const int64_t at = pOff + (int64_t)p * BFM_PART_SIZE;
        // Held in 64 bits so that start + 3 * tris and minV + countV cannot overflow. A part with
        // start 6 and two triangles uses indices 6 to 11, so the mesh needs at least 12.
        const int64_t slot = r.I32(at), tris = r.I32(at + 4), minV = r.I32(at + 8), countV = r.I32(at + 12),
                      start = r.I32(at + 16);
        if (slot < 0 || slot >= MESH_MATERIAL_SLOTS) return *why = "a part with no such material slot", nullptr;
        if (tris < 0 || start < 0 || start + 3 * tris > c.indices) return *why = "a part past the indices", nullptr;
        if (minV < 0 || countV < 0 || minV + countV > c.vertices) return *why = "a part past the vertices", nullptr;
        for (int64_t k = start; k < start + 3 * tris; ++k) {
            const int64_t v = r.U16(iOff + 2 * k);
            if (v < minV || v >= minV + countV) return *why = "a part using vertices outside its range", nullptr;
        }
    }

    const int64_t cOff = r.U32(0x1A8);
    int64_t cPos = 0, cTri = 0;
    if (cOff) {
        c.collision = true;
        if (!r.Fits(cOff, 1, BFM_COLLISION_SIZE)) return *why = "collision block outside the entry", nullptr;
        // Offsets inside the collision block count from the block's start, not the entry's.
        cPos = cOff + r.U32(cOff + 0x10);
        c.collisionTriangles = r.I32(cOff + 0x14);
        cTri = cOff + r.U32(cOff + 0x18);
        if (!r.Fits(cTri, c.collisionTriangles, BFM_COLLISION_TRIANGLE_SIZE))
            return *why = "collision triangles outside the entry", nullptr;
        // The entry's position count is not read but derived, as the highest index used plus one:
        // triangles (0, 1, 2) and (2, 1, 5) give 6. The triangles must be known to fit before this
        // loop, and the positions can be checked only after it.
        for (int32_t t = 0; t < c.collisionTriangles; ++t)
            for (int k = 0; k < 3; ++k) {
                const int32_t v = r.U16(cTri + (int64_t)t * 20 + 2 + 2 * k);
                if (v + 1 > c.collisionPositions) c.collisionPositions = v + 1;
            }
        if (!r.Fits(cPos, c.collisionPositions, 12)) return *why = "collision positions outside the entry", nullptr;
    }

    const int32_t boneCount = r.I32(0x1B0);
    const int64_t bOff = r.U32(0x1BC), sOff = r.U32(0x1C0), bindOff = r.U32(0x1C4);
    if (boneCount < 0) return *why = "a negative bone count", nullptr;
    if (boneCount > 0) {
        if (boneCount > MESH_MAX_BONES) return *why = "more bones than the bone table holds", nullptr;
        if (!bOff) return *why = "bones without a bone array", nullptr;
        c.bones = boneCount;
        if (!r.Fits(bOff, boneCount, BFM_BONE_SIZE)) return *why = "bones outside the entry", nullptr;
        if (!r.Fits(sOff, c.vertices, BFM_SKIN_SIZE)) return *why = "skin outside the entry", nullptr;
        if (!r.Fits(bindOff, c.vertices, 12)) return *why = "bind positions outside the entry", nullptr;
        for (int32_t i = 0; i < boneCount; ++i) {
            // Every bone's parent chain must end at a root within boneCount steps.
            int32_t b = i;
            int32_t steps = 0;
            // Follows the links up to a root. A chain without a repeat visits at most boneCount
            // bones, so more links than that mean a loop: with two bones naming each other, the
            // third step exceeds 2 and the entry is refused.
            for (;;) {
                const int32_t link = r.I32(bOff + (int64_t)b * BFM_BONE_SIZE + 100);
                if (link == BONELINK_ROOT) break;
                // The root value is compared with the whole link first; in other links the low 16
                // bits are the parent's index.
                const int32_t parent = link & 0xFFFF;
                if (parent >= boneCount) return *why = "a bone whose parent does not exist", nullptr;
                if (++steps > boneCount) return *why = "bones whose parent chain loops", nullptr;
                b = parent;
            }
        }
        for (int32_t v = 0; v < c.vertices; ++v) {
            for (int k = 0; k < 4; ++k) {
                const int32_t bone = r.I32(sOff + (int64_t)v * BFM_SKIN_SIZE + 4 * k);
                // -1 ends a vertex's list of up to four bones. Entries behind it are not checked,
                // though they are copied, so code that reads the skin must stop there too.
                if (bone == -1) break;
                if (bone < 0 || bone >= boneCount) return *why = "a vertex bound to no such bone", nullptr;
            }
        }
    }

    const int64_t nOff = r.U32(0x1CC);
    if (nOff) {
        c.named = r.I32(0x1C8);
        if (!r.Fits(nOff, c.named, BFM_VERTEXCID_SIZE)) return *why = "named vertices outside the entry", nullptr;
        for (int32_t n = 0; n < c.named; ++n) {
            // A name record holds at byte 32 the offset of a vertex number within the entry, not
            // the number itself, so both the place and the value are checked.
            const int64_t at = r.U32(nOff + (int64_t)n * BFM_VERTEXCID_SIZE + 32);
            if (!r.Fits(at, 1, 4)) return *why = "a named vertex outside the entry", nullptr;
            const int32_t v = r.I32(at);
            if (v < 0 || v >= c.vertices) return *why = "a named vertex past the vertices", nullptr;
        }
    }

    MESH* m = AllocMesh(c, bytes, "MESH_Load");
    if (!m) return *why = "no memory", nullptr;
    m->radius = r.F32(0x08);
    // Vertices, indices and parts are copied whole, so their structs must keep the entry's byte
    // layout; collision, bones and skin are read field by field. The count tests matter because an
    // empty array has a null pointer.
    if (c.vertices) std::memcpy(m->vertices, r.data + vOff, (size_t)c.vertices * 36);
    if (c.indices) std::memcpy(m->indices, r.data + iOff, (size_t)c.indices * 2);
    if (c.parts) std::memcpy(m->parts, r.data + pOff, (size_t)c.parts * BFM_PART_SIZE);
    for (int s = 0; s < MESH_MATERIAL_SLOTS; ++s) {
        // Each name field is 32 bytes; taking 31 and adding a zero keeps a completely filled field
        // a valid string. The material handles are set later, when MESH_Load looks these names up.
        std::memcpy(m->materialNames[s], r.data + 0x40 + 32 * s, 31);
        m->materialNames[s][31] = 0;
    }
    if (c.collision) {
        for (int32_t i = 0; i < c.collisionPositions; ++i) m->collision->positions[i] = r.V3(cPos + 12 * (int64_t)i);
        for (int32_t t = 0; t < c.collisionTriangles; ++t) {
            const int64_t at = cTri + 20 * (int64_t)t;
            CollisionTriangle& tri = m->collision->triangles[t];
            tri.flags = r.U16(at);
            for (int k = 0; k < 3; ++k) tri.v[k] = r.U16(at + 2 + 2 * k);
            tri.normal = r.V3(at + 8);
        }
    }
    for (int32_t i = 0; i < c.bones; ++i) {
        const int64_t at = bOff + (int64_t)i * BFM_BONE_SIZE;
        BoneDef& b = m->bones[i];
        b.origin = r.V3(at + 52);
        b.bindForward = r.V3(at + 64);
        b.bindUp = r.V3(at + 76);
        b.maxForwardWeight = r.F32(at + 88);
        b.maxScaleWeight = r.F32(at + 92);
        b.length = r.F32(at + 96);
        b.link = r.I32(at + 100);
    }
    if (c.bones > 0) {
        for (int32_t v = 0; v < c.vertices; ++v) {
            SkinInfluence& s = m->skin[v];
            for (int k = 0; k < 4; ++k) {
                s.bone[k] = r.I32(sOff + (int64_t)v * 32 + 4 * k);
                s.weight[k] = r.F32(sOff + (int64_t)v * 32 + 16 + 4 * k);
            }
            m->bindPositions[v] = r.V3(bindOff + 12 * (int64_t)v);
        }
    }
    for (int32_t n = 0; n < c.named; ++n) {
        const int64_t at = nOff + (int64_t)n * BFM_VERTEXCID_SIZE;
        std::memcpy(m->namedVertices[n].name, r.data + at, 31);
        m->namedVertices[n].name[31] = 0;
        m->namedVertices[n].vertex = r.I32(r.U32(at + 32));
    }
    return m;
}

// A deep copy of a mesh in a block of its own.
MESH* CopyMesh(const MESH* src, int32_t* bytes, const char* tag) {
    // The arrays are copied one by one through the new block's own pointers; assigning the whole
    // struct would leave the copy pointing into the source's block. The material handles come
    // along, so a copy needs no new lookup.
    const MeshCounts c = CountsOf(src);
    MESH* m = AllocMesh(c, bytes, tag);
    if (!m) return nullptr;
    m->radius = src->radius;
    std::memcpy(m->materialNames, src->materialNames, sizeof m->materialNames);
    std::memcpy(m->materials, src->materials, sizeof m->materials);
    if (c.vertices) std::memcpy(m->vertices, src->vertices, (size_t)c.vertices * sizeof(PNCT_Vect));
    if (c.indices) std::memcpy(m->indices, src->indices, (size_t)c.indices * 2);
    if (c.parts) std::memcpy(m->parts, src->parts, (size_t)c.parts * sizeof(MeshPart));
    if (c.collision) {
        if (c.collisionPositions)
            std::memcpy(m->collision->positions, src->collision->positions, (size_t)c.collisionPositions * sizeof(Vect));
        if (c.collisionTriangles)
            std::memcpy(m->collision->triangles, src->collision->triangles,
                        (size_t)c.collisionTriangles * sizeof(CollisionTriangle));
    }
    if (c.bones > 0) {
        std::memcpy(m->bones, src->bones, (size_t)c.bones * sizeof(BoneDef));
        if (c.vertices) {
            std::memcpy(m->skin, src->skin, (size_t)c.vertices * sizeof(SkinInfluence));
            std::memcpy(m->bindPositions, src->bindPositions, (size_t)c.vertices * sizeof(Vect));
        }
    }
    if (c.named) std::memcpy(m->namedVertices, src->namedVertices, (size_t)c.named * sizeof(VertexCID));
    return m;
}

MeshSlot* Row(int32_t id) { return id >= 1 && id <= MESH_MAX_ID ? &meshTable.rows[id] : nullptr; }

void SetName(MeshSlot* row, const char* name) {
    std::strncpy(row->name, name ? name : "", sizeof row->name - 1);
    row->name[sizeof row->name - 1] = 0;
}

// Raises the search bound to take in id. A row filled beyond the bound without this call would be
// missed by MESH_Find.
void Use(int32_t id) {
    if (meshTable.used < id + 1) meshTable.used = id + 1;
}

}  // namespace

// ---------------------------------------------------------------------------

void MESH_Init() { std::memset(&meshTable, 0, sizeof meshTable); }

// An empty name is refused up front, because freed rows have empty names and would match. When
// names are equal the lowest ID wins.
int32_t MESH_Find(const char* name) {
    if (!name || !name[0]) return 0;
    for (int32_t id = 1; id < meshTable.used && id <= MESH_MAX_ID; ++id)
        if (std::strcmp(meshTable.rows[id].name, name) == 0) return id;
    return 0;
}

// Returns the lowest row with neither a name nor a kind, so the IDs of freed meshes are used
// again. Nothing is reserved: until the caller fills the row, a second call returns the same ID.
int32_t MESH_NewID() {
    for (int32_t id = 1; id <= MESH_MAX_ID; ++id)
        if (!meshTable.rows[id].name[0] && meshTable.rows[id].kind == MESHKIND_FREE) return id;
    LOG_Fatal("Ran out of MeshIDs");
    return 0;
}

MESH* MESH_Get(int32_t id) {
    MeshSlot* row = Row(id);
    return row ? row->data : nullptr;
}

int32_t MESH_Load(const char* cid, const void* data, int32_t size) {
    if (!cid || !data) {
        APP_FatalError("MESH_Load : MS1");
        return 0;
    }
    int32_t id = 0;
    // Looks for a row already in use under this name. One without data keeps its ID and is filled
    // below; one with data ends the load with 0.
    for (int32_t i = 1; i < meshTable.used && i <= MESH_MAX_ID; ++i) {
        if (meshTable.rows[i].kind != MESHKIND_FREE && std::strcmp(meshTable.rows[i].name, cid) == 0) {
            id = i;
            break;
        }
    }
    if (id && meshTable.rows[id].data) return 0;  // registered once only

    EntryReader r{(const uint8_t*)data, size};
    // The version is tested before the header length, so a short entry of another version is
    // reported by its version. The size test guards the read of byte 3.
    if (size >= 4 && r.data[3] != BFM_VERSION) {
        APP_FatalError("Incorrect Version (%s) : MS2", cid);
        return 0;
    }
    if (size < BFM_HEADER_SIZE) {
        LOG_Write("MESH_Load : %s is damaged (%s)", cid, "shorter than its header");
        return 0;
    }
    int32_t bytes = 0;
    const char* why = nullptr;
    MESH* mesh = ReadEntry(r, &bytes, &why);
    if (!mesh) {
        LOG_Write("MESH_Load : %s is damaged (%s)", cid, why);
        return 0;
    }
    if (!id) id = MESH_NewID();
    if (!id) {
        MEM_Free(mesh, "MESH_Load");
        return 0;
    }
    MeshSlot* row = &meshTable.rows[id];
    SetName(row, cid);
    row->data = mesh;
    row->size = bytes;
    row->kind = MESHKIND_ARCHIVE;
    row->dirty = false;
    Use(id);
    // A slot with no name, or whose material is not found, keeps handle 0, and MESH_Draw skips the
    // parts that use it. A missing material is logged but does not fail the load.
    for (int s = 0; s < MESH_MATERIAL_SLOTS; ++s) {
        mesh->materials[s] = 0;
        if (!mesh->materialNames[s][0]) continue;
        mesh->materials[s] = MTL_FromTexture(mesh->materialNames[s], MTL_TYPE_CHUNK, nullptr, nullptr);
        if (!mesh->materials[s]) LOG_Write("Missing Material : %s", mesh->materialNames[s]);
    }
    return id;
}

// Parts refer to slots, so changing a handle switches every part that uses that slot. Copies and
// clones have handles of their own and are not affected. An oldMaterial of 0 fills the empty slots
// as well.
void MESH_ReplaceMaterial(int32_t id, int32_t oldMaterial, int32_t newMaterial) {
    MESH* m = MESH_Get(id);
    if (!m) return;
    for (int32_t& handle : m->materials)
        if (handle == oldMaterial) handle = newMaterial;
}

int32_t MESH_Copy(int32_t id, const char* name) {
    MeshSlot* src = Row(id);
    if (!src || !src->data) return 0;
    const int32_t copyId = MESH_NewID();
    if (!copyId) return 0;
    MeshSlot* row = &meshTable.rows[copyId];
    int32_t bytes = 0;
    MESH* m = CopyMesh(src->data, &bytes, "MESH_Copy : Allocating New MESH");
    if (!m) return 0;
    *row = *src;
    // The row was copied whole, buffers included. Both pointers are cleared, or two rows would
    // release the same buffers; the copy makes its own when first drawn.
    row->vertexBuffer = nullptr;
    row->indexBuffer = nullptr;
    row->data = m;
    row->size = bytes;
    if (name) SetName(row, name);
    row->kind = MESHKIND_COPY;
    Use(copyId);
    return copyId;
}

// Allocates just a MESH record: the clone has its own material handles and buffers, but its arrays
// lie in the source's block, so the source has to stay loaded while the clone is in use. The row
// keeps the source's kind, so MESH_FreeIfCopy treats both alike. Unlike in MESH_Copy, a null name
// gives an empty name.
int32_t MESH_Clone(int32_t id, const char* name) {
    MeshSlot* src = Row(id);
    if (!src || !src->data) return 0;
    const int32_t cloneId = MESH_NewID();
    if (!cloneId) return 0;
    MESH* header = (MESH*)MEM_Alloc((int32_t)sizeof(MESH), "MESH_Clone : Allocating New MESH_HEADER");
    if (!header) return 0;
    *header = *src->data;  // its own material handles; every array stays shared
    MeshSlot* row = &meshTable.rows[cloneId];
    *row = *src;
    row->vertexBuffer = nullptr;
    row->indexBuffer = nullptr;
    row->data = header;
    row->size = (int32_t)sizeof(MESH);
    SetName(row, name);
    Use(cloneId);
    return cloneId;
}

// The buffers go first, because MESH_ReleaseBuffers does nothing once data is null. Freeing data
// releases a loaded or copied mesh with all its arrays, but for a clone just the record. A second
// call on the same ID finds the row free and returns.
void MESH_Free(int32_t id) {
    MeshSlot* row = Row(id);
    if (!row || row->kind == MESHKIND_FREE) return;
    MESH_ReleaseBuffers(id);
    if (row->data) MEM_Free(row->data, "MESH_Free");
    row->name[0] = 0;
    row->data = nullptr;
    row->size = 0;
    row->kind = MESHKIND_FREE;
}

void MESH_FreeIfCopy(int32_t id) {
    MeshSlot* row = Row(id);
    if (row && row->kind == MESHKIND_COPY) MESH_Free(id);
}

void MESH_ReleaseBuffers(int32_t id) {
    MeshSlot* row = Row(id);
    if (!row || !row->data) return;
    if (row->vertexBuffer) row->vertexBuffer->Release();
    if (row->indexBuffer) row->indexBuffer->Release();
    row->vertexBuffer = nullptr;
    row->indexBuffer = nullptr;
}

// The buffers are in D3DPOOL_DEFAULT, which Direct3D requires to be released before a device
// reset. The arrays in memory remain, and a mesh gets new buffers on its next draw.
void MESH_ReleaseAllBuffers() {
    for (int32_t id = 1; id < meshTable.used && id <= MESH_MAX_ID; ++id) MESH_ReleaseBuffers(id);
}

void MESH_Draw(int32_t id) {
    MeshSlot* row = Row(id);
    if (!row || !row->data) return;
    MESH* m = row->data;
    Dev8* dev = DEV8_Get();
    if (!dev || m->vertexCount <= 0 || m->indexCount <= 0) return;
    // The index buffer is created second, so finding it means that the vertex buffer exists too.
    if (!row->indexBuffer) {
        DevResult hr = dev->CreateVertexBuffer((uint32_t)m->vertexCount * 36, D3DUSAGE_WRITEONLY, FVF_PNCT,
                                               D3DPOOL_DEFAULT, &row->vertexBuffer);
        if (DEV_FAILED(hr)) {
            row->vertexBuffer = nullptr;
            APP_FatalError("CreateVertexBuffer : MH%d", hr);
            return;
        }
        hr = dev->CreateIndexBuffer((uint32_t)m->indexCount * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                    &row->indexBuffer);
        if (DEV_FAILED(hr)) {
            row->indexBuffer = nullptr;
            APP_FatalError("CreateIndexBuffer : MH%d", hr);
            return;
        }
        row->dirty = true;
    }
    if (row->dirty) {
        void* p = nullptr;
        DevResult hr = row->vertexBuffer->Lock(0, 0, &p, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
        if (DEV_FAILED(hr) || !p) {
            APP_FatalError("VertexLock : MH%d", hr);
            return;
        }
        std::memcpy(p, m->vertices, (size_t)m->vertexCount * 36);
        void* q = nullptr;
        hr = row->indexBuffer->Lock(0, 0, &q, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
        if (DEV_FAILED(hr) || !q) {
            // The vertex buffer is already locked here and must be unlocked before leaving.
            row->vertexBuffer->Unlock();
            APP_FatalError("IndexLock : MH%d", hr);
            return;
        }
        std::memcpy(q, m->indices, (size_t)m->indexCount * 2);
        hr = row->vertexBuffer->Unlock();
        if (DEV_FAILED(hr)) {
            APP_FatalError("VertexUnLock : MH%d", hr);
            return;
        }
        hr = row->indexBuffer->Unlock();
        if (DEV_FAILED(hr)) {
            APP_FatalError("IndexUnLock : MH%d", hr);
            return;
        }
        // Cleared only after both buffers are unlocked; a failure above leaves it set, so the next
        // draw tries the upload again.
        row->dirty = false;
    }
    // Outside an object's draw there may be no current object: the identity then.
    GameObject* obj = objectLists.current;
    const Matrix4* world = obj ? obj->GetWorldMatrix() : nullptr;
    for (int32_t p = 0; p < m->partCount; ++p) {
        const MeshPart& part = m->parts[p];
        const int32_t handle = m->materials[part.materialSlot];
        if (!handle) continue;
        MTL_Get(handle)->AddMesh(&part, row, world, 0);
    }
}

void MESH_DrawCurrent() {
    GameObject* obj = objectLists.current;
    if (obj && obj->mesh && MESH_Get(obj->mesh)) MESH_Draw(obj->mesh);
}

// Gives the vertex's place in the world, posed by its bone if it has one. A missing mesh or a
// vertex out of range gives the object's position, so out is set either way.
Vect* MESH_GetVertexPos(Vect* out, GameObject* object, int32_t vertex) {
    const MESH* m = MESH_Get(object->mesh);
    if (!m || vertex < 0 || vertex >= m->vertexCount) {
        *out = object->position;
        return out;
    }
    const Matrix4* W = object->GetWorldMatrix();
    // Only the first bone counts here: the other three and the weights are left out, so a vertex
    // shared between bones follows its first one. -1 stands for an unbound vertex or a mesh
    // without bones.
    const int32_t bone = m->boneCount > 0 ? m->skin[vertex].bone[0] : -1;
    if (bone >= 0 && object->puppet) {
        Matrix4 M;
        PUP_BoneMatrix(&M, &m->bones[bone], &object->puppet->bones[bone]);
        Vect p;
        M.TransformPoint(&p, &m->bindPositions[vertex]);
        W->TransformPoint(out, &p);
    } else {
        const PNCT_Vect& v = m->vertices[vertex];
        const Vect p(v.x, v.y, v.z);
        W->TransformPoint(out, &p);
    }
    return out;
}

// The first exact match wins. A null cid, a missing mesh or an unknown name is logged and gives
// the object's position.
Vect* MESH_GetVertexByCID(Vect* out, GameObject* object, const char* cid) {
    const MESH* m = MESH_Get(object->mesh);
    if (m && cid) {
        for (int32_t n = 0; n < m->namedVertexCount; ++n)
            if (std::strcmp(m->namedVertices[n].name, cid) == 0)
                return MESH_GetVertexPos(out, object, m->namedVertices[n].vertex);
    }
    const MeshSlot* row = Row(object->mesh);
    LOG_Write("MESH_GetVertexByCID : %s has no such VertexCID (%s)", row ? row->name : "", cid ? cid : "");
    *out = object->position;
    return out;
}

int32_t MESH_BoneCount(int32_t id) {
    const MESH* m = MESH_Get(id);
    return m ? m->boneCount : 0;
}

// An ID outside the table matches nothing, not even itself. A loaded mesh and its copy made
// without a new name share the name but differ in kind, so they do not match; two such copies do.
bool MESH_SameNameAndKind(int32_t a, int32_t b) {
    const MeshSlot* ra = Row(a);
    const MeshSlot* rb = Row(b);
    return ra && rb && ra->kind == rb->kind && std::strcmp(ra->name, rb->name) == 0;
}

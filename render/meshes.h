// Meshes: the mesh table, the BFM_ entries registered into it, private copies
// and clones, and drawing a mesh into the materials of its parts.
//
// A BFM_ entry is read once into a native record of our own (MESH): counts and
// aligned arrays with real pointers. The entry's 32-bit offsets are checked
// against its size and never turned into addresses in place, so the same code
// serves a 64-bit build and refuses a damaged entry instead of following it.
#pragma once
#include <cstdint>

#include "render/batch.h"
#include "render/maths.h"

struct GameObject;
class Dev8VertexBuffer;
class Dev8IndexBuffer;

// Sizes of the entry's records.
inline constexpr int32_t BFM_HEADER_SIZE = 464;
inline constexpr int32_t BFM_VERSION = 8;
inline constexpr int32_t BFM_PART_SIZE = 24;
inline constexpr int32_t BFM_COLLISION_SIZE = 28;
inline constexpr int32_t BFM_COLLISION_TRIANGLE_SIZE = 20;
inline constexpr int32_t BFM_BONE_SIZE = 156;
inline constexpr int32_t BFM_SKIN_SIZE = 32;
inline constexpr int32_t BFM_VERTEXCID_SIZE = 36;
inline constexpr int32_t MESH_MATERIAL_SLOTS = 10;
// A skinned mesh has at most this many bones (the size of the bone-matrix table).
inline constexpr int32_t MESH_MAX_BONES = 50;

// Rows 0..600 of the table; row 0 is never used, ids are 1..599.
inline constexpr int32_t MESH_ROWS = 601;
inline constexpr int32_t MESH_MAX_ID = 599;

// One indexed triangle list drawn with one material slot.
struct MeshPart {
    int32_t materialSlot;   // 0..9, into the mesh's material handles
    int32_t triangleCount;
    int32_t minVertex;      // the vertex range its indices use
    int32_t vertexCount;
    int32_t startIndex;     // into the index array
    int32_t reserved;
};
static_assert(sizeof(MeshPart) == BFM_PART_SIZE);

// A collision triangle: its three corners in the block's positions and its
// unit face normal (pointing out of the solid). The flags are the edge and
// corner test switches, which the collision code sets itself.
struct CollisionTriangle {
    uint16_t flags;
    uint16_t v[3];
    Vect normal;
};
static_assert(sizeof(CollisionTriangle) == BFM_COLLISION_TRIANGLE_SIZE);

struct CollisionMesh {
    Vect* positions;
    int32_t positionCount;  // 1 + the highest corner index of the triangles
    int32_t triangleCount;
    CollisionTriangle* triangles;
};

// Kind bits of BoneDef::link (the low 16 bits are the parent bone).
inline constexpr int32_t BONELINK_ROOT = 0x20000;     // exactly this value: the root
inline constexpr int32_t BONELINK_TIP = 0x40000;      // at the parent's tip
inline constexpr int32_t BONELINK_BASE = 0x80000;     // at the parent's position
inline constexpr int32_t BONELINK_CARRIED = 0x200000; // own origin carried by the parent's transform
inline constexpr int32_t BONELINK_KINDS = 0x2E0000;

struct BoneDef {
    Vect origin;       // the bone's base point in the bind pose, mesh space
    Vect bindForward;
    Vect bindUp;
    float maxForwardWeight;
    float maxScaleWeight;  // of up and scale
    float length;
    int32_t link;
};

// Up to four bone influences of one vertex; a bone of -1 ends the list.
struct SkinInfluence {
    int32_t bone[4];
    float weight[4];
};

// A vertex known by name (engine flame points and the like).
struct VertexCID {
    char name[32];
    int32_t vertex;
};

// A registered mesh.
struct MESH {
    float radius;  // for objects without a collision block
    PNCT_Vect* vertices;
    int32_t vertexCount;
    uint16_t* indices;
    int32_t indexCount;
    MeshPart* parts;
    int32_t partCount;
    char materialNames[MESH_MATERIAL_SLOTS][32];  // texture CIDs; empty = unused slot
    int32_t materials[MESH_MATERIAL_SLOTS];       // material handles of the named slots, else 0
    CollisionMesh* collision;                     // null = none
    int32_t boneCount;                            // 0 = not skinned
    BoneDef* bones;
    SkinInfluence* skin;  // one per vertex
    Vect* bindPositions;  // one per vertex
    int32_t namedVertexCount;
    VertexCID* namedVertices;
};

enum MeshKind : int32_t {
    MESHKIND_FREE = 0,
    MESHKIND_ARCHIVE = 1,  // registered from an archive entry; lives for the whole run
    MESHKIND_COPY = 2,     // a private copy owned by the row
};

struct MeshSlot {
    char name[32];  // the mesh CID; empty = free
    int32_t kind;   // MeshKind
    MESH* data;
    int32_t size;   // bytes of data
    bool dirty;     // vertices and indices must be uploaded before the next draw
    Dev8VertexBuffer* vertexBuffer;  // made on first draw
    Dev8IndexBuffer* indexBuffer;
};

struct MeshTable {
    MeshSlot rows[MESH_ROWS];
    int32_t used;  // highest registered id + 1 (the search bound of MESH_Find)
};
extern MeshTable meshTable;

void MESH_Init();
int32_t MESH_Find(const char* name);
int32_t MESH_NewID();
// Loader of BFM_ entries: returns the id, or 0 (duplicate, bad version, damaged entry, full table).
int32_t MESH_Load(const char* cid, const void* data, int32_t size);
// The registered mesh of a row, null when none.
MESH* MESH_Get(int32_t id);
void MESH_ReplaceMaterial(int32_t id, int32_t oldMaterial, int32_t newMaterial);
int32_t MESH_Copy(int32_t id, const char* name);
int32_t MESH_Clone(int32_t id, const char* name);
void MESH_Free(int32_t id);
void MESH_FreeIfCopy(int32_t id);
void MESH_ReleaseBuffers(int32_t id);
void MESH_ReleaseAllBuffers();
// Queues every part into its material with the current object's world matrix.
void MESH_Draw(int32_t id);
// Draw handler of objects drawn as plain meshes.
void MESH_DrawCurrent();
Vect* MESH_GetVertexPos(Vect* out, GameObject* object, int32_t vertex);
Vect* MESH_GetVertexByCID(Vect* out, GameObject* object, const char* cid);
// Bones of the mesh (0: not skinned, or no such mesh).
int32_t MESH_BoneCount(int32_t id);
// True when the two rows hold the same name and the same row kind.
bool MESH_SameNameAndKind(int32_t a, int32_t b);

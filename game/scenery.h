// Scenery: the walls, pillars and windows that stand on the level map, their
// per-frame drawable instances and the sphere collision against them.
#pragma once
#include <cstdint>

#include "render/maths.h"

struct GameObject;

inline constexpr int32_t SCN_MAX_OBJECTS = 512;
inline constexpr int32_t SCN_MAX_INSTANCES = 128;

enum SceneryKind : int32_t {
    SCN_KIND_WALL = 0,
    SCN_KIND_PILLAR = 1,
    SCN_KIND_WINDOW = 2,
    SCN_KIND_COUNT
};

// One scenery object of the level.
struct LevelObject {
    int32_t kind = 0;      // SceneryKind
    int32_t mesh = 0;      // mesh id; 0: neither drawn nor collided
    int32_t x = 0, y = 0;  // the grid point it stands on
    float rotX = 0;        // roll in turns about the forward axis
    float rotZ = 0;        // yaw in turns about the up axis
    float scale = 0;       // along local x only
    Colour colour = {128, 128, 128, 255};
    float offX = 0, offY = 0, offZ = 0;  // offset from the grid point

    // Copies the whole record (the editor's copy and paste).
    LevelObject* SCN_Copy(const LevelObject* source);
};

// The drawable instances filled by the latest scenery pass.
extern GameObject sceneryInstances[SCN_MAX_INSTANCES];

// Called with the scenery or block instance that a sphere touched.
using SceneryHitHandler = void (*)(GameObject* instance);
using BlockHitHandler = void (*)(GameObject* instance);

// Kind of that name (any case); 0 ("Wall") when none.
int32_t SCN_FindKind(const char* name);
// Name of a kind as level files write it ("Wall" for any other value).
const char* SCN_KindName(int32_t kind);
// The mesh of an object by its kind and square.
int32_t SCN_LoadMesh(const LevelObject* object);
// Re-resolves the mesh of every object in use.
void SCN_LoadAllMeshes();
// The scenery step of the level pass: fills the instances of the objects in
// view and queues their meshes.
void SCN_Draw();
// A sphere against the scenery instances only: it is pushed out of each it
// touches, and out gets the sum of the contact normals.
void SCN_CollideScenery(Vect* position, Vect* out, float radius, SceneryHitHandler onScenery);
// A sphere against the scenery instances, then the blocks. out gets the sum of
// the contact normals; true when it is not zero.
bool SCN_Collide(Vect* position, Vect* out, float radius, SceneryHitHandler onScenery,
                 BlockHitHandler onBlock, bool ignoreBlockPush);
// Adds an object (editor and map generator).
void SCN_Add(int32_t x, int32_t y, int32_t kind, bool turned, bool copySelected, float offX,
             float offY, float scale);

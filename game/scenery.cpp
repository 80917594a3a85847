/*
 * Turns the level's scenery records into drawable instances and collides spheres with those
 * instances. SCN_Draw refills sceneryInstances from levelState.objects for the rows around the
 * scroll row, and each instance points back to its record through source. The collision functions
 * read the same array and count, so they see what the latest draw pass placed, not the whole
 * level. SCN_Add appends a record, resolves its mesh and makes it the selected object, which a
 * later add can copy.
 */
#include "game/scenery.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/input.h"
#include "editor/editor.h"
#include "game/blocks.h"
#include "game/collision.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/picking.h"
#include "render/camera.h"
#include "render/meshes.h"

GameObject sceneryInstances[SCN_MAX_INSTANCES];

// The editor tool that selects scenery objects.
static constexpr int32_t kEditorObjectsMode = 7;

// Indexed by SceneryKind in both directions, so the order must match the enum.
static const char* const kKindNames[SCN_KIND_COUNT] = {"Wall", "Pillar", "Window"};

static bool InitInstances() {
    for (GameObject& o : sceneryInstances) {
        std::memset(&o, 0, sizeof o);
        o.colour = Colour(128, 128, 128, 255);
    }
    return true;
}
static bool instancesReady = InitInstances();

LevelObject* LevelObject::SCN_Copy(const LevelObject* source) {
    if (source != this) *this = *source;
    return this;
}

int32_t SCN_FindKind(const char* name) {
    if (!name) return SCN_KIND_WALL;
    for (int32_t i = 0; i < SCN_KIND_COUNT; i++)
        if (strcasecmp(kKindNames[i], name) == 0) return i;
    return SCN_KIND_WALL;
}

const char* SCN_KindName(int32_t kind) {
    return kind >= 0 && kind < SCN_KIND_COUNT ? kKindNames[kind] : kKindNames[0];
}

int32_t SCN_LoadMesh(const LevelObject* object) {
    char name[32];
    // Squares in the same 4 x 4 patch share a variant: x 10, y 7 gives (1 + 2) % 3 + 1 = 1. The
    // mesh therefore depends on the position and has to be resolved again when x or y changes.
    int32_t variant = ((object->y / 4) + (object->x / 4)) % 3 + 1;
    switch (object->kind) {
        case SCN_KIND_WALL: snprintf(name, sizeof name, "BFM_WALL%02d", variant); break;
        case SCN_KIND_PILLAR: snprintf(name, sizeof name, "BFM_PILLAR%02d", variant); break;
        case SCN_KIND_WINDOW: snprintf(name, sizeof name, "BFM_WINDOW01"); break;
        default: return 0;
    }
    int32_t mesh = MESH_Find(name);
    if (mesh) return mesh;
    // A variant without a mesh falls back to number 01 by overwriting the last two characters, so
    // the names above must end in two digits.
    size_t len = strlen(name);
    name[len - 2] = '0';
    name[len - 1] = '1';
    return MESH_Find(name);
}

void SCN_LoadAllMeshes() {
    for (int32_t i = 0; i < levelState.objectCount && i < SCN_MAX_OBJECTS; i++)
        levelState.objects[i].mesh = SCN_LoadMesh(&levelState.objects[i]);
}

void SCN_Draw() {
    LevelState& L = levelState;
    EditorState& e = editorState;
    L.sceneryInstanceCount = 0;
    if (e.mode != kEditorObjectsMode || (e.active && inputState.leftClicked)) L.selectedObject = nullptr;

    float s = L.scrollRow;
    float nearest = 1e30f;
    for (int32_t i = 0; i < L.objectCount && i < SCN_MAX_OBJECTS; i++) {
        if (L.sceneryInstanceCount >= SCN_MAX_INSTANCES) break;
        LevelObject& o = L.objects[i];
        float y = (float)o.y;
        // Strict bounds: at scroll row 40 the rows 39 to 57 get an instance.
        if (o.mesh == 0 || !(s - 2.0f < y && y < s + 18.0f)) continue;

        GameObject& inst = sceneryInstances[L.sceneryInstanceCount++];
        objectLists.current = &inst;
        inst.source = &o;
        inst.colour = o.colour;
        inst.SetMesh(o.mesh, true);

        // The grid point's own height; a point outside the grid reads its edge.
        int32_t gx = o.x < 0 ? 0 : (o.x > MAP_WIDTH - 1 ? MAP_WIDTH - 1 : o.x);
        int32_t gy = o.y < 0 ? 0 : (o.y > MAP_HEIGHT - 1 ? MAP_HEIGHT - 1 : o.y);
        inst.position = Vect((float)o.x + o.offX, y + o.offY, mapGrid[gy][gx].height + o.offZ);

        Vect forward(0, 1, 0), up(0, 0, -1);
        // The yaw comes first because the roll turns about the forward axis that the yaw has set.
        MATH_YawBasis(&forward, &up, o.rotZ * MATH_TWO_PI);
        MATH_RollBasis(&forward, &up, o.rotX * MATH_TWO_PI);
        inst.forward = forward;
        inst.up = up;
        inst.scale = o.kind >= 0 && o.kind < SCN_KIND_COUNT ? Vect(o.scale, 1, 1) : Vect(o.scale, o.scale, o.scale);
        // The slot may have held another object in the previous pass, so matrices kept from it
        // must not be reused.
        inst.worldValid = 0;
        inst.inverseValid = 0;

        MESH_Draw(o.mesh);

        if (e.active && PICK_PointInObject(inputState.mouseX, inputState.mouseY, &inst)) {
            float d = (inst.position - camera.position).Length();
            if (d < nearest) {
                nearest = d;
                L.selectedObject = &o;
                e.objectKind = o.kind;
            }
        }
    }
    objectLists.current = nullptr;
}

void SCN_CollideScenery(Vect* position, Vect* out, float radius, SceneryHitHandler onScenery) {
    *out = Vect(0, 0, 0);
    int32_t n = levelState.sceneryInstanceCount;
    for (int32_t i = 0; i < n && i < SCN_MAX_INSTANCES; i++) {
        GameObject& inst = sceneryInstances[i];
        const LevelObject* o = (const LevelObject*)inst.source;
        if (!o || o->mesh == 0) continue;
        // The test may move position, so each later instance is tested against the sphere as
        // already pushed out.
        if (!COL_SphereVsObject(position, radius, &inst)) continue;
        *out += collisionState.worldPushNormal;
        if (onScenery) onScenery(&inst);
    }
}

bool SCN_Collide(Vect* position, Vect* out, float radius, SceneryHitHandler onScenery, BlockHitHandler onBlock,
                 bool ignoreBlockPush) {
    // Has to run before the blocks: it resets out to zero and would wipe their normals.
    SCN_CollideScenery(position, out, radius, onScenery);
    Vect scratch(0, 0, 0);
    // With ignoreBlockPush the block normals go to scratch, so onBlock is still handed over but
    // the result reflects the scenery alone.
    BLK_Collide(position, ignoreBlockPush ? &scratch : out, radius, onBlock);
    return !(out->x == 0.0f && out->y == 0.0f && out->z == 0.0f);
}

void SCN_Add(int32_t x, int32_t y, int32_t kind, bool turned, bool copySelected, float offX, float offY,
             float scale) {
    LevelState& L = levelState;
    if (L.objectCount >= SCN_MAX_OBJECTS) return;
    LevelObject& o = L.objects[L.objectCount];
    o.x = x;
    o.y = y;
    const LevelObject* sel = L.selectedObject;
    if (copySelected && sel) {
        o.kind = sel->kind;
        o.scale = sel->scale;
        float r = sel->rotZ;
        // A copy keeps the orientation but not the exact yaw: 0.25 and 0.75 count as turned, 0 and
        // 0.5 do not.
        turned = (r > 0.15f && r < 0.35f) || (r > 0.65f && r < 0.85f);
    } else {
        o.kind = kind;
        o.scale = scale;
    }
    o.mesh = SCN_LoadMesh(&o);
    if (o.kind == SCN_KIND_PILLAR) turned = MATH_RandomChance(50);
    o.rotX = 0;
    o.rotZ = 0;
    o.colour.b = o.colour.g = o.colour.r = 64;
    o.offX = o.offY = o.offZ = 0;
    // Picks one of two opposite facings at random; a given offset forces the first, so the caller
    // knows which yaw it gets.
    bool r = MATH_RandomChance(50);
    bool offsetGiven = offX != 0.0f || offY != 0.0f;
    if (turned && (r || offsetGiven)) {
        o.rotZ = 0.25f;
        o.offY = 1;
    } else if (turned) {
        o.rotZ = 0.75f;
        o.offX = 1;
    } else if (r || offsetGiven) {
        o.rotZ = 0;
    } else {
        // A half turn about the grid point carries the square 0..1 to -1..0 on both axes; the
        // offsets of 1 bring it back over the same cell.
        o.rotZ = 0.5f;
        o.offX = 1;
        o.offY = 1;
    }
    // Added to the facing's own offset: turned with offX 0.5 ends at offX 0.5, offY 1.
    o.offX += offX;
    o.offY += offY;
    L.objectCount++;
    L.selectedObject = &o;
}

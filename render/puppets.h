// Skinned puppets and their animations.
//
// PAN_ entries hold key-framed bone orientations, scales and a root position.
// An object whose mesh has bones owns a Puppet (its animation state) and one
// PuppetBone per bone; each frame the keys are sampled, eased in and cross-
// faded, the bones are placed by their link kinds, and the object's private
// copy of the mesh is deformed on the CPU (up to four bones per vertex).
#pragma once
#include <cstdint>

#include "render/maths.h"

struct GameObject;
struct BoneDef;

// Sizes of the entry's records.
inline constexpr int32_t PAN_HEADER_SIZE = 20;
inline constexpr int32_t PAN_KEY_SIZE = 24;
inline constexpr int32_t PAN_BONE_FLOATS = 9;  // forward xyz, up xyz, scale xyz

// Rows 0..499 of the animation table; row 0 is never used.
inline constexpr int32_t PAN_ROWS = 500;

struct PanKey {
    float time;              // in time units; the last key's time is the length
    Vect root;               // root position (bone 0)
    const float* boneData;   // boneCount records of PAN_BONE_FLOATS
};

// A registered animation (read from its entry into a block of our own).
struct PanAnim {
    int32_t keyCount;   // at least 1
    int32_t boneCount;  // must equal the bone count of the mesh it animates
    float secondsPerUnit;
    PanKey* keys;
};

struct AnimRow {
    char name[32];
    PanAnim* data;
};
struct AnimTable {
    AnimRow rows[PAN_ROWS];
};
extern AnimTable animTable;

struct PuppetBone {
    BoneDef* def;       // the mesh's bone definition
    Vect position;      // base point, mesh space
    Vect forward;
    Vect up;
    Vect scale;
    float lengthFactor;   // 1; multiplies the bone length and the key scale
    float forwardWeight;  // how far forward moves toward the key pose per update
    float scaleWeight;    // the same for up and scale
    Vect worldPosition;   // after the object's world matrix
    Vect worldForward;    // turned by the object's rotation
    Vect worldUp;
    Vect savedForward;    // when the cross-fade began
    Vect savedUp;

    // out = position + forward x (length x scale.z x lengthFactor).
    Vect* GetTip(Vect* out) const;
};

struct Puppet {
    int32_t anim;         // current animation id, 0 = none
    const PanAnim* data;
    PuppetBone* bones;    // bone count + 1 rows (the last is not used)
    float time;           // in time units
    float speed;          // playback factor
    uint8_t key;          // key at or before the current time
    uint8_t previousKey;
    float stopDuration;   // slow-down ramp in seconds, 0 = none
    float stopElapsed;
    bool ended;           // reached the end in this update
    float blendRemaining; // seconds left of the cross-fade from the saved pose
    float blendDuration;
    Vect savedRoot;
    bool mismatchLogged;  // the bone-count mismatch is reported once per puppet

    // How much of the current animation has played (time / its length).
    float GetPlayedFraction() const;
};

void PAN_Init();
// Loader of PAN_ entries: the id, or 0 for null or damaged data or a full table.
int32_t PAN_Register(const char* cid, const void* data, int32_t size);
int32_t PAN_Find(const char* cid);

// These work on the current object (objectLists.current).
void PUP_SetPuppet();
bool PUP_SetAnimation(int32_t anim, bool keepTime);
void PUP_BeginBlend(float seconds);
void PUP_Animate();
void PUP_UpdateKeyIndex();
void PUP_SkinVertices();
void PUP_Draw();

void PUP_Free(GameObject* object);
// Points the puppet's bones at the bone records of the object's current mesh
// (after the mesh was replaced by another copy with the same bones).
void PUP_RebindBones(GameObject* object);
void PUP_AnimateAll();
void PUP_UpdateBones(GameObject* object);
void PUP_PoseChildren(int32_t parent, GameObject* object);
Matrix4* PUP_BoneMatrix(Matrix4* out, BoneDef* def, PuppetBone* bone);

// Sprite puppets: 2D figures made of textured quads (bones) that hang from one
// another, posed by keyframed animations, able to carry further puppets on
// their bones. The skeleton and animation tables are filled by whatever loads
// puppet data; the game ships none, so every lookup finds nothing, SPR_Init
// fails and drawing an instance does nothing. The page puppets of the UI are
// set up and drawn through here all the same.
#pragma once
#include <cstdint>
#include <vector>

#include "render/maths.h"

inline constexpr int32_t SPR_TABLE_ROWS = 250;  // row 0 stays empty
inline constexpr int32_t SPR_MAX_BONES = 50;    // bones a saved pose and the tracks hold
inline constexpr int32_t SPR_MAX_ADJUSTS = 20;
inline constexpr int32_t SPR_MAX_CHAIN = 16;
inline constexpr int32_t SPR_MAX_DEPTH = 5;     // puppets carried inside puppets
inline constexpr int32_t SPR_MAX_COLLECTED = 64;
inline constexpr int32_t SPR_TEXT_SIZE = 512;
inline constexpr int32_t SPR_NAME_SIZE = 32;

// Flip bits of a bone's texture.
inline constexpr int32_t SPRFLIP_U = 1;
inline constexpr int32_t SPRFLIP_V = 2;
inline constexpr int32_t SPRFLIP_TURNED = 4;

struct SkeletonBone {
    int32_t id = 0;  // unique in the skeleton; parents refer to it
    char name[SPR_NAME_SIZE] = {};
    char textureCid[SPR_NAME_SIZE] = {};
    int32_t texture = 0;  // resolved when an instance takes the skeleton
    int32_t blend = 0;    // BlendMode of the quad
    float uvOrigin[2] = {0, 0};   // top-left of frame 0
    float frameStep[2] = {1, 1};  // one frame cell; frames run along a row, then wrap
    int32_t flipBits = 0;
    char attachedSkeleton[SPR_NAME_SIZE] = {};
    char attachedAnim[SPR_NAME_SIZE] = {};
    uint8_t mirrorAttached = 0;
    float attachedPhase = 0, attachedSpeed = 1;
    float colour[4] = {0.5f, 0.5f, 0.5f, 1};  // r, g, b doubled: 0.5 is neutral
    int32_t chainCount = 0;
    int32_t chain[SPR_MAX_CHAIN] = {};
    int32_t noQuad = 0;
    int32_t parent = 0;  // 0: a root bone
    float offset[2] = {0, 0};
    float pivot[2] = {0, 0};
    float halfSize[2] = {0.5f, 0.5f};
    float baseAngle = 0;
    uint8_t fixedAngle = 0;
    // The working pose, written by posing.
    float poseX = 0, poseY = 0, poseAngle = 0, poseScale = 1;
    float attachedTime = 0;  // the carried animation's time at the last draw
};

struct Skeleton {
    char name[SPR_NAME_SIZE] = {};     // "SKE_" and the name; empty: unused row
    char events[SPR_TEXT_SIZE] = {};   // run when an instance takes the skeleton
    std::vector<SkeletonBone> bones;
};

struct SpriteKeyBone {
    int16_t bone = 0;
    int8_t orderShift = 0;
    uint8_t frame = 0;
    uint8_t flipXor = 0;
};

// Ease values of keys.
enum SpriteEase : int32_t { SPREASE_LINEAR = 0, SPREASE_BOTH = 1, SPREASE_IN = 2, SPREASE_OUT = 3 };

struct SpriteKey {
    char events[SPR_TEXT_SIZE] = {};  // run when playback crosses into the key
    float time = 0;                   // 0..1
    int32_t ease = SPREASE_LINEAR;
    std::vector<SpriteKeyBone> entries;
};

struct SpriteTrackKey {
    int16_t bone = 0;
    float x = 0, y = 0, angle = 0, scale = 1;
    int32_t key = 0;  // the index of the owning SpriteKey
};

struct SpriteAnim {
    char name[SPR_NAME_SIZE] = {};    // "ANI_" and the name
    char text[SPR_TEXT_SIZE] = {};    // "#BLEND seconds" and the start events
    float duration = 1;               // seconds for time 0..1
    uint8_t loops = 0;
    std::vector<SpriteKey> keys;      // ordered by time
    // One list per bone (at most SPR_MAX_BONES), each ordered by time.
    std::vector<std::vector<SpriteTrackKey>> tracks;
};

struct SkeletonTable {
    Skeleton rows[SPR_TABLE_ROWS];
};
struct SpriteAnimTable {
    SpriteAnim rows[SPR_TABLE_ROWS];
};
extern SkeletonTable skeletonTable;
extern SpriteAnimTable spriteAnimTable;

// Adjustment types.
enum SpriteAdjustType : int32_t {
    SPRADJ_REMOVE = 0,
    SPRADJ_FRAME = 1,
    SPRADJ_UV = 2,
    SPRADJ_FLIP = 3,
    SPRADJ_TURN_A = 4,
    SPRADJ_TURN_B = 5,
    SPRADJ_SUBANIM = 6,
    SPRADJ_HOOK = 7,
};

struct SpriteAdjust;
// A draw hook takes the bone's finished world quad instead of the queue.
using SpriteAdjustHook = void (*)(SpriteAdjust* adjust);

// Parameters of a sub-animation (type 6) record.
enum SpriteSubAnimParam : int32_t {
    SUBANIM_ANIM = 0,
    SUBANIM_TIME = 1,
    SUBANIM_PREV_ANIM = 2,
    SUBANIM_PREV_TIME = 3,
    SUBANIM_BLEND = 4,
    SUBANIM_ELAPSED = 5,
    SUBANIM_END_MODE = 6,  // 0 loop, 1 stop and clear, 2 freeze
};

struct SpriteAdjust {
    int32_t bone = 0;
    int32_t type = 0;
    SpriteAdjustHook hook = nullptr;
    float stamp = 0;
    float params[7] = {};
};

struct SpritePuppet {
    int32_t skeleton = 0;
    int32_t anim = 0;
    float time = 0;
    float speed = 1;
    int32_t loops = 0;  // times wrapped; 1000 once a non-looping animation ended
    const SpriteKey* currentKey = nullptr;
    float blendElapsed = 0, blendDuration = 0;  // elapsed 0: no cross-fade
    float savedPose[SPR_MAX_BONES][4] = {};
    SpriteAdjust adjusts[SPR_MAX_ADJUSTS];
    int32_t adjustCount = 0;

    // The bone's record of that type, or a new zeroed one; null when full.
    SpriteAdjust* SPR_GetAdjust(int32_t bone, int32_t type);
    // Drops records of type 0, keeping the order of the rest.
    void SPR_CompactAdjusts();
    void SPR_SetBoneAnim(int32_t bone, int32_t anim, int32_t endMode, float blend, bool force);
    // Takes the skeleton "SKE_<NAME>" and optionally starts "ANI_<NAME>".
    bool SPR_Init(const char* skeletonName, const char* animName, float startTime);
    bool SPR_PlayAnim(const char* animName, float blend, bool force);
    void SPR_AdjPlay(const char* boneName, int32_t anim, int32_t endMode, float blend, bool force);
};

// The 50 spare page-puppet instances, set up at start.
struct PagePuppetRecord {
    SpritePuppet puppet;
};
inline constexpr int32_t SPR_PAGE_PUPPETS = 50;
extern PagePuppetRecord pagePuppetRecords[SPR_PAGE_PUPPETS];

// Table lookups.
int32_t SKE_Find(const char* name);
int32_t ANI_Find(const char* name);
SkeletonBone* SKE_FindBone(Skeleton* skeleton, int32_t id);
const SpriteKeyBone* ANI_FindKeyBone(const SpriteKey* key, int32_t id);
const SpriteKey* ANI_FindKeyAtTime(const SpriteAnim* anim, float t);
const SpriteKey* ANI_NearestKey(const SpriteAnim* anim, float t);
// The bone's track at t: x, y, angle, scale; (0, 0, 0, 1) without a track.
void ANI_SampleTrack(int32_t bone, const SpriteAnim* anim, float t, float out[4]);
// Adds the ids of the bones named name (any case) to the shared list.
void SKE_CollectBones(const char* name, const Skeleton* skeleton, int32_t depth, bool onlyWithAttached);
struct SpriteCollected {
    int32_t ids[SPR_MAX_COLLECTED];
    int32_t count;
};
extern SpriteCollected spriteCollected;

// The drawing state of the next puppet.
struct SpriteDrawState {
    Vect position{0, 0, 0};
    float rotation = 0;
    uint8_t flipX = 0, flipY = 0;
    Vect scale{1, 1, 1};
    float colour[4] = {0.5f, 0.5f, 0.5f, 1};
    int32_t skeleton = 0;
    SkeletonBone* bone = nullptr;
    Matrix4 M{};
    Matrix4 rotationT{};  // the rotation with flips, transposed
    int32_t depth = 0;    // carried puppets open
};
extern SpriteDrawState spriteDrawState;

// Hands event words the puppet code does not know to the game; none is set.
using SpriteEventHook = void (*)(const char* line, SpritePuppet* puppet);
extern SpriteEventHook spriteEventHook;

void SPR_SetPosition(const Vect* position);
void SPR_SetScale(float s);
void SPR_SetScaleXY(float sx, float sy);
void SPR_SetRotation(float angle);
void SPR_SetFlipX(bool flip);
void SPR_SetFlipY(bool flip);
void SPR_SetColour(float r, float g, float b, float a);
void SPR_BuildMatrix();
void SPR_TransformQuad();
void SPR_BoneQuad(const SkeletonBone* bone);
void SPR_RunEvents(const char* text, SpritePuppet* puppet);
void SPR_RunEventsBetween(const SpriteAnim* anim, float t0, float t1, SpritePuppet* puppet);
void SPR_AnimateBone(SkeletonBone* bone, const SpriteAnim* anim, float t);
void SPR_Pose(Skeleton* skeleton, const SpriteAnim* anim, float t, SpritePuppet* puppet);
void SPR_PoseChildren(SkeletonBone* parent, Skeleton* skeleton, const SpriteAnim* anim, float t, SpritePuppet* puppet);
void SPR_PoseBlended(SpritePuppet* puppet);
int32_t SPR_PushAttached(Skeleton* skeleton, SkeletonBone* bone);
void SPR_PopAttached();
void SPR_DrawSkeleton(Skeleton* skeleton, const SpriteAnim* anim, float t, const SpriteKey* key, SpritePuppet* puppet);
void SPR_QueueQuad(bool noBone, int32_t texture, int32_t blend);
void SPR_FlushQuads();
// Entries queued since the last top-level pose.
int32_t SPR_QueuedCount();
void SPR_Update(SpritePuppet* puppet, bool advance);
void SPR_EndDraw(SpritePuppet* puppet);
void SPR_Draw(SpritePuppet* puppet, bool update, bool end);
// Start-up: empties the tables and sets up the spare page puppets.
void SPR_ResetAll();

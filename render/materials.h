// Materials: how a batch of geometry is drawn (renderer kind, texture, blend,
// addressing, culling, depth, fog and lighting switches, draw order), the one
// registry of materials and the draw list that MTL_DrawAll walks each frame.
#pragma once
#include <cstdint>

struct PRCT_Vect;
struct PNCT_Vect;
struct PCT_Vect;
struct QuadBuffer_PRCT;
struct QuadBuffer_PNCT;
struct QuadBuffer_PCT;
struct MeshPart;
struct MeshSlot;
struct Matrix4;

// Renderer kinds (Material::type).
enum MaterialType : int32_t {
    MTL_TYPE_CHUNK = 1,  // MRM_Chunk: indexed mesh parts
    MTL_TYPE_PRCT = 2,   // MRM_Quad over PRCT_Vect (screen space)
    MTL_TYPE_PNCT = 3,   // MRM_Quad over PNCT_Vect (lit 3D)
    MTL_TYPE_PCT = 4,    // MRM_Quad over PCT_Vect (unlit 3D)
};

// Draw-order values; materials draw in ascending order.
enum DrawOrder : int32_t {
    ORDER_BG0 = 20,
    ORDER_BG1 = 21,
    ORDER_OPAQUE = 50,
    ORDER_DECAL = 51,
    ORDER_BALLS = 55,
    ORDER_SMOKE = 59,
    ORDER_FX = 60,
    ORDER_FX2 = 61,
    ORDER_ALPHA = 80,
    ORDER_SCREEN = 90,
};

// Named blend modes (the render-state cache knows their device states).
enum BlendMode : int32_t {
    BLEND_ALPHA = -1,
    BLEND_OPAQUE = 0,
    BLEND_FADE = 1,
    BLEND_ADD = 2,
    BLEND_SUB = 3,
    BLEND_MASK = 4,
    BLEND_NONE = 5,
    BLEND_INV = 6,
    BLEND_BACK = 7,
    BLEND_ALPHAZ = 8,
};

inline constexpr int32_t MTL_MAX = 256;

// The base of the four batch renderers (render/batch.h). Geometry is queued
// during the frame through the Add operations and drawn by Draw from
// MTL_DrawAll. The Add operations of a vertex format a renderer does not
// collect queue nothing and return null (the first such call is logged).
class Material {
public:
    char name[32] = {};
    char* text = nullptr;  // the kept MTL_ entry text; null for materials made in code
    int32_t type = 0;
    int32_t order = ORDER_OPAQUE;
    int32_t texture = 0;
    int32_t blend = BLEND_OPAQUE;
    Material* next = nullptr;  // the next material in the draw list
    int32_t clamp = 0;         // bit 0 U, bit 1 V
    bool unlit = false;
    bool nofog = false;
    bool nocull = false;
    bool nozbuffer = false;

    virtual ~Material() = default;

    // Defaults of a new material: texture 0, blend 0, clamp 0, order 50, switches off.
    void Init();
    // Reads the TEX0, BLEND, CLAMP, UNLIT, NOFOG, NOCULL and NOZBUFFER keys.
    void ParseFlags(char* definition);
    // Sends this material's device states (texture on the given stage first).
    void Apply(int32_t stage);

    virtual void Reset() = 0;
    virtual void Load(char* definition) = 0;
    virtual void Draw() = 0;
    virtual void DeviceReset() = 0;
    virtual void AddMesh(const MeshPart* part, const MeshSlot* buffers, const Matrix4* world, int32_t reserved);

    virtual PRCT_Vect* AddQuad(const PRCT_Vect& c0, const PRCT_Vect& c1, const PRCT_Vect& c2, const PRCT_Vect& c3);
    virtual PNCT_Vect* AddQuad(const PNCT_Vect& c0, const PNCT_Vect& c1, const PNCT_Vect& c2, const PNCT_Vect& c3);
    virtual PCT_Vect* AddQuad(const PCT_Vect& c0, const PCT_Vect& c1, const PCT_Vect& c2, const PCT_Vect& c3);
    virtual PRCT_Vect* AddQuadArray(const PRCT_Vect* corners);
    virtual PNCT_Vect* AddQuadArray(const PNCT_Vect* corners);
    virtual PCT_Vect* AddQuadArray(const PCT_Vect* corners);
    virtual PRCT_Vect* AddTriangle(const PRCT_Vect& a, const PRCT_Vect& b, const PRCT_Vect& c);
    virtual PNCT_Vect* AddTriangle(const PNCT_Vect& a, const PNCT_Vect& b, const PNCT_Vect& c);
    virtual PCT_Vect* AddTriangle(const PCT_Vect& a, const PCT_Vect& b, const PCT_Vect& c);
    virtual PRCT_Vect* AddTriangleArray(const PRCT_Vect* corners);
    virtual PNCT_Vect* AddTriangleArray(const PNCT_Vect* corners);
    virtual PCT_Vect* AddTriangleArray(const PCT_Vect* corners);
    virtual void AddBuffer(QuadBuffer_PRCT* buffer);
    virtual void AddBuffer(QuadBuffer_PNCT* buffer);
    virtual void AddBuffer(QuadBuffer_PCT* buffer);

protected:
    // Logs once per material that geometry of the wrong kind was offered.
    void RefuseGeometry(const char* what);
    bool refusedLogged = false;
};

// The registry: entry 0 stays empty so that index 0 means no material; the
// next index only grows; the draw list is sorted by order.
struct MaterialRegistry {
    Material* entries[MTL_MAX] = {};
    int32_t nextIndex = 1;
    Material* head = nullptr;
};
extern MaterialRegistry materialRegistry;

// Empties the registry (module start-up).
void MTL_Reset();
// Makes a renderer of type 1-4 named name with the given order and registers
// it; 0 when the registry is full or the type is unknown.
int32_t MTL_Create(const char* name, int32_t type, int32_t order);
// Stores a material at the next index and links it into the draw list.
int32_t MTL_Register(Material* material);
// Loader of MTL_ archive entries; the material keeps text (the entry's buffer).
int32_t MTL_Load_MEM(const char* cid, char* text);
// Reads the flags and texture of every material with a kept text (once the
// textures are loaded).
void MTL_ParseAll();
// Index of the material named name (exact), 0 when none.
int32_t MTL_Find(const char* name);
// The material at index. An index that holds no material gives an inert
// material that queues and draws nothing, never memory outside the registry.
Material* MTL_Get(int32_t index);
// The material at index when it is a renderer of the given type (MTL_TYPE_*),
// else null: no material there, or one that draws another kind of geometry.
Material* MTL_GetOfType(int32_t index, int32_t type);
// The draw-order value of a DrawOrder name; 50 (and a log line) when unknown.
int32_t MTL_OrderFromName(const char* name);
// The material made for a texture: "MTL" + textureCid[3..] + suffix. type -1
// only looks it up. A new material takes ALPHA order and blend -1 when the
// texture has alpha, else OPAQUE and blend 0, unless orderName is given.
int32_t MTL_FromTexture(const char* textureCid, int32_t type, const char* suffix, const char* orderName);
// Draws every material's queued geometry in draw-list order, then leaves
// clamp off, culling on, lighting and fog off and the depth test on.
void MTL_DrawAll();
// Drops every material's queued geometry (device reset).
void MTL_DeviceReset();
// Logs the names of all materials in draw-list order.
void MTL_LogCIDs();

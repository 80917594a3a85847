/*
 * Creates materials, from archive text or from code, and keeps each one twice: in a table whose
 * index is its handle, and in a linked list sorted for drawing. Loading has two passes.
 * MTL_Load_MEM reads just the order and renderer kind, which are needed to build and link the
 * material, and keeps the text; MTL_ParseAll reads the rest once textures can be found. Each frame
 * MTL_DrawAll walks the list, and Apply turns a material's fields into device states.
 */
#include "render/materials.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/errors.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/token.h"
#include "platform/dev8.h"
#include "render/batch.h"
#include "render/lights.h"
#include "render/renderstate.h"
#include "render/textures.h"

MaterialRegistry materialRegistry;

namespace {

struct OrderName {
    const char* name;
    int32_t value;
};
// Looked up by exact compare, first match.
const OrderName kOrders[] = {
    {"BG0", ORDER_BG0},   {"BG1", ORDER_BG1}, {"OPAQUE", ORDER_OPAQUE}, {"DECAL", ORDER_DECAL},
    {"SMOKE", ORDER_SMOKE}, {"FX", ORDER_FX},   {"FX2", ORDER_FX2},       {"ALPHA", ORDER_ALPHA},
    {"SCREEN", ORDER_SCREEN}, {"BALLS", ORDER_BALLS},
};

// What MTL_Get hands out for an index that holds no material: it queues and
// draws nothing, so a missing material cannot crash its caller.
class InertMaterial final : public Material {
public:
    void Reset() override {}
    void Load(char*) override {}
    void Draw() override {}
    void DeviceReset() override {}
};
// One object shared by all empty indexes: a field written through it is seen by the next caller
// that gets it.
InertMaterial g_inert;

// The object is built inside a MEM_Alloc block, so it must be destroyed by DeleteRenderer, which
// runs the destructor and frees the block separately; plain delete would not match.
template <typename T>
Material* NewRenderer() {
    void* block = MEM_Alloc((int32_t)sizeof(T), "MTL_Create");
    return block ? new (block) T() : nullptr;
}

void DeleteRenderer(Material* material) {
    if (!material) return;
    material->~Material();
    MEM_Free(material, "MTL_Reset");
}

// Keeps at most 31 characters and the terminator, so a longer name can afterwards be found only by
// its first 31. A null name becomes empty.
void CopyName(char* out, const char* name) {
    std::snprintf(out, 32, "%s", name ? name : "");
}

// Index 0 is never given out, so 255 materials fit.
bool RegistryFull() { return materialRegistry.nextIndex >= MTL_MAX; }

// The renderer kind a #MRM word names: C... chunk; Q... with the seventh
// letter R, N or C a quad renderer of that vertex format; 0 for no material.
// Any other first letter is the fatal report.
int32_t TypeFromWord(const char* word) {
    if (word[0] == 'C') return MTL_TYPE_CHUNK;
    if (word[0] == 'Q') {
        // A word too short to have a seventh letter names no format.
        if (std::strlen(word) < 7) return 0;
        switch (word[6]) {
            case 'R': return MTL_TYPE_PRCT;
            case 'N': return MTL_TYPE_PNCT;
            case 'C': return MTL_TYPE_PCT;
            default: return 0;
        }
    }
    APP_FatalError("MTL_Load_MEM : Unrecognised MRM Type (%s)", word);
    return 0;
}

// The draw order and renderer kind of a material text (0: no material).
int32_t ReadOrderAndType(const char* cid, const char* text, int32_t* order) {
    // Without an ORDER key the caller's default stands. A key with no word after it is looked up
    // as an empty name, which is reported as unknown.
    if (TOK_FindKey(text, "ORDER")) {
        const char* word = TOK_ReadWord();
        *order = MTL_OrderFromName(word ? word : "");
    }
    if (!TOK_FindKey(text, "MRM")) return 0;
    const char* word = TOK_ReadWord();
    if (!word) {
        LOG_Write("MTL_Load_MEM : %s : #MRM without a renderer type", cid ? cid : "");
        return 0;
    }
    return TypeFromWord(word);
}

}  // namespace

// --- Material ------------------------------------------------------------------

void Material::Init() {
    // Name, type and text are not touched here; MTL_Create fills them in.
    texture = 0;
    blend = BLEND_OPAQUE;
    clamp = 0;
    order = ORDER_OPAQUE;
    unlit = nofog = nocull = nozbuffer = false;
}

// A missing key leaves its field as it was, and the switches can only be turned on. ORDER is not
// read here, since the material already has its place in the draw list.
void Material::ParseFlags(char* definition) {
    if (!definition) return;
    if (TOK_FindKey(definition, "TEX0")) {
        const char* word = TOK_ReadWord();
        texture = word ? TEX_Find(word) : 0;
    }
    if (TOK_FindKey(definition, "BLEND")) {
        const char* word = TOK_ReadWord();
        blend = RS_BlendFromName(word ? word : "");
    }
    if (TOK_FindKey(definition, "CLAMP")) clamp = TOK_ReadInt();
    if (TOK_FindKey(definition, "UNLIT")) unlit = true;
    if (TOK_FindKey(definition, "NOFOG")) nofog = true;
    if (TOK_FindKey(definition, "NOCULL")) nocull = true;
    if (TOK_FindKey(definition, "NOZBUFFER")) nozbuffer = true;
    TOK_End();
}

// Sends the texture, blend, clamp, cull and depth states each time, so none of them carries over
// from the material drawn before. The flags name what is switched off, hence the negations.
void Material::Apply(int32_t stage) {
    RS_SetTexture(texture, stage);
    RS_SetBlend((BlendMode)blend);
    RS_SetClamp(clamp);
    RS_SetCull(!nocull);
    RS_SetZEnable(!nozbuffer);
    // While the scene does not allow fog or lighting, that state is left alone.
    if (FOG_IsAllowed()) RS_Set(D3DRS_FOGENABLE, nofog ? 0u : 1u);
    if (LIGHT_IsAllowed()) RS_Set(D3DRS_LIGHTING, unlit ? 0u : 1u);
}

void Material::RefuseGeometry(const char* what) {
    // Geometry may be offered many times a frame, so one line per material keeps the log readable.
    if (refusedLogged) return;
    refusedLogged = true;
    LOG_Write("MTL : %s (type %d) cannot take %s", name, type, what);
}

// Ignores the mesh without the log line that refused quads and triangles get.
void Material::AddMesh(const MeshPart*, const MeshSlot*, const Matrix4*, int32_t) {}

// These defaults stand for the vertex formats a renderer does not override. The overload follows
// from the vertex type at compile time, and a caller that wants to write to the queued vertices
// must test for null first.
PRCT_Vect* Material::AddQuad(const PRCT_Vect&, const PRCT_Vect&, const PRCT_Vect&, const PRCT_Vect&) {
    RefuseGeometry("screen quads");
    return nullptr;
}
PNCT_Vect* Material::AddQuad(const PNCT_Vect&, const PNCT_Vect&, const PNCT_Vect&, const PNCT_Vect&) {
    RefuseGeometry("lit quads");
    return nullptr;
}
PCT_Vect* Material::AddQuad(const PCT_Vect&, const PCT_Vect&, const PCT_Vect&, const PCT_Vect&) {
    RefuseGeometry("unlit quads");
    return nullptr;
}
PRCT_Vect* Material::AddQuadArray(const PRCT_Vect*) {
    RefuseGeometry("screen quads");
    return nullptr;
}
PNCT_Vect* Material::AddQuadArray(const PNCT_Vect*) {
    RefuseGeometry("lit quads");
    return nullptr;
}
PCT_Vect* Material::AddQuadArray(const PCT_Vect*) {
    RefuseGeometry("unlit quads");
    return nullptr;
}
PRCT_Vect* Material::AddTriangle(const PRCT_Vect&, const PRCT_Vect&, const PRCT_Vect&) {
    RefuseGeometry("screen triangles");
    return nullptr;
}
PNCT_Vect* Material::AddTriangle(const PNCT_Vect&, const PNCT_Vect&, const PNCT_Vect&) {
    RefuseGeometry("lit triangles");
    return nullptr;
}
PCT_Vect* Material::AddTriangle(const PCT_Vect&, const PCT_Vect&, const PCT_Vect&) {
    RefuseGeometry("unlit triangles");
    return nullptr;
}
PRCT_Vect* Material::AddTriangleArray(const PRCT_Vect*) {
    RefuseGeometry("screen triangles");
    return nullptr;
}
PNCT_Vect* Material::AddTriangleArray(const PNCT_Vect*) {
    RefuseGeometry("lit triangles");
    return nullptr;
}
PCT_Vect* Material::AddTriangleArray(const PCT_Vect*) {
    RefuseGeometry("unlit triangles");
    return nullptr;
}
void Material::AddBuffer(QuadBuffer_PRCT*) { RefuseGeometry("screen buffers"); }
void Material::AddBuffer(QuadBuffer_PNCT*) { RefuseGeometry("lit buffers"); }
void Material::AddBuffer(QuadBuffer_PCT*) { RefuseGeometry("unlit buffers"); }

// --- Registry ------------------------------------------------------------------

void MTL_Reset() {
    // Deletes through the table, where each material stands once, before the list that links the
    // same objects is dropped. Indexes and pointers held elsewhere are dead after this, and the
    // kept texts are not freed here.
    for (int32_t i = 1; i < materialRegistry.nextIndex && i < MTL_MAX; ++i) DeleteRenderer(materialRegistry.entries[i]);
    for (Material*& entry : materialRegistry.entries) entry = nullptr;
    materialRegistry.nextIndex = 1;
    materialRegistry.head = nullptr;
}

// On success the registry owns the material, and MTL_Reset deletes it. On 0 it stays with the
// caller.
int32_t MTL_Register(Material* material) {
    if (!material || RegistryFull()) return 0;
    const int32_t index = materialRegistry.nextIndex++;
    materialRegistry.entries[index] = material;

    // Before the first material of a higher order, or of the same order and
    // the same texture; else at the end.
    Material** link = &materialRegistry.head;
    // With (order 50, texture 1), (50, 2), (80, 3) in the list, a new (50, 2) goes before the
    // second and a new (50, 4) before the third. Following the link instead of the node makes the
    // head no special case. The order must be final by now, as the list is not sorted again.
    while (*link) {
        const Material* n = *link;
        if (material->order < n->order || (material->order == n->order && material->texture == n->texture)) break;
        link = &(*link)->next;
    }
    material->next = *link;
    *link = material;
    return index;
}

int32_t MTL_Create(const char* name, int32_t type, int32_t order) {
    // Checked first so that a refused material is never made (and leaked).
    if (RegistryFull()) return 0;
    Material* material = nullptr;
    switch (type) {
        case MTL_TYPE_CHUNK: material = NewRenderer<MRM_Chunk>(); break;
        case MTL_TYPE_PRCT: material = NewRenderer<MRM_QuadPRCT>(); break;
        case MTL_TYPE_PNCT: material = NewRenderer<MRM_QuadPNCT>(); break;
        case MTL_TYPE_PCT: material = NewRenderer<MRM_QuadPCT>(); break;
        // An unknown type leaves before an index is used up.
        default: return 0;
    }
    if (!material) return 0;
    CopyName(material->name, name);
    material->type = type;
    material->Init();
    material->Reset();
    material->text = nullptr;
    // Set after Init, which would put it back to ORDER_OPAQUE, and before MTL_Register, which
    // sorts by it.
    material->order = order;
    return MTL_Register(material);
}

// Stores the pointer and not a copy, so the buffer must outlive the MTL_ParseAll call that reads
// it.
int32_t MTL_Load_MEM(const char* cid, char* text) {
    if (RegistryFull() || !text) return 0;
    int32_t order = ORDER_OPAQUE;
    const int32_t type = ReadOrderAndType(cid, text, &order);
    // The token text is finished with before anything else reads one.
    TOK_End();
    if (type == 0) return 0;
    const int32_t index = MTL_Create(cid, type, order);
    if (index) materialRegistry.entries[index]->text = text;
    return index;
}

// Materials made in code have no text and keep the fields their maker set. The flags are parsed
// first, so Load runs with texture and blend already in place.
void MTL_ParseAll() {
    for (Material* m = materialRegistry.head; m; m = m->next) {
        if (!m->text) continue;
        m->ParseFlags(m->text);
        m->Load(m->text);
    }
}

int32_t MTL_Find(const char* name) {
    // Nameless materials share the empty name, so it never counts as a match.
    if (!name || !*name) return 0;
    // With duplicate names the one registered first wins.
    for (int32_t i = 1; i < materialRegistry.nextIndex && i < MTL_MAX; ++i) {
        const Material* m = materialRegistry.entries[i];
        if (m && std::strcmp(m->name, name) == 0) return i;
    }
    return 0;
}

Material* MTL_Get(int32_t index) {
    if (index <= 0 || index >= MTL_MAX || !materialRegistry.entries[index]) return &g_inert;
    return materialRegistry.entries[index];
}

// Gives null where MTL_Get would give the inert material, so a caller can skip building geometry
// that nothing would draw.
Material* MTL_GetOfType(int32_t index, int32_t type) {
    if (index <= 0 || index >= MTL_MAX) return nullptr;
    Material* m = materialRegistry.entries[index];
    return m && m->type == type ? m : nullptr;
}

int32_t MTL_OrderFromName(const char* name) {
    if (!name) name = "";
    for (const OrderName& row : kOrders)
        if (std::strcmp(row.name, name) == 0) return row.value;
    LOG_Fatal("Material Order Not Found : %s", name);
    return ORDER_OPAQUE;
}

int32_t MTL_FromTexture(const char* textureCid, int32_t type, const char* suffix, const char* orderName) {
    if (!textureCid) return 0;
    char name[64];
    // The first three characters give way to "MTL": "TEXWALL" with suffix "_A" becomes
    // "MTLWALL_A". An id shorter than three leaves just "MTL" and the suffix.
    const char* rest = std::strlen(textureCid) >= 3 ? textureCid + 3 : "";
    const int n = std::snprintf(name, sizeof name, "MTL%s%s", rest, suffix ? suffix : "");
    // 31 characters is what Material::name holds. A longer name would be stored cut, MTL_Find
    // would never match it, and each call would make another material.
    if (n < 0 || n > 31) {
        LOG_Write("MTL_FromTexture : material name for %s is too long", textureCid);
        return 0;
    }

    // An existing material is found even when the registry is full.
    const int32_t existing = MTL_Find(name);
    // The existing material comes back whatever its type or order, so a caller that needs a
    // certain kind must check, for instance with MTL_GetOfType.
    if (existing || type == -1) return existing;
    if (RegistryFull()) return 0;

    const TexHandle texture = TEX_Find(textureCid);
    int32_t order, blend;
    if (TEX_HasAlpha(texture)) {
        order = MTL_OrderFromName(orderName ? orderName : "ALPHA");
        blend = BLEND_ALPHA;
    } else {
        order = MTL_OrderFromName(orderName ? orderName : "OPAQUE");
        blend = BLEND_OPAQUE;
    }
    const int32_t index = MTL_Create(name, type, order);
    if (!index) return 0;
    Material* m = materialRegistry.entries[index];
    // Written after MTL_Create, whose Init call resets both fields.
    m->blend = blend;
    m->texture = texture;
    return index;
}

void MTL_DrawAll() {
    // The list is in ascending order, so backgrounds come before opaque geometry and blended
    // layers follow on top.
    for (Material* m = materialRegistry.head; m; m = m->next) m->Draw();
    // Pages, flashes and the HUD drawn after this start from these states.
    RS_SetClamp(0);
    RS_SetCull(true);
    RS_Set(D3DRS_LIGHTING, 0);
    RS_Set(D3DRS_FOGENABLE, 0);
    RS_SetZEnable(true);
}

void MTL_DeviceReset() {
    // The materials stay registered, so their indexes remain valid after the reset.
    for (Material* m = materialRegistry.head; m; m = m->next) m->DeviceReset();
}

void MTL_LogCIDs() {
    LOG_Write("Material CIDs ...");
    for (const Material* m = materialRegistry.head; m; m = m->next) LOG_Write("%s", m->name);
}

// Skinned puppets and PAN_ animations.
#include "render/puppets.h"

#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "core/timer.h"
#include "game/objects.h"
#include "render/entry_reader.h"
#include "render/meshes.h"

// Turns PAN_ entries into keyframe animations held in animTable and plays them on objects whose
// mesh has bones. PAN_Register fills a table row; PUP_SetPuppet gives the current object its bone
// records, PUP_SetAnimation then picks a row for it, and PUP_AnimateAll advances the running
// puppets. Each step interpolates bone axes, scale and the root position, then derives the other
// linked bone positions and the world-space values. PUP_Draw skins the mesh from that pose before
// drawing it. Much of the code takes its object from objectLists.current, so callers must set that
// first.
AnimTable animTable;

namespace {

// Scratch space refilled by each PUP_SkinVertices call, so it holds the matrices of the last
// skinned puppet only.
Matrix4 g_boneMatrices[MESH_MAX_BONES];

// Checks an entry and reads it into one block: the PanAnim, its keys and all
// bone data. Null with *why set when the entry is damaged. The header, the
// keys and every key's bone data are checked to fit before they are read.
PanAnim* ReadAnim(EntryReader& r, const char** why) {
    if (r.size < PAN_HEADER_SIZE) return *why = "shorter than its header", nullptr;
    // The unsigned offset is widened to 64 bits so that adding key offsets to it below cannot
    // wrap.
    const int64_t keyOff = r.U32(4);
    const int32_t keyCount = r.I32(8);
    const int32_t boneCount = r.I32(12);
    if (keyCount < 1) return *why = "no keys", nullptr;
    if (boneCount < 0 || boneCount > MESH_MAX_BONES) return *why = "more bones than the bone table holds", nullptr;
    if (!r.Fits(keyOff, keyCount, PAN_KEY_SIZE)) return *why = "keys outside the entry", nullptr;
    const int64_t boneBytes = (int64_t)boneCount * PAN_BONE_FLOATS * 4;
    for (int32_t k = 0; k < keyCount; ++k) {
        // The offset at byte 16 of a key may be read only because the whole key array was checked
        // just above.
        const int64_t dataOff = r.U32(keyOff + (int64_t)k * PAN_KEY_SIZE + 16);
        if (!r.Fits(dataOff, 1, boneBytes)) return *why = "bone data outside the entry", nullptr;
    }
    const int64_t keysAt = 64;  // after the PanAnim record, aligned
    // The key array is rounded up to a multiple of 16 so the bone floats start aligned: 72 bytes
    // of keys take 80, which puts the data at 64 + 80 = 144.
    const int64_t dataAt = keysAt + (((int64_t)keyCount * (int64_t)sizeof(PanKey) + 15) & ~(int64_t)15);
    const int64_t total = dataAt + (int64_t)keyCount * boneBytes;
    static_assert(sizeof(PanAnim) <= 64);
    // The sum is done in 64 bits and tested here because the allocator is given a 32-bit size.
    if (total > INT32_MAX) return *why = "too large", nullptr;
    uint8_t* block = (uint8_t*)MEM_AllocZero((int32_t)total, "PAN_Register");
    if (!block) return *why = "no memory", nullptr;
    PanAnim* anim = (PanAnim*)block;
    anim->keyCount = keyCount;
    anim->boneCount = boneCount;
    anim->secondsPerUnit = r.F32(16);
    anim->keys = (PanKey*)(block + keysAt);
    float* data = (float*)(block + dataAt);
    for (int32_t k = 0; k < keyCount; ++k) {
        const int64_t key = keyOff + (int64_t)k * PAN_KEY_SIZE;
        PanKey& out = anim->keys[k];
        out.time = r.F32(key);
        out.root = r.V3(key + 4);
        float* bones = data + (int64_t)k * boneCount * PAN_BONE_FLOATS;
        // Bone data is copied, and keys point into the same block as the PanAnim, so the animation
        // does not depend on the entry's buffer afterwards.
        std::memcpy(bones, r.data + r.U32(key + 16), (size_t)boneBytes);
        out.boneData = bones;
    }
    return anim;
}

// An f of 0 gives a and 1 gives b; f is not clamped, so values outside that range extrapolate.
Vect Lerp(const float* a, const float* b, float f) {
    return Vect(a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f);
}
Vect Lerp(const Vect& a, const Vect& b, float f) { return a + (b - a) * f; }

// Passes a null object through as a null mesh, so callers can test the mesh alone before touching
// the object.
MESH* MeshOf(const GameObject* obj) { return obj ? MESH_Get(obj->mesh) : nullptr; }

// Places every bone linked to parent, then recurses into it, so a bone's position is settled
// before its own children use it. The caller must have checked that the object has a mesh and a
// puppet.
void PoseChildren(int32_t parent, GameObject* object, int32_t depth) {
    // The loader refuses bone chains that loop; the depth bound keeps any
    // other damage from recursing without end.
    if (depth > MESH_MAX_BONES) return;
    MESH* m = MeshOf(object);
    Puppet* pup = object->puppet;
    for (int32_t i = 0; i < m->boneCount; ++i) {
        BoneDef* def = pup->bones[i].def;
        // The low 16 bits of link are the parent's index and other bits select the kind of link.
        // Roots are ruled out first, so their low bits are never taken for an index.
        if (def->link == BONELINK_ROOT || (def->link & 0xFFFF) != parent) continue;
        PuppetBone& bone = pup->bones[i];
        PuppetBone& up = pup->bones[parent];
        switch (def->link & BONELINK_KINDS) {
            case BONELINK_TIP: up.GetTip(&bone.position); break;
            case BONELINK_BASE: bone.position = up.position; break;
            // The bone's bind origin is moved by the parent's full skinning matrix, so it keeps
            // its place relative to the parent as that turns, scales and moves.
            case BONELINK_CARRIED: {
                Matrix4 M;
                PUP_BoneMatrix(&M, up.def, &up);
                M.TransformPoint(&bone.position, &def->origin);
                break;
            }
            default: break;
        }
        PoseChildren(i, object, depth + 1);
    }
}

}  // namespace

// ---------------------------------------------------------------------------

Vect* PuppetBone::GetTip(Vect* out) const {
    *out = position + forward * (def->length * scale.z * lengthFactor);
    return out;
}

// Time and length are both in key time units: 5 of 20 gives 0.25. The result can slightly exceed
// 1, because PUP_Animate wraps a time past the end only on its next call.
float Puppet::GetPlayedFraction() const {
    if (!data) return 0;
    const float length = data->keys[data->keyCount - 1].time;
    return length != 0 ? time / length : 0;
}

// Zeroing leaves every name empty and every data pointer null, which is how PAN_Register
// recognises a row it may fill.
void PAN_Init() { std::memset(&animTable, 0, sizeof animTable); }

// Returns the row id, or 0 on failure; row 0 is never handed out. A row already bearing the name
// is preferred, then the first unnamed one.
int32_t PAN_Register(const char* cid, const void* data, int32_t size) {
    if (!data || !cid) return 0;
    int32_t id = 0;
    for (int32_t i = 1; i < PAN_ROWS; ++i)
        if (std::strcmp(animTable.rows[i].name, cid) == 0) {
            id = i;
            break;
        }
    if (!id) {
        for (int32_t i = 1; i < PAN_ROWS && !id; ++i)
            if (!animTable.rows[i].name[0]) id = i;
        if (!id) return 0;
    }
    AnimRow& row = animTable.rows[id];
    if (row.data) return id;  // the first registration stays
    const char* why = nullptr;
    EntryReader r{(const uint8_t*)data, size};
    // The row is written only after the entry has been read successfully, so a damaged entry
    // leaves it as it was.
    PanAnim* anim = ReadAnim(r, &why);
    if (!anim) {
        LOG_Write("PAN_Register : %s is damaged (%s)", cid, why);
        return 0;
    }
    std::strncpy(row.name, cid, sizeof row.name - 1);
    // strncpy adds no terminator when the source fills the space, so it is set by hand.
    row.name[sizeof row.name - 1] = 0;
    row.data = anim;
    return id;
}

int32_t PAN_Find(const char* cid) {
    // An empty name would otherwise match the first unused row.
    if (!cid || !cid[0]) return 0;
    for (int32_t i = 1; i < PAN_ROWS; ++i)
        if (std::strcmp(animTable.rows[i].name, cid) == 0) return i;
    return 0;
}

// Gives the current object a puppet in the bind pose. Does nothing if it already is one or its
// mesh has no bones.
void PUP_SetPuppet() {
    GameObject* obj = objectLists.current;
    if (!obj) return;
    if (obj->drawKind == DRAWKIND_PUPPET && obj->puppet) return;
    MESH* m = MeshOf(obj);
    if (!m || m->boneCount <= 0) return;
    if (obj->puppet) PUP_Free(obj);  // a puppet left behind by a hidden object
    obj->drawKind = DRAWKIND_PUPPET;
    Puppet* pup = (Puppet*)MEM_AllocZero((int32_t)sizeof(Puppet), "PUP_SetPuppet");
    // One record more than the mesh has bones; the loop below leaves the extra one zeroed.
    pup->bones = (PuppetBone*)MEM_AllocZero((int32_t)sizeof(PuppetBone) * (m->boneCount + 1), "Puppet Indys");
    obj->puppet = pup;
    for (int32_t i = 0; i < m->boneCount; ++i) {
        PuppetBone& bone = pup->bones[i];
        BoneDef& def = m->bones[i];
        bone.def = &def;
        bone.position = def.origin;
        bone.forward = def.bindForward;
        bone.up = def.bindUp;
        bone.scale = Vect(1, 1, 1);
        bone.lengthFactor = 1;
        // Weights start at their caps, so a new puppet follows its animation at full strength from
        // the first frame.
        bone.forwardWeight = def.maxForwardWeight;
        bone.scaleWeight = def.maxScaleWeight;
    }
    pup->stopDuration = 0;
    pup->stopElapsed = 0;
    // Fills in linked positions and world-space values now, so they are valid before any animation
    // runs.
    PUP_UpdateBones(obj);
}

void PUP_Free(GameObject* object) {
    if (!object || !object->puppet) return;
    if (object->puppet->bones) MEM_Free(object->puppet->bones, "PUP_Free");
    MEM_Free(object->puppet, "PUP_Free");
    object->puppet = nullptr;
    // Only a puppet draw kind is reverted; an object that was given another kind, such as a hidden
    // one, keeps it.
    if (object->drawKind == DRAWKIND_PUPPET) object->drawKind = DRAWKIND_MESH;
}

// Points the bone records at the mesh's present bone definitions while keeping the pose. The mesh
// must not have more bones than the puppet was allocated for.
void PUP_RebindBones(GameObject* object) {
    MESH* m = MeshOf(object);
    if (!m || !object->puppet) return;
    for (int32_t i = 0; i < m->boneCount; ++i) object->puppet->bones[i].def = &m->bones[i];
}

bool PUP_SetAnimation(int32_t anim, bool keepTime) {
    GameObject* obj = objectLists.current;
    Puppet* pup = obj ? obj->puppet : nullptr;
    // Asking for the animation that is already set returns false and does not restart it.
    if (!pup || anim <= 0 || anim >= PAN_ROWS || anim == pup->anim) return false;
    const PanAnim* data = animTable.rows[anim].data;
    const MESH* m = MeshOf(obj);
    if (!data || !m || m->boneCount <= 0) return false;
    pup->anim = anim;
    pup->data = data;
    pup->speed = 1;
    pup->ended = false;
    pup->stopDuration = 0;
    pup->stopElapsed = 0;
    pup->key = pup->previousKey = (uint8_t)(data->keyCount - 1);
    const float length = data->keys[data->keyCount - 1].time;
    if (keepTime) {
        // PUP_Animate takes off only one length per call, so a time far past the new end must be
        // cut here. A time of 50 in an animation of length 20 becomes 20, which the next call
        // wraps to 0.
        if (pup->time > length) pup->time = length;
    } else {
        pup->time = data->keys[0].time;
    }
    PUP_BeginBlend(0.2f);
    return true;
}

// Records the present pose as the start of a crossfade lasting the given seconds. Bone scale is
// not recorded, so it is not part of the fade.
void PUP_BeginBlend(float seconds) {
    GameObject* obj = objectLists.current;
    Puppet* pup = obj ? obj->puppet : nullptr;
    const MESH* m = MeshOf(obj);
    if (!pup || !m) return;
    pup->blendRemaining = pup->blendDuration = seconds;
    pup->savedRoot = pup->bones[0].position;
    for (int32_t i = 0; i < m->boneCount; ++i) {
        pup->bones[i].savedForward = pup->bones[i].forward;
        pup->bones[i].savedUp = pup->bones[i].up;
    }
}

void PUP_Animate() {
    GameObject* obj = objectLists.current;
    Puppet* pup = obj ? obj->puppet : nullptr;
    MESH* m = MeshOf(obj);
    if (!pup || !m || m->boneCount <= 0 || pup->anim == 0 || !pup->data) return;
    const PanAnim* anim = pup->data;
    float e = frameTimer.gameDt;

    // The fade runs on the full frame time, since the slowdown for stopping is applied to e only
    // afterwards.
    pup->blendRemaining -= e;
    if (pup->blendRemaining < 0) pup->blendRemaining = 0;
    if (pup->stopDuration != 0) {
        pup->stopElapsed += e;
        if (pup->stopElapsed > pup->stopDuration) pup->stopElapsed = pup->stopDuration;
        // Playback slows linearly to a halt: with a duration of 2 and 0.5 elapsed, e is multiplied
        // by 0.75, and once the duration has passed it is 0.
        e *= 1 - pup->stopElapsed / pup->stopDuration;
    }
    // Key data is indexed by the mesh's bone number below, so differing counts would read the
    // wrong floats.
    if (anim->boneCount != m->boneCount) {
        // Reported once per puppet: every frame would fill the log.
        if (!pup->mismatchLogged)
            LOG_Fatal("%s is mismatched to %s", meshTable.rows[obj->mesh].name, animTable.rows[pup->anim].name);
        pup->mismatchLogged = true;
        return;
    }

    const PanKey* keys = anim->keys;
    const int32_t last = anim->keyCount - 1;
    const float length = keys[last].time;
    if (pup->time < 0) pup->time += length;
    // A time equal to the length also wraps, so the last key's time counts as 0 of the next round.
    if (length <= pup->time) pup->time -= length;
    pup->ended = false;

    int32_t a, b;
    float t0, t1;
    // A single key pairs with itself below: there is no key before it to
    // interpolate from, whatever the time says.
    if (last > 0 && keys[0].time < pup->time) {
        b = last;
        for (int32_t i = 1; i <= last; ++i)
            if (keys[i].time >= pup->time) {
                b = i;
                break;
            }
        a = b - 1;
        t0 = keys[a].time;
        t1 = keys[b].time;
    } else {
        // Up to the first key's time the pose runs from the last key to the first, which closes
        // the loop. With keys at 2 and 10, time 0.5 gives f = 0.25 between the last and first
        // keys, while time 6 gives 0.5 between the first and second.
        a = last;
        b = 0;
        t0 = 0;
        t1 = keys[0].time;
    }
    pup->key = (uint8_t)a;
    // A zero-length segment (a key at time 0, two keys at one time) takes key b.
    const float span = t1 - t0;
    const float f = span != 0 ? (pup->time - t0) / span : 1.0f;

    // Falls from near 1 to 0 over the fade: 0.15 remaining of 0.2 gives 0.75, the share of the
    // saved pose still kept.
    const float k = pup->blendDuration > 0 ? pup->blendRemaining / pup->blendDuration : 0;
    for (int32_t i = 0; i < m->boneCount; ++i) {
        PuppetBone& bone = pup->bones[i];
        const float* ka = keys[a].boneData + i * PAN_BONE_FLOATS;
        const float* kb = keys[b].boneData + i * PAN_BONE_FLOATS;
        const Vect F = Lerp(ka, kb, f);
        const Vect U = Lerp(ka + 3, kb + 3, f);
        const Vect S = Lerp(ka + 6, kb + 6, f) * bone.lengthFactor;
        // The weight is the part of the gap to the animated value closed this frame: 1 takes it
        // outright, 0.25 moves a quarter of the way. Up and scale share the second weight.
        bone.forward += (F - bone.forward) * bone.forwardWeight;
        bone.up += (U - bone.up) * bone.scaleWeight;
        bone.scale += (S - bone.scale) * bone.scaleWeight;
        if (pup->blendRemaining > 0) {
            bone.forward += (bone.savedForward - bone.forward) * k;
            bone.up += (bone.savedUp - bone.up) * k;
        }
        // A weight below its cap climbs by 1 per 0.3 seconds of slowed time, so a bone eases back
        // to the animation instead of snapping.
        bone.forwardWeight += e / 0.3f;
        if (bone.forwardWeight > bone.def->maxForwardWeight) bone.forwardWeight = bone.def->maxForwardWeight;
        bone.scaleWeight += e / 0.3f;
        if (bone.scaleWeight > bone.def->maxScaleWeight) bone.scaleWeight = bone.def->maxScaleWeight;
    }
    Vect R = Lerp(keys[a].root, keys[b].root, f);
    if (pup->blendRemaining > 0) R += (pup->savedRoot - R) * k;
    // The root takes its position without a weight, and must have it before PUP_UpdateBones hangs
    // the other bones from it.
    pup->bones[0].position = R;

    // Converts seconds to key time units: 0.02 s at 0.1 s per unit and speed 1 is 0.2 units. The
    // pose above was taken before this advance.
    const float step = e / anim->secondsPerUnit * pup->speed;
    // A step of half a time unit or more (after a long frame) is skipped.
    if (step < 0.5f) pup->time += step;
    // Time has already advanced, so this looks one more step ahead: at length 20 and step 0.2,
    // moving from 19.7 to 19.9 already sets ended.
    if (length <= pup->time + step) pup->ended = true;

    PUP_UpdateKeyIndex();
    PUP_UpdateBones(obj);
}

void PUP_UpdateKeyIndex() {
    GameObject* obj = objectLists.current;
    if (obj && obj->puppet) obj->puppet->previousKey = obj->puppet->key;
}

// PUP_Animate works on objectLists.current, so it is pointed at each object in turn and restored
// at the end. The list is circular and ends at its sentinel.
void PUP_AnimateAll() {
    GameObject* saved = objectLists.current;
    GameObject* sentinel = &objectLists.mainList;
    if (!sentinel->next) return;
    for (GameObject* obj = sentinel->next; obj != sentinel; obj = obj->next) {
        if (obj->state != OBJSTATE_RUNNING || obj->drawKind != DRAWKIND_PUPPET) continue;
        objectLists.current = obj;
        PUP_Animate();
    }
    objectLists.current = saved;
}

// A null object means the current one. Call it after changing bone axes, scale or the root
// position, since linked positions and world values are derived here.
void PUP_UpdateBones(GameObject* object) {
    if (!object) object = objectLists.current;
    MESH* m = MeshOf(object);
    if (!m || !object->puppet || m->boneCount <= 0) return;
    PUP_PoseChildren(0, object);
    Matrix4 R;
    // Directions must not pick up the object's translation, so they go through a matrix built from
    // its axes alone, while positions use the world matrix.
    R.SetBasis(&object->forward, &object->up);
    const Matrix4* W = object->GetWorldMatrix();
    for (int32_t i = 0; i < m->boneCount; ++i) {
        PuppetBone& bone = object->puppet->bones[i];
        W->TransformPoint(&bone.worldPosition, &bone.position);
        R.TransformPoint(&bone.worldForward, &bone.forward);
        R.TransformPoint(&bone.worldUp, &bone.up);
    }
}

void PUP_PoseChildren(int32_t parent, GameObject* object) {
    if (!MeshOf(object) || !object->puppet) return;
    PoseChildren(parent, object, 0);
}

// Maps bind-pose points to the posed puppet: shift the bone's bind origin to zero, turn out of the
// bind axes, turn into the current ones, scale, then move to the bone's position. A vertex at the
// bind origin therefore ends exactly at bone->position.
Matrix4* PUP_BoneMatrix(Matrix4* out, BoneDef* def, PuppetBone* bone) {
    Matrix4 T, B, C, tmp;
    T.SetIdentity();
    T.m[3][0] = -def->origin.x;
    T.m[3][1] = -def->origin.y;
    T.m[3][2] = -def->origin.z;
    B.SetBasisMirroredTransposed(&def->bindForward, &def->bindUp);
    C.SetBasisMirrored(&bone->forward, &bone->up);
    MATH_MatrixMultiply(&tmp, &T, &B);
    MATH_MatrixMultiply(out, &tmp, &C);
    out->PostScale(&bone->scale);
    out->PostTranslate(&bone->position);
    return out;
}

void PUP_SkinVertices() {
    GameObject* obj = objectLists.current;
    MESH* m = MeshOf(obj);
    if (!m || !obj->puppet || m->boneCount <= 0) return;
    const int32_t bones = m->boneCount < MESH_MAX_BONES ? m->boneCount : MESH_MAX_BONES;
    for (int32_t i = 0; i < bones; ++i) PUP_BoneMatrix(&g_boneMatrices[i], obj->puppet->bones[i].def, &obj->puppet->bones[i]);
    for (int32_t v = 0; v < m->vertexCount; ++v) {
        const SkinInfluence& s = m->skin[v];
        Vect p(0, 0, 0);
        for (int k = 0; k < 4; ++k) {
            const int32_t bone = s.bone[k];
            // The first index out of range ends the vertex's influence list; a vertex with none
            // lands at the origin.
            if (bone < 0 || bone >= bones) break;
            Vect q;
            // Starts from the bind position, not the last result, so repeated skinning does not
            // accumulate.
            g_boneMatrices[bone].TransformPoint(&q, &m->bindPositions[v]);
            // Weights are used as stored, without normalising: x values of 4 and 8 weighted 0.75
            // and 0.25 give 5.
            p += q * s.weight[k];
        }
        // The result goes into the mesh's own vertices, not the puppet, so it lasts only until
        // that mesh is skinned again.
        m->vertices[v].x = p.x;
        m->vertices[v].y = p.y;
        m->vertices[v].z = p.z;
    }
    meshTable.rows[obj->mesh].dirty = true;
}

void PUP_Draw() {
    GameObject* obj = objectLists.current;
    MESH* m = MeshOf(obj);
    if (!m || !obj->puppet || m->boneCount <= 0) return;
    PUP_SkinVertices();
    // Hidden objects are still skinned, so their vertices match the pose; only the drawing is left
    // out.
    if (!(obj->flags & OBJFLAG_HIDDEN)) MESH_Draw(obj->mesh);
}

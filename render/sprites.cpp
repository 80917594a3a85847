/*
 * Poses trees of bones from keyed animation tracks and turns them into textured quads. A caller
 * sets the shared drawing state, position first, and SPR_Update then builds the matrix, advances
 * time, runs the events of newly entered keys, poses the bones and queues their quads, which
 * SPR_FlushQuads sends to the device. Bones that carry another skeleton push a derived drawing
 * state, pose and draw that skeleton into the same queue, and pop the state again. Poses are
 * written into the skeleton's own bones and quads are shaped in the one shared worldQuad, so
 * puppets of the same skeleton have to be posed and drawn one after the other.
 */
#include "render/sprites.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/sound.h"
#include "core/timer.h"
#include "core/token.h"
#include "render/materials.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/textures.h"

// Row 0 of both tables means none: the searches start at row 1 and return 0 for a name they don't
// find.
SkeletonTable skeletonTable;
SpriteAnimTable spriteAnimTable;
SpriteCollected spriteCollected;
SpriteDrawState spriteDrawState;
SpriteEventHook spriteEventHook = nullptr;
PagePuppetRecord pagePuppetRecords[SPR_PAGE_PUPPETS];

namespace {

// A copy of worldQuad with what is needed to draw it later. The bone pointer points into the
// skeleton's bone vector, so it must not outlive a change of that vector.
struct QueuedQuad {
    bool skip;
    const SkeletonBone* bone;
    int32_t texture;
    int32_t blend;
    PNCT_Vect corners[4];
};
// SPR_Pose empties this at depth 0 and drawing appends to it, but SPR_FlushQuads leaves it filled.
// A second flush therefore draws the same quads again, and posing another top-level puppet before
// the flush drops them.
std::vector<QueuedQuad> g_queue;

// A saved drawing state of a carried puppet's parent level.
struct SavedDrawState {
    SpriteDrawState state;
};
// Indexed by depth: entry i holds the state of level i while a puppet at level i + 1 is being
// drawn.
SavedDrawState g_stack[SPR_MAX_DEPTH];

// "<prefix><NAME>": the table name of a puppet name as scripts and bones give it.
void TableName(char* out, size_t size, const char* prefix, const char* name) {
    // A name too long for the buffer is cut, and a null name leaves just the prefix. The
    // upper-casing covers the result, so "ANI_" and "walk" give "ANI_WALK".
    std::snprintf(out, size, "%s%s", prefix, name ? name : "");
    for (char* c = out; *c; ++c) *c = (char)std::toupper((unsigned char)*c);
}

bool SameNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper((unsigned char)*a) != std::toupper((unsigned char)*b)) return false;
    // Equal only if both strings ended together, so "Loop" does not match "Loops".
    return *a == *b;
}

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Brings b within pi of a by whole turns (at most 100 each way).
float Unwrap(float a, float b) {
    // With a = 0.1 and b = 6.2 the gap of 6.1 is over pi, so b becomes about -0.083. The cap on
    // turns ends the loop for values so large that subtracting a turn no longer changes them.
    for (int i = 0; i < 100 && b - a > MATH_PI; ++i) b -= MATH_TWO_PI;
    for (int i = 0; i < 100 && a - b > MATH_PI; ++i) b += MATH_TWO_PI;
    return b;
}

// Row 0, a number outside the table and a row without a name all give null, so callers can pass
// any stored row number and test just the pointer.
Skeleton* SkeletonRow(int32_t row) {
    return (row > 0 && row < SPR_TABLE_ROWS && skeletonTable.rows[row].name[0]) ? &skeletonTable.rows[row] : nullptr;
}
SpriteAnim* AnimRow(int32_t row) {
    return (row > 0 && row < SPR_TABLE_ROWS && spriteAnimTable.rows[row].name[0]) ? &spriteAnimTable.rows[row] : nullptr;
}

// Bone poses of a skeleton into / out of a pose store (the first 50 bones).
void SavePose(const Skeleton* s, float pose[][4]) {
    const size_t n = s->bones.size() < (size_t)SPR_MAX_BONES ? s->bones.size() : (size_t)SPR_MAX_BONES;
    for (size_t i = 0; i < n; ++i) {
        const SkeletonBone& b = s->bones[i];
        pose[i][0] = b.poseX, pose[i][1] = b.poseY, pose[i][2] = b.poseAngle, pose[i][3] = b.poseScale;
    }
}
// Moves every pose back toward the stored one by k.
void BlendTowardPose(Skeleton* s, const float pose[][4], float k) {
    // With k = 1 the stored pose returns in full and with k = 0 nothing moves. Bones past the
    // limit were not stored and keep their new pose unblended.
    const size_t n = s->bones.size() < (size_t)SPR_MAX_BONES ? s->bones.size() : (size_t)SPR_MAX_BONES;
    for (size_t i = 0; i < n; ++i) {
        SkeletonBone& b = s->bones[i];
        b.poseX += (pose[i][0] - b.poseX) * k;
        b.poseY += (pose[i][1] - b.poseY) * k;
        // The stored angle is brought near the current one first, so the blend turns the short
        // way. From 0.1 toward a stored 6.2, k = 0.5 gives about 0.008 and not 3.15.
        const float saved = Unwrap(b.poseAngle, pose[i][2]);
        b.poseAngle += (saved - b.poseAngle) * k;
        b.poseScale += (pose[i][3] - b.poseScale) * k;
    }
}

// f between two key times; a span of no length gives 0 instead of 0/0.
float SpanFraction(float t, float t0, float span) { return span > 0 ? (t - t0) / span : 0.0f; }

// The ease pair of two keys applied to f.
float Ease(int32_t r, int32_t p, float f) {
    // The earlier key r shapes how the span starts and the later key p how it ends. OUT or BOTH on
    // r eases the start, IN or BOTH on p eases the end, and with neither f stays linear. For
    // example, BOTH followed by LINEAR takes MATH_EaseIn.
    const bool rOut = r == SPREASE_LINEAR || r == SPREASE_IN;
    const bool rIn = r == SPREASE_BOTH || r == SPREASE_OUT;
    const bool pIn = p == SPREASE_BOTH || p == SPREASE_IN;
    if (rOut && pIn) return MATH_EaseOut(f);
    if (rIn && pIn) return MATH_EaseInOut(f);
    if (rIn && !pIn) return MATH_EaseIn(f);
    return f;
}

const std::vector<SpriteTrackKey>* TrackOf(const SpriteAnim* anim, int32_t bone) {
    // A track belongs to the bone named by its first key. Empty tracks are passed over before
    // front() is touched.
    for (const auto& track : anim->tracks)
        if (!track.empty() && track.front().bone == bone) return &track;
    return nullptr;
}

// Splits an event line into words (blank-separated).
int SplitWords(char* line, char* words[], int max) {
    // Cuts the line in place by writing a zero after each word, so the words point into the
    // caller's buffer and live as long as it does. Words past max are ignored.
    int n = 0;
    for (char* c = line; *c && n < max;) {
        while (*c == ' ' || *c == '\t') ++c;
        if (!*c) break;
        words[n++] = c;
        while (*c && *c != ' ' && *c != '\t') ++c;
        if (*c) *c++ = 0;
    }
    return n;
}

bool IsNumber(const char* word) {
    char* end = nullptr;
    // strtof leaves end at the start when it can read no number. A number with letters after it,
    // such as "0.5x", still counts.
    std::strtof(word, &end);
    return end != word;
}

int32_t FindAnimNamed(const char* name) {
    char full[SPR_NAME_SIZE + 8];
    // The search compares case exactly and TableName makes upper case, so a table row can be found
    // this way only if its stored name is upper case.
    TableName(full, sizeof full, "ANI_", name);
    return ANI_Find(full);
}
int32_t FindSkeletonNamed(const char* name) {
    char full[SPR_NAME_SIZE + 8];
    TableName(full, sizeof full, "SKE_", name);
    return SKE_Find(full);
}
// A bone's attached names may be stored with or without their prefix.
int32_t FindAttached(const char* name, const char* prefix, int32_t (*findNamed)(const char*),
                     int32_t (*find)(const char*)) {
    // No name means nothing is attached. A name that already has its four-letter prefix is
    // searched as written, while one without it goes through TableName and so ignores case.
    if (!name[0]) return 0;
    if (std::strncmp(name, prefix, 4) == 0) return find(name);
    return findNamed(name);
}
int32_t AttachedSkeleton(const SkeletonBone* b) {
    return FindAttached(b->attachedSkeleton, "SKE_", FindSkeletonNamed, SKE_Find);
}
int32_t AttachedAnim(const SkeletonBone* b) { return FindAttached(b->attachedAnim, "ANI_", FindAnimNamed, ANI_Find); }

}  // namespace

// --- Tables ---------------------------------------------------------------

int32_t SKE_Find(const char* name) {
    // Unused rows have an empty name, so an empty search name must be turned away here or it would
    // match the first of them.
    if (!name || !name[0]) return 0;
    for (int32_t i = 1; i < SPR_TABLE_ROWS; ++i)
        if (std::strcmp(skeletonTable.rows[i].name, name) == 0) return i;
    return 0;
}

int32_t ANI_Find(const char* name) {
    if (!name || !name[0]) return 0;
    for (int32_t i = 1; i < SPR_TABLE_ROWS; ++i)
        if (std::strcmp(spriteAnimTable.rows[i].name, name) == 0) return i;
    return 0;
}

SkeletonBone* SKE_FindBone(Skeleton* skeleton, int32_t id) {
    if (!skeleton) return nullptr;
    // The first bone with the id wins. The pointer is into the vector and becomes invalid if bones
    // are added or removed.
    for (SkeletonBone& b : skeleton->bones)
        if (b.id == id) return &b;
    return nullptr;
}

const SpriteKeyBone* ANI_FindKeyBone(const SpriteKey* key, int32_t id) {
    // A null key gives null, which lets SPR_DrawSkeleton ask without checking whether it has a
    // key.
    if (!key) return nullptr;
    for (const SpriteKeyBone& e : key->entries)
        if (e.bone == id) return &e;
    return nullptr;
}

const SpriteKey* ANI_FindKeyAtTime(const SpriteAnim* anim, float t) {
    if (!anim || anim->keys.empty()) return nullptr;
    const auto& k = anim->keys;
    // Keys must be in rising time order. With keys at 0.2 and 0.6, time 0.1 gives null, 0.3 the
    // first key and 0.9 the last. Null tells the caller that the time lies before the first key.
    if (t < k.front().time) return nullptr;
    if (t >= k.back().time) return &k.back();
    for (size_t i = 0; i + 1 < k.size(); ++i)
        if (k[i].time <= t && t < k[i + 1].time) return &k[i];
    return &k.back();
}

const SpriteKey* ANI_NearestKey(const SpriteAnim* anim, float t) {
    if (!anim || anim->keys.empty()) return nullptr;
    const auto& k = anim->keys;
    if (k.size() == 1) return &k[0];
    const SpriteKey* first = &k.front();
    const SpriteKey* last = &k.back();
    const SpriteKey* p = ANI_FindKeyAtTime(anim, t);
    const SpriteKey *a, *b;
    float f;
    if (!p) {
        if (!anim->loops) return first;
        // In a looping animation the time before the first key belongs to the span that began at
        // the last key of the previous pass. With keys at 0.2 and 0.9 and t = 0.1, f = (1.1 - 0.9)
        // / (1 - 0.9 + 0.2) = 0.67, so the first key is nearest.
        f = SpanFraction(t + 1, last->time, 1 - last->time + first->time);
        a = last, b = first;
    } else if (p != last) {
        // p is not the last key here, so p + 1 is still inside the vector.
        a = p, b = p + 1;
        f = SpanFraction(t, a->time, b->time - a->time);
    } else {
        if (!anim->loops) return last;
        // The same wrapped span seen from its other side: with keys at 0.2 and 0.9, t = 0.95 gives
        // 0.05 / 0.3 = 0.17 and the last key stays.
        f = SpanFraction(t, p->time, 1 - p->time + first->time);
        a = p, b = first;
    }
    // A tie at exactly 0.5 stays with the earlier key.
    return f > 0.5f ? b : a;
}

void ANI_SampleTrack(int32_t bone, const SpriteAnim* anim, float t, float out[4]) {
    // The neutral sample: no offset, no turn, scale 1. A bone without a track, or a call without
    // an animation, keeps these values, so SPR_AnimateBone then leaves the base angle and scale as
    // they were.
    out[0] = 0, out[1] = 0, out[2] = 0, out[3] = 1;
    const std::vector<SpriteTrackKey>* track = anim ? TrackOf(anim, bone) : nullptr;
    if (!track) return;
    const auto& k = *track;
    const auto values = [&](const SpriteTrackKey& key) {
        out[0] = key.x, out[1] = key.y, out[2] = key.angle, out[3] = key.scale;
    };
    // A track key stores its values but takes time and ease from the animation key it indexes. An
    // index out of range reads as linear ease at time 0 instead of reaching outside the vector.
    const auto easeOf = [&](const SpriteTrackKey& key) {
        return (key.key >= 0 && (size_t)key.key < anim->keys.size()) ? anim->keys[key.key].ease : SPREASE_LINEAR;
    };
    const auto timeOf = [&](const SpriteTrackKey& key) {
        return (key.key >= 0 && (size_t)key.key < anim->keys.size()) ? anim->keys[key.key].time : 0.0f;
    };
    const SpriteTrackKey *r = nullptr, *p = nullptr;
    float rt = 0, pt = 0;
    if (t < timeOf(k.front())) {
        if (!anim->loops) return values(k.front());
        // The last key is placed one pass earlier so that the span crosses the loop point. With
        // keys at 0.2 and 0.9 it sits at -0.1, and t = 0.05 gives f = 0.15 / 0.3 = 0.5.
        r = &k.back(), rt = timeOf(k.back()) - 1;
        p = &k.front(), pt = timeOf(k.front());
    } else {
        size_t i = 0;
        while (i + 1 < k.size() && timeOf(k[i + 1]) <= t) ++i;
        r = &k[i], rt = timeOf(k[i]);
        if (i + 1 < k.size()) {
            p = &k[i + 1], pt = timeOf(k[i + 1]);
        } else {
            // Past its last key a track that does not loop holds that key's values.
            if (!anim->loops) return values(*r);
            // The first key is placed one pass later, so a key at 0.2 counts as 1.2. A looping
            // track with one key meets itself here and yields its own values.
            p = &k.front(), pt = timeOf(k.front()) + 1;
        }
    }
    float f = SpanFraction(t, rt, pt - rt);
    f = Ease(easeOf(*r), easeOf(*p), f);
    // Turns the short way between keys: from 3.0 to -3.0 the target becomes about 3.28, a turn of
    // 0.28 and not of 6. The result may therefore lie outside -pi..pi.
    const float pAngle = Unwrap(r->angle, p->angle);
    out[0] = r->x + f * (p->x - r->x);
    out[1] = r->y + f * (p->y - r->y);
    out[2] = r->angle + f * (pAngle - r->angle);
    out[3] = r->scale + f * (p->scale - r->scale);
}

void SKE_CollectBones(const char* name, const Skeleton* skeleton, int32_t depth, bool onlyWithAttached) {
    if (!skeleton || !name) return;
    // Appends to spriteCollected without clearing it, because it calls itself for carried
    // skeletons. The outermost caller has to set the count to 0 first, as SPR_AdjPlay does.
    for (const SkeletonBone& b : skeleton->bones) {
        const bool hasAttached = b.attachedSkeleton[0] != 0;
        if (SameNoCase(b.name, name) && (!onlyWithAttached || hasAttached)) {
            bool known = false;
            // An id already in the list is not added again, even if it comes from a different
            // skeleton, since the list holds bare ids.
            for (int32_t i = 0; i < spriteCollected.count; ++i) known |= spriteCollected.ids[i] == b.id;
            if (!known && spriteCollected.count < SPR_MAX_COLLECTED) spriteCollected.ids[spriteCollected.count++] = b.id;
        }
        if (hasAttached && depth < SPR_MAX_DEPTH) {
            const Skeleton* carried = SkeletonRow(AttachedSkeleton(&b));
            // A skeleton that carries itself is stopped here, and longer circles are stopped by
            // the depth limit.
            if (carried && carried != skeleton) SKE_CollectBones(name, carried, depth + 1, onlyWithAttached);
        }
    }
}

// --- Instances ------------------------------------------------------------

SpriteAdjust* SpritePuppet::SPR_GetAdjust(int32_t bone, int32_t type) {
    // Finds the record for this bone and type or appends one. The result is null when the table is
    // full, so callers must test it. A record marked SPRADJ_REMOVE no longer matches its old type
    // and is not revived.
    for (int32_t i = 0; i < adjustCount; ++i)
        if (adjusts[i].bone == bone && adjusts[i].type == type) return &adjusts[i];
    if (adjustCount >= SPR_MAX_ADJUSTS) return nullptr;
    SpriteAdjust& a = adjusts[adjustCount++];
    // The slot may still hold a record that compaction left behind, so it is cleared before use.
    a = SpriteAdjust{};
    a.bone = bone;
    a.type = type;
    a.stamp = frameTimer.totalTime;
    return &a;
}

void SpritePuppet::SPR_CompactAdjusts() {
    // Moves the kept records down in place and in order. Record positions change, so pointers from
    // SPR_GetAdjust must not be held across this call. SPR_EndDraw makes it, after the loops that
    // mark records for removal.
    int32_t kept = 0;
    for (int32_t i = 0; i < adjustCount; ++i)
        if (adjusts[i].type != SPRADJ_REMOVE) adjusts[kept++] = adjusts[i];
    adjustCount = kept;
}

void SpritePuppet::SPR_SetBoneAnim(int32_t bone, int32_t anim, int32_t endMode, float blend, bool force) {
    SpriteAdjust* a = SPR_GetAdjust(bone, SPRADJ_SUBANIM);
    if (!a) return;
    float* p = a->params;
    // Clearing a bone that plays nothing gives the record up at once, so that it takes no slot
    // after the next compaction.
    if (anim == 0 && p[SUBANIM_ANIM] == 0) {
        a->type = SPRADJ_REMOVE;
        return;
    }
    // Without force, asking for the animation that is already playing lets it run on from its
    // present time.
    if (force || (int32_t)p[SUBANIM_ANIM] != anim) {
        // The old animation and its time are copied before they are overwritten, because
        // DrawCarried poses them again as the source of the blend.
        p[SUBANIM_PREV_ANIM] = p[SUBANIM_ANIM];
        p[SUBANIM_PREV_TIME] = p[SUBANIM_TIME];
        p[SUBANIM_ANIM] = (float)anim;
        p[SUBANIM_TIME] = 0;
        p[SUBANIM_BLEND] = blend;
        p[SUBANIM_ELAPSED] = 0;
        p[SUBANIM_END_MODE] = (float)endMode;
    }
}

bool SpritePuppet::SPR_Init(const char* skeletonName, const char* animName, float startTime) {
    speed = 1;
    skeleton = FindSkeletonNamed(skeletonName);
    Skeleton* s = SkeletonRow(skeleton);
    if (!s) {
        skeleton = 0;
        return false;
    }
    // The texture rows are written to the skeleton's bones, so every puppet of this skeleton
    // shares them.
    for (SkeletonBone& b : s->bones) b.texture = TEX_Find(b.textureCid);
    SPR_RunEvents(s->events, this);
    if (animName) {
        if (!SPR_PlayAnim(animName, 0, false)) return false;
        // Set after SPR_PlayAnim, which puts the time back to 0.
        time = startTime;
    }
    return true;
}

bool SpritePuppet::SPR_PlayAnim(const char* animName, float blend, bool force) {
    const int32_t row = FindAnimNamed(animName);
    SpriteAnim* a = AnimRow(row);
    if (!a || (row == anim && !force)) return false;
    // A negative blend asks for the animation's own length: the number after its BLEND key, or
    // 0.25 if its text has no such key.
    if (blend < 0) {
        blend = 0.25f;
        if (TOK_FindKey(a->text, "BLEND")) blend = TOK_ReadFloat();
    }
    Skeleton* s = SkeletonRow(skeleton);
    if (blend > 0 && AnimRow(anim) && s) {
        // Must run before anim and time change: it poses the old animation as it looks now, and
        // that pose is saved as the source of the blend. During an unfinished blend this is the
        // mixed pose, so a new start does not jump.
        SPR_PoseBlended(this);
        SavePose(s, savedPose);
        // Not 0, because a blendElapsed of 0 means that no blend is running.
        blendElapsed = 0.001f;
        blendDuration = blend;
    } else {
        blendElapsed = 0;
        blendDuration = 0;
    }
    // Set before the start events run, so that a PLAY event naming this same animation is refused
    // instead of starting it again.
    anim = row;
    time = 0;
    // The start events: the lines of the text that are not "#" keys.
    SPR_RunEvents(a->text, this);
    loops = 0;
    return true;
}

void SpritePuppet::SPR_AdjPlay(const char* boneName, int32_t animRow, int32_t endMode, float blend, bool force) {
    // Bones are collected only if they carry a skeleton, because the animation given here plays on
    // the carried skeleton and not on the bone itself.
    spriteCollected.count = 0;
    SKE_CollectBones(boneName, SkeletonRow(skeleton), 0, true);
    for (int32_t i = 0; i < spriteCollected.count; ++i)
        SPR_SetBoneAnim(spriteCollected.ids[i], animRow, endMode, blend, force);
}

// --- Events ---------------------------------------------------------------

namespace {
// Events may start animations whose start events start animations again; two
// animations that start each other would never end, so nesting stops here.
constexpr int32_t kMaxEventNesting = 4;
// Counts the calls of SPR_RunEvents now in progress, for all puppets together. At the limit
// further event text is dropped silently.
int32_t g_eventNesting = 0;
void RunEventLines(const char* text, SpritePuppet* puppet);
}  // namespace

void SPR_RunEvents(const char* text, SpritePuppet* puppet) {
    if (!text || g_eventNesting >= kMaxEventNesting) return;
    ++g_eventNesting;
    RunEventLines(text, puppet);
    --g_eventNesting;
}

namespace {
void RunEventLines(const char* text, SpritePuppet* puppet) {
    // A local buffer and not a shared one, because an event can start an animation whose own
    // events come back into this function.
    char line[SPR_TEXT_SIZE];
    const char* c = text;
    while (*c) {
        size_t n = 0;
        while (c[n] && c[n] != '\n' && c[n] != '\r') ++n;
        // A line too long for the buffer is cut, yet c still moves on by the full length, so the
        // rest is not taken for a line of its own.
        const size_t kept = n < sizeof line - 1 ? n : sizeof line - 1;
        std::memcpy(line, c, kept);
        line[kept] = 0;
        c += n;
        while (*c == '\n' || *c == '\r') ++c;

        char* words[8];
        const int count = SplitWords(line, words, 8);
        if (count == 0 || words[0][0] == '#') continue;  // blank lines and keys
        // Only the command word is made upper case here; the arguments keep their case. Commands
        // are then told apart mostly by their first three letters.
        for (char* w = words[0]; *w; ++w) *w = (char)std::toupper((unsigned char)*w);
        if (std::strncmp(words[0], "ADJ", 3) == 0) {
            if (!puppet || std::strcmp(words[0], "ADJ_PLAY") != 0 || count < 3) continue;
            const int32_t animRow = FindAnimNamed(words[2]);
            if (animRow == 0) continue;
            int32_t endMode = 1;
            float blend = 0.5f;
            if (count >= 4) {
                // The end modes are 0 to loop, 2 to hold the last pose and 1 to hand the bone back
                // to its own animation. A word other than Loop or Freeze gives 1, as does leaving
                // it out.
                endMode = SameNoCase(words[3], "Loop") ? 0 : (SameNoCase(words[3], "Freeze") ? 2 : 1);
                const float b = count >= 5 && IsNumber(words[4]) ? std::strtof(words[4], nullptr) : 0.0f;
                // A blend of 0 and a missing or unreadable one both become 0.5, so this event
                // cannot ask for an instant switch.
                blend = b == 0 ? 0.5f : b;
            }
            puppet->SPR_AdjPlay(words[1], animRow, endMode, blend, true);
        } else if (std::strncmp(words[0], "FLA", 3) == 0) {
            // Flash events have no effect.
        } else if (std::strncmp(words[0], "PLA", 3) == 0) {
            if (!puppet || count < 2) continue;
            // Without a number the blend is -1, which makes SPR_PlayAnim look up the animation's
            // own blend.
            const float blend = count >= 3 && IsNumber(words[2]) ? std::strtof(words[2], nullptr) : -1.0f;
            puppet->SPR_PlayAnim(words[1], blend, false);
        } else if (std::strncmp(words[0], "SOU", 3) == 0) {
            if (count < 2) continue;
            for (char* w = words[1]; *w; ++w) *w = (char)std::toupper((unsigned char)*w);
            const SampleId sample = SND_GetSampleID(words[1]);
            if (sample) SND_Play(sample, false, -1, 1, 0);
        } else if (spriteEventHook) {
            // The hook is given just the command, already in upper case. The text lies in the
            // local line buffer, so a hook that wants to keep it must copy it.
            spriteEventHook(words[0], puppet);
        }
    }
}
}  // namespace

void SPR_RunEventsBetween(const SpriteAnim* anim, float t0, float t1, SpritePuppet* puppet) {
    if (!anim) return;
    const auto& k = anim->keys;
    for (size_t i = 0; i < k.size(); ++i) {
        const float start = k[i].time;
        const float end = i + 1 < k.size() ? k[i + 1].time : 2.0f;  // the last span runs to the end
        const bool in1 = t1 >= start && t1 < end;
        const bool in0 = t0 >= start && t0 < end;
        // A key's events run when t1 is inside its span and t0 was not. With keys at 0, 0.3 and
        // 0.6, a step from 0.1 to 0.7 runs only the events of the key at 0.6; the one jumped over
        // is not run. A loop from 0.95 to 0.02 enters the first span and runs its events.
        if (in1 && !in0) SPR_RunEvents(k[i].events, puppet);
    }
}

// --- Drawing state --------------------------------------------------------

void SPR_SetPosition(const Vect* position) {
    // Also resets rotation, flips and scale, so it has to be called before the setters for those.
    // The colour is kept, and a null position means the origin.
    SpriteDrawState& d = spriteDrawState;
    d.position = position ? *position : Vect(0, 0, 0);
    d.rotation = 0;
    d.flipX = d.flipY = 0;
    d.scale = Vect(1, 1, 1);
}
void SPR_SetScale(float s) { spriteDrawState.scale = Vect(s, s, s); }
void SPR_SetScaleXY(float sx, float sy) { spriteDrawState.scale = Vect(sx, sy, 1); }
void SPR_SetRotation(float angle) { spriteDrawState.rotation = angle; }
void SPR_SetFlipX(bool flip) { spriteDrawState.flipX = flip ? 1 : 0; }
void SPR_SetFlipY(bool flip) { spriteDrawState.flipY = flip ? 1 : 0; }
void SPR_SetColour(float r, float g, float b, float a) {
    // Red, green and blue are doubled when drawing, so 0.5 leaves a bone's colour unchanged and 1
    // doubles it. Alpha is not doubled, so its neutral value is 1.
    float* c = spriteDrawState.colour;
    c[0] = r, c[1] = g, c[2] = b, c[3] = a;
}

void SPR_BuildMatrix() {
    SpriteDrawState& d = spriteDrawState;
    Matrix4 rot;
    rot.SetRotationZ(d.rotation);
    const Vect flips(d.flipX ? -1.0f : 1.0f, d.flipY ? -1.0f : 1.0f, 1.0f);
    // Scale x FlipX x FlipY x RotationZ x Translation, points as row vectors.
    Matrix4 m = rot;
    m.PreScale(&flips);
    d.rotationT = m;
    // Taken before scale and position are added: for a matrix of turns and flips alone the
    // transpose is the inverse. PoseChildren uses it to bring a world direction back into the
    // puppet's own axes.
    d.rotationT.Transpose();
    m.PreScale(&d.scale);
    m.PostTranslate(&d.position);
    d.M = m;
}

void SPR_TransformQuad() {
    const Matrix4& M = spriteDrawState.M;
    // Changes worldQuad in place, so it must run once for each quad that SPR_BoneQuad builds.
    // Texture coordinates and colour stay as they are.
    for (PNCT_Vect& c : worldQuad) {
        const Vect p(c.x, c.y, c.z);
        Vect q;
        M.TransformPoint(&q, &p);
        c.x = q.x, c.y = q.y, c.z = q.z;
    }
}

void SPR_BoneQuad(const SkeletonBone* b) {
    if (!b) return;
    // The order of these steps matters. The pivot shifts the quad while the bone's own point is
    // still at the origin, the turn then goes around that point, and the last move brings it to
    // the pose position.
    WQUAD_SetRect(-b->halfSize[0], -b->halfSize[1], b->halfSize[0], b->halfSize[1], 0);
    WQUAD_Move(b->pivot[0] * b->poseScale, b->pivot[1] * b->poseScale);
    WQUAD_Scale(b->poseScale, b->poseScale, -1, -1);
    if (!b->fixedAngle) WQUAD_Rotate(b->poseAngle, 0, 0);
    WQUAD_Move(b->poseX, b->poseY);
}

// --- Posing ---------------------------------------------------------------

void SPR_AnimateBone(SkeletonBone* b, const SpriteAnim* anim, float t) {
    float v[4];
    ANI_SampleTrack(b->id, anim, t, v);
    // The position is replaced, but angle and scale are added to and multiplied. The caller must
    // give poseAngle and poseScale their starting values first, or they would build up from frame
    // to frame.
    b->poseX = v[0];
    b->poseY = v[1];
    b->poseAngle += v[2];
    b->poseScale *= v[3];
}

namespace {

// Posing children recurses down the bone tree; a tree whose parents loop
// would never end, so the recursion stops at the skeleton's bone count.
void PoseChildren(SkeletonBone* parent, Skeleton* s, const SpriteAnim* anim, float t, SpritePuppet* puppet,
                  size_t level) {
    if (level > s->bones.size()) return;
    if (puppet) {
        // Turn adjustments are applied before the children are posed, so that the children take
        // over the turned angle. They need a current matrix, which is why SPR_Update calls
        // SPR_BuildMatrix before posing.
        for (int32_t i = 0; i < puppet->adjustCount; ++i) {
            const SpriteAdjust& a = puppet->adjusts[i];
            if (a.bone != parent->id || (a.type != SPRADJ_TURN_A && a.type != SPRADJ_TURN_B)) continue;
            const Vect local(parent->poseX, parent->poseY, 0);
            Vect at;
            spriteDrawState.M.TransformPoint(&at, &local);
            const Vect toTarget(a.params[0] - at.x, a.params[1] - at.y, a.params[2] - at.z);
            Vect dir;
            // The angle is wanted in the puppet's own axes, so the world direction to the target
            // is turned and flipped back first.
            spriteDrawState.rotationT.TransformPoint(&dir, &toTarget);
            const float heading = MATH_HeadingFromDir(&dir);
            // The two types differ by half a turn: for a heading of 0 the target is pi for
            // SPRADJ_TURN_A and 0 for SPRADJ_TURN_B.
            const float target = a.type == SPRADJ_TURN_A ? MATH_PI - heading : -heading;
            MATH_TurnAngleTowards(&parent->poseAngle, target, a.params[3], a.params[4]);
        }
    }
    for (SkeletonBone& child : s->bones) {
        // A bone that names itself as its parent is skipped.
        if (child.parent != parent->id || &child == parent) continue;
        // Built again for each child, because posing the previous child and its descendants has
        // overwritten worldQuad.
        SPR_BoneQuad(parent);
        // A bone with a fixed angle ignores the turn of its parent but still takes the scale and
        // follows the position.
        child.poseAngle = child.fixedAngle ? child.baseAngle : parent->poseAngle + child.baseAngle;
        child.poseScale = parent->poseScale;
        SPR_AnimateBone(&child, anim, t);
        Vect at;
        // The child's offset and track position are fractions of the parent's quad, not units of
        // length: 0.5, 0.5 is the middle, and the point moves along when the parent turns or
        // scales.
        WQUAD_Lerp(&at, child.offset[0] + child.poseX, child.offset[1] + child.poseY);
        child.poseX = at.x;
        child.poseY = at.y;
        PoseChildren(&child, s, anim, t, puppet, level + 1);
    }
}

}  // namespace

void SPR_PoseChildren(SkeletonBone* parent, Skeleton* s, const SpriteAnim* anim, float t, SpritePuppet* puppet) {
    if (parent && s) PoseChildren(parent, s, anim, t, puppet, 1);
}

void SPR_Pose(Skeleton* s, const SpriteAnim* anim, float t, SpritePuppet* puppet) {
    if (!s) return;
    // Cleared only for a top-level puppet. Carried puppets are posed at a greater depth, while the
    // quads of their carrier are already waiting in the queue.
    if (spriteDrawState.depth == 0) g_queue.clear();
    t = Clamp01(t);
    for (SkeletonBone& b : s->bones) {
        // Parent 0 marks a root. Its offset is added as a plain distance, unlike a child's, which
        // is a fraction of the parent's quad.
        if (b.parent != 0) continue;
        b.poseAngle = b.baseAngle;
        b.poseScale = 1;
        SPR_AnimateBone(&b, anim, t);
        b.poseX += b.offset[0];
        b.poseY += b.offset[1];
        SPR_PoseChildren(&b, s, anim, t, puppet);
    }
}

void SPR_PoseBlended(SpritePuppet* p) {
    if (!p) return;
    Skeleton* s = SkeletonRow(p->skeleton);
    const SpriteAnim* anim = AnimRow(p->anim);
    if (!s) return;
    if (p->blendElapsed == 0 || !(p->blendDuration > 0)) {
        SPR_Pose(s, anim, p->time, p);
        return;
    }
    const float c = p->blendElapsed / p->blendDuration;
    // Draw order, frames and flips come from a key and cannot be mixed, so the new animation's key
    // takes over once the blend is past its middle.
    if (c > 0.5f) p->currentKey = ANI_NearestKey(anim, p->time);
    SPR_Pose(s, anim, p->time, p);
    // After 0.1 of a blend of 0.4, c is 0.25 and the pose moves 0.75 of the way back to the saved
    // one. At the end of the blend nothing of the saved pose is left.
    BlendTowardPose(s, p->savedPose, 1 - Clamp01(c));
}

// --- Carried puppets ------------------------------------------------------

int32_t SPR_PushAttached(Skeleton* skeleton, SkeletonBone* bone) {
    SpriteDrawState& d = spriteDrawState;
    if (!skeleton || !bone || d.depth >= SPR_MAX_DEPTH) return 0;
    const int32_t row = AttachedSkeleton(bone);
    if (!SkeletonRow(row)) return 0;
    // A skeleton that is already being drawn, at this level or above it, is refused, which stops
    // skeletons from carrying each other without end. A refusal returns 0 with the state
    // untouched, and any other result needs one SPR_PopAttached.
    if (row == d.skeleton) return 0;
    for (int32_t i = 0; i < d.depth; ++i)
        if (g_stack[i].state.skeleton == row) return 0;
    g_stack[d.depth].state = d;
    const SpriteDrawState saved = d;
    // Neutral colours stay neutral: 0.5 * 0.5 * 2 = 0.5. Alpha is multiplied without the factor 2.
    for (int i = 0; i < 3; ++i) d.colour[i] = Clamp01(saved.colour[i] * bone->colour[i] * 2);
    d.colour[3] = Clamp01(saved.colour[3] * bone->colour[3]);
    SPR_BoneQuad(bone);
    // The matrix is still that of the parent level, so the centre comes out in world space. The
    // caller has to call SPR_BuildMatrix afterwards to get the carried puppet's own matrix.
    SPR_TransformQuad();
    Vect centre;
    WQUAD_Lerp(&centre, 0.5f, 0.5f);
    d.position = centre;
    // Under a mirrored parent the bone appears to turn the other way, so its angle is subtracted.
    d.rotation = saved.rotation + (saved.flipX ? -bone->poseAngle : bone->poseAngle);
    // One unit of the carried skeleton spans the whole bone: a half size of 16 at scale 1 under a
    // parent scale of 1 gives 32.
    d.scale = Vect(2 * bone->halfSize[0] * bone->poseScale * saved.scale.x,
                   2 * bone->halfSize[1] * bone->poseScale * saved.scale.y, 1);
    if (bone->mirrorAttached) d.flipX = !saved.flipX;
    d.skeleton = row;
    ++d.depth;
    return row;
}

void SPR_PopAttached() {
    SpriteDrawState& d = spriteDrawState;
    if (d.depth <= 0) return;
    const int32_t depth = d.depth - 1;
    // Brings back the whole state, including the matrices and the current bone, so the parent
    // level goes on without building them again.
    d = g_stack[depth].state;
    d.depth = depth;
}

// --- Building quads -------------------------------------------------------

void SPR_QueueQuad(bool noBone, int32_t texture, int32_t blend) {
    const SkeletonBone* bone = noBone ? nullptr : spriteDrawState.bone;
    QueuedQuad q{};
    q.skip = false;
    q.bone = bone;
    // Texture 0 and blend 0 mean the bone's own. Without a bone they stay 0.
    q.texture = texture ? texture : (bone ? bone->texture : 0);
    q.blend = blend ? blend : (bone ? bone->blend : 0);
    // worldQuad is reused for the next bone, so the corners must be copied now.
    std::memcpy(q.corners, worldQuad, sizeof q.corners);
    g_queue.push_back(q);
}

void SPR_FlushQuads() {
    for (QueuedQuad& q : g_queue) {
        if (q.skip) {
            // The mark lasts for one flush: the quad is left out this time and drawn by the next
            // flush of the same queue.
            q.skip = false;
            continue;
        }
        RS_SetTexture(q.texture, 0);
        RS_SetBlend((BlendMode)q.blend);
        std::memcpy(worldQuad, q.corners, sizeof q.corners);
        WQUAD_Draw();
    }
}

int32_t SPR_QueuedCount() { return (int32_t)g_queue.size(); }

namespace {

// The texture rectangle of a bone for frame f (0: none) and flip bits.
void SetBoneUV(const SkeletonBone& b, int32_t frame, bool originOverride, float ou, float ov, int32_t flips) {
    float u0, v0;
    if (frame != 0) {
        // Frames are counted along u from the bone's origin. With origin 0 and a step of 0.25,
        // frame 5 starts at 1.25, which wraps to 0.25 one row further down. A frame other than 0
        // takes precedence over an origin override.
        u0 = b.uvOrigin[0] + (float)frame * b.frameStep[0];
        v0 = b.uvOrigin[1];
        // Whole units of u move down (or up) one row of frames.
        for (int i = 0; i < 1000 && u0 >= 1; ++i) u0 -= 1, v0 += b.frameStep[1];
        for (int i = 0; i < 1000 && u0 < 0; ++i) u0 += 1, v0 -= b.frameStep[1];
    } else if (originOverride) {
        u0 = ou, v0 = ov;
    } else {
        u0 = b.uvOrigin[0], v0 = b.uvOrigin[1];
    }
    float u1 = u0 + b.frameStep[0], v1 = v0 + b.frameStep[1];
    // The flips swap the edges of the chosen frame, so they come after the frame has been worked
    // out.
    if (flips & SPRFLIP_U) std::swap(u0, u1);
    if (flips & SPRFLIP_V) std::swap(v0, v1);
    if (flips & SPRFLIP_TURNED)
        WQUAD_SetUVRotated(u0, v0, u1, v1);
    else
        WQUAD_SetUV(u0, v0, u1, v1);
}

// Corner pairs of a bone's transformed quad: near edge (0, 1), far edge (2, 3).
struct Edges {
    Vect c[4];
};
Edges BoneEdges(const SkeletonBone* b) {
    SPR_BoneQuad(b);
    SPR_TransformQuad();
    Edges e;
    for (int i = 0; i < 4; ++i) e.c[i] = Vect(worldQuad[i].x, worldQuad[i].y, worldQuad[i].z);
    return e;
}

// One strip through the bone and its chain bones, in N + 1 bands of equal
// texture length.
void DrawChain(Skeleton* s, const SkeletonBone& b, SpriteAdjustHook hook, SpriteAdjust* hookAdjust) {
    const int32_t n = b.chainCount < SPR_MAX_CHAIN ? b.chainCount : SPR_MAX_CHAIN;
    // SetBoneUV has left the whole texture rectangle in worldQuad. It is copied here, before the
    // band loop replaces it with the share of each band.
    const PNCT_Vect uv[4] = {worldQuad[0], worldQuad[1], worldQuad[2], worldQuad[3]};
    std::vector<Edges> edges;
    edges.push_back(BoneEdges(&b));
    for (int32_t k = 0; k < n; ++k) {
        const SkeletonBone* c = SKE_FindBone(s, b.chain[k]);
        // A chain id without a bone is left out, and the bands that remain share the full texture
        // length.
        if (c) edges.push_back(BoneEdges(c));
    }
    const int32_t bands = (int32_t)edges.size();
    Vect nearA = edges[0].c[0], nearB = edges[0].c[1];
    for (int32_t k = 0; k < bands; ++k) {
        Vect farA, farB;
        if (k + 1 < bands) {
            // Neighbouring bands meet halfway between this quad's far edge and the next one's near
            // edge. Both use the same two points, so the strip has no gaps when the bones bend.
            farA = (edges[k].c[2] + edges[k + 1].c[0]) * 0.5f;
            farB = (edges[k].c[3] + edges[k + 1].c[1]) * 0.5f;
        } else {
            farA = edges[k].c[2], farB = edges[k].c[3];
        }
        WQUAD_SetCorners(&nearA, &nearB, &farA, &farB);
        // The band's share of the texture: each corner's coordinates move from
        // the near edge's toward the far edge's (v, or u when turned).
        const float f0 = (float)k / (float)bands, f1 = (float)(k + 1) / (float)bands;
        // With 3 bands the middle one runs from 1/3 to 2/3 of the texture. Bit 0 of i selects the
        // side of the strip, and i below 2 the near edge.
        for (int i = 0; i < 4; ++i) {
            const PNCT_Vect& from = uv[i & 1];
            const PNCT_Vect& to = uv[(i & 1) + 2];
            const float f = i < 2 ? f0 : f1;
            worldQuad[i].u = from.u + (to.u - from.u) * f;
            worldQuad[i].v = from.v + (to.v - from.v) * f;
        }
        // The hook runs once for each band and replaces the queueing, so a band appears only if
        // the hook queues or draws it.
        if (hook)
            hook(hookAdjust);
        else
            SPR_QueueQuad(false, 0, 0);
        nearA = farA, nearB = farB;
    }
}

void DrawCarried(Skeleton* s, SkeletonBone& b, SpritePuppet* puppet) {
    const int32_t row = SPR_PushAttached(s, &b);
    if (!row) return;
    Skeleton* carried = SkeletonRow(row);
    SPR_BuildMatrix();
    int32_t animRow = AttachedAnim(&b);
    SpriteAnim* anim = AnimRow(animRow);
    if (anim) {
        const float duration = anim->duration > 0 ? anim->duration : 1.0f;
        // The time comes from the game clock and not from a running counter, and the phase is a
        // fraction of the duration. With duration 2, phase 0.5, speed 1 and game time 3.5,
        // fmod(4.5, 2) / 2 = 0.25.
        float t = std::fmod(b.attachedPhase * duration + frameTimer.gameTime * b.attachedSpeed, duration) / duration;
        // fmod keeps the sign, so a negative speed can give -0.25, which becomes 0.75.
        if (t < 0) t += 1;
        // No puppet is passed, so ADJ and PLAY events do nothing here, while sounds and hook
        // events still run.
        SPR_RunEventsBetween(anim, b.attachedTime, t, nullptr);
        b.attachedTime = t;
        // A SUBANIM record of the puppet replaces the bone's own animation. It is looked up only
        // when the bone has an animation of its own, and the last matching record wins.
        SpriteAdjust* sub = nullptr;
        if (puppet)
            for (int32_t i = 0; i < puppet->adjustCount; ++i)
                if (puppet->adjusts[i].bone == b.id && puppet->adjusts[i].type == SPRADJ_SUBANIM &&
                    AnimRow((int32_t)puppet->adjusts[i].params[SUBANIM_ANIM]))
                    sub = &puppet->adjusts[i];
        if (sub) {
            float* p = sub->params;
            anim = AnimRow((int32_t)p[SUBANIM_ANIM]);
            t = Clamp01(p[SUBANIM_TIME]);
            SpriteAnim* previous = AnimRow((int32_t)p[SUBANIM_PREV_ANIM]);
            if (previous && p[SUBANIM_BLEND] > 0 && p[SUBANIM_ELAPSED] < 1) {
                // Here SUBANIM_ELAPSED is a fraction of the blend from 0 to 1: a step of 0.016 in
                // a blend of 0.5 adds 0.032. It grows when the bone is drawn, while SUBANIM_TIME
                // is advanced in SPR_Update.
                p[SUBANIM_ELAPSED] += frameTimer.gameDt / p[SUBANIM_BLEND];
                if (p[SUBANIM_ELAPSED] < 1) {
                    static float pose[SPR_MAX_BONES][4];
                    SPR_Pose(carried, previous, p[SUBANIM_PREV_TIME], nullptr);
                    // Both animations are posed into the same bones, so the old pose has to be
                    // saved before the new one overwrites it. The static buffer can be shared by
                    // all levels because its contents are used up before anything is drawn.
                    SavePose(carried, pose);
                    SPR_Pose(carried, anim, t, nullptr);
                    BlendTowardPose(carried, pose, 1 - p[SUBANIM_ELAPSED]);
                    SPR_DrawSkeleton(carried, anim, t, nullptr, nullptr);
                    // This early return needs its own pop, or the parent level would go on with
                    // the carried puppet's state.
                    SPR_PopAttached();
                    return;
                }
            }
        }
        SPR_Pose(carried, anim, t, nullptr);
        SPR_DrawSkeleton(carried, anim, t, nullptr, nullptr);
    } else {
        SPR_Pose(carried, nullptr, 0, nullptr);
        SPR_DrawSkeleton(carried, nullptr, 0, nullptr, nullptr);
    }
    SPR_PopAttached();
}

}  // namespace

void SPR_DrawSkeleton(Skeleton* s, const SpriteAnim* anim, float t, const SpriteKey* key, SpritePuppet* puppet) {
    if (!s) return;
    const int32_t count = (int32_t)s->bones.size();
    std::vector<int32_t> order((size_t)count);
    for (int32_t i = 0; i < count; ++i) order[(size_t)i] = i;
    if (anim) {
        if (!key) key = ANI_NearestKey(anim, t);
        if (key) {
            for (int32_t i = 0; i < count; ++i) {
                // A key can shift a bone in the drawing order for as long as that key is current.
                // The shifts are applied one after another in bone order, each to the result of
                // the earlier ones.
                const SpriteKeyBone* e = ANI_FindKeyBone(key, s->bones[(size_t)i].id);
                if (!e || e->orderShift == 0) continue;
                int32_t at = 0;
                while (at < count && order[(size_t)at] != i) ++at;
                // Moves the bone by neighbour swaps and stops at either end. A shift of 2 on the
                // first of four bones turns 0, 1, 2, 3 into 1, 2, 0, 3.
                for (int32_t step = 0; step < std::abs((int)e->orderShift); ++step) {
                    const int32_t next = e->orderShift > 0 ? at + 1 : at - 1;
                    if (next < 0 || next >= count) break;
                    std::swap(order[(size_t)at], order[(size_t)next]);
                    at = next;
                }
            }
        }
    }
    for (int32_t index : order) {
        SkeletonBone& b = s->bones[(size_t)index];
        // SPR_QueueQuad reads the bone from here, including when a hook calls it.
        spriteDrawState.bone = &b;
        // A bone with an attached skeleton draws no quad of its own, even when the carried puppet
        // is refused.
        if (b.attachedSkeleton[0]) {
            DrawCarried(s, b, puppet);
            continue;
        }
        int32_t frame = 0, flips = b.flipBits, texture = 0;
        bool originOverride = false;
        float ou = 0, ov = 0;
        SpriteAdjust* hookAdjust = nullptr;
        if (puppet) {
            for (int32_t i = 0; i < puppet->adjustCount; ++i) {
                SpriteAdjust& a = puppet->adjusts[i];
                if (a.bone != b.id) continue;
                switch (a.type) {
                case SPRADJ_FRAME:
                    frame = (int32_t)a.params[0];
                    // A zero in the keep parameter means the adjustment holds for one draw. It is
                    // only marked here, since removing it would move the records this loop is
                    // walking through; SPR_CompactAdjusts drops it later.
                    if (a.params[1] == 0) a.type = SPRADJ_REMOVE;
                    break;
                case SPRADJ_UV:
                    originOverride = true, ou = a.params[0], ov = a.params[1];
                    if (a.params[2] != 0) texture = (int32_t)a.params[2];
                    if (a.params[3] == 0) a.type = SPRADJ_REMOVE;
                    break;
                case SPRADJ_FLIP:
                    // Flips combine by exclusive or, so an adjustment mirrors whatever the bone
                    // has, and the same flip applied twice cancels out.
                    flips ^= (int32_t)a.params[0];
                    if (a.params[1] == 0) a.type = SPRADJ_REMOVE;
                    break;
                case SPRADJ_HOOK:
                    if (a.hook) hookAdjust = &a;
                    break;
                default:
                    break;
                }
            }
        }
        if (const SpriteKeyBone* e = ANI_FindKeyBone(key, b.id)) {
            flips ^= e->flipXor;
            // A frame given by the key wins over one set by an adjustment, while frame 0 in the
            // key leaves the adjustment's frame in place.
            if (e->frame != 0) frame = e->frame;
        }
        SetBoneUV(b, frame, originOverride, ou, ov, flips);
        if (!texture) {
            // A texture not found yet is searched for again at each draw, and once found the row
            // is kept on the bone.
            if (!b.texture) b.texture = TEX_Find(b.textureCid);
            texture = b.texture;
        }
        const float* dc = spriteDrawState.colour;
        WQUAD_SetColour(Clamp01(b.colour[0] * dc[0] * 2), Clamp01(b.colour[1] * dc[1] * 2),
                        Clamp01(b.colour[2] * dc[2] * 2), Clamp01(b.colour[3] * dc[3]));
        const SpriteAdjustHook hook = hookAdjust ? hookAdjust->hook : nullptr;
        if (b.chainCount > 0) {
            const size_t before = g_queue.size();
            DrawChain(s, b, hook, hookAdjust);
            // DrawChain queues its bands with the bone's own texture, so a texture chosen by an
            // adjustment is written into the new entries afterwards.
            for (size_t q = before; q < g_queue.size(); ++q) g_queue[q].texture = texture;
        } else if (!b.noQuad) {
            SPR_BoneQuad(&b);
            SPR_TransformQuad();
            if (hook)
                hook(hookAdjust);
            else
                SPR_QueueQuad(false, texture, 0);
        }
    }
}

// --- Frame ------------------------------------------------------------------

void SPR_Update(SpritePuppet* p, bool advance) {
    Skeleton* s = p ? SkeletonRow(p->skeleton) : nullptr;
    if (!s) {
        spriteDrawState.skeleton = 0;
        return;
    }
    // Needed before drawing: SPR_PushAttached compares against it to refuse a bone that carries
    // this very skeleton.
    spriteDrawState.skeleton = p->skeleton;
    SPR_BuildMatrix();
    SpriteAnim* anim = AnimRow(p->anim);
    if (!anim) {
        SPR_Pose(s, nullptr, 0, p);
        SPR_DrawSkeleton(s, nullptr, 0, nullptr, p);
        return;
    }
    const float dt = frameTimer.gameDt;
    if (advance) {
        // The time before the step is kept because the events depend on which key spans it leaves
        // and enters.
        const float old = p->time;
        // An animation of no length is at its end at once.
        p->time = anim->duration > 0 ? p->time + dt / anim->duration * p->speed : 1.0f;
        if (p->time >= 1) {
            if (anim->loops) {
                ++p->loops;
                // The part past the end is carried into the next pass, so 1.02 goes on at 0.02. A
                // step longer than a whole further pass starts at 0 instead.
                p->time -= 1;
                if (p->time >= 1) p->time = 0;
            } else {
                // An animation that does not loop reports its end by a loop count of 1000, and it
                // stays at time 1.
                p->loops = 1000;
                p->time = 1;
            }
        }
        SPR_RunEventsBetween(anim, old, p->time, p);
        // Counted by index because the events run inside the loop can append adjustments.
        for (int32_t i = 0; i < p->adjustCount; ++i) {
            SpriteAdjust& a = p->adjusts[i];
            float* q = a.params;
            const SpriteAnim* sub = a.type == SPRADJ_SUBANIM ? AnimRow((int32_t)q[SUBANIM_ANIM]) : nullptr;
            if (!sub) continue;
            const float before = q[SUBANIM_TIME];
            q[SUBANIM_TIME] += sub->duration > 0 ? dt / sub->duration : 1.0f;
            if (q[SUBANIM_TIME] > 1) {
                const int32_t mode = (int32_t)q[SUBANIM_END_MODE];
                if (mode == 0) {
                    q[SUBANIM_TIME] -= 1;
                } else if (mode == 1) {
                    q[SUBANIM_TIME] = 1;
                    // Animation 0 hands the bone back to its own animation, since DrawCarried
                    // finds no valid row in the record. The time was set to 1 first so that
                    // SPR_SetBoneAnim stores the end pose as the previous time.
                    p->SPR_SetBoneAnim(a.bone, 0, 1, 0.5f, false);
                } else {
                    q[SUBANIM_TIME] = 1;
                }
            }
            SPR_RunEventsBetween(sub, before, q[SUBANIM_TIME], p);
        }
    }
    if (p->blendElapsed != 0) {
        SPR_PoseBlended(p);
        SPR_DrawSkeleton(s, anim, p->time, p->currentKey, p);
        // Counted after drawing, so the first frame of a blend still shows almost the old pose.
        // This goes on even when advance is false.
        p->blendElapsed += dt;
        if (p->blendElapsed >= p->blendDuration) p->blendElapsed = p->blendDuration = 0;
    } else {
        p->currentKey = ANI_NearestKey(anim, p->time);
        SPR_Pose(s, anim, p->time, p);
        SPR_DrawSkeleton(s, anim, p->time, p->currentKey, p);
    }
}

void SPR_EndDraw(SpritePuppet* p) {
    if (p) p->SPR_CompactAdjusts();
    // Back to the neutral colour, so that a tint does not carry over to the next puppet drawn.
    SPR_SetColour(0.5f, 0.5f, 0.5f, 1);
}

void SPR_Draw(SpritePuppet* p, bool update, bool end) {
    if (!p || !SkeletonRow(p->skeleton)) return;
    // Without update the queue is sent as it stands, which means the quads of whichever puppet was
    // posed last.
    if (update) SPR_Update(p, true);
    SPR_FlushQuads();
    if (end) SPR_EndDraw(p);
}

void SPR_ResetAll() {
    for (Skeleton& s : skeletonTable.rows) s = Skeleton{};
    for (SpriteAnim& a : spriteAnimTable.rows) a = SpriteAnim{};
    for (PagePuppetRecord& r : pagePuppetRecords) r.puppet = SpritePuppet{};
    spriteDrawState = SpriteDrawState{};
    spriteCollected.count = 0;
    // The queued quads point at bones that the loop above has just discarded, so they must go too.
    // The event hook stays installed.
    g_queue.clear();
}

/*
 * Reads particle effects from binary entries into a table, then runs and draws live ones out of
 * fixed pools of spawners, emitters and particles. PFX_Register has PFX_FixUp check an entry and
 * build records that point at one another; live records keep pointers into them, so an effect must
 * outlast its instances. PFX_Start makes spawners, which make emitters when their timers run out;
 * emitters emit particles, and these may start further emitters. PFX_Update moves all of this on
 * by one step and PFX_Draw turns the particles into quads facing the camera. PFX_Init has to run
 * first, since it fills the free lists new records are taken from.
 */
#include "render/particles.h"

#include <cmath>
#include <cstring>

#include "core/archive.h"
#include "core/log.h"
#include "core/memory.h"
#include "game/objects.h"
#include "render/batch.h"
#include "render/camera.h"
#include "render/entry_reader.h"
#include "render/materials.h"

// Ids are row numbers. Row 0 is never filled, so 0 can stand for "no effect".
PfxEffectTable pfxEffectTable;
// Records stay put in their stores while the live lists of pointers are reordered, so a pointer
// such as followedParticle holds until its record is dropped.
PfxPools pfxPools;

namespace {

// Emissions one emitter may make in one update. More could never be live at
// once, and a huge rate would otherwise keep the loop running for ages.
constexpr int32_t kMaxEmissionsPerUpdate = PFX_MAX_PARTICLES;

// ---------------------------------------------------------------------------
// Reading entries

// Walks the curve data: every curve takes its arrays in turn, copied into the
// effect's float store (the entry itself may hold them unaligned).
struct CurveWalker {
    EntryReader* in;
    // Counted in bytes from the start of the entry, while storeUsed and storeSize count floats.
    int64_t offset;
    float* store;
    int64_t storeUsed;
    int64_t storeSize;

    // Takes one curve: the keys first, then the value arrays one after another. With count 3 and
    // arrays 2 that is 9 floats (36 bytes): keys at out[0], values[0] at out[3], values[1] at
    // out[6]. After a failure it does nothing, so callers may chain calls and test once at the
    // end.
    void Curve(PfxCurve* curve, int32_t count, int32_t arrays) {
        curve->count = 0;
        if (in->failure) return;
        if (count < 1) { in->Fail("a curve has no keys"); return; }
        // The 64-bit product keeps a huge count from wrapping round and passing the size check
        // below.
        const int64_t floats = (int64_t)count * (1 + arrays);
        if (!in->Has(offset, floats * 4) || storeUsed + floats > storeSize) {
            in->Fail("a curve runs past the end of the entry");
            return;
        }
        float* out = store + storeUsed;
        for (int64_t i = 0; i < floats; ++i) out[i] = in->F32(offset + i * 4);
        // F32 can fail by itself, on a number that is not finite, so the keys are compared only
        // after this test.
        if (in->failure) return;
        // Equal neighbours are allowed; PFX_EvalCurve handles a span of zero.
        for (int32_t k = 1; k < count; ++k)
            if (out[k] < out[k - 1]) { in->Fail("curve keys are not in ascending order"); return; }
        curve->count = count;
        curve->keys = out;
        for (int32_t a = 0; a < arrays; ++a) curve->values[a] = out + (int64_t)count * (1 + a);
        offset += floats * 4;
        storeUsed += floats;
    }
    // Takes a block led by its byte length. The result points into the entry and is not copied, so
    // the entry's buffer must live as long as the effect. An empty block gives null and 0.
    void Extra(const uint8_t** block, int32_t* length) {
        *block = nullptr;
        *length = 0;
        if (in->failure) return;
        const int32_t m = in->I32(offset);
        if (in->failure) return;
        if (m < 0 || !in->Has(offset + 4, m)) { in->Fail("an extra block runs past the end of the entry"); return; }
        if (m > 0) *block = in->data + offset + 4;
        *length = m;
        // The length need not be a multiple of 4, so the curves that follow may start at an
        // unaligned offset.
        offset += 4 + (int64_t)m;
    }
};

// Keeps at most 31 characters, always ends the string and turns null into an empty name.
void CopyName(char (&dst)[32], const char* src) {
    std::strncpy(dst, src ? src : "", sizeof dst - 1);
    dst[sizeof dst - 1] = 0;
}

// ---------------------------------------------------------------------------
// Live lists

template <typename T, int32_t N>
T* TakeRecord(T* (&freeList)[N], int32_t& freeCount, T* (&list)[N], int32_t& count) {
    // The free list is a stack and the live list has no gaps. The record comes back zeroed, so
    // callers set only what differs from zero; null means the pool is full.
    if (count >= N || freeCount <= 0) return nullptr;
    T* r = freeList[--freeCount];
    std::memset(static_cast<void*>(r), 0, sizeof(T));
    list[count++] = r;
    return r;
}

// Fills the gap with the last live record, so the order is not kept: dropping index 0 of A, B, C
// leaves C, B. A loop that drops at i must look at i again instead of stepping on.
template <typename T, int32_t N>
void DropRecord(int32_t index, T* (&freeList)[N], int32_t& freeCount, T* (&list)[N], int32_t& count) {
    freeList[freeCount++] = list[index];
    list[index] = list[--count];
}

PfxSpawner* NewSpawner() {
    PfxPools& p = pfxPools;
    return TakeRecord(p.freeSpawners, p.freeSpawnerCount, p.spawners, p.spawnerCount);
}
PfxEmitter* NewEmitter() {
    PfxPools& p = pfxPools;
    return TakeRecord(p.freeEmitters, p.freeEmitterCount, p.emitters, p.emitterCount);
}
PfxParticle* NewParticle() {
    PfxPools& p = pfxPools;
    return TakeRecord(p.freeParticles, p.freeParticleCount, p.particles, p.particleCount);
}
void RemoveSpawner(int32_t i) {
    PfxPools& p = pfxPools;
    DropRecord(i, p.freeSpawners, p.freeSpawnerCount, p.spawners, p.spawnerCount);
}
void RemoveEmitter(int32_t i) {
    PfxPools& p = pfxPools;
    DropRecord(i, p.freeEmitters, p.freeEmitterCount, p.emitters, p.emitterCount);
}
// Deletes a particle; no emitter keeps riding on it.
void RemoveParticle(int32_t i) {
    PfxPools& p = pfxPools;
    PfxParticle* dead = p.particles[i];
    // The record will be reused for a new particle, and an emitter still holding the pointer would
    // then ride on a stranger.
    for (int32_t e = 0; e < p.emitterCount; ++e)
        if (p.emitters[e]->followedParticle == dead) p.emitters[e]->followedParticle = nullptr;
    DropRecord(i, p.freeParticles, p.freeParticleCount, p.particles, p.particleCount);
}

// Forgets everything live without touching the records themselves; TakeRecord zeroes them when
// they are handed out again.
void EmptyPools() {
    PfxPools& p = pfxPools;
    p.spawnerCount = p.emitterCount = p.particleCount = 0;
    p.freeSpawnerCount = PFX_MAX_SPAWNERS;
    p.freeEmitterCount = PFX_MAX_EMITTERS;
    p.freeParticleCount = PFX_MAX_PARTICLES;
    // Filled backwards because records are taken from the end: the first one handed out is store
    // element 0.
    for (int32_t i = 0; i < PFX_MAX_SPAWNERS; ++i) p.freeSpawners[i] = &p.spawnerStore[PFX_MAX_SPAWNERS - 1 - i];
    for (int32_t i = 0; i < PFX_MAX_EMITTERS; ++i) p.freeEmitters[i] = &p.emitterStore[PFX_MAX_EMITTERS - 1 - i];
    for (int32_t i = 0; i < PFX_MAX_PARTICLES; ++i)
        p.freeParticles[i] = &p.particleStore[PFX_MAX_PARTICLES - 1 - i];
    // Starting at 1 keeps 0 free as the "not started" result of PFX_Start.
    p.nextInstanceId = 1;
}

// Normalises a placement's up and turns its forward to be perpendicular to it.
// Up is the axis that matters (an effect's up, a rider's line of travel), so it
// keeps its direction and forward bends: MakeOrthogonal keeps the vector it is
// called on.
void KeepUpBendForward(Vect* forward, Vect* up) { up->MakeOrthogonal(forward); }

// The low 8 bits of trunc(v), and 0 for values no integer can hold.
uint32_t TruncLow8(float v) {
    // Written as a negated test so that NaN fails it too; converting such values to an integer is
    // undefined. Values that fit wrap instead of clamping: 300.7 gives 300 & 255 = 44, and -1
    // gives 255.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return (uint32_t)(int32_t)v & 0xFFu;
}

// A new emitter placed on the particle, with its colour and instance.
void StartEmitterAtParticle(const PfxParticle* particle, int32_t emitterIndex, bool follow) {
    // Tested first because NewEmitter returns null on a full pool; the sub-emitter is then simply
    // not started.
    if (pfxPools.emitterCount >= PFX_MAX_EMITTERS) return;
    PfxEmitter* e = NewEmitter();
    PFX_EmitterInit(e, &particle->def->owner->emitters[emitterIndex]);
    if (follow) {
        // No placement is needed here: UpdateEmitters copies position, colour, age and life from
        // the particle before the emitter emits.
        e->followedParticle = const_cast<PfxParticle*>(particle);
    } else {
        // The emitter stays where the particle is now and lives its own life, so it may outlast
        // the particle.
        PFX_EmitterFollowParticle(e, particle);
        e->colour = particle->colour;
    }
    e->instanceId = particle->instanceId;
}

// One emission of an emitter, with every curve sampled at f.
void EmitParticle(PfxEmitter* e, float f, const Matrix4& basis) {
    const PfxEmitterDef* def = e->def;
    // Has to come first: PFX_ParticleInit and the offset, velocity and speed helpers below read
    // the fraction from the emitter, not from f.
    e->ageFraction = f;
    // On a full pool the emission is lost, not put off, as the caller moves its clock on all the
    // same.
    if (pfxPools.particleCount >= PFX_MAX_PARTICLES || def->typeCount <= 0) return;
    // Draws 0 .. T - 2: the last listed type is used only when it is the only one.
    const int32_t t = MATH_RandomInt(0, def->typeCount - 1);
    const PfxParticleDef* type = def->types[t];
    PfxParticle* p = NewParticle();
    PFX_ParticleInit(p, type, e);
    p->size = PFX_EvalRange(def->size, f);
    p->angle = MATH_RandomFloat(0.0f, MATH_TWO_PI);
    p->spin = PFX_EvalRange(def->spin, f);
    p->instanceId = e->instanceId;
    p->colourMix = PFX_EvalRange(def->colourMix, f);
    // Otherwise the colour stays 0 until UpdateParticles sets it, which happens later in the same
    // PFX_Update.
    if (type->keepEmitterColour) p->colour = e->colour;

    Vect offset, velocity;
    if (def->radial) {
        // A radial particle gets the direction of its own offset, so the offset must be drawn
        // before the velocity.
        offset = PFX_EmitterSpawnOffset(e);
        velocity = offset;
        velocity.SetLength(PFX_EmitterSpeed(e));
    } else {
        velocity = PFX_EmitterSpawnVelocity(e);
        offset = PFX_EmitterSpawnOffset(e);
    }
    // The offset is added along the world axes; only the velocity is turned by the emitter's
    // basis.
    p->position = e->position + offset;
    basis.TransformPoint(&p->velocity, &velocity);

    // Mode 1 starts at the first frame and plays through it over the particle's life; mode 0 keeps
    // its random frame to the end; modes 2 and 3 go on from theirs by frameTime.
    switch (type->frameMode) {
        case 1: p->frame = type->firstFrame; break;
        case 0:
        case 2:
        case 3: p->frame = MATH_RandomInt(type->firstFrame, type->lastFrame - type->firstFrame); break;
        default: p->frame = 0; break;
    }

    // Trigger 0 means "from birth", and only these emitters ride along with the particle. The new
    // emitter goes to the end of the list UpdateEmitters is walking, so it is reached in the same
    // pass.
    for (int32_t s = 0; s < type->subCount; ++s)
        if (type->subTriggers[s] == 0.0f) StartEmitterAtParticle(p, type->subEmitters[s], true);
}

void UpdateSpawners(float dt) {
    PfxPools& pools = pfxPools;
    for (int32_t i = 0; i < pools.spawnerCount;) {
        PfxSpawner* s = pools.spawners[i];
        // The timer first holds startDelay, then repeatInterval. It is set afresh after firing, so
        // overshoot is dropped and a spawner fires at most once per update.
        s->timer -= dt;
        if (s->timer > 0) {
            ++i;
            continue;
        }
        const PfxSpawnerDef* d = s->def;
        // With no free emitter this firing is skipped, yet it still counts as one of the repeats
        // below.
        if (pools.emitterCount < PFX_MAX_EMITTERS) {
            PfxEmitter* e = NewEmitter();
            PFX_EmitterInit(e, &d->owner->emitters[d->emitterIndex]);
            // Copies, because the definition is shared by every instance of the effect and must
            // not be bent.
            Vect position = d->offset, forward = d->forward, up = d->up;
            KeepUpBendForward(&forward, &up);
            // Colour is packed as alpha, red, green, blue from the top byte down, with alpha full.
            e->colour = 0xFF000000u | ((uint32_t)d->red & 0xFF) << 16 | ((uint32_t)d->green & 0xFF) << 8 |
                        ((uint32_t)d->blue & 0xFF);
            Matrix4 basis;
            Vect spawnerUp = s->up;
            basis.SetBasis(&s->forward, &spawnerUp);
            // The definition's placement is relative to the spawner: it is turned by the spawner's
            // basis and then, for the position alone, moved to where the spawner stands.
            basis.TransformPoint(&e->position, &position);
            basis.TransformPoint(&e->forward, &forward);
            basis.TransformPoint(&e->up, &up);
            e->position += s->position;
            e->instanceId = s->instanceId;
        }
        // The first firing is not a repeat, so a repeatCount of 2 gives three emitters in all.
        if (s->repeatsDone < d->repeatCount) {
            ++s->repeatsDone;
            s->timer = d->repeatInterval;
            ++i;
        } else {
            RemoveSpawner(i);  // the last spawner moves here and is handled next
        }
    }
}

void UpdateEmitters(float dt) {
    PfxPools& pools = pfxPools;
    for (int32_t i = 0; i < pools.emitterCount;) {
        PfxEmitter* e = pools.emitters[i];
        // A life of 0 marks a burst: the whole rate is emitted in one update and the emitter is
        // then removed.
        if (e->life == 0) {
            e->ageFraction = 0;
        } else {
            if (e->age > e->life) e->age = e->life;
            e->ageFraction = e->age / e->life;
        }
        // A riding emitter takes its age and life from the particle, replacing the life drawn in
        // PFX_EmitterInit, so its curves run over the particle's life.
        if (const PfxParticle* p = e->followedParticle) {
            PFX_EmitterFollowParticle(e, p);
            e->colour = p->colour;
            e->age = p->age;
            e->life = p->life;
            e->ageFraction = p->ageFraction;
        }

        float rate = PFX_EvalRange(e->def->rate, e->ageFraction);
        // A burst emits at least one particle, and this also keeps the division below away from
        // zero.
        if (e->life == 0 && rate < 1) rate = 1;
        if (e->life == 0 || rate > 0) {
            const float interval = 1.0f / rate;
            // Sets the clock back by 1, so the loop runs about rate times. At age 0 and rate 4 the
            // clock goes -1, -0.75, -0.5, -0.25, giving four emissions.
            if (e->life == 0) e->emitClock = e->age - interval * rate;
            Matrix4 basis;
            Vect up = e->up;
            basis.SetBasis(&e->forward, &up);
            int32_t emitted = 0;
            // Time that does not fill an interval is carried over. At rate 10 with the clock at 0
            // and age 0.25, it emits at clocks 0 and 0.1, then stops at 0.2 with 0.05 left for the
            // next update.
            while (e->age >= e->emitClock + interval) {
                if (emitted == kMaxEmissionsPerUpdate) {
                    e->emitClock = e->age;  // the rest is lost, as beyond a full pool
                    break;
                }
                // Curves are sampled at the emission's own clock, not at the current age, so
                // several particles of one update still get different samples. In a burst f falls
                // from 1 towards 0: with four particles it is 1, 0.75, 0.5, 0.25.
                const float f = e->life == 0 ? -e->emitClock / (interval * rate) : e->emitClock / e->life;
                EmitParticle(e, f, basis);
                e->emitClock += interval;
                ++emitted;
            }
        }

        // Ageing follows emission, so a new emitter has its first turn at age 0. The negated test
        // below also removes an emitter whose age is NaN.
        e->age += dt;
        if (!(e->age <= e->life))
            RemoveEmitter(i);
        else
            ++i;
    }
}

void UpdateParticles(float dt) {
    PfxPools& pools = pfxPools;
    for (int32_t i = 0; i < pools.particleCount;) {
        PfxParticle* p = pools.particles[i];
        const PfxParticleDef* type = p->def;
        p->age += dt;
        // Also catches a life of 0 or NaN, so the division by life further down is reached only
        // with a positive life when age is not negative.
        if (!(p->age < p->life)) {
            // Trigger 1 means "at death". These emitters copy the particle's place and colour, so
            // they must be started before the record is dropped.
            for (int32_t s = 0; s < type->subCount; ++s)
                if (type->subTriggers[s] == 1.0f) StartEmitterAtParticle(p, type->subEmitters[s], false);
            // Emitters riding on it end in their next update.
            for (int32_t k = 0; k < pools.emitterCount; ++k) {
                PfxEmitter* e = pools.emitters[k];
                if (e->followedParticle != p) continue;
                e->followedParticle = nullptr;
                // Puts the rider at the end of its life: its next turn emits what is still due,
                // after which the added dt removes it. This must precede RemoveParticle, which
                // clears the pointer by which riders are found.
                e->age = e->life;
            }
            RemoveParticle(i);
            continue;
        }

        const float oldFraction = p->ageFraction;
        p->ageFraction = p->age / p->life;
        for (int32_t s = 0; s < type->subCount; ++s) {
            const float t = type->subTriggers[s];
            // The window leaves out its lower end and includes its upper one, so a trigger is not
            // fired twice. Going from 0.48 to 0.52 fires 0.5, and the next window starts above
            // 0.52.
            if (oldFraction < t && t <= p->ageFraction) StartEmitterAtParticle(p, type->subEmitters[s], false);
        }

        p->angle += dt * PFX_EvalCurve(type->spinRate, p->ageFraction) * p->spin;
        // Drag takes the share dt / dragTime off the velocity: a dt of 0.02 with a dragTime of 0.5
        // removes 4 percent. A dragTime of 0 means no drag.
        if (type->dragTime != 0) p->velocity -= p->velocity * (dt / type->dragTime);
        // Gravity pulls along -Z, so a negative value makes particles rise. The position below
        // uses the velocity already changed here.
        p->velocity += Vect(0, 0, -1) * (dt * type->gravity);
        p->position += p->velocity * dt;

        if (type->keepEmitterColour)
            PFX_ParticleAlpha(p);
        else
            PFX_ParticleColour(p);

        switch (type->frameMode) {
            case 1: {
                // Frames 4 to 7 at fraction 0.5 give 4 * 0.5 = 2, hence frame 6. The fraction
                // stays below 1 here, so lastFrame is not passed.
                const float span = (float)(type->lastFrame - type->firstFrame + 1) * p->ageFraction;
                p->frame = type->firstFrame + (int32_t)span;
                break;
            }
            case 2:
            case 3:
                p->frameTimer += dt;
                if (p->frameTimer > type->frameTime) {
                    // The remainder is kept so the pace holds over time, but at most one frame is
                    // advanced per update.
                    p->frameTimer -= type->frameTime;
                    int32_t next = p->frame + 1;
                    if (type->frameMode == 3) {
                        // The draw leaves out lastFrame, which is reached by the plain step.
                        // Drawing the current frame again also falls back to that step, so the
                        // picture changes whenever there is more than one frame.
                        const int32_t r = MATH_RandomInt(type->firstFrame, type->lastFrame - type->firstFrame);
                        if (r != p->frame) next = r;
                    }
                    if (next > type->lastFrame) next = type->firstFrame;
                    p->frame = next;
                }
                break;
            default: break;
        }
        ++i;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Registry

void PFX_Init() {
    // The records read from entries go; the entry buffers are the loaders'.
    for (PfxEffectRow& row : pfxEffectTable.rows) {
        // At the first call the table is still all zero, as statics are, so there is nothing to
        // free.
        if (!row.effect) continue;
        MEM_Free(row.effect->curveData, "Particle Curves");
        MEM_Free(row.effect, "Particle Effect");
    }
    std::memset(&pfxEffectTable, 0, sizeof pfxEffectTable);
    // Live records point into the effects just freed, so the pools must be emptied along with the
    // table.
    EmptyPools();
}

// Takes the entry from the loader's global, so it has to run while that still describes the entry
// to register.
void PFX_LoaderHook() { PFX_Register(lmoCurrentEntry.cid, lmoCurrentEntry.buffer, lmoCurrentEntry.size); }

// Works in two passes, because the records hold only the key counts while the keys lie behind all
// the records. The reader remembers a failure, the loops stop on it, and a single exit then frees
// everything. The caller gets null for a refused entry.
PfxEffect* PFX_FixUp(const char* name, const char* buffer, int32_t size) {
    if (!name) name = "";
    // An effect with a number that is not finite is refused whole.
    EntryReader in{reinterpret_cast<const uint8_t*>(buffer), buffer ? size : 0, true};
    if (!buffer || size < PFX_HEADER_SIZE) {
        LOG_Write("PFX_Register : Refused %s : the entry is too short", name);
        return nullptr;
    }
    const int32_t E = in.I32(240), P = in.I32(244), S = in.I32(248);
    if (E < 0 || E > PFX_MAX_RECORDS || P < 0 || P > PFX_MAX_RECORDS || S < 0 || S > PFX_MAX_RECORDS) {
        LOG_Write("PFX_Register : Refused %s : record counts %d, %d, %d (at most %d each)", name, E, P, S,
                  PFX_MAX_RECORDS);
        return nullptr;
    }
    // The order in the entry is spawners, emitters, particle types, curve data, which differs from
    // the order of the counts in the header.
    const int64_t spawnersAt = PFX_HEADER_SIZE;
    const int64_t emittersAt = spawnersAt + (int64_t)S * PFX_SPAWNER_SIZE;
    const int64_t typesAt = emittersAt + (int64_t)E * PFX_EMITTER_SIZE;
    const int64_t curvesAt = typesAt + (int64_t)P * PFX_PARTICLE_SIZE;
    if (curvesAt > size) {
        LOG_Write("PFX_Register : Refused %s : the entry is too short for its records", name);
        return nullptr;
    }

    PfxEffect* fx = static_cast<PfxEffect*>(MEM_AllocZero((int32_t)sizeof(PfxEffect), "Particle Effect"));
    if (!fx) return nullptr;
    // Curve floats come only from the rest of the entry, so a store of that size is enough for
    // them. The 4 extra bytes keep the allocation from being empty when there is no curve data.
    const int64_t storeSize = (size - curvesAt) / 4;
    fx->curveData = static_cast<float*>(MEM_Alloc((int32_t)(storeSize * 4 + 4), "Particle Curves"));
    if (!fx->curveData) {
        MEM_Free(fx, "Particle Effect");
        return nullptr;
    }
    fx->emitterCount = E;
    fx->particleCount = P;
    fx->spawnerCount = S;
    // The buffer is kept, not copied; the extra blocks point into it.
    fx->entry = buffer;
    fx->entrySize = size;

    for (int32_t i = 0; i < S && !in.failure; ++i) {
        const int64_t o = spawnersAt + (int64_t)i * PFX_SPAWNER_SIZE;
        PfxSpawnerDef& d = fx->spawners[i];
        d.owner = fx;
        d.startDelay = in.F32(o + 36);
        d.emitterIndex = in.I32(o + 40);
        d.repeatInterval = in.F32(o + 44);
        d.repeatCount = in.I32(o + 48);
        d.offset = in.V3(o + 52);
        d.forward = in.V3(o + 64);
        d.up = in.V3(o + 76);
        d.red = in.I32(o + 88);
        d.green = in.I32(o + 92);
        d.blue = in.I32(o + 96);
        // Checked here because UpdateSpawners uses the index as it is.
        if (d.emitterIndex < 0 || d.emitterIndex >= E) in.Fail("a spawner names an emitter that is not there");
    }
    int32_t curveCounts[PFX_MAX_RECORDS][9] = {};
    for (int32_t i = 0; i < E && !in.failure; ++i) {
        const int64_t o = emittersAt + (int64_t)i * PFX_EMITTER_SIZE;
        PfxEmitterDef& d = fx->emitters[i];
        d.owner = fx;
        d.shape = in.I32(o + 36);
        d.lifeMin = in.F32(o + 40);
        d.lifeExtra = in.F32(o + 44);
        d.typeCount = in.I32(o + 48);
        if (d.typeCount < 0 || d.typeCount > PFX_MAX_EMITTER_TYPES) {
            in.Fail("an emitter lists more than 10 particle types");
            break;
        }
        for (int32_t t = 0; t < d.typeCount; ++t) {
            const int32_t type = in.I32(o + 52 + 4 * t);
            if (type < 0 || type >= P) {
                in.Fail("an emitter names a particle type that is not there");
                break;
            }
            // The particle records are read further down, but their addresses are already fixed,
            // so pointers to them can be taken now.
            d.types[t] = &fx->particles[type];
        }
        d.radial = in.U8(o + 92);
        d.randomScale = in.U8(o + 93);
        // The order must match that of the nine w.Curve calls below, which take these counts by
        // position.
        static const int32_t kCurveAt[9] = {96, 112, 128, 144, 160, 176, 196, 216, 236};
        for (int32_t c = 0; c < 9; ++c) curveCounts[i][c] = in.I32(o + kCurveAt[c]);
    }
    int32_t typeCurveCounts[PFX_MAX_RECORDS][4] = {};
    for (int32_t i = 0; i < P && !in.failure; ++i) {
        const int64_t o = typesAt + (int64_t)i * PFX_PARTICLE_SIZE;
        PfxParticleDef& d = fx->particles[i];
        d.owner = fx;
        d.subCount = in.I32(o + 40);
        if (d.subCount < 0 || d.subCount > PFX_MAX_SUB_EMITTERS) {
            in.Fail("a particle type has more than 4 sub-emitters");
            break;
        }
        for (int32_t s = 0; s < d.subCount; ++s) {
            d.subEmitters[s] = in.I32(o + 44 + 4 * s);
            d.subTriggers[s] = in.F32(o + 60 + 4 * s);
            // StartEmitterAtParticle indexes with this number unchecked, so it has to be in range
            // here.
            if (d.subEmitters[s] < 0 || d.subEmitters[s] >= E) in.Fail("a sub-emitter names an emitter that is not there");
        }
        d.gravity = in.F32(o + 76);
        d.dragTime = in.F32(o + 80);
        d.keepEmitterColour = in.U8(o + 84);
        static const int32_t kCurveAt[4] = {88, 100, 112, 136};
        for (int32_t c = 0; c < 4; ++c) typeCurveCounts[i][c] = in.I32(o + kCurveAt[c]);
        if (in.Has(o + 160, 32)) std::memcpy(d.texture, in.data + o + 160, 31);
        d.texture[31] = 0;  // a name that fills the field is cut to 31 characters
        d.uStep = in.F32(o + 192);
        d.vStep = in.F32(o + 196);
        d.firstFrame = in.I32(o + 200);
        d.lastFrame = in.I32(o + 204);
        d.frameMode = in.I32(o + 208);
        d.frameTime = in.F32(o + 212);
        if (d.firstFrame < 0 || d.lastFrame < 0 || d.firstFrame > 65535 || d.lastFrame > 65535)
            in.Fail("an animation frame is out of range");
    }

    CurveWalker w{&in, curvesAt, fx->curveData, 0, storeSize};
    // Curve data has no offsets of its own: each curve begins where the one before it ended.
    // Changing the order of these calls, or the number of arrays in one, would shift everything
    // after it.
    for (int32_t i = 0; i < E && !in.failure; ++i) {
        PfxEmitterDef& d = fx->emitters[i];
        const int32_t* n = curveCounts[i];
        w.Curve(&d.rate, n[0], 2);
        w.Curve(&d.particleLife, n[1], 2);
        w.Curve(&d.size, n[2], 2);
        w.Curve(&d.spin, n[3], 2);
        w.Curve(&d.colourMix, n[4], 2);
        w.Curve(&d.extent, n[5], 3);
        w.Curve(&d.velocity, n[6], 3);
        w.Curve(&d.spread, n[7], 3);
        w.Curve(&d.speed, n[8], 2);
        w.Extra(&d.extra, &d.extraLength);
    }
    for (int32_t i = 0; i < P && !in.failure; ++i) {
        PfxParticleDef& d = fx->particles[i];
        const int32_t* n = typeCurveCounts[i];
        w.Curve(&d.sizeFactor, n[0], 1);
        w.Curve(&d.spinRate, n[1], 1);
        w.Curve(&d.colourA, n[2], 4);
        w.Curve(&d.colourB, n[3], 4);
        w.Extra(&d.extra, &d.extraLength);
    }

    // Comes before the materials are made, so a refused entry leaves none behind.
    if (in.failure) {
        LOG_Write("PFX_Register : Refused %s : %s", name, in.failure);
        MEM_Free(fx->curveData, "Particle Curves");
        MEM_Free(fx, "Particle Effect");
        return nullptr;
    }

    // Each particle type draws in the quad material made for its texture.
    for (int32_t i = 0; i < P; ++i) {
        PfxParticleDef& d = fx->particles[i];
        d.material = MTL_FromTexture(d.texture, MTL_TYPE_PNCT, nullptr, nullptr);
        // A missing texture is only logged; the effect is still registered.
        if (!d.material || MTL_Get(d.material)->texture == 0) LOG_Write("PFX : Missing Texture : %s", d.texture);
    }
    return fx;
}

// Returns the existing row for a known name, otherwise fills the first free one. Rows are not
// freed one by one, so the first empty name ends the search.
PfxEffectId PFX_Register(const char* name, char* buffer, int32_t size) {
    if (!name) return 0;
    int32_t row = 1;
    for (; row < PFX_TABLE_ROWS && pfxEffectTable.rows[row].name[0]; ++row)
        if (std::strcmp(pfxEffectTable.rows[row].name, name) == 0) break;
    if (row >= PFX_TABLE_ROWS) {
        LOG_Write("PFX_Register : The effect table is full (%s)", name);
        return 0;
    }
    PfxEffectRow& r = pfxEffectTable.rows[row];
    if (r.effect) return row;  // the first data registered under a name stays
    PfxEffect* fx = PFX_FixUp(name, buffer, size);
    if (!fx) return 0;  // a refused entry leaves the row free
    // The name is what marks a row as taken, so it is written only once the effect is there.
    CopyName(r.name, name);
    r.effect = fx;
    return row;
}

PfxEffectId PFX_Find(const char* name) {
    if (!name) return 0;
    for (int32_t row = 1; row < PFX_TABLE_ROWS; ++row)
        if (pfxEffectTable.rows[row].name[0] && std::strcmp(pfxEffectTable.rows[row].name, name) == 0) return row;
    return 0;
}

// Gives null for free rows as well as for ids out of range.
const PfxEffect* PFX_GetEffect(PfxEffectId id) {
    if (id <= 0 || id >= PFX_TABLE_ROWS) return nullptr;
    return pfxEffectTable.rows[id].effect;
}

// Registers the entry of one effect under another name. A new variant gets records of its own, so
// PFX_ReplaceMaterial on it leaves the source effect as it was.
void PFX_LoadAs(const char* source, const char* variant) {
    LMO_ResetCID(source);
    char* copy = LMO_LoadCID(source, true);
    if (!copy) return;
    PFX_Register(variant, copy, lmoCurrentEntry.size);
}

// Particles already flying change too, since PFX_Draw reads the material through their definition.
void PFX_ReplaceMaterial(PfxEffectId id, int32_t from, int32_t to) {
    PfxEffect* fx = const_cast<PfxEffect*>(PFX_GetEffect(id));
    if (!fx) return;
    for (int32_t i = 0; i < fx->particleCount; ++i)
        if (fx->particles[i].material == from) fx->particles[i].material = to;
}

// Yields 4096 even steps from 0 to 1, both ends included.
float PFX_RandomUnit() { return (float)(MATH_Rand() & 4095) / 4095.0f; }

// Interpolates linearly between keys and holds the end values outside them. With keys 0, 0.5, 1
// and values 2, 4, 0, x = 0.25 gives 3 and x = 0.75 gives 2. Given values2, it returns a random
// point between the two curves, so repeated calls differ; without it no random number is used up.
float PFX_EvalCurve(float x, int32_t count, const float* keys, const float* values, const float* values2) {
    if (count <= 0 || !keys || !values) return 0;
    int32_t i = count - 1;  // above the last key (or no pair found): the last value
    float t = 0;
    if (count == 1 || x < keys[0]) {
        i = 0;
    } else {
        for (int32_t k = 0; k + 1 < count; ++k) {
            if (keys[k] <= x && x <= keys[k + 1]) {
                const float span = keys[k + 1] - keys[k];
                i = k;
                t = span > 0 ? (x - keys[k]) / span : 0.0f;  // equal keys: the first of them
                break;
            }
        }
    }
    // Element i + 1 is read only when it exists.
    const bool between = i + 1 < count && t != 0;
    const float v = between ? values[i] + (values[i + 1] - values[i]) * t : values[i];
    if (!values2) return v;
    const float w = between ? values2[i] + (values2[i + 1] - values2[i]) * t : values2[i];
    return v + PFX_RandomUnit() * (w - v);
}

float PFX_EvalCurve(const PfxCurve& curve, float x, int32_t array) {
    return PFX_EvalCurve(x, curve.count, curve.keys, curve.values[array], nullptr);
}

// For curves read with two arrays, which are the two ends of the range.
float PFX_EvalRange(const PfxCurve& curve, float x) {
    return PFX_EvalCurve(x, curve.count, curve.keys, curve.values[0], curve.values[1]);
}

// ---------------------------------------------------------------------------
// Simulation

int32_t PFX_Start(PfxEffectId id, const Vect* position, const Vect* forward, const Vect* up) {
    const PfxEffect* fx = PFX_GetEffect(id);
    if (!fx || !position || !forward || !up) return 0;
    return PFX_StartEffect(fx, position, forward, up);
}

// Makes one spawner per definition, all with the same instance id; that id is the result and is
// what PFX_Stop goes by.
int32_t PFX_StartEffect(const PfxEffect* effect, const Vect* position, const Vect* forward, const Vect* up) {
    for (int32_t i = 0; i < effect->spawnerCount; ++i) {
        if (pfxPools.spawnerCount > PFX_MAX_SPAWNERS - 1) return 0;  // the ones made already keep running
        PfxSpawner* s = NewSpawner();
        s->def = &effect->spawners[i];
        s->timer = s->def->startDelay;
        s->repeatsDone = 0;
        s->followedObject = nullptr;
        s->position = *position;
        s->forward = *forward;
        s->up = *up;
        KeepUpBendForward(&s->forward, &s->up);
        s->instanceId = pfxPools.nextInstanceId;
    }
    return pfxPools.nextInstanceId++;
}

void PFX_EmitterInit(PfxEmitter* emitter, const PfxEmitterDef* def) {
    emitter->def = def;
    emitter->age = 0;
    emitter->emitClock = 0;
    emitter->ageFraction = 0.001f;
    emitter->life = MATH_RandomFloat(def->lifeMin, def->lifeExtra);
    emitter->followedObject = nullptr;
    emitter->followedParticle = nullptr;
}

// Samples the life at the emitter's ageFraction, which must be set beforehand. Size, spin, place
// and velocity are left to the caller.
void PFX_ParticleInit(PfxParticle* particle, const PfxParticleDef* type, const PfxEmitter* emitter) {
    particle->def = type;
    particle->age = 0;
    particle->life = PFX_EvalRange(emitter->def->particleLife, emitter->ageFraction);
    particle->ageFraction = 0.001f;
    particle->frame = 0;
    particle->frameTimer = 0;
}

Vect PFX_EmitterSpawnOffset(const PfxEmitter* emitter) {
    const PfxEmitterDef* def = emitter->def;
    const float f = emitter->ageFraction;
    Vect extent(PFX_EvalCurve(def->extent, f, 0), PFX_EvalCurve(def->extent, f, 1), PFX_EvalCurve(def->extent, f, 2));
    // One factor for all three axes shrinks the shape evenly, so its inside is filled too.
    if (def->randomScale) extent *= MATH_RandomFloat(0.0f, 1.0f);
    switch (def->shape) {
        case 0: {
            Vect v;
            v.SetRandomDirection(MATH_RandomFloat(0.01f, 0.99f));
            // A random direction stretched along each axis by the extent.
            return Vect(v.x * extent.x, v.y * extent.y, v.z * extent.z);
        }
        case 1: {
            // MATH_RandomFloat takes a start and a width here, so an extent of 3 covers -3 to 3
            // and the box is centred on the emitter.
            const float x = MATH_RandomFloat(-extent.x, 2 * extent.x);
            const float y = MATH_RandomFloat(-extent.y, 2 * extent.y);
            const float z = MATH_RandomFloat(-extent.z, 2 * extent.z);
            return Vect(x, y, z);
        }
        default: return Vect(0, 0, 0);
    }
}

Vect PFX_EmitterSpawnVelocity(const PfxEmitter* emitter) {
    const PfxEmitterDef* def = emitter->def;
    const float f = emitter->ageFraction;
    Vect v(PFX_EvalCurve(def->velocity, f, 0), PFX_EvalCurve(def->velocity, f, 1),
           PFX_EvalCurve(def->velocity, f, 2));
    const Vect s(PFX_EvalCurve(def->spread, f, 0), PFX_EvalCurve(def->spread, f, 1), PFX_EvalCurve(def->spread, f, 2));
    v.x += MATH_RandomFloat(-s.x, 2 * s.x);
    v.y += MATH_RandomFloat(-s.y, 2 * s.y);
    v.z += MATH_RandomFloat(-s.z, 2 * s.z);
    // The velocity and spread curves decide only the direction; the length comes from the speed
    // curve.
    v.SetLength(PFX_EmitterSpeed(emitter));
    return v;
}

float PFX_EmitterSpeed(const PfxEmitter* emitter) { return PFX_EvalRange(emitter->def->speed, emitter->ageFraction); }

void PFX_EmitterFollowParticle(PfxEmitter* emitter, const PfxParticle* particle) {
    emitter->position = particle->position;
    emitter->up = particle->velocity;
    emitter->up.Normalise();
    // Any fixed direction serves as a start, since forward is then bent to be perpendicular to the
    // line of travel.
    emitter->forward = Vect(0.1f, 0.8f, 0.1f);
    KeepUpBendForward(&emitter->forward, &emitter->up);
}

void PFX_ParticleColour(PfxParticle* particle) {
    const PfxParticleDef* type = particle->def;
    uint32_t c[4];
    for (int32_t k = 0; k < 4; ++k) {
        const float a = PFX_EvalCurve(type->colourA, particle->ageFraction, k);
        const float b = PFX_EvalCurve(type->colourB, particle->ageFraction, k);
        // Blends between the two colour curves by the particle's own colourMix: 0 and 1 at a mix
        // of 0.5 give 127.5, cut to 127.
        c[k] = TruncLow8(255.0f * (a + (b - a) * particle->colourMix));
    }
    particle->colour = c[3] << 24 | c[0] << 16 | c[1] << 8 | c[2];
}

void PFX_ParticleAlpha(PfxParticle* particle) {
    const PfxParticleDef* type = particle->def;
    const float a = PFX_EvalCurve(type->colourA, particle->ageFraction, 3);
    const float b = PFX_EvalCurve(type->colourB, particle->ageFraction, 3);
    const uint32_t alpha = TruncLow8(255.0f * (a + (b - a) * particle->colourMix));
    // Red, green and blue stay as the emitter gave them.
    particle->colour = (particle->colour & 0x00FFFFFFu) | alpha << 24;
}

void PFX_Update(float dt) {
    // A step of zero changes nothing, not even emitters waiting for their first turn.
    if (dt == 0) return;
    objectLists.current = nullptr;
    // In this order an emitter made now can emit now, and its particles are aged, moved and
    // coloured before they are first drawn.
    UpdateSpawners(dt);
    UpdateEmitters(dt);
    UpdateParticles(dt);
}

void PFX_Stop(int32_t instanceId, bool keepParticles) {
    PfxPools& pools = pfxPools;
    for (int32_t i = 0; i < pools.spawnerCount;)
        if (pools.spawners[i]->instanceId == instanceId) RemoveSpawner(i); else ++i;
    for (int32_t i = 0; i < pools.emitterCount;)
        if (pools.emitters[i]->instanceId == instanceId) RemoveEmitter(i); else ++i;
    // Particles that are kept live out their lives and can still start sub-emitters, which carry
    // the same instance id.
    if (keepParticles) return;
    for (int32_t i = 0; i < pools.particleCount;)
        if (pools.particles[i]->instanceId == instanceId) RemoveParticle(i); else ++i;
}

void PFX_StopForObject(GameObject* obj) {
    if (!obj) return;
    for (int32_t i = 0; i < pfxPools.spawnerCount;) {
        // The object is looked for on live spawners alone; a match stops the whole instance, with
        // its emitters and particles.
        if (pfxPools.spawners[i]->followedObject == obj)
            PFX_Stop(pfxPools.spawners[i]->instanceId, false);  // the list changed: look again from here
        else
            ++i;
    }
}

// Registered effects stay, and the ids of instances start again from 1.
void PFX_Clear() { EmptyPools(); }

void PFX_Draw() {
    const Vect side = MATH_Cross(camera.forward, camera.up);
    const Vect normal = -camera.forward;
    // Starts at a value that makes the first particle do a lookup.
    int32_t lastHandle = -1;
    Material* material = nullptr;
    for (int32_t i = 0; i < pfxPools.particleCount; ++i) {
        const PfxParticle* p = pfxPools.particles[i];
        const PfxParticleDef* type = p->def;
        // Neighbours of one type share one lookup; only PNCT quad materials draw.
        if (type->material != lastHandle) {
            lastHandle = type->material;
            material = MTL_GetOfType(lastHandle, MTL_TYPE_PNCT);
        }
        if (!material) continue;

        // The frame's tile of the atlas; a step that fits no tile shows the whole texture.
        const float perRow = type->uStep > 0 ? 1.0f / type->uStep + 0.001f : 1.0f;
        const int32_t tiles = perRow >= 1.0f ? (perRow < 65536.0f ? (int32_t)perRow : 65536) : 1;
        const int32_t column = p->frame % tiles, row = p->frame / tiles;
        const float u0 = (float)column * type->uStep, u1 = (float)(column + 1) * type->uStep;
        const float v0 = (float)row * type->vStep, v1 = (float)(row + 1) * type->vStep;

        // The camera's up and side turned about the view axis, at the half-size.
        Vect P = camera.up, Q = side;
        MATH_PitchBasis(&P, &Q, p->angle);
        // The size counts squared: size 2 with a factor of 0.5 gives h = 2.
        const float h = p->size * p->size * PFX_EvalCurve(type->sizeFactor, p->ageFraction);
        P *= h;
        Q *= h;

        PNCT_Vect c[4];
        // Corners and texture coordinates share one order, with Q changing first and then P:
        // corner 1 is +Q -P and takes u1, v0.
        const Vect corner[4] = {p->position - Q - P, p->position + Q - P, p->position - Q + P, p->position + Q + P};
        const float u[4] = {u0, u1, u0, u1}, v[4] = {v0, v0, v1, v1};
        for (int k = 0; k < 4; ++k) {
            c[k] = PNCT_Vect{corner[k].x, corner[k].y, corner[k].z, normal.x, normal.y, normal.z, p->colour, u[k], v[k]};
        }
        material->AddQuad(c[0], c[1], c[2], c[3]);
    }
}

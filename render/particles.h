// Particle effects: the PFX_ entry format and the effect table, the curves,
// colour variants of effects, and the live simulation (spawners fire
// emitters, emitters emit particles) drawn as camera-facing quads.
//
// Entry format (little-endian, 32-bit fields): a 252-byte header of three
// 20-slot tables (emitters, particle types, spawners) and the counts E, P, S;
// then S spawner records of 100 bytes, E emitter records of 256 bytes, P
// particle-type records of 220 bytes, then the curve data of the emitters and
// then of the particle types. The slots in the entry are placeholders: the
// reader builds the records below from the bytes and leaves the entry as it is.
#pragma once
#include <cstdint>

#include "render/maths.h"

struct GameObject;

using PfxEffectId = int32_t;

inline constexpr int32_t PFX_TABLE_ROWS = 50;  // row 0 unused: ids 1..49
inline constexpr int32_t PFX_MAX_RECORDS = 20;
inline constexpr int32_t PFX_MAX_EMITTER_TYPES = 10;
inline constexpr int32_t PFX_MAX_SUB_EMITTERS = 4;
inline constexpr int32_t PFX_MAX_SPAWNERS = 49;
inline constexpr int32_t PFX_MAX_EMITTERS = 100;
inline constexpr int32_t PFX_MAX_PARTICLES = 2000;

// Sizes of the entry's parts in bytes.
inline constexpr int32_t PFX_HEADER_SIZE = 252;
inline constexpr int32_t PFX_SPAWNER_SIZE = 100;
inline constexpr int32_t PFX_EMITTER_SIZE = 256;
inline constexpr int32_t PFX_PARTICLE_SIZE = 220;

// A curve over the age fraction: count keys (ascending) and up to four value
// arrays of count values each. The arrays belong to the effect.
struct PfxCurve {
    int32_t count = 0;
    const float* keys = nullptr;
    const float* values[4] = {};
};

struct PfxEffect;
struct PfxParticleDef;

struct PfxSpawnerDef {
    PfxEffect* owner;
    float startDelay;
    int32_t emitterIndex;
    float repeatInterval;
    int32_t repeatCount;  // further firings after the first
    Vect offset, forward, up;  // in the effect's axes
    int32_t red, green, blue;  // low 8 bits used
};

struct PfxEmitterDef {
    PfxEffect* owner;
    int32_t shape;  // 0 sphere, 1 box, others: no spawn offset
    float lifeMin, lifeExtra;  // life 0: a one-frame burst
    int32_t typeCount;
    PfxParticleDef* types[PFX_MAX_EMITTER_TYPES];
    uint8_t radial;       // particles fly outward along their spawn offset
    uint8_t randomScale;  // the spawn extent is scaled by one random factor
    // Scalar curves with a low and a high array (random between them).
    PfxCurve rate, particleLife, size, spin, colourMix;
    // Vector curves with x, y, z arrays.
    PfxCurve extent, velocity, spread;
    PfxCurve speed;
    const uint8_t* extra;  // never read
    int32_t extraLength;
};

struct PfxParticleDef {
    PfxEffect* owner;
    int32_t subCount;
    int32_t subEmitters[PFX_MAX_SUB_EMITTERS];  // emitter indices
    float subTriggers[PFX_MAX_SUB_EMITTERS];    // 0 birth, 1 death, between: when passed
    float gravity;   // velocity gained per second along the world's up
    float dragTime;  // seconds; 0 means no drag
    uint8_t keepEmitterColour;
    PfxCurve sizeFactor, spinRate;  // one value array each
    PfxCurve colourA, colourB;      // red, green, blue, alpha arrays (0..1)
    char texture[32];  // the texture CID as stored
    int32_t material;  // the quad material made for the texture
    float uStep, vStep;
    int32_t firstFrame, lastFrame;
    int32_t frameMode;  // 0 one random frame, 1 over the life, 2 loop, 3 random changes
    float frameTime;
    const uint8_t* extra;  // only for a start/stop hook, which nothing installs
    int32_t extraLength;
};

// One effect as read from its entry.
struct PfxEffect {
    int32_t emitterCount, particleCount, spawnerCount;
    PfxSpawnerDef spawners[PFX_MAX_RECORDS];
    PfxEmitterDef emitters[PFX_MAX_RECORDS];
    PfxParticleDef particles[PFX_MAX_RECORDS];
    float* curveData;  // every curve array of the effect
    const char* entry;  // the kept entry bytes (the extra blocks point into them)
    int32_t entrySize;
};

struct PfxEffectRow {
    char name[32];
    PfxEffect* effect;  // null while the row is empty
};

// The effect table: rows are filled in order and never removed.
struct PfxEffectTable {
    PfxEffectRow rows[PFX_TABLE_ROWS];
};
extern PfxEffectTable pfxEffectTable;

// Live records.
struct PfxSpawner {
    int32_t instanceId;
    const PfxSpawnerDef* def;
    float timer;  // seconds until the next firing
    int32_t repeatsDone;
    Vect position, forward, up;
    GameObject* followedObject;  // always none in this game
};

struct PfxParticle;

struct PfxEmitter {
    int32_t instanceId;
    const PfxEmitterDef* def;
    float age, life;
    float ageFraction;  // age / life: where every emitter curve is sampled
    float emitClock;    // the age of the last emission
    uint32_t colour;    // ARGB
    Vect position, forward, up;
    GameObject* followedObject;     // always none in this game
    PfxParticle* followedParticle;  // the particle the emitter rides on
};

struct PfxParticle {
    const PfxParticleDef* def;
    int32_t instanceId;
    void* ribbon;  // never set in this game
    Vect position, velocity;
    float angle;  // radians, rotation of the quad on screen
    float age, life, ageFraction;
    float size, spin, colourMix;
    int32_t frame;
    float frameTimer;
    uint32_t colour;  // ARGB
};

// The three live lists. Records stay where they are in the storage arrays
// (so references to them stay good); a list removes an entry by moving its
// last entry into the gap.
struct PfxPools {
    PfxSpawner* spawners[PFX_MAX_SPAWNERS];
    PfxEmitter* emitters[PFX_MAX_EMITTERS];
    PfxParticle* particles[PFX_MAX_PARTICLES];
    int32_t spawnerCount, emitterCount, particleCount;
    int32_t nextInstanceId;
    // Storage and the stacks of free records.
    PfxSpawner spawnerStore[PFX_MAX_SPAWNERS];
    PfxEmitter emitterStore[PFX_MAX_EMITTERS];
    PfxParticle particleStore[PFX_MAX_PARTICLES];
    PfxSpawner* freeSpawners[PFX_MAX_SPAWNERS];
    PfxEmitter* freeEmitters[PFX_MAX_EMITTERS];
    PfxParticle* freeParticles[PFX_MAX_PARTICLES];
    int32_t freeSpawnerCount, freeEmitterCount, freeParticleCount;
};
extern PfxPools pfxPools;

// Registry and data.
// Clears the effect table, empties the live pools, next instance id 1.
void PFX_Init();
// Loader-table callback for PFX entries (buffer kept): registers the current entry.
void PFX_LoaderHook();
// The id of the row named name (the first data registered under a name stays),
// or 0 when the entry is refused or the table is full. The buffer is kept.
PfxEffectId PFX_Register(const char* name, char* buffer, int32_t size);
// Reads an entry into a new effect, or null (and a logged reason) when it does
// not fit its size or its counts, indices or curves are out of range.
PfxEffect* PFX_FixUp(const char* name, const char* buffer, int32_t size);
// Row of exactly that name among rows 1..49, 0 when absent.
PfxEffectId PFX_Find(const char* name);
// The effect of a row, null for 0, an empty row or an id outside the table.
const PfxEffect* PFX_GetEffect(PfxEffectId id);
// Loads the source entry a second time and registers the copy as variant;
// nothing when the source is missing.
void PFX_LoadAs(const char* source, const char* variant);
// Every particle type of the effect drawn with material from gets material to.
void PFX_ReplaceMaterial(PfxEffectId id, int32_t from, int32_t to);
// The curve at x: linear between keys, the end values outside them. With
// values2 a random point between the two curves.
float PFX_EvalCurve(float x, int32_t count, const float* keys, const float* values, const float* values2);
float PFX_EvalCurve(const PfxCurve& curve, float x, int32_t array = 0);
// The emitter range curves: random between the low and the high array.
float PFX_EvalRange(const PfxCurve& curve, float x);
// (rand AND 4095) / 4095: 0..1 in 4096 steps.
float PFX_RandomUnit();

// Simulation.
// Starts an effect at position with its forward and up; the new instance id,
// 0 for an id without an effect or when no spawner could be made.
int32_t PFX_Start(PfxEffectId id, const Vect* position, const Vect* forward, const Vect* up);
int32_t PFX_StartEffect(const PfxEffect* effect, const Vect* position, const Vect* forward, const Vect* up);
// Advances every live effect by dt seconds of game time; nothing for dt 0.
void PFX_Update(float dt);
// Queues every live particle as a quad into its material.
void PFX_Draw();
// Ends the spawners and emitters of an instance, and its particles unless kept.
void PFX_Stop(int32_t instanceId, bool keepParticles);
// Stops the effects that follow obj (none do in this game).
void PFX_StopForObject(GameObject* obj);
// Ends every live effect; the next instance id is 1 again.
void PFX_Clear();

void PFX_EmitterInit(PfxEmitter* emitter, const PfxEmitterDef* def);
void PFX_ParticleInit(PfxParticle* particle, const PfxParticleDef* type, const PfxEmitter* emitter);
Vect PFX_EmitterSpawnOffset(const PfxEmitter* emitter);
Vect PFX_EmitterSpawnVelocity(const PfxEmitter* emitter);
float PFX_EmitterSpeed(const PfxEmitter* emitter);
void PFX_EmitterFollowParticle(PfxEmitter* emitter, const PfxParticle* particle);
void PFX_ParticleColour(PfxParticle* particle);
void PFX_ParticleAlpha(PfxParticle* particle);

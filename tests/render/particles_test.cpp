#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../core/temp_folder.h"
#include "content/lib/pfx_write.h"
#include "core/archive.h"
#include "core/files.h"
#include "core/lmo_format.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/wide.h"
#include "game/objects.h"
#include "render/batch.h"
#include "render/camera.h"
#include "render/materials.h"
#include "render/maths.h"
#include "render/particles.h"

namespace {

// Effects are started the way the game starts them: forward (0, 1, 0), up (0, 0, -1).
const Vect kForward(0, 1, 0), kUp(0, 0, -1);

// One spawner firing one emitter of one particle type that flies straight up
// (local +z) at speed 2 from a point, lives 1 s, with no drag and no gravity.
PfxwEffect SimpleEffect() {
    PfxwEffect fx;
    fx.spawners.push_back({});
    PfxwEmitter e;
    e.shape = 2;  // no spawn volume
    e.types = {0};
    e.rate = PFXW_Const({2.7f, 2.7f});
    e.particleLife = PFXW_Const({1, 1});
    e.velocity = PFXW_Const({0, 0, 1});
    e.speed = PFXW_Const({2, 2});
    fx.emitters.push_back(e);
    PfxwParticle p;
    p.texture = "TEX_PFX_TEST";
    p.dragTime = 0;
    fx.particles.push_back(p);
    return fx;
}

// Entry bytes stay alive for the run, as kept archive buffers do.
std::vector<std::vector<uint8_t>*> keptEntries;

char* Entry(const PfxwEffect& fx) {
    std::string why;
    auto* bytes = new std::vector<uint8_t>(PFXW_Write(fx, &why));
    EXPECT_FALSE(bytes->empty()) << why;
    keptEntries.push_back(bytes);
    return reinterpret_cast<char*>(bytes->data());
}
int32_t EntrySize() { return (int32_t)keptEntries.back()->size(); }

PfxEffectId Register(const char* name, const PfxwEffect& fx) {
    char* bytes = Entry(fx);
    return PFX_Register(name, bytes, EntrySize());
}

int32_t StartAt(PfxEffectId id, Vect position) { return PFX_Start(id, &position, &kForward, &kUp); }

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        MATH_SetRandState(1);
        PFX_Init();
    }
};

}  // namespace

TEST_F(ParticlesTest, EntryReadsBackAsWritten) {
    PfxwEffect fx = SimpleEffect();
    fx.spawners[0].startDelay = 0.25f;
    fx.spawners[0].repeatInterval = 0.5f;
    fx.spawners[0].repeatCount = 2;
    fx.spawners[0].offset[0] = 3;
    fx.spawners[0].rgb[0] = 300;  // only the low 8 bits count, later
    fx.emitters[0].size = PFXW_Lerp({0.1f, 0.2f}, {0.3f, 0.4f});
    fx.emitters[0].extra = {7, 8, 9};  // an odd length: the curves after it are unaligned
    fx.emitters.push_back(fx.emitters[0]);
    fx.emitters[1].extra = {};
    fx.particles[0].subEmitters = {{1, 0.5f}};
    fx.particles[0].colourA = PFXW_Keys({0, 0.5f, 1}, {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}});
    fx.particles[0].extra = {1};
    const PfxEffectId id = Register("PFX_ROUNDTRIP", fx);
    ASSERT_EQ(id, 1);
    const PfxEffect* e = PFX_GetEffect(id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->spawnerCount, 1);
    EXPECT_EQ(e->emitterCount, 2);
    EXPECT_EQ(e->particleCount, 1);

    const PfxSpawnerDef& s = e->spawners[0];
    EXPECT_EQ(s.owner, e);
    EXPECT_FLOAT_EQ(s.startDelay, 0.25f);
    EXPECT_FLOAT_EQ(s.repeatInterval, 0.5f);
    EXPECT_EQ(s.repeatCount, 2);
    EXPECT_EQ(s.offset, Vect(3, 0, 0));
    EXPECT_EQ(s.red, 300);

    const PfxEmitterDef& em = e->emitters[0];
    ASSERT_EQ(em.size.count, 2);
    EXPECT_FLOAT_EQ(em.size.keys[1], 1.0f);
    EXPECT_FLOAT_EQ(em.size.values[0][1], 0.3f);  // low at key 1
    EXPECT_FLOAT_EQ(em.size.values[1][0], 0.2f);  // high at key 0
    EXPECT_EQ(em.typeCount, 1);
    EXPECT_EQ(em.types[0], &e->particles[0]);
    ASSERT_EQ(em.extraLength, 3);
    EXPECT_EQ(em.extra[2], 9);
    // An extra block of length 0 leaves no block.
    EXPECT_EQ(e->emitters[1].extraLength, 0);
    EXPECT_EQ(e->emitters[1].extra, nullptr);
    EXPECT_FLOAT_EQ(e->emitters[1].speed.values[1][0], 2.0f);

    const PfxParticleDef& p = e->particles[0];
    EXPECT_EQ(p.subCount, 1);
    EXPECT_EQ(p.subEmitters[0], 1);
    EXPECT_FLOAT_EQ(p.subTriggers[0], 0.5f);
    ASSERT_EQ(p.colourA.count, 3);
    EXPECT_FLOAT_EQ(p.colourA.values[1][1], 1.0f);  // green at key 0.5
    EXPECT_FLOAT_EQ(p.colourA.values[3][2], 0.0f);  // alpha at key 1
    EXPECT_STREQ(p.texture, "TEX_PFX_TEST");
    ASSERT_EQ(p.extraLength, 1);
    EXPECT_EQ(p.extra[0], 1);
}

TEST_F(ParticlesTest, EntriesThatDoNotFitAreRefused) {
    const std::vector<uint8_t> good = PFXW_Write(SimpleEffect(), nullptr);
    ASSERT_FALSE(good.empty());
    auto putI32 = [](std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); };
    auto putF32 = [](std::vector<uint8_t>& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); };
    const size_t spawner = 252, emitter = 352, type = 608, curves = 828;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto with = [&](const char* what, auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        cases.push_back({what, b});
    };
    with("header cut short", [](auto& b) { b.resize(200); });
    with("records cut short", [](auto& b) { b.resize(700); });
    with("curve data cut short", [&](auto& b) { b.resize(b.size() - 5); });
    with("21 emitters", [&](auto& b) { putI32(b, 240, 21); });
    with("negative spawner count", [&](auto& b) { putI32(b, 248, -1); });
    with("spawner names emitter 1 of 1", [&](auto& b) { putI32(b, spawner + 40, 1); });
    with("11 particle types", [&](auto& b) { putI32(b, emitter + 48, 11); });
    with("type index past the table", [&](auto& b) { putI32(b, emitter + 52, 1); });
    with("5 sub-emitters", [&](auto& b) { putI32(b, type + 40, 5); });
    with("sub-emitter names emitter 3", [&](auto& b) {
        putI32(b, type + 40, 1);
        putI32(b, type + 44, 3);
    });
    with("a curve without keys", [&](auto& b) { putI32(b, emitter + 96, 0); });
    with("a curve longer than the entry", [&](auto& b) { putI32(b, emitter + 96, 0x10000000); });
    with("keys out of order", [&](auto& b) {
        putI32(b, emitter + 96, 2);  // the rate curve now reads two keys from the data
        putF32(b, curves, 0.9f);
        putF32(b, curves + 4, 0.1f);
    });
    with("a key that is not a number", [&](auto& b) { putF32(b, curves, std::nanf("")); });
    with("an infinite gravity", [&](auto& b) { putF32(b, type + 76, INFINITY); });
    with("a negative first frame", [&](auto& b) { putI32(b, type + 200, -1); });
    with("an extra block past the end", [&](auto& b) { putI32(b, b.size() - 4, 1000); });

    for (Case& c : cases) {
        PFX_Init();
        EXPECT_EQ(PFX_Register("PFX_BAD", reinterpret_cast<char*>(c.bytes.data()), (int32_t)c.bytes.size()), 0)
            << c.what;
        EXPECT_EQ(PFX_Find("PFX_BAD"), 0) << c.what;
    }
    // The unchanged entry is fine, and its last four bytes are the type's empty extra block.
    std::vector<uint8_t> ok = good;
    EXPECT_EQ(PFX_Register("PFX_GOOD", reinterpret_cast<char*>(ok.data()), (int32_t)ok.size()), 1);
    EXPECT_EQ(PFX_Register("PFX_NULL", nullptr, 0), 0);
}

TEST_F(ParticlesTest, TableKeepsTheFirstDataAndMatchesNamesExactly) {
    PfxwEffect a = SimpleEffect(), b = SimpleEffect();
    b.spawners[0].startDelay = 9;
    const PfxEffectId id = Register("PFX_TWICE", a);
    EXPECT_EQ(Register("PFX_TWICE", b), id);
    EXPECT_FLOAT_EQ(PFX_GetEffect(id)->spawners[0].startDelay, 0.0f);
    EXPECT_EQ(PFX_Find("PFX_TWICE"), id);
    EXPECT_EQ(PFX_Find("pfx_twice"), 0);
    EXPECT_EQ(PFX_Find("PFX_TWIC"), 0);
    EXPECT_EQ(PFX_Find(""), 0);
    EXPECT_EQ(PFX_GetEffect(0), nullptr);
    EXPECT_EQ(StartAt(0, Vect(0, 0, 0)), 0);
    EXPECT_EQ(StartAt(-3, Vect(0, 0, 0)), 0);
    EXPECT_EQ(StartAt(PFX_TABLE_ROWS, Vect(0, 0, 0)), 0);

    // Rows 1..49 fill up; a fiftieth name is refused and leaves the others alone.
    for (int i = 2; i < PFX_TABLE_ROWS; ++i) {
        const std::string name = "PFX_FILL" + std::to_string(i);
        EXPECT_EQ(Register(name.c_str(), a), i);
    }
    EXPECT_EQ(Register("PFX_ONE_TOO_MANY", a), 0);
    EXPECT_EQ(PFX_Find("PFX_ONE_TOO_MANY"), 0);
    EXPECT_EQ(PFX_Find("PFX_FILL49"), 49);
    EXPECT_EQ(Register("PFX_TWICE", a), id);
}

TEST_F(ParticlesTest, CurvesInterpolateAndHoldTheirEnds) {
    const float keys[] = {0.0f, 0.5f, 1.0f}, values[] = {1.0f, 3.0f, -1.0f};
    struct Case {
        float x, want;
    } cases[] = {{-1, 1}, {0, 1}, {0.25f, 2}, {0.5f, 3}, {0.75f, 1}, {1, -1}, {7, -1}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(PFX_EvalCurve(c.x, 3, keys, values, nullptr), c.want) << c.x;
    EXPECT_FLOAT_EQ(PFX_EvalCurve(0.3f, 1, keys, values, nullptr), 1.0f);  // one key: a constant
    // Equal neighbouring keys give a value, never 0/0.
    const float twin[] = {0.5f, 0.5f}, twinValues[] = {2.0f, 4.0f};
    EXPECT_FALSE(std::isnan(PFX_EvalCurve(0.5f, 2, twin, twinValues, nullptr)));
    // With a second curve the result lies between the two, drawing one number each time.
    const float high[] = {2.0f, 4.0f, 0.0f};
    float lowest = 9, highest = -9;
    for (int i = 0; i < 200; ++i) {
        const uint32_t before = MATH_GetRandState();
        const float v = PFX_EvalCurve(0.25f, 3, keys, values, high);
        EXPECT_NE(MATH_GetRandState(), before);
        lowest = std::fmin(lowest, v);
        highest = std::fmax(highest, v);
    }
    EXPECT_GE(lowest, 2.0f);
    EXPECT_LE(highest, 3.0f);
    EXPECT_LT(lowest, 2.1f);
    EXPECT_GT(highest, 2.9f);
}

TEST_F(ParticlesTest, BurstsEmitTheWholePartOfTheirRate) {
    struct Case {
        float rate;
        int32_t particles;
    } cases[] = {{2.7f, 2}, {0.4f, 1}, {3.5f, 3}, {0, 1}, {10.5f, 10}};
    for (const Case& c : cases) {
        PFX_Init();
        PfxwEffect fx = SimpleEffect();
        fx.emitters[0].rate = PFXW_Const({c.rate, c.rate});
        const PfxEffectId id = Register("PFX_BURST", fx);
        EXPECT_EQ(StartAt(id, Vect(0, 0, 0)), 1);
        PFX_Update(0.25f);  // a start delay of 0 fires in the first update
        EXPECT_EQ(pfxPools.particleCount, c.particles) << c.rate;
        EXPECT_EQ(pfxPools.emitterCount, 0) << "a burst emitter lives for one update";
        EXPECT_EQ(pfxPools.spawnerCount, 0);
        PFX_Update(0.25f);
        EXPECT_EQ(pfxPools.particleCount, c.particles) << c.rate;
    }
}

TEST_F(ParticlesTest, ParticlesMoveAndDieAsComputedByHand) {
    // Speed 2 along the local up, which the game's axes turn into world -z.
    // Each update: drag, gravity, then the move.
    struct Case {
        const char* what;
        float gravity, dragTime;
        float z[3];  // after each update of 0.25 s
    } cases[] = {
        {"free flight", 0, 0, {-0.5f, -1.0f, -1.5f}},
        {"gravity lifts", 4, 0, {-0.75f, -1.75f, -3.0f}},       // v: -3, -4, -5
        {"gravity pulls down", -4, 0, {-0.25f, -0.25f, 0.0f}},  // v: -1, 0, 1
        {"drag halves", 0, 0.5f, {-0.25f, -0.375f, -0.4375f}},  // v: -1, -0.5, -0.25
    };
    for (const Case& c : cases) {
        PFX_Init();
        PfxwEffect fx = SimpleEffect();
        fx.particles[0].gravity = c.gravity;
        fx.particles[0].dragTime = c.dragTime;
        StartAt(Register("PFX_MOVE", fx), Vect(5, 6, 7));
        for (int u = 0; u < 3; ++u) {
            PFX_Update(0.25f);
            ASSERT_EQ(pfxPools.particleCount, 2) << c.what;
            for (int i = 0; i < 2; ++i) {
                const PfxParticle* p = pfxPools.particles[i];
                EXPECT_FLOAT_EQ(p->position.x, 5) << c.what;
                EXPECT_FLOAT_EQ(p->position.y, 6) << c.what;
                EXPECT_FLOAT_EQ(p->position.z, 7 + c.z[u]) << c.what << " update " << u;
            }
        }
        PFX_Update(0.25f);  // age 1 = life: gone
        EXPECT_EQ(pfxPools.particleCount, 0) << c.what;
    }
}

TEST_F(ParticlesTest, SpawnersRepeatAndEmittersKeepTheirRhythm) {
    PfxwEffect fx = SimpleEffect();
    fx.spawners[0].repeatCount = 2;  // three firings
    fx.spawners[0].repeatInterval = 0.5f;
    fx.emitters[0].rate = PFXW_Const({1.5f, 1.5f});
    fx.emitters[0].particleLife = PFXW_Const({10, 10});
    StartAt(Register("PFX_REPEAT", fx), Vect(0, 0, 0));
    const int32_t want[] = {1, 1, 2, 2, 3, 3, 3};
    for (int32_t w : want) {
        PFX_Update(0.25f);
        EXPECT_EQ(pfxPools.particleCount, w);
    }
    EXPECT_EQ(pfxPools.spawnerCount, 0);

    // A continuous emitter: 10 per second for a second, sampled at 0.1 s steps.
    PFX_Init();
    PfxwEffect steady = SimpleEffect();
    steady.emitters[0].lifeMin = 1;
    steady.emitters[0].rate = PFXW_Const({10, 10});
    steady.emitters[0].particleLife = PFXW_Const({10, 10});
    StartAt(Register("PFX_STEADY", steady), Vect(0, 0, 0));
    for (int i = 0; i < 12; ++i) PFX_Update(0.1f);
    EXPECT_NEAR(pfxPools.particleCount, 10, 1);
    EXPECT_EQ(pfxPools.emitterCount, 0);
}

TEST_F(ParticlesTest, FullPoolsRefuseWithoutHarmingLiveEffects) {
    // 2000 long-lived particles in one go.
    PfxwEffect big = SimpleEffect();
    big.emitters[0].rate = PFXW_Const({2500.5f, 2500.5f});
    big.emitters[0].particleLife = PFXW_Const({1, 1});
    const PfxEffectId bigId = Register("PFX_BIG", big);
    const int32_t first = StartAt(bigId, Vect(0, 0, 0));
    PFX_Update(0.25f);
    ASSERT_EQ(pfxPools.particleCount, PFX_MAX_PARTICLES);

    // Another effect's continuous emitter finds the pool full: it makes
    // nothing, but its clock runs on, so it does not catch up later.
    PfxwEffect steady = SimpleEffect();
    steady.emitters[0].lifeMin = 2;
    steady.emitters[0].rate = PFXW_Const({4, 4});
    steady.emitters[0].particleLife = PFXW_Const({5, 5});
    const int32_t second = StartAt(Register("PFX_STEADY", steady), Vect(1, 1, 1));
    PFX_Update(0.25f);
    PFX_Update(0.25f);
    EXPECT_EQ(pfxPools.particleCount, PFX_MAX_PARTICLES);
    for (int32_t i = 0; i < pfxPools.particleCount; ++i) {
        ASSERT_EQ(pfxPools.particles[i]->instanceId, first);
        ASSERT_FLOAT_EQ(pfxPools.particles[i]->position.z, -1.5f);
    }
    PFX_Update(0.25f);  // the big effect's particles die (age 1)
    PFX_Update(0.25f);
    // Only what is due now comes out: about one emission per 0.25 s, not a backlog.
    EXPECT_LE(pfxPools.particleCount, 2);
    for (int32_t i = 0; i < pfxPools.particleCount; ++i) EXPECT_EQ(pfxPools.particles[i]->instanceId, second);

    // Spawners: 49 live at most; an effect that does not fit keeps the ones made.
    PFX_Init();
    PfxwEffect waiting = SimpleEffect();
    waiting.spawners[0].startDelay = 100;
    const PfxEffectId waitId = Register("PFX_WAIT", waiting);
    for (int i = 1; i < PFX_MAX_SPAWNERS; ++i) EXPECT_EQ(StartAt(waitId, Vect(0, 0, 0)), i);
    waiting.spawners.push_back(waiting.spawners[0]);
    EXPECT_EQ(StartAt(Register("PFX_WAIT2", waiting), Vect(0, 0, 0)), 0);
    EXPECT_EQ(pfxPools.spawnerCount, PFX_MAX_SPAWNERS);
    EXPECT_EQ(StartAt(waitId, Vect(0, 0, 0)), 0);

    // Emitters: 100 at most; a firing that finds no room still counts as a repeat.
    PFX_Init();
    PfxwEffect many = SimpleEffect();
    many.emitters[0].lifeMin = 100;
    many.emitters[0].rate = PFXW_Const({0, 0});
    many.spawners[0].repeatCount = 149;
    many.spawners[0].repeatInterval = 0;
    StartAt(Register("PFX_MANY", many), Vect(0, 0, 0));
    for (int i = 0; i < 150; ++i) PFX_Update(0.01f);
    EXPECT_EQ(pfxPools.emitterCount, PFX_MAX_EMITTERS);
    EXPECT_EQ(pfxPools.spawnerCount, 0);
}

TEST_F(ParticlesTest, TypesFramesAndColours) {
    PfxwEffect fx = SimpleEffect();
    fx.emitters[0].rate = PFXW_Const({20.5f, 20.5f});
    fx.particles.push_back(fx.particles[0]);
    fx.emitters[0].types = {0, 1};  // only the first is ever chosen
    PfxwParticle& p = fx.particles[0];
    p.firstFrame = 4;
    p.lastFrame = 7;
    p.frameMode = 1;
    p.colourA = PFXW_Const({1, 0.5f, 0.25f, 0.5f});
    p.colourB = PFXW_Const({0, 0, 0, 0});
    const PfxEffectId id = Register("PFX_FRAMES", fx);
    StartAt(id, Vect(0, 0, 0));
    PFX_Update(0.25f);
    ASSERT_EQ(pfxPools.particleCount, 20);
    const PfxEffect* e = PFX_GetEffect(id);
    for (int32_t i = 0; i < 20; ++i) {
        const PfxParticle* q = pfxPools.particles[i];
        EXPECT_EQ(q->def, &e->particles[0]);
        EXPECT_EQ(q->frame, 5);                  // a quarter of the life
        EXPECT_EQ(q->colour, 0x7FFF7F3Fu);       // colour A, mix 0: a 127, r 255, g 127, b 63
    }
    PFX_Update(0.5f);
    EXPECT_EQ(pfxPools.particles[0]->frame, 7);  // the last quarter

    // Looping frames advance about 1 / frame time per second and wrap to the first.
    PFX_Init();
    PfxwEffect loop = SimpleEffect();
    loop.emitters[0].rate = PFXW_Const({1.5f, 1.5f});
    loop.emitters[0].particleLife = PFXW_Const({10, 10});
    loop.particles[0].firstFrame = 4;
    loop.particles[0].lastFrame = 7;
    loop.particles[0].frameMode = 2;
    loop.particles[0].frameTime = 0.1f;
    StartAt(Register("PFX_LOOP", loop), Vect(0, 0, 0));
    PFX_Update(0.01f);
    int32_t changes = 0, wraps = 0, last = pfxPools.particles[0]->frame;
    EXPECT_GE(last, 4);
    EXPECT_LE(last, 6);
    for (int i = 0; i < 200; ++i) {  // two seconds
        PFX_Update(0.01f);
        const int32_t now = pfxPools.particles[0]->frame;
        if (now != last) {
            ++changes;
            if (now == 4 && last == 7) ++wraps;
            else EXPECT_EQ(now, last + 1);
        }
        last = now;
    }
    EXPECT_NEAR(changes, 20, 2);
    EXPECT_GE(wraps, 4);

    // Keeping the emitter's colour: the spawner's red, green and blue, the curves' alpha.
    PFX_Init();
    PfxwEffect kept = SimpleEffect();
    kept.spawners[0].rgb[0] = 256 + 10;
    kept.spawners[0].rgb[1] = 20;
    kept.spawners[0].rgb[2] = 30;
    kept.particles[0].keepEmitterColour = true;
    kept.particles[0].colourA = PFXW_Const({0, 0, 0, 0.5f});
    StartAt(Register("PFX_KEPT", kept), Vect(0, 0, 0));
    PFX_Update(0.25f);
    EXPECT_EQ(pfxPools.particles[0]->colour, 0x7F0A141Eu);
}

TEST_F(ParticlesTest, SubEmittersStartAtBirthOnTheWayAndAtDeath) {
    // The parent (type 0) flies up 0.5 per update of 0.25 s and lives 1 s. At
    // birth it takes along emitter 2, which rides on it and emits 4 per second
    // of the parent's life; half way and at death it leaves emitter 1, a burst
    // of one particle, where it is. Children (type 1) stand still.
    PfxwEffect fx = SimpleEffect();
    fx.emitters[0].rate = PFXW_Const({1.5f, 1.5f});
    PfxwEmitter burst = fx.emitters[0];
    burst.types = {1};
    burst.speed = PFXW_Const({0, 0});
    burst.particleLife = PFXW_Const({10, 10});
    PfxwEmitter rider = burst;
    rider.rate = PFXW_Const({4, 4});
    fx.emitters.push_back(burst);
    fx.emitters.push_back(rider);
    PfxwParticle child = fx.particles[0];
    fx.particles[0].subEmitters = {{2, 0.0f}, {1, 0.5f}, {1, 1.0f}};
    fx.particles.push_back(child);
    const PfxEffectId id = Register("PFX_SUBS", fx);
    const PfxEffect* e = PFX_GetEffect(id);
    StartAt(id, Vect(0, 0, 0));

    auto childHeights = [&]() {
        std::vector<float> z;
        for (int32_t i = 0; i < pfxPools.particleCount; ++i)
            if (pfxPools.particles[i]->def == &e->particles[1]) z.push_back(pfxPools.particles[i]->position.z);
        std::sort(z.begin(), z.end());
        return z;
    };
    const size_t children[] = {0, 1, 3, 4, 6};
    for (size_t n : children) {
        PFX_Update(0.25f);
        EXPECT_EQ(childHeights().size(), n);
    }
    // Rider: at the parent's heights -0.5, -1, -1.5, then once more where it
    // was left; half way: -0.5; death: -1.5 (the parent does not move when it dies).
    const std::vector<float> want = {-1.5f, -1.5f, -1.5f, -1.0f, -0.5f, -0.5f};
    EXPECT_EQ(childHeights(), want);
    EXPECT_EQ(pfxPools.emitterCount, 0);
    PFX_Update(0.25f);
    EXPECT_EQ(childHeights().size(), 6u);
}

// Each placement keeps its up and turns its forward to be perpendicular to it:
// an effect started along a slope, a spawner record with a tilted forward, and
// a rider, which points along its particle's travel.
TEST_F(ParticlesTest, PlacementsKeepTheirUpAndBendTheirForward) {
    auto expectVect = [](const Vect& got, const Vect& want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
        EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
    };
    const float h = std::sqrt(0.5f);

    PfxwEffect fx = SimpleEffect();
    fx.emitters[0].lifeMin = 10;  // stays live to be looked at
    fx.spawners[0].forward[2] = 1;  // (0, 1, 1) against the record's up (0, 0, 1)
    const PfxEffectId id = Register("PFX_AXES", fx);
    const Vect at(0, 0, 0), slope(0, 1, -1), up(0, 0, -2);
    PFX_Start(id, &at, &slope, &up);
    ASSERT_EQ(pfxPools.spawnerCount, 1);
    expectVect(pfxPools.spawners[0]->up, Vect(0, 0, -1), "effect up");
    expectVect(pfxPools.spawners[0]->forward, Vect(0, 1, 0), "effect forward");

    // The record's local up (0, 0, 1) is the effect's up, world (0, 0, -1).
    PFX_Update(0.25f);
    ASSERT_EQ(pfxPools.emitterCount, 1);
    expectVect(pfxPools.emitters[0]->up, Vect(0, 0, -1), "emitter up");
    expectVect(pfxPools.emitters[0]->forward, Vect(0, 1, 0), "emitter forward");

    PfxEmitter rider{};
    PfxParticle particle{};
    particle.position = Vect(1, 2, 3);
    particle.velocity = Vect(0, 5, 0);
    PFX_EmitterFollowParticle(&rider, &particle);
    expectVect(rider.position, Vect(1, 2, 3), "rider position");
    expectVect(rider.up, Vect(0, 1, 0), "rider up");
    expectVect(rider.forward, Vect(h, 0, h), "rider forward");
}

TEST_F(ParticlesTest, StopClearAndAZeroStep) {
    PfxwEffect fx = SimpleEffect();
    fx.emitters[0].lifeMin = 5;
    fx.emitters[0].rate = PFXW_Const({4, 4});
    fx.emitters[0].particleLife = PFXW_Const({10, 10});
    const PfxEffectId id = Register("PFX_LONG", fx);
    const int32_t a = StartAt(id, Vect(0, 0, 0)), b = StartAt(id, Vect(0, 0, 0));
    EXPECT_EQ(b, a + 1);
    for (int i = 0; i < 4; ++i) PFX_Update(0.25f);
    const int32_t both = pfxPools.particleCount;
    EXPECT_GT(both, 4);

    // A zero step changes nothing, not even the current object.
    GameObject marker{};
    objectLists.current = &marker;
    const uint32_t rand = MATH_GetRandState();
    PFX_Update(0);
    EXPECT_EQ(objectLists.current, &marker);
    EXPECT_EQ(MATH_GetRandState(), rand);
    EXPECT_EQ(pfxPools.particleCount, both);
    PFX_Update(0.25f);
    EXPECT_EQ(objectLists.current, nullptr);

    PFX_Stop(a, true);  // its emitter goes, its particles stay
    EXPECT_EQ(pfxPools.emitterCount, 1);
    const int32_t kept = pfxPools.particleCount;
    PFX_Stop(a, false);
    EXPECT_EQ(pfxPools.particleCount, kept / 2);
    for (int32_t i = 0; i < pfxPools.particleCount; ++i) EXPECT_EQ(pfxPools.particles[i]->instanceId, b);

    PFX_StopForObject(&marker);  // nothing follows an object in this game
    EXPECT_EQ(pfxPools.particleCount, kept / 2);

    PFX_Clear();
    EXPECT_EQ(pfxPools.particleCount + pfxPools.emitterCount + pfxPools.spawnerCount, 0);
    EXPECT_EQ(StartAt(id, Vect(0, 0, 0)), 1);
    PFX_Update(0.25f);
    PFX_Update(0.25f);
    EXPECT_EQ(pfxPools.particleCount, 1);
}

TEST_F(ParticlesTest, HugeRatesAreCappedPerUpdate) {
    PfxwEffect fx = SimpleEffect();
    fx.emitters[0].lifeMin = 1;
    fx.emitters[0].rate = PFXW_Const({1e9f, 1e9f});
    StartAt(Register("PFX_FLOOD", fx), Vect(0, 0, 0));
    for (int i = 0; i < 5; ++i) PFX_Update(0.1f);  // would take seconds without the cap
    EXPECT_EQ(pfxPools.particleCount, PFX_MAX_PARTICLES);
}

TEST_F(ParticlesTest, ColourVariantsCarryTheReplacementMaterial) {
    TempFolder install, data;
    WSTR_Copy(appPaths.installDir, APP_PATH_SIZE, install.Wide().c_str());
    WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, data.Wide().c_str());
    LOG_Open();
    MTL_Reset();
    const int32_t red = MTL_Create("MTL_PFX_RED", MTL_TYPE_PNCT, ORDER_FX);
    const int32_t blue = MTL_Create("MTL_PFX_BLUE", MTL_TYPE_PNCT, ORDER_FX);

    // The source: one red type and one spark type.
    PfxwEffect fx = SimpleEffect();
    fx.particles[0].texture = "TEX_PFX_RED";
    fx.particles.push_back(fx.particles[0]);
    fx.particles[1].texture = "TEX_PFX_SPARK";
    fx.emitters[0].types = {0, 1};
    const std::vector<uint8_t> bytes = PFXW_Write(fx, nullptr);
    std::vector<uint8_t> archive;
    std::string why;
    ASSERT_TRUE(LMO_BuildArchive({{"TXT_GAMEID", {'#', 'G', 'A', 'M', 'E', 'I', 'D', ' ', 'T', 'S', 'V', 'N'}},
                                  {"PFX_SRC", bytes}},
                                 &archive, &why))
        << why;
    std::ofstream(install.path / "Tessavon.lmo", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), (std::streamsize)archive.size());
    ASSERT_TRUE(LMO_FindArchives());
    char* kept = LMO_LoadCID("PFX_SRC", true);
    ASSERT_NE(kept, nullptr);
    const PfxEffectId source = PFX_Register("PFX_SRC", kept, lmoCurrentEntry.size);
    ASSERT_EQ(source, 1);
    const int32_t spark = PFX_GetEffect(source)->particles[1].material;
    EXPECT_EQ(PFX_GetEffect(source)->particles[0].material, red);
    EXPECT_NE(spark, 0);
    EXPECT_EQ(MTL_Get(spark)->type, MTL_TYPE_PNCT);  // made for the texture, quads over PNCT

    PFX_LoadAs("PFX_SRC", "PFX_SRC_BLUE");
    const PfxEffectId variant = PFX_Find("PFX_SRC_BLUE");
    ASSERT_EQ(variant, 2);
    PFX_ReplaceMaterial(variant, red, blue);
    PFX_ReplaceMaterial(0, red, blue);  // nothing
    const PfxEffect* v = PFX_GetEffect(variant);
    EXPECT_NE(v->entry, PFX_GetEffect(source)->entry);  // a copy of its own
    EXPECT_EQ(v->particles[0].material, blue);
    EXPECT_EQ(v->particles[1].material, spark);
    EXPECT_EQ(PFX_GetEffect(source)->particles[0].material, red);

    // A missing source makes nothing, and starting the missing variant does nothing.
    PFX_LoadAs("PFX_NOPE", "PFX_NOPE_BLUE");
    EXPECT_EQ(PFX_Find("PFX_NOPE_BLUE"), 0);
    EXPECT_EQ(StartAt(PFX_Find("PFX_NOPE_BLUE"), Vect(0, 0, 0)), 0);
    EXPECT_EQ(pfxPools.spawnerCount, 0);
    LOG_Close(false);
}

namespace {

std::vector<std::string> SeedNames(const char* kind) {
    std::vector<std::string> names;
    const std::filesystem::path dir = std::filesystem::path(TSV_BUILD_DIR) / "fuzz-seeds" / kind;
    for (const auto& f : std::filesystem::directory_iterator(dir)) names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Seed(const char* kind, const std::string& cid) {
    std::ifstream f(std::filesystem::path(TSV_BUILD_DIR) / "fuzz-seeds" / kind / cid, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(ParticlesTest, GameContentHasEveryEffectWithQuadMaterials) {
    MTL_Reset();
    const std::vector<std::string> effects = SeedNames("PFX");
    const std::vector<std::string> textures = SeedNames("TEX");
    const std::vector<std::string> materials = SeedNames("MTL");
    std::vector<std::string> entries;
    for (const std::string& cid : effects) {
        entries.push_back(Seed("PFX", cid));
        ASSERT_NE(PFX_Register(cid.c_str(), entries.back().data(), (int32_t)entries.back().size()), 0) << cid;
    }
    // With the sixteen variants the table must still have room.
    EXPECT_LE(effects.size() + 16, 49u);
    const char* named[] = {"PFX_BADDIESEXPLO_BIG", "PFX_BADDIESEXPLO_SM", "PFX_FIREFLASH", "PFX_CRAFTEXPLO01",
                           "PFX_CRAFTEXPLO02", "PFX_BLOCKEXPLO_BIG", "PFX_BLOCKEXPLO_SM", "PFX_MAXPOWER",
                           "PFX_COLLECTED", "PFX_GONE_RED", "PFX_FIREWORK01", "PFX_FIREWORK02", "PFX_SPRAY_RED"};
    for (const char* cid : named) EXPECT_NE(PFX_Find(cid), 0) << cid;

    // Every texture is in the archive, and its material is a quad material over PNCT.
    auto has = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    for (const std::string& cid : effects) {
        const PfxEffect* fx = PFX_GetEffect(PFX_Find(cid.c_str()));
        for (int32_t i = 0; i < fx->particleCount; ++i) {
            const std::string tex = fx->particles[i].texture;
            EXPECT_TRUE(has(textures, tex)) << cid << " " << tex;
            const std::string mtl = "MTL" + tex.substr(3);
            ASSERT_TRUE(has(materials, mtl)) << cid << " " << mtl;
            EXPECT_NE(Seed("MTL", mtl).find("#MRM QUAD_PNCT"), std::string::npos) << mtl;
        }
    }
    // The variant sources draw only with the material their variants replace.
    const std::pair<const char*, const char*> sources[] = {{"PFX_GONE_RED", "TEX_PFX_RED"},
                                                           {"PFX_FIREWORK01", "TEX_PFX_GREEN"},
                                                           {"PFX_FIREWORK02", "TEX_PFX_GREEN"},
                                                           {"PFX_SPRAY_RED", "TEX_PFX_RED"}};
    for (const auto& [cid, tex] : sources) {
        const PfxEffect* fx = PFX_GetEffect(PFX_Find(cid));
        for (int32_t i = 0; i < fx->particleCount; ++i) EXPECT_STREQ(fx->particles[i].texture, tex) << cid;
    }
    for (const char* colour : {"RED", "GREEN", "BLUE", "YELLOW", "PURPLE"})
        EXPECT_NE(Seed("MTL", std::string("MTL_PFX_") + colour).find("#MRM QUAD_PNCT"), std::string::npos) << colour;

    // Each effect shows particles and then ends by itself, within the pools.
    for (const std::string& cid : effects) {
        PFX_Clear();
        StartAt(PFX_Find(cid.c_str()), Vect(15, 20, -1));
        int32_t most = 0;
        float t = 0;
        for (; t < 10 && pfxPools.spawnerCount + pfxPools.emitterCount + pfxPools.particleCount > 0; t += 0.01f) {
            PFX_Update(0.01f);
            most = std::max(most, pfxPools.particleCount);
        }
        EXPECT_GT(most, 0) << cid;
        EXPECT_LT(most, PFX_MAX_PARTICLES / 4) << cid;
        EXPECT_LT(t, 4.0f) << cid << " runs too long";
    }
}

TEST_F(ParticlesTest, DrawQueuesCameraFacingQuadsWithTheirAtlasTile) {
    MEM_F_Init();
    MEM_F_Reset();
    MTL_Reset();
    const int32_t quads = MTL_Create("MTL_PFX_TEST", MTL_TYPE_PNCT, ORDER_FX);
    const int32_t screen = MTL_Create("MTL_PFX_SCREENTEST", MTL_TYPE_PRCT, ORDER_FX);
    PfxwEffect fx = SimpleEffect();
    fx.emitters[0].rate = PFXW_Const({1.5f, 1.5f});
    fx.emitters[0].size = PFXW_Const({0.5f, 0.5f});
    fx.particles[0].uStep = fx.particles[0].vStep = 0.5f;  // a 2 x 2 atlas
    fx.particles[0].firstFrame = fx.particles[0].lastFrame = 3;
    fx.particles[0].sizeFactor = PFXW_Const({2});
    fx.particles[0].colourA = fx.particles[0].colourB = PFXW_Const({1, 0, 0, 1});
    fx.particles.push_back(fx.particles[0]);
    fx.particles[1].texture = "TEX_PFX_SCREENTEST";  // a screen-space material: skipped
    fx.emitters.push_back(fx.emitters[0]);
    fx.emitters[1].types = {1};
    fx.spawners.push_back(fx.spawners[0]);
    fx.spawners[1].emitter = 1;
    const PfxEffectId id = Register("PFX_DRAW", fx);
    ASSERT_EQ(PFX_GetEffect(id)->particles[0].material, quads);
    ASSERT_EQ(PFX_GetEffect(id)->particles[1].material, screen);
    StartAt(id, Vect(1, 2, 3));
    PFX_Update(0.25f);
    ASSERT_EQ(pfxPools.particleCount, 2);
    for (int32_t i = 0; i < 2; ++i) pfxPools.particles[i]->angle = 0;

    camera.forward = Vect(0, 1, 0);
    camera.up = Vect(0, 0, -1);
    PFX_Draw();
    auto* m = static_cast<MRM_QuadPNCT*>(MTL_Get(quads));
    ASSERT_NE(m->head, nullptr);
    ASSERT_EQ(m->head->count, 6);  // one quad as two triangles
    EXPECT_EQ(static_cast<MRM_QuadPRCT*>(MTL_Get(screen))->head, nullptr);

    // Half-size 0.5 x 0.5 x 2 = 0.5; up is -z and the side (forward x up) is -x.
    const PNCT_Vect* v = m->head->vertices;
    const float z = 3 - 0.5f;  // the particle flew up 0.5
    struct Corner {
        int index;
        float x, z, u, v;
    } corners[] = {{0, 1.5f, z + 0.5f, 0.5f, 0.5f}, {1, 0.5f, z + 0.5f, 1, 0.5f}, {2, 1.5f, z - 0.5f, 0.5f, 1},
                   {5, 0.5f, z - 0.5f, 1, 1}};
    for (const Corner& c : corners) {
        EXPECT_FLOAT_EQ(v[c.index].x, c.x) << c.index;
        EXPECT_FLOAT_EQ(v[c.index].y, 2) << c.index;
        EXPECT_FLOAT_EQ(v[c.index].z, c.z) << c.index;
        EXPECT_FLOAT_EQ(v[c.index].u, c.u) << c.index;
        EXPECT_FLOAT_EQ(v[c.index].v, c.v) << c.index;
        EXPECT_EQ(v[c.index].colour, 0xFFFF0000u);
        EXPECT_FLOAT_EQ(v[c.index].ny, -1);
    }
    MEM_F_Reset();
}

#include "game/spawners.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "app/timer.h"
#include "editor/editor.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "game/objects.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "render/fades.h"

SpawnerTable spawnerTable;

namespace {

// Segments shorter than this have no direction: path following passes over them.
constexpr float kMinSegment = 1e-6f;

bool HasPrefix(const char* name, const char* prefix) {
    return name && strncasecmp(name, prefix, std::strlen(prefix)) == 0;
}

// Where a spawner puts what it creates: the cell centre on the surface for
// types that do not follow the ground, else the cell corner on the terrain.
Vect StartPosition(const Spawner& sp, const BaddieType& T) {
    if (T.noGroundFollow) {
        const float x = (float)sp.x + 0.5f, y = (float)sp.y + 0.5f;
        return Vect(x, y, BLK_SurfaceHeight(x, y));
    }
    return Vect((float)sp.x, (float)sp.y, MAP_GetHeight((float)sp.x, (float)sp.y));
}

void RunLevelEnd(float dt) {
    BaddieState& b = baddieState;
    if (b.levelEndTimer > 0.01f) {
        float t = b.levelEndTimer - dt / 6.0f;
        const float target = (t - 0.7f) / 0.3f;
        gameState.scrollTarget = target > 0 ? target : 0;
        float a = 1 - (t - 0.5f) / 0.3f, e = 1 - t / 0.8f;
        b.endRampA = a < 0 ? 0 : a > 1 ? 1 : a;
        b.endRampB = e < 0 ? 0 : e > 1 ? 1 : e;
        if (t < 0.15f) FADE_SetLevel(t / 0.15f);
        if (t <= 0.01f) {
            t = 0.01f;
            b.levelEndDone = LEV_Complete() ? 2 : 1;
            FADE_Start(0, 1, 1);
        }
        b.levelEndTimer = t;
        return;
    }
    // The stage-complete request is repeated until it is taken: a pause or a
    // lost focus at the very end must not leave a level that never ends.
    if (b.levelEndDone == 1 && LEV_Complete()) b.levelEndDone = 2;
}

void CountOnScreen(float s) {
    int32_t n = 0;
    for (GameObject* b : liveBaddies)
        if (b && b->position.y > s + 2 && b->position.y < s + 12) ++n;
    baddieState.onScreen = n;
}

void FireSpawners(float s) {
    for (int32_t i = 0; i < spawnerTable.count && i < SPAWN_MAX; ++i) {
        Spawner& sp = spawnerTable.spawners[i];
        if (sp.spawned || sp.type <= 0 || sp.type >= BAD_TYPE_COUNT) continue;
        const float y = (float)sp.y;
        if (!(y > s - 4 && y < s + 24)) continue;
        const char* name = baddieTypes[sp.type].name;
        if (HasPrefix(name, "BOT")) {
            if (!(gameState.scrollTarget > 0 && y < s - 3)) continue;
        } else if (HasPrefix(name, "REV")) {
            if (!(gameState.scrollTarget < 0)) continue;
        }
        SPAWN_Trigger(&sp);
    }
}

}  // namespace

void SPAWN_ClearAll() {
    BAD_ResetLevel();
    spawnerTable.count = 0;
}

Spawner* SPAWN_New(int32_t x, int32_t y) {
    spawnerTable.selected = nullptr;
    if (spawnerTable.count >= SPAWN_MAX) return nullptr;
    Spawner& s = spawnerTable.spawners[spawnerTable.count++];
    s = Spawner{};
    s.type = spawnerTable.currentType;
    s.x = x;
    s.y = y;
    spawnerTable.selected = &s;
    return &s;
}

void SPAWN_Update() {
    const float dt = frameTimer.gameDt;
    const float s = levelState.scrollRow;
    baddieState.startGrace -= dt;
    baddieState.bossInvulnerable -= dt;
    RunLevelEnd(dt);
    CountOnScreen(s);
    if (!editorState.active) FireSpawners(s);
}

void SPAWN_Trigger(Spawner* sp) {
    sp->spawned = 1;
    if (sp->type <= 0 || sp->type >= BAD_TYPE_COUNT || !baddieTypes[sp->type].name) return;
    const BaddieType& T = baddieTypes[sp->type];
    const float s = levelState.scrollRow;

    if (T.kind == BADDIE_CAPSULE) {
        GameObject* capsule = OBJ_New(PWR_Process);
        capsule->position = StartPosition(*sp, T);
        capsule->userI1 = T.score;
        if (gameState.difficulty == 2 && sp->type == BAD_FindType("C_50Power"))
            capsule->userI1 = baddieTypes[BAD_FindType("C_25Power")].score;
        capsule->userI2 = 1;
        return;
    }

    // After a restart from a checkpoint, baddies that would appear right on top
    // of the craft are dropped. Turrets stay; so do the boss (the level could
    // never end without it) and the baddies that come in from behind (they
    // can never be that far ahead).
    if (T.kind != BADDIE_TURRET && T.kind != BADDIE_BOSS && !HasPrefix(T.name, "BOT") &&
        gameState.checkpointRow > 8 && !((float)sp->y > s + 18))
        return;

    for (int32_t i = 0; i < sp->count; ++i) {
        const int32_t slot = BAD_FreeSlot();
        if (slot < 0) continue;
        GameObject* b = OBJ_New(BAD_Process);
        b->source = sp;
        b->userI1 = sp->type;
        b->userF2 = T.scale * sp->scale * 3.0f * (float)i * T.spacing;
        b->position = StartPosition(*sp, T);
        MATH_YawBasis(&b->forward, &b->up, sp->rotation * MATH_TWO_PI);
        const float k = T.scale * sp->scale;
        b->scale = Vect(k, k, k);
        baddieState.spawned++;
        liveBaddies[slot] = b;
    }
}

bool SPAWN_FollowPath(Spawner* sp, float speed, float smoothing, float* distance, Vect* direction, float offsetX,
                      float offsetY) {
    GameObject* obj = objectLists.current;
    const int32_t n = sp->pointCount < SPAWN_MAX_POINTS ? sp->pointCount : SPAWN_MAX_POINTS;
    if (!obj || n <= 0) return false;
    const float dt = frameTimer.gameDt;
    const bool loop = sp->points[n - 1].length < SPAWN_LOOP_LENGTH;
    *distance += speed * dt;
    float r = *distance;
    int32_t k = 0;
    while (sp->points[k].length < r) {
        r -= sp->points[k].length;
        ++k;
        if (!loop) {
            if (k >= n - 1) return true;
        } else if (k >= n) {
            k = 0;
            *distance = r;
            break;
        }
    }
    const PathPoint& A = sp->points[k];
    const PathPoint& B = sp->points[k + 1 < n ? k + 1 : 0];
    // A segment without length (a one-point path, or two equal points in a
    // row) holds the object at its start instead of dividing by zero.
    const float f = A.length > kMinSegment ? r / A.length : 0.0f;
    Vect dir((float)(B.dx - A.dx), (float)(B.dy - A.dy), 0);
    dir.Normalise();
    *direction = dir;
    const float tx = (float)sp->x + offsetX + (float)A.dx + (float)(B.dx - A.dx) * f;
    const float ty = (float)sp->y + offsetY + (float)A.dy + (float)(B.dy - A.dy) * f;
    const float ease = smoothing > 0 ? dt / smoothing : 1.0f;
    obj->position.x += (tx - obj->position.x) * ease;
    obj->position.y += (ty - obj->position.y) * ease;
    return false;
}

Spawner* SPAWN_Copy(int32_t x, int32_t y) {
    Spawner* from = spawnerTable.selected;
    if (!from || spawnerTable.count >= SPAWN_MAX) return nullptr;
    Spawner& s = spawnerTable.spawners[spawnerTable.count++];
    s = *from;
    s.x = x;
    s.y = y;
    s.spawned = 0;
    spawnerTable.selected = &s;
    spawnerTable.selectedPoint = 0;
    return &s;
}

void SPAWN_Delete(Spawner* spawner) {
    const int32_t i = (int32_t)(spawner - spawnerTable.spawners);
    if (i < 0 || i >= spawnerTable.count) return;
    for (int32_t k = i; k + 1 < spawnerTable.count; ++k) spawnerTable.spawners[k] = spawnerTable.spawners[k + 1];
    spawnerTable.count--;
    spawnerTable.selected = nullptr;
    spawnerTable.selectedPoint = 0;
}

void SPAWN_AddPathPoint(int32_t x, int32_t y) {
    Spawner* sp = spawnerTable.selected;
    if (!sp || sp->pointCount >= SPAWN_MAX_POINTS) return;
    if (sp->pointCount == 0) {
        sp->points[0] = PathPoint{};
        sp->pointCount = 1;
    }
    if (sp->pointCount >= SPAWN_MAX_POINTS) return;
    PathPoint p;
    p.dx = (int16_t)(x - sp->x);
    p.dy = (int16_t)(y - sp->y);
    int32_t& sel = spawnerTable.selectedPoint;
    if (sel <= 0 || sel >= sp->pointCount) {
        sp->points[sp->pointCount++] = p;
        return;
    }
    for (int32_t i = 0; i < sp->pointCount; ++i)
        if (sp->points[i].dx == p.dx && sp->points[i].dy == p.dy) return;
    for (int32_t i = sp->pointCount; i > sel + 1; --i) sp->points[i] = sp->points[i - 1];
    sp->points[sel + 1] = p;
    sp->pointCount++;
    sel = sel + 1;
}

int32_t SPAWN_PickPathPoint(int32_t x, int32_t y) {
    Spawner* sp = spawnerTable.selected;
    if (!sp) return 0;
    const int32_t dx = x - sp->x, dy = y - sp->y;
    for (int32_t i = 1; i < sp->pointCount; ++i) {
        if (sp->points[i].dx == dx && sp->points[i].dy == dy) {
            spawnerTable.selectedPoint = i;
            return i;
        }
    }
    const int32_t sel = spawnerTable.selectedPoint;
    if (sel > 0 && sel < sp->pointCount) {
        sp->points[sel].dx = (int16_t)dx;
        sp->points[sel].dy = (int16_t)dy;
    }
    return 0;
}

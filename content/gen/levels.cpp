// The 50 stages. Each is a corridor laid out by rule from its stage number:
// it grows longer, narrower and busier stage by stage, with block waves that
// hold the scroll until they are cleared, baddie groups between them,
// checkpoints, and an end mark or a boss. The levels are written through the
// game's own level writer, so the game reads exactly what the writer keeps.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/memory.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/levelfile.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "game/scenery.h"
#include "game/spawners.h"
#include "lib/registry.h"
#include "render/materials.h"

namespace {

// A small generator of our own so that the stages never depend on the game's.
struct Dice {
    uint32_t s;
    explicit Dice(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    int Int(int lo, int hi) { return lo + (int)(Next() % (uint32_t)(hi - lo + 1)); }
    float Unit() { return (float)(Next() & 0xFFFF) / 65535.0f; }
    bool Chance(float p) { return Unit() < p; }
};

struct Theme {
    float fog[3];
    float ambient[3];
    float fogMin, fogMax;
    float floorTint[3];
};

// One look per five stages: dusk blue, acid green, rust, violet night, ice,
// ember, deep sea, sand storm, toxic, and the last citadel. Ambient light stays
// within 0..1/3, the range the editor's lighting panel offers: the scene light
// is 2.5 times it.
const Theme kThemes[10] = {
    {{0.10f, 0.14f, 0.25f}, {0.25f, 0.25f, 0.27f}, 14, 55, {0.50f, 0.52f, 0.58f}},
    {{0.08f, 0.20f, 0.12f}, {0.23f, 0.26f, 0.23f}, 13, 52, {0.48f, 0.56f, 0.48f}},
    {{0.26f, 0.14f, 0.08f}, {0.27f, 0.23f, 0.20f}, 12, 50, {0.58f, 0.48f, 0.42f}},
    {{0.16f, 0.08f, 0.24f}, {0.23f, 0.21f, 0.27f}, 12, 48, {0.52f, 0.46f, 0.58f}},
    {{0.30f, 0.36f, 0.42f}, {0.28f, 0.29f, 0.32f}, 14, 50, {0.58f, 0.62f, 0.68f}},
    {{0.30f, 0.08f, 0.04f}, {0.29f, 0.22f, 0.18f}, 11, 46, {0.62f, 0.44f, 0.38f}},
    {{0.02f, 0.12f, 0.22f}, {0.20f, 0.23f, 0.28f}, 10, 44, {0.42f, 0.52f, 0.60f}},
    {{0.34f, 0.28f, 0.14f}, {0.28f, 0.26f, 0.21f}, 9, 42, {0.60f, 0.56f, 0.44f}},
    {{0.14f, 0.24f, 0.02f}, {0.24f, 0.27f, 0.18f}, 9, 40, {0.52f, 0.58f, 0.38f}},
    {{0.20f, 0.02f, 0.10f}, {0.27f, 0.19f, 0.23f}, 8, 40, {0.56f, 0.40f, 0.48f}},
};

// Stages that end with the boss instead of an end mark.
bool IsBossStage(int stage) { return stage == 9 || stage == 21 || stage == 28 || stage == 37 || stage == 50; }

// The corridor. Its two walls are lines of wall scenery and the map squares
// follow them: nothing but scenery stops the craft or a ball at a wall (the
// wall squares are only its looks), so every row that either can reach is
// lined. The scenery pass draws and collides a piece only while the row of
// the square it stands on lies less than 2 rows behind and 18 ahead of the
// scroll row. A ball flies up to the top of the screen, about 18 rows ahead
// of the scroll row, and overshoots it the further the slower the frames
// (23 rows at 10 frames a second); a narrowing wall can push the craft below
// the screen, rows behind the scroll row. No piece standing alone can hold
// all that along its whole length, so each stretch of wall is laid twice on
// the same line: a lead copy that stands on a row about 6 before the
// stretch, drawn while the stretch starts 23.75 to 3.75 rows ahead of the
// scroll row, and a trailing copy that stands 18 rows further on, drawn from
// when the stretch starts 5.75 rows ahead until it ends 10 rows behind. With
// two copies of every stretch the table only has room for stretches of 4
// rows.
constexpr int32_t kPieceRows = 4;
constexpr float kFirstKnot = -2.25f;  // the row of the wall lines' first knot
constexpr int32_t kKnots = (MAP_HEIGHT + 8) / kPieceRows;
// The wall meshes reach from 0.1 before their start to this far along their
// length, past the end of the steepest stretch, so that pieces laid end to
// end leave no gap.
constexpr float kPieceReach = 4.35f;
// The lead copy stands this far behind the trailing one's face and this much
// lower: where both are drawn only the trailing copy is met and seen.
constexpr float kLeadSetBack = 0.02f;

struct Corridor {
    // The x of each wall's face toward the floor at the knot rows
    // kFirstKnot + kPieceRows k; between knots the faces run straight.
    float leftFace[kKnots], rightFace[kKnots];
    int32_t knots = 0;
    int left[MAP_HEIGHT];     // wall square column on the left
    int right[MAP_HEIGHT];    // wall square column on the right
    int inLeft[MAP_HEIGHT];   // first column wholly in front of the left wall
    int inRight[MAP_HEIGHT];  // last column wholly in front of the right wall

    float KnotRow(int32_t k) const { return kFirstKnot + (float)(kPieceRows * k); }
    // The x of a wall's face at row y.
    float Face(const float* face, float y) const {
        float f = (y - kFirstKnot) / (float)kPieceRows;
        int32_t k = (int32_t)std::floor(f);
        k = std::clamp(k, 0, knots - 2);
        f -= (float)k;
        return face[k] + (face[k + 1] - face[k]) * f;
    }
    // The least and greatest x of a wall's face over the row y .. y + 1.
    void FaceSpan(const float* face, int y, float* lo, float* hi) const {
        *lo = std::min(Face(face, (float)y), Face(face, (float)y + 1));
        *hi = std::max(Face(face, (float)y), Face(face, (float)y + 1));
        for (int32_t k = 0; k < knots; ++k) {
            const float ky = KnotRow(k);
            if (ky <= (float)y || ky >= (float)y + 1) continue;
            *lo = std::min(*lo, face[k]);
            *hi = std::max(*hi, face[k]);
        }
    }
};

// The wall faces at row y: the corridor starts straight and 13 squares wide,
// then sways and narrows by the stage, more in later stages.
void WallFaces(int stage, float y, float* left, float* right) {
    const float t = (float)(stage - 1) / 49.0f;
    const float sway = 1.0f + 3.5f * t;
    const float phase = (float)stage * 0.7f;
    // The sway fades in over rows 10 to 50, so the walls never jump.
    float e = std::clamp((y - 10.0f) / 40.0f, 0.0f, 1.0f);
    e = e * e * (3 - 2 * e);
    const float k = y - 20.0f;
    const float centre = 14.5f + e * sway * std::sin(k / 23.0f + phase);
    float half = 7.0f + e * (2.5f * std::sin(k / 37.0f + phase * 1.3f) - 2.0f * t);
    if (half < 4.0f) half = 4.0f;
    *left = std::max(1.5f, centre - half + 1);
    *right = std::min(28.4f, centre + half);
}

void SetSquare(int x, int y, int type, float height, float r, float g, float b) {
    MapSquare& sq = mapGrid[y][x];
    sq.type = type;
    sq.height = height;
    sq.r = r;
    sq.g = g;
    sq.b = b;
}

void LayCorridor(int stage, int rows, const Theme& th, Dice& dice, Corridor& c) {
    const float t = (float)(stage - 1) / 49.0f;
    c.knots = kKnots;
    for (int32_t k = 0; k < kKnots; ++k) WallFaces(stage, c.KnotRow(k), &c.leftFace[k], &c.rightFace[k]);
    for (int y = 0; y < MAP_HEIGHT; ++y) {
        // The wall squares lie wholly behind the faces, so that whatever the
        // faces hold off stays over floor squares.
        float leftLo, leftHi, rightLo, rightHi;
        c.FaceSpan(c.leftFace, y, &leftLo, &leftHi);
        c.FaceSpan(c.rightFace, y, &rightLo, &rightHi);
        const int l = (int)std::floor(leftLo) - 1, r = (int)std::floor(rightHi) + 1;
        c.left[y] = l;
        c.right[y] = r;
        c.inLeft[y] = (int)std::ceil(leftHi);
        c.inRight[y] = (int)std::floor(rightLo) - 1;
        if (y >= rows) continue;  // beyond the level the map stays as cleared

        // Floor segments: two floor looks, and conveyor strips from stage 12 on.
        const int segment = y / 40;
        int floorType = (segment % 2) ? SQ_IN02 : SQ_IN01;
        const bool conveyor = stage >= 12 && y > 40 && (y % 90) >= 60 && (y % 90) < 66;
        for (int x = 0; x < MAP_WIDTH; ++x) {
            const float jitter = (dice.Unit() - 0.5f) * 0.08f;
            // A height belongs to a square's near left corner, so the ground
            // rises from the floor across each wall square: on the left from
            // its far corner, on the right from its near one. No floor square
            // slopes, and a wall's foot stands on flat floor.
            const int out = x <= l ? l - x : (x > r ? x - r - 1 : -1);
            const float h = out < 0 ? 0.25f * std::sin((float)x * 0.9f + (float)y * 0.21f) * t
                                    : (out == 0 ? -1.2f : -1.6f - 0.5f * (float)(out > 4 ? 4 : out));
            if (x < l || x > r) {
                SetSquare(x, y, SQ_OUT01, h, 0.45f + jitter, 0.45f + jitter, 0.45f + jitter);
            } else if (x == l || x == r) {
                SetSquare(x, y, SQ_VERT, h, 0.62f + jitter, 0.62f + jitter, 0.62f + jitter);
            } else {
                int type = floorType;
                if (conveyor) type = (stage % 2) ? SQ_CONVU : SQ_CONVD;
                SetSquare(x, y, type, h, th.floorTint[0] + jitter, th.floorTint[1] + jitter,
                          th.floorTint[2] + jitter);
            }
        }
    }
}

LevelObject* AddScenery(int kind, int x, int y) {
    if (levelState.objectCount >= SCN_MAX_OBJECTS) return nullptr;
    LevelObject& o = levelState.objects[levelState.objectCount++];
    o = LevelObject{};
    o.kind = kind;
    o.x = x;
    o.y = y;
    o.scale = 1;
    o.colour = Colour(64, 64, 64, 255);
    return &o;
}

// A wall piece whose face toward the floor runs from `from` to `to` (one
// stretch apart), its body on the side away from the floor. The piece stands
// on the square (x, anchorRow), which only decides when it is drawn and
// which of the wall meshes it is; its foot is sunk below the floor along its
// face, so that it holds off whatever flies low over it.
bool AddWallPiece(const Vect& from, const Vect& to, int x, int anchorRow, float lower) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    float foot = -1e9f;
    for (int i = 0; i <= 4; ++i) {
        const float f = (float)i / 4.0f;
        // A step toward the floor from the face (the body lies on the other side).
        const float inward = dy > 0 ? -0.3f : 0.3f;
        foot = std::max(foot, MAP_GetHeight(from.x + dx * f + inward, from.y + dy * f));
    }
    LevelObject* o = AddScenery(SCN_KIND_WALL, x, anchorRow);
    if (!o) return false;
    o->offX = from.x - (float)x;
    o->offY = from.y - (float)anchorRow;
    o->offZ = foot + 0.3f + lower - mapGrid[anchorRow][x].height;
    // The object's forward is (sin a, cos a) for a yaw of a.
    o->rotZ = std::atan2(dx, dy) / MATH_TWO_PI;
    return true;
}

// The wall mesh a piece standing on the square (x, y) gets: the variant
// changes every four squares each way.
int WallVariant(int x, int y) { return ((y / 4) + (x / 4)) % 3; }

// One stretch of a wall, from `from` to `to`, laid as its lead and its
// trailing copy (see kPieceRows) with the same mesh; x is the wall square's
// column beside it.
bool AddWallStretch(Vect from, Vect to, int x) {
    const float y0 = std::min(from.y, to.y);
    const int lead = (int)std::floor(y0) - 5;
    const int leadRow = std::clamp(lead, 0, MAP_HEIGHT - 1);
    const int trailRow = std::clamp(lead + 18, 0, MAP_HEIGHT - 1);
    x = std::clamp(x, 0, MAP_WIDTH - 1);
    if (!AddWallPiece(from, to, x, trailRow, 0)) return false;
    // The lead copy's square: the nearest column whose mesh is the same.
    int leadX = -1;
    for (int d = 0; d < MAP_WIDTH && leadX < 0; ++d)
        for (const int cx : {x - d, x + d})
            if (leadX < 0 && cx >= 0 && cx < MAP_WIDTH && WallVariant(cx, leadRow) == WallVariant(x, trailRow)) leadX = cx;
    // Set back toward the body, which lies to the right of the way the piece runs.
    const float dx = to.x - from.x, dy = to.y - from.y, len = std::sqrt(dx * dx + dy * dy);
    if (len + 0.1f > kPieceReach) {
        std::fprintf(stderr, "levels: a wall stretch of %.2f is longer than the wall meshes\n", len);
        std::exit(1);
    }
    const Vect back(dy / len * kLeadSetBack, -dx / len * kLeadSetBack, 0);
    return AddWallPiece(from + back, to + back, leadX, leadRow, kLeadSetBack);
}

// Lines both walls from the start of the map to lastRow, then adds pillars
// on the wall squares while the scenery table has room.
void PlaceScenery(int lastRow, const Corridor& c) {
    for (int32_t k = 0; k + 1 < c.knots && c.KnotRow(k) < (float)lastRow; ++k) {
        const float y0 = c.KnotRow(k), y1 = c.KnotRow(k + 1);
        const int row = std::clamp((int)std::lround((y0 + y1) / 2), 0, MAP_HEIGHT - 1);
        // The right wall runs forward, the left one back, so that each body
        // lies away from the floor.
        if (!AddWallStretch(Vect(c.rightFace[k], y0, 0), Vect(c.rightFace[k + 1], y1, 0), c.right[row]) ||
            !AddWallStretch(Vect(c.leftFace[k + 1], y1, 0), Vect(c.leftFace[k], y0, 0), c.left[row])) {
            std::fprintf(stderr, "levels: the walls do not fit in the scenery table\n");
            std::exit(1);
        }
    }
    for (int y = 8; y < lastRow; y += 12) {
        for (const int x : {c.left[y], c.right[y]}) {
            LevelObject* o = AddScenery(SCN_KIND_PILLAR, x, y);
            if (!o) return;
            // Stood on the wall square's slope at its middle, not on its raised corner.
            o->offZ = MAP_GetHeight((float)x + 0.5f, (float)y + 0.5f) + 0.2f - mapGrid[y][x].height;
        }
    }
}

Block* AddBlock(int shape, int type, int x, int y, const uint8_t rgb[3]) {
    Block* b = BLK_Alloc();
    if (!b) return nullptr;
    b->shape = (int16_t)shape;
    b->type = (int16_t)type;
    b->x = (int16_t)x;
    b->y = (int16_t)y;
    b->colour = Colour(rgb[0], rgb[1], rgb[2], 255);
    BLK_Link(b);
    b->z = b->restZ = BLK_RestHeight(b);
    return b;
}

// The rows a stage's waves are deep.
int WaveDepth(int stage) { return 2 + (stage >= 15) + (stage >= 30); }

// A wave of blocks across the corridor floor, stacked up to `layers` high,
// bottom layers first.
int PlaceWave(int stage, int y0, const Corridor& c, Dice& dice) {
    const int layers = 1 + (stage >= 8) + (stage >= 22) + (stage >= 40);
    const int depth = WaveDepth(stage);
    static const uint8_t kPalette[6][3] = {{220, 70, 60},  {70, 180, 230}, {240, 200, 60},
                                           {120, 220, 90}, {200, 110, 230}, {240, 140, 60}};
    const int pattern = dice.Int(0, 3);
    int placed = 0;
    for (int layer = 0; layer < layers; ++layer) {
        for (int dy = 0; dy < depth; ++dy) {
            const int y = y0 + dy;
            const int l = std::max(c.inLeft[y], c.inLeft[y + 1]);
            const int r = std::min(c.inRight[y], c.inRight[y + 1]);
            for (int x = l; x <= r;) {
                // Patterns: full rows, a chequer, a centre bank, or pillars of blocks.
                bool fill = true;
                if (pattern == 1) fill = ((x + dy + layer) % 2) == 0;
                if (pattern == 2) fill = std::abs(x - (l + r) / 2) <= 2 + layer;
                if (pattern == 3) fill = ((x - l) % 3) != 2;
                if (layer > 0 && dice.Chance(0.35f)) fill = false;
                if (!fill) {
                    ++x;
                    continue;
                }
                int type = BLK_TYPE_NORM;
                const float roll = dice.Unit();
                if (stage >= 6 && roll < 0.12f + 0.004f * (float)stage) type = BLK_TYPE_BRKA;
                else if (stage >= 10 && roll > 0.96f - 0.002f * (float)stage) type = BLK_TYPE_PERM;
                else if (stage >= 14 && roll > 0.90f - 0.002f * (float)stage) type = BLK_TYPE_RECY;
                const uint8_t* rgb = kPalette[(y0 / 7 + dy + layer) % 6];
                int shape = dice.Int(1, 4);  // the cube variants
                if (x + 1 <= r && dy + 1 < depth && dice.Chance(0.12f)) shape = 13;  // 221
                else if (x + 1 <= r && dice.Chance(0.3f)) shape = dice.Chance(0.5f) ? 5 : 6;  // 211
                else if (x + 2 <= r && layer == 0 && dice.Chance(0.06f)) shape = 18;          // arch
                const BlockShape& sh = blockShapes[shape];
                if (!AddBlock(shape, type, x, y, rgb)) return placed;
                ++placed;
                x += sh.sizeX;
                if (sh.sizeY > 1) ++dy;  // a deep block fills the next row here too
            }
        }
    }
    return placed;
}

void AddDecal(const char* material, int x0, int y0, int x1, int y1) {
    if (levelState.decalCount >= LEV_MAX_DECALS) return;
    LevelDecal& d = levelState.decals[levelState.decalCount];
    d = LevelDecal{};
    // The writer saves a decal's material by its name.
    d.material = MTL_Find(material);
    if (!d.material) d.material = MTL_Create(material, MTL_TYPE_PNCT, ORDER_DECAL);
    if (!d.material) return;
    d.x0 = x0, d.y0 = y0, d.x1 = x1, d.y1 = y1;
    d.r = d.g = d.b = 0.5f;
    d.a = 1;
    ++levelState.decalCount;
}

Spawner* AddSpawner(const char* type, int x, int y, int count, float rotation = 0) {
    Spawner* s = SPAWN_New(x, y);
    if (!s) return nullptr;
    s->type = BAD_FindType(type);
    s->count = count < 1 ? 1 : count;
    s->rotation = rotation;
    return s;
}

void SetPath(Spawner* s, std::initializer_list<std::pair<int, int>> points) {
    if (!s) return;
    s->pointCount = 0;
    for (const auto& p : points) {
        if (s->pointCount >= SPAWN_MAX_POINTS) break;
        s->points[s->pointCount].dx = (int16_t)p.first;
        s->points[s->pointCount].dy = (int16_t)p.second;
        ++s->pointCount;
    }
}

// Baddies between the waves, more and tougher kinds as the stages go on.
void PlaceBaddies(int stage, int y, const Corridor& c, Dice& dice) {
    const int mid = (c.inLeft[y] + c.inRight[y]) / 2;
    const int width = c.inRight[y] - c.inLeft[y] + 2;
    const int groupSize = 2 + (stage >= 10) + (stage >= 30);
    const int pick = dice.Int(0, 7);
    if (pick <= 2 || stage < 4) {
        Spawner* s = AddSpawner(dice.Chance(0.5f) ? "Vert1" : "Vert2", mid - width / 4, y, groupSize);
        SetPath(s, {{0, 0}, {width / 2, 3}, {0, 6}, {width / 2, 9}, {0, 12}});
    } else if (pick == 3) {
        Spawner* s = AddSpawner("Spin1", mid, y, groupSize);
        SetPath(s, {{0, 0}, {-3, 3}, {0, 6}, {3, 9}});
    } else if (pick == 4) {
        AddSpawner("Turret1", c.inLeft[y], y, 1);
        if (stage >= 8) AddSpawner(stage >= 18 ? "TurretBurst" : "Turret1", c.inRight[y], y + 2, 1, 0.5f);
    } else if (pick == 5 && stage >= 15) {
        Spawner* s = AddSpawner("Tank1", mid - 2, y, stage >= 35 ? 2 : 1);
        SetPath(s, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    } else if (pick == 6 && stage >= 10) {
        AddSpawner("Mine", mid + dice.Int(-2, 2), y, 1);
        if (stage >= 20) AddSpawner("FireFly1", mid, y + 3, 1);
    } else if (stage >= 25) {
        Spawner* s = AddSpawner(stage >= 40 ? "DropRed" : "Drop1", mid - 2, y, 1);
        SetPath(s, {{0, 0}, {4, 2}, {0, 4}, {4, 6}});
        if (stage >= 30) AddSpawner("Bouncer", mid + 2, y + 2, 1);
    } else {
        Spawner* s = AddSpawner("Vert2", mid, y, groupSize);
        SetPath(s, {{0, 0}, {-3, 4}, {3, 8}});
    }
    if (stage >= 12 && dice.Chance(0.4f)) AddSpawner("BOT_Vert1", mid, y + 2, 2);
}

const char* const kCapsules[] = {"C_500",       "C_1000",         "C_50Power",  "C_25Power",
                                 "C_SmartBomb", "C_5000",         "C_Ramming",  "C_SpeedBurst",
                                 "C_DoubleFire", "C_CutThrough",  "C_EnergyFreeze", "C_Reversed",
                                 "C_PowerDrain"};

void BuildStage(int stage) {
    MAP_Clear();
    Dice dice((uint32_t)stage);
    const Theme& th = kThemes[(stage - 1) / 5];
    const int endRow = 160 + stage * 5;  // the end mark or the boss
    const bool boss = IsBossStage(stage);
    // The map runs on past the end. The boss keeps ahead of the scroll, which
    // goes on through the fight until the camera holds it at its last row, so
    // a boss stage's corridor runs to the end of the map. An end mark stops
    // the scroll 5 rows before it, and the balls fly about 17 rows ahead.
    const int rows = boss ? MAP_HEIGHT : endRow + 30;
    const int lined = boss ? MAP_HEIGHT : endRow + 20;

    // The floor, outside and scenery looks alternate from one theme to the next
    // (inside floors 1..4, outside 1..2, joints 1, scenery 1..2).
    const int theme = (stage - 1) / 5;
    levelState.textureNumbers[0] = 1 + (theme % 2) * 2;
    levelState.textureNumbers[1] = 2 + (theme % 2) * 2;
    levelState.textureNumbers[2] = 1 + (theme / 2) % 2;
    levelState.textureNumbers[3] = 1;
    levelState.textureNumbers[4] = 1 + (theme / 3) % 2;
    levelState.scrollRow = 0;
    levelState.fogMin = th.fogMin;
    levelState.fogMax = th.fogMax;
    levelState.bgRatio = 1;
    for (int i = 0; i < 3; ++i) {
        levelState.fogColour[i] = th.fog[i];
        levelState.ambient[i] = th.ambient[i];
    }

    Corridor c;
    LayCorridor(stage, rows, th, dice, c);
    MAP_CalcNormals(0, MAP_HEIGHT);
    PlaceScenery(lined, c);

    // Waves: the scroll waits behind each until its blocks are cleared.
    const int gap = std::max(26, 40 - stage / 3);
    std::vector<int> waves;
    for (int y = 28; y < endRow - 30 && waves.size() < 8; y += gap) waves.push_back(y);

    // A scroll mark fires once the scroll row is 5 rows short of it, and the
    // craft rides 3 rows ahead of the scroll row: a wait 2 rows short of its
    // wave stops the scroll while the wave is still ahead of a craft that
    // does nothing, and shows the wave on the upper half of the screen.
    const int depth = WaveDepth(stage);
    MRK_Add(6, MARK_SPEED1NOW);
    int capsule = stage - 1;
    for (size_t i = 0; i < waves.size(); ++i) {
        const int y = waves[i];
        PlaceWave(stage, y, c, dice);
        MRK_Add(y - 2, MARK_WAIT);
        // After the wait the scroll picks up again, faster in later stages.
        if (i % 2 == 1) MRK_Add(y - 1, stage >= 30 ? MARK_SPEED2NOW : MARK_SPEED1NOW);
        if (y + gap / 2 < endRow - 20) PlaceBaddies(stage, y + gap / 2, c, dice);
        if (i % 3 == 1) {
            const int cy = y + gap / 2 + 4;
            AddSpawner(kCapsules[capsule++ % (int)(sizeof kCapsules / sizeof kCapsules[0])],
                       (c.inLeft[cy] + c.inRight[cy]) / 2, cy, 1);
        }
    }
    // Arrows on the floor at the start, hazard stripes before the end.
    AddDecal("MTL_D_ARROW01", 13, 9, 17, 13);
    AddDecal("MTL_D_STRIPE01", c.inLeft[endRow - 3], endRow - 3, c.inRight[endRow - 3] + 1, endRow - 1);

    // Checkpoints at about a third and two thirds of the way, but never
    // between a wave's wait and the wave's last row: a restart there would
    // start the scroll past the wait, and it would carry the craft into the
    // wave (or start it inside it). Nor on the row just before a wait,
    // where the checkpoint, done at the restart, would fire the wait at once.
    for (int row : {endRow / 3, endRow * 2 / 3 + 1}) {
        for (const int y : waves)
            if (row > y - 4 && row <= y + depth) row = y - 4;
        MRK_Add(row, MARK_CONTINUE);
    }

    if (boss) {
        AddSpawner("Boss01", (c.inLeft[endRow] + c.inRight[endRow]) / 2, endRow, 1);
        MRK_Add(endRow - 8, MARK_WAIT);
    } else {
        MRK_Add(endRow, MARK_ENDOFLEVEL);
    }
    // Marks are kept in row order.
    std::sort(levelState.marks, levelState.marks + levelState.markCount,
              [](const LevelMark& a, const LevelMark& b) { return a.row < b.row; });
}

}  // namespace

CONTENT_GENERATOR(Levels) {
    // The level writer saves into "Levels" of the data folder: point it into
    // the build tree, so the build writes nothing outside it. The folder is
    // the build's own, so that builds running side by side never meet.
    std::u16string folder = u"content-tmp-";
    for (char ch : std::to_string(getpid())) folder += (char16_t)ch;
    FILE_CreateDir(u".", folder.c_str());
    folder.copy(appPaths.dataDir, 511);
    appPaths.dataDir[folder.size()] = 0;

    for (int stage = 1; stage <= 50; ++stage) {
        char name[8];
        std::snprintf(name, sizeof name, "L%02d", stage);
        BuildStage(stage);
        if (!LEV_Save(name)) {
            std::fprintf(stderr, "levels: could not write stage %s\n", name);
            std::exit(1);
        }
        std::u16string file = u"Levels/";
        for (const char* p = name; *p; ++p) file += (char16_t)*p;
        file += u".lev";
        int32_t size = 0;
        char* text = (char*)FILE_Load(appPaths.dataDir, file.c_str(), &size);
        if (!text) {
            std::fprintf(stderr, "levels: could not read back stage %s\n", name);
            std::exit(1);
        }
        sink.Add(std::string("LEV_") + name, std::vector<uint8_t>(text, text + size));
        MEM_Free(text, "levels");
        FILE_Delete(appPaths.dataDir, file.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(folder), ec);
}

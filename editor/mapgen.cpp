/*
 * Builds a random level in mapGrid from the settings in editorState. GEN_Map clears the map, lays
 * corridor rows whose open lanes ChangeLanes alters at block boundaries, then runs GEN_Height and
 * GEN_Looks. Heights come first because they depend on SQ_IN01 squares, and GEN_Looks turns the
 * corridor's border squares into SQ_ENDR. GEN_Looks also replaces the level's scenery, calling
 * DecorateBlock for closed four-by-four blocks.
 */
#include "editor/mapgen.h"

#include <algorithm>

#include "editor/editor.h"
#include "game/levelmap.h"
#include "game/scenery.h"
#include "render/maths.h"

namespace {

constexpr int32_t kLanes = 5;

// Squares off the map count as not level, so neighbour tests may cross an edge.
bool IsLevel(int32_t x, int32_t y) {
    if (x < 0 || x >= MAP_WIDTH || y < 0 || y >= MAP_HEIGHT) return false;
    return MAP_IsLevelSquare(mapGrid[y][x].type);
}

// The first and last open lane, -1 when none is open.
void OpenRange(const bool open[kLanes], int32_t* first, int32_t* last) {
    *first = *last = -1;
    for (int32_t k = 0; k < kLanes; ++k)
        if (open[k]) {
            if (*first < 0) *first = k;
            *last = k;
        }
}

void ChangeLanes(bool open[kLanes]) {
    int32_t first, last;
    OpenRange(open, &first, &last);
    bool gap = false;
    for (int32_t k = first; k >= 0 && k <= last; ++k) gap = gap || !open[k];
    int32_t count = 0;
    for (int32_t k = 0; k < kLanes; ++k) count += open[k] ? 1 : 0;

    if (gap) {
        // A split corridor joins again.
        for (int32_t k = first; k <= last; ++k) open[k] = true;
    } else if (count == kLanes) {
        // All open: close the middle so the corridor splits around it.
        const int32_t f = MATH_RandomChance(50) ? 1 : 2;
        const int32_t l = MATH_RandomChance(50) ? 3 : 2;
        // f is 1 or 2 and l is 2 or 3, so lane 2 always closes while lanes 0 and 4 stay open.
        for (int32_t k = f; k <= l; ++k) open[k] = false;
    } else {
        const int32_t d1 = (int32_t)MATH_RandomFloat(-2, 5);
        const int32_t d2 = (int32_t)MATH_RandomFloat(-2, 5);
        first = std::max(0, first - d1);
        last = std::min(4, last + d2);
        // Pulls crossed ends apart: from lanes 3 to 4 with both draws -1, first becomes 4 and last
        // 3, so first drops to 2 and lanes 2 and 3 open. The next line mirrors this on the left.
        if (first > 2 && first > last - 1) first = last - 1;
        if (last < 2 && last < first + 1) last = first + 1;
        // The adjustments above keep the range valid; hold it inside the lanes so
        // that at least one lane always stays open.
        first = std::clamp(first, 0, 4);
        last = std::clamp(last, first, 4);
        for (int32_t k = 0; k < kLanes; ++k) open[k] = k >= first && k <= last;
    }
}

float EdgeProfile(int32_t column) {
    switch (column) {
    case 0: case 29: return -4;
    case 1: case 28: return -2;
    case 2: case 27: return -1;
    default: return 0;
    }
}

// Tests the four squares meeting at corner (i, row). Only SQ_IN01 counts, so a border square that
// GEN_Looks has made SQ_ENDR does not count here.
bool TouchesCorridor(int32_t i, int32_t row) {
    const int32_t xs[2] = {i, i - 1}, ys[2] = {row, row - 1};
    for (int32_t x : xs)
        for (int32_t y : ys)
            if (x >= 0 && x < MAP_WIDTH && y >= 0 && y < MAP_HEIGHT && mapGrid[y][x].type == SQ_IN01) return true;
    return false;
}

void Pillar(int32_t x, int32_t y, bool& placed) {
    if (placed) return;  // at most one pillar per corner and block
    SCN_Add(x, y, SCN_KIND_PILLAR, false, false, 0, 0, 1);
    placed = true;
}

int32_t WindowOrWall() { return MATH_RandomChance(20) ? SCN_KIND_WINDOW : SCN_KIND_WALL; }

// (j, r) is the block's lowest column and row. L, R, A and B test the neighbours at lower x,
// higher x, higher y and lower y; the d flags test the diagonals. With only R, dBR and dAR open,
// the block gets one wall or window at (j + 3, r + 2) and one pillar at (j + 3, r).
void DecorateBlock(int32_t j, int32_t r) {
    const bool L = j >= 5 && IsLevel(j - 4, r);
    const bool R = j + 4 < 30 && IsLevel(j + 4, r);
    const bool A = IsLevel(j, r + 4);
    const bool B = r >= 8 && IsLevel(j, r - 4);
    const bool dBL = j >= 5 && r >= 4 && IsLevel(j - 4, r - 2);
    const bool dAL = j >= 5 && IsLevel(j - 4, r + 4);
    const bool dBR = j + 4 < 30 && r >= 4 && IsLevel(j + 4, r - 2);
    const bool dAR = j + 4 < 30 && IsLevel(j + 4, r + 4);
    bool c1 = false, c2 = false, c3 = false, c4 = false;

    // An open diagonal between two closed sides gets no wall, only a pillar at that corner.
    if (dBL && !L && !B) Pillar(j, r, c1);
    if (dAL && !L && !A) Pillar(j, r + 3, c2);
    if (dBR && !R && !B) Pillar(j + 3, r, c3);
    if (dAR && !R && !A) Pillar(j + 3, r + 3, c4);
    if (L) {
        if (!dBL && !B) {
            SCN_Add(j, r + 2, SCN_KIND_WALL, true, false, 0, -0.25f, 1.3f);
        } else {
            SCN_Add(j, r + 2, WindowOrWall(), true, false, 0, A ? -0.5f : 0.0f, 1);
            Pillar(j, r, c1);
        }
    }
    if (R) {
        if (!dBR && !B) {
            SCN_Add(j + 3, r + 2, SCN_KIND_WALL, true, false, 0, -0.25f, 1.3f);
        } else {
            SCN_Add(j + 3, r + 2, WindowOrWall(), true, false, 0, A ? -0.5f : 0.0f, 1);
            Pillar(j + 3, r, c3);
        }
    }
    if (A) {
        if (!dAL && !L) {
            SCN_Add(j + 2, r + 3, SCN_KIND_WINDOW, false, false, -0.7f, 0, 1.3f);
        } else {
            SCN_Add(j + 2, r + 3, R ? SCN_KIND_WALL : SCN_KIND_WINDOW, false, false, R ? -0.5f : 0.0f, 0, 1);
            Pillar(j, r + 3, c2);
        }
    }
    if (B) {
        if (!dBL && !L) {
            SCN_Add(j + 2, r, WindowOrWall(), false, false, -0.7f, 0, 1.3f);
        } else {
            SCN_Add(j + 2, r, R ? SCN_KIND_WALL : WindowOrWall(), false, false, R ? -0.5f : 0.0f, 0, 1);
            Pillar(j, r, c1);
        }
    }
    if (R && A && dAR) Pillar(j + 3, r + 3, c4);
}

}  // namespace

// Columns group from 1: x = 10 gives n = 8 and columns 9 to 12. The bounds on n admit only columns
// 5 to 24, the five lanes. Only types change here.
void GEN_SetLaneBlock(int32_t x, int32_t y, bool open) {
    const int32_t n = (x - 1) - ((x - 1) % 4);
    const int32_t r = y - (y % 4);
    if (n - 2 < 0 || n - 2 > 21 || r < 0) return;
    for (int32_t yy = r; yy < r + 4 && yy < MAP_HEIGHT; ++yy)
        for (int32_t xx = n + 1; xx <= n + 4 && xx < MAP_WIDTH; ++xx) mapGrid[yy][xx].type = open ? SQ_IN01 : SQ_OUT01;
}

void GEN_Map() {
    MAP_Clear();
    int32_t rows = (int32_t)(editorState.genLength * 450.0f);
    // A genLength of 0.5 gives 225 rows, cut to 224 so the corridor ends on a whole block.
    rows -= rows % 4;
    rows = std::clamp(rows, 0, MAP_HEIGHT);

    bool open[kLanes] = {};
    const int32_t s = MATH_RandomInt(0, 2);
    const int32_t width = MATH_RandomInt(2, 1);
    for (int32_t k = s; k < s + width && k < kLanes; ++k) open[k] = true;
    int32_t c = MATH_RandomInt(3, 5);

    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 5; x < 25; ++x) mapGrid[y][x].type = open[(x - 5) / 4] ? SQ_IN01 : SQ_OUT01;
        const int32_t i = y + 1;
        if (i % (4 * c) == 0) {
            ChangeLanes(open);
            // i is a multiple of 4 here, so adding i / 4 puts the next change exactly the drawn
            // number of blocks ahead: at i = 12 a draw of 4 gives c = 7, and the change comes at
            // 28.
            c = MATH_RandomInt(3, 5) + i / 4;
        }
    }
    GEN_Height();
    GEN_Looks();
}

void GEN_Height() {
    const float gh = editorState.genHeight;
    int32_t a = 0;
    float h0 = 0;
    int32_t budget = 400;
    while (budget > 0) {
        // A higher genHeight shortens the sections as it scales up the hills: at 0.25 a draw of 20
        // gives 22 rows, at 1 every section has 7.
        const int32_t L = (int32_t)((float)MATH_RandomInt(10, 30) * (1.0f - gh) + 7.0f);
        const float h1 = MATH_RandomFloat(-3, 6) * gh;
        for (int32_t k = 0; k < L; ++k) {
            const int32_t row = a + k;
            if (row >= MAP_HEIGHT) break;
            const float m = h0 + MATH_EaseInOut(L > 1 ? (float)k / (float)(L - 1) : 0.0f) * (h1 - h0);
            for (int32_t i = 0; i < MAP_WIDTH; ++i) {
                float h = EdgeProfile(i) + m;
                if (TouchesCorridor(i, row)) h += 2.0f * editorState.genEdge;
                mapGrid[row][i].height = h;
            }
        }
        a += L;
        // Starting the next section from this end height avoids a step between them.
        h0 = h1;
        budget -= L;
    }
}

void GEN_Looks() {
    for (int32_t i = 1; i <= 27; ++i) {
        for (int32_t j = 1; j <= 497; ++j) {
            MapSquare& sq = mapGrid[j][i];
            if (!MAP_IsLevelSquare(sq.type)) {
                sq.type = SQ_OUT01;
                continue;
            }
            // One closed or off-map neighbour among the eight makes a border square. Types are
            // rewritten while later squares still read them, so SQ_ENDR must itself pass
            // MAP_IsLevelSquare.
            bool enclosed = true;
            for (int32_t dy = -1; dy <= 1 && enclosed; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && !IsLevel(i + dx, j + dy)) {
                        enclosed = false;
                        break;
                    }
            sq.type = enclosed ? SQ_IN01 : SQ_ENDR;
        }
    }
    for (int32_t i = 0; i <= 28; ++i)
        for (int32_t j = 0; j <= 497; ++j) MAP_AutoJoint((float)i, (float)j);

    // Dropping the existing scenery first keeps repeated runs from piling up walls.
    levelState.objectCount = 0;
    for (int32_t j = 1; j <= 25; j += 4)
        for (int32_t r = 0; r <= 488; r += 4)
            if (!IsLevel(j, r)) DecorateBlock(j, r);
}

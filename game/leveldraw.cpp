#include "game/leveldraw.h"

#include <algorithm>
#include <cmath>

#include "core/input.h"
#include "core/timer.h"
#include "editor/editor.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "game/marks.h"
#include "game/picking.h"
#include "game/scenery.h"
#include "game/spawners.h"
#include "render/batch.h"
#include "render/camera.h"
#include "render/lines.h"
#include "render/materials.h"
#include "render/quads.h"
#include "render/renderstate.h"

namespace {

// Rows of terrain queued each frame, from the scroll row on.
constexpr int32_t kTerrainRows = 18;

void AdvanceTextureScroll(float dt) {
    for (SquareType& t : squareTypes) {
        if (t.tiled != 1) continue;
        for (int i = 0; i < 2; ++i) {
            t.scroll[i] += t.uv[2 + i] * dt;
            if (t.scroll[i] < 0) t.scroll[i] += 1;
            if (t.scroll[i] > 1) t.scroll[i] -= 1;
        }
    }
}

// The corners of square (x, y): A (x, y+1), B (x+1, y+1), C (x, y),
// D (x+1, y), each at its grid point's height.
struct SquareCorners {
    Vect a, b, c, d;
};

SquareCorners CornersOf(int32_t x, int32_t y) {
    return {Vect((float)x, (float)(y + 1), mapGrid[y + 1][x].height),
            Vect((float)(x + 1), (float)(y + 1), mapGrid[y + 1][x + 1].height),
            Vect((float)x, (float)y, mapGrid[y][x].height), Vect((float)(x + 1), (float)y, mapGrid[y][x + 1].height)};
}

// The world quad's corners A, B, C, D for square (x, y).
SquareCorners SetSquareCorners(int32_t x, int32_t y) {
    const SquareCorners q = CornersOf(x, y);
    WQUAD_SetCorners(&q.a, &q.b, &q.c, &q.d);
    return q;
}

// The editor's square picking: a square under the mouse whose corner A lies
// nearer in projected depth than the best so far becomes the cursor square.
// The quad is tested around its edge (A, B, D, C), the winding in which a
// square seen from above is hit.
void PickSquare(int32_t x, int32_t y, const SquareCorners& q) {
    EditorState& e = editorState;
    if (!PICK_PointInQuad(inputState.mouseX, inputState.mouseY, &q.a, &q.b, &q.d, &q.c)) return;
    Vect projected;
    CAM_Project(&q.a, &projected);
    if (projected.z < e.pickDepth) {
        e.pickDepth = projected.z;
        e.cursorX = x;
        e.cursorY = y;
        e.pickedSquare = &mapGrid[y][x];
    }
    const float c = ((int32_t)(frameTimer.gameTime * 3) % 2 == 0) ? 0.0f : 1.0f;
    WQUAD_SetColour(c, c, c, 1);
}

// The square's two triangles with their normals, as the map computed them.
void AddSquareTriangles(Material* m, const MapSquare& sq) {
    WQUAD_SetNormal(&sq.normal1);
    if (sq.split == 0) {
        m->AddTriangle(worldQuad[0], worldQuad[1], worldQuad[2]);
        WQUAD_SetNormal(&sq.normal2);
        m->AddTriangle(worldQuad[1], worldQuad[3], worldQuad[2]);
    } else {
        m->AddTriangle(worldQuad[0], worldQuad[1], worldQuad[3]);
        WQUAD_SetNormal(&sq.normal2);
        m->AddTriangle(worldQuad[0], worldQuad[3], worldQuad[2]);
    }
}

uint32_t GridColour(int32_t x, int32_t y) {
    const MapSquare& p = mapGrid[y][x];
    return MAP_ColourFromFloats(p.r, p.g, p.b).ARGB();
}

void DrawTerrain() {
    // The window of rows is held inside the grid: the last square row is 498.
    const int32_t y0 = std::clamp((int32_t)levelState.scrollRow, 0, MAP_HEIGHT - 2);
    const int32_t y1 = std::min(y0 + kTerrainRows - 1, MAP_HEIGHT - 2);
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = 0; x < MAP_WIDTH - 1; ++x) {
            const MapSquare& sq = mapGrid[y][x];
            if (sq.type <= 0 || sq.type >= MAP_SQUARE_TYPES) continue;
            const SquareType& t = squareTypes[sq.type];
            Material* m = levelState.materialSlots[t.materialSlot];
            if (!m) continue;
            const SquareCorners q = SetSquareCorners(x, y);
            const uint32_t ca = GridColour(x, y + 1), cb = GridColour(x + 1, y + 1), cc = GridColour(x, y),
                           cd = GridColour(x + 1, y);
            WQUAD_SetColours(&ca, &cb, &cc, &cd);
            if (t.tiled) {
                const float su = t.uv[0], sv = t.uv[1], ou = t.scroll[0], ov = t.scroll[1];
                const float uL = su * (float)x + ou - (float)x, uR = uL + su;
                const float vN = sv * (float)y + ov - (float)(y + 1), vF = vN + sv;
                WQUAD_SetUVs(uL, vF, uR, vF, uL, vN, uR, vN);
            } else {
                WQUAD_SetUVs(t.uv[0], t.uv[1], t.uv[2], t.uv[1], t.uv[0], t.uv[3], t.uv[2], t.uv[3]);
            }
            AddSquareTriangles(m, sq);
            if (editorState.active) PickSquare(x, y, q);
        }
    }
}

// The outline of the editor's selection: along each edge square of the
// rectangle, its two outer edges, as path lines 0.2 above the terrain.
void DrawSelectionOutline() {
    const EditorState& e = editorState;
    const int32_t x0 = std::clamp(e.selX0, 0, MAP_WIDTH - 1), x1 = std::clamp(e.selX1, 0, MAP_WIDTH - 1);
    const int32_t y0 = std::clamp(e.selY0, 0, MAP_HEIGHT - 1), y1 = std::clamp(e.selY1, 0, MAP_HEIGHT - 1);
    LINE_SetColour(0.5f, 0.5f, 0.5f);
    LINE_SetMaterial(MTL_Find("MTL_PATHLINE"), LINE_TEX_STRETCH);
    LINE_SetWidth(0.2f);
    const auto segment = [](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        const Vect a((float)ax, (float)ay, mapGrid[ay][ax].height - 0.2f);
        const Vect b((float)bx, (float)by, mapGrid[by][bx].height - 0.2f);
        LINE_DrawSegment(&a, &b);
    };
    for (int32_t x = x0; x < x1; ++x) {
        segment(x, y0, x + 1, y0);
        segment(x, y1, x + 1, y1);
    }
    for (int32_t y = y0; y < y1; ++y) {
        segment(x0, y, x0, y + 1);
        segment(x1, y, x1, y + 1);
    }
}

// (u, v) of a decal corner from its s and t by the decal's orientation.
void DecalUV(int32_t orientation, float s, float t, float& u, float& v) {
    switch (orientation) {
    case 1: u = 1 - t; v = 1 - s; break;
    case 2: u = 1 - s; v = t; break;
    case 3: u = t; v = s; break;
    case 4: u = 1 - s; v = 1 - t; break;
    case 5: u = t; v = 1 - s; break;
    case 6: u = s; v = t; break;
    case 7: u = 1 - t; v = s; break;
    default: u = s; v = 1 - t; break;
    }
}

void DrawDecals() {
    const float s = levelState.scrollRow;
    for (int32_t i = 0; i < levelState.decalCount; ++i) {
        const LevelDecal& d = levelState.decals[i];
        if (!((s - 2) < (float)d.y1 && (float)d.y0 < s + 18)) continue;
        Material* m = MTL_GetOfType(d.material, MTL_TYPE_PNCT);
        if (!m) continue;
        // The reader keeps decals inside the grid; hold them there all the same.
        const int32_t x0 = std::max(d.x0, 0), x1 = std::min(d.x1, MAP_WIDTH - 1);
        const int32_t y0 = std::max(d.y0, 0), y1 = std::min(d.y1, MAP_HEIGHT - 1);
        const float w = (float)(d.x1 - d.x0), h = (float)(d.y1 - d.y0);
        if (w <= 0 || h <= 0) continue;
        WQUAD_SetColour(d.r, d.g, d.b, d.a);
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                SetSquareCorners(x, y);
                const float sL = (float)(x - d.x0) / w, sR = (float)(x + 1 - d.x0) / w;
                const float tN = (float)(y - d.y0) / h, tF = (float)(y + 1 - d.y0) / h;
                float uv[8];
                DecalUV(d.orientation, sL, tF, uv[0], uv[1]);  // A
                DecalUV(d.orientation, sR, tF, uv[2], uv[3]);  // B
                DecalUV(d.orientation, sL, tN, uv[4], uv[5]);  // C
                DecalUV(d.orientation, sR, tN, uv[6], uv[7]);  // D
                WQUAD_SetUVs(uv[0], uv[1], uv[2], uv[3], uv[4], uv[5], uv[6], uv[7]);
                AddSquareTriangles(m, mapGrid[y][x]);
            }
        }
    }
}

}  // namespace

void LEV_Draw() {
    AdvanceTextureScroll(frameTimer.gameDt);
    MRK_Update();

    // The editor's pick state is reset every frame.
    editorState.pickDepth = 1000;
    editorState.pickedSquare = nullptr;
    if (!editorState.active) {
        editorState.cursorX = 0;
        editorState.cursorY = 0;
    }
    RS_SetBlend(BLEND_ALPHA);

    DrawTerrain();
    DrawDecals();
    if (!editorState.active || editorState.viewObjects) SCN_Draw();
    if (!editorState.active || editorState.viewBlocks) BLK_Update(editorState.active && editorState.blocksView);
    SPAWN_Update();
    if (editorState.active && editorState.selectionValid) DrawSelectionOutline();
}

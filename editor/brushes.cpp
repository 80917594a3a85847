/*
 * Changes heights and colours around a point or across the selection, directly in the map grid and
 * in the level's objects and blocks. The three brushes share one scheme: a value moves towards its
 * target by falloff times strength, so holding the button over several frames brings it closer
 * step by step. Radius, pressure, target colour and height come from the shared editorState.
 * Height changes are followed by new normals for the rows concerned.
 */
#include "editor/brushes.h"

#include <algorithm>
#include <cmath>

#include "core/input.h"
#include "core/timer.h"
#include "editor/editor.h"
#include "game/blocks.h"
#include "game/levelmap.h"
#include "render/maths.h"

namespace {

// How far a brush moves its values this frame: full strength within 0.05 s at
// pressure 1, within 0.95 s at pressure 0.
float Strength() {
    // The 0.05 keeps the divisor above zero at pressure 1. At pressure 0.5 the divisor is 0.5, so
    // a frame of 0.02 s gives a strength of 0.04.
    const float divisor = (1.0f - editorState.pressure) * 0.9f + 0.05f;
    return std::clamp(frameTimer.gameDt / divisor, 0.0f, 1.0f);
}

// Falloff of a point at distance d from the brush centre; only d < radius counts.
bool Falloff(float d, float* w) {
    const float radius = (float)editorState.radius;
    // A radius of 0 rejects every distance here, which also keeps the division below from dividing
    // by zero. On false, w is left unset.
    if (!(d < radius)) return false;
    *w = std::clamp(1.0f - d / radius, 0.0f, 1.0f);
    return true;
}

// A brush value of 1 aims at byte value 128. With byte 100, brush 1 and w * s = 0.5 the byte gains
// 14.
void TintBytes(Colour& c, float w, float s) {
    const float* brush = editorState.brushColour;
    c.r = (uint8_t)((int)c.r + (int)(w * s * (brush[0] * 128.0f - (float)c.r)));
    c.g = (uint8_t)((int)c.g + (int)(w * s * (brush[1] * 128.0f - (float)c.g)));
    c.b = (uint8_t)((int)c.b + (int)(w * s * (brush[2] * 128.0f - (float)c.b)));
}

}  // namespace

void EDT_Brush(float x, float y) {
    const int32_t mode = editorState.mode;
    if (mode != EDITOR_HILLS && mode != EDITOR_FLATTEN && mode != EDITOR_COLOR) return;
    const float s = Strength();
    const float radius = (float)editorState.radius;
    const int32_t cx = std::clamp(editorState.cursorX, 0, MAP_WIDTH - 1);
    const int32_t cy = std::clamp(editorState.cursorY, 0, MAP_HEIGHT - 1);
    // Read once before the loop, so that the squares of one stroke all head for the same height.
    const float flattenTo = mapGrid[cy][cx].height;
    for (int32_t i = (int32_t)(x - radius - 1); (float)i < x + radius + 1; ++i) {
        for (int32_t j = (int32_t)(y - radius - 1); (float)j < y + radius + 1; ++j) {
            // Near an edge the loop runs outside the map, so this test has to come before mapGrid
            // is indexed. The last row is left out of the brush.
            if (i < 0 || i > MAP_WIDTH - 1 || j < 0 || j > MAP_HEIGHT - 2) continue;
            const float dx = (float)i - x, dy = (float)j - y;
            float w;
            if (!Falloff(std::sqrt(dx * dx + dy * dy), &w)) continue;
            MapSquare& p = mapGrid[j][i];
            if (mode == EDITOR_COLOR) {
                p.r += w * s * (editorState.brushColour[0] - p.r);
                p.g += w * s * (editorState.brushColour[1] - p.g);
                p.b += w * s * (editorState.brushColour[2] - p.b);
                continue;
            }
            const float target = mode == EDITOR_HILLS ? editorState.brushHeight : flattenTo;
            p.height += w * s * (target - p.height);
            // The row range follows the cursor and is not clamped: cursor row 1 with radius 3
            // gives -4 to 6. Colour mode never gets here, since it leaves heights alone.
            const int32_t low = editorState.cursorY - editorState.radius - 2;
            const int32_t high = editorState.cursorY + editorState.radius + 2;
            MAP_CalcNormals(low, high);
            BLK_Settle((float)low, (float)high);
        }
    }
}

void EDT_BrushObjectColors(float x, float y) {
    const float s = Strength();
    for (int32_t k = 0; k < levelState.objectCount; ++k) {
        LevelObject& o = levelState.objects[k];
        const float dx = (float)o.x - x, dy = (float)o.y - y;
        float w;
        if (Falloff(std::sqrt(dx * dx + dy * dy), &w)) TintBytes(o.colour, w, s);
    }
}

void EDT_BrushBlockColors(float x, float y) {
    const float s = Strength();
    for (int32_t k = 0; k < levelState.blockCount; ++k) {
        Block& b = blockPool[k];
        // Slots without a shape can lie among the first blockCount entries and are passed over.
        if (!b.shape) continue;
        const float dx = (float)b.x - x, dy = (float)b.y - y;
        float w;
        if (Falloff(std::sqrt(dx * dx + dy * dy), &w)) TintBytes(b.colour, w, s);
    }
}

void EDT_AbsorbObjectColors() {
    for (int32_t k = 0; k < levelState.objectCount; ++k) {
        LevelObject& o = levelState.objects[k];
        const MapSquare& p = mapGrid[std::clamp(o.y, 0, MAP_HEIGHT - 1)][std::clamp(o.x, 0, MAP_WIDTH - 1)];
        // Low eight bits of the truncated value, as the colour words keep them.
        o.colour.r = (uint8_t)(int32_t)(255.0f * p.r);
        o.colour.g = (uint8_t)(int32_t)(255.0f * p.g);
        o.colour.b = (uint8_t)(int32_t)(255.0f * p.b);
    }
}

void EDT_InterpolateHeights(bool acrossColumns) {
    if (!editorState.selectionValid) return;
    // selX1 and selY1 are one past the last selected square, which makes them its far corner line.
    // The ramp includes that line, so both ends of the selection take part.
    const int32_t x0 = std::clamp(editorState.selX0, 0, MAP_WIDTH - 1);
    const int32_t x1 = std::clamp(editorState.selX1, 0, MAP_WIDTH - 1);
    const int32_t y0 = std::clamp(editorState.selY0, 0, MAP_HEIGHT - 1);
    const int32_t y1 = std::clamp(editorState.selY1, 0, MAP_HEIGHT - 1);
    // Equal ends would make the divisor of t zero.
    if ((acrossColumns && x1 == x0) || (!acrossColumns && y1 == y0)) return;
    const bool straight = inputState.modifiers == 2;  // Ctrl alone: a straight ramp
    for (int32_t x = x0; x <= x1; ++x) {
        for (int32_t y = y0; y <= y1; ++y) {
            float t, h0, h1;
            if (acrossColumns) {
                t = (float)(x - x0) / (float)(x1 - x0);
                h0 = mapGrid[y][x0].height;
                h1 = mapGrid[y][x1].height;
            } else {
                t = (float)(y - y0) / (float)(y1 - y0);
                h0 = mapGrid[y0][x].height;
                h1 = mapGrid[y1][x].height;
            }
            if (!straight) t = MATH_EaseInOut(t);
            // x and y ascend, so the far edge is written only after the squares before it have
            // used its height. A straight ramp from 2 at column 10 to 6 at column 14 has t = 0.25
            // at column 11 and gives height 3.
            mapGrid[y][x].height = h0 + (h1 - h0) * t;
        }
    }
    MAP_CalcNormals(y0, y1);
}

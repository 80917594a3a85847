// Thick lines in the 3D world, always turned to face the camera: single
// segments, strips of many points with mitred joints, and curved beams with
// an arc, a travelling wave and a time-driven jitter. Everything is queued
// through the world quad into one line material (lit 3D quads) and drawn
// later in the frame. The settings persist, so callers set only what changes.
#pragma once
#include <cstdint>

#include "render/maths.h"

// Strip texture modes.
enum LineTextureMode : int32_t {
    LINE_TEX_FIXED = 0,    // the world quad's texture rectangle as last set
    LINE_TEX_STRETCH = 1,  // v runs along the whole strip
    LINE_TEX_CAPS = 2,     // start cap, tiled middle, end cap
};

struct LineState {
    int32_t material = 0;  // a type-3 material, or 0: nothing is drawn
    float width = 0.25f;   // half the drawn thickness, world units
    int32_t textureMode = LINE_TEX_STRETCH;
    int32_t pointCount = 0;    // points of the next strip (0 = not given)
    int32_t pointCounter = 0;  // points added since LINE_StripBegin
    Vect previousPoint{0, 0, 0}, currentPoint{0, 0, 0};
    Vect previousSide{0, 0, 0}, currentSide{0, 0, 0};
    float currentWidth = 0.25f;  // the width at the current point
    float arcAmplitude = 0;
    Vect arcDirection{0, 0, 1};
    float waveAmplitude = 0, waveCycles = 0, wavePhase = 0;
    Vect waveDirection{0, 0, 1};
    float jitterAmplitude = 0;
    bool jitterNoY = false;
    float segmentLength = 0.2f;
    // The colour every line is drawn in. Lines keep their own colour rather
    // than whatever the world quad was last given by other drawing, so a
    // beam drawn without LINE_SetColour comes out neutral grey.
    float colour[3] = {0.5f, 0.5f, 0.5f};
};
extern LineState lineState;

// The colour of the lines drawn from now on (alpha 1).
void LINE_SetColour(float r, float g, float b);
void LINE_SetWidth(float width);
// Keeps the material only when it is of type 3; mode 0 also resets the world
// quad's texture rectangle to the whole texture.
void LINE_SetMaterial(int32_t material, int32_t textureMode);
void LINE_SetStripPointCount(int32_t n);
void LINE_StripBegin();
// Adds a point; a negative width keeps the current one. The quad between
// points i and i + 1 is drawn when point i + 2 arrives.
void LINE_StripPoint(const Vect* point, float width, bool last);
// Draws the strip's final segment.
void LINE_StripEnd();
void LINE_DrawSegment(const Vect* a, const Vect* b);
void LINE_ResetBeam();
void LINE_SetArc(float amplitude, const Vect* direction);
void LINE_SetWave(float amplitude, float cycles, float phase, const Vect* direction);
void LINE_SetJitter(float amplitude, bool noY);
void LINE_SetSegmentLength(float length);
// A strip of 4 to 20 segments from a to b, shaped by the beam settings, which
// are pinned to nothing at both ends; with taper the width is too.
void LINE_DrawBeam(const Vect* a, const Vect* b, bool taper);
// The half-width vector across direction d, facing the camera: d made
// perpendicular to the camera's forward, crossed with it, scaled to width.
Vect LINE_SideVector(const Vect& d, float width);

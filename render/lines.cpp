/*
 * Turns points into camera-facing quads and queues them through the world quad into the current
 * line material. A strip goes through LINE_StripBegin, LINE_StripPoint and LINE_StripEnd, and
 * lineState keeps the last two points because a joint needs the point after it. LINE_DrawBeam
 * bends a straight line into such a strip, while LINE_DrawSegment queues one quad without touching
 * the strip state.
 */
#include "render/lines.h"

#include <cmath>

#include "core/timer.h"
#include "render/batch.h"
#include "render/camera.h"
#include "render/materials.h"
#include "render/quads.h"

LineState lineState;

namespace {

// Queues the world quad with the given corners, facing the camera.
void QueueQuad(const Vect& p0, const Vect& p1, const Vect& p2, const Vect& p3) {
    // Looked up again for each quad, so material 0 or one of another type draws nothing.
    Material* m = MTL_GetOfType(lineState.material, MTL_TYPE_PNCT);
    if (!m) return;
    const Vect normal = -camera.forward;
    const float* c = lineState.colour;
    WQUAD_SetColour(c[0], c[1], c[2], 1);
    WQUAD_SetCorners(&p0, &p1, &p2, &p3);
    WQUAD_SetNormal(&normal);
    m->AddQuadArray(worldQuad);
}

}  // namespace

Vect LINE_SideVector(const Vect& d, float width) {
    Vect f = camera.forward;
    Vect dir = d;
    f.MakeOrthogonal(&dir);
    Vect side = MATH_Cross(dir, f);
    side.SetLength(width);
    return side;
}

void LINE_SetColour(float r, float g, float b) {
    lineState.colour[0] = r, lineState.colour[1] = g, lineState.colour[2] = b;
    WQUAD_SetColour(r, g, b, 1);
}

void LINE_SetWidth(float width) { lineState.width = width; }

void LINE_SetMaterial(int32_t material, int32_t textureMode) {
    // A material of the wrong type is replaced by 0, so later lines vanish instead of going on in
    // the earlier material.
    lineState.material = MTL_GetOfType(material, MTL_TYPE_PNCT) ? material : 0;
    lineState.textureMode = textureMode;
    if (textureMode == LINE_TEX_FIXED) WQUAD_SetUV(0, 0, 1, 1);
}

void LINE_SetStripPointCount(int32_t n) { lineState.pointCount = n; }

void LINE_StripBegin() { lineState.pointCounter = 0; }

void LINE_StripPoint(const Vect* point, float width, bool last) {
    LineState& s = lineState;
    const Vect p = *point;
    // A negative width means the one from LINE_SetWidth, not that of the point before.
    if (width < 0) width = s.width;
    const int32_t k = ++s.pointCounter;
    if (k == 1) {
        s.previousPoint = p;
        s.currentWidth = width;
        return;
    }
    // The strip's start has no segment before it, so its side comes from the first segment alone.
    if (k == 2) {
        s.previousSide = LINE_SideVector(p - s.previousPoint, s.currentWidth);
        s.currentPoint = p;
        s.currentWidth = width;
        return;
    }
    // The joint at the current point takes the mean of the sides before and
    // after it, so that neighbouring quads meet without a gap.
    const Vect newSide = LINE_SideVector(p - s.previousPoint, s.currentWidth);
    Vect joint = (s.previousSide + newSide) * 0.5f;
    // The mean of two sides at an angle is too short: two of length 1 at right angles average to
    // about 0.71. Restoring the length keeps the line from thinning at bends.
    joint.SetLength(s.currentWidth);
    s.currentSide = joint;
    switch (s.textureMode) {
    case LINE_TEX_STRETCH:
        if (s.pointCount != 0) {
            const float n = (float)s.pointCount;
            // The first quad has k = 3. With 5 points it covers v from 0.005 to 0.203, and the
            // next one starts at 0.203. The scale and offset map 0..1 to 0.005..0.995, just inside
            // the texture's edges.
            WQUAD_SetUV(0, (float)(k - 3) / n * 0.99f + 0.005f, 1, (float)(k - 2) / n * 0.99f + 0.005f);
        } else {
            WQUAD_SetUV(0, 0, 1, 1);
        }
        // The count serves one strip; a later strip that gives none puts the whole texture on each
        // quad.
        if (last) s.pointCount = 0;
        break;
    // The texture is split along v into thirds. Middle quads alternate direction: k = 4 runs from
    // 0.66 to 0.33 and k = 5 from 0.33 to 0.66, so they meet at the same v. The test for last
    // comes first, so a two-point strip shows only the end cap.
    case LINE_TEX_CAPS:
        if (last)
            WQUAD_SetUV(0, 0.66f, 1, 1);
        else if (k == 3)
            WQUAD_SetUV(0, 0, 1, 0.33f);
        else if (k & 1)
            WQUAD_SetUV(0, 0.33f, 1, 0.66f);
        else
            WQUAD_SetUV(0, 0.66f, 1, 0.33f);
        break;
    default:
        break;
    }
    QueueQuad(s.previousPoint + s.previousSide, s.previousPoint - s.previousSide, s.currentPoint + s.currentSide,
              s.currentPoint - s.currentSide);
    s.previousPoint = s.currentPoint;
    s.previousSide = s.currentSide;
    s.currentPoint = p;
    s.currentWidth = width;
}

// Adds a point beyond the end, in line with the last segment, so that the pending quad gets its
// closing side. With fewer than two points nothing is drawn.
void LINE_StripEnd() {
    const LineState& s = lineState;
    const Vect extra = s.currentPoint + (s.currentPoint - s.previousPoint);
    LINE_StripPoint(&extra, s.currentWidth, true);
}

void LINE_DrawSegment(const Vect* a, const Vect* b) {
    const Vect side = LINE_SideVector(*b - *a, lineState.width);
    QueueQuad(*a + side, *a - side, *b + side, *b - side);
}

// A zero amplitude switches its effect off, so directions, cycles and phase can keep their old
// values.
void LINE_ResetBeam() {
    lineState.arcAmplitude = 0;
    lineState.waveAmplitude = 0;
    lineState.jitterAmplitude = 0;
    lineState.segmentLength = 0.2f;
}

void LINE_SetArc(float amplitude, const Vect* direction) {
    lineState.arcAmplitude = amplitude;
    lineState.arcDirection = direction ? *direction : Vect(0, 0, 1);
}

void LINE_SetWave(float amplitude, float cycles, float phase, const Vect* direction) {
    lineState.waveAmplitude = amplitude;
    lineState.waveCycles = cycles;
    lineState.wavePhase = phase;
    lineState.waveDirection = direction ? *direction : Vect(0, 0, 1);
}

void LINE_SetJitter(float amplitude, bool noY) {
    lineState.jitterAmplitude = amplitude;
    lineState.jitterNoY = noY;
}

void LINE_SetSegmentLength(float length) { lineState.segmentLength = length; }

void LINE_DrawBeam(const Vect* a, const Vect* b, bool taper) {
    LineState& s = lineState;
    const Vect d = *b - *a;
    // The segment count is worked out in float and clamped before it becomes
    // an integer, so a zero segment length (or a huge beam) cannot overflow.
    const float count = s.segmentLength > 0 ? std::trunc(d.Length() / s.segmentLength) : 20.0f;
    // The negated compare also sends a NaN to 4. A beam 1.5 long with segments of 0.2 gives 7.5,
    // cut to 7.
    const int32_t n = !(count > 4.0f) ? 4 : (count > 20.0f ? 20 : (int32_t)count);
    const float W = s.width;
    LINE_StripBegin();
    LINE_SetStripPointCount(n + 1);
    const float T = frameTimer.gameTime;
    for (int32_t i = 0; i <= n; ++i) {
        const float t = (float)i / (float)n;
        // Half a sine wave: 1 in the middle and practically 0 at both ends, which keeps the bent
        // beam attached to a and b.
        const float sn = std::sin(MATH_PI * t);
        Vect p = *a + d * t;
        if (s.arcAmplitude != 0) p += s.arcDirection * (s.arcAmplitude * sn);
        if (s.waveAmplitude != 0)
            p += s.waveDirection * (s.waveAmplitude * std::sin(MATH_TWO_PI * s.waveCycles * t + s.wavePhase) * sn);
        // The shake depends only on game time and point index, with different rates per axis, so
        // it needs no stored random state.
        if (s.jitterAmplitude != 0) {
            const float J = s.jitterAmplitude * sn;
            const float fi = (float)i;
            p.x += J * std::sin((3 * T + 9 * fi) * 50);
            if (!s.jitterNoY) p.y += J * std::sin((T + 2 * fi) * 65);
            p.z += J * std::sin((2 * T - 4 * fi) * 80);
        }
        LINE_StripPoint(&p, taper ? sn * W : -1, false);
    }
    LINE_StripEnd();
    s.width = W;
}

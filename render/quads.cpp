/*
 * Builds rectangles in two shared four-corner arrays, one in screen pixels and one in world units,
 * and submits either as a triangle strip. Setters overwrite single vertex fields, while move,
 * scale, rotate and clip alter what is already stored, so the corners have to be set before them.
 * Screen functions turn fractions into pixels with the configured back buffer size, and QUAD_Lerp
 * divides that size out again. The arrays are not cleared after a draw, so the next user inherits
 * whatever it does not set itself.
 */
#include "render/quads.h"

#include <cmath>

#include "core/config.h"
#include "core/input.h"
#include "platform/dev8.h"
#include "render/maths.h"
#include "render/renderstate.h"
#include "render/textures.h"

ScreenQuad screenQuad = {};
WorldQuad worldQuad = {};

namespace {

// Read afresh on each call, but corners already stored as pixels do not follow a later change of
// the configured size.
float Width() { return (float)appConfig.width; }
float Height() { return (float)appConfig.height; }

// Draws the four corners at once as a two-triangle strip.
void DrawStrip(uint32_t fvf, const void* corners, uint32_t stride) {
    // The format must be set before the draw, because the device reads the raw corner memory by
    // it; stride has to be the size of the matching vertex type.
    RS_SetFVF(fvf);
    Dev8* device = DEV8_Get();
    if (device) device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, corners, stride);
}

// Turns (x, y) by angle about (cx, cy): x' = dx cos a - dy sin a, y' = dx sin a + dy cos a.
void RotatePoint(float* x, float* y, float angle, float cx, float cy) {
    const float c = std::cos(angle), s = std::sin(angle);
    // Both offsets are taken before either coordinate is written, since y' still needs the old x.
    // A quarter turn takes offset (1, 0) to (0, 1), which is downward on screen and therefore
    // clockwise.
    const float dx = *x - cx, dy = *y - cy;
    *x = cx + dx * c - dy * s;
    *y = cy + dx * s + dy * c;
}

template <typename V>
void Average(const V* q, float* cx, float* cy) {
    *cx = (q[0].x + q[1].x + q[2].x + q[3].x) * 0.25f;
    *cy = (q[0].y + q[1].y + q[2].y + q[3].y) * 0.25f;
}

template <typename V>
void SetUVs(V* q, float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3) {
    q[0].u = u0, q[0].v = v0;
    q[1].u = u1, q[1].v = v1;
    q[2].u = u2, q[2].v = v2;
    q[3].u = u3, q[3].v = v3;
}

}  // namespace

// Values outside 0..1 wrap instead of saturating: 0.5 gives 127 and 1.0 gives 255, but 1.5 gives
// 382 and keeps only 126, and -0.1 gives -25 and keeps 231. Callers that want saturation must
// clamp first.
uint32_t QUAD_ChannelByte(float value) {
    const float scaled = value * 255.0f;
    // Only the low 8 bits are kept; values beyond the int range (or NaN) give 0
    // instead of an undefined conversion.
    if (!(scaled > -2147483648.0f && scaled < 2147483647.0f)) return 0;
    return (uint32_t)(int32_t)scaled & 0xFFu;
}

// Alpha goes in the top byte although it is the last argument: (0.5, 0.5, 0.5, 1) packs to
// 0xFF7F7F7F.
uint32_t QUAD_PackColour(float r, float g, float b, float a) {
    return (QUAD_ChannelByte(a) << 24) | (QUAD_ChannelByte(r) << 16) | (QUAD_ChannelByte(g) << 8) | QUAD_ChannelByte(b);
}

// --- Screen quad ---------------------------------------------------------------

void QUAD_ResetRHW() {
    // An equal rhw on all corners makes texture and colour interpolate linearly, without
    // perspective. The array starts zeroed and no other function here writes rhw, so this has to
    // run before the first draw.
    for (PRCT_Vect& c : screenQuad) c.rhw = 0.5f;
}

void QUAD_SetRect(float x0, float y0, float x1, float y1) {
    QUAD_SetCorners(x0, y0, x1, y0, x0, y1, x1, y1);
}

void QUAD_SetCorners(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
    const float w = Width(), h = Height();
    screenQuad[0].x = x0 * w, screenQuad[0].y = y0 * h;
    screenQuad[1].x = x1 * w, screenQuad[1].y = y1 * h;
    screenQuad[2].x = x2 * w, screenQuad[2].y = y2 * h;
    screenQuad[3].x = x3 * w, screenQuad[3].y = y3 * h;
}

void QUAD_SetZ(float z) {
    for (PRCT_Vect& c : screenQuad) c.z = z;
}

void QUAD_SetColour(float r, float g, float b, float a) {
    const uint32_t colour = QUAD_PackColour(r, g, b, a);
    for (PRCT_Vect& c : screenQuad) c.colour = colour;
}

void QUAD_SetUV(float uLeft, float vTop, float uRight, float vBottom) {
    SetUVs(screenQuad, uLeft, vTop, uRight, vTop, uLeft, vBottom, uRight, vBottom);
}

// Puts the texture's left edge along the quad's top: the texture's bottom-left lands on corner 0
// and its top-left on corner 1, so the picture appears turned clockwise.
void QUAD_SetUVRotated(float uLeft, float vTop, float uRight, float vBottom) {
    SetUVs(screenQuad, uLeft, vBottom, uLeft, vTop, uRight, vBottom, uRight, vTop);
}

void QUAD_Move(float dx, float dy) {
    const float px = dx * Width(), py = dy * Height();
    for (PRCT_Vect& c : screenQuad) c.x += px, c.y += py;
}

void QUAD_Scale(float s, float cx, float cy) {
    float px, py;
    // Only the pair (-1, -1) selects the corners' average; a single -1 is an ordinary fraction one
    // screen width or height off the edge. The average is already in pixels, so it skips the
    // multiplication.
    if (cx == -1.0f && cy == -1.0f)
        Average(screenQuad, &px, &py);
    else
        px = cx * Width(), py = cy * Height();
    for (PRCT_Vect& c : screenQuad) c.x = px + (c.x - px) * s, c.y = py + (c.y - py) * s;
}

void QUAD_Rotate(float angle) {
    float px, py;
    // The centre is fixed before the loop; recomputing it while corners move would make it drift.
    Average(screenQuad, &px, &py);
    for (PRCT_Vect& c : screenQuad) RotatePoint(&c.x, &c.y, angle, px, py);
}

void QUAD_RotateAbout(float angle, float cx, float cy) {
    const float px = cx * Width(), py = cy * Height();
    for (PRCT_Vect& c : screenQuad) RotatePoint(&c.x, &c.y, angle, px, py);
}

void QUAD_UnrotateMouse(float angle, float cx, float cy, float* outX, float* outY) {
    float x = inputState.mouseX, y = inputState.mouseY;
    RotatePoint(&x, &y, -angle, cx, cy);
    if (outX) *outX = x;
    if (outY) *outY = y;
}

// Compares only three corners, so the quad must be upright with corner 0 at the top-left; a
// mirrored quad never reports a hit.
bool QUAD_MouseInside() {
    const float mx = inputState.mouseX * Width(), my = inputState.mouseY * Height();
    return mx > screenQuad[0].x && mx < screenQuad[1].x && my > screenQuad[0].y && my < screenQuad[2].y;
}

// Blends along the top and bottom edges by s, then between those two points by t. Neither is
// clamped, so values outside 0..1 extrapolate beyond the quad.
Vect* QUAD_Lerp(Vect* out, float s, float t) {
    const PRCT_Vect* q = screenQuad;
    const float topX = q[0].x + s * (q[1].x - q[0].x), topY = q[0].y + s * (q[1].y - q[0].y);
    const float topZ = q[0].z + s * (q[1].z - q[0].z);
    const float botX = q[2].x + s * (q[3].x - q[2].x), botY = q[2].y + s * (q[3].y - q[2].y);
    const float botZ = q[2].z + s * (q[3].z - q[2].z);
    out->x = (topX + t * (botX - topX)) / Width();
    out->y = (topY + t * (botY - topY)) / Height();
    out->z = topZ + t * (botZ - topZ);
    return out;
}

// Expects corner 0 at the top-left and texture coordinates laid out as QUAD_SetUV does, with u
// shared down each side and v along each edge, because the cut values are copied to the
// neighbouring corner. A quad that merely touches the rectangle is not outside; it shrinks to zero
// width or height and the result is false.
bool QUAD_Clip(float left, float top, float right, float bottom) {
    PRCT_Vect* q = screenQuad;
    if (right < q[0].x || left > q[1].x || bottom < q[0].y || top > q[2].y) return true;
    // A degenerate edge (zero width or height) cuts no texture coordinates.
    if (q[0].x < left) {
        // With x 100..300, u 0..1 and left 150, f is 50 / 200 = 0.25, so u starts at 0.25.
        const float span = q[1].x - q[0].x;
        const float f = span != 0.0f ? (left - q[0].x) / span : 0.0f;
        q[0].u += f * (q[1].u - q[0].u);
        q[0].x = q[2].x = left;
        q[2].u = q[0].u;
    }
    if (q[0].y < top) {
        const float span = q[2].y - q[0].y;
        const float f = span != 0.0f ? (top - q[0].y) / span : 0.0f;
        q[0].v += f * (q[2].v - q[0].v);
        q[0].y = q[1].y = top;
        q[1].v = q[0].v;
    }
    if (right < q[1].x) {
        // Measured from the edge the left cut may have moved. Continuing that example with right
        // 250, the span is 150, f is 50 / 150, and u ends at 1 - 0.75 / 3 = 0.75, as a cut of the
        // untouched quad would give.
        const float span = q[1].x - q[0].x;
        const float f = span != 0.0f ? (q[1].x - right) / span : 0.0f;
        q[1].u -= f * (q[1].u - q[0].u);
        q[1].x = q[3].x = right;
        q[3].u = q[1].u;
    }
    if (bottom < q[2].y) {
        const float span = q[2].y - q[0].y;
        const float f = span != 0.0f ? (q[2].y - bottom) / span : 0.0f;
        q[2].v -= f * (q[2].v - q[0].v);
        q[2].y = q[3].y = bottom;
        q[3].v = q[2].v;
    }
    return false;
}

void QUAD_Draw() { DrawStrip(FVF_PRCT, screenQuad, (uint32_t)sizeof(PRCT_Vect)); }

// Corners, colour and texture coordinates stay changed in the shared quad afterwards. Without
// fullScreen the small vertical shift is added to the caller's corners, so set them again before
// each call.
void QUAD_DrawTexture(int32_t texture, bool neutralColour, bool fullScreen, bool mirrorU, bool flipV) {
    // RS_SetTexture would replace handle 0 with the white texture, so it must not be called when
    // the bound picture is to be kept.
    if (texture != 0) RS_SetTexture(texture, 0);
    const int32_t shown = texture != 0 ? texture : RS_GetTexture(0);
    const bool wasLinear = RS_IsFilterLinear();
    const int32_t oldClamp = RS_GetClamp();

    // A 1024 x 768 picture on a 1024 x 768 back buffer is drawn pixel for pixel.
    if (wasLinear) {
        const bool exact = appConfig.width == 1024 && appConfig.height == 768 && TEX_GetWidth(shown) == 1024.0f &&
                           TEX_GetHeight(shown) == 768.0f;
        RS_SetFilter(!exact);
    }
    // Flag 2 clamps v only, which stops the shifted picture from wrapping its opposite edge into
    // view at the top or bottom; u still wraps.
    RS_SetClamp(2);
    if (fullScreen) QUAD_SetRect(0.0f, 0.0f, 1.0f, 1.0f);
    // The default colour stage doubles texture times vertex colour, so half grey shows the picture
    // at about its own brightness. Alpha is not doubled and therefore needs 1.
    if (neutralColour) QUAD_SetColour(0.5f, 0.5f, 0.5f, 1.0f);
    // One thousandth of the height, about 0.77 pixels at 768 lines, upward unless the picture is
    // flipped.
    QUAD_Move(0.0f, flipV ? 0.001f : -0.001f);
    if (mirrorU && flipV)
        QUAD_SetUV(1.0f, 1.0f, 0.0f, 0.0f);
    else if (mirrorU)
        QUAD_SetUV(1.0f, 0.0f, 0.0f, 1.0f);
    else if (flipV)
        QUAD_SetUV(0.0f, 1.0f, 1.0f, 0.0f);
    else
        QUAD_SetUV(0.0f, 0.0f, 1.0f, 1.0f);
    QUAD_Draw();
    if (wasLinear) RS_SetFilter(true);
    RS_SetClamp(oldClamp);
}

// --- World quad ----------------------------------------------------------------

void WQUAD_SetRect(float x0, float y0, float x1, float y1, float z) {
    const Vect p0(x0, y0, z), p1(x1, y0, z), p2(x0, y1, z), p3(x1, y1, z);
    WQUAD_SetCorners(&p0, &p1, &p2, &p3);
}

void WQUAD_SetCorners(const Vect* p0, const Vect* p1, const Vect* p2, const Vect* p3) {
    const Vect* p[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i) worldQuad[i].x = p[i]->x, worldQuad[i].y = p[i]->y, worldQuad[i].z = p[i]->z;
}

void WQUAD_SetNormal(const Vect* n) { WQUAD_SetNormals(n, n, n, n); }

void WQUAD_SetNormals(const Vect* n0, const Vect* n1, const Vect* n2, const Vect* n3) {
    const Vect* n[4] = {n0, n1, n2, n3};
    for (int i = 0; i < 4; ++i) worldQuad[i].nx = n[i]->x, worldQuad[i].ny = n[i]->y, worldQuad[i].nz = n[i]->z;
}

void WQUAD_SetColourARGB(const uint32_t* colour) { WQUAD_SetColours(colour, colour, colour, colour); }

void WQUAD_SetColours(const uint32_t* c0, const uint32_t* c1, const uint32_t* c2, const uint32_t* c3) {
    worldQuad[0].colour = *c0;
    worldQuad[1].colour = *c1;
    worldQuad[2].colour = *c2;
    worldQuad[3].colour = *c3;
}

void WQUAD_SetColour(float r, float g, float b, float a) {
    const uint32_t colour = QUAD_PackColour(r, g, b, a);
    WQUAD_SetColourARGB(&colour);
}

void WQUAD_SetUV(float uLeft, float vTop, float uRight, float vBottom) {
    SetUVs(worldQuad, uLeft, vTop, uRight, vTop, uLeft, vBottom, uRight, vBottom);
}

void WQUAD_SetUVs(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3) {
    SetUVs(worldQuad, u0, v0, u1, v1, u2, v2, u3, v3);
}

void WQUAD_SetUVRotated(float uLeft, float vTop, float uRight, float vBottom) {
    SetUVs(worldQuad, uLeft, vBottom, uLeft, vTop, uRight, vBottom, uRight, vTop);
}

void WQUAD_Move(float dx, float dy) {
    for (PNCT_Vect& c : worldQuad) c.x += dx, c.y += dy;
}

void WQUAD_Scale(float sx, float sy, float cx, float cy) {
    // Lets a caller give one factor for both axes. When both are -1 nothing is replaced, and the
    // quad is mirrored in x and y about the centre.
    if (sy == -1.0f && sx != -1.0f) sy = sx;
    if (cx == -1.0f && cy == -1.0f) Average(worldQuad, &cx, &cy);
    for (PNCT_Vect& c : worldQuad) c.x = cx + (c.x - cx) * sx, c.y = cy + (c.y - cy) * sy;
}

void WQUAD_Rotate(float angle, float cx, float cy) {
    // Turns in the x-y plane only; z and the normals keep their values.
    if (cx == -1.0f && cy == -1.0f) Average(worldQuad, &cx, &cy);
    for (PNCT_Vect& c : worldQuad) RotatePoint(&c.x, &c.y, angle, cx, cy);
}

Vect* WQUAD_Lerp(Vect* out, float s, float t) {
    const PNCT_Vect* q = worldQuad;
    const Vect c0(q[0].x, q[0].y, q[0].z), c1(q[1].x, q[1].y, q[1].z);
    const Vect c2(q[2].x, q[2].y, q[2].z), c3(q[3].x, q[3].y, q[3].z);
    const Vect topP = c0 + s * (c1 - c0);
    const Vect bottom = c2 + s * (c3 - c2);
    *out = topP + t * (bottom - topP);
    return out;
}

void WQUAD_Draw() { DrawStrip(FVF_PNCT, worldQuad, (uint32_t)sizeof(PNCT_Vect)); }

// The current screen quad and world quad: drawing code fills them step by
// step, then draws them at once or hands the corners to a material
// (Material::AddQuadArray). Every field keeps its value until it is set
// again, so a caller sets only what differs from the previous use.
//
// Corners are in strip order: 0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right. Screen positions passed in are fractions 0..1 of the back
// buffer; the screen quad stores pixels, rhw 0.5 and the z of QUAD_SetZ.
#pragma once
#include <cstdint>

#include "render/batch.h"

struct Vect;

using ScreenQuad = PRCT_Vect[4];
using WorldQuad = PNCT_Vect[4];
extern ScreenQuad screenQuad;
extern WorldQuad worldQuad;

// Packs a 0..1 channel as the quads do: value x 255 truncated, low 8 bits kept.
uint32_t QUAD_ChannelByte(float value);
// Packs r, g, b, a (0..1) into an ARGB colour word.
uint32_t QUAD_PackColour(float r, float g, float b, float a);

// Screen quad.
void QUAD_ResetRHW();
void QUAD_SetRect(float x0, float y0, float x1, float y1);
void QUAD_SetCorners(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
void QUAD_SetZ(float z);
void QUAD_SetColour(float r, float g, float b, float a);
void QUAD_SetUV(float uLeft, float vTop, float uRight, float vBottom);
// The texture rectangle turned a quarter.
void QUAD_SetUVRotated(float uLeft, float vTop, float uRight, float vBottom);
void QUAD_Move(float dx, float dy);
// Scales about (cx, cy), or about the corners' average when both are -1.
void QUAD_Scale(float s, float cx, float cy);
// Rotations work in pixels: on screen a positive angle turns clockwise.
void QUAD_Rotate(float angle);
void QUAD_RotateAbout(float angle, float cx, float cy);
// The mouse position turned by -angle about (cx, cy), in fractions, for hit
// tests of rotated widgets.
void QUAD_UnrotateMouse(float angle, float cx, float cy, float* outX, float* outY);
// True when the mouse lies strictly inside corner 0's and corner 1's x and
// corner 0's and corner 2's y.
bool QUAD_MouseInside();
// The bilinear point at (s, t): x and y as fractions of the screen, z as stored.
Vect* QUAD_Lerp(Vect* out, float s, float t);
// Clips an axis-aligned quad to a rectangle in pixels, cutting its texture
// coordinates with it; true when it lies wholly outside (quad unchanged).
bool QUAD_Clip(float left, float top, float right, float bottom);
// Draws the quad at once with the current states and texture.
void QUAD_Draw();
// Draws a picture through the screen quad (texture 0 keeps the bound one),
// restoring the filter and clamp flags afterwards.
void QUAD_DrawTexture(int32_t texture, bool neutralColour, bool fullScreen, bool mirrorU, bool flipV);

// World quad (world units).
void WQUAD_SetRect(float x0, float y0, float x1, float y1, float z);
void WQUAD_SetCorners(const Vect* p0, const Vect* p1, const Vect* p2, const Vect* p3);
void WQUAD_SetNormal(const Vect* n);
void WQUAD_SetNormals(const Vect* n0, const Vect* n1, const Vect* n2, const Vect* n3);
void WQUAD_SetColourARGB(const uint32_t* colour);
void WQUAD_SetColours(const uint32_t* c0, const uint32_t* c1, const uint32_t* c2, const uint32_t* c3);
void WQUAD_SetColour(float r, float g, float b, float a);
void WQUAD_SetUV(float uLeft, float vTop, float uRight, float vBottom);
void WQUAD_SetUVs(float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3);
void WQUAD_SetUVRotated(float uLeft, float vTop, float uRight, float vBottom);
void WQUAD_Move(float dx, float dy);
// sy -1 with sx not -1 means sy := sx; about the corners' average when cx and cy are both -1.
void WQUAD_Scale(float sx, float sy, float cx, float cy);
void WQUAD_Rotate(float angle, float cx, float cy);
Vect* WQUAD_Lerp(Vect* out, float s, float t);
void WQUAD_Draw();

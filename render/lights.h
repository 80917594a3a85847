// Scene-wide fog and lighting: whether materials may switch them on, linear
// vertex fog, and up to four directional lights.
#pragma once
#include <cstdint>

struct Vect;

// Both switches start off; the level start and the launch scene allow them.
bool FOG_IsAllowed();
bool LIGHT_IsAllowed();

// Materials may switch fog on; false also turns it off at once.
void FOG_Allow(bool allowed);
// Linear vertex fog from start to end (world units) in the opaque colour r, g, b (0..1).
void FOG_Set(float start, float end, float r, float g, float b);
// Materials may switch lighting on; false also turns it off and disables lights 0-3.
void LIGHT_Allow(bool allowed);
void LIGHT_Disable(int32_t light);
// Directional light 0-3 travelling along direction, with diffuse and ambient colours.
void LIGHT_SetDirectional(const Vect* direction, float diffuseR, float diffuseG, float diffuseB, float ambientR,
                          float ambientG, float ambientB, int32_t light);

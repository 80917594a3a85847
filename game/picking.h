// Mouse picking: is the mouse point over a quad or an object drawn in the
// world? Both project the world points with the current camera and test the
// point against the projected polygon in pixels. Only the level editor uses
// them.
#pragma once

#include "render/maths.h"

struct GameObject;

// mx, my: the mouse position as fractions 0..1 of the client area.
// True when the point lies strictly inside the projected quad p0-p1-p2-p3.
bool PICK_PointInQuad(float mx, float my, const Vect* p0, const Vect* p1, const Vect* p2, const Vect* p3);
// True when the point lies strictly inside one of the projected triangles of
// the object's collision mesh.
bool PICK_PointInObject(float mx, float my, GameObject* object);

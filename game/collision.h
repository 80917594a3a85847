// Sphere collision against the collision meshes of scenery and block
// instances: the sphere's centre is carried into the object's own space,
// pushed out of every triangle it penetrates (face, edge or vertex contact,
// with slide responses that keep floor contacts from pushing sideways and wall
// contacts from lifting) and carried back to world space.
#pragma once
#include <cstdint>

#include "render/maths.h"

struct GameObject;
struct CollisionTriangle;

// Contact kinds of the response mask: set bits switch that push off.
inline constexpr int32_t COL_RESPONSE_SIDEWAYS = 1;
inline constexpr int32_t COL_RESPONSE_ALONG_Z = 0x80;
inline constexpr int32_t COL_RESPONSE_AGAINST_Z = 0x100;

// The collision module's own state (one test at a time). Its current object
// is its own and never the scheduler's, so a process that collides keeps its
// own current object.
struct CollisionState {
    GameObject* current = nullptr;   // the object being tested
    Vect up = Vect(0, 0, 1);         // world +z in the current object's space
    Vect worldPushNormal = Vect(0, 0, 0);  // world unit normal of the last contact
    int32_t responseMask = 0;        // nothing in the game sets it
    int32_t cylinderMask = 0;        // nothing in the game sets it
};
extern CollisionState collisionState;

// The whole test of a sphere against one object; centre is moved out of it.
// True when any triangle pushed the centre.
bool COL_SphereVsObject(Vect* centre, float radius, GameObject* object);
// The triangles of a collision mesh in order, all in object space.
bool COL_SphereVsMesh(Vect* p, float r, const Vect* vertices, int32_t triangleCount,
                      const CollisionTriangle* triangles);
bool COL_SphereVsTriangle(Vect* p, float r, const CollisionTriangle* tri, const Vect* a, const Vect* b,
                          const Vect* c, const Vect* normal);
bool COL_SphereVsEdge(int32_t triFlags, Vect* p, float r, const Vect* u, const Vect* v, const Vect* normal,
                      int32_t flagU, int32_t flagV);
bool COL_SphereVsPoint(Vect* p, float r, const Vect* point);
// Applies one contact: moves p by depth, by the kind of the contact.
void COL_PushOut(Vect* p, const Vect* normal, float depth);
// The fallback for objects without a collision mesh (never pushes in this game).
bool COL_SphereVsCylinder(Vect* p, float radius, GameObject* object);
// The unit direction in the x-y plane from one point to another; a zero
// vector when the two share x and y. distance may be null.
Vect* COL_Direction2D(const Vect* from, Vect* dir, const Vect* to, float* distance);

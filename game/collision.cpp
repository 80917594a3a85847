#include "game/collision.h"

#include <cmath>

#include "game/objects.h"
#include "render/meshes.h"

CollisionState collisionState;

static float Comp(const Vect& v, int32_t i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

bool COL_SphereVsObject(Vect* centre, float radius, GameObject* object) {
    const MESH* data = MESH_Get(object->mesh);
    const CollisionMesh* mesh = data ? data->collision : nullptr;
    if (!mesh) return COL_SphereVsCylinder(centre, radius, object);
    // A zero or broken scale would make the local radius infinite and every
    // position NaN: such an object cannot be touched.
    if (!(object->scale.x > 0.0f) || !std::isfinite(object->scale.x)) return false;

    collisionState.current = object;
    float r = radius / object->scale.x;
    Matrix4* inverse = object->GetInverseMatrix();
    Matrix4* world = object->GetWorldMatrix();

    Vect zero(0, 0, 0), down(0, 0, 1), a, b;
    inverse->TransformPoint(&a, &down);
    inverse->TransformPoint(&b, &zero);
    collisionState.up = a - b;
    collisionState.up.Normalise();

    Vect p;
    inverse->TransformPoint(&p, centre);
    bool hit = COL_SphereVsMesh(&p, r, mesh->positions, mesh->triangleCount, mesh->triangles);
    world->TransformPoint(centre, &p);
    return hit;
}

bool COL_SphereVsMesh(Vect* p, float r, const Vect* vertices, int32_t triangleCount,
                      const CollisionTriangle* triangles) {
    bool hit = false;
    for (int32_t i = 0; i < triangleCount; i++) {
        const CollisionTriangle& t = triangles[i];
        if (COL_SphereVsTriangle(p, r, &t, &vertices[t.v[0]], &vertices[t.v[1]], &vertices[t.v[2]], &t.normal))
            hit = true;
    }
    return hit;
}

// The projection plane for a triangle by the signed major axis of its normal,
// chosen so that the projected winding is the same for every orientation.
static void ProjectionPair(const Vect& n, int32_t* i, int32_t* j) {
    switch (n.MajorAxisSigned()) {
        case 0: *i = 1; *j = 2; break;
        case 1: *i = 2; *j = 0; break;
        case 2: *i = 0; *j = 1; break;
        case 10: *i = 2; *j = 1; break;
        case 11: *i = 0; *j = 2; break;
        default: *i = 1; *j = 0; break;
    }
}

bool COL_SphereVsTriangle(Vect* p, float r, const CollisionTriangle*, const Vect* a, const Vect* b,
                          const Vect* c, const Vect* normal) {
    const Vect& n = *normal;
    float d = MATH_Dot(*p - *a, n);
    if (d < 0.0f || d > r + 0.0f) return false;

    int32_t i, j;
    ProjectionPair(n, &i, &j);
    // Every edge and vertex test is enabled, whatever the mesh data holds.
    const int32_t flags = 63;
    auto side = [&](const Vect& U, const Vect& V) {
        return (Comp(V, j) - Comp(U, j)) * (Comp(U, i) - Comp(*p, i)) -
               (Comp(V, i) - Comp(U, i)) * (Comp(U, j) - Comp(*p, j));
    };

    bool outside = false;
    if (side(*a, *b) <= 0.0f) {
        if (COL_SphereVsEdge(flags, p, r, a, b, &n, 8, 16)) return true;
        outside = true;
    }
    if (side(*b, *c) <= 0.0f) {
        if ((flags & 2) && COL_SphereVsEdge(flags, p, r, b, c, &n, 16, 32)) return true;
        outside = true;
    }
    if (side(*c, *a) <= 0.0f) {
        if ((flags & 4) && COL_SphereVsEdge(flags, p, r, c, a, &n, 32, 8)) return true;
        return false;
    }
    if (outside) return false;
    COL_PushOut(p, &n, r - d);
    return true;
}

bool COL_SphereVsEdge(int32_t triFlags, Vect* p, float r, const Vect* u, const Vect* v, const Vect* normal,
                      int32_t flagU, int32_t flagV) {
    // The edge frame: side = n x e, the normal, and e' = side x n along the edge.
    Vect e = *v - *u;
    e.Normalise();
    Vect n = *normal;
    n.Normalise();
    Vect sideAxis = MATH_Cross(n, e);
    sideAxis.Normalise();
    Vect along = MATH_Cross(sideAxis, n);
    along.Normalise();

    float L = MATH_Dot(*v - *u, along);
    Vect q = *p - *u;
    float t = MATH_Dot(q, sideAxis);
    float h = MATH_Dot(q, n);
    float s = MATH_Dot(q, along);

    if (s < 0.0f) return (triFlags & flagU) != 0 && COL_SphereVsPoint(p, r, u);
    if (s > L) return (triFlags & flagV) != 0 && COL_SphereVsPoint(p, r, v);

    float dist = std::sqrt(t * t + h * h);
    if (!(r > dist)) return false;

    // The push to the point at distance r from the edge line, on the
    // perpendicular through p: along (t, h) in the edge frame, by r - dist.
    // Its direction is taken from (t, h) itself rather than from the
    // difference of two nearly equal points, so a graze keeps a true normal.
    Vect push = sideAxis * t + n * h;
    push.Normalise();
    float depth = r - dist;
    COL_PushOut(p, &push, depth);
    return true;
}

bool COL_SphereVsPoint(Vect* p, float r, const Vect* point) {
    Vect k = *p - *point;
    float len = k.NormaliseGetLength();
    if (!(r > len)) return false;
    COL_PushOut(p, &k, r - len);
    return true;
}

void COL_PushOut(Vect* p, const Vect* normal, float depth) {
    CollisionState& cs = collisionState;
    float dot = MATH_Dot(*normal, cs.up);
    int32_t kind = dot > 0.7f ? COL_RESPONSE_ALONG_Z : (dot < -0.7f ? COL_RESPONSE_AGAINST_Z : COL_RESPONSE_SIDEWAYS);
    if (cs.responseMask & kind) return;

    if (cs.current) {
        // The object's rotation without its scale or position.
        Matrix4 basis;
        Vect forward = cs.current->forward, up = cs.current->up;
        basis.SetBasis(&forward, &up);
        Vect w(normal->x * basis.m[0][0] + normal->y * basis.m[1][0] + normal->z * basis.m[2][0],
               normal->x * basis.m[0][1] + normal->y * basis.m[1][1] + normal->z * basis.m[2][1],
               normal->x * basis.m[0][2] + normal->y * basis.m[1][2] + normal->z * basis.m[2][2]);
        w.Normalise();
        cs.worldPushNormal = w;
    } else {
        Vect w = *normal;
        w.Normalise();
        cs.worldPushNormal = w;
    }

    if (kind == COL_RESPONSE_ALONG_Z) {
        *p += cs.up * depth;
    } else if (kind == COL_RESPONSE_AGAINST_Z) {
        *p -= cs.up * depth;
    } else {
        Vect move = *normal * depth;
        switch (cs.up.MajorAxis()) {
            case 0: move.x = 0; break;
            case 1: move.y = 0; break;
            default: move.z = 0; break;
        }
        *p += move;
    }
}

bool COL_SphereVsCylinder(Vect* p, float radius, GameObject* object) {
    int32_t cls = object->collisionClass;
    if (!(cls & collisionState.cylinderMask) || !(cls & 1)) return false;
    if (!(std::fabs(p->z - object->position.z) < 1.0f)) return false;
    const MESH* data = MESH_Get(object->mesh);
    float meshRadius = data ? data->radius : 0.0f;
    float R = (object->scale.x + object->scale.y + object->scale.z) / 3.0f * meshRadius * 0.8f + radius;
    Vect dir;
    float dist = 0;
    COL_Direction2D(&object->position, &dir, p, &dist);
    if (!(R > dist)) return false;
    p->x += dir.x * (R - dist);
    p->y += dir.y * (R - dist);
    return true;
}

Vect* COL_Direction2D(const Vect* from, Vect* dir, const Vect* to, float* distance) {
    float dx = to->x - from->x, dy = to->y - from->y;
    float d = std::sqrt(dx * dx + dy * dy);
    if (distance) *distance = d;
    if (d > 0.0f)
        *dir = Vect(dx / d, dy / d, 0);
    else
        *dir = Vect(0, 0, 0);
    return dir;
}

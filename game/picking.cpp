#include "game/picking.h"

#include "core/config.h"
#include "game/objects.h"
#include "render/camera.h"
#include "render/meshes.h"

// Strictly inside a convex polygon of projected corners: every edge has the
// point on its positive side. A polygon of the other winding is never hit.
static bool InsidePolygon(const Vect* q, int n, float X, float Y) {
    for (int k = 0; k < n; k++) {
        const Vect& U = q[k];
        const Vect& V = q[(k + 1) % n];
        float side = (V.y - U.y) * (U.x - X) - (V.x - U.x) * (U.y - Y);
        if (!(side > 0.0f)) return false;
    }
    return true;
}

bool PICK_PointInQuad(float mx, float my, const Vect* p0, const Vect* p1, const Vect* p2, const Vect* p3) {
    float X = mx * (float)appConfig.width, Y = my * (float)appConfig.height;
    const Vect* in[4] = {p0, p1, p2, p3};
    Vect q[4];
    for (int k = 0; k < 4; k++) {
        CAM_Project(in[k], &q[k]);
        if (q[k].z > 1.0f) return false;
    }
    return InsidePolygon(q, 4, X, Y);
}

bool PICK_PointInObject(float mx, float my, GameObject* object) {
    const MESH* data = MESH_Get(object->mesh);
    const CollisionMesh* mesh = data ? data->collision : nullptr;
    if (!mesh) return false;
    float X = mx * (float)appConfig.width, Y = my * (float)appConfig.height;
    Matrix4* world = object->GetWorldMatrix();
    const Vect* vertices = mesh->positions;
    const CollisionTriangle* tris = mesh->triangles;
    for (int32_t t = 0; t < mesh->triangleCount; t++) {
        const uint16_t* idx = tris[t].v;
        Vect q[3];
        for (int k = 0; k < 3; k++) {
            Vect w;
            world->TransformPoint(&w, &vertices[idx[k]]);
            CAM_Project(&w, &q[k]);
            // A corner beyond the far plane ends the whole test.
            if (q[k].z > 1.0f) return false;
        }
        if (InsidePolygon(q, 3, X, Y)) return true;
    }
    return false;
}

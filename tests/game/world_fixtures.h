// Small fixtures shared by the world tests: a box-shaped collision mesh
// registered straight into the mesh table, in the frame the block and scenery
// meshes use (local x from -sizeX to 0, y from 0 to sizeY, z from 0 up to
// height; the placed object maps local (x, y, z) to world (-x, y, -z)).
#pragma once

#include <cstring>
#include <vector>

#include "render/maths.h"
#include "render/meshes.h"

namespace world_test {

struct BoxMesh {
    MESH mesh{};
    CollisionMesh collision{};
    std::vector<Vect> positions;
    std::vector<CollisionTriangle> triangles;
};

// Adds the two triangles of a face with corners in order around it; the
// winding is chosen so that (b - a) x (c - a) points away from the box centre.
inline void AddFace(BoxMesh& box, const Vect& centre, const Vect (&q)[4]) {
    uint16_t base = (uint16_t)box.positions.size();
    for (const Vect& p : q) box.positions.push_back(p);
    Vect faceCentre = (q[0] + q[1] + q[2] + q[3]) * 0.25f;
    Vect n = MATH_Cross(q[1] - q[0], q[2] - q[0]);
    bool flip = MATH_Dot(n, faceCentre - centre) < 0;
    n.Normalise();
    if (flip) n = -n;
    const uint16_t tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& t : tri) {
        CollisionTriangle ct{};
        if (flip) {
            ct.v[0] = base + t[0];
            ct.v[1] = base + t[2];
            ct.v[2] = base + t[1];
        } else {
            ct.v[0] = base + t[0];
            ct.v[1] = base + t[1];
            ct.v[2] = base + t[2];
        }
        ct.normal = n;
        box.triangles.push_back(ct);
    }
}

// An axis-aligned box from lo to hi in mesh space.
inline void BuildBox(BoxMesh& box, const Vect& lo, const Vect& hi) {
    box.positions.clear();
    box.triangles.clear();
    Vect c = (lo + hi) * 0.5f;
    float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
    AddFace(box, c, {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}});
    AddFace(box, c, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}});
    AddFace(box, c, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}});
    AddFace(box, c, {{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}});
    AddFace(box, c, {{x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}});
    AddFace(box, c, {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}});
    box.collision.positions = box.positions.data();
    box.collision.positionCount = (int32_t)box.positions.size();
    box.collision.triangleCount = (int32_t)box.triangles.size();
    box.collision.triangles = box.triangles.data();
    box.mesh.collision = &box.collision;
}

// Registers the mesh in the table under name at row id.
inline int32_t Register(BoxMesh& box, int32_t id, const char* name) {
    MeshSlot& row = meshTable.rows[id];
    std::memset(&row, 0, sizeof row);
    std::strncpy(row.name, name, sizeof row.name - 1);
    row.kind = MESHKIND_ARCHIVE;
    row.data = &box.mesh;
    if (meshTable.used < id + 1) meshTable.used = id + 1;
    return id;
}

}  // namespace world_test

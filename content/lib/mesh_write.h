// Writers of the mesh (BFM_) and skinned-animation (PAN_) entries.
//
// Mesh space: +y forward, +z up (the object's up), +x = forward x up, which is
// the object's left. A face is seen from outside when (b - a) x (c - a) points
// out of the solid; normals point out and are unit length. Vertex colour
// 0xFF808080 is neutral (it shows the texture's own colours).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/batch.h"
#include "render/maths.h"
#include "render/meshes.h"
#include "render/puppets.h"

struct MeshBuilder {
    std::vector<PNCT_Vect> vertices;
    std::vector<uint16_t> indices;
    std::vector<MeshPart> parts;
    std::string materials[MESH_MATERIAL_SLOTS];  // texture CIDs of the slots
    float radius = -1;  // below 0: the distance of the farthest vertex from the origin

    struct CollisionTri {
        uint16_t a, b, c;
        Vect normal;
    };
    std::vector<Vect> collisionPositions;
    std::vector<CollisionTri> collisionTriangles;
    bool withCollision = false;

    struct Bone {
        Vect origin, forward, up;
        float maxForwardWeight = 1, maxScaleWeight = 1;
        float length = 1;
        int32_t link = BONELINK_ROOT;
    };
    std::vector<Bone> bones;
    std::vector<SkinInfluence> skin;  // one per vertex when bones exist
    std::vector<std::pair<std::string, int32_t>> namedVertices;

    uint32_t colour = 0xFF808080u;  // for the vertices added next

    // Starts a part drawn with material slot (textures in materials[]).
    void BeginPart(int32_t slot);
    void EndPart();
    int32_t AddVertex(const Vect& p, const Vect& n, float u, float v);
    void AddTriangle(int32_t a, int32_t b, int32_t c);
    // A flat quad a, b, c, d (in order round its edge, seen from outside),
    // with its own four vertices and uv (0,0) (1,0) (1,1) (0,1) scaled by uvScale.
    void AddQuad(const Vect& a, const Vect& b, const Vect& c, const Vect& d, float uvScale = 1);
    // An axis-aligned box from lo to hi, with matching collision triangles.
    void AddBox(const Vect& lo, const Vect& hi, float uvScale = 1);
    // Collision triangles with outward normals (the triangle's own winding).
    void AddCollisionTriangle(const Vect& a, const Vect& b, const Vect& c);
    void AddCollisionBox(const Vect& lo, const Vect& hi);

    std::vector<uint8_t> Write() const;

private:
    int32_t partStart_ = -1;
    int32_t partSlot_ = 0;
};

// A PAN_ entry: keys with a root position and per-bone forward, up and scale.
struct AnimBuilder {
    int32_t boneCount = 0;
    float secondsPerUnit = 1.0f;
    struct BonePose {
        Vect forward, up, scale;
    };
    struct Key {
        float time;
        Vect root;
        std::vector<BonePose> bones;
    };
    std::vector<Key> keys;

    std::vector<uint8_t> Write() const;
};

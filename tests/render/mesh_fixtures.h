// Small meshes and animations built with the content writers.
#pragma once
#include "content/lib/mesh_write.h"

// A unit box at x -1..0, y 0..1, z 0..1 on TEX_BLOCKS01 with a collision box
// and the named vertex V_TP01 at its corner (-1, 1, 1).
inline MeshBuilder BoxMesh() {
    MeshBuilder b;
    b.materials[0] = "TEX_BLOCKS01";
    b.BeginPart(0);
    b.AddBox(Vect(-1, 0, 0), Vect(0, 1, 1));
    b.EndPart();
    for (size_t i = 0; i < b.vertices.size(); ++i) {
        const PNCT_Vect& v = b.vertices[i];
        if (v.x == -1 && v.y == 1 && v.z == 1) {
            b.namedVertices.push_back({"V_TP01", (int32_t)i});
            break;
        }
    }
    return b;
}

// Two bones along +y: bone 0 the root at the origin, bone 1 starting at
// (0, 1, 0) linked to it by linkKind. The bottom four vertices of a column
// follow bone 0, the top four bone 1.
inline MeshBuilder TwoBoneMesh(int32_t linkKind) {
    MeshBuilder b;
    b.materials[0] = "TEX_BOSS01";
    b.BeginPart(0);
    b.AddBox(Vect(-0.5f, 0, 0), Vect(0.5f, 2, 0.5f));
    b.EndPart();
    MeshBuilder::Bone root;
    root.origin = Vect(0, 0, 0);
    root.forward = Vect(0, 1, 0);
    root.up = Vect(0, 0, 1);
    root.length = 1;
    root.link = BONELINK_ROOT;
    MeshBuilder::Bone child = root;
    child.origin = Vect(0, 1, 0);
    child.link = linkKind | 0;
    b.bones = {root, child};
    for (const PNCT_Vect& v : b.vertices) {
        SkinInfluence s{{v.y > 1 ? 1 : 0, -1, -1, -1}, {1, 0, 0, 0}};
        b.skin.push_back(s);
    }
    return b;
}

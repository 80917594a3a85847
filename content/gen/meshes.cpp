// The game's rigid meshes: the block shapes (on TEX_BLOCKS01, so the block
// types can recolour their clones), the scenery walls, pillars and window,
// the craft with its three rings, and the energy ball.
//
// Mesh space: +y forward, +z up, +x the object's left. Blocks fill local
// x -sizeX..0, y 0..sizeY, z 0..height from their corner cell; scenery pieces
// stand on the edge x = 0 of their square, their body toward -x.
#include <cmath>
#include <cstdio>

#include "content/lib/mesh_write.h"
#include "content/lib/registry.h"
#include "core/mathconst.h"

namespace {

void Emit(ContentSink& sink, const char* cid, MeshBuilder& b) { sink.Add(cid, b.Write()); }

// A block: the body with a slightly raised top panel. The variant changes the
// panel's inset and height so the four cube variants look different.
void Block(ContentSink& sink, const char* cid, int sx, int sy, int h, int variant) {
    MeshBuilder b;
    b.materials[0] = "TEX_BLOCKS01";
    b.BeginPart(0);
    const float top = (float)h - 0.08f;
    b.AddBox(Vect((float)-sx + 0.02f, 0.02f, 0), Vect(-0.02f, (float)sy - 0.02f, top));
    const float inset = 0.1f + 0.05f * (float)variant;
    const float lift = 0.08f - 0.015f * (float)variant;
    Vect lo((float)-sx + inset, inset, top), hi(-inset, (float)sy - inset, top + lift);
    // The panel is drawn only: the collision box below covers the whole block.
    const size_t before = b.collisionTriangles.size();
    b.AddBox(lo, hi);
    b.collisionTriangles.resize(before);
    b.EndPart();
    b.collisionPositions.clear();
    b.collisionTriangles.clear();
    b.AddCollisionBox(Vect((float)-sx, 0, 0), Vect(0, (float)sy, (float)h));
    Emit(sink, cid, b);
}

// An arch along x (alongX) or y: two legs and a span, the gap under it open.
void Arch(ContentSink& sink, const char* cid, int length, bool alongX) {
    MeshBuilder b;
    b.materials[0] = "TEX_BLOCKS01";
    b.BeginPart(0);
    const float L = (float)length;
    auto box = [&](float a0, float a1, float z0, float z1) {
        if (alongX)
            b.AddBox(Vect(-a1, 0, z0), Vect(-a0, 1, z1));
        else
            b.AddBox(Vect(-1, a0, z0), Vect(0, a1, z1));
    };
    box(0, 1, 0, 0.6f);           // first leg
    box(L - 1, L, 0, 0.6f);       // second leg
    box(0, L, 0.6f, 1.0f);        // span
    b.EndPart();
    Emit(sink, cid, b);
}

// A wall piece: four squares long and a little more (from -0.1 to 4.35
// along y), so that the levels can line a curving wall with pieces laid end
// to end at slight angles without gaps. All three share one body, thickness and
// height, so that any of them holds the same line; they differ on top.
void Wall(ContentSink& sink, const char* cid, int top) {
    MeshBuilder b;
    b.materials[0] = "TEX_SCENERY01";
    b.BeginPart(0);
    const float t = 0.25f, h = 1.7f, y0 = -0.1f, y1 = 4.35f;
    b.AddBox(Vect(-t, y0, 0), Vect(0, y1, h), 2);
    // The top is drawn only: nothing flies that high, so only the body collides.
    const size_t body = b.collisionTriangles.size();
    if (top == 1) {  // crenels
        for (float y = y0; y + 0.3f <= y1; y += 0.6f) b.AddBox(Vect(-t, y, h), Vect(0, y + 0.3f, h + 0.25f));
    } else if (top == 2) {  // a coping that overhangs the back
        b.AddBox(Vect(-t - 0.1f, y0, h), Vect(0, y1, h + 0.12f));
    }
    b.collisionTriangles.resize(body);
    b.EndPart();
    Emit(sink, cid, b);
}

void Pillar(ContentSink& sink, const char* cid, float height, float width, float cap) {
    MeshBuilder b;
    b.materials[0] = "TEX_SCENERY01";
    b.BeginPart(0);
    const float h = width / 2;
    b.AddBox(Vect(-0.5f - h, 0.5f - h, 0), Vect(-0.5f + h, 0.5f + h, height));
    if (cap > 0) b.AddBox(Vect(-0.5f - h - cap, 0.5f - h - cap, height), Vect(-0.5f + h + cap, 0.5f + h + cap, height + 0.15f));
    b.EndPart();
    Emit(sink, cid, b);
}

void Window(ContentSink& sink, const char* cid) {
    MeshBuilder b;
    b.materials[0] = "TEX_SCENERY01";
    b.BeginPart(0);
    const float t = 0.25f;
    b.AddBox(Vect(-t, 0, 0), Vect(0, 1, 0.5f));         // sill
    b.AddBox(Vect(-t, 0, 1.1f), Vect(0, 1, 1.5f));      // lintel
    b.AddBox(Vect(-t, 0, 0.5f), Vect(0, 0.2f, 1.1f));   // posts
    b.AddBox(Vect(-t, 0.8f, 0.5f), Vect(0, 1, 1.1f));
    b.EndPart();
    Emit(sink, cid, b);
}

// A regular n-sided prism around the z axis from z0 to z1, radius r (r1 at the
// top), with outward faces.
void Prism(MeshBuilder& b, int n, float r0, float r1, float z0, float z1, float cy = 0) {
    for (int i = 0; i < n; ++i) {
        const float a0 = 2 * MATH_PI * (float)i / (float)n, a1 = 2 * MATH_PI * (float)(i + 1) / (float)n;
        const Vect p0(r0 * std::cos(a0), cy + r0 * std::sin(a0), z0), p1(r0 * std::cos(a1), cy + r0 * std::sin(a1), z0);
        const Vect q0(r1 * std::cos(a0), cy + r1 * std::sin(a0), z1), q1(r1 * std::cos(a1), cy + r1 * std::sin(a1), z1);
        b.AddQuad(p0, p1, q1, q0);
        if (r1 > 0) b.AddQuad(Vect(0, cy, z1), q0, q1, Vect(0, cy, z1));  // top fan (a degenerate quad)
        b.AddQuad(Vect(0, cy, z0), p1, p0, Vect(0, cy, z0));              // bottom fan
    }
}

void Craft(ContentSink& sink) {
    MeshBuilder b;
    b.materials[0] = "TEX_CRAFT01";
    b.BeginPart(0);
    Prism(b, 12, 1.2f, 1.4f, -0.15f, 0.05f);   // lower hull
    Prism(b, 12, 1.4f, 0.9f, 0.05f, 0.25f);    // upper hull
    Prism(b, 8, 0.55f, 0.3f, 0.25f, 0.6f);     // dome
    b.AddBox(Vect(0.3f, -1.35f, -0.1f), Vect(0.7f, -0.9f, 0.15f));    // engines
    b.AddBox(Vect(-0.7f, -1.35f, -0.1f), Vect(-0.3f, -0.9f, 0.15f));
    b.EndPart();
    // Flame points: base at the engine mouths, tip direction straight back.
    const Vect n(0, -1, 0);
    b.namedVertices.push_back({"V_TP01", b.AddVertex(Vect(0.5f, -1.36f, 0.02f), n, 0, 0)});
    b.namedVertices.push_back({"V_TD01", b.AddVertex(Vect(0.5f, -2.36f, 0.02f), n, 0, 0)});
    b.namedVertices.push_back({"V_TP02", b.AddVertex(Vect(-0.5f, -1.36f, 0.02f), n, 0, 0)});
    b.namedVertices.push_back({"V_TD02", b.AddVertex(Vect(-0.5f, -2.36f, 0.02f), n, 0, 0)});
    b.radius = 1.5f;
    Emit(sink, "BFM_UFO01", b);
}

// A flat ring of radius r around the craft.
void Ring(ContentSink& sink, const char* cid, float r, float tilt) {
    MeshBuilder b;
    b.materials[0] = "TEX_CRAFT01";
    b.BeginPart(0);
    const int n = 24;
    const float w = 0.08f, t = 0.03f;
    for (int i = 0; i < n; ++i) {
        const float a0 = 2 * MATH_PI * (float)i / (float)n, a1 = 2 * MATH_PI * (float)(i + 1) / (float)n;
        auto at = [&](float a, float rad, float z) {
            return Vect(rad * std::cos(a), rad * std::sin(a), z + tilt * std::sin(a));
        };
        b.AddQuad(at(a0, r - w, t), at(a0, r + w, t), at(a1, r + w, t), at(a1, r - w, t));      // top
        b.AddQuad(at(a1, r - w, -t), at(a1, r + w, -t), at(a0, r + w, -t), at(a0, r - w, -t));  // bottom
        b.AddQuad(at(a0, r + w, -t), at(a1, r + w, -t), at(a1, r + w, t), at(a0, r + w, t));    // outer
        b.AddQuad(at(a1, r - w, -t), at(a0, r - w, -t), at(a0, r - w, t), at(a1, r - w, t));    // inner
    }
    b.EndPart();
    Emit(sink, cid, b);
}

void Ball(ContentSink& sink) {
    MeshBuilder b;
    b.materials[0] = "TEX_BALL01";
    b.BeginPart(0);
    const int rings = 8, segments = 12;
    const float r = 0.2f;
    auto at = [&](int i, int j) {
        const float th = MATH_PI * (float)i / (float)rings, ph = 2 * MATH_PI * (float)j / (float)segments;
        return Vect(r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph), r * std::cos(th));
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const Vect a = at(i, j), c = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            // Outward: from the top pole down, going round the z axis.
            Vect na = a, nc = c, nd = d, ne = e;
            na.Normalise(), nc.Normalise(), nd.Normalise(), ne.Normalise();
            const float u0 = (float)j / segments, u1 = (float)(j + 1) / segments;
            const float v0 = (float)i / rings, v1 = (float)(i + 1) / rings;
            const int32_t ia = b.AddVertex(a, na, u0, v0), ic = b.AddVertex(c, nc, u0, v1);
            const int32_t id = b.AddVertex(d, nd, u1, v1), ie = b.AddVertex(e, ne, u1, v0);
            if (i > 0) b.AddTriangle(ia, ic, id);
            if (i < rings - 1) b.AddTriangle(ia, id, ie);
        }
    b.EndPart();
    b.radius = r;
    Emit(sink, "BFM_BALL01", b);
}

}  // namespace

CONTENT_GENERATOR(Meshes) {
    struct Shape { const char* cid; int sx, sy, h, variant; };
    const Shape shapes[] = {
        {"BFM_BLOCK111A", 1, 1, 1, 0}, {"BFM_BLOCK111B", 1, 1, 1, 1}, {"BFM_BLOCK111C", 1, 1, 1, 2},
        {"BFM_BLOCK111D", 1, 1, 1, 3}, {"BFM_BLOCK211A", 2, 1, 1, 0}, {"BFM_BLOCK211B", 2, 1, 1, 2},
        {"BFM_BLOCK121A", 1, 2, 1, 0}, {"BFM_BLOCK121B", 1, 2, 1, 2}, {"BFM_BLOCK112A", 1, 1, 2, 0},
        {"BFM_BLOCK112B", 1, 1, 2, 2}, {"BFM_BLOCK122", 1, 2, 2, 1},  {"BFM_BLOCK212", 2, 1, 2, 1},
        {"BFM_BLOCK221", 2, 2, 1, 1},  {"BFM_BLOCK222", 2, 2, 2, 1},  {"BFM_BLOCK411", 4, 1, 1, 1},
        {"BFM_BLOCK141", 1, 4, 1, 1},  {"BFM_BLOCK114", 1, 1, 4, 1},
    };
    for (const Shape& s : shapes) Block(sink, s.cid, s.sx, s.sy, s.h, s.variant);
    Arch(sink, "BFM_ARCH311", 3, true);
    Arch(sink, "BFM_ARCH411", 4, true);
    Arch(sink, "BFM_ARCH131", 3, false);
    Arch(sink, "BFM_ARCH141", 4, false);

    Wall(sink, "BFM_WALL01", 0);
    Wall(sink, "BFM_WALL02", 1);
    Wall(sink, "BFM_WALL03", 2);
    Pillar(sink, "BFM_PILLAR01", 2.2f, 0.4f, 0.06f);
    Pillar(sink, "BFM_PILLAR02", 1.8f, 0.5f, 0);
    Pillar(sink, "BFM_PILLAR03", 2.6f, 0.35f, 0.1f);
    Window(sink, "BFM_WINDOW01");

    Craft(sink);
    Ring(sink, "BFM_UFOR01", 1.45f, 0.0f);
    Ring(sink, "BFM_UFOR02", 1.45f, 0.1f);
    Ring(sink, "BFM_UFOR03", 1.45f, -0.1f);
    Ball(sink);
}

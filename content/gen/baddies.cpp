// The baddies' meshes and their textures: three scouts, the block-dropping
// build bot, the turret with its base and gun, the tank, the mine, the
// bouncer's spring base and top, and the firefly. Engine flames come out of
// the named points "V_TPnn" (base) toward "V_TDnn" (tip direction).
//
// Mesh space: +y forward, +z up, +x the object's left.
#include <cmath>
#include <cstdio>

#include "content/lib/mesh_write.h"
#include "content/lib/png_write.h"
#include "content/lib/registry.h"
#include "core/mathconst.h"

namespace {

uint8_t Byte(float v) { return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }

// Armour plating: base colour, dark seams every `panel` texels, a hazard
// stripe band across the middle when stripe is set.
PngCanvas Plating(int size, const float base[3], const float seam[3], int panel, bool stripe) {
    PngCanvas c(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float shade = 0.8f + 0.35f * (1.0f - (float)y / (float)size);
            float r = base[0] * shade, g = base[1] * shade, b = base[2] * shade;
            if (stripe && std::fabs((float)y / (float)size - 0.5f) < 0.08f && ((x + y) / 6) % 2 == 0)
                r = 230, g = 190, b = 40;
            if (x % panel == 0 || y % panel == 0) r = seam[0], g = seam[1], b = seam[2];
            c.Set(x, y, Byte(r), Byte(g), Byte(b));
        }
    }
    return c;
}

// A hot glowing core: bright yellow centre rows fading to deep red.
PngCanvas Glow(int size) {
    PngCanvas c(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float v = std::fabs((float)y / (float)(size - 1) - 0.5f) * 2;
            const float ripple = 0.5f + 0.5f * std::sin((float)x * 0.4f + (float)y * 0.2f);
            c.Set(x, y, Byte(255 - 60 * v), Byte(220 - 170 * v + 20 * ripple), Byte(80 - 70 * v));
        }
    }
    return c;
}

void Emit(ContentSink& sink, const char* cid, MeshBuilder& b) { sink.Add(cid, b.Write()); }

// A regular n-sided prism around the z axis from z0 (radius r0) to z1 (r1),
// centred at (cx, cy), with outward faces and closed ends.
void Prism(MeshBuilder& b, int n, float r0, float r1, float z0, float z1, float cx = 0, float cy = 0) {
    for (int i = 0; i < n; ++i) {
        const float a0 = 2 * MATH_PI * (float)i / (float)n, a1 = 2 * MATH_PI * (float)(i + 1) / (float)n;
        const Vect p0(cx + r0 * std::cos(a0), cy + r0 * std::sin(a0), z0), p1(cx + r0 * std::cos(a1), cy + r0 * std::sin(a1), z0);
        const Vect q0(cx + r1 * std::cos(a0), cy + r1 * std::sin(a0), z1), q1(cx + r1 * std::cos(a1), cy + r1 * std::sin(a1), z1);
        b.AddQuad(p0, p1, q1, q0);
        if (r1 > 0) b.AddQuad(Vect(cx, cy, z1), q0, q1, Vect(cx, cy, z1));
        if (r0 > 0) b.AddQuad(Vect(cx, cy, z0), p1, p0, Vect(cx, cy, z0));
    }
}

// A prism lying along y (its axis from y0 to y1), for barrels and pods.
void Tube(MeshBuilder& b, int n, float r, float y0, float y1, float cx, float cz) {
    for (int i = 0; i < n; ++i) {
        const float a0 = 2 * MATH_PI * (float)i / (float)n, a1 = 2 * MATH_PI * (float)(i + 1) / (float)n;
        auto at = [&](float a, float y) { return Vect(cx + r * std::cos(a), y, cz + r * std::sin(a)); };
        b.AddQuad(at(a0, y1), at(a1, y1), at(a1, y0), at(a0, y0));
        b.AddQuad(Vect(cx, y1, cz), at(a1, y1), at(a0, y1), Vect(cx, y1, cz));
        b.AddQuad(Vect(cx, y0, cz), at(a0, y0), at(a1, y0), Vect(cx, y0, cz));
    }
}

// A sphere of radius r at c.
void Sphere(MeshBuilder& b, float r, const Vect& c, int rings = 6, int segments = 10) {
    auto at = [&](int i, int j) {
        const float th = MATH_PI * (float)i / (float)rings, ph = 2 * MATH_PI * (float)j / (float)segments;
        return Vect(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th));
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const Vect n[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            int32_t v[4];
            for (int k = 0; k < 4; ++k)
                v[k] = b.AddVertex(c + n[k] * r, n[k], (float)(j + (k >= 2)) / (float)segments,
                                   (float)(i + (k == 1 || k == 2)) / (float)rings);
            if (i > 0) b.AddTriangle(v[0], v[1], v[2]);
            if (i < rings - 1) b.AddTriangle(v[0], v[2], v[3]);
        }
}

// A flame point pair: base p, tip direction straight back.
void Flame(MeshBuilder& b, int n, const Vect& p) {
    char tp[8], td[8];
    std::snprintf(tp, sizeof tp, "V_TP%02d", n);
    std::snprintf(td, sizeof td, "V_TD%02d", n);
    const Vect back(0, -1, 0);
    b.namedVertices.push_back({tp, b.AddVertex(p, back, 0, 0)});
    b.namedVertices.push_back({td, b.AddVertex(p + back, back, 0, 0)});
}

// Scouts: a wedge hull with fins; variant 1 one engine, 2 a spinning saucer,
// 3 twin engines.
void Scout(ContentSink& sink, const char* cid, int variant) {
    MeshBuilder b;
    b.materials[0] = "TEX_BADDIES01";
    b.materials[1] = "TEX_BADDIES03";
    b.BeginPart(0);
    if (variant == 2) {
        Prism(b, 10, 1.2f, 1.4f, -0.15f, 0.05f);
        Prism(b, 10, 1.4f, 0.5f, 0.05f, 0.35f);
        b.AddBox(Vect(-0.2f, -1.2f, -0.1f), Vect(0.2f, -0.7f, 0.1f));
    } else {
        b.AddBox(Vect(-0.45f, -1.0f, -0.2f), Vect(0.45f, 0.9f, 0.25f));       // body
        b.AddBox(Vect(-1.3f, -0.6f, -0.05f), Vect(1.3f, 0.2f, 0.08f));        // wings
        b.AddBox(Vect(-0.08f, -1.0f, 0.25f), Vect(0.08f, -0.3f, 0.7f));       // fin
        if (variant == 3) {
            b.AddBox(Vect(0.5f, -1.1f, -0.15f), Vect(0.9f, -0.2f, 0.15f));    // twin pods
            b.AddBox(Vect(-0.9f, -1.1f, -0.15f), Vect(-0.5f, -0.2f, 0.15f));
        }
    }
    b.EndPart();
    b.BeginPart(1);
    if (variant == 2)
        Prism(b, 8, 0.45f, 0.2f, 0.35f, 0.6f);
    else
        b.AddBox(Vect(-0.25f, 0.2f, 0.25f), Vect(0.25f, 0.75f, 0.45f));     // cockpit glow
    b.EndPart();
    if (variant == 3) {
        Flame(b, 1, Vect(0.7f, -1.12f, 0));
        Flame(b, 2, Vect(-0.7f, -1.12f, 0));
    } else {
        Flame(b, 1, Vect(0, variant == 2 ? -1.22f : -1.02f, 0));
    }
    b.radius = 1.5f;
    Emit(sink, cid, b);
}

// The build bot: a heavy box carrying a cube between two arms, three engines.
void BuildBot(ContentSink& sink) {
    MeshBuilder b;
    b.materials[0] = "TEX_BADDIES01";
    b.materials[1] = "TEX_BADDIES03";
    b.BeginPart(0);
    b.AddBox(Vect(-0.8f, -0.8f, 0.2f), Vect(0.8f, 0.8f, 0.8f));
    b.AddBox(Vect(-0.9f, -0.3f, -0.5f), Vect(-0.7f, 0.3f, 0.2f));
    b.AddBox(Vect(0.7f, -0.3f, -0.5f), Vect(0.9f, 0.3f, 0.2f));
    b.EndPart();
    b.BeginPart(1);
    b.AddBox(Vect(-0.4f, -0.4f, -0.5f), Vect(0.4f, 0.4f, 0.2f));   // the cube it is about to drop
    b.EndPart();
    Flame(b, 1, Vect(0.5f, -0.82f, 0.5f));
    Flame(b, 2, Vect(-0.5f, -0.82f, 0.5f));
    Flame(b, 3, Vect(0, -0.82f, 0.5f));
    b.radius = 1.3f;
    Emit(sink, "BFM_BUILDBOT01", b);
}

// The turret's swivel head, its ring base and its gun barrel.
void Turret(ContentSink& sink) {
    {
        MeshBuilder b;
        b.materials[0] = "TEX_BADDIES02";
        b.BeginPart(0);
        Prism(b, 8, 0.8f, 0.6f, -0.2f, 0.5f);
        b.EndPart();
        b.radius = 1.0f;
        Emit(sink, "BFM_TURRET01", b);
    }
    {
        MeshBuilder b;
        b.materials[0] = "TEX_BADDIES02";
        b.BeginPart(0);
        Prism(b, 8, 0.7f, 0.5f, -0.3f, 0.15f);
        b.EndPart();
        b.radius = 0.8f;
        Emit(sink, "BFM_TURRETBASE01", b);
    }
    {
        MeshBuilder b;
        b.materials[0] = "TEX_BADDIES02";
        b.materials[1] = "TEX_BADDIES03";
        b.BeginPart(0);
        Tube(b, 6, 0.16f, 0.2f, 1.6f, 0, 0);
        b.EndPart();
        b.BeginPart(1);
        Tube(b, 6, 0.1f, 1.6f, 1.7f, 0, 0);
        b.EndPart();
        b.radius = 1.7f;
        Emit(sink, "BFM_GUN01", b);
    }
}

// The tank: a tracked hull (its turret is a separate baddie on top).
void Tank(ContentSink& sink) {
    MeshBuilder b;
    b.materials[0] = "TEX_BADDIES02";
    b.BeginPart(0);
    b.AddBox(Vect(-0.9f, -1.2f, 0.0f), Vect(0.9f, 1.2f, 0.6f));     // hull
    b.AddBox(Vect(-1.3f, -1.4f, -0.2f), Vect(-0.9f, 1.4f, 0.4f));   // tracks
    b.AddBox(Vect(0.9f, -1.4f, -0.2f), Vect(1.3f, 1.4f, 0.4f));
    b.AddBox(Vect(-0.6f, 0.9f, 0.3f), Vect(0.6f, 1.35f, 0.6f));     // glacis
    b.EndPart();
    b.radius = 1.9f;
    Emit(sink, "BFM_TANK01", b);
}

// The mine: a glowing ball with spikes along the three axes.
void Mine(ContentSink& sink) {
    MeshBuilder b;
    b.materials[0] = "TEX_BADDIES02";
    b.materials[1] = "TEX_BADDIES03";
    b.BeginPart(1);
    Sphere(b, 0.6f, Vect(0, 0, 0));
    b.EndPart();
    b.BeginPart(0);
    const float s = 0.12f, l = 0.95f;
    b.AddBox(Vect(-l, -s, -s), Vect(l, s, s));
    b.AddBox(Vect(-s, -l, -s), Vect(s, l, s));
    b.AddBox(Vect(-s, -s, -l), Vect(s, s, l));
    b.EndPart();
    b.radius = 1.0f;
    Emit(sink, "BFM_MINE01", b);
}

// The bouncer: a squat spring base and the armoured top it launches.
void Bouncer(ContentSink& sink) {
    {
        MeshBuilder b;
        b.materials[0] = "TEX_BADDIES02";
        b.BeginPart(0);
        Prism(b, 8, 1.0f, 0.8f, 0.0f, 0.3f);
        for (int i = 0; i < 3; ++i) Prism(b, 8, 0.45f, 0.35f, 0.3f + 0.2f * (float)i, 0.45f + 0.2f * (float)i);
        b.EndPart();
        b.radius = 1.1f;
        Emit(sink, "BFM_BOUNCEBOTTOM01", b);
    }
    {
        MeshBuilder b;
        b.materials[0] = "TEX_BADDIES01";
        b.materials[1] = "TEX_BADDIES03";
        b.BeginPart(0);
        Prism(b, 8, 1.1f, 0.9f, 0.0f, 0.35f);
        b.EndPart();
        b.BeginPart(1);
        Prism(b, 8, 0.6f, 0.2f, 0.35f, 0.7f);
        b.EndPart();
        b.radius = 1.2f;
        Emit(sink, "BFM_BOUNCETOP01", b);
    }
}

// The firefly: a glowing body between four wings, three small jets.
void Firefly(ContentSink& sink) {
    MeshBuilder b;
    b.materials[0] = "TEX_BADDIES01";
    b.materials[1] = "TEX_BADDIES03";
    b.BeginPart(1);
    Sphere(b, 0.5f, Vect(0, 0, 0.8f));
    b.EndPart();
    b.BeginPart(0);
    b.AddBox(Vect(-1.4f, -0.2f, 0.75f), Vect(-0.5f, 0.5f, 0.85f));
    b.AddBox(Vect(0.5f, -0.2f, 0.75f), Vect(1.4f, 0.5f, 0.85f));
    b.AddBox(Vect(-0.15f, -0.9f, 0.6f), Vect(0.15f, -0.4f, 1.0f));
    b.EndPart();
    Flame(b, 1, Vect(0.3f, -0.92f, 0.8f));
    Flame(b, 2, Vect(-0.3f, -0.92f, 0.8f));
    Flame(b, 3, Vect(0, -0.92f, 0.95f));
    b.radius = 1.5f;
    Emit(sink, "BFM_FIREFLY01", b);
}

}  // namespace

CONTENT_GENERATOR(Baddies) {
    const float hull[3] = {110, 130, 95}, hullSeam[3] = {40, 50, 35};
    sink.Add("TEX_BADDIES01", PNG_Write(Plating(64, hull, hullSeam, 16, true), false));
    const float metal[3] = {90, 90, 100}, metalSeam[3] = {30, 30, 38};
    sink.Add("TEX_BADDIES02", PNG_Write(Plating(64, metal, metalSeam, 8, false), false));
    sink.Add("TEX_BADDIES03", PNG_Write(Glow(32), false));

    Scout(sink, "BFM_SCOUT01", 1);
    Scout(sink, "BFM_SCOUT02", 2);
    Scout(sink, "BFM_SCOUT03", 3);
    BuildBot(sink);
    Turret(sink);
    Tank(sink);
    Mine(sink);
    Bouncer(sink);
    Firefly(sink);
}

// Vectors, matrices, colours and the maths helpers every module uses.
//
// Conventions: single-precision floats everywhere; matrices are row-major with
// points as row vectors, so p' = (p, 1) x M, the translation sits in row 3 and
// A x B applies A first. World axes: x across the level, y forward (direction
// of travel), z down; an object's default up is (0, 0, -1).
#pragma once
#include <cstdint>

#include "core/mathconst.h"  // pi, for the maths and its callers
#include "core/random.h"     // the maths' random directions draw from it, and so do its callers

// Three packed floats; the default constructor leaves them uninitialised so
// that big static tables of vectors cost nothing to set up.
struct Vect {
    float x, y, z;

    Vect() = default;
    constexpr Vect(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    float Length() const;
    // Divides by the length; a zero vector is left as it is.
    Vect* Normalise();
    // As Normalise, returning the length it had (0 for a zero vector).
    float NormaliseGetLength();
    // Scales to length L; a zero vector stays zero, L = 0 gives the zero vector.
    Vect* SetLength(float L);
    // Shortens the vector to max when it is longer; otherwise unchanged.
    void ClampLength(float max);
    // dst = this + src.
    Vect* Add(Vect* dst, const Vect* src) const;
    // This is a forward vector: normalises it and up, then makes up a unit
    // vector at right angles to it in their common plane. Returns up.
    Vect* MakeOrthogonal(Vect* up);
    // A random direction of the given length (three draws of the generator;
    // not uniform over the sphere).
    void SetRandomDirection(float length);
    // 0, 1 or 2: the component with the largest magnitude (x wins ties, then y).
    int32_t MajorAxis() const;
    // The major axis, plus 10 when that component is negative.
    int32_t MajorAxisSigned() const;

    Vect& operator+=(const Vect& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vect& operator-=(const Vect& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vect& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
};
static_assert(sizeof(Vect) == 12, "Vect must be three packed floats");

inline Vect operator+(const Vect& a, const Vect& b) { return Vect(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vect operator-(const Vect& a, const Vect& b) { return Vect(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vect operator-(const Vect& a) { return Vect(-a.x, -a.y, -a.z); }
inline Vect operator*(const Vect& a, float s) { return Vect(a.x * s, a.y * s, a.z * s); }
inline Vect operator*(float s, const Vect& a) { return Vect(a.x * s, a.y * s, a.z * s); }
inline bool operator==(const Vect& a, const Vect& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

inline float MATH_Dot(const Vect& a, const Vect& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// a x b in the usual component form.
inline Vect MATH_Cross(const Vect& a, const Vect& b) {
    return Vect(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Sixteen floats m[row][column], stored row by row.
struct Matrix4 {
    float m[4][4];

    void SetIdentity();
    void Transpose();
    // this = B x this (B applies first); B must not be this.
    void PreMultiply(const Matrix4* B);
    // out = B x this, this unchanged; out must be neither this nor B.
    Matrix4* PreMultiplyTo(Matrix4* out, const Matrix4* B) const;
    // this = Scale(s) x this.
    void PreScale(const Vect* s);
    // this = this x Scale(s).
    void PostScale(const Vect* s);
    // this = Translation(p) x this.
    void PreTranslate(const Vect* p);
    // this = this x Translation(p).
    void PostTranslate(const Vect* p);
    void SetRotationX(float a);
    void SetRotationY(float a);
    void SetRotationZ(float a);
    // dst = (src, 1) x M (x, y, z only); dst must not be src.
    Vect* TransformPoint(Vect* dst, const Vect* src) const;
    // The same product; src and dst may be the same vector.
    void TransformPointSafe(const Vect* src, Vect* dst) const;
    // Rows side, forward, up of the orthonormal basis of F and U (the up is
    // written back into U). Transposed: the same basis as columns (its
    // inverse). Mirrored: the basis of the other handedness, used by bones.
    void SetBasis(const Vect* F, Vect* U);
    void SetBasisTransposed(const Vect* F, Vect* U);
    void SetBasisMirrored(const Vect* F, Vect* U);
    void SetBasisMirroredTransposed(const Vect* F, Vect* U);
};
static_assert(sizeof(Matrix4) == 64, "Matrix4 must be sixteen packed floats");

// r = a x b (a applies first). r must be neither a nor b.
void MATH_MatrixMultiply(Matrix4* r, const Matrix4* a, const Matrix4* b);

// A device colour: bytes b, g, r, a in memory, i.e. the word 0xAARRGGBB.
struct Colour {
    uint8_t b, g, r, a;

    Colour() = default;
    constexpr Colour(uint8_t ar, uint8_t ag, uint8_t ab, uint8_t aa) : b(ab), g(ag), r(ar), a(aa) {}
    static constexpr Colour FromARGB(uint32_t v) {
        return Colour((uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v, (uint8_t)(v >> 24));
    }
    constexpr uint32_t ARGB() const {
        return ((uint32_t)a << 24) | ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
    }
    // Colour bytes from 0..1 floats (truncated), alpha 255.
    void SetFromFloats(float fr, float fg, float fb);
};
static_assert(sizeof(Colour) == 4, "Colour must be four bytes");

void MATH_Clamp01(float* v);
float MATH_EaseIn(float t);
float MATH_EaseOut(float t);
float MATH_EaseInOut(float t);

// Turns *angle toward target by rate of the shorter way round, at most maxStep
// (negative: no limit). Both angles are wrapped into 0..2 pi first.
void MATH_TurnAngleTowards(float* angle, float target, float rate, float maxStep);
// Moves *value toward target by step without overshooting; damping slows the
// last part of the way.
void MATH_Approach(float* value, float target, float step, float damping);
Vect* MATH_TriangleNormal(const Vect* a, const Vect* b, const Vect* c, Vect* out);
// Turn a forward/up pair about its side axis, its forward axis, its up axis.
void MATH_PitchBasis(Vect* F, Vect* U, float a);
void MATH_RollBasis(Vect* F, Vect* U, float a);
void MATH_YawBasis(Vect* F, Vect* U, float a);
// The heading of a direction in the x-y plane, from +y, 0..2 pi.
float MATH_HeadingFromDir(const Vect* d);
void MATH_SwapInt(int32_t* p, int32_t* q);
void MATH_SwapFloat(float* p, float* q);

/*
 * Implements the vector, matrix, colour, angle and swap routines of the maths library, working on
 * the caller's data with no state of its own. An orientation travels as a forward/up pair:
 * MakeBasis rebuilds it as three unit axes, and WriteRows or WriteColumns lays these out as a
 * matrix. TurnPair multiplies a rotation onto such a matrix and reads the turned pair back from
 * rows 1 and 2. Zero vectors pass through normalising unchanged, so degenerate input gives zeros
 * there rather than a division by zero.
 */
#include "render/maths.h"

#include <cmath>

namespace {
Vect Normalised(Vect v) {
    v.Normalise();
    return v;
}

// The three axes of a basis: side, forward and the rebuilt up.
struct Basis {
    Vect s, f, u;
};

// F sets the forward direction; U is only a hint, and the up written back is its part at right
// angles to F. Swapping the operands of both cross products flips the side but keeps the same up.
// With F = (0, 1, 0) and U = (0, 0, -1) the side is (-1, 0, 0) plain and (1, 0, 0) mirrored. F and
// U must not be parallel, or side and up come out as zero vectors.
Basis MakeBasis(const Vect* F, Vect* U, bool mirrored) {
    Basis b;
    b.f = Normalised(*F);
    const Vect u = Normalised(*U);
    if (!mirrored) {
        b.s = Normalised(MATH_Cross(b.f, u));
        b.u = Normalised(MATH_Cross(b.s, b.f));
    } else {
        b.s = Normalised(MATH_Cross(u, b.f));
        b.u = Normalised(MATH_Cross(b.f, b.s));
    }
    *U = b.u;
    return b;
}

void WriteRows(Matrix4* M, const Basis& b) {
    const Vect* rows[3] = {&b.s, &b.f, &b.u};
    for (int i = 0; i < 3; ++i) {
        M->m[i][0] = rows[i]->x;
        M->m[i][1] = rows[i]->y;
        M->m[i][2] = rows[i]->z;
        M->m[i][3] = 0.0f;
    }
    M->m[3][0] = M->m[3][1] = M->m[3][2] = 0.0f;
    M->m[3][3] = 1.0f;
}

void WriteColumns(Matrix4* M, const Basis& b) {
    // Row 3 and column 3 are those of the identity, so the transpose changes only the 3x3 part,
    // and for unit axes at right angles that is the inverse.
    WriteRows(M, b);
    M->Transpose();
}

// F and U after turning the pair by R (a rotation about one local axis).
void TurnPair(Vect* F, Vect* U, const Matrix4& R) {
    Matrix4 B, M;
    B.SetBasis(F, U);
    // R goes on the left, so it acts in the pair's own axes (x side, y forward, z up) before B
    // carries the result outward.
    MATH_MatrixMultiply(&M, &R, &B);
    *F = Vect(M.m[1][0], M.m[1][1], M.m[1][2]);
    *U = Vect(M.m[2][0], M.m[2][1], M.m[2][2]);
}
}  // namespace

// ---- Vect ----

float Vect::Length() const { return std::sqrt(x * x + y * y + z * z); }

Vect* Vect::Normalise() {
    NormaliseGetLength();
    return this;
}

float Vect::NormaliseGetLength() {
    const float len = Length();
    if (len != 0.0f) {
        x /= len;
        y /= len;
        z /= len;
    }
    return len;
}

Vect* Vect::SetLength(float L) {
    const float len = Length();
    if (len == 0.0f) return this;
    if (L == 0.0f) {
        // Dividing by (len / 0) would rely on infinities; say what is meant.
        x = y = z = 0.0f;
        return this;
    }
    // Dividing by len / L equals multiplying by L / len: length 4 set to 2 gives k = 2 and halves
    // each component. A negative L reverses the direction.
    const float k = len / L;
    x /= k;
    y /= k;
    z /= k;
    return this;
}

void Vect::ClampLength(float max) {
    const float len = Length();
    if (len != 0.0f && len > max) SetLength(max);
}

Vect* Vect::Add(Vect* dst, const Vect* src) const {
    dst->x = x + src->x;
    dst->y = y + src->y;
    dst->z = z + src->z;
    return dst;
}

Vect* Vect::MakeOrthogonal(Vect* up) {
    Normalise();
    up->Normalise();
    const Vect s = Normalised(MATH_Cross(*this, *up));
    *up = Normalised(MATH_Cross(s, *this));
    return up;
}

void Vect::SetRandomDirection(float length) {
    // The mask gives 0..4095, so each component falls in -2048..2047. Separate statements fix the
    // draw order as x, y, z; three zeros leave the zero vector whatever the length.
    x = (float)((MATH_Rand() & 0xFFF) - 2048);
    y = (float)((MATH_Rand() & 0xFFF) - 2048);
    z = (float)((MATH_Rand() & 0xFFF) - 2048);
    SetLength(length);
}

int32_t Vect::MajorAxis() const {
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    if (ax >= ay && ax >= az) return 0;
    if (ay >= az) return 1;
    return 2;
}

int32_t Vect::MajorAxisSigned() const {
    const int32_t axis = MajorAxis();
    const float c = axis == 0 ? x : axis == 1 ? y : z;
    // (0, -5, 3) has major axis 1 with a negative value and gives 11.
    return c < 0.0f ? axis + 10 : axis;
}

// ---- Matrix4 ----

void MATH_MatrixMultiply(Matrix4* r, const Matrix4* a, const Matrix4* b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r->m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                         a->m[i][3] * b->m[3][j];
}

void Matrix4::SetIdentity() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i == j ? 1.0f : 0.0f;
}

void Matrix4::Transpose() {
    // j starts past the diagonal so that each pair is swapped once; visiting both halves would
    // swap everything back.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            const float t = m[i][j];
            m[i][j] = m[j][i];
            m[j][i] = t;
        }
}

void Matrix4::PreMultiply(const Matrix4* B) {
    Matrix4 r;
    MATH_MatrixMultiply(&r, B, this);
    *this = r;
}

Matrix4* Matrix4::PreMultiplyTo(Matrix4* out, const Matrix4* B) const {
    MATH_MatrixMultiply(out, B, this);
    return out;
}

void Matrix4::PreScale(const Vect* s) {
    // Scale on the left scales the first three rows.
    const float k[3] = {s->x, s->y, s->z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] *= k[i];
}

void Matrix4::PostScale(const Vect* s) {
    // Scale on the right scales the first three columns.
    const float k[3] = {s->x, s->y, s->z};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] *= k[j];
}

void Matrix4::PreTranslate(const Vect* p) {
    // Translation(p) x this: row 3 becomes p.x row0 + p.y row1 + p.z row2 + row3.
    for (int j = 0; j < 4; ++j) m[3][j] = p->x * m[0][j] + p->y * m[1][j] + p->z * m[2][j] + m[3][j];
}

void Matrix4::PostTranslate(const Vect* p) {
    // this x Translation(p): each row gains its w times p.
    const float k[3] = {p->x, p->y, p->z};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = m[i][j] + m[i][3] * k[j];
}

// A positive angle turns +y toward +z; the Y version turns +z toward +x and the Z version +x
// toward +y.
void Matrix4::SetRotationX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    SetIdentity();
    m[1][1] = c;
    m[1][2] = s;
    m[2][1] = -s;
    m[2][2] = c;
}

void Matrix4::SetRotationY(float a) {
    const float c = std::cos(a), s = std::sin(a);
    SetIdentity();
    m[0][0] = c;
    m[0][2] = -s;
    m[2][0] = s;
    m[2][2] = c;
}

void Matrix4::SetRotationZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    SetIdentity();
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
}

Vect* Matrix4::TransformPoint(Vect* dst, const Vect* src) const {
    dst->x = src->x * m[0][0] + src->y * m[1][0] + src->z * m[2][0] + m[3][0];
    dst->y = src->x * m[0][1] + src->y * m[1][1] + src->z * m[2][1] + m[3][1];
    dst->z = src->x * m[0][2] + src->y * m[1][2] + src->z * m[2][2] + m[3][2];
    return dst;
}

void Matrix4::TransformPointSafe(const Vect* src, Vect* dst) const {
    const Vect s = *src;
    TransformPoint(dst, &s);
}

void Matrix4::SetBasis(const Vect* F, Vect* U) { WriteRows(this, MakeBasis(F, U, false)); }
void Matrix4::SetBasisTransposed(const Vect* F, Vect* U) { WriteColumns(this, MakeBasis(F, U, false)); }
void Matrix4::SetBasisMirrored(const Vect* F, Vect* U) { WriteRows(this, MakeBasis(F, U, true)); }
void Matrix4::SetBasisMirroredTransposed(const Vect* F, Vect* U) { WriteColumns(this, MakeBasis(F, U, true)); }

// ---- Colour ----

void Colour::SetFromFloats(float fr, float fg, float fb) {
    // Truncated toward zero; values outside 0..1 are held at the byte's ends
    // (a float outside a byte's range has no defined conversion).
    auto toByte = [](float v) -> uint8_t {
        const float s = v * 255.0f;
        // Written as a negated test so that NaN also ends up as 0.
        if (!(s > 0.0f)) return 0;
        if (s >= 255.0f) return 255;
        return (uint8_t)(int32_t)s;
    };
    r = toByte(fr);
    g = toByte(fg);
    b = toByte(fb);
    a = 255;
}

// ---- Free functions ----

void MATH_Clamp01(float* v) {
    if (*v < 0.0f) *v = 0.0f;
    if (*v > 1.0f) *v = 1.0f;
}

// The three curves run from 0 to 1 as t does. Halfway, at t = 0.5, EaseIn has reached about 0.29,
// EaseOut 0.71 and EaseInOut 0.5.
float MATH_EaseIn(float t) { return 1.0f - std::cos(t * MATH_PI / 2.0f); }
float MATH_EaseOut(float t) { return std::sin(t * MATH_PI / 2.0f); }
float MATH_EaseInOut(float t) { return 1.0f - (std::cos(t * MATH_PI) * 0.5f + 0.5f); }

void MATH_TurnAngleTowards(float* angle, float target, float rate, float maxStep) {
    // One budget of 100 iterations is shared by all the wrapping loops, so a
    // wild angle is only partly unwrapped rather than looping for long.
    int n = 0;
    while (n < 100 && target < 0.0f) { target += MATH_TWO_PI; ++n; }
    while (n < 100 && *angle < 0.0f) { *angle += MATH_TWO_PI; ++n; }
    while (n < 100 && target >= MATH_TWO_PI) { target -= MATH_TWO_PI; ++n; }
    while (n < 100 && *angle >= MATH_TWO_PI) { *angle -= MATH_TWO_PI; ++n; }
    // Lifts whichever angle is behind by a full turn, so that the difference is the shorter way
    // round. Angle 6.0 and target 0.2 differ by 5.8, so target becomes about 6.48 and the step is
    // +0.48 times rate instead of -5.8 times rate.
    while (n < 100 && *angle - target > MATH_PI) { target += MATH_TWO_PI; ++n; }
    while (n < 100 && target - *angle > MATH_PI) { *angle += MATH_TWO_PI; ++n; }
    float step = (target - *angle) * rate;
    if (maxStep >= 0.0f) {
        if (step > maxStep) step = maxStep;
        if (step < -maxStep) step = -maxStep;
    }
    *angle += step;
    if (*angle > MATH_TWO_PI) *angle -= MATH_TWO_PI;
    if (*angle > MATH_TWO_PI) *angle -= MATH_TWO_PI;
}

void MATH_Approach(float* value, float target, float step, float damping) {
    const float dist = std::fabs(*value - target);
    // Near the target the step becomes a share of what is left: with distance 2, step 1 and
    // damping 4, 4 > 2 makes the step 0.5, a quarter of the way. Zero damping keeps the full step.
    if (damping != 0.0f && damping * step > dist) step = dist / damping;
    if (target < *value) {
        *value -= step;
        if (target > *value) *value = target;
    } else if (target > *value) {
        *value += step;
        if (target < *value) *value = target;
    }
}

// The order of the corners decides which way the normal points: (0, 0, 0), (1, 0, 0), (0, 1, 0)
// gives (0, 0, 1), and swapping b and c reverses it. Corners on one line give the zero vector.
Vect* MATH_TriangleNormal(const Vect* a, const Vect* b, const Vect* c, Vect* out) {
    *out = MATH_Cross(*b - *a, *c - *a);
    out->Normalise();
    return out;
}

// A positive angle tips the forward toward the up: F becomes cos(a) F + sin(a) U.
void MATH_PitchBasis(Vect* F, Vect* U, float a) {
    Matrix4 R;
    R.SetRotationX(a);
    TurnPair(F, U, R);
}

void MATH_RollBasis(Vect* F, Vect* U, float a) {
    Matrix4 R;
    R.SetRotationY(a);
    TurnPair(F, U, R);
}

// With the default up, a positive angle turns +y toward +x, the same sense in which
// MATH_HeadingFromDir grows.
void MATH_YawBasis(Vect* F, Vect* U, float a) {
    Matrix4 R;
    R.SetRotationZ(a);
    TurnPair(F, U, R);
}

float MATH_HeadingFromDir(const Vect* d) {
    // Held to -1..1 so a direction a rounding step over unit length gives no NaN.
    float y = d->y;
    if (y > 1.0f) y = 1.0f;
    if (y < -1.0f) y = -1.0f;
    const float h = std::acos(y);
    // acos covers only 0..pi, so a negative x selects the other half of the circle: (1, 0) gives
    // pi/2 and (-1, 0) gives 3 pi/2. The direction is expected to have unit length.
    return d->x < 0.0f ? MATH_TWO_PI - h : h;
}

void MATH_SwapInt(int32_t* p, int32_t* q) {
    const int32_t t = *p;
    *p = *q;
    *q = t;
}

void MATH_SwapFloat(float* p, float* q) {
    const float t = *p;
    *p = *q;
    *q = t;
}

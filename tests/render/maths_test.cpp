/*
 * Checks the maths library against values worked out by hand: the random generator, vectors,
 * matrices, basis turns, angle steps and small helpers. Points are row vectors, so a product A x B
 * applies A first and the translation sits in the last matrix row. The basis tests use +y as
 * forward and -z as up. The random generator has one shared state, so the tests that depend on
 * particular draws set it first. Results with rounding are compared within a tolerance, and
 * degenerate input such as zero vectors must give zeros, not NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "render/maths.h"

namespace {

constexpr float kEps = 1e-5f;

// A NaN component fails here too, since EXPECT_NEAR does not accept a NaN difference.
void ExpectVect(const Vect& v, float x, float y, float z, float eps = kEps) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

bool NoNaN(const Vect& v) { return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z); }

// Takes exactly 16 values, row by row: the value at position 13 goes to m[3][1].
Matrix4 FromRows(std::initializer_list<float> values) {
    Matrix4 M;
    int i = 0;
    for (float v : values) {
        M.m[i / 4][i % 4] = v;
        ++i;
    }
    return M;
}

// The generator state whose next draw is `draw` (low 16 bits of the new state 0).
uint32_t StateBeforeDraw(uint32_t draw) {
    // The generator steps to state x 214013 + 2531011 mod 2^32 and returns bits 16 to 30 of the
    // new state. So the wanted draw is placed there and the step is undone.
    const uint32_t next = draw << 16;
    uint32_t inv = 214013u;  // Newton's iteration for the inverse mod 2^32
    // An odd number is its own inverse mod 8, so the start value has 3 correct bits. Each pass
    // doubles them: 6, 12, 24, 48, which covers all 32 bits within five passes.
    for (int i = 0; i < 5; ++i) inv *= 2u - 214013u * inv;
    // Undoes the addition first, then the multiplication. Unsigned arithmetic wraps, which is just
    // the mod 2^32 needed here.
    return (next - 2531011u) * inv;
}

}  // namespace

TEST(MathsRandom, UnseededSequenceAndRanges) {
    // State 1 gives the sequence that C's rand gives without a seed.
    MATH_SetRandState(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) EXPECT_EQ(MATH_Rand(), e);

    // Range 0 returns the base without drawing.
    const uint32_t before = MATH_GetRandState();
    EXPECT_EQ(MATH_RandomInt(5, 0), 5);
    EXPECT_EQ(MATH_GetRandState(), before);

    // A negative range counts down from the base.
    std::set<int32_t> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(MATH_RandomInt(5, -3));
    // The far end is left out: 5 and -3 give 5, 4 and 3, but never 2. The comparison also requires
    // each of the three to turn up.
    EXPECT_EQ(seen, (std::set<int32_t>{3, 4, 5}));

    // Chances are in percent. The flags gather the results of all draws, so a failure is reported
    // once and not up to 2000 times.
    bool zeroEver = false, hundredFailed = false;
    for (int i = 0; i < 2000; ++i) {
        zeroEver |= MATH_RandomChance(0.0f);
        hundredFailed |= !MATH_RandomChance(100.0f);
    }
    EXPECT_FALSE(zeroEver);
    EXPECT_FALSE(hundredFailed);
}

TEST(MathsRandom, UnitValueNeverReachesOne) {
    // A draw of 32767 wraps to 0; 32766 is the top of the range.
    MATH_SetRandState(StateBeforeDraw(32767));
    // The second argument is a span, not an upper end: the results run from 2 to just under 5.
    EXPECT_EQ(MATH_RandomFloat(2.0f, 3.0f), 2.0f);
    MATH_SetRandState(StateBeforeDraw(32766));
    const float top = MATH_RandomFloat(2.0f, 3.0f);
    EXPECT_LT(top, 5.0f);
    EXPECT_GT(top, 4.999f);
    MATH_SetRandState(StateBeforeDraw(32766));
    // Just under 10 is cut to 9, so the top draw cannot return base + range.
    EXPECT_EQ(MATH_RandomInt(0, 10), 9);
}

TEST(MathsVect, LengthsAndZeroVectors) {
    Vect v(3, 0, 4);
    EXPECT_EQ(v.Length(), 5.0f);
    EXPECT_EQ(v.NormaliseGetLength(), 5.0f);
    ExpectVect(v, 0.6f, 0, 0.8f);

    Vect w(1, 2, 2);
    // The length of (1, 2, 2) is 3, so length 6 doubles each component.
    ExpectVect(*w.SetLength(6), 2, 4, 4);
    ExpectVect(*w.SetLength(0), 0, 0, 0);

    Vect zero(0, 0, 0);
    EXPECT_EQ(zero.NormaliseGetLength(), 0.0f);
    // A zero vector has no direction. Each of these calls must leave it alone and not divide by
    // its length.
    zero.Normalise();
    zero.SetLength(3);
    zero.ClampLength(1);
    ExpectVect(zero, 0, 0, 0);

    Vect longer(0, 10, 0), shorter(0, 0.5f, 0);
    longer.ClampLength(2);
    // Clamping only shortens: 0.5 is already below 2 and stays.
    shorter.ClampLength(2);
    ExpectVect(longer, 0, 2, 0);
    ExpectVect(shorter, 0, 0.5f, 0);

    Vect dst;
    // SetLength(0) above has made w the zero vector, so the sum is the left side unchanged.
    ExpectVect(*Vect(1, 2, 3).Add(&dst, &w), 1, 2, 3);
}

TEST(MathsVect, MakeOrthogonalKeepsForwardDirection) {
    // F is scaled to (0, 1, 0), and the part of up that lies along F is removed, which turns (0,
    // 1, -1) into (0, 0, -1).
    Vect F(0, 2, 0), up(0, 1, -1);
    Vect* r = F.MakeOrthogonal(&up);
    EXPECT_EQ(r, &up);
    ExpectVect(F, 0, 1, 0);
    ExpectVect(up, 0, 0, -1);
}

TEST(MathsVect, MajorAxes) {
    struct Case { Vect v; int32_t axis, signedAxis; };
    // The largest absolute component wins, and a tie goes to the lower axis. The signed form adds
    // 10 when that component is negative: (0, -3, 3) gives axis 1 and so 11.
    const Case cases[] = {
        {Vect(1, 1, 1), 0, 0},     {Vect(-2, 1, 1), 0, 10}, {Vect(0, -3, 3), 1, 11},
        {Vect(0, 2, 1), 1, 1},     {Vect(0, 1, -5), 2, 12}, {Vect(0, 0, 0), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.MajorAxis(), c.axis) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_EQ(c.v.MajorAxisSigned(), c.signedAxis) << c.v.x << "," << c.v.y << "," << c.v.z;
    }
}

TEST(MathsVect, RandomDirectionUsesThreeDraws) {
    MATH_SetRandState(1);  // draws 41, 18467, 6334
    Vect v;
    v.SetRandomDirection(2.0f);
    // Each component is the low 12 bits of one draw minus 2048, in the order x, y, z. Here that
    // gives (-2007, 35, 190) before scaling to length 2.
    Vect expected(41 - 2048, (18467 & 0xFFF) - 2048, (6334 & 0xFFF) - 2048);
    expected.SetLength(2.0f);
    ExpectVect(v, expected.x, expected.y, expected.z);
}

TEST(MathsMatrix, ProductAndTranspose) {
    const Matrix4 A = FromRows({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1});
    const Matrix4 B = FromRows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1});
    // A x B worked by hand.
    const Matrix4 AB = FromRows({-2, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 2, 1, 1, 1});
    Matrix4 r;
    B.PreMultiplyTo(&r, &A);
    // Small whole numbers multiply without rounding, so the bytes can be compared. The argument is
    // the left factor: row 0 is row 0 of B plus twice its row 1, (-2, 1, 0, 0).
    EXPECT_EQ(std::memcmp(&r, &AB, sizeof r), 0);
    Matrix4 b = B;
    // Here b is both a factor and the result, so its old rows must stay readable until the product
    // is complete.
    b.PreMultiply(&A);
    EXPECT_EQ(std::memcmp(&b, &AB, sizeof b), 0);

    // A x B applies A first: transforming by the product equals A then B.
    const Vect p(1, 2, 3);
    Vect viaA, viaAB, viaBoth;
    // The inner call returns &viaA, which feeds the outer one: (1, 2, 3) goes to (2, 5, 7) and
    // then to (-2, 2, 7).
    B.TransformPoint(&viaBoth, A.TransformPoint(&viaA, &p));
    AB.TransformPoint(&viaAB, &p);
    ExpectVect(viaAB, viaBoth.x, viaBoth.y, viaBoth.z);

    Matrix4 t = A;
    t.Transpose();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(t.m[i][j], A.m[j][i]);
}

TEST(MathsMatrix, RotationSigns) {
    // A quarter turn moves one axis onto another, which makes the sign plain. All three follow the
    // right-hand rule: X takes y to z, Y takes z to x and therefore x to -z, Z takes x to y.
    const float a = MATH_PI / 2;
    Matrix4 R;
    Vect out;
    const Vect ex(1, 0, 0), ey(0, 1, 0);
    R.SetRotationX(a);
    ExpectVect(*R.TransformPoint(&out, &ey), 0, 0, 1);
    R.SetRotationY(a);
    ExpectVect(*R.TransformPoint(&out, &ex), 0, 0, -1);
    R.SetRotationZ(a);
    ExpectVect(*R.TransformPoint(&out, &ex), 0, 1, 0);
}

TEST(MathsMatrix, PreAndPostTransformsApplyInTheirOrder) {
    const float a = MATH_PI / 2;
    const Vect p(10, 0, 0), s(2, 3, 4), pt(1, 0, 0);
    Vect out;
    Matrix4 M;

    // Setting the rotation rebuilds the whole matrix, so the four cases do not build on each
    // other.
    M.SetRotationZ(a);
    M.PostTranslate(&p);  // rotate, then move
    ExpectVect(*M.TransformPoint(&out, &pt), 10, 1, 0);

    M.SetRotationZ(a);
    M.PreTranslate(&p);  // move, then rotate
    ExpectVect(*M.TransformPoint(&out, &pt), 0, 11, 0);

    M.SetRotationZ(a);
    M.PreScale(&s);  // scale x by 2, then rotate onto y
    ExpectVect(*M.TransformPoint(&out, &pt), 0, 2, 0);

    M.SetRotationZ(a);
    M.PostScale(&s);  // rotate onto y, then scale y by 3
    ExpectVect(*M.TransformPoint(&out, &pt), 0, 3, 0);

    // The safe form may write over its input.
    Vect q(1, 0, 0);
    // Input and output are the same vector, so the old x must still be available when y and z are
    // worked out.
    M.TransformPointSafe(&q, &q);
    ExpectVect(q, 0, 3, 0);
}

TEST(MathsMatrix, BasisHandednessAndWriteBack) {
    const Vect F(0, 1, 0);
    Vect U(0, 1, -1);  // not at right angles: comes back rebuilt
    Matrix4 B;
    B.SetBasis(&F, &U);
    ExpectVect(U, 0, 0, -1);
    ExpectVect(F, 0, 1, 0);
    // The rows are side, forward and up. The side is F x U, which is -x for forward +y and up -z.
    ExpectVect(Vect(B.m[0][0], B.m[0][1], B.m[0][2]), -1, 0, 0);
    ExpectVect(Vect(B.m[1][0], B.m[1][1], B.m[1][2]), 0, 1, 0);
    ExpectVect(Vect(B.m[2][0], B.m[2][1], B.m[2][2]), 0, 0, -1);
    EXPECT_EQ(B.m[3][3], 1.0f);
    Vect out;
    const Vect ex(1, 0, 0);
    ExpectVect(*B.TransformPoint(&out, &ex), -1, 0, 0);

    Matrix4 Mi;
    Vect U2(0, 0, -1);
    Mi.SetBasisMirrored(&F, &U2);
    // The mirrored form takes the opposite side, +x, and leaves forward and up as they were.
    ExpectVect(Vect(Mi.m[0][0], Mi.m[0][1], Mi.m[0][2]), 1, 0, 0);
    ExpectVect(U2, 0, 0, -1);
}

TEST(MathsMatrix, TransposedBasesAreInverses) {
    const Vect F(0.3f, 0.8f, -0.2f);
    for (bool mirrored : {false, true}) {
        // Each call writes its rebuilt up vector back, so the two forms need their own copies of
        // the same start value.
        Vect U1(0.1f, 0.2f, -1.0f), U2 = U1;
        Matrix4 B, Bt, P;
        if (mirrored) {
            B.SetBasisMirrored(&F, &U1);
            Bt.SetBasisMirroredTransposed(&F, &U2);
        } else {
            B.SetBasis(&F, &U1);
            Bt.SetBasisTransposed(&F, &U2);
        }
        ExpectVect(U2, U1.x, U1.y, U1.z);
        // The inverse of a matrix with unit rows at right angles is its transpose. F is not of
        // unit length here, so the identity appears only if the basis normalises it.
        MATH_MatrixMultiply(&P, &B, &Bt);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(P.m[i][j], i == j ? 1.0f : 0.0f, kEps) << mirrored;
    }
}

TEST(MathsMatrix, ParallelBasisGivesZeroSideWithoutNaN) {
    const Vect F(0, 1, 0);
    Vect U(0, 2, 0);
    Matrix4 B;
    // U has no part at right angles to F, so the cross product is zero and there is no length to
    // divide by.
    B.SetBasis(&F, &U);
    const Vect side(B.m[0][0], B.m[0][1], B.m[0][2]);
    ExpectVect(side, 0, 0, 0);
    EXPECT_TRUE(NoNaN(U));
}

TEST(MathsBasisTurns, PitchRollYawSigns) {
    // F forward (+y), U up (-z), side S = F x U = (-1, 0, 0).
    const float a = MATH_PI / 2;
    struct Case {
        void (*turn)(Vect*, Vect*, float);
        const char* name;
        Vect f, u;
    };
    const Case cases[] = {
        {MATH_PitchBasis, "pitch", Vect(0, 0, -1), Vect(0, -1, 0)},  // F' = U, U' = -F
        {MATH_RollBasis, "roll", Vect(0, 1, 0), Vect(-1, 0, 0)},     // U' = S
        {MATH_YawBasis, "yaw", Vect(1, 0, 0), Vect(0, 0, -1)},       // F' = -S
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each turn writes to both vectors, so every case starts from a fresh pair.
        Vect F(0, 1, 0), U(0, 0, -1);
        c.turn(&F, &U, a);
        ExpectVect(F, c.f.x, c.f.y, c.f.z);
        ExpectVect(U, c.u.x, c.u.y, c.u.z);
    }
}

TEST(MathsAngles, TurnAngleTowards) {
    struct Case { float angle, target, rate, maxStep, expected; };
    // A negative maxStep means no limit. In the first row the long way is 6.1, more than half a
    // turn, so the angle goes down by about 0.18 through 0 and is wrapped back up to 6.2.
    const Case cases[] = {
        {0.1f, 6.2f, 1.0f, -1.0f, 6.2f},   // the short way over the wrap
        {6.2f, 0.1f, 1.0f, -1.0f, 0.1f},   // and back the other way
        {0.0f, 1.0f, 1.0f, 0.25f, 0.25f},  // step limited
        {1.0f, 0.0f, 0.5f, -1.0f, 0.5f},   // rate scales the step
        {-1.0f, -2.0f, 1.0f, -1.0f, MATH_TWO_PI - 2.0f},  // negatives wrapped first
    };
    for (const Case& c : cases) {
        float angle = c.angle;
        MATH_TurnAngleTowards(&angle, c.target, c.rate, c.maxStep);
        EXPECT_NEAR(angle, c.expected, 1e-4f) << c.angle << " -> " << c.target;
    }

    // A huge angle stops unwrapping after 100 iterations in all; the final
    // wrap then takes off two more turns.
    float angle = 1000.0f, expected = 1000.0f;
    // Subtracts one turn at a time so that the float rounding matches the function's own loop; the
    // check below is exact. Rate 0 means no step is added on top.
    for (int i = 0; i < 102; ++i) expected -= MATH_TWO_PI;
    MATH_TurnAngleTowards(&angle, 0.0f, 0.0f, -1.0f);
    EXPECT_EQ(angle, expected);
}

TEST(MathsAngles, ApproachNeverOvershoots) {
    struct Case { float value, target, step, damping, expected; };
    // The step is a size, and its sign comes from the side the target is on: 10 towards 0 by 3
    // gives 7. A step longer than the distance left lands on the target.
    const Case cases[] = {
        {0, 10, 3, 0, 3},   {0, 2, 3, 0, 2},  {10, 0, 3, 0, 7}, {1, 0, 3, 0, 0},
        {0, 10, 4, 5, 2},   // damping 5 x step 4 > 10: step becomes 10 / 5
        {0, 10, 1, 5, 1},   // far enough: damping has no effect
        {4, 4, 1, 0, 4},
    };
    for (const Case& c : cases) {
        float v = c.value;
        MATH_Approach(&v, c.target, c.step, c.damping);
        EXPECT_EQ(v, c.expected) << c.value << " -> " << c.target;
    }
}

TEST(MathsHelpers, EasingNormalsHeadingsColours) {
    // At half time, easing in has covered about 0.29 of the way and easing out about 0.71.
    EXPECT_NEAR(MATH_EaseIn(0.5f), 1.0f - std::sqrt(0.5f), kEps);
    EXPECT_NEAR(MATH_EaseOut(0.5f), std::sqrt(0.5f), kEps);
    EXPECT_NEAR(MATH_EaseInOut(0.5f), 0.5f, kEps);
    EXPECT_NEAR(MATH_EaseInOut(1.0f), 1.0f, kEps);
    float c = 1.5f, d = -0.5f;
    MATH_Clamp01(&c);
    MATH_Clamp01(&d);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(d, 0.0f);

    const Vect o(0, 0, 0), x(2, 0, 0), y(0, 3, 0);
    Vect n;
    ExpectVect(*MATH_TriangleNormal(&o, &x, &y, &n), 0, 0, 1);
    // Two equal corners give a triangle without area, and its normal is zero.
    ExpectVect(*MATH_TriangleNormal(&o, &x, &x, &n), 0, 0, 0);

    struct H { Vect d; float h; };
    // Headings start at +y and grow towards +x, so -x is three quarters of a turn and not minus
    // one. The last row is a hair longer than 1, where an arc cosine without a clamp would give
    // NaN.
    const H headings[] = {{Vect(0, 1, 0), 0}, {Vect(1, 0, 0), MATH_PI / 2},
                          {Vect(-1, 0, 0), 3 * MATH_PI / 2}, {Vect(0, 1.0000002f, 0), 0}};
    for (const H& h : headings) EXPECT_NEAR(MATH_HeadingFromDir(&h.d), h.h, kEps);

    Colour col;
    col.SetFromFloats(1.0f, 0.5f, 0.0f);
    EXPECT_EQ(col.ARGB(), 0xFFFF7F00u);
    uint8_t bytes[4];
    std::memcpy(bytes, &col, 4);
    EXPECT_EQ(bytes[0], 0x00);  // b, g, r, a in memory
    EXPECT_EQ(bytes[2], 0xFF);
    // Out-of-range values are clamped before the conversion, and fractions are cut: 0.999 x 255 =
    // 254.7 becomes 254.
    col.SetFromFloats(2.0f, -1.0f, 0.999f);
    EXPECT_EQ(col.r, 255);
    EXPECT_EQ(col.g, 0);
    EXPECT_EQ(col.b, 254);
    EXPECT_EQ(Colour::FromARGB(0x80102030u).ARGB(), 0x80102030u);

    int32_t i = 1, j = 2;
    float f = 1, g = 2;
    MATH_SwapInt(&i, &j);
    MATH_SwapFloat(&f, &g);
    // Both values are checked in one number: 1 and 2 swapped give 2 x 10 + 1.
    EXPECT_EQ(i * 10 + j, 21);
    EXPECT_EQ(f * 10 + g, 21.0f);
}

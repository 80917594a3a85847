/*
 * Turns the wanted pose into the matrices the device draws with, and converts points between world
 * space and pixels through those same matrices. CAM_Update copies the pose, disturbs it while
 * shake remains and hands over to CAM_Apply, which rebuilds the projection and view in the shared
 * camera and sends them. The conversions read the stored matrices, so their answers belong to the
 * last CAM_Apply. Points are row vectors, so a product reads left to right from world to
 * projection.
 */
#include "render/camera.h"

#include <cmath>
#include <cstring>

#include "core/config.h"
#include "core/timer.h"
#include "platform/dev8.h"

Camera camera;

namespace {

// The transform slots the camera sends.
enum class Slot { World, View, Projection };

// Without a device nothing is sent, yet CAM_Apply has already stored its matrices in camera, so
// the point conversions still work.
void SendTransform(Slot slot, const Matrix4* matrix) {
    Dev8* device = DEV8_Get();
    if (!device) return;
    Dev8Matrix m;
    // The matrix is copied byte for byte, so both types must keep the same size and element order;
    // the build stops if the sizes differ.
    static_assert(sizeof m == sizeof *matrix);
    std::memcpy(&m, matrix, sizeof m);
    const uint32_t which = slot == Slot::World ? D3DTS_WORLD : slot == Slot::View ? D3DTS_VIEW : D3DTS_PROJECTION;
    device->SetTransform(which, m);
}

Matrix4 Identity() {
    Matrix4 m;
    m.SetIdentity();
    return m;
}

// (v, 1) x M as a four-component row vector.
void Transform4(float out[4], const float in[4], const Matrix4& M) {
    // out must not be the same array as in, because each later column still reads all four inputs.
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * M.m[0][c] + in[1] * M.m[1][c] + in[2] * M.m[2][c] + in[3] * M.m[3][c];
}

// world x view x projection.
Matrix4 Combined(const Matrix4* projection, const Matrix4* view, const Matrix4* world) {
    Matrix4 wv, wvp;
    MATH_MatrixMultiply(&wv, world, view);
    MATH_MatrixMultiply(&wvp, &wv, projection);
    return wvp;
}

}  // namespace

// Maps view depth zNear to 0 and zFar to 1 after the divide by w. With 0.1 and 500, the z row
// gives 0.1 * 1.0002 - 0.10002 = 0 at the near plane, and 500 / 500 = 1 at the far one. The two
// distances must differ, and aspect must not be zero.
void CAM_PerspectiveFovLH(Matrix4* out, float fovY, float aspect, float zNear, float zFar) {
    const float cot = 1.0f / std::tan(fovY * 0.5f);
    *out = Matrix4{};
    out->m[0][0] = cot / aspect;
    out->m[1][1] = cot;
    out->m[2][2] = zFar / (zFar - zNear);
    // Puts the view depth into w, so the later divide makes distant things smaller.
    out->m[2][3] = 1.0f;
    out->m[3][2] = -zNear * zFar / (zFar - zNear);
}

void CAM_LookAtLH(Matrix4* out, const Vect* eye, const Vect* at, const Vect* up) {
    Vect z = *at - *eye;
    z.Normalise();
    // up need not be perpendicular to the view direction, since y is rebuilt from z and x. It must
    // not be parallel to it, or the cross product has no length to normalise.
    Vect x = MATH_Cross(*up, z);
    x.Normalise();
    // z and x are perpendicular unit vectors, so y already has length 1.
    const Vect y = MATH_Cross(z, x);
    *out = Matrix4{};
    out->m[0][0] = x.x, out->m[0][1] = y.x, out->m[0][2] = z.x;
    out->m[1][0] = x.y, out->m[1][1] = y.y, out->m[1][2] = z.y;
    out->m[2][0] = x.z, out->m[2][1] = y.z, out->m[2][2] = z.z;
    // The last row moves the eye to the origin, measured along the camera's own axes.
    out->m[3][0] = -MATH_Dot(x, *eye);
    out->m[3][1] = -MATH_Dot(y, *eye);
    out->m[3][2] = -MATH_Dot(z, *eye);
    out->m[3][3] = 1.0f;
}

// Divides the transposed cofactors by the determinant. The results gather in inv first, so out may
// be the same matrix as in, and out is written only on success.
bool CAM_InvertMatrix(Matrix4* out, const Matrix4* in) {
    const float* a = &in->m[0][0];
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first row, reusing the cofactors already in the first column of inv.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (det == 0.0f || !std::isfinite(det)) return false;
    const float r = 1.0f / det;
    float* o = &out->m[0][0];
    for (int i = 0; i < 16; ++i) o[i] = inv[i] * r;
    return true;
}

CameraViewport CAM_Viewport() {
    return CameraViewport{0.0f, 0.0f, (float)appConfig.width, (float)appConfig.height, 0.0f, 1.0f};
}

void CAM_ProjectPoint(Vect* out, const Vect* in, const CameraViewport* vp, const Matrix4* projection,
                      const Matrix4* view, const Matrix4* world) {
    const Matrix4 wvp = Combined(projection, view, world);
    const float p[4] = {in->x, in->y, in->z, 1.0f};
    float c[4];
    Transform4(c, p, wvp);
    // With the perspective above, c[3] is the depth in front of the eye, and it is negative behind
    // it, which flips the signs of x and y.
    const float x = c[0] / c[3], y = c[1] / c[3], z = c[2] / c[3];
    // Clip x runs from -1 at the left edge to 1 at the right, so 0 on an 800 pixel wide viewport
    // lands at 400. Clip y points up, hence the minus sign in the next line.
    out->x = vp->x + (1.0f + x) * vp->width * 0.5f;
    out->y = vp->y + (1.0f - y) * vp->height * 0.5f;
    out->z = vp->minZ + z * (vp->maxZ - vp->minZ);
}

bool CAM_UnprojectPoint(Vect* out, const Vect* in, const CameraViewport* vp, const Matrix4* projection,
                        const Matrix4* view, const Matrix4* world) {
    Matrix4 inverse;
    const Matrix4 wvp = Combined(projection, view, world);
    if (!CAM_InvertMatrix(&inverse, &wvp)) return false;
    const float depthRange = vp->maxZ - vp->minZ;
    // Undoes the viewport step: pixel 600 of 800 becomes 0.5. A viewport with no depth range
    // cannot tell depths apart, so 0 is used.
    const float p[4] = {(in->x - vp->x) * 2.0f / vp->width - 1.0f, 1.0f - (in->y - vp->y) * 2.0f / vp->height,
                        depthRange != 0.0f ? (in->z - vp->minZ) / depthRange : 0.0f, 1.0f};
    float c[4];
    Transform4(c, p, inverse);
    // The inverse of a perspective leaves w other than 1, so this divide is needed to get the
    // point back.
    out->x = c[0] / c[3];
    out->y = c[1] / c[3];
    out->z = c[2] / c[3];
    return true;
}

// Requests do not add up: 0.5 followed by 0.2 leaves 0.5.
void CAM_Shake(float amount) {
    if (amount > camera.shake) camera.shake = amount;
}

void CAM_Update() {
    camera.position = camera.wantedPosition;
    camera.forward = camera.wantedForward;
    camera.up = camera.wantedUp;

    // The shake runs on real time, so it decays while the game is paused too.
    camera.shake -= frameTimer.dt;
    if (camera.shake < 0.0f) {
        camera.shake = 0.0f;
    } else {
        // This frame only: the wanted pose is untouched, so nothing accumulates.
        const float c = camera.shake < 0.3f ? camera.shake : 0.3f;
        // c stops growing at 0.3, so a long shake holds a steady strength and fades over its last
        // 0.3 seconds. At full strength the random arguments are -0.3 and 0.6, scaled down by 0.1.
        MATH_PitchBasis(&camera.forward, &camera.up, 0.1f * MATH_RandomFloat(-c, 2.0f * c));
        MATH_RollBasis(&camera.forward, &camera.up, 0.1f * MATH_RandomFloat(-c, 2.0f * c));
    }

    // The wanted vectors are copied as given, so this runs with or without shake, and before
    // CAM_Apply reads the pose.
    camera.forward.Normalise();
    camera.up.Normalise();
    camera.forward.MakeOrthogonal(&camera.up);
    CAM_Apply();
}

void CAM_Apply() {
    const float aspect = appConfig.height > 0 ? (float)appConfig.width / (float)appConfig.height : 1.0f;
    CAM_PerspectiveFovLH(&camera.projection, CAM_FIELD_OF_VIEW, aspect, CAM_NEAR, CAM_FAR);
    SendTransform(Slot::Projection, &camera.projection);
    // The look-at wants a target point; one step along forward is enough, as only the direction
    // counts.
    const Vect at = camera.position + camera.forward;
    CAM_LookAtLH(&camera.view, &camera.position, &at, &camera.up);
    SendTransform(Slot::View, &camera.view);
    CAM_ResetWorld();
}

void CAM_ResetWorld() {
    camera.world = Identity();
    SendTransform(Slot::World, &camera.world);
}

// The point is already in world space, so an identity stands in for whatever world matrix camera
// holds.
void CAM_Project(const Vect* world, Vect* out) {
    const CameraViewport vp = CAM_Viewport();
    const Matrix4 identity = Identity();
    CAM_ProjectPoint(out, world, &vp, &camera.projection, &camera.view, &identity);
}

void CAM_Unproject(const Vect* screen, Vect* out) {
    const CameraViewport vp = CAM_Viewport();
    const Matrix4 identity = Identity();
    CAM_UnprojectPoint(out, screen, &vp, &camera.projection, &camera.view, &identity);
}

// Projects the world origin only to learn its depth, then unprojects the requested pixel at that
// depth. On an 800 by 600 screen, (0.5, 0.5) becomes pixel (400, 300).
Vect* CAM_ScreenToWorld(Vect* out, float x, float y) {
    const Vect origin(0.0f, 0.0f, 0.0f);
    Vect p;
    CAM_Project(&origin, &p);
    const CameraViewport vp = CAM_Viewport();
    const Vect screen(x * vp.width, y * vp.height, p.z);
    CAM_Unproject(&screen, out);
    return out;
}

// Pixel 200 of 800 gives 0.25. Points off the screen fall outside 0 to 1, and z carries no depth.
Vect* CAM_WorldToScreen(Vect* out, Vect world) {
    Vect p;
    CAM_Project(&world, &p);
    const CameraViewport vp = CAM_Viewport();
    out->x = p.x / vp.width;
    out->y = p.y / vp.height;
    out->z = 0.0f;
    return out;
}

bool DBG_IsFlagSet(int) { return false; }

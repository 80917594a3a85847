// The one camera: game code writes the wanted pose, CAM_Update copies it each
// frame with a decaying shake, and CAM_Apply sends the projection and view.
// Also the conversions between world points and screen positions, and the
// perspective, look-at, project and unproject maths behind them, which work
// without a device.
#pragma once
#include <cstdint>

#include "render/maths.h"

struct Camera {
    float shake = 0;  // seconds of shake left; decays with the real frame time
    Vect wantedPosition{0, 0, 0};
    Vect position{0, 0, 0};
    Vect forward{0, 0, 0};
    Vect up{0, 0, 0};
    Vect wantedForward{1, 0, 0};
    Vect wantedUp{0, 0, 1};
    Matrix4 projection{};
    Matrix4 view{};
    Matrix4 world{};
};
extern Camera camera;

inline constexpr float CAM_FIELD_OF_VIEW = 0.7853982f;  // pi/4, vertical
inline constexpr float CAM_NEAR = 0.1f;
inline constexpr float CAM_FAR = 500.0f;

// A viewport in pixels with its depth range.
struct CameraViewport {
    float x, y, width, height, minZ, maxZ;
};

// shake := max(shake, amount).
void CAM_Shake(float amount);
// Per-frame update from the wanted pose (with shake), then CAM_Apply.
void CAM_Update();
// Builds and sends the projection and view for the current back-buffer size,
// then CAM_ResetWorld.
void CAM_Apply();
// Sends the identity world matrix.
void CAM_ResetWorld();
// World point to pixels (y down) with depth 0..1, through the back-buffer viewport.
void CAM_Project(const Vect* world, Vect* out);
// Pixels with depth back to a world point.
void CAM_Unproject(const Vect* screen, Vect* out);
// The world point under (x, y) (fractions of the screen) at the depth of the world origin.
Vect* CAM_ScreenToWorld(Vect* out, float x, float y);
// A world point as fractions of the screen, z 0.
Vect* CAM_WorldToScreen(Vect* out, Vect world);
// Debug flags: always false.
bool DBG_IsFlagSet(int flag);

// The maths, usable on its own.
// Left-handed perspective from a vertical field of view.
void CAM_PerspectiveFovLH(Matrix4* out, float fovY, float aspect, float zNear, float zFar);
// Left-handed look-at view matrix.
void CAM_LookAtLH(Matrix4* out, const Vect* eye, const Vect* at, const Vect* up);
// The back-buffer viewport (0, 0, WIDTH, HEIGHT, depth 0..1).
CameraViewport CAM_Viewport();
// Projects a point through world x view x projection and the viewport
// (no clipping: a point behind the eye comes out mirrored).
void CAM_ProjectPoint(Vect* out, const Vect* in, const CameraViewport* viewport, const Matrix4* projection,
                      const Matrix4* view, const Matrix4* world);
// The inverse of CAM_ProjectPoint; false (out unchanged) when the matrices
// cannot be inverted.
bool CAM_UnprojectPoint(Vect* out, const Vect* in, const CameraViewport* viewport, const Matrix4* projection,
                        const Matrix4* view, const Matrix4* world);
// General 4x4 inverse; false when singular.
bool CAM_InvertMatrix(Matrix4* out, const Matrix4* in);

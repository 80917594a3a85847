/*
 * Works out where the camera should be and how it is turned, from the scroll row, the craft and
 * the width of the level around it. With no craft it picks one of the fixed views and returns.
 * Otherwise the wall edges, cameraX, cameraZ and heading are eased in levelState from frame to
 * frame, and the death and ending effects are laid over the result without being stored there.
 */
#include "game/levelcamera.h"

#include <algorithm>

#include "core/timer.h"
#include "editor/editor.h"
#include "game/baddies.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/rules.h"
#include "render/camera.h"
#include "render/maths.h"

void LEV_SnapCamera() { levelState.snapCamera = 1; }

void LEV_UpdateCamera() {
    LevelState& L = levelState;
    const float dt = frameTimer.gameDt;

    // At 481 the 18 terrain rows drawn from here end at 498, the last square row.
    L.scrollRow = std::clamp(L.scrollRow, 0.0f, 481.0f);
    // Height grows toward negative z, so up is -z.
    Vect F(0, 1, 0), U(0, 0, -1);

    GameObject* craft = gameState.craft;
    if (!craft) {
        // The fixed overhead views.
        L.leftEdge = 0;
        L.rightEdge = 30;
        L.cameraX = 15;
        const float cx = editorState.editorCameraX;
        switch (editorState.view) {
        case 0:
            MATH_PitchBasis(&F, &U, -0.9f);
            camera.wantedPosition = Vect(cx, L.scrollRow - 1, -8);
            break;
        case 1:
            MATH_PitchBasis(&F, &U, -1.5707964f);
            camera.wantedPosition = Vect(cx, L.scrollRow + 6, MAP_GetHeight(cx, L.scrollRow + 6) - 13);
            break;
        case 2:
            MATH_PitchBasis(&F, &U, -1.5707964f);
            camera.wantedPosition = Vect(cx, L.scrollRow + 6, -43);
            break;
        default:
            break;
        }
        camera.wantedForward = F;
        camera.wantedUp = U;
        L.snapCamera = 0;
        return;
    }

    const Vect& P = craft->position;
    // The craft's column and row, held inside the grid for the wall search.
    const int32_t c = std::clamp((int32_t)P.x, 0, MAP_WIDTH - 1);
    const int32_t row = std::clamp(std::max((int32_t)P.y, 5), 0, MAP_HEIGHT - 1);

    // Walks outward to the first square that is not level, or to the grid's edge.
    int32_t l = c;
    while (l > 0 && MAP_IsLevelSquare(mapGrid[row][l].type)) --l;
    int32_t r = c;
    while (r < 29 && MAP_IsLevelSquare(mapGrid[row][r].type)) ++r;

    const float k = dt / 1.5f;
    L.leftEdge += ((float)l - L.leftEdge) * k;
    L.rightEdge += ((float)r - L.rightEdge) * k;

    const bool jump = L.snapCamera || gameState.flyIn != 0;
    if (jump) {
        L.heading = 0;
        L.leftEdge = (float)l;
        L.rightEdge = (float)r;
        if (gameState.flyIn != 0) {
            // The craft is held at its start column during the fly-in.
            craft->position.x = gameState.startX;
            // The position was changed directly, so both validity flags must be cleared.
            craft->worldValid = 0;
            craft->inverseValid = 0;
        }
    }

    const float X = craft->position.x, Z = craft->position.z;
    const float mid = (L.leftEdge + L.rightEdge) * 0.5f;
    // Sets how far the camera follows sideways. Up to a width of 10 it stays on the middle; from
    // 21.25 it takes three quarters of the craft's offset. With edges 5 and 25 and the craft at
    // 21, f is 0.667 and the target is 19.
    const float f = std::clamp((L.rightEdge - L.leftEdge - 10.0f) / 15.0f, 0.0f, 0.75f);
    const float targetX = mid + f * (X - mid);
    const float targetZ = Z - 9.0f;

    L.cameraX += (targetX - L.cameraX) * dt / 0.2f;
    L.cameraZ += (targetZ - L.cameraZ) * dt;
    if (jump) {
        L.cameraX = targetX;
        L.cameraZ = targetZ;
    }
    // The row is not eased, so the camera keeps exactly one row behind the scroll.
    Vect wanted(L.cameraX, L.scrollRow - 1, L.cameraZ);

    L.heading += (0.004f * (X - L.cameraX) - L.heading) * 2.0f * dt;
    MATH_YawBasis(&F, &U, L.heading);
    MATH_PitchBasis(&F, &U, -0.9f);

    if (gameState.deathTimer > 0) {
        const float e = MATH_EaseInOut(1.0f - gameState.deathTimer);
        MATH_PitchBasis(&F, &U, -0.1f * e);
        MATH_RollBasis(&F, &U, -0.075f * e);
    }

    if (baddieState.endRampA != 0) {
        // A point 3 units behind the craft along the view, which puts the craft in the centre of
        // the picture.
        const Vect p = craft->position - F * 3.0f;
        wanted = wanted + (p - wanted) * MATH_EaseInOut(baddieState.endRampA);
        wanted.y += 4.0f * MATH_EaseIn(baddieState.endRampB);
    }

    camera.wantedPosition = wanted;
    camera.wantedForward = F;
    camera.wantedUp = U;
    L.snapCamera = 0;
}

// Moving streaks: engine flames drawn as screen sprites from named points of
// an object's mesh, ribbons (objects that follow another object and draw a
// tapering strip through its recent positions), and the pool of streamer
// trails, which the game keeps and updates but never fills.
#pragma once
#include <cstdint>

#include "render/maths.h"

struct GameObject;

struct ThrustState {
    int32_t material = 0;  // a type-2 material, or 0: no flames are drawn
    float flicker = 0;     // random extra length and width, as a multiple of each
    uint8_t glow = 0, flare = 0;
    float red = 0.5f, green = 0.3f, blue = 0.2f;
};
extern ThrustState thrustState;

inline constexpr int32_t TRAIL_MAX = 50;
inline constexpr int32_t TRAIL_MAX_POINTS = 20;
// Ribbons keep at most this many samples of their target's positions.
inline constexpr int32_t RIBBON_MAX_SAMPLES = 19;

struct StreamerTrail {
    uint8_t active = 0;
    GameObject* owner = nullptr;
    float width = 0;
    uint8_t taper = 0;
    int32_t material = 0;  // type 3
    int32_t count = 0;     // points, at most TRAIL_MAX_POINTS
    float segmentLength = 0;
    Vect points[TRAIL_MAX_POINTS] = {};
    Vect velocities[TRAIL_MAX_POINTS] = {};
    Colour colour{128, 128, 128, 255};
};
struct StreamerTrailPool {
    StreamerTrail trails[TRAIL_MAX];
    int32_t count = 0;
};
extern StreamerTrailPool streamerTrailPool;

// Flame settings back to their defaults (no flicker, glow or flare; orange).
void THRUST_Reset();
void THRUST_SetMaterial(int32_t material);
void THRUST_SetColour(float r, float g, float b);
void THRUST_SetEffects(uint8_t glow, uint8_t flare);
void THRUST_SetFlicker(float flicker);
// Flame n of the current object, from its mesh points "V_TPnn" (base) and
// "V_TDnn" (tip direction). A negative width is 0.4 x length.
void THRUST_Draw(int32_t n, float length, float width);

// A ribbon object following target; nothing (null) when material is 0.
GameObject* RIBBON_Create(GameObject* target, int32_t material, float width, int32_t maxSamples, float interval);
void RIBBON_Process();

// Zeroes the streamer pool.
void TRAIL_ClearAll();
// The half-width vector across direction, facing the camera.
void TRAIL_SideVector(const Vect* direction, Vect* out, float halfWidth);
// Moves and draws the active streamer trails; once per frame.
void TRAIL_UpdateAll();

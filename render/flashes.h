// Screen flashes, lens flare and glare: full-screen colour flashes started by
// preset row (bombs, explosions, the intro), a lens flare strung from a bright
// point through the screen centre, and glare sprites of a world-space size at
// a world point. Flashes draw at once over the frame; flare and glare sprites
// are queued into their screen-quad materials.
#pragma once
#include <cstdint>

struct Vect;

struct FlashPreset {
    const char* name;  // label only: callers use the row number
    float red, green, blue;
    float duration;    // seconds of the whole flash (0: counted in frames)
    float split;       // seconds left at which the rise ends and the fall begins
    int32_t frames, splitFrames;
    float timer;       // seconds left, 0 = inactive
    int32_t frameCounter;  // frames left, 0 = inactive
};
inline constexpr int32_t FX_FLASH_COUNT = 10;
extern FlashPreset flashPresets[FX_FLASH_COUNT];

// The clamped sum of the flashes drawn last frame; the level lighting reads it.
struct FlashColour {
    float red = 0, green = 0, blue = 0;
};
extern FlashColour flashColour;

struct FlareElement {
    float u, v, w, h;  // texels of a 128 x 128 atlas; u -1 ends the table
    float size;        // half the sprite's size in pixels
    float position;    // 0 at the bright point, 1 at the screen centre
    int32_t red, green, blue;
};
extern const FlareElement flareElements[17];

// Kinds 0-3 pick a quadrant of the glare atlas (top left, top right, bottom
// left, bottom right); kind 4 is the custom glare.
enum GlareKind : int32_t {
    GLARE_TOPLEFT = 0,
    GLARE_TOPRIGHT = 1,
    GLARE_BOTTOMLEFT = 2,
    GLARE_BOTTOMRIGHT = 3,
    GLARE_CUSTOM = 4,
};

struct CustomGlare {
    int32_t material = 0;
    float uLeft = 0, vTop = 0, uRight = 0, vBottom = 0;
};
extern CustomGlare customGlare;

// Start-up: clears the streamer trails and resets the engine-flame settings.
void FX_ResetAll();
// Starts (or restarts) the flash of a preset row; rows outside 0-9 are ignored.
void FX_Flash(int32_t row);
// Sums and draws the running flashes, advancing them by the real frame time.
void FX_DrawFlashes();
void FX_SetCustomGlare(int32_t material, float uLeft, float vTop, float uRight, float vBottom);
// Sprites along the line from the projected point through the screen centre.
void FX_DrawLensFlare(const Vect* point, float intensity, float range);
// A glare sprite at point, half as big on screen as size world units, its
// depth taken from the point moved depthPull toward the camera.
void FX_DrawGlare(const Vect* point, int32_t kind, float red, float green, float blue, float size, float depthPull);

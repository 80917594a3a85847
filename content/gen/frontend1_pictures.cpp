// Pictures of the start-up screens: the loading bar and the game's logo, the
// two full-screen splash pictures and the maker's splash backdrop with the
// pieces that fly in over it. Letters come from a small block font drawn
// here, so the pictures need no font of the game.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "lib/png_write.h"
#include "lib/registry.h"

namespace {

struct Colour {
    float r, g, b, a;
};

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Blends a colour over a texel with its alpha (coverage cov 0..1).
void Blend(PngCanvas& cv, int32_t x, int32_t y, const Colour& c, float cov) {
    if (x < 0 || y < 0 || x >= cv.width || y >= cv.height) return;
    const float a = Clamp01(c.a * cov);
    uint8_t* p = cv.At(x, y);
    const float dstA = p[3] / 255.0f;
    const float outA = a + dstA * (1 - a);
    auto mix = [&](uint8_t d, float s) {
        if (outA <= 0) return (uint8_t)0;
        return (uint8_t)std::lround(Clamp01((s * a + d / 255.0f * dstA * (1 - a)) / outA) * 255.0f);
    };
    p[0] = mix(p[0], c.r);
    p[1] = mix(p[1], c.g);
    p[2] = mix(p[2], c.b);
    p[3] = (uint8_t)std::lround(outA * 255.0f);
}

void FillRect(PngCanvas& cv, float x0, float y0, float x1, float y1, const Colour& c) {
    for (int32_t y = (int32_t)std::floor(y0); y < (int32_t)std::ceil(y1); ++y)
        for (int32_t x = (int32_t)std::floor(x0); x < (int32_t)std::ceil(x1); ++x) Blend(cv, x, y, c, 1);
}

// A rounded bar with a soft edge.
void RoundBar(PngCanvas& cv, float x0, float y0, float x1, float y1, const Colour& c) {
    const float r = (y1 - y0) * 0.5f;
    for (int32_t y = (int32_t)y0 - 1; y <= (int32_t)y1 + 1; ++y)
        for (int32_t x = (int32_t)x0 - 1; x <= (int32_t)x1 + 1; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float cx = px < x0 + r ? x0 + r : px > x1 - r ? x1 - r : px;
            const float d = std::hypot(px - cx, py - (y0 + r));
            Blend(cv, x, y, c, Clamp01(r - d + 0.5f));
        }
}

void Disc(PngCanvas& cv, float cx, float cy, float radius, const Colour& c) {
    for (int32_t y = (int32_t)(cy - radius) - 1; y <= (int32_t)(cy + radius) + 1; ++y)
        for (int32_t x = (int32_t)(cx - radius) - 1; x <= (int32_t)(cx + radius) + 1; ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            Blend(cv, x, y, c, Clamp01(radius - d + 0.5f));
        }
}

// 5 x 7 block letters, one string of 35 cells per letter.
const char* Glyph(char ch) {
    switch (ch) {
    case 'A': return " ### #   ##   #######   ##   ##   #";
    case 'B': return "#### #   ##   ##### #   ##   ##### ";
    case 'C': return " ### #   ##    #    #    #   # ### ";
    case 'D': return "#### #   ##   ##   ##   ##   ##### ";
    case 'E': return "######    #    #### #    #    #####";
    case 'G': return " ### #   ##    # ####   ##   # ### ";
    case 'H': return "#   ##   ##   #######   ##   ##   #";
    case 'I': return " ###   #    #    #    #    #   ### ";
    case 'L': return "#    #    #    #    #    #    #####";
    case 'M': return "#   ### ### # ##   ##   ##   ##   #";
    case 'N': return "#   ###  ## # ##  ###   ##   ##   #";
    case 'O': return " ### #   ##   ##   ##   ##   # ### ";
    case 'P': return "#### #   ##   ##### #    #    #    ";
    case 'R': return "#### #   ##   ##### # #  #  # #   #";
    case 'S': return " #####    #     ###     #    ##### ";
    case 'T': return "#####  #    #    #    #    #    #  ";
    case 'V': return "#   ##   ##   ##   ##   # # #   #  ";
    case 'Y': return "#   ##   # # #   #    #    #    #  ";
    default: return nullptr;
    }
}

// Draws text in block letters of cell size s, centred on (cx, cy).
void Text(PngCanvas& cv, const char* text, float cx, float cy, float s, const Colour& c) {
    const float advance = 6 * s;
    const float width = advance * (float)std::strlen(text) - s;
    float x = cx - width * 0.5f;
    const float y = cy - 3.5f * s;
    for (const char* p = text; *p; ++p, x += advance) {
        const char* g = Glyph(*p);
        if (!g) continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g[row * 5 + col] == '#')
                    FillRect(cv, x + col * s + s * 0.06f, y + row * s + s * 0.06f, x + (col + 1) * s - s * 0.06f,
                             y + (row + 1) * s - s * 0.06f, c);
    }
}

// A vertical gradient with faint stars.
void Sky(PngCanvas& cv, const Colour& top, const Colour& bottom, uint32_t seed) {
    for (int32_t y = 0; y < cv.height; ++y) {
        const float t = (float)y / (float)(cv.height - 1);
        for (int32_t x = 0; x < cv.width; ++x) {
            uint8_t* p = cv.At(x, y);
            p[0] = (uint8_t)std::lround((top.r + (bottom.r - top.r) * t) * 255);
            p[1] = (uint8_t)std::lround((top.g + (bottom.g - top.g) * t) * 255);
            p[2] = (uint8_t)std::lround((top.b + (bottom.b - top.b) * t) * 255);
            p[3] = 255;
        }
    }
    uint32_t h = seed * 2654435761u + 1;
    for (int i = 0; i < cv.width * cv.height / 900; ++i) {
        h = h * 1664525u + 1013904223u;
        const float x = (float)((h >> 8) % (uint32_t)cv.width);
        h = h * 1664525u + 1013904223u;
        const float y = (float)((h >> 8) % (uint32_t)cv.height);
        const float b = 0.4f + 0.6f * (float)((h >> 4) & 15) / 15.0f;
        Disc(cv, x, y, 0.8f + b, {b, b, b * 0.9f + 0.1f, 0.8f});
    }
}

// The lantern moth of the maker's mark: two pairs of wings and a glowing body.
void Moth(PngCanvas& cv, float cx, float cy, float s, float glow) {
    for (int i = 0; i < 6; ++i) Disc(cv, cx, cy, s * (1.6f - i * 0.2f), {1, 0.75f, 0.3f, 0.06f * glow});
    const Colour wing{0.85f, 0.7f, 0.45f, 1}, inner{0.55f, 0.35f, 0.2f, 1};
    for (int side : {-1, 1}) {
        Disc(cv, cx + side * s * 0.55f, cy - s * 0.25f, s * 0.5f, wing);
        Disc(cv, cx + side * s * 0.55f, cy - s * 0.25f, s * 0.22f, inner);
        Disc(cv, cx + side * s * 0.42f, cy + s * 0.35f, s * 0.33f, wing);
    }
    for (int i = 0; i < 8; ++i) Disc(cv, cx, cy - s * 0.55f + i * s * 0.17f, s * (0.11f - i * 0.006f), {1, 0.9f, 0.55f, 1});
}

void LoadingBar(ContentSink& sink) {
    // Upper half: the empty bar; lower half: the full one.
    PngCanvas cv(256, 64, 0x00000000u);
    RoundBar(cv, 4, 6, 252, 26, {0.15f, 0.2f, 0.3f, 1});
    RoundBar(cv, 6, 8, 250, 24, {0.05f, 0.07f, 0.12f, 1});
    RoundBar(cv, 4, 38, 252, 58, {0.15f, 0.2f, 0.3f, 1});
    RoundBar(cv, 6, 40, 250, 56, {0.3f, 0.75f, 1.0f, 1});
    RoundBar(cv, 10, 42, 246, 47, {0.8f, 0.95f, 1.0f, 0.8f});
    sink.Add("TEX_LOADINGBAR", PNG_Write(cv, true));
}

void Logo(ContentSink& sink) {
    PngCanvas cv(512, 256, 0x00000000u);
    RoundBar(cv, 20, 96, 492, 104, {0.3f, 0.7f, 1, 0.7f});
    Text(cv, "TESSAVON", 258, 150, 9.5f, {0.02f, 0.05f, 0.1f, 0.8f});
    Text(cv, "TESSAVON", 256, 146, 9.5f, {0.85f, 0.93f, 1, 1});
    Disc(cv, 256, 60, 26, {1, 0.95f, 0.8f, 1});
    for (int i = 1; i < 5; ++i) Disc(cv, 256, 60, 26.0f + i * 7, {0.5f, 0.8f, 1, 0.12f});
    RoundBar(cv, 20, 200, 492, 206, {0.3f, 0.7f, 1, 0.7f});
    sink.Add("TEX_LOGO01", PNG_Write(cv, true));
}

void Splashes(ContentSink& sink) {
    {  // Before the maker's mark: the maker presents.
        PngCanvas cv(1024, 768);
        Sky(cv, {0.0f, 0.0f, 0.02f, 1}, {0.03f, 0.02f, 0.06f, 1}, 3);
        Moth(cv, 512, 330, 90, 1);
        Text(cv, "MOTH LANTERN", 512, 520, 9, {0.95f, 0.85f, 0.6f, 1});
        Text(cv, "PRESENTS", 512, 600, 5, {0.7f, 0.7f, 0.75f, 1});
        sink.Add("TEX_PRESPLASH", PNG_Write(cv, false));
    }
    {  // After it: the game's title over the corridor's blue.
        PngCanvas cv(1024, 768);
        Sky(cv, {0.01f, 0.02f, 0.06f, 1}, {0.05f, 0.1f, 0.2f, 1}, 9);
        for (int i = 0; i < 12; ++i) {
            const float t = (float)i / 11.0f;
            FillRect(cv, 512 - 40 - 460 * t, 420 + 340 * t, 512 + 40 + 460 * t, 424 + 342 * t, {0.3f, 0.6f, 1, 0.5f});
        }
        Text(cv, "TESSAVON", 512, 300, 16, {0.85f, 0.93f, 1, 1});
        sink.Add("TEX_POSTSPLASH", PNG_Write(cv, false));
    }
    {  // The maker's splash: backdrop and cover.
        PngCanvas cv(512, 512);
        Sky(cv, {0.02f, 0.01f, 0.0f, 1}, {0.08f, 0.05f, 0.02f, 1}, 5);
        sink.Add("TEX_MOTHSPLASH03", PNG_Write(cv, false));
    }
    {  // Its pieces: the moth and the maker's name, each on its own texture.
        // The moth's glow ends inside its texture, which the last "How to
        // play" page also shows.
        PngCanvas moth(256, 256, 0x00000000u);
        Moth(moth, 128, 128, 76, 1);
        sink.Add("TEX_MOTHSPLASH01", PNG_Write(moth, true));
        PngCanvas name(512, 128, 0x00000000u);
        Text(name, "MOTH LANTERN", 256, 64, 6.5f, {0.95f, 0.85f, 0.6f, 1});
        sink.Add("TEX_MOTHSPLASH02", PNG_Write(name, true));
    }
}

}  // namespace

CONTENT_GENERATOR(Frontend1Pictures) {
    LoadingBar(sink);
    Logo(sink);
    Splashes(sink);
}

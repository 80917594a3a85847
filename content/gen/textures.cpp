// The game's fixed textures (effects and widget parts) and the full-screen
// pictures of the loading screen, the fades, the intro story and the world
// map, drawn by code. Opaque pictures are written as RGB so that the game
// reads them as having no alpha; effects, widget parts and the world map
// (clear around its band) carry alpha.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/stages.h"
#include "lib/png_write.h"
#include "lib/registry.h"

namespace {

// ---------------------------------------------------------------------------
// Small drawing kit over a canvas of floats (r, g, b, a in 0..1).

struct Rgba {
    float r, g, b, a;
};

Rgba Mix(const Rgba& x, const Rgba& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
float Smooth(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Deterministic hash noise (no global random state, same bytes every build).
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
float Hash01(uint32_t x, uint32_t y, uint32_t seed) { return (float)(Hash(x, y, seed) & 0xFFFF) / 65535.0f; }

// Smooth value noise, tiling with the given period in cells.
float ValueNoise(float x, float y, uint32_t period, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const uint32_t x0 = (uint32_t)(int32_t)fx % period, y0 = (uint32_t)(int32_t)fy % period;
    const uint32_t x1 = (x0 + 1) % period, y1 = (y0 + 1) % period;
    const float tx = Smooth(0, 1, x - fx), ty = Smooth(0, 1, y - fy);
    const float a = Hash01(x0, y0, seed), b = Hash01(x1, y0, seed);
    const float c = Hash01(x0, y1, seed), d = Hash01(x1, y1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Fractal noise in 0..1 over [0,1) x [0,1), tiling.
float Fbm(float u, float v, uint32_t base, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    uint32_t period = base;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * ValueNoise(u * (float)period, v * (float)period, period, seed + (uint32_t)i * 101u);
        norm += amp;
        amp *= 0.5f;
        period *= 2;
    }
    return sum / norm;
}

struct Canvas {
    int w, h;
    std::vector<Rgba> px;
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0}) : w(width), h(height), px((size_t)width * height, fill) {}
    Rgba& At(int x, int y) { return px[(size_t)y * w + x]; }

    // Runs f(u, v) for every texel centre (u, v in 0..1) and stores the result.
    template <class F>
    void Shade(F f) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) At(x, y) = f(((float)x + 0.5f) / (float)w, ((float)y + 0.5f) / (float)h);
    }
    // Blends colour c over the texels with coverage(x, y) in 0..1 (pixel units).
    // Only texels inside the box (pixel units, clamped to the canvas) are visited.
    template <class F>
    void Paint(const Rgba& c, F coverage, float bx0 = -1e9f, float by0 = -1e9f, float bx1 = 1e9f,
               float by1 = 1e9f) {
        const int xa = std::max(0, (int)std::floor(bx0) - 1), xb = std::min(w, (int)std::ceil(bx1) + 2);
        const int ya = std::max(0, (int)std::floor(by0) - 1), yb = std::min(h, (int)std::ceil(by1) + 2);
        for (int y = ya; y < yb; ++y)
            for (int x = xa; x < xb; ++x) {
                const float k = Clamp01(coverage((float)x + 0.5f, (float)y + 0.5f)) * c.a;
                if (k <= 0) continue;
                Rgba& d = At(x, y);
                const float outA = k + d.a * (1 - k);
                if (outA <= 0) continue;
                d.r = (c.r * k + d.r * d.a * (1 - k)) / outA;
                d.g = (c.g * k + d.g * d.a * (1 - k)) / outA;
                d.b = (c.b * k + d.b * d.a * (1 - k)) / outA;
                d.a = outA;
            }
    }
    void Disc(float cx, float cy, float radius, const Rgba& c) {
        Paint(c, [&](float x, float y) { return radius + 0.5f - std::hypot(x - cx, y - cy); }, cx - radius,
              cy - radius, cx + radius, cy + radius);
    }
    void Rect(float x0, float y0, float x1, float y1, const Rgba& c) {
        Paint(c, [&](float x, float y) {
            return std::min({x - x0 + 0.5f, x1 - x + 0.5f, y - y0 + 0.5f, y1 - y + 0.5f});
        }, x0, y0, x1, y1);
    }
    // A line of the given width from (x0, y0) to (x1, y1).
    void Line(float x0, float y0, float x1, float y1, float width, const Rgba& c) {
        const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        Paint(c, [&](float x, float y) {
            float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
            t = Clamp01(t);
            return width * 0.5f + 0.5f - std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
        }, std::min(x0, x1) - width, std::min(y0, y1) - width, std::max(x0, x1) + width, std::max(y0, y1) + width);
    }
    // A filled triangle (any winding).
    void Triangle(float ax, float ay, float bx, float by, float cx, float cy, const Rgba& c) {
        auto edge = [](float px, float py, float qx, float qy, float x, float y) {
            const float ex = qx - px, ey = qy - py, len = std::hypot(ex, ey);
            return len > 0 ? ((x - px) * ey - (y - py) * ex) / len : 0.0f;
        };
        const float s = edge(ax, ay, bx, by, cx, cy) > 0 ? 1.0f : -1.0f;
        Paint(c, [&](float x, float y) {
            return 0.5f + std::min({s * edge(ax, ay, bx, by, x, y), s * edge(bx, by, cx, cy, x, y),
                                    s * edge(cx, cy, ax, ay, x, y)});
        }, std::min({ax, bx, cx}), std::min({ay, by, cy}), std::max({ax, bx, cx}), std::max({ay, by, cy}));
    }

    std::vector<uint8_t> Png(bool withAlpha) const {
        PngCanvas out(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba& c = px[(size_t)y * w + x];
                out.Set(x, y, (uint8_t)std::lround(Clamp01(c.r) * 255), (uint8_t)std::lround(Clamp01(c.g) * 255),
                        (uint8_t)std::lround(Clamp01(c.b) * 255),
                        withAlpha ? (uint8_t)std::lround(Clamp01(c.a) * 255) : 255);
            }
        return PNG_Write(out, withAlpha);
    }
};

// A soft round glow: colour c, fading out from the centre.
Canvas Glow(int size, Rgba c, float power) {
    Canvas cv(size, size);
    cv.Shade([&](float u, float v) {
        const float d = Clamp01(std::hypot(u - 0.5f, v - 0.5f) * 2);
        const float k = std::pow(1 - d, power);
        const float core = std::pow(1 - d, power * 4);
        Rgba o = Mix(c, {1, 1, 1, 1}, core * 0.6f);
        o.a = k;
        return o;
    });
    return cv;
}

// Glare sprites: a 2 x 2 atlas (soft glow, star, wide halo, hot core), one
// kind per quadrant, each fading to nothing before its quadrant's edge.
Canvas GlareAtlas() {
    Canvas cv(128, 128);
    cv.Shade([](float u, float v) {
        const int q = (u >= 0.5f ? 1 : 0) + (v >= 0.5f ? 2 : 0);
        const float lu = std::fmod(u, 0.5f) * 2, lv = std::fmod(v, 0.5f) * 2;
        const float d = Clamp01(std::hypot(lu - 0.5f, lv - 0.5f) * 2.1f);
        const float in = 1 - d;
        float k = 0;
        switch (q) {
        case 0: k = std::pow(in, 2.2f); break;
        case 1:
            k = std::pow(in, 3.0f) + in * (std::exp(-std::fabs(lu - 0.5f) * 40) + std::exp(-std::fabs(lv - 0.5f) * 40));
            break;
        case 2: k = 0.8f * std::pow(in, 1.5f); break;
        default: k = std::pow(in, 4.0f) + 0.4f * std::exp(-std::pow((d - 0.55f) / 0.08f, 2.0f)); break;
        }
        // Drawn additively: the colour itself fades out, not only the alpha.
        const float a = Clamp01(k);
        return Rgba{a, 0.97f * a, 0.9f * a, a};
    });
    return cv;
}

// Lens-flare pieces laid out in 1/128 units: two small dots, a ring, a
// hexagonal iris, a soft disc and a big glow.
Canvas LensAtlas() {
    struct Piece {
        float x, y, w, h;
        int shape;
    };
    static const Piece pieces[] = {{70, 2, 16, 16, 0}, {86, 2, 16, 16, 0}, {0, 0, 70, 70, 1},
                                   {2, 70, 54, 58, 2}, {76, 18, 50, 50, 3}, {64, 64, 64, 64, 4}};
    Canvas cv(128, 128);
    cv.Shade([](float u, float v) {
        float k = 0;
        for (const Piece& p : pieces) {
            const float lu = (u * 128 - p.x) / p.w, lv = (v * 128 - p.y) / p.h;
            if (lu < 0 || lu > 1 || lv < 0 || lv > 1) continue;
            const float dx = std::fabs(lu - 0.5f) * 2, dy = std::fabs(lv - 0.5f) * 2;
            const float d = std::hypot(dx, dy);
            float e = 0;
            switch (p.shape) {
            case 0: e = std::pow(Clamp01(1 - d), 2.0f); break;
            case 1: e = std::exp(-std::pow((d - 0.8f) / 0.07f, 2.0f)) + 0.15f * Clamp01(1 - d); break;
            case 2: {
                const float hex = std::max(dx * 0.866f + dy * 0.5f, dy);
                e = 0.7f * (1 - Smooth(0.75f, 0.9f, hex));
                break;
            }
            // Gone by 0.82: the bottom of this piece lies inside the big glow's rectangle.
            case 3: e = 0.55f * (1 - Smooth(0.5f, 0.82f, d)); break;
            default: e = std::pow(Clamp01(1 - d), 2.0f); break;
            }
            k = std::max(k, e);
        }
        // Drawn additively: the shape is in the colour, the alpha only follows it.
        const float a = Clamp01(k);
        return Rgba{a, a, a, a};
    });
    return cv;
}

// ---------------------------------------------------------------------------
// Effects.

void Effects(ContentSink& sink) {
    sink.Add("TEX_FX_WHITE", Canvas(8, 8, {1, 1, 1, 1}).Png(false));
    sink.Add("TEX_FX_GLARE", GlareAtlas().Png(true));
    sink.Add("TEX_FX_LENS", LensAtlas().Png(true));

    // Engine flame: hot white-yellow core at the top fading through orange,
    // darkened by its alpha as it is drawn additively.
    Canvas thrust(32, 64);
    thrust.Shade([](float u, float v) {
        const float across = std::fabs(u - 0.5f) * 2;
        const float width = 1.0f - 0.7f * v;
        const float body = Clamp01(1 - across / std::max(0.05f, width)) * (1 - v);
        const Rgba hot{1, 1, 0.85f, 1}, mid{1, 0.6f, 0.15f, 1}, cool{0.8f, 0.15f, 0.05f, 1};
        Rgba c = v < 0.4f ? Mix(hot, mid, v / 0.4f) : Mix(mid, cool, (v - 0.4f) / 0.6f);
        c.a = Clamp01(body * 1.6f);
        return Rgba{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
    });
    sink.Add("TEX_FX_THRUST", thrust.Png(true));

    const struct {
        const char* cid;
        Rgba c;
    } dots[] = {
        {"TEX_FX_RED", {1, 0.2f, 0.15f, 1}},  {"TEX_FX_GREEN", {0.25f, 1, 0.3f, 1}},
        {"TEX_FX_BLUE", {0.25f, 0.45f, 1, 1}}, {"TEX_FX_YELLOW", {1, 0.9f, 0.2f, 1}},
        {"TEX_FX_PURPLE", {0.8f, 0.3f, 1, 1}},
    };
    for (const auto& d : dots) sink.Add(d.cid, Glow(32, d.c, 1.6f).Png(true));

    // Fire: a flickering noisy blob from yellow to red.
    Canvas fire(64, 64);
    fire.Shade([](float u, float v) {
        const float n = Fbm(u, v, 4, 4, 11);
        const float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
        const float k = Clamp01((1 - d) * 1.4f - 0.35f + 0.6f * (n - 0.5f));
        Rgba c = Mix({0.9f, 0.15f, 0.02f, 1}, {1, 0.9f, 0.35f, 1}, Clamp01(k * 1.3f));
        c.a = Smooth(0, 0.5f, k);
        return c;
    });
    sink.Add("TEX_FX_FIRE", fire.Png(true));

    // Smoke: a grey puff with soft noise.
    Canvas smoke(64, 64);
    smoke.Shade([](float u, float v) {
        const float n = Fbm(u, v, 4, 4, 23);
        const float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
        const float k = Clamp01((1 - d) * (0.6f + 0.8f * n));
        const float g = 0.55f + 0.35f * n;
        return Rgba{g, g, g, Smooth(0, 0.8f, k) * 0.85f};
    });
    sink.Add("TEX_FX_SMOKE", smoke.Png(true));

    // Noise: tiling grey noise, opaque.
    Canvas noise(64, 64);
    noise.Shade([](float u, float v) {
        const float n = 0.35f + 0.65f * Fbm(u, v, 8, 3, 37);
        return Rgba{n, n, n, 1};
    });
    sink.Add("TEX_FX_NOISE", noise.Png(false));
}

// ---------------------------------------------------------------------------
// Widget parts.

// A right-pointing arrow in a rounded plate, lit or unlit.
Canvas Arrow(bool lit) {
    Canvas cv(32, 32);
    const Rgba plate = lit ? Rgba{0.35f, 0.6f, 0.95f, 0.9f} : Rgba{0.2f, 0.28f, 0.42f, 0.8f};
    const Rgba rim = lit ? Rgba{0.85f, 0.95f, 1, 1} : Rgba{0.5f, 0.6f, 0.75f, 1};
    cv.Disc(16, 16, 14.5f, rim);
    cv.Disc(16, 16, 12.5f, plate);
    cv.Triangle(11, 8, 24, 16, 11, 24, lit ? Rgba{1, 1, 1, 1} : Rgba{0.75f, 0.8f, 0.9f, 1});
    return cv;
}

// The slider bar: top half the filled look, bottom half the empty look.
Canvas Bar() {
    Canvas cv(128, 32);
    for (int half = 0; half < 2; ++half) {
        const float y0 = half * 16.0f;
        const Rgba rim{0.6f, 0.7f, 0.85f, 1};
        const Rgba fill = half == 0 ? Rgba{0.3f, 0.65f, 1.0f, 1} : Rgba{0.1f, 0.13f, 0.2f, 0.85f};
        cv.Rect(1, y0 + 2, 126, y0 + 13, rim);
        cv.Rect(2, y0 + 3, 125, y0 + 12, fill);
        if (half == 0) cv.Rect(2, y0 + 3, 125, y0 + 5, {0.75f, 0.9f, 1, 0.7f});  // highlight
    }
    return cv;
}

// The button frame: left quarter cap, middle half, right quarter cap; top half
// normal, bottom half lit.
Canvas Button() {
    Canvas cv(128, 64);
    for (int half = 0; half < 2; ++half) {
        const float y0 = half * 32.0f;
        const bool lit = half == 1;
        const Rgba rim = lit ? Rgba{0.9f, 0.95f, 1, 1} : Rgba{0.55f, 0.65f, 0.8f, 1};
        const Rgba face = lit ? Rgba{0.25f, 0.45f, 0.8f, 0.95f} : Rgba{0.1f, 0.15f, 0.28f, 0.9f};
        // Rounded ends inside the caps, straight through the middle.
        cv.Disc(16, y0 + 16, 14, rim);
        cv.Disc(112, y0 + 16, 14, rim);
        cv.Rect(16, y0 + 2, 112, y0 + 30, rim);
        cv.Disc(16, y0 + 16, 12, face);
        cv.Disc(112, y0 + 16, 12, face);
        cv.Rect(16, y0 + 4, 112, y0 + 28, face);
        cv.Rect(16, y0 + 5, 112, y0 + 9, {1, 1, 1, lit ? 0.35f : 0.15f});
    }
    return cv;
}

// The check box: unchecked at the top left quarter, checked below it.
Canvas CheckBox() {
    Canvas cv(64, 64);
    for (int checked = 0; checked < 2; ++checked) {
        const float y0 = checked * 32.0f;
        cv.Rect(3, y0 + 3, 28, y0 + 28, {0.6f, 0.7f, 0.85f, 1});
        cv.Rect(5, y0 + 5, 26, y0 + 26, {0.08f, 0.1f, 0.18f, 0.9f});
        if (checked) {
            cv.Line(9, y0 + 16, 14, y0 + 22, 3.5f, {0.5f, 1, 0.5f, 1});
            cv.Line(14, y0 + 22, 23, y0 + 9, 3.5f, {0.5f, 1, 0.5f, 1});
        }
    }
    return cv;
}

void Widgets(ContentSink& sink) {
    sink.Add("TEX_ARROWON", Arrow(true).Png(true));
    sink.Add("TEX_ARROWOFF", Arrow(false).Png(true));
    sink.Add("TEX_BAR", Bar().Png(true));
    sink.Add("TEX_BUTTON", Button().Png(true));
    sink.Add("TEX_CHECKBOX", CheckBox().Png(true));
}

// ---------------------------------------------------------------------------
// Full-screen pictures (opaque, point-filtered by the game).

constexpr int kPicW = 1024, kPicH = 768;

// A starfield over a vertical gradient.
void Space(Canvas& cv, Rgba top, Rgba bottom, uint32_t seed) {
    cv.Shade([&](float, float v) { return Mix(top, bottom, v); });
    for (int i = 0; i < 260; ++i) {
        const float x = Hash01((uint32_t)i, 1, seed) * (float)cv.w;
        const float y = Hash01((uint32_t)i, 2, seed) * (float)cv.h;
        const float b = 0.4f + 0.6f * Hash01((uint32_t)i, 3, seed);
        cv.Disc(x, y, 0.6f + 1.2f * Hash01((uint32_t)i, 4, seed), {b, b, b * 0.95f + 0.05f, 1});
    }
}

// The corridor seen from behind the craft: floor and walls to a vanishing point.
void Corridor(Canvas& cv, float glow) {
    const float cx = cv.w * 0.5f, cy = cv.h * 0.42f;
    const float W = (float)cv.w, H = (float)cv.h;
    cv.Triangle(0, H, W, H, cx, cy, {0.16f, 0.2f, 0.26f, 1});            // floor
    cv.Triangle(0, 0, 0, H, cx, cy, {0.1f, 0.12f, 0.18f, 1});            // left wall
    cv.Triangle(W, 0, W, H, cx, cy, {0.12f, 0.14f, 0.2f, 1});            // right wall
    for (int i = 1; i < 12; ++i) {                                       // floor rows
        const float t = std::pow((float)i / 12.0f, 2.2f);
        const float y = cy + (H - cy) * t;
        const float half = (y - cy) / (H - cy) * cx;
        cv.Line(cx - half, y, cx + half, y, 1.5f, {0.3f, 0.55f, 0.8f, 0.35f + 0.4f * t});
    }
    for (int i = -6; i <= 6; ++i) cv.Line(cx, cy, cx + (float)i * W / 10.0f, H, 1.5f, {0.3f, 0.55f, 0.8f, 0.4f});
    cv.Disc(cx, cy, 40, {0.6f, 0.8f, 1, glow});
}

// The craft: a small arrow-like ship seen from above and behind.
void Craft(Canvas& cv, float x, float y, float s) {
    cv.Triangle(x, y - 40 * s, x - 46 * s, y + 28 * s, x + 46 * s, y + 28 * s, {0.75f, 0.8f, 0.88f, 1});
    cv.Triangle(x, y - 26 * s, x - 16 * s, y + 10 * s, x + 16 * s, y + 10 * s, {0.25f, 0.5f, 0.9f, 1});
    cv.Disc(x - 22 * s, y + 30 * s, 7 * s, {1, 0.7f, 0.25f, 1});
    cv.Disc(x + 22 * s, y + 30 * s, 7 * s, {1, 0.7f, 0.25f, 1});
}

// The world map: ocean and land in the band of the screen that holds the
// stages' points (0.062 to 0.737 of the height), every point on land. It is
// drawn over the map screen's page, so it is clear above and below the band,
// where the page's score line and buttons are.
Canvas WorldMap() {
    const float top = 0.062f * kPicH, bottom = 0.737f * kPicH;
    std::vector<float> px, py;
    for (int i = 0; stageInfo[i].levelCid; ++i) {
        px.push_back(stageInfo[i].mapX / 512.0f * kPicW);
        py.push_back(top + stageInfo[i].mapY / 256.0f * (bottom - top));
    }
    Canvas cv(kPicW, kPicH);
    cv.Shade([&](float u, float v) {
        const float x = u * kPicW, y = v * kPicH;
        float near = 0;
        for (size_t i = 0; i < px.size(); ++i) {
            const float d = std::hypot(x - px[i], y - py[i]) / 48.0f;
            near = std::max(near, std::exp(-d * d));
        }
        const float n = Fbm(u, v, 3, 5, 71);
        const float land = 0.8f * n + 0.5f * near;  // at least 0.5 on every point
        Rgba c = land >= 0.5f ? Mix({0.3f, 0.45f, 0.25f, 1}, {0.6f, 0.55f, 0.4f, 1}, Clamp01((n - 0.55f) * 3))
                              : Mix({0.05f, 0.12f, 0.3f, 1}, {0.1f, 0.25f, 0.45f, 1}, land / 0.5f);
        c.a = Smooth(top, top + 8, y) * (1 - Smooth(bottom - 8, bottom, y));
        return c;
    });
    const Rgba grid{1, 1, 1, 0.08f};
    for (int i = 0; i <= 16; ++i) cv.Line((float)i * 64, top, (float)i * 64, bottom, 1, grid);
    for (int i = 1; i <= 8; ++i) cv.Line(0, top + (float)i * 64, (float)kPicW, top + (float)i * 64, 1, grid);
    return cv;
}

void Pictures(ContentSink& sink) {
    {  // Loading screen: the corridor under a title band.
        Canvas cv(kPicW, kPicH);
        Space(cv, {0.02f, 0.03f, 0.08f, 1}, {0.05f, 0.08f, 0.16f, 1}, 5);
        Corridor(cv, 0.5f);
        cv.Rect(0, 60, (float)kPicW, 150, {0.05f, 0.1f, 0.2f, 0.8f});
        cv.Rect(0, 148, (float)kPicW, 152, {0.4f, 0.7f, 1, 0.9f});
        sink.Add("TEX_LOADINGBACK", cv.Png(false));
    }
    {  // Fade picture: a calm deep-blue tiling pattern.
        Canvas cv(kPicW, kPicH);
        cv.Shade([](float u, float v) {
            const float n = Fbm(u, v, 4, 4, 51);
            const float g = 0.5f + 0.5f * std::sin((u * 24 + v * 18) * 3.14159f) * 0.15f;
            return Rgba{0.03f + 0.08f * n, 0.06f + 0.12f * n * g, 0.16f + 0.24f * n, 1};
        });
        sink.Add("TEX_FADEPIC", cv.Png(false));
    }
    {  // Story 1: the home world under threat.
        Canvas cv(kPicW, kPicH);
        Space(cv, {0.0f, 0.0f, 0.03f, 1}, {0.04f, 0.02f, 0.08f, 1}, 7);
        cv.Disc(420, 520, 300, {0.12f, 0.3f, 0.55f, 1});
        cv.Disc(380, 480, 260, {0.18f, 0.42f, 0.35f, 0.6f});
        for (int i = 0; i < 6; ++i)
            cv.Triangle(760.0f + i * 30, 140.0f + i * 40, 820.0f + i * 30, 150.0f + i * 40, 790.0f + i * 30,
                        180.0f + i * 40, {0.8f, 0.2f, 0.15f, 1});
        sink.Add("TEX_STORYPIC01", cv.Png(false));
    }
    {  // Story 2: the craft launches.
        Canvas cv(kPicW, kPicH);
        Space(cv, {0.01f, 0.02f, 0.06f, 1}, {0.08f, 0.05f, 0.1f, 1}, 9);
        cv.Rect(0, 600, (float)kPicW, (float)kPicH, {0.12f, 0.12f, 0.16f, 1});
        cv.Line(512, 600, 512, 420, 30, {1, 0.65f, 0.2f, 0.5f});
        Craft(cv, 512, 360, 2.0f);
        sink.Add("TEX_STORYPIC02", cv.Png(false));
    }
    {  // Story 3: into the corridor.
        Canvas cv(kPicW, kPicH);
        Space(cv, {0.02f, 0.02f, 0.05f, 1}, {0.03f, 0.05f, 0.1f, 1}, 13);
        Corridor(cv, 0.8f);
        Craft(cv, 512, 560, 1.4f);
        sink.Add("TEX_STORYPIC03", cv.Png(false));
    }
    sink.Add("TEX_MAP", WorldMap().Png(true));
}

// ---------------------------------------------------------------------------
// Pictures of the "How to play" pages: 256 x 128, clear round every drawing,
// drawn alpha-blended on the page; the pages label them with their texts.

const Rgba kInk{0.75f, 0.85f, 1, 1}, kDark{0.06f, 0.08f, 0.14f, 0.95f}, kBlue{0.3f, 0.65f, 1, 1},
    kGreen{0.35f, 1, 0.45f, 1}, kRed{1, 0.3f, 0.25f, 1};

// A rectangle with round corners of radius r.
void RoundRect(Canvas& cv, float x0, float y0, float x1, float y1, float r, const Rgba& c) {
    cv.Paint(c, [&](float x, float y) {
        const float dx = std::max({x0 + r - x, 0.0f, x - (x1 - r)}), dy = std::max({y0 + r - y, 0.0f, y - (y1 - r)});
        return r + 0.5f - std::hypot(dx, dy);
    }, x0, y0, x1, y1);
}

// A double-headed arrow from (x0, y) to (x1, y).
void SideArrows(Canvas& cv, float x0, float x1, float y, const Rgba& c) {
    cv.Line(x0 + 6, y, x1 - 6, y, 3, c);
    cv.Triangle(x0, y, x0 + 10, y - 7, x0 + 10, y + 7, c);
    cv.Triangle(x1, y, x1 - 10, y - 7, x1 - 10, y + 7, c);
}

// A mouse seen from above, its left and/or right button lit.
void Mouse(Canvas& cv, float cx, float cy, const Rgba* left, const Rgba* right) {
    RoundRect(cv, cx - 26, cy - 40, cx + 26, cy + 40, 22, kInk);
    RoundRect(cv, cx - 23, cy - 37, cx + 23, cy + 37, 19, kDark);
    if (left) RoundRect(cv, cx - 21, cy - 35, cx - 2, cy - 6, 8, *left);
    if (right) RoundRect(cv, cx + 2, cy - 35, cx + 21, cy - 6, 8, *right);
    cv.Line(cx, cy - 37, cx, cy - 4, 2, kInk);
    cv.Line(cx - 23, cy - 4, cx + 23, cy - 4, 2, kInk);
}

// The craft from above, nose up.
void CraftIcon(Canvas& cv, float x, float y, float s) {
    cv.Triangle(x, y - 18 * s, x - 16 * s, y + 14 * s, x + 16 * s, y + 14 * s, kInk);
    cv.Triangle(x, y - 9 * s, x - 6 * s, y + 6 * s, x + 6 * s, y + 6 * s, kBlue);
    cv.Disc(x - 8 * s, y + 15 * s, 3 * s, {1, 0.7f, 0.25f, 1});
    cv.Disc(x + 8 * s, y + 15 * s, 3 * s, {1, 0.7f, 0.25f, 1});
}

// A block face: a bevelled tile in the game's block colour, with the marks of
// its kind (cracks, recycling arrows, rivets).
void BlockIcon(Canvas& cv, float cx, float cy, Rgba base, int kind) {
    const float h = 22;
    RoundRect(cv, cx - h, cy - h, cx + h, cy + h, 4, {base.r * 1.3f, base.g * 1.3f, base.b * 1.3f, 1});
    RoundRect(cv, cx - h + 4, cy - h + 4, cx + h, cy + h, 3, {base.r * 0.6f, base.g * 0.6f, base.b * 0.6f, 1});
    RoundRect(cv, cx - h + 4, cy - h + 4, cx + h - 4, cy + h - 4, 2, base);
    if (kind == 1)  // cracked
        for (int c = 0; c < 4; ++c) {
            const float a = 0.7f + (float)c * 2.4f;
            cv.Line(cx, cy, cx + 17 * std::cos(a), cy + 17 * std::sin(a), 1.5f, {0.1f, 0.05f, 0.03f, 1});
        }
    if (kind == 2)  // recycling: a ring of arrows
        for (int k = 0; k < 3; ++k) {
            const float a0 = (float)k * 2.094f, a1 = a0 + 1.4f;
            for (float a = a0; a < a1; a += 0.1f)
                cv.Line(cx + 10 * std::cos(a), cy + 10 * std::sin(a), cx + 10 * std::cos(a + 0.1f),
                        cy + 10 * std::sin(a + 0.1f), 3, kGreen);
            const float ex = cx + 10 * std::cos(a1), ey = cy + 10 * std::sin(a1);
            cv.Disc(ex, ey, 3.5f, kGreen);
        }
    if (kind == 3)  // metal: rivets in the corners
        for (const float dx : {-12.0f, 12.0f})
            for (const float dy : {-12.0f, 12.0f}) cv.Disc(cx + dx, cy + dy, 2.5f, {0.9f, 0.92f, 0.95f, 1});
}

void InstructionPictures(ContentSink& sink) {
    {  // Steering: the craft between the corridor's walls, and the mouse that moves it.
        Canvas cv(256, 128);
        RoundRect(cv, 16, 8, 124, 120, 6, {0.1f, 0.14f, 0.22f, 0.9f});
        cv.Rect(16, 8, 26, 120, {0.45f, 0.5f, 0.6f, 1});
        cv.Rect(114, 8, 124, 120, {0.45f, 0.5f, 0.6f, 1});
        for (float y = 20; y < 120; y += 22) cv.Line(26, y, 114, y, 1, {0.3f, 0.55f, 0.8f, 0.5f});
        CraftIcon(cv, 70, 76, 1);
        SideArrows(cv, 34, 106, 104, kBlue);
        Mouse(cv, 196, 58, nullptr, nullptr);
        SideArrows(cv, 160, 232, 112, kBlue);
        sink.Add("TEX_INS01", cv.Png(true));
    }
    {  // The ball: left button to charge and fire, right button to pull it home.
        Canvas cv(256, 128);
        Mouse(cv, 64, 64, &kBlue, nullptr);
        Mouse(cv, 192, 64, nullptr, &kGreen);
        sink.Add("TEX_INS02", cv.Png(true));
    }
    {  // Energy: the bar, less for a shot, more for a ball taken home.
        Canvas cv(256, 128);
        RoundRect(cv, 20, 44, 236, 84, 8, kInk);
        RoundRect(cv, 24, 48, 232, 80, 6, kDark);
        for (int i = 0; i < 7; ++i) RoundRect(cv, 28.0f + (float)i * 20, 52, 44.0f + (float)i * 20, 76, 3, kBlue);
        cv.Rect(24, 100, 48, 106, kRed);  // minus
        cv.Rect(208, 100, 232, 106, kGreen);  // plus
        cv.Rect(217, 91, 223, 115, kGreen);
        sink.Add("TEX_INS03", cv.Png(true));
    }
    {  // Blocks: normal, cracking, recycling and metal, in the game's colours.
        Canvas cv(256, 128);
        const Rgba norm{0.67f, 0.59f, 0.47f, 1}, crack{0.69f, 0.47f, 0.35f, 1}, recy{0.27f, 0.59f, 0.35f, 1},
            metal{0.47f, 0.49f, 0.53f, 1};
        BlockIcon(cv, 34, 64, norm, 0);
        BlockIcon(cv, 97, 64, crack, 1);
        BlockIcon(cv, 160, 64, recy, 2);
        BlockIcon(cv, 223, 64, metal, 3);
        sink.Add("TEX_INS04", cv.Png(true));
    }
}

}  // namespace

CONTENT_GENERATOR(Textures) {
    Effects(sink);
    Widgets(sink);
    Pictures(sink);
    InstructionPictures(sink);
}

// The game's fonts: DejaVu rendered with FreeType into one texture per font
// slot (with 256- and 128-texel copies for small text) and the glyph list the
// text renderer reads.
//
// Glyph list conventions the renderer relies on:
//  - lengths are texels of the full-size texture; the renderer divides them by
//    the texture's size, so the smaller copies share the list;
//  - the blank comes first (its advance becomes half the mean advance);
//  - a quad starts at pen - xOffset, so xOffset is minus the left bearing;
//  - a line's y is the middle of the line, so yOffset is the glyph's top
//    above a point half the capital height over the baseline;
//  - every advance carries back the font table's (negative) spacing, so
//    letters keep their natural distance;
//  - glyphs keep a transparent margin, as the renderer samples 1/512 below them.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/input.h"
#include "lib/png_write.h"
#include "lib/registry.h"

namespace {

const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

struct FontStyle {
    const char* name;      // "GAME" -> TEX_FONT_GAME, TXT_FONT_GAME
    const char* file;      // DejaVu face
    int32_t size;          // texture width and height
    float lineHeight;      // of the font table
    float spacing;         // of the font table
    int32_t outline;       // dark rim in texels, 0 for none
};

const FontStyle kStyles[] = {
    {"GAME", "DejaVuSans-Bold.ttf", 512, 0.14f, -0.012f, 2},
    {"ARIAL", "DejaVuSans.ttf", 512, 0.068f, -0.005f, 0},
};

// Every character a font carries: printable ASCII and Latin-1, the typeable
// set (player names), and the punctuation of the language texts.
std::vector<uint32_t> Characters() {
    std::vector<uint32_t> codes;
    for (uint32_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
    for (uint32_t c = 0xA1; c <= 0xFF; ++c) codes.push_back(c);
    for (uint32_t c : {0x0132u, 0x0133u, 0x0152u, 0x0153u, 0x0178u, 0x0401u, 0x0451u}) codes.push_back(c);
    for (uint32_t c = 0x0410; c <= 0x044F; ++c) codes.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x201Eu, 0x2022u, 0x2026u})
        codes.push_back(c);
    for (uint32_t c = 0; c < 0x10000; ++c)
        if (FNT_FilterChar(c, true) && std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(c);
    std::sort(codes.begin() + 1, codes.end()); // the blank stays first
    return codes;
}

struct RenderedGlyph {
    uint32_t code;
    int32_t w = 0, h = 0;     // bitmap with its rim
    int32_t left = 0, top = 0; // bearing of the bitmap's corner (top above the baseline)
    int32_t advance = 0;
    std::vector<uint8_t> cover, rim;
    int32_t x = 0, y = 0;     // place in the texture
};

void Fail(const std::string& why) {
    std::fprintf(stderr, "tsv_content: fonts: %s\n", why.c_str());
    std::exit(1);
}

// A dark rim around the glyph: the coverage spread over a disc.
std::vector<uint8_t> Rim(const std::vector<uint8_t>& cover, int32_t w, int32_t h, int32_t r) {
    std::vector<uint8_t> out(cover.size(), 0);
    if (r == 0) return out;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            float best = 0;
            for (int32_t dy = -r - 1; dy <= r + 1; ++dy)
                for (int32_t dx = -r - 1; dx <= r + 1; ++dx) {
                    int32_t sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    float weight = std::clamp(float(r) + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
                    best = std::max(best, cover[size_t(sy) * w + sx] * weight);
                }
            out[size_t(y) * w + x] = uint8_t(best + 0.5f);
        }
    return out;
}

std::vector<RenderedGlyph> Render(FT_Face face, const std::vector<uint32_t>& codes, int32_t pixels, int32_t rim,
                                  int32_t& capHeight) {
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels))) Fail("cannot size the face");
    if (FT_Load_Char(face, 'H', FT_LOAD_DEFAULT)) Fail("no H");
    capHeight = int32_t(face->glyph->metrics.horiBearingY >> 6);
    std::vector<RenderedGlyph> glyphs;
    for (uint32_t code : codes) {
        if (FT_Get_Char_Index(face, code) == 0) Fail("DejaVu lacks U+" + std::to_string(code));
        if (FT_Load_Char(face, code, FT_LOAD_RENDER)) Fail("cannot render U+" + std::to_string(code));
        const FT_GlyphSlot slot = face->glyph;
        RenderedGlyph g;
        g.code = code;
        g.advance = int32_t((slot->advance.x + 32) >> 6);
        const FT_Bitmap& bm = slot->bitmap;
        if (code != ' ' && bm.width > 0 && bm.rows > 0) {
            g.w = int32_t(bm.width) + 2 * rim;
            g.h = int32_t(bm.rows) + 2 * rim;
            g.left = slot->bitmap_left - rim;
            g.top = slot->bitmap_top + rim;
            g.cover.assign(size_t(g.w) * g.h, 0);
            for (uint32_t y = 0; y < bm.rows; ++y)
                for (uint32_t x = 0; x < bm.width; ++x)
                    g.cover[size_t(y + rim) * g.w + x + rim] = bm.buffer[y * bm.pitch + x];
            g.rim = Rim(g.cover, g.w, g.h, rim);
        }
        glyphs.push_back(std::move(g));
    }
    return glyphs;
}

// Shelf packing, tallest first, with a transparent margin round every glyph.
bool Pack(std::vector<RenderedGlyph>& glyphs, int32_t size, int32_t margin) {
    std::vector<RenderedGlyph*> order;
    for (RenderedGlyph& g : glyphs) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(),
                     [](const RenderedGlyph* a, const RenderedGlyph* b) { return a->h > b->h; });
    int32_t x = margin, y = margin, shelf = 0;
    for (RenderedGlyph* g : order) {
        if (g->w == 0) continue;
        if (x + g->w + margin > size) {
            x = margin;
            y += shelf + margin;
            shelf = 0;
        }
        if (y + g->h + margin > size) return false;
        g->x = x;
        g->y = y;
        x += g->w + margin;
        shelf = std::max(shelf, g->h);
    }
    return true;
}

// Halves an image with a box filter over premultiplied colour.
PngCanvas Half(const PngCanvas& src) {
    PngCanvas out(src.width / 2, src.height / 2, 0);
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int32_t k = 0; k < 4; ++k) {
                const uint8_t* p = src.At(2 * x + (k & 1), 2 * y + (k >> 1));
                float alpha = p[3] / 255.0f;
                r += p[0] * alpha, g += p[1] * alpha, b += p[2] * alpha, a += alpha;
            }
            if (a > 0)
                out.Set(x, y, uint8_t(std::lround(r / a)), uint8_t(std::lround(g / a)), uint8_t(std::lround(b / a)),
                        uint8_t(std::lround(a / 4 * 255)));
            else
                out.Set(x, y, src.At(2 * x, 2 * y)[0], src.At(2 * x, 2 * y)[1], src.At(2 * x, 2 * y)[2], 0);
        }
    return out;
}

void BuildFont(ContentSink& sink, FT_Library library, const FontStyle& style) {
    FT_Face face;
    const std::string path = std::string(kFontDir) + style.file;
    if (FT_New_Face(library, path.c_str(), 0, &face))
        Fail("cannot open " + path + " (Debian package fonts-dejavu-core)");

    const std::vector<uint32_t> codes = Characters();
    const int32_t line = int32_t(style.lineHeight * float(style.size));
    const int32_t margin = style.size / 512 + 2;
    // The largest letters that fit the texture, at most 80% of the line pitch.
    std::vector<RenderedGlyph> glyphs;
    int32_t capHeight = 0;
    int32_t pixels = line * 8 / 10;
    for (; pixels >= 6; --pixels) {
        glyphs = Render(face, codes, pixels, style.outline, capHeight);
        if (Pack(glyphs, style.size, margin)) break;
    }
    if (pixels < 6) Fail(std::string("glyphs of ") + style.name + " do not fit");
    FT_Done_Face(face);

    // An outlined font is dark outside its letters, a plain one white, so the
    // texture's filtering never brings in a fringe of the other colour.
    const uint8_t background = style.outline ? 0 : 255;
    PngCanvas canvas(style.size, style.size, uint32_t(background) << 24 | uint32_t(background) << 16 |
                                                 uint32_t(background) << 8);
    for (const RenderedGlyph& g : glyphs)
        for (int32_t y = 0; y < g.h; ++y)
            for (int32_t x = 0; x < g.w; ++x) {
                int32_t c = g.cover[size_t(y) * g.w + x], r = g.rim[size_t(y) * g.w + x];
                int32_t a = std::max(c, r);
                if (a == 0) continue;
                uint8_t grey = style.outline ? uint8_t(c * 255 / a) : 255;
                canvas.Set(g.x + x, g.y + y, grey, grey, grey, uint8_t(a));
            }

    const int32_t compensation = int32_t(std::lround(-style.spacing * float(style.size)));
    const int32_t reference = capHeight / 2;
    std::string list;
    char row[160];
    for (const RenderedGlyph& g : glyphs) {
        std::snprintf(row, sizeof row, "%u,%d,%d,%d,%d,%d,0,%d,%d\n", g.code, g.w, g.h, -g.left, g.top - reference,
                      g.advance + compensation, g.x, g.y);
        list += row;
    }
    list += "0,0,0,0,0,0,0,0,-1\n";

    const std::string name = style.name;
    sink.Add("TEX_FONT_" + name, PNG_Write(canvas, true));
    PngCanvas smaller = canvas;
    while (smaller.width > 256) smaller = Half(smaller);
    sink.Add("TEX_FONT_" + name + "_256", PNG_Write(smaller, true));
    sink.Add("TEX_FONT_" + name + "_128", PNG_Write(Half(smaller), true));
    sink.AddText("TXT_FONT_" + name, list);
}

} // namespace

CONTENT_GENERATOR(Fonts) {
    FT_Library library;
    if (FT_Init_FreeType(&library)) Fail("cannot start FreeType");
    for (const FontStyle& style : kStyles) BuildFont(sink, library, style);
    FT_Done_FreeType(library);
}

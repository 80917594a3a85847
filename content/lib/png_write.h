// PNG writing for the content generators: pixels drawn by code become the
// TEX_ entries of the archive. The output depends only on the pixels (no time
// stamps or other varying chunks), so the build stays deterministic.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// An image being drawn: width x height texels, rows top to bottom, bytes
// r, g, b, a.
struct PngCanvas {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;

    PngCanvas() = default;
    PngCanvas(int32_t w, int32_t h, uint32_t fillRgba = 0x000000FFu);
    uint8_t* At(int32_t x, int32_t y) { return &rgba[((size_t)y * width + x) * 4]; }
    const uint8_t* At(int32_t x, int32_t y) const { return &rgba[((size_t)y * width + x) * 4]; }
    void Set(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
};

// Writes 8-bit RGBA (with alpha) or 8-bit RGB (opaque: the alpha bytes are
// dropped, and the game reads the texture as having no alpha). Returns an
// empty vector only if libpng fails.
std::vector<uint8_t> PNG_Write(const PngCanvas& canvas, bool withAlpha);
std::vector<uint8_t> PNG_WriteRGBA(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha);

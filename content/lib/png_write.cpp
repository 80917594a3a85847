/*
 * Fills and draws on an RGBA canvas in memory and passes its pixels to the platform's PNG encoder.
 */
#include "lib/png_write.h"

#include "platform/image.h"

PngCanvas::PngCanvas(int32_t w, int32_t h, uint32_t fill) : width(w), height(h), rgba((size_t)w * h * 4) {
    // Red is the top byte of fill and alpha the lowest: 0xFF8000FF gives 255, 128, 0, 255.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = (uint8_t)(fill >> 24);
        rgba[i + 1] = (uint8_t)(fill >> 16);
        rgba[i + 2] = (uint8_t)(fill >> 8);
        rgba[i + 3] = (uint8_t)fill;
    }
}

void PngCanvas::Set(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Texels outside the canvas are ignored, so shapes may run over its edges.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = At(x, y);
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}

std::vector<uint8_t> PNG_WriteRGBA(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha) {
    if (width <= 0 || height <= 0) return {};
    return IMG_EncodePng(rgba, (uint32_t)width, (uint32_t)height, withAlpha);
}

std::vector<uint8_t> PNG_Write(const PngCanvas& c, bool withAlpha) {
    return PNG_WriteRGBA(c.rgba.data(), c.width, c.height, withAlpha);
}

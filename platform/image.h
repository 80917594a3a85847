// Image files in memory (PNG and JPEG) decoded into texture pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dev8.h"

// The largest image side accepted; larger files are refused as invalid.
inline constexpr uint32_t IMG_MAX_SIDE = 4096;

struct DecodedImage {
    uint32_t width = 0;
    uint32_t height = 0;
    // The file's own format in device terms: D3DFMT_R8G8B8 for 8-bit RGB
    // without transparency, D3DFMT_A8R8G8B8 with an alpha channel or tRNS,
    // D3DFMT_L8 / D3DFMT_A8L8 for grey, D3DFMT_P8 for a palette,
    // DEV8_FMT_A16B16G16R16 for 16 bits per channel.
    uint32_t sourceFormat = D3DFMT_UNKNOWN;
    std::vector<uint8_t> bgra;  // width x height x 4 bytes: b, g, r, a
    Dev8Image View() const { return Dev8Image{width, height, bgra.data(), sourceFormat}; }
};

// Decodes a whole PNG or JPEG file. Returns D3D_OK, or D3DXERR_INVALIDDATA
// for anything that is not a complete, valid image of a sensible size (the
// reader never goes past size bytes), or DEV_E_OUTOFMEMORY.
DevResult IMG_Decode(const void* data, size_t size, DecodedImage* out);

// Encoders for content generation, screenshots and test fixtures.
// rgba: width x height texels, rows top to bottom, bytes r, g, b, a.
// PNG: 8-bit RGBA, or 8-bit RGB (alpha dropped) when withAlpha is false; the
// bytes depend only on the pixels. JPEG: baseline, 3 channels (or 1 when
// grey is set), alpha dropped. Empty on failure.
std::vector<uint8_t> IMG_EncodePng(const uint8_t* rgba, uint32_t width, uint32_t height, bool withAlpha);
std::vector<uint8_t> IMG_EncodeJpeg(const uint8_t* rgba, uint32_t width, uint32_t height, int quality,
                                    bool grey = false);
// Writes a PNG file (creating nothing but the file); false on failure.
bool IMG_SavePng(const char* path, const uint8_t* rgba, uint32_t width, uint32_t height, bool withAlpha);

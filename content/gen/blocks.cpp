// The block textures: the normal look (TEX_BLOCKS01, which the block meshes
// name), the three cracking stages, recycling and permanent blocks. Each is
// one bevelled tile that fills a face of a block; the type clones of the
// block meshes swap the material, so all six share the same layout.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "lib/png_write.h"
#include "lib/registry.h"

namespace {

uint8_t Clamp255(float v) { return (uint8_t)(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// A small deterministic hash for texture grain.
float Grain(int x, int y, int seed) {
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + (uint32_t)seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (float)((h ^ (h >> 16)) & 0xFF) / 255.0f;
}

// Draws one bevelled tile with a faint centre stud; extra marks by the kind
// of the block (cracks, recycling arrows, rivets).
std::vector<uint8_t> BlockTexture(const float base[3], int cracks, bool recycle, bool metal, int seed) {
    const int size = 64, cellSize = 64;
    PngCanvas img(size, size);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            int cx = x % cellSize, cy = y % cellSize;
            int edge = std::min(std::min(cx, cy), std::min(cellSize - 1 - cx, cellSize - 1 - cy));
            float shade = edge < 4 ? (cx < cy ? 0.6f : 1.35f) : 1.0f;
            int dx = cx - 32, dy = cy - 32;
            float motif = dx * dx + dy * dy < 64 ? 1.12f : 1.0f;
            float g = 0.9f + 0.2f * Grain(x, y, seed);
            float k = shade * motif * g;
            float r = base[0] * k, gr = base[1] * k, b = base[2] * k;
            if (metal && edge >= 4 && ((cx - 8) % 24 == 0 || (cy - 8) % 24 == 0) && ((cx + cy) % 3 != 0)) {
                r *= 0.8f, gr *= 0.8f, b *= 0.8f;
            }
            if (metal && ((cx == 8 || cx == 55) && (cy == 8 || cy == 55))) r = gr = b = 230;
            if (recycle && edge >= 6) {
                // A ring of arrows round the centre.
                float ang = std::atan2((float)dy, (float)dx);
                float rad = std::sqrt((float)(dx * dx + dy * dy));
                if (rad > 14 && rad < 20 && std::fmod(ang + 3.2f, 2.1f) < 1.5f) r = 40, gr = 230, b = 60;
            }
            if (cracks > 0) {
                // Jagged lines from the centre, more for each stage.
                for (int c = 0; c < cracks * 2; c++) {
                    float a = 0.7f + c * 2.4f;
                    float ux = std::cos(a), uy = std::sin(a);
                    float t = dx * ux + dy * uy;
                    float off = -dx * uy + dy * ux + 2.0f * std::sin(t * 0.6f + c);
                    if (t > 0 && t < 30 && std::fabs(off) < 1.0f) r *= 0.25f, gr *= 0.25f, b *= 0.25f;
                }
            }
            img.Set(x, y, Clamp255(r), Clamp255(gr), Clamp255(b));
        }
    }
    return PNG_Write(img, false);
}

}  // namespace

CONTENT_GENERATOR(Blocks) {
    const float norm[3] = {170, 150, 120}, brk[3] = {175, 120, 90}, recy[3] = {70, 150, 90}, perm[3] = {120, 125, 135};
    sink.Add("TEX_BLOCKS01", BlockTexture(norm, 0, false, false, 1));
    sink.Add("TEX_BLOCKS02A", BlockTexture(brk, 1, false, false, 2));
    sink.Add("TEX_BLOCKS02B", BlockTexture(brk, 2, false, false, 3));
    sink.Add("TEX_BLOCKS02C", BlockTexture(brk, 3, false, false, 4));
    sink.Add("TEX_BLOCKS03", BlockTexture(recy, 0, true, false, 5));
    sink.Add("TEX_BLOCKS04", BlockTexture(perm, 0, false, true, 6));
}

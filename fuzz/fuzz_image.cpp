// fuzz-seeds: TEX
// Every TEX_ entry of an archive is a whole image file decoded by the texture
// table. A damaged, truncated or hostile PNG or JPEG must be refused (the
// texture table's fatal report) without reading outside the entry, and a
// decoded image must have exactly the pixels it claims.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/appwindow.h"
#include "platform/image.h"
#include "platform/recording_device.h"
#include "render/textures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The decoder on its own, over an exact-size copy.
    std::vector<uint8_t> copy(data, data + size);
    DecodedImage img;
    const DevResult r = IMG_Decode(copy.empty() ? nullptr : copy.data(), copy.size(), &img);
    if (r == D3D_OK) {
        if (img.width == 0 || img.height == 0 || img.width > IMG_MAX_SIDE || img.height > IMG_MAX_SIDE ||
            img.bgra.size() != (size_t)img.width * img.height * 4)
            abort();
    } else if (!img.bgra.empty()) {
        abort();
    }

    // The texture table's loader, on a recording device.
    static RecordingDevice* rec = [] {
        auto* d = new RecordingDevice();
        d->Install();
        return d;
    }();
    TEX_ResetTable();
    appWindow.quit = 0;
    const TexHandle row = TEX_Load_MEM("TEX_FUZZ", copy.empty() ? nullptr : copy.data(), (int32_t)copy.size());
    if ((row != 0) != (r == D3D_OK)) abort();
    if (row) TEX_Release(row);
    rec->ClearCalls();
    return 0;
}

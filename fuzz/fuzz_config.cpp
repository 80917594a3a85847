// fuzz-seeds: TXT
// "Config.txt" and "Settings.txt" from any bytes.
#include <stddef.h>
#include <cstdint>
#include <vector>

#include "core/config.h"
#include "platform/system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    plat::SetDesktopSizeForTests(800, 600);
    // The configuration is global, so it is reset here to keep values read from one input from
    // carrying over into the next and blurring a failure.
    appConfig = AppConfig{};
    CFG_ParseConfig(text.data());
    CFG_ParseSettings(text.data());
    if (appConfig.width <= 0 || appConfig.height <= 0) __builtin_trap();
    return 0;
}

#include "core/config.h"

#include <cstdio>

#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/token.h"
#include "platform/system.h"

AppConfig appConfig;

namespace {

// A size without a usable number (missing, 0 or less) leaves the size as it
// was: a window of width 0 cannot be made and every mouse fraction would
// divide by it.
void ReadSize(const char* text, const char* key, int32_t& size) {
    if (!TOK_FindKey(text, key)) return;
    const int32_t n = TOK_ReadInt();
    if (n > 0) size = n;
}

// A window offset is held within four screens of the largest size a device
// makes (16384 pixels), so the window position cannot overflow.
constexpr int32_t kOffsetLimit = 4 * 16384;

void ReadOffset(const char* text, const char* key, int32_t& offset) {
    if (!TOK_FindKey(text, key)) return;
    const int32_t n = TOK_ReadInt();
    offset = n < -kOffsetLimit ? -kOffsetLimit : n > kOffsetLimit ? kOffsetLimit : n;
}

void ReadPresence(const char* text, const char* key, uint8_t& flag) {
    // Present is on, whatever value follows (even 0).
    if (TOK_FindKey(text, key)) flag = 1;
}

}  // namespace

void CFG_ParseConfig(const char* text) {
    if (!text) return;
    AppConfig& c = appConfig;
    ReadSize(text, "WIDTH", c.width);
    ReadSize(text, "HEIGHT", c.height);
    ReadPresence(text, "WINDOWED", c.windowed);
    ReadPresence(text, "TESTFORHOLES", c.testForHoles);
    ReadPresence(text, "MUTE", c.mute);
    ReadPresence(text, "NOSOUND", c.noSound);
    ReadOffset(text, "XOFFSET", c.xOffset);
    ReadOffset(text, "YOFFSET", c.yOffset);
    ReadPresence(text, "LOGMEM", c.logMem);
    ReadPresence(text, "EDITOR", c.editor);
    TOK_End();

    // 1024 x 768 on a smaller desktop would not fit: fall back to 800 x 600.
    int32_t dw = 0, dh = 0;
    if (c.width == 1024 && c.height == 768 && plat::DesktopSize(&dw, &dh) && (dw < 1024 || dh < 768)) {
        c.width = 800;
        c.height = 600;
    }
}

void CFG_ParseSettings(const char* text) {
    if (!text) return;
    AppConfig& c = appConfig;
    if (TOK_FindKey(text, "WINDOWED")) c.windowed = TOK_ReadInt() != 0 ? 1 : 0;
    ReadSize(text, "WIDTH", c.width);
    ReadSize(text, "HEIGHT", c.height);
    TOK_End();
}

void CFG_ReadConfig() {
    char* text = FILE_Load(appPaths.installDir, u"Config.txt", nullptr);
    if (!text) return;
    CFG_ParseConfig(text);
    MEM_Free(text, "CFG_ReadConfig");
}

bool CFG_ReadSettings() {
    char* text = FILE_Load(appPaths.dataDir, u"Settings.txt", nullptr);
    if (!text) return false;
    CFG_ParseSettings(text);
    MEM_Free(text, "CFG_ReadSettings");
    return true;
}

void CFG_WriteSettings() {
    char text[128];
    const int n = std::snprintf(text, sizeof text, "#WINDOWED(%d)\n#WIDTH(%d)\n#HEIGHT(%d)\n",
                                appConfig.windowed ? 1 : 0, appConfig.width, appConfig.height);
    if (!FILE_Save(appPaths.dataDir, u"Settings.txt", text, n)) APP_FatalError("Unable To Save Settings : ST1");
}

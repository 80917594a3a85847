// Placeholder error reports: a fatal error is logged and ends the run.
// The dialogs and the support page come with the error-report module.
#include "app/errors.h"

#include <cstdarg>
#include <cstdio>

#include "app/app.h"
#include "app/log.h"

bool APP_FatalError(const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    LOG_Fatal("%s Report : %s", APP_PRODUCT_NAME, text);
    appWindow.active = 0;
    appWindow.renderReady = 0;
    appWindow.quit = 1;
    return false;
}

bool APP_SoftError(const char*, const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    LOG_Write("%s Report : %s", APP_PRODUCT_NAME, text);
    return false;
}

void APP_InvalidResources(const char*) { appWindow.quit = 1; }
void APP_OpenURL(const char*, ...) {}
void APP_CheckLogHotkey() {}
void APP_LogSupportInfo() {}
const char* APP_TimeString(bool) { return "00:00.00"; }
const char* APP_DXErrorString(int32_t) { return "Unknown"; }

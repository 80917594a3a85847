// The run log of one test, written into a fresh data folder of its own; the
// data folder is put back when the capture ends.
#pragma once
#include <string>

#include "core/files.h"
#include "core/log.h"
#include "core/wide.h"
#include "temp_folder.h"
#include "told.h"

struct LogCapture {
    TempFolder folder;
    AppPaths saved = appPaths;

    LogCapture() {
        WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, folder.Wide().c_str());
        LOG_Close(false);  // a log left open elsewhere would take the lines
        LOG_Open();
    }
    ~LogCapture() {
        LOG_Close(false);
        appPaths = saved;
    }
    // Everything written so far (the log is closed first).
    std::string Text() {
        LOG_Close(false);
        return LogText(folder.path);
    }
};

// Install and data folders, file helpers.
#pragma once

struct AppPaths {
    char16_t installDir[512] = u".";
    char16_t dataDir[512] = u".";
};
extern AppPaths appPaths;

bool APP_InitPaths();

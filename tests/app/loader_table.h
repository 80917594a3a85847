// The archive layer's loader table as a test found it, put back when the test
// ends: start-up appends the particle row and tests append or replace rows,
// which would otherwise stay for every later test of the process.
#pragma once
#include <algorithm>
#include <iterator>

#include "app/loaders.h"
#include "core/archive.h"

struct LoaderTableGuard {
    LMO_FileType saved[LMO_FILE_TYPE_ROWS];
    LoaderTableGuard() { std::copy(std::begin(lmoFileTypes), std::end(lmoFileTypes), saved); }
    ~LoaderTableGuard() { std::copy(std::begin(saved), std::end(saved), lmoFileTypes); }
    LoaderTableGuard(const LoaderTableGuard&) = delete;
    LoaderTableGuard& operator=(const LoaderTableGuard&) = delete;
};

// Tests that draw: the back buffer read whole and saved as
// build/test-output/<name>.png, so that people can look at what was drawn.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dev8.h"
#include "platform/image.h"

inline std::vector<uint8_t> TEST_SaveFrame(Dev8* dev, const std::string& name, uint32_t* width = nullptr,
                                           uint32_t* height = nullptr) {
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> px;
    if (dev) {
        dev->ReadBackBuffer(&w, &h, nullptr, 0);
        px.resize((size_t)w * h * 4);
        EXPECT_TRUE(dev->ReadBackBuffer(&w, &h, px.data(), (uint32_t)px.size()));
    }
    EXPECT_FALSE(px.empty()) << "no frame to save for " << name;
    const std::string folder = std::string(TSV_BUILD_DIR) + "/test-output";
    mkdir(folder.c_str(), 0755);
    if (!px.empty()) IMG_SavePng((folder + "/" + name + ".png").c_str(), px.data(), w, h, false);
    if (width) *width = w;
    if (height) *height = h;
    return px;
}

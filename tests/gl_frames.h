// Tests that draw: the GL device on SDL's offscreen driver, and the back
// buffer read whole and saved as build/test-output/<name>.png, so that people
// can look at what was drawn.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dev8.h"
#include "core/appwindow.h"
#include "platform/image.h"
#include "platform/platform.h"
#include "render/renderstate.h"
#include "render/textures.h"

// The one window and a windowed GL device of width x height, made current,
// with its viewport over the whole back buffer and a fresh state cache and
// texture table. Null (and a test failure) when it cannot be made.
inline Dev8* TEST_CreateGLDevice(uint32_t width, uint32_t height) {
    EXPECT_TRUE(plat::Init());
    EXPECT_NE(plat::CreateMainWindow("Tessavon tests"), nullptr);
    appWindow = AppWindow{};
    appWindow.window = plat::MainWindow();
    RS_ResetForTests();
    TEX_ResetTable();
    Dev8PresentParams p;
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.Windowed = true;
    Dev8* dev = nullptr;
    Dev8System* system = DEV8_GetSystem();
    EXPECT_NE(system, nullptr);
    if (!system || system->CreateDevice(appWindow.window, p, &dev) != D3D_OK || !dev) {
        ADD_FAILURE() << "no GL device";
        return nullptr;
    }
    DEV8_Set(dev);
    dev->SetViewport(Dev8Viewport{0, 0, width, height, 0, 1});
    RS_ResetCache();
    return dev;
}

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

// A small screen for widget tests: the recording device, an 800 x 600 back
// buffer, a tiny font whose glyphs are 0.1 wide at size 1, and input that the
// test drives frame by frame.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/config.h"
#include "core/input.h"
#include "core/timer.h"
#include "platform/recording_device.h"
#include "render/fonts.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/text.h"
#include "render/textures.h"
#include "ui/pages.h"
#include "ui/widgets.h"

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const char* kList =
            "32,0,0,0,0,10,0,0,0\n"
            "43,10,10,0,0,10,0,0,0\n"
            "45,10,10,0,0,10,0,10,0\n"
            "97,10,10,0,0,10,0,20,0\n"
            "98,10,10,0,0,10,0,30,0\n"
            "99,10,10,0,0,10,0,40,0\n"
            "0,0,0,0,0,0,0,0,-1\n";
        appConfig = AppConfig{};  // sound on, no editor, whatever an earlier test left
        appConfig.width = 800;
        appConfig.height = 600;
        rec.Install();
        TEX_ResetTable();
        RS_ResetCache();
        RS_ResetForTests();
        QUAD_ResetRHW();
        UseGlyphs(kList);
        textState = TextState{};
        widgetState = WidgetState{};
        pageState = PageState{};  // a page's fade and transform reach the widgets it draws
        inputState = InputState{};
        frameTimer.dt = 0.02f;
        frameTimer.gameDt = 0.02f;
    }
    void TearDown() override {
        FNT_Clear();
        rec.Uninstall();
        widgetState = WidgetState{};
        inputState = InputState{};
    }

    // One frame: the kit's frame start, the widgets, then the end of the
    // frame's input (presses and keys last one frame).
    void Frame(const std::function<void()>& widgets) {
        UI_BeginFrame();
        widgets();
        inputState.leftClicked = 0;
        inputState.lastKey = 0;
        std::memset(inputState.pressed, 0, sizeof inputState.pressed);
        inputState.fileChar = 0;
        inputState.textChar = 0;
    }
    // Makes the game and Arial font slots a glyph list on a 100 x 100 picture.
    static void UseGlyphs(const char* list) {
        FNT_Clear();
        for (int slot : {0, 2}) {
            ASSERT_TRUE(FNT_ParseGlyphList(fonts[slot], list, int32_t(std::strlen(list)), 100, 100, 0, false));
            fonts[slot].texture = 1;
            fonts[slot].scale = 1;
            fonts[slot].lineHeight = 0.1f;
        }
        FNT_Select(0);
    }
    void MouseAt(float x, float y) { inputState.mouseX = x, inputState.mouseY = y; }
    void Press() { inputState.leftDown = 1, inputState.leftClicked = 1; }
    void Release() { inputState.leftDown = 0; }

    RecordingDevice rec;
};

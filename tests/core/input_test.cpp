#include <gtest/gtest.h>

#include <SDL.h>

#include "app/window.h"
#include "core/appwindow.h"
#include "core/config.h"
#include "core/input.h"
#include "core/timer.h"
#include "core/winmsg.h"
#include "platform/cursor.h"
#include "platform/dev8.h"
#include "platform/platform.h"

namespace {

struct InputTest : ::testing::Test {
    void SetUp() override {
        appWindow = AppWindow{};
        appWindow.focus = 1;
        appConfig = AppConfig{};
        appConfig.windowed = 1;
        INP_ResetForTests();
        frameTimer.dt = 0.1f;
        // As before the video service starts: the cursor cannot be warped, and
        // window pixels are fractions of the configured size, whatever window
        // an earlier test's device left.
        plat::SetCanWarpForTests(0);
        DEV8_SetSystem(nullptr);
    }
    void TearDown() override {
        INP_ResetForTests();
        plat::SetCanWarpForTests(-1);
        appConfig = AppConfig{};
        appWindow = AppWindow{};
    }
    // One frame as the main loop runs it, around the messages that came in.
    static void Frame() {
        INP_UpdateMouse();
        INP_UpdateModifiers();
    }
    static void Click(uint32_t down, uint32_t up, int x = 400, int y = 300) {
        const int64_t l = MAKELPARAM_XY(x, y);
        INP_OnMouseButton(down, &l);
        INP_OnMouseButton(up, &l);
    }
};

}  // namespace

TEST_F(InputTest, KeysStayHeldWhilePressedFlagsLastOneFrame) {
    INP_OnKey('A', 1);
    INP_OnKey(16, 1);
    INP_OnKey(300, 1);  // beyond the table: ignored
    Frame();
    EXPECT_EQ(inputState.pressed[(int)'A'], 1);
    EXPECT_EQ(inputState.lastKey, 'A');  // Shift does not count as the last key
    EXPECT_EQ(inputState.heldKey, 16);
    EXPECT_EQ(inputState.modifiers, INP_SHIFT);
    INP_EndFrame();

    INP_OnKey(17, 1);
    Frame();
    EXPECT_EQ(inputState.held[(int)'A'], 1);
    EXPECT_EQ(inputState.pressed[(int)'A'], 0);
    EXPECT_EQ(inputState.lastKey, 0);
    EXPECT_EQ(inputState.modifiers, INP_SHIFT | INP_CTRL);
    INP_OnKey(13, 1);
    Frame();
    EXPECT_EQ(inputState.modifiers, 7);
    INP_EndFrame();

    INP_OnKey('A', 0);
    Frame();
    EXPECT_EQ(inputState.held[(int)'A'], 0);
    EXPECT_EQ(inputState.heldKey, 13);  // releasing another key leaves the held one
    INP_OnKey(13, 0);
    EXPECT_EQ(inputState.heldKey, 0);
}

TEST_F(InputTest, TypedCharactersAreFilteredBothWays) {
    struct Case {
        uint32_t c;
        char16_t file;
        int32_t text;
    } cases[] = {{'a', u'a', 'a'}, {':', 0, ':'}, {'*', 0, 0}, {0xE9, 0xE9, 0xE9}, {0x2026, 0, 0x2026}, {0x4E00, 0, 0}};
    for (const Case& c : cases) {
        INP_OnChar(c.c);
        EXPECT_EQ(inputState.fileChar, c.file) << c.c;
        EXPECT_EQ(inputState.textChar, c.text) << c.c;
    }
    INP_EndFrame();
    EXPECT_EQ(inputState.textChar, 0);
}

TEST_F(InputTest, AClickBetweenFramesLastsOneFrame) {
    Click(WM_LBUTTONDOWN, WM_LBUTTONUP, 200, 150);
    Click(WM_RBUTTONDOWN, WM_RBUTTONUP);
    Frame();
    EXPECT_EQ(inputState.leftDown, 1);
    EXPECT_EQ(inputState.leftClicked, 1);
    EXPECT_EQ(inputState.rightClicked, 1);
    EXPECT_FLOAT_EQ(inputState.mouseX, 0.5f);  // the last click's position
    Frame();
    EXPECT_EQ(inputState.leftDown, 0);
    EXPECT_EQ(inputState.leftClicked, 0);
    EXPECT_EQ(inputState.rightDown, 0);

    // A captured press left of and above the window lies outside, not far right.
    Click(WM_LBUTTONDOWN, WM_LBUTTONUP, -40, -30);
    Frame();
    EXPECT_LT(inputState.mouseX, 0.0f);
    EXPECT_LT(inputState.mouseY, 0.0f);
    Frame();

    // Held down across frames: clicked only in the first.
    const int64_t l = MAKELPARAM_XY(10, 10);
    INP_OnMouseButton(WM_MBUTTONDOWN, &l);
    Frame();
    EXPECT_EQ(inputState.middleClicked, 1);
    Frame();
    EXPECT_EQ(inputState.middleDown, 1);
    EXPECT_EQ(inputState.middleClicked, 0);
    INP_OnWheel(0);
    Frame();
    EXPECT_EQ(inputState.wheel, -1);
    Frame();
    EXPECT_EQ(inputState.wheel, 0);
    INP_ResetMouse();
    Frame();
    EXPECT_EQ(inputState.middleDown, 0);
}

TEST_F(InputTest, DoubleClickInsideAndOutsideItsTime) {
    // Frames of 0.05 s; a click every n frames.
    frameTimer.dt = 0.05f;
    auto run = [&](int gapFrames, int clicks) {
        INP_ResetForTests();
        int doubles = 0;
        for (int i = 0; i < clicks; ++i) {
            Click(WM_LBUTTONDOWN, WM_LBUTTONUP);
            Frame();
            doubles += inputState.doubleClick;
            for (int q = 1; q < gapFrames; ++q) {
                Frame();
                doubles += inputState.doubleClick;
            }
        }
        return doubles;
    };
    EXPECT_EQ(run(4, 2), 1);  // 0.2 s apart
    EXPECT_EQ(run(8, 2), 0);  // 0.4 s apart
    EXPECT_EQ(run(1, 2), 0);  // no quiet frame between the clicks
    EXPECT_EQ(run(4, 3), 1);  // the third click starts a new count
    EXPECT_EQ(run(4, 4), 2);
}

TEST_F(InputTest, KeepingTheMouseInsideWarpsAndConfines) {
    Click(WM_LBUTTONDOWN, WM_LBUTTONUP, 80, 300);  // x 0.1
    Frame();
    EXPECT_FALSE(plat::CursorConfined());  // a window without warping is not confined
    ASSERT_FLOAT_EQ(inputState.mouseX, 0.1f);
    INP_KeepMouseInside();
    EXPECT_FLOAT_EQ(inputState.mouseX, 0.6f);
    EXPECT_FLOAT_EQ(inputState.mouseY, 0.5f);
    EXPECT_FLOAT_EQ(inputState.prevX, 0.6f);
    Frame();
    EXPECT_TRUE(plat::CursorConfined());
    EXPECT_FLOAT_EQ(inputState.deltaX, 0.0f);  // measured from 0.6: no jump
    Frame();
    EXPECT_FALSE(plat::CursorConfined());  // no warp since the last frame

    appConfig.windowed = 0;
    Frame();
    EXPECT_TRUE(plat::CursorConfined());  // full screen
    appWindow.focus = 0;
    Frame();
    EXPECT_FALSE(plat::CursorConfined());
    inputState.mouseX = 0.9f;
    INP_KeepMouseInside();  // only with the focus
    EXPECT_FLOAT_EQ(inputState.mouseX, 0.9f);
}

TEST_F(InputTest, CursorShapes) {
    INP_InitCursors(nullptr);
    EXPECT_EQ(plat::ShownCursorId(), 129);
    const int64_t l = MAKELPARAM_XY(10, 10);
    INP_OnMouseButton(WM_RBUTTONDOWN, &l);
    Frame();
    INP_UpdateCursor();
    EXPECT_EQ(plat::ShownCursorId(), 130);
    INP_ShowCursor(false);
    EXPECT_EQ(plat::ShownCursorId(), -1);
    inputState.outside = 1;
    INP_UpdateCursor();
    EXPECT_EQ(plat::ShownCursorId(), 0);  // outside the window the arrow stays
    INP_ShowCursor(true);
    EXPECT_EQ(plat::ShownCursorId(), 0);

    // The game's images: an opaque body with a rim, the hot spot on the tip.
    for (int id : {129, 130}) {
        const uint32_t* image = plat::CursorImage(id);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image[0] >> 24, 0xFFu);
        EXPECT_EQ(image[31 * 32 + 31], 0u);
    }
    EXPECT_NE(plat::CursorImage(129)[10 * 32 + 3], plat::CursorImage(130)[10 * 32 + 3]);
}

// The same input arriving as SDL events through the message pump.
struct SdlInputTest : InputTest {
    void SetUp() override {
        InputTest::SetUp();
        ASSERT_TRUE(plat::Init());
        ASSERT_TRUE(APP_CreateWindow(nullptr));
        appWindow.active = 1;
        plat::SetFocusOverride(1);
        INP_InitCursors(nullptr);
        plat::ClearMessages();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        plat::SetFocusOverride(-1);
        InputTest::TearDown();
    }
    static uint32_t WindowId() { return SDL_GetWindowID((SDL_Window*)plat::MainSdlWindow()); }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    static void Motion(int x, int y, int xrel = 0, int yrel = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = WindowId();
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = xrel;
        e.motion.yrel = yrel;
        Push(e);
    }
};

TEST_F(SdlInputTest, KeysTextAndButtonsFromEvents) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = WindowId();
    e.key.keysym.scancode = SDL_SCANCODE_A;
    Push(e);
    e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    Push(e);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    t.text.windowID = WindowId();
    SDL_strlcpy(t.text.text, ":", sizeof t.text.text);
    Push(t);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.windowID = WindowId();
    b.button.button = SDL_BUTTON_LEFT;
    b.button.x = 600;
    b.button.y = 150;
    Push(b);
    APP_PumpMessages();
    Frame();
    EXPECT_EQ(inputState.held[(int)'A'], 1);
    EXPECT_EQ(inputState.lastKey, 'A');
    EXPECT_EQ(inputState.modifiers, INP_SHIFT);
    EXPECT_EQ(inputState.fileChar, 0);
    EXPECT_EQ(inputState.textChar, ':');
    EXPECT_EQ(inputState.leftClicked, 1);
    EXPECT_FLOAT_EQ(inputState.mouseX, 0.75f);
    EXPECT_FLOAT_EQ(inputState.mouseY, 0.25f);
    Frame();  // the cursor follows the buttons of the last update
    EXPECT_EQ(plat::ShownCursorId(), 130);

    b.type = SDL_MOUSEBUTTONUP;
    Push(b);
    e.type = SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    Push(e);
    APP_PumpMessages();
    INP_EndFrame();
    Frame();
    EXPECT_EQ(inputState.held[(int)'A'], 0);
    EXPECT_EQ(inputState.leftDown, 0);
}

TEST_F(SdlInputTest, PositionInFractionsAfterAWindowMove) {
    SDL_Event m{};
    m.type = SDL_WINDOWEVENT;
    m.window.windowID = WindowId();
    m.window.event = SDL_WINDOWEVENT_MOVED;
    m.window.data1 = 300;
    m.window.data2 = 200;
    Push(m);
    Motion(200, 450);
    APP_PumpMessages();
    Frame();
    EXPECT_EQ(appWindow.windowX, 300);
    EXPECT_EQ(appWindow.windowY, 200);
    EXPECT_FLOAT_EQ(inputState.mouseX, 0.25f);
    EXPECT_FLOAT_EQ(inputState.mouseY, 0.75f);
    EXPECT_EQ(inputState.outside, 0);

    Motion(-40, 300);  // beyond the window's left edge
    APP_PumpMessages();
    Frame();
    EXPECT_LT(inputState.mouseX, 0.0f);
    EXPECT_EQ(inputState.outside, 1);
    Frame();
    EXPECT_EQ(plat::ShownCursorId(), 0);
}

TEST_F(SdlInputTest, SteeringWithoutWarpingUsesRelativeMotion) {
    plat::SetCanWarpForTests(0);
    Motion(80, 300);
    APP_PumpMessages();
    Frame();
    ASSERT_FLOAT_EQ(inputState.mouseX, 0.1f);
    INP_KeepMouseInside();
    EXPECT_TRUE(plat::InRelativeMode());
    EXPECT_FLOAT_EQ(inputState.prevX, 0.6f);

    // Relative motion moves the game's position from where it was put.
    Motion(0, 0, 40, -30);
    APP_PumpMessages();
    Frame();
    EXPECT_FLOAT_EQ(inputState.mouseX, 0.65f);
    EXPECT_FLOAT_EQ(inputState.mouseY, 0.45f);
    EXPECT_NEAR(inputState.deltaX, 0.05f, 1e-5f);
    INP_KeepMouseInside();
    Frame();
    EXPECT_TRUE(plat::InRelativeMode());
    Frame();  // steering stopped: the mouse is free again
    EXPECT_FALSE(plat::InRelativeMode());
}

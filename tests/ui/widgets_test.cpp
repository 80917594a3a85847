// The widget kit: press and release, claiming the mouse, hot keys, ids in
// drawing order, image buttons, sliders and their step buttons.
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/dsound.h"
#include "content/lib/audio_write.h"
#include "core/winmsg.h"
#include "editor/editor.h"
#include "platform/audio.h"
#include "render/batch.h"
#include "ui/pages.h"
#include "ui/skin.h"
#include "ui_fixture.h"

namespace {

// Holds what the tests share: a scene with two buttons and a way to read drawn colours back from
// the recorded device calls. The frame, mouse and recorder helpers come from UiTest.
class WidgetsTest : public UiTest {
protected:
    // Both counters add up what UI_Button returns over successive frames, so a test that runs
    // several cases has to zero them between cases.
    int clickedA = 0, clickedB = 0;
    // Two text buttons side by side; counts the frames each reports a click.
    void TwoButtons() {
        Frame([this] {
            ButtonArgs a;
            a.text = "a", a.x = 0.3f, a.y = 0.5f, a.value = 1;
            clickedA += UI_Button(a);
            // B is a copy of A, so it keeps A's text and height and differs only in its x and
            // value.
            ButtonArgs b = a;
            b.x = 0.7f, b.value = 2;
            clickedB += UI_Button(b);
        });
    }
    // The colours of the quads drawn since the calls were last cleared, one per quad.
    std::vector<uint32_t> QuadColours() const {
        std::vector<uint32_t> out;
        for (const Dev8Call& c : rec.Calls(Dev8Op::DrawPrimitiveUP)) {
            PRCT_Vect v;
            // The first vertex stands for the whole quad. It is copied out because the recorded
            // data is plain bytes, and a call with fewer bytes than one vertex adds no entry.
            if (c.bytes.size() >= sizeof v) std::memcpy(&v, c.bytes.data(), sizeof v), out.push_back(v.colour);
        }
        return out;
    }
    // Takes bits 16 to 23, so 0xFF280000 gives 40.
    static int Red(uint32_t colour) { return int((colour >> 16) & 0xFF); }
};

// The widget tests with a sound device (a mixer run by hand) and the
// interface samples loaded, to hear which sounds a widget plays.
class WidgetSoundsTest : public WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        soundState = SoundState{};
        // The manual mixer has to be chosen before SND_Init starts the sound system.
        SoundManager::manualMixer = true;
        ASSERT_TRUE(SND_Init());
        // 2205 samples at 22050 per second make a tenth of a second of sound at a constant level.
        const std::vector<uint8_t> wav = WriteWav16(std::vector<float>(2205, 0.1f), 1, 22050);
        for (const char* name : {"SND_BUTTONDOWN", "SND_BUTTONUP", "SND_UI_CLICK"})
            ASSERT_NE(SND_LoadSample(name, wav.data(), int32_t(wav.size())), 0);
        UI_SetSounds("SND_UI_SELECT", "SND_UI_CLICK", nullptr);
    }
    // Undoes SetUp in reverse: sound system and device first, then the shared sound state, and the
    // base fixture last. The state is global and would otherwise reach the next test.
    void TearDown() override {
        SND_Shutdown();
        AUD_Close();
        soundState = SoundState{};
        WidgetsTest::TearDown();
    }
    // The samples of the sounds started since the last call, sorted.
    static std::vector<std::string> Started() {
        std::vector<std::string> names;
        // A non-zero handle marks an instance in use. Stopping it after its name is noted is what
        // limits the next call to newer sounds, and sorting makes the result independent of which
        // instance slot a sound took.
        for (SoundInstance& inst : soundState.instances)
            if (inst.handle) {
                names.push_back(inst.sample->name);
                SND_Stop(inst.handle);
            }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Each case runs an idle frame, a press, a move with the button held, a release and one more
// frame. Only the case that presses and releases over A may count a click.
TEST_F(WidgetsTest, AClickIsAPressOnTheButtonThenAReleaseOverIt) {
    struct Case {
        const char* what;
        float pressX, releaseX; // where the press and the release happen (y 0.5)
        int a, b;
    };
    const Case cases[] = {
        {"press and release on A", 0.3f, 0.3f, 1, 0},
        {"press on A, release on B", 0.3f, 0.7f, 0, 0},
        {"press on A, release on empty space", 0.3f, 0.5f, 0, 0},
        {"press on empty space, release on A", 0.5f, 0.3f, 0, 0},
    };
    for (const Case& c : cases) {
        // Widget and input state are globals that outlive a case, so a half-finished press would
        // leak into the next one.
        widgetState = WidgetState{};
        inputState = InputState{};
        clickedA = clickedB = 0;
        MouseAt(c.pressX, 0.5f);
        TwoButtons();
        Press();
        TwoButtons();
        // The press itself lasts one frame; from here the button is only held. Left set, the flag
        // would look like a fresh press wherever the mouse goes next.
        inputState.leftClicked = 0;
        MouseAt(c.releaseX, 0.5f);
        TwoButtons(); // moved while held
        // With A still holding the press, B must not light up under the mouse. Comparing the
        // floats exactly works because both sides come from the same literals.
        if (c.pressX == 0.3f && c.releaseX == 0.7f) { EXPECT_FALSE(widgetState.hot) << c.what; }
        Release();
        TwoButtons();
        // A second frame after the release shows that one click is not reported twice.
        TwoButtons();
        EXPECT_EQ(clickedA, c.a) << c.what;
        EXPECT_EQ(clickedB, c.b) << c.what;
    }
}

// A has a result pointer and so stores its 7 there; B has none, so its 9 goes to
// widgetState.lastChosen.
TEST_F(WidgetsTest, AClickStoresTheValueInTheResultOrInLastChosen) {
    int result = 0;
    int chosenSeen = 0;
    auto frame = [&] {
        Frame([&] {
            ButtonArgs a;
            a.text = "a", a.x = 0.3f, a.y = 0.5f, a.value = 7, a.result = &result;
            UI_Button(a);
            ButtonArgs b;
            b.text = "b", b.x = 0.7f, b.y = 0.5f, b.value = 9;
            UI_Button(b);
            // Read inside the frame, after both buttons are drawn, and kept only when non-zero,
            // because a later frame sets lastChosen back to 0.
            if (widgetState.lastChosen) chosenSeen = widgetState.lastChosen;
        });
    };
    MouseAt(0.3f, 0.5f);
    Press();
    frame();
    Release();
    frame();
    EXPECT_EQ(result, 7);
    // A is the first widget, so its scale is entry 1. On the click it starts from 1.4 and has
    // already moved 0.4 of the way to 1.1, which gives 1.28.
    EXPECT_FLOAT_EQ(widgetState.itemScale[1], 1.4f + (1.1f - 1.4f) * 0.4f);
    MouseAt(0.7f, 0.5f);
    Press();
    frame();
    Release();
    frame();
    EXPECT_EQ(chosenSeen, 9);
    frame();
    EXPECT_EQ(widgetState.lastChosen, 0); // lasts one frame
}

TEST_F(WidgetsTest, AHotKeyStoresTheValueWithTheMouseElsewhereButReturnsFalse) {
    int result = 0;
    MouseAt(0.9f, 0.9f);
    inputState.lastKey = VK_F5;
    // Starts as true so that the false checked below can only come from the call.
    bool clicked = true;
    Frame([&] {
        ButtonArgs a;
        a.text = "a", a.x = 0.3f, a.y = 0.5f, a.value = 4, a.result = &result, a.hotKey = VK_F5;
        clicked = UI_Button(a);
    });
    EXPECT_FALSE(clicked);
    EXPECT_EQ(result, 4);
}

TEST_F(WidgetsTest, GreyedButtonsReactOnlyWhenAllowed) {
    for (bool reacts : {false, true}) {
        widgetState = WidgetState{};
        int clicks = 0;
        auto frame = [&] {
            Frame([&] {
                // The second argument decides whether a greyed button still reacts. Greying is
                // switched off again after the button so that it covers this widget alone.
                UI_SetGreyed(true, reacts);
                ButtonArgs a;
                a.text = "a", a.x = 0.3f, a.y = 0.5f;
                clicks += UI_Button(a);
                UI_SetGreyed(false, false);
            });
        };
        MouseAt(0.3f, 0.5f);
        Press();
        frame();
        Release();
        frame();
        EXPECT_EQ(clicks, reacts ? 1 : 0) << reacts;
    }
}

// Calls UI_BeginFrame and UI_EndWidget directly, without drawing, to follow the id counter: 98
// ended widgets take it from 1 to 99, the next one to 0 and the one after to 1 again.
TEST_F(WidgetsTest, IdsFollowTheDrawingOrderAndWrapAfter99) {
    UI_BeginFrame();
    EXPECT_EQ(widgetState.itemId, 1);
    int32_t id = 1;
    for (int i = 0; i < 98; ++i) id = UI_EndWidget();
    EXPECT_EQ(id, 99);
    EXPECT_EQ(UI_EndWidget(), 0);  // the 100th widget
    EXPECT_EQ(UI_EndWidget(), 1);  // the 101st shares the first one's state
    // Rotation and tooltip are set for one widget: ending it clears both, so the following widget
    // starts without them.
    UI_SetRotation(1);
    UI_SetTooltip(u"tip");
    UI_EndWidget();
    EXPECT_EQ(widgetState.rotation, 0);
    EXPECT_EQ(widgetState.tooltip[0], 0);
}

// The image button reports on the press, without waiting for a release, and takes the mouse for
// that frame. Widgets drawn after it at the same place then see no press, so drawing order decides
// who gets it.
TEST_F(WidgetsTest, ImageButtonsActOnThePressAndTakeIt) {
    int result = 0, box = 0;
    bool pressed = false;
    auto frame = [&] {
        Frame([&] {
            pressed = UI_ImageButton(&result, 3, 1, 1, 0.5f, 0.5f, 0.05f, -1, 0, false, false);
            UI_CheckBox(&box, 0.5f, 0.5f, 1); // drawn later at the same place
        });
    };
    MouseAt(0.5f, 0.5f);
    Press();
    frame();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(box, 0) << "the check box saw a press the image button took";
    // The press sets the scale to 1.7 and the same frame moves it 0.4 of the way to 1.1, which
    // gives 1.46.
    EXPECT_FLOAT_EQ(widgetState.itemScale[1], 1.7f + (1.1f - 1.7f) * 0.4f);
    // Now selected: the same button ignores the mouse, and the box gets the press.
    Release();
    // A frame with the button up separates the two presses. By now result equals the button's
    // value 3, which is what makes it selected.
    frame();
    Press();
    frame();
    EXPECT_FALSE(pressed);
    EXPECT_EQ(box, 1);
}

TEST_F(WidgetsTest, ACheckBoxToggles_AndANullOneStaysUnchecked) {
    int value = 0;
    MouseAt(0.5f, 0.5f);
    // One variable carries through the three presses, so each expected value is the opposite of
    // the one before.
    for (int expected : {1, 0, 1}) {
        Press();
        Frame([&] { UI_CheckBox(&value, 0.5f, 0.5f, 1); });
        Release();
        EXPECT_EQ(value, expected);
    }
    Press();
    Frame([&] { UI_CheckBox(nullptr, 0.5f, 0.5f, 1); });
    // With nowhere to store a value the box still claims the mouse, so widgets behind it do not
    // get the press.
    EXPECT_TRUE(widgetState.mouseTaken);
}

// Runs the same drag twice, first with the built-in slider and then with the skin's hook. They
// differ only while the mouse is outside and held.
TEST_F(WidgetsTest, TheOwnSliderKeepsFollowingOutsideWhileHeld_TheSkinnedOneResumesInside) {
    for (bool skinned : {false, true}) {
        widgetState = WidgetState{};
        // Set after the reset above, which would otherwise overwrite it.
        widgetState.sliderArrowSize = 0;
        if (skinned) UI_SetSliderHook(SKIN_SliderCallback);
        float value = 0.5f;
        auto frame = [&] {
            Frame([&] {
                SliderArgs s;
                s.value = &value, s.text = "", s.x = 0.5f, s.y = 0.5f, s.width = 0.2f;
                UI_Slider(s);
            });
        };
        MouseAt(0.4f, 0.5f); // a quarter of the way along
        Press();
        frame();
        // The track runs from 0.3 to 0.7, since width reaches 0.2 to each side of x. The mouse at
        // 0.4 is 0.1 / 0.4 = 0.25 along, and the slider adds 0.01. In the same way 0.6 gives 0.76
        // and 0.65 gives 0.885.
        EXPECT_NEAR(value, 0.26f, 1e-4f) << skinned;
        inputState.leftClicked = 0;
        // The x is still within the track; only the height leaves the slider.
        MouseAt(0.6f, 0.9f); // outside, still held
        frame();
        if (skinned)
            EXPECT_NEAR(value, 0.26f, 1e-4f) << "a skinned slider stops following outside";
        else
            EXPECT_NEAR(value, 0.76f, 1e-4f);
        MouseAt(0.65f, 0.5f); // back inside, still held
        frame();
        EXPECT_NEAR(value, 0.885f, 1e-4f) << skinned;
        Release();
        frame();
        // A dragItem of -1 means no slider is being dragged; the release has to let go of it.
        EXPECT_EQ(widgetState.dragItem, -1);
    }
}

TEST_F(WidgetsTest, StepButtonsMoveByATenthOrAHundredthWithCtrlAndClamp) {
    struct Case {
        float start;
        bool plus, ctrl;
        float expected;
    };
    // The last two cases overshoot: 0.95 + 0.1 stops at 1 and 0.05 - 0.1 stops at 0.
    const Case cases[] = {
        {0.5f, true, false, 0.6f},  {0.5f, false, false, 0.4f}, {0.5f, true, true, 0.51f},
        {0.95f, true, false, 1.0f}, {0.05f, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        widgetState = WidgetState{};
        inputState = InputState{};
        float value = c.start;
        auto frame = [&] {
            Frame([&] {
                if (c.ctrl) inputState.modifiers = INP_CTRL;
                SliderArgs s;
                s.value = &value, s.text = "", s.x = 0.5f, s.y = 0.3f, s.width = 0.2f, s.style = 2;
                UI_Slider(s);
            });
        };
        // The track ends 0.2 from the centre and the step buttons lie beyond it, 0.27 away: plus
        // at x 0.77, minus at 0.23.
        MouseAt(c.plus ? 0.5f + 0.27f : 0.5f - 0.27f, 0.3f);
        Press();
        frame();
        Release();
        frame();
        // Checked after both the press and the release frame, so a step taken on each of them
        // would show as a double step.
        EXPECT_NEAR(value, c.expected, 1e-5f) << c.start << " " << c.plus << " " << c.ctrl;
    }
}

TEST_F(WidgetsTest, AFrameWithoutAnEditFieldDropsTheFocus) {
    widgetState.focusItem = 4;
    widgetState.caret = 2;
    // Stands for an edit field drawn in the frame before. The first UI_BeginFrame therefore keeps
    // the focus; the second follows a frame without such a field and drops focus and caret.
    widgetState.editCount = 1;
    UI_BeginFrame();
    EXPECT_EQ(widgetState.focusItem, 4);
    UI_BeginFrame();
    EXPECT_EQ(widgetState.focusItem, -1);
    EXPECT_EQ(widgetState.caret, -1);
}

TEST_F(WidgetsTest, TheCaretBlinksOnRealTimeWhileTheGameStandsStill) {
    // With game time at zero only dt can move the blink: two frames of 0.15 make 0.3, and the
    // third would reach 0.45, past the limit.
    frameTimer.gameDt = 0;
    frameTimer.dt = 0.15f;
    UI_BeginFrame();
    UI_BeginFrame();
    EXPECT_NEAR(widgetState.caretBlink, 0.3f, 1e-6f);
    UI_BeginFrame(); // above 0.4 it starts again
    EXPECT_EQ(widgetState.caretBlink, 0);
}

// The first argument is the amount of darkening. Below 1 it becomes a grey that is subtracted from
// the picture; at 1 the result would be black anyway, and the quad is painted opaque black.
TEST_F(WidgetsTest, WhiteQuadDarkensOrPaintsBlack) {
    SKIN_DrawWhiteQuad(1, 0.1f, 0, 0, 1, 1);
    EXPECT_EQ(RS_GetBlend(), BLEND_OPAQUE);
    EXPECT_EQ(screenQuad[0].colour, QUAD_PackColour(0, 0, 0, 1));
    SKIN_DrawWhiteQuad(0.2f, 0.1f, 0, 0, 1, 1);
    EXPECT_EQ(RS_GetBlend(), BLEND_SUB);
    EXPECT_EQ(screenQuad[0].colour, QUAD_PackColour(0.2f, 0.2f, 0.2f, 1));
}

// The press and the release each have their own sound, and the completed click adds the click
// sound given to UI_SetSounds.
TEST_F(WidgetSoundsTest, TheFlatStyleButtonSoundsOnThePressAndOnTheRelease) {
    widgetState.flatStyle = true;
    UI_SetButtonHook(SKIN_ButtonCallback);  // the flat style comes before the skin
    int result = 0;
    bool clicked = false;
    auto frame = [&] {
        Frame([&] {
            ButtonArgs a;
            a.text = "a", a.x = 0.5f, a.y = 0.5f, a.value = 3, a.result = &result;
            clicked = UI_Button(a);
        });
    };
    MouseAt(0.5f, 0.5f);
    Press();
    frame();
    EXPECT_EQ(Started(), std::vector<std::string>{"SND_BUTTONDOWN"});
    frame();  // still held: the press sounded once
    EXPECT_TRUE(Started().empty());
    Release();
    frame();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(result, 3);
    // The names are in sorted order, not the order played. The extra parentheses keep the macro
    // from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(Started(), (std::vector<std::string>{"SND_BUTTONUP", "SND_UI_CLICK"}));
    // Selected now: a flat button whose value is chosen does not react.
    Press();
    frame();
    Release();
    frame();
    EXPECT_FALSE(clicked);
    EXPECT_TRUE(Started().empty());
}

// Only a flat button whose page item has a red of exactly full strength gets the glow quad; 0.9 is
// already too little.
TEST_F(WidgetsTest, AFlatButtonOfAFullRedPageItemGlowsRed) {
    const uint32_t glow = QUAD_PackColour(0.3f, 0.05f, 0.05f, 1);
    struct Case {
        const char* what;
        bool flat;
        float red;
        bool glows;
    } cases[] = {
        {"flat, red 1", true, 1.0f, true},
        {"flat, red 0.9", true, 0.9f, false},
        {"not flat, red 1", false, 1.0f, false},
    };
    for (const Case& c : cases) {
        widgetState = WidgetState{};
        widgetState.flatStyle = c.flat;
        PageText item;
        item.actionOrType = 4;
        item.r = c.red;
        item.x = item.y = 0.5f;
        // Without clearing, quads recorded in earlier cases would be counted again.
        rec.ClearCalls();
        Frame([&] { PAG_DrawText(&item, false); });
        const std::vector<uint32_t> colours = QuadColours();
        EXPECT_EQ(std::count(colours.begin(), colours.end(), glow), c.glows ? 1 : 0) << c.what;
        EXPECT_EQ(pageState.drawing, nullptr) << "the page's item is forgotten after it is drawn";
    }
    // Outside a page there is no item to take the colour from.
    widgetState = WidgetState{};
    widgetState.flatStyle = true;
    rec.ClearCalls();
    Frame([&] {
        ButtonArgs a;
        a.text = "a";
        UI_Button(a);
    });
    const std::vector<uint32_t> colours = QuadColours();
    EXPECT_EQ(std::count(colours.begin(), colours.end(), glow), 0);
}

TEST_F(WidgetsTest, TheSkinnedButtonThroughItsHook) {
    UI_SetButtonHook(SKIN_ButtonCallback);
    int result = 0;
    bool clicked = false;
    // Every call shares result, so once it holds 6, drawing with value 6 shows a selected button
    // and with 7 an unselected one.
    auto button = [&](int32_t value) {
        ButtonArgs a;
        a.text = "a", a.x = 0.5f, a.y = 0.5f, a.value = value, a.result = &result;
        clicked = UI_Button(a);
    };
    // A press and a release over it click it, and the value goes to the result.
    MouseAt(0.5f, 0.5f);
    Press();
    Frame([&] { button(6); });
    Release();
    Frame([&] { button(6); });
    EXPECT_TRUE(clicked);
    EXPECT_EQ(result, 6);

    // How the text is drawn: one draw of the glyph, two more for the glow.
    struct Case {
        const char* what;
        float mouseX;
        int32_t value;  // 6 = selected
        bool greyed, editor;
        size_t draws;
        bool dark;
    } cases[] = {
        {"selected, mouse away: glows", 0.9f, 6, false, false, 3, false},
        {"hovered: glows", 0.5f, 7, false, false, 3, false},
        {"neither", 0.9f, 7, false, false, 1, false},
        {"greyed and selected: dark, no glow", 0.9f, 6, true, false, 1, true},
        {"selected while the editor runs: no glow", 0.9f, 6, false, true, 1, false},
    };
    for (const Case& c : cases) {
        MouseAt(c.mouseX, 0.5f);
        editorState.active = c.editor;
        rec.ClearCalls();
        Frame([&] {
            UI_SetGreyed(c.greyed, false);
            button(c.value);
            UI_SetGreyed(false, false);
        });
        // Restored before the ASSERT below, which leaves the test at once on failure and would let
        // the editor flag reach later tests.
        editorState.active = false;
        const std::vector<uint32_t> colours = QuadColours();
        // Has to be an ASSERT because the next line reads colours[0], which does not exist when
        // nothing was drawn.
        ASSERT_EQ(colours.size(), c.draws) << c.what;
        EXPECT_EQ(Red(colours[0]) < 40, c.dark) << c.what << ": red " << Red(colours[0]);
    }

    // Hidden: nothing drawn, no id taken, never clicked.
    rec.ClearCalls();
    int32_t idAfter = 0;
    Frame([&] {
        UI_SetHidden(true);
        button(6);
        idAfter = widgetState.itemId;
    });
    EXPECT_FALSE(clicked);
    // A frame starts at id 1, so an unchanged 1 shows that the hidden button left the numbering
    // alone.
    EXPECT_EQ(idAfter, 1);
    EXPECT_TRUE(QuadColours().empty());
}

} // namespace

/*
 * Draws buttons, sliders, check boxes and labels and tests them against the mouse in the same
 * call, with no widget objects kept between frames. UI_BeginFrame restarts the item numbers and
 * UI_EndWidget moves to the next, so a widget is recognised from frame to frame by its place in
 * the order of calls. Presses, drags, focus and eased scales in widgetState hang on these numbers,
 * so that order should stay steady while a control is in use. Settings made before a widget apply
 * to it; UI_EndWidget clears the tooltip and rotation, while the scale lasts until the next frame.
 */
#include "ui/widgets.h"

#include <cmath>
#include <cstring>

#include "core/config.h"
#include "core/input.h"
#include "core/mathconst.h"
#include "core/timer.h"
#include "audio/sound.h"
#include "core/winmsg.h"
#include "render/fonts.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/text.h"
#include "render/textures.h"
#include "ui/pages.h"
#include "ui/skin.h"

WidgetState widgetState;

namespace {

WidgetState& ws = widgetState;

// Call this before FillRect, which sets neither texture nor blend; a change of either in between
// alters the rectangles that follow.
void BindWhite() {
    RS_SetTexture(TEX_Find("TEX_FX_WHITE"), 0);
    RS_SetBlend(BLEND_ALPHA);
}

// One untextured rectangle at the kit's depth (the white texture must be bound).
void FillRect(float x0, float y0, float x1, float y1, float r, float g, float b, float a) {
    QUAD_SetRect(x0, y0, x1, y1);
    QUAD_SetZ(ws.depth);
    QUAD_SetUV(0, 0, 1, 1);
    QUAD_SetColour(r, g, b, a);
    QUAD_Draw();
}

// Points on the edge do not count, so two widgets that share an edge are not both hit there.
bool StrictlyInside(float mx, float my, float x0, float y0, float x1, float y1) {
    return mx > x0 && mx < x1 && my > y0 && my < y1;
}

// Without a result pointer the choice goes to lastChosen, which UI_BeginFrame sets back to 0, so
// it has to be read within the frame.
void StoreValue(int* result, int32_t value) {
    if (result)
        *result = value;
    else
        ws.lastChosen = value;
}

// Plays an interface sample as a sound of category 1; false when there is none.
bool PlayInterface(SampleId id) {
    if (id == 0) return false;
    // A failed play returns 0, which the sound layer reads as "the sound
    // played last": only a real instance is moved to the interface sounds.
    const SoundHandle handle = SND_Play(id, false, -1, 1.0f, 0.0f);
    if (handle != 0) SND_SetCategory(1, handle);
    return true;
}

} // namespace

// ---- Frame protocol and settings ----------------------------------------------

void UI_BeginFrame() {
    // Copied before pressedItem is cleared below. On the frame of the release this copy is what
    // still tells UI_PressRelease which item was held.
    ws.pressedLastFrame = ws.pressedItem;
    ws.rotation = 0;
    ws.scale = 1;
    ws.lastChosen = 0;
    ws.itemId = 1;
    if (!inputState.leftDown) ws.pressedItem = -1;
    ws.mouseTakenLastFrame = ws.mouseTaken;
    ws.mouseTaken = false;
    ws.inputLocked = false;
    ws.hidden = false;
    // A text field counts itself here when it is drawn. If none was drawn since the last call, the
    // focus is dropped, so a field that has gone from the screen does not keep it.
    if (ws.editCount != 0) {
        ws.editCount = 0;
    } else {
        ws.focusItem = -1;
        ws.caret = -1;
    }
    // The caret blinks on real time, so it keeps blinking while the game stands still.
    ws.caretBlink += frameTimer.dt;
    if (ws.caretBlink > 0.4f) ws.caretBlink = 0;
}

// Puts back the values that last longer than a frame, then lets UI_BeginFrame set the rest. The
// eased scales must start at 1, because UI_EaseScale takes a scale near 1 to mean that the item is
// at rest.
void UI_Reset() {
    ws.alpha = 1;
    ws.tooltipTimer = 0;
    for (float& s : ws.itemScale) s = 1;
    ws.dragItem = -1;
    ws.focusItem = -1;
    UI_BeginFrame();
}

void UI_SetSounds(const char* select, const char* click, const char* type) {
    // Names are looked up once and kept as ids; an id of 0 makes the matching play function do
    // nothing and return false.
    ws.selectSound = SND_GetSampleID(select);
    ws.clickSound = SND_GetSampleID(click);
    ws.typeSound = SND_GetSampleID(type);
    UI_BeginFrame();
    UI_Reset();
}

void UI_SetSliderHook(SliderSkinHook hook) { ws.sliderHook = hook; }
void UI_SetButtonHook(ButtonSkinHook hook) { ws.buttonHook = hook; }
void UI_SetCheckBoxHook(CheckBoxSkinHook hook) { ws.checkBoxHook = hook; }

void UI_SetAlpha(float alpha) { ws.alpha = alpha; }
void UI_SetScale(float scale) { ws.scale = scale; }
void UI_SetRotation(float radians) { ws.rotation = radians; }
void UI_SetDepth(float z) {
    ws.depth = z;
    // Text has a depth of its own, so it is moved along with the rectangles.
    TXT_SetDepth(z);
}
// With reacts set, a greyed control can still become hot and be clicked in UI_PressRelease;
// without it, the control just blocks the mouse.
void UI_SetGreyed(bool greyed, bool reacts) {
    ws.greyed = greyed;
    ws.greyedReacts = reacts;
}
void UI_SetInputLocked(bool locked) { ws.inputLocked = locked; }
void UI_SetHidden(bool hidden) { ws.hidden = hidden; }

// Set this before the widget it belongs to, since UI_EndWidget empties it. A text such as "t:save"
// is a key: the record named "save" supplies the words, and if there is none the tooltip stays
// empty.
void UI_SetTooltip(const char16_t* text) {
    ws.tooltip[0] = 0;
    if (!text) return;
    if (text[0] == u't' && text[1] == u':') {
        char name[30];
        int32_t n = 0;
        // Stops at 29 characters to leave room for the terminator.
        for (const char16_t* p = text + 2; *p && n < 29; ++p) name[n++] = (char)*p;
        name[n] = 0;
        const PageText* record = PAG_FindTooltip(name);
        if (!record) return;
        text = record->text;
    }
    int32_t n = 0;
    for (; text[n] && n < UI_TOOLTIP_SIZE - 1; ++n) ws.tooltip[n] = text[n];
    ws.tooltip[n] = 0;
}

// Closes a widget and must run once for a widget that takes a number; left out, the next widget
// would share its press and scale state.
int32_t UI_EndWidget() {
    ws.tooltip[0] = 0;
    ws.rotation = 0;
    ws.itemId += 1;
    // The numbers wrap round to 0, which keeps them within itemScale.
    if (ws.itemId >= UI_MAX_ITEMS) ws.itemId = 0;
    return ws.itemId;
}

// ---- Shared widget logic ------------------------------------------------------------

void UI_MouseAt(float x, float y, float* mx, float* my) { QUAD_UnrotateMouse(ws.rotation, x, y, mx, my); }

int32_t UI_ItemIndex() { return ws.itemId >= 0 && ws.itemId < UI_MAX_ITEMS ? ws.itemId : 0; }

float UI_TextWidth(const char* text, float sx, float sy) {
    float w = 0;
    TXT_Measure8(text ? text : "", sx, sy, &w, nullptr, nullptr, 0, nullptr);
    return w;
}

// A hot key of 0 means that there is none, and it is turned away first because lastKey is also 0
// when no key was hit.
bool UI_CheckHotKey(int* result, int32_t value, int32_t hotKey) {
    if (hotKey == 0 || hotKey != inputState.lastKey) return false;
    StoreValue(result, value);
    return true;
}

// A click takes two steps. The press over item 5 stores 5 in pressedItem and returns false; when
// the button comes up over the same item, pressedLastFrame is still 5 and the result is true.
// Released elsewhere, it gives no click.
bool UI_PressRelease(bool inside) {
    ws.hot = false;
    if (!inside || ws.mouseTaken || ws.inputLocked) return false;
    // The first widget to claim the mouse keeps it for the frame. A greyed one claims it too, so
    // widgets called later do not react through it.
    ws.mouseTaken = true;
    const int32_t id = ws.itemId;
    // While another item is held, this one does not become hot.
    if (!(ws.pressedLastFrame == -1 || ws.pressedLastFrame == id)) return false;
    if (ws.greyed && !ws.greyedReacts) return false;
    ws.hot = true;
    if (inputState.leftDown) {
        // The press has to begin here: moving onto the item with the button already down does not
        // select it.
        if (inputState.leftClicked && ws.pressedItem == -1) ws.pressedItem = id;
        return false;
    }
    if (ws.pressedLastFrame == id) return true;
    UI_UpdateTooltip();
    return false;
}

void UI_EaseScale(bool hot) {
    float& s = ws.itemScale[UI_ItemIndex()];
    // The sound plays when the mouse arrives at an item at rest. The growing scale then leaves
    // this narrow range, which keeps the sound from repeating until the item has shrunk back.
    if (hot && s >= 1.0f && s < 1.001f) UI_PlayHoverSound();
    // Moves a share of the remaining way: a frame of 0.0125 s gives 0.25, so 1.0 becomes 1.025.
    // The cap at 1 keeps a long frame from overshooting the target.
    const float k = std::fmin(frameTimer.dt / 0.05f, 1.0f);
    const float target = hot ? 1.1f : 1.0f;
    s += (target - s) * k;
}

// ---- Buttons ------------------------------------------------------------------------

bool UI_Button(ButtonArgs args) {
    // The flat style goes before the hook, and either one replaces the whole button; nothing below
    // runs then.
    if (ws.flatStyle) return UI_FlatButton(args.result, args.value, args.text, args.x, args.y, args.sizeHint, args.hotKey);
    if (ws.buttonHook) return ws.buttonHook(args.result, args.value, args.text, args.x, args.y, args.sizeHint, args.hotKey);
    if (ws.hidden) return false;
    const float s = ws.scale;
    TXT_SetBox(-1, 0, 2, 1);
    const float w = UI_TextWidth(args.text, 1.2f, 1.6f);
    args.sizeHint = w;
    // The width is measured at scale 1 and scaled here with its margin: 0.2 at scale 1 gives a
    // half width of 0.1 + 0.035 + 0.005 = 0.14.
    const float halfW = s * (w / 2 + 0.035f) + 0.005f, halfH = s * 0.07f;
    const float x = args.x, y = args.y;

    UI_CheckHotKey(args.result, args.value, args.hotKey);
    float mx, my;
    // The mouse is turned back by the widget's rotation, so the test can use an upright rectangle.
    UI_MouseAt(x, y, &mx, &my);
    const bool clicked = UI_PressRelease(StrictlyInside(mx, my, x - halfW, y - halfH, x + halfW, y + halfH));
    const bool hot = ws.hot;
    if (clicked) {
        UI_PlayClickSound();
        // Set before UI_EaseScale, which brings the jump back down over the next frames.
        ws.itemScale[UI_ItemIndex()] = 1.4f;
        StoreValue(args.result, args.value);
    }
    UI_EaseScale(hot);

    // Read after the hot key and the click have been stored, so a new choice is coloured on the
    // same frame.
    const bool selected = args.result && *args.result == args.value;
    if (hot && inputState.leftDown)
        TXT_SetColour(0.5f, 0.4f, 0.3f);
    else if (hot)
        TXT_SetColour(0.5f, 0.45f, 0.4f);
    else if (selected)
        TXT_SetColour(0.5f, 0.4f, 0.3f);
    else
        TXT_SetColour(0.5f, 0.5f, 0.5f);
    TXT_SetBox(x, y, -100, 0);
    TXT_SetTransform(ws.rotation, x, y);
    TXT_Draw8(args.text, ws.greyed ? ws.alpha * 0.5f : ws.alpha, 1.2f * s, 1.6f * s, 'c');
    UI_EndWidget();
    return clicked;
}

// A small button with a look of its own: it takes no part in the scale, the rotation, the alpha or
// the hooks, and reports through lastChosen as well as the return value.
bool UI_BoxButton(int32_t value, const char* text, float x, float y) {
    TXT_SetBox(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f);
    FNT_Select(FONT_ARIAL);
    const float w = UI_TextWidth(text, 0.4f, 0.5f);
    const float m = (w + 0.025f) / 2;
    const float o = y - 0.003f;
    const float ox0 = x - m, oy0 = o - 0.026f, ox1 = x + m, oy1 = o + 0.026f;
    // The border is 4/3 as large vertically as horizontally (0.0025 and 0.00333), which looks even
    // on a 4:3 screen where both axes run from 0 to 1.
    const float ix0 = ox0 + 0.0025f, iy0 = oy0 + 0.0033333334f, ix1 = ox1 - 0.0025f, iy1 = oy1 - 0.0033333334f;

    const float mx = inputState.mouseX, my = inputState.mouseY;
    const bool clicked = UI_PressRelease(StrictlyInside(mx, my, ix0, iy0, ix1, iy1));
    const bool hot = ws.hot;
    if (clicked) ws.lastChosen = value;

    BindWhite();
    const bool down = hot && inputState.leftDown;
    // The shorter shadow makes the held button look pushed in.
    const float shadow = down ? 0.005f : 0.01f;
    FillRect(ox0 + shadow, oy0 + shadow, ox1 + shadow, oy1 + shadow, 0, 0, 0, 0.15f);
    FillRect(ox0, oy0, ox1, oy1, 0, 0, 0, 1);
    const float c = down ? 0.44f : hot ? 0.47f : 0.5f;
    FillRect(ix0, iy0, ix1, iy1, c, c, c, 1);
    // Darkens the lower half, from the middle line o down, for a simple shading.
    FillRect(ix0, o, ix1, iy1, c - 0.05f, c - 0.05f, c - 0.05f, 1);

    FNT_Select(FONT_ARIAL);
    TXT_SetBox(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f);
    TXT_SetBlend(BLEND_SUB);
    TXT_SetColour(0.4f, 0.4f, 0.4f);
    TXT_Draw8(text, 1, 0.4f, 0.5f, 'C');
    // Puts the game font back for the text that follows.
    FNT_Select(FONT_GAME);
    UI_EndWidget();
    return clicked;
}

bool UI_FlatButton(int* result, int32_t value, const char* text, float x, float y, float, int32_t hotKey) {
    const float s = ws.scale;
    FNT_Select(FONT_ARIAL);
    TXT_SetBox(-1, 0, 2, 1);
    const float w = UI_TextWidth(text, 1.4f * s, 1.8f * s);
    const float halfW = (w + 0.08f * s) / 2, halfH = 0.08f * s;
    const float cy = y - 0.01f * s;
    // Taken before the click is handled, so a button chosen on this frame gets its selected face
    // on the next one.
    const bool selected = result && *result == value;

    UI_CheckHotKey(result, value, hotKey);
    const bool greyedBefore = ws.greyed, reactsBefore = ws.greyedReacts;
    // A greyed or selected flat button does not react.
    if (ws.greyed || selected) ws.greyed = true, ws.greyedReacts = false;
    const int32_t pressedBefore = ws.pressedItem;
    const bool clicked = UI_PressRelease(
        StrictlyInside(inputState.mouseX, inputState.mouseY, x - halfW, cy - halfH, x + halfW, cy + halfH));
    ws.greyed = greyedBefore, ws.greyedReacts = reactsBefore;
    const bool hot = ws.hot;
    // The flat button sounds on the press as well as on the release.
    if (ws.pressedItem == ws.itemId && pressedBefore != ws.itemId) PlayInterface(SND_GetSampleID("SND_BUTTONDOWN"));
    if (clicked) {
        PlayInterface(SND_GetSampleID("SND_BUTTONUP"));
        UI_PlayClickSound();
        ws.itemScale[UI_ItemIndex()] = 1.4f;
        StoreValue(result, value);
    }
    UI_EaseScale(hot);

    BindWhite();
    // The size of one pixel on a screen that spans 0 to 1; the black rectangle sticks out by that
    // much and forms the outline.
    const float px = 1.0f / (float)appConfig.width, py = 1.0f / (float)appConfig.height;
    FillRect(x - halfW - px, cy - halfH - py, x + halfW + px, cy + halfH + py, 0, 0, 0, ws.alpha);
    const float face = ws.greyed ? 0.2f : selected ? 0.5f : !hot ? 0.3f : inputState.leftDown ? 0.5f : 0.4f;
    FillRect(x - halfW, cy - halfH, x + halfW, cy + halfH, face, face, face, ws.alpha);
    // A page text item in full red marks its button with a red glow.
    if (pageState.drawing && pageState.drawing->r == 1.0f) {
        RS_SetBlend(BLEND_ADD);
        FillRect(x - halfW, cy - halfH, x + halfW, cy + halfH, ws.alpha * 0.3f, ws.alpha * 0.05f, ws.alpha * 0.05f, 1);
    }
    FNT_Select(FONT_ARIAL);
    TXT_SetBox(x, y, -100, 0);
    // The text is subtracted from the face, so it comes out darker than the button.
    TXT_SetBlend(BLEND_SUB);
    TXT_SetColour(ws.alpha * 0.4f, ws.alpha * 0.4f, ws.alpha * 0.4f);
    TXT_Draw8(text, ws.greyed ? 0.5f : 1.0f, 1.4f * s, 1.8f * s, 'c');
    UI_EndWidget();
    return clicked;
}

// Acts on the press itself, without the hold and release steps of UI_PressRelease, and a selected
// button does not react to the mouse.
bool UI_ImageButton(int* result, int32_t value, int32_t textureNormal, int32_t textureSelected, float x, float y,
                    float halfW, float halfH, int32_t hotKey, bool mirror, bool quarterTurn) {
    if (ws.hidden) return false;
    const float s = ws.scale;
    const float hw = s * halfW;
    // A negative halfH asks for a shape that looks square on a 4:3 screen: a half width of 0.03
    // gives a half height of 0.04.
    const float hh = halfH < 0 ? s * halfW * 4.0f / 3.0f : s * halfH;
    const bool selected = result && *result == value;

    UI_CheckHotKey(result, value, hotKey);
    float mx, my;
    UI_MouseAt(x, y, &mx, &my);
    const bool hit = !ws.greyed && !ws.inputLocked && !selected &&
                     StrictlyInside(mx, my, x - hw, y - hh, x + hw, y + hh);
    bool pressed = false;
    if (hit) {
        ws.mouseTaken = true;
        if (inputState.leftClicked) {
            // The press is taken: no later widget or game code sees it.
            inputState.leftClicked = 0;
            UI_PlayClickSound();
            ws.itemScale[UI_ItemIndex()] = 1.7f;
            StoreValue(result, value);
            pressed = true;
        } else {
            UI_UpdateTooltip();
        }
    }
    UI_EaseScale(hit);

    RS_SetTexture(selected || hit ? textureSelected : textureNormal, 0);
    RS_SetBlend(BLEND_ALPHA);
    QUAD_SetRect(x - hw, y - hh, x + hw, y + hh);
    QUAD_SetZ(ws.depth);
    const float grey = ws.greyed ? 0.3f : 0.5f;
    QUAD_SetColour(grey, grey, grey, ws.alpha);
    // Swapping the left and right texture edges mirrors the picture, so one arrow texture serves
    // both ends of a slider.
    if (mirror)
        QUAD_SetUV(0.99f, 0.01f, 0.01f, 0.99f);
    else
        QUAD_SetUV(0.01f, 0.01f, 0.99f, 0.99f);
    if (quarterTurn) QUAD_RotateAbout(MATH_PI / 2, x, y);
    QUAD_RotateAbout(ws.rotation, x, y);
    QUAD_Draw();
    UI_EndWidget();
    return pressed;
}

// A null value is allowed: the box is drawn unchecked and a click changes nothing.
void UI_CheckBox(int* value, float x, float y, float size) {
    if (ws.checkBoxHook) {
        ws.checkBoxHook(value, x, y, size);
        return;
    }
    const float e = size * 0.07f, eh = e * 4.0f / 3.0f;
    if (!ws.mouseTaken && !ws.greyed && !ws.inputLocked &&
        StrictlyInside(inputState.mouseX, inputState.mouseY, x - e, y - eh, x + e, y + eh)) {
        ws.mouseTaken = true;
        if (inputState.leftClicked && value) {
            UI_PlayClickSound();
            *value = *value == 0 ? 1 : 0;
        } else {
            UI_UpdateTooltip();
        }
    }
    RS_SetTexture(TEX_Find("TEX_CHECKBOX"), 0);
    RS_SetBlend(BLEND_ALPHA);
    QUAD_SetRect(x - e, y - eh, x + e, y + eh);
    QUAD_SetZ(ws.depth);
    QUAD_SetColour(ws.alpha * 0.5f, ws.alpha * 0.5f, ws.alpha * 0.5f, 1);
    // The two states sit in the left half of one texture, checked in the lower quarter and
    // unchecked in the upper.
    if (value && *value != 0)
        QUAD_SetUV(0, 0.5f, 0.5f, 1);
    else
        QUAD_SetUV(0, 0, 0.5f, 0.5f);
    QUAD_Draw();
    UI_EndWidget();
}

// ---- Slider -------------------------------------------------------------------------

void UI_Slider(SliderArgs args) {
    float labelX = 0.9f, labelY = 1.3f;
    if (ws.flatStyle) {
        args.style = 3;
        labelX = 1.26f, labelY = 1.82f;
    } else if (ws.sliderHook) {
        ws.sliderHook(args.value, args.text, args.x, args.y, args.width, args.style);
        return;
    }
    if (ws.hidden) return;
    const float s = ws.scale;
    // With no value to edit, the slider works on this local one and shows half full.
    float scratch = 0.5f;
    float* value = args.value ? args.value : &scratch;
    float v = *value;
    const float entry = *value;
    const float x = args.x, y = args.y;
    if (args.width < 0) {
        TXT_SetBox(-1, 0, 2, 1);
        args.width = UI_TextWidth(args.text, 1.3f * s, 1.6f * s) + 0.035f;
    }
    const float hw = s * args.width, hh = s * 0.07f;
    const int32_t id = ws.itemId;

    float mx, my;
    UI_MouseAt(x, y, &mx, &my);
    const bool inside = StrictlyInside(mx, my, x - hw, y - hh, x + hw, y + hh);
    // Once a drag has begun it goes on outside the bar for as long as the button is held.
    const bool hit = !ws.inputLocked && (inside || (inputState.leftDown && ws.dragItem == id));
    ws.hot = hit;
    if (hit) {
        ws.mouseTaken = true;
        if (inputState.leftClicked) {
            ws.itemScale[UI_ItemIndex()] = 1.4f;
            // The press is used up here, so the step buttons further down do not take it as their
            // own.
            inputState.leftClicked = 0;
            ws.dragItem = id;
        }
        if (!inputState.leftDown) ws.dragItem = -1;
        if (ws.dragItem == id) {
            // The share of the bar left of the mouse plus 0.01: the middle gives 0.51. That makes
            // 1 reachable just inside the right edge; 0 is reached by dragging a little past the
            // left one.
            v = (mx - (x - hw)) / (2 * hw) + 0.01f;
            v = v < 0 ? 0 : v > 1 ? 1 : v;
        }
    } else if (ws.dragItem == id) {
        // The button came up outside the bar or input was locked, so the drag ends.
        ws.dragItem = -1;
    }
    UI_EaseScale(hit);

    const float left = x - hw, edge = left + 2 * hw * entry;
    const TexHandle bar = TEX_Find("TEX_BAR");
    if (args.style == 3 || args.style == 4) {
        BindWhite();
        FillRect(left, y - hh, edge, y + hh, 0.3f, 0.3f, 0.3f, ws.alpha);
        FillRect(edge, y - hh, x + hw, y + hh, 0.15f, 0.15f, 0.15f, ws.alpha);
    } else if (TEX_HasAlpha(bar)) {
        RS_SetTexture(bar, 0);
        RS_SetBlend(BLEND_ALPHA);
        const float g = ws.alpha * 0.5f;
        QUAD_SetZ(ws.depth);
        QUAD_SetRect(left, y - hh, edge, y + hh);
        QUAD_SetUV(0, 0.5f, entry, 1);
        QUAD_SetColour(g, g, g, 1);
        QUAD_Draw();
        QUAD_SetRect(edge, y - hh, x + hw, y + hh);
        QUAD_SetUV(entry, 0, 1, 0.5f);
        QUAD_Draw();
    } else {
        // Without alpha the bar is added as light, so a button frame is drawn first to give it a
        // background.
        SKIN_DrawButtonFrame(2, id, x, y, hw, hh, 0, ws.hot, false, ws.greyed, false);
        RS_SetTexture(bar, 0);
        RS_SetBlend(BLEND_ADD);
        QUAD_SetZ(ws.depth);
        QUAD_SetRect(left, y - hh, edge, y + hh);
        QUAD_SetUV(0, 0, entry, 1);
        QUAD_SetColour(0.5f, 0.5f, 0.5f, ws.alpha);
        QUAD_Draw();
    }

    TXT_SetBox(x, y, -100, 0);
    TXT_SetColour(0.5f, 0.5f, 0.5f);
    TXT_Draw8(args.text, ws.alpha, labelX * s, labelY * s, 'c');
    // The slider's number ends here, before the step buttons, which are widgets themselves and
    // take the numbers that follow.
    UI_EndWidget();

    if (ws.sliderArrowSize > 0) {
        // Holding Ctrl makes the steps ten times finer.
        const float step = (inputState.modifiers & INP_CTRL) ? 0.01f : 0.1f;
        bool down = false, up = false;
        if (args.style == 1) {
            const TexHandle off = TEX_Find("TEX_ARROWOFF"), on = TEX_Find("TEX_ARROWON");
            const float dx = (ws.sliderArrowGap + args.width) * s;
            down = UI_ImageButton(nullptr, 0, off, on, x - dx, y, ws.sliderArrowSize, -1, 0, true, false);
            up = UI_ImageButton(nullptr, 0, off, on, x + dx, y, ws.sliderArrowSize, -1, 0, false, false);
        } else if (args.style == 2 || args.style == 3) {
            const float dx = s * (args.width + 0.07f);
            ButtonArgs minus;
            minus.text = "-", minus.x = x - dx, minus.y = y;
            down = UI_Button(minus);
            ButtonArgs plus = minus;
            plus.text = "+", plus.x = x + dx;
            up = UI_Button(plus);
        }
        // The steps work on the value after dragging and stay in range: 0.95 plus 0.1 becomes 1.
        if (down) v = std::fmax(v - step, 0.0f);
        if (up) v = std::fmin(v + step, 1.0f);
    }
    *value = v;
}

// ---- Label, panels, tooltips, sounds -------------------------------------------------

void UI_Label(const char* text, float x, float y) {
    if (ws.hidden) return;
    const float s = ws.scale;
    TXT_SetBox(-1, 0, 2, 1);
    const float w = UI_TextWidth(text, 1.6f * s, 1.9f * s);
    const float halfW = w / 2 + 0.05f * s, halfH = 0.08f * s;
    BindWhite();
    FillRect(x - halfW, y - halfH, x + halfW, y + halfH, 0, 0, 0, ws.alpha * 0.3f);
    TXT_SetBox(x - 0.5f, y, x + 0.5f, y + 0.5f);
    TXT_SetTransform(ws.rotation, x, y);
    TXT_SetColour(0.5f, 0.5f, 0.5f);
    TXT_Draw8(text, ws.alpha, 1.6f * s, 1.9f * s, 'c');
    UI_EndWidget();
}

// Draws by type: 0 is a skinned window, 1 a black box with an outline one pixel wide, 2 a
// see-through panel with shadow and border. Other types draw nothing. The larger rectangles go
// first, and what the inner one leaves uncovered becomes the edge.
void UI_Frame(int32_t type, float left, float top, float right, float bottom, float alpha) {
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    const float hw = (right - left) / 2, hh = (bottom - top) / 2;
    if (type == 0) {
        SKIN_DrawWindow(cx, cy, hw, hh, alpha);
    } else if (type == 1) {
        BindWhite();
        const float px = 1.0f / (float)appConfig.width, py = 1.0f / (float)appConfig.height;
        FillRect(cx - hw - px, cy - hh - py, cx + hw + px, cy + hh + py, 0.3f, 0.3f, 0.3f, alpha);
        FillRect(cx - hw, cy - hh, cx + hw, cy + hh, 0, 0, 0, alpha);
    } else if (type == 2) {
        BindWhite();
        const float gx = hw + 0.002f, gy = hh + 0.0026666669f;
        FillRect(cx - gx + 0.004f, cy - gy + 0.006666667f, cx + gx + 0.004f, cy + gy + 0.006666667f, 0, 0, 0,
                 alpha * 0.15f);
        FillRect(cx - gx, cy - gy, cx + gx, cy + gy, 0.5f, 0.5f, 0.5f, alpha * 0.5f);
        FillRect(cx - hw, cy - hh, cx + hw, cy + hh, 0, 0, 0, alpha * 0.6f);
    }
}

// Times how long the mouse has rested on one tooltip. The timer grows, up to 1 s, while the text
// is the same and the mouse stays within 0.015 of the point stored with it. A new text or place is
// taken over when the timer is at 0; nothing here lowers it.
void UI_UpdateTooltip() {
    if (ws.tooltip[0] == 0) return;
    const float mx = inputState.mouseX, my = inputState.mouseY;
    bool same = true;
    for (int32_t i = 0; i < UI_TOOLTIP_SIZE; ++i) {
        if (ws.tooltip[i] != ws.shownTooltip[i]) {
            same = false;
            break;
        }
        // Both texts end here, so what lies behind the terminator does not count as a difference.
        if (ws.tooltip[i] == 0) break;
    }
    if (same && std::fabs(mx - ws.tooltipMouseX) < 0.015f && std::fabs(my - ws.tooltipMouseY) < 0.015f) {
        ws.tooltipTimer = std::fmin(ws.tooltipTimer + frameTimer.dt, 1.0f);
    } else if (ws.tooltipTimer == 0) {
        std::memcpy(ws.shownTooltip, ws.tooltip, sizeof ws.shownTooltip);
        ws.tooltipMouseX = mx;
        ws.tooltipMouseY = my;
    }
}

bool UI_PlayHoverSound() { return PlayInterface(ws.selectSound); }
bool UI_PlayClickSound() { return PlayInterface(ws.clickSound); }
bool UI_PlayTypeSound() { return PlayInterface(ws.typeSound); }

/*
 * Draws text buttons, sliders, window panels and light bands as textured quads, and handles the
 * mouse for the two widgets in the same call that draws them. Both widget callbacks take
 * position-independent state such as scale, alpha and the input lock from the shared widgetState,
 * and finish with UI_EndWidget. Drawing follows one pattern: texture and blend are set, then the
 * shared quad's rectangle, texture coordinates and colour, then QUAD_Draw. Windows and bands take
 * their depth from textState, the widgets' quads from widgetState.
 */
#include "ui/skin.h"

#include <cmath>
#include <initializer_list>

#include "core/input.h"
#include "core/timer.h"
#include "editor/editor.h"
#include "render/maths.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/text.h"
#include "render/textures.h"
#include "ui/modes.h"
#include "ui/widgets.h"

SkinState skinState;

namespace {

WidgetState& ws = widgetState;

// The width of a label on one line: measured in a box wider than the screen.
float LineWidth(const char* text, float sx, float sy) {
    // This replaces the current text box, so a caller that draws text must set its own box
    // afterwards, as SKIN_ButtonCallback does.
    TXT_SetBox(-1, 0, 2, 1);
    return UI_TextWidth(text, sx, sy);
}

// Sets corner k's colour to black (the edge caps fade out toward it).
void BlackCorner(int k) { screenQuad[k].colour = QUAD_PackColour(0, 0, 0, 1); }

// One strip of the edge frame with two corners fading to black.
void Strip(float x0, float y0, float x1, float y1, float u0, float u1, bool turned, int blackA, int blackB,
           float grey) {
    QUAD_SetRect(x0, y0, x1, y1);
    if (turned)
        QUAD_SetUVRotated(u0, 0, u1, 1);
    else
        QUAD_SetUV(u0, 0, u1, 1);
    // The even colour goes first because BlackCorner then overwrites single corners of it. Corners
    // 0 and 1 are the top left and right, 2 and 3 the bottom ones; -1 leaves a corner alone.
    QUAD_SetColour(grey, grey, grey, 1);
    if (blackA >= 0) BlackCorner(blackA);
    if (blackB >= 0) BlackCorner(blackB);
    QUAD_Draw();
}

} // namespace

bool SKIN_ButtonCallback(int* result, int32_t value, const char* text, float x, float y, float, int32_t hotKey) {
    if (ws.hidden) return false;
    const float s = ws.scale;
    const float w = LineWidth(text, 1.2f, 1.6f);
    // The text is measured unscaled and s applied here, with a fixed 0.005 margin on top: a width
    // of 0.3 gives 0.19 at scale 1 and 0.375 at scale 2.
    const float halfW = s * (w / 2 + 0.035f) + 0.005f, halfH = 0.07f * s;

    UI_CheckHotKey(result, value, hotKey);
    float mx, my;
    UI_MouseAt(x, y, &mx, &my);
    const bool inside = mx > x - halfW && mx < x + halfW && my > y - halfH && my < y + halfH;
    // Read before UI_PressRelease, so that hovered depends on whether the mouse was taken before
    // this button handled it.
    const bool wasTaken = ws.mouseTaken;
    const bool clicked = UI_PressRelease(inside);
    const bool hot = ws.hot;
    const bool hovered = inside && !wasTaken && !ws.inputLocked;
    if (clicked) {
        UI_PlayClickSound();
        ws.itemScale[UI_ItemIndex()] = 1.4f;
        if (result)
            *result = value;
        else
            ws.lastChosen = value;
    }
    UI_EaseScale(hot);

    // The frame is told it is not selected even when *result equals value; a chosen button is
    // marked by the glowing text below instead.
    SKIN_DrawButtonFrame(0, ws.itemId, x, y, halfW, halfH, ws.rotation, hot, false, ws.greyed, result != nullptr);
    const float a = ws.alpha;
    if (ws.greyed) {
        TXT_SetColour(0.1f * a, 0.1f * a, 0.1f * a);
    } else {
        const float b = MATH_RandomFloat(0.3f, 0.1f);
        TXT_SetColour(0.3f * a, 0.3f * a, b * a);
    }
    TXT_SetBlend(BLEND_ADD);
    TXT_SetBox(x, y, -100, 0);
    TXT_SetTransform(ws.rotation, x, y);
    TXT_Draw8(text, a, 1.2f * s, 1.6f * s, 'c');

    // Tested after the click has stored its value, so a newly chosen button glows in the same
    // frame.
    const bool selected = result && *result == value;
    if (!ws.greyed && (hovered || selected) && !editorState.active) {
        const float sc = ws.itemScale[UI_ItemIndex()];
        for (int i = 0; i < 2; ++i) {
            // The first pass redraws the text at its own size, the second slightly larger: with an
            // item scale of 1 the factors are 1.02 across and 1.09 down. The 1.4 set by a click
            // makes the second pass swell to about 1.03 and 1.13.
            const float ga = (2 + 0.04f * (float)i * sc) / 2;
            const float gb = 1 + 0.1f * (float)i * sc;
            const float jx = MATH_RandomFloat(-0.005f, 0.01f) / 2;
            const float jy = MATH_RandomFloat(-0.005f, 0.01f) / 2;
            TXT_SetBox(x + jx, y + jy, -100, 0);
            TXT_SetBlend(BLEND_ADD);
            TXT_SetColour(0.1f * a, 0.2f * a, 0.45f * a);
            TXT_Draw8(text, 1, ga * 1.2f * s, ((1 - ga) / 2 + gb) * 1.6f * s, 'c');
        }
    }
    UI_EndWidget();
    return clicked;
}

void SKIN_SliderCallback(float* value, const char* text, float x, float y, float width, int32_t) {
    const float s = ws.scale;
    float scratch = 0.5f;
    // Without a variable the slider still works on a local 0.5, and the result is dropped.
    if (!value) value = &scratch;
    float v = *value;
    // The bar is drawn from this entry value, so a drag shows one frame after it changes v.
    const float entry = *value;
    if (width < 0) width = LineWidth(text, 1.3f * s, 1.6f * s) + 0.035f;
    const float hw = s * width, hh = 0.07f * s;
    const int32_t id = ws.itemId;

    float mx, my;
    UI_MouseAt(x, y, &mx, &my);
    const bool inside = !ws.inputLocked && mx > x - hw && mx < x + hw && my > y - hh && my < y + hh;
    ws.hot = inside;
    if (inside) {
        ws.mouseTaken = true;
        bool dragging = false;
        if (inputState.leftClicked) {
            UI_PlayClickSound();
            // A fresh press starts a drag; a held button continues it only while dragItem names
            // this slider. Hovering without a drag clears dragItem.
            dragging = true;
        } else if (inputState.leftDown && ws.dragItem == id) {
            dragging = true;
        }
        if (dragging) {
            inputState.leftClicked = 0;
            ws.itemScale[UI_ItemIndex()] = 1.4f;
            ws.dragItem = id;
            // With x 0.5 and hw 0.2, a mouse at 0.4 gives 0.25 + 0.01 = 0.26. The added hundredth
            // lets the bar reach a full 1 just before its right end.
            v = (mx - (x - hw)) / (2 * hw) + 0.01f;
            v = v < 0 ? 0 : v > 1 ? 1 : v;
        } else {
            ws.dragItem = -1;
        }
    }
    UI_EaseScale(inside);

    RS_SetTexture(TEX_Find("TEX_BAR"), 0);
    RS_SetBlend(BLEND_ALPHA);
    const float g = ws.alpha * 0.5f;
    QUAD_SetZ(ws.depth);
    QUAD_SetColour(g, g, g, 1);
    QUAD_SetRect(x - hw, y - hh, x + hw, y + hh);
    QUAD_SetUV(0, 0, 1, 0.5f);
    QUAD_Draw();
    // The part right of the value is painted over with the lower half of the texture. Starting u
    // at entry as well keeps the pattern aligned with the bar beneath.
    QUAD_SetRect(x - hw + 2 * hw * entry, y - hh, x + hw, y + hh);
    QUAD_SetUV(entry, 0.5f, 1, 1);
    QUAD_Draw();
    UI_EndWidget();
    *value = v;
}

void SKIN_DrawButtonFrame(int32_t kind, int32_t, float x, float y, float halfW, float halfH, float angle, bool hot,
                          bool selected, bool greyed, bool hasResult) {
    if (kind == 0) return;
    RS_SetTexture(TEX_Find("TEX_BUTTON"), 0);
    RS_SetBlend(BLEND_ALPHA);
    // The end pieces keep a width tied to the height while the middle stretches: halfW 0.19 and
    // halfH 0.07 give ends of 0.0525. On a narrow button t becomes halfW, the ends meet at x and
    // the middle has no width.
    const float t = (halfW - 0.01f < halfH * 0.75f) ? halfW : halfH * 0.75f;
    const float grey = greyed ? 0.25f : (selected && hasResult) ? 0.4f : hot ? 0.6f : hasResult ? 0.4f : 0.5f;
    const bool lit = hot || selected;
    const float v0 = lit ? 0.5f : 0, v1 = lit ? 1 : 0.5f;
    const float xs[4] = {x - halfW, x - halfW + t, x + halfW - t, x + halfW};
    const float us[4] = {0, 0.25f, 0.75f, 1};
    QUAD_SetZ(ws.depth);
    for (int i = 0; i < 3; ++i) {
        QUAD_SetRect(xs[i], y - halfH, xs[i + 1], y + halfH);
        QUAD_SetUV(us[i], v0, us[i + 1], v1);
        QUAD_SetColour(grey, grey, grey, ws.alpha);
        // Each piece turns about the button's centre, not its own, so the three stay joined.
        QUAD_RotateAbout(angle, x, y);
        QUAD_Draw();
    }
}

void SKIN_DrawWindow(float cx, float cy, float halfW, float halfH, float alpha) {
    // For example, halfW 0.5 with halfH 0.03 takes this path. The bands follow the lower edge and
    // ignore cx and alpha.
    if (halfH < 0.05f && halfW > 0.45f) {
        const float edge = cy + halfH;
        SKIN_DrawWavyEdge(edge, 0.2f, 3.5f, 1, false);
        SKIN_DrawWavyEdge(edge, 0.4f, 6.5f, 0.4f, false);
        return;
    }
    RS_SetTexture(TEX_Find("TEX_WINDOW"), 0);
    RS_SetBlend(BLEND_ALPHA);
    const float x0 = cx - halfW, y0 = cy - halfH, x1 = cx + halfW, y1 = cy + halfH;
    QUAD_SetRect(x0, y0, x1, y1);
    QUAD_SetZ(textState.depth);
    const float ou = skinState.windowU, ov = skinState.windowV;
    // Texture coordinates come from the screen position, so the pattern stays fixed to the screen
    // and a moving window slides over it.
    QUAD_SetUV(ou + 5 * x0, ov + 3.7593985f * y0, ou + 5 * x1, ov + 3.7593985f * y1);
    QUAD_SetColour(0.4f, 0.4f, 0.4f, 0.7f * alpha);
    QUAD_Draw();
    SKIN_DrawPanelFrame(cx, cy, halfW, halfH, alpha);
}

void SKIN_DrawPanelFrame(float cx, float cy, float hw, float hh, float brightness) {
    // A new random start on each call makes the edges shimmer; the strips share it, so the left
    // and top caps join their strips at u0.
    const float u0 = MATH_RandomFloat(0, 1);
    RS_SetTexture(TEX_Find("TEX_WINDOWEDGE"), 0);
    RS_SetBlend(BLEND_ADD);
    QUAD_SetZ(textState.depth);
    const float g = 0.3f * brightness;
    for (const float e : {cy - hh, cy + hh}) {
        Strip(cx - hw, e - 0.015f, cx + hw, e + 0.015f, u0, u0 + 1.4f * hw, false, -1, -1, g);
        Strip(cx - hw - 0.005f, e - 0.015f, cx - hw, e + 0.015f, u0 - 0.05f * hw, u0, false, 0, 2, g);
        Strip(cx + hw, e - 0.015f, cx + hw + 0.005f, e + 0.015f, u0 + 0.7f * hw, u0 + 0.75f * hw, false, 1, 3, g);
    }
    for (const float f : {cx - hw, cx + hw}) {
        Strip(f - 0.01f, cy - hh, f + 0.01f, cy + hh, u0, u0 + 1.4f * hh, true, -1, -1, g);
        Strip(f - 0.01f, cy - hh - 0.0075f, f + 0.01f, cy - hh, u0 - 0.05f * hh, u0, true, 0, 1, g);
        Strip(f - 0.01f, cy + hh, f + 0.01f, cy + hh + 0.0075f, u0 + 0.7f * hh, u0 + 0.75f * hh, true, 2, 3, g);
    }
}

void SKIN_DrawWavyEdge(float y, float amplitude, float speed, float brightness, bool flip) {
    RS_SetTexture(TEX_Find("TEX_WINDOWEDGE"), 0);
    RS_SetBlend(BLEND_ADD);
    QUAD_SetZ(textState.depth);
    const float g = modeState.brightness * brightness;
    const float l = frameTimer.totalTime * 0.7f * speed;
    const float a = amplitude * 0.08f;
    auto centre = [&](float x) {
        // With flip the first sine is negated while the second stays, so the band's main swing is
        // mirrored about y.
        const float first = a * std::sin(l + (y + x) * 10);
        return y + (flip ? -first : first) + a * std::sin((y + x) * 6 + l / 2);
    };
    // The bracket stays between 0.25 and 1.25, and the last sine closes the band to nothing at x 0
    // and 1. An amplitude of 0.2 gives a = 0.016, so the half thickness never exceeds 0.018.
    auto half = [&](float x) { return a * (std::sin(x * 13 + 2 * l) / 2 + 0.75f) * 0.9f * std::sin(x * MATH_PI); };
    for (int i = 0; i < 32; ++i) {
        const float x0 = (float)i / 32, x1 = (float)(i + 1) / 32;
        // Neighbouring segments evaluate the same functions at their shared x, so they meet
        // without gaps.
        const float c0 = centre(x0), c1 = centre(x1), t0 = half(x0), t1 = half(x1);
        QUAD_SetCorners(x0, c0 - t0, x1, c1 - t1, x0, c0 + t0, x1, c1 + t1);
        QUAD_SetUV(3 * x0, 0, 3 * x1, 1);
        const float grey = g * std::sin(x0 * MATH_PI);
        QUAD_SetColour(grey, grey, grey, 1);
        QUAD_Draw();
    }
}

void SKIN_DrawWhiteQuad(float amount, float z, float x0, float y0, float x1, float y1) {
    RS_SetTexture(TEX_Find("TEX_FX_WHITE"), 0);
    QUAD_SetRect(x0, y0, x1, y1);
    QUAD_SetUV(0, 0, 1, 1);
    QUAD_SetZ(z);
    // The colour means opposite things in the two branches: black is painted directly here, while
    // below the amount is what gets subtracted from the picture, so 0 changes nothing.
    if (amount >= 0.999f) {
        RS_SetBlend(BLEND_OPAQUE);
        QUAD_SetColour(0, 0, 0, 1);
    } else {
        RS_SetBlend(BLEND_SUB);
        QUAD_SetColour(amount, amount, amount, 1);
    }
    QUAD_Draw();
}

void SKIN_RandomiseWindowTexture() {
    // Every window drawn until the next call uses this same offset, so overlapping windows show
    // one continuous pattern.
    skinState.windowU = MATH_RandomFloat(0, 1);
    skinState.windowV = MATH_RandomFloat(0, 1);
}

// Drawing the page in a slot: its pictures with their effects, its puppets and
// its texts and widgets under the page transform, and the actions they run.
#include "ui/pages.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/appwindow.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/input.h"
#include "core/mathconst.h"
#include "core/timer.h"
#include "render/camera.h"
#include "render/fonts.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/text.h"
#include "render/textures.h"
#include "ui/widgets.h"

namespace {

float ScreenW() { return (float)appConfig.width; }
float ScreenH() { return (float)appConfig.height; }

// Works in pixels, where both axes have the same unit, so a turn does not shear the shape. Both
// differences are taken before either output is written, because the new y still needs the old x.
void RotatePixel(float* x, float* y, float angle, float cx, float cy) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float dx = *x - cx, dy = *y - cy;
    *x = cx + dx * c - dy * s;
    *y = cy + dx * s + dy * c;
}

// The page transform of the screen quad: turn, zoom, move, turn about the screen centre.
void TransformQuad() {
    const PageState& ps = pageState;
    // The caller must have set the quad already, since each step changes it in place. Moving
    // between the two turns makes angle2 swing the offset around the screen centre while angle1
    // leaves it alone. PAG_DrawText repeats this order for its points, and the two must stay in
    // step or texts drift off their pictures.
    QUAD_RotateAbout(ps.angle1, 0.5f, 0.5f);
    QUAD_Scale(ps.zoom, 0.5f, 0.5f);
    QUAD_Move(ps.offsetX, ps.offsetY);
    QUAD_RotateAbout(ps.angle2, 0.5f, 0.5f);
}

// Turns a point in 0..1 screen units about the screen centre. Dividing y by 4/3 puts it in units
// of screen width, assuming a 4:3 screen. For example, (0.5, 1) becomes (0, 0.375), a quarter turn
// gives (-0.375, 0), and the result is (0.125, 0.5).
void TurnPoint(float* x, float* y, float angle) {
    if (angle == 0) return;
    float px = *x - 0.5f, py = (*y - 0.5f) / (4.0f / 3.0f);
    RotatePixel(&px, &py, angle, 0, 0);
    *x = px + 0.5f;
    *y = py * (4.0f / 3.0f) + 0.5f;
}

float Wrap(float v, float range) {
    // fmod keeps the sign of v, so a phase running backwards needs the range added: -0.25 with
    // range 1 becomes 0.75.
    v = std::fmod(v, range);
    return v < 0 ? v + range : v;
}

bool Bound(int32_t slot) { return slot >= 0 && slot < PAG_BIND_SLOTS; }

} // namespace

void PAG_SetFade(float fade) { pageState.fade = fade; }

void PAG_SetTransform(float offsetX, float offsetY, float zoom, float angle1, float angle2, bool puppetsIgnoreZoom) {
    PageState& ps = pageState;
    ps.offsetX = offsetX, ps.offsetY = offsetY, ps.zoom = zoom;
    ps.angle1 = angle1, ps.angle2 = angle2;
    ps.puppetsIgnoreZoom = puppetsIgnoreZoom;
}

// Sets all three depths together because widgets, texts and quads each keep their own. Pictures
// and placeholder boxes set their quad z again from widgetState.depth.
void PAG_SetDepthAll(float z) {
    UI_SetDepth(z);
    TXT_SetDepth(z);
    QUAD_SetZ(z);
}

// Stores the pointer itself, so the variable must outlive the binding; null unbinds. A slot holds
// either a toggle or a slider, so binding one kind drops the other. Slots outside 0..9 are
// ignored, and drawing a page leaves the bindings in place.
void PAG_BindToggle(int32_t slot, int* variable) {
    if (!Bound(slot)) return;
    pageState.toggles[slot] = variable;
    pageState.sliders[slot] = nullptr;
}

void PAG_BindSlider(int32_t slot, float* variable) {
    if (!Bound(slot)) return;
    pageState.sliders[slot] = variable;
    pageState.toggles[slot] = nullptr;
}

// Runs during drawing, from a clicked picture or widget. The two site actions open a page and end
// the game without touching the result; other actions become the value PAG_Draw returns, and the
// last one in a frame wins.
void PAG_DoAction(int32_t action) {
    if (action == PAG_ACTION_MAKER_SITE || action == PAG_ACTION_DISTRIBUTOR_SITE) {
        APP_OpenURL("%s?ref=game", action == PAG_ACTION_MAKER_SITE ? pageSites.maker : pageSites.distributor);
        appWindow.quit = 1;
        return;
    }
    pageState.result = action;
}

// Draws a page by name in slot 0, loading it if needed. The widgets are reset only when the page
// was newly loaded, so their state survives the following frames.
int32_t PAG_Show(const char* name, bool resetUi) {
    char cid[32] = "PAG";
    // The first three characters are replaced by the capital prefix, so "Pag_Title" becomes
    // "PAG_Title". Names of three characters or fewer, or null, leave just "PAG", and long ones
    // are cut to 31 characters in all.
    if (name && std::strlen(name) > 3) std::snprintf(cid + 3, sizeof cid - 3, "%s", name + 3);
    if (PAG_Load(cid, 0, true, false, false) && resetUi) UI_Reset();
    return PAG_Draw(0);
}

// Draws back to front: lower pictures and puppets, then texts and widgets, then the upper layer.
// Items report clicks through pageState.result, which is cleared first so that 0 means nothing was
// chosen this frame.
int32_t PAG_Draw(int32_t slot) {
    PageState& ps = pageState;
    PAG_SelectSlot(slot);
    ps.result = 0;
    PAG_DrawPictures(PAGE_BELOW);
    PAG_DrawPuppets(PAGE_BELOW);
    PAG_DrawTexts();
    FNT_Select(FONT_GAME);
    PAG_DrawPictures(PAGE_ABOVE);
    PAG_DrawPuppets(PAGE_ABOVE);
    const int32_t result = ps.result;
    // Fade and transform last for one draw, so callers must set them again before each frame that
    // needs them.
    ps.fade = 1;
    ps.offsetX = ps.offsetY = ps.angle1 = ps.angle2 = 0;
    ps.zoom = 1;
    return result;
}

void PAG_DrawPictures(int32_t layer) {
    Page& page = pageSlots[pageState.current];
    for (int32_t i = 0; i < page.pictureCount; ++i) {
        PagePicture& p = page.pictures[i];
        if (p.layer != layer || p.hidden) continue;
        // Textures -1 and 0 are panel styles rather than texture rows, so they go to the widget
        // module's frame and skip picture effects and clicks.
        if (p.texture == -1 || p.texture == 0) {
            UI_Frame(p.texture == -1 ? 1 : 0, p.x - p.halfW, p.y - p.halfH, p.x + p.halfW, p.y + p.halfH,
                     p.alpha * pageState.fade);
        } else {
            PAG_DrawPicture(&p);
        }
    }
}

// Changes screenQuad in place, so the quad's rectangle and UVs must be set first, and several
// effects on one picture add up in array order. Without advance the time step is 0 and the stored
// phases are drawn again unchanged.
void PAG_ApplyPictureEffect(PagePicture* picture, PictureEffect* e, bool advance) {
    const float dt = advance ? frameTimer.gameDt : 0;
    switch (e->type) {
    case PFX_TYPE_ROTATION:
        e->phase1 = Wrap(e->phase1 + e->p1 * dt, 2 * MATH_PI);
        QUAD_RotateAbout(e->phase1, picture->x, picture->y);
        break;
    case PFX_TYPE_UV_SCROLL:
        // Keeping the offsets within one texture repeat stops them growing until float precision
        // makes the scroll jerky.
        e->phase1 = Wrap(e->phase1 + e->p1 * dt, 1);
        e->phase2 = Wrap(e->phase2 + e->p2 * dt, 1);
        for (PRCT_Vect& c : screenQuad) c.u += e->phase1, c.v += e->phase2;
        break;
    case PFX_TYPE_WOBBLE: {
        // Different speeds keep the corners from moving in step; the whole pattern repeats after
        // four turns of the first corner.
        const float speeds[4] = {1, 1.5f, 0.75f, 1.25f};
        float* phases[4] = {&e->phase1, &e->phase2, &e->phase3, &e->phase4};
        for (int k = 0; k < 4; ++k) {
            *phases[k] += speeds[k] * e->p1 * dt;
            if (*phases[k] > 2 * MATH_PI) *phases[k] -= 2 * MATH_PI;
        }
        const float aw = e->p2 * ScreenW(), ah = e->p2 * ScreenH();
        const float out[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k) {
            // The constant outward push equals the swing, so with a positive p2 no corner comes
            // inside the original rectangle. With p2 0.01 on an 800 pixel wide screen, aw is 8 and
            // the left corners move between 0 and 16 pixels to the left.
            screenQuad[k].x += out[k][0] * aw + std::cos(*phases[k]) * aw;
            screenQuad[k].y += out[k][1] * ah + std::sin(*phases[k]) * ah;
        }
        break;
    }
    case PFX_TYPE_BREEZE: {
        // Neighbouring pictures lean by different amounts because the angle comes from the
        // position. Squaring keeps the sign of p1, so they all lean the same way.
        const float lean = std::cos(5 * picture->x - picture->y);
        const float angle = e->p1 * lean * lean;
        // Only the first two corners turn, about the middle of the opposite edge, so that edge
        // stays planted while the picture bends.
        const float px = (screenQuad[2].x + screenQuad[3].x) / 2, py = (screenQuad[2].y + screenQuad[3].y) / 2;
        RotatePixel(&screenQuad[0].x, &screenQuad[0].y, angle, px, py);
        RotatePixel(&screenQuad[1].x, &screenQuad[1].y, angle, px, py);
        break;
    }
    default:
        break;
    }
}

void PAG_DrawPicture(PagePicture* p) {
    const PageState& ps = pageState;
    const float f = ps.fade;
    RS_SetBlend((BlendMode)p->blend);
    RS_SetTexture(p->texture, 0);
    // Alpha blending fades through alpha. Other blend modes are dimmed through the colour instead:
    // at fade 0.5 a red of 0.8 becomes 0.4 and alpha is kept.
    if (f == 1)
        QUAD_SetColour(p->r, p->g, p->b, p->alpha);
    else if (p->blend == BLEND_ALPHA)
        QUAD_SetColour(p->r, p->g, p->b, p->alpha * f);
    else
        QUAD_SetColour(p->r * f, p->g * f, p->b * f, p->alpha);
    QUAD_SetZ(widgetState.depth);

    // The shortcut ignores the picture's own rectangle, rotation, effects and action. It handles
    // offsets only; a zoomed or turned page sends even a fullscreen picture down the general path,
    // where its own rectangle counts.
    if (p->fullscreen && ps.zoom == 1 && ps.angle1 == 0 && ps.angle2 == 0) {
        QUAD_SetRect(ps.offsetX, ps.offsetY, 1 + ps.offsetX, 1 + ps.offsetY);
        QUAD_DrawTexture(0, false, false, p->tu1 < p->tu0, p->tv1 < p->tv0);
        return;
    }
    if (p->actionId == PAG_ACTION_NEVER_DRAWN) return;
    const float x0 = p->x - p->halfW, y0 = p->y - p->halfH, x1 = p->x + p->halfW, y1 = p->y + p->halfH;
    QUAD_SetRect(x0, y0, x1, y1);
    QUAD_RotateAbout(p->rotation, p->x, p->y);
    QUAD_SetUV(p->tu0, p->tv0, p->tu1, p->tv1);
    for (PictureEffect& e : p->effects)
        if (e.type != 0) PAG_ApplyPictureEffect(p, &e, true);
    TransformQuad();

    if (p->actionId != 0) {
        const float mx = inputState.mouseX, my = inputState.mouseY;
        // Pictures of the lower layer are drawn before the widgets, so whether a widget has the
        // mouse is known only from the previous frame.
        if (mx > x0 && mx < x1 && my > y0 && my < y1 && !widgetState.mouseTakenLastFrame) {
            // A picture using exactly the first half of its texture in u or v has its highlighted
            // image in the other half, so hovering shifts 0..0.5 to 0.5..1. Others grow by 2.5
            // percent instead.
            if (p->tu1 == 0.5f) {
                for (PRCT_Vect& c : screenQuad) c.u += 0.5f;
            } else if (p->tv1 != 0.5f) {
                QUAD_Scale(1.025f, -1, -1);
            } else {
                for (PRCT_Vect& c : screenQuad) c.v += 0.5f;
            }
            if (inputState.leftClicked) PAG_DoAction(p->actionId);
        }
    }
    QUAD_Draw();
}

void PAG_DrawPuppets(int32_t layer) {
    Page& page = pageSlots[pageState.current];
    for (int32_t i = 0; i < page.puppetCount; ++i) {
        PagePuppet& pup = page.puppets[i];
        if (pup.layer == layer && !pup.hidden) PAG_DrawPuppet(&pup);
    }
}

void PAG_DrawPuppet(PagePuppet* pup) {
    const PageState& ps = pageState;
    if (pup->instance.skeleton) {
        // The figure stands at the world point under the centre of its square.
        QUAD_SetRect(pup->x - 0.1f, pup->y - 0.1f, pup->x + 0.1f, pup->y + 0.1f);
        TransformQuad();
        float sx = 0, sy = 0;
        // Only the mean of the four corners is used, so the square's size does not matter. It
        // carries the puppet's centre through the page transform in pixels, and dividing by the
        // screen size returns it to 0..1.
        for (const PRCT_Vect& c : screenQuad) sx += c.x / 4, sy += c.y / 4;
        Vect world;
        CAM_ScreenToWorld(&world, sx / ScreenW(), sy / ScreenH());
        const bool cullWas = RS_IsCullOn();
        // Mirroring in one axis reverses the winding of the triangles, and culling would then drop
        // them. The previous setting is restored after the draw.
        if (pup->flags != 0) RS_SetCull(false);
        SPR_SetPosition(&world);
        // The flag holds back only scale and rotation; the position above still follows the whole
        // page transform.
        if (ps.puppetsIgnoreZoom) {
            SPR_SetScale(pup->scale);
            SPR_SetRotation(pup->rotation);
        } else {
            SPR_SetScale(pup->scale * ps.zoom);
            SPR_SetRotation(pup->rotation + ps.angle1 + ps.angle2);
        }
        SPR_SetFlipX((pup->flags & 1) != 0);
        SPR_SetFlipY((pup->flags & 2) != 0);
        SPR_SetColour(pup->r, pup->g, pup->b, pup->alpha * ps.fade);
        SPR_Draw(&pup->instance, true, true);
        RS_SetCull(cullWas);
        return;
    }
    // Without a sprite skeleton a puppet is a placeholder box in its colour.
    const float s = pup->scale;
    RS_SetTexture(TEX_Find("TEX_FX_WHITE"), 0);
    RS_SetBlend(BLEND_ALPHA);
    // The half height is 4/3 of the half width, which makes the box square on a 4:3 screen: 80 by
    // 80 pixels at 800 by 600 with scale 1.
    QUAD_SetRect(pup->x - 0.05f * s, pup->y - 0.06666667f * s, pup->x + 0.05f * s, pup->y + 0.06666667f * s);
    QUAD_SetUV(0, 0, 1, 1);
    QUAD_SetZ(widgetState.depth);
    QUAD_SetColour(pup->r, pup->g, pup->b, pup->alpha);
    QUAD_RotateAbout(pup->rotation, pup->x, pup->y);
    TransformQuad();
    QUAD_Draw();
}

void PAG_DrawTexts() {
    Page& page = pageSlots[pageState.current];
    for (int32_t i = 0; i < page.textCount; ++i) PAG_DrawText(&page.texts[i], false);
}

// Draws one text item as plain text or as a widget; force draws it even when hidden.
void PAG_DrawText(PageText* t, bool force) {
    if (t->hidden && !force) return;
    const PageState& ps = pageState;
    const float f = ps.fade;
    float x = t->x, y = t->y, halfW = t->halfW, halfH = t->halfH, sizeX = t->sizeX, sizeY = t->sizeY;
    // Applies the steps of TransformQuad to the item's centre, while its size only takes the zoom.
    // For example, x 0.6 with zoom 2 and offset 0.1 goes to 0.7 and then 0.8.
    TurnPoint(&x, &y, ps.angle1);
    halfW *= ps.zoom, halfH *= ps.zoom, sizeX *= ps.zoom, sizeY *= ps.zoom;
    x = 0.5f + (x - 0.5f) * ps.zoom;
    y = 0.5f + (y - 0.5f) * ps.zoom;
    x += ps.offsetX, y += ps.offsetY;
    TurnPoint(&x, &y, ps.angle2);
    const float rotation = t->rotation + ps.angle1 + ps.angle2;

    // The same number, value, is a binding slot for most widgets but a capacity for edit fields.
    // Past this test at least one of value and actionOrType is nonzero.
    const bool widget = t->value != 0 || t->actionOrType != 0;
    if (!widget) {
        FNT_Select(t->font);
        TXT_SetBox(x - halfW, y - halfH, x + halfW, y + halfH);
        TXT_SetTransform(rotation, x, y);
        TXT_SetEffect(t->effectOrKind, -1);
        if (t->charLimit != -1) TXT_SetCharLimit(t->charLimit);
        if (t->blend == -1) {
            TXT_SetColour(t->r, t->g, t->b);
        } else {
            TXT_SetBlend(t->blend);
            TXT_SetColour(t->r * f, t->g * f, t->b * f);
        }
        TXT_Draw(t->text, t->alpha * f, sizeX, sizeY, (char)t->justify);
        FNT_Select(FONT_GAME);
        return;
    }

    pageState.drawing = t;
    UI_SetRotation(rotation);
    UI_SetScale(sizeX);
    UI_SetAlpha(f);
    UI_SetGreyed(t->greyed, t->greyedReacts);
    const bool slot = Bound(t->value);
    char narrow[256];
    TXT_Narrow(t->text, narrow);

    if (t->actionOrType == PAG_ITEM_CHECKBOX) {
        // An unbound box still needs somewhere to write. The scratch starts at 0 each frame, so a
        // click on it is not remembered.
        int scratch = 0;
        int* target = slot ? ps.toggles[t->value] : nullptr;
        if (target) PAG_SetItemTooltip(t->tooltip);
        UI_CheckBox(target ? target : &scratch, x, y, sizeX);
    } else if (t->actionOrType == PAG_ITEM_EDIT) {
        FNT_Select(t->font);
        TXT_SetBlend(t->blend);
        TXT_SetColour(t->r * f, t->g * f, t->b * f);
        // The field edits t->text directly, so the capacity must not exceed that array's 256
        // characters; 0 means 16.
        int32_t capacity = t->value != 0 ? t->value : 16;
        if (capacity > 256) capacity = 256;
        UI_TextEdit(t->text, capacity, x, y, halfW, sizeX, sizeY, (char)t->justify, t->effectOrKind == EDIT_PASSWORD,
                    false, t->effectOrKind != EDIT_GREEDY, 0);
        // Runs after the edit, so newly typed characters are converted in the same frame.
        if (t->caseChange != 0) TXT_ChangeCase(t->text, t->caseChange);
    } else if (t->actionOrType == PAG_ITEM_SLIDER && t->value != 0) {
        float scratch = 0.5f;
        float* target = slot ? ps.sliders[t->value] : nullptr;
        SliderArgs args;
        args.value = target ? target : &scratch;
        args.text = narrow, args.x = x, args.y = y, args.width = halfW, args.style = 1;
        UI_Slider(args);
    } else if (t->value != 0) {
        int scratch = 0;
        int* target = slot ? ps.toggles[t->value] : nullptr;
        PAG_SetItemTooltip(t->tooltip);
        ButtonArgs args;
        args.result = target ? target : &scratch;
        args.value = t->actionOrType, args.text = narrow, args.x = x, args.y = y, args.sizeHint = 2 * halfW;
        UI_Button(args);
    } else {
        PAG_SetItemTooltip(t->tooltip);
        const int32_t kind = t->effectOrKind;
        if (kind >= WIDGET_LEFT_ARROW && kind <= WIDGET_DOWN_ARROW) {
            UI_ImageButton(nullptr, t->actionOrType, TEX_Find("TEX_ARROWOFF"), TEX_Find("TEX_ARROWON"), x, y, sizeX, -1,
                           0, kind == WIDGET_LEFT_ARROW || kind == WIDGET_UP_ARROW,
                           kind == WIDGET_UP_ARROW || kind == WIDGET_DOWN_ARROW);
        } else if (kind == WIDGET_BOXED) {
            // Capitals are made in a copy, leaving the page's text as loaded.
            char capitals[256];
            std::snprintf(capitals, sizeof capitals, "%s", narrow);
            TXT_ChangeCase8(capitals, TEXT_CASE_UPPER);
            UI_BoxButton(t->actionOrType, capitals, x, y);
        } else {
            ButtonArgs args;
            args.value = t->actionOrType, args.text = narrow, args.x = x, args.y = y, args.sizeHint = 2 * halfW;
            UI_Button(args);
        }
        // Here value is 0, so actionOrType cannot be 0 and an empty lastChosen never matches.
        // Clearing it stops a later item with the same action from running it again.
        if (widgetState.lastChosen == t->actionOrType) {
            PAG_DoAction(t->actionOrType);
            widgetState.lastChosen = 0;
        }
    }
    UI_SetGreyed(false, false);
    pageState.drawing = nullptr;
}

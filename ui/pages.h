// Pages: the screens of the front end as data. A page is a ".Pag" text entry
// (CID "PAG_...") of texts, pictures and sprite puppets; the page module keeps
// 50 slots, loads a page into a slot on demand, gives its pictures textures
// from a pool of texture rows, draws it, and turns its text items into
// widgets whose clicks become page actions.
#pragma once
#include <cstdint>

#include "render/sprites.h"

inline constexpr int32_t PAG_SLOTS = 50;
inline constexpr int32_t PAG_MAX_TEXTS = 100;
inline constexpr int32_t PAG_MAX_PICTURES = 100;
inline constexpr int32_t PAG_MAX_PUPPETS = 20;
inline constexpr int32_t PAG_MAX_EFFECTS = 5;
inline constexpr int32_t PAG_POOL_FIRST = 22; // texture rows 22..56 ("TEX_T_PAGE00".."TEX_T_PAGE34")
inline constexpr int32_t PAG_POOL_ROWS = 35;
inline constexpr int32_t PAG_BIND_SLOTS = 10;

// actionOrType of a text item.
enum : int32_t { PAG_ITEM_SLIDER = -1, PAG_ITEM_EDIT = -2, PAG_ITEM_CHECKBOX = -3 };
// Page actions with an effect of their own.
enum : int32_t { PAG_ACTION_MAKER_SITE = -5, PAG_ACTION_DISTRIBUTOR_SITE = -6, PAG_ACTION_NEVER_DRAWN = -7 };
enum WidgetKind : int32_t {
    WIDGET_NORMAL = 0, WIDGET_LEFT_ARROW = 1, WIDGET_RIGHT_ARROW = 2, WIDGET_UP_ARROW = 3, WIDGET_DOWN_ARROW = 4,
    WIDGET_BOXED = 5,
};
enum EditMode : int32_t { EDIT_NORMAL = 0, EDIT_PASSWORD = 1, EDIT_GREEDY = 2 };
enum PageLayer : int32_t { PAGE_BELOW = 0, PAGE_ABOVE = 1 };
enum PictureEffectType : int32_t {
    PFX_TYPE_NONE = 0, PFX_TYPE_ROTATION = 1, PFX_TYPE_UV_SCROLL = 2, PFX_TYPE_WOBBLE = 3, PFX_TYPE_BREEZE = 4,
};

struct PageText {
    char name[32] = "";
    char16_t text[256] = u"NEW TEXT";
    float x = 0.5f, y = 0.5f;
    float halfW = 0.2f, halfH = 0.1f;
    float rotation = 0;
    float r = 0.5f, g = 0.5f, b = 0.5f;
    float alpha = 1;
    int32_t effectOrKind = 0; // TextEffect, WidgetKind or EditMode
    float sizeX = 1, sizeY = 1;
    int32_t blend = -1;
    int32_t justify = 'C';
    int32_t value = 0;        // binding slot, or an edit field's capacity
    int32_t actionOrType = 0; // 0 text, -1 slider, -2 edit, -3 check box, else a button's action
    int32_t font = 0;
    bool hidden = false;
    bool greyed = false, greyedReacts = false;
    int32_t tooltip = 0;
    int32_t caseChange = 0;
    int32_t charLimit = -1;
};

struct PictureEffect {
    int32_t type = 0;
    float p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0;
    float phase1 = 0, phase2 = 0, phase3 = 0, phase4 = 0;
};

struct PagePicture {
    char name[16] = "";
    int32_t texture = 1; // 0 a window panel, -1 a flat panel
    float x = 0.5f, y = 0.45f, halfW = 0.1f, halfH = 0.13333334f;
    float tu0 = 0, tv0 = 0, tu1 = 1, tv1 = 1;
    float r = 0.5f, g = 0.5f, b = 0.5f, alpha = 1;
    int32_t blend = 0;
    float rotation = 0;
    int32_t layer = 0;
    bool fullscreen = false;
    int32_t actionId = 0;
    bool hidden = false;
    int32_t tooltip = 0;
    PictureEffect effects[PAG_MAX_EFFECTS];
    char textureName[32] = "TEX_FX_WHITE";
};

// A sprite puppet item: a 2D sprite figure when its skeleton exists, else a
// placeholder box (the game ships no skeleton).
struct PagePuppet {
    char name[16] = "";
    float x = 0.5f, y = 0.45f;
    float scale = 1;
    float rotation = 0;
    float r = 0.5f, g = 0.5f, b = 0.5f, alpha = 1;
    int32_t layer = 0;
    bool hidden = false;
    int32_t flags = 0; // bit 0 mirror in x, bit 1 mirror in y
    char skeleton[32] = "";
    char animation[32] = "";
    SpritePuppet instance; // started at load; without a skeleton it stays empty
    float animTime = 0;
};

struct Page {
    char name[32] = "";
    PageText texts[PAG_MAX_TEXTS];
    int32_t textCount = 0;
    PagePicture pictures[PAG_MAX_PICTURES];
    int32_t pictureCount = 0;
    PagePuppet puppets[PAG_MAX_PUPPETS];
    int32_t puppetCount = 0;
};

// The module's record: the slots, the current one, bindings and the one-shot
// fade and transform of the next draw.
struct PageState {
    int32_t current = 0;
    int* toggles[PAG_BIND_SLOTS] = {};
    float* sliders[PAG_BIND_SLOTS] = {};
    int32_t result = 0;
    float fade = 1;
    float offsetX = 0, offsetY = 0, zoom = 1, angle1 = 0, angle2 = 0;
    bool puppetsIgnoreZoom = false;
    bool editMode = false; // nothing in the game sets it
    const PageText* drawing = nullptr; // the text item whose widget is being drawn (null outside a page)
};
extern PageState pageState;
extern Page pageSlots[PAG_SLOTS];

// Loading (true when newly loaded).
bool PAG_Load(const char* cid, int32_t slot, bool applyStyles, bool skipPostLoad, bool quiet);
// Reads ".Pag" text of the given size into the current slot (no textures, no styles).
void PAG_ParseText(const char* text, int32_t size);
void PAG_SelectSlot(int32_t slot);
Page* PAG_CurrentPage();
Page* PAG_GetSlot(int32_t slot); // -1 the current one
void PAG_Clear(int32_t slot);
void PAG_Unload(int32_t slot, bool release);
int32_t PAG_AcquireTexture(const char* cid);
PageText* PAG_FindText(const char* name, int32_t slot);
PagePicture* PAG_FindPicture(const char* name, int32_t slot);
PageText* PAG_FindStyle(const char* name);
int32_t PAG_FindTooltipIndex(const char* name);
PageText* PAG_FindTooltip(const char* name);
void PAG_SetItemTooltip(int32_t index);
// The next free item of the current page with its defaults; null when full.
PagePicture* PAG_NewPicture();
PageText* PAG_NewText();
PagePuppet* PAG_NewPuppet();
void PAG_ApplyStyles();
void PAG_ResolveTooltips();
void PAG_ResetEditState();
// Pool textures for every bone of a sprite skeleton (and the skeletons it carries).
void PAG_AcquireSkeletonTextures(int32_t skeleton, int32_t depth);
bool PAG_SkeletonUsesTexture(int32_t skeleton, int32_t texture, int32_t depth);

// Drawing and actions.
int32_t PAG_Show(const char* name, bool resetUi);
int32_t PAG_Draw(int32_t slot);
void PAG_DrawPictures(int32_t layer);
void PAG_DrawPicture(PagePicture* picture);
void PAG_ApplyPictureEffect(PagePicture* picture, PictureEffect* effect, bool advance);
void PAG_DrawPuppets(int32_t layer);
void PAG_DrawPuppet(PagePuppet* puppet);
void PAG_DrawTexts();
void PAG_DrawText(PageText* text, bool force);
void PAG_BindToggle(int32_t slot, int* variable);
void PAG_BindSlider(int32_t slot, float* variable);
void PAG_DoAction(int32_t action);
void PAG_SetFade(float fade);
void PAG_SetTransform(float offsetX, float offsetY, float zoom, float angle1, float angle2, bool puppetsIgnoreZoom);
void PAG_SetDepthAll(float z);

// Where actions -5 and -6 send the player (settings of the game, no trailing "/").
struct PageSites {
    const char* maker = "https://www.mothlantern.example";
    const char* distributor = "https://games.mothlantern.example";
};
extern PageSites pageSites;

// Page slots, the ".Pag" reader and the page texture pool.
#include "ui/pages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <type_traits>

#include "core/archive.h"
#include "core/errors.h"
#include "core/log.h"
#include "render/textures.h"
#include "ui/widgets.h"

// Reads a page's text into one of a fixed number of slots and finds texture rows for what it
// shows. PAG_Load drives the work: it selects and clears the slot, reads the whole entry into
// memory, lets PAG_ParseText append items, then resolves textures, puppets, styles and tooltips in
// that order. The parser and the PAG_New functions take no slot argument but write to
// pageState.current, so the slot must be selected before they run. Pool rows carry no use counter:
// PAG_AcquireTexture decides that a row is free by scanning the items of the slots, so item counts
// and stored rows must stay true.
PageState pageState;
Page pageSlots[PAG_SLOTS];
PageSites pageSites;

namespace {

// The style table is empty and the tooltip table holds only its unused row 0.
PageText tooltipTable[1];
constexpr int32_t kTooltipRows = 1;

// A slot out of range means the current one, which is why callers can pass -1 for "the page in
// use".
int32_t ClampSlot(int32_t slot) { return slot < 0 || slot >= PAG_SLOTS ? pageState.current : slot; }

// Cuts to size - 1 characters and always writes the end mark, so size must be at least 1.
void CopyName(char* out, size_t size, const char* in) {
    size_t n = 0;
    for (; in[n] && n + 1 < size; ++n) out[n] = in[n];
    out[n] = 0;
}

bool SameIgnoringCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// ---- The reader: words, quoted fields and scanf-like numbers over a bounded text.

struct Reader {
    const char* p;
    const char* end;

    bool Space(char c) const { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
    // Line breaks count as blanks here, so the fields of one item may run over several lines.
    void SkipSpace() {
        while (p < end && Space(*p)) ++p;
    }
    bool AtEnd() {
        SkipSpace();
        return p >= end;
    }
    // The next word (cut to size - 1 characters); false at the end.
    bool Word(char* out, size_t size) {
        SkipSpace();
        if (p >= end) return false;
        size_t n = 0;
        // A word too long for the buffer is still consumed whole; only the copy is cut. Otherwise
        // its tail would be read as the next word.
        while (p < end && !Space(*p)) {
            if (n + 1 < size) out[n++] = *p;
            ++p;
        }
        out[n] = 0;
        return true;
    }
    // Stops on the line break without taking it; the next read skips it as a blank.
    void SkipLine() {
        while (p < end && *p != '\n' && *p != '\r') ++p;
    }
    // A field between two double quotes (it may hold blanks), cut to size - 1.
    bool Quoted(char* out, size_t size) {
        SkipSpace();
        if (p >= end) return false;
        // Without an opening quote the field is a plain word, so names without blanks can be
        // written bare.
        if (*p != '"') return Word(out, size);
        ++p;
        size_t n = 0;
        while (p < end && *p != '"') {
            if (n + 1 < size) out[n++] = *p;
            ++p;
        }
        // Steps over the closing quote. When it is missing, the field has run to the end of the
        // text and there is nothing to step over.
        if (p < end) ++p;
        out[n] = 0;
        return true;
    }
    // The number at the reading point, as scanf reads one.
    template <typename T>
    bool Number(T* out) {
        SkipSpace();
        if (p >= end) return false;
        // The text need not end in a zero at the reader's end, while strtof and strtol need one,
        // so up to 63 characters are copied out first.
        char buffer[64];
        size_t n = 0;
        while (p + n < end && !Space(p[n]) && n + 1 < sizeof buffer) buffer[n] = p[n], ++n;
        buffer[n] = 0;
        char* stop = nullptr;
        if constexpr (std::is_same_v<T, float>) {
            const float v = std::strtof(buffer, &stop);
            // No digits were used: the reading point stays (after the blanks) and the caller's
            // value is untouched, so a default set beforehand survives.
            if (stop == buffer) return false;
            *out = v;
        } else {
            // Values beyond 32 bits are pinned rather than wrapped: "3000000000" gives 2147483647.
            const long v = std::strtol(buffer, &stop, 10);
            if (stop == buffer) return false;
            *out = (int32_t)(v > 2147483647L ? 2147483647L : v < -2147483647L - 1 ? -2147483647L - 1 : v);
        }
        // Moves on only past the characters the number used. Reading "1.5" as an integer gives 1
        // and leaves ".5", which a following float field reads as 0.5.
        p += stop - buffer;
        return true;
    }
};

enum class ItemKind { None, Text, Picture, Puppet };

// What the modifier words (ONA, ALP, PFX and so on) act on. The kind tells what the untyped item
// pointer really is, so both must be set together, and a cast is valid only after testing kind.
// effectCounter is the row the next PFX fills.
struct ParseState {
    ItemKind kind = ItemKind::None;
    void* item = nullptr;
    int32_t effectCounter = 0;
};

// Reads numbers in order until one is missing, as one scanf call would.
struct Fields {
    // A reference, so the chain moves the parser's own reading point and the next word is looked
    // for where the numbers stopped.
    Reader& r;
    // Once false, the remaining calls in the chain do nothing, and their fields keep the values
    // they had.
    bool ok = true;
    Fields& F(float* v) {
        if (ok) ok = r.Number(v);
        return *this;
    }
    Fields& I(int32_t* v) {
        if (ok) ok = r.Number(v);
        return *this;
    }
};

// Numbers of a page are held to what drawing can use, so that a damaged page
// (a number at the end of the range, or one that is none) cannot reach an
// overflowing conversion: places within a few screens of the screen, sizes
// finite and above 0, colours and alpha 0..1. Codes (effects, kinds, fonts,
// blends, layers) are left as read: a code outside its table matches no case.
constexpr float kScreens = 8.0f;        // places and half sizes, in screens
constexpr float kMinSize = 0.001f;      // text sizes and scales
constexpr float kMaxSize = 100.0f;
constexpr float kAngleLimit = 1000.0f;  // rotations, in radians
constexpr float kParamLimit = 1000.0f;  // texture coordinates, effect parameters, start times
constexpr int32_t kActionLimit = 100000;
constexpr int32_t kValueLimit = 256;    // a binding slot, or an edit field's characters

// NaN must be tested first: it compares false with both limits and would otherwise pass through
// unchanged. Infinities end up at lo or hi.
float Hold(float v, float lo, float hi, float none) { return v != v ? none : v < lo ? lo : v > hi ? hi : v; }
int32_t Hold(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// The helpers differ in what replaces NaN: 0.5 for places and colours, 0 for half sizes, angles
// and parameters, 1 for sizes and alpha.
void HoldPlace(float& v) { v = Hold(v, -kScreens, kScreens, 0.5f); }
void HoldHalf(float& v) { v = Hold(v, 0.0f, kScreens, 0.0f); }
void HoldSize(float& v) { v = Hold(v, kMinSize, kMaxSize, 1.0f); }
void HoldAngle(float& v) { v = Hold(v, -kAngleLimit, kAngleLimit, 0.0f); }
void HoldParam(float& v) { v = Hold(v, -kParamLimit, kParamLimit, 0.0f); }
void HoldColour(float& v) { v = Hold(v, 0.0f, 1.0f, 0.5f); }
float HeldAlpha(float v) { return Hold(v, 0.0f, 1.0f, 1.0f); }

// Turns each byte into one character, with size counted in characters. The step through unsigned
// char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
void Widen(char16_t* out, const char* in, size_t size) {
    size_t n = 0;
    for (; in[n] && n + 1 < size; ++n) out[n] = (char16_t)(unsigned char)in[n];
    out[n] = 0;
}

void ReadText(Reader& r, ParseState& st) {
    Page& page = pageSlots[pageState.current];
    PageText* t = PAG_NewText();
    // On a full page the last text is reused and overwritten, so the line's fields are still
    // consumed and the words after it have an item to act on. Pictures and puppets do the same.
    if (!t) t = &page.texts[PAG_MAX_TEXTS - 1];
    char text[256];
    if (r.Quoted(text, sizeof text)) Widen(t->text, text, 256);
    // Starts from the present value so that a line ending early leaves the justification as it
    // was.
    int32_t justify = t->justify;
    Fields{r}
        .F(&t->x).F(&t->y).F(&t->halfW).F(&t->halfH).F(&t->rotation).F(&t->r).F(&t->g).F(&t->b)
        .I(&t->effectOrKind).F(&t->sizeX).F(&t->sizeY).I(&justify).I(&t->actionOrType).I(&t->font);
    // Holding comes after the whole chain, so it also covers fields the line did not give.
    for (float* v : {&t->x, &t->y}) HoldPlace(*v);
    for (float* v : {&t->halfW, &t->halfH}) HoldHalf(*v);
    for (float* v : {&t->sizeX, &t->sizeY}) HoldSize(*v);
    for (float* v : {&t->r, &t->g, &t->b}) HoldColour(*v);
    HoldAngle(t->rotation);
    t->justify = Hold(justify, 0, 255);  // a character code
    t->actionOrType = Hold(t->actionOrType, -kActionLimit, kActionLimit);
    // The line itself has no blend field; a BLE word after it can replace this.
    t->blend = -1;
    st.kind = ItemKind::Text;
    st.item = t;
}

void ReadPicture(Reader& r, ParseState& st) {
    Page& page = pageSlots[pageState.current];
    PagePicture* pic = PAG_NewPicture();
    if (!pic) pic = &page.pictures[PAG_MAX_PICTURES - 1];
    char name[256];
    if (!r.Quoted(name, sizeof name)) name[0] = 0;
    int32_t effectType = 0;
    float effectParam = 0;
    Fields{r}
        .F(&pic->x).F(&pic->y).F(&pic->halfW).F(&pic->halfH).F(&pic->tu0).F(&pic->tv0).F(&pic->tu1).F(&pic->tv1)
        .F(&pic->r).F(&pic->g).F(&pic->b).I(&pic->blend).F(&pic->rotation).I(&pic->layer).I(&effectType)
        .F(&effectParam).I(&pic->actionId);
    for (float* v : {&pic->x, &pic->y}) HoldPlace(*v);
    for (float* v : {&pic->halfW, &pic->halfH}) HoldHalf(*v);
    for (float* v : {&pic->tu0, &pic->tv0, &pic->tu1, &pic->tv1, &effectParam}) HoldParam(*v);
    for (float* v : {&pic->r, &pic->g, &pic->b}) HoldColour(*v);
    HoldAngle(pic->rotation);
    pic->actionId = Hold(pic->actionId, -kActionLimit, kActionLimit);
    // Type 0 means the line gives no effect, and row 0 is then left alone.
    if (effectType != 0) {
        pic->effects[0].type = effectType;
        pic->effects[0].p1 = effectParam;
    }
    // Two reserved names stand for no named texture. Their textureName is emptied so that PAG_Load
    // does not try to acquire one for them.
    if (SameIgnoringCase(name, "dialog")) {
        pic->texture = 0;
        pic->textureName[0] = 0;
    } else if (SameIgnoringCase(name, "simple")) {
        pic->texture = -1;
        pic->textureName[0] = 0;
    } else {
        CopyName(pic->textureName, sizeof pic->textureName, name);
        // Only looks among textures already present. A result of 0 with a name kept is what makes
        // PAG_Load acquire the texture later.
        pic->texture = TEX_Find(pic->textureName);
    }
    st.kind = ItemKind::Picture;
    st.item = pic;
    // PFX words count from row 0 for each picture, so the first one writes over the effect given
    // in the PIC line itself.
    st.effectCounter = 0;
}

void ReadPuppet(Reader& r, ParseState& st) {
    Page& page = pageSlots[pageState.current];
    PagePuppet* pup = PAG_NewPuppet();
    if (!pup) pup = &page.puppets[PAG_MAX_PUPPETS - 1];
    char name[256];
    // Only the names are stored here; PAG_Load builds the running instance from them after
    // parsing.
    if (r.Quoted(name, sizeof name)) CopyName(pup->skeleton, sizeof pup->skeleton, name);
    if (r.Quoted(name, sizeof name)) CopyName(pup->animation, sizeof pup->animation, name);
    Fields{r}
        .F(&pup->x).F(&pup->y).F(&pup->r).F(&pup->g).F(&pup->b).F(&pup->rotation).F(&pup->scale).I(&pup->layer)
        .I(&pup->flags).F(&pup->animTime);
    for (float* v : {&pup->x, &pup->y}) HoldPlace(*v);
    for (float* v : {&pup->r, &pup->g, &pup->b}) HoldColour(*v);
    HoldAngle(pup->rotation);
    HoldSize(pup->scale);
    HoldParam(pup->animTime);
    st.kind = ItemKind::Puppet;
    st.item = pup;
}

} // namespace

// ---- Slots and items --------------------------------------------------------------

void PAG_SelectSlot(int32_t slot) {
    if (slot >= 0 && slot < PAG_SLOTS) pageState.current = slot;
}

Page* PAG_CurrentPage() { return &pageSlots[pageState.current]; }
Page* PAG_GetSlot(int32_t slot) { return &pageSlots[ClampSlot(slot)]; }

void PAG_ResetEditState() {}

// Resets the name and counts only. Old items stay in memory until a PAG_New function resets their
// row, and textures are not released; that is the work of PAG_Unload.
void PAG_Clear(int32_t slot) {
    Page& page = pageSlots[ClampSlot(slot)];
    page.name[0] = 0;
    page.textCount = page.pictureCount = page.puppetCount = 0;
    PAG_ResetEditState();
}

PageText* PAG_NewText() {
    Page& page = pageSlots[pageState.current];
    // Returns null when the page is full, without changing it.
    if (page.textCount >= PAG_MAX_TEXTS) return nullptr;
    // The row may hold an item of an earlier page, so it is reset to defaults before it is handed
    // out.
    page.texts[page.textCount] = PageText{};
    return &page.texts[page.textCount++];
}

PagePicture* PAG_NewPicture() {
    Page& page = pageSlots[pageState.current];
    if (page.pictureCount >= PAG_MAX_PICTURES) return nullptr;
    page.pictures[page.pictureCount] = PagePicture{};
    return &page.pictures[page.pictureCount++];
}

PagePuppet* PAG_NewPuppet() {
    Page& page = pageSlots[pageState.current];
    if (page.puppetCount >= PAG_MAX_PUPPETS) return nullptr;
    page.puppets[page.puppetCount] = PagePuppet{};
    return &page.puppets[page.puppetCount++];
}

// Returns the first match. Items without a name are passed over, so an empty name finds nothing.
PageText* PAG_FindText(const char* name, int32_t slot) {
    if (!name) return nullptr;
    Page& page = pageSlots[ClampSlot(slot)];
    for (int32_t i = 0; i < page.textCount; ++i)
        if (page.texts[i].name[0] && SameIgnoringCase(page.texts[i].name, name)) return &page.texts[i];
    return nullptr;
}

PagePicture* PAG_FindPicture(const char* name, int32_t slot) {
    if (!name) return nullptr;
    Page& page = pageSlots[ClampSlot(slot)];
    for (int32_t i = 0; i < page.pictureCount; ++i)
        if (page.pictures[i].name[0] && SameIgnoringCase(page.pictures[i].name, name)) return &page.pictures[i];
    return nullptr;
}

PageText* PAG_FindStyle(const char*) { return nullptr; }

// 0 stands for "not found", which is why row 0 is never searched or handed out.
int32_t PAG_FindTooltipIndex(const char* name) {
    if (!name) return 0;
    for (int32_t i = 1; i < kTooltipRows; ++i)
        if (SameIgnoringCase(tooltipTable[i].name, name)) return i;
    return 0;
}

PageText* PAG_FindTooltip(const char* name) {
    const int32_t index = PAG_FindTooltipIndex(name);
    return index ? &tooltipTable[index] : nullptr;
}

void PAG_SetItemTooltip(int32_t index) {
    if (index > 0 && index < kTooltipRows) UI_SetTooltip(tooltipTable[index].text);
}

namespace {

// Cuts "x:KEY-rest" to "rest" and returns KEY (everything after the prefix
// when there is no "-").
void CutPrefix(char* name, char* key, size_t keySize) {
    // The name must already be known to start with two prefix characters. "s:BTN-ok" gives key
    // "BTN" and name "ok"; "s:BTN" gives key "BTN" and an empty name.
    const char* body = name + 2;
    const char* dash = std::strchr(body, '-');
    const size_t keyLength = dash ? (size_t)(dash - body) : std::strlen(body);
    size_t n = 0;
    for (; n < keyLength && n + 1 < keySize; ++n) key[n] = body[n];
    key[n] = 0;
    // Source and target overlap in the same buffer, hence memmove; the extra 1 carries the end
    // mark along.
    if (dash)
        std::memmove(name, dash + 1, std::strlen(dash + 1) + 1);
    else
        name[0] = 0;
}

} // namespace

void PAG_ApplyStyles() {
    Page& page = pageSlots[pageState.current];
    for (int32_t i = 0; i < page.textCount; ++i) {
        PageText& t = page.texts[i];
        if (!((t.name[0] == 's' || t.name[0] == 'S') && t.name[1] == ':')) continue;
        char key[32];
        // The prefix is cut before the lookup, so the item can be found by its short name whether
        // or not the style exists.
        CutPrefix(t.name, key, sizeof key);
        const PageText* style = PAG_FindStyle(key);
        if (!style) continue;
        t.sizeX = style->sizeX, t.sizeY = style->sizeY;
        t.r = style->r, t.g = style->g, t.b = style->b;
        t.font = style->font, t.blend = style->blend, t.effectOrKind = style->effectOrKind;
        // A rotation given by the page wins; the style's is used only when the item has none.
        if (t.rotation == 0) t.rotation = style->rotation;
    }
}

// Handles texts and pictures, not puppets, and unlike the style prefix accepts only a lower-case
// "t:".
void PAG_ResolveTooltips() {
    Page& page = pageSlots[pageState.current];
    char key[32];
    for (int32_t i = 0; i < page.textCount; ++i) {
        PageText& t = page.texts[i];
        if (t.name[0] != 't' || t.name[1] != ':') continue;
        CutPrefix(t.name, key, sizeof key);
        // Index 0 is "not found" and leaves the item's tooltip as it was.
        if (const int32_t index = PAG_FindTooltipIndex(key)) t.tooltip = index;
    }
    for (int32_t i = 0; i < page.pictureCount; ++i) {
        PagePicture& p = page.pictures[i];
        if (p.name[0] != 't' || p.name[1] != ':') continue;
        CutPrefix(p.name, key, sizeof key);
        if (const int32_t index = PAG_FindTooltipIndex(key)) p.tooltip = index;
    }
}

// ---- Reading ----------------------------------------------------------------------

void PAG_ParseText(const char* text, int32_t size) {
    // Appends to the current slot and does not clear it, so the caller clears first when it wants
    // a fresh page.
    if (!text || size <= 0) return;
    Reader r{text, text + size};
    ParseState st;
    char word[256];
    while (r.Word(word, sizeof word)) {
        // Words are told apart by their first three letters, so anything shorter cannot be one and
        // its line is dropped.
        if (std::strlen(word) < 3) {
            r.SkipLine();
            continue;
        }
        const char* w = word;
        // Case counts, and letters after the third are ignored: "ALP" and "ALPHA" are the same
        // word.
        auto is = [w](const char* name) { return std::strncmp(w, name, 3) == 0; };
        if (is("END")) break;
        if (is("TXT")) {
            ReadText(r, st);
        } else if (is("PIC")) {
            ReadPicture(r, st);
        } else if (is("ANI")) {
            ReadPuppet(r, st);
        } else if (is("ONA")) {
            char name[256];
            // A name before any item has nothing to go to. Dropping the line keeps the name from
            // being taken for a keyword.
            if (st.kind == ItemKind::None) {
                r.SkipLine();
                continue;
            }
            if (!r.Word(name, sizeof name)) break;
            if (st.kind == ItemKind::Text)
                CopyName(static_cast<PageText*>(st.item)->name, 32, name);
            else if (st.kind == ItemKind::Picture)
                CopyName(static_cast<PagePicture*>(st.item)->name, 16, name);
            else if (st.kind == ItemKind::Puppet)
                CopyName(static_cast<PagePuppet*>(st.item)->name, 16, name);
        } else if (is("ALP")) {
            float alpha = 1;
            // The kind is tested first, so without an item the number is not read and goes with
            // the rest of the line.
            if (st.kind == ItemKind::None || !r.Number(&alpha)) {
                r.SkipLine();
                continue;
            }
            alpha = HeldAlpha(alpha);
            if (st.kind == ItemKind::Text) static_cast<PageText*>(st.item)->alpha = alpha;
            if (st.kind == ItemKind::Picture) static_cast<PagePicture*>(st.item)->alpha = alpha;
            if (st.kind == ItemKind::Puppet) static_cast<PagePuppet*>(st.item)->alpha = alpha;
        } else if (is("BLE") || is("VAL")) {
            int32_t v = 0;
            // BLE and VAL share the reading of one integer for texts. A blend is stored as read,
            // while a value is held to 0..256.
            const bool blend = is("BLE");
            if (st.kind != ItemKind::Text || !r.Number(&v)) {
                r.SkipLine();
                continue;
            }
            PageText* t = static_cast<PageText*>(st.item);
            if (blend)
                t->blend = v;
            else
                t->value = Hold(v, 0, kValueLimit);
        } else if (is("FUL")) {
            if (st.kind == ItemKind::Picture)
                static_cast<PagePicture*>(st.item)->fullscreen = true;
            else
                r.SkipLine();
        } else if (is("BGP")) {
            char name[256];
            // The name is read and dropped, only so that it is not taken for the next keyword.
            r.Word(name, sizeof name);
        } else if (is("PFX")) {
            if (st.kind != ItemKind::Picture) {
                r.SkipLine();
                continue;
            }
            PictureEffect& e = static_cast<PagePicture*>(st.item)->effects[st.effectCounter];
            Fields{r}.I(&e.type).F(&e.p1).F(&e.p2).F(&e.p3).F(&e.p4).F(&e.p5);
            for (float* v : {&e.p1, &e.p2, &e.p3, &e.p4, &e.p5}) HoldParam(*v);
            // Stays on the last row once it is reached, so surplus effects overwrite that row
            // instead of running past the array.
            if (st.effectCounter < PAG_MAX_EFFECTS - 1) ++st.effectCounter;
        } else {
            r.SkipLine();
        }
    }
}

// Returns the texture's row, or 0 for an empty name, a full pool or a failed load.
int32_t PAG_AcquireTexture(const char* cid) {
    if (!cid || !cid[0]) return 0;
    // A texture already present is shared, and no pool row is spent on it.
    if (const TexHandle found = TEX_Find(cid)) return found;
    for (int32_t row = PAG_POOL_FIRST; row < PAG_POOL_FIRST + PAG_POOL_ROWS; ++row) {
        bool used = false;
        for (int32_t s = 0; s < PAG_SLOTS && !used; ++s) {
            const Page& page = pageSlots[s];
            // Only items below the counts are looked at, so a cleared page no longer holds its
            // rows and they can be taken again.
            for (int32_t i = 0; i < page.pictureCount && !used; ++i) used = page.pictures[i].texture == row;
            for (int32_t i = 0; i < page.puppetCount && !used; ++i)
                used = PAG_SkeletonUsesTexture(page.puppets[i].instance.skeleton, row, 0);
        }
        if (used) continue;
        // Only the first free row is tried; a failed load gives 0 and does not move on to the next
        // row.
        return LMO_LoadTempTexture(row, cid) ? row : 0;
    }
    return 0;
}

void PAG_Unload(int32_t slot, bool release) {
    slot = ClampSlot(slot);
    Page& page = pageSlots[slot];
    if (release) {
        for (int32_t i = 0; i < page.pictureCount; ++i) {
            const int32_t row = page.pictures[i].texture;
            // Only pool rows are released here. The values 0 and -1 and textures found outside the
            // pool are left alone.
            if (row < PAG_POOL_FIRST || row >= PAG_POOL_FIRST + PAG_POOL_ROWS) continue;
            bool shared = false;
            for (int32_t s = 0; s < PAG_SLOTS && !shared; ++s) {
                // The page being unloaded does not count as a sharer, or its own picture would
                // keep the row in use.
                if (s == slot) continue;
                for (int32_t k = 0; k < pageSlots[s].pictureCount && !shared; ++k)
                    shared = pageSlots[s].pictures[k].texture == row;
            }
            if (!shared && textureSlot[row].name[0]) TEX_Release(row);
        }
    }
    // Emptying the name matters as well: PAG_Load skips a page whose name is still in the slot, so
    // without this it could not be loaded again.
    page.name[0] = 0;
    page.textCount = page.pictureCount = page.puppetCount = 0;
}

namespace {

// A carried skeleton, named with or without its "SKE_" prefix.
int32_t AttachedSkeleton(const SkeletonBone& bone) {
    // Returns 0 when the bone carries nothing, and callers then treat the bone as one with a
    // texture of its own.
    if (!bone.attachedSkeleton[0]) return 0;
    if (std::strncmp(bone.attachedSkeleton, "SKE_", 4) == 0) return SKE_Find(bone.attachedSkeleton);
    // "SWORD" is looked up as "SKE_SWORD"; the extra 8 leaves room for the four-character prefix.
    char full[SPR_NAME_SIZE + 8];
    std::snprintf(full, sizeof full, "SKE_%s", bone.attachedSkeleton);
    return SKE_Find(full);
}

// Row 0, rows outside the table and rows without a name all give null, which ends the recursion in
// the two functions below.
Skeleton* SkeletonAt(int32_t row) {
    return row > 0 && row < SPR_TABLE_ROWS && skeletonTable.rows[row].name[0] ? &skeletonTable.rows[row] : nullptr;
}

} // namespace

void PAG_AcquireSkeletonTextures(int32_t skeleton, int32_t depth) {
    Skeleton* s = SkeletonAt(skeleton);
    // Depths 0 to 5 are visited, which also ends the walk if skeletons carry each other in a ring.
    if (!s || depth > 5) return;
    for (SkeletonBone& bone : s->bones) {
        if (const int32_t carried = AttachedSkeleton(bone))
            PAG_AcquireSkeletonTextures(carried, depth + 1);
        else
            bone.texture = PAG_AcquireTexture(bone.textureCid);
    }
}

// Walks bones exactly as PAG_AcquireSkeletonTextures does. The depth limits must agree (here >= 6,
// there > 5): if this one were lower, rows held by deeper skeletons would look free and be loaded
// over.
bool PAG_SkeletonUsesTexture(int32_t skeleton, int32_t texture, int32_t depth) {
    const Skeleton* s = SkeletonAt(skeleton);
    if (!s || depth >= 6) return false;
    for (const SkeletonBone& bone : s->bones) {
        if (const int32_t carried = AttachedSkeleton(bone)) {
            if (PAG_SkeletonUsesTexture(carried, texture, depth + 1)) return true;
        } else if (bone.texture == texture) {
            return true;
        }
    }
    return false;
}

bool PAG_Load(const char* cid, int32_t slot, bool applyStyles, bool skipPostLoad, bool quiet) {
    PAG_SelectSlot(slot);
    Page& page = pageSlots[pageState.current];
    if (!cid || !cid[0]) {
        page.textCount = page.pictureCount = page.puppetCount = 0;
        return false;
    }
    // A page already in the slot is not read again, so callers may ask for it on every pass. They
    // use the true result as the sign to fill in or lay out a freshly read page, as RunDeletePage
    // and RunSelectPage do.
    if (SameIgnoringCase(page.name, cid)) return false;
    LOG_Write("Loading Page : %s", cid);
    // -1 falls back to the slot selected above. This must come before the name is copied, since
    // clearing empties it.
    PAG_Clear(-1);
    CopyName(page.name, sizeof page.name, cid);

    FILE* f = LMO_OpenCID(cid, "r");
    if (!f) {
        // A quiet caller gets true and an empty page that bears the name.
        if (quiet) return true;
        APP_FatalError("LMO : Can't read %s", cid);
        return false;
    }
    // The stream ends at the entry's end, so the page never runs into the
    // next entry's bytes.
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
    std::fclose(f);
    PAG_ParseText(text.data(), (int32_t)text.size());
    // Stopping here leaves textures not yet present at 0, puppets without a started instance, and
    // "s:" and "t:" prefixes still in the names.
    if (skipPostLoad) return true;

    for (int32_t i = 0; i < page.pictureCount; ++i) {
        PagePicture& pic = page.pictures[i];
        // The name test passes over "dialog" pictures, whose texture is 0 on purpose.
        if (pic.texture == 0 && pic.textureName[0]) pic.texture = PAG_AcquireTexture(pic.textureName);
    }
    for (int32_t i = 0; i < page.puppetCount; ++i) {
        PagePuppet& pup = page.puppets[i];
        pup.instance.SPR_Init(pup.skeleton, pup.animation[0] ? pup.animation : nullptr, pup.animTime);
        // The instance must be started first: its skeleton row is both what is walked here and
        // what marks the pool rows as used.
        if (pup.instance.skeleton) PAG_AcquireSkeletonTextures(pup.instance.skeleton, 0);
    }
    // Styles go before tooltips because cutting one prefix can uncover the other: "s:KEY-t:TIP-ok"
    // becomes "t:TIP-ok" here and "ok" in the next step. The style page itself is left out, so its
    // own names keep their prefix.
    if (applyStyles && !SameIgnoringCase(cid, "PAG_STYLE")) PAG_ApplyStyles();
    PAG_ResolveTooltips();
    return true;
}

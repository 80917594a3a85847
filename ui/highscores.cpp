/*
 * Holds up to ten scores waiting to be sent and runs the dialog that sends them by opening a web
 * address. HS_AddPending fills the list in highScoreState; HS_Submit has HS_BuildURL turn it into
 * plain text, a checksum and scrambled hex, then empties it. HS_RunPages runs once per frame and
 * keeps the open page in flags of the same state, so each frame goes on where the last one
 * stopped. An empty list is valid and leads to the plain score page.
 */
#include "ui/highscores.h"

#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "core/errors.h"
#include "core/input.h"
#include "core/log.h"
#include "core/wide.h"
#include "render/device.h"
#include "render/language.h"
#include "ui/pages.h"
#include "ui/skin.h"
#include "ui/widgets.h"

HighScoreState highScoreState;
HighScoreSettings highScoreSettings;

namespace {

// dst must have room for HS_TEXT_SIZE bytes; a longer text is cut but still gets its end mark, and
// null gives an empty text.
void CopyCut(char* dst, const char* src) {
    std::snprintf(dst, HS_TEXT_SIZE, "%s", src ? src : "");
}

}  // namespace

void HS_ClearPending() { highScoreState.count = 0; }

void HS_AddPending(const char* board, int32_t score, const char* name) {
    HighScoreState& s = highScoreState;
    if (s.count >= HS_MAX_PENDING) return;
    PendingScore& row = s.pending[s.count++];
    CopyCut(row.board, board);
    // Blanks separate the fields of a row in HS_BuildPlainText, so the name may neither be empty
    // nor contain one: "Red Fox" becomes "Red-Fox".
    CopyCut(row.name, name && *name ? name : "---");
    for (char* c = row.name; *c; ++c)
        if (*c == ' ') *c = '-';
    row.score = score;
}

void HS_BuildPlainText(char* out, int32_t size) {
    if (!out || size <= 0) return;
    char text[HS_PLAIN_LIMIT + 1];
    int32_t n = std::snprintf(text, sizeof text, "%s\n%d\n", highScoreSettings.gameName, 0);
    // snprintf returns the length the row would have had uncut, so a cut row pushes n past the
    // limit and ends the loop before the remaining size could wrap around.
    for (int32_t i = 0; i < highScoreState.count && n < HS_PLAIN_LIMIT; ++i) {
        const PendingScore& row = highScoreState.pending[i];
        const int w = std::snprintf(text + n, sizeof text - (size_t)n, "%s %d %s\n", row.board, row.score, row.name);
        n += w;
    }
    std::snprintf(out, (size_t)size, "%s", text);
}

uint8_t HS_Checksum(const char* text) {
    uint32_t sum = 2;
    // "AB" gives 2 + 65 + 66 = 133, which is sent as 85; null counts as an empty text and gives 2.
    for (const unsigned char* c = (const unsigned char*)text; c && *c; ++c) sum += *c;
    return (uint8_t)(sum & 0xFF);
}

void HS_ScrambleToHex(const char* text, char* out, int32_t size) {
    if (!out || size <= 0) return;
    int32_t n = 0;
    // Two digits and the end mark must still fit, so the text can't end on half a byte. For
    // example 0x41 with a table byte of 0x10 gives 0x41 XOR 0x90 = 0xD1, written as "D1".
    for (int32_t i = 0; text && text[i] && n + 2 < size; ++i) {
        const uint8_t b = (uint8_t)text[i] ^ (uint8_t)(highScoreSettings.table[i % HS_TABLE_SIZE] | 0x80);
        const char* hex = STR_ByteToHex(b);
        out[n++] = hex[0];
        out[n++] = hex[1];
    }
    out[n] = 0;
}

bool HS_BuildURL(char* out, int32_t size) {
    if (!out || size <= 0) return false;
    const HighScoreSettings& set = highScoreSettings;
    int w;
    if (highScoreState.count == 0) {
        w = std::snprintf(out, (size_t)size, "%s/HighScores/%s.htm", set.site, set.gameName);
    } else {
        char plain[HS_PLAIN_LIMIT + 1];
        HS_BuildPlainText(plain, sizeof plain);
        char hex[2 * HS_PLAIN_LIMIT + 1];
        HS_ScrambleToHex(plain, hex, sizeof hex);
        char sum[3];
        std::snprintf(sum, sizeof sum, "%s", STR_ByteToHex(HS_Checksum(plain)));
        // With the default site and game name the fixed parts take 69 characters, so 221
        // characters of plain text still fit: 69 + 2 x 221 = 511.
        w = std::snprintf(out, (size_t)size, "%s/HighScores/%s.htm?submit=%s%s%s00", set.site, set.gameName, sum,
                          STR_ByteToHex(2), hex);
    }
    // The browser call takes HS_URL_LIMIT bytes; a longer address would lose
    // its end and reach the site broken.
    return w >= 0 && w < size && w < HS_URL_LIMIT;
}

void HS_Submit() {
    char url[4 * HS_PLAIN_LIMIT];
    if (!HS_BuildURL(url, sizeof url)) {
        LOG_Write("High scores not sent: the address would be longer than %d characters\n", HS_URL_LIMIT - 1);
        return;
    }
    // The rows are dropped only once the address holds them; when it is too long they stay
    // pending.
    highScoreState.count = 0;
    APP_OpenURL("%s", url);
}

namespace {

void SetItemText(const char* item, const char16_t* text) {
    if (PageText* t = PAG_FindText(item, -1)) WSTR_Copy(t->text, (int32_t)(sizeof t->text / sizeof t->text[0]), text);
}

// Loads one of the two small pages into slot 1 and draws it over the options
// page; returns its result.
int32_t RunSmallPage(bool overlay, const char* cid, const char16_t* info) {
    if (overlay) SKIN_DrawWhiteQuad(0.2f, 0.0003f, 0, 0, 1, 1);
    UI_SetInputLocked(false);
    if (PAG_Load(cid, 1, true, false, false)) {
        TXT_SetParam(1, highScoreSettings.gameName);
        SetItemText("info1", info);
    }
    return PAG_Draw(1);
}

}  // namespace

bool HS_RunPages(bool overlay) {
    HighScoreState& s = highScoreState;
    // Locks the options page while another page lies over it; RunSmallPage unlocks input again for
    // the upper page.
    if (s.confirmOpen || s.restoreOpen) UI_SetInputLocked(true);
    if (PAG_Load("PAG_HSOPTIONS", 0, true, false, false)) {
        TXT_SetParam(1, highScoreSettings.gameName);
        SetItemText("info1", u"T_HS_03");
        SetItemText("info2", u"T_HS_04");
        if (PageText* submit = PAG_FindText("submit", 0)) submit->greyed = s.count == 0;
    }
    if (overlay || (!s.confirmOpen && !s.restoreOpen)) {
        const int32_t result = PAG_Draw(0);
        if (result == 1) {
            s.confirmOpen = true;
            s.submitMode = true;
        } else if (result == 2) {
            s.confirmOpen = true;
            s.submitMode = false;
        } else if (result == 3) {
            UI_SetInputLocked(false);
            UI_Reset();
            s.confirmOpen = s.restoreOpen = false;
            return true;
        }
    }
    if (s.confirmOpen) {
        const int32_t result = RunSmallPage(overlay, "PAG_HSCONFIRM", u"T_HS_07");
        if (result == 1) {
            UI_Reset();
            s.confirmOpen = false;
            s.restoreOpen = !appConfig.windowed;
            // Viewing uses the same path as submitting: with no rows left, HS_BuildURL gives the
            // plain page.
            if (!s.submitMode) HS_ClearPending();
            HS_Submit();
        } else if (result == 2) {
            UI_Reset();
            s.confirmOpen = false;
        }
    }
    if (s.restoreOpen) {
        const int32_t result = RunSmallPage(overlay, "PAG_HSRESTORE", u"T_HS_08");
        if (result == 1) {
            UI_Reset();
            s.restoreOpen = false;
            appConfig.windowed = 0;
            DEV_Reset("HighScores");
        } else if (result == 2) {
            UI_Reset();
            s.restoreOpen = false;
        }
    }
    UI_SetInputLocked(false);
    // 27 is Escape. It closes just the topmost page, and the key is cleared so that one press
    // can't close the next page as well.
    if (inputState.lastKey == 27) {
        inputState.lastKey = 0;
        if (s.restoreOpen) {
            s.restoreOpen = false;
        } else if (s.confirmOpen) {
            s.confirmOpen = false;
        } else {
            s.submitMode = false;
            return true;
        }
    }
    return false;
}

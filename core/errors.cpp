/*
 * Reports failures to the log and the player, and formats the small texts those reports need.
 * APP_SoftError only logs and remembers the first code; APP_FatalError adds that code to its
 * message, shows it and offers a web page through APP_OpenURL. Fatal errors, invalid resources and
 * the log hotkey end the run by setting appWindow.quit, which other code must act on.
 * APP_TimeString, APP_DXErrorString and STR_ByteToHex return static buffers, so each result holds
 * only until the same helper is called again.
 */
#include "core/errors.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/appwindow.h"
#include "core/hooks.h"
#include "core/input.h"
#include "core/log.h"
#include "core/timer.h"
#include "platform/system.h"

SupportSettings supportSettings;

namespace {

// Empty until the first soft error that brings a code; later codes do not replace it.
char g_firstErrorCode[64];
bool g_fatalShown = false;
char g_timeText[32];
char g_dxText[64];
char g_hexText[3];

// The display adapter's name as the device recorded it.
const char* CardName() {
    const char* name = appHooks.cardName();
    return name && name[0] ? name : "No Card Found";
}

bool SafeInQuery(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the closing zero of its list, so a zero byte has to be ruled out
    // separately.
    return std::strchr("-._~()!*',;:@/$", c) != nullptr && c != 0;
}

}  // namespace

// The result is always terminated, and a value too long for it is cut between characters, never
// inside an escape. "a&" gives "a%26" in 5 bytes; in 4 bytes the escape does not fit and the
// result is "a". Null is treated as empty text.
void APP_EncodeQueryValue(char* out, int32_t size, const char* value) {
    if (!out || size <= 0) return;
    static const char kHex[] = "0123456789ABCDEF";
    int32_t n = 0;
    for (const unsigned char* p = (const unsigned char*)(value ? value : ""); *p; ++p) {
        unsigned char c = *p;
        if (c == ' ' || c == '#') c = '-';
        if (SafeInQuery(c)) {
            if (n + 1 > size - 1) break;
            out[n++] = (char)c;
        } else {
            // An escape needs three characters and must still leave room for the zero.
            if (n + 3 > size - 1) break;
            out[n++] = '%';
            out[n++] = kHex[c >> 4];
            out[n++] = kHex[c & 15];
        }
    }
    out[n] = 0;
}

bool APP_FatalError(const char* format, ...) {
    // One report per run; a later failure only confirms that the run ends.
    if (g_fatalShown) {
        appWindow.quit = 1;
        return false;
    }
    // Marked first: a failure raised while reporting (a device reset, the
    // log copy running out of memory) must not start a second report.
    g_fatalShown = true;
    appWindow.active = 0;
    appWindow.renderReady = 0;
    // The flags are cleared first so that the sound hook finds the game inactive.
    appHooks.updateSound();

    // The message takes up to 1023 characters and the suffix up to 68: 5 around a code of at most
    // 63. With the zero that is 1092 of the 1096 bytes.
    char text[1024 + 64 + 8];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, 1024, format, ap);
    va_end(ap);
    if (g_firstErrorCode[0]) {
        const size_t n = std::strlen(text);
        std::snprintf(text + n, sizeof text - n, " (C:%s)", g_firstErrorCode);
    }
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s Report", APP_PRODUCT_NAME);
    // Written before the window change, so the log already holds the problem if that step fails
    // too.
    LOG_Fatal("%s : %s", caption, text);

    appHooks.toWindowed();

    std::string box = std::string(APP_PRODUCT_NAME) + " has encountered the following problem :    \n\"" + text + "\"    ";
    plat::ShowMessageBox(plat::BoxIcon::Warning, false, caption, box.c_str());

    LOG_CopyToClipboard();

    char offer[1024];
    std::snprintf(offer, sizeof offer,
                  "We are sorry that %s was unable to run correctly.\n\nPlease help us to resolve this problem via "
                  "our online report page.   \nClick 'OK' to continue to our support page or 'Cancel' to close the "
                  "game.    \n\nThank you,\n%s",
                  APP_PRODUCT_NAME, supportSettings.email);
    if (plat::ShowMessageBox(plat::BoxIcon::Information, true, caption, offer) == plat::BOX_OK) {
        // The message has at most 1091 characters, which is 3273 when each one is escaped, so it
        // fits into error whole.
        char game[64], version[64], error[3400], when[64], card[1600];
        APP_EncodeQueryValue(game, sizeof game, APP_PRODUCT_NAME);
        APP_EncodeQueryValue(version, sizeof version, APP_VERSION);
        APP_EncodeQueryValue(error, sizeof error, text);
        APP_EncodeQueryValue(when, sizeof when, APP_TimeString(false));
        APP_EncodeQueryValue(card, sizeof card, CardName());
        APP_OpenURL("%s/Support/Report.htm?Game=%s&Version=%s&Error=%s (%s)&Card=%s", supportSettings.site, game,
                    version, error, when, card);
    }
    // Set last, because APP_OpenURL turns the active and drawing flags on again; quit is what ends
    // the run.
    appWindow.quit = 1;
    return false;
}

// A null code only logs. An empty one does too, leaving the place free for the next real code.
bool APP_SoftError(const char* code, const char* format, ...) {
    if (code && !g_firstErrorCode[0]) std::snprintf(g_firstErrorCode, sizeof g_firstErrorCode, "%s", code);
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    LOG_Write("%s Report : %s", APP_PRODUCT_NAME, text);
    return false;
}

// Does nothing once quit is set, so a failure already reported as fatal does not bring up a second
// box. It leaves the fatal state alone, so a later APP_FatalError still makes its own report.
void APP_InvalidResources(const char* caption) {
    if (appWindow.quit) return;
    LOG_Fatal("Get Latest Version : %s", caption ? caption : "");
    char text[1024];
    std::snprintf(text, sizeof text,
                  "%s has detected invalid resources in the installation path.\nPlease download the lastest version "
                  "from %s and reinstall.",
                  APP_PRODUCT_NAME, supportSettings.site);
    plat::ShowMessageBox(plat::BoxIcon::Error, false, caption ? caption : "", text);
    appWindow.quit = 1;
}

// Blanks and "#" are replaced after formatting, so this also covers the blank in the fatal
// report's "Error=%s (%s)". Anything else unsafe in a value must be encoded beforehand with
// APP_EncodeQueryValue.
void APP_OpenURL(const char* format, ...) {
    appWindow.active = 0;
    appWindow.renderReady = 0;
    appHooks.updateSound();
    char url[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(url, sizeof url, format, ap);
    va_end(ap);
    for (char* p = url; *p; ++p)
        if (*p == ' ' || *p == '#') *p = '-';
    LOG_Write("Opening URL = \"%s\"", url);
    appHooks.toWindowed();
    // Only web pages are handed to the browser.
    if (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0) plat::OpenURL(url);
    appWindow.active = 1;
    appWindow.renderReady = 1;
}

void APP_CheckLogHotkey() {
    // Both values must match exactly, so a further modifier bit stops the hotkey from firing.
    if (inputState.modifiers == 3 && inputState.lastKey == 116) {
        appWindow.quit = 1;
        LOG_Close(true);
        LOG_CopyToClipboard();
    }
}

void APP_LogSupportInfo() {
    LOG_Write("Support Site : %s", supportSettings.site);
    LOG_Write("Support Email : %s", supportSettings.email);
}

const char* APP_TimeString(bool logForm) {
    const float t = frameTimer.totalTime;
    // The cast drops the fraction: 125.5 seconds give 2 minutes and 5.5 seconds, shown as
    // "02:05.50" in the log form and "2:05" otherwise.
    const int minutes = (int)(t / 60.0f);
    const float seconds = t - (float)minutes * 60.0f;
    if (logForm)
        std::snprintf(g_timeText, sizeof g_timeText, "%02d:%05.2f", minutes, (double)seconds);
    else
        std::snprintf(g_timeText, sizeof g_timeText, "%d:%02d", minutes, (int)seconds);
    return g_timeText;
}

// Codes are compared as unsigned, since failures arrive as negative numbers: -2147467259 is
// 0x80004005 and gives "E_FAIL". An unlisted code gives "Unknown".
const char* APP_DXErrorString(int32_t result) {
    struct Name {
        uint32_t code;
        const char* name;
    };
    static const Name kNames[] = {
        {0x00000000u, "S_OK"},
        {0x80004001u, "E_NOTIMPL"},
        {0x80004005u, "E_FAIL"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80070057u, "E_INVALIDARG"},
        {0x88760868u, "D3DERR_DEVICELOST"},
        {0x88760869u, "D3DERR_DEVICENOTRESET"},
        {0x8876086Au, "D3DERR_NOTAVAILABLE"},
        {0x8876086Cu, "D3DERR_INVALIDCALL"},
        {0x8876086Du, "D3DERR_DRIVERINVALIDCALL"},
        {0x8876017Cu, "D3DERR_OUTOFVIDEOMEMORY"},
        {0x88760B59u, "D3DXERR_INVALIDDATA"},
        {0x8878000Au, "DSERR_ALLOCATED"},
        {0x8878001Eu, "DSERR_CONTROLUNAVAIL"},
        {0x88780032u, "DSERR_INVALIDCALL"},
        {0x88780046u, "DSERR_PRIOLEVELNEEDED"},
        {0x88780064u, "DSERR_BADFORMAT"},
        {0x88780078u, "DSERR_NODRIVER"},
        {0x88780082u, "DSERR_ALREADYINITIALIZED"},
        {0x88780096u, "DSERR_BUFFERLOST"},
        {0x887800A0u, "DSERR_OTHERAPPHASPRIO"},
        {0x887800AAu, "DSERR_UNINITIALIZED"},
    };
    for (const Name& n : kNames)
        if (n.code == (uint32_t)result) {
            std::snprintf(g_dxText, sizeof g_dxText, "%s", n.name);
            return g_dxText;
        }
    std::snprintf(g_dxText, sizeof g_dxText, "Unknown");
    return g_dxText;
}

// The high digit comes first: 0xA7 gives "A7".
const char* STR_ByteToHex(uint8_t value) {
    static const char kHex[] = "0123456789ABCDEF";
    g_hexText[0] = kHex[value >> 4];
    g_hexText[1] = kHex[value & 15];
    g_hexText[2] = 0;
    return g_hexText;
}

// Copies plain units straight through and rebuilds each number conversion as a narrow format for
// snprintf, then widens the result. Arguments must match the conversions in order and type, as
// nothing here can check them.
void STR_FormatWide(char16_t* buffer, int32_t size, const char16_t* format, ...) {
    if (!buffer || size <= 0) return;
    int32_t n = 0;
    auto put = [&](char16_t c) {
        // Units past the end are dropped while formatting goes on, so the text is cut and one unit
        // stays free for the zero. With size 4, 12345 under "%d" becomes "123".
        if (n < size - 1) buffer[n++] = c;
    };
    va_list ap;
    va_start(ap, format);
    for (const char16_t* f = format ? format : u""; *f; ++f) {
        if (*f != u'%') {
            put(*f);
            continue;
        }
        // Collect the flags, width, precision and length of one conversion.
        char spec[32] = "%";
        int32_t s = 1;
        ++f;
        while (*f && std::strchr("-+ #0123456789.*hlLqjzt", (int)*f) && (*f < 128) && s < 28) {
            if (*f == u'*') {
                // A "*" is replaced by the digits of its argument: "%*d" with 5 and 42 becomes
                // "%5d" and prints 42 after three blanks.
                s += std::snprintf(spec + s, sizeof spec - (size_t)s, "%d", va_arg(ap, int));
            } else {
                spec[s++] = (char)*f;
            }
            ++f;
        }
        // The format ended inside a conversion. Leaving here keeps the loop's own step from moving
        // past the closing zero.
        if (!*f) break;
        const char16_t conv = *f;
        // Length letters are taken out and "ll" is put back for wide integers, so "%zu" is
        // formatted as "%llu" and "%hd" as "%d".
        std::string lengthFree(spec);
        for (char l : {'h', 'l', 'L', 'q', 'j', 'z', 't'})
            lengthFree.erase(std::remove(lengthFree.begin(), lengthFree.end(), l), lengthFree.end());
        const bool longArg = std::strstr(spec, "ll") || std::strchr(spec, 'j') || std::strchr(spec, 'z');
        char piece[512];
        piece[0] = 0;
        switch (conv) {
        case u'%':
            put(u'%');
            // Continues the outer loop, skipping the copy of piece below, as do the other cases
            // that write directly.
            continue;
        // Width and precision have no effect on text: "%5s" is written without padding. Null
        // prints as "(null)".
        case u's': {
            const char16_t* w = va_arg(ap, const char16_t*);
            for (w = w ? w : u"(null)"; *w; ++w) put(*w);
            continue;
        }
        case u'S': {
            const char* t = va_arg(ap, const char*);
            // Each byte becomes one unit. The unsigned cast keeps bytes above 127 from turning
            // into large values through their sign.
            for (t = t ? t : "(null)"; *t; ++t) put((char16_t)(unsigned char)*t);
            continue;
        }
        case u'c':
            // Small integer types are passed as int through variable arguments, so the unit is
            // fetched as one.
            put((char16_t)va_arg(ap, int));
            continue;
        case u'd': case u'i': case u'u': case u'x': case u'X': case u'o': {
            std::string f2 = lengthFree + (longArg ? "ll" : "") + (char)conv;
            if (longArg)
                std::snprintf(piece, sizeof piece, f2.c_str(), va_arg(ap, long long));
            else
                std::snprintf(piece, sizeof piece, f2.c_str(), va_arg(ap, int));
            break;
        }
        case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': {
            std::string f2 = lengthFree + (char)conv;
            std::snprintf(piece, sizeof piece, f2.c_str(), va_arg(ap, double));
            break;
        }
        default:
            // An unknown conversion is written out as "%" and its letter, without its flags, and
            // takes no argument of its own.
            put(u'%');
            put(conv);
            continue;
        }
        for (const char* p = piece; *p; ++p) put((char16_t)(unsigned char)*p);
    }
    va_end(ap);
    buffer[n] = 0;
}

void APP_ResetErrorsForTests() {
    g_firstErrorCode[0] = 0;
    g_fatalShown = false;
}

// Empty when no code has been kept. The pointer is to the live buffer, so APP_ResetErrorsForTests
// empties it for the holder as well.
const char* APP_FirstErrorCode() { return g_firstErrorCode; }

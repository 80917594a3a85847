/*
 * Turns printf-style requests into lines of one text file and applies two limits on the way:
 * LOG_CanWrite counts the request against the run's quota, then LOG_CheckEntry turns away a text
 * that is too long, and only after both is the entry written. The file handle and the request
 * count are shared by all of it, and a null handle means closed. LOG_Open starts the file afresh
 * with the count at zero, while LOG_Close and LOG_Reopen let the file be read in between and keep
 * the count.
 */
#include "core/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/appwindow.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "platform/system.h"

namespace {

FILE* g_log = nullptr;
// Also counts the requests refused past the limit, so it can exceed LOG_MAX_ENTRIES.
int32_t g_requests = 0;

// Our platform number in the "Operating System" line (the kernel follows it).
constexpr int kPlatformLinux = 3;

void Emit(const char* text) {
    if (!g_log) return;
    std::fputs(text, g_log);
    std::fflush(g_log);
}

// An entry's text, formatted with room for one character more than an entry
// may hold, so that LOG_CheckEntry sees every text that is too long.
using EntryText = char[LOG_ENTRY_SIZE + 1];

// Formats an entry's text; false (with the limit line written) when it is too long.
bool FormatEntry(EntryText& text, const char* format, va_list ap) {
    // A negative result is a formatting failure; the text is emptied so that the length check
    // never reads a half-made buffer.
    if (std::vsnprintf(text, sizeof text, format, ap) < 0) text[0] = 0;
    return LOG_CheckEntry(text);
}

void WriteEntry(const char* text) {
    // The 32 extra bytes are for the time stamp, the separator and the newline; a longer line
    // would be cut by snprintf.
    char line[LOG_ENTRY_SIZE + 32];
    std::snprintf(line, sizeof line, "%s : %s\n", APP_TimeString(true), text);
    Emit(line);
}

void WriteSection(const char* text) {
    std::string s = "\n//---------------------------------------------";
    s += "\n// ";
    s += text;
    s += "\n//---------------------------------------------\n\n";
    Emit(s.c_str());
}

}  // namespace

void LOG_Open() {
    if (g_log) return;
    g_log = FILE_Open("w", appPaths.dataDir, u"Log.txt");
    if (!g_log) {
        APP_FatalError("Can't open the log file : LG0");
        return;
    }
    // Cleared before the header lines, which are requests too: the section is request 1 and the
    // version line request 2.
    g_requests = 0;
    LOG_Section("%s Log Created", APP_PRODUCT_NAME);
    LOG_Write("%s v%s (%s)", APP_PRODUCT_NAME, APP_VERSION, APP_MAKER);
    int32_t major = 0, minor = 0;
    std::string version;
    if (plat::OsVersion(&major, &minor, &version))
        LOG_Write("Operating System : %d, Version %d.%d, %s", kPlatformLinux, major, minor, version.c_str());
}

bool LOG_CanWrite() {
    // Requests made while the log is closed are dropped without being counted.
    if (!g_log) return false;
    ++g_requests;
    if (g_requests <= LOG_MAX_ENTRIES) return true;
    // Request 1000 is the first one over: it writes this notice, and later ones are dropped
    // silently. Emit is called directly because LOG_Write would count again.
    if (g_requests == LOG_MAX_ENTRIES + 1) Emit("\n*** Log file limit reached ***\n");
    return false;
}

bool LOG_CheckEntry(const char* text) {
    if (!text) return false;
    if (std::strlen(text) < (size_t)LOG_ENTRY_SIZE) return true;
    char head[33];
    // The text has at least 512 characters here, so 32 can be copied without looking for its end.
    std::memcpy(head, text, 32);
    head[32] = 0;
    char line[128];
    std::snprintf(line, sizeof line, "\n*** Log file entry exceeded limit (%s) ***\n", head);
    Emit(line);
    return false;
}

void LOG_Write(const char* format, ...) {
    if (!LOG_CanWrite()) return;
    EntryText text;
    va_list ap;
    va_start(ap, format);
    const bool ok = FormatEntry(text, format, ap);
    va_end(ap);
    if (ok) WriteEntry(text);
}

void LOG_Fatal(const char* format, ...) {
    if (!LOG_CanWrite()) return;
    EntryText text;
    va_list ap;
    va_start(ap, format);
    const bool ok = FormatEntry(text, format, ap);
    va_end(ap);
    if (!ok) return;
    char line[LOG_ENTRY_SIZE + 192];
    std::snprintf(line, sizeof line,
                  "\n*************************** \\/ FATAL \\/ ***************************\n%s : %s"
                  "\n*************************** /\\ FATAL /\\ ***************************\n",
                  APP_TimeString(true), text);
    Emit(line);
}

void LOG_Section(const char* format, ...) {
    if (!LOG_CanWrite()) return;
    EntryText text;
    va_list ap;
    va_start(ap, format);
    const bool ok = FormatEntry(text, format, ap);
    va_end(ap);
    if (ok) WriteSection(text);
}

void LOG_NewLine() {
    if (!LOG_CanWrite()) return;
    Emit("\n");
}

void LOG_Close(bool withSection) {
    if (!g_log) return;
    // Must come before the file is closed. It uses up a request like any other entry, and is
    // dropped once the quota is spent.
    if (withSection) LOG_Section("Closing Log");
    std::fclose(g_log);
    g_log = nullptr;
}

void LOG_Reopen() {
    if (g_log) return;
    // Append mode keeps the earlier entries, and g_requests runs on, so reopening gives no new
    // quota.
    g_log = FILE_Open("a", appPaths.dataDir, u"Log.txt");
    if (!g_log) {
        APP_FatalError("Can't open the log file : LG0");
        return;
    }
    LOG_Section("Log Continued");
}

bool LOG_CopyToClipboard() {
    // The file is closed while it is loaded. After a successful copy it stays closed until
    // LOG_Reopen; the failure paths reopen it first, because otherwise their message would be
    // dropped.
    LOG_Close(false);
    int32_t size = 0;
    char* text = FILE_Load(appPaths.dataDir, u"Log.txt", &size);
    if (!text) {
        LOG_Reopen();
        LOG_Write("Couldn't open log file");
        return false;
    }
    const plat::ClipResult result = plat::SetClipboardText(text);
    MEM_Free(text, "LOG_CopyToClipboard");
    if (result == plat::ClipResult::Ok) return true;
    LOG_Reopen();
    LOG_Write(result == plat::ClipResult::Unavailable ? "Couldn't open clipboard" : "Couldn't copy log to clipboard");
    return false;
}

void LOG_Trace(const char*) {}

bool LOG_IsOpen() { return g_log != nullptr; }
int32_t LOG_RequestCount() { return g_requests; }

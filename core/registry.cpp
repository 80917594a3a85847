/*
 * Keeps named text values in a map and mirrors them in one text file, which is rewritten whole on
 * each write. REG_Create settles the folder, marks the key open and fills the map through
 * REG_LoadText; a write changes the map first, then Save encodes all of it. Wide text is layered
 * on the narrow calls as a list of numbers. Writes need an open key, while reads look only at the
 * map.
 */
#include "core/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/token.h"
#include "core/wide.h"
#include "platform/system.h"

namespace {

// Value names compare without case, as registry value names do.
struct NoCase {
    // Folds only the letters A to Z, then compares as unsigned bytes; a name that is the start of
    // another sorts first. "Volume" and "VOLUME" are thus one entry, which keeps the spelling it
    // was first stored under.
    bool operator()(const std::string& a, const std::string& b) const {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            const char x = (char)((a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : a[i]);
            const char y = (char)((b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : b[i]);
            if (x != y) return (unsigned char)x < (unsigned char)y;
        }
        return a.size() < b.size();
    }
};

bool g_open = false;
std::string g_file;  // UTF-8 path of "Registry.txt"
std::map<std::string, std::string, NoCase> g_values;

// Bounds a value in bytes both when it is written and when it is loaded, so the buffer in
// REG_ReadWideString can hold any value whole.
constexpr size_t kMaxValue = 4096;

// The key path of a REG_Create that failed while the log was closed, waiting
// for REG_LogFailure.
bool g_failureUnlogged = false;
std::string g_failedKey;

void LogFailure(const char* keyPath) {
    LOG_Write("REG_Create : Could not create a registry key in HKEY_CURRENT_USER : %s", keyPath);
}

// A value name must be one word of the file: no separators, quotes or "#".
bool ValidName(const char* name) {
    if (!name || !*name || std::strlen(name) > 255) return false;
    // Save writes the name bare, so such a character would end or split it on loading. The
    // unsigned cast lets bytes above 127 through, which would be negative where char is signed.
    for (const char* p = name; *p; ++p)
        if ((unsigned char)*p <= ' ' || std::strchr("()#,\"", *p)) return false;
    return true;
}

// The folder of the key below the user's config folder; refuses paths that
// would leave it.
std::string KeyFolder(const char* keyPath) {
    std::string path = keyPath ? keyPath : "";
    for (char& c : path)
        if (c == '\\') c = '/';
    // The 9 is the length of "Software/", matched with exact case after the slashes are unified.
    // "Software\A\\B" becomes "A/B", as empty parts are dropped below.
    if (path.compare(0, 9, "Software/") == 0) path.erase(0, 9);
    std::string clean;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        // The empty result is what REG_Create takes as a refusal; a null or empty path ends the
        // same way.
        if (part == "." || part == "..") return "";
        if (!part.empty()) clean += (clean.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return clean;
}

bool Save() {
    // One line per value: the name as a key and the bytes in the codes form.
    std::string text;
    // The value "Hi" named Greeting becomes the line: #Greeting ""72 105 ". The space after the
    // last code is needed, because the loader accepts a code only when it meets the space.
    for (const auto& [name, value] : g_values) {
        text += "#" + name + " \"\"";
        for (unsigned char c : value) text += std::to_string((int)c) + " ";
        text += "\"\n";
    }
    char16_t path[APP_PATH_SIZE * 2];
    WSTR_FromUtf8(path, (int32_t)(sizeof path / sizeof path[0]), g_file.c_str());
    return FILE_Save(path, nullptr, text.data(), (int32_t)text.size());
}

}  // namespace

void REG_LoadText(const char* text) {
    if (!text) return;
    // The file is read with the token reader's rules, by its own small loop so
    // that a token text being read elsewhere is not disturbed.
    const char* p = text;
    auto isSep = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '(' || c == ')'; };
    while (*p) {
        while (*p && isSep(*p)) ++p;
        // Anything outside a key is passed over up to the next separator, so stray words do not
        // stop the loading.
        if (*p != '#') {
            while (*p && !isSep(*p)) ++p;
            continue;
        }
        ++p;
        std::string name;
        while (*p && !isSep(*p) && *p != '"') name.push_back(*p++);
        while (*p && isSep(*p)) ++p;
        // The position is left as it is, so a "#" found here in place of a value still starts the
        // next key. p[1] is read only when p[0] is a quote, never past the end.
        if (p[0] != '"' || p[1] != '"') continue;
        p += 2;
        std::string value, code;
        bool ended = false;
        for (; *p && *p != '"'; ++p) {
            if (*p == ' ') {
                int v = 0;
                bool digits = !code.empty();
                for (char c : code) {
                    if (c < '0' || c > '9') { digits = false; break; }
                    // Stops growing once it reaches 1000, which avoids overflow on long digits and
                    // is still refused by the range test.
                    if (v < 1000) v = v * 10 + (c - '0');
                }
                // A bad code ends the value, but the loop runs on to the closing quote so that the
                // next key is found: "72 0 105 " loads as "H".
                if (!digits || v <= 0 || v > 255) ended = true;
                if (!ended && value.size() < kMaxValue) value.push_back((char)v);
                code.clear();
            } else if (code.size() < 8) {
                code.push_back(*p);
            }
        }
        if (*p == '"') ++p;
        // A later line with the same name replaces the earlier value.
        if (ValidName(name.c_str())) g_values[name] = value;
    }
}

bool REG_Create(const char* keyPath) {
    // Drops the values of the key open before, which would otherwise mix with the new ones and be
    // saved into its file.
    REG_Close();
    g_failureUnlogged = false;
    const std::string key = KeyFolder(keyPath);
    const std::string base = plat::UserFolder("XDG_CONFIG_HOME", ".config");
    const std::string folder = base + "/" + key;
    if (key.empty() || base.empty() || !plat::MakeDirs(folder)) {
        g_failedKey = keyPath ? keyPath : "";
        // With the log closed the line would be lost, so the failure is kept for REG_LogFailure.
        g_failureUnlogged = !LOG_IsOpen();
        if (!g_failureUnlogged) LogFailure(g_failedKey.c_str());
        return false;
    }
    g_file = folder + "/Registry.txt";
    g_open = true;
    char16_t path[APP_PATH_SIZE * 2];
    WSTR_FromUtf8(path, (int32_t)(sizeof path / sizeof path[0]), g_file.c_str());
    int32_t size = 0;
    // A file that cannot be loaded is no failure: the key is open with no values, and the first
    // write saves the file.
    if (char* text = FILE_Load(path, nullptr, &size)) {
        REG_LoadText(text);
        MEM_Free(text, "REG_Create");
    }
    return true;
}

void REG_LogFailure() {
    if (!g_failureUnlogged || !LOG_IsOpen()) return;
    g_failureUnlogged = false;
    LogFailure(g_failedKey.c_str());
}

void REG_Close() {
    g_open = false;
    g_file.clear();
    g_values.clear();
}

bool REG_ReadString(const char* valueName, char* buffer, int32_t size) {
    if (!ValidName(valueName) || !buffer || size <= 0) return false;
    const auto it = g_values.find(valueName);
    if (it == g_values.end()) return false;
    const size_t n = std::min(it->second.size(), (size_t)size - 1);
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = 0;
    return true;
}

bool REG_WriteString(const char* valueName, const char* text) {
    if (!g_open || !ValidName(valueName)) return false;
    std::string value = text ? text : "";
    if (value.size() > kMaxValue) value.resize(kMaxValue);
    // The map keeps the new value even when Save fails, so false means not stored on disk, while
    // reads already return the new text.
    g_values[valueName] = value;
    return Save();
}

bool REG_WriteWideString(const char* valueName, const char16_t* text) {
    const int32_t n = WSTR_Len(text);
    std::string value = std::to_string(n);
    for (int32_t i = 0; i < n; ++i) value += " " + std::to_string((int)text[i]);
    return REG_WriteString(valueName, value.c_str());
}

bool REG_ReadWideString(const char* valueName, char16_t* out, int32_t size) {
    if (!out || size <= 0) return false;
    char value[kMaxValue + 1];
    if (!REG_ReadString(valueName, value, sizeof value) || !value[0]) return false;
    const char* p = value;
    const int count = std::atoi(p);
    if (count < 0) return false;
    // A stored count larger than the buffer is cut at the buffer.
    int32_t n = 0;
    // Steps through all the codes even when out is full, so a list shorter than its count gives
    // false. With "3 65 110 110" and size 3, out gets 65, 110 and the zero. The text in out is
    // complete only when true is returned.
    for (int i = 0; i < count; ++i) {
        p = std::strchr(p, ' ');
        if (!p) return false;
        ++p;
        const int code = std::atoi(p);
        if (n < size - 1) out[n++] = (char16_t)code;
    }
    out[n] = 0;
    return true;
}

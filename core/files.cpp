/*
 * Turns wide folder and name pairs into UTF-8 system paths, does the file work on them, and finds
 * the install and data folders. The FILE_ calls that touch the disk join their path with
 * JoinSystem, and plain reads then go through ResolveForReading, so FILE_Exists and FILE_Load
 * inherit the case rule from FILE_Open. APP_InitPaths fixes the order at start-up: the install
 * folder first, because the data folder may fall back to it, then the log, then the configuration.
 */
#include "core/files.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/appwindow.h"
#include "core/config.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/wide.h"
#include "platform/system.h"

AppPaths appPaths;

namespace {

char16_t g_path[APP_PATH_SIZE];
// Keeps the text behind FILE_SystemPath's pointer alive after the call; the next call replaces it,
// so the pointer must not be stored.
std::string g_systemPath;

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// folder/name in UTF-8 with "\" read as a separator (data written for the
// game uses either).
std::string JoinSystem(const char16_t* folder, const char16_t* name) {
    std::string path = WSTR_ToUtf8(folder ? folder : u"");
    const std::string n = WSTR_ToUtf8(name ? name : u"");
    if (!n.empty()) {
        // A separator goes only between two non-empty parts, so an empty folder gives a relative
        // path and not one at the root: "" and "a.txt" give "a.txt".
        if (!path.empty() && path.back() != '/' && path.back() != '\\') path.push_back('/');
        path += n;
    }
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// For reading, a file whose names differ only in case stands in for the one
// asked for, as on the file systems the game's data was made for.
std::string ResolveForReading(const std::string& path) {
    // An exact match wins over one that differs in case.
    if (path.empty() || plat::IsFile(path)) return path;
    // Walks down one part at a time, because any folder on the way may differ in case, not just
    // the file name. "data/maps/a.txt" is looked up in ".", then in "Data", then in "Data/Maps",
    // if those are the names on disk.
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t start = path[0] == '/' ? 1 : 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        // Doubled or trailing slashes give empty parts, so "a//b" resolves like "a/b".
        if (!part.empty()) {
            const std::string folder = resolved.empty() ? "." : resolved;
            std::string found = plat::FindNoCase(folder, part);
            // One part without a match ends the search, and the caller goes on with the name it
            // asked for.
            if (found.empty()) return path;
            if (!resolved.empty() && resolved.back() != '/') resolved.push_back('/');
            resolved += found;
        }
        start = end + 1;
    }
    return resolved;
}

// The longest path accepted is 511 units, which leaves room for the zero in a buffer of 512. The
// probe is larger than that, so a long text shows as too long instead of being cut to a length
// that seems to fit.
bool FitsPath(const std::string& utf8) {
    char16_t probe[APP_PATH_SIZE + 2];
    WSTR_FromUtf8(probe, APP_PATH_SIZE + 2, utf8.c_str());
    return WSTR_Len(probe) < APP_PATH_SIZE;
}

// dst must hold APP_PATH_SIZE units. Callers pass "." or text that FitsPath accepted, since a cut
// path would name another folder.
void SetFolder(char16_t* dst, const std::string& utf8) { WSTR_FromUtf8(dst, APP_PATH_SIZE, utf8.c_str()); }

constexpr const char* kMainArchive = "Tessavon.lmo";

bool MainArchiveIn(const std::string& folder) {
    const std::string found = plat::FindNoCase(folder, kMainArchive);
    return !found.empty() && plat::IsFile((folder.empty() ? std::string(".") : folder) + "/" + found);
}

}  // namespace

// Unlike JoinSystem this leaves backslashes as they are; the FILE_ calls convert them when they
// are given the result.
const char16_t* FILE_MakePath(const char16_t* folder, const char16_t* name) {
    WSTR_Copy(g_path, APP_PATH_SIZE, folder ? folder : u"");
    if (name && *name) {
        const int32_t n = WSTR_Len(g_path);
        // "/" stands for the backslash of a Windows path: it is this system's
        // separator. A folder that already ends in either gets none.
        if (n > 0 && !IsSeparator(g_path[n - 1])) WSTR_Append(g_path, APP_PATH_SIZE, u"/");
        WSTR_Append(g_path, APP_PATH_SIZE, name);
    }
    return g_path;
}

const char* FILE_SystemPath(const char16_t* folder, const char16_t* name) {
    g_systemPath = JoinSystem(folder, name);
    return g_systemPath.c_str();
}

FILE* FILE_Open(const char* mode, const char16_t* folder, const char16_t* name) {
    if (!mode || !*mode) return nullptr;
    std::string path = JoinSystem(folder, name);
    if (path.empty()) return nullptr;
    // Only a pure read may land on a differently cased file. Writing, appending and "r+" use the
    // name as given, so they cannot change a neighbour by mistake.
    if (mode[0] == 'r' && !std::strchr(mode, '+')) path = ResolveForReading(path);
    return std::fopen(path.c_str(), mode);
}

void FILE_Close(FILE* stream) {
    if (stream) std::fclose(stream);
}

bool FILE_Exists(const char16_t* folder, const char16_t* name) {
    FILE* f = FILE_Open("rb", folder, name);
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The name goes through as given, without the case search that reading does.
void FILE_Delete(const char16_t* folder, const char16_t* name) {
    plat::RemoveFile(JoinSystem(folder, name));
}

void FILE_CreateDir(const char16_t* folder, const char16_t* name) {
    plat::MakeDir(JoinSystem(folder, name));
}

char* FILE_Load(const char16_t* folder, const char16_t* name, int32_t* size) {
    if (size) *size = 0;
    FILE* f = FILE_Open("rb", folder, name);
    if (!f) return nullptr;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
    // The length must leave room for the final zero within int32_t, so 0x7FFFFFFF itself is
    // refused. A failed seek or tell arrives here as -1.
    if (length < 0 || length >= 0x7FFFFFFF || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    char* block = (char*)MEM_AllocZero((int32_t)length + 1, "FILE_Load");
    if (!block) {
        std::fclose(f);
        return nullptr;
    }
    // The read may deliver less than was measured, so the final zero and *size follow what really
    // arrived. An empty file gives a one-byte block and size 0, which differs from the null of a
    // failure.
    const size_t got = length > 0 ? std::fread(block, 1, (size_t)length, f) : 0;
    std::fclose(f);
    block[got] = 0;
    if (size) *size = (int32_t)got;
    return block;
}

bool FILE_Save(const char16_t* folder, const char16_t* name, const void* bytes, int32_t count) {
    if (count < 0 || (count > 0 && !bytes)) return false;
    const std::string path = JoinSystem(folder, name);
    if (path.empty()) return false;
    // The new file sits in the target's folder because a rename replaces a file in one step only
    // within one file system.
    const std::string temp = path + ".new";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = count == 0 || std::fwrite(bytes, 1, (size_t)count, f) == (size_t)count;
    // The call stands before "&& ok" so that it runs even after a failed write. Flush and close
    // can report a full disk that fwrite did not, as bytes may still wait in the buffer.
    ok = std::fflush(f) == 0 && ok;
    // Asks for the data to reach the disk before the rename makes it the current file.
    if (ok) fsync(fileno(f));
    ok = std::fclose(f) == 0 && ok;
    if (!ok || !plat::RenameFile(temp, path)) {
        plat::RemoveFile(temp);
        return false;
    }
    return true;
}

void FILE_ReadQuoted(FILE* stream, char* out, int32_t size) {
    if (!out || size <= 0) return;
    out[0] = 0;
    if (!stream) return;
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    while ((c = std::fgetc(stream)) != EOF && c != '"') {
    }
    // Bytes that do not fit are read and dropped: with size 4, "Red Fox" gives Red and the next
    // call starts after its closing quote.
    int32_t n = 0;
    if (c != EOF)
        while ((c = std::fgetc(stream)) != EOF && c != '"')
            if (n < size - 1) out[n++] = (char)c;
    out[n] = 0;
}

void FILE_ReadQuotedWide(FILE* stream, char16_t* out, int32_t size) {
    char text[1024];
    FILE_ReadQuoted(stream, text, sizeof text);
    WSTR_FromNarrow(out, size, text);
}

void APP_FindInstallDir() {
    if (MainArchiveIn(".")) {
        const std::string cwd = plat::CurrentDir();
        SetFolder(appPaths.installDir, !cwd.empty() && FitsPath(cwd) ? cwd : ".");
        return;
    }
    // The program's folder: from the command line when it names a path,
    // else from the system. It becomes the current folder, where the
    // archives are listed and opened.
    std::string dir;
    const std::string cmd = APP_commandLine ? APP_commandLine : "";
    const size_t slash = cmd.rfind('/');
    // "./bin/game" gives "./bin" and "/game" gives "/". Without a slash dir stays empty and the
    // system is asked.
    if (slash != std::string::npos) dir = slash == 0 ? "/" : cmd.substr(0, slash);
    if (dir.empty() || !plat::IsDir(dir)) dir = plat::ProgramDir();
    if (!dir.empty() && plat::ChangeDir(dir) && MainArchiveIn(".")) {
        const std::string cwd = plat::CurrentDir();
        if (!cwd.empty() && FitsPath(cwd)) {
            SetFolder(appPaths.installDir, cwd);
            return;
        }
    }
    // "." means whatever folder is current by now, which is the program's own if the change above
    // succeeded.
    SetFolder(appPaths.installDir, ".");
}

void APP_FindDataDir() {
    // The per-user folder is used only when a file can really be created in
    // it: a folder that exists but cannot be written would lose the log and
    // every save.
    const std::string base = plat::UserFolder("XDG_DATA_HOME", ".local/share");
    if (!base.empty()) {
        const std::string maker = base + "/" + APP_MAKER;
        const std::string game = maker + "/" + APP_PRODUCT_NAME;
        // The tests run left to right and stop at the first failure: parents are made before
        // children, and the trial file comes last because it needs the folder.
        if (plat::MakeDirs(base) && plat::MakeDir(maker) && plat::MakeDir(game) && FitsPath(game) &&
            plat::CanCreateFile(game, APP_PRODUCT_NAME)) {
            SetFolder(appPaths.dataDir, game);
            return;
        }
    }
    WSTR_Copy(appPaths.dataDir, APP_PATH_SIZE, appPaths.installDir);
}

bool APP_InitPaths() {
    APP_FindInstallDir();
    APP_FindDataDir();
    LOG_Open();
    LOG_Write("Install Dir = \"%s\"", WSTR_ToUtf8(appPaths.installDir).c_str());
    LOG_Write("Data Dir = \"%s\"", WSTR_ToUtf8(appPaths.dataDir).c_str());
    CFG_ReadConfig();
    CFG_ReadSettings();
    return true;
}

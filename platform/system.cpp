/*
 * Wraps POSIX and SDL calls in small functions that report failure through an empty result, false
 * or a result code. The folder and file functions hold no state of their own and go straight to
 * the system. The clipboard, message box, browser and desktop size calls first look at a
 * file-level hook or test value, which takes the place of SDL when set. Boxes and the browser then
 * ask HaveDisplay, so that a run without a screen does not wait for a user. The hooks are plain
 * globals without a lock.
 */
#include "platform/system.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace plat {
namespace {

// An empty std::function tests false, which is how the calls below know to use the real service.
std::function<ClipResult(const char*)> g_clipHook;
std::function<int(BoxIcon, bool, const char*, const char*)> g_boxHook;
std::function<bool(const char*)> g_urlHook;
int32_t g_testDesktopW = 0, g_testDesktopH = 0;

// Changes A to Z alone, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through untouched.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Whether a display exists that a box or a browser could appear on.
bool HaveDisplay() {
    // Once video is running, the driver SDL really chose decides; before that, the environment
    // variable is the best hint of what it will choose.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
            return false;
    } else {
        const char* wanted = std::getenv("SDL_VIDEODRIVER");
        if (wanted && (std::strcmp(wanted, "offscreen") == 0 || std::strcmp(wanted, "dummy") == 0))
            return false;
    }
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

std::string CurrentDir() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return "";
    return buf;
}

bool ChangeDir(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

std::string ProgramDir() {
    char buf[PATH_MAX];
    // readlink does not terminate the text, so one byte is held back for the zero written below.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = 0;
    std::string path(buf);
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    // The root keeps its slash: "/game" gives "/", while "/opt/game/run" gives "/opt/game".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf)) return "";
    return buf;
}

std::string UserFolder(const char* var, const char* fallbackUnderHome) {
    const char* v = var ? std::getenv(var) : nullptr;
    // The variable's value is returned as it stands; the fallback is appended to a home folder
    // only.
    if (v && *v) return v;
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && *home) {
        base = home;
    } else if (const passwd* pw = getpwuid(getuid())) {
        if (pw->pw_dir) base = pw->pw_dir;
    }
    if (base.empty()) return "";
    return base + "/" + fallbackUnderHome;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsDir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MakeDir(const std::string& path) {
    if (path.empty()) return false;
    if (mkdir(path.c_str(), 0755) == 0) return true;
    // EEXIST is also what mkdir reports when a plain file has the name, hence the second check.
    return errno == EEXIST && IsDir(path);
}

bool MakeDirs(const std::string& path) {
    if (path.empty()) return false;
    if (IsDir(path)) return true;
    // Starts at 1 so that the leading slash of an absolute path does not yield an empty part.
    // "a/b/c" makes "a" and "a/b" here, and MakeDir makes the last one.
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') {
            const std::string part = path.substr(0, i);
            // EEXIST is tolerated because another process may create the folder between the test
            // and mkdir. If a plain file is in the way, the next step down fails instead.
            if (!IsDir(part) && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    return MakeDir(path);
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

// POSIX rename replaces an existing target file, and it fails when the two paths are on different
// file systems.
bool RenameFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool CanCreateFile(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    // O_EXCL makes open fail if the name is taken, so the unlink below removes a file made here
    // and not one that was there before. A name already in use therefore gives false.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    close(fd);
    unlink(path.c_str());
    return true;
}

std::vector<DirEntry> ListFolder(const std::string& folder) {
    std::vector<DirEntry> out;
    DIR* d = opendir(folder.empty() ? "." : folder.c_str());
    // A folder that cannot be opened looks the same to the caller as an empty one.
    if (!d) return out;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        DirEntry entry;
        entry.name = e->d_name;
        // Asks IsDir rather than the entry's type field, which some file systems leave unknown and
        // which would not follow links.
        entry.isDir = IsDir((folder.empty() ? std::string(".") : folder) + "/" + entry.name);
        out.push_back(std::move(entry));
    }
    closedir(d);
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
}

std::string FindNoCase(const std::string& folder, const std::string& name) {
    const std::string dir = folder.empty() ? "." : folder;
    struct stat st;
    if (stat((dir + "/" + name).c_str(), &st) == 0) return name;
    // The list is sorted by bytes, so among several matches the capitals come first: "readme"
    // finds "README" before "Readme".
    for (const DirEntry& e : ListFolder(dir))
        if (EqualNoCase(e.name, name)) return e.name;
    return "";
}

ClipResult SetClipboardText(const char* text) {
    // The hook comes before the video check, so tests can run without SDL started.
    if (g_clipHook) return g_clipHook(text ? text : "");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return ClipResult::Unavailable;
    return SDL_SetClipboardText(text ? text : "") == 0 ? ClipResult::Ok : ClipResult::Failed;
}

void SetClipboardHook(std::function<ClipResult(const char*)> hook) { g_clipHook = std::move(hook); }

int ShowMessageBox(BoxIcon icon, bool okCancel, const char* caption, const char* text) {
    if (g_boxHook) return g_boxHook(icon, okCancel, caption ? caption : "", text ? text : "");
    if (!HaveDisplay()) {
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
        return okCancel ? BOX_CANCEL : BOX_OK;
    }
    // The button ids are the BoxResult values themselves, so the id SDL hands back can be returned
    // unchanged.
    SDL_MessageBoxButtonData buttons[2] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, BOX_OK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, BOX_CANCEL, "Cancel"},
    };
    // With a single button, Escape has to press OK, as Cancel is left out by numbuttons below.
    if (!okCancel) buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    SDL_MessageBoxData data{};
    data.flags = icon == BoxIcon::Warning       ? SDL_MESSAGEBOX_WARNING
                 : icon == BoxIcon::Information ? SDL_MESSAGEBOX_INFORMATION
                                                : SDL_MESSAGEBOX_ERROR;
    data.window = nullptr;
    data.title = caption ? caption : "";
    data.message = text ? text : "";
    data.numbuttons = okCancel ? 2 : 1;
    data.buttons = buttons;
    int pressed = -1;
    // SDL leaves a negative id when the box is closed without a button. That, like a failure to
    // show it, counts as Cancel where there is one, so that nothing is taken as agreed.
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) return okCancel ? BOX_CANCEL : BOX_OK;
    return pressed;
}

void SetMessageBoxHook(std::function<int(BoxIcon, bool, const char*, const char*)> hook) {
    g_boxHook = std::move(hook);
}

bool OpenURL(const char* url) {
    if (g_urlHook) return g_urlHook(url ? url : "");
    if (!url || !HaveDisplay()) return false;
    return SDL_OpenURL(url) == 0;
}

void SetOpenURLHook(std::function<bool(const char*)> hook) { g_urlHook = std::move(hook); }

// The password database is asked before USER, which the environment can set to anything.
std::string UserName() {
    if (const passwd* pw = getpwuid(getuid()))
        if (pw->pw_name) return pw->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

bool OsVersion(int32_t* major, int32_t* minor, std::string* text) {
    utsname u;
    if (uname(&u) != 0) return false;
    int ma = 0, mi = 0;
    // Reads the two leading numbers: a release "5.15.0-generic" gives 5 and 15. A number that
    // cannot be read stays 0.
    std::sscanf(u.release, "%d.%d", &ma, &mi);
    if (major) *major = ma;
    if (minor) *minor = mi;
    if (text) *text = std::string(u.sysname) + " " + u.release;
    return true;
}

// Both pointers must be valid; they are left unwritten when the result is false.
bool DesktopSize(int32_t* width, int32_t* height) {
    if (g_testDesktopW > 0) {
        *width = g_testDesktopW;
        *height = g_testDesktopH;
        return true;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

// The width alone switches the override, so a height given with width 0 is ignored.
void SetDesktopSizeForTests(int32_t width, int32_t height) {
    g_testDesktopW = width;
    g_testDesktopH = height;
}

}  // namespace plat

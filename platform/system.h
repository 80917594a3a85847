// Operating-system services the game needs beyond the window: folders and
// files, the clipboard, message boxes, opening web pages, the user's name and
// the system version. Paths here are UTF-8.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

// Folders.
std::string CurrentDir();
bool ChangeDir(const std::string& path);
// The folder of the running program ("" when it cannot be found).
std::string ProgramDir();
// The absolute, resolved form of a path ("" when it does not exist).
std::string RealPath(const std::string& path);
// $var when set and not empty, else $HOME (or the password database's home) + fallback.
std::string UserFolder(const char* var, const char* fallbackUnderHome);
bool IsDir(const std::string& path);
bool IsFile(const std::string& path);
// Creates a folder and any missing parents; true when it exists afterwards.
bool MakeDirs(const std::string& path);
bool MakeDir(const std::string& path);
bool RemoveFile(const std::string& path);
bool RenameFile(const std::string& from, const std::string& to);
// True when a new file can be created in the folder (it is removed at once).
bool CanCreateFile(const std::string& folder, const std::string& name);

struct DirEntry {
    std::string name;
    bool isDir = false;
};
// The entries of a folder (without "." and ".."), sorted by name byte order
// so that results do not depend on the file system.
std::vector<DirEntry> ListFolder(const std::string& folder);
// The name of the entry in folder equal to name ignoring ASCII case; exact
// matches win. "" when there is none.
std::string FindNoCase(const std::string& folder, const std::string& name);

// Clipboard.
enum class ClipResult { Ok, Unavailable, Failed };
ClipResult SetClipboardText(const char* text);
// Tests: receives the text instead of the system clipboard (null restores it).
void SetClipboardHook(std::function<ClipResult(const char*)> hook);

// Message boxes. They return at once where there is no display (OK for a
// box with one button, Cancel for OK/Cancel).
enum class BoxIcon { Warning, Information, Error };
enum BoxResult : int { BOX_OK = 1, BOX_CANCEL = 2 };
int ShowMessageBox(BoxIcon icon, bool okCancel, const char* caption, const char* text);
// Tests: replaces the system box (null restores it).
void SetMessageBoxHook(std::function<int(BoxIcon, bool, const char*, const char*)> hook);

// Opens a web page in the user's browser, without a shell.
bool OpenURL(const char* url);
void SetOpenURLHook(std::function<bool(const char*)> hook);

// The login name of the user ("" when unknown).
std::string UserName();
// Kernel version for the log: major, minor and "sysname release".
bool OsVersion(int32_t* major, int32_t* minor, std::string* text);
// The desktop size in pixels; false when it cannot be had.
bool DesktopSize(int32_t* width, int32_t* height);
// Tests: a fixed desktop size (width 0 restores the real one).
void SetDesktopSizeForTests(int32_t width, int32_t height);

}  // namespace plat

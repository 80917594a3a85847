// Placeholder log: entries go to standard error when TSV_LOG_STDERR is set.
// The real log file comes with the log module.
#include "app/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
bool ToStderr() { return std::getenv("TSV_LOG_STDERR") != nullptr; }
void Emit(const char* prefix, const char* format, va_list ap) {
    if (!ToStderr()) return;
    std::fputs(prefix, stderr);
    std::vfprintf(stderr, format, ap);
    std::fputc('\n', stderr);
}
}  // namespace

void LOG_Open() {}
void LOG_Write(const char* format, ...) { va_list ap; va_start(ap, format); Emit("", format, ap); va_end(ap); }
void LOG_Fatal(const char* format, ...) { va_list ap; va_start(ap, format); Emit("FATAL ", format, ap); va_end(ap); }
void LOG_Section(const char* format, ...) { va_list ap; va_start(ap, format); Emit("--- ", format, ap); va_end(ap); }
void LOG_NewLine() {}
bool LOG_CanWrite() { return false; }
bool LOG_CheckEntry(const char*) { return true; }
void LOG_Close(bool) {}
void LOG_Reopen() {}
bool LOG_CopyToClipboard() { return false; }
void LOG_Trace(const char*) {}

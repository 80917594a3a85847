// "Log.txt": the run log in the data folder, rewritten at each start. Every
// entry is stamped with the running time and flushed at once, so a crash
// keeps what was logged.
#pragma once
#include <cstdint>

inline constexpr int32_t LOG_ENTRY_SIZE = 512;   // texts of this length or more are not written
inline constexpr int32_t LOG_MAX_ENTRIES = 999;  // requests written per run

void LOG_Open();
void LOG_Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LOG_Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LOG_Section(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LOG_NewLine();
// Counts one request and applies the entry limit (false when closed).
bool LOG_CanWrite();
// Applies the length limit; a text too long is replaced by the limit line.
bool LOG_CheckEntry(const char* text);
void LOG_Close(bool withSection);
void LOG_Reopen();
bool LOG_CopyToClipboard();
// A trace hook that does nothing; start-up and loading call it with a text.
void LOG_Trace(const char* text);

// Whether the log is open, and the number of requests counted (tests).
bool LOG_IsOpen();
int32_t LOG_RequestCount();

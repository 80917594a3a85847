// "Log.txt": the run log in the data folder.
#pragma once

void LOG_Open();
// The attribute makes the compiler check the arguments against the format string, which is
// parameter 1, with the values starting at parameter 2.
void LOG_Write(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LOG_Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LOG_Section(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LOG_NewLine();
bool LOG_CanWrite();
bool LOG_CheckEntry(const char* text);
void LOG_Close(bool withSection);
void LOG_Reopen();
bool LOG_CopyToClipboard();
void LOG_Trace(const char* text);

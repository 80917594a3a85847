// Fatal and soft error reports, web pages and the small texts used in them:
// the running time, result-code names, hexadecimal digits and wide formatting.
#pragma once
#include <cstdint>

// Where support requests go. Every site address is a setting (no trailing "/").
struct SupportSettings {
    const char* site = "https://www.mothlantern.example";
    const char* email = "support@mothlantern.example";
};
extern SupportSettings supportSettings;

// Reports a failure the run cannot survive: once per run, silences the game,
// drops to a window, shows the problem, copies the log to the clipboard,
// offers the support page and sets quit. Always false.
bool APP_FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs a lesser failure and keeps the first code of the run, which later
// fatal reports carry. Always false.
bool APP_SoftError(const char* code, const char* format, ...) __attribute__((format(printf, 2, 3)));
void APP_InvalidResources(const char* caption);
// Opens a web page (blanks and "#" become "-"); only http and https addresses.
void APP_OpenURL(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shift+Ctrl+F5: quit and copy the log to the clipboard.
void APP_CheckLogHotkey();
void APP_LogSupportInfo();
// The running time: "%02d:%05.2f" (log form) or "%d:%02d".
const char* APP_TimeString(bool logForm);
// The symbolic name of a device or sound result code.
const char* APP_DXErrorString(int32_t result);
// Two upper-case hexadecimal digits.
const char* STR_ByteToHex(uint8_t value);
// Formats wide text into buffer (size units, always terminated): "%s" takes
// wide text, "%S" narrow text; numbers as in printf.
void STR_FormatWide(char16_t* buffer, int32_t size, const char16_t* format, ...);
// A query value for a web address: blanks and "#" become "-" as the report
// page expects, and whatever is still unsafe in a query value is
// percent-encoded (so "&", "=", "+", "%" and non-ASCII text cannot change the query).
void APP_EncodeQueryValue(char* out, int32_t size, const char* value);

// Tests: forget the fatal and soft state of the run.
void APP_ResetErrorsForTests();
const char* APP_FirstErrorCode();

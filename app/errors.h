// Fatal and soft error reports, web pages and support texts.
#pragma once
#include <cstdint>

bool APP_FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool APP_SoftError(const char* code, const char* format, ...) __attribute__((format(printf, 2, 3)));
void APP_InvalidResources(const char* caption);
void APP_OpenURL(const char* format, ...) __attribute__((format(printf, 1, 2)));
void APP_CheckLogHotkey();
void APP_LogSupportInfo();
const char* APP_TimeString(bool logForm);
const char* APP_DXErrorString(int32_t result);

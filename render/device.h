// The drawing device: creation, display modes, loss and reset.
#pragma once
#include <cstdint>

bool DEV_Init();
bool DEV_Begin();
bool DEV_Reset(const char* from);
void DEV_Suspend();
bool TestRestore();
void SetToWindowed();
bool DEV_BeginScene();
void DEV_EndScene();
void DEV_SetViewport(int32_t width, int32_t height);
void DEV_Clear(int withDepth, int r, int g, int b);
void DEV_Present();
// The device reports itself lost (read by the window pump).
bool DEV_IsLost();

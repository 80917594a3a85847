// The spine of the program: start-up, the main loop, one frame and shutdown.
#pragma once
#include <cstdint>

// The entry point behind main(): 1 after a normal run, 0 when start-up stopped.
int WinMain(void* instance, void* prevInstance, const char* cmdLine, int showMode);
bool APP_InitModules();
void APP_LoadGame();
int APP_MainLoop();
void APP_Frame();
void APP_UpdateWorld();
void APP_DrawWorld();
void APP_Shutdown();

// Frames run so far by APP_Frame (past the single-step gate); read by tests.
extern uint64_t APP_framesRun;
// Tests of the whole program: called at the end of every frame when set.
extern void (*APP_frameHook)();

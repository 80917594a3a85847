// Level files and level loading.
#pragma once

// The current level name (64 bytes), "L01" at start.
extern char levelName[64];

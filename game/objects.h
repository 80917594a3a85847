// Game objects and their cooperative processes.
#pragma once

void OBJ_Init();
void OBJ_UpdateMotions();
void OBJ_RunAll(int pass);
void OBJ_DrawAll();

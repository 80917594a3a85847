#include "render/puppets.h"

void PAN_Init() {}
void PUP_AnimateAll() {}
void PUP_SetPuppet() {}
void PUP_Free(GameObject*) {}
void PUP_RebindBones(GameObject*) {}
void PUP_Draw() {}
int32_t PAN_Register(const char*, void*) { return 0; }

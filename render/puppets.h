// Skinned puppets and their animations.
#pragma once
#include <cstdint>

struct GameObject;

void PAN_Init();
void PUP_AnimateAll();
void PUP_SetPuppet();
void PUP_Free(GameObject* object);
// Points the puppet's bones at the bone records of the object's current mesh.
void PUP_RebindBones(GameObject* object);
void PUP_Draw();
// Loader of PAN_ archive entries (empty slot until the animation module lands).
int32_t PAN_Register(const char* cid, void* data);

// Skinned puppets and their animations.
#pragma once

struct GameObject;

void PAN_Init();
void PUP_AnimateAll();
void PUP_SetPuppet();
void PUP_Free(GameObject* object);
// Points the puppet's bones at the bone records of the object's current mesh.
void PUP_RebindBones(GameObject* object);
void PUP_Draw();

// Meshes.
#pragma once
#include <cstdint>

void MESH_Init();
// Draw handler of objects drawn as plain meshes.
void MESH_DrawCurrent();
int32_t MESH_Copy(int32_t id, const char* name);
void MESH_FreeIfCopy(int32_t id);
// Bones of the mesh (0: not skinned, or no such mesh).
int32_t MESH_BoneCount(int32_t id);
// True when the two rows hold the same name and the same row kind.
bool MESH_SameNameAndKind(int32_t a, int32_t b);
// Loader of BFM_ archive entries (empty slot until the mesh module lands).
int32_t MESH_Load(const char* cid, void* data, int32_t size);

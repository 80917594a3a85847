#include "render/meshes.h"

void MESH_Init() {}
void MESH_DrawCurrent() {}
int32_t MESH_Copy(int32_t id, const char*) { return id; }
void MESH_FreeIfCopy(int32_t) {}
int32_t MESH_BoneCount(int32_t) { return 0; }
bool MESH_SameNameAndKind(int32_t, int32_t) { return false; }
int32_t MESH_Load(const char*, void*, int32_t) { return 0; }

#include "render/meshes.h"

void MESH_Init() {}

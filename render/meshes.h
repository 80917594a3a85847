// Meshes.
#pragma once

void MESH_Init();

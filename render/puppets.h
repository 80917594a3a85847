// Skinned puppets and their animations.
#pragma once

void PAN_Init();
void PUP_AnimateAll();

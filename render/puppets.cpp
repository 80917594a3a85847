#include "render/puppets.h"

void PAN_Init() {}
void PUP_AnimateAll() {}

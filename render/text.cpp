#include "render/text.h"

void TXT_Init() {}
void TXT_Update() {}

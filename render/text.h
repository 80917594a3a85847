// Text state, layout and drawing.
#pragma once

void TXT_Init();
void TXT_Update();

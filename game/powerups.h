// Power-ups.
#pragma once

void PWR_InitChances();

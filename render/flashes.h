// Screen flashes, lens flare and glare.
#pragma once

void FX_ResetAll();

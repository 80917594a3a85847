// The splash sequence.
#pragma once

bool SPL_Run();

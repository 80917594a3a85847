#include "ui/splash.h"

bool SPL_Run() { return true; }

#include "ui/settings.h"

void SET_Reset() {}

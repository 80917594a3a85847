#include "ui/intro.h"

bool introMusicAvailable = false;

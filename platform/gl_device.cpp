// The GL device (compatibility-profile fixed function on SDL).
#include "platform/dev8.h"

Dev8System* DEV8_CreateGLSystem() { return nullptr; }

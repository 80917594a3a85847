// Placeholder configuration: the built-in defaults only.
#include "app/config.h"

AppConfig appConfig;

void CFG_ReadConfig() {}
bool CFG_ReadSettings() { return false; }
void CFG_WriteSettings() {}

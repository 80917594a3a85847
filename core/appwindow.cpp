/*
 * Defines the shared application flags and the initially empty command line.
 */
#include "core/appwindow.h"

AppWindow appWindow;
const char* APP_commandLine = "";

// Placeholder paths: both folders are the current folder until the folder
// module finds the real ones.
#include "app/files.h"

AppPaths appPaths;

bool APP_InitPaths() { return true; }

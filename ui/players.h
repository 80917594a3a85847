// Player profiles.
#pragma once

void PLR_LoadAll(const char* folder);
bool PLR_HasAny();
bool PLR_FindByName(const char16_t* name);
void PLR_SetWelcome();
bool PLR_Write(const char16_t* name);

// ".lmo" archives: finding, checking, looking up and loading entries by CID.
#pragma once

using LMO_Loader = void (*)();

bool LMO_FindArchives();
void LMO_AddFileType(const char* prefix, LMO_Loader loader, bool keep);
bool LMO_LoadAll();
bool LMO_Exists(const char* cid);

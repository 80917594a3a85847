// The loading screen shown during the bulk load of the archive.
#pragma once

// Loads the loading screen's own textures before the bulk load starts.
void LOAD_OnArchiveStart();
// Draws a loading-screen frame at fraction (0..1) of the entries loaded.
void LOAD_OnProgress(float fraction, bool quiet);

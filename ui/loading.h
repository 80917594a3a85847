// The loading screen shown while the main archive is bulk-loaded at start-up:
// a background picture, a two-part progress bar and the game's logo, each
// frame drawn and presented from inside the archive layer's loop.
#pragma once

// Loads the loading screen's own textures before the bulk load starts.
void LOAD_OnArchiveStart();
void LOAD_PreloadTextures();
// Draws a loading-screen frame at fraction (0..1) of the entries loaded,
// unless quiet.
void LOAD_OnProgress(float fraction, bool quiet);
void LOAD_DrawProgress(float fraction);

// The intro story and the launch scene.
#pragma once

// Set at start-up when the archives hold the intro music.
extern bool introMusicAvailable;

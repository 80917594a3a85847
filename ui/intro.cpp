#include "ui/intro.h"

IntroState introState;
bool introMusicAvailable = false;

void FE_ResetIntro() { introState = IntroState{}; }
void FE_IntroStory() {}
void FE_LaunchScene() {}

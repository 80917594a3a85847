// The few calls that the services and the screens below the spine make back up
// into it: the spine fills this table as the program starts, so that nothing
// below it includes the modules above. Until then every call does nothing
// (the card name is empty).
#pragma once

struct AppHooks {
    void (*pumpMessages)();    // the window's message pump
    void (*updateSound)();     // the per-frame sound update (the master level follows the flags)
    void (*toWindowed)();      // full screen to a window, with the cursor shown
    const char* (*cardName)(); // the display adapter's name as the device recorded it
};
extern AppHooks appHooks;

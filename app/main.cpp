// The program: SDL first, then the game's own start-up.
#include "app/app.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    (void)argc;
    if (!plat::Init()) return 1;
    const int result = WinMain(nullptr, nullptr, argc > 0 ? argv[0] : "", 1);
    // A normal run (1) is exit status 0; a start-up that stopped (0) is 1.
    return result == 1 ? 0 : 1;
}

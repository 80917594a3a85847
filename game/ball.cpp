#include "game/ball.h"

#include "game/objects.h"

void BALL_Process() {
    for (;;) OBJ_Wait(1);
}

#include "game/rules.h"

GameState gameState;

// The records of a program that has just started, for tests of the whole game
// (start-up, the modes, stages on the built content): earlier tests of the
// same process leave the game, its modes, baddies and flags where they ended.
// The modules that start-up initialises itself (objects, meshes, materials,
// particles, textures, sound) are left to APP_InitModules.
#pragma once
#include "core/appwindow.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/input.h"
#include "core/timer.h"
#include "editor/editor.h"
#include "game/baddies.h"
#include "game/blocks.h"
#include "game/hints.h"
#include "game/hud.h"
#include "game/levelmap.h"
#include "game/rules.h"
#include "game/spawners.h"
#include "render/camera.h"
#include "render/device.h"
#include "render/fades.h"
#include "render/flashes.h"
#include "render/lights.h"
#include "render/text.h"
#include "render/textures.h"
#include "ui/intro.h"
#include "ui/modes.h"
#include "ui/pages.h"
#include "ui/players.h"
#include "ui/widgets.h"

inline void TEST_ResetProgramRecords() {
    appWindow = AppWindow{};
    appConfig = AppConfig{};
    appPaths = AppPaths{};
    deviceState = DeviceState{};
    frameTimer = FrameTimer{};
    INP_ResetForTests();
    APP_ResetErrorsForTests();
    modeState = ModeState{};
    introState = IntroState{};
    introMusicAvailable = introVoiceAvailable = false;
    gameState = GameState{};
    gameRestartFromStart = false;
    levelState = LevelState{};
    baddieState = BaddieState{};
    for (GameObject*& slot : liveBaddies) slot = nullptr;
    spawnerTable = SpawnerTable{};
    editorState = EditorState{};
    blockEditor = BlockEditorSettings{};
    hintState = HintState{};
    hudState = HudState{};
    camera = Camera{};
    fadeState = FadeState{};
    flashColour = FlashColour{};
    widgetState = WidgetState{};
    pageState = PageState{};
    textState = TextState{};
    FOG_Allow(false);
    LIGHT_Allow(false);
    TEX_ClearPointFilteredForTests();
    PLR_ResetForTests();
}

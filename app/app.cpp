// Start-up, the main loop, one frame and shutdown, in their fixed orders.
#include "app/app.h"

#include "app/loaders.h"
#include "app/window.h"
#include "audio/sound.h"
#include "core/appwindow.h"
#include "core/archive.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/hooks.h"
#include "core/input.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/registry.h"
#include "core/timer.h"
#include "game/levelcamera.h"
#include "game/levelfile.h"
#include "game/levelmap.h"
#include "game/objects.h"
#include "game/powerups.h"
#include "game/rules.h"
#include "game/scores.h"
#include "render/batch.h"
#include "render/camera.h"
#include "render/device.h"
#include "render/flashes.h"
#include "render/materials.h"
#include "render/maths.h"
#include "render/meshes.h"
#include "render/particles.h"
#include "render/puppets.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/text.h"
#include "render/textures.h"
#include "render/trails.h"
#include "ui/backdrop.h"
#include "ui/intro.h"
#include "ui/levellist.h"
#include "ui/modes.h"
#include "ui/players.h"
#include "ui/settings.h"
#include "ui/skin.h"
#include "ui/splash.h"
#include "ui/widgets.h"

uint64_t APP_framesRun = 0;
void (*APP_frameHook)() = nullptr;

namespace {

// The sixteen colour variants of particle effects made after loading.
struct PfxVariantRow {
    // Entry i of variants is the source effect loaded again under that name, with the material in
    // replaced exchanged for entry i of by. The two arrays must stay in step: PFX_GONE_BLUE is
    // index 1 of its row and gets MTL_PFX_BLUE, also index 1.
    const char* source;
    const char* variants[4];
    const char* replaced;
    const char* by[4];
};
const PfxVariantRow kPfxVariants[] = {
    {"PFX_GONE_RED",
     {"PFX_GONE_GREEN", "PFX_GONE_BLUE", "PFX_GONE_YELLOW", "PFX_GONE_PURPLE"},
     "MTL_PFX_RED",
     {"MTL_PFX_GREEN", "MTL_PFX_BLUE", "MTL_PFX_YELLOW", "MTL_PFX_PURPLE"}},
    {"PFX_FIREWORK01",
     {"PFX_FIREWORK01A", "PFX_FIREWORK01B", "PFX_FIREWORK01C", "PFX_FIREWORK01D"},
     "MTL_PFX_GREEN",
     {"MTL_PFX_RED", "MTL_PFX_BLUE", "MTL_PFX_YELLOW", "MTL_PFX_PURPLE"}},
    {"PFX_FIREWORK02",
     {"PFX_FIREWORK02A", "PFX_FIREWORK02B", "PFX_FIREWORK02C", "PFX_FIREWORK02D"},
     "MTL_PFX_GREEN",
     {"MTL_PFX_RED", "MTL_PFX_BLUE", "MTL_PFX_YELLOW", "MTL_PFX_PURPLE"}},
    {"PFX_SPRAY_RED",
     {"PFX_SPRAY_GREEN", "PFX_SPRAY_BLUE", "PFX_SPRAY_YELLOW", "PFX_SPRAY_PURPLE"},
     "MTL_PFX_RED",
     {"MTL_PFX_GREEN", "MTL_PFX_BLUE", "MTL_PFX_YELLOW", "MTL_PFX_PURPLE"}},
};

// The five ambient loops, their ids kept in the game state in this order.
struct AmbientRow {
    const char* name;
    float fadeIn, fadeOut;
};
// The order matters: APP_LoadGame stores the ids in gameState.loopChannel by the same index, and
// APP_UpdateWorld silences the tank rumble as channel 4. Moving a row would make it silence
// another loop.
const AmbientRow kAmbients[5] = {
    {"SND_E_LOOPMIN", 0.1f, 0.4f},   {"SND_E_LOOPMID", 0.3f, 0.4f}, {"SND_E_LOOPMAX", 0.6f, 0.4f},
    {"SND_E_ABSORBING", 0.3f, 1.2f}, {"SND_TANKRUMBLE", 0.5f, 0.3f},
};

// Registered before any texture is loaded, in this order.
const char* const kPointFiltered[] = {"TEX_LOADINGBACK", "TEX_FADEPIC",    "TEX_STORYPIC01",
                                      "TEX_STORYPIC02",  "TEX_STORYPIC03", "TEX_MAP"};

const char* DeviceCardName() { return deviceState.cardName; }

// The calls the services and screens below the spine make back up into it.
// Filled as the program starts, before main, so that the modules below see
// the same calls in every test as in the game.
bool FillHooks() {
    appHooks.pumpMessages = APP_PumpMessages;
    appHooks.updateSound = SND_Update;
    appHooks.toWindowed = SetToWindowed;
    appHooks.cardName = DeviceCardName;
    return true;
}
// Nothing reads this flag; initialising it is what runs FillHooks before main, and the attribute
// stops the unused-variable warning.
[[maybe_unused]] const bool g_hooksFilled = FillHooks();

}  // namespace

int WinMain(void* instance, void*, const char* cmdLine, int) {
    APP_commandLine = cmdLine ? cmdLine : "";
    REG_Create(APP_REGISTRY_KEY);
    if (!APP_InitPaths()) return 0;
    REG_LogFailure();  // the key is made before the log opens
    SET_Reset();
    if (!APP_CreateWindow(instance)) return 0;
    APP_InitModules();
    // A fatal error or a close message shows up in the quit flag, so it is tested before the next
    // stage begins.
    if (appWindow.quit) return 0;
    APP_LoadGame();
    if (appWindow.quit) return 0;
    // Until this point the pump has no table to offer messages to, so F1 and F2 arrive as ordinary
    // key presses and Alt+F4 is handled by APP_DefWindowProc.
    appWindow.accelerators = APP_LoadAccelerators();
    const int result = APP_MainLoop();
    PLR_Write(nullptr);
    APP_Shutdown();
    return result;
}

// Tables and caches are reset before the device starts, and the result is that of DEV_Begin alone.
bool APP_InitModules() {
    LEVLIST_SetPaths("Levels", APP_PRODUCT_NAME);
    SCORE_Init(APP_GAME_ID);
    UI_Reset();
    LOG_Trace("APP_InitModules");
    TIMER_Reset();
    MEM_F_Init();
    RS_ResetCache();
    MTL_Reset();
    MESH_Init();
    PAN_Init();
    OBJ_Init();
    PFX_Init();
    SND_Init();  // a failure only switches sound off
    QUAD_ResetRHW();
    FX_ResetAll();
    MRM_InitDefaultWorld();
    TEX_ResetTable();
    DEV_Init();
    return DEV_Begin();
}

void APP_LoadGame() {
    UI_SetSliderHook(SKIN_SliderCallback);
    UI_SetButtonHook(SKIN_ButtonCallback);
    for (const char* cid : kPointFiltered) TEX_AddPointFiltered(cid);
    INP_InitCursors(FE_ChooseCursor);

    PLR_LoadAll("Players");
    if (!PLR_HasAny() || !PLR_FindByName(nullptr)) {
        modeState.showPlayerPages = 1;
        PLR_SetWelcome();
    }

    if (!LMO_FindArchives()) return;
    // Has to come before LMO_LoadAll, which walks the table. The row is appended, so it lands
    // behind the "-M-" marker and particle entries load after the materials have been parsed.
    LMO_AddFileType("PFX", PFX_LoaderHook, true);
    if (!SPL_Run()) return;
    if (!LMO_LoadAll()) return;
    // LMO_LoadAll looks at quit only while it walks archive entries, so a quit raised outside that
    // walk is caught here.
    if (appWindow.quit) return;

    TXT_Init();
    APP_LogSupportInfo();
    UI_SetSounds("SND_UI_SELECT", "SND_UI_CLICK", nullptr);

    if (LMO_Exists("OGG_INTRO01")) introMusicAvailable = true;
    if (LMO_Exists("OGG_INTRO_V1")) introVoiceAvailable = true;

    for (const PfxVariantRow& row : kPfxVariants) {
        for (int i = 0; i < 4; ++i) {
            PFX_LoadAs(row.source, row.variants[i]);
            // PFX_Find looks for the variant by its new name, so PFX_LoadAs has to run first.
            PFX_ReplaceMaterial(PFX_Find(row.variants[i]), MTL_Find(row.replaced), MTL_Find(row.by[i]));
        }
    }

    for (int i = 0; i < 5; ++i)
        gameState.loopChannel[i] = SND_AddAmbient(kAmbients[i].name, kAmbients[i].fadeIn, kAmbients[i].fadeOut, 1.0f, 0, 1);

    THRUST_SetMaterial(MTL_Find("MTL_FX_THRUST"));
    MAP_InitMaterials();
    PWR_InitChances();
    FE_ResetTitleRecords();

    // If the tutorial cannot be selected, entry 0 of the list is tried instead.
    if (!LEVLIST_Select(LEVLIST_Find("LED_TUTORIAL"), 0)) LEVLIST_Select(0, 0);

    for (float& delay : fadeTileDelay) delay = MATH_RandomFloat(0.0f, 0.3f);

    REG_ReadString("LevelName", levelState.levelName, (int32_t)sizeof levelState.levelName);
    // Reached only when no load step above has returned early, so a stopped load never enters mode
    // 1.
    MODE_Set(1);
}

// Leaves only through the quit flag, tested at the top of each pass: a close message taken in the
// pump can still be followed by one last frame. The fixed result 1 is what main turns into exit
// status 0.
int APP_MainLoop() {
    while (!appWindow.quit) {
        APP_PumpMessages();
        if (!TIMER_Update()) {
            // Sleep until the timer would release the next frame, or a window message comes.
            plat::WaitForMsg(TIMER_MsToNextFrame());
            continue;
        }
        // An inactive window gets neither sound updates nor frames from here. This does not spin,
        // because the pump itself waits for a message while active is 0.
        if (!appWindow.active || !appWindow.renderReady) continue;
        // Sound is updated ahead of the device test, so it is still served on passes where
        // TestRestore holds the frame back.
        SND_Update();
        if (!TestRestore()) continue;
        if (appWindow.stepMode && !appWindow.stepNow) continue;
        appWindow.stepNow = 0;
        APP_Frame();
    }
    return 1;
}

void APP_UpdateWorld() {
    // The tank rumble is off unless game code switches it on later this frame.
    SND_SetAmbient(gameState.loopChannel[4], 0, -1.0f);
    // The level camera is driven only while mode 2 is shown and debug flag 0 is clear. CAM_Update
    // follows in either case, so it runs after any change made here.
    if (modeState.shown == 2 && !DBG_IsFlagSet(0)) LEV_UpdateCamera();
    CAM_Update();
    OBJ_UpdateMotions();
    OBJ_RunAll(0);
    PUP_AnimateAll();
    PFX_Update(frameTimer.gameDt);
}

// Must run between DEV_BeginScene and DEV_EndScene. Lighting is switched on after APP_Frame has
// set the default states, and particles come last, on top of objects already drawn.
void APP_DrawWorld() {
    RS_Set(D3DRS_LIGHTING, 1);
    OBJ_DrawAll();
    TRAIL_UpdateAll();
    PFX_Draw();
}

void APP_Frame() {
    if (appWindow.stepMode && !appWindow.stepNow) return;
    appWindow.stepNow = 0;
    ++APP_framesRun;

    MEM_F_Reset();
    INP_UpdateMouse();
    INP_UpdateModifiers();
    TXT_Update();
    MODE_UpdateTimer();
    APP_UpdateWorld();

    // When the scene cannot begin, only the drawing is skipped: the world has already advanced,
    // and the input reset and the frame hook below still run.
    if (DEV_BeginScene()) {
        DEV_SetViewport(-1, -1);
        // In mode 2 the background takes the fog colour, so fogged distance merges into it. Each
        // channel is scaled to 0-255 and truncated: 0.5 gives 127.
        if (modeState.shown == 2)
            DEV_Clear(1, (int)(levelState.fogColour[0] * 255.0f), (int)(levelState.fogColour[1] * 255.0f),
                      (int)(levelState.fogColour[2] * 255.0f));
        else
            DEV_Clear(1, 0, 0, 0);
        CAM_Apply();
        // Puts the render states back to a known start, whatever the previous frame left behind.
        RS_SetDefaults();
        APP_DrawWorld();
        // Drawn after the world and inside the same scene, so the screens lie over it.
        MODE_Frame();
        DEV_EndScene();
        DEV_Present();
    }
    // Key presses are cleared only after everything in the frame has had a chance to read them.
    // The pump may run several times before the next frame, and presses gathered meanwhile stay
    // set until then.
    INP_EndFrame();
    if (APP_frameHook) APP_frameHook();
}

void APP_Shutdown() {
    SND_Shutdown();
    DEV_Suspend();
    // Closed last, so that the sound and device shutdown can still write to the log.
    LOG_Close(true);
}

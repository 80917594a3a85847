/*
 * Runs the intro in two phases on one clock, introClock. FE_IntroStory goes through the five
 * entries of kSteps, each ending when the clock passes pi, and then counts seconds while
 * FE_LaunchScene shows the craft leaving its hangar. FE_LaunchScene only reads that clock, so both
 * must run each frame from step 5 on. FE_ResetIntro has to come first and FE_EndLaunchScene when
 * the mode is left, because the thrust and the engine loops belong to the shared gameState.
 */
#include "ui/intro.h"

#include <cmath>

#include "audio/music.h"
#include "audio/sound.h"
#include "audio/streams.h"
#include "core/input.h"
#include "core/timer.h"
#include "game/craft.h"
#include "game/objects.h"
#include "game/rules.h"
#include "render/camera.h"
#include "render/flashes.h"
#include "render/language.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/maths.h"
#include "render/meshes.h"
#include "render/quads.h"
#include "render/renderstate.h"
#include "render/text.h"
#include "render/textures.h"
#include "ui/modes.h"

IntroState introState;
bool introMusicAvailable = false;

namespace {

// The hangar of the launch scene: drawn directly, never in the object lists.
GameObject hangar;

struct StoryStep {
    const char* picture;  // null: no picture
    const char* caption;
    const char* voice;
    float captionTop;
    // A step lasts pi times this value in seconds: about 5.3 for 1.7 and 4.7 for 1.5.
    float clockRate;      // the clock advances by dt / this
};
const StoryStep kSteps[5] = {
    {"TEX_STORYPIC01", "T_ING07", "OGG_INTRO_V1", 0.88f, 1.7f},
    {"TEX_STORYPIC02", "T_ING08", "OGG_INTRO_V2", 0.88f, 1.7f},
    {nullptr, "T_ING09", "OGG_INTRO_V3", 0.5f, 1.7f},
    {"TEX_STORYPIC03", "T_ING10", "OGG_INTRO_V4", 0.88f, 1.7f},
    {"TEX_STORYPIC03", "T_ING11", "OGG_INTRO_V5", 0.88f, 1.5f},
};

void DrawStoryPicture(const char* cid, float p) {
    // Also keeps the null picture of step 2 away from TEX_Find, as its p is 0.
    if (p <= 0) return;
    if (p > 1) p = 1;
    const int32_t texture = TEX_Find(cid);
    const float k = MATH_RandomFloat(0.4f, 0.05f);
    RS_SetBlend(BLEND_ALPHA);
    QUAD_SetRect(0, 0, 1, 1);
    QUAD_SetColour(1.2f * k, k, 0.7f * k, p);
    QUAD_DrawTexture(texture, false, true, false, false);
    // A shaking glow over the picture.
    QUAD_SetRect(0, 0, 1, 1);
    const float s = MATH_RandomFloat(1.0f, 0.05f);
    const float cx = MATH_RandomFloat(0.45f, 0.1f), cy = MATH_RandomFloat(0.45f, 0.1f);
    QUAD_Scale(s, cx, cy);
    QUAD_SetColour(0.2f * p, 0.13f * p, 0.17f * p, 1);
    QUAD_SetUV(0, 0, 1, 1);
    RS_SetBlend(BLEND_ADD);
    RS_SetTexture(texture, 0);
    QUAD_Draw();
    // Film grain.
    const float u = MATH_RandomFloat(0.0f, 1.0f), v = MATH_RandomFloat(0.0f, 1.0f);
    QUAD_SetColour(k, k, k, 1);
    // The rectangle covers four texture widths and three heights from a new random start each
    // frame, which makes the grain jump.
    QUAD_SetUV(u, v, u + 4, v + 3);
    RS_SetTexture(TEX_Find("TEX_WINDOW"), 0);
    QUAD_Draw();
}

// Forgets the channel as well as fading it, so a later call with the same variable does nothing.
void FadeOutStream(int32_t* channel, float seconds) {
    if (*channel) {
        OGG_FadeTo(0, seconds, *channel);
    }
    *channel = 0;
}

// MODE_StartGame sets introThenMap, so a new game goes on to the map and a replay from the title
// returns there. A second call during the fade finds the flag cleared and asks for the title, but
// MODE_Request ignores it because a change is already pending.
void EndIntro() {
    ModeState& m = modeState;
    if (m.introThenMap) {
        m.introThenMap = 0;
        MODE_Request(GM_MAP);
    } else {
        MODE_Request(GM_TITLE);
    }
}

}  // namespace

void FE_ResetIntro() {
    IntroState& s = introState;
    s = IntroState{};
    // Without voice-over data every step counts as already spoken.
    for (uint8_t& f : s.voicePlayed) f = introVoiceAvailable ? 0 : 1;
    s.drumChannel = OGG_Play("OGG_DRUMLOOP", true, 1);
}

void FE_EndLaunchScene() {
    IntroState& s = introState;
    // The launch craft and its rings would otherwise live on into the next
    // screen with the scene's thrust (a lens flare over the map), and the
    // engine loops of a skipped launch would keep sounding.
    OBJ_KillAllOf(CRAFT_Process);
    OBJ_KillAllOf(CRAFT_RingProcess);
    // The craft was killed above, so its pointer must not be kept.
    s.launchCraft = nullptr;
    gameState.thrust = 0;
    SND_SetAmbient(gameState.loopChannel[LOOP_BALL_MIN], 0, -1);
    SND_SetAmbient(gameState.loopChannel[LOOP_BALL_MID], 0, -1);
    SND_SetAmbient(gameState.loopChannel[LOOP_BALL_MAX], 0, -1);
}

void FE_IntroStory() {
    IntroState& s = introState;
    const ModeState& m = modeState;
    const float dt = frameTimer.dt;
    float p = 0, q = 0;
    const char* picture = nullptr;
    if (s.introStep <= 4) {
        const StoryStep& step = kSteps[s.introStep];
        s.introClock += dt / step.clockRate;
        const float c = s.introClock;
        picture = step.picture;
        // p is the picture's opacity and q the caption's, both cut at 1. In the first two steps 2
        // sin(c) reaches 1 at c = pi/6, about 0.9 seconds in, and starts to fall again at 5 pi/6;
        // the caption, with factor 8, comes faster and stays longer.
        switch (s.introStep) {
            case 0:
            case 1:
                p = 2 * sinf(c);
                q = 8 * sinf(c);
                break;
            case 2:
                p = 0;
                q = sinf(c);
                break;
            case 3:
                // Stays at 1 after the peak because step 4 shows the same picture, which would
                // otherwise fade out and jump back.
                p = c > MATH_PI / 2 ? 1 : sinf(c);
                q = 4 * sinf(c);
                break;
            case 4:
                p = 1;
                q = 3 * sinf(std::fmin(c, MATH_PI));
                if (c > 0.7f * MATH_PI && s.drumChannel) FadeOutStream(&s.drumChannel, 4);
                break;
        }
        DrawStoryPicture(picture, p);
        if (q > 0) {
            if (q > 1) q = 1;
            TXT_SetBox(0, step.captionTop, 1, 1);
            FNT_Select(FONT_ARIAL);
            TXT_Draw8(step.caption, q, 0.4f, 0.55f, 'c');
            FNT_Select(FONT_GAME);
        }
        // A step's voice-over starts once, when its caption shows.
        if (!m.changePending && q > 0.4f && !s.voicePlayed[s.introStep]) {
            // Set before the language is looked at, so the step counts as done even where no voice
            // is played.
            s.voicePlayed[s.introStep] = 1;
            if (languageTable.language == 0) {
                s.voiceChannel = OGG_Play(step.voice, false, 1);
            }
        }
        // The captions' sines are back at zero here, so a step can change without a visible jump.
        // After step 4 the clock restarts for the launch scene.
        if (c > MATH_PI) {
            if (s.introStep == 4) {
                MUS_Play(introMusicAvailable ? "MUS_INTRO" : "MUS_TITLE", true);
            }
            ++s.introStep;
            s.introClock = 0;
        }
    } else {
        s.introClock += dt;
        const float c = s.introClock;
        // The last picture fades off the 3D scene over about 2.2 seconds, until 0.7c reaches pi/2.
        if (0.7f * c < MATH_PI / 2) DrawStoryPicture("TEX_STORYPIC03", 1 - sinf(0.7f * c));
        // At 16.5 the launch scene's b is 15.4, just after its camera move ends at 15.
        if (c > 16.5f && !m.changePending) EndIntro();
    }

    // The skip hint, and the skip.
    TXT_SetBox(0.03f, 0.95f, 0.99f, 1);
    TXT_SetBlend(BLEND_ADD);
    TXT_SetColour(0.25f, 0.25f, 0.25f);
    TXT_SetDepth(0.0003f);
    TXT_Draw8("T_ING12", 0.5f, 0.3f, 0.5f, 'R');
    bool anyKey = false;
    for (int k = 0; k < 256 && !anyKey; ++k) anyKey = inputState.pressed[k] != 0;
    // MODE_UpdateTimer clears the clicks while a change is pending but leaves the keys, so only
    // the keys need the extra test.
    if (inputState.leftClicked || inputState.rightClicked || (anyKey && !m.changePending)) {
        FadeOutStream(&s.drumChannel, 0.4f);
        FadeOutStream(&s.voiceChannel, 0.4f);
        EndIntro();
    }
}

void FE_LaunchScene() {
    IntroState& s = introState;
    if (s.introStep < 5) return;
    // The scene runs on real time, whatever the game speed.
    const float keepDt = frameTimer.gameDt, keepTime = frameTimer.gameTime;
    // Both values are put back at the end of the function, so no return may be added in between.
    frameTimer.gameDt = frameTimer.dt;
    frameTimer.gameTime = frameTimer.totalTime;

    // Scene time, held at 0 for the first 1.1 seconds while the story picture is still fading. The
    // times below are all in b.
    const float b = std::fmax(0.0f, s.introClock - 1.1f);
    // Runs once: FE_IntroStory leaves the step at 5, and 6 marks the craft as made. OBJ_New may
    // give null, and the scene then plays without a craft.
    if (s.introStep == 5) {
        s.launchLift = 0;
        s.introStep = 6;
        s.launchCraft = OBJ_New(CRAFT_Process);
        if (s.launchCraft) {
            s.launchCraft->position = Vect(0, 0, 0);
            s.launchCraft->InvalidateMatrices();
        }
        gameState.energy = 1;
    }
    // Rises from 0 at b = 1.2 to 1 at b = 6.2.
    if (b > 1.2f) s.launchLift = std::fmin(1.0f, (b - 1.2f) * 0.2f);
    const float f = std::fmin(0.0f, 0.5f - s.launchLift);
    const float T = frameTimer.totalTime;
    // f stays 0 until the lift passes 0.5 at b = 3.7, then goes to -0.5. The camera's up is -z, so
    // the craft rises, swaying by a tenth of its height: between -0.45 and -0.55 at full lift.
    float z = f * (1 + 0.1f * cosf(4 * T));
    float y = 0;
    gameState.thrust = b <= 7 ? 0 : std::fmin(0.2f, (b - 7) * 0.1f);

    bool loopMin = b > 1, loopMid = b > 3, loopMax = b > 6;
    // One-shot sounds, each once per intro.
    const float at[4] = {5, 7, 9, 10};
    for (int i = 0; i < 4; ++i) {
        // The flag is needed because b stays above the time in each later frame.
        if (b > at[i] && !s.launchSounds[i]) {
            s.launchSounds[i] = 1;
            static const char* const kSample[4] = {"SND_EXPLORUMBLE", "SND_E_POWERUP", "SND_E_POWERUP", "SND_EXPLORUMBLE"};
            SND_PlayNamed(kSample[i], i == 1 ? 17000.0f : -1.0f);
        }
    }
    // Starts at b = 8 and reaches -0.32 radians at b = 12, when the craft shoots off.
    s.launchPitch = b <= 8 ? 0 : -0.08f * (b - 8);
    if (b > 12) {
        loopMin = loopMid = loopMax = false;
        if (!s.launchSounds[4]) {
            s.launchSounds[4] = 1;
            FX_Flash(9);
            SND_PlayNamed("SND_C_SMARTBOMB");
        }
        // Falls from 0.2 at b = 12 to 0 at b = 14; past that the factor would turn negative.
        if (b < 14) CAM_Shake(0.2f * (1 - 0.5f * (b - 12)));
        // Linear over 8 seconds. At b = 15.4, where the story asks to leave, l is 0.425 and the
        // craft is about 30 units down the y axis.
        const float l = b < 20 ? (b - 12) * 0.125f : 1;
        y = 70 * l;
        z -= 15 * l;
        gameState.thrust = 0.6f;
    }
    SND_SetAmbient(gameState.loopChannel[LOOP_BALL_MIN], loopMin, -1);
    SND_SetAmbient(gameState.loopChannel[LOOP_BALL_MID], loopMid, -1);
    SND_SetAmbient(gameState.loopChannel[LOOP_BALL_MAX], loopMax, -1);

    LIGHT_Allow(false);
    FOG_Allow(true);
    FOG_Set(85, 90, 0, 0, 0);

    if (s.launchCraft) {
        s.launchCraft->position = Vect(0, y, z);
        s.launchCraft->InvalidateMatrices();
    }

    // The camera circles the craft almost three times while rising and closing in.
    float t = b / 15;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const float mm = MATH_EaseInOut(t);
    // As mm goes from 0 to 1 the angle grows by 17 radians, about 2.7 turns, the radius from 3 to
    // 4 and the height from -0.5 to -0.2.
    const float a = 17 * mm + 0.5f;
    const float r = mm + 3;
    const Vect pos(r * cosf(a), r * sinf(a), 0.3f * mm - 0.5f);
    // The aim follows the craft's full y but only half its z, so it drifts within the picture as
    // it rises.
    Vect fwd = Vect(-0.25f * mm, y, 0.5f * z) - pos;
    fwd.Normalise();
    Vect up(0, 0, -1);
    fwd.MakeOrthogonal(&up);
    camera.wantedPosition = pos;
    camera.wantedForward = fwd;
    camera.wantedUp = up;

    // The hangar, drawn directly.
    GameObject* keep = objectLists.current;
    hangar.SetMesh(MESH_Find("BFM_HANGER"), true);
    hangar.position = Vect(0, 0.1f, 0.1f);
    hangar.forward = Vect(0, 1, 0);
    hangar.up = Vect(0, 0, -1);
    hangar.scale = Vect(9, 9, 9);
    hangar.colour.b = hangar.colour.g = hangar.colour.r = 128;
    hangar.colour.a = 255;
    hangar.InvalidateMatrices();
    // The hangar is in no list, so it is made the current object just for its draw and the
    // previous one is put back.
    objectLists.current = &hangar;
    if (hangar.mesh) MESH_Draw(hangar.mesh);
    objectLists.current = keep;

    frameTimer.gameDt = keepDt;
    frameTimer.gameTime = keepTime;
}

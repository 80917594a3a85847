// A device that draws nothing and keeps every call, for tests that check what
// the renderer sends ("one SetRenderState", "two draws of 8 and 4
// primitives"). It also keeps the resulting device state (the last value of
// each render state, stage state, transform, light and texture), and its
// results can be scripted (a lost device, a failing reset, a failing load).
//
//   RecordingDevice rec;       // also a Dev8System
//   rec.Install();             // DEV8_Set(&rec) and DEV8_SetSystem(&rec)
//   RS_Set(D3DRS_ZENABLE, 1);
//   EXPECT_EQ(rec.Count(Dev8Op::SetRenderState), 1);
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dev8.h"

enum class Dev8Op : uint8_t {
    TestCooperativeLevel,
    Reset,
    BeginScene,
    EndScene,
    Present,
    Clear,
    SetViewport,
    GetDeviceCaps,
    SetTransform,
    SetRenderState,
    SetTextureStageState,
    SetTexture,
    SetVertexShader,
    SetLight,
    LightEnable,
    SetStreamSource,
    SetIndices,
    DrawIndexedPrimitive,
    DrawPrimitiveUP,
    CreateVertexBuffer,
    CreateIndexBuffer,
    CreateTexture,
    BufferLock,
    BufferUnlock,
    BufferRelease,
    TextureRelease,
    // System calls.
    GetAdapterDisplayMode,
    GetAdapterIdentifier,
    CreateDevice,
    PlaceWindow,
    SetCursorPos,
};

// One recorded call. a..e hold the integer arguments in call order, f the
// float argument (Clear's z), ptr a pointer argument (texture, buffer,
// vertices), bytes a copy of the vertex data of DrawPrimitiveUP.
struct Dev8Call {
    Dev8Op op;
    uint32_t a = 0, b = 0, c = 0, d = 0, e = 0;
    float f = 0;
    const void* ptr = nullptr;
    std::vector<uint8_t> bytes;

    Dev8Call(Dev8Op o, uint32_t a_ = 0, uint32_t b_ = 0, uint32_t c_ = 0, uint32_t d_ = 0, uint32_t e_ = 0,
             float f_ = 0, const void* ptr_ = nullptr)
        : op(o), a(a_), b(b_), c(c_), d(d_), e(e_), f(f_), ptr(ptr_) {}
};

class RecordingTexture;

class RecordingDevice : public Dev8, public Dev8System {
public:
    RecordingDevice();
    ~RecordingDevice() override;

    // Makes this the current device and system; Uninstall puts back null.
    void Install();
    void Uninstall();

    // ---- what was sent
    std::vector<Dev8Call> calls;
    void ClearCalls() { calls.clear(); }
    int Count(Dev8Op op) const;
    // SetRenderState calls of one state / SetTextureStageState calls of one
    // stage and type.
    int CountState(uint32_t state) const;
    int CountStage(uint32_t stage, uint32_t type) const;
    // The calls of one kind, in order.
    std::vector<Dev8Call> Calls(Dev8Op op) const;

    // ---- the device state those calls produced (marker 0xFFFFFFFF = never set)
    uint32_t renderState[DEV8_RENDER_STATES];
    uint32_t stageState[DEV8_STAGES][DEV8_STAGE_STATES];
    Dev8Texture* texture[DEV8_STAGES] = {};
    uint32_t fvf = 0;
    Dev8Matrix world{}, view{}, projection{};
    Dev8Light light[8] = {};
    bool lightEnabled[8] = {};
    Dev8Viewport viewport{};
    Dev8PresentParams lastReset{};
    int inScene = 0;

    // ---- scripted results
    DevResult cooperativeLevel = D3D_OK;  // returned by TestCooperativeLevel
    DevResult resetResult = D3D_OK;       // returned by Reset
    DevResult createDeviceResult = D3D_OK;
    DevResult displayModeResult = D3D_OK;
    DevResult identifierResult = D3D_OK;
    DevResult capsResult = D3D_OK;
    DevResult createTextureResult = D3D_OK;
    Dev8DisplayMode desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::string description = "Recording Device";
    std::string driver = "recording";
    int32_t screenWidth = 1024, screenHeight = 768;

    // Textures and buffers made and not yet released.
    int liveTextures = 0;
    int liveBuffers = 0;

    // Dev8
    DevResult TestCooperativeLevel() override;
    DevResult Reset(const Dev8PresentParams& params) override;
    DevResult BeginScene() override;
    DevResult EndScene() override;
    DevResult Present() override;
    DevResult Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;
    DevResult SetViewport(const Dev8Viewport& viewport) override;
    DevResult GetDeviceCaps(Dev8Caps* caps) override;
    DevResult SetTransform(uint32_t which, const Dev8Matrix& matrix) override;
    DevResult SetRenderState(uint32_t state, uint32_t value) override;
    DevResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
    DevResult SetTexture(uint32_t stage, Dev8Texture* texture) override;
    DevResult SetVertexShader(uint32_t fvf) override;
    DevResult SetLight(uint32_t index, const Dev8Light& light) override;
    DevResult LightEnable(uint32_t index, bool enable) override;
    DevResult SetStreamSource(uint32_t stream, Dev8VertexBuffer* buffer, uint32_t stride) override;
    DevResult SetIndices(Dev8IndexBuffer* buffer, uint32_t baseVertex) override;
    DevResult DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                   uint32_t primCount) override;
    DevResult DrawPrimitiveUP(uint32_t type, uint32_t primCount, const void* vertices, uint32_t stride) override;
    DevResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                 Dev8VertexBuffer** out) override;
    DevResult CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                Dev8IndexBuffer** out) override;
    DevResult CreateTexture(const Dev8Image& image, uint32_t filter, Dev8Texture** out) override;

    // Dev8System
    DevResult GetAdapterDisplayMode(Dev8DisplayMode* mode) override;
    DevResult GetAdapterIdentifier(Dev8AdapterIdentifier* id) override;
    DevResult CreateDevice(void* window, const Dev8PresentParams& params, Dev8** out) override;
    void GetScreenSize(int32_t* width, int32_t* height) override;
    void PlaceWindow(uint32_t style, int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight) override;
    void SetCursorPos(int32_t x, int32_t y) override;
    bool WindowToBackBuffer(int32_t x, int32_t y, float* fx, float* fy) override;

    // Used by the recorded objects.
    void Record(Dev8Call call) { calls.push_back(std::move(call)); }
};

// A texture made by the recording device: keeps its pixels and the filter it
// was made with.
class RecordingTexture : public Dev8Texture {
public:
    RecordingTexture(RecordingDevice* owner, const Dev8Image& image, uint32_t filter);
    void Release() override;
    uint32_t Width() const override { return width; }
    uint32_t Height() const override { return height; }

    RecordingDevice* owner;
    uint32_t width, height, filter, sourceFormat;
    std::vector<uint8_t> bgra;
};

// The drawing device the renderer talks to: a small interface in the shape of
// the fixed-function device the game was written for (render states, texture
// stages, transforms, four lights, screen-space and world-space vertices,
// buffers, clear, present, reset and loss). Two implementations exist: the GL
// one that really draws (platform/gl_device) and a recording one for tests
// (platform/recording_device).
//
// Constant values are the classic device numbers, so render code, materials
// and stored data use the same values everywhere.
#pragma once
#include <cstdint>

// ---------------------------------------------------------------------------
// Results.
using DevResult = int32_t;
inline constexpr DevResult D3D_OK = 0;
inline constexpr DevResult D3DERR_DEVICELOST = (DevResult)0x88760868u;
inline constexpr DevResult D3DERR_DEVICENOTRESET = (DevResult)0x88760869u;
inline constexpr DevResult D3DERR_INVALIDCALL = (DevResult)0x8876086Cu;
inline constexpr DevResult D3DERR_NOTAVAILABLE = (DevResult)0x8876086Au;
inline constexpr DevResult D3DERR_OUTOFVIDEOMEMORY = (DevResult)0x8876017Cu;
inline constexpr DevResult D3DXERR_INVALIDDATA = (DevResult)0x88760B59u;
inline constexpr DevResult DEV_E_OUTOFMEMORY = (DevResult)0x8007000Eu;
inline constexpr DevResult DEV_E_FAIL = (DevResult)0x80004005u;
inline bool DEV_FAILED(DevResult r) { return r < 0; }

// ---------------------------------------------------------------------------
// Render states (index into a 256-entry table).
enum : uint32_t {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_ZBIAS = 47,
    D3DRS_RANGEFOGENABLE = 48,
    D3DRS_STENCILENABLE = 52,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_BLENDOP = 171,
};
inline constexpr uint32_t DEV8_RENDER_STATES = 256;

enum : uint32_t {  // D3DZB
    D3DZB_FALSE = 0,
    D3DZB_TRUE = 1,
};
enum : uint32_t {  // D3DFILLMODE
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3,
};
enum : uint32_t {  // D3DSHADEMODE
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
};
enum : uint32_t {  // D3DBLEND
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
};
enum : uint32_t {  // D3DCULL
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};
enum : uint32_t {  // D3DCMPFUNC
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};
enum : uint32_t {  // D3DFOGMODE
    D3DFOG_NONE = 0,
    D3DFOG_EXP = 1,
    D3DFOG_EXP2 = 2,
    D3DFOG_LINEAR = 3,
};
enum : uint32_t {  // D3DMATERIALCOLORSOURCE
    D3DMCS_MATERIAL = 0,
    D3DMCS_COLOR1 = 1,
    D3DMCS_COLOR2 = 2,
};

// ---------------------------------------------------------------------------
// Texture-stage states (8 stages x 128 types).
enum : uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_BORDERCOLOR = 15,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
    D3DTSS_MIPMAPLODBIAS = 19,
    D3DTSS_MAXMIPLEVEL = 20,
    D3DTSS_MAXANISOTROPY = 21,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_ADDRESSW = 25,
};
inline constexpr uint32_t DEV8_STAGES = 8;
inline constexpr uint32_t DEV8_STAGE_STATES = 128;

enum : uint32_t {  // D3DTEXTUREOP
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
};
enum : uint32_t {  // texture arguments
    D3DTA_DIFFUSE = 0,
    D3DTA_CURRENT = 1,
    D3DTA_TEXTURE = 2,
    D3DTA_TFACTOR = 3,
};
enum : uint32_t {  // D3DTEXTUREADDRESS
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
};
enum : uint32_t {  // D3DTEXTUREFILTERTYPE
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
};

// ---------------------------------------------------------------------------
// Transforms, primitives, vertex formats, clear flags, lights.
enum : uint32_t {  // D3DTRANSFORMSTATETYPE
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_WORLD = 256,
};
enum : uint32_t {  // D3DPRIMITIVETYPE
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};
enum : uint32_t {  // flexible vertex format bits
    D3DFVF_XYZ = 0x002,
    D3DFVF_XYZRHW = 0x004,
    D3DFVF_NORMAL = 0x010,
    D3DFVF_DIFFUSE = 0x040,
    D3DFVF_SPECULAR = 0x080,
    D3DFVF_TEX1 = 0x100,
};
// The game's three vertex layouts (0x144, 0x152, 0x142) are FVF_PRCT,
// FVF_PNCT and FVF_PCT in render/batch.h.

enum : uint32_t {  // clear flags
    D3DCLEAR_TARGET = 1,
    D3DCLEAR_ZBUFFER = 2,
    D3DCLEAR_STENCIL = 4,
};
enum : uint32_t {  // D3DLIGHTTYPE
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
};

// Surface and buffer formats, usages, pools, lock flags.
enum : uint32_t {  // D3DFORMAT
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A8 = 28,
    D3DFMT_P8 = 41,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_D16 = 80,
    D3DFMT_D24S8 = 75,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_DXT1 = 0x31545844u,  // 'DXT1'
    // Our own code for 16-bit-per-channel images (no classic equivalent is
    // needed: only "has alpha or not" is ever read from it).
    DEV8_FMT_A16B16G16R16 = 36,
};
enum : uint32_t {
    D3DUSAGE_WRITEONLY = 0x8,
};
enum : uint32_t {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
};
enum : uint32_t {
    D3DLOCK_READONLY = 0x10,
    D3DLOCK_NOSYSLOCK = 0x800,
    D3DLOCK_NOOVERWRITE = 0x1000,
    D3DLOCK_DISCARD = 0x2000,
};
enum : uint32_t {  // swap effects
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
    D3DSWAPEFFECT_COPY_VSYNC = 4,
};
enum : uint32_t {
    D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 1,
};

// ---------------------------------------------------------------------------
// Records.

struct Dev8Colour {  // float colour, 0..1
    float r, g, b, a;
};
struct Dev8Vector {
    float x, y, z;
};

// A light as the fixed-function pipeline takes it.
struct Dev8Light {
    uint32_t Type = D3DLIGHT_DIRECTIONAL;
    Dev8Colour Diffuse{0, 0, 0, 0};
    Dev8Colour Specular{0, 0, 0, 0};
    Dev8Colour Ambient{0, 0, 0, 0};
    Dev8Vector Position{0, 0, 0};
    Dev8Vector Direction{0, 0, 1};
    float Range = 0;
    float Falloff = 0;
    float Attenuation0 = 0;
    float Attenuation1 = 0;
    float Attenuation2 = 0;
    float Theta = 0;
    float Phi = 0;
};

// The rectangle of the back buffer that drawing goes to, with its depth range.
struct Dev8Viewport {
    uint32_t X = 0, Y = 0, Width = 0, Height = 0;
    float MinZ = 0, MaxZ = 1;
};

// A 4 x 4 row-major matrix of row vectors (translation in row 3), the layout
// of the game's Matrix4.
struct Dev8Matrix {
    float m[4][4];
};

struct Dev8DisplayMode {
    uint32_t Width = 0, Height = 0, RefreshRate = 0, Format = D3DFMT_UNKNOWN;
};

struct Dev8AdapterIdentifier {
    char Driver[512] = {};
    char Description[512] = {};
};

// How the back buffer is to be set up at creation and at each reset.
struct Dev8PresentParams {
    uint32_t BackBufferWidth = 0;
    uint32_t BackBufferHeight = 0;
    uint32_t BackBufferFormat = D3DFMT_UNKNOWN;
    uint32_t BackBufferCount = 0;
    uint32_t MultiSampleType = 0;
    uint32_t SwapEffect = 0;
    void* DeviceWindow = nullptr;
    bool Windowed = false;
    bool EnableAutoDepthStencil = false;
    uint32_t AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    uint32_t Flags = 0;
    uint32_t FullScreenRefreshRateInHz = 0;
    uint32_t FullScreenPresentationInterval = 0;
};

// The capability record; only logged by the game.
struct Dev8Caps {
    uint32_t DeviceType = 1, AdapterOrdinal = 0;
    uint32_t Caps = 0, Caps2 = 0, Caps3 = 0, PresentationIntervals = 0, CursorCaps = 0, DevCaps = 0;
    uint32_t PrimitiveMiscCaps = 0, RasterCaps = 0, ZCmpCaps = 0, SrcBlendCaps = 0, DestBlendCaps = 0;
    uint32_t AlphaCmpCaps = 0, ShadeCaps = 0, TextureCaps = 0, TextureFilterCaps = 0;
    uint32_t CubeTextureFilterCaps = 0, VolumeTextureFilterCaps = 0, TextureAddressCaps = 0;
    uint32_t VolumeTextureAddressCaps = 0, LineCaps = 0;
    uint32_t MaxTextureWidth = 0, MaxTextureHeight = 0, MaxVolumeExtent = 0, MaxTextureRepeat = 0;
    uint32_t MaxTextureAspectRatio = 0, MaxAnisotropy = 0;
    float MaxVertexW = 0, GuardBandLeft = 0, GuardBandTop = 0, GuardBandRight = 0, GuardBandBottom = 0;
    float ExtentsAdjust = 0;
    uint32_t StencilCaps = 0, FVFCaps = 0, TextureOpCaps = 0, MaxTextureBlendStages = 0;
    uint32_t MaxSimultaneousTextures = 0, VertexProcessingCaps = 0, MaxActiveLights = 0;
    uint32_t MaxUserClipPlanes = 0, MaxVertexBlendMatrices = 0, MaxVertexBlendMatrixIndex = 0;
    float MaxPointSize = 0;
    uint32_t MaxPrimitiveCount = 0, MaxVertexIndex = 0, MaxStreams = 0, MaxStreamStride = 0;
    uint32_t VertexShaderVersion = 0, MaxVertexShaderConst = 0, PixelShaderVersion = 0;
    float MaxPixelShaderValue = 0;
};

// ---------------------------------------------------------------------------
// Device objects. Each is released (and freed) with Release().

// A texture of one level, made from a decoded image.
class Dev8Texture {
public:
    virtual void Release() = 0;
    virtual uint32_t Width() const = 0;
    virtual uint32_t Height() const = 0;

protected:
    virtual ~Dev8Texture() = default;
};

// A vertex buffer of fixed length in bytes; Lock gives a write pointer to it.
class Dev8VertexBuffer {
public:
    virtual DevResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual DevResult Unlock() = 0;
    virtual void Release() = 0;

protected:
    virtual ~Dev8VertexBuffer() = default;
};

// An index buffer of 16-bit indices.
class Dev8IndexBuffer {
public:
    virtual DevResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual DevResult Unlock() = 0;
    virtual void Release() = 0;

protected:
    virtual ~Dev8IndexBuffer() = default;
};

// Image pixels handed to CreateTexture: width x height texels, rows top to
// bottom, each texel 4 bytes in the order b, g, r, a (the u32 0xAARRGGBB of
// the game's colours in memory).
struct Dev8Image {
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* bgra = nullptr;
    uint32_t sourceFormat = D3DFMT_UNKNOWN;  // the file's own format
};

// The device. Calls mirror the fixed-function device one for one.
class Dev8 {
public:
    virtual ~Dev8() = default;

    // Frame and mode calls.
    virtual DevResult TestCooperativeLevel() = 0;
    virtual DevResult Reset(const Dev8PresentParams& params) = 0;
    virtual DevResult BeginScene() = 0;
    virtual DevResult EndScene() = 0;
    virtual DevResult Present() = 0;
    virtual DevResult Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) = 0;
    virtual DevResult SetViewport(const Dev8Viewport& viewport) = 0;
    virtual DevResult GetDeviceCaps(Dev8Caps* caps) = 0;

    // State calls.
    virtual DevResult SetTransform(uint32_t which, const Dev8Matrix& matrix) = 0;
    virtual DevResult SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual DevResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
    virtual DevResult SetTexture(uint32_t stage, Dev8Texture* texture) = 0;
    virtual DevResult SetVertexShader(uint32_t fvf) = 0;
    virtual DevResult SetLight(uint32_t index, const Dev8Light& light) = 0;
    virtual DevResult LightEnable(uint32_t index, bool enable) = 0;

    // Geometry calls.
    virtual DevResult SetStreamSource(uint32_t stream, Dev8VertexBuffer* buffer, uint32_t stride) = 0;
    virtual DevResult SetIndices(Dev8IndexBuffer* buffer, uint32_t baseVertex) = 0;
    virtual DevResult DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                           uint32_t startIndex, uint32_t primCount) = 0;
    virtual DevResult DrawPrimitiveUP(uint32_t type, uint32_t primCount, const void* vertices,
                                      uint32_t stride) = 0;

    // Resource creation.
    virtual DevResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool,
                                         Dev8VertexBuffer** out) = 0;
    virtual DevResult CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                        Dev8IndexBuffer** out) = 0;
    // Makes a managed single-level texture from decoded pixels. filter is the
    // image filter chosen at load (D3DTEXF_POINT or LINEAR); it matters only
    // where the device would resample the image.
    virtual DevResult CreateTexture(const Dev8Image& image, uint32_t filter, Dev8Texture** out) = 0;

    // Tests and screenshots: reads the back buffer (width x height, rows top
    // to bottom, bytes r, g, b, a). Returns false where there are no pixels.
    virtual bool ReadBackBuffer(uint32_t* width, uint32_t* height, uint8_t* rgba, uint32_t capacity) {
        (void)width, (void)height, (void)rgba, (void)capacity;
        return false;
    }
};

// The display system behind the device: the desktop, the adapter, device
// creation, and the window the back buffer is shown in.
class Dev8System {
public:
    virtual ~Dev8System() = default;

    virtual DevResult GetAdapterDisplayMode(Dev8DisplayMode* mode) = 0;
    virtual DevResult GetAdapterIdentifier(Dev8AdapterIdentifier* id) = 0;
    virtual DevResult CreateDevice(void* window, const Dev8PresentParams& params, Dev8** out) = 0;

    // The size of the screen the window is on, in pixels.
    virtual void GetScreenSize(int32_t* width, int32_t* height) = 0;
    // Places the window: client area at (x, y) of clientWidth x clientHeight
    // with the given window style word (windowed 0x10CB0000 or full screen
    // 0x90080000; full screen covers the desktop and ignores the rectangle).
    virtual void PlaceWindow(uint32_t style, int32_t x, int32_t y, int32_t clientWidth,
                             int32_t clientHeight) = 0;
    // Moves the mouse cursor, in screen pixels.
    virtual void SetCursorPos(int32_t x, int32_t y) = 0;

    // Maps a position in window pixels to a fraction (0..1) of the back
    // buffer's area as shown in the window (a letterbox excluded). Returns
    // false when the position is outside the shown picture (the fraction is
    // still given, below 0 or above 1).
    virtual bool WindowToBackBuffer(int32_t x, int32_t y, float* fx, float* fy) = 0;
};

// ---------------------------------------------------------------------------
// The current system and device.

// The display system the device module creates its device from. By default
// the GL one; tests install their own (e.g. a RecordingSystem) before DEV_Init.
Dev8System* DEV8_GetSystem();
void DEV8_SetSystem(Dev8System* system);

// The device render code draws through (null before DEV_Init has made one).
// Tests that drive a module directly may set a RecordingDevice here.
Dev8* DEV8_Get();
void DEV8_Set(Dev8* device);

// Window pixels -> fraction of the back buffer on screen, through the current
// system (for the mouse). Without a system the window is taken as the back
// buffer of the configured size.
bool DEV8_WindowToBackBuffer(int32_t x, int32_t y, float* fx, float* fy);

// Where the GL system is made; only the device selection code calls this.
Dev8System* DEV8_CreateGLSystem();

// The GL device: compatibility-profile fixed function on SDL's GL context.
//
// It keeps the full fixed-function state the game sends (render states,
// stage-0 states, transforms, lights) and works out the GL state at each draw,
// because what GL needs depends on the vertex format of that draw
// (pre-transformed vertices are never lit or fogged and use a pixel
// projection). The device starts in the classic device's default states.
//
// GL calls cost time on a software renderer even when they change nothing,
// so the device keeps a shadow of what GL holds (GLState) and makes a call
// only where a value differs; everything in this file that touches GL state
// goes through that shadow. Consecutive immediate draws (DrawPrimitiveUP) with
// the same state and vertex layout are gathered into one GL draw, which is
// sent on any state change, clear, present, indexed draw or read-back; their
// vertices reach GL through one stream buffer.
//
// Drawing goes into an offscreen back buffer (a framebuffer object) of
// exactly the configured size; Present shows it in the window, scaled and
// letterboxed when the window (desktop full screen) has another shape.
//
// Conventions kept from the classic device:
//  - depth 0..1: the projection is followed by z' = 2z - w, so projected and
//    pre-transformed vertices share one depth scale;
//  - pixel centres at integer coordinates for pre-transformed vertices;
//  - faces wound counter-clockwise on screen are culled by CULL_CCW;
//  - vertex colours are u32 0xAARRGGBB (bytes b, g, r, a);
//  - Clear writes depth even while depth writes are off, and clears only
//    the viewport.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/dev8.h"
#include "platform/platform.h"

namespace {

// ---------------------------------------------------------------------------
// GL entry points above 1.3, loaded from the context.
struct GlFunctions {
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
    PFNGLGENSAMPLERSPROC GenSamplers = nullptr;
    PFNGLBINDSAMPLERPROC BindSampler = nullptr;
    PFNGLSAMPLERPARAMETERIPROC SamplerParameteri = nullptr;
    PFNGLDRAWRANGEELEMENTSPROC DrawRangeElements = nullptr;
    PFNGLGENBUFFERSPROC GenBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
    PFNGLBINDBUFFERPROC BindBuffer = nullptr;
    PFNGLBUFFERDATAPROC BufferData = nullptr;

    bool Load() {
#define TSV_GL_LOAD(name) name = (decltype(name))SDL_GL_GetProcAddress("gl" #name)
        TSV_GL_LOAD(GenFramebuffers);
        TSV_GL_LOAD(DeleteFramebuffers);
        TSV_GL_LOAD(BindFramebuffer);
        TSV_GL_LOAD(FramebufferRenderbuffer);
        TSV_GL_LOAD(CheckFramebufferStatus);
        TSV_GL_LOAD(GenRenderbuffers);
        TSV_GL_LOAD(DeleteRenderbuffers);
        TSV_GL_LOAD(BindRenderbuffer);
        TSV_GL_LOAD(RenderbufferStorage);
        TSV_GL_LOAD(BlitFramebuffer);
        TSV_GL_LOAD(GenSamplers);
        TSV_GL_LOAD(BindSampler);
        TSV_GL_LOAD(SamplerParameteri);
        TSV_GL_LOAD(DrawRangeElements);
        TSV_GL_LOAD(GenBuffers);
        TSV_GL_LOAD(DeleteBuffers);
        TSV_GL_LOAD(BindBuffer);
        TSV_GL_LOAD(BufferData);
#undef TSV_GL_LOAD
        return GenFramebuffers && DeleteFramebuffers && BindFramebuffer && FramebufferRenderbuffer &&
               CheckFramebufferStatus && GenRenderbuffers && DeleteRenderbuffers && BindRenderbuffer &&
               RenderbufferStorage && BlitFramebuffer && GenSamplers && BindSampler && SamplerParameteri &&
               DrawRangeElements && GenBuffers && DeleteBuffers && BindBuffer && BufferData;
    }
};
GlFunctions gl;

class GLDevice;

// ---------------------------------------------------------------------------
// Objects.

class GLTexture : public Dev8Texture {
public:
    GLTexture(GLDevice* owner, GLuint id, uint32_t w, uint32_t h) : owner_(owner), id_(id), w_(w), h_(h) {}
    void Release() override;
    uint32_t Width() const override { return w_; }
    uint32_t Height() const override { return h_; }
    GLuint Id() const { return id_; }
    void Orphan() { owner_ = nullptr; }

private:
    GLDevice* owner_;
    GLuint id_;
    uint32_t w_, h_;
};

// Vertex and index buffers keep their bytes in client memory (indexed draws
// are checked against them) and a GL buffer object that a draw uploads them
// to after each Lock, so that drawing a mesh copies nothing. Nothing is lost
// on a mode switch: the context lives as long as the program.
class GLBufferData {
public:
    explicit GLBufferData(uint32_t length) : data_(length) {}
    DevResult Lock(uint32_t offset, void** data) {
        if (!data || offset > data_.size()) return D3DERR_INVALIDCALL;
        *data = data_.data() + offset;
        changed_ = true;
        return D3D_OK;
    }
    const uint8_t* Data() const { return data_.data(); }
    size_t Size() const { return data_.size(); }
    // The GL buffer holding the bytes as last locked, made and filled on first use.
    GLuint Upload(GLenum target, class GLState& state);
    void DeleteGL(class GLState& state);

private:
    std::vector<uint8_t> data_;
    GLuint id_ = 0;
    bool changed_ = true;
};

class GLVertexBuffer : public Dev8VertexBuffer {
public:
    GLVertexBuffer(GLDevice* owner, uint32_t length) : owner_(owner), bytes_(length) {}
    DevResult Lock(uint32_t offset, uint32_t, void** data, uint32_t) override { return bytes_.Lock(offset, data); }
    DevResult Unlock() override { return D3D_OK; }
    void Release() override;
    GLBufferData& Bytes() { return bytes_; }
    void Orphan() { owner_ = nullptr; }

private:
    GLDevice* owner_;
    GLBufferData bytes_;
};

class GLIndexBuffer : public Dev8IndexBuffer {
public:
    GLIndexBuffer(GLDevice* owner, uint32_t length) : owner_(owner), bytes_(length) {}
    DevResult Lock(uint32_t offset, uint32_t, void** data, uint32_t) override { return bytes_.Lock(offset, data); }
    DevResult Unlock() override { return D3D_OK; }
    void Release() override;
    GLBufferData& Bytes() { return bytes_; }
    void Orphan() { owner_ = nullptr; }

private:
    GLDevice* owner_;
    GLBufferData bytes_;
};

// ---------------------------------------------------------------------------
// Helpers.

Dev8Matrix Identity() {
    Dev8Matrix m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

// Row-vector product: a then b.
Dev8Matrix Mul(const Dev8Matrix& a, const Dev8Matrix& b) {
    Dev8Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

float AsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void ArgbToFloats(uint32_t argb, float out[4]) {
    out[0] = (float)((argb >> 16) & 0xFF) / 255.0f;
    out[1] = (float)((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (float)(argb & 0xFF) / 255.0f;
    out[3] = (float)((argb >> 24) & 0xFF) / 255.0f;
}

GLenum BlendFactor(uint32_t b) {
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum CompareFunc(uint32_t c) {
    switch (c) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLint AddressMode(uint32_t a) {
    switch (a) {
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

GLint TexArg(uint32_t arg) {
    switch (arg & 0xF) {
    case D3DTA_TEXTURE: return GL_TEXTURE;
    case D3DTA_TFACTOR: return GL_CONSTANT;
    default: return GL_PRIMARY_COLOR;  // diffuse, and "current" at stage 0
    }
}

GLint TexOperand(uint32_t arg, bool alpha) {
    const bool complement = (arg & 0x10) != 0;
    const bool replicate = (arg & 0x20) != 0;
    if (alpha || replicate) return complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    return complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
}

uint32_t PositionBytes(uint32_t fvf) {
    if (fvf & D3DFVF_XYZRHW) return 16;
    if (fvf & D3DFVF_XYZ) return 12;
    return 0;
}

// A byte offset into the buffer bound to a GL buffer target, as GL takes it.
const void* BufferOffset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

bool SameFloats(const float* a, const float* b, int n) {
    for (int i = 0; i < n; ++i)
        if (!(a[i] == b[i])) return false;  // an unknown (NaN) value never matches
    return true;
}

constexpr float kUnknownFloat = std::numeric_limits<float>::quiet_NaN();
constexpr GLenum kUnknownEnum = 0xFFFFFFFFu;
constexpr uint8_t kUnknownFlag = 2;

// ---------------------------------------------------------------------------
// The GL state as this device last set it. Each setter makes its GL call
// only when the value differs from the shadow; a value not known yet (after
// Forget) is always sent.
class GLState {
public:
    enum Cap : int {
        kBlend, kAlphaTest, kDepthTest, kCullFace, kPolygonOffset, kLighting, kColourMaterial, kNormalize,
        kFog, kTexture2D, kScissor, kCapCount
    };
    enum Array : int { kVertexArray, kNormalArray, kColourArray, kTexCoordArray, kArrayCount };

    void Forget() { *this = GLState{}; }

    void Enable(Cap cap, bool on) {
        static constexpr GLenum kNames[kCapCount] = {GL_BLEND,         GL_ALPHA_TEST,     GL_DEPTH_TEST,
                                                     GL_CULL_FACE,     GL_POLYGON_OFFSET_FILL, GL_LIGHTING,
                                                     GL_COLOR_MATERIAL, GL_NORMALIZE,     GL_FOG,
                                                     GL_TEXTURE_2D,    GL_SCISSOR_TEST};
        if (caps_[cap] == (uint8_t)on) return;
        caps_[cap] = (uint8_t)on;
        if (on) glEnable(kNames[cap]);
        else glDisable(kNames[cap]);
    }
    bool IsOn(Cap cap) const { return caps_[cap] == 1; }

    void EnableArray(Array a, bool on) {
        static constexpr GLenum kNames[kArrayCount] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY,
                                                       GL_TEXTURE_COORD_ARRAY};
        if (arrays_[a] == (uint8_t)on) return;
        arrays_[a] = (uint8_t)on;
        if (on) glEnableClientState(kNames[a]);
        else glDisableClientState(kNames[a]);
    }

    // The array's source: size components of type at ptr (an offset when a
    // buffer is bound) every stride bytes.
    void Pointer(Array a, GLint size, GLenum type, GLsizei stride, const void* ptr) {
        PointerState& p = pointers_[a];
        if (p.buffer == arrayBuffer_ && p.size == size && p.type == type && p.stride == stride && p.ptr == ptr) return;
        p = PointerState{arrayBuffer_, size, type, stride, ptr};
        switch (a) {
        case kVertexArray: glVertexPointer(size, type, stride, ptr); break;
        case kNormalArray: glNormalPointer(type, stride, ptr); break;
        case kColourArray: glColorPointer(size, type, stride, ptr); break;
        case kTexCoordArray: glTexCoordPointer(size, type, stride, ptr); break;
        default: break;
        }
    }

    void BindBuffer(GLenum target, GLuint id) {
        GLuint& slot = target == GL_ARRAY_BUFFER ? arrayBuffer_ : elementBuffer_;
        if (slot == id) return;
        slot = id;
        gl.BindBuffer(target, id);
    }
    // A deleted buffer leaves its bindings (GL binds 0 in its place).
    void ForgetBuffer(GLuint id) {
        if (arrayBuffer_ == id) arrayBuffer_ = 0;
        if (elementBuffer_ == id) elementBuffer_ = 0;
        for (PointerState& p : pointers_)
            if (p.buffer == id) p = PointerState{};
    }

    // GL_FRAMEBUFFER binds both the draw and the read framebuffer.
    void BindFramebuffer(GLenum target, GLuint fbo) {
        const bool draw = target != GL_READ_FRAMEBUFFER, read = target != GL_DRAW_FRAMEBUFFER;
        if ((!draw || drawFbo_ == fbo) && (!read || readFbo_ == fbo)) return;
        if (draw) drawFbo_ = fbo;
        if (read) readFbo_ = fbo;
        gl.BindFramebuffer(target, fbo);
    }
    void ForgetFramebuffer(GLuint fbo) {
        if (drawFbo_ == fbo) drawFbo_ = kUnknownEnum;
        if (readFbo_ == fbo) readFbo_ = kUnknownEnum;
    }

    void Viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
        const GLint v[4] = {x, y, w, h};
        if (std::equal(v, v + 4, viewport_)) return;
        std::copy(v, v + 4, viewport_);
        glViewport(x, y, w, h);
    }
    void DepthRange(float n, float f) {
        const float v[2] = {n, f};
        if (SameFloats(v, depthRange_, 2)) return;
        std::copy(v, v + 2, depthRange_);
        glDepthRange(n, f);
    }
    void Scissor(GLint x, GLint y, GLsizei w, GLsizei h) {
        const GLint v[4] = {x, y, w, h};
        if (std::equal(v, v + 4, scissor_)) return;
        std::copy(v, v + 4, scissor_);
        glScissor(x, y, w, h);
    }

    void BlendFunc(GLenum src, GLenum dst) {
        if (blendSrc_ == src && blendDst_ == dst) return;
        blendSrc_ = src, blendDst_ = dst;
        glBlendFunc(src, dst);
    }
    void AlphaFunc(GLenum func, GLclampf ref) {
        if (alphaFunc_ == func && alphaRef_ == ref) return;
        alphaFunc_ = func, alphaRef_ = ref;
        glAlphaFunc(func, ref);
    }
    void DepthFunc(GLenum func) {
        if (depthFunc_ == func) return;
        depthFunc_ = func;
        glDepthFunc(func);
    }
    void DepthMask(bool on) {
        if (depthMask_ == (uint8_t)on) return;
        depthMask_ = (uint8_t)on;
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
    void ColourMask(uint32_t rgba) {  // bit 0 red .. bit 3 alpha
        if (colourMask_ == rgba) return;
        colourMask_ = rgba;
        glColorMask((rgba & 1) != 0, (rgba & 2) != 0, (rgba & 4) != 0, (rgba & 8) != 0);
    }

    void FrontFace(GLenum mode) {
        if (frontFace_ == mode) return;
        frontFace_ = mode;
        glFrontFace(mode);
    }
    void CullFace(GLenum face) {
        if (cullFace_ == face) return;
        cullFace_ = face;
        glCullFace(face);
    }
    void ShadeModel(GLenum mode) {
        if (shadeModel_ == mode) return;
        shadeModel_ = mode;
        glShadeModel(mode);
    }
    void PolygonMode(GLenum mode) {
        if (polygonMode_ == mode) return;
        polygonMode_ = mode;
        glPolygonMode(GL_FRONT_AND_BACK, mode);
    }
    void PolygonOffset(float units) {
        if (polygonOffset_ == units) return;
        polygonOffset_ = units;
        glPolygonOffset(0.0f, units);
    }

    void MatrixMode(GLenum mode) {
        if (matrixMode_ == mode) return;
        matrixMode_ = mode;
        glMatrixMode(mode);
    }

    void LightModelAmbient(const float c[4]) {
        if (SameFloats(c, ambient_, 4)) return;
        std::copy(c, c + 4, ambient_);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, c);
    }
    void ColourMaterial(GLenum mode) {
        if (colourMaterial_ == mode) return;
        colourMaterial_ = mode;
        glColorMaterial(GL_FRONT_AND_BACK, mode);
    }
    // pname GL_AMBIENT or GL_DIFFUSE, both faces.
    void Material(GLenum pname, const float c[4]) {
        float* slot = pname == GL_AMBIENT ? materialAmbient_ : materialDiffuse_;
        if (SameFloats(c, slot, 4)) return;
        std::copy(c, c + 4, slot);
        glMaterialfv(GL_FRONT_AND_BACK, pname, c);
    }
    // While colour material is on, GL writes the tracked material values
    // from the vertex colours: they are no longer known.
    void ForgetTrackedMaterial() {
        if (colourMaterial_ != GL_DIFFUSE) std::fill(materialAmbient_, materialAmbient_ + 4, kUnknownFloat);
        if (colourMaterial_ != GL_AMBIENT) std::fill(materialDiffuse_, materialDiffuse_ + 4, kUnknownFloat);
    }

    void Fog(GLenum mode, float start, float end, float density, const float colour[4]) {
        if (fogMode_ != (GLint)mode) glFogi(GL_FOG_MODE, fogMode_ = (GLint)mode);
        if (!(fogStart_ == start)) glFogf(GL_FOG_START, fogStart_ = start);
        if (!(fogEnd_ == end)) glFogf(GL_FOG_END, fogEnd_ = end);
        if (!(fogDensity_ == density)) glFogf(GL_FOG_DENSITY, fogDensity_ = density);
        if (!SameFloats(colour, fogColour_, 4)) {
            std::copy(colour, colour + 4, fogColour_);
            glFogfv(GL_FOG_COLOR, colour);
        }
    }

    void BindTexture(GLuint id) {
        if (texture_ == id) return;
        texture_ = id;
        glBindTexture(GL_TEXTURE_2D, id);
    }
    // A deleted texture leaves its binding (GL binds 0 in its place).
    void ForgetTexture(GLuint id) {
        if (texture_ == id) texture_ = 0;
    }

    // Stage 0's sampler: filters and addressing.
    enum SamplerParam : int { kMinFilter, kMagFilter, kWrapS, kWrapT, kSamplerParamCount };
    void Sampler(GLuint sampler, SamplerParam which, GLint value) {
        static constexpr GLenum kNames[kSamplerParamCount] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER,
                                                              GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
        if (sampler_[which] == value) return;
        sampler_[which] = value;
        gl.SamplerParameteri(sampler, kNames[which], value);
    }

    // Stage 0's texture environment: integer and float parameters by name.
    void TexEnv(GLenum pname, GLint value) {
        GLint& slot = EnvSlot(pname);
        if (slot == value) return;
        slot = value;
        glTexEnvi(GL_TEXTURE_ENV, pname, value);
    }
    void TexEnvScale(GLenum pname, float value) {  // GL_RGB_SCALE or GL_ALPHA_SCALE
        float& slot = pname == GL_RGB_SCALE ? rgbScale_ : alphaScale_;
        if (slot == value) return;
        slot = value;
        glTexEnvf(GL_TEXTURE_ENV, pname, value);
    }
    void TexEnvColour(const float c[4]) {
        if (SameFloats(c, envColour_, 4)) return;
        std::copy(c, c + 4, envColour_);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
    }

    void ClearColour(const float c[4]) {
        if (SameFloats(c, clearColour_, 4)) return;
        std::copy(c, c + 4, clearColour_);
        glClearColor(c[0], c[1], c[2], c[3]);
    }
    void ClearDepth(float d) {
        if (clearDepth_ == d) return;
        clearDepth_ = d;
        glClearDepth(d);
    }

private:
    struct PointerState {
        GLuint buffer = kUnknownEnum;
        GLint size = 0;
        GLenum type = 0;
        GLsizei stride = 0;
        const void* ptr = nullptr;
    };

    GLint& EnvSlot(GLenum pname) {
        static constexpr GLenum kNames[] = {GL_TEXTURE_ENV_MODE, GL_COMBINE_RGB,   GL_COMBINE_ALPHA,
                                            GL_SRC0_RGB,         GL_SRC1_RGB,      GL_SRC0_ALPHA,
                                            GL_SRC1_ALPHA,       GL_OPERAND0_RGB,  GL_OPERAND1_RGB,
                                            GL_OPERAND0_ALPHA,   GL_OPERAND1_ALPHA};
        static_assert(sizeof kNames / sizeof kNames[0] == sizeof env_ / sizeof env_[0]);
        for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
            if (kNames[i] == pname) return env_[i];
        return envOther_;  // not a parameter the device uses: always sent
    }

    uint8_t caps_[kCapCount] = {kUnknownFlag, kUnknownFlag, kUnknownFlag, kUnknownFlag, kUnknownFlag, kUnknownFlag,
                                kUnknownFlag, kUnknownFlag, kUnknownFlag, kUnknownFlag, kUnknownFlag};
    uint8_t arrays_[kArrayCount] = {kUnknownFlag, kUnknownFlag, kUnknownFlag, kUnknownFlag};
    PointerState pointers_[kArrayCount];
    GLuint arrayBuffer_ = kUnknownEnum, elementBuffer_ = kUnknownEnum;
    GLuint drawFbo_ = kUnknownEnum, readFbo_ = kUnknownEnum;
    GLint viewport_[4] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    float depthRange_[2] = {kUnknownFloat, kUnknownFloat};
    GLint scissor_[4] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    GLenum blendSrc_ = kUnknownEnum, blendDst_ = kUnknownEnum;
    GLenum alphaFunc_ = kUnknownEnum;
    GLclampf alphaRef_ = kUnknownFloat;
    GLenum depthFunc_ = kUnknownEnum;
    uint8_t depthMask_ = kUnknownFlag;
    uint32_t colourMask_ = kUnknownEnum;
    GLenum frontFace_ = kUnknownEnum, cullFace_ = kUnknownEnum, shadeModel_ = kUnknownEnum;
    GLenum polygonMode_ = kUnknownEnum;
    float polygonOffset_ = kUnknownFloat;
    GLenum matrixMode_ = kUnknownEnum;
    float ambient_[4] = {kUnknownFloat, kUnknownFloat, kUnknownFloat, kUnknownFloat};
    GLenum colourMaterial_ = kUnknownEnum;
    float materialAmbient_[4] = {kUnknownFloat, kUnknownFloat, kUnknownFloat, kUnknownFloat};
    float materialDiffuse_[4] = {kUnknownFloat, kUnknownFloat, kUnknownFloat, kUnknownFloat};
    GLint fogMode_ = (GLint)kUnknownEnum;
    float fogStart_ = kUnknownFloat, fogEnd_ = kUnknownFloat, fogDensity_ = kUnknownFloat;
    float fogColour_[4] = {kUnknownFloat, kUnknownFloat, kUnknownFloat, kUnknownFloat};
    GLuint texture_ = kUnknownEnum;
    GLint sampler_[kSamplerParamCount] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    GLint env_[11] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN,
                      INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    GLint envOther_ = INT_MIN;
    float rgbScale_ = kUnknownFloat, alphaScale_ = kUnknownFloat;
    float envColour_[4] = {kUnknownFloat, kUnknownFloat, kUnknownFloat, kUnknownFloat};
    float clearColour_[4] = {kUnknownFloat, kUnknownFloat, kUnknownFloat, kUnknownFloat};
    float clearDepth_ = kUnknownFloat;
};

GLuint GLBufferData::Upload(GLenum target, GLState& state) {
    if (!id_) gl.GenBuffers(1, &id_);
    state.BindBuffer(target, id_);
    if (changed_) {
        gl.BufferData(target, (GLsizeiptr)data_.size(), data_.data(), GL_STATIC_DRAW);
        changed_ = false;
    }
    return id_;
}

void GLBufferData::DeleteGL(GLState& state) {
    if (!id_) return;
    state.ForgetBuffer(id_);
    if (SDL_GL_GetCurrentContext()) gl.DeleteBuffers(1, &id_);
    id_ = 0;
}

// Sets one half (colour or alpha) of the stage-0 combiner.
void SetCombiner(GLState& state, bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2) {
    GLint mode = GL_MODULATE;
    GLfloat scale = 1.0f;
    uint32_t a = arg1, b = arg2;
    switch (op) {
    case D3DTOP_DISABLE: mode = GL_REPLACE; a = D3DTA_DIFFUSE; break;
    case D3DTOP_SELECTARG1: mode = GL_REPLACE; break;
    case D3DTOP_SELECTARG2: mode = GL_REPLACE; a = arg2; break;
    case D3DTOP_MODULATE2X: scale = 2.0f; break;
    case D3DTOP_MODULATE4X: scale = 4.0f; break;
    case D3DTOP_ADD: mode = GL_ADD; break;
    default: break;
    }
    state.TexEnv(alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, mode);
    state.TexEnvScale(alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
    state.TexEnv(alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB, TexArg(a));
    state.TexEnv(alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, TexOperand(a, alpha));
    state.TexEnv(alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB, TexArg(b));
    state.TexEnv(alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB, TexOperand(b, alpha));
}

// The depths a draw's pre-transformed vertices span; unknown for other
// vertices, and when a depth lies outside 0..1 (or is not a number).
struct DepthSpan {
    float lo = 1, hi = 0;
    bool known = false, bad = false;
    void Add(float z) {
        if (!(z >= 0.0f && z <= 1.0f)) bad = true;
        lo = std::min(lo, z), hi = std::max(hi, z), known = true;
    }
    bool Usable() const { return known && !bad; }
};

// ---------------------------------------------------------------------------
// The device.

class GLDevice : public Dev8 {
public:
    explicit GLDevice(SDL_Window* window) : window_(window) {}
    ~GLDevice() override {
        for (GLTexture* t : textures_) t->Orphan();
        for (GLVertexBuffer* b : vbs_) b->Orphan();
        for (GLIndexBuffer* b : ibs_) b->Orphan();
        DestroyBackBuffer();
    }

    bool Start(const Dev8PresentParams& params) {
        SetDefaultStates();
        state_.Forget();
        // Texture unit 0 is the only one used; it uses a sampler object: the
        // stage's filter and addressing belong to the stage, not to each texture.
        glActiveTexture(GL_TEXTURE0);
        glClientActiveTexture(GL_TEXTURE0);
        gl.GenSamplers(1, &sampler_);
        gl.BindSampler(0, sampler_);
        gl.GenBuffers(1, &streamBuffer_);
        // The white texture stands for "no texture" at stage 0.
        glGenTextures(1, &white_);
        state_.BindTexture(white_);
        const uint32_t px = 0xFFFFFFFFu;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &px);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glDisable(GL_DITHER);
        glHint(GL_FOG_HINT, GL_NICEST);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
        const GLfloat zero[4] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, zero);
        state_.Material(GL_AMBIENT, zero);
        state_.Material(GL_DIFFUSE, zero);
        state_.TexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
        return Reset(params) == D3D_OK;
    }

    // ---- frame and mode calls
    DevResult TestCooperativeLevel() override { return D3D_OK; }  // a GL context is never lost

    DevResult Reset(const Dev8PresentParams& p) override {
        const uint32_t w = p.BackBufferWidth ? p.BackBufferWidth : 640;
        const uint32_t h = p.BackBufferHeight ? p.BackBufferHeight : 480;
        if (w > 16384 || h > 16384) return D3DERR_INVALIDCALL;
        Flush();
        SendClear();
        if (window_) {
            // Full screen is desktop full screen: the back buffer keeps its size
            // and is letterboxed into the display.
            const Uint32 want = p.Windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
            const Uint32 have = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            if (want != have) SDL_SetWindowFullscreen(window_, want);
        }
        windowed_ = p.Windowed;
        if (!CreateBackBuffer(w, h)) return D3DERR_OUTOFVIDEOMEMORY;
        SDL_GL_SetSwapInterval(1);
        viewport_ = Dev8Viewport{0, 0, w, h, 0, 1};
        return D3D_OK;
    }

    DevResult BeginScene() override {
        if (inScene_) return D3DERR_INVALIDCALL;
        inScene_ = true;
        state_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        return D3D_OK;
    }

    DevResult EndScene() override {
        if (!inScene_) return D3DERR_INVALIDCALL;
        Flush();
        inScene_ = false;
        return D3D_OK;
    }

    DevResult Present() override {
        Flush();
        SendClear();
        if (!window_) return D3D_OK;
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        int x, y, w, h;
        Letterbox(dw, dh, &x, &y, &w, &h);
        state_.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        state_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        state_.Enable(GLState::kScissor, false);
        state_.ColourMask(0xF);
        state_.Viewport(0, 0, dw, dh);
        if (x != 0 || y != 0 || w != dw || h != dh) {  // the letterbox's bars
            const float black[4] = {0, 0, 0, 1};
            state_.ClearColour(black);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        const bool exact = w == (int)bbWidth_ && h == (int)bbHeight_;
        gl.BlitFramebuffer(0, 0, (GLint)bbWidth_, (GLint)bbHeight_, x, dh - (y + h), x + w, dh - y,
                           GL_COLOR_BUFFER_BIT, exact ? GL_NEAREST : GL_LINEAR);
        SDL_GL_SwapWindow(window_);
        state_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        return D3D_OK;
    }

    // Clearing ignores the depth-write and colour-write states, and only
    // touches the viewport. The clear is kept back until something else uses
    // the back buffer, so that a first draw that paints over all of it (the
    // front end's full-screen pictures) can take its place.
    DevResult Clear(uint32_t flags, uint32_t colour, float z, uint32_t) override {
        Flush();
        SendClear();
        PendingClear& c = pendingClear_;
        c.rect = viewport_;
        if (flags & D3DCLEAR_TARGET) {
            ArgbToFloats(colour, c.colour);
            c.mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & D3DCLEAR_ZBUFFER) {
            c.depth = std::clamp(z, 0.0f, 1.0f);
            c.mask |= GL_DEPTH_BUFFER_BIT;
            const bool whole = c.rect.X == 0 && c.rect.Y == 0 && c.rect.Width >= bbWidth_ && c.rect.Height >= bbHeight_;
            depthFloor_ = whole ? c.depth : std::min(depthFloor_, c.depth);
        }
        return D3D_OK;
    }

    DevResult SetViewport(const Dev8Viewport& v) override {
        if (std::memcmp(&v, &viewport_, sizeof v) != 0) {
            Flush();
            viewport_ = v;
        }
        return D3D_OK;
    }

    DevResult GetDeviceCaps(Dev8Caps* caps) override {
        if (!caps) return D3DERR_INVALIDCALL;
        *caps = Dev8Caps{};
        GLint v = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &v);
        caps->MaxTextureWidth = caps->MaxTextureHeight = (uint32_t)v;
        glGetIntegerv(GL_MAX_LIGHTS, &v);
        caps->MaxActiveLights = (uint32_t)v;
        glGetIntegerv(GL_MAX_TEXTURE_UNITS, &v);
        caps->MaxSimultaneousTextures = (uint32_t)v;
        caps->MaxTextureBlendStages = DEV8_STAGES;
        caps->MaxStreams = 1;
        caps->MaxStreamStride = 255;
        caps->MaxVertexIndex = 0xFFFF;
        caps->MaxPrimitiveCount = 0xFFFFF;
        caps->MaxTextureRepeat = 8192;
        caps->MaxVertexW = 1e10f;
        caps->MaxPointSize = 1.0f;
        return D3D_OK;
    }

    // ---- state calls: a value that changes ends the gathered draw first
    DevResult SetTransform(uint32_t which, const Dev8Matrix& m) override {
        Dev8Matrix* slot = which == D3DTS_WORLD        ? &world_
                           : which == D3DTS_VIEW       ? &view_
                           : which == D3DTS_PROJECTION ? &proj_
                                                       : nullptr;
        if (!slot) return D3DERR_INVALIDCALL;
        if (std::memcmp(slot, &m, sizeof m) == 0) return D3D_OK;
        Flush();
        *slot = m;
        if (which == D3DTS_PROJECTION) {
            ++projSerial_;
        } else {
            ++worldViewSerial_;
            if (which == D3DTS_VIEW) lightsDirty_ = true;
        }
        return D3D_OK;
    }

    DevResult SetRenderState(uint32_t state, uint32_t value) override {
        if (state >= DEV8_RENDER_STATES) return D3DERR_INVALIDCALL;
        if (rs_[state] != value) {
            Flush();
            rs_[state] = value;
        }
        return D3D_OK;
    }

    DevResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override {
        if (stage >= DEV8_STAGES || type >= DEV8_STAGE_STATES) return D3DERR_INVALIDCALL;
        if (tss_[stage][type] != value) {
            if (stage == 0) Flush();  // only stage 0 is drawn with
            tss_[stage][type] = value;
        }
        return D3D_OK;
    }

    DevResult SetTexture(uint32_t stage, Dev8Texture* texture) override {
        if (stage >= DEV8_STAGES) return D3DERR_INVALIDCALL;
        GLTexture* t = static_cast<GLTexture*>(texture);
        if (tex_[stage] != t) {
            if (stage == 0) Flush();
            tex_[stage] = t;
        }
        return D3D_OK;
    }

    DevResult SetVertexShader(uint32_t fvf) override {
        if (fvf_ != fvf) {
            Flush();
            fvf_ = fvf;
        }
        return D3D_OK;
    }

    DevResult SetLight(uint32_t index, const Dev8Light& light) override {
        if (index >= 8) return D3DERR_INVALIDCALL;
        if (std::memcmp(&lights_[index], &light, sizeof light) != 0) {
            Flush();
            lights_[index] = light;
            lightsDirty_ = true;
        }
        return D3D_OK;
    }

    DevResult LightEnable(uint32_t index, bool enable) override {
        if (index >= 8) return D3DERR_INVALIDCALL;
        if (lightOn_[index] != enable) {
            Flush();
            lightOn_[index] = enable;
            lightsDirty_ = true;
        }
        return D3D_OK;
    }

    // ---- geometry calls
    DevResult SetStreamSource(uint32_t stream, Dev8VertexBuffer* buffer, uint32_t stride) override {
        if (stream != 0) return D3DERR_INVALIDCALL;
        vb_ = static_cast<GLVertexBuffer*>(buffer);
        vbStride_ = stride;
        return D3D_OK;
    }

    DevResult SetIndices(Dev8IndexBuffer* buffer, uint32_t baseVertex) override {
        ib_ = static_cast<GLIndexBuffer*>(buffer);
        baseVertex_ = baseVertex;
        return D3D_OK;
    }

    DevResult DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                   uint32_t primCount) override {
        if (!vb_ || !ib_ || primCount == 0 || numVertices == 0) return D3DERR_INVALIDCALL;
        const uint32_t indices = IndexCount(type, primCount);
        const GLenum mode = Mode(type);
        if (!indices || !mode) return D3DERR_INVALIDCALL;
        // Everything drawn must lie inside the buffers.
        GLBufferData& ib = ib_->Bytes();
        GLBufferData& vb = vb_->Bytes();
        if (((size_t)startIndex + indices) * 2 > ib.Size()) return D3DERR_INVALIDCALL;
        const size_t base = (size_t)baseVertex_ * vbStride_;
        if (vbStride_ < VertexBytes(fvf_) || base + ((size_t)minIndex + numVertices) * vbStride_ > vb.Size())
            return D3DERR_INVALIDCALL;
        const uint16_t* idx = (const uint16_t*)(ib.Data()) + startIndex;
        for (uint32_t i = 0; i < indices; ++i)
            if (idx[i] < minIndex || idx[i] >= minIndex + numVertices) return D3DERR_INVALIDCALL;
        Flush();
        SendClear();
        const DepthSpan unknown;
        ApplyState(unknown);
        vb.Upload(GL_ARRAY_BUFFER, state_);
        SetArrays(base, vbStride_);
        ib.Upload(GL_ELEMENT_ARRAY_BUFFER, state_);
        gl.DrawRangeElements(mode, minIndex, minIndex + numVertices - 1, (GLsizei)indices, GL_UNSIGNED_SHORT,
                             BufferOffset((size_t)startIndex * 2));
        AfterDraw(unknown);
        return D3D_OK;
    }

    DevResult DrawPrimitiveUP(uint32_t type, uint32_t primCount, const void* vertices, uint32_t stride) override {
        const uint32_t count = IndexCount(type, primCount);
        const GLenum mode = Mode(type);
        if (!vertices || !count || !mode || stride < VertexBytes(fvf_)) return D3DERR_INVALIDCALL;
        Gather(type, primCount, (const uint8_t*)vertices, stride);
        return D3D_OK;
    }

    // ---- resources
    DevResult CreateVertexBuffer(uint32_t length, uint32_t, uint32_t, uint32_t, Dev8VertexBuffer** out) override {
        if (!out || length == 0) return D3DERR_INVALIDCALL;
        GLVertexBuffer* b = new GLVertexBuffer(this, length);
        vbs_.push_back(b);
        *out = b;
        return D3D_OK;
    }

    DevResult CreateIndexBuffer(uint32_t length, uint32_t, uint32_t format, uint32_t, Dev8IndexBuffer** out) override {
        if (!out || length == 0 || format != D3DFMT_INDEX16) return D3DERR_INVALIDCALL;
        GLIndexBuffer* b = new GLIndexBuffer(this, length);
        ibs_.push_back(b);
        *out = b;
        return D3D_OK;
    }

    DevResult CreateTexture(const Dev8Image& image, uint32_t, Dev8Texture** out) override {
        if (!out || !image.bgra || image.width == 0 || image.height == 0) return D3DERR_INVALIDCALL;
        GLint max = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
        if ((GLint)image.width > max || (GLint)image.height > max) return D3DERR_INVALIDCALL;
        GLuint id = 0;
        glGenTextures(1, &id);
        if (!id) return D3DERR_OUTOFVIDEOMEMORY;
        state_.BindTexture(id);
        // One level only, so that the texture is complete under any filter.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, (GLsizei)image.width, (GLsizei)image.height, 0, GL_BGRA,
                     GL_UNSIGNED_BYTE, image.bgra);
        if (glGetError() == GL_OUT_OF_MEMORY) {
            state_.ForgetTexture(id);
            glDeleteTextures(1, &id);
            return D3DERR_OUTOFVIDEOMEMORY;
        }
        GLTexture* t = new GLTexture(this, id, image.width, image.height);
        textures_.push_back(t);
        *out = t;
        return D3D_OK;
    }

    bool ReadBackBuffer(uint32_t* width, uint32_t* height, uint8_t* rgba, uint32_t capacity) override {
        if (width) *width = bbWidth_;
        if (height) *height = bbHeight_;
        const size_t need = (size_t)bbWidth_ * bbHeight_ * 4;
        if (!rgba || capacity < need || !fbo_) return false;
        Flush();
        SendClear();
        state_.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        std::vector<uint8_t> flipped(need);
        glReadPixels(0, 0, (GLsizei)bbWidth_, (GLsizei)bbHeight_, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
        const size_t row = (size_t)bbWidth_ * 4;
        for (uint32_t y = 0; y < bbHeight_; ++y)
            std::memcpy(rgba + y * row, flipped.data() + (size_t)(bbHeight_ - 1 - y) * row, row);
        return true;
    }

    // ---- used by the system and the objects
    void Letterbox(int dw, int dh, int* x, int* y, int* w, int* h) const {
        if (bbWidth_ == 0 || bbHeight_ == 0 || dw <= 0 || dh <= 0) {
            *x = *y = 0, *w = dw, *h = dh;
            return;
        }
        const double sx = (double)dw / bbWidth_, sy = (double)dh / bbHeight_;
        const double s = std::min(sx, sy);
        *w = std::max(1, (int)std::lround(bbWidth_ * s));
        *h = std::max(1, (int)std::lround(bbHeight_ * s));
        *x = (dw - *w) / 2;
        *y = (dh - *h) / 2;
    }
    uint32_t BackBufferWidth() const { return bbWidth_; }
    uint32_t BackBufferHeight() const { return bbHeight_; }

    void Forget(GLTexture* t) {
        if (tex_[0] == t) Flush();  // the gathered draw still samples it
        for (GLTexture*& s : tex_)
            if (s == t) s = nullptr;
        textures_.erase(std::remove(textures_.begin(), textures_.end(), t), textures_.end());
        state_.ForgetTexture(t->Id());
    }
    void Forget(GLVertexBuffer* b) {
        if (vb_ == b) vb_ = nullptr;
        b->Bytes().DeleteGL(state_);
        vbs_.erase(std::remove(vbs_.begin(), vbs_.end(), b), vbs_.end());
    }
    void Forget(GLIndexBuffer* b) {
        if (ib_ == b) ib_ = nullptr;
        b->Bytes().DeleteGL(state_);
        ibs_.erase(std::remove(ibs_.begin(), ibs_.end(), b), ibs_.end());
    }

private:
    static GLenum Mode(uint32_t type) {
        switch (type) {
        case D3DPT_POINTLIST: return GL_POINTS;
        case D3DPT_LINELIST: return GL_LINES;
        case D3DPT_LINESTRIP: return GL_LINE_STRIP;
        case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
        case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
        default: return 0;
        }
    }
    static uint32_t IndexCount(uint32_t type, uint32_t prims) {
        if (prims == 0 || prims > 0xFFFFFu) return 0;
        switch (type) {
        case D3DPT_POINTLIST: return prims;
        case D3DPT_LINELIST: return prims * 2;
        case D3DPT_LINESTRIP: return prims + 1;
        case D3DPT_TRIANGLELIST: return prims * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN: return prims + 2;
        default: return 0;
        }
    }
    static uint32_t VertexBytes(uint32_t fvf) {
        uint32_t n = PositionBytes(fvf);
        if (fvf & D3DFVF_NORMAL) n += 12;
        if (fvf & D3DFVF_DIFFUSE) n += 4;
        if (fvf & D3DFVF_SPECULAR) n += 4;
        n += ((fvf >> 8) & 0xF) * 8;
        return n;
    }

    void SetDefaultStates() {
        std::fill(&rs_[0], &rs_[0] + DEV8_RENDER_STATES, 0u);
        rs_[D3DRS_ZENABLE] = D3DZB_TRUE;
        rs_[D3DRS_FILLMODE] = D3DFILL_SOLID;
        rs_[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
        rs_[D3DRS_ZWRITEENABLE] = 1;
        rs_[D3DRS_LASTPIXEL] = 1;
        rs_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
        rs_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
        rs_[D3DRS_CULLMODE] = D3DCULL_CCW;
        rs_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
        rs_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
        rs_[D3DRS_FOGEND] = 0x3F800000u;      // 1.0
        rs_[D3DRS_FOGDENSITY] = 0x3F800000u;  // 1.0
        rs_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
        rs_[D3DRS_CLIPPING] = 1;
        rs_[D3DRS_LIGHTING] = 1;
        rs_[D3DRS_COLORVERTEX] = 1;
        rs_[D3DRS_LOCALVIEWER] = 1;
        rs_[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
        rs_[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
        rs_[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
        rs_[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
        rs_[D3DRS_COLORWRITEENABLE] = 0xF;
        for (uint32_t s = 0; s < DEV8_STAGES; ++s) {
            std::fill(&tss_[s][0], &tss_[s][0] + DEV8_STAGE_STATES, 0u);
            tss_[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
            tss_[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
            tss_[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
            tss_[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
            tss_[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
            tss_[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
            tss_[s][D3DTSS_TEXCOORDINDEX] = s;
            tss_[s][D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
            tss_[s][D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
            tss_[s][D3DTSS_MAGFILTER] = D3DTEXF_POINT;
            tss_[s][D3DTSS_MINFILTER] = D3DTEXF_POINT;
            tss_[s][D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        }
        world_ = view_ = proj_ = Identity();
        for (Dev8Light& l : lights_) l = Dev8Light{};
        for (bool& on : lightOn_) on = false;
        lightsDirty_ = true;
    }

    bool CreateBackBuffer(uint32_t w, uint32_t h) {
        if (fbo_ && w == bbWidth_ && h == bbHeight_) return true;
        DestroyBackBuffer();
        gl.GenFramebuffers(1, &fbo_);
        gl.GenRenderbuffers(1, &colourRb_);
        gl.GenRenderbuffers(1, &depthRb_);
        gl.BindRenderbuffer(GL_RENDERBUFFER, colourRb_);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, (GLsizei)w, (GLsizei)h);
        gl.BindRenderbuffer(GL_RENDERBUFFER, depthRb_);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, (GLsizei)w, (GLsizei)h);
        state_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourRb_);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            DestroyBackBuffer();
            return false;
        }
        bbWidth_ = w;
        bbHeight_ = h;
        // A new back buffer starts black with depth 1.
        state_.Enable(GLState::kScissor, false);
        state_.Viewport(0, 0, (GLsizei)w, (GLsizei)h);
        state_.ColourMask(0xF);
        state_.DepthMask(true);
        const float black[4] = {0, 0, 0, 1};
        state_.ClearColour(black);
        state_.ClearDepth(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        depthFloor_ = 1.0f;
        return true;
    }

    void DestroyBackBuffer() {
        if (!gl.DeleteFramebuffers) return;
        state_.ForgetFramebuffer(fbo_);
        if (fbo_) gl.DeleteFramebuffers(1, &fbo_);
        if (colourRb_) gl.DeleteRenderbuffers(1, &colourRb_);
        if (depthRb_) gl.DeleteRenderbuffers(1, &depthRb_);
        fbo_ = colourRb_ = depthRb_ = 0;
        bbWidth_ = bbHeight_ = 0;
    }

    void ApplyViewport() {
        // The viewport is in back-buffer pixels from the top left; GL counts
        // from the bottom left.
        state_.Viewport((GLint)viewport_.X, (GLint)bbHeight_ - (GLint)(viewport_.Y + viewport_.Height),
                        (GLsizei)viewport_.Width, (GLsizei)viewport_.Height);
        state_.DepthRange(viewport_.MinZ, viewport_.MaxZ);
    }

    void ApplyLights() {
        // Directions and positions are given in world space: specify them with
        // the view matrix on the model-view stack.
        state_.MatrixMode(GL_MODELVIEW);
        glLoadMatrixf(&view_.m[0][0]);
        modelview_ = Loaded{};  // it holds the view alone now
        for (int i = 0; i < 8; ++i) {
            const GLenum id = GL_LIGHT0 + i;
            if (!lightOn_[i]) {
                glDisable(id);
                continue;
            }
            const Dev8Light& l = lights_[i];
            glEnable(id);
            const GLfloat diffuse[4] = {l.Diffuse.r, l.Diffuse.g, l.Diffuse.b, l.Diffuse.a};
            const GLfloat ambient[4] = {l.Ambient.r, l.Ambient.g, l.Ambient.b, l.Ambient.a};
            const GLfloat specular[4] = {0, 0, 0, 0};  // specular lighting is never on
            glLightfv(id, GL_DIFFUSE, diffuse);
            glLightfv(id, GL_AMBIENT, ambient);
            glLightfv(id, GL_SPECULAR, specular);
            if (l.Type == D3DLIGHT_DIRECTIONAL) {
                const GLfloat pos[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0};
                glLightfv(id, GL_POSITION, pos);
                glLightf(id, GL_SPOT_CUTOFF, 180.0f);
                glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f);
                glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
                glLightf(id, GL_QUADRATIC_ATTENUATION, 0.0f);
            } else {
                const GLfloat pos[4] = {l.Position.x, l.Position.y, l.Position.z, 1};
                glLightfv(id, GL_POSITION, pos);
                const GLfloat dir[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
                glLightfv(id, GL_SPOT_DIRECTION, dir);
                if (l.Type == D3DLIGHT_SPOT) {
                    glLightf(id, GL_SPOT_CUTOFF, std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
                    glLightf(id, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
                } else {
                    glLightf(id, GL_SPOT_CUTOFF, 180.0f);
                }
                glLightf(id, GL_CONSTANT_ATTENUATION, l.Attenuation0);
                glLightf(id, GL_LINEAR_ATTENUATION, l.Attenuation1);
                glLightf(id, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
            }
        }
        lightsDirty_ = false;
    }

    // Loads the projection and model-view matrices a draw needs, unless they
    // are loaded already.
    void ApplyTransforms(bool screen) {
        if (screen) {
            // Pixels of the render target (top left origin, pixel centres at
            // integer coordinates) and z 0..1 straight to depth 0..1. The shift
            // is a hair under half a pixel so that an edge through pixel
            // centres gives those pixels to the shape on its right or below
            // (the classic top-left fill rule): a quad from 0 to the width
            // covers every pixel, and quads that share an edge neither
            // overlap nor leave a gap, whichever way GL breaks the tie.
            const Loaded want{Loaded::kScreen, viewport_.X, viewport_.Y, viewport_.Width, viewport_.Height};
            if (!(projection_ == want)) {
                const float shift = 0.5f - 1.0f / 256.0f;
                const float l = (float)viewport_.X - shift, r = l + (float)viewport_.Width;
                const float t = (float)viewport_.Y - shift, b = t + (float)viewport_.Height;
                const Dev8Matrix ortho = {{{2.0f / (r - l), 0, 0, 0},
                                           {0, 2.0f / (t - b), 0, 0},
                                           {0, 0, 2.0f, 0},
                                           {-(r + l) / (r - l), -(t + b) / (t - b), -1.0f, 1}}};
                state_.MatrixMode(GL_PROJECTION);
                glLoadMatrixf(&ortho.m[0][0]);
                projection_ = want;
            }
            const Loaded identity{Loaded::kScreen};
            if (!(modelview_ == identity)) {
                state_.MatrixMode(GL_MODELVIEW);
                glLoadIdentity();
                modelview_ = identity;
            }
            return;
        }
        const Loaded wantProj{Loaded::kWorld, 0, 0, 0, 0, projSerial_};
        if (!(projection_ == wantProj)) {
            // The projection keeps depth 0..1: z' = 2z - w after it.
            Dev8Matrix zfix = Identity();
            zfix.m[2][2] = 2.0f;
            zfix.m[3][2] = -1.0f;
            const Dev8Matrix p = Mul(proj_, zfix);
            state_.MatrixMode(GL_PROJECTION);
            glLoadMatrixf(&p.m[0][0]);
            projection_ = wantProj;
        }
        if (lightsDirty_) ApplyLights();
        const Loaded wantView{Loaded::kWorld, 0, 0, 0, 0, worldViewSerial_};
        if (!(modelview_ == wantView)) {
            const Dev8Matrix wv = Mul(world_, view_);
            state_.MatrixMode(GL_MODELVIEW);
            glLoadMatrixf(&wv.m[0][0]);
            modelview_ = wantView;
        }
    }

    // Works out the GL state for a draw of the current vertex format whose
    // vertices span the depths z; depthAlways passes every fragment.
    void ApplyState(const DepthSpan& z, bool depthAlways = false) {
        state_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        ApplyViewport();
        const bool screen = (fvf_ & D3DFVF_XYZRHW) != 0;

        // Output merger.
        state_.Enable(GLState::kBlend, rs_[D3DRS_ALPHABLENDENABLE] != 0);
        state_.BlendFunc(BlendFactor(rs_[D3DRS_SRCBLEND]), BlendFactor(rs_[D3DRS_DESTBLEND]));
        state_.Enable(GLState::kAlphaTest, rs_[D3DRS_ALPHATESTENABLE] != 0);
        state_.AlphaFunc(CompareFunc(rs_[D3DRS_ALPHAFUNC]), (GLclampf)(rs_[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
        state_.Enable(GLState::kDepthTest, DepthTestNeeded(z));
        state_.DepthFunc(depthAlways ? GL_ALWAYS : CompareFunc(rs_[D3DRS_ZFUNC]));
        state_.DepthMask(rs_[D3DRS_ZWRITEENABLE] != 0);
        state_.ColourMask(rs_[D3DRS_COLORWRITEENABLE] & 0xF);

        // Rasteriser.
        const uint32_t cull = rs_[D3DRS_CULLMODE];
        state_.Enable(GLState::kCullFace, cull != D3DCULL_NONE);
        if (cull != D3DCULL_NONE) {
            // Front faces are the ones wound clockwise on screen.
            state_.FrontFace(GL_CW);
            state_.CullFace(cull == D3DCULL_CCW ? GL_BACK : GL_FRONT);
        }
        state_.ShadeModel(rs_[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
        const uint32_t fill = rs_[D3DRS_FILLMODE];
        state_.PolygonMode(fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
        const float bias = (float)rs_[D3DRS_ZBIAS];
        state_.Enable(GLState::kPolygonOffset, bias != 0);
        if (bias != 0) state_.PolygonOffset(-bias);

        ApplyTransforms(screen);

        // Lighting and fog (never for pre-transformed vertices).
        const bool lit = !screen && rs_[D3DRS_LIGHTING] != 0;
        const bool hasNormal = (fvf_ & D3DFVF_NORMAL) != 0;
        state_.Enable(GLState::kLighting, lit);
        if (lit) {
            float amb[4];
            ArgbToFloats(rs_[D3DRS_AMBIENT], amb);
            state_.LightModelAmbient(amb);
            const bool colourVertex = rs_[D3DRS_COLORVERTEX] != 0 && (fvf_ & D3DFVF_DIFFUSE);
            const bool ambFromColour = colourVertex && rs_[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
            const bool difFromColour = colourVertex && rs_[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
            const GLfloat zero[4] = {0, 0, 0, 0};
            // The tracking mode is chosen before the untracked value is set,
            // so that the colours of the last draw cannot overwrite it.
            state_.Enable(GLState::kColourMaterial, ambFromColour || difFromColour);
            if (ambFromColour && difFromColour) {
                state_.ColourMaterial(GL_AMBIENT_AND_DIFFUSE);
            } else if (difFromColour) {
                state_.ColourMaterial(GL_DIFFUSE);
                state_.Material(GL_AMBIENT, zero);
            } else if (ambFromColour) {
                state_.ColourMaterial(GL_AMBIENT);
                state_.Material(GL_DIFFUSE, zero);
            } else {
                state_.Material(GL_AMBIENT, zero);
                state_.Material(GL_DIFFUSE, zero);
            }
            // A vertex without a normal gets ambient light only.
            state_.Enable(GLState::kNormalize, hasNormal && rs_[D3DRS_NORMALIZENORMALS] != 0);
        } else {
            state_.Enable(GLState::kColourMaterial, false);
            state_.Enable(GLState::kNormalize, false);
        }
        const bool fog = !screen && rs_[D3DRS_FOGENABLE] != 0 &&
                         (rs_[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE || rs_[D3DRS_FOGTABLEMODE] != D3DFOG_NONE);
        state_.Enable(GLState::kFog, fog);
        if (fog) {
            const uint32_t mode = rs_[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs_[D3DRS_FOGTABLEMODE]
                                                                         : rs_[D3DRS_FOGVERTEXMODE];
            float c[4];
            ArgbToFloats(rs_[D3DRS_FOGCOLOR], c);
            state_.Fog(mode == D3DFOG_EXP ? GL_EXP : mode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR,
                       AsFloat(rs_[D3DRS_FOGSTART]), AsFloat(rs_[D3DRS_FOGEND]), AsFloat(rs_[D3DRS_FOGDENSITY]), c);
        }

        // Stage 0 texturing.
        const uint32_t* st = tss_[0];
        state_.Enable(GLState::kTexture2D, true);
        state_.BindTexture(tex_[0] ? tex_[0]->Id() : white_);
        const bool linearMin = st[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
        const bool linearMag = st[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR;
        state_.Sampler(sampler_, GLState::kMinFilter, linearMin ? GL_LINEAR : GL_NEAREST);
        state_.Sampler(sampler_, GLState::kMagFilter, linearMag ? GL_LINEAR : GL_NEAREST);
        state_.Sampler(sampler_, GLState::kWrapS, AddressMode(st[D3DTSS_ADDRESSU]));
        state_.Sampler(sampler_, GLState::kWrapT, AddressMode(st[D3DTSS_ADDRESSV]));
        state_.TexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
        float tf[4];
        ArgbToFloats(rs_[D3DRS_TEXTUREFACTOR], tf);
        state_.TexEnvColour(tf);
        SetCombiner(state_, false, st[D3DTSS_COLOROP], st[D3DTSS_COLORARG1], st[D3DTSS_COLORARG2]);
        SetCombiner(state_, true, st[D3DTSS_ALPHAOP], st[D3DTSS_ALPHAARG1], st[D3DTSS_ALPHAARG2]);
    }

    // Points the vertex arrays at vertices of the current format, from byte
    // base of the buffer bound to GL_ARRAY_BUFFER.
    void SetArrays(size_t base, uint32_t stride) {
        const bool screen = (fvf_ & D3DFVF_XYZRHW) != 0;
        const bool hasNormal = (fvf_ & D3DFVF_NORMAL) != 0;
        const GLsizei s = (GLsizei)stride;
        uint32_t off = 0;
        state_.EnableArray(GLState::kVertexArray, true);
        state_.Pointer(GLState::kVertexArray, 3, GL_FLOAT, s, BufferOffset(base));
        off += PositionBytes(fvf_);
        if (hasNormal && !screen) {
            state_.EnableArray(GLState::kNormalArray, true);
            state_.Pointer(GLState::kNormalArray, 3, GL_FLOAT, s, BufferOffset(base + off));
        } else {
            state_.EnableArray(GLState::kNormalArray, false);
            glNormal3f(0, 0, 0);
        }
        if (hasNormal) off += 12;
        if (fvf_ & D3DFVF_DIFFUSE) {
            state_.EnableArray(GLState::kColourArray, true);
            state_.Pointer(GLState::kColourArray, GL_BGRA, GL_UNSIGNED_BYTE, s, BufferOffset(base + off));
            off += 4;
        } else {
            state_.EnableArray(GLState::kColourArray, false);
            glColor4f(1, 1, 1, 1);
        }
        if (fvf_ & D3DFVF_SPECULAR) off += 4;
        if (((fvf_ >> 8) & 0xF) != 0) {
            state_.EnableArray(GLState::kTexCoordArray, true);
            state_.Pointer(GLState::kTexCoordArray, 2, GL_FLOAT, s, BufferOffset(base + off));
        } else {
            state_.EnableArray(GLState::kTexCoordArray, false);
            glTexCoord2f(0, 0);
        }
    }

    // After a draw of vertices spanning the depths z: colour material has
    // written the tracked material values, and depth writes may have lowered
    // the least depth the buffer holds.
    void AfterDraw(const DepthSpan& z) {
        if (state_.IsOn(GLState::kColourMaterial)) state_.ForgetTrackedMaterial();
        if (rs_[D3DRS_ZENABLE] == 0 || rs_[D3DRS_ZWRITEENABLE] == 0) return;
        if (z.Usable() && rs_[D3DRS_ZBIAS] == 0)
            depthFloor_ = std::min(depthFloor_, MapDepth(z.lo) - (z.lo == z.hi ? 0.0f : kDepthMargin));
        else
            depthFloor_ = 0.0f;
    }

    // Whether a draw needs GL's depth test. It does not when it writes no
    // depth and every fragment passes anyway: LESSEQUAL against a buffer that
    // holds nothing nearer than the draw's farthest vertex. This spares the
    // software rasteriser the depth reads of the screen's overlays.
    bool DepthTestNeeded(const DepthSpan& z) const {
        if (rs_[D3DRS_ZENABLE] == 0) return false;
        if (rs_[D3DRS_ZWRITEENABLE] != 0 || rs_[D3DRS_ZBIAS] != 0) return true;
        if (rs_[D3DRS_ZFUNC] == D3DCMP_ALWAYS) return false;
        if (rs_[D3DRS_ZFUNC] != D3DCMP_LESSEQUAL || !z.Usable()) return true;
        // Equal depths stay equal in the buffer; a sloped triangle may come
        // out a hair beyond its vertices.
        const float far = MapDepth(z.hi) + (z.lo == z.hi ? 0.0f : kDepthMargin);
        return far > depthFloor_;
    }

    // A vertex depth as the viewport's depth range puts it in the buffer.
    float MapDepth(float z) const { return viewport_.MinZ + z * (viewport_.MaxZ - viewport_.MinZ); }

    // Sends the clear kept back, if any.
    void SendClear() {
        PendingClear& c = pendingClear_;
        if (!c.mask) return;
        state_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
        const bool whole = c.rect.X == 0 && c.rect.Y == 0 && c.rect.Width >= bbWidth_ && c.rect.Height >= bbHeight_;
        state_.Enable(GLState::kScissor, !whole);
        if (!whole)
            state_.Scissor((GLint)c.rect.X, (GLint)bbHeight_ - (GLint)(c.rect.Y + c.rect.Height),
                           (GLsizei)c.rect.Width, (GLsizei)c.rect.Height);
        if (c.mask & GL_COLOR_BUFFER_BIT) {
            state_.ClearColour(c.colour);
            state_.ColourMask(0xF);
        }
        if (c.mask & GL_DEPTH_BUFFER_BIT) {
            state_.ClearDepth(c.depth);
            state_.DepthMask(true);
        }
        glClear(c.mask);
        state_.Enable(GLState::kScissor, false);
        c.mask = 0;
    }

    // Which buffers of the kept-back clear the gathered draw paints over
    // wholly (GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT or both), so that
    // clearing them first would change nothing: one screen rectangle, not
    // culled, over every pixel of the cleared area, passing the depth test
    // everywhere, and replacing every colour channel (or every depth).
    GLbitfield PaintedOver(const DepthSpan& z) const {
        const PendingClear& c = pendingClear_;
        if (!(fvf_ & D3DFVF_XYZRHW) || gatherMode_ != GL_TRIANGLES || !z.Usable()) return 0;
        if (gather_.size() != 6 * (size_t)gatherStride_ || std::memcmp(&viewport_, &c.rect, sizeof c.rect) != 0)
            return 0;
        if (rs_[D3DRS_FILLMODE] != D3DFILL_SOLID || rs_[D3DRS_ZBIAS] != 0) return 0;
        float x[6], y[6];
        for (int i = 0; i < 6; ++i) {
            std::memcpy(&x[i], gather_.data() + (size_t)i * gatherStride_, sizeof x[i]);
            std::memcpy(&y[i], gather_.data() + (size_t)i * gatherStride_ + 4, sizeof y[i]);
        }
        const float x0 = *std::min_element(x, x + 6), x1 = *std::max_element(x, x + 6);
        const float y0 = *std::min_element(y, y + 6), y1 = *std::max_element(y, y + 6);
        // Every pixel centre of the area strictly inside, also once the
        // rasteriser has put the corners on its grid of 1/256 pixel: pixel
        // p's centre lies at p + 1/256 in vertex coordinates.
        const float near = 1.0f / 1024.0f, far = 3.0f / 256.0f;
        if (!(x0 <= (float)c.rect.X + near && x1 >= (float)(c.rect.X + c.rect.Width - 1) + far &&
              y0 <= (float)c.rect.Y + near && y1 >= (float)(c.rect.Y + c.rect.Height - 1) + far))
            return 0;
        // Two triangles of the rectangle's corners that share a diagonal,
        // both facing the way culling keeps.
        int missing[2];
        for (int t = 0; t < 2; ++t) {
            int corners = 0;
            for (int i = 3 * t; i < 3 * t + 3; ++i) {
                if ((x[i] != x0 && x[i] != x1) || (y[i] != y0 && y[i] != y1)) return 0;
                corners |= 1 << ((x[i] == x1 ? 1 : 0) + (y[i] == y1 ? 2 : 0));
            }
            if (corners == 0x7) missing[t] = 3;
            else if (corners == 0xB) missing[t] = 2;
            else if (corners == 0xD) missing[t] = 1;
            else if (corners == 0xE) missing[t] = 0;
            else return 0;
            const float cross = (x[3 * t + 1] - x[3 * t]) * (y[3 * t + 2] - y[3 * t]) -
                                (x[3 * t + 2] - x[3 * t]) * (y[3 * t + 1] - y[3 * t]);
            const uint32_t cull = rs_[D3DRS_CULLMODE];
            if ((cull == D3DCULL_CCW && !(cross > 0)) || (cull == D3DCULL_CW && !(cross < 0))) return 0;
        }
        if (missing[0] + missing[1] != 3) return 0;  // opposite corners: 0 and 3, or 1 and 2
        // Every fragment passes the depth test against what the clear leaves.
        const bool depthOn = rs_[D3DRS_ZENABLE] != 0;
        const float cleared = (c.mask & GL_DEPTH_BUFFER_BIT) ? c.depth : depthFloor_;
        const float deepest = MapDepth(z.hi) + (z.lo == z.hi ? 0.0f : kDepthMargin);
        const bool passes = !depthOn || rs_[D3DRS_ZFUNC] == D3DCMP_ALWAYS ||
                            (rs_[D3DRS_ZFUNC] == D3DCMP_LESSEQUAL && deepest <= cleared);
        if (!passes) return 0;
        GLbitfield over = 0;
        const bool replaces = (rs_[D3DRS_ALPHABLENDENABLE] == 0 ||
                               (rs_[D3DRS_SRCBLEND] == D3DBLEND_ONE && rs_[D3DRS_DESTBLEND] == D3DBLEND_ZERO)) &&
                              rs_[D3DRS_ALPHATESTENABLE] == 0 && (rs_[D3DRS_COLORWRITEENABLE] & 0xF) == 0xF;
        if (replaces) over |= GL_COLOR_BUFFER_BIT;
        if (depthOn && rs_[D3DRS_ZWRITEENABLE] != 0) over |= GL_DEPTH_BUFFER_BIT;
        return over;
    }

    // Adds an immediate draw to the gathered one, as separate primitives
    // (strips and fans become lists with the same triangles, wound the same
    // way), sending what was gathered first when the primitive kind or the
    // vertex stride differs.
    void Gather(uint32_t type, uint32_t prims, const uint8_t* v, uint32_t stride) {
        const GLenum mode = type == D3DPT_POINTLIST                               ? GL_POINTS
                            : (type == D3DPT_LINELIST || type == D3DPT_LINESTRIP) ? GL_LINES
                                                                                  : GL_TRIANGLES;
        if (gathered_ && (mode != gatherMode_ || stride != gatherStride_)) Flush();
        gatherMode_ = mode;
        gatherStride_ = stride;
        if (fvf_ & D3DFVF_XYZRHW) {
            for (uint32_t i = 0, n = IndexCount(type, prims); i < n; ++i) {
                float z;
                std::memcpy(&z, v + (size_t)i * stride + 8, sizeof z);
                gatherDepth_.Add(z);
            }
        }
        auto put = [&](uint32_t i) {
            gather_.insert(gather_.end(), v + (size_t)i * stride, v + (size_t)(i + 1) * stride);
            ++gathered_;
        };
        switch (type) {
        case D3DPT_TRIANGLESTRIP:
            for (uint32_t i = 0; i < prims; ++i) {
                // Odd triangles of a strip run the other way round.
                put(i + (i & 1));
                put(i + 1 - (i & 1));
                put(i + 2);
            }
            break;
        case D3DPT_TRIANGLEFAN:
            for (uint32_t i = 0; i < prims; ++i) put(0), put(i + 1), put(i + 2);
            break;
        case D3DPT_LINESTRIP:
            for (uint32_t i = 0; i < prims; ++i) put(i), put(i + 1);
            break;
        default:
            gather_.insert(gather_.end(), v, v + (size_t)IndexCount(type, prims) * stride);
            gathered_ += IndexCount(type, prims);
            break;
        }
        // Keep one draw to a size that streams in one piece.
        if (gather_.size() >= kMaxGatherBytes) Flush();
    }

    // Sends the gathered immediate draws as one GL draw, through the stream buffer.
    void Flush() {
        if (!gathered_) return;
        const GLsizei count = (GLsizei)gathered_;
        const DepthSpan z = gatherDepth_;
        gathered_ = 0;
        gatherDepth_ = DepthSpan{};
        GLbitfield over = 0;
        if (pendingClear_.mask) {
            over = PaintedOver(z) & pendingClear_.mask;
            pendingClear_.mask &= ~over;
            SendClear();
        }
        // Where the draw stands in for a depth clear, the depths before it
        // must not take part: it passes everywhere, and writes everywhere.
        ApplyState(z, (over & GL_DEPTH_BUFFER_BIT) != 0);
        state_.BindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
        gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)gather_.size(), gather_.data(), GL_STREAM_DRAW);
        SetArrays(0, gatherStride_);
        glDrawArrays(gatherMode_, 0, count);
        AfterDraw(z);
        gather_.clear();
    }

    // A clear kept back: the buffers (GL bits), values and the viewport it covers.
    struct PendingClear {
        GLbitfield mask = 0;
        float colour[4] = {0, 0, 0, 0};
        float depth = 1.0f;
        Dev8Viewport rect{};
    };

    // Which matrix a GL matrix stack holds: the pixel projection of a
    // viewport, or the world projection and model-view of a serial.
    struct Loaded {
        enum Kind { kUnknown, kScreen, kWorld } kind = kUnknown;
        uint32_t x = 0, y = 0, w = 0, h = 0;
        uint64_t serial = 0;
        bool operator==(const Loaded& o) const {
            return kind != kUnknown && kind == o.kind && x == o.x && y == o.y && w == o.w && h == o.h &&
                   serial == o.serial;
        }
    };

    static constexpr size_t kMaxGatherBytes = 1u << 20;
    static constexpr float kDepthMargin = 1.0f / (1 << 20);

    SDL_Window* window_;
    bool windowed_ = true;
    bool inScene_ = false;
    GLuint fbo_ = 0, colourRb_ = 0, depthRb_ = 0;
    uint32_t bbWidth_ = 0, bbHeight_ = 0;
    GLuint sampler_ = 0, white_ = 0, streamBuffer_ = 0;
    GLState state_;
    Loaded projection_, modelview_;
    uint64_t projSerial_ = 1, worldViewSerial_ = 1;

    std::vector<uint8_t> gather_;
    uint32_t gathered_ = 0;  // vertices in gather_
    GLenum gatherMode_ = GL_TRIANGLES;
    uint32_t gatherStride_ = 0;
    DepthSpan gatherDepth_;
    float depthFloor_ = 0.0f;  // no depth in the buffer is less than this
    PendingClear pendingClear_;

    uint32_t rs_[DEV8_RENDER_STATES];
    uint32_t tss_[DEV8_STAGES][DEV8_STAGE_STATES];
    GLTexture* tex_[DEV8_STAGES] = {};
    uint32_t fvf_ = 0;
    Dev8Matrix world_{}, view_{}, proj_{};
    Dev8Light lights_[8];
    bool lightOn_[8] = {};
    bool lightsDirty_ = true;
    Dev8Viewport viewport_{};

    GLVertexBuffer* vb_ = nullptr;
    uint32_t vbStride_ = 0;
    GLIndexBuffer* ib_ = nullptr;
    uint32_t baseVertex_ = 0;

    std::vector<GLTexture*> textures_;
    std::vector<GLVertexBuffer*> vbs_;
    std::vector<GLIndexBuffer*> ibs_;
};

void GLTexture::Release() {
    if (owner_) owner_->Forget(this);
    if (id_ && SDL_GL_GetCurrentContext()) glDeleteTextures(1, &id_);
    delete this;
}

void GLVertexBuffer::Release() {
    if (owner_) owner_->Forget(this);
    delete this;
}

void GLIndexBuffer::Release() {
    if (owner_) owner_->Forget(this);
    delete this;
}

// ---------------------------------------------------------------------------
// The system: desktop, adapter, window placement and the GL context.

class GLSystem : public Dev8System {
public:
    DevResult GetAdapterDisplayMode(Dev8DisplayMode* mode) override {
        if (!mode) return D3DERR_INVALIDCALL;
        SDL_DisplayMode m;
        if (SDL_GetDesktopDisplayMode(DisplayIndex(), &m) != 0) return D3DERR_NOTAVAILABLE;
        mode->Width = (uint32_t)m.w;
        mode->Height = (uint32_t)m.h;
        mode->RefreshRate = (uint32_t)m.refresh_rate;
        mode->Format = D3DFMT_X8R8G8B8;
        return D3D_OK;
    }

    DevResult GetAdapterIdentifier(Dev8AdapterIdentifier* id) override {
        if (!id) return D3DERR_INVALIDCALL;
        if (!EnsureContext()) return D3DERR_NOTAVAILABLE;
        *id = Dev8AdapterIdentifier{};
        const char* renderer = (const char*)glGetString(GL_RENDERER);
        const char* version = (const char*)glGetString(GL_VERSION);
        SDL_strlcpy(id->Description, renderer ? renderer : "", sizeof id->Description);
        SDL_strlcpy(id->Driver, version ? version : "", sizeof id->Driver);
        return D3D_OK;
    }

    DevResult CreateDevice(void*, const Dev8PresentParams& params, Dev8** out) override {
        if (!out) return D3DERR_INVALIDCALL;
        if (!EnsureContext()) return D3DERR_NOTAVAILABLE;
        if (!device_) {
            GLDevice* d = new GLDevice(Window());
            if (!d->Start(params)) {
                delete d;
                return D3DERR_NOTAVAILABLE;
            }
            device_ = d;
        } else if (DEV_FAILED(device_->Reset(params))) {
            return D3DERR_NOTAVAILABLE;
        }
        *out = device_;
        return D3D_OK;
    }

    void GetScreenSize(int32_t* width, int32_t* height) override {
        SDL_DisplayMode m{};
        if (SDL_GetDesktopDisplayMode(DisplayIndex(), &m) != 0) m.w = 640, m.h = 480;
        if (width) *width = m.w;
        if (height) *height = m.h;
    }

    void PlaceWindow(uint32_t style, int32_t x, int32_t y, int32_t w, int32_t h) override {
        SDL_Window* win = Window();
        if (!win) return;
        const bool popup = (style & 0x80000000u) != 0;
        if (popup) {
            // Full screen covers the display; the back buffer is letterboxed in it.
            if (!(SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP))
                SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            if (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) SDL_SetWindowFullscreen(win, 0);
            SDL_SetWindowBordered(win, (style & 0x00C00000u) ? SDL_TRUE : SDL_FALSE);
            // Resizable so that the window manager offers the maximise box,
            // which switches to full screen; a resized window letterboxes.
            SDL_SetWindowResizable(win, (style & 0x00010000u) ? SDL_TRUE : SDL_FALSE);
            SDL_SetWindowSize(win, std::max(1, w), std::max(1, h));
            SDL_SetWindowPosition(win, x, y);
        }
        if (style & 0x10000000u) SDL_ShowWindow(win);
    }

    void SetCursorPos(int32_t x, int32_t y) override {
        if (Window()) SDL_WarpMouseGlobal(x, y);
    }

    bool WindowToBackBuffer(int32_t x, int32_t y, float* fx, float* fy) override {
        SDL_Window* win = Window();
        int ww = 0, wh = 0;
        if (win) SDL_GetWindowSize(win, &ww, &wh);
        int bx = 0, by = 0, bw = ww, bh = wh;
        if (device_) device_->Letterbox(ww, wh, &bx, &by, &bw, &bh);
        const float u = bw > 0 ? (float)(x - bx) / (float)bw : 0.0f;
        const float v = bh > 0 ? (float)(y - by) / (float)bh : 0.0f;
        if (fx) *fx = u;
        if (fy) *fy = v;
        return u >= 0 && u < 1 && v >= 0 && v < 1;
    }

private:
    SDL_Window* Window() const { return (SDL_Window*)plat::MainSdlWindow(); }
    int DisplayIndex() const {
        SDL_Window* win = Window();
        const int i = win ? SDL_GetWindowDisplayIndex(win) : 0;
        return i < 0 ? 0 : i;
    }

    bool EnsureContext() {
        if (context_) return true;
        SDL_Window* win = Window();
        if (!win) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the back buffer has its own depth
        context_ = SDL_GL_CreateContext(win);
        if (!context_) return false;
        SDL_GL_MakeCurrent(win, context_);
        if (!gl.Load()) {
            SDL_GL_DeleteContext(context_);
            context_ = nullptr;
            return false;
        }
        return true;
    }

    SDL_GLContext context_ = nullptr;
    GLDevice* device_ = nullptr;
};

}  // namespace

Dev8System* DEV8_CreateGLSystem() {
    static GLSystem system;
    return &system;
}

/*
 * Acts as both graphics device and display system without drawing anything: calls are passed to
 * Record with their arguments, and state setters also keep the latest value for inspection.
 * Recording comes before the arguments are checked, so refused calls are logged too. Result fields
 * such as resetResult let the user of the class force failures. Buffers and textures made here
 * report back to their device, and a set of live devices lets them outlive it.
 */
#include "platform/recording_device.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "core/config.h"

namespace {

// Devices still alive, so that an object released after its device is gone
// does not write into freed memory.
std::set<RecordingDevice*>& LiveDevices() {
    // Built on first use, so a device constructed during static initialisation already finds it
    // ready.
    static std::set<RecordingDevice*> live;
    return live;
}

// Looks the address up without following it, which makes the check valid for a pointer to a
// destroyed device.
bool IsLive(RecordingDevice* device) { return LiveDevices().count(device) != 0; }

// Bytes per vertex of a vertex format (position, normal, colour, uv).
uint32_t FvfSize(uint32_t fvf) {
    uint32_t size = 0;
    // The two position forms exclude each other: four floats for transformed vertices, three
    // otherwise.
    if (fvf & D3DFVF_XYZRHW) size += 16;
    else if (fvf & D3DFVF_XYZ) size += 12;
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    // Bits 8 to 11 hold the number of texture coordinate sets, counted as two floats each.
    // Position, normal and one set give 12 + 12 + 8 = 32 bytes.
    size += ((fvf >> 8) & 0xF) * 8;
    return size;
}

// Vertices used by primCount primitives of a type.
uint32_t VertexCount(uint32_t type, uint32_t primCount) {
    // Strips and fans share vertices: four triangles take 12 vertices as a list but 6 as a strip.
    // An unknown type gives 0, which makes DrawPrimitiveUP copy nothing.
    switch (type) {
    case D3DPT_POINTLIST: return primCount;
    case D3DPT_LINELIST: return primCount * 2;
    case D3DPT_LINESTRIP: return primCount + 1;
    case D3DPT_TRIANGLELIST: return primCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primCount + 2;
    default: return 0;
    }
}

// One implementation for vertex and index buffers, differing only in the interface it derives
// from. The contents start as zeros and keep their length for life.
template <class Base>
class RecordingBuffer : public Base {
public:
    RecordingBuffer(RecordingDevice* owner, uint32_t length) : owner_(owner), data_(length) {}
    DevResult Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override {
        if (IsLive(owner_)) owner_->Record(Dev8Call(Dev8Op::BufferLock, offset, size, flags, 0, 0, 0, this));
        // A second Lock before Unlock is refused. An offset equal to the length is accepted and
        // yields a pointer to the end, with no bytes behind it. The size is recorded but plays no
        // part in the check.
        if (!data || offset > data_.size() || locked_) return D3DERR_INVALIDCALL;
        (void)size;
        locked_ = true;
        *data = data_.data() + offset;
        return D3D_OK;
    }
    DevResult Unlock() override {
        if (IsLive(owner_)) owner_->Record(Dev8Call(Dev8Op::BufferUnlock, 0, 0, 0, 0, 0, 0, this));
        if (!locked_) return D3DERR_INVALIDCALL;
        locked_ = false;
        return D3D_OK;
    }
    void Release() override {
        // The log and the live count are touched only while the device exists; the buffer itself
        // is deleted either way.
        if (IsLive(owner_)) {
            owner_->Record(Dev8Call(Dev8Op::BufferRelease, 0, 0, 0, 0, 0, 0, this));
            --owner_->liveBuffers;
        }
        delete this;
    }
    // The reference is valid until Release deletes the buffer.
    const std::vector<uint8_t>& Data() const { return data_; }

private:
    // May point to a destroyed device, so check it with IsLive before each use.
    RecordingDevice* owner_;
    std::vector<uint8_t> data_;
    bool locked_ = false;
};

using RecordingVB = RecordingBuffer<Dev8VertexBuffer>;
using RecordingIB = RecordingBuffer<Dev8IndexBuffer>;

}  // namespace

RecordingTexture::RecordingTexture(RecordingDevice* o, const Dev8Image& image, uint32_t f)
    : owner(o), width(image.width), height(image.height), filter(f), sourceFormat(image.sourceFormat) {
    // Takes a copy, so the caller may free its pixels afterwards. Widening to size_t comes first
    // because 32768 x 32768 x 4 would wrap to 0 in 32 bits. Without pixels, bgra stays empty while
    // the dimensions are kept.
    if (image.bgra) bgra.assign(image.bgra, image.bgra + (size_t)width * height * 4);
}

void RecordingTexture::Release() {
    if (IsLive(owner)) {
        owner->Record(Dev8Call(Dev8Op::TextureRelease, 0, 0, 0, 0, 0, 0, this));
        --owner->liveTextures;
        // Empties each stage that still holds this texture, so the device keeps no pointer to
        // deleted memory. The loop variable is a reference because the slot itself has to change.
        for (Dev8Texture*& t : owner->texture)
            if (t == this) t = nullptr;
    }
    delete this;
}

RecordingDevice::RecordingDevice() {
    // Starting from 0xFFFFFFFF makes a state that was set to 0 distinguishable from one never set.
    std::fill(&renderState[0], &renderState[0] + DEV8_RENDER_STATES, 0xFFFFFFFFu);
    std::fill(&stageState[0][0], &stageState[0][0] + DEV8_STAGES * DEV8_STAGE_STATES, 0xFFFFFFFFu);
    LiveDevices().insert(this);
}

RecordingDevice::~RecordingDevice() {
    // Once the device is out of the set, buffers and textures released later skip it. They are not
    // deleted here and still need their own Release.
    LiveDevices().erase(this);
    Uninstall();
}

void RecordingDevice::Install() {
    DEV8_Set(this);
    DEV8_SetSystem(this);
}

void RecordingDevice::Uninstall() {
    // Clears a global pointer only if it still refers to this device, so one installed afterwards
    // stays in place.
    if (DEV8_Get() == this) DEV8_Set(nullptr);
    if (DEV8_GetSystem() == this) DEV8_SetSystem(nullptr);
}

int RecordingDevice::Count(Dev8Op op) const {
    return (int)std::count_if(calls.begin(), calls.end(), [op](const Dev8Call& c) { return c.op == op; });
}

int RecordingDevice::CountState(uint32_t state) const {
    return (int)std::count_if(calls.begin(), calls.end(), [state](const Dev8Call& c) {
        // The state number is in field a, as SetRenderState records it; the value in b is not
        // considered.
        return c.op == Dev8Op::SetRenderState && c.a == state;
    });
}

int RecordingDevice::CountStage(uint32_t stage, uint32_t type) const {
    return (int)std::count_if(calls.begin(), calls.end(), [stage, type](const Dev8Call& c) {
        // Matches the order SetTextureStageState records: stage in a, type in b.
        return c.op == Dev8Op::SetTextureStageState && c.a == stage && c.b == type;
    });
}

std::vector<Dev8Call> RecordingDevice::Calls(Dev8Op op) const {
    // The result holds copies, so it stays usable while further calls are recorded.
    std::vector<Dev8Call> out;
    for (const Dev8Call& c : calls)
        if (c.op == op) out.push_back(c);
    return out;
}

DevResult RecordingDevice::TestCooperativeLevel() {
    Record(Dev8Call(Dev8Op::TestCooperativeLevel));
    // Reports whatever cooperativeLevel holds, which lets a lost device be acted out.
    return cooperativeLevel;
}

DevResult RecordingDevice::Reset(const Dev8PresentParams& params) {
    Record({Dev8Op::Reset, params.BackBufferWidth, params.BackBufferHeight, params.Windowed ? 1u : 0u,
            params.SwapEffect, params.BackBufferCount});
    // A forced failure leaves lastReset at the earlier parameters. Success changes only lastReset:
    // render states, textures and transforms keep their values.
    if (DEV_FAILED(resetResult)) return resetResult;
    lastReset = params;
    return D3D_OK;
}

DevResult RecordingDevice::BeginScene() {
    Record(Dev8Call(Dev8Op::BeginScene));
    // Scenes do not nest: a second BeginScene fails until EndScene, and EndScene fails without an
    // open scene.
    if (inScene) return D3DERR_INVALIDCALL;
    inScene = 1;
    return D3D_OK;
}

DevResult RecordingDevice::EndScene() {
    Record(Dev8Call(Dev8Op::EndScene));
    if (!inScene) return D3DERR_INVALIDCALL;
    inScene = 0;
    return D3D_OK;
}

DevResult RecordingDevice::Present() {
    Record(Dev8Call(Dev8Op::Present));
    return D3D_OK;
}

DevResult RecordingDevice::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    Record(Dev8Call(Dev8Op::Clear, flags, colour, stencil, 0, 0, z));
    return D3D_OK;
}

DevResult RecordingDevice::SetViewport(const Dev8Viewport& v) {
    Record(Dev8Call(Dev8Op::SetViewport, v.X, v.Y, v.Width, v.Height));
    viewport = v;
    return D3D_OK;
}

DevResult RecordingDevice::GetDeviceCaps(Dev8Caps* caps) {
    Record(Dev8Call(Dev8Op::GetDeviceCaps));
    // On a forced failure the caller's structure is left untouched.
    if (DEV_FAILED(capsResult)) return capsResult;
    if (caps) {
        *caps = Dev8Caps{};
        caps->MaxTextureWidth = caps->MaxTextureHeight = 4096;
        caps->MaxActiveLights = 8;
    }
    return D3D_OK;
}

DevResult RecordingDevice::SetTransform(uint32_t which, const Dev8Matrix& m) {
    Record(Dev8Call(Dev8Op::SetTransform, which));
    // The log entry holds only which transform was set; the matrix is kept for these three kinds
    // and otherwise dropped.
    if (which == D3DTS_WORLD) world = m;
    else if (which == D3DTS_VIEW) view = m;
    else if (which == D3DTS_PROJECTION) projection = m;
    return D3D_OK;
}

DevResult RecordingDevice::SetRenderState(uint32_t state, uint32_t value) {
    Record(Dev8Call(Dev8Op::SetRenderState, state, value));
    // A number outside the table is still recorded and reported as a success, but not stored.
    if (state < DEV8_RENDER_STATES) renderState[state] = value;
    return D3D_OK;
}

DevResult RecordingDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    Record(Dev8Call(Dev8Op::SetTextureStageState, stage, type, value));
    if (stage < DEV8_STAGES && type < DEV8_STAGE_STATES) stageState[stage][type] = value;
    return D3D_OK;
}

DevResult RecordingDevice::SetTexture(uint32_t stage, Dev8Texture* t) {
    Record(Dev8Call(Dev8Op::SetTexture, stage, 0, 0, 0, 0, 0, t));
    // Holds the plain pointer without taking ownership; RecordingTexture::Release empties the slot
    // again.
    if (stage < DEV8_STAGES) texture[stage] = t;
    return D3D_OK;
}

DevResult RecordingDevice::SetVertexShader(uint32_t f) {
    Record(Dev8Call(Dev8Op::SetVertexShader, f));
    // DrawPrimitiveUP later records this format and checks its stride against it.
    fvf = f;
    return D3D_OK;
}

DevResult RecordingDevice::SetLight(uint32_t index, const Dev8Light& l) {
    // The recorded address is the caller's and may be stale once the call returns, so read the
    // values from the light array instead.
    Record(Dev8Call(Dev8Op::SetLight, index, 0, 0, 0, 0, 0, &l));
    if (index < 8) light[index] = l;
    return D3D_OK;
}

DevResult RecordingDevice::LightEnable(uint32_t index, bool enable) {
    Record(Dev8Call(Dev8Op::LightEnable, index, enable ? 1u : 0u));
    if (index < 8) lightEnabled[index] = enable;
    return D3D_OK;
}

DevResult RecordingDevice::SetStreamSource(uint32_t stream, Dev8VertexBuffer* buffer, uint32_t stride) {
    Record(Dev8Call(Dev8Op::SetStreamSource, stream, stride, 0, 0, 0, 0, buffer));
    return D3D_OK;
}

DevResult RecordingDevice::SetIndices(Dev8IndexBuffer* buffer, uint32_t baseVertex) {
    Record(Dev8Call(Dev8Op::SetIndices, baseVertex, 0, 0, 0, 0, 0, buffer));
    return D3D_OK;
}

DevResult RecordingDevice::DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t numVertices,
                                                uint32_t startIndex, uint32_t primCount) {
    Record(Dev8Call(Dev8Op::DrawIndexedPrimitive, type, minIndex, numVertices, startIndex, primCount));
    return D3D_OK;
}

DevResult RecordingDevice::DrawPrimitiveUP(uint32_t type, uint32_t primCount, const void* vertices,
                                           uint32_t stride) {
    Dev8Call c(Dev8Op::DrawPrimitiveUP, type, primCount, stride, fvf, 0, 0, vertices);
    // Two triangles of a list at a stride of 24 give 6 x 24 = 144 bytes. They are copied because
    // the caller's memory need only last for this call.
    const size_t bytes = (size_t)VertexCount(type, primCount) * stride;
    if (vertices && bytes) {
        const uint8_t* p = (const uint8_t*)vertices;
        c.bytes.assign(p, p + bytes);
    }
    Record(std::move(c));
    // Refuses a stride too small for the current format. A stride of 0, or a format whose size
    // comes to 0, skips the check.
    if (stride && FvfSize(fvf) && stride < FvfSize(fvf)) return D3DERR_INVALIDCALL;
    return D3D_OK;
}

DevResult RecordingDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t f, uint32_t pool,
                                              Dev8VertexBuffer** out) {
    Record(Dev8Call(Dev8Op::CreateVertexBuffer, length, usage, f, pool));
    if (!out || length == 0) return D3DERR_INVALIDCALL;
    *out = new RecordingVB(this, length);
    // Balanced by the decrement in Release, so a count above zero means buffers not yet released.
    ++liveBuffers;
    return D3D_OK;
}

DevResult RecordingDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool,
                                             Dev8IndexBuffer** out) {
    Record(Dev8Call(Dev8Op::CreateIndexBuffer, length, usage, format, pool));
    if (!out || length == 0) return D3DERR_INVALIDCALL;
    *out = new RecordingIB(this, length);
    ++liveBuffers;
    return D3D_OK;
}

DevResult RecordingDevice::CreateTexture(const Dev8Image& image, uint32_t filter, Dev8Texture** out) {
    Record(Dev8Call(Dev8Op::CreateTexture, image.width, image.height, filter, image.sourceFormat));
    // The forced failure is tested before the arguments, and no refused call writes to out.
    if (DEV_FAILED(createTextureResult)) return createTextureResult;
    if (!out || image.width == 0 || image.height == 0) return D3DERR_INVALIDCALL;
    *out = new RecordingTexture(this, image, filter);
    ++liveTextures;
    return D3D_OK;
}

DevResult RecordingDevice::GetAdapterDisplayMode(Dev8DisplayMode* mode) {
    Record(Dev8Call(Dev8Op::GetAdapterDisplayMode));
    if (DEV_FAILED(displayModeResult)) return displayModeResult;
    if (mode) *mode = desktop;
    return D3D_OK;
}

DevResult RecordingDevice::GetAdapterIdentifier(Dev8AdapterIdentifier* id) {
    Record(Dev8Call(Dev8Op::GetAdapterIdentifier));
    if (DEV_FAILED(identifierResult)) return identifierResult;
    if (id) {
        *id = Dev8AdapterIdentifier{};
        // The structure was zeroed above and the copy stops one byte short, so even text that is
        // cut off ends in a zero.
        std::strncpy(id->Description, description.c_str(), sizeof id->Description - 1);
        std::strncpy(id->Driver, driver.c_str(), sizeof id->Driver - 1);
    }
    return D3D_OK;
}

DevResult RecordingDevice::CreateDevice(void*, const Dev8PresentParams& params, Dev8** out) {
    Record(Dev8Call(Dev8Op::CreateDevice, params.BackBufferWidth, params.BackBufferHeight, params.Windowed ? 1u : 0u));
    if (DEV_FAILED(createDeviceResult)) return createDeviceResult;
    // Hands out this same object rather than a new one, so the caller must not delete it.
    if (out) *out = this;
    lastReset = params;
    return D3D_OK;
}

void RecordingDevice::GetScreenSize(int32_t* width, int32_t* height) {
    if (width) *width = screenWidth;
    if (height) *height = screenHeight;
}

void RecordingDevice::PlaceWindow(uint32_t style, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Negative coordinates are stored as unsigned: -8 appears as 0xFFFFFFF8 and must be cast back
    // to int32_t when read.
    Record(Dev8Call(Dev8Op::PlaceWindow, style, (uint32_t)x, (uint32_t)y, (uint32_t)w, (uint32_t)h));
}

void RecordingDevice::SetCursorPos(int32_t x, int32_t y) {
    Record(Dev8Call(Dev8Op::SetCursorPos, (uint32_t)x, (uint32_t)y));
}

bool RecordingDevice::WindowToBackBuffer(int32_t x, int32_t y, float* fx, float* fy) {
    // The window is the back buffer, at the size of the last reset.
    const float w = lastReset.BackBufferWidth ? (float)lastReset.BackBufferWidth : (float)appConfig.width;
    const float h = lastReset.BackBufferHeight ? (float)lastReset.BackBufferHeight : (float)appConfig.height;
    const float u = w > 0 ? (float)x / w : 0.0f;
    const float v = h > 0 ? (float)y / h : 0.0f;
    if (fx) *fx = u;
    if (fy) *fy = v;
    // At 800 x 600 the point (400, 150) gives 0.5 and 0.25. The right and bottom edges are
    // outside: x = 800 gives 1 and returns false, although both fractions are still written.
    return u >= 0 && u < 1 && v >= 0 && v < 1;
}

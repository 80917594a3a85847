/*
 * Builds mesh and skinned-animation entries in memory. Geometry calls fill the builder's arrays,
 * with BeginPart and EndPart bracketing the indices that form one drawable part, and Write then
 * lays the arrays out in a single byte buffer. Both writers reserve a zeroed header first, append
 * each block at a 16-byte boundary and store its offset in the header or in the record that owns
 * it. Optional mesh blocks that are absent leave their header fields at zero.
 */
#include "content/lib/mesh_write.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Little-endian bytes at fixed offsets, grown as needed.
struct Bytes {
    std::vector<uint8_t> b;
    // New bytes are zero, so fields that a writer skips read as 0; the buffer never shrinks.
    void Grow(size_t n) {
        if (b.size() < n) b.resize(n, 0);
    }
    // Copies the value in host byte order, so the little-endian layout relies on a little-endian
    // host. Growing may move the buffer, which is why the writers hold offsets and not pointers.
    void Raw(size_t at, const void* p, size_t n) {
        Grow(at + n);
        std::memcpy(b.data() + at, p, n);
    }
    void U32(size_t at, uint32_t v) { Raw(at, &v, 4); }
    void I32(size_t at, int32_t v) { Raw(at, &v, 4); }
    void U16(size_t at, uint16_t v) { Raw(at, &v, 2); }
    void F32(size_t at, float v) { Raw(at, &v, 4); }
    void V3(size_t at, const Vect& v) {
        F32(at, v.x);
        F32(at + 4, v.y);
        F32(at + 8, v.z);
    }
    // Reserves n bytes at the next 16-byte boundary and returns their offset.
    size_t Place(size_t n) {
        // A size of 20 gives (20 + 15) & ~15 = 32. With n 0 the buffer is still padded to the
        // boundary, so an empty block gets a valid offset, which the next block then shares.
        const size_t at = (b.size() + 15) & ~(size_t)15;
        Grow(at + n);
        return at;
    }
};

// The three points must not lie on one line, or the cross product has no direction to normalise.
Vect Normal(const Vect& a, const Vect& b, const Vect& c) {
    Vect n = MATH_Cross(b - a, c - a);
    n.Normalise();
    return n;
}

}  // namespace

// A part that is still open is not closed here: call EndPart first, or the indices added since the
// last BeginPart belong to no part.
void MeshBuilder::BeginPart(int32_t slot) {
    partStart_ = (int32_t)indices.size();
    partSlot_ = slot;
}

// Does nothing without an open part, and drops a part that has no whole triangle. The vertex range
// spans the lowest to the highest index used: indices 4, 5, 6, 4, 6, 7 give 2 triangles, minVertex
// 4 and vertexCount 4.
void MeshBuilder::EndPart() {
    if (partStart_ < 0) return;
    MeshPart p{};
    p.materialSlot = partSlot_;
    p.startIndex = partStart_;
    p.triangleCount = ((int32_t)indices.size() - partStart_) / 3;
    int32_t lo = INT32_MAX, hi = -1;
    for (size_t i = (size_t)partStart_; i < indices.size(); ++i) {
        lo = std::min<int32_t>(lo, indices[i]);
        hi = std::max<int32_t>(hi, indices[i]);
    }
    p.minVertex = hi < 0 ? 0 : lo;
    p.vertexCount = hi < 0 ? 0 : hi - lo + 1;
    if (p.triangleCount > 0) parts.push_back(p);
    partStart_ = -1;
}

int32_t MeshBuilder::AddVertex(const Vect& p, const Vect& n, float u, float v) {
    PNCT_Vect vert{p.x, p.y, p.z, n.x, n.y, n.z, colour, u, v};
    vertices.push_back(vert);
    return (int32_t)vertices.size() - 1;
}

// Indices are stored in 16 bits, so each must lie in 0..65535.
void MeshBuilder::AddTriangle(int32_t a, int32_t b, int32_t c) {
    indices.push_back((uint16_t)a);
    indices.push_back((uint16_t)b);
    indices.push_back((uint16_t)c);
}

void MeshBuilder::AddQuad(const Vect& a, const Vect& b, const Vect& c, const Vect& d, float uvScale) {
    // The normal comes from a, b and c alone, so d must lie in their plane. The quad is split
    // along the diagonal from a to c.
    const Vect n = Normal(a, b, c);
    const int32_t i0 = AddVertex(a, n, 0, 0);
    const int32_t i1 = AddVertex(b, n, uvScale, 0);
    const int32_t i2 = AddVertex(c, n, uvScale, uvScale);
    const int32_t i3 = AddVertex(d, n, 0, uvScale);
    AddTriangle(i0, i1, i2);
    AddTriangle(i0, i2, i3);
}

// The six faces of a box, each as four corners in outward winding.
static void BoxFaces(const Vect& lo, const Vect& hi, Vect faces[6][4]) {
    // Corners 0 to 3 run round the bottom and 4 to 7 sit above them in the same order. lo must not
    // exceed hi on any axis, or the windings can turn inward.
    const Vect c[8] = {
        Vect(lo.x, lo.y, lo.z), Vect(hi.x, lo.y, lo.z), Vect(hi.x, hi.y, lo.z), Vect(lo.x, hi.y, lo.z),
        Vect(lo.x, lo.y, hi.z), Vect(hi.x, lo.y, hi.z), Vect(hi.x, hi.y, hi.z), Vect(lo.x, hi.y, hi.z),
    };
    const int f[6][4] = {
        {0, 3, 2, 1},  // -z (bottom)
        {4, 5, 6, 7},  // +z (top)
        {0, 1, 5, 4},  // -y
        {2, 3, 7, 6},  // +y
        {0, 4, 7, 3},  // -x
        {1, 2, 6, 5},  // +x
    };
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k) faces[i][k] = c[f[i][k]];
}

void MeshBuilder::AddBox(const Vect& lo, const Vect& hi, float uvScale) {
    Vect faces[6][4];
    BoxFaces(lo, hi, faces);
    // Gives 24 vertices and 12 triangles, since corners are not shared between faces with
    // different normals. The indices fall into the part that is open.
    for (auto& q : faces) AddQuad(q[0], q[1], q[2], q[3], uvScale);
    AddCollisionBox(lo, hi);
}

// Equal positions are shared through a linear search, so the 12 triangles of a lone box need 8
// positions. Setting withCollision makes Write emit the collision block.
void MeshBuilder::AddCollisionTriangle(const Vect& a, const Vect& b, const Vect& c) {
    withCollision = true;
    auto index = [&](const Vect& p) {
        for (size_t i = 0; i < collisionPositions.size(); ++i)
            if (collisionPositions[i] == p) return (uint16_t)i;
        collisionPositions.push_back(p);
        return (uint16_t)(collisionPositions.size() - 1);
    };
    CollisionTri t{index(a), index(b), index(c), Normal(a, b, c)};
    collisionTriangles.push_back(t);
}

void MeshBuilder::AddCollisionBox(const Vect& lo, const Vect& hi) {
    Vect faces[6][4];
    BoxFaces(lo, hi, faces);
    for (auto& q : faces) {
        AddCollisionTriangle(q[0], q[1], q[2]);
        AddCollisionTriangle(q[0], q[2], q[3]);
    }
}

std::vector<uint8_t> MeshBuilder::Write() const {
    Bytes out;
    out.Grow(BFM_HEADER_SIZE);
    out.Raw(0, "BFM", 3);
    out.b[3] = BFM_VERSION;
    float r = radius;
    if (r < 0) {
        r = 0;
        for (const PNCT_Vect& v : vertices) r = std::max(r, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    }
    out.F32(0x08, r);

    const size_t vAt = out.Place(vertices.size() * sizeof(PNCT_Vect));
    // data() may be null for an empty vector, and memcpy must not be given a null pointer even for
    // 0 bytes.
    if (!vertices.empty()) out.Raw(vAt, vertices.data(), vertices.size() * sizeof(PNCT_Vect));
    out.U32(0x28, (uint32_t)vAt);
    out.I32(0x2C, (int32_t)vertices.size());
    const size_t iAt = out.Place(indices.size() * 2);
    if (!indices.empty()) out.Raw(iAt, indices.data(), indices.size() * 2);
    out.U32(0x30, (uint32_t)iAt);
    out.I32(0x34, (int32_t)indices.size());
    const size_t pAt = out.Place(parts.size() * BFM_PART_SIZE);
    for (size_t i = 0; i < parts.size(); ++i) {
        const MeshPart& p = parts[i];
        const size_t at = pAt + i * BFM_PART_SIZE;
        out.I32(at, p.materialSlot);
        out.I32(at + 4, p.triangleCount);
        out.I32(at + 8, p.minVertex);
        out.I32(at + 12, p.vertexCount);
        out.I32(at + 16, p.startIndex);
        out.I32(at + 20, 0);
    }
    out.U32(0x38, (uint32_t)pAt);
    out.I32(0x3C, (int32_t)parts.size());
    for (int s = 0; s < MESH_MATERIAL_SLOTS; ++s) {
        char name[32] = {};
        // Copying at most 31 bytes into a zeroed array keeps a terminator; longer names are cut.
        std::strncpy(name, materials[s].c_str(), 31);
        out.Raw(0x40 + 32 * (size_t)s, name, 32);
    }

    if (withCollision) {
        const size_t cAt = out.Place(BFM_COLLISION_SIZE);
        const size_t posAt = out.Place(collisionPositions.size() * 12);
        for (size_t i = 0; i < collisionPositions.size(); ++i) out.V3(posAt + 12 * i, collisionPositions[i]);
        const size_t triAt = out.Place(collisionTriangles.size() * BFM_COLLISION_TRIANGLE_SIZE);
        for (size_t i = 0; i < collisionTriangles.size(); ++i) {
            const CollisionTri& t = collisionTriangles[i];
            // Four 16-bit fields and a three-float normal make 20 bytes. This stride must match
            // BFM_COLLISION_TRIANGLE_SIZE, which sized the block.
            const size_t at = triAt + 20 * i;
            out.U16(at, 63);
            out.U16(at + 2, t.a);
            out.U16(at + 4, t.b);
            out.U16(at + 6, t.c);
            out.V3(at + 8, t.normal);
        }
        // Offsets inside the collision record count from the record itself, while the header's
        // offset to it counts from the start of the entry. A record at 1024 with positions at 1072
        // stores 48.
        out.U32(cAt + 0x10, (uint32_t)(posAt - cAt));
        out.I32(cAt + 0x14, (int32_t)collisionTriangles.size());
        out.U32(cAt + 0x18, (uint32_t)(triAt - cAt));
        out.U32(0x1A8, (uint32_t)cAt);
    }

    if (!bones.empty()) {
        out.I32(0x1B0, (int32_t)bones.size());
        const size_t bAt = out.Place(bones.size() * BFM_BONE_SIZE);
        for (size_t i = 0; i < bones.size(); ++i) {
            const Bone& bone = bones[i];
            const size_t at = bAt + i * BFM_BONE_SIZE;
            out.V3(at + 52, bone.origin);
            out.V3(at + 64, bone.forward);
            out.V3(at + 76, bone.up);
            out.F32(at + 88, bone.maxForwardWeight);
            out.F32(at + 92, bone.maxScaleWeight);
            out.F32(at + 96, bone.length);
            out.I32(at + 100, bone.link);
        }
        out.U32(0x1BC, (uint32_t)bAt);
        const size_t sAt = out.Place(vertices.size() * BFM_SKIN_SIZE);
        for (size_t v = 0; v < vertices.size(); ++v) {
            // Vertices past the end of skin get bone -1 and weight 0 in all four influences, so
            // the block has a 32-byte record for every vertex even when skin is short.
            SkinInfluence s{{-1, -1, -1, -1}, {0, 0, 0, 0}};
            if (v < skin.size()) s = skin[v];
            for (int k = 0; k < 4; ++k) {
                out.I32(sAt + v * 32 + 4 * k, s.bone[k]);
                out.F32(sAt + v * 32 + 16 + 4 * k, s.weight[k]);
            }
        }
        out.U32(0x1C0, (uint32_t)sAt);
        // A second copy of the positions, packed at 12 bytes each without normal, colour or uv.
        const size_t bindAt = out.Place(vertices.size() * 12);
        for (size_t v = 0; v < vertices.size(); ++v)
            out.V3(bindAt + 12 * v, Vect(vertices[v].x, vertices[v].y, vertices[v].z));
        out.U32(0x1C4, (uint32_t)bindAt);
    }

    if (!namedVertices.empty()) {
        const size_t nAt = out.Place(namedVertices.size() * BFM_VERTEXCID_SIZE);
        const size_t idxAt = out.Place(namedVertices.size() * 4);
        for (size_t n = 0; n < namedVertices.size(); ++n) {
            char name[32] = {};
            std::strncpy(name, namedVertices[n].first.c_str(), 31);
            out.Raw(nAt + 36 * n, name, 32);
            // Each name points to its own 4-byte index by an offset from the start of the entry:
            // for n 2 the record is at nAt + 72 and the index at idxAt + 8.
            out.U32(nAt + 36 * n + 32, (uint32_t)(idxAt + 4 * n));
            out.I32(idxAt + 4 * n, namedVertices[n].second);
        }
        out.I32(0x1C8, (int32_t)namedVertices.size());
        out.U32(0x1CC, (uint32_t)nAt);
    }
    return out.b;
}

// The key table is placed whole before any bone block, so its records stay contiguous while each
// key's poses are appended behind it. boneCount must not be negative.
std::vector<uint8_t> AnimBuilder::Write() const {
    Bytes out;
    out.Grow(PAN_HEADER_SIZE);
    out.Raw(0, "PAN", 3);
    const size_t kAt = out.Place(keys.size() * PAN_KEY_SIZE);
    out.U32(0x04, (uint32_t)kAt);
    out.I32(0x08, (int32_t)keys.size());
    out.I32(0x0C, boneCount);
    out.F32(0x10, secondsPerUnit);
    for (size_t k = 0; k < keys.size(); ++k) {
        const Key& key = keys[k];
        const size_t at = kAt + k * PAN_KEY_SIZE;
        out.F32(at, key.time);
        out.V3(at + 4, key.root);
        const size_t dAt = out.Place((size_t)boneCount * PAN_BONE_FLOATS * 4);
        for (int32_t i = 0; i < boneCount; ++i) {
            // Bones that a key does not list get forward +y, up +z and scale 1; poses beyond
            // boneCount are left out. Each pose takes 36 bytes, three vectors of three floats.
            BonePose p{Vect(0, 1, 0), Vect(0, 0, 1), Vect(1, 1, 1)};
            if ((size_t)i < key.bones.size()) p = key.bones[i];
            out.V3(dAt + 36 * (size_t)i, p.forward);
            out.V3(dAt + 36 * (size_t)i + 12, p.up);
            out.V3(dAt + 36 * (size_t)i + 24, p.scale);
        }
        out.U32(at + 16, (uint32_t)dAt);
        out.U32(at + 20, 0);
    }
    return out.b;
}

// Little-endian reads at byte offsets of an archive entry, for the loaders of
// meshes, animations and particle effects.
//
// Every read is checked against the entry: one that would leave it gives 0 and
// records why, so a loader may read a whole record and ask once whether it was
// there. Loaders that check their offsets first (with Fits) never see that.
// The first failure is the one kept.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "render/maths.h"

struct EntryReader {
    const uint8_t* data;
    int64_t size;
    // A float that is not a finite number fails the entry too (the particle
    // effects refuse them; meshes and animations take their floats as stored).
    bool finiteOnly = false;
    const char* failure = nullptr;

    // True when bytes bytes at offset are inside the entry.
    bool Has(int64_t offset, int64_t bytes) const { return offset >= 0 && bytes >= 0 && offset + bytes <= size; }
    // True when count records of recordSize bytes at offset are inside the entry.
    bool Fits(int64_t offset, int64_t count, int64_t recordSize) const {
        return offset >= 0 && count >= 0 && offset <= size && count * recordSize <= size - offset;
    }
    void Fail(const char* why) {
        if (!failure) failure = why;
    }

    uint8_t U8(int64_t offset) {
        if (!Has(offset, 1)) return Short();
        return data[offset];
    }
    uint16_t U16(int64_t offset) {
        if (!Has(offset, 2)) return Short();
        return (uint16_t)(data[offset] | data[offset + 1] << 8);
    }
    uint32_t U32(int64_t offset) {
        if (!Has(offset, 4)) return Short();
        return (uint32_t)data[offset] | (uint32_t)data[offset + 1] << 8 | (uint32_t)data[offset + 2] << 16 |
               (uint32_t)data[offset + 3] << 24;
    }
    int32_t I32(int64_t offset) { return (int32_t)U32(offset); }
    float F32(int64_t offset) {
        const uint32_t bits = U32(offset);
        float f;
        std::memcpy(&f, &bits, 4);
        if (finiteOnly && !std::isfinite(f)) Fail("a number is not finite");
        return f;
    }
    Vect V3(int64_t offset) {
        const float x = F32(offset), y = F32(offset + 4), z = F32(offset + 8);
        return Vect(x, y, z);
    }

private:
    uint8_t Short() {
        Fail("the entry is too short");
        return 0;
    }
};

// fuzz-seeds:
// Puppet event texts come with puppet data: any text must run without
// reading or writing outside the puppet's records, however its lines, words
// and numbers are broken.
#include <cstdint>
#include <cstdio>
#include <string>

#include "render/sprites.h"

namespace {

void SetUpTables() {
    SPR_ResetAll();
    Skeleton& s = skeletonTable.rows[1];
    std::snprintf(s.name, sizeof s.name, "SKE_A");
    SkeletonBone root;
    root.id = 1;
    std::snprintf(root.name, sizeof root.name, "ROOT");
    SkeletonBone arm = root;
    arm.id = 2;
    arm.parent = 1;
    std::snprintf(arm.name, sizeof arm.name, "ARM");
    std::snprintf(arm.attachedSkeleton, sizeof arm.attachedSkeleton, "A");
    s.bones = {root, arm};
    for (int32_t row = 1; row <= 2; ++row) {
        SpriteAnim& a = spriteAnimTable.rows[row];
        std::snprintf(a.name, sizeof a.name, row == 1 ? "ANI_X" : "ANI_Y");
        a.loops = (uint8_t)(row == 1);
        SpriteKey k;
        a.keys = {k};
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        SetUpTables();
        ready = true;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    SpritePuppet p;
    if (!p.SPR_Init("a", "x", 0)) return 0;
    // Both animations start with the text, so that they may start each other.
    std::snprintf(spriteAnimTable.rows[1].text, SPR_TEXT_SIZE, "%s", text.c_str());
    std::snprintf(spriteAnimTable.rows[2].text, SPR_TEXT_SIZE, "%s", text.c_str());
    SPR_RunEvents(text.c_str(), &p);
    SPR_RunEvents(text.c_str(), nullptr);
    SPR_Update(&p, true);
    return 0;
}

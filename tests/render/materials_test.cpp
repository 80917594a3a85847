// Materials: loading from entry text, draw order, lookups and the states
// they send, checked against the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/appwindow.h"
#include "platform/recording_device.h"
#include "platform/system.h"
#include "render/batch.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/renderstate.h"
#include "render/textures.h"

namespace {

// Each test starts with an empty registry and texture table and with fog and lighting disallowed.
// Entry texts live in the fixture, because the loader is handed pointers into them.
class MaterialsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rec.Install();
        MEM_F_Init();
        MEM_F_Reset();
        TEX_ResetTable();
        RS_ResetCache();
        RS_ResetForTests();
        MTL_Reset();
        FOG_Allow(false);
        LIGHT_Allow(false);
        // A fatal report leaves this nonzero, which is how the tests tell a fatal entry from one
        // that is silently refused.
        appWindow.quit = 0;
        // The fatal report's boxes, page and clipboard copy stay inside the test.
        plat::SetMessageBoxHook([](plat::BoxIcon, bool, const char*, const char*) { return (int)plat::BOX_CANCEL; });
        plat::SetOpenURLHook([](const char*) { return false; });
        plat::SetClipboardHook([](const char*) { return plat::ClipResult::Ok; });
        rec.ClearCalls();
    }
    void TearDown() override {
        // Empties the registry while the entry texts still exist; the fixture's members are
        // destroyed only after TearDown.
        MTL_Reset();
        rec.Uninstall();
        plat::SetMessageBoxHook(nullptr);
        plat::SetOpenURLHook(nullptr);
        plat::SetClipboardHook(nullptr);
    }

    // Loads a material from entry text kept alive by the fixture.
    int32_t Load(const char* cid, const char* text) {
        // A deque does not move its elements when it grows at the end, so earlier data() pointers
        // stay good. In a vector, short strings that keep their characters inside the object would
        // move.
        texts.emplace_back(text);
        return MTL_Load_MEM(cid, texts.back().data());
    }

    // Names of the draw list, in order.
    std::vector<std::string> DrawList() {
        std::vector<std::string> names;
        // Follows the next links from head, the same order in which MTL_DrawAll draws.
        for (const Material* m = materialRegistry.head; m; m = m->next) names.emplace_back(m->name);
        return names;
    }

    // A texture row with a name and an alpha flag, as the texture loader leaves it.
    TexHandle FakeTexture(const char* cid, bool alpha) {
        const TexHandle row = TEX_FreeSlot();
        std::snprintf(textureSlot[row].name, sizeof textureSlot[row].name, "%s", cid);
        // With no order name given, this flag decides what MTL_FromTexture picks: ORDER_ALPHA with
        // BLEND_ALPHA when set, ORDER_OPAQUE with BLEND_OPAQUE when clear.
        textureSlot[row].hasAlpha = alpha ? 1 : 0;
        return row;
    }

    // The colour serves as a tag that can be read back from the recorded vertex bytes; everything
    // else stays zero.
    static PNCT_Vect Corner(uint32_t colour) {
        PNCT_Vect v{};
        v.colour = colour;
        return v;
    }

    RecordingDevice rec;
    std::deque<std::string> texts;  // the kept entry texts (stable addresses)
};

TEST_F(MaterialsTest, SameOrderDrawsInReverseLoadOrderAndLowerOrdersFirst) {
    ASSERT_NE(Load("MTL_A", "#MRM QUAD_PNCT"), 0);
    ASSERT_NE(Load("MTL_B", "#MRM QUAD_PNCT #ORDER OPAQUE"), 0);
    ASSERT_NE(Load("MTL_C", "#MRM QUAD_PNCT"), 0);
    // The keys stand in the other order here, which must make no difference.
    ASSERT_NE(Load("MTL_S", "#ORDER SCREEN #MRM QUAD_PRCT"), 0);
    ASSERT_NE(Load("MTL_F", "#MRM QUAD_PNCT #ORDER BALLS"), 0);
    ASSERT_NE(Load("MTL_D", "#MRM QUAD_PNCT #ORDER BG0"), 0);
    // A, B and C are all opaque, since a missing #ORDER means opaque. A loaded material goes in
    // front of those with the same order, which gives C, B, A. BG0 sorts below opaque, BALLS (55)
    // just above it (50), and SCREEN after both.
    EXPECT_EQ(DrawList(), (std::vector<std::string>{"MTL_D", "MTL_C", "MTL_B", "MTL_A", "MTL_F", "MTL_S"}));

    // MTL_DrawAll draws them in that order: each material's quad carries its index as colour.
    for (const char* name : {"MTL_A", "MTL_C", "MTL_D"}) {
        const int32_t index = MTL_Find(name);
        const PNCT_Vect c = Corner((uint32_t)index);
        MTL_Get(index)->AddQuad(c, c, c, c);
    }
    rec.ClearCalls();
    MTL_DrawAll();
    const auto draws = rec.Calls(Dev8Op::DrawPrimitiveUP);
    // Six materials are listed but only three have a quad, and the others make no draw call.
    ASSERT_EQ(draws.size(), 3u);
    std::vector<uint32_t> drawn;
    for (const Dev8Call& d : draws) {
        PNCT_Vect v;
        // Copies the first vertex out of the raw bytes, which avoids reading a PNCT_Vect through a
        // pointer that may not be aligned for it.
        std::memcpy(&v, d.bytes.data(), sizeof v);
        drawn.push_back(v.colour);
    }
    // The quads were queued as A, C, D but come out as D, C, A: the list decides, not the order of
    // queueing.
    EXPECT_EQ(drawn, (std::vector<uint32_t>{(uint32_t)MTL_Find("MTL_D"), (uint32_t)MTL_Find("MTL_C"),
                                            (uint32_t)MTL_Find("MTL_A")}));
}

TEST_F(MaterialsTest, RendererTypeWords) {
    struct Case {
        const char* text;
        int32_t type;  // 0: no material
        bool fatal;
    };
    // The first letter separates chunks from quads, and for quads the seventh letter picks the
    // vertex layout: R in QUAD_PRCT, N in QUAD_PNCT, C in QUAD_PCT. The fourth row also shows that
    // the key may be lower case and its value in brackets.
    const Case cases[] = {
        {"#MRM CHUNK", MTL_TYPE_CHUNK, false},
        {"#MRM QUAD_PRCT", MTL_TYPE_PRCT, false},
        {"#MRM QUAD_PNCT", MTL_TYPE_PNCT, false},
        {"#mrm(QUAD_PCT)", MTL_TYPE_PCT, false},
        {"#MRM QUAD_PXCT", 0, false},  // seventh letter X: silently none
        {"#MRM QUAD", 0, false},       // no seventh letter: silently none
        {"#ORDER FX", 0, false},       // no renderer key: silently none
        {"#MRM", 0, false},            // key without a value
        {"#MRM XYZ", 0, true},         // unknown first letter: the fatal report
    };
    int n = 0;
    for (const Case& c : cases) {
        // Reset for each case, or the quit flag of a fatal entry would carry over into the next
        // one.
        appWindow.quit = 0;
        // A new name for each case, so the lookup of a refused entry cannot find a material from
        // an earlier row.
        const std::string cid = "MTL_CASE" + std::to_string(n++);
        const int32_t index = Load(cid.c_str(), c.text);
        if (c.type == 0) {
            EXPECT_EQ(index, 0) << c.text;
            // A refused entry must not leave a half-made material behind under its name.
            EXPECT_EQ(MTL_Find(cid.c_str()), 0) << c.text;
        } else {
            ASSERT_NE(index, 0) << c.text;
            EXPECT_EQ(MTL_Get(index)->type, c.type) << c.text;
            EXPECT_STREQ(MTL_Get(index)->text, texts.back().c_str());
        }
        EXPECT_EQ(appWindow.quit != 0, c.fatal) << c.text;
    }
}

TEST_F(MaterialsTest, UnknownOrAbsentOrderNamesGiveOpaque) {
    EXPECT_EQ(MTL_OrderFromName("ALPHA"), 80);
    EXPECT_EQ(MTL_OrderFromName("BALLS"), 55);
    EXPECT_EQ(MTL_OrderFromName("alpha"), 50);  // case-sensitive
    EXPECT_EQ(MTL_OrderFromName(nullptr), 50);
    const int32_t a = Load("MTL_X", "#MRM CHUNK #ORDER NOWHERE");
    // A key without a value is treated like an unknown name, and the material is still made.
    const int32_t b = Load("MTL_Y", "#MRM CHUNK #ORDER");
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(MTL_Get(a)->order, 50);
    EXPECT_EQ(MTL_Get(b)->order, 50);
    EXPECT_EQ(appWindow.quit, 0);  // only a log line
}

TEST_F(MaterialsTest, ParseAllReadsTextureBlendClampAndSwitches) {
    // The row has to exist before MTL_ParseAll, which turns the #TEX0 name into a handle. Type and
    // order are settled earlier, when the entry is loaded.
    const TexHandle fire = FakeTexture("TEX_FX_FIRE2", false);
    const int32_t full = Load("MTL_FULL",
                              "#MRM QUAD_PNCT #ORDER FX #TEX0 TEX_FX_FIRE2 #BLEND BLEND_ADD #CLAMP 3 "
                              "#UNLIT #NOFOG #NOCULL #NOZBUFFER");
    // Tests the fallbacks: a texture name that is not in the table and a #BLEND without a value.
    const int32_t bare = Load("MTL_BARE", "#MRM QUAD_PNCT #TEX0 TEX_NOWHERE #BLEND");
    MTL_ParseAll();
    const Material* m = MTL_Get(full);
    EXPECT_EQ(m->texture, fire);
    EXPECT_EQ(m->blend, BLEND_ADD);
    EXPECT_EQ(m->clamp, 3);
    EXPECT_TRUE(m->unlit && m->nofog && m->nocull && m->nozbuffer);
    EXPECT_EQ(m->order, ORDER_FX);
    const Material* b = MTL_Get(bare);
    EXPECT_EQ(b->texture, 0);  // the white texture
    EXPECT_EQ(b->blend, BLEND_OPAQUE);
    EXPECT_FALSE(b->unlit || b->nofog || b->nocull || b->nozbuffer);
}

TEST_F(MaterialsTest, FromTextureMakesLooksUpAndPlacesMaterials) {
    FakeTexture("TEX_BLOCKS02A", false);
    FakeTexture("TEX_GLOW", true);

    // Type -1 never creates. nextIndex stays at 1, its value in an empty registry, because index 0
    // stands for no material.
    EXPECT_EQ(MTL_FromTexture("TEX_BLOCKS02A", -1, nullptr, nullptr), 0);  // only looks up
    EXPECT_EQ(materialRegistry.nextIndex, 1);

    const int32_t opaque = MTL_FromTexture("TEX_BLOCKS02A", MTL_TYPE_CHUNK, nullptr, nullptr);
    ASSERT_NE(opaque, 0);
    // The material's name is the texture's name with TEX_ replaced by MTL_. That name is also what
    // later calls look up, so the same texture gives the same index again.
    EXPECT_STREQ(MTL_Get(opaque)->name, "MTL_BLOCKS02A");
    EXPECT_EQ(MTL_Get(opaque)->order, ORDER_OPAQUE);
    EXPECT_EQ(MTL_Get(opaque)->blend, BLEND_OPAQUE);
    EXPECT_EQ(MTL_Get(opaque)->texture, TEX_Find("TEX_BLOCKS02A"));
    EXPECT_EQ(MTL_FromTexture("TEX_BLOCKS02A", MTL_TYPE_CHUNK, nullptr, nullptr), opaque);
    EXPECT_EQ(MTL_FromTexture("TEX_BLOCKS02A", -1, nullptr, nullptr), opaque);

    // The suffix is added to the name, so this material is separate from the plain MTL_GLOW made
    // below.
    const int32_t glow = MTL_FromTexture("TEX_GLOW", MTL_TYPE_PNCT, "_B", nullptr);
    EXPECT_STREQ(MTL_Get(glow)->name, "MTL_GLOW_B");
    EXPECT_EQ(MTL_Get(glow)->order, ORDER_ALPHA);
    EXPECT_EQ(MTL_Get(glow)->blend, BLEND_ALPHA);
    // A given order name wins over the order that the alpha flag would choose.
    EXPECT_EQ(MTL_Get(MTL_FromTexture("TEX_GLOW", MTL_TYPE_PNCT, nullptr, "FX"))->order, ORDER_FX);

    // A texture that is not loaded gives an opaque material on the white texture.
    const int32_t missing = MTL_FromTexture("TEX_NOWHERE", MTL_TYPE_PNCT, nullptr, nullptr);
    EXPECT_EQ(MTL_Get(missing)->texture, 0);
    EXPECT_EQ(MTL_Get(missing)->order, ORDER_OPAQUE);

    // Names that do not fit 31 characters are refused.
    EXPECT_EQ(MTL_FromTexture("TEX_ABCDEFGHIJKLMNOPQRSTUVWXYZ01", MTL_TYPE_CHUNK, nullptr, nullptr), 0);
    // The texture name alone has 31 characters and the suffix makes 32. The next line has the same
    // name without a suffix, which just fits.
    EXPECT_EQ(MTL_FromTexture("TEX_ABCDEFGHIJKLMNOPQRSTUVWXYZ0", MTL_TYPE_CHUNK, "X", nullptr), 0);
    EXPECT_NE(MTL_FromTexture("TEX_ABCDEFGHIJKLMNOPQRSTUVWXYZ0", MTL_TYPE_CHUNK, nullptr, nullptr), 0);
}

TEST_F(MaterialsTest, FromTextureGoesAfterTexturedMaterialsOfItsOrder) {
    FakeTexture("TEX_ONE", false);
    FakeTexture("TEX_TWO", false);
    Load("MTL_ARCH1", "#MRM CHUNK #TEX0 TEX_ONE");
    Load("MTL_ARCH2", "#MRM CHUNK #TEX0 TEX_ONE");
    Load("MTL_LATE", "#MRM CHUNK #ORDER ALPHA");
    MTL_ParseAll();
    // Loading puts a material in front of its equals, but MTL_FromTexture puts it behind the
    // textured ones. So MTL_TWO follows both ARCH materials and still comes before MTL_LATE, whose
    // order is 80.
    MTL_FromTexture("TEX_TWO", MTL_TYPE_CHUNK, nullptr, nullptr);
    EXPECT_EQ(DrawList(), (std::vector<std::string>{"MTL_ARCH2", "MTL_ARCH1", "MTL_TWO", "MTL_LATE"}));
}

TEST_F(MaterialsTest, DuplicatesAndAFullRegistry) {
    const int32_t first = Load("MTL_SAME", "#MRM CHUNK");
    const int32_t second = Load("MTL_SAME", "#MRM CHUNK");
    EXPECT_NE(first, second);
    // Lookup returns the material loaded first, although the second one stands ahead of it in the
    // draw list.
    EXPECT_EQ(MTL_Find("MTL_SAME"), first);
    EXPECT_EQ(MTL_Find(""), 0);
    EXPECT_EQ(MTL_Find(nullptr), 0);
    EXPECT_EQ(MTL_Find("mtl_same"), 0);

    // Indices 1 and 2 are taken by the two duplicates, so starting at 3 fills the registry exactly
    // up to MTL_MAX - 1.
    for (int i = 3; i < MTL_MAX; ++i) ASSERT_NE(MTL_Create(("MTL_N" + std::to_string(i)).c_str(), 3, 50), 0) << i;
    EXPECT_EQ(materialRegistry.nextIndex, MTL_MAX);
    EXPECT_EQ(MTL_Create("MTL_OVER", MTL_TYPE_CHUNK, 50), 0);
    EXPECT_EQ(Load("MTL_OVER2", "#MRM CHUNK"), 0);
    EXPECT_EQ(MTL_FromTexture("TEX_NEW", MTL_TYPE_CHUNK, nullptr, nullptr), 0);
    // Looking up an existing material still works with the registry full.
    EXPECT_EQ(MTL_FromTexture("TEX_N7", MTL_TYPE_CHUNK, nullptr, nullptr), MTL_Find("MTL_N7"));
    EXPECT_EQ(MTL_Create("MTL_BADTYPE", 5, 50), 0);
}

TEST_F(MaterialsTest, UnknownHandlesAndWrongGeometryQueueNothing) {
    const int32_t screen = MTL_Create("MTL_SCREEN", MTL_TYPE_PRCT, 50);
    const int32_t chunk = MTL_Create("MTL_CHUNK", MTL_TYPE_CHUNK, 50);
    const PNCT_Vect c{};
    // Mixes handles that were never given out with two real materials whose types do not take
    // these vertices.
    for (int32_t index : {0, -1, 9999, MTL_MAX, 200, chunk, screen}) {
        Material* m = MTL_Get(index);
        // MTL_Get gives a usable object even for an unknown handle, so callers can add geometry
        // without a null check; the add itself returns null.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->AddQuad(c, c, c, c), nullptr) << index;
        EXPECT_EQ(m->AddTriangle(c, c, c), nullptr) << index;
    }
    rec.ClearCalls();
    MTL_DrawAll();
    EXPECT_EQ(rec.Count(Dev8Op::DrawPrimitiveUP), 0);
}

TEST_F(MaterialsTest, ApplyLeavesFogAndLightingAloneUnlessAllowed) {
    const int32_t index = Load("MTL_HUDISH", "#MRM QUAD_PNCT #NOZBUFFER #UNLIT");
    MTL_ParseAll();
    const PNCT_Vect c{};
    // Lighting is on although it is not allowed, so a stray send from the #UNLIT material would
    // show up in the count.
    RS_Set(D3DRS_LIGHTING, 1);  // as the world drawing leaves it
    MTL_Get(index)->AddQuad(c, c, c, c);
    rec.ClearCalls();
    MTL_Get(index)->Draw();
    EXPECT_EQ(rec.renderState[D3DRS_ZENABLE], 0u);
    EXPECT_EQ(rec.CountState(D3DRS_LIGHTING), 0);
    EXPECT_EQ(rec.CountState(D3DRS_FOGENABLE), 0);

    LIGHT_Allow(true);
    FOG_Allow(true);
    // Set to 1 again so that the material's 0 is a real change and has to be sent.
    RS_Set(D3DRS_LIGHTING, 1);
    MTL_Get(index)->AddQuad(c, c, c, c);
    rec.ClearCalls();
    MTL_Get(index)->Draw();
    EXPECT_EQ(rec.CountState(D3DRS_LIGHTING), 1);
    EXPECT_EQ(rec.renderState[D3DRS_LIGHTING], 0u);
    // The entry has no #NOFOG, so its fog goes on as soon as fog is allowed.
    EXPECT_EQ(rec.renderState[D3DRS_FOGENABLE], 1u);
}

TEST_F(MaterialsTest, DrawAllLeavesTheSceneStatesWhateverTheLastMaterialSet) {
    LIGHT_Allow(true);
    FOG_Allow(true);
    // Moves culling, depth and clamping away from the scene's values, and the SCREEN order draws
    // it late. Fog and lighting are allowed as well, so those also have to be put back.
    const int32_t index = Load("MTL_ODD", "#MRM QUAD_PNCT #ORDER SCREEN #CLAMP 3 #NOCULL #NOZBUFFER");
    MTL_ParseAll();
    const PNCT_Vect c{};
    MTL_Get(index)->AddQuad(c, c, c, c);
    MTL_DrawAll();
    EXPECT_EQ(rec.renderState[D3DRS_CULLMODE], D3DCULL_CCW);
    EXPECT_EQ(rec.renderState[D3DRS_LIGHTING], 0u);
    EXPECT_EQ(rec.renderState[D3DRS_FOGENABLE], 0u);
    EXPECT_EQ(rec.renderState[D3DRS_ZENABLE], 1u);
    EXPECT_EQ(rec.stageState[0][D3DTSS_ADDRESSU], D3DTADDRESS_WRAP);
    EXPECT_EQ(rec.stageState[0][D3DTSS_ADDRESSV], D3DTADDRESS_WRAP);
    // The remembered clamp must go back together with the two address modes, or the record and the
    // device would disagree.
    EXPECT_EQ(RS_GetClamp(), 0);
}

TEST_F(MaterialsTest, AMaterialWithNothingQueuedSendsNoState) {
    Load("MTL_IDLE", "#MRM QUAD_PNCT #TEX0 TEX_FX_WHITE #BLEND BLEND_ADD #NOCULL");
    Load("MTL_IDLE2", "#MRM CHUNK");
    MTL_ParseAll();
    rec.ClearCalls();
    // Draws the materials one by one, because MTL_DrawAll also puts the scene states back and
    // could add calls of its own.
    for (Material* m = materialRegistry.head; m; m = m->next) m->Draw();
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(MaterialsTest, DeviceResetDropsQueuedGeometry) {
    const int32_t index = MTL_Create("MTL_Q", MTL_TYPE_PNCT, 50);
    const PNCT_Vect c{};
    MTL_Get(index)->AddQuad(c, c, c, c);
    // The reset empties the queue but keeps the material, so the same index is used again below.
    MTL_DeviceReset();
    rec.ClearCalls();
    MTL_DrawAll();
    EXPECT_EQ(rec.Count(Dev8Op::DrawPrimitiveUP), 0);
    // The material takes new geometry in the same frame.
    MTL_Get(index)->AddQuad(c, c, c, c);
    MTL_DrawAll();
    EXPECT_EQ(rec.Count(Dev8Op::DrawPrimitiveUP), 1);
}

}  // namespace

/*
 * Checks how oil and rain wetness build up on a human's bones and how the oil is redrawn over the
 * body. A fixture swaps in its own action manager, floor query and rain query, so a test sets two
 * variables and calls a manager's IsActive once for each simulated frame. The results are read
 * from the module attached to the human, where a share from 0 to 1 is stored as rest + range *
 * share, that is -1.6 + 2.2 * share. The drawing test first oils the human through that same
 * update, then records RunPass and compares sections, adapters and blend presets in order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_context.h"
#include "engine/gs/vb_draw.h"
#include "src/action/action_manager.h"
#include "src/effect/body_effect_modules.h"
#include "src/effect/effect_body_oil.h"
#include "src/effect/effect_body_surface.h"
#include "src/effect/effect_body_wet.h"
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_vertex_format.h"
#include "src/mesh_human.h"
#include "src/stage/water_map.h"
#include "tests/src/effect/body_mesh_part.h"
#include "tests/support/body_effect_writer.h"
#include "tests/support/body_test_human.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/recording_context.h"

namespace {
namespace effect_body_oil_wet_test {

// The material the floor query reports for every position; -1 stands for no oil underfoot. A test
// changes it between two updates to move the human on or off the oil.
int32_t g_floor = -1;
int32_t Floor(const float*, const float*) { return g_floor; }
bool g_raining = false;
bool Raining(const float*) { return g_raining; }

// Puts the global manager and the two query hooks back after each test, since they outlive the
// fixture and would otherwise leak into the next one. The human is a member, so it is still alive
// when TearDown takes its modules off.
class BodyOilWetTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        savedFloor = g_BodyOilFloorMaterial;
        savedRain = g_BodyWetRaining;
        g_BodyOilFloorMaterial = Floor;
        g_BodyWetRaining = Raining;
        g_floor = -1;
        g_raining = false;
    }
    void TearDown() override {
        // Removing a module hands it to the caller, hence the delete; a test that attached only
        // one of the two gets null for the other. This runs while the test's manager still exists
        // and is the global one.
        for (const char* name : {kHumanBodyOilName, kHumanBodyWetName})
            if (EntityModule* m = body.human.RemoveModuleByName(name)) delete m;
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
        g_BodyOilFloorMaterial = savedFloor;
        g_BodyWetRaining = savedRain;
    }
    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    int32_t (*savedFloor)(const float*, const float*) = nullptr;
    bool (*savedRain)(const float*) = nullptr;
    zelk_test::BodyTestHuman body{72};
};

// Follows one human through no oil, a wrong material, the right one, crouching and leaving. A bone
// keeps the highest share it has reached, so coverage can rise from a later pose but not sink.
TEST_F(BodyOilWetTest, OilRisesFromTheFloorByHeightAndNeverFalls) {
    ASSERT_TRUE(AttachHumanBodyOil(&body.human));
    EXPECT_TRUE(AttachHumanBodyOil(&body.human)) << "an existing module answers at once";
    EffectBodyOil* s = GetHumanBodyOil(&body.human);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->states[0].rest, -1.6f);
    EXPECT_FLOAT_EQ(s->states[0].range, 2.2f);
    const float heights[4] = {-1.0f, 0.0f, 0.25f, 0.6f};
    for (uint32_t b = 0; b < 4; ++b) body.SetBonePosition(b, 0.0f, heights[b], 0.0f);
    EffectBodyOilMngr* m = EffectBodyOilMngr::GetInstance();
    m->IsActive();
    EXPECT_EQ(s->oiled, 0) << "no oil under the human";
    EXPECT_FLOAT_EQ(s->coverage[0][3], -1.6f);

    g_floor = 44;
    m->IsActive();
    EXPECT_EQ(s->oiled, 0) << "another material";
    g_floor = kBodyOilMaterial;
    m->IsActive();
    EXPECT_EQ(s->oiled, 1);
    // The expected shares shrink with height: 0.6 at or below 0, 0.3 at 0.25 and nothing at 0.6.
    // For bone 2 the threshold is therefore -1.6 + 2.2 * 0.3 = -0.94.
    const float expected[4] = {0.6f, 0.6f, 0.3f, 0.0f};
    for (uint32_t b = 0; b < 4; ++b)
        EXPECT_NEAR(s->coverage[b][3], -1.6f + 2.2f * expected[b], 1e-5f) << "height " << heights[b];
    EXPECT_NEAR(s->coverage[1][1], -0.6f, 1e-5f) << "the direction points down the bone's up axis";

    for (int i = 0; i < 5; ++i) m->IsActive();
    EXPECT_NEAR(s->coverage[2][3], -1.6f + 2.2f * 0.3f, 1e-5f) << "standing on does not raise it further";
    // Lowering bone 2 from 0.25 to 0 doubles its share from 0.3 to 0.6, which moves its threshold
    // from -0.94 to -0.28.
    body.SetBonePosition(2, 0.0f, 0.0f, 0.0f);
    m->IsActive();
    EXPECT_NEAR(s->coverage[2][3], -1.6f + 2.2f * 0.6f, 1e-5f) << "crouching raises it";
    body.SetBonePosition(2, 0.0f, 0.5f, 0.0f);
    g_floor = -1;
    m->IsActive();
    EXPECT_NEAR(s->coverage[2][3], -1.6f + 2.2f * 0.6f, 1e-5f) << "standing up or leaving never lowers it";

    body.DropPose();
    g_floor = kBodyOilMaterial;
    // Cleared by hand because the earlier updates left it at 1; only then does a 0 after the
    // update show that the floor test did not run.
    s->oiled = 0;
    m->IsActive();
    EXPECT_EQ(s->oiled, 0) << "no floor test without bone matrices";
}

// Having bone matrices is not enough: the flag for the first full update must be set too. Until
// then the human stays unoiled and its coverage at rest, even with the oil material underfoot.
TEST_F(BodyOilWetTest, TheFloorTestWaitsForTheMotionsFirstFullUpdate) {
    ASSERT_TRUE(AttachHumanBodyOil(&body.human));
    EffectBodyOil* s = GetHumanBodyOil(&body.human);
    ASSERT_NE(s, nullptr);
    body.BeforeFirstUpdate();  // bone matrices are there, the pose is not computed yet
    g_floor = kBodyOilMaterial;
    EffectBodyOilMngr* m = EffectBodyOilMngr::GetInstance();
    m->IsActive();
    EXPECT_EQ(s->oiled, 0) << "oil under the feet, but no pose to raise it by";
    EXPECT_FLOAT_EQ(s->coverage[0][3], -1.6f);
    body.firstUpdateDone = true;
    m->IsActive();
    EXPECT_EQ(s->oiled, 1) << "from the first full update on";
}

TEST_F(BodyOilWetTest, TheTextureMaskSkipsOnlyNamesEndingInASuffix) {
    const struct {
        const char* name;
        bool skipped;
    } rows[] = {{"c_am_com_body_di", false}, {"c_am_com_face_di", true}, {"x_eye_b_di", true},
                {"eyea_di", true},           {"ye_di", false},           {"c_am_eye_c_di_x", false}};
    for (const auto& row : rows) {
        // The zero fill ends the shorter names, because the copy below leaves out the terminator.
        uint8_t field[30] = {};
        std::memcpy(field, row.name, std::strlen(row.name));
        bool skipped = false;
        for (const char* suffix : kBodyOilSkippedSuffixes) skipped = skipped || BodyNameEndsWith(field, 30, suffix);
        EXPECT_EQ(skipped, row.skipped) << row.name;
    }
    // A full field of 30 characters is read as 30 characters.
    uint8_t full[30];
    std::memset(full, 'a', 30);
    // 23 letters and the 7 of the suffix fill bytes 0 to 29 exactly, so no zero byte ends this
    // name and the length argument alone bounds the read.
    std::memcpy(full + 23, "face_di", 7);
    EXPECT_TRUE(BodyNameEndsWith(full, 30, "face_di"));
    // Wetness keeps the skin: "body_di" is one of its suffixes and not of the oil's.
    uint8_t skin[30] = {};
    std::memcpy(skin, "c_am_com_body_di", 16);
    bool wetSkips = false;
    for (const char* suffix : kBodyWetSkippedSuffixes) wetSkips = wetSkips || BodyNameEndsWith(skin, 30, suffix);
    EXPECT_TRUE(wetSkips);
}

// Wetting and drying are timed by counting updates. One frame counter runs on through all the
// wetting loops, so each bound is a total since the rain began, not the length of that loop.
TEST_F(BodyOilWetTest, RainWetsTheUpperBodyFirstAndShelterDriesItLinearly) {
    ASSERT_TRUE(AttachHumanBodyWet(&body.human));
    EffectBodyWet* w = GetHumanBodyWet(&body.human);
    ASSERT_NE(w, nullptr);
    body.SetBonePosition(12, 0.0f, 1.0f, 0.0f);  // the highest upper bone; every other bone at 0
    g_raining = true;
    EffectBodyWetMngr* m = EffectBodyWetMngr::GetInstance();
    const float rest = -1.6f, range = 2.2f;
    // Turns a stored level back into a share: a level of -0.28 gives (-0.28 + 1.6) / 2.2 = 0.6.
    auto levelShare = [&](int32_t bone) { return (w->states[bone].level - rest) / range; };
    int frame = 0;
    // 2376 is 0.6 * 3960, so bones 3 and 7 climb at the pace of bones 4 and 8, which need 3960
    // frames for a full share. Bone 12 takes twice as long, 7920. The later loops stop 20 frames
    // before and after those points to pin down the moment of arrival.
    for (; frame < 2376; ++frame) m->IsActive();
    EXPECT_NEAR(levelShare(3), 0.6f, 1e-3f) << "bones 3 and 7 stop at 0.6 after 2376 frames";
    EXPECT_NEAR(levelShare(7), 0.6f, 1e-3f);
    EXPECT_NEAR(levelShare(26), 0.1f, 1e-3f) << "a bone 1.0 lower aims at a tenth";
    for (; frame < 3940; ++frame) m->IsActive();
    EXPECT_LT(levelShare(4), 1.0f);
    for (; frame < 3980; ++frame) m->IsActive();
    EXPECT_NEAR(levelShare(4), 1.0f, 1e-4f) << "bones 4 and 8 after 3960 frames";
    EXPECT_NEAR(levelShare(3), 0.6f, 1e-3f);
    for (; frame < 7900; ++frame) m->IsActive();
    EXPECT_LT(levelShare(12), 0.999f);
    for (; frame < 7940; ++frame) m->IsActive();
    EXPECT_NEAR(levelShare(12), 1.0f, 1e-4f) << "the highest bone after 7920 frames";
    EXPECT_NEAR(levelShare(11), 0.65f * 0.1f, 1e-3f) << "the chest aims at 0.65 of its share";

    g_raining = false;
    // The 1/900 is in units of level, not of share: 990 frames take off 1.1, which is half of the
    // range of 2.2. Drying fully takes 1980 frames, so the 1100 that follow overshoot and test the
    // stop at rest.
    for (int i = 0; i < 990; ++i) m->IsActive();
    EXPECT_NEAR(levelShare(12), 0.5f, 2e-3f) << "1/900 a frame";
    for (int i = 0; i < 1100; ++i) m->IsActive();
    EXPECT_EQ(w->states[12].level, rest) << "dry at rest, never below";
    EXPECT_NEAR(w->coverage[12][3], rest, 1e-3f) << "the threshold follows";
}

TEST_F(BodyOilWetTest, ALevelSoaksTheTableBonesAtOnceAndPlayersShareADrawsWetness) {
    ASSERT_TRUE(AttachHumanBodyWet(&body.human));
    EffectBodyWet* w = GetHumanBodyWet(&body.human);
    // A full level stores -1.6 + 2.2 * 1.0 = 0.6 at once, without any frames passing. The 0.6
    // checked below is thus a raw level and not the share of 0.6 seen in the rain test.
    w->SetLevel(1.0f);
    for (int32_t bone : {12, 11, 25, 51, 3, 4, 7, 8}) {
        EXPECT_FLOAT_EQ(w->states[bone].level, 0.6f) << bone;
        EXPECT_FLOAT_EQ(w->coverage[bone][3], 0.6f) << bone;
    }
    EXPECT_FLOAT_EQ(w->states[0].level, -1.6f) << "bones outside the tables stay";

    // The other layout names bones 58-85, beyond a 72-bone skeleton: those are left out.
    CHumanDraw draw;
    draw.m_boneCount = 72;
    draw.m_modelTypeNumber = 10;
    // The float 0.5 is the wetness the players apply, so bone 58 is expected at -1.6 + 1.1 = -0.5.
    const zelk_test::Bytes kind = zelk_test::EffectKindData(1081, {0, 0, zelk_test::FloatWord(0.5f)});
    std::vector<uint8_t> bytes(kind);
    EffectCmnData element;
    element.kind = bytes.data();
    element.kindSize = uint32_t(bytes.size());
    EffectEventParams params;
    params.humanDraw = &draw;
    params.element = &element;
    auto* a = new EffectBodyWetEventPlayer;
    auto* b = new EffectBodyWetEventPlayer;
    ASSERT_TRUE(a->Begin(params));
    ASSERT_TRUE(b->Begin(params));
    ASSERT_NE(a->held, nullptr);
    EXPECT_EQ(a->held, b->held) << "one object per draw";
    EXPECT_EQ(a->held->references, 2);
    EXPECT_FLOAT_EQ(a->held->states[58].level, -1.6f + 2.2f * 0.5f);
    EXPECT_FLOAT_EQ(a->held->states[25].level, -1.6f) << "the first layout's bone";
    // Ending one player gives up its reference only; the object stays valid for the other player,
    // which still reads it on the next line.
    a->End();
    EXPECT_EQ(b->held->references, 1);
    delete a;
    delete b;  // ends: the last reference deletes the object
    // Acquiring for the same draw tells whether the old object is gone: had it survived, its count
    // would have gone up instead of starting at 1.
    EffectBodyWetHumanDraw* fresh = EffectBodyWetHumanDraw::Acquire(&draw);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->references, 1) << "a new object";
    EffectBodyWetHumanDraw::Release(fresh);

    EffectEventParams nobody;
    nobody.element = &element;
    EffectBodyWetEventPlayer c;
    EXPECT_TRUE(c.Begin(nobody)) << "no character and no draw: nothing, and success";
}

// The oil redraw: a coverage pass and an oil pass over an oiled human's sections, each with its own states.
class BodyOilDrawTest : public BodyOilWetTest {
protected:
    // Built after the inherited members and destroyed before them, but TearDown comes earlier
    // still, so the graphics are there while the modules and the manager are deleted.
    zelk_test::ScopedGraphics graphics;  // the noise map's textures and the part model
};

// One section drawn: its number, the adapter it went out with, the blend preset it was drawn under.
struct OilDraw {
    uint32_t section;
    // Compared by address only, so the test can hold it as an untyped pointer.
    const void* adapter;
    uint32_t blend;
    bool operator==(const OilDraw& o) const { return section == o.section && adapter == o.adapter && blend == o.blend; }
};

TEST_F(BodyOilDrawTest, TheCoveragePassDrawsEveryUnmaskedSectionAndTheOilPassOnlyTheSkinnedFormats) {
    ASSERT_TRUE(AttachHumanBodyOil(&body.human));
    EffectBodyOilMngr* m = EffectBodyOilMngr::GetInstance();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Setup(), 1);
    ASSERT_NE(m->noiseMap, nullptr);
    m->noiseMap->Render();
    const int32_t map = m->noiseMap->GetMapId();
    ASSERT_NE(map, -1);
    EXPECT_EQ(m->oilTexture, 0) << "no oil texture outside the fishing stage";
    // Mesh 0 (section 0) and mesh 1 (section 1) are on the two formats the oil pass has adapters for, mesh 2
    // (section 2) on the plain skinned one, mesh 3 (section 3) shows the face.
    zelk_test::BodyMeshPart part(body.human.GetDraw(), {{kBodyFormatB}, {kBodyFormatC}, {kBodyFormatA}, {kBodyFormatB}},
                                 "c_body_tester", "body_tester",
                                 {"c_am_com_body_di", "c_am_com_body_di", "c_am_com_body_di", "c_am_com_face_di"});
    const vqd::cgs_model* model = part.Model();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->texture_count & 0xFFFFu, 4u);
    // Restores the global mask from a destructor, so it also happens when a failed ASSERT leaves
    // the test early.
    struct MaskScope {
        uint64_t saved = g_HumanPartMask;
        ~MaskScope() { g_HumanPartMask = saved; }
    } maskScope;
    g_HumanPartMask = 0;  // every section of the part is collected
    const void* adapter[6] = {};
    // Entries 0, 1 and 2 are expected in the coverage pass for formats A, B and C, and 4 and 5 in
    // the oil pass for B and C. Entry 3 stays null, as no expectation uses it.
    for (int32_t e : {0, 1, 2, 4, 5}) adapter[e] = GetVertexFormatAdapter(e);

    // Each group's draws, with the adapter and blend preset each packet was recorded under.
    auto drawsOf = [&](int32_t group, float (*registers)[4], int32_t* slot1) {
        std::vector<OilDraw> drawn;
        zelk_test::recording_context rec;
        vqd::gs_render_state() = vqd::gs_render_state_block{};
        // Starts the slot at -1, so that reading 0 afterwards proves the pass bound texture 0
        // itself.
        vqd::gs_set_texture_unit(1, -1);
        vqd::gs_set_immediate_execution(0);  // the packets stay in the recording
        m->RunPass(group);
        vqd::gs_set_immediate_execution(1);
        std::vector<std::pair<const void*, uint32_t>> states;
        // Declared outside the loop because a packet's mask says which states it carries; a draw
        // without those bits keeps the value of an earlier draw.
        uint64_t format = 0, blend = 0;
        for (const vqd::cpacket* p : rec.packets()) {
            if (vqd::gs_packet_kind_of(p) != vqd::kPacketDrawIndexedVb) continue;
            const auto* d = reinterpret_cast<const vqd::cpacket_draw_indexed_vb*>(p);
            if (p->state_mask & ((1u << 4) | (1u << 6))) format = d->base.vertex_format;
            if (p->state_mask & (1u << 1)) blend = d->base.blend_key & 0xF;
            states.emplace_back(reinterpret_cast<const void*>(uintptr_t(format)), uint32_t(blend));
        }
        const vqd::gs_render_state_block& log = vqd::gs_render_state();
        // The packets hold the adapter and blend while the log holds the model and section. They
        // are joined by index, which is right only if both have one entry per draw.
        EXPECT_EQ(states.size(), log.draw_count) << "one indexed draw per section";
        for (uint32_t i = 0; i < log.draw_count && i < vqd::kGsMeshDrawLog && i < states.size(); ++i)
            if (log.draws[i].model == model) drawn.push_back({log.draws[i].section, states[i].first, states[i].second});
        if (registers != nullptr)
            for (int r = 0; r < 2; ++r) std::memcpy(registers[r], rec.context()->ps_registers[208 + r].v, sizeof(float) * 4);
        if (slot1 != nullptr) *slot1 = int32_t(rec.context()->ps_textures[1]);
        vqd::gs_render_state() = vqd::gs_render_state_block{};
        return drawn;
    };

    body.human.m_fade = 1.0f;
    body.human.m_alpha = 1.0f;
    EXPECT_TRUE(drawsOf(3, nullptr, nullptr).empty()) << "never on oil: not drawn";
    EXPECT_TRUE(drawsOf(8, nullptr, nullptr).empty());
    g_floor = kBodyOilMaterial;
    // One update on the oil material sets the oiled flag, which the passes need: the same two
    // groups drew nothing just before.
    m->IsActive();
    ASSERT_EQ(GetHumanBodyOil(&body.human)->oiled, 1);

    float registers[2][4] = {};
    int32_t slot1 = -1;
    const std::vector<OilDraw> opaque = drawsOf(3, registers, &slot1);
    // The order matters in this comparison: the whole coverage pass comes first, then the oil pass
    // starts again at section 0. Section 2 has no oil draw because of its format, and section 3
    // has no draw at all because its texture name ends in a skipped suffix.
    const std::vector<OilDraw> expected = {
        {0, adapter[1], 3}, {1, adapter[2], 3}, {2, adapter[0], 3},  // coverage: multiply, the face left out
        {0, adapter[4], 4}, {1, adapter[5], 4},                      // oil: additive, only the two formats
    };
    EXPECT_EQ(opaque, expected);
    const float constants[2][4] = {{0.2f, 0.05f, 0.02f, 0.0f}, {0.2f, 0.05f, 0.03f, 0.0f}};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(registers[r][k], constants[r][k]) << 208 + r << " lane " << k;
    EXPECT_EQ(slot1, 0) << "the oil pass binds the oil texture (none: texture 0) at slot 1";
    EXPECT_EQ(GetHumanBodyOil(&body.human)->maskCount, 4u);
    EXPECT_TRUE(drawsOf(8, nullptr, nullptr).empty()) << "an opaque human is not drawn with the fading ones";

    // Halving the alpha moves the human from group 3 to group 8 with the same five draws, so the
    // choice of group does not alter adapters or blends.
    body.human.m_alpha = 0.5f;
    EXPECT_TRUE(drawsOf(3, nullptr, nullptr).empty()) << "a fading human is not drawn with the opaque ones";
    EXPECT_EQ(drawsOf(8, nullptr, nullptr), expected);
}

}  // namespace effect_body_oil_wet_test
}  // namespace

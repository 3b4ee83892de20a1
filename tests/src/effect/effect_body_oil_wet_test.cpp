#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gs/render_context.h"
#include "src/action/action_manager.h"
#include "src/effect/body_effect_modules.h"
#include "src/effect/effect_body_oil.h"
#include "src/effect/effect_body_surface.h"
#include "src/effect/effect_body_wet.h"
#include "src/effect/effect_play_cmn.h"
#include "tests/support/body_effect_writer.h"
#include "tests/support/body_test_human.h"

namespace {
namespace effect_body_oil_wet_test {

int32_t g_floor = -1;
int32_t Floor(const float*, const float*) { return g_floor; }
bool g_raining = false;
bool Raining(const float*) { return g_raining; }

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
    const float expected[4] = {0.6f, 0.6f, 0.3f, 0.0f};
    for (uint32_t b = 0; b < 4; ++b)
        EXPECT_NEAR(s->coverage[b][3], -1.6f + 2.2f * expected[b], 1e-5f) << "height " << heights[b];
    EXPECT_NEAR(s->coverage[1][1], -0.6f, 1e-5f) << "the direction points down the bone's up axis";

    for (int i = 0; i < 5; ++i) m->IsActive();
    EXPECT_NEAR(s->coverage[2][3], -1.6f + 2.2f * 0.3f, 1e-5f) << "standing on does not raise it further";
    body.SetBonePosition(2, 0.0f, 0.0f, 0.0f);
    m->IsActive();
    EXPECT_NEAR(s->coverage[2][3], -1.6f + 2.2f * 0.6f, 1e-5f) << "crouching raises it";
    body.SetBonePosition(2, 0.0f, 0.5f, 0.0f);
    g_floor = -1;
    m->IsActive();
    EXPECT_NEAR(s->coverage[2][3], -1.6f + 2.2f * 0.6f, 1e-5f) << "standing up or leaving never lowers it";

    body.DropPose();
    g_floor = kBodyOilMaterial;
    s->oiled = 0;
    m->IsActive();
    EXPECT_EQ(s->oiled, 0) << "no floor test without bone matrices";
}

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
        uint8_t field[30] = {};
        std::memcpy(field, row.name, std::strlen(row.name));
        bool skipped = false;
        for (const char* suffix : kBodyOilSkippedSuffixes) skipped = skipped || BodyNameEndsWith(field, 30, suffix);
        EXPECT_EQ(skipped, row.skipped) << row.name;
    }
    // A full field of 30 characters is read as 30 characters.
    uint8_t full[30];
    std::memset(full, 'a', 30);
    std::memcpy(full + 23, "face_di", 7);
    EXPECT_TRUE(BodyNameEndsWith(full, 30, "face_di"));
    // Wetness keeps the skin: "body_di" is one of its suffixes and not of the oil's.
    uint8_t skin[30] = {};
    std::memcpy(skin, "c_am_com_body_di", 16);
    bool wetSkips = false;
    for (const char* suffix : kBodyWetSkippedSuffixes) wetSkips = wetSkips || BodyNameEndsWith(skin, 30, suffix);
    EXPECT_TRUE(wetSkips);
}

TEST_F(BodyOilWetTest, RainWetsTheUpperBodyFirstAndShelterDriesItLinearly) {
    ASSERT_TRUE(AttachHumanBodyWet(&body.human));
    EffectBodyWet* w = GetHumanBodyWet(&body.human);
    ASSERT_NE(w, nullptr);
    body.SetBonePosition(12, 0.0f, 1.0f, 0.0f);  // the highest upper bone; every other bone at 0
    g_raining = true;
    EffectBodyWetMngr* m = EffectBodyWetMngr::GetInstance();
    const float rest = -1.6f, range = 2.2f;
    auto levelShare = [&](int32_t bone) { return (w->states[bone].level - rest) / range; };
    int frame = 0;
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
    for (int i = 0; i < 990; ++i) m->IsActive();
    EXPECT_NEAR(levelShare(12), 0.5f, 2e-3f) << "1/900 a frame";
    for (int i = 0; i < 1100; ++i) m->IsActive();
    EXPECT_EQ(w->states[12].level, rest) << "dry at rest, never below";
    EXPECT_NEAR(w->coverage[12][3], rest, 1e-3f) << "the threshold follows";
}

TEST_F(BodyOilWetTest, ALevelSoaksTheTableBonesAtOnceAndPlayersShareADrawsWetness) {
    ASSERT_TRUE(AttachHumanBodyWet(&body.human));
    EffectBodyWet* w = GetHumanBodyWet(&body.human);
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
    a->End();
    EXPECT_EQ(b->held->references, 1);
    delete a;
    delete b;  // ends: the last reference deletes the object
    EffectBodyWetHumanDraw* fresh = EffectBodyWetHumanDraw::Acquire(&draw);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->references, 1) << "a new object";
    EffectBodyWetHumanDraw::Release(fresh);

    EffectEventParams nobody;
    nobody.element = &element;
    EffectBodyWetEventPlayer c;
    EXPECT_TRUE(c.Begin(nobody)) << "no character and no draw: nothing, and success";
}

}  // namespace effect_body_oil_wet_test
}  // namespace

// The baccarat table's light and lighting, read back from the real light manager.
#include "tests/src/light_manager/light_manager_fixture.h"

#include "src/minigame/30Bakara/bakara_manager.h"
#include "src/minigame/30Bakara/chip_pool.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/mission/mt_random.h"
#include "src/save_data/save_data.h"

using namespace light_manager_test;

namespace {

// Puts a fresh random generator and save behind the globals the baccarat table reads, on top of a
// fixture that supplies a working light manager. Each test then drives a table or its chip pool
// through set-up, one update or draw, and release. Results are read straight from the light
// manager's bank table, directional sets and shadow values, so a test sees what really reached the
// manager. Set-up has to come before anything reads a light id, and release comes last.
class BakaraLighting : public LightManagerTest {
protected:
    void SetUp() override {
        LightManagerTest::SetUp();
        savedRandom = g_pMtRandom;
        g_pMtRandom = &random;
        g_pSaveData = &save;
    }
    // Both globals point at members of this fixture, so they are detached before those members are
    // destroyed, and the generator found at set-up goes back in place.
    void TearDown() override {
        g_pSaveData = nullptr;
        g_pMtRandom = savedRandom;
        LightManagerTest::TearDown();
    }
    CMtRandom random;
    CMtRandom* savedRandom = nullptr;
    CSaveData save;
};

}  // namespace

TEST_F(BakaraLighting, TableLightLivesFromSetUpToReleaseAndTheSetsFollowEveryFrame) {
    mng_bakara::CBakaraManager table;
    ASSERT_EQ(table.Initialize(), 1);
    // The id is used as an index into bankTable on the next line, so a negative one has to stop
    // the test here.
    ASSERT_GE(table.lightId, 0);
    const SLightPoint* light = lights->bankTable[table.lightId];
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->desc.light.kind, 1u);
    EXPECT_FLOAT_EQ(light->desc.light.radius, 0.25f);
    EXPECT_FLOAT_EQ(light->desc.light.intensity, 0.8f);
    EXPECT_FLOAT_EQ(light->desc.light.position[0], -0.141f);
    EXPECT_FLOAT_EQ(light->desc.light.position[1], 0.03f);
    EXPECT_FLOAT_EQ(light->desc.light.position[2], 0.6f);
    EXPECT_EQ(light->desc.enabled, 1u);

    table.Update();
    // The three parts form a unit vector: 0.5344² + 0.6549² + 0.5344² is about 1.
    EXPECT_NEAR(lights->shadowDirection[0], 0.5344f, 1e-3);
    EXPECT_NEAR(lights->shadowDirection[1], -0.6549f, 1e-3);
    EXPECT_NEAR(lights->shadowDirection[2], -0.5344f, 1e-3);
    EXPECT_FLOAT_EQ(lights->shadowDensity[0], 0.35f);
    EXPECT_FLOAT_EQ(lights->shadowDensity[1], 0.35f);
    EXPECT_FLOAT_EQ(lights->dirLights[1][0].intensity, 0.85f);
    EXPECT_FLOAT_EQ(lights->dirLights[1][0].position[1], -1.0f);

    // Copied before the release, so the check looks at the slot the light held whatever Release
    // leaves in the field.
    const int32_t id = table.lightId;
    table.Release();
    EXPECT_EQ(lights->bankTable[id], nullptr);
}

// The stage's bank lights keep their table entries through a visit to the table: the table light takes a
// free id, and leaving the table removes only it.
TEST_F(BakaraLighting, TheTableLightLeavesTheStagesBankLightsInPlace) {
    SLightPointDesc stage = {};
    stage.light.kind = 1;
    stage.light.radius = 3.0f;
    stage.enabled = 1;
    stage.mask = 2;
    for (uint32_t id : {0u, 1u}) {
        // One descriptor serves both lights and only the id changes. With 0 and 1 taken, the first
        // free id for the table is 2.
        stage.id = id;
        ASSERT_EQ(lights->AddBankLight(stage), int32_t(id));
    }
    const SLightPoint* stageLight0 = lights->bankTable[0];
    mng_bakara::CBakaraManager table;
    ASSERT_EQ(table.Initialize(), 1);
    EXPECT_EQ(table.lightId, 2);
    // Comparing pointers shows that the very same light object is still there, not another one
    // under the same id.
    EXPECT_EQ(lights->bankTable[0], stageLight0);
    ASSERT_NE(lights->bankTable[2], nullptr);
    EXPECT_FLOAT_EQ(lights->bankTable[2]->desc.light.radius, 0.25f);
    table.Release();
    EXPECT_EQ(lights->bankTable[0], stageLight0);
    EXPECT_NE(lights->bankTable[1], nullptr);
    EXPECT_EQ(lights->bankTable[2], nullptr);
    int listed = 0;
    // The linked list is walked as well as the table: three lights less the table's one leaves 2,
    // so a light dropped from the table but still linked would be noticed.
    for (const SLightPoint* l = lights->bankLights.next_owner(); l != nullptr; l = l->node.next_owner()) ++listed;
    EXPECT_EQ(listed, 2);
}

namespace {

// A chip mesh of one part; it counts its draws.
class OneChipMesh final : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return 1; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 1; }
    void DrawPartItems(uint32_t) override { ++draws; }
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float c[4], float h[4]) const override {
        for (int i = 0; i < 4; ++i) c[i] = h[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {}
    void DrawLuminanceQueueTranslucent() override {}
    int32_t draws = 0;
};

OneChipMesh g_oneChip;
// Whatever mesh is asked for, the same object comes back, so all draws add up in one counter.
IStagePartMesh* OneChipLookUp(CActionStage*, uint16_t, stage::CStageArea*) { return &g_oneChip; }

}  // namespace

// Every chip drawn on the table is lit from straight above: light 0 of set 0 points down while they draw.
TEST_F(BakaraLighting, ChipsAreDrawnUnderTheTablesLightPointingStraightDown) {
    const StageMeshLookup previous = SetStageMeshLookup(&OneChipLookUp);
    mng_bakara::CChipPool pool;
    ASSERT_EQ(pool.Setup(), 1);
    mng_bakara::ChipStackRecord* record = pool.Take();
    ASSERT_NE(record, nullptr);
    const float at[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // An amount of 100 gives the pool a stack to draw; the check on draws below depends on it.
    record->Build(at, 100, 0.0f, 0);
    const float aside[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // Light 0 is first turned sideways, so the downward direction found afterwards can only come
    // from Draw.
    lights->SetDirLightDir(0, 0, aside);
    // The mesh outlives the test, so its count has to start from zero here.
    g_oneChip.draws = 0;
    pool.Draw();
    EXPECT_GT(g_oneChip.draws, 0);
    EXPECT_NEAR(lights->dirLights[0][0].position[0], 0.0f, 1e-6f);
    EXPECT_NEAR(lights->dirLights[0][0].position[1], -1.0f, 1e-6f);
    EXPECT_NEAR(lights->dirLights[0][0].position[2], 0.0f, 1e-6f);
    pool.Release();
    SetStageMeshLookup(previous);
}

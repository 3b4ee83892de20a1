// The baccarat table's light and lighting, read back from the real light manager.
#include "tests/src/light_manager/light_manager_fixture.h"

#include "src/minigame/30Bakara/bakara_manager.h"
#include "src/mission/mt_random.h"
#include "src/save_data/save_data.h"

using namespace light_manager_test;

namespace {

class BakaraLighting : public LightManagerTest {
protected:
    void SetUp() override {
        LightManagerTest::SetUp();
        savedRandom = g_pMtRandom;
        g_pMtRandom = &random;
        g_pSaveData = &save;
    }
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
    EXPECT_NEAR(lights->shadowDirection[0], 0.5344f, 1e-3);
    EXPECT_NEAR(lights->shadowDirection[1], -0.6549f, 1e-3);
    EXPECT_NEAR(lights->shadowDirection[2], -0.5344f, 1e-3);
    EXPECT_FLOAT_EQ(lights->shadowDensity[0], 0.35f);
    EXPECT_FLOAT_EQ(lights->shadowDensity[1], 0.35f);
    EXPECT_FLOAT_EQ(lights->dirLights[1][0].intensity, 0.85f);
    EXPECT_FLOAT_EQ(lights->dirLights[1][0].position[1], -1.0f);

    const int32_t id = table.lightId;
    table.Release();
    EXPECT_EQ(lights->bankTable[id], nullptr);
}

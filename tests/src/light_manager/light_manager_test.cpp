#include "src/light_manager/light_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "src/action/screen_fade.h"
#include "src/hact/hact_manager.h"
#include "src/stage/stage_range_check.h"
#include "tests/src/light_manager/light_manager_fixture.h"

namespace {
namespace light_manager_cases {

using light_manager_test::Colour;
using light_manager_test::DirFile;
using light_manager_test::DirFileValues;
using light_manager_test::LightManagerTest;

constexpr float kInvSqrt3 = 0.57735027f;

TEST_F(LightManagerTest, ConstructionGivesTheDefaultLightsAndPublishesTheManager) {
    EXPECT_EQ(GetLightManager(), lights);
    ASSERT_NE(Animation(), nullptr);  // the light-animation action is made with it
    for (int set = 0; set < 3; ++set) {
        EXPECT_EQ(lights->GetDirLightColor(set, 0), 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(lights->GetDirLightIntensity(set, 1), 1.2f);
        EXPECT_EQ(lights->GetAmbientColor(set), Colour(std::array<uint8_t, 4>{96, 96, 96, 0}.data()));
        EXPECT_EQ(lights->GetDirLightEnabled(set, 0), 1);
    }
    float key[4], fill[4];
    lights->GetDirLightDir(0, 0, key, nullptr);
    lights->GetDirLightDir(0, 1, fill, nullptr);
    EXPECT_NEAR(key[0], kInvSqrt3, 1e-5f);
    EXPECT_NEAR(key[1], -kInvSqrt3, 1e-5f);
    EXPECT_NEAR(fill[2], kInvSqrt3, 1e-5f);
    EXPECT_EQ(key[3], 0.0f);
    EXPECT_EQ(lights->lightSet[0], 1);
    for (int32_t s : lights->boundDirSet) EXPECT_EQ(s, 3);
    EXPECT_EQ(lights->shadowParamC, -1.0f);
    EXPECT_EQ(lights->hemisphereLevel, 128);
    EXPECT_FLOAT_EQ(lights->shadowRatio, std::sqrt(2.0f));  // of the direction (0.5, 0.5, 0.5)
    EXPECT_EQ(lights->scatterAnim.limit, 300u);
    EXPECT_EQ(lights->lightStates[0][0].intensity, 25.0f);
    // The default scattering state went out, with fog off.
    EXPECT_GE(constructionLog.scattering_sets, 1u);
    EXPECT_EQ(constructionLog.last_scattering.intensity, 25.0f);
    EXPECT_EQ(context->light.fog_mode, 0);
    lights->DestroyNow();
    EXPECT_EQ(GetLightManager(), nullptr);
    EXPECT_EQ(GetActionById(kLightAnimationActionId), nullptr);
}

TEST_F(LightManagerTest, GettersAndSettersIgnoreLightTwoAndAbove) {
    float out[4] = {9, 9, 9, 9}, out2[4] = {9, 9, 9, 9};
    lights->GetDirLightDir(1, 2, out, nullptr);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 1.0f);
    EXPECT_EQ(out[3], 1.0f);
    EXPECT_EQ(lights->GetDirLightColor(0, 2), 0u);
    EXPECT_EQ(lights->GetDirLightIntensity(0, 5), 0.0f);
    lights->boundDirSet[0] = 1;
    lights->SetDirLightColor(0, 2, 0x12345678u);
    EXPECT_EQ(lights->boundDirSet[0], 1);
    const float d[4] = {0, 0, 4, 7};
    lights->SetDirLightDir(0, 0, d);
    EXPECT_EQ(lights->boundDirSet[0], 3);
    lights->GetDirLightDir(0, 0, out, out2);
    EXPECT_NEAR(out[2], 1.0f, 1e-5f);
    EXPECT_EQ(out[3], 0.0f);  // w cleared
    EXPECT_EQ(out2[2], out[2]);
}

TEST_F(LightManagerTest, ADirectionIsReadAsThreeFloats) {
    // Exactly three floats on the heap: a fourth read runs past the block (the address checks stop it).
    auto d = std::make_unique<float[]>(3);
    d[0] = 0.0f;
    d[1] = 3.0f;
    d[2] = 4.0f;
    lights->SetDirLightDir(1, 1, d.get());
    float out[4] = {9, 9, 9, 9};
    lights->GetDirLightDir(1, 1, out, nullptr);
    EXPECT_NEAR(out[1], 0.6f, 1e-5f);
    EXPECT_NEAR(out[2], 0.8f, 1e-5f);
    EXPECT_EQ(out[3], 0.0f);
}

TEST_F(LightManagerTest, ShadowSettersClampTheParametersOnlyThroughTheirOwnSetters) {
    CShadowMap::Create();
    // Parameter A reaches the shadow map as t0, the third lane of its first constant row.
    struct Case {
        float value, sent;
    };
    const Case cases[] = {{0.5f, 0.5f}, {2.0f, 1.0f}, {255.0f, 0.0f}, {-0.1f, 0.0f}};
    for (const Case& c : cases) {
        lights->SetShadowParamA(c.value);
        EXPECT_EQ(g_pShadowMap->m_constants[0][2], c.sent) << c.value;
        EXPECT_EQ(lights->shadowParamA, c.value);
    }
    lights->SetShadowParamA(0.0f);
    lights->SetShadowParamA(300.0f);  // the setter's own clamp sends 0 (out of its range)
    lights->SetShadowParamB(0.6f);
    lights->SetShadowDensity(1, 0.25f);
    EXPECT_EQ(g_pShadowMap->m_strength[1], 0.25f);
    // The density setter passes A as stored (300, unclamped); the shadow map limits it to 1.
    EXPECT_EQ(g_pShadowMap->m_constants[0][2], 1.0f);
    EXPECT_FLOAT_EQ(g_pShadowMap->m_strength[2], 0.6f);
    CShadowMap::Destroy();
    lights->SetShadowParamB(0.1f);  // no shadow map: only the manager's own value changes
    EXPECT_EQ(lights->shadowParamB, 0.1f);
}

// Parameter C reaches the shadow map unclamped through every shadow setter, so that its -1 (no value of
// its own) takes the shadow map's default, the second density; A and B are clamped as before.
TEST_F(LightManagerTest, ShadowParameterCIsSentUnclampedSoMinusOneTakesTheDefault) {
    CShadowMap::Create();
    lights->SetShadowDensity(0, 0.5f);
    lights->SetShadowDensity(1, 0.6f);
    struct Case {
        float c;
        void (*after)(CActLightManager*);
        float sent;  // row C, third lane
    };
    const Case cases[] = {
        {-1.0f, nullptr, 0.6f},
        {0.3f, nullptr, 0.3f},
        {-1.0f, [](CActLightManager* l) { l->SetShadowParamA(0.2f); }, 0.6f},
        {-1.0f, [](CActLightManager* l) { l->SetShadowParamB(0.7f); }, 0.6f},
        {-1.0f, [](CActLightManager* l) { l->SetShadowDensity(1, 0.9f); }, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        lights->SetShadowDensity(1, 0.6f);
        lights->SetShadowParamC(c.c);
        if (c.after != nullptr) c.after(lights);
        EXPECT_FLOAT_EQ(g_pShadowMap->m_constants[2][2], c.sent);
        EXPECT_EQ(lights->shadowParamC, c.c);
    }
    CShadowMap::Destroy();
}

// Two files of lighting scene 5 handed over while the game asks for another scene.
class LightSceneTest : public LightManagerTest {
protected:
    void SetUp() override {
        LightManagerTest::SetUp();
        lights->requestedFileNo = 1;
        LoadDir(DirFile(5, chara));
        LoadDir(DirFile(100005, stage));
    }
    DirFileValues chara, stage;
};

TEST_F(LightSceneTest, SwitchingToTheSceneInUseReturnsTwoUnlessForced) {
    EXPECT_EQ(lights->SwitchLightFiles(5, 5, 0), 1);
    EXPECT_EQ(lights->charaFileNo, 5);
    EXPECT_EQ(lights->stageFileNo, 5);
    lights->StartLightBlend();
    const uint32_t key = lights->GetDirLightColor(0, 0);
    EXPECT_EQ(key, Colour(chara.key));
    EXPECT_EQ(lights->SwitchLightFiles(5, 5, 0), 2);
    EXPECT_EQ(lights->blend.active, 0);
    EXPECT_EQ(lights->SwitchLightFiles(5, -1, 0), 2);
    EXPECT_EQ(lights->SwitchLightFiles(-1, 5, 0), 2);
    EXPECT_EQ(lights->SwitchLightFiles(6, 5, 0), 2);  // one number in use is enough
    EXPECT_EQ(lights->SwitchLightFiles(5, 5, 1), 1);  // forced: the same blend again
    EXPECT_EQ(lights->blend.active, 1);
    EXPECT_EQ(lights->blend.length, 3u);
}

TEST_F(LightSceneTest, AStageSwitchBlendsOverItsLengthWithItsCurve) {
    lights->SetShadowDirection(std::array<float, 4>{0, -1, 1, 0}.data());
    ASSERT_EQ(lights->SwitchLightFiles(-1, 5, 0), 1);
    EXPECT_EQ(lights->blend.curve, 1);
    EXPECT_EQ(lights->blend.length, 3u);
    // Set 0 is not touched by a stage-only switch.
    const uint32_t charaKey = lights->GetDirLightColor(0, 0);
    // The colour steps use t = 0, 0 and 1/3; the fourth step writes the target image.
    const uint8_t expected[] = {255, 255, 237};  // red from 255 towards 200
    for (uint8_t red : expected) {
        lights->StepLightBlend();
        EXPECT_EQ(lights->dirLights[1][0].colour[0], red);
        EXPECT_EQ(lights->GetDirLightColor(0, 0), charaKey);
    }
    // The shadow direction took t = 1/3 and then 2/3 (towards POS of record 0: (0, -1, 0)).
    EXPECT_NEAR(lights->shadowDirection[2], 1.0f / 3.0f, 1e-5f);
    lights->StepLightBlend();
    EXPECT_EQ(lights->blend.active, 0);
    EXPECT_EQ(lights->GetDirLightColor(1, 0), Colour(stage.key));
    EXPECT_EQ(lights->GetDirLightColor(1, 1), Colour(stage.fill));
    EXPECT_FLOAT_EQ(lights->GetDirLightIntensity(1, 1), stage.intensity2);
    EXPECT_EQ(lights->GetAmbientColor(1), Colour(stage.ambient));
    EXPECT_EQ(lights->shadowDirection[1], -1.0f);
    EXPECT_EQ(lights->shadowDirection[2], 0.0f);
    EXPECT_FLOAT_EQ(lights->shadowParamA, stage.rayleigh);
    EXPECT_FLOAT_EQ(lights->shadowDensity[1], stage.shadowDeep);
    EXPECT_EQ(lights->GetDirLightColor(0, 0), charaKey);
}

TEST_F(LightSceneTest, ACharacterSwitchBlendsSetZeroAndLeavesSetOne) {
    ASSERT_EQ(lights->SwitchLightFiles(-1, 5, 0), 1);
    lights->StartLightBlend();
    lights->requestedFileNo = 0;
    LoadDir(DirFile(6, DirFileValues{{1, 2, 3, 4}}));
    const uint32_t stageKey = lights->GetDirLightColor(1, 0);
    ASSERT_EQ(lights->SwitchLightFiles(6, -1, 0), 1);
    EXPECT_EQ(lights->blend.charaPrepared, 1);
    EXPECT_EQ(lights->blend.active, 0);  // a character match does not start the blend
    lights->StartLightBlend();
    EXPECT_EQ(lights->GetDirLightColor(0, 0), Colour(std::array<uint8_t, 4>{1, 2, 3, 4}.data()));
    EXPECT_EQ(lights->GetDirLightColor(1, 0), stageKey);
    EXPECT_EQ(lights->hemisphereLevel, 77);
    EXPECT_FLOAT_EQ(lights->albedo[0], 0.7f);
}

TEST_F(LightManagerTest, AStageFileWithSpotFlagBit31SwitchesAtTheNextStep) {
    DirFileValues v;
    v.spotFlag = 0x80000000u | 0x40000000u;
    lights->requestedFileNo = 1;
    LoadDir(DirFile(100007, v));
    ASSERT_EQ(lights->SwitchLightFiles(-1, 7, 0), 1);
    EXPECT_EQ(lights->blend.curve, 0);
    EXPECT_EQ(lights->blend.length, 0u);
    lights->StepLightBlend();
    EXPECT_EQ(lights->blend.active, 0);
    EXPECT_EQ(lights->GetDirLightColor(1, 0), Colour(v.key));
}

// The curve comes from the first set bit of 30 down to 27 of the stage file's SPOTFLAG; no bit keeps the
// curve of the last blend. The shadow heads for POS of record 1 when that record's SPOTFLAG is 1.
TEST_F(LightManagerTest, AStageSwitchTakesItsCurveAndShadowTargetFromTheFile) {
    struct Case {
        uint32_t spotFlag;
        int32_t curve;
        float t;  // the factor after two steps of a blend of three frames
    };
    const Case cases[] = {
        {0x40000000u, 1, 1.0f / 3.0f},  {0x20000000u, 2, 1.0f / 9.0f}, {0x10000000u, 3, 1.0f / 81.0f},
        {0x08000000u, 4, 0.5f},         {0x60000000u, 1, 1.0f / 3.0f}, {0x18000000u, 3, 1.0f / 81.0f},
        {0x04000000u, 3, 1.0f / 81.0f}, {0u, 3, 1.0f / 81.0f},
    };
    lights->requestedFileNo = 1;
    int32_t number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spotFlag);
        DirFileValues v;
        v.spotFlag = c.spotFlag;
        LoadDir(DirFile(100000 + number, v));
        lights->blend.curve = 3;
        ASSERT_EQ(lights->SwitchLightFiles(-1, number++, 0), 1);
        EXPECT_EQ(lights->blend.curve, c.curve);
        EXPECT_EQ(lights->blend.length, 3u);
        lights->StepLightBlend();
        lights->StepLightBlend();
        EXPECT_NEAR(lights->blend.t, c.t, 1e-3f);
    }
    for (const uint32_t spot : {0u, 1u}) {
        SCOPED_TRACE(spot);
        DirFileValues v;
        v.record1SpotFlag = spot;
        LoadDir(DirFile(100000 + number, v));
        ASSERT_EQ(lights->SwitchLightFiles(-1, number++, 0), 1);
        const float* want = spot == 1 ? v.record1Pos : v.pos;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(lights->shadowDirTo[i], want[i]) << i;
    }
}

TEST_F(LightManagerTest, SceneZeroWithoutAFileRestoresTheDefaults) {
    lights->SetDirLightColor(0, 0, 0x01020304u);
    lights->SetDirLightColor(1, 1, 0x01020304u);
    lights->blend.active = 1;
    EXPECT_EQ(lights->SwitchLightFiles(0, 0, 0), 2);  // scene 0 is the one in use
    lights->charaFileNo = lights->stageFileNo = 3;
    EXPECT_EQ(lights->SwitchLightFiles(0, 0, 0), 0);
    EXPECT_EQ(lights->GetDirLightColor(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(lights->GetDirLightColor(1, 1), 0xFF808080u);
    EXPECT_EQ(lights->shadowDensity[0], 0.8f);
    EXPECT_EQ(lights->shadowDensity[1], 0.8f);
    EXPECT_EQ(lights->GetAmbientColor(0), 0u);
    EXPECT_EQ(lights->blend.active, 0);
    EXPECT_FLOAT_EQ(lights->shadowRatio, std::sqrt(2.0f));
    EXPECT_EQ(lights->SwitchLightFiles(4, -1, 0), 0);  // unknown numbers change nothing
    EXPECT_EQ(lights->GetDirLightColor(0, 0), 0xFFFFFFFFu);
    // Scene 0 for the characters alone: set 0 and the hemisphere return, the blend stops, set 1 stays.
    lights->SetDirLightColor(1, 1, 0x01020304u);
    lights->hemisphereLevel = 5;
    lights->blend.active = 1;
    lights->blend.curve = 2;
    lights->charaFileNo = 3;
    EXPECT_EQ(lights->SwitchLightFiles(0, -1, 0), 0);
    EXPECT_EQ(lights->hemisphereLevel, 128);
    EXPECT_EQ(lights->blend.active, 0);
    EXPECT_EQ(lights->blend.curve, 0);
    EXPECT_EQ(lights->GetDirLightColor(1, 1), 0x01020304u);
}

TEST_F(LightManagerTest, DirectionalFilesApplyAtLoadOnlyForTheRequestedScene) {
    lights->requestedFileNo = 8;
    CShadowMap::Create();
    DirFileValues chara;
    chara.ambientMax = 0x1C8;  // the level is the low byte of AMBIENT_MAX
    LoadDir(DirFile(8, chara));
    EXPECT_EQ(lights->charaFileNo, 8);
    EXPECT_EQ(lights->GetDirLightColor(0, 0), Colour(chara.key));
    EXPECT_EQ(lights->GetDirLightColor(0, 1), Colour(chara.fill));
    EXPECT_EQ(lights->GetAmbientColor(0), Colour(chara.ambient));
    EXPECT_EQ(lights->hemisphereLevel, 0xC8);
    EXPECT_FLOAT_EQ(lights->shadowParamC, 0.4f);  // a file of version 1.16
    EXPECT_EQ(lights->stageFileNo, 0);

    DirFileValues stage;
    stage.record1SpotFlag = 1;  // the shadow follows POS of record 1
    LoadDir(DirFile(100008, stage));
    EXPECT_EQ(lights->stageFileNo, 8);
    EXPECT_EQ(lights->GetDirLightColor(1, 0), Colour(stage.key));
    EXPECT_EQ(lights->shadowDirection[0], 1.0f);
    EXPECT_EQ(lights->shadowDirTo[0], 1.0f);
    EXPECT_FLOAT_EQ(lights->shadowRatio, 1.0f);
    EXPECT_FLOAT_EQ(lights->stageShadowAlbedo, stage.albedo);
    EXPECT_FLOAT_EQ(g_pShadowMap->m_strength[2], stage.mie);  // parameter B is s2

    LoadDir(DirFile(9));  // any other number is only listed
    int listed = 0;
    for (const SLightFileNode* n = lights->dirFiles; n != nullptr; n = n->next) ++listed;
    EXPECT_EQ(listed, 3);
}

TEST_F(LightManagerTest, TwoFilesOfOneNumberAreBothAppliedInListOrder) {
    lights->requestedFileNo = 0;
    DirFileValues first, second;
    second.key[0] = 7;
    LoadDir(DirFile(4, first));
    LoadDir(DirFile(4, second));
    ASSERT_EQ(lights->SwitchLightFiles(4, -1, 0), 1);
    EXPECT_EQ(lights->blend.to.keyColour[0][0], 7);
}

TEST_F(LightManagerTest, ShortOrBrokenDirectionalFilesAreNotApplied) {
    lights->requestedFileNo = 2;
    const uint32_t before = lights->GetDirLightColor(0, 0);
    zelk_test::LightBinaryHeader header;
    header.file_no = 2;
    for (const size_t records : {1u, 2u}) {
        SCOPED_TRACE(records);
        lights->FreeLightFileLists();
        std::vector<SLightData> some = light_manager_test::DirRecords({});
        some.resize(records);
        // Version 1.16 without the hemisphere record (and without the ambient one).
        LoadDir(zelk_test::light_binary_file(header, some));
        EXPECT_EQ(lights->GetDirLightColor(0, 0), before);
        EXPECT_EQ(lights->charaFileNo, 0);
        EXPECT_EQ(lights->SwitchLightFiles(2, -1, 1), 0);
    }
    std::string broken = DirFile(2);
    broken.resize(40);
    LoadDir(broken);
    int listed = 0;
    for (const SLightFileNode* n = lights->dirFiles; n != nullptr; n = n->next) ++listed;
    EXPECT_EQ(listed, 1);  // the truncated file is not kept
}

TEST_F(LightManagerTest, ResetLightsReturnsToTheStagelessState) {
    lights->requestedFileNo = 3;
    LoadDir(DirFile(3));
    LoadDir(DirFile(100003));
    lights->AddBankLight(light_manager_test::PointLight(4, 0, 0, 0, 5));
    lights->SetDirLightColor(2, 0, 0x11223344u);
    lights->lastBinding[0] = {1, 2, 3, 2, 1};
    lights->PushLightState();
    lights->ResetLights();
    EXPECT_EQ(lights->dirFiles, nullptr);
    EXPECT_EQ(lights->bankTable[4], nullptr);
    EXPECT_EQ(lights->GetDirLightColor(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(lights->GetDirLightColor(2, 0), 0x11223344u);  // set 2 is kept
    EXPECT_EQ(lights->charaFileNo, 3);                       // so are the numbers
    EXPECT_EQ(lights->lightStateDepth[0], 0);
    EXPECT_EQ(lights->lastBinding[0].valid, 0);
    EXPECT_EQ(lights->shadowDensity[1], 0.8f);
    EXPECT_NEAR(lights->shadowDirection[0], kInvSqrt3, 1e-5f);
    EXPECT_FLOAT_EQ(lights->shadowRatio, std::sqrt(2.0f));  // follows the default key direction
}

TEST_F(LightManagerTest, LightAreasActOnlyWhenTheGameLetsThem) {
    lights->requestedFileNo = 0;
    LoadDir(DirFile(5));
    LoadDir(DirFile(100005));
    const SLightArea chara{1, 5}, stage{3, 5};
    // With no mission manager the areas switch nothing, whatever the attributes would say.
    MissionAttributeStandIn = 0;
    g_pMissionManager = nullptr;
    lights->OnDirLightArea(chara, 1);
    EXPECT_EQ(lights->charaFileNo, 0);
    g_pMissionManager = missions.get();
    mission.m_desc.attributes = 1u << 29;  // the active mission holds the lights
    lights->OnDirLightArea(chara, 1);
    EXPECT_EQ(lights->charaFileNo, 0);
    mission.m_desc.attributes = 0;
    lights->OnDirLightArea(chara, 2);  // only event 1 acts
    lights->lightsLocked = 1;
    lights->OnDirLightArea(chara, 1);
    lights->lightsLocked = 0;
    lights->dirAreaSwitchOff = 1;
    lights->OnDirLightArea(chara, 1);
    EXPECT_EQ(lights->charaFileNo, 0);
    lights->dirAreaSwitchOff = 0;
    auto* hact = new CActionHActManager(112, 10, 2, kActionNoParent);
    hact->m_state = 3;
    lights->OnDirLightArea(chara, 1);
    EXPECT_EQ(lights->charaFileNo, 0);
    hact->m_state = 0;
    lights->OnDirLightArea(chara, 1);
    EXPECT_EQ(lights->charaFileNo, 5);
    lights->OnDirLightArea(stage, 1);
    EXPECT_EQ(lights->stageFileNo, 5);
    EXPECT_EQ(lights->blend.active, 1);  // no fade running: the blend runs its frames
}

// While the screen fades, a light area's switch takes effect at once. A character area changes the
// character lighting only: the stage keeps the lighting its load-time file gave it, also when an earlier
// stage's blend left other stage values behind.
TEST_F(LightManagerTest, DuringAFadeLightAreasSwitchAtOnceAndACharacterAreaKeepsTheStageLighting) {
    MissionAttributeStandIn = 0;
    DirFileValues earlier, here, chara, next;
    const auto set4 = [](uint8_t* to, std::array<uint8_t, 4> v) { std::memcpy(to, v.data(), 4); };
    set4(earlier.key, {250, 0, 0, 255});
    earlier.shadowDeep = 0.1f, earlier.rayleigh = 0.05f, earlier.mie = 0.06f;
    set4(here.key, {11, 22, 33, 255});
    set4(here.ambient, {5, 6, 7, 0});
    here.shadowDeep = 0.45f, here.rayleigh = 0.35f, here.mie = 0.55f;
    here.pos[0] = 1.0f, here.pos[1] = -2.0f;
    set4(chara.key, {0, 200, 0, 255});
    set4(next.key, {0, 0, 180, 255});

    // An earlier stage blended its stage lighting by a switch, then the stage went.
    lights->requestedFileNo = 0;
    LoadDir(DirFile(100008, earlier));
    ASSERT_EQ(lights->SwitchLightFiles(kLightSwitchUnchanged, 8, 0), 1);
    lights->StartLightBlend();
    ASSERT_EQ(lights->GetDirLightColor(1, 0), Colour(earlier.key));
    lights->ResetLights();

    // This stage is lit by the file applied at load.
    lights->requestedFileNo = 5;
    LoadDir(DirFile(100005, here));
    LoadDir(DirFile(7, chara));
    LoadDir(DirFile(100009, next));
    const uint32_t stageKey = lights->GetDirLightColor(1, 0), stageFill = lights->GetDirLightColor(1, 1);
    const uint32_t stageAmbient = lights->GetAmbientColor(1);
    const float shadowDir[3] = {lights->shadowDirection[0], lights->shadowDirection[1], lights->shadowDirection[2]};
    ASSERT_EQ(stageKey, Colour(here.key));

    ScreenFadeStart(30, 1.0f, kScreenFadeDefaultPriority);
    ASSERT_TRUE(ScreenFadeIsActive());
    lights->OnDirLightArea(SLightArea{1, 7}, 1);
    EXPECT_EQ(lights->blend.active, 0) << "finished at once";
    EXPECT_EQ(lights->GetDirLightColor(0, 0), Colour(chara.key));
    EXPECT_EQ(lights->GetDirLightColor(1, 0), stageKey);
    EXPECT_EQ(lights->GetDirLightColor(1, 1), stageFill);
    EXPECT_EQ(lights->GetDirLightIntensity(1, 0), here.intensity);
    EXPECT_EQ(lights->GetAmbientColor(1), stageAmbient);
    EXPECT_EQ(lights->shadowDensity[1], here.shadowDeep);
    EXPECT_EQ(lights->shadowParamA, here.rayleigh);
    EXPECT_EQ(lights->shadowParamB, here.mie);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lights->shadowDirection[i], shadowDir[i]) << i;

    // A stage area during the fade: its blend of three frames is over in the same call.
    lights->OnDirLightArea(SLightArea{3, 9}, 1);
    EXPECT_EQ(lights->blend.active, 0);
    EXPECT_EQ(lights->GetDirLightColor(1, 0), Colour(next.key));
    EXPECT_EQ(lights->GetDirLightColor(0, 0), Colour(chara.key)) << "the character lighting stays";

    // An area whose switch does nothing (its scene is in use) leaves a blend already under way running.
    ASSERT_EQ(lights->SwitchLightFiles(kLightSwitchUnchanged, 5, 0), 1);
    lights->OnDirLightArea(SLightArea{3, 5}, 1);
    EXPECT_EQ(lights->blend.active, 1);
    EXPECT_EQ(lights->blend.length, 3u);
    ScreenFadeReset();
}

// The stage's light-set ranges reach the light manager through the range checks' enter operations: only the
// camera's watcher switches, and not while the first-person view holds the lights.
TEST_F(LightManagerTest, LightSetRangesSwitchForTheCameraUnlessFirstPersonHoldsTheLights) {
    MissionAttributeStandIn = 0;
    lights->requestedFileNo = 0;
    LoadDir(DirFile(5));
    LoadDir(DirFile(100005));
    LoadDir(DirFile(7));
    LoadDir(DirFile(100007));
    stage::SStageRangeItem chara, stage;
    chara.kind = 1;
    chara.value = 5;
    stage.kind = 3;
    stage.value = 5;
    CActLightManager::OnEnterLightSetRange(&chara, stage::kRangeWatcherPlayer);
    CActLightManager::OnEnterLightSetRange(nullptr, stage::kRangeWatcherCamera);
    EXPECT_EQ(lights->charaFileNo, 0) << "the player's watcher does not switch lights";
    CActLightManager::OnEnterLightSetRange(&chara, stage::kRangeWatcherCamera);
    CActLightManager::OnEnterLightSetRange(&stage, stage::kRangeWatcherCamera);
    EXPECT_EQ(lights->charaFileNo, 5);
    EXPECT_EQ(lights->stageFileNo, 5);

    lights->lightsLocked = 1;
    chara.value = 7;
    stage.value = 7;
    CActLightManager::OnEnterLightSetRange(&chara, stage::kRangeWatcherCamera);
    CActLightManager::OnEnterLightSetRange(&stage, stage::kRangeWatcherCamera);
    EXPECT_EQ(lights->charaFileNo, 5);
    EXPECT_EQ(lights->stageFileNo, 5);
    lights->lightsLocked = 0;
    CActLightManager::OnEnterLightSetRange(&chara, stage::kRangeWatcherCamera);
    EXPECT_EQ(lights->charaFileNo, 7);
}

TEST_F(LightManagerTest, PostUpdateStepsTheBlendAndBuildsTheVisibleLists) {
    lights->AddBankLight(light_manager_test::PointLight(3, 0, 0, -5, 2));
    lights->blend.active = 1;
    lights->blend.length = 0;
    lights->blend.to = {};
    lights->PostUpdate();
    EXPECT_EQ(lights->blend.active, 0);
    EXPECT_EQ(lights->charaCount, 1u);
    EXPECT_EQ(lights->stageCount, 1u);
}

}  // namespace light_manager_cases
}  // namespace

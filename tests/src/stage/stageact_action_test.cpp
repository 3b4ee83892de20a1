#include <gtest/gtest.h>

#include <cstring>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/angle.h"
#include "engine/gs/render_context.h"
#include "engine/system/handle.h"
#include "engine/system/task_thread.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_area_ranges.h"
#include "src/camera/camera_manager.h"
#include "src/file/file_camera.h"
#include "src/effect/effect_play_screen.h"
#include "src/effect/effect_stage_state.h"
#include "src/effect/screen_effect_manager.h"
#include "src/file/file_stage_flag.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/render_target/render_target.h"
#include "src/scene/occlusion.h"
#include "src/scene/water.h"
#include "src/wanderer/random15.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_action.h"
#include "src/stage/stage_data_block.h"
#include "src/stage/stage_names.h"
#include "src/stage/stage_rain.h"
#include "src/stage/stage_state.h"
#include "tests/support/stage_flag_writer.h"
#include "tests/support/stage_profile_writer.h"
#include "tests/support/held_mode.h"

namespace {
namespace stageact_action {

// An area block the test settles by hand.
struct HandBlock : stage::IStageBlock {
    int32_t status = 5, shown = -1;
    int restarts = 0;
    void Step() override {}
    int32_t Status() const override { return status; }
    void SetStatus(int32_t s) override { status = s; }
    int32_t Shown() const override { return shown; }
    void SetShown(int32_t s) override { shown = s; }
    void ForceActivityRefresh() override { shown = -1; }
    void CancelLoad() override {}
    bool IsSettled() const override { return true; }
    void AreaIn(int32_t) override {}
    void AreaOut(int32_t) override {}
    void Restart() override { ++restarts; }
};

// A pack side whose pack the test lets arrive.
struct HandIo : stage::IStageAreaIo {
    bool loaded = false, held = false;
    int cancels = 0;
    void OpenPack(const char*, const char*, bool) override { held = true; }
    bool PackLoaded() const override { return loaded; }
    int32_t PackResult() const override { return 1; }
    void CancelPack() override { ++cancels; }
    void DeletePack() override { held = false; }
    bool HasPack() const override { return held; }
    std::unique_ptr<stage::IStageBlock> CreateBlock(const stage::StageProfileEntry&, int32_t, int32_t) override {
        return std::make_unique<HandBlock>();
    }
    bool MeshLoaderIdle() const override { return true; }
};

HandIo* AddHandArea(CActionStage& s, const char* listName) {
    auto io = std::make_unique<HandIo>();
    HandIo* raw = io.get();
    auto profile = std::make_unique<stage::CFileStageProfile>();
    const std::string text = zelk_test::StageProfileWriter().Tag("MDLNRM").Entry("a.gmd").Text();
    profile->Parse(text.data(), text.size());
    stage::StageProfileEntry e;
    e.name = listName;
    s.streaming.AddArea(std::make_unique<stage::CStageArea>(&s.streaming, stage::StageFolderName(s.m_stageId), e,
                                                            std::move(profile), std::move(io), "STID_X"));
    return raw;
}

// One stage action per test, with a scenario state and mission bits put back afterwards.
class StageActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clear();
        stage = std::make_unique<CActionStage>(7, 12, 4, kActionNoParent);
    }
    void TearDown() override {
        stage.reset();
        Clear();
    }
    static void Clear() {
        for (auto& n : CScenarioState::s_bitNames) n = {};
        for (int i = 0; i < 2048; ++i) CScenarioState::SetNamedFlag(i, 0);
        MissionAttributeStandIn = 0xFFFFFFFFu;
        g_GameTimeOfDay = 1;
        g_GameWeather = 0;
    }
    void SetFlagTable(const std::vector<zelk_test::StageFlagSpec>& records) {
        const std::string bytes = zelk_test::StageFlagFile(records);
        ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
    std::unique_ptr<CActionStage> stage;
};

}  // namespace stageact_action
}  // namespace

using namespace stageact_action;

TEST_F(StageActionTest, LoadRefusesAnIdOutsideTheNameTables) {
    for (int32_t id : {-1, 152, 1000}) {
        EXPECT_FALSE(stage->Load(id, 0, 0)) << id;
        EXPECT_EQ(stage->m_stageId, -1) << id;
    }
    EXPECT_TRUE(stage->Load(151, 0, 0));
    EXPECT_EQ(stage->m_stageId, 151);
}

// A stage that loads forgets the last stage's cut-scene switches the stage meshes read.
TEST_F(StageActionTest, LoadClearsTheFarShadowAndHideSwitches) {
    g_EffectFarShadowSwitch = 1;
    CActionStage::s_cutsceneHidesStageMeshes = 1;
    ASSERT_TRUE(stage->Load(5, 0, 0));
    EXPECT_EQ(g_EffectFarShadowSwitch, 0);
    EXPECT_EQ(CActionStage::s_cutsceneHidesStageMeshes, 0);
}

TEST_F(StageActionTest, TimeOfDayOverridesAtLoad) {
    struct Row {
        int32_t stageId, keepTime, recordTime;
        uint32_t missionBits;
        bool slot627, slot1296, slot1297;
        int32_t expected;
    } rows[] = {
        {58, 0, 0, 0, false, false, false, 1},             // stage 58 is forced to day
        {58, 1, 0, 0, false, false, false, 0},             // unless the time is kept
        {102, 0, 2, 0, false, false, false, 1},            // arena: day while bit 30 is clear
        {102, 0, 2, 1u << 30, false, false, false, 0},     // night with bit 30
        {102, 1, 2, 1u << 30, false, false, false, 2},     // kept
        {5, 0, 2, 0, false, false, false, 2},              // other stages keep the record's time
        {5, 0, 2, 0, true, true, false, 0},                // slot 627: night with 1296 set, 1297 clear
        {5, 0, 2, 0, true, true, true, 1},                 // ... else day
        {58, 0, 2, 0, true, true, false, 0},               // slot 627 overrides the stage's own rule
        {5, 1, 2, 0, true, true, false, 2},                // and is not applied with keepTime
    };
    for (const Row& r : rows) {
        g_GameTimeOfDay = r.recordTime;
        MissionAttributeStandIn = r.missionBits;
        CScenarioState::SetNamedFlag(627, r.slot627);
        CScenarioState::SetNamedFlag(1296, r.slot1296);
        CScenarioState::SetNamedFlag(1297, r.slot1297);
        ASSERT_TRUE(stage->Load(r.stageId, r.keepTime, 0));
        EXPECT_EQ(stage->timeOfDay, r.expected) << r.stageId << " keep " << r.keepTime << " 627 " << r.slot627;
        EXPECT_EQ(stage->m_stageTime, r.expected);
    }
}

TEST_F(StageActionTest, LoadTakesTheFlagRecordSettings) {
    std::vector<zelk_test::StageFlagSpec> records(6);
    records[5].stageBits = 0x100 | 0x200 | 0x400 | 0x1000;
    records[5].floorHeight = 2.0f;
    records[5].pendingLimitPlusOne = 3;
    SetFlagTable(records);
    g_GameWeather = 2;
    ASSERT_TRUE(stage->Load(5, 0, 77));
    EXPECT_EQ(stage->loadArg, 77);
    EXPECT_EQ(stage->weather, 2);
    EXPECT_EQ(stage->stageStateFlags & (CActionStage::kCameraFollow | CActionStage::kWaterOn |
                                        CActionStage::kWaterLuminance),
              CActionStage::kCameraFollow | CActionStage::kWaterOn | CActionStage::kWaterLuminance);
    EXPECT_EQ(stage->HasRain(), 1);
    EXPECT_EQ(stage->streaming.pendingLimitPlusOne, 3);
    stage->Update();
    for (float v : stage->cameraGroundOffset) EXPECT_EQ(v, 0.0f);  // following, but no camera manager
    EXPECT_EQ(stage->streaming.maxAreaLoads, 1);
    const float below[4] = {0, 1.89f, 0, 0};
    const float at[4] = {0, 1.9f, 0, 0};
    EXPECT_EQ(stage->IsBelowRainFloor(below), 1);
    EXPECT_EQ(stage->IsBelowRainFloor(at), 0);
    // A stage without its record: no range checks, never below the floor.
    ASSERT_TRUE(stage->Load(40, 0, 0));
    EXPECT_EQ(stage->HasRain(), 0);
    EXPECT_EQ(stage->IsBelowRainFloor(below), 0);
    ASSERT_TRUE(stage->Load(0, 0, 0));
    EXPECT_EQ(stage->streaming.maxAreaLoads, 4);
}

TEST_F(StageActionTest, ReadinessPrepThenCommonThenLoadedOneFrameLater) {
    ASSERT_TRUE(stage->Load(5, 0, 0));
    HandIo* prep = AddHandArea(*stage, "PREP/prep.txt");
    HandIo* common = AddHandArea(*stage, "ARCMN/arcmn.txt");
    HandIo* ar3 = AddHandArea(*stage, "AR3/ar3.txt");
    (void)ar3;
    (void)prep;
    stage->streaming.areas[2]->forcedWant = 1;
    // PREP has no pack; ARCMN's pack has not arrived.
    stage->Update();
    EXPECT_EQ(stage->stageStateFlags & 7u, CActionStage::kPrepReady);
    stage->Update();
    EXPECT_EQ(stage->stageStateFlags & 7u, CActionStage::kPrepReady);
    common->loaded = true;
    stage->Update();
    EXPECT_EQ(stage->stageStateFlags & 7u, CActionStage::kPrepReady | CActionStage::kCommonReady);
    EXPECT_EQ(stage->IsLoaded(), 0);
    // The numbered area loads next (one pack at a time off the district).
    for (int i = 0; i < 4 && !stage->IsLoaded(); ++i) {
        for (const auto& a : stage->streaming.areas)
            if (auto* io = dynamic_cast<HandIo*>(a->Io())) io->loaded = true;
        stage->Update();
    }
    EXPECT_EQ(stage->IsLoaded(), 1);
    EXPECT_EQ(stage->loadedStepCount, 1u);
    EXPECT_EQ(stage->AreAllAreasReady(), 1);
    EXPECT_EQ(stage->IsStreamingIdle(), 1);
    EXPECT_FLOAT_EQ(stage->meshHeightLimits[2], -46.5f);
    // The load test must be ready too.
    stage->loadTest->ready = false;
    EXPECT_EQ(stage->IsLoaded(), 0);
    stage->loadTest->ready = true;

    // ResetAreas returns to loading; the loaded step runs again once every area has settled.
    stage->ResetAreas();
    EXPECT_EQ(stage->IsLoaded(), 0);
    stage->Update();
    EXPECT_EQ(stage->IsLoaded(), 1);
    EXPECT_EQ(stage->loadedStepCount, 2u);
}

TEST_F(StageActionTest, StageWithoutAreasLoadsOnTheSecondFrame) {
    ASSERT_TRUE(stage->Load(0, 0, 0));
    EXPECT_EQ(stage->streaming.areas.size(), 0u);  // no profile could be read
    stage->Update();
    EXPECT_EQ(stage->IsLoaded(), 0);
    stage->Update();
    EXPECT_EQ(stage->IsLoaded(), 1);
    EXPECT_EQ(stage->districtHeapReserved, 1);
    EXPECT_FLOAT_EQ(stage->meshHeightLimits[2], -106.5f);
    EXPECT_FLOAT_EQ(stage->meshHeightLimits[3], -100.0f);
    stage->Unload();
    EXPECT_EQ(stage->districtHeapReserved, 0);
    EXPECT_EQ(stage->m_stageId, -1);
    EXPECT_EQ(stage->stageStateFlags, 0u);
}

TEST_F(StageActionTest, AbortStopsUpdatesUntilUnload) {
    EXPECT_EQ(stage->AbortLoading(), 1);  // no stage
    ASSERT_TRUE(stage->Load(5, 0, 0));
    HandIo* common = AddHandArea(*stage, "ARCMN/arcmn.txt");
    stage->Update();  // ARCMN starts loading its pack
    EXPECT_EQ(stage->AbortLoading(), 0);
    EXPECT_EQ(common->cancels, 1);
    EXPECT_EQ(stage->suspended, 1);
    const uint32_t flags = stage->stageStateFlags;
    common->loaded = true;
    stage->Update();
    stage->Update();
    EXPECT_EQ(stage->stageStateFlags, flags);  // suspended: nothing moves
    stage->Unload();
    EXPECT_EQ(stage->suspended, 0);
    EXPECT_EQ(stage->m_stageId, -1);
}

TEST_F(StageActionTest, NamedFlagLookupsFormatTheStagesNames) {
    ASSERT_TRUE(stage->Load(0, 0, 0));
    CScenarioState::s_bitNames[0] = {3, 4, "STID_ST_HAZURO_SCN012"};
    CScenarioState::s_bitNames[1] = {6, 7, "STID_ST_HAZURO(RNG)_RNG005"};
    CScenarioState::s_bitNames[2] = {6, 8, "STID_ST_HAZURO(RNG)_RNG005_SND"};
    CScenarioState::s_bitNames[3] = {3, 11, "STID_ST_HAZURO_AR12"};
    // No groups yet: every lookup is none.
    EXPECT_EQ(stage->GetSceneFlagIndex(12), -1);
    EXPECT_EQ(stage->GetRangeFlagIndex(5), -1);
    EXPECT_EQ(stage->GetAreaFlagIndex("AR12/"), -1);
    stage->sceneFlagGroup[0] = 3;
    stage->rangeFlagGroup[0] = 6;
    EXPECT_EQ(stage->GetSceneFlagIndex(12), 4);
    EXPECT_EQ(stage->GetSceneFlagIndex(13), -1);
    EXPECT_EQ(stage->GetSceneFlagIndex(255), -1);
    EXPECT_EQ(stage->GetRangeFlagIndex(5), 7);
    EXPECT_EQ(stage->GetRangeSoundFlagIndex(5), 8);
    EXPECT_EQ(stage->GetAreaFlagIndex("AR12/"), 11);
    EXPECT_EQ(stage->GetAreaFlagIndex(""), -1);
    // A name past 64 characters is not looked up.
    const std::string longDir(70, 'D');
    EXPECT_EQ(stage->GetAreaFlagIndex(longDir.c_str()), -1);
}

TEST_F(StageActionTest, AnAreaTakesItsScenarioFlagFromTheStagesNameAndItsDirectory) {
    // The area is handed another scenario name: the flag still follows the stage's own.
    CScenarioState::s_bitNames[0] = {3, 11, "STID_ST_HAZURO_AR12"};
    CScenarioState::s_bitNames[1] = {3, 12, "STID_X_AR12"};
    stage->sceneFlagGroup[0] = 3;
    ASSERT_TRUE(stage->Load(0, 0, 0));
    AddHandArea(*stage, "AR12/ar12.txt");
    AddHandArea(*stage, "AR13/ar13.txt");
    const size_t n = stage->streaming.areas.size();
    ASSERT_GE(n, 2u);
    EXPECT_EQ(stage->streaming.areas[n - 2]->sceneFlagIndex, 11);
    EXPECT_EQ(stage->streaming.areas[n - 1]->sceneFlagIndex, -1) << "no flag of that name";
}

TEST_F(StageActionTest, RangeCheckAnswersOnlyOnALoadedStageInRainOrWet) {
    // Stage 5 has the rain bit and its rain floor at 0; the point stands above it under open sky.
    std::vector<zelk_test::StageFlagSpec> records(6);
    records[5].stageBits = 0x1000;
    SetFlagTable(records);
    const float p[4] = {1, 1, 1, 0};
    const float below[4] = {1, -1, 1, 0};
    for (int32_t weather : {0, 1, 2}) {
        g_GameWeather = weather;
        ASSERT_TRUE(stage->Load(5, 0, 0));
        EXPECT_EQ(stage->QueryRangeCheck(p), 0) << "not loaded yet";
        stage->Update();
        stage->Update();
        ASSERT_EQ(stage->IsLoaded(), 1);
        EXPECT_EQ(stage->QueryRangeCheck(p), weather == 0 ? 0 : 1) << weather;
        EXPECT_EQ(stage->QueryRangeCheck(below), 0) << weather;
        // The rain effects run only in rain or wet weather, and stop with the stage.
        EXPECT_EQ(stage->rain->effectsStarted, weather == 0 ? 0 : 1) << weather;
        stage->Unload();
        EXPECT_EQ(stage->rain->effectsStarted, 0) << weather;
    }
}

TEST_F(StageActionTest, StageEntryAppliesTheRecordsWindAndTheActionAdvancesIt) {
    std::vector<zelk_test::StageFlagSpec> records(6);
    records[5].windYaw = 0x4000;
    records[5].windPitch = 0;
    records[5].windMax = 1.5f;
    records[5].windMin = 0.25f;
    records[5].windPeriod = 2.0f;
    SetFlagTable(records);
    ASSERT_EQ(g_pStageWind, stage->wind);
    ASSERT_TRUE(stage->Load(5, 0, 0));
    // The maximum is a float in the record's integer word: read back as the same float.
    EXPECT_FLOAT_EQ(stage->wind->power.maxStrength, 1.5f);
    EXPECT_FLOAT_EQ(stage->wind->power.minimum, 0.25f);
    EXPECT_FLOAT_EQ(stage->wind->power.amplitude, 1.25f);
    EXPECT_FLOAT_EQ(stage->wind->power.period, 2.0f);
    CStageWind expected;
    expected.ApplyStageSettings(0x4000, 0, 1.5f, 0.25f, 2.0f);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(stage->wind->dir.baseDir[i], expected.dir.baseDir[i]) << i;
    const uint32_t phase = stage->wind->power.phase;
    stage->Update();
    EXPECT_NE(stage->wind->power.phase, phase);
    EXPECT_GE(stage->wind->GetPower(), 0.25f);
    EXPECT_LE(stage->wind->GetPower(), 1.5f);
    stage.reset();
    EXPECT_EQ(g_pStageWind, nullptr);
}

TEST_F(StageActionTest, RainSceneFlagFollowsTheWeatherFromEntryToUnload) {
    char stid[64];
    ASSERT_TRUE(stage::StageScenarioName(5, stid, sizeof stid));
    CScenarioState::s_bitNames[0] = {3, 9, {}};
    std::snprintf(CScenarioState::s_bitNames[0].name, sizeof CScenarioState::s_bitNames[0].name, "%.40s_SCN000", stid);
    stage->sceneFlagGroup[5] = 3;
    for (int32_t weather : {0, 1, 2}) {
        g_GameWeather = weather;
        ASSERT_TRUE(stage->Load(5, 0, 0));
        EXPECT_EQ(CScenarioState::TestFlag(3, 9, 1), weather != 0 ? 1 : 0) << weather;
        stage->Unload();
        EXPECT_EQ(CScenarioState::TestFlag(3, 9, 0), 1) << weather;
    }
}

TEST_F(StageActionTest, MeshUpdateListKeepsTheFirst128AndCountsEveryRequest) {
    static int dummy[130];
    for (int i = 0; i < 130; ++i) stage->RegisterMeshUpdate(&dummy[i]);
    EXPECT_EQ(stage->meshUpdateCount, 128);
    EXPECT_EQ(stage->meshUpdateRequests, 130);
    EXPECT_EQ(stage->meshUpdateList[127], &dummy[127]);
}

TEST_F(StageActionTest, ShadowListsCutAt64AndEmptyWhenHidden) {
    EXPECT_EQ(stage->CollectShadowMeshesA(), nullptr);  // no stage
    ASSERT_TRUE(stage->Load(5, 0, 0));
    AddHandArea(*stage, "ARCMN/arcmn.txt");
    // Two running blocks of 40 shadow meshes each in list A, and one in list B.
    static int meshes[81];
    auto running = [](CActionStage* s) {
        auto b = std::make_unique<stage::CStageData>(s, stage::StageProfileEntry{}, nullptr, 1, 0,
                                                     std::make_unique<stage::CFileStageProfile>(),
                                                     "data/stage/PROFILE/X/a.txt");
        b->state = stage::kDataRunning;
        return b;
    };
    auto& blocks = stage->streaming.areas[0]->blocks;
    blocks.clear();
    for (int k = 0; k < 2; ++k) {
        auto b = running(stage.get());
        for (int i = 0; i < 40; ++i) b->shadowMeshes[0].push_back(&meshes[k * 40 + i]);
        blocks.push_back(std::move(b));
    }
    auto loading = running(stage.get());
    loading->state = stage::kDataWaitFiles;  // not running: left out
    loading->shadowMeshes[1].push_back(&meshes[80]);
    blocks.push_back(std::move(loading));
    auto withB = running(stage.get());
    withB->shadowMeshes[1].push_back(&meshes[80]);
    blocks.push_back(std::move(withB));

    void* const* a = stage->CollectShadowMeshesA();
    int n = 0;
    while (a[n] != nullptr) ++n;
    EXPECT_EQ(n, 64);
    EXPECT_EQ(a[63], &meshes[63]);
    void* const* b = stage->CollectShadowMeshesB();
    EXPECT_EQ(b[0], &meshes[80]);
    EXPECT_EQ(b[1], nullptr);
    stage->SetFlag3(1);
    EXPECT_EQ(stage->CollectShadowMeshesA()[0], nullptr);
    stage->SetFlag3(0);
    EXPECT_EQ(stage->CollectShadowMeshesA()[0], &meshes[0]);
}

// With the action manager: the stage is found by id, drives IsStageLoaded and sets the camera clip.
class StageActionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(116, nullptr));
        stage = dynamic_cast<CActionStage*>(CreateAction(7, nullptr));
        ASSERT_NE(stage, nullptr);
        ASSERT_NE(cameras, nullptr);
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        StageLoadedStandIn = true;
        StageFlagsStandIn = 0;
    }
    CActionManager* manager = nullptr;
    CActionCameraManager* cameras = nullptr;
    CActionStage* stage = nullptr;
};

TEST_F(StageActionManagerTest, IsStageLoadedFollowsTheStageOnceOneIsAskedFor) {
    StageLoadedStandIn = true;
    StageFlagsStandIn = 0x20;
    EXPECT_TRUE(IsStageLoaded());  // no stage yet: the stand-in answer
    EXPECT_EQ(GetStageFlags(), 0x20u);
    EXPECT_FALSE(IsHazuroStage());
    ASSERT_TRUE(stage->Load(0, 0, 0));
    EXPECT_TRUE(IsHazuroStage());
    EXPECT_FALSE(IsStageLoaded());
    EXPECT_EQ(GetStageFlags(), 0u);
    stage->Update();
    stage->Update();
    EXPECT_TRUE(IsStageLoaded());
    stage->Unload();
    StageLoadedStandIn = false;
    EXPECT_FALSE(IsStageLoaded());
}

// A stage's cameras leave with it: unloading removes them from the camera manager and empties its stage list,
// so that the next stage starts from none.
TEST_F(StageActionManagerTest, UnloadingRemovesTheStagesCameras) {
    ASSERT_TRUE(stage->Load(0, 0, 0));
    struct Record : CFileCamera {
        explicit Record(const char* text) : CFileCamera(nullptr, 2, kFileLoadAlloc, 0) {
            Parse(text, static_cast<uint32_t>(std::strlen(text)));
        }
    };
    Record pan("ID 5 NAME PAN CAM 0 PERS 40");
    CFileCamera* records[1] = {&pan};
    cameras->RegisterStageCameras(records, 1);
    ASSERT_EQ(cameras->GetStageCameraCount(), 1u);
    const int32_t id = cameras->GetStageCameraIds()[0];
    ASSERT_NE(cameras->FindCamera(id), nullptr);
    stage->Unload();
    EXPECT_EQ(cameras->GetStageCameraCount(), 0u);
    EXPECT_EQ(cameras->GetStageCameraIds(), nullptr);
    EXPECT_EQ(cameras->FindCamera(id), nullptr);
}

TEST_F(StageActionManagerTest, ClipDistancesFromTheRecordOrTheDefaults) {
    std::vector<zelk_test::StageFlagSpec> records(3);
    records[1].nearClip = 0.5f;
    records[1].farClip = 300.0f;
    records[2].nearClip = -1.0f;
    records[2].farClip = 0.0f;
    const std::string bytes = zelk_test::StageFlagFile(records);
    ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(stage->Load(1, 0, 0));
    EXPECT_FLOAT_EQ(cameras->m_nearClip, 0.5f);
    EXPECT_FLOAT_EQ(cameras->m_farClip, 300.0f);
    ASSERT_TRUE(stage->Load(2, 0, 0));
    EXPECT_FLOAT_EQ(cameras->m_nearClip, 0.1f);
    EXPECT_FLOAT_EQ(cameras->m_farClip, 1000.0f);
    // The light grid and crowd managers live with the stage.
    EXPECT_NE(GetActionById(122), nullptr);
    EXPECT_NE(GetActionById(129), nullptr);
    stage->Unload();
    EXPECT_EQ(GetActionById(122), nullptr);
    EXPECT_EQ(GetActionById(129), nullptr);
}

namespace {
namespace stageact_action {
std::vector<std::string> g_drawLog;
void LogDraw(stage::CStageData* b, int32_t what, int32_t walk) {
    g_drawLog.push_back(std::to_string(b->loadMode) + ":" + std::to_string(what) + "/" + std::to_string(walk));
}
void LogRipple() { g_drawLog.push_back("ripple"); }
}  // namespace stageact_action
}  // namespace

TEST_F(StageActionTest, BlockDrawsWalkEveryBlockBeforeTheNextWalkAndOnlyWhenLoaded) {
    ASSERT_TRUE(stage->Load(5, 0, 0));
    AddHandArea(*stage, "ARCMN/arcmn.txt");
    auto& blocks = stage->streaming.areas[0]->blocks;
    blocks.clear();
    for (int32_t id : {1, 2})  // the load mode tells the two blocks apart in the log
        blocks.push_back(std::make_unique<stage::CStageData>(stage.get(), stage::StageProfileEntry{}, nullptr, 1, id,
                                                             std::make_unique<stage::CFileStageProfile>(),
                                                             "data/stage/PROFILE/X/a.txt"));
    stage::g_stageDataHooks.draw = &LogDraw;
    stage::g_stageDataHooks.bindRippleTextures = &LogRipple;
    g_drawLog.clear();
    stage->DrawReflection();
    stage->DrawWater();
    stage->Draw();
    EXPECT_TRUE(g_drawLog.empty());  // not loaded yet
    stage->streaming.areas[0]->forcedWant = 0;
    stage->Update();
    stage->Update();
    ASSERT_EQ(stage->IsLoaded(), 1);
    stage->DrawReflection();
    EXPECT_EQ(g_drawLog, (std::vector<std::string>{"1:1/0", "2:1/0", "1:1/1", "2:1/1"}));
    g_drawLog.clear();
    stage->DrawWater();  // no water on this stage: no ripple textures
    stage->DrawWaterLuminanceMap();
    EXPECT_EQ(g_drawLog, (std::vector<std::string>{"1:2/0", "2:2/0", "1:2/1", "2:2/1", "1:3/0", "2:3/0"}));
    g_drawLog.clear();
    stage->stageStateFlags |= CActionStage::kWaterOn;
    stage->DrawWater();
    ASSERT_FALSE(g_drawLog.empty());
    EXPECT_EQ(g_drawLog[0], "ripple");
    g_drawLog.clear();
    stage->SetFlag3(1);
    EXPECT_EQ(static_cast<stage::CStageData*>(blocks[0].get())->hidden, 1);  // told every block
    stage->Draw();
    EXPECT_TRUE(g_drawLog.empty());  // hidden
    stage->SetFlag3(0);
    stage->Draw();
    EXPECT_EQ(g_drawLog, (std::vector<std::string>{"1:0/0", "2:0/0"}));
    stage::g_stageDataHooks = {};
    // The generic fan-out reaches every block, and nothing once the stage is not loaded.
    stage->ForEachStageData(&stage::CStageData::CancelLoads);
    for (auto& b : blocks) EXPECT_EQ(b->Status(), stage::kDataCancelled);
    for (auto& b : blocks) b->SetStatus(stage::kDataReady);
    stage->ResetAreas();
    stage->ForEachStageData(&stage::CStageData::CancelLoads);
    for (auto& b : blocks) EXPECT_EQ(b->Status(), stage::kDataReady);
}

namespace {
namespace stageact_action {
struct CountedMesh {
    std::atomic<int32_t> updates{0};
    int32_t lastFrameSeen = -1;  // written only by the thread that updates this mesh
};
std::atomic<int32_t> g_clipFrame{0};
void UpdateCountedMesh(void* mesh) {
    auto* m = static_cast<CountedMesh*>(mesh);
    m->updates.fetch_add(1, std::memory_order_relaxed);
    m->lastFrameSeen = g_clipFrame.load(std::memory_order_relaxed);
}
}  // namespace stageact_action
}  // namespace

TEST_F(StageActionTest, ClipSetupUpdatesTheFirst128MeshesOnTheTaskThreadsAndWaitsForThem) {
    ASSERT_TRUE(stage->Load(5, 0, 0));
    AddHandArea(*stage, "ARCMN/arcmn.txt");
    stage->streaming.areas[0]->forcedWant = 0;
    stage->Update();
    stage->Update();
    ASSERT_EQ(stage->IsLoaded(), 1);
    // The blocks keep pointers to the meshes until the fixture tears the stage down, after this body ends.
    static CountedMesh meshes[130];
    for (CountedMesh& m : meshes) {
        m.updates.store(0);
        m.lastFrameSeen = -1;
    }
    auto& blocks = stage->streaming.areas[0]->blocks;
    blocks.clear();
    for (int k = 0; k < 2; ++k) {
        auto b = std::make_unique<stage::CStageData>(stage.get(), stage::StageProfileEntry{}, nullptr, 1, 0,
                                                     std::make_unique<stage::CFileStageProfile>(),
                                                     "data/stage/PROFILE/X/a.txt");
        b->state = stage::kDataRunning;
        b->visible = 1;
        for (int i = 0; i < 65; ++i) b->updateMeshes.push_back(&meshes[k * 65 + i]);
        blocks.push_back(std::move(b));
    }
    CActionStage::s_meshUpdate = &UpdateCountedMesh;
    ASSERT_EQ(vqd::handle_table_init(4096), 0u);
    ASSERT_EQ(vqd::mt_task_start(4), 0u);
    ASSERT_GE(vqd::mt_task_count(), 2u);  // the loop has task threads to spread over
    constexpr int kFrames = 40;
    for (int frame = 0; frame < kFrames; ++frame) {
        g_clipFrame.store(frame);
        StageCameraCutFlag = 1;
        stage->ClipSetup();
        EXPECT_EQ(stage->meshUpdateCount, 128);
        EXPECT_EQ(stage->meshUpdateRequests, 130);
        EXPECT_EQ(StageCameraCutFlag, 0);
        // Every stored mesh was updated before ClipSetup returned.
        for (int i = 0; i < 128; ++i) ASSERT_EQ(meshes[i].lastFrameSeen, frame) << i;
    }
    vqd::mt_task_stop();
    vqd::handle_table_release();
    CActionStage::s_meshUpdate = nullptr;
    for (int i = 0; i < 128; ++i) EXPECT_EQ(meshes[i].updates.load(), kFrames) << i;
    EXPECT_EQ(meshes[128].updates.load(), 0);  // dropped past the list's capacity
    EXPECT_EQ(meshes[129].updates.load(), 0);
    // A hidden (not visible) block registers nothing.
    static_cast<stage::CStageData*>(blocks[1].get())->visible = 0;
    stage->ClipSetup();
    EXPECT_EQ(stage->meshUpdateRequests, 65);
}

TEST_F(StageActionManagerTest, TearingDownTheActionsWithAStageStillLoadedReleasesItsManagersOnce) {
    ASSERT_TRUE(stage->Load(3, 0, 0));
    stage->Update();
    stage->Update();
    ASSERT_EQ(stage->IsLoaded(), 1);
    ASSERT_NE(GetActionById(129), nullptr);
    // TearDown destroys every action with the stage loaded; the sanitizer builds check nothing is freed twice.
}

TEST_F(StageActionManagerTest, CameraFollowingOffsetTracksTheCurrentCameraOrStaysZero) {
    std::vector<zelk_test::StageFlagSpec> records(2);
    records[1].stageBits = 0x100;
    const std::string bytes = zelk_test::StageFlagFile(records);
    ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(stage->Load(1, 0, 0));
    auto* cam = new CCameraStatic();
    const float eye[4] = {12.0f, 5.0f, -7.0f, 0.0f};
    cam->SetEye(eye);
    const uint32_t id = cameras->AddCamera(cam);
    ASSERT_NE(id, kCameraIdFailure);
    cameras->SetCurrentCamera(int32_t(id), 0);
    stage->Update();
    EXPECT_FLOAT_EQ(stage->cameraGroundOffset[0], 12.0f);
    EXPECT_FLOAT_EQ(stage->cameraGroundOffset[1], 0.0f);
    EXPECT_FLOAT_EQ(stage->cameraGroundOffset[2], -7.0f);
    // A stage without camera-following keeps it zero.
    ASSERT_TRUE(stage->Load(0, 0, 0));
    stage->Update();
    for (float v : stage->cameraGroundOffset) EXPECT_EQ(v, 0.0f);
}

TEST_F(StageActionManagerTest, TheRippleFieldFollowsTheCameraFromTheStageOnlyWhileWaterIsOn) {
    std::vector<zelk_test::StageFlagSpec> records(2);
    records[1].stageBits = 0x200;
    records[1].waterParam = 20.0f;  // the ripple area's width
    const std::string bytes = zelk_test::StageFlagFile(records);
    ASSERT_TRUE(stage->stageFlags->Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    auto* cam = new CCameraStatic();
    const float eye[4] = {0.0f, 5.0f, 0.0f, 0.0f}, target[4] = {0.0f, 5.0f, -10.0f, 0.0f};
    cam->SetEye(eye);
    cam->SetTarget(target);
    cam->SetFovAngle16(0x4000);  // sine 1: the centre lies half the area's width ahead
    const uint32_t id = cameras->AddCamera(cam);
    ASSERT_NE(id, kCameraIdFailure);
    cameras->SetCurrentCamera(int32_t(id), 0);

    ASSERT_TRUE(stage->Load(1, 0, 0));
    ASSERT_NE(stage->stageStateFlags & CActionStage::kWaterOn, 0u);
    const CRippleManager* ripples = CRippleManager::Get();
    ASSERT_NE(ripples, nullptr);
    const float* centre = ripples->m_centres[ripples->m_current];
    const uint32_t savedRandom = g_Random15State;
    // The camera manager's own frame leaves the field alone; the stage's frame moves it.
    cameras->Update();
    EXPECT_EQ(centre[2], 0.0f);
    stage->Update();
    EXPECT_NEAR(centre[1], 5.0f, 1e-5f);
    EXPECT_NEAR(centre[2], -10.0f, 0.05f);
    EXPECT_NEAR(centre[0], 0.0f, 0.05f);
    EXPECT_NE(g_Random15State, savedRandom) << "the jitter draws from the shared generator";
    // Another camera, looking along +x with a narrower view: the centre follows it, farther out.
    auto* side = new CCameraStatic();
    const float sideEye[4] = {4.0f, 2.0f, 0.0f, 0.0f}, sideTarget[4] = {9.0f, 2.0f, 0.0f, 0.0f};
    side->SetEye(sideEye);
    side->SetTarget(sideTarget);
    side->SetFovAngle16(0x2000);
    const uint32_t sideId = cameras->AddCamera(side);
    ASSERT_NE(sideId, kCameraIdFailure);
    cameras->SetCurrentCamera(int32_t(sideId), 0);
    stage->Update();
    const float* moved = ripples->m_centres[ripples->m_current];
    EXPECT_NEAR(moved[0], 4.0f + 10.0f / vqd::angle16_sin(0x2000), 0.05f);
    EXPECT_NEAR(moved[1], 2.0f, 1e-5f);
    EXPECT_NEAR(moved[2], 0.0f, 0.05f);

    // Without water the stage leaves a ripple field it does not own (a cut-scene's) where it is.
    ASSERT_TRUE(stage->Load(0, 0, 0));
    ASSERT_EQ(stage->stageStateFlags & CActionStage::kWaterOn, 0u);
    ASSERT_EQ(CRippleManager::Get(), nullptr);
    CRippleManager::Create();
    WaterState::SetRippleAreaSize(20.0f);
    const CRippleManager* other = CRippleManager::Get();
    ASSERT_NE(other, nullptr);
    stage->Update();
    cameras->Update();
    EXPECT_EQ(other->m_centres[other->m_current][2], 0.0f);
    CRippleManager::Destroy();
    WaterState::Reset();
}

// The water pass hands the water shaders the mirrored image (slot 10, with its scale in register 209) and
// the copy of the picture drawn so far (slot 9), each only while its owner exists.
TEST_F(StageActionTest, TheWaterPassBindsTheReflectionAndTheRefractionCopyWhileTheyExist) {
    ASSERT_TRUE(stage->Load(5, 0, 0));
    AddHandArea(*stage, "ARCMN/arcmn.txt");
    stage->streaming.areas[0]->blocks.clear();
    stage->streaming.areas[0]->forcedWant = 0;
    stage->Update();
    stage->Update();
    ASSERT_EQ(stage->IsLoaded(), 1);
    stage->stageStateFlags |= CActionStage::kWaterOn;
    WaterState::Reset();
    WaterState::SetRippleAreaSize(50.0f);
    vqd::render_context* previous = vqd::gs_current_render_context();
    auto context = std::make_unique<vqd::render_context>();
    vqd::gs_set_current_render_context(context.get());
    constexpr uint32_t kUntouched = 0x1234;
    struct Case {
        bool reflection, surface;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        if (c.reflection) WaterState::EnableReflection(0);
        else WaterState::DisableReflection(0);
        if (c.surface) WaterState::CreateSurfaceObject();
        else WaterState::DeleteSurfaceObject();
        context->ps_textures[9] = context->ps_textures[10] = kUntouched;
        context->ps_registers[209].v[0] = context->ps_registers[209].v[1] = -1.0f;
        stage->DrawWater();
        const std::string what = std::string(c.reflection ? "reflection" : "no reflection") +
                                 (c.surface ? ", surface" : ", no surface");
        EXPECT_EQ(context->ps_textures[10], c.reflection ? uint32_t(CRenderTarget::GetTextureId(9)) : kUntouched)
            << what;
        EXPECT_FLOAT_EQ(context->ps_registers[209].v[0], c.reflection ? 0.5f : -1.0f) << what;
        EXPECT_FLOAT_EQ(context->ps_registers[209].v[1], c.reflection ? 1.0f : -1.0f) << what;
        EXPECT_EQ(context->ps_textures[9], c.surface ? uint32_t(CRenderTarget::GetTextureId(11)) : kUntouched)
            << what;
    }
    vqd::gs_set_current_render_context(previous);
    WaterState::Reset();
}

TEST_F(StageActionManagerTest, LoadResetsTheScreenEffectsAndUnloadDropsTheStagesParticlesAndEffectState) {
    CScreenEffectManager screen;
    const ColorCorrectParams look;
    screen.RequestStatic(kScreenEffectColorCorrect, &look);
    const FadeParams fade;
    screen.RequestStatic(kScreenEffectFade, &fade);
    uint8_t region[284] = {};
    screen.SetColorCorrectData(3, region, sizeof region);
    ScreenEffectManagerSlot() = &screen;
    auto* particles = dynamic_cast<CActionPtcMan*>(CreateAction(kActionIdPtcMan, nullptr));
    ASSERT_NE(particles, nullptr);
    ASSERT_TRUE(stage->Load(1, 0, 0));
    // The load leaves the stage before's effects behind: no animation, no region look, no saved stage look.
    EXPECT_EQ(screen.Effect(kScreenEffectColorCorrect)->Head(), nullptr);
    EXPECT_EQ(screen.Effect(kScreenEffectFade)->Head(), nullptr);
    EXPECT_EQ(screen.ColorCorrect()->regions[3], nullptr);
    EXPECT_EQ(screen.haveStageColorCorrect, 0);
    EXPECT_EQ(screen.ccApplied, 0);
    particles->Play(10);
    particles->Play(11);
    const int32_t effectResets = EffectStageStateResetCount();
    OccluderSet::Create();
    Occluder* someOccluders[1] = {};
    g_pOccluderSet->occluders = someOccluders;
    g_pOccluderSet->occluderCount = 1;
    stage->Unload();
    EXPECT_EQ(g_pOccluderSet->occluders, nullptr);  // the occlusion files went with the areas
    EXPECT_EQ(g_pOccluderSet->occluderCount, 0);
    OccluderSet::Destroy();
    EXPECT_EQ(particles->LiveCount(), 0u);
    EXPECT_EQ(particles->m_killAllCalls, 1);
    EXPECT_EQ(particles->m_unloadedGroup, 1);
    EXPECT_EQ(EffectStageStateResetCount(), effectResets + 1);
    // Nothing more when no stage is loaded.
    stage->Unload();
    EXPECT_EQ(particles->m_killAllCalls, 1);
    EXPECT_EQ(EffectStageStateResetCount(), effectResets + 1);
    ScreenEffectManagerSlot() = nullptr;
}

TEST_F(StageActionTest, TheSuiteStageSearchesItsPropAtLoadAndItsTriggerFollowsFlag825) {
    CScenarioState::SetNamedFlag(CActionStage::kSuiteFlagSlot, 0);
    ASSERT_TRUE(stage->Load(54, 0, 0));
    stage->Update();
    stage->Update();
    ASSERT_EQ(stage->IsLoaded(), 1);
    // The bed is looked for; no block holds it, so its slot stays empty and the frame's update passes over it.
    EXPECT_EQ(stage->specialMeshes.count, 1u);
    EXPECT_EQ(stage->specialMeshes.slots[0], nullptr);
    const float near[4] = {-1.0f, 0.0f, 2.0f, 1.0f}, far[4] = {-1.0f, 0.0f, 1.5f, 1.0f};
    EXPECT_NE(stage->TestSuiteStagePoint(near), nullptr);
    EXPECT_EQ(stage->TestSuiteStagePoint(far), nullptr);  // exactly 1.5 away
    CScenarioState::SetNamedFlag(CActionStage::kSuiteFlagSlot, 1);
    EXPECT_EQ(stage->TestSuiteStagePoint(near), nullptr);
    stage->Unload();
    EXPECT_EQ(stage->specialMeshes.count, 0u);
    ASSERT_TRUE(stage->Load(3, 0, 0));  // a stage without props
    stage->Update();
    stage->Update();
    EXPECT_EQ(stage->specialMeshes.count, 0u);
    CScenarioState::SetNamedFlag(CActionStage::kSuiteFlagSlot, 0);
    EXPECT_EQ(stage->TestSuiteStagePoint(near), nullptr);
}

// Through the manager's frame, a stage that is still loading goes on loading under a popup (its update holds
// itself there only once every area is ready), and the camera manager runs its switches in the frozen mode,
// where each camera holds itself still; each holds in the modes it does not live under.
TEST_F(StageActionManagerTest, TheStageAndTheCamerasStepInTheModesTheyLiveUnder) {
    struct Resident {
        const char* name;
        std::function<void()> start;
        std::function<bool()> stepped;
        std::vector<uint32_t> steps;  // modes it steps in
        std::vector<uint32_t> holds;  // modes it holds still in
    };
    const Resident residents[] = {
        {"stage",
         [this] { ASSERT_TRUE(stage->Load(0, 0, 0)); },  // no areas: loaded in two steps
         [this] {
             const bool loaded = stage->IsLoaded() != 0;
             stage->Unload();
             return loaded;
         },
         {0, 3, 10},
         {4, 12, 18}},
        {"camera manager",
         [this] {
             cameras->RequestSwitch(static_cast<int32_t>(cameras->GetTestCameraId()), 1, 0);
         },
         [this] {
             const bool switched = cameras->GetCurrentCameraId() == int32_t(cameras->GetTestCameraId());
             cameras->RequestSwitch(static_cast<int32_t>(cameras->GetStaticCameraId()), 1, 0);
             cameras->Update();
             return switched;
         },
         {0, 10, 19},
         {3, 4, 12}},
    };
    manager->RunFrame();  // the residents' first frames
    for (const Resident& r : residents) {
        for (const bool expectSteps : {true, false}) {
            for (uint32_t mode : expectSteps ? r.steps : r.holds) {
                SCOPED_TRACE(testing::Message() << r.name << " in mode " << mode);
                if (mode != 0) zelk_test::HoldMode(*manager, mode);
                r.start();
                manager->RunFrame();
                manager->RunFrame();
                EXPECT_EQ(r.stepped(), expectSteps);
                if (mode != 0) zelk_test::ReleaseMode(*manager);
            }
        }
    }
}

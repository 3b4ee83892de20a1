// Loading and unloading a stage, and stopping a load that is still running.
#include <bit>
#include <cstdio>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_play_screen.h"
#include "src/effect/effect_stage_state.h"
#include "src/effect/screen_effect_manager.h"
#include "src/effect/weather_stage.h"
#include "src/file/file_manager.h"
#include "src/file/file_stage_flag.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh_stage.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/scene/occlusion.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_action.h"
#include "src/stage/stage_water.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/stage/stage_area_io.h"
#include "src/stage/stage_names.h"
#include "src/stage/stage_rain.h"
#include "src/stage/stage_profile.h"
#include "src/stage_parts/stage_parts_car.h"

namespace {
namespace stage_action_load {

constexpr int32_t kCameraManagerId = 116;
constexpr int32_t kSHLightManagerId = 122;
constexpr int32_t kCrowdManagerId = 129;

// Reads a profile through the file manager and waits for it; an empty profile when it is missing or the
// path does not fit.
std::unique_ptr<stage::CFileStageProfile> ReadProfile(const char* format, const char* a, const char* b) {
    char path[260];
    const int n = std::snprintf(path, sizeof path, format, a, b);
    if (n < 0 || size_t(n) >= sizeof path) {
        vqd::debug_printf_utf8("stage: profile path of %s does not fit\n", b);
        auto empty = std::make_unique<stage::CFileStageProfile>();
        empty->Parse(nullptr, 0);
        return empty;
    }
    stage::CFileStageProfileFile file(path, vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAllocFlagged, 1);
    file.WaitLoaded();
    return file.TakeProfile();
}

}  // namespace stage_action_load
}  // namespace

bool CActionStage::Load(int32_t newStageId, int32_t keepTime, int32_t newLoadArg) {
    using namespace stage_action_load;
    Unload();
    const char* folder = stage::StageFolderName(newStageId);
    if (folder == nullptr) {
        vqd::debug_printf_utf8("stage: no stage %d, nothing loaded\n", int(newStageId));
        return false;
    }
    m_stageId = newStageId;
    // The meshes read the current stage where they set up and walk (the district keeps its set-up in its own
    // heap): they see the stage being loaded from here on.
    g_StageId = newStageId;
    timeOfDay = g_GameTimeOfDay;
    weather = g_GameWeather;
    if (keepTime == 0) {
        if (newStageId == 58) timeOfDay = 1;
        if (newStageId == 102) timeOfDay = IsMissionFlagBit30() == 0 ? 1 : 0;
        if (CScenarioState::TestNamedFlag(627, 1) != 0)
            timeOfDay = (CScenarioState::TestNamedFlag(1296, 1) != 0 && CScenarioState::TestNamedFlag(1297, 0) != 0)
                            ? 0
                            : 1;
    }
    m_stageTime = timeOfDay;
    loadArg = newLoadArg;
    suppressDataRelink = 0;
    s_cutsceneHidesStageMeshes = 0;

    // The stage list: "data/stage/PROFILE/<ST>/<ST>.txt"; its entries name the areas' profiles.
    stageList = ReadProfile("data/stage/PROFILE/%s/%s.txt", folder, folder);
    streaming.Reset(newStageId, timeOfDay);
    streaming.flagGroup = sceneFlagGroup[newStageId] != kNoFlagGroup ? int32_t(sceneFlagGroup[newStageId])
                                                                     : stage::StageStreaming::kNoAreaFlagGroup;
    const StageFlagRecord* record = CurrentFlagRecord();
    streaming.pendingLimitPlusOne = record != nullptr ? record->pendingLimitPlusOne : 1;
    char stid[64];
    if (!stage::StageScenarioName(newStageId, stid, sizeof stid)) stid[0] = '\0';

    vqd::heap_push_category(vqd::eHEAP_CATEGORY_STAGE, 0);
    for (uint32_t i = 0; i < stageList->EntryCount(); ++i) {
        const stage::StageProfileEntry& entry = stageList->Entry(i);
        auto profile = ReadProfile("data/stage/PROFILE/%s/%s", folder, entry.name != nullptr ? entry.name : "");
        auto io = std::make_unique<stage::StageAreaArchiveIo>(this);
        stage::StageAreaArchiveIo* ioPtr = io.get();
        auto area = std::make_unique<stage::CStageArea>(&streaming, folder, entry, std::move(profile), std::move(io),
                                                        stid);
        ioPtr->SetArea(area.get());
        streaming.AddArea(std::move(area));
    }
    vqd::heap_pop_category();

    // Areas named by the record's area mask get their scenario flag set.
    if (record != nullptr) {
        for (const auto& a : streaming.areas) {
            if (!a || a->sceneFlagIndex < 0) continue;
            if ((record->areaMask >> (uint32_t(a->areaId) & 31u)) & 1u) streaming.SetAreaFlag(a->sceneFlagIndex, true);
        }
    }

    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerId));
    if (cameras != nullptr) {
        cameras->m_nearClip = record != nullptr && record->nearClip > 0.0f ? record->nearClip : 0.1f;
        cameras->m_farClip = record != nullptr && record->farClip > 0.0f ? record->farClip : 1000.0f;
    }

    if (g_pActionManager != nullptr) {
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        if (GetActionById(kSHLightManagerId) == nullptr) CreateAction(kSHLightManagerId, GetActionById(0));
        if (GetActionById(kCrowdManagerId) == nullptr) CreateAction(kCrowdManagerId, this);
        vqd::heap_pop_category();
    }

    if (g_pLightManager != nullptr) g_pLightManager->ResetLights();
    // A screen effect of the stage before (a blur, a flash) does not run on into this one.
    if (CScreenEffectManager* screen = GetScreenEffectManager()) {
        screen->ResetScene();
        screen->haveStageColorCorrect = 0;
        screen->StopAll(kScreenEffectColorCorrect);
        if (CScreenEffectColorCorrect* cc = screen->ColorCorrect()) cc->ClearRegions();
    }

    const uint32_t bits = record != nullptr ? record->stageBits : 0;
    if ((bits & 0x100) != 0) stageStateFlags |= kCameraFollow;
    if (record != nullptr) StageWaterOnLoad(&stageStateFlags, *record);
    if (wind != nullptr && record != nullptr) {
        // The maximum power is a float stored in the record's integer word.
        wind->ApplyStageSettings(record->wind16, record->wind20, std::bit_cast<float>(record->wind24),
                                 record->wind28, record->wind32);
    }
    if (cameras != nullptr) {
        if (CCameraBase* free = cameras->FindFreeCamera()) cameras->RequestSwitch(int32_t(free->GetCameraId()), 1, 0);
    }
    // A far-shadow element of the last stage's cut-scene does not carry over.
    g_EffectFarShadowSwitch = 0;
    streaming.maxAreaLoads = newStageId == ST_HAZURO ? 4 : 1;
    streaming.areaLoadsInFlight = 0;
    streaming.canStartAreaLoad = 1;
    if (rain != nullptr) rain->SetRainSceneFlag(weather);
    if (loadTest != nullptr) loadTest->Reset();
    screenMovie.Start(this);
    return true;
}

void CActionStage::Unload() {
    if (m_stageId == -1) return;
    if (!IsLoaded() || (suspended == 0 && !AreAllAreasReady())) {
        AbortLoading();
        if (g_pFileManager != nullptr) g_pFileManager->WaitAll();
    }
    screenMovie.Stop(this);
    ResetEffectStageState();
    specialMeshes = StageSpecialProps{};
    StageDisableWater(&stageStateFlags);
    if (auto* draw = dynamic_cast<CActionStageDraw*>(GetActionById(kStageDrawActionId))) draw->ReleaseSortObjects();
    // Leaving the stage drops the range bindings without running their leave operations: the ranges go
    // before the blocks that brought them, so a block going with the stage finds none of its own left.
    if (rangeChecks != nullptr) rangeChecks->UnloadRanges();
    // The areas go first (their blocks hold the area file the streaming points at), then the stage list.
    streaming.Reset(-1, timeOfDay);
    streaming.flagGroup = stage::StageStreaming::kNoAreaFlagGroup;
    streaming.areaFile = nullptr;
    stageAreaText = nullptr;
    currentAreaText = nullptr;
    stageList.reset();
    // The culling keeps no pointer into the occlusion files that went with the areas.
    OccluderSet::Clear();
    // The traffic's driver and car-light state goes with the stage, whether or not a car part was left.
    ResetStreetTrafficMeshes();
    firstDataValueA = -1;
    firstDataValueB = -1;
    // The stage's cameras go with it, and the free camera loses the stage's framing.
    if (auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)))
        cameras->UnregisterStageCameras();
    if (g_pLightManager != nullptr) g_pLightManager->ResetLights();
    // The stage's particles and the sources its blocks brought (group 1) go with it.
    if (CActionPtcMan* particles = GetPtcManager()) {
        particles->KillAll();
        particles->UnloadSourceGroup(1);
    }
    if (rain != nullptr) {
        rain->ClearRainSceneFlag(weather);
        rain->StopArea(weather);
    }
    if (stageConfig != nullptr) stageConfig->Release(stage::StageEffectConfigTakers());
    if (rain != nullptr) rain->Reset();
    if (loadTest != nullptr) loadTest->Reset();
    // A reactive-object pack of the stage goes with it.
    ReleaseReactiveObjectStagePack();
    if (CActionBase* crowd = GetActionById(stage_action_load::kCrowdManagerId)) crowd->DestroyNow();
    if (CActionBase* sh = GetActionById(stage_action_load::kSHLightManagerId)) sh->DestroyNow();
    SetFlag3(0);
    stageStateFlags = 0;
    if (districtHeapReserved != 0) {
        vqd::heap_destroy_sub_heap(vqd::eHEAP_CATEGORY_TEMP, 2);
        districtHeapReserved = 0;
    }
    suspended = 0;
    streaming.suspended = 0;
    m_stageId = -1;
    g_StageId = -1;
}

int32_t CActionStage::AbortLoading() {
    if (m_stageId == -1) return 1;
    suspended = 1;
    streaming.suspended = 1;
    bool settled = true;
    for (const auto& a : streaming.areas)
        if (a && !a->IsSettled()) settled = false;
    if (settled) return 1;
    for (const auto& a : streaming.areas)
        if (a) a->Abort();
    return 0;
}

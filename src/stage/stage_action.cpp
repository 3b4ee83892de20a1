#include "src/stage/stage_action.h"

#include "src/msg/scenario_state.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "engine/gs/transform_state.h"
#include "engine/model/model_instance.h"
#include "engine/system/task_thread.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_area_ranges.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/cutscene_switches.h"
#include "src/effect/effect_play_screen.h"
#include "src/effect/effect_reflection.h"
#include "src/effect/weather_stage.h"
#include "src/file/file_archive.h"
#include "src/file/file_kelth_coli.h"
#include "src/file/file_manager.h"
#include "src/file/file_stage_area.h"
#include "src/file/file_stage_flag.h"
#include "src/hact/hact_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/mesh_stage.h"
#include "src/scene/water.h"
#include "src/stage/stage_area_io.h"
#include "src/stage/stage_block_part_mesh.h"
#include "src/stage/stage_data_block.h"
#include "src/stage/stage_draw_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_mesh_render.h"
#include "src/stage/stage_names.h"
#include "src/stage/stage_prop_anim.h"
#include "src/stage/stage_rain.h"
#include "src/stage/stage_state.h"
#include "src/stage/stage_street_name.h"
#include "src/stage_parts/stage_parts_factory.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace {
namespace stage_action_impl {

constexpr int32_t kCameraManagerId = 116;
constexpr int32_t kStageDrawId = 8;
constexpr uint32_t kFadesFrozenMode = 19;  // the action manager's game mode in which no fade moves

CActionCameraManager* CameraManager() {
    return dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerId));
}

// "%s_SCN%03d"-style lookups: the formatted name in a flag group, -1 when it does not fit or the group is none.
int32_t FindNamedBit(uint16_t group, const char* format, const char* stid, uint32_t number) {
    if (group == CActionStage::kNoFlagGroup || stid == nullptr) return -1;
    char name[64];
    const int n = std::snprintf(name, sizeof name, format, stid, number);
    if (n < 0 || size_t(n) >= sizeof name) return -1;
    return CScenarioState::FindBitByName(group, name);
}

// The collision files of the player's area: its blocks in order, in each its "STCOLI" loaders in order.
void WalkPlayerAreaCollisionFiles(KelthColiVisitor visit, void* user) {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    if (stage == nullptr || visit == nullptr || stage->streaming.currentArea == nullptr) return;
    int32_t index = 0;
    for (const auto& block : stage->streaming.currentArea->blocks) {
        stage::CStageData* data = block ? block->AsStageData() : nullptr;
        if (data == nullptr) continue;
        CFileBase* const* files = data->LoaderArray(stage::kKindStColi);
        for (uint32_t i = 0; files != nullptr && i < data->Count(stage::kKindStColi); ++i)
            if (files[i] != nullptr) visit(static_cast<CFileKelthColi*>(files[i]), index, user);
        ++index;
    }
}

// The animated prop of `name` among every block's animations (the last in walk order), or null.
CStageAnimation* FindStagePropByModelName(const char* name, void* context) {
    const auto* stage = static_cast<const CActionStage*>(context);
    CStageAnimation* found = nullptr;
    if (stage == nullptr || name == nullptr) return nullptr;
    stage->VisitStageData([&found, name](stage::CStageData& block) {
        for (int32_t i = 0; block.render.animations != nullptr && i < block.render.animationCount; ++i) {
            CStageAnimation* a = block.render.animations[i];
            if (a != nullptr && std::strncmp(a->modelFileName, name, sizeof a->modelFileName) == 0) found = a;
        }
    });
    return found;
}

}  // namespace stage_action_impl
}  // namespace

CActionStage::CActionStage(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    streaming.stageAction = this;
    ClearFlagGroups();
    // A stage action made after the story state has built its stage table takes the table at once.
    if (const CScenarioState* state = CScenarioState::Get(); state != nullptr && state->stageTableBuilt != 0)
        TakeFlagGroups(state->stageGroups);
    // Under a popup the stage goes on streaming until every area is ready (its update holds itself there
    // after that); it steps in mode 10 too. The hide bit starts clear.
    m_modeMask |= 1u << 3 | 1u << 10;
    InitResources();
    // A walk installed before (a test's) is left in place.
    if (g_PlayerAreaCollisionFileWalk == nullptr)
        g_PlayerAreaCollisionFileWalk = &stage_action_impl::WalkPlayerAreaCollisionFiles;
    // Every mesh the clip set-up lists is a stage mesh: its update is the mesh's own per-frame walk.
    if (s_meshUpdate == nullptr) s_meshUpdate = [](void* mesh) { static_cast<CStageMesh*>(mesh)->Walk(); };
}

CActionStage::~CActionStage() {
    attachedObject.reset();
    if (g_pFileManager != nullptr) {
        g_pFileManager->CancelAll();
        g_pFileManager->WaitAll();
    }
    Unload();
    ReleaseResources();
    if (g_StageForEachBlock == &StageWalkLoadedBlocks) g_StageForEachBlock = nullptr;
    if (g_PlayerAreaCollisionFileWalk == &stage_action_impl::WalkPlayerAreaCollisionFiles)
        g_PlayerAreaCollisionFileWalk = nullptr;
    g_StageShadowGroupList = nullptr;
    if (g_StageReflectiveFloorWalk == &StageWalkReflectiveFloors) g_StageReflectiveFloorWalk = nullptr;
}

StageTexturePackContext CActionStage::TexturePackContext() const {
    StageTexturePackContext ctx;
    ctx.flags = stageFlags;
    ctx.stageId = m_stageId;
    ctx.currentTime = g_GameTimeOfDay;
    ctx.loaded = IsLoaded() != 0;
    ctx.missionBit31 = IsMissionFlagBit31() != 0;
    return ctx;
}

namespace {
namespace stage_reflective_floor {

// One object of a ground mesh: its sections as indexed draws.
void DrawObject(const StageChunkPart& part, uint32_t object) {
    const auto* mesh = static_cast<const CStageMesh*>(part.owner);
    if (mesh == nullptr || mesh->model == nullptr) return;
    uint16_t sections[kMeshObjectSections];
    const uint32_t n = mesh->ObjectSections(object, sections, kMeshObjectSections);
    for (uint32_t k = 0; k < n; ++k) mesh->DrawSection(&mesh->model->meshes[sections[k]]);
}

}  // namespace stage_reflective_floor
}  // namespace

void StageWalkReflectiveFloors(void (*draw)(const StageChunkPart& part)) {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    if (stage == nullptr || draw == nullptr || !stage->IsLoaded() || stage->TestFlag3() != 0) return;
    // The reflective floors are the ground meshes of every running block that is shown; each is drawn
    // again at its own world matrix, object by object as the last culling left them visible.
    stage->VisitStageData([draw](stage::CStageData& block) {
        if (block.state != stage::kDataRunning || block.render.visible == 0) return;
        const CStageDataRender::MeshList& list = block.render.lists[CStageDataRender::kGround];
        for (int32_t i = 0; list.loaders != nullptr && i < list.count; ++i) {
            CStageMesh* mesh = list.loaders[i] != nullptr ? list.loaders[i]->GetStageMesh() : nullptr;
            if (mesh == nullptr || mesh->model == nullptr) continue;
            mesh->WaitCullJob();
            vqd::gs_set_world_matrix(&mesh->M[0][0]);
            StageChunkPart part;
            part.chunkCount = mesh->ObjectCount();
            part.visibility = mesh->objectVisible;
            part.drawChunk = &stage_reflective_floor::DrawObject;
            part.owner = mesh;
            draw(part);
        }
    });
}

void StageWalkLoadedBlocks(StageBlockVisit visit, uint32_t arg) {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    if (stage == nullptr || visit == nullptr || !stage->IsLoaded()) return;
    stage->VisitStageData([visit, arg](stage::CStageData& block) {
        if (block.state == stage::kDataRunning) visit(&block.render, arg);
    });
}

void CActionStage::InitResources() {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    districtArchive = new CFileArchiveBase("data/stage/ST_HAZURO.par", 4, "data/stage/ST_HAZURO", 0, 0, true);
    stageFlags = new CFileStageFlag("data/stage/FLAG_DATA/stage_flag.dat", 4, 0, 0);
    streetNames = new CFileStreetName("data/stage/FLAG_DATA/street_name.dat", 4, 0, 0);
    profileArchive = new CFileArchiveBase("data/stage/PROFILE.par", 4, "data/stage/PROFILE", 0);
    vqd::heap_pop_category();
    wind = new CStageWind();
    g_pStageWind = wind;
    stageStateFlags &= ~kCameraFollow;
    rangeChecks = new stage::CStageRangeCheckMan();
    rain = new stage::CStageRain(this);
    stageConfig = new stage::StageConfigSlots();
    loadTest = new stage::StageLoadTest();
}

void CActionStage::ReleaseResources() {
    if (rain != nullptr) rain->Shutdown();
    delete rain;
    rain = nullptr;
    delete profileArchive;
    profileArchive = nullptr;
    delete streetNames;
    streetNames = nullptr;
    delete stageFlags;
    stageFlags = nullptr;
    if (g_pStageWind == wind) g_pStageWind = nullptr;
    delete wind;
    wind = nullptr;
    delete rangeChecks;
    rangeChecks = nullptr;
    delete stageConfig;
    stageConfig = nullptr;
    delete loadTest;
    loadTest = nullptr;
    delete districtArchive;
    districtArchive = nullptr;
}

void CActionStage::OnFirstFrame() {
    if (stageFlags != nullptr) stageFlags->WaitLoaded();
    if (profileArchive != nullptr) profileArchive->WaitLoaded();
}

int32_t CActionStage::GetCurrentAreaId() const {
    return streaming.currentAreaRecord != nullptr ? streaming.currentAreaRecord->id : -1;
}

const StageFlagRecord* CActionStage::CurrentFlagRecord() const {
    return stageFlags != nullptr && m_stageId >= 0 ? stageFlags->Record(m_stageId) : nullptr;
}

stage::CStageArea* CActionStage::AreaAt(uint32_t index) const {
    return index < streaming.areas.size() ? streaming.areas[index].get() : nullptr;
}

// ---- queries

int32_t CActionStage::IsLoaded() const {
    return (stageStateFlags & kStageLoaded) != 0 && (loadTest == nullptr || loadTest->IsReady()) &&
                   screenMovie.IsSettled() != 0
               ? 1
               : 0;
}

int32_t CActionStage::AreAllAreasReady() const {
    if (!IsLoaded()) return 0;
    for (const auto& a : streaming.areas)
        if (a && !a->IsSettled()) return 0;
    return 1;
}

int32_t CActionStage::IsStreamingIdle() const {
    if (AreAllAreasReady()) return 1;
    for (const auto& a : streaming.areas)
        if (a && !a->IsIdle()) return 0;
    return 1;
}

int32_t CActionStage::QueryRangeCheck(const float* pos) const {
    if (pos == nullptr) return 0;
    if (!IsLoaded() || (weather != 1 && weather != 2) || rain == nullptr) return 0;
    return rain->IsOpenSky(pos);
}

int32_t CActionStage::IsOpenSkyAnyWeather(const float* pos) const {
    if (pos == nullptr || !IsLoaded() || rain == nullptr) return 0;
    return rain->IsOpenSky(pos);
}

int32_t CActionStage::HasRain() const {
    const StageFlagRecord* r = CurrentFlagRecord();
    return r != nullptr && (r->stageBits & 0x1000) != 0 ? 1 : 0;
}

int32_t CActionStage::IsBelowRainFloor(const float* pos) const {
    const StageFlagRecord* r = CurrentFlagRecord();
    if (r == nullptr || pos == nullptr) return 0;
    return pos[1] < r->floorHeight - 0.1f ? 1 : 0;
}

int32_t CActionStage::GetSceneFlagIndex(uint32_t scene) const {
    if (scene == 255 || m_stageId < 0 || m_stageId >= stage::kStageCount) return -1;
    char stid[64];
    if (!stage::StageScenarioName(m_stageId, stid, sizeof stid)) return -1;
    return stage_action_impl::FindNamedBit(sceneFlagGroup[m_stageId], "%s_SCN%03u", stid, scene);
}

int32_t CActionStage::GetRangeFlagIndex(uint32_t range) const {
    if (m_stageId < 0 || m_stageId >= stage::kStageCount) return -1;
    char stid[64];
    if (!stage::StageScenarioName(m_stageId, stid, sizeof stid)) return -1;
    return stage_action_impl::FindNamedBit(rangeFlagGroup[m_stageId], "%s(RNG)_RNG%03u", stid, range);
}

int32_t CActionStage::GetRangeSoundFlagIndex(uint32_t range) const {
    if (m_stageId < 0 || m_stageId >= stage::kStageCount) return -1;
    char stid[64];
    if (!stage::StageScenarioName(m_stageId, stid, sizeof stid)) return -1;
    return stage_action_impl::FindNamedBit(rangeFlagGroup[m_stageId], "%s(RNG)_RNG%03u_SND", stid, range);
}

int32_t CActionStage::GetAreaFlagIndex(const char* areaDir) const {
    if (areaDir == nullptr || areaDir[0] == '\0' || m_stageId < 0 || m_stageId >= stage::kStageCount) return -1;
    const uint16_t group = sceneFlagGroup[m_stageId];
    if (group == kNoFlagGroup) return -1;
    char stid[64];
    if (!stage::StageScenarioName(m_stageId, stid, sizeof stid)) return -1;
    char name[64];
    const int n = std::snprintf(name, sizeof name, "%s_%s", stid, areaDir);
    if (n <= 0 || size_t(n) >= sizeof name) return -1;
    // The directory's trailing '/' is not part of the flag's name.
    name[n - 1] = '\0';
    return CScenarioState::FindBitByName(group, name);
}

// ---- per-frame

stage::StageStreaming::World CActionStage::GatherWorld() const {
    stage::StageStreaming::World w;
    float p[4] = {};
    GetPlayerPosition(p);
    w.player[0] = p[0];
    w.player[1] = p[1];
    w.player[2] = p[2];
    if (CActionCameraManager* cameras = stage_action_impl::CameraManager()) {
        if (const CCameraBase* cam = cameras->GetCurrentCamera()) {
            w.hasCamera = true;
            for (int i = 0; i < 3; ++i) {
                w.eye[i] = cam->GetEye()[i];
                w.lookAt[i] = cam->GetTarget()[i];
            }
        }
    }
    // A reserved heat action already holds the areas: its wanted set must not change in the frames before
    // it plays.
    const CActionHActManager* hact = GetHActManager();
    w.heatActionActiveOrReserved = hact != nullptr && hact->IsActiveOrReserved();
    w.missionBit30 = IsMissionFlagBit30() != 0;
    w.missionBit31 = IsMissionFlagBit31() != 0;
    w.stageLoaded = (stageStateFlags & kStageLoaded) != 0;
    return w;
}

void CActionStage::UpdateCurrentAreaText(const float pos[3]) {
    const auto holds = [pos](const StageAreaTextRecord& r) {
        for (const float* plane : r.planes)
            if (!(plane[0] * pos[0] + plane[1] * pos[1] + plane[2] * pos[2] + plane[3] > 0.0f)) return false;
        return pos[1] >= r.bottom && pos[1] <= r.top;
    };
    if (currentAreaText != nullptr && areaListChanged == 0 && holds(*currentAreaText)) return;
    areaListChanged = 0;
    currentAreaText = nullptr;
    if (stageAreaText == nullptr) return;
    for (StageAreaTextRecord& r : stageAreaText->AreasInUse())
        if (holds(r)) {
            currentAreaText = &r;
            return;
        }
}

const float* CActionStage::TestSuiteStagePoint(const float pos[4]) const {
    return StageTestSuitePoint(m_stageId, CScenarioState::TestNamedFlag(kSuiteFlagSlot, 1) != 0, pos);
}

void CActionStage::UpdateCameraGroundOffset() {
    for (float& v : cameraGroundOffset) v = 0.0f;
    if ((stageStateFlags & kCameraFollow) == 0) return;
    CActionCameraManager* cameras = stage_action_impl::CameraManager();
    const CCameraBase* cam = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
    if (cam == nullptr) return;
    cameraGroundOffset[0] = cam->GetEye()[0];
    cameraGroundOffset[2] = cam->GetEye()[2];
}

void CActionStage::MoveRippleArea() {
    CActionCameraManager* cameras = stage_action_impl::CameraManager();
    CCameraBase* cam = cameras != nullptr ? cameras->GetCurrentCamera() : nullptr;
    if (cam == nullptr) return;
    // The ripple height field sits in front of the eye, as far out as the view angle needs to see all of it
    // (the distance divides by the angle's sine, so it is the field of view and not the heading).
    CRippleManager::MoveArea(cam->GetEye(), cam->GetTarget(), cam->GetFovAngle16());
}

void CActionStage::Update() {
    if (m_stageId == -1 || suspended != 0) return;
    if (g_pActionManager != nullptr && g_pActionManager->m_gameMode == 3 && AreAllAreasReady()) return;

    streaming.suspended = suspended;
    const stage::StageStreaming::World world = GatherWorld();
    streaming.Update(world);
    UpdateCurrentAreaText(world.player);

    firstDataValueA = -1;
    firstDataValueB = -1;

    // Readiness: PREP first, then ARCMN, then every area.
    if ((stageStateFlags & kPrepReady) == 0) {
        stage::CStageArea* prep = AreaAt(streaming.prepIndex);
        if (prep == nullptr || prep->IsSettled()) {
            stageStateFlags |= kPrepReady;
            if (m_stageId == ST_HAZURO && districtHeapReserved == 0) {
                vqd::heap_create_sub_heap(vqd::eHEAP_CATEGORY_TEMP, 2, 0x800000, 128, 1);
                districtHeapReserved = 1;
            }
        }
    }
    if ((stageStateFlags & kCommonReady) == 0) {
        stage::CStageArea* common = AreaAt(streaming.commonIndex);
        if (common == nullptr || common->IsSettled()) stageStateFlags |= kCommonReady;
    } else if ((stageStateFlags & kStageLoaded) == 0) {
        bool all = true;
        for (const auto& a : streaming.areas)
            if (a && !a->IsSettled()) all = false;
        if (all) {
            stageStateFlags |= kStageLoaded;
            OnStageLoaded();
        }
    }

    if (wind != nullptr) wind->Update(GetTimeFactor());
    UpdateCameraGroundOffset();
    if ((stageStateFlags & kWaterOn) != 0) MoveRippleArea();
    if (rangeChecks != nullptr) rangeChecks->Update();
    if (rain != nullptr) rain->Update();
    if (loadTest != nullptr) loadTest->Update();
    screenMovie.Update(this);
    StageUpdateSpecialProp(specialMeshes, m_stageId, CScenarioState::TestNamedFlag(kSuiteFlagSlot, 1) != 0);
    // A pack held back by an event comes again once talks are idle.
    texturePacks.UpdateReload(TexturePackContext());
}

void CActionStage::OnStageLoaded() {
    ++loadedStepCount;
    RefreshStageRules();
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    StageFindSpecialProps(&specialMeshes, m_stageId, timeOfDay, &stage_action_impl::FindStagePropByModelName, this);
    vqd::heap_pop_category();
    UpdateCameraGroundOffset();
    // The stage's gimmicks start with it, then every area's blocks learn that the stage runs.
    ActivateAllStageParts();
    for (const auto& a : streaming.areas)
        if (a) a->ActivateData();
    if (rain != nullptr) rain->StartArea(weather);
    if (stageConfig != nullptr) stageConfig->Apply(stage::StageEffectConfigTakers());
    meshHeightLimits[0] = -1.5f;
    meshHeightLimits[1] = -1.7f;
    if (m_stageId == ST_HAZURO) {
        meshHeightLimits[2] = -106.5f;
        meshHeightLimits[3] = -100.0f;
    } else if (m_stageId >= 84 && m_stageId <= 86) {
        meshHeightLimits[2] = -56.5f;
        meshHeightLimits[3] = -50.0f;
    } else {
        meshHeightLimits[2] = -46.5f;
        meshHeightLimits[3] = -40.0f;
    }
    // The depth-sorted draws of the loaded stage get their objects from the stage draw action's pool.
    if (auto* draw = dynamic_cast<CActionStageDraw*>(GetActionById(kStageDrawActionId))) draw->TakeSortObjects();
}

void CActionStage::RefreshStageRules() {
    streaming.RefreshStageRules(IsMissionFlagBit30() != 0, CScenarioState::TestNamedFlag(863, 1) != 0,
                                CScenarioState::TestNamedFlag(864, 1) != 0);
}

void CActionStage::RefreshAreas() {
    RefreshStageRules();
    for (const auto& a : streaming.areas)
        if (a) a->ActivateData();
}

void CActionStage::ResetAreas() {
    RefreshStageRules();
    stageStateFlags &= ~kStageLoaded;
    for (const auto& a : streaming.areas)
        if (a) a->RelinkData();
}

void CActionStage::Draw() {
    if (!IsLoaded() || suspended != 0 || TestFlag3() != 0) return;
    VisitStageData([](stage::CStageData& b) {
        if (b.state == stage::kDataRunning) b.render.DrawNormal();
    });
    if (stage::g_stageDataHooks.draw != nullptr)
        VisitStageData([](stage::CStageData& b) { stage::g_stageDataHooks.draw(&b, stage::kDrawStageData, 0); });
    if (rangeChecks != nullptr) rangeChecks->Draw();
    if (rain != nullptr) rain->Draw();
}

void CActionStage::CreateDrawNode() {
    // The twenty stage nodes reach the stage's own draw operations through these entry points.
    g_StageActionDraws[kStageOpClipSetup] = [](CActionBase* s) {
        if (auto* stage = dynamic_cast<CActionStage*>(s)) stage->ClipSetup();
    };
    g_StageActionDraws[kStageOpDraw] = [](CActionBase* s) {
        if (s != nullptr) s->Draw();
    };
    g_StageActionDraws[kStageOpDrawReflection] = [](CActionBase* s) {
        if (auto* stage = dynamic_cast<CActionStage*>(s)) stage->DrawReflection();
    };
    g_StageActionDraws[kStageOpDrawWater] = [](CActionBase* s) {
        if (auto* stage = dynamic_cast<CActionStage*>(s)) stage->DrawWater();
    };
    g_StageActionDraws[kStageOpDrawWaterLuminanceMap] = [](CActionBase* s) {
        if (auto* stage = dynamic_cast<CActionStage*>(s)) stage->DrawWaterLuminanceMap();
    };
    g_StageForEachBlock = &StageWalkLoadedBlocks;
    g_StageReflectiveFloorWalk = &StageWalkReflectiveFloors;
    MeshInstallStageShadowGroupOps();
    g_StageShadowGroupList = [](int32_t which) -> void* const* {
        auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
        if (stage == nullptr) return nullptr;
        return which == 0 ? stage->CollectShadowMeshesA() : stage->CollectShadowMeshesB();
    };
    CreateStageDrawNodes(this);
}

void CActionStage::SetFlag3(uint32_t hide) {
    CActionBase::SetFlag3(hide);
    if (CActionBase* draw = GetActionById(stage_action_impl::kStageDrawId); draw != nullptr && draw != this)
        draw->SetFlag3(hide);
    VisitStageData([hide](stage::CStageData& block) { block.SetFlag3(hide != 0 ? 1 : 0); });
    // A switched-off stage switches its parts off with it.
    SetAllStagePartsActive(hide == 0 ? 1 : 0);
}

void CActionStage::SetStagePartsHeld(int32_t flag) { SetAllStagePartsHeld(flag); }

uint32_t CActionStage::TestFlag3() { return CActionBase::TestFlag3(); }

void CActionStage::PublishWalkSettings() {
    using namespace stage_action_impl;
    // The fades step by the action manager's frame time and hold still in its mode 19.
    const CActionManager* actions = g_pActionManager;
    g_StageFrameStep = actions != nullptr ? actions->m_frameLength : 1.0f / 60.0f;
    g_StageFadesFrozen = actions != nullptr && actions->m_gameMode == kFadesFrozenMode;
    g_StageFadingOn = IsMissionFlagBit29() == 0 && s_stageMeshCameraByte != 0;
    // In the frame of a camera cut the fades jump to their end (the flag is cleared after the walks).
    g_StageImmediateFade = StageCameraCutFlag != 0;
    // A cut-scene's far-shadow element keeps far objects in the shadow casters; its hide byte stops the hand-over.
    g_StageFarSwitch = g_EffectFarShadowSwitch != 0;
    g_StageDrawOn = s_cutsceneHidesStageMeshes == 0;
    // The applied geometry quality, the cut-scene's full-detail switch and the distance scale the quality gives.
    g_StageGeometryQuality = Brix::get_graphics_settings()->get_geometry_quality(false);
    g_StageHighDetail = EntityDetailFlag != 0;
    g_StageLodScale = Brix::geometry_lod_scale;
}

void CActionStage::ClipSetup() {
    if (!IsLoaded()) return;
    PublishWalkSettings();
    meshUpdateRequests = 0;
    meshUpdateCount = 0;
    // The running blocks list their shown stage meshes; each gets its per-frame walk below.
    g_StageMeshUpdates.Reset();
    VisitStageData([](stage::CStageData& block) {
        if (block.state == stage::kDataRunning) block.render.ClipSetup();
    });
    for (uint32_t i = 0; i < g_StageMeshUpdates.count; ++i) RegisterMeshUpdate(g_StageMeshUpdates.meshes[i]);
    VisitStageData([this](stage::CStageData& block) { block.RegisterVisibleMeshes(*this); });
    if (meshUpdateCount != 0 && s_meshUpdate != nullptr) {
        // One call per mesh on the task threads; the loop returns when every call has run.
        vqd::mt_parallel_for(
            [](uint32_t, void* context, uint32_t i) {
                auto* self = static_cast<CActionStage*>(context);
                s_meshUpdate(self->meshUpdateList[i]);
            },
            this, meshUpdateCount);
    }
    // The cut has been applied for its one frame.
    StageCameraCutFlag = 0;
    g_StageImmediateFade = false;
}

void CActionStage::DrawBlocks(int32_t what, int32_t walks) {
    if (stage::g_stageDataHooks.draw == nullptr) return;
    // Every block draws the first walk before any block draws the second.
    for (int32_t walk = 0; walk < walks; ++walk)
        VisitStageData([what, walk](stage::CStageData& b) { stage::g_stageDataHooks.draw(&b, what, walk); });
}

void CActionStage::DrawReflection() {
    if (!IsLoaded()) return;
    // Every block draws its opaque reflected geometry before any block draws its translucent one.
    VisitStageData([](stage::CStageData& b) {
        if (b.state == stage::kDataRunning) b.render.DrawReflectionOpaque();
    });
    VisitStageData([](stage::CStageData& b) {
        if (b.state == stage::kDataRunning) b.render.DrawReflectionTransl();
    });
    DrawBlocks(stage::kDrawReflectionWalk, 2);
}

void CActionStage::DrawWater() {
    if (!IsLoaded()) return;
    // The water shaders read the ripple height field, the mirrored image and a copy of the picture so far
    // (each bind does nothing while its owner is absent: no reflection requested, no water surface).
    if ((stageStateFlags & kWaterOn) != 0) {
        if (stage::g_stageDataHooks.bindRippleTextures != nullptr) {
            stage::g_stageDataHooks.bindRippleTextures();
        } else {
            CRippleManager::BindHeightTexture();
            WaterState::BindReflectionTexture();
            WaterState::BindRefractionTexture();
        }
    }
    // All opaque water is recorded before any translucent water.
    VisitStageData([](stage::CStageData& b) {
        if (b.state == stage::kDataRunning) b.DrawWaterOpaque();
    });
    VisitStageData([](stage::CStageData& b) {
        if (b.state == stage::kDataRunning) b.DrawWaterTransl();
    });
    DrawBlocks(stage::kDrawWaterWalk, 2);
}

void CActionStage::DrawWaterLuminanceMap() {
    if (!IsLoaded()) return;
    VisitStageData([](stage::CStageData& b) {
        if (b.state == stage::kDataRunning) b.DrawWaterLuminanceMap();
    });
    DrawBlocks(stage::kDrawWaterLuminance, 1);
}

void CActionStage::SetMeshTexture(int32_t slot, int32_t texture) {
    ++m_overrideSets;
    if (slot >= 0 && slot < kTextureOverrideSlots) m_textureOverrides[slot] = texture;
    if (slot < 0) return;
    VisitStageData([slot, texture](stage::CStageData& b) { b.SetMeshTexture(uint32_t(slot), uint32_t(texture)); });
}

void CActionStage::RestoreMeshTextures() {
    ++m_overrideResets;
    for (int32_t& t : m_textureOverrides) t = -1;
    VisitStageData([](stage::CStageData& b) { b.RestoreMeshTextures(); });
}

void CActionStage::ForEachStageData(void (stage::CStageData::*op)()) {
    if (!IsLoaded() || op == nullptr) return;
    VisitStageData([op](stage::CStageData& b) { (b.*op)(); });
}

void CActionStage::ForEachStageDataDecal(void (stage::CStageData::*op)(uint32_t), uint32_t layer) {
    if (!IsLoaded() || op == nullptr) return;
    VisitStageData([op, layer](stage::CStageData& b) { (b.*op)(layer); });
}

void CActionStage::RegisterMeshUpdate(void* mesh) {
    if (meshUpdateCount < kMeshUpdateCapacity) meshUpdateList[meshUpdateCount++] = mesh;
    if (meshUpdateRequests < 0xFFFF) ++meshUpdateRequests;
}

void* const* CActionStage::CollectShadowMeshes(int which) {
    if (m_stageId == -1) return nullptr;
    uint32_t n = 0;
    if (TestFlag3() == 0) {
        VisitStageData([&](stage::CStageData& block) {
            if (block.state != stage::kDataRunning) return;
            // More shadow meshes than the list holds are cut at its capacity.
            for (void* mesh : block.shadowMeshes[which != 0 ? 1 : 0])
                if (mesh != nullptr && n < kShadowMeshCapacity) shadowMeshList[n++] = mesh;
        });
    }
    shadowMeshList[n] = nullptr;
    return shadowMeshList;
}

void CActionStage::RebindLights() {
    ++m_lightRefreshes;
    RefreshBlockMeshLights();
}

void CActionStage::RefreshBlockMeshLights() {
    if (m_stageId != 34 && m_stageId != 74 && m_stageId != 102) return;
    VisitStageData([](stage::CStageData& b) { b.RefreshMeshLights(); });
}

bool IsStageLoaded() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(7));
    // Only a stage started through Load answers; one whose id was merely set has no loading to report.
    if (stage == nullptr || stage->m_stageId == -1 || stage->streaming.stageId == -1) return StageLoadedStandIn;
    return stage->IsLoaded() != 0;
}

uint32_t GetStageFlags() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(7));
    if (stage == nullptr || stage->m_stageId == -1 || stage->streaming.stageId == -1) return StageFlagsStandIn;
    return stage->stageStateFlags;
}

int32_t GetCurrentStageId() {
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
    return stage != nullptr ? stage->GetStageId() : -1;
}

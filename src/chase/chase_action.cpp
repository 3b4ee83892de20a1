// The chase-event action: construction, the mission's start-up calls, the per-frame update and the
// services other code asks of a running chase.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_rolling.h"
#include "src/chase/chase_fighter_view.h"
#include "src/chase/chase_path_finder.h"
#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_path_queries.h"
#include "src/chase/chase_project_manager.h"
#include "src/chase/chase_screens.h"
#include "src/chase/chase_string.h"
#include "src/entity/entity_registry.h"
#include "src/chase/chaser_manager.h"
#include "src/chase/chaser_type_file.h"
#include "src/chase/name_key_lookup.h"
#include "src/cse/sprite_window.h"
#include "src/enemy/enemy_difficulty.h"
#include "src/file/file_archive.h"
#include "src/file/file_chase.h"
#include "src/file/file_stage_area.h"
#include "src/file/file_table_text.h"
#include "src/hact/hact_manager.h"
#include "src/hud/hud_timer.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_stack.h"
#include "src/mission/scenario_state.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_module.h"
#include "src/msg/caption_lookup.h"
#include "src/msg/ccc.h"
#include "src/msg/talk_busy.h"
#include "src/onigokko/chase_event.h"
#include "src/reactive_object/arms_slots.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_port/sheet_slots.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace chase_action_impl {

constexpr const char* kChaseParPath = "data/chasepar/chase.par";
constexpr const char* kChaseMountPath = "data/chase";
constexpr const char* kChaserTypeFolder = "data/chase/chaser_type/%s";
constexpr const char* kPursuitText = "追う";
constexpr const char* kEscapeText = "逃げる";
constexpr const char* kFreeCameraName = "free_camera";
constexpr int32_t kChaseHodanActionId = 204;
constexpr uint32_t kChaseSceneFlagScene = 99;
constexpr float kGapLimitFallback = 50.0f;
// A gap limit this small would divide the markers and the guide's closeness by next to nothing.
constexpr float kGapLimitSmallest = 1.1920929e-7f;
constexpr float kIntroDuration = 240.0f;
constexpr float kDegreesToAngle = 182.04445f;
constexpr uint32_t kHudTimer = 1;
constexpr uint32_t kHudWeaponHint = 128;
constexpr int32_t kSceneTimeTrial = 28;
// The guide searches with its own mover kind, apart from the chasers' and navigators' kind 1.
constexpr uint32_t kChaseGuideKindMask = 2;
// A chaser's spoken line shows its caption (string table 4, this group) for four seconds over the speaker.
constexpr int32_t kChaserLineCaptionGroup = 160;
constexpr float kChaserLineCaptionSeconds = 4.0f;

// The columns of the chase row.
enum : uint32_t {
    kColMode = 1, kColCamera = 2, kColYaw = 3, kColCameraParameter = 4, kColTitle = 5, kColOption3 = 6,
    kColOption4 = 7, kColLapTarget = 8, kColRing = 9, kColOption6 = 10, kColOption2 = 12,
    kColGapLimit = 13, kColOption5 = 15, kColRecordHead = 16, kColRecordTail = 17, kColOption0 = 18, kColOption1 = 19,
};
struct OptionColumn {
    uint32_t column;
    uint32_t bit;
};
constexpr OptionColumn kOptionColumns[] = {
    {kColOption0, 1u << 0}, {kColOption1, 1u << 1}, {kColOption2, 1u << 2}, {kColOption3, 1u << 3},
    {kColOption4, 1u << 4}, {kColOption5, 1u << 5}, {kColOption6, 1u << 6},
};
// The named flag and counter slots that a new chase clears. The end-gap class (1060-1062) is kept: the
// chase that ended wrote it and the next one begins from it.
constexpr int32_t kClearedRanges[][2] = {{293, 306}, {841, 841},   {923, 927},   {994, 995},   {1112, 1119},
                                         {1159, 1159}, {1237, 1238}, {1407, 1408}};
constexpr int32_t kLapCounter = 116;

// Columns 12 and 18 have the table's own presence tests; the others count when their text is not empty.
bool HasOption(const CFileChaseBase& table, uint32_t column, int32_t row) {
    if (column == kColOption2) return table.HasColumn12(row) != 0;
    if (column == kColOption0) return table.HasColumn18(row) != 0;
    return table.GetText(column, row)[0] != '\0';
}

int32_t ParseInt(const char* text) {
    if (text == nullptr || text[0] == '\0') return 0;
    return int32_t(std::strtol(text, nullptr, 10));
}

float ParseFloat(const char* text) {
    if (text == nullptr || text[0] == '\0') return 0.0f;
    const float value = std::strtof(text, nullptr);
    return std::isfinite(value) ? value : 0.0f;
}

CActionFighterManager* Fighters() { return GetFighterManager(); }

// A chase may have moved the stage to another boundary set; the stage goes back to its first one, and the
// streaming sees the change through its area-changed flag. A stage without an area file goes back to no
// area: the empty area name.
void ResetStageAreaSet() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    if (stage == nullptr) return;
    if (stage->streaming.areaFile == nullptr) {
        stage->m_currentAreaName[0] = '\0';
        return;
    }
    // The streaming only reads the file it points at; the stage's data block owns it and allows the switch.
    const_cast<CFileStageArea*>(stage->streaming.areaFile)->SelectSet(0, &stage->streaming.areaSetChanged);
}

}  // namespace chase_action_impl
}  // namespace

void SetChaseNamedCounter(int32_t n, int32_t value) {
    if (CScenarioState::Get() != nullptr && CScenarioState::IsReady()) {
        CScenarioState::AddNamedCounter(n, value - CScenarioState::GetNamedCounter(n));
        return;
    }
    // The detached store maps its few named counters to counter indexes.
    const int32_t c = CScenarioState::GetNamedCounter(n);
    if (c >= 0 && c < CScenarioState::kCounters) CScenarioState::s_counters[c] = value;
}

namespace {
namespace chase_action_impl {

CCameraFree* FreeCamera() {
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    return cameras != nullptr ? dynamic_cast<CCameraFree*>(cameras->FindFreeCamera()) : nullptr;
}

bool OnDistrictStage() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    return stage != nullptr && stage->GetStageId() == 0;
}

}  // namespace chase_action_impl
}  // namespace

const char* ChaserTypeFileName(int32_t difficulty) {
    static constexpr const char* kNames[4] = {"chaser_type_easy.bin", "chaser_type_normal.bin", "chaser_type_hard.bin",
                                              "chaser_type_superhard.bin"};
    return difficulty >= 0 && difficulty < 4 ? kNames[difficulty] : kNames[1];
}

int32_t ChaseSceneKind() {
    CActionFighterManager* m = GetFighterManager();
    return m != nullptr ? m->battleEventIndex : 0;
}

bool TestChaseSceneFlags() {
    const int32_t kind = ChaseSceneKind();
    const auto any = [](std::initializer_list<int32_t> slots) {
        for (int32_t s : slots)
            if (CScenarioState::TestNamedFlag(s, 1) != 0) return true;
        return false;
    };
    if (kind == 9) return any({928, 929});
    if (kind == 6) return any({930, 931, 932});
    return false;
}

bool TestChaseSceneFlagsOrMode() {
    const int32_t kind = ChaseSceneKind();
    return TestChaseSceneFlags() || kind == 12 || kind == 15;
}

void SetChaseSceneFlag(int32_t value) {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    if (stage == nullptr) return;
    const int32_t bit = stage->GetSceneFlagIndex(chase_action_impl::kChaseSceneFlagScene);
    const int32_t id = stage->GetStageId();
    if (bit < 0 || id < 0 || id >= 152 || stage->sceneFlagGroup[id] == CActionStage::kNoFlagGroup) return;
    CScenarioState::SetFlag(stage->sceneFlagGroup[id], bit, value != 0 ? 1 : 0);
}

bool IsChaseInputBlocked() {
    const CActionChase* chase = GetChaseAction();
    return chase != nullptr && (chase->stateByte & kChaseStateHold) != 0;
}

bool IsChaseHeatActionForbidden() {
    const CActionChase* chase = GetChaseAction();
    if (chase == nullptr) return false;
    const uint8_t s = chase->stateByte;
    return (s & kChaseStateRun) == 0 || (s & (kChaseStateDecided | kChaseStateHold)) != 0;
}

ChaserRecord* ChaseFindChaserRecord(int32_t id) {
    CActionChase* chase = GetChaseAction();
    CChaseProjectManager* project = chase != nullptr ? chase->GetProjectManager() : nullptr;
    // A fighter's id carries the chaser kind in its top byte; the record holds the number only.
    return project != nullptr ? project->FindChaserRecord(int32_t(uint32_t(id) & 0xFFFFFFu)) : nullptr;
}

void ResetChaseFlags() {
    using namespace chase_action_impl;
    for (const auto& range : kClearedRanges)
        for (int32_t s = range[0]; s <= range[1]; ++s) CScenarioState::SetNamedFlag(s, 0);
    SetChaseNamedCounter(kLapCounter, 0);
}

CActionChase::CActionChase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using namespace chase_action_impl;
    guideEnabled = true;
    for (int32_t s = 0; s < 32; ++s) vitalitySprings[s].stiffness = gapSprings[s].stiffness = kChaseSpringStiffness;
    ResetChaseFlags();
    savedGauge = uint16_t(g_ChaseCarryOver.vitality);
    savedGaugeMax = uint16_t(g_ChaseCarryOver.maxVitality);
    ApplyRow();

    // The chase timer counts up to the chase limit; it waits paused until the run starts.
    // The children live in the action tree; without one there is no timer.
    timer = dynamic_cast<CActionTimer*>(GetActionById(kPlayTimerActionId));
    if (timer == nullptr && g_pActionManager != nullptr)
        timer = dynamic_cast<CActionTimer*>(CreateAction(kPlayTimerActionId, this));
    if (GetActionById(kChaseHodanActionId) == nullptr && g_pActionManager != nullptr)
        if (auto* hodan = dynamic_cast<CActionChaseHodan*>(CreateAction(kChaseHodanActionId, this)))
            hodan->escapeFlag = chaseKind == 2 ? 1 : 0;
    if (timer != nullptr) {
        timer->m_limit = kTimerChaseLimit;
        timer->Start();
        timer->Pause();
        timer->m_keepCount = false;
    }
    for (CSpriteCursor*& cursor : cursors) {
        cursor = new (std::nothrow) CSpriteCursor(1);
        if (cursor != nullptr) cursor->m_cursorFlag = 0;
    }
    CreateHud();
    // The chase turns the camera itself: the current camera stops following the stick's heading.
    if (auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)))
        if (CCameraBase* current = cameras->GetCurrentCamera()) current->SetHeadingControl(0);
    // What the chase changes of the free camera's framing is put back when it ends.
    if (CCameraFree* free = FreeCamera()) {
        freeCameraDistances[0] = free->m_orbitDistance;
        freeCameraDistances[1] = free->m_targetDistance;
        freeCameraDistancesKept = true;
    }
    pack = new (std::nothrow) CFileArchive(kChaseParPath, vqd::eHEAP_CATEGORY_INSTANCE, kChaseMountPath, 2);
    projectManager = new (std::nothrow) CChaseProjectManager();
    // On the district stage the scenes 25 and 105 stay off during a chase.
    if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); stage != nullptr && stage->GetStageId() == 0)
        for (uint32_t scene : {25u, 105u}) {
            const int32_t bit = stage->GetSceneFlagIndex(scene);
            if (bit >= 0 && stage->sceneFlagGroup[0] != CActionStage::kNoFlagGroup)
                CScenarioState::SetFlag(stage->sceneFlagGroup[0], bit, 0);
        }
}

void CActionChase::ApplyRow() {
    using namespace chase_action_impl;
    CFileChaseBase* table = g_pFileChaseBase;
    row = table != nullptr ? table->FindActiveRow() : kChaseNoRow;
    title = "";
    chaseKind = 0;
    flags = 0;
    hudTexts[0] = hudTexts[1] = nullptr;
    if (row == kChaseNoRow) return;
    const char* mode = table->GetText(kColMode, row);
    // The direction word is Shift-JIS in the table; both are compared as Shift-JIS.
    chaseKind = TableTextEquals(mode, kPursuitText) ? 1 : TableTextEquals(mode, kEscapeText) ? 2 : 0;
    modeFlag = chaseKind == 2;
    introCameraName = table->GetText(kColCamera, row);
    introYaw = ParseInt(table->GetText(kColYaw, row));
    introParameter = ParseInt(table->GetText(kColCameraParameter, row));
    title = table->GetText(kColTitle, row);
    for (const OptionColumn& o : kOptionColumns)
        if (HasOption(*table, o.column, row)) flags |= o.bit;
    lapTarget = ParseInt(table->GetText(kColLapTarget, row));
    ringSize = ParseInt(table->GetText(kColRing, row));
    // The gap limit may be fractional; one at or below the smallest step above zero (an empty cell too)
    // stands for 50.
    const float gap = ParseFloat(table->GetText(kColGapLimit, row));
    gapLimit = gap > kGapLimitSmallest ? gap : kGapLimitFallback;
    // A pursuit names the protagonist first and the chased one second; any other chase the other way round.
    const int32_t protagonist = GetCurrentProtagonist();
    const char* name = ProtagonistNameTexts[protagonist >= 0 && protagonist < 4 ? protagonist : 0];
    hudTexts[0] = chaseKind == 1 ? name : title;
    hudTexts[1] = chaseKind == 1 ? title : name;
}

CActionChase::~CActionChase() {
    if (CActionFighterManager* m = chase_action_impl::Fighters()) m->EndChaseForAll();
    delete chaserManager;
    chaserManager = nullptr;
    RemoveIntroCamera();
    delete projectManager;
    projectManager = nullptr;
    delete stringFile;
    stringFile = nullptr;
    delete chaserTypeFile;
    chaserTypeFile = nullptr;
    delete pack;
    pack = nullptr;
    for (CSpriteCursor*& cursor : cursors) {
        delete cursor;
        cursor = nullptr;
    }
    DestroyHud();
    if (CCameraFree* free = chase_action_impl::FreeCamera(); free != nullptr && freeCameraDistancesKept) {
        free->m_orbitDistance = freeCameraDistances[0];
        free->m_targetDistance = freeCameraDistances[1];
        free->m_chaseFlag = 0;
    }
    chase_action_impl::ResetStageAreaSet();
    // The embedded guide goes with the members, after this body and before the base.
}

bool CActionChase::IsPackReady() const {
    return hud.IsReady() && (pack == nullptr || pack->IsLoaded()) && guide.IsReady();
}

void CActionChase::BeginLoad() {
    using namespace chase_action_impl;
    stateByte |= kChaseStateLoading;
    char path[vqd::kPathChars];
    std::snprintf(path, sizeof path, kChaserTypeFolder, ChaserTypeFileName(GetGameDifficulty()));
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    if (chaserTypeFile == nullptr) chaserTypeFile = new (std::nothrow) CFileChaserType(path, &chaserTypes);
    if (stringFile == nullptr) stringFile = new (std::nothrow) CFileChaseString(kChaseStringPath);
    vqd::heap_pop_category();
    if (projectManager != nullptr) projectManager->LoadProjects();
}

bool CActionChase::IsChaserTypeLoaded() const { return chaserTypeFile != nullptr && chaserTypeFile->IsLoaded(); }
bool CActionChase::IsStringLoaded() const { return stringFile != nullptr && stringFile->IsLoaded(); }

void CActionChase::OnProjectReady() {
    if (stateByte & kChaseStateProject) return;
    stateByte |= kChaseStateProject;
    if (projectManager != nullptr) projectManager->StartAll();
}

void CActionChase::BeginChase() {
    if (stateByte & kChaseStateActive) return;
    stateByte |= kChaseStateActive;
    if (chaserManager == nullptr) chaserManager = CreateChaserManager();
    CActionFighterManager* m = chase_action_impl::Fighters();
    if (m == nullptr) return;
    // Every runner moves on the project's chase path graph.
    if (const uint32_t pathId = ChaseProjectPathGroupId(projectManager); pathId != 0)
        for (uint32_t& path : runnerPaths) path = pathId;
    m->StartChaseForAll();
    for (int32_t s = 0; s < kFighterSlots; ++s)
        if (Fighter* f = m->IsLive(s) ? m->GetFighter(s) : nullptr) vitalitySprings[s].current = float(f->GetChaseStamina());
    // A chase that follows another starts its pursuers at the gap class in which that one ended.
    const int32_t kind = ChaseSceneKind();
    if (kind != 13 && kind != 16) return;
    const float gap = CScenarioState::TestNamedFlag(1060, 1) ? 12.0f : CScenarioState::TestNamedFlag(1061, 1) ? 8.0f : 5.0f;
    for (int32_t s = 0; s < kFighterSlots; ++s) {
        Fighter* f = m->IsLive(s) ? m->GetFighter(s) : nullptr;
        if (f != nullptr && f != m->GetPlayer()) f->RepositionOnPath(gap);
    }
}

void CActionChase::PlaceChasers() {
    using namespace chase_action_impl;
    stateByte |= kChaseStatePlaced;
    RefreshGoalNode();
    CActionFighterManager* m = Fighters();
    if (m != nullptr)
        for (int32_t s = 0; s < kFighterSlots; ++s) {
            Fighter* f = m->IsLive(s) ? m->GetFighter(s) : nullptr;
            if (f == nullptr) continue;
            f->SetChaseIntro(1);
            if (f->m_motion != nullptr) f->m_motion->SetPlaySpeed(0.0f);
            if (f == m->GetPlayer()) {
                // The player starts where the chase mission kept its position and heading.
                float kept[4];
                CMissionStack::GetSavedPosition(kept);
                f->SetPosition(EntityVec4{kept[0], kept[1], kept[2], 0.0f});
                f->SetAngle(int32_t(CMissionStack::GetSavedHeading()));
            } else if (const ChaserRecord* r = ChaseFindChaserRecord(int32_t(f->GetId()))) {
                f->SetPosition(EntityVec4{r->head.position[0], r->head.position[1], r->head.position[2], 0.0f});
                f->SetAngle(int32_t(r->heading & 0xFFFFu));
            }
            // The placement is where a restore brings the fighter back to.
            f->SavePlacement();
            f->RequestState(3);
            // Nothing the fighter had queued plays on into the intro.
            if (auto* module = dynamic_cast<MotionModule*>(FindByNameKey(f->Modules(), kMotionModuleName)))
                module->ClearCommands();
        }
    // The intro camera rolls round the start unless the row names none.
    if (introCameraName[0] == '\0' || std::strcmp(introCameraName, kFreeCameraName) == 0) return;
    auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId));
    if (cameras == nullptr) return;
    introCamera = new CCameraRolling();
    if (introCamera == nullptr) return;
    introCamera->Setup(introCameraName, int32_t(float(270 - introYaw) * kDegreesToAngle), kIntroDuration);
    const uint32_t id = cameras->AddCamera(introCamera);
    if (id == kCameraIdFailure) {
        delete introCamera;
        introCamera = nullptr;
        return;
    }
    introCameraId = int32_t(id);
    cameras->RequestSwitch(introCameraId, 1, 0);
    // The opening rolls from its first shot on: the camera advances along its path every frame from now.
    introCamera->m_advance = 1;
    // It opens facing the player from the front: toward the player's heading turned half round.
    introCamera->SetHeadingControl(1);
    introCamera->TurnToHeading(int32_t((int32_t(CMissionStack::GetSavedHeading()) - 0x8000) & 0xFFFF));
}

void CActionChase::StepFreeCameraFlag() {
    using namespace chase_action_impl;
    if (CCameraFree* free = FreeCamera()) free->m_chaseFlag = OnDistrictStage() || talkMode == 0 ? 1 : 0;
    talkMode = 1;
}

void CActionChase::RemoveIntroCamera() {
    if (introCameraId < 0) return;
    if (auto* cameras = dynamic_cast<CActionCameraManager*>(GetActionById(kCameraManagerActionId)))
        cameras->RequestRemove(introCameraId, 1, 0);
    introCameraId = -1;
    introCamera = nullptr;  // the camera manager owns it from registration on
}

void CActionChase::StartRun() {
    RemoveIntroCamera();
    introCountdown = 2;
}

void CActionChase::SetHoldFlag(int32_t value) {
    stateByte = value != 0 ? stateByte | kChaseStateHold : stateByte & ~kChaseStateHold;
}

void CActionChase::RefreshGoalNode() {
    goalNodeId = projectManager != nullptr ? projectManager->GetRandomStartNodeId() : 0;
}

bool CActionChase::HasFighterManagerLock() const {
    CActionFighterManager* m = chase_action_impl::Fighters();
    return m != nullptr && (m->managerFlags & kManagerLocked) != 0;
}

void CActionChase::ShowHudElement(uint32_t bit, bool show) {
    const bool was = (hudShownElements & bit) != 0;
    hudShownElements = show ? hudShownElements | bit : hudShownElements & ~bit;
    if (was == show) return;
    if (show)
        hud.RequestShow(bit, false);
    else
        hud.RequestHide(bit, false);
}

void CActionChase::StepGapSprings() {
    CActionFighterManager* m = chase_action_impl::Fighters();
    if (m == nullptr) return;
    for (int32_t s = 0; s < kFighterSlots; ++s) {
        Fighter* f = m->IsLive(s) ? m->GetFighter(s) : nullptr;
        if (f == nullptr) continue;
        SpringFloat& spring = gapSprings[s];
        spring.target = std::fabs(f->GetPathDistance());
        spring.Step(0.0f);
        float ratio = spring.current / gapLimit;
        ratio = ratio < 0.0f ? 0.0f : ratio > 1.0f ? 1.0f : ratio;
        markerRatios[s] = ratio;
        if (f->markerIndex >= 0) hud.SetBadgePosition(ratio, f->markerIndex);
    }
}

int32_t CActionChase::StepGuideRoute(bool update) {
    using namespace chase_action_impl;
    // The player on its path group at its node, and its opponent.
    Fighter* player = GetPlayerFighter();
    Fighter* opponent = player != nullptr ? ChaseOpponentOf(player) : nullptr;
    auto* group = player != nullptr && g_pEntityManager != nullptr
                      ? dynamic_cast<PathGroup*>(g_pEntityManager->FindById(player->GetPathEntityId()))
                      : nullptr;
    auto* at = player != nullptr && g_pEntityManager != nullptr
                   ? dynamic_cast<CChasePathNode*>(g_pEntityManager->FindById(player->GetPathNodeId()))
                   : nullptr;
    if (opponent == nullptr || group == nullptr || at == nullptr) return 0;
    // A pursuer heads for where its runner goes next; a runner for the project's goal.
    CChasePathNode* goalNode = nullptr;
    ct::vec4 target{};
    const bool projectGoal = player->IsPursuer() == 0;
    if (!projectGoal) {
        IChaserControl* control = opponent->GetChaseControl();
        goalNode = control != nullptr ? control->GetNextPathNode() : nullptr;
        if (goalNode == nullptr && g_pEntityManager != nullptr)
            goalNode = dynamic_cast<CChasePathNode*>(g_pEntityManager->FindById(opponent->GetPathNodeId()));
        target = ChaseFighterPosition(opponent);
    } else {
        goalNode = goalNodeId != 0 && g_pEntityManager != nullptr
                       ? dynamic_cast<CChasePathNode*>(g_pEntityManager->FindById(goalNodeId))
                       : nullptr;
        if (goalNode != nullptr) target = ct::vec4{goalNode->Position().x, goalNode->Position().y, goalNode->Position().z, 0.0f};
    }
    if (goalNode == nullptr) return 0;
    CChasePathFinder finder;
    finder.Search(group, at, goalNode, 0, 0, nullptr, kChaseGuideKindMask);
    // How close the chase is: the gap in a pursuit, else the way left to the goal, against the gap limit.
    const ct::vec4 p = ChaseFighterPosition(player);
    const float from[4] = {p.x, p.y, p.z, 0.0f};
    const float to[4] = {target.x, target.y, target.z, 0.0f};
    float measure = 0.0f;
    const int32_t slot = player->GetSlotIndex();
    if (chaseKind == 1) {
        measure = slot >= 0 && slot < int32_t(kFighterSlots) ? gapSprings[slot].current : 0.0f;
    } else {
        PathEdge* first = nullptr;
        // The distance is signed (negative toward the path's forward end); the closeness is its size.
        if (ChasePathDistance(&measure, &first, group, at, from, goalNode, to) == 0) measure = 0.0f;
        measure = std::fabs(measure);
    }
    float ratio = measure / gapLimit * 1.1f;
    ratio = ratio < 0.0f ? 0.0f : ratio > 1.0f ? 1.0f : ratio;
    guide.closeness = ratio;
    for (int i = 0; i < 4; ++i) {
        guide.player[i] = from[i];
        guide.goal[i] = to[i];
    }
    return update ? guide.UpdateRoute(goalNode, projectGoal ? 1 : 0) : guide.SetRoute(goalNode);
}

void CActionChase::StepGuide() {
    guide.enabled = (stateByte & kChaseStateDecided) == 0 && !IsHActPlaying();
    guide.shown = guideEnabled && !HasFighterManagerLock() && !IsHActActive() && !IsHActPlaying();
    if (routeState == 0) {
        if (settleCounter > 0) --settleCounter;
        if (settleCounter == 0) guide.intensityTarget = 1.0f;
        if (!StepGuideRoute(true)) {
            guide.intensityTarget = 0.0f;
            routeState = 1;
        }
    } else if (guide.intensity <= 0.0f) {
        StepGuideRoute(false);
        routeState = 0;
        settleCounter = 30;
    }
    guide.Update();
}

void CActionChase::Update() {
    using namespace chase_action_impl;
    CActionFighterManager* m = Fighters();
    // 1. The intro countdown releases the fighters and starts the clock.
    if (introCountdown != 0 && --introCountdown == 0) {
        if (m != nullptr)
            for (int32_t s = 0; s < kFighterSlots; ++s)
                if (Fighter* f = m->IsLive(s) ? m->GetFighter(s) : nullptr) f->SetChaseIntro(0);
        stateByte |= kChaseStateRun;
        if (timer != nullptr) timer->Start();
    }
    if (introCamera != nullptr) introCamera->Step();
    // 2. The chaser controls.
    if (chaserManager != nullptr) chaserManager->Update();
    // 3. The timer runs while the chase does and no heat action holds it.
    if (timer != nullptr) {
        if ((stateByte & kChaseStateRun) && !IsHActActive())
            timer->Resume();
        else
            timer->Pause();
    }
    if (timerFlash > 0) --timerFlash;
    if (IsRankedRun() && (flags & kChaseOptionTimed) && (stateByte & (kChaseStateRun | kChaseStateDecided))) {
        const bool show = !IsHActActive() || (stateByte & kChaseStateDecided) || ChaseSceneKind() == kSceneTimeTrial;
        if (hud.IsReady() && show != timerShown) {
            ShowHudElement(kHudTimer, show);
            timerShown = show;
        }
    }
    // 4. The free camera's chase flag.
    StepFreeCameraFlag();
    // 5. The target fighter: the first chasing fighter other than the player (who chases too and has a gauge
    // of its own) once fewer than two enemies are active.
    targetSlot = kChaseNoSlot;
    if (m != nullptr && __builtin_popcount(m->activeOpponentMask) < 2)
        for (int32_t s = 0; s < kFighterSlots; ++s)
            if (Fighter* f = m->IsLive(s) ? m->GetFighter(s) : nullptr; f != nullptr && f->IsChasing() && !f->IsPlayer()) {
                targetSlot = uint8_t(s);
                break;
            }
    // 6. The gap springs and the HUD markers.
    StepGapSprings();
    // 7. The weapon hint: the player carries a weapon of parameter kind 1 while the open chase runs freely.
    Fighter* player = GetPlayerFighter();
    const WeaponParamRecord* held =
        player != nullptr && player->m_arms.GetHeldMask() != 0 ? HumanArmsSlots::GetHeldParam(&player->m_arms, 3) : nullptr;
    const bool hint = held != nullptr && held->kind == 1 && !IsHActPlaying() && (stateByte & kChaseStatePlaced) != 0 &&
                      (stateByte & kChaseStateDecided) == 0 && !HasFighterManagerLock();
    ShowHudElement(kHudWeaponHint, hint);
    // 8. The guide.
    StepGuide();
    // 9. The project's sections while the outcome is open.
    if (!(stateByte & kChaseStateDecided) && projectManager != nullptr) projectManager->EvaluateAll();
    // 10. The ranking condition, read every frame.
    CFileChaseBase* table = g_pFileChaseBase;
    notRanked = !(table != nullptr && table->TestColumn14(row) != 0);
    hud.Update();
}


bool CActionChase::IsRankedRun() const {
    const uint32_t mode = g_pActionManager != nullptr ? g_pActionManager->m_gameMode : 0;
    if (mode == 3 || mode == 4 || notRanked) return false;
    // The conversation action must be there and free: without it no talk can confirm a record.
    const CCCC* talk = GetCCCC();
    if (talk == nullptr || talk->IsTalkBusy() || IsHActActive()) return false;
    const CMission* mission = GetCurrentMission();
    // Ranked while the mission is not finishing.
    return mission == nullptr || (IsMissionNotFinishing(mission) == 1 && (mission->m_stateFlags & 0x80000000u) == 0);
}

bool CActionChase::TestSceneFlags() const { return TestChaseSceneFlags(); }

const char* CActionChase::GetRecordName() {
    // The table joins the two halves into its own buffer (a name too long for it keys no record).
    CFileChaseBase* table = g_pFileChaseBase;
    if (table == nullptr) {
        recordName[0] = '\0';
        return recordName;
    }
    return table->GetJoinedName(row);
}

void CActionChase::ReportNearestPoint(const float* position, int32_t id, int32_t value) {
    reportedValue[0] = value;
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || position == nullptr) return;
    EntityVec4 p{};
    player->GetPosition(&p);
    const float dx = position[0] - p.x, dy = position[1] - p.y, dz = position[2] - p.z;
    const float d = dx * dx + dy * dy + dz * dz;
    if (d < nearestDistance[0]) {
        nearestDistance[0] = d;
        nearestId = id;
    }
}

void CActionChase::ReportNearestDistance(const float* position, int32_t value) {
    reportedValue[1] = value;
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || position == nullptr) return;
    EntityVec4 p{};
    player->GetPosition(&p);
    const float dx = position[0] - p.x, dy = position[1] - p.y, dz = position[2] - p.z;
    const float d = dx * dx + dy * dy + dz * dz;
    if (d < nearestDistance[1]) nearestDistance[1] = d;
}

void CActionChase::PlayChaserLine(Fighter* fighter, int32_t line) {
    if (!(stateByte & kChaseStatePlaced) || (stateByte & kChaseStateDecided) || fighter == nullptr) return;
    using namespace chase_action_impl;
    const ChaseVoiceLine* entry = stringFile != nullptr ? stringFile->GetEntry(line) : nullptr;
    if (entry == nullptr) return;
    if (entry->cueId != -1 && snd_cue::IsCueReady(uint32_t(entry->cueId)) != 0) {
        EntityVec4 root{};
        fighter->GetRootPoint(&root);
        const float position[4] = {root.x, root.y, root.z, 0.0f};
        snd_cue::PlayAtPosition(uint32_t(entry->cueId), position, nullptr, 0, 0);
    }
    // The caption shows over the speaker whether the line has a voice or not, unless a talk holds the screen.
    CCCC* talk = GetCCCC();
    if (talk == nullptr || talk->IsTalkBusy() || !talk->CanStartTalk()) return;
    const char* caption = FindStrTbl4Text(kChaserLineCaptionGroup, entry->captionKey, 0);
    if (caption == nullptr || caption[0] == '\0') return;
    talk->ShowPopupText(caption, kChaserLineCaptionSeconds, int32_t(fighter->GetId()), 0);
}

void CActionChase::PlayRandomVoiceLine(Fighter* fighter, uint32_t kind) {
    if (projectManager != nullptr) projectManager->PlayRandomVoiceLine(fighter, kind);
}

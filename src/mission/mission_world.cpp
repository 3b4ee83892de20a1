// The composite steps with which the start sequence tears one mission's world down and builds the next
// one's, and the world reset of the return to the title.
#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/action/action_visible_manager.h"
#include "src/action/screen_fade.h"
#include "src/entity/wall.h"
#include "src/fighter/fighter.h"
#include "src/fighter/stalker_manager.h"
#include "src/hud/start_caption.h"
#include "src/human_preload.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_side_kinds.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/save_data/save_data.h"
#include "src/sound/sound_story_phase.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_range_check.h"
#include "src/effect/screen_effect_manager.h"

namespace {

constexpr int32_t kStartSequenceUltimateType = 409;
constexpr int32_t kFallbackStage = 150;

bool Has(const CMissionParam* record, uint32_t mask) { return record != nullptr && record->TestChange(mask); }

int32_t IncomingStage(const CMissionParam* record) { return record != nullptr ? record->GetDesc(1)->stageId : -1; }
int32_t OutgoingStage(const CMissionParam* record) { return record != nullptr ? record->GetDesc(0)->stageId : -1; }

CActionStage* StageAction() { return dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); }

// The running mission is the ultimate battle during its start sequence: its particle sources stay.
bool KeepsSourcesInSequence(const CMission* mission) {
    return mission != nullptr && mission->m_desc.type == kStartSequenceUltimateType &&
           (mission->m_stateFlags & kMissionSequenceRunning) != 0;
}

void ResetWorldEncounters() {
    if (auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId))) encounters->Reset();
}

void PlacePlayerAtSavedPlace() {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return;
    CMissionStack::GetSavedPosition(reinterpret_cast<float*>(&player->m_position));
    player->m_angle = CMissionStack::GetSavedHeading();
}

}  // namespace

void CMissionCommand::SetupStageForMission(int32_t stageHint) {
    const CMissionParam* record = Record();
    CActionStage* stage = StageAction();
    if (IsMissionFlagBit31() == 0 && stage != nullptr) stage->ReleaseEventFile();
    if (Has(record, kChangeWorld)) {
        if (stage != nullptr && (int32_t(CMissionStack::GetScenarioId()) == -1 || stageHint != -1))
            stage->Load(stageHint != -1 ? stageHint : kFallbackStage, 0, 0);
        return;
    }
    const bool fromEscape = record != nullptr && record->GetDesc(0)->type == 301 && Has(record, kChangeType);
    const bool arena = m_mission != nullptr && m_mission->m_desc.type == 403;
    if ((Has(record, kChangeAttributes) || arena || CScenarioState::TestNamedFlag(5, 1) != 0 || fromEscape) && stage != nullptr) {
        if (g_pScenarioManager != nullptr && g_pScenarioManager->IsCurrentParam35Off())
            ApplyStageLights();
        else
            stage->RefreshAreas();
    }
    if (stage::CStageRangeCheckMan* ranges = stage::GetStageRangeCheckMan()) ranges->ReleaseSlotCallbacks(0, 0, 1);
    if (CScreenEffectManager* effects = GetScreenEffectManager()) effects->ResetScene();
}

void CMissionCommand::SetupMissionParticles() {
    const CMissionParam* record = Record();
    CActionPtcMan* particles = GetPtcManager();
    if (Has(record, kChangeWorld)) {
        if (particles != nullptr) {
            particles->KillAll();
            if (!KeepsSourcesInSequence(m_mission)) particles->UnloadBodiesExceptCommon();
        }
        if (CActionStage* stage = StageAction()) stage->Unload();
        return;
    }
    if (!Has(record, kChangeAttributes) || particles == nullptr) return;
    const bool param35Off = g_pScenarioManager != nullptr && g_pScenarioManager->IsCurrentParam35Off();
    const bool street = g_pScenarioManager != nullptr && g_pScenarioManager->IsCurrentScenarioKind1() &&
                        g_pScenarioManager->IsCurrentParam28(1) && !param35Off;
    if (street || !param35Off)
        particles->KillUngrouped();
    else
        particles->KillAll();
    if (!KeepsSourcesInSequence(m_mission)) particles->UnloadBodiesExceptCommonAndStage();
}

void CMissionCommand::LeaveWorld(const CMissionParam* record) {
    PreloadPlayerModel();
    if (OutgoingStage(record) != IncomingStage(record) && IsStoryPhaseWindow())
        StopBgm(0, 1, 0);
    else
        StopBgm(30, 0, 0);
    StopMissionSound();
    if (IsMissionFlagBit30() != 0) {
        if (CMissionVal* val = GetMissionVal()) val->resetWord = 0;
    }
}

void CMissionCommand::EnterWorld(const CMissionParam* record) {
    ResetTalk(Has(record, kChangeRebuildHigh) ? 1 : 0);
    if (Has(record, kChangeRebuildLow)) {
        FlagPlayerRebuild();
    } else {
        PlacePlayerAtSavedPlace();
    }
    if (m_mission != nullptr && m_mission->m_manager != nullptr && record != nullptr)
        m_mission->m_manager->m_protagonist = record->GetDesc(1)->protagonist;
    SetupMissionParticles();
    if (g_pActionManager != nullptr) g_pActionManager->FlushDestroyQueue();
    SetupStageForMission(IncomingStage(record));
    if (Has(record, kChangeProtagonist)) ResetWorldEncounters();
}

void CMissionCommand::ArriveWorld(const CMissionParam* record) {
    g_HumansReady = 0;
    PlacePlayerForMission(nullptr, 0);
    (void)record;
}

namespace {

// The box a battle is fenced in: the battle-area wall's when there is one, else a box without bounds.
void BattleBox(float centre[4], float halfExtents[4]) {
    constexpr float kUnbounded = 3.4028235e38f;
    for (int i = 0; i < 4; ++i) centre[i] = halfExtents[i] = 0.0f;
    for (int i = 0; i < 3; ++i) halfExtents[i] = kUnbounded;
    if (const auto* wall = dynamic_cast<const CActBattleAreaLimitWall*>(GetActionById(kBattleAreaWallActionId))) {
        std::memcpy(centre, &wall->AreaCentre(), 16);
        std::memcpy(halfExtents, &wall->AreaHalfExtents(), 16);
    }
}

void GiveArmsTheBattleBox() {
    auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId));
    if (arms == nullptr) return;
    float centre[4], halfExtents[4];
    BattleBox(centre, halfExtents);
    arms->SetActiveBox(centre, halfExtents);
}

}  // namespace

void CMissionCommand::StartWorld(const CMissionParam* /*record*/) {
    if (IsMissionFlagBit30() == 0) {
        if (auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId))) caption->Start(0);
    }
    ScreenFadeSetColor(0, 0, 0, 0);
    ScreenFadeStart(30, 0.0f, kScreenFadeDefaultPriority);
    ResumeFieldBgm();
    if (IsMissionFlagBit30() != 0) GiveArmsTheBattleBox();
    PlayMissionSound(nullptr, 0);
}

// The mission's character preload holds no model list of its own yet: nothing is added to it.
void CMissionCommand::PreloadPlayerModel() {}

// The fighter manager builds the player afresh from the spawn record of PlacePlayerForMission.
void CMissionCommand::FlagPlayerRebuild() {}

void CMissionCommand::PlacePlayerForMission(const float* position, int32_t heading) {
    if (Has(Record(), kChangeRebuildLow)) return;
    Fighter* player = GetPlayerFighter();
    if (player == nullptr) return;
    if (position != nullptr) {
        std::memcpy(&player->m_position, position, 16);
        player->m_angle = heading;
    } else {
        PlacePlayerAtSavedPlace();
    }
}


// The heat-action manager reads the wall's box itself; the weapons in the world are fenced with it.
void CMissionCommand::ResetBattleArea() {
    if (auto* wall = dynamic_cast<CActBattleAreaLimitWall*>(GetActionById(kBattleAreaWallActionId))) wall->SetAreaFromFixedWalls();
    GiveArmsTheBattleBox();
}

void CMissionCommand::ResetWorldState() {
    if (g_pSaveData != nullptr) g_pSaveData->ResetGameData();
    if (g_missionStack != nullptr) g_missionStack->Reset();
    ResetMissionVal();
    ResetWorldEncounters();
    if (g_pActionManager != nullptr) g_pActionManager->ResetHudHide();
    if (auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId))) caption->Reset();
    if (CActionBase* explanation = GetActionById(150)) explanation->DestroyNow();
    ResetUltimateFights();
}

#include "src/mission/mission_command.h"

#include "src/file/file_wdraccessory.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_base.h"
#include "src/action/action_camera.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_event.h"
#include "src/action/player_loadout.h"
#include "src/camera/camera_free.h"
#include "src/camera/camera_manager.h"
#include "src/file/install.h"
#include "src/menu/action_ability.h"
#include "src/menu/action_item.h"
#include "src/sound/sound_story_phase.h"
#include "src/stage/human_event_effect.h"
#include "src/story/chapter_record.h"
#include "src/action/action_home_window.h"
#include "src/action/action_manager.h"
#include "src/action/effect_action_reset.h"
#include "src/action/action_random_encount.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_sound_se_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "src/sound/sound_layer_state.h"
#include "src/action/screen_fade.h"
#include "src/effect/weather_managers.h"
#include "src/fighter/fighter.h"
#include "src/cse/cse_resident.h"
#include "src/hud/start_caption.h"
#include "src/human_preload.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_globals.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/file/file_human_model.h"
#include "src/menu/protagonist_models.h"
#include "src/msg/ccc.h"
#include "src/msg/talk_state.h"
#include "src/ptc/ptc_manager.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/stage/stage_action.h"
#include "src/effect/effect_confetti.h"
#include "src/file/loading.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/light_manager/light_manager.h"
#include "src/motion/motion_manager.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_streaming_budget.h"
#include "src/wanderer/path_manager.h"

namespace {

constexpr int32_t kScenarioParamPrepPack = 22;
constexpr int32_t kScenarioParamDirection = 32;
constexpr int32_t kScenarioParamLabel = 33;
constexpr int32_t kScenarioParamTrophy = 45;
constexpr int32_t kScenarioParamSnow = 53;
constexpr int32_t kScenarioParamConfetti = 55;
constexpr int32_t kScenarioParamLights = 14;
constexpr int32_t kScenarioParamMusic = 1;
constexpr int32_t kDefaultDirectionKey = 0x2000;
constexpr int32_t kControlOverrideDirection = 25;
constexpr int32_t kTimeLimitActionId = 90;
constexpr int32_t kScenarioParamParticles = 20;
constexpr int32_t kInstallProgressActionId = 230;
constexpr uint32_t kArmsDisposeHold = 0x2u;
constexpr uint32_t kEventEndingFlag = 0x4u;

CActionSoundBGMManager* Bgm() { return dynamic_cast<CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId)); }
CActionCamera* CameraAction() { return dynamic_cast<CActionCamera*>(GetActionById(kCameraActionId)); }
CActionEvent* EventAction() { return dynamic_cast<CActionEvent*>(GetActionById(kActionIdEvent)); }
CActArmsDispose* ArmsDispose() { return dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId)); }
CActionDisposeManager* DisposeManager() {
    return dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
}

CActionStage* Stage() { return dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); }

int32_t StackedScenario() { return int32_t(CMissionStack::GetScenarioId()); }

const char* ScenarioText(int32_t scenario, int32_t kind) {
    if (g_pScenarioManager == nullptr || scenario == -1) return nullptr;
    return g_pScenarioManager->GetScenarioParamText(uint32_t(scenario), kind, 0);
}

int32_t ScenarioInt(int32_t scenario, int32_t kind) {
    if (g_pScenarioManager == nullptr || scenario == -1) return -1;
    return g_pScenarioManager->GetScenarioParamInt(uint32_t(scenario), kind, 0);
}

int32_t CurrentScenarioInt(int32_t kind) {
    return g_pScenarioManager != nullptr ? g_pScenarioManager->GetCurrentScenarioParamInt(kind, 0) : -1;
}

}  // namespace

const CMissionParam* CMissionCommand::Record() const { return GetMissionParam(m_mission); }

bool CMissionCommand::TestChange(uint32_t mask) const {
    const CMissionParam* record = Record();
    return record != nullptr && record->TestChange(mask);
}

// ------------------------------------------------------------------------------------ mission-owned actions

void CMissionCommand::RetainAction(int32_t id) {
    if (m_mission != nullptr) m_mission->RetainAction(id);
}
void CMissionCommand::ReleaseAction(int32_t id) {
    if (m_mission != nullptr) m_mission->ReleaseAction(id);
}
void CMissionCommand::RequestAction(int32_t id, int32_t parentId) {
    if (m_mission != nullptr) m_mission->RequestAction(id, parentId);
}

// ------------------------------------------------------------------------------------------- screen fade

void CMissionCommand::FadeScreen(int32_t direction, float frames, uint32_t colour, int32_t force) {
    ScreenFadeSetColor(uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF), uint8_t((colour >> 16) & 0xFF), force);
    ScreenFadeStart(int32_t(frames), direction == 1 ? 1.0f : 0.0f, kScreenFadeDefaultPriority);
}

void CMissionCommand::ForceBlackScreen() {
    if (ScreenFadeIsBlack()) return;
    ScreenFadeReset();
    ScreenFadeStart(1, 1.0f, kScreenFadeDefaultPriority);
    ScreenFadeSetAlpha(1.0f);
}

void CMissionCommand::CoverScreen(const CMissionParam* /*record*/) {
    BlockTalk(0);
    HideHud(1);
    FadeScreen(1, 30.0f, 0, 0);
}

void CMissionCommand::UncoverScreen(const CMissionParam* /*record*/) {
    HideHud(0);
    BlockTalk(1);
    if (CActionStage* stage = Stage()) stage->RequestCurrentTexturePack();
}

// ------------------------------------------------------------------------------------------ talk and HUD

void CMissionCommand::BlockTalk(int32_t flag) { AddTalkBlock(flag); }

void CMissionCommand::HideHud(int32_t flag) {
    if (g_pActionManager != nullptr) g_pActionManager->AddHudHide(flag);
}

void CMissionCommand::ResetTalkState() {
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) talk->ResetRequest();
}

void CMissionCommand::ResetTalk(int32_t full) {
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    if (full == 0) {
        if (talk != nullptr) talk->ResetRequest();
        return;
    }
    // The effect actions start afresh with the world; a world that keeps its stage keeps the placed particle
    // sets, and the weapons in the world stay while neither the stage nor the category changes.
    ResetEffectActions(!TestChange(kChangeAttributes) && !TestChange(kChangeWorld) ? 1 : 0, TestChange(kChangeWorld) ? 0 : 1);
    if (talk != nullptr) talk->StopArea();
}

void CMissionCommand::RestartTalk(int32_t rebuilt) {
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) {
        // A restart sets the talk data up again for the new world, told whether the mission roams free (its
        // street encounters start again there); a resume restarts the area that is up (its talks become new,
        // the people's poses are set again and the database is evaluated afresh), and starts one that was never
        // started or has been stopped.
        if (rebuilt != 0 || talk->areaActive == 0)
            talk->StartArea(IsMissionFlagBit31() != 0 ? 1 : 0);
        else
            talk->RestartArea();
        // A started mission's world keeps its placement set live: the entity managers follow it.
        talk->m_placementActive = 1;
    }
    // The wanderers' path range follows the new stage (short on the rooftop).
    if (CActWandererPathGroupManager* groups = GetPathGroupManager()) groups->SetGeneratorDepthDivisor();
}

void CMissionCommand::EnableTalks() {
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) talk->talksEnabled = 1;
}

void CMissionCommand::ShowStartCaption() {
    auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId));
    if (caption == nullptr) return;
    if (IsMissionFlagBit30() != 0)
        caption->Start(g_pScenarioManager != nullptr && g_pScenarioManager->IsCurrentParam35Off() ? 1 : 5);
    else
        caption->Start(0);
}

void CMissionCommand::ShowCaptionById(int32_t captionId, int32_t mode) {
    if (IsMissionFlagBit30() == 0) return;
    if (auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId))) caption->ShowById(uint32_t(captionId), mode);
}

void CMissionCommand::ShowCaptionByName(const char* text, const char* texture, int32_t mode) {
    if (IsMissionFlagBit30() == 0) return;
    // The caption makes the texture's path from its name; a caption without a texture shows all the same.
    if (auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId))) caption->ShowByName(text, texture, mode);
}

void CMissionCommand::KillTimeLimit() {
    if (CActionBase* limit = GetActionById(kTimeLimitActionId)) limit->Kill();
}

// ------------------------------------------------------------------------------------------------ music

void CMissionCommand::StopBgm(int32_t frames, int32_t battleOnly, int32_t storyCheck) {
    CActionSoundBGMManager* bgm = Bgm();
    if (bgm == nullptr) return;
    uint32_t step = g_pActionManager != nullptr ? g_pActionManager->m_gameSpeed : 1;
    if (step == 0) step = 1;
    const int32_t fade = frames / int32_t(step);
    // Inside the story's music windows the field music runs on and only the fight music ends.
    const bool storyHolds = storyCheck != 0 && (IsStoryPhaseWindow() || IsSoundStoryBgmHold());
    if (battleOnly == 0 && !storyHolds)
        bgm->StopAll(fade, 0);
    else
        bgm->StopBattleBgm(fade);
}

void CMissionCommand::PlayScenarioBgm(const CMissionParam* record) {
    // The incoming stage's characters load while its music starts.
    if (g_pStageHumanPreload != nullptr && record != nullptr) g_pStageHumanPreload->Update(1, record->GetDesc(1)->stageId);
    auto* bgm = dynamic_cast<CActionSoundBGMManager*>(GetActionById(kBgmManagerActionId));
    if (bgm == nullptr) return;
    int32_t scenario = StackedScenario();
    const int32_t second = CMissionStack::GetSecondScenarioId();
    if (g_pScenarioManager != nullptr && second != 0) {
        const int32_t kind = g_pScenarioManager->GetScenarioKind(uint32_t(scenario));
        if (kind == 4 || kind == 11) scenario = second;
    }
    const char* name = ScenarioText(scenario, kScenarioParamMusic);
    if (name == nullptr) return;
    if (IsMissionFlagBit30() != 0)
        bgm->PlayBattleMissionBgm(name, 0, 0);
    else if (IsMissionFlagBit31() != 0)
        bgm->SetAdxName(name, 0, 0);
}

void CMissionCommand::StopMissionSound() {
    auto* se = dynamic_cast<CActionSoundSEManager*>(GetActionById(kSoundSEManagerActionId));
    if (se == nullptr) return;
    CActionSoundSEManager::StopAllSounds();
    // The stage's sheets go; the mission's sheets and slots stay for a next mission of the same sound mode.
    se->ReleaseStage();
    if (CActionSoundSysManager* sys = GetSoundSysManager()) sys->StopAmbientStreams();
}

namespace {

// The sound set's story phase: 4, 5, 3 or 6 for the first of those phases that holds, else 1 inside story
// window 1700, else 0.
int32_t MissionSoundVariant() {
    if (IsSoundStoryPhase4()) return 4;
    if (IsSoundStoryPhase5()) return 5;
    if (IsSoundStoryPhase3()) return 3;
    if (IsSoundStoryPhase6()) return 6;
    return IsStoryWindow1700() ? 1 : 0;
}

// The SE manager applies the set for the incoming place; the system sound manager sets up its ambience.
void ApplyMissionSoundSet(CActionSoundSEManager* se, const CMissionParam* record) {
    const SMissionDesc& in = *record->GetDesc(1);
    se->SetupStage(in.attributes, in.weather, in.timeOfDay, record->TestChange(kChangeProtagonist) ? 1 : 0);
    if (CActionSoundSysManager* sys = GetSoundSysManager()) sys->StartAmbience(in.weather, in.timeOfDay);
}

}  // namespace

void CMissionCommand::PlayMissionSound(const char* name, int32_t full) {
    auto* se = dynamic_cast<CActionSoundSEManager*>(GetActionById(kSoundSEManagerActionId));
    const CMissionParam* record = Record();
    if (se == nullptr || record == nullptr) return;
    const SMissionDesc& in = *record->GetDesc(1);
    // The sound story's no-defer windows (the scenes whose music and voices must be there at once) and the
    // ultimate fights load their sheets as they are asked for; any other battle holds them until it is shown.
    if (IsMissionFlagBit30() != 0 && !IsSoundStoryNoDefer() && !IsMissionType409()) SoundSetBattleState(1);
    if (full != 0)
        se->SetupMission(name, in.attributes, in.type, in.weather, in.timeOfDay, MissionSoundVariant());
    else if (se->m_stageReload != 0)
        // The last stage reserved slots of its own: the mission's set is reloaded around them.
        se->SetupMission(name, in.attributes, in.type, in.weather, in.timeOfDay, 0);
    ApplyMissionSoundSet(se, record);
}

void CMissionCommand::PlayBgmStream(const char* name, int32_t direct, int32_t keep, int32_t resume) {
    CActionSoundBGMManager* bgm = Bgm();
    if (bgm == nullptr) return;
    const bool battle = IsMissionFlagBit30() != 0;
    if (direct == 0) {
        if (battle) {
            bgm->PlayBattleMissionBgm(name, keep, resume);
        } else if (IsMissionFlagBit31() != 0 && name != nullptr && bgm->m_lock == 0) {
            bgm->SetAdxName(name, 0, 0);
            bgm->PlayAdxSlot(0, 0, -1, 0);
        }
        return;
    }
    if (battle) {
        if (!(IsStoryPhaseWindow() && keep == 0)) bgm->PlayBattleMissionBgm(name, keep, resume);
    } else {
        // Adventure and event missions hold the fight music until the fight starts it.
        bgm->PlayBattleBgmChecked(name);
    }
}

void CMissionCommand::ResumeFieldBgm() {
    CActionSoundBGMManager* bgm = Bgm();
    if (bgm == nullptr || bgm->m_lock != 0) return;
    // A battle's field music is the fight music its music phase prepared held (with the heat-action
    // ambience a story window prepares beside it): the fight begins with it. A battle has no area ambience,
    // and restarting that here would drop the held music.
    if (IsMissionFlagBit30() != 0) {
        bgm->StartHeldStreamsWithHeat();
        return;
    }
    bgm->StartAreaStreams(nullptr, 0);
}

void CMissionCommand::PlayMissionSoundPlain(const char* name) {
    auto* se = dynamic_cast<CActionSoundSEManager*>(GetActionById(kSoundSEManagerActionId));
    const CMissionParam* record = Record();
    if (se == nullptr || record == nullptr) return;
    const SMissionDesc& in = *record->GetDesc(1);
    se->SetupMission(name, in.attributes, in.type, in.weather, in.timeOfDay, 1);
    ApplyMissionSoundSet(se, record);
}

void CMissionCommand::SetSoundCategory() {
    auto* se = dynamic_cast<CActionSoundSEManager*>(GetActionById(kSoundSEManagerActionId));
    const CMissionParam* record = Record();
    if (se == nullptr || record == nullptr) return;
    const SMissionDesc& in = *record->GetDesc(1);
    se->EndMission(in.attributes, in.type);
}

// ----------------------------------------------------------------------------------------------- cameras

void CMissionCommand::EndPreBattleCamera() {
    if (CActionCamera* camera = CameraAction()) camera->EndPreBattleCameras();
    ReleaseAction(kCameraActionId);
}

void CMissionCommand::RestoreStageCamera(int32_t keepAim, int32_t skip) {
    if (CActionCamera* camera = CameraAction()) camera->RestoreSavedCamera(keepAim, skip);
    else CMissionStack::s_hasSavedCamera = 0;
}

void CMissionCommand::ResetFreeCamera() {
    if (g_pActionCameraManager == nullptr) return;
    if (auto* free = dynamic_cast<CCameraFree*>(g_pActionCameraManager->FindFreeCamera())) free->PlaceAtHeading(0, 0);
}

void CMissionCommand::PlayCameraMotion(const char* name) {
    if (CActionCamera* camera = CameraAction()) camera->StartPreBattleCamera(name);
}

void CMissionCommand::SetCameraMode(int32_t mode) {
    CActionCamera* camera = CameraAction();
    if (camera == nullptr) return;
    camera->SetMode(mode);
    // A battle's pre-battle camera may end once most of it has been shown: on its own word when it has
    // played out, or on the skip button where skipping is allowed. Without this it would hold the battle's
    // start for ever.
    if (mode == kCameraActionPreBattle) camera->SetSkippable(1);
}

// ------------------------------------------------------------------------------ stage, particles, weather

void CMissionCommand::LoadStagePrepPack() {
    if (GetMissionSpecialFlag() != 0) return;
    CActionStage* stage = Stage();
    if (stage == nullptr) return;
    const int32_t pack = ScenarioInt(StackedScenario(), kScenarioParamPrepPack);
    // -1: the stage's own pack for the time of day comes back; any other: the scenario's preparation pack
    // for the present time of day.
    if (pack == -1)
        stage->RequestCurrentTexturePack();
    else
        stage->RequestTexturePack(pack, g_GameTimeOfDay);
}

void CMissionCommand::LoadStageParticles(int32_t kind) {
    if (CActionPtcMan* particles = GetPtcManager()) particles->LoadStageArchive(kind);
}

void CMissionCommand::LoadScenarioParticles() {
    CActionPtcMan* particles = GetPtcManager();
    const char* list = ScenarioText(StackedScenario(), kScenarioParamParticles);
    if (particles != nullptr && list != nullptr) particles->LoadAreaArchives(list);
}

void CMissionCommand::LoadBattleParticles() {
    if (CActionPtcMan* particles = GetPtcManager()) particles->LoadBattleArchives();
}

void CMissionCommand::UnloadParticles() {
    CActionPtcMan* particles = GetPtcManager();
    if (particles == nullptr) return;
    particles->KillAll();
    particles->UnloadBodyGroup(14);
}

void CMissionCommand::DropParticles(int32_t keepSources, int32_t keepStageGroup, int32_t instancesOnly) {
    CActionPtcMan* particles = GetPtcManager();
    if (particles == nullptr) return;
    if (instancesOnly != 0)
        particles->KillUngrouped();
    else
        particles->KillAll();
    const bool ultimateSequence = m_mission != nullptr && m_mission->m_desc.type == 409 &&
                                  (m_mission->m_stateFlags & kMissionSequenceRunning) != 0;
    if (keepSources != 0 || ultimateSequence) return;
    if (keepStageGroup != 0)
        particles->UnloadBodiesExceptCommonAndStage();
    else
        particles->UnloadBodiesExceptCommon();
}

void CMissionCommand::StartSnow() {
    const int32_t snow = CurrentScenarioInt(kScenarioParamSnow);
    if (snow == 0 || snow == -1) return;
    RequestAction(kActionIdSnowManager, 0);
    // A snow manager kept from the mission before starts its request count afresh.
    if (auto* manager = dynamic_cast<CActSnowManager*>(GetActionById(kActionIdSnowManager))) manager->ClearRequests();
}

void CMissionCommand::StopSnow() { ReleaseAction(kActionIdSnowManager); }

void CMissionCommand::CreateConfetti() {
    const int32_t confetti = CurrentScenarioInt(kScenarioParamConfetti);
    if (confetti == 0 || confetti == -1 || EffectConfettiBanknoteMngr::GetInstance() != nullptr) return;
    EffectConfettiBanknoteMngr::Create();
}

void CMissionCommand::DeleteConfetti() {
    if (EffectConfettiBanknoteMngr::GetInstance() != nullptr) EffectConfettiBanknoteMngr::DestroyInstance();
}

void CMissionCommand::ApplyStageLights() {
    if (CActArmsDispose* arms = ArmsDispose()) arms->ResetLists();
    // The story moved on under the stage (a new mission, a retry): the stage goes back through its loaded
    // step, its areas relinking their blocks and its special props found again, before the lights change.
    if (auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId))) stage->ResetAreas();
    const int32_t lights = CurrentScenarioInt(kScenarioParamLights);
    CActLightManager* manager = GetLightManager();
    if (lights == -1 || manager == nullptr) return;
    const int32_t set = int32_t(uint32_t(lights) >> 16);
    manager->SwitchLightFiles(set, set, 1);
    manager->LoadLightFiles(lights & 0xFFFF);
}

void CMissionCommand::SetStageEventPlayback(int32_t countDown) {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    if (stage == nullptr) return;
    if (countDown != 0)
        stage->CountDownRestore();
    else
        stage->ReleaseEventFile();
}

void CMissionCommand::ShowLoadingScreen(int32_t on) { ::ShowLoadingScreen(on != 0); }

void CMissionCommand::RequestHeatArchive(int32_t archive) {
    if (archive == -1) return;
    CActionHActManager* hact = GetHActManager();
    if (hact != nullptr && hact->GetResources() != nullptr) hact->GetResources()->RequestArchive(archive);
}

void CMissionCommand::RequestMotionArchive(int32_t archive, int32_t now) {
    if (auto* motion = dynamic_cast<MotionManager*>(GetActionById(kMotionManagerActionId)))
        motion->RequestArchive(archive, now != 0, now != 0);
}

void CMissionCommand::ReleaseMotionArchive(int32_t archive) {
    if (auto* motion = dynamic_cast<MotionManager*>(GetActionById(kMotionManagerActionId))) motion->ReleaseArchive(archive);
}

void CMissionCommand::ReleaseMotionArchives(std::initializer_list<int32_t> archives) {
    if (auto* motion = dynamic_cast<MotionManager*>(GetActionById(kMotionManagerActionId))) motion->ReleaseArchives(archives);
}

void CMissionCommand::SetStageStreamingBudget(int32_t budget) { g_StageStreamingBudget = budget; }

// ----------------------------------------------------------------------------- scenario flow and the stack

void CMissionCommand::SetParam(int32_t value) { SetMissionParam(value); }

int32_t CMissionCommand::PopMissionStack() {
    if (g_missionStack != nullptr) {
        if (g_missionStack->Top() < 0)
            g_missionStack->Reset();
        else
            g_missionStack->Pop();
    }
    // The scenario manager follows the stack again: an override left from the popped mission goes.
    if (g_pScenarioManager != nullptr) g_pScenarioManager->SetCurrentScenario(-1);
    const int32_t scenario = StackedScenario();
    CMissionStack::SetScenarioId(uint32_t(scenario));
    return scenario;
}

void CMissionCommand::ResumeStackedMission() { SetMissionParam(CMissionStack::GetMissionType()); }

void CMissionCommand::PushMissionStack() {
    CMissionVal* val = GetMissionVal();
    if (val == nullptr || val->keepPosition == 0) {
        if (Fighter* player = GetPlayerFighter()) {
            float position[4];
            std::memcpy(position, &player->m_position, sizeof position);
            CMissionStack::SetSavedPosition(position);
            CMissionStack::SetSavedHeading(player->m_angle);
        }
        // The mission that runs now is the return point: a mission pushing from its own start (a battle
        // brought up from the field) is not yet the running one, and returning to it would start it again.
        const CMission* running = GetCurrentMission();
        if (running == nullptr) running = m_mission;
        if (running != nullptr) CMissionStack::SetMissionType(running->m_desc.type);
    }
    if (val != nullptr) val->keepPosition = 0;
    if (g_missionStack != nullptr) g_missionStack->Push();
}

void CMissionCommand::ApplyStackedScenarioRules(int32_t kind, int32_t immediate) {
    if (g_pScenarioManager == nullptr || (kind != 17 && kind != 18 && kind != 19)) return;
    const auto* found = g_pScenarioManager->GetRules(StackedScenario(), kind);
    if (found == nullptr) return;
    // A copy: a flag's reactions may ask the scenario manager for rules again.
    const std::vector<CScenarioManager::Scenario::FlagRule> rules = *found;
    for (const CScenarioManager::Scenario::FlagRule& rule : rules) {
        int32_t group = rule.group;
        int32_t bit = rule.bit;
        if (!rule.groupName.empty()) {
            int32_t namedBit = -1;
            CScenarioState::FindGroupByName(rule.groupName.c_str(), &group, &namedBit);
            if (bit == -1) bit = namedBit;
        }
        if (group == -1 || bit == -1) continue;
        if (immediate == 1)
            CScenarioState::SetFlag(group, bit, rule.value != 0);
        else
            CScenarioState::QueueFlag(group, bit, rule.value);
    }
}

void CMissionCommand::ApplyScenarioPlacement(int32_t scenario, int32_t mode) {
    if (g_pScenarioManager != nullptr && scenario != -1) g_pScenarioManager->ApplyPlacement(scenario, mode);
}

int32_t CMissionCommand::GetDirectionKey(int32_t scenario) {
    const char* text = ScenarioText(scenario, kScenarioParamDirection);
    if (text == nullptr) return kDefaultDirectionKey;
    if (std::strcmp(text, "UP") == 0) return 0x1000;
    if (std::strcmp(text, "LEFT") == 0) return 0x4000;
    if (std::strcmp(text, "RIGHT") == 0) return 0x8000;
    return kDefaultDirectionKey;
}

void CMissionCommand::ApplyScenarioControls() {
    if (!TestChange(kChangeSwitch)) return;
    SetControlOverride(kControlOverrideDirection, 0);
    SetControlOverride(kControlOverrideDirection, GetDirectionKey(StackedScenario()));
}

void CMissionCommand::CopyScenarioLabel(char* destination, size_t size) {
    if (!TestChange(kChangeSwitch)) return;
    ApplyScenarioControls();
    if (destination == nullptr || size == 0 || GetDirectionKey(StackedScenario()) == kDefaultDirectionKey) return;
    const char* label = ScenarioText(StackedScenario(), kScenarioParamLabel);
    if (label == nullptr) label = "";
    // The label is copied into the destination's own size, never beyond it.
    const size_t n = strnlen(label, size - 1);
    std::memcpy(destination, label, n);
    destination[n] = '\0';
}

void CMissionCommand::SetBattleStyleFromScenario() {
    const int32_t key = GetDirectionKey(StackedScenario());
    if (key == kDefaultDirectionKey) return;
    auto* item = dynamic_cast<CActionItem*>(GetActionById(kItemActionId));
    if (item == nullptr) return;
    item->SetDirectionStyle(key);
    if (GetChapterRecordKind() != 0) SetPlayerBattleStyle(uint32_t(key));
}

void CMissionCommand::UnlockTrophy(int32_t trophy) {
    if (trophy != -1) ::UnlockTrophy(trophy);
}

void CMissionCommand::UnlockScenarioTrophy(int32_t scenario) { UnlockTrophy(ScenarioInt(scenario, kScenarioParamTrophy)); }

// --------------------------------------------------------------------------- player, models, placement

const char* CMissionCommand::GetPartnerModelName(int32_t stage) {
    if (const char* costume = GetSpecialCostume(4)) return costume;
    const char* model = g_pFileHumanModel != nullptr ? g_pFileHumanModel->GetModelName(6, stage) : nullptr;
    return model != nullptr ? model : "c_ck_tamsel12";
}

const char* CMissionCommand::GetStagePlayerModelName(int32_t stage, int32_t protagonist) {
    if (const char* costume = GetSpecialCostume(protagonist)) return costume;
    const char* model = g_pFileHumanModel != nullptr ? g_pFileHumanModel->GetModelName(5, stage) : nullptr;
    return model != nullptr ? model : GetDefaultModelName(protagonist);
}

int32_t CMissionCommand::GetStageProtagonist(int32_t stage) {
    const int32_t p = g_pFileHumanModel != nullptr ? g_pFileHumanModel->GetStageProtagonist(stage) : -1;
    // Without a row the protagonist stays the current one.
    return p >= 0 && p < 4 ? p : GetCurrentProtagonist();
}

void CMissionCommand::WarpPlayer(const float* position, int32_t heading) {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || position == nullptr) return;
    std::memcpy(static_cast<void*>(&player->m_position), position, 16);
    player->m_angle = heading;
}

void CMissionCommand::WarpPlayerToScenario(int32_t scenario) {
    if (GetPlayerFighter() == nullptr) return;
    if (g_pScenarioManager != nullptr && scenario != -1) g_pScenarioManager->SetPlayerStart(scenario);
    float position[4];
    CMissionStack::GetSavedPosition(position);
    WarpPlayer(position, CMissionStack::GetSavedHeading());
}

void CMissionCommand::ResetRandomEncounters(int32_t /*finishFighter*/) {
    if (auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId))) encounters->SetRememberedFlag();
    CScenarioState::SetNamedFlag(9, 1);
    // The talks on offer follow the encounter's flags: the conversation action looks at its lists again.
    MarkMsgWindowDirty();
}

void CMissionCommand::ResetPlacements() {
    // The fight's characters go with it (a won battle's fallen enemy does not lie on in the field), and so
    // does its disposition.
    if (CActionDisposeManager* dispose = DisposeManager()) {
        dispose->DropPlacements();
        dispose->Unload();
    }
}

void CMissionCommand::PlacePlacementSet(const char* name, int32_t mode) {
    CActionDisposeManager* dispose = DisposeManager();
    if (dispose == nullptr || name == nullptr) return;
    // The variant picks among the set's members once it is in; the load itself is the same for each.
    (void)mode;
    dispose->LoadDisposition(name, 0);
}

void CMissionCommand::SetArmsDisposeHold() {
    if (CActArmsDispose* arms = ArmsDispose()) arms->suppressFlags |= kArmsDisposeHold;
}

void CMissionCommand::ClearArmsDisposeHold() {
    if (CActArmsDispose* arms = ArmsDispose()) arms->suppressFlags &= ~kArmsDisposeHold;
}

void CMissionCommand::ResetEncounterState() {
    if (auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId))) encounters->Reset();
}

// ------------------------------------------------------------------ cut-scenes, install display, screens

void CMissionCommand::ReleaseHumanEventEffects() {
    if (auto* effects = dynamic_cast<CActionEffectHumanEventMan*>(GetActionById(kHumanEventEffectActionId)))
        effects->ReleaseEventData(0);
}

void CMissionCommand::SetEventName(const char* name, uint32_t flags) {
    CActionEvent* event = EventAction();
    if (event == nullptr) return;
    // The name field of a mission record is 16 bytes and need not end in a terminator.
    const size_t n = name != nullptr ? strnlen(name, 16) : 0;
    std::memset(event->name, 0, sizeof event->name);
    if (n > 0) std::memcpy(event->name, name, n);
    event->startFlags = flags;
}

void CMissionCommand::FlagEventEnding() {
    if (CActionEvent* event = EventAction()) event->startFlags |= kEventEndingFlag;
}

void CMissionCommand::SetEventHold(int32_t value) {
    if (CActionEvent* event = EventAction()) event->hold = value;
}

void CMissionCommand::ResetInstallDisplay() {
    if (auto* install = dynamic_cast<CActionInstallProgress*>(GetActionById(kInstallProgressActionId))) install->ResetValue();
}

void CMissionCommand::ResetAbilityScreen() {
    if (auto* ability = dynamic_cast<CActionAbility*>(GetActionById(kAbilityActionId))) ability->Reset();
}

// The HUD switches its icon set to the incoming protagonist (nothing when the set is that one's already).
void CMissionCommand::SelectProtagonistHud(const CMissionParam* record) {
    if (record == nullptr) return;
    SelectHudIconSet(record->m_incoming.protagonist);
}

bool CMissionCommand::IsStagePreloadReady() const {
    return g_pStageHumanPreload == nullptr || g_pStageHumanPreload->IsDone();
}

// The home window holds the start sequence until it raises bit 28 of its state word.
bool CMissionCommand::IsHomeWindowSettled() const {
    const auto* home = dynamic_cast<const CActionHomeWindow*>(GetActionById(kHomeWindowActionId));
    return home == nullptr || (home->GetAttributes() & kHomeWindowSettledBit) != 0;
}

#include "src/mission/mission_battle.h"
#include "src/action/action_visible_manager.h"

#include "src/action/action_dispose_manager.h"
#include "src/colosseum/ft_btl_manager.h"

#include "src/entity/wall.h"
#include "src/action/action_pause.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/human_preload.h"
#include "src/hact/hact_manager.h"
#include "src/file/file_enemy_dispose.h"
#include "src/file/file_manager.h"
#include "src/file/load_game.h"
#include "src/action/action_superstar.h"
#include "src/effect/screen_effect_manager.h"
#include "src/hud/start_caption.h"
#include "src/action/action_survival_battle_manager.h"
#include "src/action/action_random_encount.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/sound/sound_layer_state.h"
#include "src/action/action_continue.h"
#include "src/action/screen_fade.h"
#include "src/effect/blood_manager.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_play_links.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/stage/battle_finish.h"
#include "src/hud/enemy_gauge.h"
#include "src/action/action_ultimate_result.h"
#include "src/hud/gauge.h"
#include "src/hud/press_notice.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/effect/body_effect_modules.h"
#include "src/menu/action_item.h"
#include "src/motion/motion_manager.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/story/chapter_record.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/interest_manager.h"
#include "src/camera/pre_battle_camera.h"
#include "src/action/action_camera.h"
#include "src/colosseum/arena_match.h"
#include "src/fighter/stalker_manager.h"
#include "src/hact/hact_table.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_names.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr int32_t kBattleCameraActionId = 2;
constexpr int32_t kBattleMapActionId = 70;
constexpr int32_t kBattleEnemyGaugeActionId = 68;
constexpr int32_t kBattleItemActionId = 73;
constexpr int32_t kBattleSnowActionId = 51;
constexpr int32_t kBattleSurvivalManagerActionId = 217;
constexpr int32_t kBattleFlagSurvival = 772;
// Set while the ultimate challenge runs.
constexpr int32_t kBattleFlagUltimate = 5;
constexpr int32_t kBattleSurvivalResultActionId = 222;
constexpr int32_t kBattleSuperstarActionId = 197;
// A heat action of this id as the opening counts as already played.
constexpr int32_t kBattleOpeningPlayedHeatAction = 6400;
constexpr uint32_t kBattleLoadBudgetMs = 33;
constexpr int32_t kBattleArenaManagerActionId = 228;
constexpr int32_t kBattleSpecialCounterActionId = 93;
// The pre-battle camera name that asks for the placement-driven camera.
constexpr const char kBattleRandomCameraName[] = "rnd";
// The motion archives a fight's end gives back: the field fight's, those of an attribute change, of a
// protagonist change in the ultimate challenge and of a rebuilt world.
constexpr std::initializer_list<int32_t> kBattleFieldFightArchives = {25, 5};
constexpr std::initializer_list<int32_t> kBattleStyleArchives = {1, 22, 2, 4, 6, 3, 31, 27};
constexpr std::initializer_list<int32_t> kBattleProtagonistArchives = {1, 2, 4, 6, 3};
constexpr std::initializer_list<int32_t> kBattleWorldArchives = {31, 27};
constexpr int32_t kBattleLoadingMeshBudget = 10000;
constexpr int32_t kBattlePlayingMeshBudget = 2000;
// A fight ended for the title keeps its placement.
constexpr int32_t kBattleTitleMissionType = 104;
// The fence around an encounter that starts at the saved spot.
constexpr float kBattleEncounterWallRadius = 5.0f;
constexpr const char kBattleArenaStageName[] = "ST_TOUGI";
constexpr int32_t kBattleArenaBoutMissionType = 403;
constexpr int32_t kBattleFlagArenaClosed = 627;
// The load-game screen's mode while it loads a game (1 is its save mode).
constexpr int32_t kBattleLoadScreenLoadMode = 0;

void BattleHudHide(int32_t raise) {
    if (g_pActionManager != nullptr) g_pActionManager->AddHudHide(raise);
}

int32_t BattleCurrentInt(int32_t kind) {
    return g_pScenarioManager != nullptr ? g_pScenarioManager->GetCurrentScenarioParamInt(kind, 0) : -1;
}

bool BattleHasRule(int32_t kind) {
    if (g_pScenarioManager == nullptr) return false;
    const auto* rules = g_pScenarioManager->GetRules(static_cast<int32_t>(g_pScenarioManager->GetCurrentScenario()), kind);
    return rules != nullptr && !rules->empty() && rules->front().group != 0 && rules->front().group != -1;
}

bool IsSurvivalRun() { return CScenarioState::TestNamedFlag(kBattleFlagSurvival, 1) != 0; }
bool IsUltimateChallenge() { return CScenarioState::TestNamedFlag(kBattleFlagUltimate, 1) != 0; }

// The item action (the fight's item use and its mode).
CActionItem* BattleItemAction() { return dynamic_cast<CActionItem*>(GetActionById(kItemActionId)); }

// The weapons in the world know whether a fight is on.
void SetArmsBattleFlag(int32_t on) {
    if (auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId))) arms->battleFlag = on;
}

// The first fight of the first ultimate course: it needs the brawl objects of its stage.
bool IsFirstUltimateBrawl() {
    return CScenarioState::TestNamedFlag(5, 1) != 0 && GetChapterRecordKind() == 0 && GetChapterRecordValue() == 1;
}

// While the battle is brought up, the encounter's fighters take up their battle state each frame (the
// player leaves the field's moveset for the fists'); a battle that opens with a heat action leaves them as
// they are.
void RefreshEncounterFighters(int32_t battleOpening) {
    if (battleOpening == 0) return;
    const auto* dispose = dynamic_cast<const CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
    const uint32_t count = dispose != nullptr ? dispose->GetBattleFighterCount() : 1;
    for (uint32_t slot = 0; slot < count; ++slot)
        if (Fighter* f = GetFighterBySlot(int32_t(slot))) f->RefreshBattleState();
}

// The fight starts: the placement manager keeps its opponents for a restart of the mission, and the street
// encounters count one more battle start (every fifth refreshes their groups).
void RecordBattleStart() {
    if (auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId))) dispose->SaveAllFighters(0);
    if (auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId))) encounters->CountBattleStart();
}


// Stops the music as a mission switch has it: only the battle's own music when the switch changes the mission
// type, and with the story's music check when it changes the stage.
void StopSwitchMusic(const CMission* mission, CMissionCommand* command, int32_t frames) {
    if (command == nullptr) return;
    const CMissionParam* record = GetMissionParam(mission);
    const bool typeChanges = record != nullptr && record->TestChange(kChangeType);
    const SMissionDesc* from = record != nullptr ? record->GetDesc(0) : nullptr;
    const SMissionDesc* to = record != nullptr ? record->GetDesc(1) : nullptr;
    const bool stageChanges = from != nullptr && to != nullptr && from->stageId != to->stageId;
    command->StopBgm(frames, typeChanges ? 1 : 0, stageChanges ? 1 : 0);
}

}  // namespace

bool CMissionMacroBattle::IsInFieldTest() {
    return g_pScenarioManager != nullptr && BattleCurrentInt(28) == 1 && BattleCurrentInt(35) == 1 &&
           g_pScenarioManager->IsCurrentScenarioKind1();
}

int32_t CMissionMacroBattle::ScenarioInt(int32_t kind) const {
    return g_pScenarioManager != nullptr ? g_pScenarioManager->GetScenarioParamInt(uint32_t(m_scenarioId), kind, 0) : -1;
}

bool CMissionMacroBattle::FinishEffectSettled() const {
    auto* effect = dynamic_cast<CActionEffectFinishBattle*>(GetActionById(kFinishBattleActionId));
    if (effect != nullptr && !effect->IsFinished()) return false;
    const CMissionVal& g = MissionGlobals();
    return g.heatActionActive == 0 || g.battleWordD != 0;
}

void CMissionMacroBattle::OnBattleStart() {
    if (BattleCurrentInt(28) == 0) return;
    if (g_pSaveData != nullptr) g_pSaveData->CountTally(game_data::kTallyBattleStarts);
    if (m_command != nullptr) m_command->PushMissionStack();
}

void CMissionMacroBattle::Start() {
    OnBattleStart();
    if (BattleCurrentInt(35) != 1 && m_command != nullptr) m_command->FadeScreen(1, 60.0f, 0, 0);
    MissionGlobals().continueCount = 0;
    BattleHudHide(1);
    m_fightBegun = 0;
    for (int32_t id : {kPauseManagerId, kSelectPauseActionId, kBattleCameraActionId, kBattleMapActionId,
                       kBattleEnemyGaugeActionId, kBattleItemActionId})
        RetainAction(id);
    if (BattleCurrentInt(53) == 1) RetainAction(kBattleSnowActionId);
    if (IsSurvivalRun()) {
        RetainAction(kBattleSurvivalManagerActionId);
        CScenarioState::SetNamedFlag(803, 1);
        CScenarioState::SetNamedFlag(804, 0);
        CScenarioState::SetNamedFlag(805, 0);
    }
}

void CMissionMacroBattle::Notify(int32_t state) { MapNotify(state, kStartingPhase, kStoppingPhase, kRunningPhase); }

void CMissionMacroBattle::PhaseHandler(int32_t phase) {
    // The staging from the player's set-up on refreshes the encounter's fighters and uncovers the screen as
    // soon as the opening heat action plays.
    if (phase >= 7 && phase <= 19) {
        RefreshEncounterFighters(m_battleOpening);
        OpeningUncover();
    }
    switch (phase) {
        case 1: Settings(); break;
        case 2: SetUp(); break;
        case 3: AwaitEncounter(); break;
        case 4: StageAndTalk(); break;
        case 5: AwaitStageAreas(); break;
        case 6: MusicAndField(); break;
        case 7: PlayerSetUp(); break;
        case 8: FieldFight(); break;
        case 9: FieldSetUp(); break;
        case 10: BattleArea(); break;
        case 11: PlaceGroup(); break;
        case 12: ActionsAndCamera(); break;
        case 13: FightCamera(); break;
        case 15: StartInField(); break;
        case 16: UncoverAndGo(); break;
        case 17: HandOver(); break;
        case 19: AwaitTalkStart(); break;
        case 21: Running(); break;
        case 22:
            MissionGlobals().resetWord = 1;
            FinishWin();
            break;
        case 23: WatchLoss(); break;
        case 24: StopStage(); break;
        case 36: Win(); break;
        case 37: AwaitWinEffect(); break;
        case 38: Lose(); break;
        case 39: AwaitLoseEffect(); break;
        case 30:
            if (IsSurvivalRun()) {
                if (m_command != nullptr) m_command->FadeScreen(1, 1.0f, 0, 0);
                RequestPhase(44);
            } else {
                CMissionImpBase::PhaseHandler(30);
            }
            break;
        case 34: RetryCover(); break;
        case 35: RetryRestart(); break;
        case 44: ShowSurvivalResult(); break;
        case 45: AwaitSurvivalResult(); break;
        case 46: EndSurvivalRun(); break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

// ---------------------------------------------------------------------------------- kind operations

const char* CMissionMacroBattle::ScenarioText(int32_t scenario, int32_t kind) {
    return g_pScenarioManager != nullptr ? g_pScenarioManager->GetScenarioParamText(uint32_t(scenario), kind, 0) : nullptr;
}

void CMissionMacroBattle::StartAmbience() {
    if (m_command != nullptr) m_command->PlayMissionSound(ScenarioText(m_scenarioId, 2), 1);
}

int32_t CMissionMacroBattle::GetBattleStage(int32_t scenario) {
    int32_t stage = BattleCurrentInt(28) == 2 ? CMissionStack::GetStageId()
                                              : (g_pScenarioManager != nullptr
                                                     ? g_pScenarioManager->GetScenarioParamInt(uint32_t(scenario), 11, 0)
                                                     : -1);
    if (stage == -1) stage = m_desc.stageId;
    return stage;
}

int32_t CMissionMacroBattle::GetCaptionSubId(int32_t /*scenario*/) {
    return g_pScenarioManager != nullptr ? g_pScenarioManager->GetScenarioParamInt(uint32_t(m_scenarioId), 7, 1) : -1;
}

int32_t CMissionMacroBattle::GetCaptionId(int32_t scenario) {
    return g_pScenarioManager != nullptr ? g_pScenarioManager->GetScenarioParamInt(uint32_t(scenario), 7, 0) : -1;
}

int32_t CMissionMacroBattle::GetOpeningHeatAction(int32_t scenario) {
    const char* name = GetOpeningHeatActionName(scenario);
    const CActionHActManager* hact = GetHActManager();
    if (hact == nullptr || name == nullptr || name[0] == '\0') return -1;
    return hact->GetArchiveNoByName(name);
}

void CMissionMacroBattle::ShowBattleCaption(int32_t scenario) {
    if ((m_desc.attributes & MISSION_ATTR_BATTLE) == 0 || m_command == nullptr) return;
    m_command->ShowCaptionById(GetCaptionId(scenario), GetCaptionSubId(scenario));
}

// ------------------------------------------------------------------------------------- starting state

void CMissionMacroBattle::OpeningUncover() {
    if (m_openingUncovered != 0 || m_battleOpening != 0) return;
    const CActionHActManager* hact = GetHActManager();
    if (hact == nullptr || !hact->IsPlaying()) return;
    m_openingUncovered = 1;
    if (m_command != nullptr) m_command->FadeScreen(0, 1.0f, 0, 0);
}

void CMissionMacroBattle::RequestOpeningHeatAction() {
    if (m_command != nullptr) m_command->SetCameraMode(3);
    m_battleOpening = BattleCurrentInt(40);
    CActionHActManager* hact = GetHActManager();
    if (hact == nullptr || g_pScenarioManager == nullptr) return;
    float position[4];
    CMissionStack::GetSavedPosition(position);
    hact->RequestByName(g_pScenarioManager->GetCurrentParamText(37), position, CMissionStack::GetSavedHeading());
    // No fighter may start a heat action of its own over the opening: requests stay refused until something
    // enables them again. A fight staged with an opening runs no pre-battle camera, so there it is the
    // encounter's own placement script (its enable command) that hands heat actions back to the fighters.
    hact->m_flags &= ~kHActFlagEnabled;
}

void CMissionMacroBattle::Settings() {
    CMissionVal& g = MissionGlobals();
    m_motionPack = IsInFieldTest() ? 25 : 5;
    g.heatActionActive = 0;
    g.battleWordD = 0;
    m_scenarioId = static_cast<int32_t>(CMissionStack::GetScenarioId());
    m_battleOpening = ScenarioInt(40);
    m_openingUncovered = 0;
    if (m_retrying == 0) {
        const CMissionParam* record = GetMissionParam(this);
        if (record == nullptr || !record->TestChange(kChangeAttributes))
            if (Fighter* player = GetPlayerFighter()) player->ReturnToNeutral(0);
    }
    if (m_retrying != 0 && m_battleOpening == 0) m_battleOpening = -1;
    // The fight mode makes the heat actions of the fight searchable; an opening heat action that is still
    // to be shown keeps it off until the opening is over.
    CActionHActManager* hact = GetHActManager();
    if (m_battleOpening == -1) {
        m_openingHeatMode = 0;
        if (m_retrying == 0 && hact != nullptr) hact->ResetForBattle();
    } else {
        const int32_t opening = GetOpeningHeatAction(m_scenarioId);
        m_openingHeatMode = opening == kBattleOpeningPlayedHeatAction ? 2 : 1;
        // The opening plays through: no skipping it, and the pause it takes stays for the fight's start.
        if (hact != nullptr) {
            hact->m_keepPause = 1;
            hact->m_noSkip = 1;
        }
        if ((m_battleOpening != 0 || m_retrying != 0) && hact != nullptr) hact->ResetForBattle();
        if (m_battleOpening == 0 && m_retrying == 0) {
            if (g_pActionManager != nullptr) g_pActionManager->PushRequest(0);
            if (g_pFileManager != nullptr) g_pFileManager->m_frameBudgetMs = kBattleLoadBudgetMs;
        }
        // The opening's archive is asked for now unless it is already held for an opening about to play.
        HACT::ResourceManager* resources = hact != nullptr ? hact->GetResources() : nullptr;
        if (m_openingHeatMode != 0 && opening >= 0 && resources != nullptr &&
            (m_battleOpening != 0 || resources->IsArchiveLoaded(opening) == 0))
            resources->RequestArchive(opening);
    }
    m_inFieldFight = IsInFieldTest() ? 1 : 0;
    m_encounterKind = ScenarioInt(52);
    if (m_encounterKind == 1) m_inFieldFight = 1;
    g.battleWordC = 0;
    if (m_battleOpening != 0 && (BattleCurrentInt(35) != 1 || m_retrying != 0) && g_pActionManager != nullptr)
        g_pActionManager->PushRequest(0);
    if (m_command != nullptr) m_command->BlockTalk(0);
    RequestPhase(2);
    if (g.handOver != 0) SetUp();
}

void CMissionMacroBattle::SetUp() {
    CMissionVal& g = MissionGlobals();
    if (m_retrying == 0 && g.handOver == 0) return;
    // A fight on the spot with a named pre-battle camera brings the wanderers back: the encounter's preload
    // switched them off under the same condition for its camera.
    if (BattleCurrentInt(35) == 1 && g_pScenarioManager != nullptr) {
        const char* camera = g_pScenarioManager->GetCurrentParamText(4);
        if (camera != nullptr && camera[0] != '\0' && std::strcmp(camera, kBattleRandomCameraName) != 0)
            if (auto* wanderers = GetWandererManager())
                wanderers->SetAllActive(1);
    }
    if (g_pSaveData != nullptr) g_pSaveData->CountTally(game_data::kTallyBattles);
    if (Fighter* player = GetPlayerFighter()) m_savedHealth = static_cast<int16_t>(player->GetHealth());
    if (g_pSaveData != nullptr) g_pSaveData->TakeSnapshot(1);
    if (BattleCurrentInt(35) != 1 && m_command != nullptr) m_command->ShowLoadingScreen(1);
    if (m_command != nullptr) m_command->ApplyScenarioPlacement(m_scenarioId, 1);
    if (m_retrying != 0) {
        if (CActionItem* item = BattleItemAction()) item->m_fightMode = 0;
        if (auto* enemyGauge = dynamic_cast<CActionEnemyGauge*>(GetActionById(kEnemyGaugeActionId))) enemyGauge->ResetDisplay();
        if (auto* gauges = dynamic_cast<CActionGaugeManager*>(GetActionById(kGaugeManagerActionId))) gauges->EnterIdle();
    } else if (m_command != nullptr) {
        m_command->ApplyStageAccessories();
        m_command->PlacePlacementSet(GetEncounterName(m_scenarioId), GetEncounterVariant());
        m_command->PreloadPlayerModel();
        RequestAction(kBattleCameraActionId, kNoActionId);
        m_command->LoadScenarioParticles();
        m_command->SetSoundCategory();
    }
    const char* camera = ScenarioText(m_scenarioId, 4);
    g.resetWord = camera != nullptr ? 1 : 0;
    if (IsSurvivalRun()) {
        RequestAction(kBattleSurvivalManagerActionId, kNoActionId);
        if (auto* survival = dynamic_cast<CActionSurvivalBattleManager*>(GetActionById(kBattleSurvivalManagerActionId)))
            survival->OnFightStart();
    }
    SetArmsBattleFlag(1);
    CActionWandererManager::RequestWallProp();
    RequestPhase(3);
}

void CMissionMacroBattle::AwaitEncounter() {
    // The fight's disposition is in (a pack has chosen its member) before the fight is staged.
    auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
    if (dispose != nullptr && !dispose->IsDispositionReady(0)) return;
    if (m_compare == nullptr || !m_compare->IsSeManagerReady()) return;
    if (m_openingHeatMode != 0 && m_battleOpening == 0 &&
        !m_compare->IsHeatArchiveReady(1, GetOpeningHeatAction(m_scenarioId)))
        return;
    if (m_retrying == 0) {
        ShowBattleCaption(m_scenarioId);
        StartAmbience();
        if (m_command != nullptr) m_command->ReleaseHumanEventEffects();
    }
    if (dispose != nullptr) {
        // A staged fight starts where its disposition puts the player (the opening heat action below plays
        // there too); a fight in the field starts where the player stands.
        if (BattleCurrentInt(35) != 1) dispose->ApplyPlayerStart();
        // A street encounter's disposition holds no records of its own: they are made from the engaged group,
        // and its enemies' models can be asked for only once they are known.
        dispose->BuildEncounterRecords();
        dispose->PreloadModels();
    }
    if (m_battleOpening == 0) {
        if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
        if (g_pFileManager != nullptr) g_pFileManager->m_frameBudgetMs = 1;
        RequestOpeningHeatAction();
        OpeningUncover();
    }
    RequestPhase(4);
}

void CMissionMacroBattle::StageAndTalk() {
    const CMissionParam* record = GetMissionParam(this);
    if (m_command != nullptr) {
        if (m_retrying != 0) {
            if (BattleCurrentInt(28) != 1) m_command->RestartTalk(1);
            RestoreWandererTalkLists();
        } else {
            m_command->SetupStageForMission(record != nullptr ? record->GetDesc(1)->stageId : m_desc.stageId);
            if (m_battleOpening != 0) {
                m_command->RestartTalk(record != nullptr && record->TestChange(kChangeRebuildHigh) ? 1 : 0);
            } else {
                m_command->SetStageEventPlayback(0);
                m_command->RestartTalk(0);
                OpeningUncover();
            }
        }
    }
    // The story stages that set their props by the play level show the level's set for the fight.
    if (auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId))) arms->SetDifficultySceneVariant(1);
    RequestArenaActions();
    if (m_command != nullptr) m_command->SetStageStreamingBudget(kBattleLoadingMeshBudget);
    RequestPhase(5);
}

void CMissionMacroBattle::RequestArenaActions() {
    const char* stage = stage::StageFolderName(GetCurrentStageId());
    if (stage == nullptr || std::strcmp(stage, kBattleArenaStageName) != 0) return;
    const CMission* active = g_pMissionManager != nullptr ? g_pMissionManager->GetActiveMission() : nullptr;
    const bool bout = (active != nullptr && active->m_desc.type == kBattleArenaBoutMissionType) ||
                      CScenarioState::TestNamedFlag(5, 1) != 0;
    if (!bout && CScenarioState::TestNamedFlag(kBattleFlagArenaClosed, 1) != 0) return;
    RequestAction(kColosseumManagerActionId, kNoActionId);
    RequestAction(kBattleSuperstarActionId, kNoActionId);
}

void CMissionMacroBattle::AwaitStageAreas() {
    OpeningUncover();
    if (m_compare == nullptr || !m_compare->AreAllStageAreasReady()) return;
    if (BattleCurrentInt(35) != 1 && g_pFileManager != nullptr) g_pFileManager->m_frameBudgetMs = kBattleLoadBudgetMs;
    if (m_command != nullptr) m_command->SetStageStreamingBudget(kBattlePlayingMeshBudget);
    if (m_battleOpening != 0 && g_pStageHumanPreload != nullptr) g_pStageHumanPreload->Update(1, CMissionStack::GetStageId());
    // The ultimate challenge may change the protagonist: the new one's HUD is asked for with the stage.
    if (IsUltimateChallenge() && m_command != nullptr) m_command->SelectProtagonistHud(GetMissionParam(this));
    RequestPhase(6);
}

void CMissionMacroBattle::MusicAndField() {
    if (!IsKindReady() || m_compare == nullptr) return;
    if (IsUltimateChallenge() && !m_compare->IsProtagonistHudLoaded(GetMissionParam(this))) return;
    if (m_command != nullptr && !m_command->IsStagePreloadReady()) return;
    if (!m_compare->WaitBgmChange(0, m_retrying)) return;
    m_fightBegun = 1;
    const CMissionParam* record = GetMissionParam(this);
    if (m_command != nullptr) {
        CActionStartCaption* caption = FindStartCaption();
        auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId));
        int32_t resume = 0;
        if (caption != nullptr && caption->Records().FindById(uint32_t(GetCaptionId(m_scenarioId))) != nullptr)
            resume = 1;
        else if (encounters != nullptr && encounters->IsKind4())
            resume = 2;
        m_command->PlayBgmStream(ScenarioText(m_scenarioId, 1), 1, m_retrying, resume);
    }
    if (m_retrying == 0 && m_command != nullptr) {
        m_command->StartSnow();
        m_command->CreateConfetti();
        if (CScenarioState::TestNamedFlag(5, 1) != 0) {
            RequestAction(kUltimateResultActionId, kNoActionId);
            RequestAction(kBattleItemActionId, kNoActionId);
        }
        if (!m_compare->IsMotionArchiveLoaded(m_motionPack) && record != nullptr && record->TestChange(kChangeAttributes))
            m_command->RequestMotionArchive(m_motionPack, 0);
    }
    RequestPhase(m_retrying != 0 && m_encounterKind == 1 ? 7 : 10);
}

void CMissionMacroBattle::BattleArea() {
    auto* wall = dynamic_cast<CActBattleAreaLimitWall*>(GetActionById(kBattleAreaWallActionId));
    if (m_inFieldFight == 0 || wall == nullptr) {
        RequestPhase(7);
        return;
    }
    if (m_encounterKind == 1) {
        // An encounter that starts where the player was saved is fenced around that spot.
        float position[4];
        CMissionStack::GetSavedPosition(position);
        wall->BuildWalls(EntityVec4{position[0], position[1], position[2], position[3]}, kBattleEncounterWallRadius);
        RequestPhase(m_retrying != 0 ? 8 : 7);
    } else {
        RequestPhase(11);
    }
    // Weapons caught in the fence go; the props at their home spots fade out instead of vanishing.
    if (auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId))) arms->ClearObjectsInArea(0);
    if (m_retrying == 0)
        if (auto* stalkers = dynamic_cast<CActStalkerManager*>(GetActionById(kStalkerManagerActionId))) stalkers->RecordAudience();
}

// The fenced encounter's group goes out with every other battle's as the screen uncovers: the player's
// placement (phase 7, after this one) starts the groups afresh, which would undo a group placed here.
void CMissionMacroBattle::PlaceGroup() { RequestPhase(7); }

void CMissionMacroBattle::PlaceEncounterGroup() {
    auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
    // Made already since the player's placement started the groups afresh (by its restore of the fighters,
    // or by the story's generate request), the group is not made twice.
    if (dispose == nullptr || dispose->GetGroupState(0).generated != 0) return;
    dispose->GenerateGroup(0, false);
}

void CMissionMacroBattle::PlayerSetUp() {
    if (m_compare == nullptr || !m_compare->AreMotionArchivesLoaded() || !m_compare->IsStartCaptionReady() ||
        !m_compare->AreSeCuesLoaded() || !m_compare->IsBgmReady())
        return;
    if (BattleCurrentInt(35) != 1 && g_pFileManager != nullptr) g_pFileManager->m_frameBudgetMs = 1;
    const bool streetField = BattleCurrentInt(28) == 0 && BattleCurrentInt(35) == 1 && g_pScenarioManager != nullptr &&
                             g_pScenarioManager->IsCurrentScenarioKind1() && m_encounterKind != 1;
    if (streetField) {
        // The passers-by of the fight's area gather behind its walls to watch.
        if (auto* wanderers = GetWandererManager())
            wanderers->SetUpBattleBystanders();
        if (m_command != nullptr) m_command->PlacePlayerForMission(nullptr, 0);
        RequestPhase(9);
    } else if (IsInFieldTest() || m_encounterKind == 1) {
        float position[4];
        CMissionStack::GetSavedPosition(position);
        if (m_command != nullptr) m_command->PlacePlayerForMission(position, CMissionStack::GetSavedHeading());
        RequestPhase(m_retrying != 0 ? 9 : 8);
    } else {
        if (m_command != nullptr) m_command->PlacePlayerForMission(nullptr, 0);
        RequestPhase(9);
    }
}

void CMissionMacroBattle::FieldFight() {
    // A fight in the field starts with the passers-by's points of interest free again (a retry in the field
    // keeps them, unless its encounter was one that placed the player), and with no crowd left watching from
    // an earlier fight.
    if (m_inFieldFight != 0 && (m_retrying == 0 || m_encounterKind == 1)) {
        if (auto* wanderers = GetWandererManager())
            wanderers->HideCrowd();
        if (auto* interests = dynamic_cast<CActInterestManager*>(GetActionById(kInterestManagerActionId)))
            interests->ResetAll();
    }
    RequestPhase(m_retrying != 0 ? 16 : 9);
}

void CMissionMacroBattle::FieldSetUp() {
    if (m_command != nullptr) {
        if (IsInFieldTest()) m_command->ResetRandomEncounters(m_retrying);
        m_command->SetBattleStyleFromScenario();
    }
    // The followers recorded as the fight began stand at a wall to watch it.
    if (auto* stalkers = dynamic_cast<CActStalkerManager*>(GetActionById(kStalkerManagerActionId))) stalkers->PlaceAudience();
    if (m_command != nullptr) {
        if (IsInFieldTest()) {
            m_command->PlayCameraMotion(GetPreBattleCamera(m_scenarioId));
            m_command->RestoreStageCamera(0, 1);
            m_command->SetCameraMode(1);
            m_command->ShowStartCaption();
            m_command->ResumeFieldBgm();
            if (SoundHoldsCues()) SoundPlayHeldCues();
        }
    }
    RequestPhase(12);
    if (m_command != nullptr) m_command->ResetFreeCamera();
}

void CMissionMacroBattle::ActionsAndCamera() {
    if (m_compare == nullptr || !m_compare->IsBattleReady() || !m_compare->IsTalkDataLoaded()) return;
    if (BattleCurrentInt(35) != 1 && !m_compare->IsFadeDone()) return;
    EnableClothForPlay();
    if (m_command != nullptr) {
        m_command->SelectProtagonistHud(GetMissionParam(this));
        if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) talk->startDone = 1;
        if (BattleCurrentInt(35) != 1) m_command->ShowLoadingScreen(0);
        if (!IsInFieldTest()) {
            m_command->PlayCameraMotion(GetPreBattleCamera(m_scenarioId));
            m_command->ResumeFieldBgm();
        }
    }
    if (m_retrying == 0) {
        // The story's motions (the protagonist's, and the battle motions of the encounter's fighters).
        if (MotionManager* motions = MotionManager::Get()) motions->RequestModeArchives(0);
        OnFieldActionsRequested();
        RequestAction(kBattleMapActionId, kNoActionId);
        RequestAction(kPauseManagerId, kNoActionId);
        RequestAction(kSelectPauseActionId, kNoActionId);
        if (!IsFirstUltimateBrawl()) RequestAction(kBattleItemActionId, kNoActionId);
        if (m_command != nullptr) m_command->NotifyMapLeaving(GetMissionParam(this));
        if (auto* enemyGauge = dynamic_cast<CActionEnemyGauge*>(GetActionById(kBattleEnemyGaugeActionId))) enemyGauge->ResetDisplay();
        RequestAction(kBattleEnemyGaugeActionId, kNoActionId);
        if (CActionItem* item = BattleItemAction()) item->m_fightFlag = 1;
    }
    if (m_openingHeatMode == 0) {
        if (!IsInFieldTest() && m_command != nullptr)
            m_command->RestoreStageCamera(GetPreBattleCamera(m_scenarioId) == nullptr ? 1 : 0,
                                          BattleCurrentInt(35) == 1 ? 1 : 0);
    } else if (m_battleOpening == 1) {
        PrepareOpening();
        RequestOpeningHeatAction();
    }
    if (m_battleOpening != 0 && (BattleCurrentInt(35) != 1 || m_retrying != 0) && g_pActionManager != nullptr)
        g_pActionManager->PushClearRequest();
    if (m_battleOpening == 0 && m_command != nullptr) m_command->SetStageEventPlayback(1);
    RequestPhase(19);
}

void CMissionMacroBattle::AwaitTalkStart() {
    if (m_compare == nullptr || !m_compare->IsTalkDataLoaded()) return;
    if (auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) BattleCurrentInt(35) != 1 ? talk->ApplyPlacementChanges() : talk->ApplyPlacementChanges30();
    RequestPhase(m_retrying != 0 && m_encounterKind == 1 ? 10 : 16);
}

void CMissionMacroBattle::UncoverAndGo() {
    if (m_compare == nullptr || !m_compare->IsPreBattleCameraDone() || !m_compare->IsStartCaptionReady() ||
        !m_compare->IsProtagonistHudLoaded(GetMissionParam(this)) || g_worldReady == 0)
        return;
    // An opening heat action requested in phase 12 plays out before the fight is uncovered.
    if (m_battleOpening == 1)
        if (const CActionHActManager* hact = GetHActManager(); hact != nullptr && hact->IsActiveOrReserved()) return;
    if (m_command != nullptr) {
        if (!(m_inFieldFight != 0 && m_encounterKind == 0)) m_command->ResetBattleArea();
        MissionGlobals().battleWordB = 1;
        m_command->FadeScreen(0, 60.0f, 0, 0);
        if (m_openingHeatMode == 0 && !IsInFieldTest()) {
            m_command->SetCameraMode(1);
            m_command->ShowStartCaption();
        }
    } else {
        MissionGlobals().battleWordB = 1;
    }
    // The sheets the staging asked for load now that the fight is shown.
    if (SoundHoldsCues()) SoundPlayHeldCues();
    // Every battle's encounter gets its first group as it goes (a second battle of the session as well as
    // the first); on a retry its fighters came back with the player's placement.
    if (m_retrying == 0) PlaceEncounterGroup();
    RequestPhase(IsInFieldTest() ? 15 : 13);
    // The passers-by of the story's special wall take their shields and close ranks as the fight shows; the
    // shield prop's resource is let go once they hold it.
    if (auto* wanderers = GetWandererManager())
        wanderers->MakeSPWallers();
    CActionWandererManager::ReleaseWallProp();
}

void CMissionMacroBattle::StartInField() { RequestPhase(13); }

void CMissionMacroBattle::FightCamera() {
    if (m_compare == nullptr || !m_compare->IsFadeInactive() || !m_compare->AreMotionArchivesLoaded()) return;
    if (auto* camera = dynamic_cast<CActionCamera*>(GetActionById(kBattleCameraActionId))) {
        const int32_t on = g_pScenarioManager != nullptr &&
                                   g_pScenarioManager->GetScenarioParamInt(CMissionStack::GetScenarioId(), 9, 0) != 0
                               ? 1
                               : 0;
        camera->SetSkippable(on);
        camera->SetSkipBlocked(on);
    }
    // The fight's own heat actions may be skipped again, and the pause an opening heat action kept from its
    // end is given back: without it the fight would start with the world standing still.
    if (CActionHActManager* hact = GetHActManager()) {
        hact->m_noSkip = 0;
        hact->ReleasePause();
    }
    RequestPhase(17);
}

void CMissionMacroBattle::StartEncounterFighters() {
    // The enemies take up the fight and the reinforcement wave may bring in the rest.
    auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
    if (dispose == nullptr) return;
    dispose->reinforceActive = 1;
    dispose->StartEncounterAI();
}

void CMissionMacroBattle::HandOver() {
    CMissionVal& g = MissionGlobals();
    if (m_openingHeatMode == 0) {
        if (m_compare == nullptr || !m_compare->IsCameraNotInSpecialMode() || !m_compare->AreSeCuesLoaded() ||
            !m_compare->AreReactiveMeshesLoaded() || g.battleWordE == 0)
            return;
    } else if (IsHActActive()) {
        return;
    }
    g.battleWordB = 0;
    if (m_command != nullptr) {
        m_command->BlockTalk(1);
        m_command->HideHud(0);
    }
    StartEncounterFighters();
    TellStreetTrafficBattleStarts();
    if (m_retrying != 0) {
        if (CActionItem* item = BattleItemAction()) item->m_fightFlag = 1;
        if (auto* gauges = dynamic_cast<CActionGaugeManager*>(GetActionById(kGaugeManagerActionId))) gauges->EnterFight();
        if (CMissionParam* record = GetMissionParam(this)) record->Commit();
        Notify(eMissionRunning);
        m_state = eMissionRunning;
    } else {
        RecordBattleStart();
        RequestPhase(0);
        // ---- a training match: the coach's HUD comes up as the fight starts
        if (auto* coach = dynamic_cast<CActionFT_BTLManager*>(GetActionById(kFighterTrainingBattleActionId))) coach->ShowHud();
    }
    m_retrying = 0;
    g.cameraWord = 0;
    if (auto* superstar = dynamic_cast<CActionSuperstar*>(GetActionById(kBattleSuperstarActionId))) superstar->Start();
}

void CMissionMacroBattle::Running() {
    MissionGlobals().battleWordE = 0;
    if (m_compare != nullptr) {
        if (m_compare->TestScenarioCondition5(m_scenarioId)) {
            MissionGlobals().battleWordA = 1;
            RequestPhase(36);
        } else if (m_compare->TestScenarioCondition6(m_scenarioId)) {
            MissionGlobals().battleWordA = 1;
            RequestPhase(38);
        }
    }
    // A game loaded over the fight (the pause menu's load screen) finds the street encounters afresh.
    if (const auto* load = dynamic_cast<const CActionLoadGame*>(GetActionById(kLoadGameActionId));
        load != nullptr && load->GetMode() == kBattleLoadScreenLoadMode) {
        if (m_command != nullptr) m_command->ResetEncounterState();
        ClearTalkLock();
    }
}

void CMissionMacroBattle::WatchLoss() {
    if (m_compare != nullptr && m_compare->TestScenarioCondition6(m_scenarioId)) {
        MissionGlobals().battleWordA = 1;
        RequestPhase(38);
    }
}

void CMissionMacroBattle::Win() {
    NoteSurvivalBattleWon();
    SetArmsBattleFlag(1);
    if (m_command != nullptr) m_command->BlockTalk(0);
    RequestAction(kFinishBattleActionId, kNoActionId);
    if (auto* effect = dynamic_cast<CActionEffectFinishBattle*>(GetActionById(kFinishBattleActionId))) effect->StartFinish();
    OnWinEffect();
    if (const int32_t trophy = ScenarioInt(45); trophy != -1 && m_command != nullptr) m_command->UnlockTrophy(trophy);
    RequestPhase(37);
}

void CMissionMacroBattle::AwaitWinEffect() {
    if (!FinishEffectSettled()) return;
    CMissionVal& g = MissionGlobals();
    g.heatActionActive = 0;
    g.battleWordD = 0;
    const int32_t next = GetWinNextPhase();
    if (m_command != nullptr) {
        m_command->BlockTalk(1);
        m_command->ApplyStackedScenarioRules(18, ScenarioInt(10) == 0 ? 1 : 0);
    }
    RequestPhase(next);
}

void CMissionMacroBattle::FinishWin() {
    if (BattleCurrentInt(28) == 0) {
        if (ScenarioInt(10) == 0) {
            SetArmsBattleFlag(0);
            ReleaseAction(kFinishBattleActionId);
            MissionGlobals().battleWordA = 0;
            RequestPhase(23);
        } else {
            if (m_command != nullptr && g_pScenarioManager != nullptr) m_command->SetParam(g_pScenarioManager->GetNextMissionType());
            RequestPhase(0);
        }
        return;
    }
    if (IsSurvivalRun()) {
        if (Fighter* player = GetPlayerFighter(); player != nullptr && player->status != nullptr) {
            const int32_t healed = player->GetHealth() + player->GetMaxHealth() / 10;
            player->status->hp = static_cast<uint16_t>(healed < player->GetMaxHealth() ? healed : player->GetMaxHealth());
        }
    }
    if (m_command != nullptr) {
        m_command->PopMissionStack();
        m_command->ResumeStackedMission();
    }
    RequestPhase(0);
}

void CMissionMacroBattle::Lose() {
    SetArmsBattleFlag(1);
    if (m_command != nullptr) m_command->BlockTalk(0);
    RequestAction(kFinishBattleActionId, kNoActionId);
    if (auto* effect = dynamic_cast<CActionEffectFinishBattle*>(GetActionById(kFinishBattleActionId))) effect->StartFinishDark();
    OnLoseEffect();
    RequestPhase(39);
}

void CMissionMacroBattle::AwaitLoseEffect() {
    if (!FinishEffectSettled()) return;
    if (m_command != nullptr) {
        m_command->BlockTalk(1);
        m_command->StopBgm(60, 1, 0);
    }
    snd_cue::StopAll(1, 0);
    if (m_command != nullptr) m_command->ApplyStackedScenarioRules(19, 0);
    RequestPhase(GetLoseNextPhase());
}

int32_t CMissionMacroBattle::GetLoseNextPhase() {
    const bool continues = BattleHasRule(41);
    if (!IsSurvivalRun() && (!IsNoContinue() || continues)) {
        if (continues) {
            if (m_command != nullptr) {
                m_command->FadeScreen(1, 1.0f, 0, 0);
                m_command->PopMissionStack();
                m_command->ResumeStackedMission();
            }
            Fighter* player = GetPlayerFighter();
            if (MissionGlobals().fightMode != 2 && player != nullptr && player->status != nullptr) {
                int32_t health = player->GetHealth();
                switch (ScenarioInt(46)) {
                    case 0: health = 1; break;
                    case 1: health = m_savedHealth; break;
                    case 2: health = player->GetMaxHealth(); break;
                    default: break;
                }
                if (health < 2) health = 1;
                player->status->hp = static_cast<uint16_t>(health);
            }
            return 0;
        }
        if (m_command != nullptr && BattleCurrentInt(28) != 1) m_command->ResetTalk(1);
        // A heat action that was playing when the fight was lost leaves the player mid-motion.
        const bool heatActive = IsHActActive();
        if (CActionHActManager* hact = GetHActManager()) hact->ResetPlayState();
        if (m_command != nullptr) m_command->FlagPlayerRebuild();
        if (heatActive)
            if (Fighter* player = GetPlayerFighter()) player->ReturnToNeutral(0);
        return 25;
    }
    if (auto* survival = dynamic_cast<CActionSurvivalBattleManager*>(GetActionById(kBattleSurvivalManagerActionId)))
        survival->defeated = 1;
    return 27;
}

void CMissionMacroBattle::StopStage() {
    if (!CMission::IsStageReady()) return;
    MissionGlobals().handOver = 1;
    Shutdown();
}

void CMissionMacroBattle::Shutdown() {
    CScenarioState::SetNamedFlag(1601, 0);
    // A fight in the field holds the street encounters' talks (named flag 9) from its set-up on; once it is
    // over they may be chosen again, the beaten leader's closing talk among them.
    CScenarioState::SetNamedFlag(9, 0);
    if (m_command != nullptr) {
        m_command->DeleteConfetti();
        m_command->ClearArmsDisposeHold();
    }
    ReleaseAction(kBattleSnowActionId);
    if (IsSurvivalRun()) ReleaseAction(kBattleSurvivalManagerActionId);
    // The fight is over: its crowd puts up the umbrellas it wants.
    auto* wanderers = GetWandererManager();
    if (wanderers != nullptr) wanderers->GiveCrowdUmbrellas();
    // A fight in the field gives its followers back their walk beside the player, lets the walkers who stood
    // around it fade away and takes its fence down.
    if (m_inFieldFight != 0) {
        if (auto* stalkers = dynamic_cast<CActStalkerManager*>(GetActionById(kStalkerManagerActionId))) stalkers->StartStalking();
        if (wanderers != nullptr) wanderers->FadeOutWalkers();
        if (auto* wall = dynamic_cast<CActBattleAreaLimitWall*>(GetActionById(kBattleAreaWallActionId))) wall->ClearWalls();
    }
    // The play level's prop set goes with the fight.
    if (auto* arms = dynamic_cast<CActArmsDispose*>(GetActionById(kArmsDisposeActionId))) arms->SetDifficultySceneVariant(0);
    if (GetActionById(kBattleSuperstarActionId) != nullptr) ReleaseAction(kBattleSuperstarActionId);
    if (GetActionById(kBattleArenaManagerActionId) != nullptr) ReleaseAction(kBattleArenaManagerActionId);
    ReleaseAction(kBattleSpecialCounterActionId);
    // The play level lowered for a retry holds for that fight only.
    RestoreChosenPlayLevel();
    if (m_command != nullptr) {
        // The map lets go of the outgoing stage's map information.
        m_command->NotifyMapEntering(GetMissionParam(this));
        const CMission* active = g_pMissionManager != nullptr ? g_pMissionManager->GetActiveMission() : nullptr;
        if (active == nullptr || active->m_desc.type != kBattleTitleMissionType) m_command->ApplyScenarioPlacement(m_scenarioId, 0);
        m_command->ResetPlacements();
    }
    if (auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId))) caption->Hide();
    if (const CMissionParam* switchRecord = GetMissionParam(this); switchRecord != nullptr && switchRecord->TestChange(kChangeSwitch))
        if (CActionItem* item = BattleItemAction()) item->m_fightMode = 0;
    if (m_command != nullptr) {
        m_command->StopMissionSound();
        StopSwitchMusic(this, m_command, 60);
        const CMissionParam* record = GetMissionParam(this);
        m_command->ResetTalk(record != nullptr && record->TestChange(kChangeRebuildHigh) ? 1 : 0);
    }
    // The fight's heat-action modes end with it.
    if (CActionHActManager* hact = GetHActManager()) hact->ResetPlayState();
    if (m_command != nullptr) m_command->FlagPlayerRebuild();
    ReleaseAction(kFinishBattleActionId);
    MissionGlobals().battleWordA = 0;
    ReleaseAction(kSelectPauseActionId);
    ReleaseAction(kPauseManagerId);
    if (m_command != nullptr) {
        m_command->SetupMissionParticles();
        m_command->ReleaseHumanEventEffects();
    }
    ClearBlood();
    const CMissionParam* record = GetMissionParam(this);
    auto changed = [record](uint32_t mask) { return record != nullptr && record->TestChange(mask); };
    if ((m_desc.attributes & MISSION_ATTR_BATTLE) == 0) {
        ReleaseAction(kBattleEnemyGaugeActionId);
        ReleaseMotionArchives(kBattleFieldFightArchives);
        OnFieldShutdown();
    }
    if (changed(kChangeAttributes)) ReleaseMotionArchives(kBattleStyleArchives);
    if (CScenarioState::TestNamedFlag(5, 1) != 0) {
        if (changed(kChangeProtagonist)) ReleaseMotionArchives(kBattleProtagonistArchives);
    } else if (changed(kChangeRebuildHigh)) {
        ReleaseMotionArchives(kBattleWorldArchives);
    }
    if (CScreenEffectManager* effects = GetScreenEffectManager()) effects->ResetWeather();
    if (CActionButton* button = CActionButton::Live()) button->Stop();
    ReleaseAction(kBattleItemActionId);
    if (m_command != nullptr)
        m_command->EndPreBattleCamera();
    else
        ReleaseAction(kBattleCameraActionId);
    MissionGlobals().continueCount = 0;
    ClearPressSlots();
    if (SoundHoldsCues()) SoundPlayHeldCues();
    TellStreetTrafficBattleEnds();
    RequestPhase(0);
}

// ------------------------------------------------------------------------------ finish, switch, retry

void CMissionMacroBattle::Finish(bool success) {
    if (!IsSurvivalRun()) {
        CMission::Finish(true);
        return;
    }
    (void)success;
    if (auto* survival = dynamic_cast<CActionSurvivalBattleManager*>(GetActionById(kBattleSurvivalManagerActionId)))
        survival->OnAbandoned();
    RunPhase(46);
    SetScenarioFlagByName(kExtraInterruptedFlagName, 1);
}

void CMissionMacroBattle::OnSwitchRequested() {
    const snd_stream::SystemState& streams = snd_stream::State();
    if (streams.currentConfig == 0 || streams.state != 8) return;
    StopSwitchMusic(this, m_command, 60);
    snd_stream::StopAll(60);
}

void CMissionMacroBattle::RetryCover() {
    if (m_command != nullptr) {
        m_command->FadeScreen(1, 30.0f, 0, 0);
        StopSwitchMusic(this, m_command, 30);
    }
    RequestPhase(35);
}

void CMissionMacroBattle::RetryRestart() {
    if (!ScreenFadeIsDone()) return;
    BattleHudHide(0);
    SetArmsBattleFlag(0);
    // The lost fight's heat-action state goes, and the fight's heat actions are armed again for the retry.
    if (CActionHActManager* hact = GetHActManager()) hact->ResetForBattle();
    MissionGlobals().battleWordA = 0;
    const bool easy = TookEasyRetry();
    ReleaseAction(kContinueActionId);
    ReleaseAction(kGameOverActionId);
    ReleaseAction(kFinishBattleActionId);
    // In the field the player stays where the fight began; elsewhere the world is rebuilt.
    if (IsInFieldTest()) {
        // The beaten player is stood up again (no longer dead or out of the fight) before being put back:
        // nothing rebuilds the fighter of a fight in the field. Its health comes from the restored game data.
        if (Fighter* player = GetPlayerFighter()) player->Revive();
        if (m_command != nullptr) {
            float position[4];
            CMissionStack::GetSavedPosition(position);
            m_command->WarpPlayer(position, CMissionStack::GetSavedHeading());
        }
        // The marks of the lost fight leave with it.
        RemoveEntityModule(GetPlayerFighter(), kHumanBodyDamageName);
        CScenarioState::SetNamedFlag(9, 1);
    } else if (CMissionParam* record = GetMissionParam(this)) {
        record->AddChange(kChangeRebuild);
    }
    CScenarioState::FlushQueuedFlags();
    if (g_pSaveData != nullptr) g_pSaveData->RestoreSnapshot(1);
    CMissionStack::SetScenarioId(static_cast<uint32_t>(m_scenarioId));
    CountRetry(CountsRetry(), easy);
    // On the easy difficulty the fight starts again with full health.
    if (g_pSaveData != nullptr && g_pSaveData->GetDifficulty() == 0)
        if (CProtagonistRecord* record = g_pSaveData->GetProtagonistRecord(4)) record->health = record->maxHealth;
    if (m_command != nullptr) {
        m_command->FlagPlayerRebuild();
        m_command->DropParticles(1, 0, 0);
        m_command->ApplyStageLights();
    }
    // The lost fight's blood leaves with it.
    ClearBlood();
    BattleHudHide(1);
    m_retrying = 1;
    m_fightBegun = 0;
    // The onlookers of the lost fight go back to idling, and its opening camera, if still up, goes.
    if (auto* wanderers = GetWandererManager())
        wanderers->ReIdle();
    if (CActionBase* camera = GetActionById(kPreBtlCamAutoId)) camera->DestroyNow();
    else if (CActionBase* motion = GetActionById(kPreBtlCamMotionId)) motion->DestroyNow();
    if (CActionItem* item = BattleItemAction()) item->m_fightMode = 1;
    SnapGauges();
    ClearPressSlots();
    if (m_command != nullptr) m_command->KillTimeLimit();
    // The world objects lying in the stage's spawn ranges are bound again for the retried fight.
    Restart();
    CScenarioState::SetNamedFlag(1601, 1);
    Notify(eMissionStarting);
    m_state = eMissionStarting;
}

void CMissionMacroBattle::ShowSurvivalResult() {
    if (m_command != nullptr) m_command->FadeScreen(1, 30.0f, 0, 0);
    CreateUnderMission(kBattleSurvivalResultActionId);
    RequestPhase(45);
}

void CMissionMacroBattle::AwaitSurvivalResult() {
    if (GetActionById(kBattleSurvivalResultActionId) == nullptr) RequestPhase(46);
}

void CMissionMacroBattle::EndSurvivalRun() {
    if (!IsSurvivalRun()) return;
    if (m_command != nullptr) {
        m_command->PopMissionStack();
        m_command->PopMissionStack();
    }
    ReleaseAction(kBattleSurvivalManagerActionId);
    ClearTalkLock();
    // The street encounters start afresh on their next frame, not in the middle of this one.
    if (auto* encounters = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId)))
        encounters->RequestRefresh();
    if (m_command != nullptr) m_command->ResumeStackedMission();
    RequestPhase(0);
}

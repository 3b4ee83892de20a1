#include "src/mission/mission_battle.h"

#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/stage/battle_finish.h"

namespace {

constexpr int32_t kBattleCameraActionId = 2;
constexpr int32_t kBattleMapActionId = 70;
constexpr int32_t kBattleEnemyGaugeActionId = 68;
constexpr int32_t kBattleItemActionId = 73;
constexpr int32_t kBattleSnowActionId = 51;
constexpr int32_t kBattleSurvivalManagerActionId = 217;
constexpr int32_t kBattleFlagSurvival = 772;

CMissionVal& BattleGlobals() {
    static CMissionVal detached;
    CMissionVal* val = GetMissionVal();
    return val != nullptr ? *val : detached;
}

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
    const CMissionVal& g = BattleGlobals();
    return g.heatActionActive == 0 || g.battleWordD != 0;
}

void CMissionMacroBattle::OnBattleStart() {
    if (BattleCurrentInt(28) != 0 && m_command != nullptr) m_command->PushMissionStack();
}

void CMissionMacroBattle::Start() {
    OnBattleStart();
    if (BattleCurrentInt(35) != 1 && m_command != nullptr) m_command->FadeScreen(1, 60.0f, 0, 0);
    BattleGlobals().continueCount = 0;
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
    switch (phase) {
        case 1: Settings(); break;
        case 21: Running(); break;
        case 22:
            BattleGlobals().resetWord = 1;
            FinishWin();
            break;
        case 23: WatchLoss(); break;
        case 24: StopStage(); break;
        case 36: Win(); break;
        case 37: AwaitWinEffect(); break;
        case 38: Lose(); break;
        case 39: AwaitLoseEffect(); break;
        default: CMissionImpBase::PhaseHandler(phase); break;
    }
}

// The fight's staging phases are not built yet: once the settings are read the starting state ends.
void CMissionMacroBattle::Settings() {
    CMissionVal& g = BattleGlobals();
    m_motionPack = IsInFieldTest() ? 25 : 5;
    g.heatActionActive = 0;
    g.battleWordD = 0;
    m_scenarioId = static_cast<int32_t>(CMissionStack::GetScenarioId());
    m_battleOpening = ScenarioInt(40);
    m_openingUncovered = 0;
    if (m_retrying != 0 && m_battleOpening == 0) m_battleOpening = -1;
    m_openingHeatMode = m_battleOpening == -1 ? 0 : 1;
    m_inFieldFight = IsInFieldTest() ? 1 : 0;
    m_encounterKind = ScenarioInt(52);
    if (m_encounterKind == 1) m_inFieldFight = 1;
    g.battleWordC = 0;
    if (Fighter* player = GetPlayerFighter()) m_savedHealth = static_cast<int16_t>(player->GetHealth());
    if (m_command != nullptr) m_command->BlockTalk(0);
    RequestPhase(0);
}

void CMissionMacroBattle::Running() {
    BattleGlobals().battleWordE = 0;
    if (m_compare == nullptr) return;
    if (m_compare->TestScenarioCondition5(m_scenarioId)) {
        BattleGlobals().battleWordA = 1;
        RequestPhase(36);
    } else if (m_compare->TestScenarioCondition6(m_scenarioId)) {
        BattleGlobals().battleWordA = 1;
        RequestPhase(38);
    }
}

void CMissionMacroBattle::WatchLoss() {
    if (m_compare != nullptr && m_compare->TestScenarioCondition6(m_scenarioId)) {
        BattleGlobals().battleWordA = 1;
        RequestPhase(38);
    }
}

void CMissionMacroBattle::Win() {
    if (m_command != nullptr) m_command->BlockTalk(0);
    RequestAction(kFinishBattleActionId, kNoActionId);
    if (auto* effect = dynamic_cast<CActionEffectFinishBattle*>(GetActionById(kFinishBattleActionId))) effect->StartFinish();
    OnWinEffect();
    if (const int32_t trophy = ScenarioInt(45); trophy != -1 && m_command != nullptr) m_command->UnlockTrophy(trophy);
    RequestPhase(37);
}

void CMissionMacroBattle::AwaitWinEffect() {
    if (!FinishEffectSettled()) return;
    CMissionVal& g = BattleGlobals();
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
            ReleaseAction(kFinishBattleActionId);
            BattleGlobals().battleWordA = 0;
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
        m_command->ApplyStackedScenarioRules(19, 0);
    }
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
            if (BattleGlobals().fightMode != 2 && player != nullptr && player->status != nullptr) {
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
        if (m_command != nullptr) {
            if (BattleCurrentInt(28) != 1) m_command->ResetTalk(1);
            m_command->FlagPlayerRebuild();
        }
        return 25;
    }
    return 27;
}

void CMissionMacroBattle::StopStage() {
    if (!CMission::IsStageReady()) return;
    BattleGlobals().handOver = 1;
    Shutdown();
}

void CMissionMacroBattle::Shutdown() {
    CScenarioState::SetNamedFlag(1601, 0);
    ReleaseAction(kBattleSnowActionId);
    if (IsSurvivalRun()) ReleaseAction(kBattleSurvivalManagerActionId);
    if (m_command != nullptr) {
        m_command->StopMissionSound();
        m_command->StopBgm(60, 0, 0);
        const CMissionParam* record = GetMissionParam(this);
        m_command->ResetTalk(record != nullptr && record->TestChange(kChangeRebuildHigh) ? 1 : 0);
        m_command->FlagPlayerRebuild();
    }
    ReleaseAction(kFinishBattleActionId);
    BattleGlobals().battleWordA = 0;
    ReleaseAction(kSelectPauseActionId);
    ReleaseAction(kPauseManagerId);
    if (m_command != nullptr) m_command->SetupMissionParticles();
    if ((m_desc.attributes & MISSION_ATTR_BATTLE) == 0) ReleaseAction(kBattleEnemyGaugeActionId);
    ReleaseAction(kBattleItemActionId);
    ReleaseAction(kBattleCameraActionId);
    BattleGlobals().continueCount = 0;
    RequestPhase(0);
}

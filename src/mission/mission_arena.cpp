/*
 * Runs arena tournament rounds, the extra arena fight and the tutorial fight as variants of the
 * general battle mission, each replacing chosen phases and passing the rest to
 * CMissionMacroBattle. A tournament lives in g_ArenaGlobals, because every round is a mission of
 * its own: round 0 pushes the mission stack, a won round advances the round and hands on the next
 * mission, and EndTournament pops the stack once. The extra fight is steered by named flag groups
 * and waits for its manager action to report through Finish. The tutorial adds phases 44 to 46,
 * which ask whether to try again.
 */
#include "src/mission/mission_arena.h"

#include "src/action/action_base.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_superstar.h"
#include "src/action/action_yes_no.h"
#include "src/action/screen_fade.h"
#include "src/colosseum/arena_actions.h"
#include "src/colosseum/arena_allstar.h"
#include "src/colosseum/arena_cse_tex.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_match.h"
#include "src/colosseum/arena_state.h"
#include "src/colosseum/ft_btl_manager.h"
#include "src/file/file_texture.h"
#include "src/fighter/fighter.h"
#include "src/hact/hact_manager.h"
#include "src/human_preload.h"
#include "src/menu/protagonist_models.h"
#include "src/mission/arena_globals.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/story/tutorial.h"

namespace {

constexpr int32_t kArenaManagerActionId = 228;
constexpr int32_t kArenaCseTexActionId = 208;
constexpr int32_t kFtBattleManagerActionId = 309;
constexpr int32_t kAllStarResultActionId = 225;
constexpr int32_t kTutorialRetryActionId = 227;
constexpr int32_t kArenaFinishClearedFlags[] = {307, 837, 838, 839, 1614, 1615, 1616};
constexpr int32_t kExtraFightFlag = 1459;
constexpr int32_t kTutorialFlag = 638;

// Both ends are included. These are the fighter-training kinds, which skip the announcer, caption
// and stage screens and keep the player's health after a loss.
bool ArenaKind13To28(int32_t kind) { return kind >= 13 && kind <= 28; }

// Clamps to 0 up to the fighter's maximum before narrowing to the 16-bit hp field, so callers may
// pass sums that overshoot. Without a player or its status nothing happens.
void SetPlayerHealth(int32_t health) {
    Fighter* player = GetPlayerFighter();
    if (player == nullptr || player->status == nullptr) return;
    if (health > player->GetMaxHealth()) health = player->GetMaxHealth();
    if (health < 0) health = 0;
    player->status->hp = static_cast<uint16_t>(health);
}

void RestorePlayerHealth() {
    if (Fighter* player = GetPlayerFighter()) SetPlayerHealth(player->GetMaxHealth());
}

// Tests count consecutive flags from first on, so (1255, 4) covers 1255 to 1258.
bool AnyNamedFlag(int32_t first, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (CScenarioState::TestNamedFlag(first + i, 1) != 0) return true;
    return false;
}

void ClearNamedFlags(int32_t first, int32_t count) {
    for (int32_t i = 0; i < count; ++i) CScenarioState::SetNamedFlag(first + i, 0);
}

void DestroyActionById(int32_t id) {
    if (CActionBase* action = GetActionById(id)) action->Kill();
}

bool ArenaKind4Or5(int32_t kind) { return kind == 4 || kind == 5; }

// The arena's crowd: the plain sound set of the scenario's text parameter 2.
void PlayArenaAmbience(CMissionCommand* command, const char* soundSet) {
    if (command != nullptr) command->PlayMissionSoundPlain(soundSet);
}

// The first of the named flags 880 to 883 that is set picks final opponent 1 to 4; none picks opponent 5.
int32_t FinalOpponentByFlags() {
    for (int32_t i = 0; i < 4; ++i)
        if (CScenarioState::TestNamedFlag(880 + i, 1) != 0) return i + 1;
    return 5;
}

}  // namespace

// The extra fight's character preload: the model names of its opponents, content of the game's data (empty
// names are skipped).
const char* g_ExtraFightPreloadNames[23] = {};

// The model names of the arena final's five opponents (numbered 1 to 5), content of the game's data; a
// missing name leaves its heat-action name slot as it was.
const char* g_ArenaFinalOpponentModels[5] = {};

namespace {
// Numbers start at 1, so opponent 1 reads index 0; a number outside 1 to 5 gives null instead of
// reading past the array.
const char* ArenaFinalOpponentModel(int32_t n) { return n >= 1 && n <= 5 ? g_ArenaFinalOpponentModels[n - 1] : nullptr; }
}  // namespace

// ---------------------------------------------------------------------------------------- arena fight

void CMissionMacroColosseum::Start() {
    // The battle's Start calls OnBattleStart, so the stack push of round 0 has already happened
    // when the lines below run.
    CMissionMacroBattle::Start();
    startRound = g_ArenaGlobals.arenaRound;
    // ---- a new all-star tournament starts with no round outcome handed on
    if (startRound == 0) ClearArenaAllStarOutcome();
    RetainAction(kArenaManagerActionId);
    RunArenaKindHooks();  // the arena's per-kind hooks at the match's set-up
}

// Only the first round pushes the mission stack. Later rounds are missions of the same tournament,
// and a push for each would leave entries behind after the single pop in EndTournament.
void CMissionMacroColosseum::OnBattleStart() {
    if (g_ArenaGlobals.arenaRound != 0) return;
    g_ArenaGlobals.arenaRoundEntries[4] = 0;
    if (m_command != nullptr) m_command->PushMissionStack();
}

// Treated as an interruption whatever the argument says: the tournament and its rounds are cleared
// before the base mission finishes, and that is told false.
void CMissionMacroColosseum::Finish(bool /*success*/) {
    SetScenarioFlagByName(kExtraInterruptedFlagName, 1);
    CScenarioState::SetNamedFlag(307, 0);
    ClearArenaTournament();
    ResetArenaRounds();
    CMission::Finish(false);
    for (int32_t slot : kArenaFinishClearedFlags) CScenarioState::SetNamedFlag(slot, 0);
}

int32_t CMissionMacroColosseum::GetBattleStage(int32_t /*scenario*/) { return GetArenaStage(); }

const char* CMissionMacroColosseum::GetCaptionLayout(int32_t /*scenario*/) { return "2d_mn_col_black"; }

int32_t CMissionMacroColosseum::GetCaptionSubId(int32_t /*scenario*/) {
    // The low byte carries the round and the byte above it is filled with ones: round 2 gives
    // 0xFF02, which is 65282. The mask keeps a round from spilling into the upper byte.
    return int32_t((uint32_t(g_ArenaGlobals.arenaRound) & 0xFFu) | 0xFF00u);
}

void CMissionMacroColosseum::ShowBattleCaption(int32_t scenario) {
    if (m_command != nullptr)
        m_command->ShowCaptionByName(GetCaptionLayout(scenario), GetCaptionSubLayout(scenario), GetCaptionSubId(scenario));
}

// Phase 10 is replaced outright, so the fighter refresh and opening uncover that the battle does
// at the head of phases 7 to 19 do not run in it. Phases 44 to 46 replace the battle's survival
// result with the tournament's.
void CMissionMacroColosseum::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 2: {
            CMissionMacroBattle::PhaseHandler(2);
            // The arena's own set-up runs once, when the battle's has (it waits for the previous mission).
            if (m_requestedPhase != 3) break;
            if (m_command != nullptr) m_command->LoadBattleParticles();
            const int32_t kind = g_ArenaGlobals.arenaKind;
            if (ArenaKind13To28(kind)) RequestAction(kFtBattleManagerActionId, kNoActionId);
            // Every fight announces with a sound action of its own: one left from before goes, and the
            // kinds outside fighter training get a new one.
            DestroyActionById(kColosseumSEActionId);
            if (!ArenaKind13To28(kind)) CreateAction(kColosseumSEActionId, GetActionById(0));
            break;
        }
        case 4:
            // The battle's staging makes the arena manager (on the arena stage only); it then holds the
            // announcer's cue sheet for the match, from the first bout on.
            CMissionMacroBattle::PhaseHandler(4);
            if (auto* manager = dynamic_cast<CActionColosseumManager*>(GetActionById(kArenaManagerActionId))) manager->LoadArenaSheet();
            break;
        case 10: SetUpRound(); break;
        case 17:
            // The hand-over returns early while an opening heat action is active. The check after
            // it repeats that test, so it acts only once the opening has played out.
            CMissionMacroBattle::PhaseHandler(17);
            FinishByOpeningHeatAction();
            break;
        case 21:
            CMissionMacroBattle::PhaseHandler(21);
            DestroyActionById(kTougijyoCaptionActionId);
            // The fight runs: the final's disco-ball lighting of the opening is switched off.
            if (auto* screens = dynamic_cast<CActionTougijyoCseTex*>(GetActionById(kArenaCseTexActionId))) screens->DisableDiscoBall();
            // The opening heat action stood in for the fight, so the tournament ends here, on a
            // running frame, instead of waiting for a win or loss. The player leaves with full
            // health.
            if (g_ArenaGlobals.arenaHeatFinish != 0) {
                EndTournament();
                RequestPhase(0);
                RestorePlayerHealth();
                DestroyActionById(kColosseumSEActionId);
                DestroyActionById(kTougijyoCaptionActionId);
            }
            break;
        case 22:
            // The stacked rules are applied before FinishWin, which pops the mission stack when
            // the last round is won.
            if (m_command != nullptr) m_command->ApplyStackedScenarioRules(18, 0);
            FinishWin();
            break;
        case 44: ShowTournamentResult(); break;
        case 45: AwaitTournamentResult(); break;
        case 46: LeaveAfterResult(); break;
        default: CMissionMacroBattle::PhaseHandler(phase); break;
    }
}

void CMissionMacroColosseum::StartAmbience() { PlayArenaAmbience(m_command, ScenarioText(m_scenarioId, 2)); }

void CMissionMacroColosseum::BuildRoundEncounter() {
    const ArenaGlobals& a = g_ArenaGlobals;
    // The second argument is 1 for the tag kinds 4 and 5, whose partner's HP FinishWin carries
    // from round to round.
    if (auto* dispose = dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId)))
        dispose->BuildArenaRecords(a.arenaRound, ArenaKind4Or5(a.arenaKind) ? 1 : 0);
}

// The battle's own area phase is replaced: the round's fighters come from the dispose manager and, outside
// the fighter-training kinds, the announcer, the versus caption and the stage screens are readied first.
void CMissionMacroColosseum::SetUpRound() {
    ArenaGlobals& a = g_ArenaGlobals;
    // A new fight starts undecided: a loss remembered from an earlier kind-30/31 tournament must not cost
    // this one its health.
    a.arenaFinalLoss = 0;
    // Fighter training has no sheets or textures to wait for, so it goes on to the player's set-up
    // in the same pass.
    if (ArenaKind13To28(a.arenaKind)) {
        BuildRoundEncounter();
        RequestPhase(7);
        return;
    }
    auto* screens = dynamic_cast<CActionTougijyoCseTex*>(GetActionById(kArenaCseTexActionId));
    auto* sound = dynamic_cast<CActionColosseumSE*>(GetActionById(kColosseumSEActionId));
    // The first pass finds no stage screens, builds the encounter, starts the loads and returns
    // without asking for a phase, so phase 10 runs again. From then on the existing screens action
    // marks this work as done; Shutdown releases it so that the next round sets itself up afresh.
    if (screens == nullptr) {
        BuildRoundEncounter();
        if (sound != nullptr) sound->LoadSheets(a.arenaRound);
        if (auto* caption = dynamic_cast<CActionTougijyoCaption*>(CreateAction(kTougijyoCaptionActionId, GetActionById(0))))
            caption->Setup(a.arenaRound);
        RequestAction(kArenaCseTexActionId, kNoActionId);
        if ((screens = dynamic_cast<CActionTougijyoCseTex*>(GetActionById(kArenaCseTexActionId))) != nullptr) {
            screens->SetRound(a.arenaRound);
            screens->SetDiscoBall();
            screens->SetTournament(a.arenaKind);
        }
        return;
    }
    // A missing sound action counts as ready; otherwise a fight without an announcer would never
    // leave phase 10.
    const bool soundReady = sound == nullptr || sound->AreSheetsReady();
    // The screens' picture has finished loading (a failed load must not hold the fight back for ever).
    const bool texturesReady = screens->pictureLoaded || screens->picture == nullptr || screens->picture->IsLoaded();
    if (soundReady && texturesReady) RequestPhase(7);
}

// Applies only when PrepareOpening has named the fighters, the opening was still to be played
// (mode 1, not 2) and no heat action is active. It just covers the screen and raises the flags;
// phase 21 ends the tournament.
void CMissionMacroColosseum::FinishByOpeningHeatAction() {
    ArenaGlobals& a = g_ArenaGlobals;
    if (a.arenaNamesSet == 0 || a.arenaHeatFinish != 0 || m_openingHeatMode != 1 || IsHActActive()) return;
    if (m_command != nullptr) m_command->FadeScreen(1, 1.0f, 0, 0);
    a.arenaHeatFinish = 1;
    a.arenaHeatFinishAck = 1;
}

// Called from phase 12 just before the opening heat action is requested, so the name slots are
// filled by then. Slot 0 takes the player's side and slot 1 the opponent. Setting arenaNamesSet is
// also what lets FinishByOpeningHeatAction end the match.
void CMissionMacroColosseum::PrepareOpening() {
    ArenaGlobals& a = g_ArenaGlobals;
    CActionHActManager* hact = GetHActManager();
    auto name = [hact](const char* model, int32_t slot) {
        if (hact != nullptr) hact->SetNameSlot(model, slot);
    };
    const bool finalStory = CScenarioState::TestNamedFlag(1092, 1) != 0 || CScenarioState::TestNamedFlag(839, 1) != 0 ||
                            CScenarioState::TestNamedFlag(1616, 1) != 0;
    if (!finalStory) {
        // Without any of the story flags, only flag 1157 gives the opening its names; otherwise
        // the slots and arenaNamesSet stay as they were.
        if (CScenarioState::TestNamedFlag(1157, 1) == 0) return;
        name(GetDefaultModelName(2), 0);
        name(ArenaFinalOpponentModel(FinalOpponentByFlags()), 1);
        a.arenaNamesSet = 1;
        return;
    }
    const int32_t kind = a.arenaKind;
    const int32_t protagonist = GetCurrentProtagonist();
    const char* protagonistModel =
        m_command != nullptr ? m_command->GetStagePlayerModelName(GetArenaStage(), protagonist) : GetDefaultModelName(protagonist);
    if (kind < 13) {
        name(protagonistModel, 0);
        if (ArenaKind4Or5(kind)) {
            const int32_t value = a.arenaMissionParam;
            // Values 46 to 49 map to opponents 2 to 5, so 46 gives 2 and 49 gives 5; any other
            // value falls back to opponent 1.
            name(ArenaFinalOpponentModel(value >= 46 && value <= 49 ? value - 44 : 1), 1);
        }
    } else if (ArenaKind13To28(kind)) {
        name(protagonistModel, 0);
        name(ArenaFinalOpponentModel(FinalOpponentByFlags()), 1);
    }
    // Set for kinds 29 and above as well, although neither branch names a fighter for them.
    a.arenaNamesSet = 1;
}

// Must run once for each tournament, since its pop answers the single push made in round 0.
// Callers that still need the arena kind afterwards copy it first.
void CMissionMacroColosseum::EndTournament() {
    ClearArenaTournament();
    ResetArenaRounds();
    if (m_command != nullptr) {
        m_command->PopMissionStack();
        m_command->ResumeStackedMission();
    }
}

void CMissionMacroColosseum::FinishWin() {
    if (!IsFinalArenaRound()) {
        // Between rounds the player regains 30 percent of maximum health, cut off at the maximum:
        // 200 of 1000 becomes 500, while 800 would make 1100 and ends at 1000.
        if (Fighter* player = GetPlayerFighter(); player != nullptr && player->status != nullptr)
            SetPlayerHealth(player->GetHealth() + player->GetMaxHealth() * 30 / 100);
        // ---- in the tag tournaments the partner's HP carries into the next round (0 when the partner is gone)
        if (ArenaKind4Or5(g_ArenaGlobals.arenaKind)) {
            int32_t partnerHp = 0;
            // The partner is the first fighter with role 3 among the 32 slots; its health is read
            // here, before the round advances.
            for (int32_t slot = 0; slot < 32; ++slot)
                if (Fighter* f = GetFighterBySlot(slot); f != nullptr && f->role == 3 && f->status != nullptr) {
                    partnerHp = f->GetHealth();
                    break;
                }
            SetArenaPartnerCarriedHp(partnerHp);
        }
        AdvanceArenaRound();
        if (m_command != nullptr && g_pScenarioManager != nullptr) m_command->SetParam(g_pScenarioManager->GetNextMissionType());
        RequestPhase(0);
        return;
    }
    const int32_t kind = g_ArenaGlobals.arenaKind;
    // Kinds 30 and 31 show a result screen first, so their stack pop is left to LeaveAfterResult.
    // Both branches then restore full health.
    if (kind == 30 || kind == 31) {
        RequestPhase(44);
    } else {
        EndTournament();
        RequestPhase(0);
    }
    RestorePlayerHealth();
}

// Replaces the battle's continue offer: a lost round ends the tournament. Kinds 30 and 31 only
// note the loss here, and LeaveAfterResult applies its cost after the result screen; the others
// pay at once, dropping to 1 HP except in fighter training.
int32_t CMissionMacroColosseum::GetLoseNextPhase() {
    const int32_t kind = g_ArenaGlobals.arenaKind;
    if (kind == 30 || kind == 31) {
        g_ArenaGlobals.arenaFinalLoss = 1;
        return 44;
    }
    EndTournament();
    if (!ArenaKind13To28(kind)) SetPlayerHealth(1);
    if (m_command != nullptr) m_command->FadeScreen(1, 1.0f, 0, 0);
    return 0;
}

void CMissionMacroColosseum::ShowTournamentResult() {
    if (m_command != nullptr) m_command->FadeScreen(1, 30.0f, 0, 0);
    CScenarioState::FlushQueuedFlags();
    CreateUnderMission(kAllStarResultActionId);
    RequestPhase(45);
    if (m_command != nullptr) m_command->StopBgm(30, 1, 1);
}

void CMissionMacroColosseum::AwaitTournamentResult() {
    // The result screen's action disappearing is the signal that the player is done with it.
    if (GetActionById(kAllStarResultActionId) == nullptr) RequestPhase(46);
}

void CMissionMacroColosseum::LeaveAfterResult() {
    // After a loss the player leaves with 1 HP; after a win the full health set by FinishWin
    // stands.
    if (g_ArenaGlobals.arenaFinalLoss != 0) {
        g_ArenaGlobals.arenaKind = 0;
        SetPlayerHealth(1);
    }
    EndTournament();
    RequestPhase(0);
}

// Runs as the win or loss effect starts, before FinishWin can advance the round, so arenaRound
// still names the round just decided.
void CMissionMacroColosseum::OnOutcome(int32_t won) {
    if (auto* superstar = dynamic_cast<CActionSuperstar*>(GetActionById(kSuperstarActionId))) superstar->End(won);
    // ---- the disco balls go dark once the match is decided
    if (auto* screens = dynamic_cast<CActionTougijyoCseTex*>(GetActionById(kArenaCseTexActionId))) screens->DisableDiscoBall();
    // ---- an all-star round's outcome and popularity go to the tournament's result screen
    if (IsArenaAllStar()) {
        const int32_t round = g_ArenaGlobals.arenaRound;
        if (round >= 0 && round < 3) ArenaAllStarRoundWon[round] = won;
        if (auto* superstar = dynamic_cast<CActionSuperstar*>(GetActionById(kSuperstarActionId))) {
            // Summed at 32 bits and clamped before it is stored in 16: 32000 plus 1500 is kept as
            // 32767 instead of wrapping, and a negative sum becomes 0.
            const int32_t points = ArenaAllStarPopularity + superstar->GetFinalScore(false);
            ArenaAllStarPopularity = int16_t(points > 32767 ? 32767 : (points < 0 ? 0 : points));
        }
    }
    if (auto* training = dynamic_cast<CActionFT_BTLManager*>(GetActionById(kFtBattleManagerActionId))) training->EndDisplay();
    DestroyActionById(kColosseumSEActionId);
}

void CMissionMacroColosseum::Shutdown() {
    ReleaseAction(kArenaCseTexActionId);
    ReleaseAction(kFtBattleManagerActionId);
    if (m_command != nullptr) m_command->DropParticles(0, 1, 0);
    CMissionMacroBattle::Shutdown();
    g_ArenaGlobals.arenaHeatFinishAck = 0;
}

// ----------------------------------------------------------------------------------------- extra fight

CMissionMacroColosseumExtra::CMissionMacroColosseumExtra(const SMissionDesc* desc) : CMissionMacroBattle(desc) {
    // The active mark and flag 1459 hold for the mission object's whole life, from here to the
    // destructor.
    g_ArenaGlobals.extraFightActive = 1;
    CScenarioState::SetNamedFlag(kExtraFightFlag, 1);
}

CMissionMacroColosseumExtra::~CMissionMacroColosseumExtra() {
    delete preload;
    preload = nullptr;
    CScenarioState::SetNamedFlag(kExtraFightFlag, 0);
    // Clears 1255 to 1262, the first range of both flag groups. The other ranges, 1037 to 1044,
    // are left as they are.
    ClearNamedFlags(1255, 8);
    ClearNamedFlags(1460, 8);
    g_ArenaGlobals.extraFightActive = 0;
}

bool CMissionMacroColosseumExtra::FirstGroupSet() { return AnyNamedFlag(1255, 4) || AnyNamedFlag(1037, 4); }
bool CMissionMacroColosseumExtra::SecondGroupSet() { return AnyNamedFlag(1259, 4) || AnyNamedFlag(1041, 4); }

void CMissionMacroColosseumExtra::StartAmbience() { PlayArenaAmbience(m_command, ScenarioText(m_scenarioId, 2)); }

// The battle polls this in phase 6 and does not start the music or go on until the models
// requested in phase 4 are in. With no preload there is nothing to wait for.
bool CMissionMacroColosseumExtra::IsKindReady() { return preload == nullptr || preload->IsReady() != 0; }

void CMissionMacroColosseumExtra::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 4:
            if (FirstGroupSet()) {
                RequestAction(kColosseumExtraActionId, kNoActionId);
                // A retry stages the battle through phase 4 again; the test keeps the existing
                // preload instead of building a second one.
                if (preload == nullptr) {
                    preload = new CHumanPreload();
                    for (const char* name : g_ExtraFightPreloadNames) {
                        if (name == nullptr || name[0] == '\0') continue;
                        uint8_t key[32] = {};
                        // Copies at most 31 characters, so the zeroed buffer always keeps a
                        // terminating zero.
                        for (size_t i = 0; i < sizeof key - 1 && name[i] != '\0'; ++i) key[i] = uint8_t(name[i]);
                        CHumanPreload::AddByName(preload, key);
                    }
                }
            }
            // With both groups set the action is requested twice, and Shutdown releases it once
            // for each group to match.
            if (SecondGroupSet()) RequestAction(kColosseumExtraActionId, kNoActionId);
            CMissionMacroBattle::PhaseHandler(4);
            break;
        case 21: {
            auto* extra = dynamic_cast<CActionColosseumExtra*>(GetActionById(kColosseumExtraActionId));
            // The flag keeps Start to a single call, as phase 21 comes round again and again while
            // the fight runs.
            if (extra != nullptr && fightToldRunning == 0) {
                fightToldRunning = 1;
                extra->Start();
            }
            // This is the same condition that sends the battle to its win phase, so the manager
            // hears of the clear before the base handler requests that phase.
            if (extra != nullptr && m_compare != nullptr && m_compare->TestScenarioCondition5(m_scenarioId)) extra->OnCleared();
            CMissionMacroBattle::PhaseHandler(21);
            break;
        }
        case 44:
        case 45: break;  // the extra-fight HUD ends the mission through Finish once it has the result
        // Reached from Finish after a failure; the pop here answers the push made when the battle
        // started.
        case 46:
            if (m_command != nullptr) {
                m_command->PopMissionStack();
                m_command->ResumeStackedMission();
            }
            RequestPhase(0);
            break;
        default: CMissionMacroBattle::PhaseHandler(phase); break;
    }
}

// Called with the outcome, this replaces the base finish. Success queues flag 834 and selects the
// pending scenario without asking for a phase; failure marks the interruption and leaves through
// phase 46.
void CMissionMacroColosseumExtra::Finish(bool success) {
    if (success) {
        if (m_command != nullptr) m_command->ApplyStackedScenarioRules(18, 0);
        CScenarioState::QueueNamedFlag(834, 1);
        if (g_pScenarioManager != nullptr) g_pScenarioManager->SelectScenario(CScenarioState::GetPendingScenario());
        return;
    }
    if (m_command != nullptr) m_command->ApplyStackedScenarioRules(19, 0);
    SetScenarioFlagByName(kExtraInterruptedFlagName, 1);
    RequestPhase(46);
}

// With the first group set the win ends the mission directly; otherwise the manager shows the
// result and phase 44 idles until it calls Finish.
int32_t CMissionMacroColosseumExtra::GetWinNextPhase() {
    if (FirstGroupSet()) return 0;
    if (auto* extra = dynamic_cast<CActionColosseumExtra*>(GetActionById(kColosseumExtraActionId))) extra->ShowResult(true);
    resultShown = 1;
    return 44;
}

int32_t CMissionMacroColosseumExtra::GetLoseNextPhase() {
    // The reverse of the win: without the first group the loss leaves at once and pops the stack
    // here, and with it the result is shown first. The player is left with 1 HP either way.
    if (!FirstGroupSet()) {
        if (m_command != nullptr) {
            m_command->FadeScreen(1, 1.0f, 0, 0);
            m_command->PopMissionStack();
            m_command->ResumeStackedMission();
        }
        SetPlayerHealth(1);
        return 0;
    }
    if (auto* extra = dynamic_cast<CActionColosseumExtra*>(GetActionById(kColosseumExtraActionId))) extra->ShowResult(false);
    resultShown = 1;
    SetPlayerHealth(1);
    return 44;
}

void CMissionMacroColosseumExtra::Shutdown() {
    if (FirstGroupSet()) ReleaseAction(kColosseumExtraActionId);
    if (SecondGroupSet()) ReleaseAction(kColosseumExtraActionId);
    CMissionMacroBattle::Shutdown();
}

// -------------------------------------------------------------------------------------------- tutorial

void CMissionMacroTutorial::StopLessonCounter() {
    StopTutorialTimer();
}

// With no tutorial window, or with the lesson done, the win is an ordinary one (phase 22).
// Otherwise the screen is covered and the music stopped before phase 44 offers another try.
int32_t CMissionMacroTutorial::GetWinNextPhase() {
    if (FindTutorialWindow() == nullptr || CheckTutorialDone(1) != 0) return 22;
    if (m_command != nullptr) {
        m_command->FadeScreen(1, 60.0f, 0, 0);
        m_command->StopBgm(60, 1, 1);
    }
    return 44;
}

void CMissionMacroTutorial::PhaseHandler(int32_t phase) {
    switch (phase) {
        case 4:
            // Runs again when the fight is retried, which rearms the delay, forgets the old answer
            // and requests the tutorial action that phase 34 or 44 released.
            retryDelay = 60;
            retryAnswer = 0;
            CScenarioState::SetNamedFlag(kTutorialFlag, 1);
            RequestAction(kTutorialActionId, kNoActionId);
            CMissionMacroBattle::PhaseHandler(4);
            break;
        case 44:
            // Counts down from 60, the same length as the fade begun in GetWinNextPhase, so the
            // question appears on the sixtieth pass.
            if (retryDelay > 0) --retryDelay;
            if (retryDelay != 0) return;
            retryOffered = 1;
            ReleaseAction(kTutorialActionId);
            // Made fresh for every offer: the question ends itself once answered.
            if (auto* question = dynamic_cast<CActionTutorialRetryYesNo*>(CreateUnderMission(kTutorialRetryActionId)))
                question->Ask(0, &retryAnswer);
            RequestPhase(45);
            break;
        case 45:
            if (GetActionById(kTutorialRetryActionId) != nullptr || !ScreenFadeIsDone()) return;
            RequestPhase(46);
            break;
        case 46:
            // Any answer but 0 accepts the fight as won. An answer of 0 goes straight to the
            // restart in phase 35, skipping the cover phase 34 because the screen is already dark
            // and the music stopped.
            if (retryAnswer != 0) {
                RequestPhase(22);
                return;
            }
            if (m_command != nullptr) m_command->HideHud(1);
            CScenarioState::FlushQueuedFlags();
            if (m_command != nullptr) m_command->ResetTalk(1);
            RequestPhase(35);
            break;
        case 34:
            ReleaseAction(kTutorialActionId);
            CMissionMacroBattle::PhaseHandler(34);
            break;
        default: CMissionMacroBattle::PhaseHandler(phase); break;
    }
}

// Asked by the battle's restart. A retry taken from the tutorial's own question does not count as
// one, while a retry after a lost fight does. The offer is forgotten so that the next restart is
// judged afresh.
bool CMissionMacroTutorial::CountsRetry() {
    const bool offered = retryOffered != 0;
    ResetTutorial();
    retryOffered = 0;
    return !offered;
}

void CMissionMacroTutorial::Shutdown() {
    ReleaseAction(kTutorialActionId);
    // Flag 638 is set from phase 4 until here, so it stays up across retries.
    CScenarioState::SetNamedFlag(kTutorialFlag, 0);
    CMissionMacroBattle::Shutdown();
}

/*
 * Answers yes-or-no questions about the state of other parts of the game, so that a caller can
 * poll them until it may go on. A test typically finds an action by id, casts it to the expected
 * class and asks it one thing. Where the action is absent, many tests count the wait as over,
 * while those that need something present or loaded answer false. Some tests also act when polled:
 * they stop streams, move loading along or store the heat state. EvaluateCompareCondition stands
 * apart from the class and maps condition numbers to the local helpers and global queries.
 */
#include "src/mission/mission_compare.h"

#include "src/action/action_base.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_ultimate_result.h"
#include "src/item_inventory.h"
#include "src/save_data/save_data.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_event.h"
#include "src/action/action_movie.h"
#include "src/human_draw.h"
#include "src/minigame/minigame_base.h"
#include "src/sound/sound_cue.h"
#include "src/stage/battle_finish.h"
#include "src/stage/human_event_effect.h"
#include "src/action/action_camera.h"
#include "src/action/action_visible_manager.h"
#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/action/action_sound_se_manager.h"
#include "src/action/action_tutorial.h"
#include "src/camera/pre_battle_camera.h"
#include "src/hact/hact_table.h"
#include "src/motion/motion_manager.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/action/screen_fade.h"
#include "src/fighter/fighter.h"
#include "src/file/loading.h"
#include "src/hact/hact_manager.h"
#include "src/cse/cse_resident.h"
#include "src/hud/start_caption.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/msg/action_cellular.h"
#include "src/msg/ccc.h"
#include "src/ptc/ptc_manager.h"
#include "src/sound/sound_story_phase.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace {

constexpr int32_t kCompareBattleCamMotionActionId = 154;
constexpr int32_t kCompareSeManagerActionId = 126;
constexpr int32_t kCompareFinishEffectActionId = 118;

template <class T>
T* Live(int32_t id) {
    // dynamic_cast of a null pointer gives null, so an absent action and an action of another
    // class under the same id look alike to the callers.
    return dynamic_cast<T*>(GetActionById(id));
}

}  // namespace

// Uses the plain lookup rather than Live, so an action of whatever class under this id counts as
// present.
bool CMissionCompare::IsActionAbsent(int32_t id) const { return GetActionById(id) == nullptr; }

bool CMissionCompare::IsCameraNotInSpecialMode() const {
    const auto* camera = Live<CActionCamera>(kCameraActionId);
    return camera == nullptr || camera->IsNotInSpecialMode() != 0;
}

bool CMissionCompare::TestScenarioCondition(int32_t scenario, int32_t kind) const {
    // Scenario -1 names no scenario, so its conditions never hold; the same answer is given before
    // a scenario manager exists.
    if (scenario == -1 || g_pScenarioManager == nullptr) return false;
    return g_pScenarioManager->EvaluateConditions(scenario, kind);
}

bool CMissionCompare::IsBgmReady() const {
    const auto* bgm = Live<CActionSoundBGMManager>(kBgmManagerActionId);
    return bgm == nullptr || bgm->IsReady();
}

bool CMissionCompare::IsPhoneIdle() const {
    const auto* phone = Live<CActionCellular>(kCellularActionId);
    return phone == nullptr || phone->IsIdle();
}

bool CMissionCompare::IsTalkDataLoaded() const {
    const auto* talk = Live<CCCC>(kCCCCActionId);
    // Absent talk data is false here, unlike the absent phone above, so a wait on this test lasts
    // until the action exists and has reached one of the two states.
    return talk != nullptr && (talk->state == 6 || talk->state == 7);
}

bool CMissionCompare::IsProtagonistHudLoaded(const CMissionParam* record) const {
    // Only a switch that changes the protagonist waits for the new icon set.
    if (record == nullptr || !record->TestChange(kChangeProtagonist)) return true;
    // The leading :: is needed: without it the name would find this member function, which takes a
    // record, instead of the global one.
    return ::IsProtagonistHudLoaded();
}

bool CMissionCompare::IsFadeInactive() const { return !ScreenFadeIsActive(); }
bool CMissionCompare::IsFadeDone() const { return ScreenFadeIsDone(); }

bool CMissionCompare::TouchPlayer() const {
    (void)GetPlayerFighter();
    return true;
}

bool CMissionCompare::IsLoadingScreenBit28() const {
    const auto* loading = Live<CActionLoading>(kLoadingActionId);
    // 0x10000000 is 1 << 28, a single bit; the other loading flags have no effect on the answer.
    return loading != nullptr && (loading->GetLoadingFlags() & 0x10000000u) != 0;
}

bool CMissionCompare::WaitBgmChange(int32_t keepA, int32_t keepB) const {
    auto* bgm = Live<CActionSoundBGMManager>(kBgmManagerActionId);
    if (bgm == nullptr) return true;
    // In this story-phase case both keep arguments must be 0 to let the change through at once,
    // before the hold or the streams are touched. With either one non-zero the normal wait below
    // applies.
    if (IsStoryPhaseWindow() && IsMissionFlagBit30() != 0 && keepA == 0 && keepB == 0) return true;
    // The bowling alley holds its music over the mission's end; once the game has ended its music, the
    // hold goes and the next music may come at once.
    if (bgm->m_bowlingHold != 0 && bgm->m_bowlingActive == 0) {
        // Clearing the hold makes this release happen once: the next poll falls through to the
        // stream test.
        bgm->m_bowlingHold = 0;
        return true;
    }
    // The music changes once every stream is idle; streams still playing when the quiet countdown has run
    // out (or was never started) are cut at once rather than waited on.
    if (!snd_stream::AllPortsIdle() && bgm->m_quietCountdown < 0) snd_stream::StopAll(0);
    // The ports are asked again because StopAll may just have run. With a busy stream and a
    // countdown of 5 nothing is cut and the answer is false; with a countdown of -1 the streams
    // are stopped first and the answer is whatever the ports then report.
    return snd_stream::AllPortsIdle();
}

bool CMissionCompare::IsStageSwitchReady(const CMissionParam* record) const {
    const auto* stage = Live<CActionStage>(kStageActionId);
    // Streaming matters only for a record that changes the world and whose first descriptor has
    // stage 0. A record with stage 15, for example, is ready here without the stage being asked.
    if (stage == nullptr || record == nullptr || record->GetDesc(0)->stageId != 0 || !record->TestChange(kChangeWorld)) return true;
    return stage->IsStreamingIdle() != 0;
}

bool CMissionCompare::AreAllStageAreasReady() const {
    const auto* stage = Live<CActionStage>(kStageActionId);
    return stage != nullptr && stage->AreAllAreasReady() != 0;
}

bool CMissionCompare::IsStartCaptionDone() const {
    const auto* c = Live<CActionStartCaption>(kStartCaptionActionId);
    return c == nullptr || c->IsFinished();
}

bool CMissionCompare::IsStartCaptionReady() const {
    const auto* c = Live<CActionStartCaption>(kStartCaptionActionId);
    return c == nullptr || c->IsReady();
}

bool CMissionCompare::IsTalkDataOpen() const {
    const auto* talk = Live<CCCC>(kCCCCActionId);
    return talk != nullptr && talk->m_talkState[0] != 0 && talk->m_talkState[1] != 0 && talk->m_talkState[2] != 0;
}

bool CMissionCompare::IsStageParticleArchiveReleased() const {
    CActionPtcMan* particles = GetPtcManager();
    // The test calls the release itself and reads its result, so it has to be polled rather than
    // asked once; it is not a passive query.
    return particles == nullptr || particles->ReleaseStageArchive() != 0;
}

bool CMissionCompare::IsBattleReady() const {
    if (IsMissionFlagBit30() == 0) return true;
    // The offered human draw is advanced on every poll, so that the wait itself brings it in.
    const bool humansLoaded = CHumanDraw::LoadSelected() != 0;
    // LoadSelected has already run above and only its result is tested here. Moved behind
    // g_worldReady in this condition, it would be skipped by short-circuiting while the world is
    // not ready, and loading would not advance on those polls.
    if (g_worldReady == 0 || !humansLoaded || g_RObjMeshesLoading != 0) return false;
    if (g_pActionManager == nullptr) return true;
    // The particle manager's finished area archives are let go as the wait polls them.
    if (CActionPtcMan* particles = GetPtcManager(); particles != nullptr && particles->ReleaseAreaArchives() == 0) return false;
    const auto* effects = Live<CActionEffectHumanEventMan>(kHumanEventEffectActionId);
    return effects == nullptr || effects->IsEventDataReady(0) != 0;
}

// ------------------------------------------------------------------------------- compare-condition table

namespace {

// Serves as the last step of conditions 0 and 3: it records whether a heat action is running and
// then returns true. The stored value therefore changes only when the condition holds, and missing
// mission values do not make the condition fail.
bool HeatSnapshot() {
    if (CMissionVal* val = GetMissionVal()) val->heatActionActive = IsHActActive() ? 1 : 0;
    return true;
}

int32_t FightMode() {
    const CMissionVal* val = GetMissionVal();
    // 0 without mission values matches neither mode 1 nor mode 2, so conditions 7 and 8 are then
    // both false.
    return val != nullptr ? val->fightMode : 0;
}

// Whether any fighter of the fighter manager is holding a block.
bool AnyFighterBlocking() {
    const CActionFighterManager* fighters = GetFighterManager();
    if (fighters == nullptr) return false;
    // Slots may be empty, so each pointer is checked before use; the first blocking fighter ends
    // the search.
    for (int32_t slot = 0; slot < kFighterSlots; ++slot)
        if (const Fighter* f = fighters->GetFighter(slot); f != nullptr && f->IsBlockingHit() != 0) return true;
    return false;
}

// One of the current protagonist's three weapon slots holds a broken weapon.
bool AnyEquippedWeaponBroken() {
    constexpr int32_t kWeaponSlots = 3;
    // 4 lies just past the protagonist numbers 0-3 and asks for whoever is current, so no lookup
    // of the protagonist is needed here.
    constexpr int32_t kCurrentProtagonist = 4;
    for (int32_t slot = 0; slot < kWeaponSlots; ++slot)
        if (CheckItemSlot(GetProtagonistEquipEntry(g_pSaveData, slot, kCurrentProtagonist))) return true;
    return false;
}

}  // namespace

// Needs a current mission, even for conditions that read only global state. The cases are
// independent and their order carries no meaning. With fightMode 2, for example, index 7 gives
// false and index 8 gives true.
bool EvaluateCompareCondition(int32_t index) {
    if (GetCurrentMission() == nullptr) return false;
    switch (index) {
        case 0:
            if (AnyFighterBlocking()) return false;
            return HeatSnapshot();
        case 3: {
            const Fighter* player = GetPlayerFighter();
            // A missing player passes, so this condition fails only when a player exists and is
            // not blocking. Condition 0 differs in both ways: it looks at every fighter slot and
            // fails when one is blocking.
            if (player != nullptr && player->IsBlockingHit() == 0) return false;
            return HeatSnapshot();
        }
        case 9:
        case 10:
            // The challenge's overlay has reached the limit its record sets.
            return IsUltimateTimeUp() != 0;
        case 11:
            return AnyEquippedWeaponBroken();
        case 7:
            return FightMode() == 1;
        case 8:
            return FightMode() == 2;
        // Index 5 asks for result 1 and index 6 for result 0. Without a tutorial window both are
        // false, so a false answer to one does not imply the other.
        case 5:
        case 6:
            // The tutorial window's done query (1: its record was done, 0: it was cancelled).
            return FindTutorialWindow() != nullptr && CheckTutorialDone(index == 5 ? 1 : 0) != 0;
        default:
            // 1, 2 and 4 are false.
            return false;
    }
}

bool CMissionCompare::IsPreBattleCameraDone() const {
    // The camera action is checked first: without it the wait is over even if the motion action
    // still exists and has not finished.
    if (Live<CActionCamera>(kCameraActionId) == nullptr) return true;
    const auto* motion = Live<CActionPreBtlCamMotion>(kCompareBattleCamMotionActionId);
    return motion == nullptr || motion->IsFinished() != 0;
}

bool CMissionCompare::IsSeManagerReady() const {
    const auto* se = Live<CActionSoundSEManager>(kCompareSeManagerActionId);
    return se == nullptr || se->IsReady();
}

bool CMissionCompare::IsMotionArchiveLoaded(int32_t archive) const {
    const auto* motion = Live<MotionManager>(kMotionManagerActionId);
    // Only the resident state counts. An archive that is still on its way in, or in another state,
    // gives false.
    return motion != nullptr && motion->GetArchiveState(archive) == Motion::kArchiveResident;
}

bool CMissionCompare::AreMotionArchivesLoaded() const {
    const auto* motion = Live<MotionManager>(kMotionManagerActionId);
    if (motion == nullptr) return false;
    // Checks archive numbers 0 to 31 and fails on the first one in transit. Other states pass, so
    // true here does not prove that a particular archive is resident; IsMotionArchiveLoaded
    // answers that.
    for (int32_t n = 0; n < 32; ++n) {
        const int32_t state = motion->GetArchiveState(n);
        if (state == Motion::kArchiveQueued || state == Motion::kArchiveLoading || state == Motion::kArchiveScanning) return false;
    }
    return true;
}

bool CMissionCompare::AreReactiveMeshesLoaded() const { return g_RObjMeshesLoading == 0; }

bool CMissionCompare::IsFinishEffectDone() const {
    auto* finish = Live<CActionEffectFinishBattle>(kCompareFinishEffectActionId);
    return finish == nullptr || finish->IsFinished();
}

bool CMissionCompare::IsPlacementReady() const {
    auto* placements = Live<CActionDisposeManager>(kDisposeManagerActionId);
    // Asked without taking a pack member: the choice stays with the mission that loaded the placement.
    return placements == nullptr || placements->IsDispositionReady(1);
}

namespace {

bool IsEventEnded(const CActionEvent* event) { return event->GetStatus() == kEventStatusFinished; }

}  // namespace

bool CMissionCompare::IsEventOrMovieIdle() const {
    // The cut-scene action takes precedence: while it exists, its status alone decides and the
    // movie is not asked.
    if (const auto* event = Live<CActionEvent>(kActionIdEvent)) return IsEventEnded(event);
    if (const auto* movie = Live<CActionMovie>(kMovieActionId)) return movie->IsReleased() != 0;
    return true;
}

bool CMissionCompare::IsEventAndMovieDone() const {
    // Here the movie is asked first and can only veto. A prepared movie with no cut-scene action
    // gives true, whereas IsEventOrMovieIdle would still wait for that movie to be released.
    if (const auto* movie = Live<CActionMovie>(kMovieActionId); movie != nullptr && movie->IsPrepared() == 0) return false;
    const auto* event = Live<CActionEvent>(kActionIdEvent);
    return event == nullptr || IsEventEnded(event);
}

bool CMissionCompare::IsCaptionShown(int32_t caption) const {
    const auto* c = Live<CActionStartCaption>(kStartCaptionActionId);
    // A caption that is still loading counts as shown, so the answer can be true before it is
    // visible. A caption with a different id gives false whatever its state.
    return c != nullptr && c->GetCaptionId() == caption && (c->IsLoading() || c->IsShown());
}

bool CMissionCompare::IsActionReady(int32_t id) const {
    CActionBase* action = GetActionById(id);
    if (action == nullptr) return true;
    // The minigames are the actions with a readiness of their own; every other action is ready as it is.
    if (auto* game = dynamic_cast<CActionMinigame*>(action)) return game->IsReady();
    return true;
}

bool CMissionCompare::IsBgmIdle() const {
    if (Live<CActionSoundBGMManager>(kBgmManagerActionId) == nullptr) return true;
    // The manager only decides whether there is something to wait for; the state itself comes from
    // the sound system.
    return GetSoundSystemState(0) == 2;
}

bool CMissionCompare::IsStageSubReady() const {
    const auto* stage = Live<CActionStage>(kStageActionId);
    // -1 is the marker for no pending pack; any other value is a stage whose pack is still
    // awaited.
    return stage == nullptr || stage->texturePacks.pendingTexturePackStage == -1;
}

bool CMissionCompare::IsHeatArchiveReady(int32_t check, int32_t archive) const {
    if (check == 0) return true;
    const CActionHActManager* hact = GetHActManager();
    // The resources are tested apart from the manager because the manager can exist without them;
    // either being null ends the wait.
    if (hact == nullptr || hact->GetResources() == nullptr) return true;
    return hact->GetResources()->IsArchiveLoaded(archive) != 0;
}

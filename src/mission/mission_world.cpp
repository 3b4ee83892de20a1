// The composite steps with which the start sequence tears one mission's world down and builds the next
// one's, and the world reset of the return to the title.
#include <cstdio>
#include <cstring>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_base.h"
#include "src/action/action_camera.h"
#include "src/action/action_dispose_manager.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_home_window.h"
#include "src/action/action_manager.h"
#include "src/action/action_message.h"
#include "src/action/action_random_encount.h"
#include "src/action/action_visible_manager.h"
#include "src/action/screen_fade.h"
#include "src/cloth_action.h"
#include "src/colosseum/colosseum_select.h"
#include "src/effect/screen_effect_manager.h"
#include "src/entity/wall.h"
#include "src/fighter/fighter.h"
#include "src/fighter/fighter_spawn_record.h"
#include "src/fighter/name_key.h"
#include "src/fighter/stalker_manager.h"
#include "src/file/file_wdraccessory.h"
#include "src/hud/press_notice.h"
#include "src/hud/start_caption.h"
#include "src/hud/street_name_range.h"
#include "src/human_preload.h"
#include "src/light_manager/light_manager.h"
#include "src/map/action_map.h"
#include "src/menu/action_ability.h"
#include "src/menu/action_item.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_side_kinds.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/ptc/ptc_manager.h"
#include "src/save_data/save_data.h"
#include "src/scene/scene_settings.h"
#include "src/sound/sound_story_phase.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage/stage_range_check.h"

namespace {

// This type is compared both with the running mission's own type and with the incoming one's, so a
// change here moves the particle rule and the keeping and restoring of the placement set together.
constexpr int32_t kStartSequenceUltimateType = 409;
// Used when the stage hint is -1 and the stack holds no scenario either. It shares its number with
// the action id below, but one is a stage and the other an action, so they change independently.
constexpr int32_t kFallbackStage = 150;
constexpr int32_t kMissionExplanationActionId = 150;
constexpr int32_t kWorldScenarioLights = 14;
constexpr int32_t kScenarioParamStartsAtStack = 40;
constexpr const char* kNoPreloadModel = "c_cm_hodan";
constexpr const char* kSpawnDefaultModel = "c_em_default";
constexpr const char* kSpawnNoEventMotion = "eMID_NONE";
constexpr int32_t kCostumeBase = 9;

// A null record counts as "nothing changed", so callers without one fall into the branches that
// keep the world and the player.
bool Has(const CMissionParam* record, uint32_t mask) { return record != nullptr && record->TestChange(mask); }

// In the record, description 1 is the mission being entered and description 0 the one being left.
// Without a record both stages read -1, so a comparison of the two finds no stage change.
int32_t IncomingStage(const CMissionParam* record) { return record != nullptr ? record->GetDesc(1)->stageId : -1; }
int32_t OutgoingStage(const CMissionParam* record) { return record != nullptr ? record->GetDesc(0)->stageId : -1; }
int32_t IncomingType(const CMissionParam* record) { return record != nullptr ? record->GetDesc(1)->type : -1; }

// The cast gives null when the action does not exist as well as when the id belongs to another
// type, which is why the callers of these lookups test the result before using it.
CActionStage* StageAction() { return dynamic_cast<CActionStage*>(GetActionById(kStageActionId)); }
CActionMap* MapAction() { return dynamic_cast<CActionMap*>(GetActionById(kActionMapId)); }
CActionRandomEncount* Encounters() { return dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId)); }
CActionDisposeManager* Placements() {
    return dynamic_cast<CActionDisposeManager*>(GetActionById(kDisposeManagerActionId));
}
CActStalkerManager* Stalkers() { return dynamic_cast<CActStalkerManager*>(GetActionById(kStalkerManagerActionId)); }
CActionItem* ItemAction() { return dynamic_cast<CActionItem*>(GetActionById(kItemActionId)); }
CCCC* TalkData() { return dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)); }

// The running mission is the ultimate battle during its start sequence: its particle sources stay.
bool KeepsSourcesInSequence(const CMission* mission) {
    // Both conditions are needed: the same mission type after its sequence flag has dropped loses
    // its particle bodies like any other mission.
    return mission != nullptr && mission->m_desc.type == kStartSequenceUltimateType &&
           (mission->m_stateFlags & kMissionSequenceRunning) != 0;
}

bool InStartSequence(const CMission* mission) {
    return mission != nullptr && (mission->m_stateFlags & kMissionSequenceRunning) != 0;
}

// The mission stack is the source of the place, so whoever wants the player elsewhere has to write
// the stack's saved position and heading first.
void PlacePlayerAtSavedPlace(Fighter* player) {
    if (player == nullptr) return;
    CMissionStack::GetSavedPosition(reinterpret_cast<float*>(&player->m_position));
    player->m_angle = CMissionStack::GetSavedHeading();
}

void ReleaseRangeCallbacks() {
    if (stage::CStageRangeCheckMan* ranges = stage::GetStageRangeCheckMan()) ranges->ReleaseSlotCallbacks(0, 0, 1);
}

}  // namespace

// Works in two ways. A changed world gets its light override and perhaps a stage load, then
// returns; a world that stays has its lights or areas refreshed when one of several conditions
// asks for it, and then loses its range callbacks and scene effects. EnterWorld calls this after
// SetupMissionParticles, which has unloaded the old stage by then.
void CMissionCommand::SetupStageForMission(int32_t stageHint) {
    const CMissionParam* record = Record();
    CActionStage* stage = StageAction();
    if (IsMissionFlagBit31() == 0 && stage != nullptr) stage->ReleaseEventFile();
    if (Has(record, kChangeWorld)) {
        // The new stage comes with the lights its scenario names (or none).
        if (CActLightManager* lights = GetLightManager())
            lights->SetStageOverridePair(g_pScenarioManager != nullptr
                                             ? g_pScenarioManager->GetCurrentScenarioParamInt(kWorldScenarioLights, 0)
                                             : -1);
        // A hint of 7 loads stage 7 whatever the scenario is. A hint of -1 loads the fallback
        // stage 150 when the stack has no scenario, and loads nothing here when it has one.
        if (stage != nullptr && (int32_t(CMissionStack::GetScenarioId()) == -1 || stageHint != -1))
            stage->Load(stageHint != -1 ? stageHint : kFallbackStage, 0, 0);
        // The steps below serve a stage that stays loaded, so a changed world must not reach them.
        return;
    }
    // The type change is tested as well, so that going from one type 301 mission to another does
    // not count as leaving it.
    const bool fromEscape = record != nullptr && record->GetDesc(0)->type == 301 && Has(record, kChangeType);
    const bool arena = m_mission != nullptr && m_mission->m_desc.type == 403;
    // Any one of the four reasons is enough, but all of them need the stage action. Without a
    // scenario manager the areas are refreshed; the lights alone are applied when the current
    // scenario has its parameter 35 off.
    if ((Has(record, kChangeAttributes) || arena || CScenarioState::TestNamedFlag(5, 1) != 0 || fromEscape) && stage != nullptr) {
        if (g_pScenarioManager != nullptr && g_pScenarioManager->IsCurrentParam35Off())
            ApplyStageLights();
        else
            stage->RefreshAreas();
    }
    ReleaseRangeCallbacks();
    if (CScreenEffectManager* effects = GetScreenEffectManager()) effects->ResetScene();
}

// Clears what the old mission left, to a depth that follows the kind of change: a new world drops
// the particles, the stage and the street name, a change of attributes drops particles and bodies
// but leaves the stage loaded, and anything less touches nothing.
void CMissionCommand::SetupMissionParticles() {
    const CMissionParam* record = Record();
    CActionPtcMan* particles = GetPtcManager();
    if (Has(record, kChangeWorld)) {
        if (particles != nullptr) {
            particles->KillAll();
            if (!KeepsSourcesInSequence(m_mission)) particles->UnloadBodiesExceptCommon();
        }
        if (CActionStage* stage = StageAction()) stage->Unload();
        if (auto* streetName = dynamic_cast<CActionStreetName*>(GetActionById(kStreetNameActionId))) streetName->Reset();
        // Has() was true on this path, so the record exists and the outgoing stage comes from it,
        // not from the -1 used for a null record.
        if (g_pStageHumanPreload != nullptr) g_pStageHumanPreload->ForgetStage(OutgoingStage(record));
        return;
    }
    if (!Has(record, kChangeAttributes) || particles == nullptr) return;
    const bool param35Off = g_pScenarioManager != nullptr && g_pScenarioManager->IsCurrentParam35Off();
    const bool street = g_pScenarioManager != nullptr && g_pScenarioManager->IsCurrentScenarioKind1() &&
                        g_pScenarioManager->IsCurrentParam28(1) && !param35Off;
    // What decides is parameter 35, since street already requires it not to be off. With it off
    // all particles are killed; with it on, or without a scenario manager, the grouped ones
    // survive.
    if (street || !param35Off)
        particles->KillUngrouped();
    else
        particles->KillAll();
    // The stage was not unloaded on this path, so its own particle bodies have to stay along with
    // the common ones.
    if (!KeepsSourcesInSequence(m_mission)) particles->UnloadBodiesExceptCommonAndStage();
}

// First of the steps around a world switch: it works while the old stage is still loaded, queues
// the incoming player model, silences the old mission and saves what a following fight needs.
// EnterWorld, ArriveWorld and StartWorld carry on from the state it leaves.
void CMissionCommand::LeaveWorld(const CMissionParam* record) {
    if (Has(record, kChangeRebuildHigh) && StageAction() != nullptr) ReleaseRangeCallbacks();
    if (CActionMap* map = MapAction()) map->EnterStage(IncomingStage(record));
    PreloadPlayerModel();
    // Compares stage numbers, not the change bits: a switch from stage 5 to stage 5 is no stage
    // change here even when the record asks for a rebuilt world.
    const bool stageChanges = OutgoingStage(record) != IncomingStage(record);
    if (stageChanges && (IsStoryPhaseWindow() || IsSoundStoryBgmHold()))
        StopBgm(0, 1, 0);
    else
        StopBgm(30, 0, 0);
    StopMissionSound();
    if (IsMissionFlagBit30() != 0) {
        // ResetMissionVal leaves this word at 1, so a battle has to clear it explicitly.
        if (CMissionVal* val = GetMissionVal()) val->resetWord = 0;
        // The next fight of an ultimate challenge keeps the placement set; only its fighters leave.
        if (IncomingType(record) == kStartSequenceUltimateType) {
            // The set is kept under the outgoing stage's number, and ArriveWorld asks for it back
            // under the incoming stage's number with the same two tests. Change the conditions in
            // both places or in neither.
            if (CActionDisposeManager* placements = Placements()) placements->KeepStageSet(OutgoingStage(record));
        }
    }
    if (CActionMap* map = MapAction()) map->LeaveStage(OutgoingStage(record));
    if (stageChanges) {
        // Guarded by stageChanges, so restarting or switching missions on one stage does not
        // advance the encounter count.
        if (CActionRandomEncount* encounters = Encounters()) encounters->CountStageChange();
    }
}

// Removes the old world and sets up the new one in a fixed order: player and stalkers first, then
// particles and the old stage, then the queued destructions, and last the incoming stage. The
// player is not placed for the new mission here; ArriveWorld does that through
// PlacePlayerForMission.
void CMissionCommand::EnterWorld(const CMissionParam* record) {
    ResetTalk(Has(record, kChangeRebuildHigh) ? 1 : 0);
    if (Has(record, kChangeRebuildLow)) {
        if (CActionItem* item = ItemAction()) item->ForgetSelection(0);
        FlagPlayerRebuild();
        // With the flag at 0, a later switch that keeps the player does not bring the stalkers
        // along unless something has raised the flag again.
        if (CActStalkerManager* stalkers = Stalkers()) stalkers->stalkerFlag = 0;
    } else {
        Fighter* player = GetPlayerFighter();
        // A kept player is moved to the stack's place at once. Stalkers get the same place and
        // heading just below, so the group stays together, but not across a changed world.
        PlacePlayerAtSavedPlace(player);
        CActStalkerManager* stalkers = Stalkers();
        if (stalkers != nullptr && !Has(record, kChangeWorld) && stalkers->stalkerFlag != 0) {
            float position[4];
            CMissionStack::GetSavedPosition(position);
            stalkers->ReplaceStalkers(position, CMissionStack::GetSavedHeading());
        }
        ResetFreeCamera();
    }
    // Takes the protagonist from the incoming description, so the manager already holds the new
    // one when the stage and the encounters are set up below.
    if (m_mission != nullptr && m_mission->m_manager != nullptr && record != nullptr)
        m_mission->m_manager->m_protagonist = record->GetDesc(1)->protagonist;
    ApplyStageAccessories();
    SetupMissionParticles();
    // Has to stand between the teardown above and the stage setup below, so that actions already
    // queued for destruction are gone before the new stage is set up.
    if (g_pActionManager != nullptr) g_pActionManager->FlushDestroyQueue();
    SetupStageForMission(IncomingStage(record));
    if (Has(record, kChangeProtagonist)) {
        if (CActionRandomEncount* encounters = Encounters()) encounters->RequestRefresh();
    }
}

void CMissionCommand::ArriveWorld(const CMissionParam* record) {
    g_worldReady = 0;
    if (IsMissionFlagBit30() != 0 && IncomingType(record) == kStartSequenceUltimateType) {
        if (CActionDisposeManager* placements = Placements()) placements->RestoreStageSet(IncomingStage(record));
    }
    // Null means "no place given": outside a fight, or during the start sequence, the stack's
    // saved position and heading are used instead.
    PlacePlayerForMission(nullptr, 0);
    if (Has(record, kChangeRebuildLow)) {
        // Runs under the same change bit that made EnterWorld forget the item selection, so a
        // rebuilt player gets his equipment applied again.
        if (CActionItem* item = ItemAction()) item->ReapplyEquipment();
    }
    // A player kept across a switch within the world does not re-enter the state he was in before it.
    if (!Has(record, kChangeWorld)) {
        if (Fighter* player = GetPlayerFighter()) player->stateFlags &= ~kStateFlagReenter;
    }
    if (auto* camera = dynamic_cast<CActionCamera*>(GetActionById(kCameraActionId))) camera->ReturnToFreeCamera();
    if (CCCC* talk = TalkData()) talk->worldResume = 1;
    if (auto* home = dynamic_cast<CActionHomeWindow*>(GetActionById(kHomeWindowActionId))) home->RestoreCamera();
}

namespace {

// The box a battle is fenced in: the battle-area wall's when there is one, else a box without bounds.
void BattleBox(float centre[4], float halfExtents[4]) {
    constexpr float kUnbounded = 3.4028235e38f;
    for (int i = 0; i < 4; ++i) centre[i] = halfExtents[i] = 0.0f;
    // Three extents become the largest finite float and the fourth stays 0. Around a centre of 0
    // this encloses any finite coordinate, so without a wall nothing is fenced out.
    for (int i = 0; i < 3; ++i) halfExtents[i] = kUnbounded;
    if (const auto* wall = dynamic_cast<const CActBattleAreaLimitWall*>(GetActionById(kBattleAreaWallActionId))) {
        // Sixteen bytes are four floats, so the wall's values replace the defaults completely, the
        // fourth component included.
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

// A talk may hold the new world's fade with both of its hold words until its start caption has finished.
bool FadeIsHeld() {
    const CCCC* talk = TalkData();
    // Both words must be set: a talk with 1 and 0 holds nothing, and the fade starts at once.
    if (talk == nullptr || talk->fadeHold[0] == 0 || talk->fadeHold[1] == 0) return false;
    const auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId));
    // A missing caption counts as not finished, so the fade remains held while both words are set.
    return caption == nullptr || !caption->IsFinished();
}

}  // namespace

// Last of the steps: it makes the new world visible and audible. When a talk holds the fade,
// neither the fade nor the field music is started here, while the cloth reset, the weapons' box
// and the mission sound go ahead regardless.
void CMissionCommand::StartWorld(const CMissionParam* /*record*/) {
    // The caption is started before FadeIsHeld looks at it, so the hold is judged by the caption
    // of this world.
    if (IsMissionFlagBit30() == 0) {
        if (auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId))) caption->Start(0);
    }
    if (auto* cloth = dynamic_cast<CActionCloth*>(GetActionById(kClothActionId))) cloth->SetResetAll(1);
    if (!FadeIsHeld()) {
        ScreenFadeSetColor(0, 0, 0, 0);
        ScreenFadeStart(30, 0.0f, kScreenFadeDefaultPriority);
        ResumeFieldBgm();
    }
    if (IsMissionFlagBit30() != 0) GiveArmsTheBattleBox();
    PlayMissionSound(nullptr, 0);
}

void CMissionCommand::PreloadPlayerModel() {
    CHumanPreload* preload = m_mission != nullptr ? m_mission->m_preload : nullptr;
    const CMissionParam* record = Record();
    if (preload == nullptr || record == nullptr) return;
    // The clearing comes before the new model is added; the other way round it would throw away
    // the model just requested.
    if (record->TestChange(kChangePlayerModel)) preload->Clear();
    uint8_t skip[32];
    MakeNameKey(skip, kNoPreloadModel);
    const uint8_t* key = record->GetDesc(1)->playerModelKey;
    // The comparison covers the full 32 bytes of the key, not just the text up to a terminator, so
    // the name to skip is first turned into a key of the same form.
    if (std::memcmp(key, skip, sizeof skip) != 0) CHumanPreload::AddByName(preload, key);
}

// A rebuilt world takes the player away; the spawn record that PlacePlayerForMission queues builds it anew.
// A world that keeps its player only has the player's equipment refreshed.
void CMissionCommand::FlagPlayerRebuild() {
    CActionFighterManager* fighters = GetFighterManager();
    if (fighters == nullptr) return;
    // The removal and the later spawn both hang on this bit. If they tested different bits, a
    // switch could end with two players or with none.
    if (!TestChange(kChangeRebuildLow)) {
        fighters->FlagPlayerRefresh();
        return;
    }
    if (fighters->GetPlayer() != nullptr) fighters->RequestRemoval(fighters->playerSlot);
}

namespace {

// The player's creation record: the template of a protagonist the fighter manager builds the player from.
FighterSpawnRecord PlayerSpawnRecord(const SMissionDesc& in, const float* position, int32_t heading) {
    FighterSpawnRecord r;
    std::snprintf(r.displayName, sizeof r.displayName, "%s", kDisposeDefaultName);
    MakeNameKey(r.modelKey, kSpawnDefaultModel);
    // The default model is written first and replaced only when the description names one, so the
    // record always carries a key made here or taken from the mission.
    if (IsNameKeySet(in.playerModelKey)) std::memcpy(r.modelKey, in.playerModelKey, sizeof r.modelKey);
    std::snprintf(r.eventMotionName, sizeof r.eventMotionName, "%s", kSpawnNoEventMotion);
    r.group = 0xFF;
    if (position != nullptr) std::memcpy(r.position, position, sizeof r.position);
    // Keeps the low 16 bits, so a heading of -1 becomes 65535 and 65541 becomes 5.
    r.heading = uint16_t(heading);
    r.baseValueA = 300;
    r.baseValueB = 0x0064;
    r.height = 0x00B9;
    r.slot = 0x00;
    r.classValue = 0x01;
    r.role = 0x01;
    r.level = 0x0A;
    r.kind = 0x01;
    r.byte97 = 0xFF;
    return r;
}

}  // namespace

// Exactly one of two halves runs. Outside a battle, or while the start sequence is running, the
// player is spawned or moved as in the field; in a battle whose sequence flag is down, he is set
// up through the placement manager. A battle therefore needs another call once the sequence is
// over.
void CMissionCommand::PlacePlayerForMission(const float* position, int32_t heading) {
    const CMissionParam* record = Record();
    const bool battle = IsMissionFlagBit30() != 0;
    const bool sequence = InStartSequence(m_mission);
    CActionFighterManager* fighters = GetFighterManager();
    if (fighters != nullptr && m_mission != nullptr) fighters->SetModeValue(m_mission->m_desc.protagonist);
    if (!battle || sequence) {
        // The story flags choose the battle event the fighters follow outside a fight.
        if (fighters != nullptr) fighters->SelectBattleEventIndex();
        if (TestChange(kChangeRebuildLow)) {
            if (fighters != nullptr && record != nullptr) {
                float saved[4];
                int32_t at = heading;
                // The saved buffer is filled only when no position was passed, and the spawn call
                // below reads it under that same condition. Keep the two tests alike, or it reads
                // uninitialised floats.
                if (position == nullptr) {
                    CMissionStack::GetSavedPosition(saved);
                    at = CMissionStack::GetSavedHeading();
                }
                FighterSpawnRecord spawn = PlayerSpawnRecord(*record->GetDesc(1), position != nullptr ? position : saved, at);
                CopyScenarioLabel(spawn.subName, sizeof spawn.subName);
                fighters->RequestFighter(spawn);
            }
        } else if (Fighter* player = GetPlayerFighter()) {
            // A kept player goes to the stack's place even when the caller passed a position and
            // heading; those two arguments serve the spawn above.
            PlacePlayerAtSavedPlace(player);
            player->ResetForStage(0);
            player->SetHidden(1);
        }
    }
    if (!battle || sequence) return;
    if (fighters != nullptr) fighters->StartMissionBattle(TestChange(kChangeSwitch) ? 1 : 0);
    CActionDisposeManager* placements = Placements();
    if (placements != nullptr) {
        const int32_t protagonist = m_mission != nullptr ? m_mission->m_desc.protagonist : 0;
        DisposePlayerSlot slot;
        slot.style = 1;
        // Protagonists 1, 2 and 3 get costumes 10, 11 and 12. Any other value, including the 0
        // used without a mission, gets 9.
        slot.costume = protagonist >= 1 && protagonist <= 3 ? kCostumeBase + protagonist : kCostumeBase;
        CopyScenarioLabel(slot.label, sizeof slot.label);
        if (record != nullptr) std::memcpy(slot.modelKey, record->GetDesc(1)->playerModelKey, sizeof slot.modelKey);
        if (position != nullptr) {
            std::memcpy(slot.position, position, sizeof slot.position);
            slot.heading = heading;
            slot.placed = 1;
        } else {
            // Unplaced, the slot stands where the encounter puts its player.
            placements->GetPlayerStartPosition(slot.position);
            slot.heading = placements->GetPlayerRecord()->heading;
        }
        placements->ResetForBattle();
        placements->SetupPlayerSlot(slot);
    }
    if (TestChange(kChangeRebuildLow)) {
        // Every condition must hold, and the chain stops at the first that fails, so a missing
        // scenario manager is never dereferenced.
        const bool startsAtStack = g_pScenarioManager != nullptr && g_pScenarioManager->IsCurrentScenarioKind1() &&
                                   g_pScenarioManager->IsCurrentParam28(0) && !g_pScenarioManager->IsCurrentParam35Off() &&
                                   g_pScenarioManager->GetCurrentScenarioParamInt(kScenarioParamStartsAtStack, 0) > 0;
        if (placements != nullptr) {
            if (startsAtStack) {
                // Overwrites the slot just set up, so for these scenarios the stack's place wins
                // even over a position the caller passed. It has to happen before the slot is
                // queued.
                DisposePlayerSlot& slot = placements->playerSlot;
                CMissionStack::GetSavedPosition(slot.position);
                slot.heading = CMissionStack::GetSavedHeading();
                slot.placed = 1;
            }
            placements->QueuePlayerSlot();
        }
    } else if (Fighter* player = GetPlayerFighter()) {
        player->Revive();
        // After an attribute change the player stays where he is and the stack learns his place.
        // Otherwise he is moved to the slot's place and the stack is given that, so in both cases
        // the saved place matches where he stands.
        if (TestChange(kChangeAttributes)) {
            CMissionStack::SetSavedPosition(reinterpret_cast<const float*>(&player->m_position));
            CMissionStack::SetSavedHeading(uint16_t(player->m_angle));
        } else if (placements != nullptr) {
            const DisposePlayerSlot& slot = placements->playerSlot;
            std::memcpy(&player->m_position, slot.position, sizeof slot.position);
            player->m_angle = slot.heading;
            CMissionStack::SetSavedPosition(slot.position);
            CMissionStack::SetSavedHeading(uint16_t(slot.heading));
        }
        player->SetHidden(1);
    }
    // The placement manager brings its fighters back, or makes the fight's first group.
    if (placements != nullptr) placements->RestoreFighters(0);
}

// The heat-action manager reads the wall's box itself; the weapons in the world are fenced with it.
void CMissionCommand::ResetBattleArea() {
    // The wall has to take its new area first, because the box given to the weapons is read back
    // from the wall.
    if (auto* wall = dynamic_cast<CActBattleAreaLimitWall*>(GetActionById(kBattleAreaWallActionId))) wall->SetAreaFromFixedWalls();
    GiveArmsTheBattleBox();
}

void CMissionCommand::ApplyStageAccessories() {
    // Reads the stage from the mission stack, not from a change record, so the stack must already
    // name the incoming stage when this is called.
    if (g_pFileWdraccessory != nullptr) g_pFileWdraccessory->ApplyStageAccessories(CMissionStack::GetStageId());
}

void CMissionCommand::NotifyMapEntering(const CMissionParam* record) {
    CActionMap* map = MapAction();
    if (map == nullptr || record == nullptr) return;
    const SMissionDesc& out = *record->GetDesc(0);
    const SMissionDesc& in = *record->GetDesc(1);
    const bool sameStage = out.stageId == in.stageId;
    const bool eventOrMinigame = (in.attributes & (MISSION_ATTR_EVENT | MISSION_ATTR_MINIGAME)) != 0;
    const bool escapeToField = out.type == 304 && in.type == 300;
    // The map leaves the outgoing stage when the stage differs, when an event or minigame begins,
    // or when type 304 gives way to type 300. Going from stage 5 to 5 with types 304 and 300
    // leaves stage 5; an ordinary switch on one stage does nothing.
    if (!(sameStage && !eventOrMinigame && !escapeToField)) map->LeaveStage(out.stageId);
}

void CMissionCommand::NotifyMapLeaving(const CMissionParam* record) {
    CActionMap* map = MapAction();
    if (map == nullptr || record == nullptr) return;
    const SMissionDesc& out = *record->GetDesc(0);
    const SMissionDesc& in = *record->GetDesc(1);
    // Tests the outgoing mission, where NotifyMapEntering tests the incoming one. An event played
    // on stage 5 thus leaves the stage as it begins and enters it again as it ends, even though
    // the number never changed.
    const bool eventOrMinigame = (out.attributes & (MISSION_ATTR_EVENT | MISSION_ATTR_MINIGAME)) != 0;
    if (out.stageId != in.stageId || eventOrMinigame || (out.type == 304 && in.type == 300))
        map->EnterStage(in.stageId);
    else
        map->RefreshIcons();
}

// Puts the persistent state back to that of a fresh game: save data, stack and mission globals,
// then the actions and flags that carry something over. Whatever does not exist is skipped, so it
// can run with some of the actions absent.
void CMissionCommand::ResetWorldState() {
    if (g_pSaveData != nullptr) g_pSaveData->ResetGameData();
    if (g_missionStack != nullptr) g_missionStack->Reset();
    // Sets resetWord to 1 and keeps cameraWord, so the globals are not entirely zero after this.
    ResetMissionVal();
    // The next game starts in clear weather by day, as a new game does.
    ResetWorldCondition();
    if (auto* button = dynamic_cast<CActionButton*>(GetActionById(kButtonActionId))) button->Reset();
    if (CActionDisposeManager* placements = Placements()) placements->Release();
    if (CActionRandomEncount* encounters = Encounters()) encounters->Reset();
    if (g_pActionManager != nullptr) g_pActionManager->ResetHudHide();
    if (auto* caption = dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId))) caption->Reset();
    // Destroyed directly, not through the action's own reset as with its neighbours here.
    if (CActionBase* explanation = GetActionById(kMissionExplanationActionId)) explanation->DestroyNow();
    if (auto* message = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) message->Reset();
    g_arenaSelectFlag = 0;
    if (auto* ability = dynamic_cast<CActionAbility*>(GetActionById(kAbilityActionId))) ability->Reset();
    ResetUltimateFights();
    if (CHumanPreload* preload = m_mission != nullptr ? m_mission->m_preload : nullptr) {
        preload->Clear();
        const uint8_t empty[32] = {};
        CHumanPreload::AddByName(preload, empty);
    }
    g_SceneSettings.scale = 1.0f;
}

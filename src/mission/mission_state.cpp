// The mission globals record, the mission stack, the switch comparison and the player queries that read them.
#include <cstring>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission.h"
#include "src/mission/mission_costume.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_param.h"
#include "src/mission/mission_stack.h"
#include "src/mission/mission_val.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/render_target/render_target.h"
#include "src/save_data/save_data.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

// Holds the program-wide mission state and answers questions about it. The mission globals record
// lives on the heap between create and destroy, while the return point lives in static fields that
// the stack copies in and out by value. On a mission change, Apply compares the outgoing
// descriptor with the incoming one, records the differences as change bits, and on the way raises
// scenario flags and sets the render target mode. The player queries at the end read the live
// fighter, the current mission or the saved return point, and fall back to fixed values when these
// are absent.
CMissionVal* g_missionVal = nullptr;
int32_t g_resumedFromSave = 0;
CMissionStack* g_missionStack = nullptr;

// ------------------------------------------------------------------------------------------ mission globals

void CreateMissionVal() {
    if (g_missionVal == nullptr) g_missionVal = new CMissionVal();
}

void DestroyMissionVal() {
    delete g_missionVal;
    // Nulling the pointer lets a later create allocate again and sends MissionGlobals back to its
    // fallback record.
    g_missionVal = nullptr;
}

// Puts the record back to its constructed values in place, so pointers to it stay valid. The
// camera word is carried across, and the reset word is left at 1 instead of its default.
void ResetMissionVal() {
    if (g_missionVal == nullptr) return;
    const int32_t camera = g_missionVal->cameraWord;
    *g_missionVal = CMissionVal();
    g_missionVal->resetWord = 1;
    g_missionVal->cameraWord = camera;
}

CMissionVal* GetMissionVal() { return g_missionVal; }

CMissionVal& MissionGlobals() {
    // Fallback for calls made while no record exists, so callers always get a usable reference.
    // Values written to it persist between such calls but are not copied into a record created
    // later.
    static CMissionVal detached;
    return g_missionVal != nullptr ? *g_missionVal : detached;
}

// -------------------------------------------------------------------------------------------- mission stack

namespace {

MissionStackEntry ResetEntry() {
    MissionStackEntry e{};
    e.savedPosition[1] = 1.0f;
    e.stageId = -1;
    // Stored in the unsigned current scenario id, this becomes 0xFFFFFFFF; CurrentEntry casts it
    // back to -1.
    e.scenarioId = -1;
    return e;
}

}  // namespace

// A capacity of zero or less is replaced by the default of 16. If the allocation fails the
// capacity drops to 0, which makes Push refuse and Entry return null, so the missing array is
// never indexed.
CMissionStack::CMissionStack(int16_t capacity) : m_capacity(capacity > 0 ? capacity : kCapacity) {
    const size_t bytes = sizeof(MissionStackEntry) * size_t(m_capacity);
    m_entries = static_cast<MissionStackEntry*>(vqd::heap_alloc_any_thread(bytes));
    if (m_entries == nullptr) {
        m_capacity = 0;
        return;
    }
    std::memset(static_cast<void*>(m_entries), 0, bytes);
}

CMissionStack::~CMissionStack() { vqd::heap_free_any_thread(m_entries); }

MissionStackEntry CMissionStack::CurrentEntry() {
    MissionStackEntry e{};
    GetSavedPosition(e.savedPosition);
    e.savedHeading = s_savedHeading;
    e.stageId = s_stageId;
    e.missionType = s_missionType;
    e.scenarioId = int32_t(s_scenarioId);
    GetSavedCamera(e.savedCamera);
    e.savedCameraValid = s_hasSavedCamera;
    e.secondScenarioId = s_secondScenarioId;
    return e;
}

void CMissionStack::SetCurrentEntry(const MissionStackEntry& e) {
    SetSavedPosition(e.savedPosition);
    // The heading is narrowed to 16 bits here, so it wraps: 65537 would be kept as 1.
    SetSavedHeading(e.savedHeading);
    s_stageId = e.stageId;
    s_missionType = e.missionType;
    s_scenarioId = uint32_t(e.scenarioId);
    SetSavedCamera(e.savedCamera);
    SetSavedCameraValid(e.savedCameraValid);
    s_secondScenarioId = e.secondScenarioId;
}

// The top index starts at -1, so with 16 entries the sixteenth push moves it from 14 to 15, and a
// seventeenth sees 16 >= 16 and is refused. The current entry is copied, not cleared, and stays in
// force after the push.
bool CMissionStack::Push() {
    // A push beyond the capacity would write past the entries: it is refused.
    if (m_top + 1 >= m_capacity) return false;
    ++m_top;
    m_entries[m_top] = CurrentEntry();
    return true;
}

// Overwrites the whole current entry, so anything set since the matching push is lost; Drop is the
// way to keep it.
void CMissionStack::Pop() {
    if (m_top < 0) return;
    SetCurrentEntry(m_entries[m_top]);
    --m_top;
}

void CMissionStack::Drop() {
    if (m_top >= 0) --m_top;
}

void CMissionStack::Reset() {
    if (m_entries != nullptr) std::memset(static_cast<void*>(m_entries), 0, sizeof(MissionStackEntry) * size_t(m_capacity));
    SetCurrentEntry(ResetEntry());
    m_top = -1;
}

// ------------------------------------------------------------------------------------ the switch comparison

namespace {

// Compares all 32 bytes, so keys with the same name still differ if their first two bytes or the
// bytes after the terminator differ.
bool SameKey(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 32) == 0; }
bool NamedFlag(int32_t slot) { return CScenarioState::TestNamedFlag(slot, 1) != 0; }

constexpr int32_t kFlagBattleChainA = 1718;
constexpr int32_t kFlagBattleChainB = 1721;
constexpr int32_t kFlagKeepModels = 772;
constexpr int32_t kFlagBattleRebuild = 307;
constexpr int32_t kFlagStageChanged = 803;
constexpr int32_t kFlagStageChangedB = 804;
constexpr int32_t kFlagStageChangedC = 805;
constexpr int32_t kFlagProtagonistFirst = 15;
constexpr int32_t kRainStage = 0;
constexpr int32_t kRainAlwaysStage = 92;

}  // namespace

// With the outgoing stage at -1, any real incoming stage counts as a stage change until another
// outgoing descriptor is set.
CMissionParam::CMissionParam() {
    m_outgoing = SMissionDesc{};
    m_outgoing.stageId = -1;
    m_incoming = SMissionDesc{};
    m_incoming.stageId = 0;
}

// Rebuilds the change bits from scratch by comparing m_outgoing, which must already describe the
// mission being left, with the given descriptor. The descriptor is also written back, since a rule
// below can alter it. A null descriptor changes nothing, not even the resume marker.
void CMissionParam::Apply(SMissionDesc* d) {
    if (d == nullptr) return;
    // Read before the bits are cleared, because a pending model change from the previous call may
    // have to be carried over.
    const bool pendingModel = (m_changes & kChangePendingModel) != 0;
    m_changes = 0;
    m_incoming = *d;
    const SMissionDesc& out = m_outgoing;
    SMissionDesc& in = m_incoming;
    const bool adventureToBattle = (out.attributes & MISSION_ATTR_ADVENTURE) != 0 && (in.attributes & MISSION_ATTR_BATTLE) != 0;
    const bool bothBattle = (out.attributes & MISSION_ATTR_BATTLE) != 0 && (in.attributes & MISSION_ATTR_BATTLE) != 0;

    if (out.attributes != in.attributes) m_changes |= kChangeAttributes;
    m_changes |= kChangeSwitch;
    // A battle following a battle does not count as a switch while the first chain flag is set and
    // the second is clear.
    if (bothBattle && CScenarioState::Exists() && NamedFlag(kFlagBattleChainA) && !NamedFlag(kFlagBattleChainB))
        m_changes &= ~kChangeSwitch;

    // Must come before the protagonist comparison, so that the forced value is what gets compared,
    // flagged and written back.
    if (in.type == 104) in.protagonist = 0;

    // Asked ahead of the condition below, where short-circuiting could skip the call.
    const bool refresh = g_pSaveData != nullptr && g_pSaveData->TakeModelRefreshRequest();
    if (out.protagonist != in.protagonist || in.type == 102 || refresh) m_changes |= kChangeProtagonist;

    const bool playerDiffers = !SameKey(out.playerModelKey, in.playerModelKey);
    const bool partnerDiffers = !SameKey(out.partnerModelKey, in.partnerModelKey);
    if (playerDiffers || partnerDiffers || (m_changes & kChangeProtagonist) != 0) {
        // With this flag set, only a different player key marks the player model; a change of
        // partner or protagonist alone does not.
        if (NamedFlag(kFlagKeepModels)) {
            if (playerDiffers) m_changes |= kChangePlayerModel;
        } else {
            m_changes |= kChangePlayerModel;
            // The model change is withdrawn when a stage is present, the current scenario's
            // parameter 35 is not off and no keep request is stored. The keep request serves one
            // comparison and is then cleared.
            if (const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId))) {
                CMissionVal* val = GetMissionVal();
                const int32_t keep = val != nullptr ? val->modelChangeKeep : 0;
                if (stage->GetStageId() != -1 && g_pScenarioManager != nullptr && !g_pScenarioManager->IsCurrentParam35Off() && keep == 0)
                    m_changes &= ~kChangePlayerModel;
                if (val != nullptr) val->modelChangeKeep = 0;
            }
        }
    } else if (pendingModel) {
        m_changes |= kChangePendingModel;
    }

    if (out.weather != in.weather) m_changes |= kChangeWeather;
    if (out.timeOfDay != in.timeOfDay) m_changes |= kChangeTimeOfDay;
    const bool stageDiffers = out.stageId != in.stageId;
    if (stageDiffers || (m_changes & (kChangeTimeOfDay | kChangeWeather)) != 0) m_changes |= kChangeWorld;

    // Weather is left out here: a change of weather alone sets the world bit but does not by
    // itself cause a rebuild.
    bool rebuild = stageDiffers || g_resumedFromSave != 0 || (m_changes & kChangePlayerModel) != 0 || (m_changes & kChangeTimeOfDay) != 0;
    if (!rebuild) {
        // Going from adventure to battle normally changes the attributes, so that test would
        // always rebuild; the scenario's parameter 35 decides instead, and without a manager there
        // is no rebuild.
        if (adventureToBattle)
            rebuild = g_pScenarioManager != nullptr && g_pScenarioManager->IsCurrentParam35Off();
        else
            rebuild = (m_changes & kChangeAttributes) != 0;
    }
    if (!rebuild && out.attributes == in.attributes && (out.attributes & MISSION_ATTR_BATTLE) != 0 && NamedFlag(kFlagBattleRebuild))
        rebuild = true;
    if (!rebuild && (out.attributes & MISSION_ATTR_MINIGAME) != 0 && (in.attributes & MISSION_ATTR_MINIGAME) != 0) rebuild = true;
    if (rebuild) m_changes |= kChangeRebuild;

    if (out.type != in.type) m_changes |= kChangeType;
    if (out.attributes == in.attributes && (out.attributes & MISSION_ATTR_EVENT) != 0) m_changes |= kChangeSameEvent;

    if (stageDiffers && CScenarioState::IsReady()) {
        CScenarioState::SetNamedFlag(kFlagStageChanged, 1);
        CScenarioState::SetNamedFlag(kFlagStageChangedB, 0);
        CScenarioState::SetNamedFlag(kFlagStageChangedC, 0);
    }
    if (g_pScenarioManager != nullptr && g_pScenarioManager->AreSixPartsLoaded()) {
        // Keeps at most one of four consecutive flags set: protagonist 2 sets flag 17 and clears
        // 15, 16 and 18. A value outside 0 to 3 clears all four.
        for (int32_t p = 0; p < 4; ++p) CScenarioState::SetNamedFlag(kFlagProtagonistFirst + p, in.protagonist == p ? 1 : 0);
    }
    *d = in;

    const bool fieldOrBattle = (in.attributes & (MISSION_ATTR_ADVENTURE | MISSION_ATTR_BATTLE)) != 0;
    // Stage 0 needs weather 1, in adventure or battle; stage 92 qualifies in any weather, but only
    // in adventure.
    const bool pingPong = (fieldOrBattle && in.stageId == kRainStage && in.weather == 1) ||
                          ((in.attributes & MISSION_ATTR_ADVENTURE) != 0 && in.stageId == kRainAlwaysStage);
    CRenderTarget::SetPingPong(pingPong ? 1u : 0u);
    // Cleared after the rebuild test has used it, so a resume forces one rebuild.
    g_resumedFromSave = 0;
}

CMissionParam* GetMissionParam(const CMission* mission) {
    return mission != nullptr && mission->m_manager != nullptr ? mission->m_manager->m_param : nullptr;
}

// --------------------------------------------------------------------------- player and protagonist queries

const char* GetMissionDescriptorName(int32_t field) {
    const CMission* m = GetCurrentMission();
    if (m == nullptr || (field != 0 && field != 1)) return "";
    const uint8_t* key = field == 0 ? m->m_desc.playerModelKey : m->m_desc.partnerModelKey;
    const char* name = reinterpret_cast<const char*>(key + 2);
    // A zero last byte guarantees a terminator inside the key, so the pointer goes straight into
    // the mission's descriptor and is good only while that mission and its key last.
    if (key[31] == 0) return name;
    // All 30 name bytes are used: the name has no terminator of its own inside the key.
    thread_local char full[31];
    // The copy is shared per thread: the next full-length name asked for on the same thread
    // overwrites it.
    std::memcpy(full, name, 30);
    full[30] = '\0';
    return full;
}

void GetPlayerPosition(float* out) {
    if (g_missionStack == nullptr) {
        for (int i = 0; i < 4; ++i) out[i] = PlayerPositionStandIn[i];
        return;
    }
    if (const Fighter* player = GetPlayerFighter()) {
        std::memcpy(out, &player->m_position, 16);
        return;
    }
    CMissionStack::GetSavedPosition(out);
}

int32_t IsBattleStyleOpen(uint32_t style) {
    // The conditional applies to the whole "or": without save data every style counts as open.
    return g_pSaveData == nullptr || g_pSaveData->CanSwitchHeld(int32_t(style)) ? 1 : 0;
}

int32_t GetPlayerFacing() {
    if (g_missionStack == nullptr) return 0;
    if (const Fighter* player = GetPlayerFighter()) return player->m_angle;
    return CMissionStack::GetSavedHeading();
}

namespace {

constexpr const char* kPlayerModels[8] = {"c_am_hodan",   "c_am_hodan_o",         "c_am_sekimon",   "c_am_sekimon_mohuku",
                                          "c_am_torigai", "c_am_torigai_mohuku",  "c_am_minegawa", "c_am_minegawa_mohuku"};
constexpr const char* kGolfPlayerModels[8] = {"c_cm_hodan",   "c_cm_hodan_o",         "c_cm_sekimon",   "c_cm_sekimon_mohuku",
                                              "c_cm_torigai", "c_cm_torigai_mofuku",  "c_cm_minegawa", "c_cm_minegawa_mohuku"};

}  // namespace

int32_t GetPlayerSlotChoice(int32_t slot) {
    const CMissionVal* val = GetMissionVal();
    return val != nullptr && (slot == 0 || slot == 1) ? val->playerSlotChoice[slot] : 0;
}

// Each character has two neighbouring entries, the second for when both slots chose the same one.
// Choices 1 and 1 give entries 2 and 3, so the two players look different; choices 1 and 3 give
// entries 2 and 6. Callers must be ready for null.
const char* GetPlayerModelName(int32_t slot) {
    const int32_t c0 = GetPlayerSlotChoice(0);
    const int32_t c1 = GetPlayerSlotChoice(1);
    const int32_t character = slot == 0 ? c0 : slot == 1 ? c1 : 0;
    const int32_t variant = c0 == c1 ? slot : 0;
    const int32_t entry = 2 * character + variant;
    // The choice bytes come from the menus; one outside the four characters (or a slot past 1) would index
    // past the list.
    if (entry < 0 || entry >= 8) return nullptr;
    const CMission* m = GetCurrentMission();
    return (m != nullptr && m->m_desc.type == 221 ? kGolfPlayerModels : kPlayerModels)[entry];
}

bool IsEncounterStageFlagSet() { return CScenarioState::TestNamedFlag(14, 1) != 0 || CScenarioState::TestNamedFlag(1693, 1) != 0; }

void ClearFlag294() {
    if (CScenarioState::TestNamedFlag(294, 1) != 0) CScenarioState::SetNamedFlag(294, 0);
}

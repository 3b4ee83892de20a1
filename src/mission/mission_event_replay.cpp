/*
 * Keeps one global list of events to replay, with an index marking the current entry. Entries are
 * appended after a clear, StartEventReplay selects the current scenario, and AdvanceReplayIndex
 * moves the index on. Advancing does not select the new scenario by itself. Reads of the current
 * entry check the index against the count, so an empty list is harmless to them.
 */
#include "src/mission/mission_event_replay.h"

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/menu/menu_deco_manager.h"
#include "src/mission/mission_globals.h"
#include "src/mission/scenario_manager.h"
#include "src/save_data/system_data.h"

EventReplayList g_eventReplayList;

namespace {

constexpr int32_t kReplayChainsNext = 39;  // 1: unlocking an entry unlocks the one after it too

void UnlockEntry(const EventReplayEntry& e) { CSystemData::SetUnlockBit(g_pSystemData, e.unlockWord, e.unlockBit); }

}  // namespace

void ClearEventReplayList() {
    EventReplayList& l = g_eventReplayList;
    for (EventReplayEntry& e : l.entries) e = EventReplayEntry{};
    g_MissionGlobals.specialFlag = 0;
    l.returnFlag = 0;
    l.count = 0;
    l.currentIndex = 0;
}

bool AppendEventReplay(int32_t unlockWord, int32_t unlockBit, uint32_t scenarioId) {
    EventReplayList& l = g_eventReplayList;
    // A full list refuses the entry rather than writing past its end.
    if (l.count >= EventReplayList::kCapacity) return false;
    EventReplayEntry& e = l.entries[l.count++];
    e.scenarioId = scenarioId;
    // Both unlock numbers are narrowed to one byte, so only 0-255 survive unchanged.
    e.unlockBit = uint8_t(unlockBit);
    e.unlockWord = uint8_t(unlockWord);
    return true;
}

void StartEventReplay() {
    if (auto* deco = dynamic_cast<CActionMenuDecoManager*>(GetActionById(kMenuDecoManagerActionId))) deco->RestoreMode(0);
    g_MissionGlobals.specialFlag = 1;
    if (g_pScenarioManager != nullptr) g_pScenarioManager->SelectScenario(int32_t(GetReplayScenario()));
}

void UnlockReplayEntry() {
    const EventReplayList& l = g_eventReplayList;
    // With an empty list the index 0 equals the count 0, and nothing is unlocked.
    if (l.currentIndex >= l.count) return;
    const EventReplayEntry& e = l.entries[l.currentIndex];
    UnlockEntry(e);
    // The chain reaches one entry only: from index 2 it unlocks 2 and 3, and the parameter of
    // entry 3 is not looked at.
    if (g_pScenarioManager != nullptr && g_pScenarioManager->GetScenarioParamInt(e.scenarioId, kReplayChainsNext, 0) == 1 &&
        HasNextReplayEntry())
        UnlockEntry(l.entries[l.currentIndex + 1]);
}

uint32_t GetReplayScenario() {
    const EventReplayList& l = g_eventReplayList;
    return l.currentIndex < l.count ? l.entries[l.currentIndex].scenarioId : 0;
}

void SkipReplayToLast() {
    EventReplayList& l = g_eventReplayList;
    // An empty list has no last entry: the index stays where it is.
    if (l.count > 0) l.currentIndex = l.count - 1;
}

bool HasNextReplayEntry() {
    const EventReplayList& l = g_eventReplayList;
    // With three entries, index 1 has a next one (2 < 3) and index 2 has none.
    return l.count > 0 && l.currentIndex + 1 < l.count;
}

bool AdvanceReplayIndex() {
    if (!HasNextReplayEntry()) return false;
    ++g_eventReplayList.currentIndex;
    return true;
}

uint32_t GetReplayFlag() { return g_MissionGlobals.specialFlag; }

// The fighter manager (action 3): the single owner of every fighting human. It keeps up to 32 fighters in
// numbered slots, turns creation records into fighters once the stage is loaded, destroys them on request or
// when they leave the world, and steps every fighter each frame in a fixed order.
#pragma once

#include <cstdint>

#include "src/entity/entity_management_method.h"
#include "src/fighter/fighter_spawn_record.h"

class Fighter;
class EnemyManager;
class reactive_object;

constexpr int32_t kFighterManagerActionId = 3;
constexpr int32_t kFighterSlots = 32;
// The update group of the fighters' motions, whose passes the fighter manager runs.
constexpr int32_t kFighterMotionGroup = 2;
constexpr uint32_t kOwnedObjectCapacity = 32;
constexpr uint32_t kAttachmentPoolNodes = 64;

// managerFlags bits.
constexpr uint32_t kManagerFirstFrame = 1u << 31;
constexpr uint32_t kManagerRemoveAll = 1u << 30;
constexpr uint32_t kManagerRemoveEnemies = 1u << 29;
constexpr uint32_t kManagerRemoveAllButPlayer = 1u << 28;
constexpr uint32_t kManagerLocked = 1u << 26;
constexpr uint32_t kManagerEnemyCreated = 1u << 25;
constexpr uint32_t kManagerLesson = 1u << 22;
constexpr uint32_t kManagerLessonEntered = 1u << 21;
constexpr uint32_t kManagerChase = 1u << 20;

// The mask bit of a slot: slot 0 is the most significant bit.
constexpr uint32_t SlotBit(int32_t slot) { return 0x80000000u >> slot; }

// One entry of CActionFighterManager::ListOtherFighters.
struct FighterDistanceEntry {
    uint32_t slot;
    float key;
};

// The story flags that choose a battle event: row i - 1 chooses event i when its first flag is set and the
// other two are clear. Rows 1-26 pair two flags with the common one, rows 27-54 name one flag and the common
// one twice, row 55 names three of its own.
struct BattleEventRow {
    int16_t set;
    int16_t clearA;
    int16_t clearB;
};
constexpr int32_t kBattleEventRows = 55;
// Row `index` (1-55) of the table; row 1 for any other index.
const BattleEventRow& GetBattleEventRow(int32_t index);

// A node of the shared pool that the fighters' attached-object lists draw from.
struct alignas(16) FighterAttachmentNode {
    FighterAttachmentNode* next;
    uint32_t objectId;
    int32_t bone;
    float offset[4];
    uint32_t options;
    uint32_t options2;
    uint32_t pad[2];
};

class CActionFighterManager : public EntityManagementMethod {
public:
    CActionFighterManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFighterManager() override;

    void Update() override;
    void PostUpdate() override;
    void LateUpdate() override {}

    // Lookups: null (or 0, 255) for slots that are not live.
    Fighter* GetFighter(int32_t slot) const;
    Fighter* GetPlayer() const { return GetFighter(playerSlot); }
    bool IsLive(int32_t slot) const {
        return slot >= 0 && slot < kFighterSlots && (aliveMask & SlotBit(slot)) && !(pendingMask & SlotBit(slot));
    }
    Fighter* FindFighterById(int32_t id) const;
    bool IsFighterIdPresent(int32_t id) const;
    int32_t GetPreviousSlot(int32_t s, int32_t wrap) const;
    int32_t GetNextSlot(int32_t s, int32_t wrap) const;
    float GetDistanceSq(int32_t a, int32_t b) const;
    float GetDistanceSquaredXZ(int32_t a, int32_t b) const;
    int32_t GetDirection(int32_t a, int32_t b) const;
    int32_t GetRelativeDirection(int32_t a, int32_t b) const;
    // The direction from a to b against the way a's body shows (its motion's display heading, the body
    // heading plus the motion's own root turn; a's facing without a motion); 0 as above.
    int32_t GetHeadingDifference(int32_t a, int32_t b) const;
    float GetHeightDifference(int32_t a, int32_t b) const;
    // Fills up to `capacity` entries with the other candidates (alive or active fighters but n, without the
    // excluded roles: bit r = role r) sorted by horizontal distance to n; returns the count (0 when n is not a
    // candidate or nobody else is). Every entry is first set to slot 255.
    int32_t ListOtherFighters(int32_t n, FighterDistanceEntry* entries, int32_t capacity, uint32_t excludedRoles,
                              int32_t all) const;
    int32_t CountActiveInGroup(int32_t group) const;
    int32_t CountOpponents() const;
    bool AreEnemiesGone() const;
    // The fight-state word of the mission globals, once a frame in a mission battle while it is
    // undecided: 2 once the player is down for good, 1 once opponents have joined the fight and none is
    // left in it (nor waiting to be created).
    void JudgeFightState();
    bool IsSpecialBattle() const;
    bool IsWeaponBattle() const;
    // Battle-event indices 2, 5 and 39 frame the fight with the wide camera.
    int32_t IsWideCameraBattle() const {
        return battleEventIndex == 2 || battleEventIndex == 5 || battleEventIndex == 39 ? 1 : 0;
    }
    int32_t GetModeValue() const { return protagonistIndex; }
    void SetModeValue(int32_t value) { protagonistIndex = value; }

    // A world that keeps its player has the player's equipment refreshed (not rebuilt): the request bit is
    // raised and kept. The player applies its equipment when it is set up, so the manager's frame step has
    // nothing further to redo for the bit and does not consume it.
    void FlagPlayerRefresh() { playerRefreshRequested = 1; }
    int32_t playerRefreshRequested = 0;

    // Creation, removal and notifications.
    int32_t RequestFighter(const FighterSpawnRecord& record);
    void RequestRemoval(int32_t slot);
    // A thrown fighter (slot) took the damage of its throw against a wall. The manager keeps the count for the
    // battle rules; nothing else in the battle reacts to a wall hit.
    void NotifyWallHit(int32_t /*slot*/) { ++wallHits; }
    int32_t wallHits = 0;
    void RemoveDefeatedOpponents();
    void RemoveOpponentsOfGroup(int32_t group) { RemoveOpponentsOfGroup(group, opponentMask); }
    void RemoveOpponentsOfGroup(int32_t group, uint32_t mask);
    void JoinBattle(int32_t slot);
    void LeaveBattle(int32_t slot);
    void AddOwnedObject(uint32_t id);
    void SetLocked(int32_t on) { managerFlags = on ? managerFlags | kManagerLocked : managerFlags & ~kManagerLocked; }
    void StartMissionBattle(int32_t value);
    void KillActiveEnemies();
    void SetAllInputModes(int32_t on);
    void SetSecondPadFighter(int32_t on);
    void ClearBattleFlag27();
    void EndChaseForAll();
    // Puts every live fighter into chase mode with its path, side and follow target; answers 1.
    int32_t StartChaseForAll();
    // The chase gauge use of every active fighter that chases outside the intro (not while the manager is
    // locked, the battle's end is reported or a heat action runs or waits to start).
    void UpdateChaseFighters();
    // A heat action runs, or one is reserved or awaits its start.
    static bool IsHeatActionRunningOrReserved();
    void SelectBattleEventIndex();

    // The lesson checks: the mode follows the lesson's scenario flag; while it is on the player's lost health
    // is summed and the lesson judged by the chapter record (battle result verdict: 1 passed, 2 failed).
    void UpdateLessonMode();
    void ResetLesson();
    void UpdateLesson();
    void JudgeLesson();
    void JudgeLessonLeave(const Fighter* leaving);
    void JudgeChaseLesson();
    // The mission runs, no fade, the manager unlocked, no battle end and a live player.
    bool IsLessonJudgeable() const;

    // The frame's parts.
    void RemoveFighters();
    void CreatePendingFighters();
    void UpdateLineOfSight();
    void ResolvePairRequests();
    void UpdateChaseMode();
    void ReleaseOwnedObjects();
    // Drops a new weapon at a spot of the weapon battles when one of the categories runs short.
    void ScatterBattleWeapons();
    // Moving world objects that strike breakable ones wear them (at most four pairs are remembered).
    void ResolveObjectImpacts();
    void PlayImpactOn(reactive_object* struck, const float point[3], const float direction[3]);

    // The shared attachment pool.
    FighterAttachmentNode* TakeAttachmentNode();
    void ReturnAttachmentNode(FighterAttachmentNode* node);

    // Fields, in order.
    void* fighters[kFighterSlots] = {};  // a Fighter (alive slot), a heap-held record (pending slot) or null
    uint32_t aliveMask = 0;
    uint32_t activeMask = 0;
    uint32_t pendingMask = 0;
    uint32_t removeMask = 0;
    uint32_t createdMask = 0;
    uint32_t pairedMask = 0;
    uint32_t opponentMask = 0;
    uint32_t activeOpponentMask = 0;
    uint32_t npcMask = 0;
    uint32_t activeNpcMask = 0;
    uint32_t lineOfSightMask = 0;
    int32_t protagonistIndex = 0;
    uint32_t roles[kFighterSlots] = {};
    uint32_t managerFlags = kManagerFirstFrame;
    int8_t playerSlot = -1;
    int8_t secondSlot = -1;
    int8_t mannequinSlot = -1;
    int32_t battleEventIndex = 0;
    uint8_t lastRetiredEnemySlot = 255;
    uint8_t opponentsJoined = 0;  // an opponent has been in the fight since it was last decided
    EnemyManager* enemyManager = nullptr;
    uint32_t lessonCounter = 0;
    // What the ultimate challenges count (their overlay reads them as the challenge's value and counter
    // panel): the first and the second challenge counter, and the group mask.
    uint32_t challengeCounters[2] = {};
    uint32_t challengeGroupMask = 0;
    uint32_t lessonLastHealth = 0;
    uint32_t lessonDamageTotal = 0;
    uint32_t impactPairs[4][2] = {};
    uint32_t ownedObjectIds[kOwnedObjectCapacity] = {};
    uint8_t ownedObjectCount = 0;
    // Counts assigned entity numbers apart by 32 per generation.
    uint32_t generation = 0;

private:
    FighterAttachmentNode* m_pool = nullptr;
    FighterAttachmentNode* m_freeNodes = nullptr;

    Fighter* BuildFighter(const FighterSpawnRecord& record, int32_t slot);
    void FreePendingRecord(int32_t slot);
};

// The live fighter manager (action 3), or null.
CActionFighterManager* GetFighterManager();
// The same services on the live manager; -1, null, 0 or true without one as each says.
int32_t RequestFighter(const FighterSpawnRecord& record);
// The chase sections' names: reserve a slot for a creation record (-1 when none is free), and remove the
// fighter of a slot (a live one is flagged for removal, a queued creation is cancelled).
int32_t RequestFighterSpawn(const FighterCreationRecord& record);
void RemoveFighterBySlot(int32_t slot);
uint32_t GetFighterRole(int32_t slot);
int32_t CountActiveFighters();
bool AreEnemiesGone();
void KillActiveEnemies();
void RequestRemoveAllFighters();
void RequestRemoveEnemies();
void RequestRemoveAllButPlayer();
void SetFighterManagerLocked(int32_t on);
bool IsFighterManagerLocked();
void RevivePlayer();
// Fills (non-zero) or empties the player's heat through its clamped AddHeat.
void SetPlayerHeatFull(int32_t fill);
// Asks the live player for a heat action; the value is passed on and not used.
void StartPlayerHeatAction(int32_t value);
// The chase-event action's late step (its laps, outcome and sections after the fighters moved), when that
// action exists.
void RunChaseLateStep();

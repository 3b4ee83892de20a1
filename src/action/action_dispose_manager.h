// The enemy placement manager (action 101): loads a disposition (a file or a pack under "data/enemy_dispose/"),
// hands its records to the fighter manager group by group when the story raises a group's generate request,
// brings reinforcements in over time, spawns members on the message scripts' commands, starts the encounter
// AI of a street encounter, keeps a restart snapshot of the fighters and answers the battle code's questions
// about the disposition.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/fighter/fighter_spawn_record.h"
#include "src/file/enemy_dispose_record.h"

class CFileEnemyDispose;
class CFileArchiveEnemyDispose;

constexpr int32_t kDisposeManagerActionId = 101;
constexpr int32_t kDisposeGroups = 128;
constexpr uint32_t kDisposeParticipantCapacity = 8;
constexpr uint32_t kDisposeSnapshotRecords = 128;
constexpr int32_t kDisposeCommonFlags = 10;
constexpr const char* kDisposeDefaultName = "\x96\xBC\x96\xB3\x82\xB5";  // "nameless" in Shift-JIS
constexpr const char* kDisposeDefaultModel = "c_em_default";
constexpr const char* kDisposePathFormat = "data/enemy_dispose/%s";
constexpr uint32_t kDisposePathBytes = 260;

// The defaults every record builder starts from: a disposition record, and the same as a spawn record.
void InitDisposeRecord(EnemyDisposeRecord* record);
void InitFighterSpawnRecord(FighterSpawnRecord* record);
// Disposition records and spawn records share one layout.
FighterSpawnRecord ToSpawnRecord(const EnemyDisposeRecord& record);

struct DisposeGroupState {
    int32_t reqBit = -1;
    int32_t doneBit = -1;
    uint8_t generated = 0;
    uint32_t nextTemplate = 0;
    uint32_t nextStart = 0;
    uint32_t spawned = 0;
};

// The player's slot of a battle's placement: how the protagonist enters the fight.
struct DisposePlayerSlot {
    int32_t style = 0;
    int32_t costume = 0;
    char label[8] = {};          // the starting object's model name of the spawn record
    uint8_t modelKey[32] = {};   // the player model's name key; all zero keeps the encounter record's
    float position[4] = {};
    int32_t heading = 0;
    int32_t placed = 0;          // position and heading were given
};

struct DisposeParticipant {
    uint32_t entityId;
    uint32_t kind;  // 0 the talk partner, 1 a stalker
};

// Whether a point is in the current view (a sphere of radius 1.0 against the culling volume). Tests may
// script it; by default the current culling volume answers, and without one nothing is in view.
using DisposeViewQuery = bool (*)(const float* position);
void SetDisposeViewQuery(DisposeViewQuery query);

class CActionDisposeManager : public CActionBase {
public:
    CActionDisposeManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionDisposeManager() override;

    void OnFirstFrame() override;
    void Update() override;
    void PostUpdate() override;
    void CreateDrawNode() override {}

    // Loading and lifetime.
    // "data/enemy_dispose/" + name, with ".bin" appended unless it ends in ".bin" or ".par"; false (and an
    // empty path) when the result does not fit. *isPack tells a ".par" pack.
    static bool BuildDispositionPath(const char* name, char (&path)[kDisposePathBytes], bool* isPack);
    void LoadDisposition(const char* name, int32_t skipFile);
    void PreloadDisposition(const char* name, int32_t withParticipants);
    bool IsDispositionReady(int32_t keepChoice);
    bool IsPendingReady() const;
    void AdoptPending(const float* position);
    void SelectFirstPackMember();
    void ReleasePending();
    void Unload();
    // The current encounter record, its counters and the loaded encounter tables go (what Unload drops).
    void ReleaseEncounterData() { Unload(); }
    // The characters it placed leave the world: the opponents in the fighter manager and every other slot its
    // generated groups filled (never the player's); the group counters, the reinforcement wave and the
    // participants start afresh, and the random-encounter action forgets its battle.
    void DropPlacements();
    void Release();
    // A chain of fights on one stage keeps its placement set across the switch: the fighters of the outgoing
    // fight leave, the set stays in the store under the stage.
    void KeepStageSet(int32_t stage);
    // When the store holds the stage's set, its first member becomes current and the fighters are rebuilt at
    // the next post-update; false (nothing changed) when the store holds another stage or no loaded set.
    bool RestoreStageSet(int32_t stage);
    void PreloadModels();
    void BuildArenaRecords(int32_t bout, int32_t variant);
    // The street-encounter records, made from the engaged group; only a disposition naming the encounter table
    // is built so (others keep their own records).
    void BuildEncounterRecords();
    // Takes a disposition made in memory as the current one (the manager owns it from then on).
    void AdoptFile(CFileEnemyDispose* file);

    // Records and questions. GetRecord never answers null: past the end, or without a disposition, it answers
    // the default record (a role-1 record at (0, 1, 0)).
    const EnemyDisposeRecord* GetRecord(int32_t i);
    const EnemyDisposeRecord* FindGroupRecord(int32_t group, uint32_t n) const;
    uint32_t GetBattleFighterCount() const;
    uint32_t GetEnemyCount() const;
    const EnemyDisposeRecord* GetPlayerRecord();
    void GetPlayerStartPosition(float* out);
    // The player record's position and heading become the mission stack's saved ones (nothing without a
    // disposition or a player record).
    void ApplyPlayerStart();
    const uint8_t* GetBattleSettings() const;
    class Fighter* FindParticipantFighter();
    bool IsParticipant(uint32_t entityId) const;
    uint32_t GetParticipantCount() const { return uint32_t(participantCount); }
    const DisposeParticipant* GetParticipant(uint32_t i) const { return i < participantCount ? &participants[i] : nullptr; }
    // Appends a participant; false when the list is full.
    bool AddParticipant(uint32_t entityId, uint32_t kind);
    void SetReinforcements(uint32_t maxAlive, uint32_t target, uint32_t cap);
    bool TestCondition(int32_t kind, uint8_t a, uint16_t b, int32_t id);
    void RunCommand(int32_t command, uint8_t a, uint16_t b, const char* name);
    void StartEncounterAI();
    void ResetEnemyChips();
    void RefreshEnemyTargets();
    void CreateSnapshotStore();
    void FreeSnapshotStore();
    void SaveAllFighters(int32_t tag);
    void SaveFighter(class Fighter* fighter, int32_t tag);
    void RestoreFighters(int32_t tag);

    // Generation.
    void ResetGenerateFlags();
    // Before a battle: the fight groups' scenario flags, the mission globals' fight word and the player slot
    // start afresh.
    void ResetForBattle();
    void SetupPlayerSlot(const DisposePlayerSlot& slot) { playerSlot = slot; }
    // The player of the current encounter record, dressed by the player slot, is queued in the fighter
    // manager; the slot the manager reserved, or -1.
    int32_t QueuePlayerSlot();
    DisposePlayerSlot playerSlot;
    void GenerateGroup(int32_t group, bool tagged);
    void SpawnFromGroup(int32_t group, const float* position, uint16_t heading);
    void SpawnNextOfGroup(int32_t group, int32_t maxOpponents, bool checkView);
    void SpawnAtTeamMember(int32_t group, int32_t maxOpponents, bool checkView);

    const DisposeGroupState& GetGroupState(int32_t group) const { return groups[GroupIndex(group)]; }
    const int32_t* GetFighterSlots() const { return fighterSlots; }
    uint32_t GetSlotCount() const { return slotCount; }
    CFileEnemyDispose* GetCurrentFile() const { return currentFile; }
    CFileEnemyDispose* GetPendingFile() const { return pendingFile; }

    // Fields, in order.
    EnemyDisposeRecord* snapshotStore = nullptr;
    uint32_t snapshotFlags = 0;
    DisposeParticipant* participants = inlineParticipants;
    uint64_t participantCount = 0;
    DisposeParticipant inlineParticipants[kDisposeParticipantCapacity] = {};
    uint32_t reinforceTarget = 0;
    uint32_t reinforceFrame = 0;
    uint32_t reinforceMaxAlive = 0;
    uint32_t reinforceActive = 0;
    uint32_t reinforceMaxAliveCap = 0;
    DisposeGroupState groups[kDisposeGroups] = {};
    int32_t commonBits[kDisposeCommonFlags] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    CFileEnemyDispose* pendingFile = nullptr;
    CFileEnemyDispose* currentFile = nullptr;
    CFileArchiveEnemyDispose* pack = nullptr;
    uint32_t slotCount = 0;
    uint32_t loadRequested = 0;
    int32_t generateGroup = -1;
    int32_t battleFlagGroup = -1;
    uint32_t isPack = 0;
    uint32_t adopted = 0;
    uint32_t releasePendingWhenLoaded = 0;
    int32_t* fighterSlots = nullptr;
    int32_t keptStage = -1;       // the stage whose set the store holds, -1 none
    uint32_t rebuildPending = 0;  // the restored set's fighters are placed at the next post-update

private:
    // Group numbers of 128 and more count as group 0.
    static int32_t GroupIndex(int32_t group) { return group >= 0 && group < kDisposeGroups ? group : 0; }
    uint32_t RecordCount() const;
    void SpawnFromGroupAndGrow(int32_t group);
};

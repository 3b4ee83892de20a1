// CFileRandomEncount: the street-encounter table "random_encount.bin" (the scenario manager's data file 1):
// when encounters happen on a stage, which kinds an area offers, how large groups are, which people make them
// and what the player wins. The whole file is checked when it arrives; a file with any table, offset, count or
// string outside it is refused and the look-ups answer their neutral values.
#pragma once

#include <cstdint>
#include <vector>

#include "src/file/file_base.h"

constexpr uint32_t kRandomEncountHeaderBytes = 48;
constexpr uint32_t kRandomEncountGroupEntryBytes = 24;
constexpr uint16_t kRandomEncountNoItem = 1179;
constexpr uint16_t kRandomEncountFirstHostessItem = 1035;  // 1035-1040 carry a hostess's name
constexpr int32_t kRandomEncountScenarioFile = 1;
constexpr int32_t kSurvivalBattleActionId = 217;

struct EncounterStageRow {
    uint32_t groupA, bitA, groupB, bitB;
    uint32_t rank;
    uint32_t density;  // of area 0
};

struct EncounterAreaRow {
    uint32_t areaId;
    uint8_t kindWeights[5];  // kinds 0-4
    uint8_t rank;
    uint8_t battle[5];  // file bytes 10-14: settings bytes 1, 0, 3 (attackers), 2 and 10
};

struct EncounterSizeRow {
    uint32_t rank;
    uint8_t ordinaryMin, ordinaryMax, coreMin, coreMax;
};

// One person of a group list. The texts point into the loaded file (checked to end inside it); null: absent.
struct EncounterGroupEntry {
    const char* groupName;   // a leader's character list; the encounter keeps its key
    const char* listName;    // the character list a member's model comes from
    const char* heldObject;  // the model of an object held from the start (at most 7 characters are used)
    uint32_t baseValueA;     // 0: keep the default
    uint8_t boss, core, kindKey, minRank, maxRank, fighterKind;
};

struct EncounterRewardWeights {
    uint32_t key;
    uint32_t weights[5];  // reward kinds 1-5
    uint32_t total;
};

// What a reward cell gives: grid 0 a money amount; grids 1-4 an item with its table text (id 0 and no text:
// hasItem false: nothing).
struct EncounterRewardCell {
    uint32_t money = 0;
    bool hasItem = false;
    uint16_t itemId = 0;
    const char* itemText = nullptr;
};

class CFileRandomEncount : public CFileBase {
public:
    using CFileBase::CFileBase;
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Checks a whole file image and, when every part lies inside it, takes its tables (texts stay in the
    // image, which must outlive the object). False, and nothing taken, otherwise.
    bool Parse(const uint8_t* data, uint32_t bytes);
    bool IsParsed() const { return m_parsed; }

    int32_t FindStageRow() const;
    uint32_t GetRank() const;
    uint32_t GetDensity(int32_t area) const;
    const EncounterAreaRow* FindAreaRow(int32_t area) const;
    uint32_t DrawCoreCount(int32_t rank) const;
    uint32_t DrawOrdinaryCount(int32_t rank) const;
    const EncounterGroupEntry* GetGroupEntry(int32_t areaCode, int32_t index) const;
    int32_t PickGroupEntry(int32_t coreFlag, uint32_t kindKey, int32_t areaCode, bool useListB) const;
    // Writes at most capacity indices; returns how many were written.
    uint32_t ListGroupEntries(int32_t* out, uint32_t capacity, int32_t coreFlag, uint32_t kindKey, int32_t areaCode,
                              bool useListB, int32_t reference, int32_t mode) const;
    uint32_t DrawRewardKind(uint32_t key) const;
    EncounterRewardCell DrawRewardCell(uint32_t grid, uint32_t row) const;

    // The table sizes, for callers that walk them.
    uint32_t StageRowCount() const { return uint32_t(m_stages.size()); }
    uint32_t GroupListCount() const { return uint32_t(m_lists.size()); }

private:
    struct GroupList {
        std::vector<EncounterGroupEntry> a, b;
    };
    const GroupList* ListFor(int32_t areaCode) const;
    uint32_t DrawCount(int32_t rank, bool core) const;
    bool RankAllowed(const EncounterGroupEntry& e) const;

    bool m_parsed = false;
    std::vector<EncounterStageRow> m_stages;
    std::vector<EncounterAreaRow> m_areas;
    std::vector<EncounterSizeRow> m_sizes;
    std::vector<GroupList> m_lists;
    std::vector<EncounterRewardWeights> m_rewardWeights;
    std::vector<uint32_t> m_grids[5];
    uint32_t m_gridWidth = 0, m_gridHeight = 0;
    // The last hostess-named reward text (items whose text carries a club hostess's name).
    mutable char m_rewardText[256] = {};
};

// The encounter table while the scenario manager has it loaded; null otherwise.
CFileRandomEncount* GetRandomEncountFile();
// The next draw of the shared gameplay generator (0 without one).
uint32_t RandomEncountDraw();

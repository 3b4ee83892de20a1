// CFileScenarioData: the scenario table "scenario.bin" (the scenario manager's data file 0): the chapters, the
// scenario groups and their 48-byte entries with parameter and condition lists in scenario script code, and the
// flag groups whose flags can trigger a scenario. The file is big-endian with file offsets; once the whole file
// has been checked every word is in host order and every non-zero offset (string arguments of the lists
// included) counts from its own field. A file with any table, list or string outside it is refused whole.
#pragma once

#include <cstdint>

#include "src/file/file_scenario_data_base.h"

constexpr uint32_t kScenarioHeaderBytes = 44;
constexpr uint32_t kScenarioChapterBytes = 16;
constexpr uint32_t kScenarioGroupBytes = 32;
constexpr uint32_t kScenarioEntryBytes = 48;

// A field holding a self-relative offset (0: none).
template <typename T>
inline const T* ScenarioTarget(const int32_t& field) {
    return field != 0 ? reinterpret_cast<const T*>(reinterpret_cast<const char*>(&field) + field) : nullptr;
}

struct ScenarioDataHeader {
    uint32_t word0;
    int32_t chapterTable;
    uint32_t chapterCount;
    int32_t unreadOffset;
    uint32_t scenarioCount;
    int32_t groupTable;
    uint32_t groupCount;
    int32_t triggerGroups;
    uint32_t triggerGroupCount;
    uint32_t word9, word10;
};
static_assert(sizeof(ScenarioDataHeader) == kScenarioHeaderBytes);

struct ScenarioChapter {
    int32_t firstGroup;
    uint32_t groupCount;
    uint32_t word2, word3;
};
static_assert(sizeof(ScenarioChapter) == kScenarioChapterBytes);

struct ScenarioEntry {
    int32_t kind;  // 0 adventure, 1 battle, 2 cut-scene, 3 none, 4 minigame, -1 unset
    int32_t name;
    int32_t missionType;
    int32_t triggerName;
    int32_t nextId;  // -1 none
    int32_t params;
    uint32_t paramCount;  // words
    int32_t category;
    int32_t flagGroup, flagBit;
    int32_t conditions;
    uint32_t conditionCount;  // words

    const char* Name() const { return ScenarioTarget<char>(name); }
    const char* TriggerName() const { return ScenarioTarget<char>(triggerName); }
    const int32_t* Params() const { return ScenarioTarget<int32_t>(params); }
    const int32_t* Conditions() const { return ScenarioTarget<int32_t>(conditions); }
};
static_assert(sizeof(ScenarioEntry) == kScenarioEntryBytes);

struct ScenarioGroup {
    int32_t name;
    int32_t entries;
    uint32_t entryCount;
    int32_t kind;
    uint32_t first;  // ids from (number << 16) | first
    uint32_t end;    // exclusive
    uint32_t number;
    uint32_t word7;

    const char* Name() const { return ScenarioTarget<char>(name); }
    const ScenarioEntry* Entries() const { return ScenarioTarget<ScenarioEntry>(entries); }
};
static_assert(sizeof(ScenarioGroup) == kScenarioGroupBytes);

class CFileScenarioData : public CFileScenarioDataBase {
public:
    using CFileScenarioDataBase::CFileScenarioDataBase;
    // Checks and converts the loaded file (once); a file that fails a check is refused (reported) and untouched.
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // The same on an image the caller owns (it must outlive the object); false when refused.
    bool Convert(uint8_t* data, uint32_t bytes);

    bool IsConverted() const { return header != nullptr; }
    uint32_t GetGroupCount() const { return header != nullptr ? header->groupCount : 0; }
    uint32_t GetScenarioCount() const { return header != nullptr ? header->scenarioCount : 0; }
    // The entries of all groups together (what a list of the file's scenarios can hold at most).
    uint32_t GetEntryTotal() const { return entryTotal; }
    const ScenarioGroup* GetGroup(uint32_t n) const;
    // The group of that number, or null.
    const ScenarioGroup* FindGroup(uint32_t number) const;
    // The entry of a scenario id: null when no group has its number, or its index is before the group's first,
    // at or beyond its end, or past its entries.
    const ScenarioEntry* FindEntry(uint32_t id) const;
    bool IsTriggerGroup(uint32_t flagGroup) const;

    const ScenarioDataHeader* header = nullptr;
    uint32_t entryTotal = 0;
};

// One item of a converted parameter or condition list: a negative word opens it (its kind is the word without
// the sign bit), the non-negative words after it are its arguments.
struct ScenarioListItem {
    int32_t kind = -1;
    const int32_t* args = nullptr;
    uint32_t count = 0;
};
// The item that starts at or after word `pos` of a list (words before the first opener are skipped); returns
// the position after it, or `count` with out->kind -1 when no item is left.
uint32_t NextScenarioListItem(const int32_t* words, uint32_t count, uint32_t pos, ScenarioListItem* out);
// The string argument n of an item, or null when that argument is not a string for the item's kind and
// argument count, or is 0.
const char* ScenarioItemText(const ScenarioListItem& item, uint32_t n);

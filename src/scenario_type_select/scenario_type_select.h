// CScenarioTypeSelect: a filtered two-level list over the loaded scenario table for the selection screens:
// the scenario groups of chosen group kinds and, under each, its scenarios of chosen scenario kinds. Kinds are
// chosen by 32-bit masks with bit (31 - k) for kind k (kind 0 is the top bit). Names point into the loaded
// table; the object owns only its two lists.
#pragma once

#include <cstdint>

class CScenarioTypeSelect {
public:
    struct GroupItem {
        uint32_t groupIndex;  // in the file's group table
        const char* name;
        uint32_t first, end;  // positions of its scenarios in the scenario list
    };
    struct ScenarioItem {
        uint32_t groupKind;
        uint32_t groupIndex;
        uint32_t id;
        const char* name;
    };

    CScenarioTypeSelect(uint32_t groupKindMask, uint32_t scenarioKindFilter, int32_t excludeUnset);
    virtual ~CScenarioTypeSelect();
    CScenarioTypeSelect(const CScenarioTypeSelect&) = delete;
    CScenarioTypeSelect& operator=(const CScenarioTypeSelect&) = delete;

    void SetTypeFilter(uint32_t filter);
    uint32_t GetScenarioCount(uint32_t g) const;
    // Null when g is not below the group item count.
    const char* GetGroupName(uint32_t g) const;
    uint32_t GetScenarioId(uint32_t g, uint32_t n) const;
    const char* GetListedName(uint32_t g, uint32_t n) const;
    static const char* GetNameById(uint32_t id);
    static int32_t GetMissionType(uint32_t id);
    static int32_t GetScenarioKind(uint32_t id);
    static const char* GetKindLabel(uint32_t id);
    // The scenario manager's answers, for the lists' callers.
    static uint32_t GetScenarioWord2(uint32_t id);
    // The text the loaded scenario table keeps with the id (its entry's name); null when absent.
    static const char* GetScenarioText(uint32_t id) { return GetNameById(id); }
    const char* GetScenarioTitle(uint32_t g, uint32_t n) const;
    // The entry's note: its scenario's parameter text 36, else 12, else 27.
    const char* GetItemNote(uint32_t g, uint32_t n) const { return GetScenarioTitle(g, n); }

    uint32_t GroupItemCount() const { return m_groupCount; }
    uint32_t ScenarioItemCount() const { return m_scenarioCount; }

    // The label of a scenario kind, or null outside -1 to 5.
    static const char* KindLabel(int32_t kind);

private:
    void Build(uint32_t groupKindMask, uint32_t filter);

    GroupItem* m_groups = nullptr;
    ScenarioItem* m_scenarios = nullptr;
    uint32_t m_groupCapacity = 0;
    uint32_t m_scenarioCapacity = 0;
    uint32_t m_scenarioCount = 0;
    uint32_t m_groupCount = 0;
    uint32_t m_groupKindMask = 0;
    uint32_t m_filter = 0;
    int32_t m_excludeUnset = 0;
};

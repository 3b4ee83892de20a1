// The scenario manager: scenario state and the scenario data files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CFileBase;

// The current record of a scenario data file and the bounds of the file image it lies in, so that a reader
// can check the record's self-relative offsets before following them.
struct ScenarioRecordView {
    const uint8_t* record = nullptr;  // kScenarioRecordBytes bytes
    const uint8_t* fileBegin = nullptr;
    const uint8_t* fileEnd = nullptr;
};
constexpr uint32_t kScenarioRecordBytes = 64;

class CScenarioManager {
public:
    static constexpr int kDataFiles = 8;

    // The manager's data file n, or null when it is absent, not loaded or not ready.
    // Minimal for now: the data files that are loaded and ready, which nothing loads yet (tests set them).
    CFileBase* GetLoadedFile(int n) { return n >= 0 && n < kDataFiles ? ready_files[n] : nullptr; }
    CFileBase* ready_files[kDataFiles] = {};

    // The current record of data file n; false when the file is not loaded.
    // Minimal for now: answers the record a caller handed to m_standInRecords, if any.
    bool GetCurrentRecord(int n, ScenarioRecordView* out) const {
        if (n < 0 || n >= kDataFiles || out == nullptr || m_standInRecords[n].record == nullptr) return false;
        *out = m_standInRecords[n];
        return true;
    }
    ScenarioRecordView m_standInRecords[kDataFiles] = {};

    // ---- scenarios and their parameters. Minimal for now: the scenario data is a model that tests fill
    // (m_groups); ids are group number << 16 | index within the group.
    struct Scenario {
        int32_t kind = 0;  // 2 = movie scenario
        bool open = false;
        uint32_t word2 = 0;
        std::string flagName;  // the flag group this scenario starts, found by FindScenarioByFlagName
        std::map<int32_t, int32_t> ints;  // parameter (value index 0) -> value
        std::map<int32_t, std::string> texts;
        // Flag rules by parameter kind (17 on entry, 18 on success, 19 on failure): a group by number or by
        // name, a bit and a value.
        struct FlagRule {
            int32_t group = -1;
            std::string groupName;
            int32_t bit = -1;
            int32_t value = 0;
        };
        std::map<int32_t, std::vector<FlagRule>> rules;
        // The answers of the condition blocks by kind (5 win, 6 lose).
        std::map<int32_t, bool> conditions;
    };
    struct Group {
        uint32_t number = 0;
        int32_t kind = 0;
        std::vector<Scenario> scenarios;
    };
    std::vector<Group> m_groups;
    uint32_t m_currentScenario = 0;
    int32_t m_bulkFlag = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_completions;  // CompleteUpTo calls, in order
    std::vector<int32_t> m_startedScenarios;
    std::vector<std::pair<std::string, std::string>> m_advances;

    const Scenario* FindScenario(uint32_t id) const {
        for (const Group& g : m_groups)
            if (g.number == (id >> 16)) return (id & 0xFFFF) < g.scenarios.size() ? &g.scenarios[id & 0xFFFF] : nullptr;
        return nullptr;
    }
    int32_t GetScenarioKind(uint32_t id) const {
        const Scenario* s = FindScenario(id);
        return s != nullptr ? s->kind : 0;
    }
    int32_t GetScenarioParamInt(uint32_t id, int32_t parameter, int32_t index) const {
        const Scenario* s = FindScenario(id);
        if (s == nullptr || index != 0) return -1;
        const auto it = s->ints.find(parameter);
        return it != s->ints.end() ? it->second : -1;
    }
    int32_t GetCurrentScenarioParamInt(int32_t parameter, int32_t index) const {
        return GetScenarioParamInt(m_currentScenario, parameter, index);
    }
    const char* GetScenarioParamText(uint32_t id, int32_t parameter, int32_t index) const {
        const Scenario* s = FindScenario(id);
        if (s == nullptr || index != 0) return nullptr;
        const auto it = s->texts.find(parameter);
        return it != s->texts.end() ? it->second.c_str() : nullptr;
    }
    // The first text of parameter kind n of the current scenario (null when absent); kind 4 names the
    // pre-battle camera.
    const char* GetCurrentParamText(int32_t kind) const { return GetScenarioParamText(m_currentScenario, kind, 0); }
    uint32_t GetScenarioWord2(uint32_t id) const {
        const Scenario* s = FindScenario(id);
        return s != nullptr ? s->word2 : 0;
    }
    int32_t FindScenarioByFlagName(const char* name) const {
        if (name == nullptr) return -1;
        for (const Group& g : m_groups)
            for (size_t k = 0; k < g.scenarios.size(); ++k)
                if (g.scenarios[k].flagName == name) return static_cast<int32_t>(g.number << 16 | k);
        return -1;
    }
    int32_t IsScenarioOpen(uint32_t id) const {
        const Scenario* s = FindScenario(id);
        return s != nullptr && s->open ? 1 : 0;
    }
    void AdvanceToScenario(const char* chapter, const char* scenario) {
        m_advances.emplace_back(chapter != nullptr ? chapter : "", scenario != nullptr ? scenario : "");
    }
    void CompleteUpTo(uint32_t from, uint32_t to) { m_completions.emplace_back(from, to); }
    void SetCurrentScenario(int32_t id) { m_currentScenario = static_cast<uint32_t>(id); }
    // Tests of the current scenario that choose the battle archives.
    bool IsCurrentParam28(int32_t value) const { return GetCurrentScenarioParamInt(28, 0) == value; }
    bool IsCurrentParam35Off() const { return GetCurrentScenarioParamInt(35, 0) == 1; }
    bool IsCurrentScenarioKind1() const { return GetScenarioKind(m_currentScenario) == 1; }
    void StartScenario(int32_t n) { m_startedScenarios.push_back(n); }

    // ---- what the mission system asks. Minimal for now (scenario data): answers from the model above.
    bool m_dataLoaded = true;
    bool m_sixPartsLoaded = false;
    int32_t m_chapterRecordKind = 0;
    int32_t m_chapterRecordValue = 0;
    std::vector<int32_t> m_indexSelections;  // SetCurrentScenarioByIndex calls
    std::vector<int32_t> m_kindSelections;   // SelectScenarioByKind calls
    std::vector<int32_t> m_selections;       // SelectScenario calls
    int32_t m_stackedPlaceApplied = 0;
    int32_t m_stackedReentries = 0;
    bool IsDataLoaded(int32_t /*query*/) const { return m_dataLoaded; }
    bool AreSixPartsLoaded() const { return m_sixPartsLoaded; }
    int32_t GetChapterRecordKind() const { return m_chapterRecordKind; }
    int32_t GetChapterRecordValue() const { return m_chapterRecordValue; }
    void SetCurrentScenarioByIndex(int32_t index) { m_indexSelections.push_back(index); }
    void SelectScenarioByKind(int32_t kind) { m_kindSelections.push_back(kind); }
    void SelectScenario(int32_t scenario) {
        m_selections.push_back(scenario);
        if (scenario != -1) m_currentScenario = static_cast<uint32_t>(scenario);
    }
    void ApplyStackedPlace() { ++m_stackedPlaceApplied; }
    void ReenterStackedScenario() { ++m_stackedReentries; }
    // The answer of the scenario's condition block of the kind (false when it has none).
    bool EvaluateConditions(int32_t scenario, int32_t kind) const {
        const Scenario* s = FindScenario(static_cast<uint32_t>(scenario));
        if (s == nullptr) return false;
        const auto it = s->conditions.find(kind);
        return it != s->conditions.end() && it->second;
    }
    const std::vector<Scenario::FlagRule>* GetRules(int32_t scenario, int32_t kind) const {
        const Scenario* s = FindScenario(static_cast<uint32_t>(scenario));
        if (s == nullptr) return nullptr;
        const auto it = s->rules.find(kind);
        return it != s->rules.end() ? &it->second : nullptr;
    }

    // ---- what the home menu asks. Minimal for now (scenario data): the player positions by label are not
    // read, so no label has a position; the return label handed over is kept.
    std::string m_returnLabel;
    const float* FindPlayerPositionByLabel(const char* /*label*/) const { return nullptr; }
    void SetReturnPositionLabel(const char* label) { m_returnLabel = label != nullptr ? label : ""; }
    // ---- what the system and story missions ask. Minimal for now (scenario data): the next mission type,
    // the continuation and follow-up scenarios are tables tests fill; the applying operations are recorded.
    std::map<uint32_t, int32_t> m_nextTypes;      // scenario -> the mission type after it
    std::map<uint32_t, int32_t> m_continuations;  // scenario -> the scenario its flag group maps to
    std::map<uint32_t, int32_t> m_followUps;      // scenario -> the follow-up scenario of its record
    std::vector<int32_t> m_entryDataApplied;      // ApplyEntryData calls
    std::vector<int32_t> m_flagsApplied;          // ApplyScenarioFlags calls
    std::vector<int32_t> m_replayFlagsPrepared;   // PrepareReplayFlags calls
    int32_t m_overrideScenario = -1;
    // The mission type that follows the current scenario (104, the title, when the table names none).
    int32_t GetNextMissionType() const {
        const auto it = m_nextTypes.find(m_currentScenario);
        return it != m_nextTypes.end() ? it->second : 104;
    }
    int32_t GetContinuationScenario(int32_t scenario) const {
        const auto it = m_continuations.find(uint32_t(scenario));
        return it != m_continuations.end() ? it->second : -1;
    }
    int32_t GetFollowUpScenario(int32_t scenario) const {
        const auto it = m_followUps.find(uint32_t(scenario));
        return it != m_followUps.end() ? it->second : -1;
    }
    void ApplyEntryData(int32_t scenario) { m_entryDataApplied.push_back(scenario); }
    void ApplyScenarioFlags(int32_t scenario) { m_flagsApplied.push_back(scenario); }
    void PrepareReplayFlags(int32_t scenario) { m_replayFlagsPrepared.push_back(scenario); }
    void SetOverrideScenario(int32_t scenario) { m_overrideScenario = scenario; }

    // ---- what the talk events ask. Minimal for now (scenario manager): the scenario a story flag triggers
    // is a table tests fill; the requests are recorded.
    std::map<std::pair<int32_t, int32_t>, int32_t> m_flagScenarios;  // (group, bit) -> scenario
    std::vector<int32_t> m_goneTo;           // GoToScenario calls
    std::vector<int32_t> m_playerStarts;     // SetPlayerStart calls
    std::vector<int32_t> m_placedStarts;     // PlacePlayerStart calls
    int32_t m_missionCommand12 = 0;          // RequestMissionCommand12 calls
    int32_t FindScenarioByFlag(int32_t group, int32_t bit, int32_t /*value*/) const {
        const auto it = m_flagScenarios.find({group, bit});
        return it != m_flagScenarios.end() ? it->second : -1;
    }
    const char* GetTriggerFlagName(int32_t id) const {
        const Scenario* sc = FindScenario(static_cast<uint32_t>(id));
        return sc != nullptr ? sc->flagName.c_str() : nullptr;
    }
    void GoToScenario(int32_t id) { m_goneTo.push_back(id); }
    void RequestMissionCommand12() { ++m_missionCommand12; }
    void SetPlayerStart(int32_t n) { m_playerStarts.push_back(n); }
    void PlacePlayerStart(int32_t n) { m_placedStarts.push_back(n); }
};

// The one scenario manager; null until the game creates it.
inline CScenarioManager* g_pScenarioManager = nullptr;

// ---- the scenario data file (the manager's loaded file 0): its scenario groups. Every query answers 0 or
// false unless the file has loaded. Minimal for now: the groups are the manager's model.
inline uint32_t ScenarioDataGroupCount(const CFileBase* file) {
    return file != nullptr && g_pScenarioManager != nullptr ? static_cast<uint32_t>(g_pScenarioManager->m_groups.size()) : 0;
}
// Group entry n: its scenario count, kind and group number.
inline bool ScenarioDataGroup(const CFileBase* file, uint32_t n, uint32_t* count, int32_t* kind, uint32_t* number) {
    if (n >= ScenarioDataGroupCount(file)) return false;
    const CScenarioManager::Group& g = g_pScenarioManager->m_groups[n];
    if (count != nullptr) *count = static_cast<uint32_t>(g.scenarios.size());
    if (kind != nullptr) *kind = g.kind;
    if (number != nullptr) *number = g.number;
    return true;
}


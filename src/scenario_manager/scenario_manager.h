// CScenarioManager: the data-driven story sequencer. It holds the scenario folder's tables (scenario.bin,
// random_battle.bin, caption.bin, player_pos.bin, ultimate.bin), answers which scenario is current, what it
// starts and what its parameters are, which scenario a story flag triggers, and moves the story forward by
// applying the flag and item changes that scenarios stand for. A scenario id is (group number << 16) | entry
// index, -1 for none; the current scenario is the manager's override when set, else the mission stack's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "src/story/chapter_record.h"

class CFileBase;
class CFileCaption;
class CMissionCallBackListener;
class CFilePlayerPos;
class CFileScenarioData;
struct CaptionRecord;
struct PlayerPosEntry;
struct ScenarioEntry;
struct ScenarioGroup;

// The current record of a scenario data file and the bounds of the file image it lies in, so that a reader
// can check the record's self-relative offsets before following them.
struct ScenarioRecordView {
    const uint8_t* record = nullptr;  // kScenarioRecordBytes bytes
    const uint8_t* fileBegin = nullptr;
    const uint8_t* fileEnd = nullptr;
};
constexpr uint32_t kScenarioRecordBytes = 64;

constexpr uint32_t kNoScenario = 0xFFFFFFFFu;
// The mission type the manager answers when there is nothing to start: the title.
constexpr int32_t kTitleMissionType = 104;
constexpr int32_t kFirstMissionType = 102;

// One parameter item handed out by GetScenarioParam: its kind and its arguments in the loaded file.
struct ScenarioParamItem {
    int32_t kind;
    const int32_t* args;
    uint32_t count;
};

class CScenarioManager {
public:
    static constexpr int kDataFiles = 8;
    static constexpr int kFileSlots = 6;  // scenario, random battle, caption, player positions, ultimate, empty

    // An empty manager with its mission listener registered (every mission broadcast drops the override);
    // the game's one manager also requests its files (RequestFiles).
    CScenarioManager();
    virtual ~CScenarioManager();
    CScenarioManager(const CScenarioManager&) = delete;
    CScenarioManager& operator=(const CScenarioManager&) = delete;
    // Requests the five files from "data/scenario%s/": the caption table under the mission heap category,
    // the others under the instance category.
    void RequestFiles();

    // ---- files
    // The loader of slot n when it finished with result 1, else null (a file a caller has marked ready in
    // ready_files answers first).
    CFileBase* GetLoadedFile(int n);
    bool IsFileLoaded(int n) const;
    // Every slot empty or loaded with result 1 (remembered per slot once true).
    bool AreFilesReady() const;
    // The loaders of slots 0-5, owned (null: no file).
    CFileBase* files[kFileSlots] = {};
    CFileBase* ready_files[kDataFiles] = {};

    // ---- queries (every one gives its absent answer while scenario.bin is not loaded)
    const ScenarioEntry* FindScenario(uint32_t id) const;
    int32_t GetScenarioKind(uint32_t id) const;
    int32_t GetMissionType(uint32_t id) const;
    const char* GetTriggerFlagName(uint32_t id) const;
    int32_t IsLastOfGroup(uint32_t id) const;
    int32_t IsAtGroupEndWithReturn() const;
    uint32_t GetEffectiveScenario() const;
    int32_t IsSideCategory(uint32_t id) const;
    const CaptionRecord* GetCaption(int32_t index) const;
    int32_t FindPlayerPos(const char* name) const;
    const PlayerPosEntry* GetPlayerPos(int32_t index) const;
    const PlayerPosEntry* GetPlayerPosByName(const char* name) const;
    // Fills at most `capacity` items of that kind; returns how many were filled.
    int32_t GetScenarioParam(ScenarioParamItem* out, int32_t capacity, uint32_t id, int32_t kind) const;
    int32_t GetScenarioParamArg(uint32_t id, int32_t kind, int32_t n) const;
    // Value n of parameter kind `kind` of the scenario; -1 when absent.
    int32_t GetScenarioParamValue(uint32_t id, int32_t kind, int32_t n) const { return GetScenarioParamArg(id, kind, n); }
    const char* GetScenarioParamText(uint32_t id, int32_t kind, int32_t n) const;
    int32_t GetCurrentParamArg(int32_t kind, int32_t n) const { return GetScenarioParamArg(GetCurrentScenario(), kind, n); }
    const char* GetCurrentParamText(int32_t kind) const { return GetScenarioParamText(GetCurrentScenario(), kind, 0); }
    // The older names of the two argument queries.
    int32_t GetScenarioParamInt(uint32_t id, int32_t kind, int32_t n) const { return GetScenarioParamArg(id, kind, n); }
    int32_t GetCurrentScenarioParamInt(int32_t kind, int32_t n) const { return GetCurrentParamArg(kind, n); }
    int32_t GetStackParam22() const;
    bool IsCurrentParam28(int32_t value) const;
    // Kind 35 of the current scenario is absent or not 1 (1: the stage needs no preload).
    bool IsCurrentParam35Off() const { return GetCurrentParamArg(35, 0) != 1; }
    bool IsCurrentScenarioKind1() const { return GetScenarioKind(GetCurrentScenario()) == 1; }
    // An encounter scenario: of kind 1, its parameter 35 is 1 and its parameter 28 is 1, 0 or 2.
    bool IsCurrentEncounterScenario() const;
    bool HasCurrentParam38() const;
    bool HasCurrentParam41() const;
    bool IsCurrentParam48On() const { return GetCurrentParamArg(48, 0) == 1; }
    bool TestCurrentParam49(int32_t flagValue) const;
    // The mission values selected by the items of kind 5 or 6, joined by the operators between them.
    int32_t CombineMissionValues(uint32_t id, int32_t kind) const;
    int32_t FindScenarioByMissionType(int32_t type) const;
    int32_t FindScenarioByFlag(int32_t group, int32_t bit, int32_t value) const;
    int32_t FindScenarioByFlagName(const char* name) const;
    // The scenario started by the first raised flag of the trigger groups (in the story state's group order)
    // that resolves to a scenario; -1 when none does or the tables are not loaded.
    int32_t FindStartedScenario() const;
    int32_t FindTriggeredScenario(uint32_t id) const;
    int32_t GetMissionTypeByFlagName(const char* name) const;
    int32_t IsScenarioAvailable(uint32_t id) const;
    int32_t FindCaption() const;
    // The time of day (environment value 1) the stack's scenario leads to: the environment file read with the
    // first of its kind-18 flags that triggers a scenario set; the present time of day without such a flag.
    int32_t ProbeEnvironment();
    // Whether a list of flag conditions and operators holds (an empty or broken list does not).
    static bool EvaluateConditionList(const int32_t* words, uint32_t count);
    uint32_t GetCurrentScenario() const;
    int32_t GetOverride() const { return m_override; }
    const CMissionCallBackListener* GetListener() const { return m_listener; }

    // ---- changes
    // Makes a scenario current (-1: the mission stack's again). An encounter scenario made current runs the
    // encounter start hook once; the current scenario moving away from it runs the end hook.
    void SetCurrentScenario(int32_t id);
    // The encounter scenario hooks, bound at construction to the encounter preload's start and end hooks.
    using ScenarioHook = void (*)();
    void SetEncounterHooks(ScenarioHook start, ScenarioHook end) {
        m_encounterStartHook = start;
        m_encounterEndHook = end;
    }
    // The encounter scenario whose start hook ran and whose end hook has not (-1: none).
    int32_t GetStartedEncounter() const { return m_startedEncounter; }
    void SelectScenario(int32_t id);
    // Starts the current scenario's mission (as SelectScenario does) when the scenario's kind is `kind`;
    // the encounter preload asks it with its mode, so a battle encounter starts only a battle scenario.
    void StartCurrentScenario(int32_t kind);
    void SelectScenarioByNamedFlag(int32_t n);
    void SelectScenarioByFlag(int32_t group, int32_t bit);
    void SetCurrentScenarioByMissionType(int32_t type);
    // Sends the game back to the first scenario: the first entry of mission type 102 in the groups of kind 0 or
    // 2 becomes the stack's scenario, and the mission layer is asked for `value` (the title asks 104).
    void StartFromFirstScenario(int32_t value);
    void ApplyFlagParams(uint32_t id, int32_t kind, bool immediate);
    void ApplyCurrentFlagParams(int32_t kind, bool immediate);
    void SetKind23Flags(uint32_t id, int32_t value);
    void RetriggerConditions(uint32_t id);
    // Each story-flag record (parameter kind 16) of the scenario: the flag is set at once to the opposite of its
    // recorded value, and the recorded value is queued as a deferred change, so the change is seen again.
    void ReplayScenarioFlags(uint32_t id);
    void ApplyItemParams(uint32_t id);
    void ApplyStartParams(uint32_t id);
    void ApplyScenarioStart(uint32_t id);
    void AdvanceTo(uint32_t from, uint32_t to);
    int32_t JumpToScenario(const char* groupName, const char* scenarioName);
    int32_t NextMissionType();
    // The older name: the mission type that follows (the title when nothing follows).
    int32_t GetNextMissionType() { return HasScenarioData() ? NextMissionType() : ModelNextMissionType(); }
    void SetPlayerStart(int32_t n);
    void PlacePlayerStart(int32_t n);
    int32_t ApplyPlayerStartParam(uint32_t id, int32_t kind);
    void SetPeriodFlags(int32_t n);
    void OnPeriodFlagChanged(int32_t group, int32_t bit);
    void OnFlagSet(int32_t group, int32_t bit);
    // The override becomes the next scenario (or id), announced to the mission layer by mission command 11;
    // nothing while an event mission runs.
    void GoToNextScenario();
    void GoToScenario(uint32_t id);
    // Mission command 12: the scenario gone to is given up again.
    void RequestMissionCommand12();
    // The handler of mission command 11: the override is made current as SetCurrentScenario makes it, so an
    // encounter scenario runs its start hook (nothing when the override was dropped meanwhile).
    void AdvanceToOverride();
    static constexpr int32_t kAdvanceToOverrideEvent = 11;
    static constexpr int32_t kDropPreselectionEvent = 12;
    void ApplyCaptionFlags(int32_t index);
    // The mission stack's start data from a scenario: its start place, its stage (parameter kind 11) and its
    // mission type; nothing but a cut-scene's start place while a mission change is under way.
    void SetMissionParamsFromScenario(uint32_t id);
    void SetOverrideScenario(int32_t id) { m_override = id; }

    // ---- the current record of data file n and the file image it lies in: for the ultimate table (file 4)
    // the running challenge's record; false when the file is not loaded or keeps no current record.
    bool GetCurrentRecord(int n, ScenarioRecordView* out) const;

    bool HasScenarioData() const { return ScenarioData() != nullptr; }
    const CFileScenarioData* ScenarioData() const;

    // ---- scenarios and their parameters, in the form the other subsystems' callers ask: without a
    // loaded scenario.bin the shared queries answer from a model that tests fill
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
    // The scenario a story flag (group, bit) leads to, for FindScenarioByFlag without scenario.bin.
    std::map<std::pair<int32_t, int32_t>, int32_t> m_flagScenarios;
    uint32_t m_currentScenario = 0;
    int32_t m_bulkFlag = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_completions;  // CompleteUpTo calls, in order
    std::vector<int32_t> m_startedScenarios;
    std::vector<std::pair<std::string, std::string>> m_advances;

    const Scenario* FindModelScenario(uint32_t id) const {
        for (const Group& g : m_groups)
            if (g.number == (id >> 16)) return (id & 0xFFFF) < g.scenarios.size() ? &g.scenarios[id & 0xFFFF] : nullptr;
        return nullptr;
    }
    // The third word of the scenario's entry (its mission type); 0 when absent.
    uint32_t GetScenarioWord2(uint32_t id) const {
        if (HasScenarioData()) return uint32_t(GetMissionType(id));
        const Scenario* s = FindModelScenario(id);
        return s != nullptr ? s->word2 : 0;
    }
    // Whether the scenario is open to the player (its availability).
    int32_t IsScenarioOpen(uint32_t id) const {
        if (HasScenarioData()) return IsScenarioAvailable(id);
        const Scenario* s = FindModelScenario(id);
        return s != nullptr && s->open ? 1 : 0;
    }
    // The story state of the named scenario rebuilt: JumpToScenario.
    void AdvanceToScenario(const char* chapter, const char* scenario) {
        m_advances.emplace_back(chapter != nullptr ? chapter : "", scenario != nullptr ? scenario : "");
        if (HasScenarioData()) JumpToScenario(chapter, scenario);
    }
    // The scenarios from `from` replayed up to `to`, which is entered: AdvanceTo.
    void CompleteUpTo(uint32_t from, uint32_t to) {
        m_completions.emplace_back(from, to);
        if (HasScenarioData()) AdvanceTo(from, to);
    }
    // Scenario n made current and started: SelectScenario.
    void StartScenario(int32_t n) {
        m_startedScenarios.push_back(n);
        if (HasScenarioData()) SelectScenario(n);
    }

    // ---- what the mission system asks: answered from scenario.bin once it has loaded, else from the model
    // above (the calls are recorded either way).
    bool m_dataLoaded = true;
    bool m_sixPartsLoaded = false;
    std::vector<int32_t> m_indexSelections;  // SetCurrentScenarioByIndex calls
    std::vector<int32_t> m_kindSelections;   // SelectScenarioByKind calls
    std::vector<int32_t> m_selections;       // SelectScenario calls
    int32_t m_stackedPlaceApplied = 0;
    int32_t m_stackedReentries = 0;
    // Whether file n has loaded, and whether all six slots are ready; answered from the files once the
    // manager has requested them.
    bool IsDataLoaded(int32_t n) const { return RequestedFiles() ? IsFileLoaded(n) : m_dataLoaded; }
    bool AreSixPartsLoaded() const { return RequestedFiles() ? AreFilesReady() : m_sixPartsLoaded; }
    bool RequestedFiles() const { return files[0] != nullptr; }
    int32_t GetChapterRecordKind() const { return ::GetChapterRecordKind(); }
    int32_t GetChapterRecordValue() const { return ::GetChapterRecordValue(); }
    // The scenario whose mission type is `index` becomes current and the mission stack's.
    void SetCurrentScenarioByIndex(int32_t index);
    // Picks the scenario whose mission type is `kind`: the mission stack starts afresh on it and the mission
    // parameters are handed its mission.
    void SelectScenarioByKind(int32_t kind);
    // The stacked scenario's player start (parameter kind 0) becomes the mission start, unless the game was
    // just resumed from a save (the resume point's place stands).
    void ApplyStackedPlace();
    // Enters the stacked scenario again: its entry rules (conditions set as flags), then its kind-17 rules.
    void ReenterStackedScenario();
    // The answer of the scenario's condition block of the kind (5 win, 6 lose): the combined mission values;
    // false when the scenario is unknown.
    bool EvaluateConditions(int32_t scenario, int32_t kind) const;
    // The flag rules of the kind (17 on entry, 18 on success, 19 on failure ...) with named flags resolved;
    // null when the scenario is unknown. The list stays valid until the next call.
    const std::vector<Scenario::FlagRule>* GetRules(int32_t scenario, int32_t kind) const;

    // ---- what the home menu asks: the start position (x, y, z) of the player_pos.bin entry of that name,
    // null when none; the return label handed over is kept.
    std::string m_returnLabel;
    const float* FindPlayerPositionByLabel(const char* label) const;
    void SetReturnPositionLabel(const char* label) { m_returnLabel = label != nullptr ? label : ""; }
    // ---- what the system and story missions ask: the continuation and follow-up scenarios come from
    // scenario.bin once it has loaded, else from tables tests fill.
    std::map<uint32_t, int32_t> m_nextTypes;      // scenario -> the mission type after it
    std::map<uint32_t, int32_t> m_continuations;  // scenario -> the scenario its flag group maps to
    std::map<uint32_t, int32_t> m_followUps;      // scenario -> the follow-up scenario of its record
    std::vector<int32_t> m_entryDataApplied;      // ApplyEntryData calls
    std::vector<int32_t> m_flagsApplied;          // ApplyScenarioFlags calls
    std::vector<std::pair<int32_t, int32_t>> m_placementsApplied;  // ApplyPlacement calls (scenario, mode)
    // Places the scenario's objects with the mode (1 as a fight begins, 0 as it ends). What it places the
    // text does not give, so the request is recorded.
    void ApplyPlacement(int32_t scenario, int32_t mode) { m_placementsApplied.emplace_back(scenario, mode); }
    std::vector<int32_t> m_replayFlagsPrepared;   // PrepareReplayFlags calls
    // The scenario that the scenario's trigger flag starts, -1 when none.
    int32_t GetContinuationScenario(int32_t scenario) const;
    // The next scenario of the scenario's entry, -1 when none.
    int32_t GetFollowUpScenario(int32_t scenario) const;
    // Sets the scenario's entry conditions as flags at once.
    void ApplyEntryData(int32_t scenario);
    // Sets the scenario's kind-16 flags at once in the apply mode (the flag-trigger reaction stays quiet).
    void ApplyScenarioFlags(int32_t scenario);
    // Rebuilds the story flags a replayed entry's scenario starts from (the scenarios before it in its group
    // are replayed, as ApplyScenarioStart does), with the scenario state's change reactions off.
    void PrepareReplayFlags(int32_t scenario);

private:
    // The (group, bit) of a flag item (by name when it names one); false when it names no flag.
    static bool ResolveFlagItem(const int32_t* args, uint32_t count, int32_t* group, int32_t* bit);
    // The scenario that the first kind-18 flag of the scenario able to trigger one triggers, and that flag.
    int32_t FindKind18TriggeredScenario(uint32_t id, int32_t* group, int32_t* bit) const;
    void ApplyFlagItem(const int32_t* args, uint32_t count, bool immediate, int32_t valueOverride) const;
    void ApplyFlagItems(uint32_t id, int32_t kind, bool immediate, int32_t valueOverride = -2) const;
    void ReplayFlagRecords(const int32_t* list, uint32_t count) const;
    void EnterScenario(uint32_t id);
    void ReplayScenario(uint32_t id);
    void StartSelected(uint32_t id);
    int32_t ModelNextMissionType() const;
    const CFileCaption* Captions() const;
    const CFilePlayerPos* PlayerPositions() const;

    CMissionCallBackListener* m_listener = nullptr;  // owned
    int32_t m_override = -1;
    ScenarioHook m_encounterStartHook = nullptr;
    ScenarioHook m_encounterEndHook = nullptr;
    int32_t m_startedEncounter = -1;
    bool m_inEncounterHook = false;  // a hook's own change of the current scenario starts or ends nothing
    void FollowEncounterScenario(int32_t id);
    int32_t m_applying = 0;
    mutable std::vector<Scenario::FlagRule> m_rules;  // what GetRules last answered from scenario.bin
    mutable uint32_t m_readyMask = 0;  // remembers slots found ready
    mutable uint32_t m_reportedMask = 0;  // slots whose failed file has been told in the log
};

// The special start the game keeps beside the manager (0, 150, 151 or 103; see NextMissionType).
inline int32_t g_ScenarioSpecialStart = 0;

// The one scenario manager; null until the game creates it.
inline CScenarioManager* g_pScenarioManager = nullptr;

// ---- the scenario data file (the manager's loaded file 0): its scenario groups. Every query answers 0 or
// false unless the file has loaded; without the loaded table they answer from the manager's model.
uint32_t ScenarioDataGroupCount(const CFileBase* file);
// Group entry n: its scenario count, kind and group number.
bool ScenarioDataGroup(const CFileBase* file, uint32_t n, uint32_t* count, int32_t* kind, uint32_t* number);

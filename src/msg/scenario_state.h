// The story state of a play-through: named groups of one-bit flags, clamped 16-bit counters and 128 frame
// timers. Names, group sizes, counter limits and timer options come from "data/scenario%s/scenario_state.bin";
// the values live in the game data record so that they are saved and loaded with it. One state object exists
// (Create / Destroy); every operation is a static member working on it.
//
// While no prepared state object exists (tools and tests that set flags directly, a boot without the file),
// the operations work on a small detached store kept below (the s_* tables); it knows no file, so its named
// flags are bits of their own and its names are whatever a caller stored.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/file/file_base.h"

// A story flag: its group and bit.
struct ScenarioFlagRef {
    int32_t group;
    int32_t bit;
};

// Where the state's values sit in the game data record.
namespace scenario_record {
constexpr uint32_t kFlagsAt = 156;
constexpr uint32_t kFlagBytes = 20480;
constexpr uint32_t kFlagCount = 163840;
constexpr uint32_t kValuesAt = 20636;
constexpr uint32_t kTimerCount = 128;
constexpr uint32_t kRunningAt = 21148;
constexpr uint32_t kCountersAt = 21164;
constexpr uint32_t kCounterCount = 512;
}  // namespace scenario_record

// The file image after conversion: host byte order, every offset relative to the field that holds it.
struct ScenarioStateHeader {
    uint32_t version;
    uint32_t converted;
    uint32_t groupCount;
    int32_t groupTable;
    uint32_t conditionCount;
    int32_t conditionTable;
    uint32_t timerCount;
    int32_t timerTable;
    uint32_t counterCount;
    int32_t counterTable;
    uint32_t namedFlagCount;
    int32_t namedFlagTable;
    uint32_t namedTimerCount;
    int32_t namedTimerTable;
    uint32_t namedCounterCount;
    int32_t namedCounterTable;
};
struct ScenarioGroupEntry {
    int32_t name;
    uint32_t flagCount;
    int32_t flagNames;
    uint32_t firstBit;
};
struct ScenarioConditionEntry {
    int32_t terms;
    uint16_t termCount;
    uint8_t result;
    uint8_t reserved;
};
struct ScenarioConditionTerm {
    uint16_t group;
    uint8_t bit;
    uint8_t expected;
};
struct ScenarioTimerEntry {
    int32_t name;
    uint8_t countInFlaggedMissions;
    uint8_t countDuringTalk;
    uint8_t reserved[2];
};
struct ScenarioCounterEntry {
    int32_t name;
    int16_t minimum;
    int16_t maximum;
};
struct ScenarioNamedEntry {
    uint16_t index;
    uint16_t second;
};
static_assert(sizeof(ScenarioStateHeader) == 64 && sizeof(ScenarioGroupEntry) == 16 &&
              sizeof(ScenarioConditionEntry) == 8 && sizeof(ScenarioTimerEntry) == 8 &&
              sizeof(ScenarioCounterEntry) == 8 && sizeof(ScenarioNamedEntry) == 4);

// The target of a self-relative offset field, null for 0.
template <typename T>
const T* ScenarioRel(const int32_t& field) {
    return field == 0 ? nullptr : reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(&field) + field);
}

// Checks a big-endian "scenario_state.bin" image whole (header, every count, offset, name and index against
// the buffer and the record's storage) and, when it passes, converts it in place. False, with the bytes
// untouched, for anything that fails a check, including an image whose conversion word is already set.
bool PrepareScenarioStateImage(uint8_t* data, uint32_t size);

class CScenarioState;

// The loader of "scenario_state.bin"; its data hook prepares the state.
class CFileScenarioState : public CFileBase {
public:
    CFileScenarioState(const char* path, CScenarioState* owner);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    CScenarioState* owner = nullptr;
};

class CScenarioState {
public:
    static constexpr int32_t kQueueSlots = 32;
    static constexpr int32_t kTimers = 128;
    static constexpr int32_t kGraceFrames = 180;
    static constexpr int32_t kSideStoryLists = 4;
    static constexpr int32_t kSideStoriesPerList = 20;
    static constexpr int32_t kStageGroups = 152;

    // ---- lifetime
    // Makes the one state object (nothing when it exists); it starts loading "data/scenario%s/scenario_state.bin".
    static void Create();
    // Makes the state object over an image the caller holds (converted in place; the caller keeps it alive).
    static CScenarioState* CreateFromImage(uint8_t* data, uint32_t size);
    static void Destroy();
    static CScenarioState* Get() { return s_instance; }
    // The loader reports the file loaded with result 1 and the image is converted.
    static bool IsReady();
    // The data hook's work on a delivered buffer (see the loader).
    void PrepareData(uint8_t* buffer, uint32_t size);
    // Start of a new game: clears the values and applies the file's counter limits and fixed flags.
    void Reset();
    // The same on the one state object, when it exists.
    static void ResetAll() {
        if (s_instance != nullptr) s_instance->Reset();
    }

    // ---- flags
    static int32_t TestFlag(int32_t group, int32_t bit, int32_t expected);
    static void SetFlag(int32_t group, int32_t bit, int32_t value);
    static void QueueFlag(int32_t group, int32_t bit, int32_t value);
    static void FlushQueuedFlags();
    static void DiscardQueuedFlags();
    static void RemoveQueuedGroup(int32_t group);
    static int32_t IsGroupQueued(int32_t group);
    static int32_t FindQueuedScenarioTrigger();
    static int32_t QueuedCount();
    static int32_t TestNamedFlag(int32_t n, int32_t expected);
    static void SetNamedFlag(int32_t n, int32_t value);
    static void QueueNamedFlag(int32_t n, int32_t value);
    // The (group, bit) of named flag n; (-1, -1) outside the table.
    static ScenarioFlagRef GetNamedFlag(int32_t n);
    // The number of flags of a group: the file's count with a live state, 32 in the detached store, 0 for a
    // group that does not exist. The last bit of a group is bit count - 1.
    static int32_t GroupFlagCount(int32_t group);
    static int32_t GetCondition(int32_t n);

    // ---- counters
    static int32_t GetCounter(int32_t n);
    static void SetCounter(int32_t n, int32_t value);
    static void AddCounter(int32_t n, int32_t delta);
    static int32_t IsCounterAtLeast(int32_t n, int32_t value);
    // Live: the value of named counter n. Detached: the counter index of entry n.
    static int32_t GetNamedCounter(int32_t n);
    static void AddNamedCounter(int32_t n, int32_t delta);

    // ---- timers and 32-bit values
    static uint32_t GetValue32(int32_t n);
    static void SetValue32(int32_t n, uint32_t value);
    static void AddValue32(int32_t n, uint32_t delta);
    static void StartCounting(int32_t n);
    static void ClearCounting(int32_t n);
    static void ResetCounting(int32_t n);
    static void InvalidateCounting(int32_t n);
    static int32_t IsTimerAtLeast(int32_t n, uint32_t units);
    // 1 while timer n counts, else 0 (also without a live state or for n out of range).
    static int32_t IsTimerRunning(int32_t n);
    static void UpdateTimers(float frameTime);
    static void RelinkCounting();

    // ---- names (UTF-8 names are converted to Shift-JIS first; comparisons are exact)
    // True with the flag's (group, bit) when found; false and (0, 0) when no flag has the name.
    static bool FindFlagByName(const char* name, int32_t* group, int32_t* bit);
    static int32_t IsFlagSetByName(const char* name);
    // Sets or clears the flag of that full name in the game data; false without a live state (nothing is
    // written then). A name that names no flag changes nothing.
    static bool SetFlagByNameLive(const char* name, int32_t value);
    static int32_t FindGroupIndexByName(const char* name);
    static int32_t FindBitByName(int32_t group, const char* name);
    static int32_t FindCounterByName(const char* name);

    // ---- the file image (read-only for other code)
    const ScenarioStateHeader* Header() const { return reinterpret_cast<const ScenarioStateHeader*>(data); }
    const ScenarioGroupEntry* Group(uint32_t g) const;
    const char* FlagName(uint32_t g, uint32_t bit) const;

    // The game data record the values are read from and written to (the alternate one while switched).
    uint8_t* Record() const;
    void SetAlternateRecord(uint8_t* record) { alternate = record; }

    // The third talk signal byte, raised by the flags that tear a talk down; the conversation action clears it.
    static inline uint8_t s_talkSignal = 0;

    uint32_t queueCount = 0;
    struct QueueEntry {
        uint32_t group, bit, value;
    } queue[kQueueSlots] = {};
    struct TimerLink {
        uint32_t running;
        uint32_t* value;
    } timerLinks[kTimers] = {};
    CFileScenarioState* file = nullptr;
    uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    uint32_t graceFrames = 0;
    uint32_t* prefixLengths = nullptr;
    uint32_t hooksEnabled = 1;
    uint32_t notifyEnabled = 1;
    uint32_t useAlternate = 0;
    uint32_t flushEnabled = 1;
    uint32_t stageTableBuilt = 0;
    uint32_t sideStoryTotal = 0;
    uint16_t sideStoryFirst[kSideStoryLists] = {};
    uint16_t sideStoryLast[kSideStoryLists] = {};
    uint16_t sideStoryCount[kSideStoryLists] = {};
    uint8_t sideStoryBit[kSideStoryLists][kSideStoriesPerList] = {};
    uint8_t* alternate = nullptr;
    // The stage action's table: group column and twin column (0xFFFF none) of the 152 stage groups.
    uint16_t stageGroups[kStageGroups][2] = {};

private:
    static CScenarioState* Live();
    bool Ready() const;
    bool GroupOk(uint32_t group, uint32_t bit) const;
    int32_t LiveTest(uint32_t group, uint32_t bit, uint32_t expected) const;
    void LiveSet(uint32_t group, uint32_t bit, uint32_t value);
    void LiveQueue(uint32_t group, uint32_t bit, uint32_t value);
    void LiveFlush();
    void EvaluateConditions();
    void RefreshStep();
    void FlagReaction(uint32_t group, uint32_t bit, uint32_t value);
    void SideStoryReaction();
    void StageAnimationReaction(uint32_t group, uint32_t bit, uint32_t value);
    void CounterReaction(uint32_t n, int32_t now, int32_t before);
    void BuildSideStories();
    void BuildStageTable();
    int16_t* Counters() const;
    uint32_t* Values() const;
    uint32_t* Running() const;
    bool InNamedGroup(uint32_t group, int32_t n) const;
    bool IsNamed(uint32_t group, uint32_t bit, int32_t n) const;
    int32_t LiveFindGroup(const char* name) const;
    int32_t LiveFindBit(uint32_t group, const char* name) const;

    static inline CScenarioState* s_instance = nullptr;

public:
    // ---- the detached store (no prepared state object)
    static constexpr int32_t kGroups = 64;
    static constexpr int32_t kNamedSlots = 4096;
    static constexpr int32_t kNamedByText = 32;
    static constexpr int32_t kNameBytes = 96;
    static constexpr int32_t kNamedGroups = 32;
    static constexpr int32_t kBitNames = 512;
    static constexpr int32_t kCounters = 64;
    static constexpr int32_t kTableWords = 1024;

    // Whether a state object exists, or the detached store stands in for it.
    static bool Exists() { return s_instance != nullptr || s_exists; }
    static inline bool s_exists = true;
    static inline bool s_ready = true;
    // Called after every flag change (the stage's ranges re-read which of them are enabled).
    static inline void (*s_onFlagChange)() = nullptr;

    struct NamedGroup {
        char name[kNameBytes];
        int32_t group;
        int32_t bit;
    };
    struct BitName {
        int32_t group;
        int32_t bit;
        char name[48];
    };
    // The group and bit stored for a group name: false, and both -1, when none. With a state object the group
    // is found in the file and the bit is 0.
    static bool FindGroupByName(const char* name, int32_t* group, int32_t* bit);
    static int32_t GetGroupIndexByName(const char* name) { return FindGroupIndexByName(name); }

    // The detached queue: changes applied together by FlushQueuedFlags.
    struct QueuedFlag {
        int32_t slot;  // a named slot, or -1 for a (group, bit) change
        int32_t group;
        int32_t bit;
        int32_t value;
    };
    static constexpr int32_t kQueueCapacity = 256;
    static void Queue(const QueuedFlag& q) {
        if (s_queued < kQueueCapacity) s_queue[s_queued++] = q;
    }
    static inline QueuedFlag s_queue[kQueueCapacity] = {};
    static inline int32_t s_queued = 0;

    // The scenario the state reports as pending: the one a queued flag change triggers (-1 none). The
    // missions that move the story on queue their success rules and then ask which scenario they lead to.
    static int32_t GetPendingScenario() { return FindQueuedScenarioTrigger(); }
    // The transient reset, which the scenario manager owns.
    static void ResetTransient() { ++s_transientResets; }
    static inline int32_t s_transientResets = 0;
    // Word n of a table some callers read (0 outside it).
    static int32_t GetTableWord(int32_t n) { return n >= 0 && n < kTableWords ? s_tableWords[n] : 0; }

    static inline BitName s_bitNames[kBitNames] = {};
    static inline int32_t s_counters[kCounters] = {};
    static inline int32_t s_namedCounters[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    static inline NamedGroup s_groupNames[kNamedGroups] = {};
    static inline char s_counterNames[kNamedGroups][kNameBytes] = {};
    static inline uint32_t s_flags[kGroups] = {};
    static inline int32_t s_tableWords[kTableWords] = {};
    static inline uint32_t s_named[kNamedSlots / 32] = {};
    static inline ScenarioFlagRef s_namedPairs[kNamedSlots] = {};
    static inline char s_names[kNamedByText][kNameBytes] = {};
};

// Holds the state's change reactions off while code changes many flags at once, and puts the switch back as
// it found it.
class ScenarioHooksOff {
public:
    ScenarioHooksOff() : m_state(CScenarioState::Get()), m_saved(m_state != nullptr ? m_state->hooksEnabled : 0) {
        if (m_state != nullptr) m_state->hooksEnabled = 0;
    }
    ~ScenarioHooksOff() {
        if (m_state != nullptr) m_state->hooksEnabled = m_saved;
    }
    ScenarioHooksOff(const ScenarioHooksOff&) = delete;
    ScenarioHooksOff& operator=(const ScenarioHooksOff&) = delete;

private:
    CScenarioState* m_state;
    uint32_t m_saved;
};

// The scenario state object the boot load makes for the whole game and takes down at its unload.
inline bool g_ScenarioStateHeld = false;
inline void ScenarioStateCreate() {
    g_ScenarioStateHeld = true;
    CScenarioState::Create();
}
inline void ScenarioStateDestroy() {
    g_ScenarioStateHeld = false;
    CScenarioState::Destroy();
}

// Sets or clears a story flag found by its name (names that do not fit are ignored).
inline void SetScenarioFlagByName(const char* name, int32_t value) {
    if (name == nullptr || CScenarioState::SetFlagByNameLive(name, value)) return;
    // Without a live state the names are kept in the detached list IsFlagSetByName then reads.
    if (std::strlen(name) >= CScenarioState::kNameBytes) return;
    int32_t freeSlot = -1;
    for (int32_t i = 0; i < CScenarioState::kNamedByText; ++i) {
        char* entry = CScenarioState::s_names[i];
        if (entry[0] == '\0') {
            if (freeSlot < 0) freeSlot = i;
        } else if (std::strcmp(entry, name) == 0) {
            if (value == 0) entry[0] = '\0';
            return;
        }
    }
    if (value != 0 && freeSlot >= 0) std::strcpy(CScenarioState::s_names[freeSlot], name);
}

// The story flag that the scenario-state table names for the pub show: its group and bit.
inline ScenarioFlagRef ScenarioPubShowFlag = {0, 0};

// The story flags of the scenario state. Minimal for now: flags are set only by whoever writes them here,
// and the scenario-state table's entries are not loaded: named-flag slots and flags named by text are
// kept apart from the group flags, and the (group, bit) pair of a named-flag slot is whatever was stored in
// s_namedPairs.
#pragma once

#include <cstdint>
#include <cstring>

// A story flag: its group and bit.
struct ScenarioFlagRef {
    int32_t group;
    int32_t bit;
};

class CScenarioState {
public:
    static constexpr int32_t kGroups = 64;

    // Whether the game's scenario state object exists. Minimal for now: the flags are static, so it exists
    // unless a caller says otherwise.
    static bool Exists() { return s_exists; }

    // 1 when the story flag's bit equals the expected value.
    static int32_t TestFlag(int32_t group, int32_t bit, int32_t expected) {
        if (group < 0 || group >= kGroups || bit < 0 || bit >= 32) return 0;
        const int32_t value = int32_t((s_flags[group] >> bit) & 1u);
        return value == (expected != 0 ? 1 : 0) ? 1 : 0;
    }
    static void SetFlag(int32_t group, int32_t bit, bool on) {
        if (group < 0 || group >= kGroups || bit < 0 || bit >= 32) return;
        const uint32_t before = s_flags[group];
        s_flags[group] = on ? s_flags[group] | 1u << bit : s_flags[group] & ~(1u << bit);
        if (s_flags[group] != before && s_onFlagChange != nullptr) s_onFlagChange();
    }
    // Called after every flag change (the stage's ranges re-read which of them are enabled).
    static inline void (*s_onFlagChange)() = nullptr;

    // The named-flag table: slot n is the n-th (group, bit) pair of the scenario-state file.
    static constexpr int32_t kNamedSlots = 4096;
    static int32_t TestNamedFlag(int32_t slot, int32_t expected) {
        if (slot < 0 || slot >= kNamedSlots) return 0;
        const int32_t value = int32_t((s_named[slot / 32] >> (slot % 32)) & 1u);
        return value == (expected != 0 ? 1 : 0) ? 1 : 0;
    }
    static void SetNamedFlag(int32_t slot, int32_t value) {
        if (slot < 0 || slot >= kNamedSlots) return;
        const uint32_t bit = 1u << (slot % 32);
        s_named[slot / 32] = value != 0 ? s_named[slot / 32] | bit : s_named[slot / 32] & ~bit;
    }

    // The (group, bit) pair of named-flag slot n; (-1, -1) for a slot outside the table.
    static ScenarioFlagRef GetNamedFlag(int32_t slot) {
        if (slot < 0 || slot >= kNamedSlots) return {-1, -1};
        return s_namedPairs[slot];
    }

    // Story flags by name.
    static constexpr int32_t kNamedByText = 32;
    static constexpr int32_t kNameBytes = 96;
    static int32_t IsFlagSetByName(const char* name) {
        if (name == nullptr) return 0;
        for (int32_t i = 0; i < kNamedByText; ++i)
            if (s_names[i][0] != '\0' && std::strcmp(s_names[i], name) == 0) return 1;
        return 0;
    }

    static inline bool s_exists = true;

    // Flag groups and counters by name (the heat-action table resolves its names through them). Minimal for
    // now: a short table of names that whoever knows them fills in.
    struct NamedGroup {
        char name[kNameBytes];
        int32_t group;
        int32_t bit;
    };
    static constexpr int32_t kNamedGroups = 32;
    // The group and bit of a named flag group: false, and both -1, when no group has the name.
    static bool FindGroupByName(const char* name, int32_t* group, int32_t* bit) {
        for (int32_t i = 0; name != nullptr && i < kNamedGroups; ++i) {
            if (s_groupNames[i].name[0] == '\0' || std::strcmp(s_groupNames[i].name, name) != 0) continue;
            if (group != nullptr) *group = s_groupNames[i].group;
            if (bit != nullptr) *bit = s_groupNames[i].bit;
            return true;
        }
        if (group != nullptr) *group = -1;
        if (bit != nullptr) *bit = -1;
        return false;
    }
    // The index of the scenario counter of that name, -1 when absent.
    static int32_t FindCounterByName(const char* name) {
        for (int32_t i = 0; name != nullptr && i < kNamedGroups; ++i)
            if (s_counterNames[i][0] != '\0' && std::strcmp(s_counterNames[i], name) == 0) return i;
        return -1;
    }
    // The index of a flag group by its name, -1 when absent.
    static int32_t GetGroupIndexByName(const char* name) {
        int32_t group = -1;
        return FindGroupByName(name, &group, nullptr) ? group : -1;
    }
    // The bit number of a flag named within a group, -1 when absent. Minimal for now: the names whoever
    // knows them stored in s_bitNames.
    struct BitName {
        int32_t group;
        int32_t bit;
        char name[48];
    };
    static constexpr int32_t kBitNames = 512;
    static int32_t FindBitByName(int32_t group, const char* name) {
        for (int32_t i = 0; name != nullptr && i < kBitNames; ++i)
            if (s_bitNames[i].name[0] != '\0' && s_bitNames[i].group == group && std::strcmp(s_bitNames[i].name, name) == 0)
                return s_bitNames[i].bit;
        return -1;
    }
    static inline BitName s_bitNames[kBitNames] = {};
    // The scenario data is loaded and in its running state. Minimal for now: what a caller set.
    static bool IsReady() { return s_ready; }
    static inline bool s_ready = true;
    // The deferred flag queue: changes applied together by FlushQueuedFlags (named slots and group bits).
    struct QueuedFlag {
        int32_t slot;  // a named slot, or -1 for a (group, bit) change
        int32_t group;
        int32_t bit;
        int32_t value;
    };
    static constexpr int32_t kQueueCapacity = 256;
    static void QueueNamedFlag(int32_t slot, int32_t value) { Queue(QueuedFlag{slot, -1, -1, value}); }
    static void QueueFlag(int32_t group, int32_t bit, int32_t value) { Queue(QueuedFlag{-1, group, bit, value}); }
    static int32_t QueuedCount() { return s_queued; }
    static void FlushQueuedFlags() {
        for (int32_t i = 0; i < s_queued; ++i) {
            const QueuedFlag& q = s_queue[i];
            if (q.slot >= 0)
                SetNamedFlag(q.slot, q.value);
            else
                SetFlag(q.group, q.bit, q.value != 0);
        }
        s_queued = 0;
    }
    static void Queue(const QueuedFlag& q) {
        if (s_queued < kQueueCapacity) s_queue[s_queued++] = q;
    }
    static inline QueuedFlag s_queue[kQueueCapacity] = {};
    static inline int32_t s_queued = 0;
    // The scenario the state reports as pending (-1 none) and its transient reset. Minimal for now (scenario
    // state): the pending scenario is what its owner (or a test) stores; the resets are counted.
    static int32_t GetPendingScenario() { return s_pendingScenario; }
    static inline int32_t s_pendingScenario = -1;
    static void ResetTransient() { ++s_transientResets; }
    static inline int32_t s_transientResets = 0;
    // Scenario counters: stop and zero one; the named-counter table gives the counter of an entry.
    static constexpr int32_t kCounters = 64;
    static void ResetCounting(int32_t counter) {
        if (counter >= 0 && counter < kCounters) s_counters[counter] = 0;
    }
    static int32_t GetCounter(int32_t counter) { return counter >= 0 && counter < kCounters ? s_counters[counter] : 0; }
    // Raises the counter of a named-counter entry.
    static void AddNamedCounter(int32_t entry, int32_t n) {
        const int32_t c = GetNamedCounter(entry);
        if (c >= 0 && c < kCounters) s_counters[c] += n;
    }
    static int32_t GetNamedCounter(int32_t entry) { return entry >= 0 && entry < 8 ? s_namedCounters[entry] : -1; }
    static inline int32_t s_counters[kCounters] = {};
    static inline int32_t s_namedCounters[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    static inline NamedGroup s_groupNames[kNamedGroups] = {};
    static inline char s_counterNames[kNamedGroups][kNameBytes] = {};

    // ---- counters and running timers the message scripts change. Minimal for now (scenario state): plain
    // values, counters clamped to 16 bits, timers counted by whoever advances them.
    static constexpr int32_t kTimers = 128;
    static void SetCounter(int32_t counter, int32_t value) {
        if (counter >= 0 && counter < kCounters) s_counters[counter] = int32_t(uint16_t(value));
    }
    static void AddCounter(int32_t counter, int32_t amount) {
        if (counter >= 0 && counter < kCounters) s_counters[counter] = int32_t(uint16_t(s_counters[counter] + amount));
    }
    static void StartCounting(int32_t timer) {
        if (timer >= 0 && timer < kTimers) s_timerRunning[timer] = 1;
    }
    static void InvalidateCounting(int32_t timer) {
        if (timer >= 0 && timer < kTimers) s_timerValues[timer] = -1, s_timerRunning[timer] = 0;
    }
    static void ClearCounting(int32_t timer) {
        if (timer >= 0 && timer < kTimers) s_timerValues[timer] = 0, s_timerRunning[timer] = 0;
    }
    static void AddValue32(int32_t timer, uint16_t amount) {
        if (timer >= 0 && timer < kTimers) s_timerValues[timer] += amount;
    }
    static inline int32_t s_timerValues[kTimers] = {};
    static inline uint8_t s_timerRunning[kTimers] = {};

    static inline uint32_t s_flags[kGroups] = {};
    // Word n of the scenario-state table (0 outside it). Minimal for now: the table is not loaded; its words
    // are whatever was stored in s_tableWords.
    static constexpr int32_t kTableWords = 1024;
    static int32_t GetTableWord(int32_t n) { return n >= 0 && n < kTableWords ? s_tableWords[n] : 0; }
    static inline int32_t s_tableWords[kTableWords] = {};
    static inline uint32_t s_named[kNamedSlots / 32] = {};
    static inline ScenarioFlagRef s_namedPairs[kNamedSlots] = {};
    static inline char s_names[kNamedByText][kNameBytes] = {};
};

// The scenario state object the boot load makes for the whole game and takes down at its unload. Minimal
// for now: the flags are static and stay readable either way (Exists answers as before); creating and
// destroying only mark whether the boot load holds the object.
inline bool g_ScenarioStateHeld = false;
inline void ScenarioStateCreate() { g_ScenarioStateHeld = true; }
inline void ScenarioStateDestroy() { g_ScenarioStateHeld = false; }

// Sets or clears a story flag found by its name (names that do not fit are ignored).
inline void SetScenarioFlagByName(const char* name, int32_t value) {
    if (name == nullptr || std::strlen(name) >= CScenarioState::kNameBytes) return;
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

// Keeps the scenario state's tables that stand in while no state object lives (named flags and their
// pairs, the flag groups, the counters, the names, the queued flags, the talk signal) for the life of the
// scope: whatever a test sets there is put back when the scope ends, so the next test starts from the same
// tables. With `clear` the tables start empty and the named counters at their first entries, as in a fresh
// process.
#pragma once

#include <cstring>
#include <type_traits>
#include <vector>

#include "src/msg/scenario_state.h"

namespace zelk_test {

class ScenarioTablesScope {
public:
    explicit ScenarioTablesScope(bool clear = false) {
        Each([this](void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            m_saved.insert(m_saved.end(), b, b + n);
        });
        if (!clear) return;
        Each([](void* p, size_t n) { std::memset(p, 0, n); });
        for (int32_t i = 0; i < 8; ++i) CScenarioState::s_namedCounters[i] = i;
    }
    ~ScenarioTablesScope() {
        size_t at = 0;
        Each([this, &at](void* p, size_t n) {
            std::memcpy(p, m_saved.data() + at, n);
            at += n;
        });
    }
    ScenarioTablesScope(const ScenarioTablesScope&) = delete;
    ScenarioTablesScope& operator=(const ScenarioTablesScope&) = delete;

private:
    template <class F>
    static void Each(F&& f) {
        Add(f, CScenarioState::s_queue);
        Add(f, CScenarioState::s_queued);
        Add(f, CScenarioState::s_bitNames);
        Add(f, CScenarioState::s_counters);
        Add(f, CScenarioState::s_namedCounters);
        Add(f, CScenarioState::s_groupNames);
        Add(f, CScenarioState::s_counterNames);
        Add(f, CScenarioState::s_flags);
        Add(f, CScenarioState::s_tableWords);
        Add(f, CScenarioState::s_named);
        Add(f, CScenarioState::s_namedPairs);
        Add(f, CScenarioState::s_names);
        Add(f, CScenarioState::s_talkSignal);
    }
    template <class F, class T>
    static void Add(F& f, T& table) {
        static_assert(std::is_trivially_copyable_v<T>);
        f(static_cast<void*>(&table), sizeof table);
    }
    std::vector<uint8_t> m_saved;
};

}  // namespace zelk_test

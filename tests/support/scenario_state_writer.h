// Writes "scenario_state.bin" images (big-endian, the only byte order the format has) for tests and fuzz
// seeds: flag groups with their flag names, conditions, timers, counters and the three named tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct ScenarioStateDesc {
    struct Group {
        std::string name;
        std::vector<std::string> flags;
        int64_t firstBit = -1;  // -1: right after the previous group's flags
    };
    struct Term {
        uint16_t group;
        uint8_t bit;
        uint8_t expected;
    };
    struct Timer {
        std::string name;
        uint8_t countInFlaggedMissions = 0;
        uint8_t countDuringTalk = 0;
    };
    struct Counter {
        std::string name;
        int16_t minimum;
        int16_t maximum;
    };
    struct Named {
        uint16_t index;
        uint16_t second;
    };
    uint32_t version = 1;
    std::vector<Group> groups;
    std::vector<std::vector<Term>> conditions;
    std::vector<Timer> timers;
    std::vector<Counter> counters;
    std::vector<Named> namedFlags;
    std::vector<Named> namedTimers;
    std::vector<Named> namedCounters;
};

std::vector<uint8_t> write_scenario_state(const ScenarioStateDesc& desc);

// Header field offsets, for tests that damage an image.
constexpr size_t kScenarioStateGroupCountAt = 8;
constexpr size_t kScenarioStateGroupTableAt = 12;
constexpr size_t kScenarioStateTimerCountAt = 24;
constexpr size_t kScenarioStateCounterCountAt = 32;
constexpr size_t kScenarioStateNamedFlagTableAt = 44;

// Reads and writes a big-endian word of an image.
uint32_t scenario_state_word(const std::vector<uint8_t>& image, size_t at);
void put_scenario_state_word(std::vector<uint8_t>& image, size_t at, uint32_t value);

}  // namespace zelk_test

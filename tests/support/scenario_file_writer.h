// Writes the scenario folder's tables for tests and fuzz seeds: "scenario.bin" and "player_pos.bin", both
// big-endian with file offsets, the only byte order they have. Bad files are made by breaking a field of a
// built file (put_be32 with the offsets below).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelk_test {

// One word of a parameter or condition list: a number, or a string that the writer places and points to.
struct ScenarioWord {
    int32_t value = 0;
    std::optional<std::string> text;
    ScenarioWord(int32_t v) : value(v) {}  // NOLINT: lists are written as plain numbers
    ScenarioWord(const char* s) : text(std::string(s)) {}  // NOLINT
};
// An item of a list: the kind's opening word (sign bit set) and its arguments.
std::vector<ScenarioWord> scenario_item(int32_t kind, std::vector<ScenarioWord> args);
// Lists joined in order.
std::vector<ScenarioWord> scenario_list(std::initializer_list<std::vector<ScenarioWord>> items);

struct ScenarioEntrySpec {
    int32_t kind = 0;
    std::optional<std::string> name;
    int32_t missionType = 0;
    std::optional<std::string> trigger;
    int32_t next = -1;
    std::vector<ScenarioWord> params;
    int32_t category = 0;
    int32_t flagGroup = -1, flagBit = -1;
    std::vector<ScenarioWord> conditions;
};
struct ScenarioGroupSpec {
    std::optional<std::string> name;
    int32_t kind = 0;
    uint32_t number = 0;  // the group number; its high byte is normally the kind
    uint32_t first = 0;
    std::optional<uint32_t> end;  // default: first + entry count
    std::vector<ScenarioEntrySpec> entries;
};
struct ScenarioFileSpec {
    std::vector<ScenarioGroupSpec> groups;
    std::vector<uint32_t> triggerGroups;
    std::optional<uint32_t> scenarioCount;  // default: every entry
};
// Header, one chapter over all groups, the group table, the entries, the lists, the trigger list, the strings.
std::string write_scenario_data(const ScenarioFileSpec& spec);
constexpr size_t kScenarioChapterCountAt = 8;
constexpr size_t kScenarioGroupTableAt = 20;
constexpr size_t kScenarioGroupCountAt = 24;
constexpr size_t kScenarioTriggerCountAt = 32;
// Byte offset of group n's record and of entry e (counted over all groups) in a written file.
size_t scenario_group_at(const ScenarioFileSpec& spec, size_t n);
size_t scenario_entry_at(const ScenarioFileSpec& spec, size_t e);

struct PlayerPosSpec {
    std::optional<std::string> name;
    float position[3] = {0, 0, 0};
    uint32_t valueA = 0, valueB = 0;
    float second[3] = {0, 0, 0};
    uint32_t useSecond = 0;
};
std::string write_player_pos(const std::vector<PlayerPosSpec>& entries);
constexpr size_t kPlayerPosCountAt = 4;

// Big-endian word at a byte offset of a built file (for tests that break one field).
void put_be32_at(std::string& bytes, size_t offset, uint32_t value);

}  // namespace zelk_test

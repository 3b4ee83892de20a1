// Builds the big-endian heat-action files for tests: the table "hact_csv.bin" (header, tables A-E in one
// word area, then the names) and an event timeline "hact_tev.bin" (header, event and second tables, then a
// text area). The layout tells where everything was put, so that tests can follow converted offsets.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zelk_test {

struct HactConditionSpec {  // table C, 80 bytes: kind at 4, name at 32
    uint32_t kind = 0;
    std::string name;
};
struct HactFlagSpec {  // table D, 64 bytes: first word, names at 4, 8, 12
    uint32_t first = 0;
    std::string names[3];
};
struct HactActorSubSpec {  // table E, 48 bytes: kind at 0, name at 4
    uint32_t kind = 0;
    std::string name;
};
struct HactActorSpec {  // table B, 80 bytes: sub-list at 72/76
    std::vector<HactActorSubSpec> subs;
};
struct HactEntrySpec {  // table A, 96 bytes: name at 0, actors at 64/68, conditions at 72/76, flags at 80/84
    std::string name;
    std::vector<HactActorSpec> actors;
    std::vector<HactConditionSpec> conditions;
    std::vector<HactFlagSpec> flags;
};
struct HactCsvSpec {
    std::vector<HactEntrySpec> entries;
    bool further_area = true;  // header word 11 points at the names; else 0
};
struct HactCsvLayout {
    uint32_t tables[5] = {};  // file offsets of tables A-E (0 when empty)
    uint32_t counts[5] = {};
    uint32_t area_bytes = 0;
    uint32_t names = 0;  // where the names start
};
std::string write_hact_csv(const HactCsvSpec& spec, HactCsvLayout* layout = nullptr);

// An offset field of a timeline entry: kTevNone writes 0, kTevMinusOne writes -1, any other value is a
// place in the text area.
constexpr int64_t kTevNone = -2;
constexpr int64_t kTevMinusOne = -1;

struct HactEventSpec {
    uint32_t kind = 0;
    std::vector<std::pair<uint32_t, int64_t>> offsets;  // (byte in the entry, value)
    std::string text;                                  // written at byte 32 (kind 6 keeps it as written)
    uint32_t word360 = 0;                              // a word at byte 360, which is no offset
};
struct HactSecondSpec {
    uint32_t kind = 0;
    int64_t offset4 = kTevNone;
    std::string text;  // written at byte 20
};
struct HactTevSpec {
    std::vector<HactEventSpec> events;
    std::vector<HactSecondSpec> seconds;
    std::vector<std::pair<uint32_t, int64_t>> header_offsets;  // (header word, value) for words 4, 5, 7, 9, 31
    uint32_t text_bytes = 64;
};
struct HactTevLayout {
    uint32_t events = 0;
    uint32_t seconds = 0;
    uint32_t area_bytes = 0;
    uint32_t text = 0;
};
std::string write_hact_tev(const HactTevSpec& spec, HactTevLayout* layout = nullptr);

uint32_t hact_word(const std::string& bytes, size_t offset);
void hact_set_word(std::string& bytes, size_t offset, uint32_t value);

}  // namespace zelk_test

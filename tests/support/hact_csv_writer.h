// Writes the heat-action table "hact_csv.bin" field by field for tests: big-endian words, file offsets (0
// none), a 16-byte header, the 48-byte root, the table block (entries, then the pools of actor requirements,
// effect definitions, situation conditions and actor conditions) and the string area. The layout tells where
// everything went, so that bad-data tests can damage one field.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zelk_test {

// The bits of a float parameter.
inline uint32_t hact_f32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

struct HActCsvActorCond {
    int32_t type = 0;
    std::string names[3];
    uint32_t params[8] = {};  // +16 onward
};
struct HActCsvActor {
    std::string actorName;
    std::string modelName;
    uint32_t kindSet[8] = {};
    uint32_t situationMask[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};  // all set: matches anything
    uint32_t weaponMask[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    int32_t rangeId = 31;
    int32_t selector = 0;
    uint32_t actorFlags = 0;
    int32_t value = 0;
    std::vector<HActCsvActorCond> conds;
    // Admits every fighter kind below 254.
    HActCsvActor& AnyKind();
};
struct HActCsvEffect {
    std::string name;
    int32_t type = 0;
    std::string names[5];  // +32..+48
    uint32_t params[5] = {};  // +52..+68: p1..p5
};
struct HActCsvSituation {
    int32_t type = 5;
    std::string names[3];
    uint32_t words[12] = {};  // +16..+63
};
struct HActCsvEntry {
    std::string name;
    int32_t archiveNo = 0;
    int32_t kind = 4;
    uint32_t priority = 0;
    uint32_t flags = 0;
    int32_t originMode = 0;
    std::vector<HActCsvActor> actors;
    bool actorsRef = true;  // false: the actor reference is 0
    std::vector<HActCsvEffect> effects;
    std::vector<HActCsvSituation> situations;
    bool situationsRef = true;  // false: the situation reference is 0
};
struct HActCsvSpec {
    std::vector<HActCsvEntry> entries;
};
struct HActCsvLayout {
    uint32_t entries = 0;  // file offset of the entry array
    uint32_t actorPool = 0, effectPool = 0, situationPool = 0, condPool = 0;
    uint32_t tableSize = 0;
    uint32_t strings = 0;
    std::vector<uint32_t> entryActors;  // per entry: file offset of its first actor requirement
};

std::string write_hact_table(const HActCsvSpec& spec, HActCsvLayout* layout = nullptr);
// Big-endian word access into a written file.
void hact_table_put(std::string& file, uint32_t at, uint32_t value);
uint32_t hact_table_get(const std::string& file, uint32_t at);

}  // namespace zelk_test

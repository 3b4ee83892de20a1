// Crowd-voice cue tables: cue 0 of runs of consecutive cue sheets.
#include "src/vosk_physics/voice_cues.h"

#include <initializer_list>
#include <vector>

namespace ops {

namespace {
namespace voice_cues {

// Sheet numbers, with both ends included; a single sheet repeats its number, as in {1156, 1156}.
struct Run {
    uint32_t first, last;
};

// Spells each run out as one id per sheet, with the sheet in the high half and cue 0 in the low
// half. {1099, 1100} becomes 1099 << 16 and 1100 << 16.
VoiceCueList make(std::vector<uint32_t>& store, std::initializer_list<Run> runs) {
    std::vector<uint32_t> ids;
    for (const Run& r : runs)
        for (uint32_t s = r.first; s <= r.last; ++s) ids.push_back(s << 16);
    // An empty list still gets one id of 0, so its count is never zero and the picks can take a
    // remainder by it.
    if (ids.empty()) ids.push_back(0);
    // Lists live in one growing store; pointers are fixed after the last list is made (see Tables()).
    const uint64_t at = store.size();
    store.insert(store.end(), ids.begin(), ids.end());
    // What goes into the pointer here is an index into the store, not an address. It must not be
    // read before the constructor has turned it into one.
    return VoiceCueList{reinterpret_cast<const uint32_t*>(at), ids.size()};
}

// Holds pointers into itself (general_pointer, the rows, every list's cues), so a copied instance
// would still point at the first one. tables() therefore builds it in place.
struct Tables {
    std::vector<uint32_t> store;
    VoiceCueList general[kGeneralVoiceLists];
    // Kept as a member because GetGeneralVoiceCues hands out the address of a pointer to the
    // lists, not the lists themselves.
    const VoiceCueList* general_pointer = general;
    VoiceCueList row0[9][kAreaVoiceColumns];
    VoiceCueList row1[13][kAreaVoiceColumns];
    VoiceCueList row2[1][kAreaVoiceColumns];
    AreaVoiceRow rows[kAreaVoiceRows];

    // Fills one entry. Columns 1 and 3 take no runs, so they hold the lone 0 id.
    void cell(VoiceCueList (*row)[kAreaVoiceColumns], uint32_t e, std::initializer_list<Run> c0,
              std::initializer_list<Run> c2) {
        row[e][0] = make(store, c0);
        row[e][1] = make(store, {});
        row[e][2] = make(store, c2);
        row[e][3] = make(store, {});
    }

    Tables() {
        // Only spares reallocation; the lists hold offsets while the store grows, so a larger
        // table would still come out right.
        store.reserve(1024);
        general[0] = make(store, {{1101, 1105}, {1592, 1602}, {2145, 2185}});
        general[1] = make(store, {});
        general[2] = make(store, {{1099, 1100}, {1578, 1591}, {2120, 2144}});
        general[3] = make(store, {});
        cell(row0, 0, {}, {});
        cell(row0, 1, {{1094, 1098}, {1164, 1168}, {2118, 2119}}, {{1091, 1093}, {1159, 1163}});
        cell(row0, 2, {{1086, 1090}, {1157, 1158}, {2113, 2117}}, {{1082, 1085}, {1156, 1156}, {2112, 2112}});
        cell(row0, 3, {}, {});
        cell(row0, 4, {{1758, 1771}}, {{1756, 1757}});
        cell(row0, 5, {{2107, 2111}}, {{2104, 2106}});
        cell(row0, 6, {{1742, 1755}}, {{1737, 1741}});
        cell(row0, 7, {{1938, 2103}}, {{1772, 1937}});
        cell(row0, 8, {}, {});
        cell(row1, 0, {}, {});
        cell(row1, 1, {{1607, 1617}, {2201, 2214}}, {{1603, 1606}, {2193, 2200}});
        cell(row1, 2, {{2229, 2234}}, {{2225, 2228}});
        cell(row1, 3, {{1107, 1107}, {1131, 1139}, {2218, 2224}}, {{1106, 1106}, {1142, 1150}, {2215, 2217}});
        cell(row1, 4, {}, {});
        cell(row1, 5, {{2271, 2276}}, {{2265, 2270}});
        cell(row1, 6, {{2280, 2284}}, {{2277, 2279}});
        cell(row1, 7, {{1622, 1627}, {2239, 2243}}, {{1618, 1621}, {2235, 2238}});
        cell(row1, 8, {{2252, 2259}}, {{2244, 2251}});
        cell(row1, 9, {{2262, 2264}}, {{2260, 2261}});
        cell(row1, 10, {}, {});
        cell(row1, 11, {}, {});
        cell(row1, 12, {{2186, 2192}}, {});
        cell(row2, 0, {}, {});
        // The store no longer grows: turn the stored offsets into addresses.
        auto fix = [this](VoiceCueList& l) { l.cues = store.data() + reinterpret_cast<uint64_t>(l.cues); };
        // Each list must pass through fix exactly once, since a second pass would add the store's
        // address again.
        for (VoiceCueList& l : general) fix(l);
        for (auto& e : row0) for (VoiceCueList& l : e) fix(l);
        for (auto& e : row1) for (VoiceCueList& l : e) fix(l);
        for (auto& e : row2) for (VoiceCueList& l : e) fix(l);
        // The counts repeat the array sizes above and are the bound PickAreaVoiceCue checks, so
        // they change together.
        rows[0] = AreaVoiceRow{row0, 9};
        rows[1] = AreaVoiceRow{row1, 13};
        rows[2] = AreaVoiceRow{row2, 1};
    }
};

// Built on the first call; the language makes that initialisation happen once even when several
// threads ask.
const Tables& tables() {
    static const Tables t;
    return t;
}

// Stores the new state and returns it, so successive picks through the same generator follow one
// sequence: 0, 127, 10922.
uint32_t next(uint32_t* x) {
    *x = (*x * 85u + 127u) & 0x7FFFu;
    return *x;
}

}  // namespace voice_cues
}  // namespace

const AreaVoiceRow* GetAreaVoiceCues() { return voice_cues::tables().rows; }
const VoiceCueList* const* GetGeneralVoiceCues() { return &voice_cues::tables().general_pointer; }

uint32_t PickGeneralVoiceCue(uint32_t index, uint32_t* generator) {
    if (index >= kGeneralVoiceLists) return 0;
    const VoiceCueList& l = (*GetGeneralVoiceCues())[index];
    // General list 2 has 2 + 14 + 25 = 41 ids. A generator at 0 steps to 127, 127 % 41 is 4, and
    // the fifth id is sheet 1580.
    return l.cues[voice_cues::next(generator) % l.count];
}

// Indices out of range answer 0 and leave the generator where it was, while a list without runs
// also answers 0 but advances it. The entry is checked against its own row, because the rows
// differ in length.
uint32_t PickAreaVoiceCue(uint32_t row, uint32_t entry, uint32_t column, uint32_t* generator) {
    if (row >= kAreaVoiceRows || column >= kAreaVoiceColumns) return 0;
    const AreaVoiceRow& r = GetAreaVoiceCues()[row];
    if (entry >= r.entry_count) return 0;
    const VoiceCueList& l = r.entries[entry][column];
    return l.cues[voice_cues::next(generator) % l.count];
}

}  // namespace ops

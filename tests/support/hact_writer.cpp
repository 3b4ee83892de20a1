/*
 * Each writer builds a whole file in one string of big-endian words and, when asked, reports where
 * the parts landed. The table writer counts all records first, so that each table has its place
 * before anything is written, then walks the entries depth-first, handing out records by running
 * index, and patches the name offsets at the end. The timeline writer knows its text offset from
 * the two record counts alone and writes offsets directly. Both lean on zero-filled buffers: a
 * field that is not written reads as 0.
 */
#include "tests/support/hact_writer.h"

#include <map>

namespace zelk_test {
namespace {
namespace hact_writer {

// Grows the string with zeros when the word reaches past its end: a word at 10 in a 12-byte string
// makes it 14 bytes long. hact_set_word grows its string in the same way.
void Put(std::string& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4, '\0');
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

// Names after the word area, each written once.
struct Names {
    std::string bytes;
    std::map<std::string, uint32_t> at;
    // Returns a place relative to the first name, not a file offset. Adding "ab", "c" and "ab"
    // gives 0, 3 and 0. As 0 is a valid place, an empty string is marked by UINT32_MAX instead,
    // and its field then stays 0.
    uint32_t Add(const std::string& s) {
        if (s.empty()) return UINT32_MAX;
        auto it = at.find(s);
        if (it != at.end()) return it->second;
        const uint32_t p = uint32_t(bytes.size());
        bytes += s;
        bytes += '\0';
        at[s] = p;
        return p;
    }
};

}  // namespace hact_writer
}  // namespace

// The casts through uint8_t keep bytes from 0x80 up from being sign-extended into the higher
// bytes. Nothing is bounds-checked, so all four bytes must lie inside the string.
uint32_t hact_word(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}
void hact_set_word(std::string& b, size_t at, uint32_t v) { hact_writer::Put(b, at, v); }

std::string write_hact_csv(const HactCsvSpec& spec, HactCsvLayout* layout) {
    using namespace hact_writer;
    // Record sizes of tables A to E; counts, tables and next use the same index.
    constexpr uint32_t kBytes[5] = {96, 80, 80, 64, 48};
    uint32_t counts[5] = {uint32_t(spec.entries.size()), 0, 0, 0, 0};
    for (const HactEntrySpec& e : spec.entries) {
        counts[1] += uint32_t(e.actors.size());
        counts[2] += uint32_t(e.conditions.size());
        counts[3] += uint32_t(e.flags.size());
        for (const HactActorSpec& a : e.actors) counts[4] += uint32_t(a.subs.size());
    }
    uint32_t tables[5] = {};
    uint32_t cursor = 64;
    for (int t = 0; t < 5; ++t) {
        // An empty table gets offset 0 and takes no room. One entry with two conditions and
        // nothing else puts A at 64, C at 64 + 96 = 160 and the names at 160 + 2 * 80 = 320.
        tables[t] = counts[t] != 0 ? cursor : 0;
        cursor += counts[t] * kBytes[t];
    }
    const uint32_t areaEnd = cursor;
    Names names;
    std::string b(areaEnd, '\0');
    uint32_t next[5] = {};
    auto slot = [&](int t) { return tables[t] + (next[t]++) * kBytes[t]; };
    // Name fields are filled once the names' place is known.
    std::vector<std::pair<uint32_t, uint32_t>> nameFields;  // (field, place in the names)
    auto name = [&](uint32_t field, const std::string& s) {
        const uint32_t p = names.Add(s);
        if (p != UINT32_MAX) nameFields.push_back({field, p});
    };
    for (const HactEntrySpec& e : spec.entries) {
        const uint32_t a = slot(0);
        name(a, e.name);
        Put(b, a + 68, uint32_t(e.actors.size()));
        // The list offset has to be taken before the loop, while next[1] is still the index of
        // this entry's first actor. If earlier entries used two actors, it is tables[1] + 160. The
        // sub-lists, conditions and flags follow the same pattern, which keeps each owner's
        // records contiguous.
        if (!e.actors.empty()) Put(b, a + 64, tables[1] + next[1] * kBytes[1]);
        for (const HactActorSpec& actor : e.actors) {
            const uint32_t r = slot(1);
            Put(b, r + 76, uint32_t(actor.subs.size()));
            if (!actor.subs.empty()) Put(b, r + 72, tables[4] + next[4] * kBytes[4]);
            for (const HactActorSubSpec& s : actor.subs) {
                const uint32_t q = slot(4);
                Put(b, q, s.kind);
                name(q + 4, s.name);
            }
        }
        Put(b, a + 76, uint32_t(e.conditions.size()));
        if (!e.conditions.empty()) Put(b, a + 72, tables[2] + next[2] * kBytes[2]);
        for (const HactConditionSpec& c : e.conditions) {
            const uint32_t r = slot(2);
            Put(b, r + 4, c.kind);
            name(r + 32, c.name);
            Put(b, r + 60, 0x5EEDu);
            Put(b, r + 64, 0x5EEDu);
        }
        Put(b, a + 84, uint32_t(e.flags.size()));
        if (!e.flags.empty()) Put(b, a + 80, tables[3] + next[3] * kBytes[3]);
        for (const HactFlagSpec& f : e.flags) {
            const uint32_t r = slot(3);
            Put(b, r, f.first);
            for (int k = 0; k < 3; ++k) {
                name(r + 4 + 4 * k, f.names[k]);
                Put(b, r + 16 + 4 * k, 0x5EEDu);
                Put(b, r + 28 + 4 * k, 0x5EEDu);
            }
        }
    }
    // Without names, four zero bytes keep areaEnd an offset inside the file.
    if (names.bytes.empty()) names.bytes = std::string(4, '\0');
    b += names.bytes;
    for (const auto& [field, p] : nameFields) Put(b, field, areaEnd + p);
    for (int t = 0; t < 5; ++t) {
        Put(b, 16 + 8 * t, tables[t]);
        Put(b, 20 + 8 * t, counts[t]);
    }
    // The size counts from the end of the 64-byte header and leaves the names out: 320 - 64 = 256
    // in the example above.
    Put(b, 16 + 40, areaEnd - 64);
    Put(b, 16 + 44, spec.further_area ? areaEnd : 0);
    for (uint32_t i = 0; i < 4; ++i) Put(b, i * 4, 0x48414300u + i);
    if (layout != nullptr) {
        for (int t = 0; t < 5; ++t) {
            layout->tables[t] = tables[t];
            layout->counts[t] = counts[t];
        }
        layout->area_bytes = areaEnd - 64;
        layout->names = areaEnd;
    }
    return b;
}

std::string write_hact_tev(const HactTevSpec& spec, HactTevLayout* layout) {
    using namespace hact_writer;
    constexpr uint32_t kHeaderEnd = 16 + 32 * 4;
    const uint32_t events = kHeaderEnd;
    const uint32_t seconds = events + uint32_t(spec.events.size()) * 384;
    const uint32_t text = seconds + uint32_t(spec.seconds.size()) * 336;
    std::string b(text + spec.text_bytes, '\0');
    for (uint32_t i = 0; i < spec.text_bytes; ++i) b[text + i] = char('a' + i % 26);
    // Places are not checked against text_bytes. With one event and no second records the text
    // starts at 144 + 384 = 528, so the value 5 becomes 533, and 0 means the first text byte.
    auto value = [&](int64_t v) {
        return v == kTevNone ? 0u : v == kTevMinusOne ? 0xFFFFFFFFu : text + uint32_t(v);
    };
    Put(b, 16, spec.events.empty() ? 0 : events);
    Put(b, 20, uint32_t(spec.events.size()));
    Put(b, 24, spec.seconds.empty() ? 0 : seconds);
    Put(b, 28, uint32_t(spec.seconds.size()));
    Put(b, 16 + 44, text - kHeaderEnd);
    // Runs after the computed words, so a pair that names word 0 to 3 or 11 replaces the value
    // written above.
    for (const auto& [word, v] : spec.header_offsets) Put(b, 16 + 4 * word, value(v));
    for (size_t i = 0; i < spec.events.size(); ++i) {
        const HactEventSpec& e = spec.events[i];
        const uint32_t at = events + uint32_t(i) * 384;
        Put(b, at + 24, e.kind);
        // The order decides overlaps: an offset at byte 24 replaces the kind, while the text and
        // word360 overwrite offsets that fall on their bytes. The text is cut at 256 bytes, and a
        // text of that length gets no terminator of its own.
        for (const auto& [field, v] : e.offsets) Put(b, at + field, value(v));
        for (size_t k = 0; k < e.text.size() && k < 256; ++k) b[at + 32 + k] = e.text[k];
        Put(b, at + 360, e.word360);
    }
    for (size_t i = 0; i < spec.seconds.size(); ++i) {
        const HactSecondSpec& s = spec.seconds[i];
        const uint32_t at = seconds + uint32_t(i) * 336;
        Put(b, at + 4, value(s.offset4));
        Put(b, at + 16, s.kind);
        for (size_t k = 0; k < s.text.size() && k < 252; ++k) b[at + 20 + k] = s.text[k];
    }
    if (layout != nullptr) {
        // The table places are reported even for empty tables, where the header holds 0.
        layout->events = events;
        layout->seconds = seconds;
        layout->area_bytes = text - kHeaderEnd;
        layout->text = text;
    }
    return b;
}

}  // namespace zelk_test

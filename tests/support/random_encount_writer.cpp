/*
 * The table is built by growing one string: each section is appended as zeros, its offset and
 * count go into the header, and its fields are then filled in place. Positions are kept as
 * offsets, not pointers, because appending may move the string's storage. Lists and texts need two
 * passes, since their records hold offsets of data that is appended later.
 */
#include "tests/support/random_encount_writer.h"

namespace zelk_test {

// The cast to uint8_t stops a byte of 0x80 or more from sign-extending into the higher bits. Bytes
// 00 00 01 2C read as 300; all four must lie inside the string.
uint32_t read_be32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

void write_be32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (24 - 8 * i));
}

namespace {
namespace encount_writer {

uint32_t Append(std::string& b, size_t bytes) {
    const uint32_t at = uint32_t(b.size());
    b.append(bytes, '\0');
    return at;
}

// Pair 3, for example, fills bytes 24 to 31. An empty table gets offset 0 rather than the position
// where it would have started.
void Header(std::string& b, int pair, uint32_t at, uint32_t count) {
    write_be32(b, size_t(pair) * 8, count != 0 ? at : 0);
    write_be32(b, size_t(pair) * 8 + 4, count);
}

}  // namespace encount_writer
}  // namespace

std::string write_random_encount(const RandomEncountSpec& spec) {
    using namespace encount_writer;
    // The header is reserved up front so that offsets count from the file start. Pair 5 stays zero
    // when no grid is written.
    std::string b(48, '\0');
    struct TextFix {
        size_t field;
        std::string text;
    };
    std::vector<TextFix> texts;

    uint32_t at = Append(b, spec.stages.size() * 32);
    Header(b, 0, at, uint32_t(spec.stages.size()));
    for (size_t i = 0; i < spec.stages.size(); ++i) {
        const EncounterStageSpec& s = spec.stages[i];
        // These six words fill 24 of the record's 32 bytes; the last eight stay zero.
        const uint32_t w[6] = {s.groupA, s.bitA, s.groupB, s.bitB, s.rank, s.density};
        for (int k = 0; k < 6; ++k) write_be32(b, at + i * 32 + size_t(k) * 4, w[k]);
    }
    at = Append(b, spec.areas.size() * 16);
    Header(b, 1, at, uint32_t(spec.areas.size()));
    for (size_t i = 0; i < spec.areas.size(); ++i) {
        const EncounterAreaSpec& a = spec.areas[i];
        const size_t r = at + i * 16;
        write_be32(b, r, a.areaId);
        // The weights take bytes 4 to 8, directly before the rank at 9; byte 15 is left zero.
        for (int k = 0; k < 5; ++k) b[r + 4 + size_t(k)] = char(a.weights[size_t(k)]);
        b[r + 9] = char(a.rank);
        for (int k = 0; k < 5; ++k) b[r + 10 + size_t(k)] = char(a.battle[size_t(k)]);
    }
    at = Append(b, spec.sizes.size() * 8);
    Header(b, 2, at, uint32_t(spec.sizes.size()));
    for (size_t i = 0; i < spec.sizes.size(); ++i) {
        const EncounterSizeSpec& s = spec.sizes[i];
        const size_t r = at + i * 8;
        write_be32(b, r, s.rank);
        b[r + 4] = char(s.ordinaryMin);
        b[r + 5] = char(s.ordinaryMax);
        b[r + 6] = char(s.coreMin);
        b[r + 7] = char(s.coreMax);
    }
    // All list records are reserved together before any entries, which keeps them contiguous.
    // Their entry offsets are filled in further down, once the entries have a place.
    const uint32_t listsAt = Append(b, spec.lists.size() * 32);
    Header(b, 3, listsAt, uint32_t(spec.lists.size()));
    auto writeEntries = [&](const std::vector<EncounterEntrySpec>& entries) {
        const uint32_t e = Append(b, entries.size() * 24);
        for (size_t i = 0; i < entries.size(); ++i) {
            const EncounterEntrySpec& s = entries[i];
            const size_t r = e + i * 24;
            // Only the position of the offset field is noted here. Appending the text now would
            // put it among the entry blocks, and a field without text keeps offset 0.
            if (!s.group.empty()) texts.push_back({r, s.group});
            if (!s.list.empty()) texts.push_back({r + 4, s.list});
            if (!s.held.empty()) texts.push_back({r + 8, s.held});
            write_be32(b, r + 12, s.baseValueA);
            const uint8_t bytes[6] = {s.boss, s.core, s.kindKey, s.minRank, s.maxRank, s.fighterKind};
            for (int k = 0; k < 6; ++k) b[r + 16 + size_t(k)] = char(bytes[k]);
        }
        // An empty list reports offset 0, although the append returned the current end of the
        // string.
        return entries.empty() ? 0u : e;
    };
    for (size_t i = 0; i < spec.lists.size(); ++i) {
        const EncounterListSpec& l = spec.lists[i];
        uint32_t aAt = 0, bAt = 0;
        if (l.bBeforeA) {
            bAt = writeEntries(l.b);
            Append(b, 24);  // a gap: list B does not end where list A starts
            aAt = writeEntries(l.a);
        } else {
            aAt = writeEntries(l.a);
            bAt = writeEntries(l.b);
        }
        const size_t r = listsAt + i * 32;
        write_be32(b, r + 4, aAt);
        write_be32(b, r + 8, uint32_t(l.a.size()));
        write_be32(b, r + 16, bAt);
        write_be32(b, r + 20, uint32_t(l.b.size()));
    }
    at = Append(b, spec.weights.size() * 32);
    Header(b, 4, at, uint32_t(spec.weights.size()));
    for (size_t i = 0; i < spec.weights.size(); ++i) {
        const EncounterWeightSpec& w = spec.weights[i];
        const size_t r = at + i * 32;
        write_be32(b, r, w.key);
        for (int k = 0; k < 5; ++k) write_be32(b, r + 4 + size_t(k) * 4, w.weights[size_t(k)]);
        // The total is stored as given and not summed from the weights, so a test can make the two
        // disagree.
        write_be32(b, r + 24, w.total);
    }
    if (spec.grid) {
        // The grid entry holds five cell offsets at bytes 0 to 16, then the width and height. The
        // number of cells is not compared with width times height.
        const uint32_t g = Append(b, 32);
        Header(b, 5, g, 1);
        write_be32(b, g + 20, spec.gridWidth);
        write_be32(b, g + 24, spec.gridHeight);
        for (int k = 0; k < 5; ++k) {
            const std::vector<uint32_t>& cells = spec.grids[size_t(k)];
            if (cells.empty()) continue;
            const uint32_t c = Append(b, cells.size() * 4);
            for (size_t j = 0; j < cells.size(); ++j) write_be32(b, c + j * 4, cells[j]);
            write_be32(b, g + size_t(k) * 4, c);
        }
    }
    // Texts come last, each with a terminating zero, and equal texts are stored separately. The
    // noted field positions are still valid because the string has only grown at its end since
    // then.
    for (const TextFix& t : texts) {
        const uint32_t s = Append(b, t.text.size() + 1);
        b.replace(s, t.text.size(), t.text);
        write_be32(b, t.field, s);
    }
    return b;
}

}  // namespace zelk_test

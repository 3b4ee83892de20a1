/*
 * Lays the table out in two passes: the first counts records to fix where each pool begins, the
 * second fills a zeroed buffer entry by entry. Text goes behind the table block, so fields that
 * refer to it are collected in Strings and patched as each text is appended. Records of all
 * entries share the pools, and running indices keep each entry's run contiguous.
 */
#include "tests/support/hact_csv_writer.h"

#include <cstring>

namespace zelk_test {

namespace {
namespace hact_csv_writer {

// Overwrites in place and does not grow the string, so at + 4 must not exceed its size.
void PutBE(std::string& b, uint32_t at, uint32_t v) {
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

// Strings are appended after the table block; a reference to one is fixed when the area is written.
struct Strings {
    std::vector<std::pair<uint32_t, std::string>> refs;  // field position, text
    // An empty text is not recorded, so its field keeps the 0 that the buffer was filled with.
    void Ref(uint32_t field, const std::string& text) {
        if (!text.empty()) refs.push_back({field, text});
    }
};

}  // namespace hact_csv_writer
}  // namespace

HActCsvActor& HActCsvActor::AnyKind() {
    for (uint32_t& w : kindSet) w = 0xFFFFFFFFu;
    // Bits are numbered from the most significant end of each word, so the two lowest bits of word
    // 7 are 7 * 32 + 30 = 254 and 255.
    kindSet[7] &= ~3u;  // bits 254 and 255 are the stance bits
    return *this;
}

void hact_table_put(std::string& file, uint32_t at, uint32_t value) { hact_csv_writer::PutBE(file, at, value); }

uint32_t hact_table_get(const std::string& file, uint32_t at) {
    // Read as unsigned bytes, since a plain char of 0x80 or more could sign-extend and spoil the
    // upper bits.
    const auto* p = reinterpret_cast<const unsigned char*>(file.data() + at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

std::string write_hact_table(const HActCsvSpec& spec, HActCsvLayout* layoutOut) {
    using namespace hact_csv_writer;
    HActCsvLayout l;
    uint32_t actors = 0, effects = 0, situations = 0, conds = 0;
    for (const HActCsvEntry& e : spec.entries) {
        actors += uint32_t(e.actors.size());
        effects += uint32_t(e.effects.size());
        situations += uint32_t(e.situations.size());
        for (const HActCsvActor& a : e.actors) conds += uint32_t(a.conds.size());
    }
    l.entries = 64;
    // Each pool starts where the previous one ends. One entry with two actors and nothing else
    // gives an actor pool at 64 + 96 = 160 and an effect pool at 160 + 160 = 320; the empty pools
    // after it share that offset.
    l.actorPool = l.entries + 96 * uint32_t(spec.entries.size());
    l.effectPool = l.actorPool + 80 * actors;
    l.situationPool = l.effectPool + 80 * effects;
    l.condPool = l.situationPool + 64 * situations;
    const uint32_t end = l.condPool + 48 * conds;
    l.tableSize = end - l.entries;
    l.strings = end;
    // The zero fill matters: fields that are not written below, and references to empty texts,
    // must read as 0.
    std::string b(end, '\0');
    Strings strings;

    PutBE(b, 0, 0x48414354u);  // header words: carried through
    PutBE(b, 4, 1);
    // An empty pool gets reference 0 here, while the layout still reports the offset it would have
    // had.
    PutBE(b, 16, spec.entries.empty() ? 0 : l.entries);
    PutBE(b, 20, uint32_t(spec.entries.size()));
    PutBE(b, 24, actors ? l.actorPool : 0);
    PutBE(b, 28, actors);
    PutBE(b, 32, effects ? l.effectPool : 0);
    PutBE(b, 36, effects);
    PutBE(b, 40, situations ? l.situationPool : 0);
    PutBE(b, 44, situations);
    PutBE(b, 48, conds ? l.condPool : 0);
    PutBE(b, 52, conds);
    PutBE(b, 56, l.tableSize);
    PutBE(b, 60, l.strings);

    // Next free record in the actor, effect, situation and condition pools, carried on from one
    // entry to the next.
    uint32_t ai = 0, ei = 0, si = 0, ci = 0;
    for (size_t n = 0; n < spec.entries.size(); ++n) {
        const HActCsvEntry& e = spec.entries[n];
        const uint32_t at = l.entries + 96 * uint32_t(n);
        strings.Ref(at, e.name);
        PutBE(b, at + 4, uint32_t(e.archiveNo));
        PutBE(b, at + 8, uint32_t(e.kind));
        PutBE(b, at + 12, e.priority);
        PutBE(b, at + 16, e.flags);
        PutBE(b, at + 20, uint32_t(e.originMode));
        // A run with no records still carries a reference (count 0), unless the test asks for 0.
        const uint32_t actorAt = l.actorPool + 80 * ai;
        // Recorded even when actorsRef is false. For an entry without actors this is where the
        // next entry's first actor goes, or the end of the pool.
        l.entryActors.push_back(actorAt);
        PutBE(b, at + 64, e.actorsRef ? actorAt : 0);
        PutBE(b, at + 68, uint32_t(e.actors.size()));
        // Unlike the actor and situation runs, an empty effect run is written as 0.
        PutBE(b, at + 72, e.effects.empty() ? 0 : l.effectPool + 80 * ei);
        PutBE(b, at + 76, uint32_t(e.effects.size()));
        PutBE(b, at + 80, e.situationsRef ? l.situationPool + 64 * si : 0);
        PutBE(b, at + 84, uint32_t(e.situations.size()));
        for (const HActCsvActor& a : e.actors) {
            const uint32_t r = l.actorPool + 80 * ai++;
            strings.Ref(r, a.actorName);
            strings.Ref(r + 4, a.modelName);
            for (int k = 0; k < 8; ++k) PutBE(b, r + 8 + 4 * k, a.kindSet[k]);
            for (int k = 0; k < 2; ++k) PutBE(b, r + 40 + 4 * k, a.situationMask[k]);
            for (int k = 0; k < 2; ++k) PutBE(b, r + 48 + 4 * k, a.weaponMask[k]);
            PutBE(b, r + 56, uint32_t(a.rangeId));
            PutBE(b, r + 60, uint32_t(a.selector));
            PutBE(b, r + 64, a.actorFlags);
            PutBE(b, r + 68, uint32_t(a.value));
            // Written before the loop below advances ci, so it names this actor's first condition;
            // with no conditions it is still a non-zero offset, with count 0.
            PutBE(b, r + 72, l.condPool + 48 * ci);
            PutBE(b, r + 76, uint32_t(a.conds.size()));
            for (const HActCsvActorCond& c : a.conds) {
                const uint32_t q = l.condPool + 48 * ci++;
                PutBE(b, q, uint32_t(c.type));
                for (int k = 0; k < 3; ++k) strings.Ref(q + 4 + 4 * k, c.names[k]);
                for (int k = 0; k < 8; ++k) PutBE(b, q + 16 + 4 * k, c.params[k]);
            }
        }
        for (const HActCsvEffect& f : e.effects) {
            const uint32_t r = l.effectPool + 80 * ei++;
            strings.Ref(r, f.name);
            PutBE(b, r + 4, uint32_t(f.type));
            // Names start at +32; the bytes from +8 to +31 stay zero.
            for (int k = 0; k < 5; ++k) strings.Ref(r + 32 + 4 * k, f.names[k]);
            for (int k = 0; k < 5; ++k) PutBE(b, r + 52 + 4 * k, f.params[k]);
        }
        for (const HActCsvSituation& s : e.situations) {
            const uint32_t r = l.situationPool + 64 * si++;
            PutBE(b, r, uint32_t(s.type));
            for (int k = 0; k < 3; ++k) strings.Ref(r + 4 + 4 * k, s.names[k]);
            for (int k = 0; k < 12; ++k) PutBE(b, r + 16 + 4 * k, s.words[k]);
        }
    }
    for (const auto& [field, text] : strings.refs) {
        // The current size is the offset at which the text is about to land, so the field must be
        // patched before appending. Equal texts are stored once per reference, not shared.
        PutBE(b, field, uint32_t(b.size()));
        b += text;
        b.push_back('\0');
    }
    while (b.size() % 4 != 0) b.push_back('\0');
    // The layout describes the file as written, before a test changes it with hact_table_put.
    if (layoutOut != nullptr) *layoutOut = l;
    return b;
}

}  // namespace zelk_test

/*
 * Lays out one image in a growing byte vector: a 64-byte header, seven tables of fixed-size
 * records, then the strings, flag-name lists and condition terms the records refer to. The tables
 * are reserved first, so their places are known before data of varying length is appended behind
 * them. References are byte offsets from the image start, which stay right when the vector
 * reallocates. The two word helpers at the end work on a finished image and need four bytes at the
 * offset they are given.
 */
#include "tests/support/scenario_state_writer.h"

namespace zelk_test {

namespace {

struct BeImage {
    std::vector<uint8_t> bytes;
    // Appends n zero bytes, rounded up to a multiple of four, and returns where they begin, so the
    // next block starts on a word boundary: 5 bytes take 8. A request for 0 adds nothing and
    // returns the current end.
    size_t Reserve(size_t n) {
        const size_t at = bytes.size();
        bytes.resize(at + ((n + 3) & ~size_t(3)), 0);
        return at;
    }
    void Put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (24 - 8 * i));
    }
    void Put16(size_t at, uint16_t v) {
        bytes[at] = uint8_t(v >> 8);
        bytes[at + 1] = uint8_t(v);
    }
    // The extra byte is the terminating zero, so "abcd" takes 8 bytes and an empty name 4.
    uint32_t String(const std::string& s) {
        const size_t at = Reserve(s.size() + 1);
        for (size_t i = 0; i < s.size(); ++i) bytes[at + i] = uint8_t(s[i]);
        return uint32_t(at);
    }
};

}  // namespace

std::vector<uint8_t> write_scenario_state(const ScenarioStateDesc& d) {
    BeImage img;
    img.Reserve(64);
    img.Put32(0, d.version);
    const size_t groupAt = img.Reserve(16 * d.groups.size());
    const size_t condAt = img.Reserve(8 * d.conditions.size());
    const size_t timerAt = img.Reserve(8 * d.timers.size());
    const size_t counterAt = img.Reserve(8 * d.counters.size());
    const size_t namedAt = img.Reserve(4 * d.namedFlags.size());
    const size_t namedTimerAt = img.Reserve(4 * d.namedTimers.size());
    const size_t namedCounterAt = img.Reserve(4 * d.namedCounters.size());
    const struct {
        size_t countAt;
        size_t count;
        size_t tableAt;
    } tables[7] = {{8, d.groups.size(), groupAt},          {16, d.conditions.size(), condAt},
                   {24, d.timers.size(), timerAt},         {32, d.counters.size(), counterAt},
                   {40, d.namedFlags.size(), namedAt},     {48, d.namedTimers.size(), namedTimerAt},
                   {56, d.namedCounters.size(), namedCounterAt}};
    for (const auto& t : tables) {
        img.Put32(t.countAt, uint32_t(t.count));
        // An empty table reserved no bytes, so its tableAt is also the start of whatever comes
        // next; the header gets 0 instead.
        img.Put32(t.countAt + 4, t.count != 0 ? uint32_t(t.tableAt) : 0);
    }
    uint32_t nextBit = 0;
    for (size_t g = 0; g < d.groups.size(); ++g) {
        const auto& group = d.groups[g];
        // An explicit firstBit also moves the groups after it: 40 with three flags makes the next
        // default start 43. A gap or an overlap with earlier groups is written as given.
        const uint32_t first = group.firstBit >= 0 ? uint32_t(group.firstBit) : nextBit;
        nextBit = first + uint32_t(group.flags.size());
        const size_t namesAt = img.Reserve(4 * group.flags.size());
        // String grows the vector before Put32 indexes it, since arguments are evaluated before
        // the call's body runs. A pointer into the list held across this call could dangle.
        for (size_t f = 0; f < group.flags.size(); ++f) img.Put32(namesAt + 4 * f, img.String(group.flags[f]));
        const size_t e = groupAt + 16 * g;
        img.Put32(e, img.String(group.name));
        img.Put32(e + 4, uint32_t(group.flags.size()));
        img.Put32(e + 8, group.flags.empty() ? 0 : uint32_t(namesAt));
        img.Put32(e + 12, first);
    }
    for (size_t c = 0; c < d.conditions.size(); ++c) {
        const auto& terms = d.conditions[c];
        const size_t termAt = img.Reserve(4 * terms.size());
        for (size_t t = 0; t < terms.size(); ++t) {
            img.Put16(termAt + 4 * t, terms[t].group);
            img.bytes[termAt + 4 * t + 2] = terms[t].bit;
            img.bytes[termAt + 4 * t + 3] = terms[t].expected;
        }
        // A condition without terms gets offset 0 and count 0. The record's last two bytes keep
        // the zeros from Reserve.
        img.Put32(condAt + 8 * c, terms.empty() ? 0 : uint32_t(termAt));
        img.Put16(condAt + 8 * c + 4, uint16_t(terms.size()));
    }
    for (size_t i = 0; i < d.timers.size(); ++i) {
        img.Put32(timerAt + 8 * i, img.String(d.timers[i].name));
        img.bytes[timerAt + 8 * i + 4] = d.timers[i].countInFlaggedMissions;
        img.bytes[timerAt + 8 * i + 5] = d.timers[i].countDuringTalk;
    }
    for (size_t i = 0; i < d.counters.size(); ++i) {
        img.Put32(counterAt + 8 * i, img.String(d.counters[i].name));
        // The casts keep the two's complement bits, so a minimum of -1 is stored as FF FF.
        img.Put16(counterAt + 8 * i + 4, uint16_t(d.counters[i].minimum));
        img.Put16(counterAt + 8 * i + 6, uint16_t(d.counters[i].maximum));
    }
    const struct {
        size_t at;
        const std::vector<ScenarioStateDesc::Named>* entries;
    } named[3] = {{namedAt, &d.namedFlags}, {namedTimerAt, &d.namedTimers}, {namedCounterAt, &d.namedCounters}};
    for (const auto& t : named)
        for (size_t i = 0; i < t.entries->size(); ++i) {
            img.Put16(t.at + 4 * i, (*t.entries)[i].index);
            img.Put16(t.at + 4 * i + 2, (*t.entries)[i].second);
        }
    return img.bytes;
}

uint32_t scenario_state_word(const std::vector<uint8_t>& image, size_t at) {
    return uint32_t(image[at]) << 24 | uint32_t(image[at + 1]) << 16 | uint32_t(image[at + 2]) << 8 | image[at + 3];
}

void put_scenario_state_word(std::vector<uint8_t>& image, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) image[at + i] = uint8_t(value >> (24 - 8 * i));
}

}  // namespace zelk_test

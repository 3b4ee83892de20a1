/*
 * Builds big-endian images in ScenarioFileImage, for write_scenario_data and write_player_pos
 * alike. The fixed tables are grown first and filled by offset, word lists go behind them, and
 * strings are queued until Finish places them last and patches their offsets into the waiting
 * fields. scenario_item and scenario_list compose the word lists a spec carries.
 */
#include "tests/support/scenario_file_writer.h"

#include <cstring>

namespace zelk_test {
namespace {

// Positions are byte offsets rather than pointers, because growing the string may move its buffer.
// Put and PutF only overwrite, so Grow must have made the bytes first.
class ScenarioFileImage {
public:
    size_t Size() const { return bytes_.size(); }
    void Grow(size_t n) { bytes_.resize(bytes_.size() + n, '\0'); }
    void Put(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[at + size_t(i)] = char(v >> (24 - 8 * i));
    }
    void PutF(size_t at, float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        Put(at, v);
    }
    // Appends a string (terminated) and returns its offset; every string is placed at the end.
    void Later(size_t field, const std::optional<std::string>& s) {
        // An absent string queues nothing and leaves its field as it was, 0 after Grow; an empty
        // one still gets an offset, to a lone terminator.
        if (s) strings_.push_back({field, *s, false});
    }
    void LaterArg(size_t field, const std::string& s) { strings_.push_back({field, s, true}); }
    // Call it once, as the last step: the queue is not cleared, so a second call would append the
    // strings again.
    std::string Finish() {
        for (const Pending& p : strings_) {
            const size_t at = bytes_.size();
            bytes_.append(p.text);
            bytes_.push_back('\0');
            Put(p.field, uint32_t(at));
        }
        while (bytes_.size() % 4 != 0) bytes_.push_back('\0');
        return bytes_;
    }

private:
    struct Pending {
        size_t field;
        std::string text;
        bool arg;
    };
    std::string bytes_;
    std::vector<Pending> strings_;
};

size_t ScenarioEntryTotal(const ScenarioFileSpec& spec) {
    size_t n = 0;
    for (const ScenarioGroupSpec& g : spec.groups) n += g.entries.size();
    return n;
}

}  // namespace

std::vector<ScenarioWord> scenario_item(int32_t kind, std::vector<ScenarioWord> args) {
    std::vector<ScenarioWord> out;
    // The top bit marks the word that opens an item: kind 5 is stored as 0x80000005.
    out.emplace_back(int32_t(0x80000000u | uint32_t(kind)));
    for (ScenarioWord& a : args) out.push_back(std::move(a));
    return out;
}

std::vector<ScenarioWord> scenario_list(std::initializer_list<std::vector<ScenarioWord>> items) {
    std::vector<ScenarioWord> out;
    for (const auto& item : items) out.insert(out.end(), item.begin(), item.end());
    return out;
}

size_t scenario_group_at(const ScenarioFileSpec&, size_t n) { return 44 + 16 + 32 * n; }

// e counts entries across all groups, not within one. With two groups, entry 1 is at 60 + 64 + 48
// = 172.
size_t scenario_entry_at(const ScenarioFileSpec& spec, size_t e) { return 44 + 16 + 32 * spec.groups.size() + 48 * e; }

std::string write_scenario_data(const ScenarioFileSpec& spec) {
    ScenarioFileImage img;
    const size_t groups = spec.groups.size(), entries = ScenarioEntryTotal(spec);
    // All fixed tables are made at once, so lists appended later land behind them and the computed
    // group and entry offsets hold.
    img.Grow(44 + 16 + 32 * groups + 48 * entries);
    img.Put(4, 44);
    img.Put(8, 1);
    // An explicit count changes only this header word, not the entries written.
    img.Put(16, spec.scenarioCount.value_or(uint32_t(entries)));
    img.Put(20, groups != 0 ? 60 : 0);
    img.Put(24, uint32_t(groups));
    img.Put(44, groups != 0 ? 60 : 0);  // the one chapter
    img.Put(48, uint32_t(groups));
    auto putList = [&img](size_t field, const std::vector<ScenarioWord>& words) {
        // An empty list leaves both its offset and its count at 0.
        if (words.empty()) return;
        const size_t at = img.Size();
        img.Grow(4 * words.size());
        img.Put(field, uint32_t(at));
        img.Put(field + 4, uint32_t(words.size()));
        for (size_t i = 0; i < words.size(); ++i) {
            // A text word holds the offset of its string, known only in Finish, so it is queued; a
            // number is written at once.
            if (words[i].text) img.LaterArg(at + 4 * i, *words[i].text);
            else img.Put(at + 4 * i, uint32_t(words[i].value));
        }
    };
    size_t e = 0;
    for (size_t n = 0; n < groups; ++n) {
        const ScenarioGroupSpec& g = spec.groups[n];
        const size_t at = scenario_group_at(spec, n);
        img.Later(at, g.name);
        // An empty group stores offset 0 and does not advance e, so the next group starts at the
        // same flat index.
        img.Put(at + 4, g.entries.empty() ? 0 : uint32_t(scenario_entry_at(spec, e)));
        img.Put(at + 8, uint32_t(g.entries.size()));
        img.Put(at + 12, uint32_t(g.kind));
        img.Put(at + 16, g.first);
        // The default end is one past the last: first 10 with three entries gives 13.
        img.Put(at + 20, g.end.value_or(g.first + uint32_t(g.entries.size())));
        img.Put(at + 24, g.number);
        for (const ScenarioEntrySpec& s : g.entries) {
            const size_t ea = scenario_entry_at(spec, e++);
            img.Put(ea, uint32_t(s.kind));
            img.Later(ea + 4, s.name);
            img.Put(ea + 8, uint32_t(s.missionType));
            img.Later(ea + 12, s.trigger);
            img.Put(ea + 16, uint32_t(s.next));
            img.Put(ea + 28, uint32_t(s.category));
            img.Put(ea + 32, uint32_t(s.flagGroup));
            img.Put(ea + 36, uint32_t(s.flagBit));
        }
    }
    // The second pass must visit the entries in the same order as the first, so that e leads back
    // to the same records. It fills the offset and count pairs at 20 and 40 that the first pass
    // left at 0.
    e = 0;
    for (const ScenarioGroupSpec& g : spec.groups)
        for (const ScenarioEntrySpec& s : g.entries) {
            const size_t ea = scenario_entry_at(spec, e++);
            putList(ea + 20, s.params);
            putList(ea + 40, s.conditions);
        }
    if (!spec.triggerGroups.empty()) {
        const size_t at = img.Size();
        img.Grow(4 * spec.triggerGroups.size());
        img.Put(28, uint32_t(at));
        img.Put(32, uint32_t(spec.triggerGroups.size()));
        for (size_t i = 0; i < spec.triggerGroups.size(); ++i) img.Put(at + 4 * i, spec.triggerGroups[i]);
    }
    return img.Finish();
}

std::string write_player_pos(const std::vector<PlayerPosSpec>& entries) {
    ScenarioFileImage img;
    img.Grow(16 + 48 * entries.size());
    img.Put(0, entries.empty() ? 0 : 16);
    img.Put(4, uint32_t(entries.size()));
    for (size_t n = 0; n < entries.size(); ++n) {
        const PlayerPosSpec& p = entries[n];
        const size_t at = 16 + 48 * n;
        img.Later(at, p.name);
        for (int i = 0; i < 3; ++i) {
            img.PutF(at + 4 + 4 * size_t(i), p.position[i]);
            img.PutF(at + 24 + 4 * size_t(i), p.second[i]);
        }
        img.Put(at + 16, p.valueA);
        img.Put(at + 20, p.valueB);
        img.Put(at + 36, p.useSecond);
    }
    return img.Finish();
}

// Overwrites four existing bytes of a finished image. For example, scenario_group_at(spec, 1) + 8
// = 100 is the entry count of the second group.
void put_be32_at(std::string& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = char(value >> (24 - 8 * i));
}

}  // namespace zelk_test

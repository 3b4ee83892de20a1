#include "src/file/file_scenario_data.h"

#include <cstring>
#include <vector>

#include "engine/system/debug_output.h"

namespace {
namespace scenario_file {

constexpr uint32_t kSignBit = 0x80000000u;
constexpr int32_t kLastTextKind = 60;

// What a word of the file becomes: swapped only (a field of a record, or a word of a list), a file offset made
// self-relative, or a string argument of a list (a 31-bit offset) made self-relative. A word that two parts
// of the file read differently refuses the file, so that no conversion can change a checked count; only
// lists may share words, and a list word that one of them reads as a string stays a string.
enum Mark : uint8_t { kUntouched = 0, kPlain = 1, kOffset = 2, kText = 3, kListWord = 4 };

class Checker {
public:
    Checker(const uint8_t* bytes, uint32_t size) : bytes_(bytes), size_(size), marks_(size / 4, kUntouched) {}

    uint32_t Word(uint64_t at) const {
        uint32_t v;
        std::memcpy(&v, bytes_ + at, 4);
        return __builtin_bswap32(v);
    }
    // Marks `words` words from byte `at` (aligned, inside the file); a word claimed before with another meaning
    // refuses the file.
    bool Claim(uint64_t at, uint64_t words, Mark mark) {
        if (at % 4 != 0 || at + words * 4 > uint64_t{size_}) return false;
        for (uint64_t i = 0; i < words; ++i) {
            uint8_t& m = marks_[at / 4 + i];
            if (mark == kListWord && m == kText) continue;
            if (m != kUntouched && m != mark) return false;
            m = mark;
        }
        return true;
    }
    // An array of `count` records of `width` bytes at a file offset: past the header, aligned and inside.
    bool Array(uint32_t offset, uint64_t count, uint32_t width) const {
        if (count == 0) return true;
        return offset >= kScenarioHeaderBytes && offset % 4 == 0 && uint64_t{offset} + count * width <= size_;
    }
    // A string at a file offset, terminated inside the file; 0 is none. It is checked once more when every
    // record and list is known (StringsApart).
    bool String(uint32_t offset) {
        if (offset == 0) return true;
        if (offset >= size_ || std::memchr(bytes_ + offset, 0, size_ - offset) == nullptr) return false;
        strings_.push_back(offset);
        return true;
    }
    // No string may share a byte with a word that the conversion rewrites, or it would lose its terminator.
    bool StringsApart() const {
        for (uint32_t offset : strings_) {
            const auto* end = static_cast<const uint8_t*>(std::memchr(bytes_ + offset, 0, size_ - offset));
            const uint64_t last = uint64_t(end - bytes_);
            for (uint64_t w = offset / 4; w <= last / 4; ++w)
                if (w < marks_.size() && marks_[w] != kUntouched) return false;
        }
        return true;
    }
    // A record of `words` words at byte `at`; bit i of offsetMask marks word i as a file offset.
    bool Record(uint64_t at, uint32_t words, uint32_t offsetMask) {
        for (uint32_t i = 0; i < words; ++i)
            if (!Claim(at + 4ull * i, 1, ((offsetMask >> i) & 1u) != 0 ? kOffset : kPlain)) return false;
        return true;
    }
    // A field at byte `at` holding the offset of a string.
    bool StringField(uint64_t at) { return String(Word(at)); }
    // A field at byte `at` holding the offset of `count` records of `width` bytes.
    bool ArrayField(uint64_t at, uint64_t count, uint32_t width) const { return Array(Word(at), count, width); }
    // A parameter or condition list of `count` words at a file offset.
    bool List(uint32_t offset, uint32_t count) {
        if (count == 0) return true;
        if (!Array(offset, count, 4) || !Claim(offset, count, kListWord)) return false;
        for (uint32_t i = 0; i < count;) {
            const uint32_t w = Word(uint64_t{offset} + 4ull * i);
            if ((w & kSignBit) == 0) {
                ++i;
                continue;
            }
            uint32_t args = 0;
            while (i + 1 + args < count && (Word(uint64_t{offset} + 4ull * (i + 1 + args)) & kSignBit) == 0) ++args;
            const int32_t kind = int32_t(w & ~kSignBit);
            const int32_t text = kind <= kLastTextKind ? CFileScenarioDataBase::FindTextArgument(uint32_t(kind), args) : -1;
            if (text >= 0) {
                const uint64_t at = uint64_t{offset} + 4ull * (i + 1 + uint32_t(text));
                marks_[at / 4] = kText;  // a list word, claimed just above
                if (!String(Word(at))) return false;
            }
            i += 1 + args;
        }
        return true;
    }
    // Swaps every claimed word and turns its offsets into distances from their fields.
    void Apply(uint8_t* bytes) const {
        for (size_t i = 0; i < marks_.size(); ++i) {
            if (marks_[i] == kUntouched) continue;
            uint32_t v = Word(i * 4);
            if (marks_[i] == kOffset && v != 0) v = uint32_t(int64_t{v} - int64_t(i * 4));
            if (marks_[i] == kText && v != 0) v = uint32_t(int64_t{v} - int64_t(i * 4)) & ~kSignBit;
            std::memcpy(bytes + i * 4, &v, 4);
        }
    }

private:
    const uint8_t* bytes_;
    uint32_t size_;
    std::vector<uint8_t> marks_;
    std::vector<uint32_t> strings_;
};

bool CheckEntry(Checker& c, uint64_t at) {
    if (!c.Record(at, kScenarioEntryBytes / 4, 1u << 1 | 1u << 3 | 1u << 5 | 1u << 10)) return false;
    const uint32_t paramCount = c.Word(at + 24), conditionCount = c.Word(at + 44);
    return c.StringField(at + 4) && c.StringField(at + 12) && c.ArrayField(at + 20, paramCount, 4) &&
           c.ArrayField(at + 40, conditionCount, 4) && c.List(c.Word(at + 20), paramCount) &&
           c.List(c.Word(at + 40), conditionCount);
}

bool CheckImage(Checker& c, uint32_t size) {
    if (size < kScenarioHeaderBytes || !c.Record(0, kScenarioHeaderBytes / 4, 1u << 1 | 1u << 5 | 1u << 7)) return false;
    const uint32_t chapters = c.Word(8), groups = c.Word(24), triggers = c.Word(32);
    if (!c.ArrayField(4, chapters, kScenarioChapterBytes) || !c.ArrayField(20, groups, kScenarioGroupBytes) ||
        !c.ArrayField(28, triggers, 4))
        return false;
    if (triggers != 0 && !c.Claim(c.Word(28), triggers, kPlain)) return false;
    const uint32_t chapterTable = c.Word(4);
    for (uint32_t n = 0; n < chapters; ++n) {
        const uint64_t at = chapterTable + uint64_t{n} * kScenarioChapterBytes;
        if (!c.Record(at, kScenarioChapterBytes / 4, 1u) || !c.ArrayField(at, c.Word(at + 4), kScenarioGroupBytes))
            return false;
    }
    const uint32_t groupTable = c.Word(20);
    for (uint32_t n = 0; n < groups; ++n) {
        const uint64_t at = groupTable + uint64_t{n} * kScenarioGroupBytes;
        if (!c.Record(at, kScenarioGroupBytes / 4, 3u)) return false;
        const uint32_t entries = c.Word(at + 8);
        if (!c.StringField(at) || !c.ArrayField(at + 4, entries, kScenarioEntryBytes)) return false;
        const uint32_t entryTable = c.Word(at + 4);
        for (uint32_t e = 0; e < entries; ++e)
            if (!CheckEntry(c, entryTable + uint64_t{e} * kScenarioEntryBytes)) return false;
    }
    return true;
}

}  // namespace scenario_file
}  // namespace

uint32_t NextScenarioListItem(const int32_t* words, uint32_t count, uint32_t pos, ScenarioListItem* out) {
    *out = ScenarioListItem{};
    if (words == nullptr) return count;
    while (pos < count && words[pos] >= 0) ++pos;
    if (pos >= count) return count;
    out->kind = int32_t(uint32_t(words[pos]) & 0x7FFFFFFFu);
    out->args = words + pos + 1;
    uint32_t end = pos + 1;
    while (end < count && words[end] >= 0) ++end;
    out->count = end - pos - 1;
    return end;
}

const char* ScenarioItemText(const ScenarioListItem& item, uint32_t n) {
    if (item.kind < 0 || item.kind > 60 || n >= item.count) return nullptr;
    if (CFileScenarioDataBase::FindTextArgument(uint32_t(item.kind), item.count) != int32_t(n)) return nullptr;
    const int32_t distance = int32_t(uint32_t(item.args[n]) << 1) >> 1;
    return distance != 0 ? reinterpret_cast<const char*>(item.args + n) + distance : nullptr;
}

void CFileScenarioData::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr || header != nullptr) return;
    if (!Convert(static_cast<uint8_t*>(buffer), size))
        vqd::debug_print("CFileScenarioData: %s refused (a table, list or string lies outside its %u bytes)\n", path,
                         size);
}

bool CFileScenarioData::Convert(uint8_t* data, uint32_t bytes) {
    using namespace scenario_file;
    if (header != nullptr) return true;
    if (data == nullptr) return false;
    Checker c(data, bytes);
    if (!CheckImage(c, bytes) || !c.StringsApart()) return false;
    c.Apply(data);
    header = reinterpret_cast<const ScenarioDataHeader*>(data);
    uint64_t total = 0;
    for (uint32_t n = 0; n < header->groupCount; ++n) total += GetGroup(n)->entryCount;
    entryTotal = total > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(total);
    return true;
}

const ScenarioGroup* CFileScenarioData::GetGroup(uint32_t n) const {
    if (header == nullptr || n >= header->groupCount) return nullptr;
    return ScenarioTarget<ScenarioGroup>(header->groupTable) + n;
}

const ScenarioGroup* CFileScenarioData::FindGroup(uint32_t number) const {
    for (uint32_t n = 0; n < GetGroupCount(); ++n)
        if (const ScenarioGroup* g = GetGroup(n); (g->number & 0xFFFFu) == (number & 0xFFFFu)) return g;
    return nullptr;
}

const ScenarioEntry* CFileScenarioData::FindEntry(uint32_t id) const {
    if (id == 0xFFFFFFFFu) return nullptr;
    const ScenarioGroup* g = FindGroup(id >> 16);
    const uint32_t index = id & 0xFFFFu;
    if (g == nullptr || index < g->first || index >= g->end || index - g->first >= g->entryCount) return nullptr;
    return g->Entries() + (index - g->first);
}

bool CFileScenarioData::IsTriggerGroup(uint32_t flagGroup) const {
    if (header == nullptr) return false;
    const uint32_t* list = ScenarioTarget<uint32_t>(header->triggerGroups);
    for (uint32_t n = 0; n < header->triggerGroupCount; ++n)
        if (list[n] == flagGroup) return true;
    return false;
}

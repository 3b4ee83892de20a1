/*
 * Converts heat-action tables and timelines in place and replaces names in the tables by the
 * numbers they stand for. A planning function checks the header, tables and offset fields of the
 * untouched file, and only an accepted plan is applied to the buffer. Name resolution is a
 * separate, later step for the table file: it walks the converted, self-relative offsets through
 * View and writes the found numbers into the records. It needs the scenario names and the motion
 * set names to be available by then.
 */
#include "src/file/file_hact.h"

#include <cstring>

#include "engine/system/debug_output.h"
#include "src/file/file_fixup.h"
#include "src/file/file_motion_set.h"
#include "src/mission/scenario_state.h"

namespace {
namespace file_hact {

using file_fixup::OffsetRule;
using file_fixup::Plan;

// Offset fields inside the entries of tables A-E.
constexpr uint32_t kCsvEntryOffsets[5][6] = {
    {0, 64, 72, 80}, {0, 4, 72}, {0, 32, 36, 40, 44, 48}, {4, 8, 12}, {4, 8, 12}};
// The rows above differ in length and are padded with zeros. Without these counts the padding
// would be taken as field 0 and that offset would be converted more than once.
constexpr uint32_t kCsvEntryOffsetCounts[5] = {4, 3, 6, 3, 3};
constexpr uint32_t kTevEventOffsets[] = {4, 8, 12, 16, 340, 344, 348, 352, 356, 364, 368, 372};

uint32_t HeaderField(uint32_t word) { return kHactHeaderStart + word * 4; }

// The header and the four words before it form one region; the word area (from the first table) another.
bool PlanHeaderAndArea(Plan& plan, uint32_t headerWords, uint32_t areaStartWord, uint32_t areaSizeWord) {
    const uint32_t headerEnd = HeaderField(headerWords);
    // Claiming the whole header keeps any table from overlapping it. Callers have checked that the
    // file is long enough for it, so the header words can be read below.
    if (!plan.AddWordRegion(0, headerEnd) || !plan.Claim(0, headerEnd)) return false;
    // The size is rounded down to whole words, as a region must be: 1027 becomes 1024.
    const uint32_t bytes = plan.Word(HeaderField(areaSizeWord)) & ~3u;
    // With an area size of 0 there is no second region, and a table with entries is then refused
    // by its claim.
    return bytes == 0 || plan.AddWordRegion(plan.Word(HeaderField(areaStartWord)), bytes);
}

// A table of count entries: taken whole, inside the word area. The first entry's position, or 0.
bool PlanTable(Plan& plan, uint32_t offsetWord, uint32_t entryBytes, uint32_t* first, uint32_t* count) {
    *first = plan.Word(HeaderField(offsetWord));
    *count = plan.Word(HeaderField(offsetWord + 1));
    // An empty table claims nothing, so its position is not looked at.
    if (*count == 0) return true;
    // The product is formed in 64 bits and compared with the file size before it is narrowed.
    // 0x10000000 entries of 64 bytes would otherwise shrink to 0 in 32 bits and pass as a tiny
    // table.
    const uint64_t bytes = uint64_t(*count) * entryBytes;
    return bytes <= plan.Size() && plan.Claim(*first, uint32_t(bytes));
}

bool PlanCsv(Plan& plan) {
    if (plan.Size() < HeaderField(kHactCsvHeaderWords)) return false;
    if (!PlanHeaderAndArea(plan, kHactCsvHeaderWords, 0, 10)) return false;
    // Words 0 to 8 in steps of two hold the table offsets, each followed by its entry count.
    // AddOffset only records a step, so PlanTable can still read the original file offsets
    // afterwards.
    for (uint32_t w : {0u, 2u, 4u, 6u, 8u, 11u})
        if (!plan.AddOffset(HeaderField(w))) return false;
    for (uint32_t t = 0; t < 5; ++t) {
        uint32_t first = 0, count = 0;
        // Table t has its offset in header word 2t and its count in the next: table 3 uses words 6
        // and 7.
        if (!PlanTable(plan, t * 2, kHactEntryBytes[t], &first, &count)) return false;
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t f = 0; f < kCsvEntryOffsetCounts[t]; ++f)
                if (!plan.AddOffset(first + i * kHactEntryBytes[t] + kCsvEntryOffsets[t][f])) return false;
    }
    return true;
}

bool PlanTev(Plan& plan) {
    if (plan.Size() < HeaderField(kHactTevHeaderWords)) return false;
    if (!PlanHeaderAndArea(plan, kHactTevHeaderWords, 0, 11)) return false;
    // The header offsets use the plain rule, so -1 is refused here, while the entry fields below
    // accept it as none.
    for (uint32_t w : {0u, 2u, 4u, 5u, 7u, 9u, 31u})
        if (!plan.AddOffset(HeaderField(w))) return false;
    uint32_t first = 0, count = 0;
    if (!PlanTable(plan, 0, kHactEventBytes, &first, &count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t e = first + i * kHactEventBytes;
        for (uint32_t f : kTevEventOffsets)
            if (!plan.AddOffset(e + f, OffsetRule::kMinusOneIsNone)) return false;
        // A text event keeps its text (bytes 32-287) in the file's order.
        if (plan.Word(e + 24) == kHactTextEventKind && !plan.AddBackSwap(e + 32, 64)) return false;
    }
    if (!PlanTable(plan, 2, kHactSecondBytes, &first, &count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t e = first + i * kHactSecondBytes;
        if (!plan.AddOffset(e + 4, OffsetRule::kMinusOneIsNone)) return false;
        // 63 words are 252 bytes, so bytes 20 to 271 of the entry keep the file's order.
        if (plan.Word(e + 16) == kHactTextSecondKind && !plan.AddBackSwap(e + 20, 63)) return false;
    }
    return true;
}

bool Prepare(void* buffer, uint32_t size, bool (*plan)(Plan&), const char* what) {
    if (buffer == nullptr) return false;
    auto* bytes = static_cast<uint8_t*>(buffer);
    Plan p(bytes, size);
    // A refusal comes before any write, so the buffer still holds the file's bytes.
    if (!plan(p) || p.Refused()) {
        vqd::debug_print("CFileHAct: %s refused (bad size, table or offset; %u bytes)\n", what, size);
        return false;
    }
    p.Apply(bytes);
    return true;
}

// Reading the prepared table: every self-relative offset is checked against the buffer before use.
struct View {
    uint8_t* data;
    uint32_t size;

    // The target of the offset field at pos, as a position, or -1 for none or outside the buffer.
    int64_t Target(uint32_t pos) const {
        if (!file_fixup::Fits(pos, 4, size)) return -1;
        // The distance is signed and counts from the field itself: -60 at position 200 leads to
        // 140. The sum is made in 64 bits so that it can't wrap before the range test.
        const int32_t v = static_cast<int32_t>(file_fixup::Load32(data + pos));
        const int64_t t = int64_t(pos) + v;
        return v == 0 || t < 0 || t >= int64_t(size) ? -1 : t;
    }
    // The list whose offset is at pos and whose count follows it: its first record, or -1 when it is
    // absent or does not lie in the buffer.
    int64_t List(uint32_t pos, uint32_t recordBytes, uint32_t* count) const {
        *count = 0;
        const int64_t t = Target(pos);
        if (t < 0 || !file_fixup::Fits(pos + 4, 4, size)) return -1;
        const uint32_t n = file_fixup::Load32(data + pos + 4);
        // The count is checked against the buffer here, once for the whole list, so callers can
        // step through the records without testing each position.
        if (!file_fixup::Fits(uint64_t(t), uint64_t(n) * recordBytes, size)) return -1;
        *count = n;
        return t;
    }
    // The name the offset at pos leads to: a text terminated inside the buffer, or null.
    const char* Text(uint32_t pos) const {
        const int64_t t = Target(pos);
        // A text without a terminator before the end of the buffer counts as missing; string
        // functions would run past the end.
        if (t < 0 || std::memchr(data + t, 0, size - uint32_t(t)) == nullptr) return nullptr;
        return reinterpret_cast<const char*>(data + t);
    }
    // Put and Get don't check the position; it must lie in a record that List has accepted.
    void Put(uint32_t pos, int32_t v) const { file_fixup::Store32(data + pos, static_cast<uint32_t>(v)); }
    uint32_t Get(uint32_t pos) const { return file_fixup::Load32(data + pos); }
};

bool HasName(const char* name) { return name != nullptr && name[0] != '\0'; }

// For kinds 14 to 16 the name gives two numbers, stored at bytes 60 and 64; without a name the
// record keeps its values. For kinds 50 and 51 byte 64 is set to -1 first, so a missing name
// leaves -1 there.
void ResolveConditions(const View& v, uint32_t entry) {
    uint32_t count = 0;
    const int64_t list = v.List(entry + 72, 80, &count);
    for (uint32_t i = 0; list >= 0 && i < count; ++i) {
        const uint32_t r = uint32_t(list) + i * 80;
        const uint32_t kind = v.Get(r + 4);
        const char* name = v.Text(r + 32);
        if (kind == 14 || kind == 15 || kind == 16) {
            if (!HasName(name)) continue;
            int32_t group = -1, bit = -1;
            CScenarioState::FindGroupByName(name, &group, &bit);
            v.Put(r + 60, group);
            v.Put(r + 64, bit);
        } else if (kind == 50 || kind == 51) {
            v.Put(r + 64, -1);
            if (HasName(name)) v.Put(r + 64, CScenarioState::FindCounterByName(name));
        }
    }
}

void ResolveFlags(const View& v, uint32_t entry) {
    uint32_t count = 0;
    const int64_t list = v.List(entry + 80, 64, &count);
    for (uint32_t i = 0; list >= 0 && i < count; ++i) {
        const uint32_t r = uint32_t(list) + i * 64;
        if (v.Get(r) != 0) continue;
        // Name k at 4 + 4k fills the group at 16 + 4k and the bit at 28 + 4k: the third name, at
        // 12, fills 24 and 36. Empty names leave their pair unchanged.
        for (uint32_t k = 0; k < 3; ++k) {
            const char* name = v.Text(r + 4 + 4 * k);
            if (!HasName(name)) continue;
            int32_t group = -1, bit = -1;
            CScenarioState::FindGroupByName(name, &group, &bit);
            v.Put(r + 16 + 4 * k, group);
            v.Put(r + 28 + 4 * k, bit);
        }
    }
}

void ResolveActors(const View& v, uint32_t entry) {
    uint32_t count = 0;
    const int64_t list = v.List(entry + 64, 80, &count);
    for (uint32_t i = 0; list >= 0 && i < count; ++i) {
        uint32_t subCount = 0;
        // Each 80-byte record holds a second list at byte 72, checked against the buffer in the
        // same way as the outer one.
        const int64_t sub = v.List(uint32_t(list) + i * 80 + 72, 48, &subCount);
        for (uint32_t j = 0; sub >= 0 && j < subCount; ++j) {
            const uint32_t s = uint32_t(sub) + j * 48;
            if (v.Get(s) != kHactMotionSetKind) continue;
            const char* name = v.Text(s + 4);
            // Set 0 is written when the motion set names are not there or the record has no name,
            // so resolving too early stores 0 for every such record.
            const uint32_t set = g_pFileMotionSetNames != nullptr && name != nullptr ? g_pFileMotionSetNames->FindByName(name) : 0;
            v.Put(s + 16, static_cast<int32_t>(set));
        }
    }
}

}  // namespace file_hact
}  // namespace

bool HactCsvPrepare(void* buffer, uint32_t size) {
    return file_hact::Prepare(buffer, size, &file_hact::PlanCsv, "heat-action table");
}

bool HactTevPrepare(void* buffer, uint32_t size) {
    return file_hact::Prepare(buffer, size, &file_hact::PlanTev, "timeline");
}

void HactCsvResolveNames(void* buffer, uint32_t size) {
    using namespace file_hact;
    // The buffer must have been through HactCsvPrepare: View reads native words and self-relative
    // offsets, not the file's own form.
    if (buffer == nullptr || size < HeaderField(kHactCsvHeaderWords)) return;
    const View v{static_cast<uint8_t*>(buffer), size};
    uint32_t count = 0;
    const int64_t table = v.List(HeaderField(0), kHactEntryBytes[0], &count);
    for (uint32_t i = 0; table >= 0 && i < count; ++i) {
        const uint32_t entry = uint32_t(table) + i * kHactEntryBytes[0];
        ResolveConditions(v, entry);
        ResolveFlags(v, entry);
        ResolveActors(v, entry);
    }
}

CFileHActCsv::CFileHActCsv(const char* path, uint32_t category) : CFileBase(path, category, kFileLoadAlloc, 0) {}

void CFileHActCsv::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr || !HactCsvPrepare(buffer, size)) return;
    // Both pointers are set only after the table was accepted, and ResolveNames relies on data to
    // tell whether there is a converted table.
    data = static_cast<uint8_t*>(buffer);
    header = reinterpret_cast<uint32_t*>(data + kHactHeaderStart);
}

void CFileHActCsv::ResolveNames() {
    if (result != 1 || data == nullptr) return;
    HactCsvResolveNames(data, size);
}

CFileHActTev::CFileHActTev(const char* path, uint32_t category) : CFileBase(path, category, kFileLoadAlloc, 0) {}

void CFileHActTev::OnLoaded(uint32_t, int32_t, uint32_t) {
    // A timeline has no names to resolve, so it is ready for readers once this hook has accepted
    // it.
    if (result != 1 || buffer == nullptr || !HactTevPrepare(buffer, size)) return;
    data = static_cast<uint8_t*>(buffer);
    header = reinterpret_cast<uint32_t*>(data + kHactHeaderStart);
}

/*
 * Checks the sheet table in the caller's buffer, converts it in place and answers lookups from it.
 * InstallSheetTable validates everything before it changes a byte, then publishes a pointer to the
 * records, which the searches by id and by name read directly. GetSheetGroup derives a sheet's
 * group from its name alone, and that group decides which slots the sheet may be loaded into.
 */
#include "src/snd_sys_port/sheet_table.h"

#include <cstring>
#include <initializer_list>

#include "engine/system/debug_output.h"

namespace snd_cue {

namespace {
namespace sheet_table {

constexpr uint32_t kHeaderWords = 20;  // the N words start here

// Points into the buffer given to InstallSheetTable, so that buffer must outlive its use here;
// call ClearSheetTable before freeing it.
const SheetRecord* s_records = nullptr;
uint32_t s_count = 0;

struct GroupName {
    const char* debug;
    const char* prefix;
};
// The row index is the group number, so rows cannot be reordered freely. GetSheetGroup takes the
// first prefix that fits, which is why "btl_player" (8) has to stand before "btl_" (9). Prefixes
// are lower case, like the name they are compared with.
constexpr GroupName kGroups[kSheetGroupCount] = {
    {"NONE ", "none"},        {"COMON", "console"},       {"STPPL", "step_player"},
    {"AMB  ", "haichi"},      {"HACT ", "hact"},          {"ARM  ", "arm"},
    {"BTLCM", "battle_common"}, {"BTLSE", "btl_se_player"}, {"BTLPV", "btl_player"},
    {"BTLEV", "btl_"},        {"LBTLT", "longbtl_sub"},   {"ADVCM", "adventure_common"},
    {"ADVVO", "adv_common_voice"}, {"STAGE", "stage"},    {"PEOPL", "people"},
    {"GAYA ", "gaya"},        {"STLKR", "stalker"},       {"WETHR", "weather"},
    {"MNG_C", "minig_voice_hodan"}, {"MINIG", "ming"},    {"AUTH ", "auth"},
    {"CABAV", "caba"},        {"MSAGV", "null"},          {"ADUFO", "null"},
    {"CHCMN", "null"},        {"CH_PV", "null"},          {"CH_EV", "null"},
    {"OTHER", "other"},
};

// Works byte by byte, so neither the host's byte order nor the alignment of p matters.
uint32_t ReadBig(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
void WriteNative(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The distance from byte 20 to the record list limits the sheet count: 1019 for variant 1, 1083
// for variant 2 and 2048 for the rest, as in (4096 - 20) / 4 = 1019.
uint32_t RecordListOffset(uint32_t variant) { return variant == 1 ? 4096u : variant == 2 ? 4352u : 8212u; }

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Finds the names anywhere in the string, but only in lower case, so the caller lowers it first.
bool IsProtagonist(const char* s) {
    return std::strstr(s, "hodan") != nullptr || std::strstr(s, "sekimon") != nullptr ||
           std::strstr(s, "torigai") != nullptr || std::strstr(s, "minegawa") != nullptr;
}

}  // namespace sheet_table
}  // namespace

// Run it once on each freshly read buffer: afterwards the words are in native order, and a second
// pass would misread them on a little-endian host. A refusal leaves an earlier published table in
// place.
int32_t InstallSheetTable(void* buffer, uint32_t size) {
    using namespace sheet_table;
    if (buffer == nullptr || size < kHeaderWords) {
        vqd::debug_print("sound_def.bin: %u bytes, no sheet table\n", size);
        return 0;
    }
    auto* b = static_cast<uint8_t*>(buffer);
    // The record list offsets are all multiples of 4, so an aligned buffer is enough to make the
    // records aligned for direct access.
    if (reinterpret_cast<uintptr_t>(b) % alignof(SheetRecord) != 0) {
        vqd::debug_print("sound_def.bin: buffer not aligned for its records\n");
        return 0;
    }
    const uint32_t variant = ReadBig(b + 8);
    // Held in 64 bits so the size checks cannot wrap: a count of 0x20000000 times 8 would be 0 in
    // 32 bits and pass.
    const uint64_t count = ReadBig(b + 16);
    const uint64_t records = RecordListOffset(variant);
    // The N words must lie before the record list (overlapping regions would be swapped twice), and the
    // records inside the buffer.
    if (kHeaderWords + 4 * count > records || records + 8 * count > size) {
        vqd::debug_print("sound_def.bin: %u sheets do not fit %u bytes\n", static_cast<uint32_t>(count), size);
        return 0;
    }
    // Every name must start inside the buffer and end there, clear of the words the install swaps (a name
    // lying over them would lose its terminator).
    const uint64_t wordsEnd = kHeaderWords + 4 * count;
    const uint64_t recordsEnd = records + 8 * count;
    for (uint64_t i = 0; i < count; ++i) {
        // In the file the offset is signed and counts from the start of the record list, so a name
        // may also lie before the list. Zero means no name.
        const int64_t offset = static_cast<int32_t>(ReadBig(b + records + 8 * i + 4));
        if (offset == 0) continue;
        const int64_t at = static_cast<int64_t>(records) + offset;
        const void* end = at >= 0 && at < static_cast<int64_t>(size)
                              ? std::memchr(b + at, 0, size - static_cast<uint64_t>(at))
                              : nullptr;
        // Meaningful only when end was found; for an at outside the buffer the tests below stop at
        // the null end first.
        const uint64_t first = static_cast<uint64_t>(at);
        const uint64_t last = end != nullptr ? static_cast<uint64_t>(static_cast<const uint8_t*>(end) - b) : 0;
        // Bytes 8 to wordsEnd and the record list are rewritten, so the name, terminator included,
        // must miss both. With variant 1 and 10 sheets these are bytes 8-59 and 4096-4175, and a
        // name filling bytes 60 to 4095 still passes.
        const bool overSwapped =
            end != nullptr && ((first < wordsEnd && last >= 8) || (first < recordsEnd && last >= records));
        if (end == nullptr || overSwapped) {
            vqd::debug_print("sound_def.bin: the name of sheet record %u lies outside the file or over its tables\n",
                             static_cast<uint32_t>(i));
            return 0;
        }
    }
    for (uint32_t at : {8u, 12u, 16u}) WriteNative(b + at, ReadBig(b + at));
    for (uint64_t i = 0; i < count; ++i) WriteNative(b + kHeaderWords + 4 * i, ReadBig(b + kHeaderWords + 4 * i));
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t* r = b + records + 8 * i;
        WriteNative(r, ReadBig(r));
        // For record 2 of variant 1 with offset 512, the name is at 4096 + 512 = 4608 and the
        // field at 4116, so 512 - 20 = 492 is stored. An offset of exactly 8 * i + 4 would turn
        // into 0, "no name", but it points into the record list and was refused above.
        const int32_t offset = static_cast<int32_t>(ReadBig(r + 4));
        // Relative to the offset field itself: the record list start is 8 * i + 4 bytes before it.
        WriteNative(r + 4, static_cast<uint32_t>(offset == 0 ? 0 : offset - static_cast<int32_t>(8 * i + 4)));
    }
    s_records = reinterpret_cast<const SheetRecord*>(b + records);
    s_count = static_cast<uint32_t>(count);
    return 1;
}

void ClearSheetTable() {
    sheet_table::s_records = nullptr;
    sheet_table::s_count = 0;
}

uint32_t GetSheetCount() { return sheet_table::s_count; }
const SheetRecord* GetSheetRecords() { return sheet_table::s_records; }

// Binary search, so the records must be in ascending order of sheet id; the install keeps the
// file's order and does not sort.
const SheetRecord* FindSheetRecord(uint32_t sheetId) {
    const SheetRecord* r = sheet_table::s_records;
    if (r == nullptr) return nullptr;
    uint32_t lo = 0, hi = sheet_table::s_count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (r[mid].sheetId == sheetId) return &r[mid];
        if (r[mid].sheetId < sheetId)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

const char* GetSheetName(const SheetRecord* record) {
    if (record == nullptr || record->nameOffset == 0) return "";
    // The offset counts from the field's own address, so record must point into the installed
    // table; a copied SheetRecord would lead to the wrong place.
    return reinterpret_cast<const char*>(&record->nameOffset) + record->nameOffset;
}

// Ignores ASCII case. With n = 0 the whole name must match, otherwise the first n characters are
// enough and the first such record in table order wins. Returns 0 when nothing matches.
uint32_t FindSheetIdByName(const char* name, int32_t n) {
    if (name == nullptr || sheet_table::s_records == nullptr) return 0;
    // Looking one character past the limit tells a name of exactly 255 characters from a longer
    // one. The copy runs to i <= length to take the terminator along.
    const size_t length = strnlen(name, kSheetNameMax + 1);
    if (length > kSheetNameMax) return 0;
    char wanted[kSheetNameMax + 1];
    for (size_t i = 0; i <= length; ++i) wanted[i] = name[i] >= 'a' && name[i] <= 'z' ? char(name[i] - 32) : name[i];
    for (uint32_t i = 0; i < sheet_table::s_count; ++i) {
        const char* own = GetSheetName(&sheet_table::s_records[i]);
        const size_t ownLength = strnlen(own, kSheetNameMax + 1);
        if (ownLength > kSheetNameMax) continue;
        char upper[kSheetNameMax + 1];
        for (size_t k = 0; k <= ownLength; ++k) upper[k] = own[k] >= 'a' && own[k] <= 'z' ? char(own[k] - 32) : own[k];
        const bool same = n == 0 ? std::strcmp(upper, wanted) == 0 : std::strncmp(upper, wanted, static_cast<size_t>(n)) == 0;
        if (same) return sheet_table::s_records[i].sheetId;
    }
    return 0;
}

// The order of the tests decides the group: special names come first, then the prefix table, then
// OTHER. An unknown id gives 0, which LoadSheet refuses.
int32_t GetSheetGroup(uint32_t sheetId) {
    using namespace sheet_table;
    const SheetRecord* record = FindSheetRecord(sheetId);
    if (record == nullptr) return 0;
    char name[kSheetNameMax + 1];
    const char* own = GetSheetName(record);
    // A longer name is cut to 255 characters here, not refused as in the name search; the tests
    // need only its beginning or a part of it.
    size_t length = strnlen(own, kSheetNameMax);
    for (size_t i = 0; i < length; ++i) name[i] = own[i] >= 'A' && own[i] <= 'Z' ? char(own[i] + 32) : own[i];
    name[length] = '\0';

    if (StartsWith(name, "step_")) return 2;
    if (StartsWith(name, "battle_se_")) return 7;
    const bool battle = StartsWith(name, "btl_");
    // Must come before the prefix scan, where the "btl_" row would put these names in group 9.
    if (battle && IsProtagonist(name)) return 8;
    // Battle names are left out, so "btl_hact_x" reaches the scan and becomes group 9, while
    // "x_hact" becomes 4.
    if (!battle && std::strstr(name, "hact") != nullptr) return 4;
    if (StartsWith(name, "chase_")) {
        if (std::strcmp(name, "chase_common") == 0) return 24;
        return IsProtagonist(name) ? 25 : 26;
    }
    if (std::strcmp(name, "minig_prize") == 0) return 23;
    for (int32_t g = 0; g < kSheetGroupCount; ++g)
        if (StartsWith(name, kGroups[g].prefix)) return g;
    // Whole-name matches, reached only when no prefix row has claimed the name.
    if (std::strcmp(name, "minig_massage_voice") == 0 || std::strcmp(name, "minig_massage_m_voice") == 0) return 22;
    return kSheetGroupOther;
}

const char* GetSheetGroupName(int32_t group) {
    return group >= 0 && group < kSheetGroupCount ? sheet_table::kGroups[group].debug : "?????";
}

}  // namespace snd_cue

/*
 * Checks the bytes of a loaded chase section, turns them to host order in place and gives access
 * to the typed records inside. When the load ends, OnLoaded hands the buffer to
 * PrepareChaseSectionImage and sets header only if that succeeds, so a null header marks an empty
 * section: its record count is 0 and loops over it do nothing. Records are not copied out; the
 * pointers lead into the load buffer, where sections also keep runtime state, and last only as
 * long as it does.
 */
#include "src/chase/chase_section.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_script.h"
#include "src/chase/chase_section_objects.h"
#include "src/chase/chase_walkers.h"

namespace {
namespace chase_section_impl {

uint32_t Load32(const uint8_t* p, bool big) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return big ? __builtin_bswap32(v) : v;
}
void Swap32At(uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}
void Swap16At(uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    v = __builtin_bswap16(v);
    std::memcpy(p, &v, 2);
}

// Per type: the 32-bit body words swapped (offsets from the record start), then the 16-bit ones.
struct SwapPlan {
    uint8_t words[8];
    uint8_t wordCount;
    uint8_t halves[2];
    uint8_t halfCount;
};
// Indexed by ChaseRecordType, so the rows must keep the enum's order. Bytes 0 to 31 are common to
// all types and swapped apart from this table. Texts and single bytes are left out: the arm row
// swaps the rotation at 32 to 44, passes over the name at 48 and goes on with the flags at 64.
constexpr SwapPlan kSwapPlans[kChaseRecordTypeCount] = {
    {{32, 36, 40, 44}, 4, {}, 0},      // path point
    {{32, 36, 40, 44}, 4, {}, 0},      // area
    {{32, 36}, 2, {}, 0},              // shutter (the handles are runtime)
    {{32, 36, 40, 44, 64}, 5, {}, 0},  // arm
    {{32, 36, 40}, 3, {}, 0},          // walker setting
    {{}, 0, {}, 0},                    // header only
    {{64}, 1, {}, 0},                  // walker
    {{32, 36}, 2, {}, 0},              // path definition
    {{84, 88, 92, 96, 100}, 5, {80}, 1},  // chaser
    {{32, 36}, 2, {}, 0},              // voice line
    {{96}, 1, {}, 0},                  // flag token (group and bit are filled in later)
    {{32}, 1, {}, 0},                  // operator token
    {{32}, 1, {}, 0},                  // number token
    {{}, 0, {}, 0},                    // string token
    {{}, 0, {}, 0},                    // name token
    {{32, 36}, 2, {}, 0},              // free path point
    {{32, 36, 40}, 3, {44, 46}, 2},    // path link
};
// Each size covers every offset in the type's swap plan, so a record that passes the size check
// can be swapped without leaving the buffer.
constexpr uint32_t kFixedBytes[kChaseRecordTypeCount] = {48, 48, 48, 68, 44, 32, 68, 40, kChaseChaserNameAt,
                                                         40, 108, 36, 36, 32, 32, 40, 48};
// Types whose record ends in a zero-terminated text of open length, and where it starts.
constexpr uint32_t OpenTextAt(uint32_t type) {
    // 0 can stand for no text, since every text starts after the 32-byte record header.
    return type == kChaseChaserRecord ? kChaseChaserNameAt
           : type == kChaseStringTokenRecord || type == kChaseNameTokenRecord ? 32u
                                                                               : 0u;
}

bool Refuse(const char* what, uint32_t a, uint32_t b) {
    vqd::debug_print("chase section: %s (%u, %u)\n", what, a, b);
    return false;
}

}  // namespace chase_section_impl
}  // namespace

uint32_t ChaseRecordFixedBytes(uint32_t type) {
    return type < kChaseRecordTypeCount ? chase_section_impl::kFixedBytes[type] : 0;
}

// Run it once per image: byte 5 stays set and the entries become relative, so a second pass would
// take prepared data for raw.
bool PrepareChaseSectionImage(uint8_t* data, size_t size) {
    using namespace chase_section_impl;
    if (data == nullptr || size < kChaseSectionHeaderBytes) return Refuse("no header", uint32_t(size), 0);
    // Keeps every self-relative offset within int32_t.
    if (size > 0x7FFFFFFFu) return Refuse("image too large", 0, 0);
    const bool big = data[5] != 0;
    const uint32_t count = Load32(data + 16, big);
    // 64-bit, because a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass the next
    // check. That check also bounds the reserve below by the file size.
    const uint64_t tableEnd = kChaseSectionHeaderBytes + uint64_t(count) * 4u;
    if (tableEnd > size) return Refuse("offset table past the end", count, uint32_t(size));
    if (std::memchr(data + kChaseLinkNameAt, 0, kChaseLinkNameBytes) == nullptr)
        return Refuse("link name without end", 0, 0);
    // Every check first, so that a refused image stays as it was: each record inside the buffer, of a known
    // type, with its texts ended, and no two records sharing bytes (entries may name one record twice).
    struct Extent {
        uint32_t start, end;
    };
    std::vector<Extent> extents;
    extents.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = Load32(data + kChaseSectionHeaderBytes + i * 4u, big);
        if (offset == 0) continue;
        if (offset < tableEnd || offset >= size || (offset & 3u) != 0)
            return Refuse("record offset outside the records", i, offset);
        if (size - offset < kChaseRecordHeaderBytes) return Refuse("record header past the end", i, offset);
        const uint32_t type = Load32(data + offset, big);
        if (type >= kChaseRecordTypeCount) return Refuse("unknown record type", i, type);
        if (size - offset < kFixedBytes[type]) return Refuse("record past the end", i, type);
        uint32_t end = offset + kFixedBytes[type];
        if (const uint32_t at = OpenTextAt(type); at != 0) {
            const size_t start = size_t(offset) + at;
            // When the fixed part ends exactly at the end of the file, start equals size and there
            // is no byte to search, which counts as a text without end.
            const void* zero = start < size ? std::memchr(data + start, 0, size - start) : nullptr;
            if (zero == nullptr) return Refuse("record text without end", i, type);
            // The extent takes in the text and its zero: a string token at 108 holding "abc" ends
            // at 108 + 32 + 3 + 1 = 144.
            end = uint32_t(static_cast<const uint8_t*>(zero) - data) + 1;
        }
        extents.push_back({offset, end});
    }
    // After sorting, entries that name the same record are neighbours and fold into one extent, so
    // the swap below touches each record once; a second swap would undo the first.
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.start < b.start; });
    extents.erase(std::unique(extents.begin(), extents.end(),
                              [](const Extent& a, const Extent& b) { return a.start == b.start; }),
                  extents.end());
    // Comparing neighbours is enough in sorted order. A path point at 108 ends at 156, so a record
    // at 152 is refused and one at 156 passes.
    for (size_t k = 1; k < extents.size(); ++k)
        if (extents[k].start < extents[k - 1].end) return Refuse("records overlap", extents[k - 1].start, extents[k].start);

    if (big) {
        for (uint32_t at = 8; at < 32; at += 4) Swap32At(data + at);
        for (const Extent& e : extents) {
            uint8_t* record = data + e.start;
            for (uint32_t at = 0; at < 32; at += 4) Swap32At(record + at);
            uint32_t type;
            std::memcpy(&type, record, 4);
            const SwapPlan& plan = kSwapPlans[type];
            for (uint32_t k = 0; k < plan.wordCount; ++k) Swap32At(record + plan.words[k]);
            for (uint32_t k = 0; k < plan.halfCount; ++k) Swap16At(record + plan.halves[k]);
        }
    }
    for (const Extent& e : extents) {
        uint32_t type;
        std::memcpy(&type, data + e.start, 4);
        // Slot 0 is a real fighter slot, so a chaser not yet spawned must hold -1 whatever the
        // file stored there.
        if (type == kChaseChaserRecord) {
            const int32_t none = -1;
            std::memcpy(data + e.start + 12, &none, 4);
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* entry = data + kChaseSectionHeaderBytes + i * 4u;
        if (big) Swap32At(entry);
        uint32_t offset;
        std::memcpy(&offset, entry, 4);
        if (offset == 0) continue;
        // Relative to the entry itself: with three entries the table ends at 108, and entry 2, at
        // 104, naming a record at 108 becomes 4. Records lie after the table, so 0 is left to mean
        // no record.
        const int32_t relative = int32_t(int64_t(offset) - int64_t(kChaseSectionHeaderBytes + i * 4u));
        std::memcpy(entry, &relative, 4);
    }
    return true;
}

// Takes only an image that PrepareChaseSectionImage accepted, as the entry is followed without a
// further check.
const ChaseRecordHeader* ChaseSectionRecord(const uint8_t* prepared, uint32_t index) {
    if (prepared == nullptr) return nullptr;
    uint32_t count;
    std::memcpy(&count, prepared + offsetof(ChaseSectionHeader, recordCount), 4);
    if (index >= count) return nullptr;
    const uint8_t* entry = prepared + kChaseSectionHeaderBytes + size_t(index) * 4u;
    int32_t relative;
    std::memcpy(&relative, entry, 4);
    if (relative == 0) return nullptr;
    return reinterpret_cast<const ChaseRecordHeader*>(entry + relative);
}

void ChaseSectionNameFromPath(char* out, const char* path) {
    if (path == nullptr) path = "";
    const size_t prefix = std::strlen(kChaseProjectsFolder);
    // The folder is compared with its case, before lowering: "data/chase/projects/A/Path" gives
    // "a/path", while a path starting with "Data/" keeps its folder.
    if (std::strncmp(path, kChaseProjectsFolder, prefix) == 0) path += prefix;
    size_t n = 0;
    // Stops at 63 characters to leave room for the zero. The cast matters because tolower is
    // undefined for negative char values.
    for (; path[n] != '\0' && n < kChaseSectionNameBytes - 1; ++n)
        out[n] = char(std::tolower(static_cast<unsigned char>(path[n])));
    out[n] = '\0';
}

CFileChaseProject::CFileChaseProject(const char* path, ChaseSectionKind sectionKind)
    : CFileBase(path, vqd::eHEAP_CATEGORY_INSTANCE, kFileLoadAlloc, 0), kind(sectionKind) {
    ChaseSectionNameFromPath(name, path);
}

void CFileChaseProject::OnLoaded(uint32_t loadedSize, int32_t loadResult, uint32_t) {
    if (loadResult != 1 || buffer == nullptr) {
        vqd::debug_print("chase section %s: not loaded, runs empty\n", name);
        return;
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    if (!PrepareChaseSectionImage(bytes, loadedSize)) {
        vqd::debug_print("chase section %s: refused, runs empty\n", name);
        return;
    }
    header = bytes;
    linkName = reinterpret_cast<const char*>(bytes + kChaseLinkNameAt);
    offsetTable = reinterpret_cast<int32_t*>(bytes + kChaseSectionHeaderBytes);
}

// Counts table entries, zero ones included, so GetRecord can be null for an index below the count.
uint32_t CFileChaseProject::GetRecordCount() const {
    if (header == nullptr) return 0;
    uint32_t count;
    std::memcpy(&count, header + offsetof(ChaseSectionHeader, recordCount), 4);
    return count;
}

ChaseRecordHeader* CFileChaseProject::GetRecord(uint32_t index) {
    return const_cast<ChaseRecordHeader*>(ChaseSectionRecord(header, index));
}

uint32_t CFileChaseProject::CountRecordsOfType(uint32_t type) {
    uint32_t n = 0;
    for (uint32_t i = 0, count = GetRecordCount(); i < count; ++i)
        if (const ChaseRecordHeader* r = GetRecord(i); r != nullptr && r->type == type) ++n;
    return n;
}

ChaseRecordHeader* CFileChaseProject::FindFirstRecord(uint32_t type) {
    for (uint32_t i = 0, count = GetRecordCount(); i < count; ++i)
        if (ChaseRecordHeader* r = GetRecord(i); r != nullptr && r->type == type) return r;
    return nullptr;
}

namespace {
namespace chase_section_impl {

template <typename T>
CFileChaseProject* Make(const char* path) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    CFileChaseProject* section = new (std::nothrow) T(path);
    vqd::heap_pop_category();
    return section;
}
using Maker = CFileChaseProject* (*)(const char*);
// Indexed by ChaseSectionKind, so the order must follow the enum.
constexpr Maker kMakers[kChaseSectionKindCount] = {
    &Make<CFileChaseProjectPath>,    &Make<CFileChaseProjectWalker>, &Make<CFileChaseProjectShutter>,
    &Make<CFileChaseProjectArm>,     &Make<CFileChaseProjectChaser>, &Make<CFileChaseProjectScript>,
    &Make<CFileChaseProjectPopup>,
};

}  // namespace chase_section_impl
}  // namespace

CFileChaseProject* CreateChaseProjectSection(int32_t kind, const char* path) {
    // As unsigned, -1 becomes 0xFFFFFFFF, so one comparison turns away both ends of the range. A
    // failed allocation also gives the caller null.
    if (uint32_t(kind) >= uint32_t(kChaseSectionKindCount)) return nullptr;
    return chase_section_impl::kMakers[kind](path);
}

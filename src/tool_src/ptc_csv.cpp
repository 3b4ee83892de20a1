/*
 * Builds a catalogue in memory from the list at PtcCsvPath, filing each code by its first three
 * characters through three sorted levels and keeping each group's items in number order. The
 * constructor runs Load, which reads the rows with a temporary CCsv, tests each code with HasRoom,
 * finds or inserts its three levels and hands the item to InsertItem. Texts are copied out of the
 * reader, so it can be deleted once the rows are done. Release walks used and unused slots alike,
 * which works because the table starts zero-filled.
 */
#include "src/tool_src/ptc_csv.h"

#include <cstdio>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/base/number_parse.h"
#include "platform/os/message_box.h"
#include "src/tool_src/csv.h"
#include "src/tool_src/tool_heap.h"

// At most 259 characters and the terminator. Load opens this path twice, once as a probe and once
// through CCsv.
char PtcCsvPath[260] = "D:/Project/Vosk/middle_file/effect/particle/ptc.csv";

namespace {
namespace ptc_csv {

constexpr uint32_t kCodeBytes = 16;
// Load takes columns 0, 1, 2 and 4, so each of them exists in a row that passes this test.
constexpr uint32_t kCellsNeeded = 6;

// A zero-filled block from the game heap under "INSTANCE".
void* Take(size_t bytes, int line) {
    return TakeToolBlock(vqd::eHEAP_CATEGORY_INSTANCE, bytes, PtcCsv::kHeapTag, line);
}

// A copy of the cell without its enclosing quotes; an empty or missing cell gives "".
char* CopyText(const CCsv& csv, uint32_t row, uint32_t column, int line) {
    const char* cell = csv.GetCell(row, column);
    const size_t length = cell != nullptr ? std::strlen(cell) : 0;
    auto* text = static_cast<char*>(Take(length + 1, line));
    if (text == nullptr) return nullptr;
    if (length > 0) std::memcpy(text, cell, length);
    CCsv::StripQuotes(text);
    return text;
}

// The slot holding the character among the first `count`, or -1.
template <typename Entry>
int32_t Find(const Entry* entries, int32_t count, uint8_t character) {
    // Slots from count on are unused and are not compared.
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].character == character) return i;
    return -1;
}

// Files the character at its sorted place: the entries from there move up one slot and the new one is empty
// but for its character. The caller has checked there is room.
template <typename Entry>
int32_t Insert(Entry* entries, int32_t* count, uint8_t character) {
    int32_t at = 0;
    while (at < *count && entries[at].character < character) ++at;
    // With a, c, d filed, b goes to slot 1 and two entries move up. The ranges overlap, which
    // memmove allows and memcpy does not.
    std::memmove(&entries[at + 1], &entries[at], sizeof(Entry) * size_t(*count - at));
    // The old bytes still hold the moved entry's counts and pointers. Left in place, they would
    // make two entries share blocks, and Release would free those twice.
    std::memset(&entries[at], 0, sizeof(Entry));
    entries[at].character = character;
    *count += 1;
    return at;
}

template <typename Entry>
int32_t FindOrInsert(Entry* entries, int32_t* count, uint8_t character) {
    const int32_t found = Find(entries, *count, character);
    return found >= 0 ? found : Insert(entries, count, character);
}

// Whether the code can be filed: every level that lacks its character still has a free slot.
bool HasRoom(const PtcCategory1* table, int32_t count, const uint8_t* c) {
    const int32_t i1 = Find(table, count, c[0]);
    // A missing character at this level means the levels below will be new and empty, so only this
    // count matters.
    if (i1 < 0) return count < PtcCsv::kSlots;
    const PtcCategory1& l1 = table[i1];
    const int32_t i2 = Find(l1.entries, l1.count, c[1]);
    if (i2 < 0) return l1.count < PtcCsv::kSlots;
    const PtcCategory2& l2 = l1.entries[i2];
    return Find(l2.entries, l2.count, c[2]) >= 0 || l2.count < PtcCsv::kSlots;
}

// The group's items grow by one: the new item goes after every item whose number is not greater.
bool InsertItem(PtcCategory3* group, const PtcItem& item) {
    // With numbers 1, 3, 3, 5 a new 3 goes to index 3, after its equals: three items are copied
    // before it and one after.
    auto* items = static_cast<PtcItem*>(Take(sizeof(PtcItem) * size_t(group->itemCount + 1), __LINE__));
    if (items == nullptr) return false;
    int32_t at = 0;
    while (at < group->itemCount && group->items[at].number <= item.number) ++at;
    if (group->items != nullptr) {
        std::memcpy(items, group->items, sizeof(PtcItem) * size_t(at));
        std::memcpy(items + at + 1, group->items + at, sizeof(PtcItem) * size_t(group->itemCount - at));
    }
    // The group takes over the item's name and comment here. On the false return above they still
    // belong to the caller.
    items[at] = item;
    void* old = group->items;
    FreeAndClear(&old);
    group->items = items;
    group->itemCount += 1;
    return true;
}

}  // namespace ptc_csv
}  // namespace

void FreeAndClear(void** block) {
    if (block == nullptr || *block == nullptr) return;
    vqd::heap_free(*block);
    *block = nullptr;
}

PtcCsv::PtcCsv() { Load(); }

PtcCsv::~PtcCsv() { Release(); }

void PtcCsv::Init() {
    m_table = nullptr;
    m_count = 0;
}

int32_t PtcCsv::CodeToId(const char* code) {
    if (code == nullptr || std::strlen(code) != 7) return -1;
    // Read as unsigned, so bytes above 127 count as positive values.
    const auto* c = reinterpret_cast<const uint8_t*>(code);
    // For "ABc0005": 65 x 676 + 66 x 26 + 99 - 45727 = 28, so the result is 28 x 10000 + 5 =
    // 280005.
    const int64_t group = int64_t(c[0]) * 676 + int64_t(c[1]) * 26 + int64_t(c[2]) - 45727;
    // Signed 32-bit arithmetic as the particle system computes it, wrapping instead of overflowing.
    return int32_t(uint32_t(uint64_t(group * 10000) + uint64_t(int64_t(vqd::str_to_int(code + 3)))));
}

void PtcCsv::Load() {
    using namespace ptc_csv;
    FILE* probe = std::fopen(PtcCsvPath, "rb");
    if (probe == nullptr) {
        plat::os::SystemMessageBoxA(nullptr, kPtcCsvUnreachableMessage, nullptr, plat::os::kMbOk);
        return;
    }
    std::fclose(probe);
    m_table = static_cast<PtcCategory1*>(Take(sizeof(PtcCategory1) * kSlots, __LINE__));
    m_count = 0;
    if (m_table == nullptr) return;
    CCsv* csv = new CCsv();
    if (!csv->Load(PtcCsvPath)) {
        delete csv;
        return;
    }
    // Row 0 is skipped whatever it holds.
    for (uint32_t row = 1; row < csv->GetRowCount(); ++row) {
        if (csv->GetColumnCount(row) < kCellsNeeded) continue;
        char code[kCodeBytes];
        // Holds 15 characters before the quotes go; a quoted seven-character code needs 9.
        csv->CopyCell(code, kCodeBytes, row, 0);
        CCsv::StripQuotes(code);
        const auto* c = reinterpret_cast<const uint8_t*>(code);
        // Tested before the first insert, so a refused row leaves no half-filed levels behind.
        if (std::strlen(code) < 3 || !HasRoom(m_table, m_count, c)) continue;
        // An insert shifts entries of its own level, so each reference is taken after that level's
        // insert. Inserts further down do not move it.
        PtcCategory1& l1 = m_table[FindOrInsert(m_table, &m_count, c[0])];
        PtcCategory2& l2 = l1.entries[FindOrInsert(l1.entries, &l1.count, c[1])];
        PtcCategory3& group = l2.entries[FindOrInsert(l2.entries, &l2.count, c[2])];
        if (group.groupText == nullptr) group.groupText = CopyText(*csv, row, 4, __LINE__);
        PtcItem item{};
        item.number = vqd::str_to_int(code + 3);
        item.id = CodeToId(code);
        item.name = CopyText(*csv, row, 1, __LINE__);
        item.comment = CopyText(*csv, row, 2, __LINE__);
        if (!InsertItem(&group, item)) {
            void* name = item.name;
            void* comment = item.comment;
            FreeAndClear(&name);
            FreeAndClear(&comment);
        }
    }
    delete csv;
}

void PtcCsv::Release() {
    if (m_table == nullptr) return;
    // Insert leaves each group's pointers in one slot, so this walk meets each block once. Unused
    // groups have an itemCount of 0 and skip the inner loop.
    for (int32_t i = 0; i < kSlots; ++i)
        for (int32_t j = 0; j < PtcCategory1::kSlots; ++j)
            for (int32_t k = 0; k < PtcCategory2::kSlots; ++k) {
                PtcCategory3& group = m_table[i].entries[j].entries[k];
                for (int32_t n = 0; n < group.itemCount; ++n) {
                    vqd::heap_free(group.items[n].name);
                    vqd::heap_free(group.items[n].comment);
                }
                void* text = group.groupText;
                void* items = group.items;
                FreeAndClear(&text);
                FreeAndClear(&items);
            }
    void* table = m_table;
    FreeAndClear(&table);
    // FreeAndClear cleared just the local copy. With the member null as well, a second Release
    // returns at once.
    m_table = nullptr;
}

/*
 * Parses the human info data, human lists and colour list in place and answers lookups by 32-byte
 * name key. Blocks flagged big-endian in byte 5 are swapped once and the flag cleared, so the
 * readers below assume native order. Info objects and lists enter a hash table and a
 * creation-order list when constructed with a key, and leave both when destroyed. List and colour
 * entries hold only a 16-bit index, resolved through the global name lists, so those must be
 * filled before entry names are asked for or BuildElementLists runs. The state is global and no
 * locking is done here.
 */
#include "src/human_info.h"

#include <cstring>
#include <utility>
#include <vector>

#include "src/wanderer/random15.h"

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"

HumanNameList g_HumanNameList;
HumanNameList g_ColorNameList;

namespace {
namespace human_info {

constexpr const char* kSource = "src/human_info";

// Copies through memcpy because the address may be unaligned for a 32-bit read.
uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void Swap16At(uint8_t* p) { std::swap(p[0], p[1]); }
void Swap32At(uint8_t* p) { Store32(p, __builtin_bswap32(Load32(p))); }

// The info objects of each parsed file: a 32-bit self-relative offset from the file cannot reach a block
// allocated apart on a 64-bit heap, so the table is kept here, beside the file.
struct ParsedFile {
    void* buffer;
    human_draw::CHumanInfo** infos;
    uint32_t count;
};
// A null buffer marks a free slot, so at most kHumanInfoFiles files can be parsed at one time.
ParsedFile g_files[kHumanInfoFiles] = {};

// A kind's name-key table and its list of records in creation order.
template <class T>
struct RecordTable {
    static constexpr uint32_t kBuckets = 1024;
    human_draw::NameKeyNode* buckets[kBuckets] = {};
    T* first = nullptr;
    T* last = nullptr;
    uint32_t count = 0;

    // Hashes the first two key bytes, low byte first: bytes 0x34 0x12 give 0x1234, and the low 10
    // bits select bucket 0x234. Keys passed to Find must therefore have the same byte order as the
    // keys that were entered.
    static uint32_t BucketOf(const uint8_t* key) { return (uint32_t(key[0]) | uint32_t(key[1]) << 8) & (kBuckets - 1); }
    static bool SameKey(const uint8_t* a, const uint8_t* b) {
        // Compares the 32 bytes as four 64-bit words, copied out because keys inside a file need
        // not be 8-byte aligned.
        for (int w = 0; w < 4; ++w) {
            uint64_t x, y;
            std::memcpy(&x, a + w * 8, 8);
            std::memcpy(&y, b + w * 8, 8);
            if (x != y) return false;
        }
        return true;
    }
    // Links the record at the front of its bucket chain and at the end of the creation-order list.
    // Duplicate keys are not refused: Find returns the newest one, and removing it uncovers the
    // older.
    void Enter(T* record, const uint8_t* key) {
        human_draw::NameKeyNode& n = record->node;
        std::memcpy(n.key, key, sizeof n.key);
        n.owner = record;
        n.table = 0;
        const uint32_t b = BucketOf(key);
        n.prev = nullptr;
        n.next = buckets[b];
        if (n.next != nullptr) n.next->prev = &n;
        buckets[b] = &n;
        record->prev = last;
        record->next = nullptr;
        if (last != nullptr) last->next = record; else first = record;
        last = record;
        ++count;
    }
    // Unlinks the record from both structures. The owner test turns a second removal, or one of a
    // record that was never entered, into a no-op, since the node is reset below.
    void Remove(T* record) {
        human_draw::NameKeyNode& n = record->node;
        if (n.owner != record) return;
        // A node without a predecessor is the head of its bucket, so the bucket itself must move
        // on. The bucket comes from the node's own key, which is why the node is cleared only
        // after this.
        if (n.prev != nullptr) n.prev->next = n.next; else buckets[BucketOf(n.key)] = n.next;
        if (n.next != nullptr) n.next->prev = n.prev;
        n = human_draw::NameKeyNode{};
        if (record->prev != nullptr) record->prev->next = record->next; else first = record->next;
        if (record->next != nullptr) record->next->prev = record->prev; else last = record->prev;
        record->prev = record->next = nullptr;
        --count;
    }
    T* Find(const uint8_t* key) const {
        for (const human_draw::NameKeyNode* n = buckets[BucketOf(key)]; n != nullptr; n = n->next)
            if (SameKey(n->key, key)) return static_cast<T*>(n->owner);
        return nullptr;
    }
};

RecordTable<human_draw::CHumanInfo> g_infos;
RecordTable<human_draw::CHumanList> g_lists;
human_draw::CColorList* g_colorList = nullptr;

}  // namespace human_info
}  // namespace

namespace {
namespace human_info_tables {

// Indexed by height class and not sorted: class 0 is 185 and class 5 is 175. GetHeight checks
// against the literal 19, so the two must change together.
const uint16_t kHeights[19] = {185, 155, 160, 165, 170, 175, 178, 180, 190, 195,
                               200, 205, 230, 130, 100, 110, 120, 140, 150};

uint32_t Native32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
float NativeFloat(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// Swaps a list or colour-list block in place when big-endian: count, the word at 20 and per entry the name
// index and the word at entry bytes 4-7. False when the block is too short for its count.
bool SwapListData(uint8_t* b, uint32_t size) {
    if (b == nullptr || size < kHumanFileHeaderBytes) return false;
    const bool big = b[5] != 0;
    const uint32_t count = big ? __builtin_bswap32(Native32(b + 16)) : Native32(b + 16);
    // Dividing the room instead of multiplying the count avoids overflow with a huge count. A
    // 56-byte block has 24 bytes after the header and so holds at most 3 entries.
    if (count > (size - kHumanFileHeaderBytes) / 8) return false;
    if (!big) return true;
    // Clearing the flag marks the block as native, so a second call leaves it alone instead of
    // swapping it back.
    b[5] = 0;
    human_info::Swap32At(b + 16);
    human_info::Swap32At(b + 20);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* e = b + kHumanFileHeaderBytes + i * 8;
        // Entry bytes 2 and 3 are single-byte values and need no swap.
        human_info::Swap16At(e);
        human_info::Swap32At(e + 4);
    }
    return true;
}

// The key of index i of a name-key list block (entry i is the (i + 1)-th key; the first 32 bytes are the
// header), or null when out of range.
const uint8_t* NameListKey(const HumanNameList& list, uint32_t i) {
    if (list.buffer == nullptr || list.size < kHumanFileHeaderBytes) return nullptr;
    const auto* b = static_cast<const uint8_t*>(list.buffer);
    // Computed in 64 bits so that a large index cannot wrap past the size check. Index 2 needs 32
    // + 3 * 32 = 128 bytes.
    const uint64_t end = kHumanFileHeaderBytes + (uint64_t(i) + 1) * kHumanNameKeyBytes;
    if (end > list.size) return nullptr;
    return b + kHumanFileHeaderBytes + uint64_t(i) * kHumanNameKeyBytes;
}

using Element = human_draw::CColorList::CElementList;
constexpr uint32_t kBuckets = 1024;
// Null until BuildElementLists has run; FindElement tests this before it reads a bucket.
std::vector<Element>* g_elements = nullptr;
// Each bucket holds an index into g_elements, with -1 for an empty chain. Static storage starts as
// zeros, which would mean element 0, so the buckets are valid only after BuildElementLists fills
// them.
int32_t g_elementBuckets[kBuckets];

uint32_t Bucket(const uint8_t* key) {
    uint16_t sum;
    std::memcpy(&sum, key, 2);
    return sum & (kBuckets - 1);
}

}  // namespace human_info_tables
}  // namespace

namespace human_draw {

// Copies the key but keeps only a pointer to the record, so the file buffer must outlive this
// object. Setting listed makes the destructor unregister it; a default-constructed info leaves it
// false and never touches the table.
CHumanInfo::CHumanInfo(const uint8_t* recordArg, const uint8_t* key) : record(recordArg) {
    std::memcpy(nameKey, key, sizeof nameKey);
    human_info::g_infos.Enter(this, key);
    listed = true;
}

CHumanInfo::~CHumanInfo() {
    if (listed) human_info::g_infos.Remove(this);
}

// Takes ownership of the buffer, which the destructor hands to vqd::heap_free, so it must come
// from that heap.
CHumanList::CHumanList(const uint8_t key[32], void* bufferArg, uint32_t sizeArg) : buffer(bufferArg), size(sizeArg) {
    std::memcpy(nameKey, key, sizeof nameKey);
    human_info::g_lists.Enter(this, key);
}

CHumanList::~CHumanList() {
    human_info::g_lists.Remove(this);
    vqd::heap_free(buffer);
}

CColorList::CColorList(void* bufferArg, uint32_t sizeArg) : buffer(bufferArg), size(sizeArg) {}

CColorList::~CColorList() { vqd::heap_free(buffer); }

}  // namespace human_draw

// The count is checked before anything is written, so a refused list stays unchanged. A 96-byte
// block has room for (96 - 32) / 32 = 2 keys. A result of 0 can also mean a valid but empty list.
uint32_t SwapNameKeyList(void* buffer, uint32_t size) {
    using human_info::Load32;
    if (buffer == nullptr || size < kHumanFileHeaderBytes) return 0;
    auto* b = static_cast<uint8_t*>(buffer);
    const bool big = b[5] != 0;
    const uint32_t count = big ? __builtin_bswap32(Load32(b + 16)) : Load32(b + 16);
    if (count > (size - kHumanFileHeaderBytes) / kHumanNameKeyBytes) return 0;
    if (big) {
        b[5] = 0;
        human_info::Swap32At(b + 16);
        for (uint32_t i = 0; i < count; ++i) human_info::Swap16At(b + kHumanFileHeaderBytes + i * kHumanNameKeyBytes);
    }
    return count;
}

void* ParseHumanInfoFile(void* buffer, uint32_t size) {
    using namespace human_info;
    if (buffer == nullptr || size == 0) return nullptr;
    auto* b = static_cast<uint8_t*>(buffer);
    ParsedFile* slot = nullptr;
    // All slots are visited before one is used, because the buffer may already be held by a slot
    // after the first free one.
    for (ParsedFile& f : g_files) {
        if (f.buffer == buffer) return buffer;  // parsed already: a second swap would undo the first
        if (f.buffer == nullptr && slot == nullptr) slot = &f;
    }
    // The counts are read through a swap without writing them back, so a file refused below keeps
    // its original bytes.
    const bool big = size >= kHumanFileHeaderBytes && b[5] != 0;
    const uint32_t records = size >= kHumanFileHeaderBytes ? (big ? __builtin_bswap32(Load32(b + 16)) : Load32(b + 16)) : 0;
    const uint32_t names = size >= kHumanFileHeaderBytes ? (big ? __builtin_bswap32(Load32(b + 20)) : Load32(b + 20)) : 0;
    // The sum is 64-bit so that corrupt counts cannot wrap to a small value. With 3 records and 5
    // names the file needs 32 + 8 * 32 = 288 bytes.
    const uint64_t need = kHumanFileHeaderBytes + (uint64_t(records) + names) * kHumanInfoRecordBytes;
    if (size < kHumanFileHeaderBytes || need > size || slot == nullptr) {
        vqd::debug_print("human info: file refused (%u bytes, %u records, %u names)\n", size, records, names);
        return nullptr;
    }
    // The heap category and the bool stack entry pushed here are popped at the end, so nothing in
    // between may return early.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_CHARA, 0);
    vqd::bool_stack_push(1);
    if (big) {
        // Converted once: a later parse of the same block (after its infos were released) reads it native.
        b[5] = 0;
        Swap32At(b + 16);
        Swap32At(b + 20);
    }
    uint8_t* const nameTable = b + kHumanFileHeaderBytes + records * kHumanInfoRecordBytes;
    // A self-relative offset to the name table, counted from byte 24. With 2 records it is 8 + 64
    // = 72, and 24 + 72 = 96 is where the table starts.
    Store32(b + 24, 8 + records * kHumanInfoRecordBytes);
    // This swap must come before the loop that creates the infos, which reads the name indexes
    // natively and hashes the first two bytes of each key.
    if (big) {
        for (uint32_t i = 0; i < names; ++i) Swap16At(nameTable + i * kHumanNameKeyBytes);
        for (uint32_t i = 0; i < records; ++i) {
            uint8_t* r = b + kHumanFileHeaderBytes + i * kHumanInfoRecordBytes;
            Swap16At(r);
            Swap16At(r + 2);
            Swap16At(r + 4);
            Swap32At(r + 28);  // the material mask
        }
    }
    auto** infos = records != 0 ? static_cast<human_draw::CHumanInfo**>(
                                      vqd::heap_alloc_tagged(sizeof(human_draw::CHumanInfo*) * records, kSource, 730))
                                : nullptr;
    // The table is kept beside the file (see ParsedFile); the file's own field names none.
    Store32(b + 28, 0);
    for (uint32_t i = 0; i < records; ++i) {
        uint8_t* r = b + kHumanFileHeaderBytes + i * kHumanInfoRecordBytes;
        // Links the record to the name table, relative to the field itself. For the first of 2
        // records the field is at byte 44 and the table at 96, so 52 is stored.
        Store32(r + 12, static_cast<uint32_t>(nameTable - (r + 12)));
        uint16_t index;
        std::memcpy(&index, r, 2);
        // A record whose name lies outside the name table has no info object.
        human_draw::CHumanInfo* info =
            infos != nullptr && index < names ? new human_draw::CHumanInfo(r, nameTable + index * kHumanNameKeyBytes) : nullptr;
        if (info != nullptr) {
            info->nameTable = nameTable;
            info->nameCount = names;
            // The face is the first part: its name key in the file's name table is the face record.
            std::memcpy(&info->faceIndex, r + 2, 2);
            info->faceRecords = nameTable;
            info->faceRecordCount = names;
        }
        // Records without an info keep a null entry, so table positions still match record
        // positions.
        if (infos != nullptr) infos[i] = info;
    }
    *slot = {buffer, infos, infos != nullptr ? records : 0};
    vqd::bool_stack_pop();
    vqd::heap_pop_category();
    return buffer;
}

// Deletes the infos whatever their refCount, and each destructor removes its object from the name
// table. The buffer itself is not freed, and since the infos point into it, this must run before
// the caller frees it. An unknown buffer is ignored, and a released one can be parsed again.
void ReleaseHumanInfoFile(void* buffer) {
    using namespace human_info;
    if (buffer == nullptr) return;
    for (ParsedFile& f : g_files) {
        if (f.buffer != buffer) continue;
        for (uint32_t i = 0; i < f.count; ++i) {
            delete f.infos[i];
            f.infos[i] = nullptr;
        }
        vqd::heap_free(f.infos);
        f = ParsedFile{};
        Store32(static_cast<uint8_t*>(buffer) + 28, 0);
    }
}

human_draw::CHumanInfo* FindHumanInfo(const uint8_t key[32]) { return key != nullptr ? human_info::g_infos.Find(key) : nullptr; }
human_draw::CHumanInfo* FirstHumanInfo() { return human_info::g_infos.first; }
uint32_t HumanInfoCount() { return human_info::g_infos.count; }

human_draw::CHumanList* FindHumanList(const uint8_t key[32]) { return key != nullptr ? human_info::g_lists.Find(key) : nullptr; }
human_draw::CHumanList* FirstHumanList() { return human_info::g_lists.first; }
uint32_t HumanListCount() { return human_info::g_lists.count; }

human_draw::CHumanList* CreateHumanList(const uint8_t key[32], void* buffer, uint32_t size) {
    // A block too short for its entries keeps its bytes but counts no entry.
    human_info_tables::SwapListData(static_cast<uint8_t*>(buffer), size);
    return new human_draw::CHumanList(key, buffer, size);
}

void ReleaseHumanList(human_draw::CHumanList* list) {
    if (list == nullptr) return;
    // A new list starts with one reference, so a single release deletes it unless references were
    // added. Deletion also frees the buffer and unlinks the list.
    if (--list->refCount <= 0) delete list;
}

// Reads the head again on each pass, because the destructor moves it on once a list's last
// reference is gone. A list with three references takes three passes.
void ReleaseAllHumanLists() {
    while (human_draw::CHumanList* l = human_info::g_lists.first) ReleaseHumanList(l);
}

bool CreateColorList(void* buffer, uint32_t size) {
    // This test comes before the swap, so a buffer that is not taken is returned to the caller
    // unmodified.
    if (human_info::g_colorList != nullptr || buffer == nullptr) return false;
    human_info_tables::SwapListData(static_cast<uint8_t*>(buffer), size);
    human_info::g_colorList = new human_draw::CColorList(buffer, size);
    return true;
}

human_draw::CColorList* GetColorList() { return human_info::g_colorList; }

// Copies each named colour entry's key, count and base into a vector chained by bucket. It can be
// called again, which rebuilds everything; without a colour list or a name list it returns and
// leaves earlier elements as they were.
void BuildElementLists() {
    using namespace human_info_tables;
    human_draw::CColorList* list = human_info::g_colorList;
    // The colour archive's own name list names the entries; the global human name table stands in for it.
    const HumanNameList& names = g_ColorNameList.buffer != nullptr ? g_ColorNameList : g_HumanNameList;
    if (list == nullptr || names.buffer == nullptr) return;
    delete g_elements;
    g_elements = new std::vector<Element>();
    for (int32_t& b : g_elementBuckets) b = -1;
    const uint32_t count = list->EntryCount();
    const auto* data = static_cast<const uint8_t*>(list->buffer);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + kHumanFileHeaderBytes + i * 8;
        uint16_t index;
        std::memcpy(&index, e, 2);
        const uint8_t* key = NameListKey(names, index);
        if (key == nullptr) continue;  // an index outside the name table names nothing
        Element el{};
        std::memcpy(el.key, key, 32);
        el.count = e[2];
        el.base = e[3];
        // The old head must be read before it is overwritten. Links are indexes, not pointers,
        // because push_back may move the elements. If elements 0 and 1 share a bucket, the bucket
        // holds 1, element 1 links to 0, and element 0 links to -1. For duplicate names the later
        // entry is found first.
        el.nextInBucket = g_elementBuckets[Bucket(key)];
        g_elementBuckets[Bucket(key)] = int32_t(g_elements->size());
        g_elements->push_back(el);
    }
    list->elementLists = 1;  // built (ElementCount tells how many)
}

// Pointers obtained from FindElement or GetColorList are invalid after this. Clearing the list
// pointer lets CreateColorList accept a new buffer.
void ReleaseElementLists() {
    delete human_info_tables::g_elements;
    human_info_tables::g_elements = nullptr;
    delete human_info::g_colorList;
    human_info::g_colorList = nullptr;
}

// ---- record fields, lists and the element table


namespace human_draw {

CHumanInfo* CHumanInfo::FindByName(const uint8_t key[32]) { return FindHumanInfo(key); }

uint32_t CHumanInfo::GetColourWord() const {
    if (record == nullptr) return 0;
    // Built from single bytes, so the result does not depend on byte order; the parser accordingly
    // leaves these four bytes unswapped.
    return uint32_t(record[16]) | uint32_t(record[17]) << 8 | uint32_t(record[18]) << 16 | uint32_t(record[19]) << 24;
}

uint32_t CHumanInfo::GetMaterialMask() const {
    // Unlike the colour word, this word was swapped by the parser for a big-endian file and is
    // read natively.
    return record != nullptr ? human_info_tables::Native32(record + 28) : 0;
}

// Reads the 16-bit name index at the given record offset. 0xFFFF is refused explicitly as the mark
// for no part, even if the table were large enough to contain it.
const uint8_t* CHumanInfo::PartKey(int offset) const {
    if (record == nullptr || nameTable == nullptr) return nullptr;
    uint16_t index;
    std::memcpy(&index, record + offset, 2);
    if (index == 0xFFFF || index >= nameCount) return nullptr;
    return nameTable + uint32_t(index) * kHumanNameKeyBytes;
}

int32_t CHumanInfo::GetProtagonistIndex(const CHumanInfo* info) {
    // The info must not be null, as GetKindCode dereferences it. An info without a record answers
    // from m_kind, whose default 0 gives index 0.
    switch (GetKindCode(info)) {
    case 0: return 0;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return 4;
    }
}

int32_t CHumanInfo::GetClass() const {
    // A missing record gets the same fallback class, 10, as an out-of-range byte.
    const int32_t c = record != nullptr ? record[25] : 10;
    return c > 23 ? 10 : c;
}

int32_t CHumanInfo::GetPartKind() const {
    const int32_t k = record != nullptr ? record[26] : 0;
    return k == 1 || k == 2 ? k : 0;
}

int32_t CHumanInfo::GetHeight() const {
    // An info without a record reports class 0 and so a height of 185, not 0xFFFF.
    const uint8_t c = GetHeightClass();
    return c < 19 ? human_info_tables::kHeights[c] : 0xFFFF;
}

int32_t CHumanInfo::GetHeightVariation() const {
    switch (GetHeightVariationMode()) {
    case 0: return 0;
    // The remainder is centred on zero and scaled: 0, 1 and 2 become -5, 0 and 5. In mode 2 a
    // remainder of 4 becomes (4 - 2) * 5 = 10.
    case 1: return (Random15() % 3 - 1) * 5;
    case 2: return (Random15() % 5 - 2) * 5;
    default: return 0xFFFF;
    }
}

CHumanList* CHumanList::FindByName(const uint8_t key[32]) { return FindHumanList(key); }

// Checks the stored count against the block size on each call. The entry accessors compare their
// index with this result, which keeps their reads inside the buffer.
uint32_t CHumanList::EntryCount() const {
    if (buffer == nullptr || size < kHumanFileHeaderBytes) return 0;
    const uint32_t count = human_info_tables::Native32(static_cast<const uint8_t*>(buffer) + 16);
    return count <= (size - kHumanFileHeaderBytes) / 8 ? count : 0;
}

float CHumanList::TotalWeight() const {
    return EntryCount() != 0 ? human_info_tables::NativeFloat(static_cast<const uint8_t*>(buffer) + 20) : 0.0f;
}

uint16_t CHumanList::EntryNameIndex(uint32_t i) const {
    if (i >= EntryCount()) return 0xFFFF;
    uint16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(buffer) + kHumanFileHeaderBytes + i * 8, 2);
    return v;
}

float CHumanList::EntryWeight(uint32_t i) const {
    if (i >= EntryCount()) return 0.0f;
    return human_info_tables::NativeFloat(static_cast<const uint8_t*>(buffer) + kHumanFileHeaderBytes + i * 8 + 4);
}

const uint8_t* CHumanList::EntryName(uint32_t i) const {
    if (i >= EntryCount()) return nullptr;
    // Null also results when the entry exists but its index lies outside the global name list, or
    // when that list has no buffer.
    return human_info_tables::NameListKey(g_HumanNameList, EntryNameIndex(i));
}

// Advances the rotation, which is kept between calls, until a member does not clash with the given
// infos. Null entries in infos are skipped.
const uint8_t* CHumanList::PickDistinct(CHumanInfo* const* infos, uint32_t count) {
    const uint32_t n = EntryCount();
    if (n == 0) return nullptr;
    const uint8_t* name = nullptr;
    // Tries up to n + 1 entries, wrapping round. With n = 3 and rotation at its initial -1 the
    // order is 0, 1, 2, 0. If all of them clash, the last name tried is returned anyway, so a
    // non-null result does not guarantee a distinct look.
    for (uint32_t attempt = 0; attempt <= n; ++attempt) {
        rotation = int32_t((uint32_t(rotation + 1)) % n);
        name = EntryName(uint32_t(rotation));
        // An unresolved name uses up an attempt. If this happens on the last one, the function
        // returns null although the list has entries.
        if (name == nullptr) continue;
        CHumanInfo* candidate = CHumanInfo::FindByName(name);
        // A name without a registered info has no look to compare, so it is accepted at once.
        if (candidate == nullptr) return name;
        bool clash = false;
        for (uint32_t k = 0; k < count && !clash; ++k) {
            const CHumanInfo* other = infos[k];
            if (other == nullptr) continue;
            const uint8_t a = candidate->GetLookGroup(), b = other->GetLookGroup();
            // Groups 0 and 255 never count as a shared look, even when equal. Otherwise both group
            // and colour index must match for a clash, so two members of group 7 with colours 1
            // and 2 may appear together.
            const bool sameLook = a != 0 && a != 255 && b != 0 && b != 255 && a == b;
            clash = sameLook && candidate->GetColourIndex() == other->GetColourIndex();
        }
        if (!clash) return name;
    }
    return name;
}

uint32_t CColorList::EntryCount() const {
    if (buffer == nullptr || size < kHumanFileHeaderBytes) return 0;
    const uint32_t count = human_info_tables::Native32(static_cast<const uint8_t*>(buffer) + 16);
    return count <= (size - kHumanFileHeaderBytes) / 8 ? count : 0;
}

}  // namespace human_draw

// Walks the bucket chain by index until -1. The key must not be null. The returned pointer refers
// into the vector and is valid only until the next rebuild or release.
const human_draw::CColorList::CElementList* FindElement(const uint8_t key[32]) {
    using namespace human_info_tables;
    if (g_elements == nullptr) return nullptr;
    for (int32_t i = g_elementBuckets[Bucket(key)]; i >= 0; i = (*g_elements)[size_t(i)].nextInBucket) {
        const Element& e = (*g_elements)[size_t(i)];
        if (std::memcmp(e.key, key, 32) == 0) return &e;
    }
    return nullptr;
}

bool LookupElement(const uint8_t key[32], int32_t* colourCount, int32_t* colourBase) {
    const human_draw::CColorList::CElementList* e = FindElement(key);
    // Either output pointer may be null when the caller does not need that value. The fallbacks
    // are written even when the lookup fails, so the outputs are usable without testing the
    // result.
    if (colourCount != nullptr) *colourCount = e != nullptr ? e->count : 1;
    if (colourBase != nullptr) *colourBase = e != nullptr ? e->base : 0;
    return e != nullptr;
}

uint32_t ElementCount() { return human_info_tables::g_elements != nullptr ? uint32_t(human_info_tables::g_elements->size()) : 0; }

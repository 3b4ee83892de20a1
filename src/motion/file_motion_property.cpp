/*
 * Reads a motion property file into tables of its own and answers lookups by id and by name.
 * Parsing first collects list entries as index ranges, then turns these into pointers once the
 * entry array has stopped growing. The result replaces the current tables only when the whole file
 * was accepted, so a query sees one complete set or none. The free records past the file's motions
 * hold no data until SetFreeMotion fills them, which changes the live tables in place.
 */
#include "src/motion/file_motion_property.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/motion/motion_bytes.h"
#include "src/motion/motion_tables.h"

// The records point into entries and free_entries of the same object. It must therefore not be
// copied, and entries must not grow once those pointers are set; holding it through a unique_ptr
// lets ownership move without moving the arrays.
struct CFileMotionProperty::Tables {
    int32_t motion_count = 0;
    int32_t data_count = 0;
    std::vector<std::string> motion_names;
    std::vector<std::string> data_names;
    std::vector<Motion::ListEntry> entries;
    std::vector<Motion::MotionRecord> records;  // N file records, then the 8 free records
    Motion::ListEntry free_entries[Motion::kFreeSlots] = {};
    std::unordered_map<std::string, int32_t> by_name;
    std::unordered_map<std::string, int32_t> by_data_name;
    std::unordered_map<std::string, int32_t> by_lower_name;
};

namespace {
namespace motion_property_file {

constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kTableHeaderBytes = 28;
constexpr uint32_t kRecordBytes = 16;
constexpr uint32_t kEntryBytes = 16;

// Both 0 and all ones mean that nothing is referenced, so callers test this before resolving an
// offset.
bool IsNoTarget(uint32_t offset) { return offset == 0 || offset == 0xFFFFFFFFu; }

// The target of a relative offset stored at base; false when it points before the file.
bool Resolve(uint64_t base, uint32_t offset, uint64_t* out) {
    // The offset is signed, so a target may lie before its base: base 0x100 with offset 0xFFFFFFF0
    // gives 0xF0. Only a result below 0 is refused here; the upper end is checked by whoever reads
    // the target.
    const int64_t target = int64_t(base) + int64_t(int32_t(offset));
    if (target < 0) return false;
    *out = uint64_t(target);
    return true;
}

struct ListRef {
    size_t first = 0;
    uint32_t count = 0;
};

// Reads the list at offset into entries; false when its count, entries or payloads leave the buffer.
bool ReadList(const Motion::TableBytes& in, uint64_t at, std::vector<Motion::ListEntry>* entries, ListRef* ref) {
    uint32_t count = 0;
    if (!in.U32(at, &count)) return false;
    // The whole entry array is checked once, with the count widened to 64 bits so the product
    // can't wrap. That is why the field reads in the loop ignore their results.
    if (!in.Has(at + 4, uint64_t(count) * kEntryBytes)) return false;
    // An index is kept instead of a pointer, because later push_back calls may move the array.
    ref->first = entries->size();
    ref->count = count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t e = at + 4 + uint64_t(i) * kEntryBytes;
        Motion::ListEntry entry = {};
        in.U16(e, &entry.start);
        // Only start has been filled in at this point and the rest is zero, so start alone decides
        // whether the entry is unused.
        if (entry.Unused()) {
            // An unused entry keeps its bytes as stored.
            in.RawU16(e + 2, &entry.end);
            in.RawU16(e + 4, &entry.value);
            in.RawU16(e + 6, &entry.kind);
            in.RawU32(e + 8, &entry.flags);
            uint32_t raw = 0;
            in.RawU32(e + 12, &raw);
            entry.plain = int32_t(raw);
            entries->push_back(entry);
            continue;
        }
        uint32_t last = 0;
        in.U16(e + 2, &entry.end);
        in.U16(e + 4, &entry.value);
        in.U16(e + 6, &entry.kind);
        in.U32(e + 8, &entry.flags);
        in.U32(e + 12, &last);
        // For these kinds the last word is an offset to a payload, counted from the start of the
        // list and not from the entry. For other kinds the word itself is the data and goes to
        // plain.
        if (entry.kind == 1 || entry.kind == 2 || entry.kind == 5) {
            // Without a target, has_payload stays false and plain stays 0, so a reader that falls
            // back to plain gets 0.
            if (!IsNoTarget(last)) {
                uint64_t p = 0;
                if (!Resolve(at, last, &p)) return false;
                // A kind 5 payload is six bytes, a 32-bit word and a 16-bit one, so the upper half
                // of payload[1] is 0. Kinds 1 and 2 carry five full words.
                if (entry.kind == 5) {
                    uint16_t half = 0;
                    if (!in.U32(p, &entry.payload[0]) || !in.U16(p + 4, &half)) return false;
                    entry.payload[1] = half;
                } else {
                    for (uint32_t w = 0; w < 5; ++w)
                        if (!in.U32(p + 4 * w, &entry.payload[w])) return false;
                }
                entry.has_payload = true;
            }
        } else {
            entry.plain = int32_t(last);
        }
        entries->push_back(entry);
    }
    return true;
}

// Reads a table of count file-relative string offsets; an offset meaning "none" gives an empty name.
bool ReadNames(const Motion::TableBytes& in, uint32_t table, uint32_t count, std::vector<std::string>* names) {
    if (count == 0) return true;
    if (IsNoTarget(table) || !in.Has(table, uint64_t(count) * 4)) return false;
    names->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        in.U32(table + 4 * uint64_t(i), &offset);
        if (IsNoTarget(offset)) {
            // The empty name holds the place, keeping each position equal to its motion or data
            // index.
            names->emplace_back();
            continue;
        }
        size_t length = 0;
        const char* text = in.String(offset, &length);
        if (text == nullptr) return false;
        names->emplace_back(text, length);
    }
    return true;
}

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return out;
}

bool Parse(const void* data, size_t size, CFileMotionProperty::Tables* t) {
    if (data == nullptr || size < kHeaderBytes) return false;
    // The byte order has to be known before any wider field is read, and a single byte reads the
    // same in both orders.
    const bool big = static_cast<const uint8_t*>(data)[5] != 0;
    const Motion::TableBytes in(data, size, big);
    uint32_t x = 0;
    in.U32(12, &x);
    if (x < kTableHeaderBytes || x > size) return false;
    // The word at offset 12 gives the end of the 28-byte table header, so its seven words begin 28
    // bytes earlier: a value of 44 puts them at 16.
    const uint64_t h = x - kTableHeaderBytes;
    uint32_t w[7] = {};
    for (uint32_t i = 0; i < 7; ++i) in.U32(h + 4 * i, &w[i]);
    const uint32_t n = w[0], names = w[1], records = w[2], g = w[3], dataNames = w[4], c = w[5], third = w[6];
    // Counts are bounded by the arrays that must hold them, which keeps N + 8 and G + 8 far from overflow.
    if (n > 0 && (IsNoTarget(records) || !in.Has(records, uint64_t(n) * 4))) return false;
    if (c > 0 && (IsNoTarget(third) || !in.Has(third, uint64_t(c) * 4))) return false;
    if (!ReadNames(in, names, n, &t->motion_names)) return false;
    if (!ReadNames(in, dataNames, g, &t->data_names)) return false;

    std::vector<ListRef> alternatives(n), events(n);
    // Every record starts blank, so a motion skipped below for want of a record still has a valid
    // entry with empty lists.
    t->records.assign(size_t(n) + Motion::kFreeSlots, Motion::MotionRecord{});
    for (uint32_t id = 0; id < n; ++id) {
        uint32_t rec = 0;
        in.U32(records + 4 * uint64_t(id), &rec);
        if (IsNoTarget(rec)) continue;  // a motion without a record plays nothing
        if (!in.Has(rec, kRecordBytes)) return false;
        uint32_t alt = 0, effect = 0, attr = 0, ev = 0;
        in.U32(rec, &alt);
        in.U32(rec + 4, &effect);
        in.U32(rec + 8, &attr);
        in.U32(rec + 12, &ev);
        Motion::MotionRecord& r = t->records[id];
        r.effect_reference = int32_t(effect);
        uint64_t at = 0;
        if (!IsNoTarget(alt) && (!Resolve(rec, alt, &at) || !ReadList(in, at, &t->entries, &alternatives[id])))
            return false;
        if (!IsNoTarget(ev) && (!Resolve(rec, ev, &at) || !ReadList(in, at, &t->entries, &events[id]))) return false;
        if (!IsNoTarget(attr)) {
            if (!Resolve(rec, attr, &at) || !in.Has(at, Motion::kAttributeBytes)) return false;
            // The first eight attribute bytes are copied as stored, since single bytes have no
            // order to swap; the word after them is read in the file's order.
            std::memcpy(r.attributes, in.At(at), 8);
            in.U16(at + 8, &r.attribute_word);
            r.has_attributes = true;
            // The speed sits past the ten bytes every block has: only a block that reaches it inside the
            // file, with neither of the record's lists starting within it, carries one.
            const uint64_t speedEnd = at + Motion::kAttributeSpeedOffset + 2;
            uint64_t list = 0;
            const auto startsInside = [&](uint32_t offset) {
                // Offsets count from the record, so they are resolved before being compared with
                // the block. A list starting in the range shows that those bytes belong to it, and
                // the speed then keeps its default.
                return !IsNoTarget(offset) && Resolve(rec, offset, &list) && list >= at && list < speedEnd;
            };
            if (in.Has(at, speedEnd - at) && !startsInside(alt) && !startsInside(ev) && !(rec >= at && rec < speedEnd))
                in.U16(at + Motion::kAttributeSpeedOffset, &r.speed_property);
        }
    }
    // All lists have been read by now, so the addresses taken here stay valid. An empty list gets
    // a null pointer, as its first index may lie one past the last entry.
    for (uint32_t id = 0; id < n; ++id) {
        Motion::MotionRecord& r = t->records[id];
        r.alternatives = {alternatives[id].count ? &t->entries[alternatives[id].first] : nullptr, alternatives[id].count};
        r.events = {events[id].count ? &t->entries[events[id].first] : nullptr, events[id].count};
    }
    for (int32_t s = 0; s < Motion::kFreeSlots; ++s) {
        Motion::MotionRecord& r = t->records[size_t(n) + size_t(s)];
        // A count of 0 makes GetValue report no data for the slot until SetFreeMotion raises it to
        // 1.
        r.alternatives = {&t->free_entries[s], 0};
        r.has_attributes = true;
    }
    t->motion_count = int32_t(n);
    t->data_count = int32_t(g);
    for (uint32_t i = 0; i < n; ++i) {
        // emplace keeps the first entry for a key, so a name shared by ids 3 and 7 finds 3. In the
        // lower-case map, names differing only in case collide the same way.
        t->by_name.emplace(t->motion_names[i], int32_t(i));
        t->by_lower_name.emplace(Lower(t->motion_names[i]), int32_t(i));
    }
    for (uint32_t i = 0; i < g; ++i) t->by_data_name.emplace(t->data_names[i], int32_t(i));
    return true;
}

int32_t Find(const std::unordered_map<std::string, int32_t>& map, const char* name, int32_t missing) {
    if (name == nullptr) return missing;
    const auto it = map.find(name);
    return it != map.end() ? it->second : missing;
}

}  // namespace motion_property_file
}  // namespace

CFileMotionProperty::CFileMotionProperty(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking)
    : CFileBase(path, heapCategory, loadMode, blocking) {}

CFileMotionProperty::~CFileMotionProperty() = default;

void CFileMotionProperty::OnLoaded(uint32_t size, int32_t result, uint32_t) {
    if (result != 1 || buffer == nullptr) return;
    if (!Parse(buffer, size)) vqd::debug_print("motion property file \"%s\": refused, its tables do not fit the file\n", path);
}

// Parsing fills a fresh object, so a refused file leaves the current tables untouched. Success
// frees the old ones, ending the life of record and name pointers handed out before. Names and
// entries are copied, so the tables don't depend on the input buffer afterwards.
bool CFileMotionProperty::Parse(const void* data, size_t size) {
    auto parsed = std::make_unique<Tables>();
    if (!motion_property_file::Parse(data, size, parsed.get())) return false;
    tables_ = std::move(parsed);
    return true;
}

bool CFileMotionProperty::IsReady() const { return tables_ != nullptr; }
int32_t CFileMotionProperty::GetMotionCount() const { return tables_ ? tables_->motion_count : 0; }
int32_t CFileMotionProperty::GetDataCount() const { return tables_ ? tables_->data_count : 0; }

uint32_t CFileMotionProperty::GetValue(int32_t id) const {
    // Id 0 is refused here, although GetEntry accepts it. The free slots count as valid: with 100
    // motions and 8 slots, ids 1 to 107 pass.
    if (!tables_ || id <= 0 || id >= tables_->motion_count + Motion::kFreeSlots) return Motion::kInvalidMotionValue;
    const Motion::MotionRecord& r = tables_->records[size_t(id)];
    if (r.alternatives.count == 0 || r.alternatives.entries[0].Unused()) return uint32_t(Motion::kNoData);
    const uint16_t v = r.alternatives.entries[0].value;
    // The file's 16-bit marker for no data is translated, so callers compare with one value only.
    return v == Motion::kFileNoData ? uint32_t(Motion::kNoData) : v;
}

const Motion::MotionRecord* CFileMotionProperty::GetEntry(int32_t id) const {
    if (!tables_ || id < 0 || id >= tables_->motion_count + Motion::kFreeSlots) return nullptr;
    return &tables_->records[size_t(id)];
}

const char* CFileMotionProperty::GetMotionName(int32_t id) const {
    // Free slots have no names, so the limit is the file's own motion count, lower than in
    // GetEntry.
    if (!tables_ || id < 0 || id >= tables_->motion_count) return nullptr;
    return tables_->motion_names[size_t(id)].c_str();
}

const char* CFileMotionProperty::GetDataName(int32_t index) const {
    if (!tables_ || index < 0 || index >= tables_->data_count) return nullptr;
    return tables_->data_names[size_t(index)].c_str();
}

int32_t CFileMotionProperty::FindByName(const char* name) const {
    // A miss gives 0 here, while the other finders return kNoData.
    return tables_ ? motion_property_file::Find(tables_->by_name, name, 0) : 0;
}

// The argument is not lowered here, so a name containing capitals finds nothing.
int32_t CFileMotionProperty::FindByLowerName(const char* name) const {
    return tables_ ? motion_property_file::Find(tables_->by_lower_name, name, Motion::kNoData) : Motion::kNoData;
}

int32_t CFileMotionProperty::FindGmtByName(const char* name) const {
    return tables_ ? motion_property_file::Find(tables_->by_data_name, name, Motion::kNoData) : Motion::kNoData;
}

int32_t CFileMotionProperty::FindGmtByMotionName(const char* name) const {
    const int32_t id = FindByLowerName(name);
    if (id == Motion::kNoData) return Motion::kNoData;
    // The id leads back to the name as stored, and that spelling must match a data name exactly,
    // including case.
    return FindGmtByName(GetMotionName(id));
}

bool CFileMotionProperty::SetFreeMotion(int32_t id, int32_t index, bool endless, bool option) {
    if (!tables_) return false;
    // Free ids follow the file's motions: with 100 of them, id 103 is slot 3.
    const int32_t slot = id - tables_->motion_count;
    if (slot < 0 || slot >= Motion::kFreeSlots) {
        vqd::debug_print("motion property: free motion %d refused, not a free slot\n", id);
        return false;
    }
    Motion::ListEntry& e = tables_->free_entries[slot];
    e = {};
    e.start = 0;
    e.end = 100;
    // An index that doesn't fit below the 16-bit marker is stored as the marker, so GetValue
    // reports no data instead of a truncated index.
    e.value = index < 0 || index >= int32_t(Motion::kFileNoData) ? uint16_t(Motion::kFileNoData) : uint16_t(index);
    Motion::MotionRecord& r = tables_->records[size_t(id)];
    r.alternatives = {&e, 1};
    std::memset(r.attributes, 0, sizeof r.attributes);
    r.attributes[0] = endless ? 0x26 : 0x04;
    if (option) {
        // The option replaces bit 0x04 with 0x08 and keeps the others: 0x26 becomes 0x2A, and 0x04
        // becomes 0x08.
        r.attributes[0] = uint8_t((r.attributes[0] & ~0x04) | 0x08);
        r.attributes[4] = 1;
        r.attributes[5] = 1;
    }
    return true;
}

/*
 * Converts a loaded motion file to a form that can be read in place, and gives bounds-checked
 * access to the result. Linking checks the header tables first, then converts the tables, and
 * swaps the keys last, since finding them needs converted node ranges, track records and key-time
 * arrays. Linked data is then read through gmt_view, whose lookups all go through the same
 * self-relative resolve step. The linked mark at byte 7 ties the two halves together: linking sets
 * it at the end, and the view accepts no data without it.
 */
#include "engine/model/gmt_format.h"

#include <cstring>

#include "engine/gs/gs_context.h"

namespace vqd {

namespace {
namespace gmt_link {

// Loads and stores go through memcpy because a position taken from the file need not be aligned
// for its type.
uint32_t get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t get16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The data being linked: every access is checked against its size, so that tables which overlap (and so
// change under an earlier conversion) can never lead a later step outside the data.
struct image {
    uint8_t* d;
    size_t size;
    bool big_endian;

    // The test subtracts instead of adding offset and bytes, so a huge offset or length cannot
    // wrap round and seem to fit.
    bool holds(uint64_t offset, uint64_t bytes) const { return offset <= size && bytes <= size - offset; }
    // A header word in the file's byte order, before the header is swapped.
    uint32_t header_word(uint32_t offset) const {
        const uint32_t v = get32(d + offset);
        return big_endian ? __builtin_bswap32(v) : v;
    }
    bool swap32(uint64_t offset, uint64_t count) {
        // The count is bounded before it is multiplied, so count * 4 cannot overflow. A count of
        // zero succeeds and changes nothing, which lets empty tables with start 0 pass through.
        if (count > size / 4 || !holds(offset, count * 4)) return false;
        for (uint64_t i = 0; i < count; ++i) put32(d + offset + 4 * i, __builtin_bswap32(get32(d + offset + 4 * i)));
        return true;
    }
    bool swap16(uint64_t offset, uint64_t count) {
        if (count > size / 2 || !holds(offset, count * 2)) return false;
        for (uint64_t i = 0; i < count; ++i) {
            const uint16_t v = __builtin_bswap16(get16(d + offset + 2 * i));
            std::memcpy(d + offset + 2 * i, &v, 2);
        }
        return true;
    }
    bool word(uint64_t offset, uint32_t* out) const {
        if (!holds(offset, 4)) return false;
        *out = get32(d + offset);
        return true;
    }
    bool half(uint64_t offset, uint16_t* out) const {
        if (!holds(offset, 2)) return false;
        *out = get16(d + offset);
        return true;
    }
    // Rewrites the file offset at field (0 stays 0) as target minus the field's own position; with
    // bytes given, the target must hold that many bytes inside [low, high). The file offset is returned.
    bool relocate(uint64_t field, uint64_t bytes, uint64_t low, uint64_t high, uint64_t* target) {
        uint32_t raw;
        if (!word(field, &raw)) return false;
        *target = 0;
        if (raw == 0) return true;
        // The offset is taken as signed, so a value of 0x80000000 or above counts as negative and
        // is refused.
        const int32_t offset = int32_t(raw);
        // A target equal to high passes only when bytes is 0. With low 200, high 300 and bytes 2,
        // offset 298 is accepted and 299 is refused.
        if (offset < 0 || uint64_t(offset) < low || uint64_t(offset) > high || bytes > high - uint64_t(offset))
            return false;
        *target = uint64_t(offset);
        // The subtraction wraps when the target lies before the field: target 200 at field 500 is
        // stored as -300 in two's complement, and readers get it back by loading the word as
        // signed.
        put32(d + field, uint32_t(offset) - uint32_t(field));
        return true;
    }
};

// A header table: count field, element bytes (the offset field follows the count).
struct header_table {
    uint32_t count_field;
    uint32_t element_bytes;
};
// The order matters: link unpacks its count and start arrays by position in this list. The
// key-time pool is counted in bytes, hence its element size of 1. The view checks the same list
// when it tests linked data.
constexpr header_table kHeaderTables[] = {
    {kGmtMotionCount, kGmtMotionBytes}, {kGmtKeyTimeCount, 4}, {kGmtKeyTimePoolBytes, 1},
    {kGmtNameCount, kGmtNameBytes},     {kGmtNameRangeCount, 4}, {kGmtNodeRangeCount, 4},
    {kGmtTrackCount, kGmtTrackBytes},
};
// The offset fields of the tables above, plus one spare offset that has no entry in that list and
// is only made self-relative.
constexpr uint32_t kHeaderOffsets[] = {kGmtMotionTable, kGmtKeyTimeTable, kGmtKeyTimePool, kGmtNameTable,
                                       kGmtNameRanges,  kGmtNodeRanges,   kGmtTrackTable,  kGmtSpareOffset};

// Swaps the keys of one track by its channel type and key kind.
bool swap_keys(image& f, uint64_t at, uint64_t n, uint32_t channel_type, uint32_t kind) {
    // The low half of the word selects the channel and the high half a sub-type. Together with the
    // kind they decide whether a key is made of 32-bit or 16-bit units and how many. Combinations
    // not handled below leave the keys as they are and still succeed.
    const uint32_t channel = channel_type & 0xFFFF, sub = channel_type >> 16;
    if (channel == kChannelRotation && sub == 0) {
        switch (kind) {
            case 1: case 9: return f.swap32(at, 3 * n);
            case 2: case 10: return f.swap16(at, 4 * n);
            case 3: case 11: return f.swap32(at, n);
            // The range header is eight 16-bit values and the keys after it are packed 32-bit
            // words, so the two parts need different swaps. With n = 5 this converts 16 header
            // bytes and then 20 key bytes.
            case 30: case 31: return f.swap16(at, 8) && f.swap32(at + kGmtRangeHeaderBytes, n);
            default: return true;
        }
    }
    // Scale tracks are laid out as translation tracks are.
    const bool vector = channel == kChannelTranslation || channel == kChannelScale;
    if (vector && sub == 0) {
        if (kind == 6) return f.swap32(at, 3 * n);
        if (kind == 14) return f.swap16(at, 3 * n);
        return true;
    }
    // Sub-type 0 has already returned above, so this handles 1 to 3: keys of two values each,
    // either two 32-bit words or two 16-bit ones.
    if (channel == kChannelRotation && sub <= 3) {
        if ((kind >= 16 && kind <= 18) || (kind >= 22 && kind <= 24)) return f.swap32(at, 2 * n);
        if ((kind >= 19 && kind <= 21) || (kind >= 25 && kind <= 27)) return f.swap16(at, 2 * n);
        return true;
    }
    const bool scalar = (vector && (sub == 1 || sub == 2 || sub == 4)) ||
                        channel == kChannelScalar5 || channel == kChannelScalar6;
    if (scalar) {
        if (kind == 4) return f.swap32(at, n);
        if (kind == 12) return f.swap16(at, n);
        return true;
    }
    if (channel == kChannelPattern) return f.swap16(at, 2 * n);
    return true;
}

int32_t link(image& f) {
    uint8_t* d = f.d;
    // Every header table must lie past the header and inside the data before anything changes.
    uint64_t count[8] = {}, start[8] = {};
    // The header is still in file order here, so words are read through header_word. The start
    // positions are kept as plain file offsets, because the header fields themselves become
    // self-relative further down.
    for (uint32_t i = 0; i < 7; ++i) {
        const header_table& t = kHeaderTables[i];
        count[i] = f.header_word(t.count_field);
        const int32_t offset = int32_t(f.header_word(t.count_field + 4));
        if (count[i] == 0) continue;
        // The signed comparison refuses negative offsets along with those inside the header. The
        // count is 64 bits wide, so the product cannot overflow.
        if (offset < int32_t(kGmtHeaderBytes) || !f.holds(uint64_t(offset), count[i] * t.element_bytes))
            return kGsFail;
        start[i] = uint64_t(offset);
    }
    const uint64_t motions = count[0], key_times = count[1], pool_bytes = count[2], names = count[3],
                   name_ranges = count[4], node_ranges = count[5], tracks = count[6];
    const uint64_t motion_table = start[0], key_time_table = start[1], pool = start[2], name_table = start[3],
                   name_range_table = start[4], node_range_table = start[5], track_table = start[6];

    if (f.big_endian) {
        // The results need no test, since the caller has made sure of a whole 128-byte header. The
        // last swap covers bytes 48 to 123, which hold the table counts and offsets as well as the
        // spare offset.
        f.swap32(8, 2);
        f.swap16(kGmtNameKey, 1);
        f.swap32(kGmtMotionCount, 19);
    }
    // This must follow the header swap, as the arithmetic needs native values. A motion table at
    // file offset 128, named by the field at 52, is stored as 76. Zero stays zero and means
    // absent.
    for (uint32_t field : kHeaderOffsets) {
        const uint32_t v = get32(d + field);
        if (v != 0) put32(d + field, v - field);
    }

    // A motion entry is swapped whole, as 16 words of 4 bytes, before its sizes and offsets are
    // read below.
    if (f.big_endian && !f.swap32(motion_table, motions * 16)) return kGsFail;
    for (uint64_t i = 0; i < motions; ++i) {
        const uint64_t e = motion_table + i * kGmtMotionBytes;
        uint32_t key_time_bytes, key_bytes;
        uint64_t ignored;
        if (!f.word(e + kGmtEntryKeyTimeBytes, &key_time_bytes) || !f.word(e + kGmtEntryKeyDataBytes, &key_bytes))
            return kGsFail;
        if (!f.relocate(e + kGmtEntryKeyTimeData, key_time_bytes, 0, f.size, &ignored)) return kGsFail;
        if (!f.relocate(e + kGmtEntryKeyData, key_bytes, 0, f.size, &ignored)) return kGsFail;
    }

    // The pool is swapped as 16-bit values, so an odd last byte stays untouched. It has to be done
    // before the key pass, which reads the key counts from it.
    if (f.big_endian && (!f.swap32(key_time_table, key_times) || !f.swap16(pool, pool_bytes / 2))) return kGsFail;
    // Each key-time array starts inside the pool with at least its count word.
    for (uint64_t k = 0; k < key_times; ++k) {
        uint64_t ignored;
        if (!f.relocate(key_time_table + 4 * k, 2, pool, pool + pool_bytes, &ignored)) return kGsFail;
    }

    if (f.big_endian) {
        // Only the first 16-bit value of each name record is swapped; the other 30 bytes are left
        // alone.
        for (uint64_t i = 0; i < names; ++i)
            if (!f.swap16(name_table + i * kGmtNameBytes, 1)) return kGsFail;
        if (!f.swap16(name_range_table, 2 * name_ranges) || !f.swap16(node_range_table, 2 * node_ranges) ||
            !f.swap32(track_table, 4 * tracks))
            return kGsFail;
    }
    // The length of a track's keys is not known yet, so only the start is checked here, with 0
    // bytes asked for.
    for (uint64_t t = 0; t < tracks; ++t) {
        uint64_t ignored;
        if (!f.relocate(track_table + t * kGmtTrackBytes + kGmtTrackData, 0, 0, f.size, &ignored)) return kGsFail;
    }

    // Keys come last because their number and layout are found by following motion, node range,
    // track and key-time array, all of which must be in native order by now.
    if (f.big_endian) {
        for (uint64_t i = 0; i < motions; ++i) {
            const uint64_t e = motion_table + i * kGmtMotionBytes;
            uint32_t first_range, node_count, first_key_time;
            if (!f.word(e + kGmtEntryFirstNodeRange, &first_range) || !f.word(e + kGmtEntryNodeCount, &node_count) ||
                !f.word(e + kGmtEntryFirstKeyTime, &first_key_time))
                return kGsFail;
            // The node count is the low 16 bits of its word, and each node has one range entry of
            // two 16-bit values: first track and number of tracks.
            for (uint64_t j = 0; j < (node_count & 0xFFFF); ++j) {
                const uint64_t r = uint64_t(first_range) + j;
                uint16_t first, run;
                if (r >= node_ranges || !f.half(node_range_table + 4 * r, &first) ||
                    !f.half(node_range_table + 4 * r + 2, &run) || uint64_t(first) + run > tracks)
                    return kGsFail;
                for (uint64_t t = first; t < uint64_t(first) + run; ++t) {
                    const uint64_t rec = track_table + t * kGmtTrackBytes;
                    uint32_t time_index, data_rel, kind, channel_type, array_rel;
                    if (!f.word(rec + kGmtTrackKeyTime, &time_index) || !f.word(rec + kGmtTrackData, &data_rel) ||
                        !f.word(rec + kGmtTrackKind, &kind) || !f.word(rec + kGmtTrackChannel, &channel_type))
                        return kGsFail;
                    // A track's key-time index counts from the motion's own first array: with
                    // first_key_time 10 and index 3, slot 13 of the shared table is used.
                    const uint64_t slot = uint64_t(first_key_time) + (time_index & 0xFFFF);
                    if (slot >= key_times) return kGsFail;
                    const uint64_t entry = key_time_table + 4 * slot;
                    if (!f.word(entry, &array_rel)) return kGsFail;
                    if (array_rel == 0 || data_rel == 0) continue;  // absent: nothing to swap
                    uint16_t n;
                    // The first 16-bit value of a key-time array is its number of keys, which is
                    // also the number of keys to swap.
                    if (!f.half(entry + int64_t(int32_t(array_rel)), &n)) return kGsFail;
                    // The stored value is relative to the data field, not to the start of the
                    // record. For a record at 1000 the field is at 1004, so a value of 500 leads
                    // to 1504.
                    const uint64_t at = rec + kGmtTrackData + int64_t(int32_t(data_rel));
                    if (!swap_keys(f, at, n, channel_type, kind)) return kGsFail;
                }
            }
        }
    }
    // These bytes are written only after every step has succeeded, so a failure on the way does
    // not set the linked mark. Byte 5 becomes 0 because the data is now in native order.
    d[4] = kGmtLinkedPlatform;
    d[5] = 0;
    d[7] = kGmtLinked;
    return 0;
}

}  // namespace gmt_link
}  // namespace

int32_t cgs_gmt_link(void* data, size_t size) {
    if (data == nullptr || size < kGmtHeaderBytes) return kGsFail;
    auto* d = static_cast<uint8_t*>(data);
    if (gmt_link::get32(d) != kGmtMagic) return kGsFail;
    // Linked data must not be converted again, as a second pass would swap and relocate it twice.
    // Its header tables are checked instead.
    if (d[7] == kGmtLinked) return gmt_view{d, size}.valid() ? 1 : kGsFail;
    gmt_link::image f{d, size, d[5] != 0};
    return gmt_link::link(f);
}

size_t cgs_gmt_motion_block_size(const void* data, size_t size, uint32_t index) {
    const gmt_view v{static_cast<const uint8_t*>(data), size};
    if (!v.valid()) return 0;
    const uint8_t* e = v.motion(index);
    if (e == nullptr) return 0;
    const uint64_t n = gmt_link::get32(e + kGmtEntryNodeCount) & 0xFFFF;
    const uint64_t t = gmt_link::get32(e + kGmtEntryTrackTotal);
    const uint64_t a = gmt_link::get32(e + kGmtEntryKeyTimeArrays) & 0xFFFF;
    // A section the motion does not point at holds nothing, whatever size it declares; one that would run
    // past the file sizes no block at all (a crafted size must not make the loader ask for gigabytes).
    const uint8_t* times;
    const uint8_t* keys;
    if (!v.resolve(e + kGmtEntryKeyTimeData, gmt_link::get32(e + kGmtEntryKeyTimeBytes), &times) ||
        !v.resolve(e + kGmtEntryKeyData, gmt_link::get32(e + kGmtEntryKeyDataBytes), &keys))
        return 0;
    const uint64_t s = times != nullptr ? gmt_link::get32(e + kGmtEntryKeyTimeBytes) : 0;
    const uint64_t k = keys != nullptr ? gmt_link::get32(e + kGmtEntryKeyDataBytes) : 0;
    // The tables are rounded to 16 bytes as a group. With t = 10, n = 4 and a = 3 the inner term
    // is 56 cut to 48, and 80 + 32 + 48 + 31 = 191 is cut to 176. Sections of 20 and 100 bytes
    // then add 32 and 112, giving 320.
    const uint64_t tables = (8 * t + 8 * n + ((8 * n + 8 * a) & ~uint64_t(15)) + 31) & ~uint64_t(15);
    return size_t(tables + ((s + 15) & ~uint64_t(15)) + ((k + 15) & ~uint64_t(15)));
}

bool gmt_view::valid() const {
    // The size test must come before the reads of the magic and the mark.
    if (data == nullptr || size < kGmtHeaderBytes || u32(0) != kGmtMagic || data[7] != kGmtLinked) return false;
    for (const gmt_link::header_table& t : gmt_link::kHeaderTables) {
        const uint8_t* first;
        uint32_t count;
        if (!table(t.count_field, t.element_bytes, &first, &count)) return false;
    }
    return true;
}

// Does no bounds check of its own, so the four bytes at offset must lie inside the data; calling
// valid first ensures this for the header.
uint32_t gmt_view::u32(uint32_t offset) const { return gmt_link::get32(data + offset); }

bool gmt_view::table(uint32_t count_field, uint32_t element_bytes, const uint8_t** first, uint32_t* count) const {
    *count = u32(count_field);
    *first = nullptr;
    if (*count == 0) return true;
    // A table with a nonzero count but an absent offset is an error, although resolve itself
    // reports an absent offset as success.
    if (!resolve(data + count_field + 4, uint64_t(*count) * element_bytes, first) || *first == nullptr) {
        *count = 0;
        return false;
    }
    return true;
}

bool gmt_view::resolve(const uint8_t* field, size_t bytes, const uint8_t** target) const {
    *target = nullptr;
    // The field itself must lie inside the data with all its four bytes before it may be read.
    if (field < data || size < 4 || size_t(field - data) > size - 4) return false;
    const int32_t rel = int32_t(gmt_link::get32(field));
    if (rel == 0) return true;
    // The sum is done in 64 bits with a signed offset, so targets before the field work and one
    // before the data shows up as negative.
    const int64_t at = int64_t(field - data) + rel;
    if (at < 0 || uint64_t(at) > size || bytes > size - uint64_t(at)) return false;
    *target = data + at;
    return true;
}

// Returns null both for an index past the last motion and for a table that does not fit. The view
// should have passed valid first, since the header is read unchecked.
const uint8_t* gmt_view::motion(uint32_t index) const {
    const uint8_t* first;
    uint32_t count;
    if (!table(kGmtMotionCount, kGmtMotionBytes, &first, &count) || index >= count) return nullptr;
    return first + size_t(index) * kGmtMotionBytes;
}

}  // namespace vqd

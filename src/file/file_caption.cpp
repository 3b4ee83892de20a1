/*
 * Validates a loaded big-endian caption file and converts it in place, so that records, code and
 * strings are then read straight from the load buffer. OnLoaded runs in two phases: a read-only
 * pass through Checker that can refuse the file, then a rewriting pass that swaps words and turns
 * offsets self-relative. The table pointer is set only after both, and GetRecord depends on it.
 * The records live in the buffer and last no longer than it does.
 */
#include "src/file/file_caption.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "engine/system/debug_output.h"

namespace {
namespace caption_file {

// Copies through memcpy, so p needs no alignment. The swap is unconditional, which takes the host
// to be little-endian.
uint32_t Be32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}
void SwapWords(uint8_t* p, uint64_t words) {
    for (uint64_t i = 0; i < words; ++i) {
        uint32_t v;
        std::memcpy(&v, p + 4 * i, 4);
        v = __builtin_bswap32(v);
        std::memcpy(p + 4 * i, &v, 4);
    }
}
// A file offset turned into the distance from its own field (at byte `field` of the file); 0 stays 0.
void MakeSelfRelative(int32_t& value, uint64_t field) {
    // Example: the label field of a record at byte 16 lies at byte 44; a string at offset 100 is
    // stored as 56, and 44 + 56 leads back to 100.
    if (value != 0) value = static_cast<int32_t>(static_cast<int64_t>(static_cast<uint32_t>(value)) - static_cast<int64_t>(field));
}

// Half-open byte range of the file; begin == end means empty, wherever it lies.
struct Range {
    uint64_t begin, end;
};

class Checker {
public:
    Checker(const uint8_t* bytes, uint32_t size) : bytes_(bytes), size_(size) {}

    // An array of `count` items of `width` bytes at `offset`: aligned to 4 and inside the file (and not in the
    // header); offset 0 only with no items.
    bool Array(uint32_t offset, uint32_t count, uint32_t width, Range* out) const {
        if (count == 0) {
            *out = {0, 0};
            // An empty array yields the range {0, 0}, so later overlap tests and swaps find
            // nothing to do, but an offset beyond the file is still refused.
            return offset <= size_;
        }
        // Worked out in 64 bits: a huge count times the width would wrap in 32 bits and pass the
        // size test.
        const uint64_t end = uint64_t{offset} + uint64_t{count} * width;
        if (offset < kCaptionHeaderBytes || offset % 4 != 0 || end > size_) return false;
        *out = {offset, end};
        return true;
    }
    // A string at `offset`, terminated inside the file; 0 is none.
    bool String(uint32_t offset) const {
        if (offset == 0) return true;
        // The offset test comes first, because it keeps the length given to memchr from wrapping
        // below zero.
        return offset < size_ && std::memchr(bytes_ + offset, 0, size_ - offset) != nullptr;
    }

private:
    const uint8_t* bytes_;
    uint32_t size_;
};

bool Inside(const Range& inner, const Range& outer) {
    // Empty code counts as inside any pool, even an empty one.
    return inner.begin == inner.end || (inner.begin >= outer.begin && inner.end <= outer.end);
}

}  // namespace caption_file
}  // namespace

CFileCaption::CFileCaption(const char* path, uint32_t category, uint32_t mode, int32_t blockingArg)
    : CFileScenarioDataBase(path, category, mode, blockingArg) {}

void CFileCaption::OnLoaded(uint32_t, int32_t, uint32_t) {
    using namespace caption_file;
    // Cleared first, so every early return below leaves the object without a table.
    table = nullptr;
    if (result != 1 || buffer == nullptr) return;
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Returns nothing, which lets each failed check report and leave OnLoaded in one statement.
    auto refuse = [this](const char* why, uint32_t which) {
        vqd::debug_print("CFileCaption: %s refused: %s %u\n", path, why, which);
    };
    if (size < kCaptionHeaderBytes) return refuse("no header in bytes", size);

    const Checker check(bytes, size);
    // The header is read through Be32 and stays big-endian in the buffer until all checks have
    // passed.
    const uint32_t recordsAt = Be32(bytes);
    const uint32_t records = Be32(bytes + 4);
    const uint32_t codeAt = Be32(bytes + 8);
    const uint32_t codeWords = Be32(bytes + 12);
    Range recordRange, pool;
    if (!check.Array(recordsAt, records, kCaptionRecordBytes, &recordRange)) return refuse("record array at", recordsAt);
    if (!check.Array(codeAt, codeWords, 4, &pool)) return refuse("code pool at", codeAt);
    // Overlapping arrays would have their shared words swapped twice, back to file order. An empty
    // range never overlaps here.
    if (recordRange.begin < pool.end && pool.begin < recordRange.end) return refuse("record array overlaps the code pool at", codeAt);
    for (uint32_t i = 0; i < records; ++i) {
        const uint8_t* r = bytes + recordRange.begin + uint64_t{kCaptionRecordBytes} * i;
        Range code;
        // Byte offsets of the condition and action pairs in a record, each an offset followed by
        // its word count.
        for (uint32_t field : {0u, 8u}) {
            if (!check.Array(Be32(r + field), Be32(r + field + 4), 4, &code) || !Inside(code, pool))
                return refuse("code outside the pool in record", i);
        }
        // The picture, sub-picture and label offsets; the word at 24 between them is the caption
        // kind, a plain number.
        for (uint32_t field : {16u, 20u, 28u}) {
            const uint32_t at = Be32(r + field);
            if (!check.String(at)) return refuse("unterminated string in record", i);
            // A string sharing bytes with the words the conversion rewrites would lose its terminator.
            if (at == 0) continue;
            // Cannot be null, since String has just found a terminator in the same span. The + 1
            // below counts the terminator as part of the text.
            const auto* end = static_cast<const uint8_t*>(std::memchr(bytes + at, 0, size - at));
            const Range text{at, uint64_t(end - bytes) + 1};
            for (const Range& words : {Range{0, kCaptionHeaderBytes}, recordRange, pool})
                if (words.begin != words.end && text.begin < words.end && words.begin < text.end)
                    return refuse("string over the header, records or code in record", i);
        }
    }

    // From here on nothing can fail. The ranges were taken from the unswapped bytes, so the order
    // of the three swaps does not matter.
    SwapWords(bytes, kCaptionHeaderBytes / 4);
    SwapWords(bytes + recordRange.begin, uint64_t{records} * (kCaptionRecordBytes / 4));
    SwapWords(bytes + pool.begin, codeWords);
    auto* header = reinterpret_cast<CaptionTable*>(bytes);
    header->records_offset = records != 0 ? static_cast<int32_t>(recordsAt) : 0;  // the header is its own field
    MakeSelfRelative(header->code_offset, offsetof(CaptionTable, code_offset));
    for (uint32_t i = 0; i < records; ++i) {
        const uint64_t at = recordRange.begin + uint64_t{kCaptionRecordBytes} * i;
        auto* r = reinterpret_cast<CaptionRecord*>(bytes + at);
        // Each field is measured from its own place in the file, hence the record's start plus the
        // field's offset within it.
        MakeSelfRelative(r->action_offset, at + offsetof(CaptionRecord, action_offset));
        MakeSelfRelative(r->condition_offset, at + offsetof(CaptionRecord, condition_offset));
        MakeSelfRelative(r->label_offset, at + offsetof(CaptionRecord, label_offset));
        MakeSelfRelative(r->picture_offset, at + offsetof(CaptionRecord, picture_offset));
        MakeSelfRelative(r->sub_picture_offset, at + offsetof(CaptionRecord, sub_picture_offset));
        // Must follow the lines above, as Action() and Condition() resolve the self-relative
        // offsets, and the pool swap, as the words are now in host order. A null pointer comes
        // only with a count of 0, because Array refuses offset 0 for a non-empty array.
        LinkTextCodes(const_cast<uint32_t*>(r->Action()), r->action_count);
        LinkTextCodes(const_cast<uint32_t*>(r->Condition()), r->condition_count);
    }
    table = header;
}

const CaptionRecord* CFileCaption::GetRecord(uint32_t index) const {
    if (table == nullptr || index >= table->record_count || table->records_offset == 0) return nullptr;
    // The offset counts from the table's start, which is also its own field. With records at 16,
    // index 2 lies at byte 16 + 2 * 32 = 80.
    return reinterpret_cast<const CaptionRecord*>(reinterpret_cast<const uint8_t*>(table) + table->records_offset) + index;
}

/*
 * Turns a little-endian byte buffer into a vector of caption records and answers linear searches
 * over it. Parse checks the header, then the two table offsets, then the strings of each record;
 * each stage relies on the bounds the one before has proved. Records gather in a local vector and
 * reach the member only at the end, so a search sees a whole file or an empty set. The pointers
 * the searches return point into that vector, so they go stale at the next Parse or Clear.
 */
#include "src/hud/caption_records.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
namespace caption_file {

// A caller that wants no reason may pass null or size 0. A longer message is cut to fit and still
// ends with a NUL.
void Fail(char* error, size_t size, const char* format, ...) {
    if (error == nullptr || size == 0) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(error, size, format, args);
    va_end(args);
}

// Built byte by byte, so neither alignment nor host byte order matters: 43 41 50 52 reads as
// 0x52504143.
uint32_t U32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The string at `offset` of the block: it must start inside the block and end with a NUL before its end.
bool String(const uint8_t* block, uint32_t blockSize, uint32_t offset, std::string* out) {
    // This test must come first, or the unsigned length given to memchr would wrap. An empty block
    // refuses even offset 0.
    if (offset >= blockSize) return false;
    const void* end = std::memchr(block + offset, 0, blockSize - offset);
    if (end == nullptr) return false;
    out->assign(reinterpret_cast<const char*>(block + offset), static_cast<const uint8_t*>(end) - (block + offset));
    return true;
}

}  // namespace caption_file
}  // namespace

bool CaptionRecordFile::Parse(const void* data, size_t size, char* error, size_t errorSize) {
    using namespace caption_file;
    // Emptying the set before any check is what makes each early return leave it empty.
    m_records.clear();
    const uint8_t* file = static_cast<const uint8_t*>(data);
    if (file == nullptr || size < kCaptionRecordHeaderSize) {
        Fail(error, errorSize, "caption records: file of %zu bytes is shorter than its header", size);
        return false;
    }
    if (U32(file) != kCaptionRecordMagic) {
        Fail(error, errorSize, "caption records: not a caption record file");
        return false;
    }
    if (U16(file + 4) != kCaptionRecordVersion || U16(file + 6) != kCaptionRecordHeaderSize) {
        Fail(error, errorSize, "caption records: version %u (header %u) is not read here", U16(file + 4), U16(file + 6));
        return false;
    }
    // Held in 64 bits so that count times the record size cannot wrap: 214748365 records of 20
    // bytes would come out as 4 in 32 bits.
    const uint64_t fileSize = U32(file + 8);
    const uint64_t count = U32(file + 12);
    const uint64_t records = U32(file + 16);
    const uint64_t strings = U32(file + 20);
    if (fileSize != size) {
        Fail(error, errorSize, "caption records: header says %llu bytes, %zu were read", static_cast<unsigned long long>(fileSize), size);
        return false;
    }
    // The offset is compared with size before the subtraction, which could wrap otherwise. With
    // 100 bytes and records at 24, 76 bytes remain: three records fit, a fourth needs 80 and is
    // refused.
    if (records % 4 != 0 || records < kCaptionRecordHeaderSize || records > size || count * kCaptionRecordSize > size - records) {
        Fail(error, errorSize, "caption records: %llu records at %llu lie outside the file", static_cast<unsigned long long>(count),
             static_cast<unsigned long long>(records));
        return false;
    }
    // A gap after the last record is allowed. A block starting exactly at the end of the file is
    // empty, which passes only when there are no records to read strings from.
    if (strings < records + count * kCaptionRecordSize || strings > size) {
        Fail(error, errorSize, "caption records: string block at %llu lies outside the file or over the records",
             static_cast<unsigned long long>(strings));
        return false;
    }
    const uint8_t* block = file + strings;
    const uint32_t blockSize = static_cast<uint32_t>(size - strings);
    std::vector<BattleCaptionRecord> out;
    // The range check above has already bounded the count by the file's size, so a false count
    // cannot ask for a huge reservation.
    out.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* r = file + records + i * kCaptionRecordSize;
        BattleCaptionRecord c;
        c.id = U32(r);
        c.mode = static_cast<int32_t>(U32(r + 4));
        if (!String(block, blockSize, U32(r + 8), &c.name) || !String(block, blockSize, U32(r + 12), &c.text) ||
            !String(block, blockSize, U32(r + 16), &c.texture)) {
            Fail(error, errorSize, "caption records: record %llu names a string outside the string block",
                 static_cast<unsigned long long>(i));
            return false;
        }
        out.push_back(std::move(c));
    }
    m_records = std::move(out);
    return true;
}

// Parse accepts duplicate ids; the earliest record in the file wins.
const BattleCaptionRecord* CaptionRecordFile::FindById(uint32_t id) const {
    for (const BattleCaptionRecord& r : m_records)
        if (r.id == id) return &r;
    return nullptr;
}

// Records without a name hold an empty string, so an empty query is turned away here instead of
// matching the first of them. The comparison is exact, including case.
const BattleCaptionRecord* CaptionRecordFile::FindByName(const char* name) const {
    if (name == nullptr || name[0] == '\0') return nullptr;
    for (const BattleCaptionRecord& r : m_records)
        if (r.name == name) return &r;
    return nullptr;
}

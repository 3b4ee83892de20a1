/*
 * Turns a big-endian layout image into one that can be read in place, and reads records, points,
 * bounds and parameters out of it. The conversion runs in two passes: the first checks each block
 * and collects its extent, the second rewrites numbers and offsets. The accessors follow the
 * resulting field-relative offsets and expect a converted image. The loader publishes its data
 * pointer only after the conversion succeeds, so a non-null pointer there means a converted image.
 */
#include "src/stage_parts/stage_parts_layout.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "engine/system/debug_output.h"

namespace {
namespace stage_parts_layout_io {

// Assembled byte by byte, so the result does not depend on the machine's own byte order: 00 00 01
// 02 gives 258.
uint32_t LoadBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t LoadBe16(const uint8_t* p) { return uint16_t(uint16_t(p[0]) << 8 | p[1]); }
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A file offset that must hold `need` bytes inside the image, 4-byte aligned.
bool Fits(uint32_t offset, uint64_t need, size_t size) {
    // The offset is compared with the size first, so the subtraction cannot wrap. With size 100,
    // offset 96 and need 8, only 4 bytes remain and the test fails.
    return (offset & 3u) == 0 && uint64_t(offset) <= size && need <= uint64_t(size) - offset;
}

// One piece of the image: [start, end) and its kind (header, records, points, bounds, type block).
struct Span {
    uint64_t start;
    uint64_t end;
    uint32_t kind;
    bool operator<(const Span& o) const {
        // The kind takes part in order and equality: two kinds of block at the same place stay two
        // spans and are caught as an overlap, while equal spans end up side by side for the
        // removal of duplicates.
        return start != o.start ? start < o.start : (end != o.end ? end < o.end : kind < o.kind);
    }
    bool operator==(const Span& o) const { return start == o.start && end == o.end && kind == o.kind; }
};

bool Refuse(const char* why) {
    vqd::debug_printf_utf8("stage-part layout refused: %s\n", why);
    return false;
}

// Converts the file offset at `field` (already in machine order, non-zero) to one relative to the field.
void MakeRelative(uint8_t* image, uint32_t field) {
    // An offset of 40 stored at field 12 becomes 28, and a block lying before its field gets a
    // negative value. The result cannot be 0, which would read as "none", because a block starting
    // on its own field would have failed the overlap check.
    const uint32_t offset = Load32(image + field);
    Store32(image + field, uint32_t(int32_t(offset) - int32_t(field)));
}

void SwapWords(uint8_t* p, uint32_t words) {
    // Works in place and must run once per block: on a little-endian machine a second run would
    // swap the words back.
    for (uint32_t i = 0; i < words; ++i) Store32(p + 4 * i, LoadBe32(p + 4 * i));
}

const uint8_t* Resolve(const void* field) {
    int32_t offset;
    std::memcpy(&offset, field, 4);
    if (offset == 0) return nullptr;
    return static_cast<const uint8_t*>(field) + offset;
}

}  // namespace stage_parts_layout_io
}  // namespace

bool ConvertStagePartLayout(uint8_t* image, size_t size) {
    using namespace stage_parts_layout_io;
    if (image == nullptr || size < kStagePartLayoutHeaderBytes) return Refuse("shorter than its header");
    // The relative offsets are signed 32-bit numbers, so the size limit keeps each difference
    // within their range.
    if (size > 0x7FFFFFFFu) return Refuse("larger than its offsets reach");
    const uint32_t count = LoadBe32(image);
    const uint32_t records = LoadBe32(image + 4);
    if (count != 0) {
        if (records == 0) return Refuse("records without a record array");
        // The product is formed in 64 bits. A count of 0x10000000 needs 2^32 bytes, which would
        // wrap to 0 in 32 bits and pass.
        if (!Fits(records, uint64_t(count) * kStagePartRecordBytes, size)) return Refuse("record array outside the file");
    }
    // Check everything before anything is converted, so a refused image stays as it was. Besides lying inside
    // the image, no two pieces may overlap (a record's offsets could otherwise be rewritten by the conversion of
    // another piece); a block that several records name alike is one piece.
    std::vector<Span> spans;
    spans.push_back(Span{0, kStagePartLayoutHeaderBytes, 0});
    if (count != 0) spans.push_back(Span{records, records + uint64_t(count) * kStagePartRecordBytes, 1});
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = image + records + uint64_t(i) * kStagePartRecordBytes;
        const uint32_t points = LoadBe16(r + 2);
        const uint32_t pointsAt = LoadBe32(r + 4), boundsAt = LoadBe32(r + 8), typeAt = LoadBe32(r + 12);
        if (points != 0 && (pointsAt == 0 || !Fits(pointsAt, uint64_t(points) * kStagePartPointBytes, size)))
            return Refuse("points outside the file");
        if (boundsAt == 0 || !Fits(boundsAt, kStagePartBoundsBytes, size)) return Refuse("bounds block outside the file");
        // The fixed 36 bytes are checked first because the parameter count read next lies inside
        // them. The full length, which depends on that count, is checked afterwards.
        if (typeAt == 0 || !Fits(typeAt, kStagePartTypeBlockBytes, size)) return Refuse("type block outside the file");
        const uint32_t params = LoadBe32(image + typeAt + kStagePartTypeKeyBytes);
        const uint64_t typeBytes = kStagePartTypeBlockBytes + uint64_t(params) * 4;
        if (!Fits(typeAt, typeBytes, size)) return Refuse("parameters outside the file");
        if (points != 0) spans.push_back(Span{pointsAt, pointsAt + uint64_t(points) * kStagePartPointBytes, 2});
        spans.push_back(Span{boundsAt, boundsAt + kStagePartBoundsBytes, 3});
        spans.push_back(Span{typeAt, typeAt + typeBytes, 4});
    }
    std::sort(spans.begin(), spans.end());
    spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
    // Comparing neighbours is enough: the spans are sorted by start and none is empty, so if no
    // neighbours overlap, no other pair can. Blocks may touch: [0, 8) and [8, 40) pass, [8, 40)
    // and [32, 64) do not.
    for (size_t k = 1; k < spans.size(); ++k)
        if (spans[k].start < spans[k - 1].end) return Refuse("overlapping blocks");

    // Blocks may be shared by several records: each is converted once (keyed by its offset and kind).
    std::unordered_set<uint32_t> done;
    // Says whether the key was seen before and records it in the same step. Offsets are multiples
    // of 4, so the two low bits are free for the kind: bounds at 64 give key 65, a type block at
    // 96 gives 98.
    auto converted = [&done](uint32_t key) { return !done.insert(key).second; };
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* r = image + records + size_t(i) * kStagePartRecordBytes;
        // The record is still big-endian here; its fields are all read before any of them is
        // overwritten below.
        const uint16_t points = LoadBe16(r + 2);
        const uint32_t pointsAt = LoadBe32(r + 4), boundsAt = LoadBe32(r + 8), typeAt = LoadBe32(r + 12);
        if (points != 0 && !converted(pointsAt)) SwapWords(image + pointsAt, 8u * points);
        if (!converted(boundsAt | 1u)) SwapWords(image + boundsAt, 8);
        if (!converted(typeAt | 2u)) {
            uint8_t* t = image + typeAt;
            // Just the leading 16-bit sum of the key is a number. The 30 name bytes after it keep
            // their order.
            Store16(t, LoadBe16(t));
            // The count has to be read before the swap, which converts the count itself along with
            // the parameters.
            const uint32_t params = LoadBe32(t + kStagePartTypeKeyBytes);
            SwapWords(t + kStagePartTypeKeyBytes, 1 + params);
        }
        Store16(r, LoadBe16(r));
        Store16(r + 2, points);
        const uint32_t recordAt = records + i * kStagePartRecordBytes;
        // Without points the file's offset was never checked, so it is replaced by 0. The stores
        // come before MakeRelative, which expects machine order.
        Store32(r + 4, points != 0 ? pointsAt : 0);
        Store32(r + 8, boundsAt);
        Store32(r + 12, typeAt);
        if (points != 0) MakeRelative(image, recordAt + 4);
        MakeRelative(image, recordAt + 8);
        MakeRelative(image, recordAt + 12);
    }
    Store32(image, count);
    Store32(image + 4, count != 0 ? records : 0);
    if (count != 0) MakeRelative(image, 4);
    return true;
}

uint32_t GetPartRecordCount(const uint8_t* layoutData) {
    return layoutData != nullptr ? stage_parts_layout_io::Load32(layoutData) : 0;
}

const StagePartRecord* GetPartRecord(const uint8_t* layoutData, uint32_t index) {
    // Also covers null data, whose count is 0. Past this test there is at least one record, so the
    // array offset resolves to a real address.
    if (index >= GetPartRecordCount(layoutData)) return nullptr;
    const uint8_t* records = stage_parts_layout_io::Resolve(layoutData + 4);
    return reinterpret_cast<const StagePartRecord*>(records + size_t(index) * kStagePartRecordBytes);
}

StagePartRecord* GetPartRecord(uint8_t* layoutData, uint32_t index) {
    return const_cast<StagePartRecord*>(GetPartRecord(static_cast<const uint8_t*>(layoutData), index));
}

// The record must be read where it lies in the image: its offsets count from its own fields, so a
// copy made elsewhere would resolve to wrong addresses.
const StagePartPoint* GetPartPoints(const StagePartRecord* record) {
    if (record == nullptr || record->pointCount == 0) return nullptr;
    return reinterpret_cast<const StagePartPoint*>(stage_parts_layout_io::Resolve(&record->pointsOffset));
}

float* GetPartPointPosition(const StagePartRecord* record, float out[4], uint32_t index) {
    const StagePartPoint* points = GetPartPoints(record);
    if (points == nullptr || index >= record->pointCount)
        std::memset(out, 0, 4 * sizeof(float));
    else
        std::memcpy(out, points[index].position, 4 * sizeof(float));
    return out;
}

float* GetPartPointRotation(const StagePartRecord* record, float out[4], uint32_t index) {
    const StagePartPoint* points = GetPartPoints(record);
    // An index out of range gives four zeros, w included, which is not the identity rotation.
    if (points == nullptr || index >= record->pointCount)
        std::memset(out, 0, 4 * sizeof(float));
    else
        std::memcpy(out, points[index].rotation, 4 * sizeof(float));
    return out;
}

const StagePartBounds* GetPartBounds(const StagePartRecord* record) {
    if (record == nullptr) return nullptr;
    return reinterpret_cast<const StagePartBounds*>(stage_parts_layout_io::Resolve(&record->boundsOffset));
}

const StagePartTypeBlock* GetPartTypeBlock(const StagePartRecord* record) {
    if (record == nullptr) return nullptr;
    return reinterpret_cast<const StagePartTypeBlock*>(stage_parts_layout_io::Resolve(&record->typeOffset));
}

uint32_t GetPartParamCount(const StagePartRecord* record) {
    const StagePartTypeBlock* t = GetPartTypeBlock(record);
    return t != nullptr ? t->paramCount : 0;
}

uint32_t GetPartParamWord(const StagePartRecord* record, uint32_t index, uint32_t fallback) {
    const StagePartTypeBlock* t = GetPartTypeBlock(record);
    // One fallback serves a null record, a record without a type block and an index past the
    // count.
    if (t == nullptr || index >= t->paramCount) return fallback;
    const auto* params = reinterpret_cast<const uint8_t*>(t) + kStagePartTypeBlockBytes;
    return stage_parts_layout_io::Load32(params + size_t(index) * 4);
}

int32_t GetPartParamInt(const StagePartRecord* record, uint32_t index, int32_t fallback) {
    return int32_t(GetPartParamWord(record, index, uint32_t(fallback)));
}

float GetPartParamFloat(const StagePartRecord* record, uint32_t index, float fallback) {
    uint32_t bits;
    // The fallback travels as raw bits, so the word reader can return it unchanged: 1.0 goes
    // through as 0x3F800000.
    std::memcpy(&bits, &fallback, 4);
    bits = GetPartParamWord(record, index, bits);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

void CFileStagePgl::OnLoaded(uint32_t, int32_t, uint32_t) {
    // Cleared first, so a failed load or a refused image leaves no pointer from an earlier one.
    data = nullptr;
    dataSize = 0;
    if (result != 1 || buffer == nullptr) return;
    if (ConvertStagePartLayout(static_cast<uint8_t*>(buffer), size)) {
        // Points into the load buffer itself, which was converted in place.
        data = static_cast<uint8_t*>(buffer);
        dataSize = size;
    }
}

bool CFileStagePgl::AdoptImage(uint8_t* image, size_t bytes) {
    data = nullptr;
    dataSize = 0;
    // The image must still be in file form. One that was already converted would have its numbers
    // and offsets misread.
    if (image == nullptr || !ConvertStagePartLayout(image, bytes)) return false;
    data = image;
    // The cast loses nothing: the conversion refuses sizes above 0x7FFFFFFF.
    dataSize = uint32_t(bytes);
    return true;
}

/*
 * Turns the bytes of a loaded range file into decoded members, and later copies those members into
 * a runtime range. OnLoaded passes the buffer to Parse after a successful load. Parse checks
 * offsets and sizes before it reads the tables they describe, and sets `parsed` as its last step.
 * FillRange does nothing until that flag is set. The decoded members hold values rather than
 * pointers into the file buffer.
 */
#include "src/stage/stage_range_check_file.h"

#include <bit>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/stage/stage_range_check.h"

namespace stage {
namespace {

// Built byte by byte, so it works at unaligned addresses and on any host byte order: bytes 01 02
// give 258.
uint16_t RangeFileU16(const uint8_t* p) { return uint16_t(uint16_t(p[0]) << 8 | p[1]); }
uint32_t RangeFileU32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
// Takes over the bit pattern instead of converting the integer: bytes 3F 80 00 00 give 1.0f.
float RangeFileF32(const uint8_t* p) { return std::bit_cast<float>(RangeFileU32(p)); }

bool RangeFileRefuse(const char* why) {
    vqd::debug_printf_utf8("range file: %s, refused\n", why);
    return false;
}

// True when [offset, offset + length) lies in a buffer of `bytes`.
bool RangeFileFits(size_t bytes, uint64_t offset, uint64_t length) { return offset <= bytes && length <= bytes - offset; }

}  // namespace

void CFileStageRange::OnLoaded(uint32_t bytes, int32_t loadResult, uint32_t) {
    // Cleared before the load result is tested, so a failed reload makes HasRange answer 0 even if
    // an earlier load succeeded.
    parsed = false;
    if (loadResult == 1 && buffer != nullptr) Parse(static_cast<const uint8_t*>(buffer), bytes);
}

bool CFileStageRange::Parse(const uint8_t* data, size_t bytes) {
    parsed = false;
    items.clear();
    planes.clear();
    points.clear();
    planeCount = 0;
    if (data == nullptr || bytes < kRangeFileHeaderSize) return RangeFileRefuse("shorter than its header");
    const uint32_t count = RangeFileU16(data + 2);
    const uint32_t recordAt = RangeFileU32(data + 4);
    const uint32_t planesAt = RangeFileU32(data + 16);
    const uint32_t pointsAt = RangeFileU32(data + 20);
    const uint32_t stringsAt = RangeFileU32(data + 24);
    const uint32_t stringCount = RangeFileU32(data + 28);
    if (!RangeFileFits(bytes, recordAt, kRangeRecordFixedSize)) return RangeFileRefuse("record outside the file");
    const uint8_t* rec = data + recordAt;
    const uint32_t itemCount = RangeFileU16(rec + 58);
    // The start is widened to 64 bits before the addition so that it cannot wrap. Three items need
    // the 12 bytes from recordAt + 60 to recordAt + 71.
    if (!RangeFileFits(bytes, uint64_t(recordAt) + kRangeRecordFixedSize, uint64_t(itemCount) * 4))
        return RangeFileRefuse("items run past the end");
    const uint16_t fileShape = RangeFileU16(rec + 50);
    // For other shapes the plane offsets go unchecked, which holds only because the copy at the
    // end is skipped for them too. Both tests must keep the same condition.
    if (fileShape == kRangeShapePlanes && count != 0) {
        if (!RangeFileFits(bytes, planesAt, uint64_t(count) * 16) || !RangeFileFits(bytes, pointsAt, uint64_t(count) * 16))
            return RangeFileRefuse("plane tables outside the file");
    }
    // The table is checked as a whole, so the item loop needs no more than a test of the index
    // against stringCount.
    if (stringCount != 0 && !RangeFileFits(bytes, stringsAt, uint64_t(stringCount) * kRangeNameField))
        return RangeFileRefuse("string table outside the file");

    // The last refusal is behind this point; from here on the record is taken over completely.
    for (int i = 0; i < 12; ++i) volume[i] = RangeFileF32(rec + 4 * i);
    id = RangeFileU16(rec + 48);
    shape = fileShape;
    precedence = int16_t(RangeFileU16(rec + 52));
    spare = RangeFileU16(rec + 54);
    groupBits = RangeFileU16(rec + 56);
    items.reserve(itemCount);
    for (uint32_t i = 0; i < itemCount; ++i) {
        const uint8_t* pair = rec + kRangeRecordFixedSize + 4 * i;
        // The kind stays unsigned while the value is sign-extended: bytes FF FF give the value -1.
        Item item{RangeFileU16(pair), int32_t(int16_t(RangeFileU16(pair + 2)))};
        if (item.kind == kRangeKindSpawnObject) {
            // The object's name from the string table, looked up as a parameter index.
            int32_t param = -1;
            if (item.value >= 0 && uint32_t(item.value) < stringCount) {
                char field[kRangeNameField] = {};
                const char* text = reinterpret_cast<const char*>(data + stringsAt + kRangeNameField * uint32_t(item.value));
                // Stopping after 15 characters leaves the zero-filled last byte as terminator,
                // even when a name fills all 16 bytes of its field. Letters a to z are folded to
                // upper case before the lookup.
                for (uint32_t c = 0; c < kRangeNameField - 1 && text[c] != '\0'; ++c)
                    field[c] = (text[c] >= 'a' && text[c] <= 'z') ? char(text[c] - 'a' + 'A') : text[c];
                param = FindReactiveObjectParam(field);
            }
            item.value = param;
        }
        items.push_back(item);
    }
    if (shape == kRangeShapePlanes) {
        planeCount = count;
        extra[0] = RangeFileF32(data + 8);
        extra[1] = RangeFileF32(data + 12);
        // Four floats per entry: a count of 6 gives 24 floats in each of the two tables.
        planes.resize(size_t(count) * 4);
        points.resize(size_t(count) * 4);
        for (size_t i = 0; i < planes.size(); ++i) {
            planes[i] = RangeFileF32(data + planesAt + 4 * i);
            points[i] = RangeFileF32(data + pointsAt + 4 * i);
        }
    }
    parsed = true;
    return true;
}

void CFileStageRange::FillRange(SStageRange& range, CStageRangeCheckMan* manager) const {
    if (!parsed) return;
    for (int i = 0; i < 4; ++i) {
        range.centre[i] = volume[i];
        range.extents[i] = volume[4 + i];
        range.rotation[i] = volume[8 + i];
    }
    range.id = int32_t(id);
    range.shape = shape;
    range.precedence = precedence;
    range.spare = spare;
    range.groupBits = groupBits;
    if (shape == kRangeShapePlanes) {
        // Each call builds a new plane set, so two ranges filled from the same file do not share
        // one.
        auto set = std::make_unique<SStageRangePlanes>();
        set->count = planeCount;
        set->planes = planes;
        set->points = points;
        set->extra[0] = extra[0];
        set->extra[1] = extra[1];
        range.planes = std::move(set);
    }
    for (const Item& it : items) {
        // The test uses the range's own count, so items it already holds take up room: with 30
        // present and a limit of 32, two more fit. Testing before the allocation avoids creating
        // an item that has no place.
        if (range.itemCount >= kMaxRangeItems) {
            vqd::debug_printf_utf8("range %u: more than %u items, the rest left out\n", unsigned(id),
                                   unsigned(kMaxRangeItems));
            break;
        }
        // The range and the manager receive the same pointer, not two copies. The kind is not
        // tested here before the manager is called.
        auto* item = new SStageRangeItem{uint32_t(id), it.kind, it.value, int32_t(precedence)};
        range.AddItem(item);
        if (manager != nullptr) manager->AddMeshRangeItem(item);
    }
}

}  // namespace stage

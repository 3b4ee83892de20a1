// The range file of one stage range (big-endian). Layout:
//   header (32 bytes): +0 u16 version (not read), +2 u16 plane count, +4 u32 offset of the range record,
//   +8 and +12 two floats kept with the plane set, +16 u32 offset of the plane table (count x 16 bytes:
//   normal x, y, z and offset d), +20 u32 offset of the outline-point table (count x 16 bytes), +24 u32
//   offset of the string table (16-byte name fields), +28 u32 string count;
//   range record: +0 centre (4 floats), +16 half extents (4 floats), +32 rotation quaternion (4 floats),
//   +48 u16 id, +50 u16 shape, +52 i16 precedence, +54 u16 spare, +56 u16 group bits, +58 u16 item count,
//   +60 items: u16 kind, i16 value.
// Offsets are from the start of the file. A kind-14 item's value is an index into the string table; the
// loader turns it into a reactive-object parameter index (-1 when the name is unknown or the index bad).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/file/file_base.h"

namespace stage {

struct SStageRange;
class CStageRangeCheckMan;

constexpr uint32_t kRangeFileHeaderSize = 32;
constexpr uint32_t kRangeRecordFixedSize = 60;
constexpr uint32_t kRangeNameField = 16;

class CFileStageRange : public CFileBase {
public:
    CFileStageRange(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking)
        : CFileBase(path, heapCategory, loadMode, blocking) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Checks and reads the whole file; false (and no range) when it is malformed.
    bool Parse(const uint8_t* data, size_t bytes);

    // 1 when a range record was read.
    int32_t HasRange() const { return parsed ? 1 : 0; }
    uint16_t GetShape() const { return shape; }
    int16_t GetPrecedence() const { return precedence; }
    // Fills a range from the record: volume, id, shape, precedence, spare word, group bits, a copy of the
    // plane set for shape 3 and the items in file order (at most 32; kind-10 items are also handed to the
    // manager's mesh-range list). Nothing when no range was read.
    void FillRange(SStageRange& range, CStageRangeCheckMan* manager) const;

    struct Item {
        uint16_t kind;
        int32_t value;
    };
    uint32_t ItemCount() const { return uint32_t(items.size()); }
    const Item* GetItem(uint32_t i) const { return i < items.size() ? &items[i] : nullptr; }

private:
    bool parsed = false;
    float volume[12] = {};
    uint16_t id = 0;
    uint16_t shape = 0;
    int16_t precedence = 0;
    uint16_t spare = 0;
    uint16_t groupBits = 0;
    std::vector<Item> items;
    uint32_t planeCount = 0;
    std::vector<float> planes;
    std::vector<float> points;
    float extra[2] = {};
};

}  // namespace stage

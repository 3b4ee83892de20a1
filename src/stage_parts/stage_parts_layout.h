// Stage-part layouts ("PRGLAY"): the loader, the in-place conversion of a loaded layout (big-endian numbers,
// file-relative offsets) to machine order with offsets relative to their own fields, and the record access
// the parts use. A layout is checked whole while it is converted; one that does not fit its buffer is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_base.h"

constexpr uint32_t kStagePartLayoutHeaderBytes = 8;
constexpr uint32_t kStagePartRecordBytes = 16;
constexpr uint32_t kStagePartPointBytes = 32;
constexpr uint32_t kStagePartBoundsBytes = 32;
constexpr uint32_t kStagePartTypeKeyBytes = 32;
constexpr uint32_t kStagePartTypeBlockBytes = 36;  // key and parameter count, before the parameters

// The header of a converted layout.
struct StagePartLayoutHeader {
    uint32_t recordCount;
    int32_t recordsOffset;  // relative to this field
};

// One record of a converted layout (16 bytes). The offsets count from their own field; 0 means none.
struct StagePartRecord {
    uint16_t id;            // the id of the stage mesh the part works with
    uint16_t pointCount;
    int32_t pointsOffset;
    int32_t boundsOffset;
    int32_t typeOffset;
};
static_assert(sizeof(StagePartRecord) == kStagePartRecordBytes);

// A point: position (w unused) and rotation quaternion (x, y, z, w).
struct StagePartPoint {
    float position[4];
    float rotation[4];
};

// The bounds block: centre and half extents.
struct StagePartBounds {
    float centre[4];
    float halfExtents[4];
};

// The type block: the 32-byte type key (16-bit byte sum in machine order, then 30 name bytes), the
// parameter count and that many 32-bit parameters.
struct StagePartTypeBlock {
    uint8_t key[kStagePartTypeKeyBytes];
    uint32_t paramCount;
    // uint32_t params[paramCount] follow
};

// Converts a loaded layout image in place: every number to machine order and every non-zero file-relative
// offset to an offset from its own field. Checks first that the header, the record array and every
// record's points, bounds block, type block and parameters lie inside the `size` bytes and are 4-byte
// aligned (offsets of points may be 0 only without points; bounds and type offsets are never 0). Returns
// false and leaves the image untouched when anything does not fit.
bool ConvertStagePartLayout(uint8_t* image, size_t size);

// Record access on converted data. The record and point indices are checked against the counts: a record
// index past the count gives null, a point index past the record's points gives zeros.
uint32_t GetPartRecordCount(const uint8_t* layoutData);
StagePartRecord* GetPartRecord(uint8_t* layoutData, uint32_t index);
const StagePartRecord* GetPartRecord(const uint8_t* layoutData, uint32_t index);
float* GetPartPointPosition(const StagePartRecord* record, float out[4], uint32_t index);
float* GetPartPointRotation(const StagePartRecord* record, float out[4], uint32_t index);
const StagePartPoint* GetPartPoints(const StagePartRecord* record);  // null without points
const StagePartBounds* GetPartBounds(const StagePartRecord* record);
const StagePartTypeBlock* GetPartTypeBlock(const StagePartRecord* record);
// The record's parameters (type block): their count, and parameter i as an integer or a float; a parameter
// index past the count gives the fallback.
uint32_t GetPartParamCount(const StagePartRecord* record);
uint32_t GetPartParamWord(const StagePartRecord* record, uint32_t index, uint32_t fallback = 0);
int32_t GetPartParamInt(const StagePartRecord* record, uint32_t index, int32_t fallback = 0);
float GetPartParamFloat(const StagePartRecord* record, uint32_t index, float fallback = 0.0f);

// The loader of one stage-part layout. `data` is the converted layout once the file arrived whole and
// well-formed, else null; `activeWord` is written by the block's activation and followed by the parts.
class CFileStagePgl : public CFileBase {
public:
    CFileStagePgl(const char* path, uint32_t heapCategory, uint32_t loadMode, int32_t blocking)
        : CFileBase(path, heapCategory, loadMode, blocking) {}
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // Takes a layout image handed over in memory (not owned; it must outlive the loader) as if it had been
    // loaded, converting it in place. Returns whether it was accepted as data.
    bool AdoptImage(uint8_t* image, size_t size);

    uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    int32_t activeWord = 0;
};

// Motion files ("GSGT", .gmt): skeletal motions kept as per-node key tracks, the key frame numbers held
// apart in 16-bit key-time arrays. A loaded file is linked once in place (byte order, offsets made
// self-relative) and then read directly; every offset and count is checked against the buffer first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

constexpr uint32_t kGmtMagic = 0x54475347;  // "GSGT"
constexpr uint32_t kGmtHeaderBytes = 128;
constexpr uint32_t kGmtMotionBytes = 64;
constexpr uint32_t kGmtTrackBytes = 16;
constexpr uint32_t kGmtNameBytes = 32;
constexpr uint8_t kGmtLinkedPlatform = 0x20;
constexpr uint8_t kGmtLinked = 0xFF;

// Header fields (byte offsets).
constexpr uint32_t kGmtNameKey = 16;
constexpr uint32_t kGmtMotionCount = 48;
constexpr uint32_t kGmtMotionTable = 52;
constexpr uint32_t kGmtKeyTimeCount = 56;
constexpr uint32_t kGmtKeyTimeTable = 60;
constexpr uint32_t kGmtKeyTimePoolBytes = 64;
constexpr uint32_t kGmtKeyTimePool = 68;
constexpr uint32_t kGmtNameCount = 72;
constexpr uint32_t kGmtNameTable = 76;
constexpr uint32_t kGmtNameRangeCount = 80;
constexpr uint32_t kGmtNameRanges = 84;
constexpr uint32_t kGmtNodeRangeCount = 88;
constexpr uint32_t kGmtNodeRanges = 92;
constexpr uint32_t kGmtTrackCount = 96;
constexpr uint32_t kGmtTrackTable = 100;
constexpr uint32_t kGmtSpareOffset = 108;

// Motion entry fields (byte offsets in the 64-byte entry).
constexpr uint32_t kGmtEntryLoop = 0;
constexpr uint32_t kGmtEntryLength = 4;
constexpr uint32_t kGmtEntryRate = 12;
constexpr uint32_t kGmtEntryNameRange = 20;
constexpr uint32_t kGmtEntryFirstNodeRange = 24;
constexpr uint32_t kGmtEntryNodeCount = 28;
constexpr uint32_t kGmtEntryTrackTotal = 32;
constexpr uint32_t kGmtEntryFirstKeyTime = 36;
constexpr uint32_t kGmtEntryKeyTimeArrays = 40;
constexpr uint32_t kGmtEntryKeyDataBytes = 44;
constexpr uint32_t kGmtEntryKeyData = 48;
constexpr uint32_t kGmtEntryKeyTimeBytes = 52;
constexpr uint32_t kGmtEntryKeyTimeData = 56;

// Track record fields.
constexpr uint32_t kGmtTrackKeyTime = 0;
constexpr uint32_t kGmtTrackData = 4;
constexpr uint32_t kGmtTrackKind = 8;
constexpr uint32_t kGmtTrackChannel = 12;

// Channels (low 16 bits of a track's channel type).
constexpr uint32_t kChannelRotation = 0;
constexpr uint32_t kChannelTranslation = 1;
constexpr uint32_t kChannelScale = 2;
constexpr uint32_t kChannelPattern = 4;
constexpr uint32_t kChannelScalar5 = 5;
constexpr uint32_t kChannelScalar6 = 6;

constexpr uint32_t kKeyKindCount = 32;
// Bytes of one key of each kind; kinds 30 and 31 keep a 16-byte range header before their keys.
constexpr uint8_t kGmtKeyBytes[kKeyKindCount] = {4, 12, 8, 4, 4, 8,  12, 16, 16, 12, 8, 4, 2, 4, 6, 8,
                                                 8, 8,  8, 4, 4, 4, 8,  8,  8,  4,  4, 4, 4, 1, 4, 4};
constexpr uint32_t kGmtRangeHeaderBytes = 16;
inline bool gmt_kind_has_range_header(uint32_t kind) { return kind == 30 || kind == 31; }

// Links motion data in place: byte order (byte 5 nonzero = big-endian), offsets to self-relative, the
// linked mark at byte 7. 0 linked now, 1 already linked (the linked layout is checked, not changed),
// E_FAIL for a wrong magic, data shorter than the header, or any offset or count that reaches outside
// the data. Refused data is left as it was unless its tables overlap so that one conversion changes what
// a later one reads; it is refused then too, possibly part-way.
int32_t cgs_gmt_link(void* data, size_t size);

// Bytes of the run-time block a motion object of that motion allocates; 0 when the data is not linked
// motion data or has no such motion.
size_t cgs_gmt_motion_block_size(const void* data, size_t size, uint32_t motion);

// Read access to linked motion data: every table and self-relative offset is resolved only after it is
// checked against the data.
struct gmt_view {
    const uint8_t* data;
    size_t size;

    // Linked "GSGT" data with a whole header.
    bool valid() const;
    uint32_t u32(uint32_t offset) const;
    // The table whose count is at header byte count_field and whose offset follows it: its first element
    // when count x element bytes lie inside the data (null and count 0 when empty), false when not.
    bool table(uint32_t count_field, uint32_t element_bytes, const uint8_t** first, uint32_t* count) const;
    // The target of the self-relative offset at field when bytes bytes lie there inside the data (null
    // for an absent offset); false when the offset reaches outside.
    bool resolve(const uint8_t* field, size_t bytes, const uint8_t** target) const;
    // Motion entry i, or null.
    const uint8_t* motion(uint32_t index) const;
};

}  // namespace vqd

// Byte-order fix-up of placement payloads: the district's placement data is stored big-endian; after loading,
// each record's payload is turned to the machine's order in place and its references (indexes into the file's
// reference table) and payload-relative offsets become self-relative offsets, so the managers read payloads
// directly. The layout applied is chosen by the record's entity kind. The stage's placement set runs it over
// its copy of the loaded placement file, with the placement strings as the reference table.
#pragma once

#include <cstddef>
#include <cstdint>

// The loaded block that holds payloads, their texts and blocks, and the reference table. The table's entries
// are signed 32-bit offsets (already in the machine's order) counted from the entry itself to its target;
// 0 means no target.
struct PlacementFixupData {
    uint8_t* data = nullptr;
    size_t size = 0;
    size_t tableOffset = 0;  // where the reference table starts inside data
    uint32_t tableCount = 0;  // entries in the table
};

constexpr int32_t kPlacementFixupOk = 0;
constexpr int32_t kPlacementFixupBadData = -1;

// Fixes up the payload at payloadOffset inside data for a record of this kind. Every field, reference index,
// offset and count is checked against the block and the table first; on bad data nothing is changed and
// kPlacementFixupBadData is returned. A kind without a layout is left as stored. A null payload (offset 0 is
// how a record says it has none) is skipped: pass kPlacementNoPayload.
constexpr size_t kPlacementNoPayload = SIZE_MAX;
int32_t FixUpPlacementPayload(uint32_t kind, const PlacementFixupData& data, size_t payloadOffset);

// True when kind has a layout of its own (header plus fields) in the fix-up.
bool HasPlacementPayloadLayout(uint32_t kind);

// Face tables: lists of 112-byte records, each naming two nodes of a face model and carrying two
// four-component vectors, read by the character and effect code once bound to a model.
#pragma once

#include <cstdint>

namespace vqd {
struct cgs_model;
}

constexpr uint32_t kFaceTableHeaderBytes = 32;
constexpr uint32_t kFaceRecordBytes = 112;
constexpr int32_t kFaceNodeLimit = -2;  // the first name is "limit"
constexpr int32_t kFaceNodeNone = -1;

// Prepares a face table file of size bytes in place: the table, or null for no buffer, size 0 or records that
// do not fit in the file. A big-endian file (byte 5 set; the flag stays) has its count, the two name keys'
// sums and the eight values swapped.
void* SwapFaceChannelData(void* buffer, uint32_t size);
// Whether the records of an already prepared table fit in its size bytes.
bool FaceTableFits(const void* table, uint32_t size);
// The record count of a prepared table.
uint32_t FaceTableCount(const void* table);
// Writes every record's node indexes for the model: the first at 96 (-2 for "limit", else the model's node
// of the name or -1), the second at 100 (-1 when absent).
void ResolveFaceChannelBones(void* table, const vqd::cgs_model* model);

// The model file ("GSGM", .gmd): one 256-byte header with an offset and a count for every table, read in
// place once prepared. Preparation converts the byte order field by field, turns the file offsets into
// self-relative ones, converts the vertex data to this platform and patches the fields older versions lack.
// Every offset and count is checked against the buffer before anything is changed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

constexpr uint32_t kGmdPreparedPlatform = 32;
constexpr uint8_t kGmdPreparedMark = 0xFF;
constexpr uint32_t kGmdLowestIndexVersion = 0x30007;  // from this version on meshes carry their lowest index

// Record sizes of the tables.
constexpr uint32_t kGmdObjectBytes = 64;
constexpr uint32_t kGmdMeshBytes = 64;
constexpr uint32_t kGmdColourBytes = 16;
constexpr uint32_t kGmdBoneMatrixBytes = 64;
constexpr uint32_t kGmdVertexBufferBytes = 32;
constexpr uint32_t kGmdNameKeyBytes = 32;

// Prepares a loaded model file in place: 0 after preparing, 1 when it was already prepared, E_FAIL for a
// wrong magic, a version below 0x10008, or any table, record or range that does not lie inside the size
// bytes. A refused file is left unchanged (unless its tables overlap so that a record reads differently
// once another table was converted: that is found part-way, and the file must be dropped all the same).
int32_t gmd_header_fixup(void* data, size_t size);

// True when the data starts with a whole header carrying "GSGM".
bool gmd_has_magic(const void* data, size_t size);
// True when the data has been prepared (native order, self-relative offsets).
bool gmd_is_prepared(const void* data, size_t size);

}  // namespace vqd

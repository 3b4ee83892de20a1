// "SCTD" collision data blocks: the in-place fix-up a loaded block gets before it is registered (byte
// order to the host's, layout upgraded to the current version), the release of collision handles, the
// typed getter of sphere primitives, and two transforms of primitive records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ct {

struct sphere;

constexpr int32_t kSctdFail = int32_t(0x80004005);  // E_FAIL
constexpr uint32_t kSctdCurrentVersion = 0x40002;
constexpr uint32_t kSctdNewestVersion = 0x50000;
constexpr uint32_t kSctdHeaderBytes = 64;
constexpr uint32_t kSctdRecordBytes = 64;      // the A records after the header
constexpr uint32_t kSctdTableRecordBytes = 32;  // B and D records of the record table

// Converts a block of `size` bytes to host byte order and upgrades its layout. kSctdFail when the magic
// is not "SCTD", the counts and the table offset do not fit the block, or the table starts inside the
// header (the block is left untouched);
// else 1 when it swapped the block, 0 when it did not.
int32_t sctd_fixup(void* block, size_t size);

// Releases a primitive, instance-node or block handle; stale handles and -1 are ignored.
void release_handle(uint32_t handle);

// The sphere of a current sphere-primitive handle, else null.
const sphere* get_primitive_kind3(uint32_t handle);

// out = the record moved by the row-vector matrix m (16 floats): the vector (first float4) turned by the
// rotation part, point 1 moved with the translation and its w set to dot(new point 1, new vector), points
// 2 and 3 moved. out may not overlap in.
void transform_plane_record(float out[16], const float in[16], const float m[16]);

// out rows 0 and 1 = in rows 0 and 1 moved as points, row 2 = in row 2 turned as a vector, the next 16
// bytes copied, and the word after them taken from byte 128 of the matrix record (whose first 64 bytes
// are the matrix). `out` and `in` are 68-byte records.
void transform_point_record(void* out, const void* matrix_record, const void* in);

// Teardown hook after the collision system's own; the blocks hold nothing of their own to release, so it
// only counts its calls and notes whether the collision system was already down (which the shell's run
// checks: the order is part of the teardown).
void sctd_shutdown();
uint32_t sctd_shutdown_count();
// True when the last sctd_shutdown ran with the collision system's work block already given up.
bool sctd_shutdown_followed_world();

}  // namespace ct

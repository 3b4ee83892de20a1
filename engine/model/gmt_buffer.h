// Motion file buffers: the engine's data buffer holding one whole motion file, linked as soon as it has
// been read so that nobody sees it unlinked.
#pragma once

#include <cstdint>

namespace vqd {

class csl_buffer;
class isl_allocator;

// A motion file buffer is the engine's data buffer itself, which already carries the completion callback
// and its user data.
using cgs_gmt_buffer = csl_buffer;

// Links the buffer's motion data and stores the result as the buffer's completion status: E_FAIL for a
// buffer of 128 bytes or fewer, else the result of cgs_gmt_link.
int32_t cgs_gmt_buffer_link_status(cgs_gmt_buffer* buffer);
// Reads a whole motion file at once (no path copy is kept) and links it: the buffer with the caller's
// reference, or null when the file cannot be read or linked.
cgs_gmt_buffer* cgs_gmt_buffer_load(const char* path, uint32_t flags, isl_allocator* allocator);

}  // namespace vqd

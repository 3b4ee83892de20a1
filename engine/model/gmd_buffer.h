// Model file buffers: data buffers whose model file is checked and prepared as soon as it has arrived, so
// that nobody sees it unprepared. A background load's own completion calls cgs_gmd_buffer_on_read first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

class csl_buffer;
class isl_allocator;

// A model file buffer is the engine's data buffer itself, which already carries the completion callback
// and its user data.
using cgs_gmd_buffer = csl_buffer;

// Checks that a loaded buffer holds a model file and prepares it in place: 0 prepared, 1 already
// prepared, E_FAIL (the buffer is marked failed) when it holds no model file or the file is refused.
int32_t cgs_gmd_buffer_prepare(cgs_gmd_buffer* buffer);
// The step a background load's completion runs first: its read result (1 read, else failed) becomes 1
// when the buffer now holds a prepared model file, else -1.
int32_t cgs_gmd_buffer_on_read(int32_t result, cgs_gmd_buffer* buffer);
// Reads a model file at once and prepares it: the buffer, or null when the file cannot be read or is no
// model file that can be prepared.
cgs_gmd_buffer* cgs_gmd_buffer_load(const char* path, uint32_t flags, isl_allocator* allocator);

}  // namespace vqd

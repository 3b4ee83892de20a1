// Shader constant groups on the recording side: the vertex and pixel register banks of a render context
// are cut into constant buffers ("groups") of whole four-register blocks; each shader registers which
// groups it reads, and the writers below fill named register ranges, matrices and skinning palettes of
// the calling thread's context, marking the blocks they touch.
#pragma once

#include <cstdint>

namespace vqd {

struct render_context;

constexpr uint32_t kVertexGroupCount = 7;
constexpr uint32_t kPixelGroupCount = 5;
constexpr uint32_t kPaletteFirstRegister = 112;
constexpr uint32_t kPaletteMaxMatrices = 48;  // registers 112-255, three each

// Builds the group masks and the block-group numbers in the render globals.
void gs_init_constant_groups();
// The block mask of a set of groups (bit n of the set = group n).
uint64_t gs_vs_groups_block_mask(uint32_t groups);
uint64_t gs_ps_groups_block_mask(uint32_t groups);
// Stores {descriptor, block mask} for the vertex and pixel stages of a shader handle (vertex slot in bits
// 0-15, pixel slot in 16-31). 0, or E_FAIL when the handle names neither stage.
int32_t gs_register_shader_constants(uint64_t handle);

// Writes count elements from element `first` of a named slot; false (nothing written, reported) when the
// slot does not exist or the range passes its capacity.
bool gs_set_vs_constants(uint32_t slot, const void* data, uint32_t count, uint32_t first);
bool gs_set_ps_constants(uint32_t slot, const void* data, uint32_t count, uint32_t first);
// Matrix slots 0-3 (the free matrices), 4-6 (projection, view, view-projection), 7 and up (world and
// palette elements). Null matrices: the top of the thread's matrix stack as the one matrix. Flags bit 0:
// already in register layout (not transposed).
bool gs_set_matrix_slots(uint32_t slot, const float* matrices, uint32_t count, uint32_t flags);
bool gs_set_vs_matrices_at_116(uint32_t first, const float* matrices, uint32_t count);
bool gs_set_vs_matrices_at_224(uint32_t first, const float* matrices, uint32_t count);
bool gs_set_ps_matrices_at_116(uint32_t first, const float* matrices, uint32_t count, uint32_t flags);
bool gs_set_ps_matrices_at_208(uint32_t first, const float* matrices, uint32_t count, uint32_t flags);

// Skinning palettes from vertex register 112 up, three registers per matrix; more than 48 matrices are
// refused (reported) and nothing is written. Each invalidates the context's world-matrix cache.
bool gs_upload_matrix_palette(const float* matrices, const uint16_t* indices, uint32_t count, uint32_t flags);
bool gs_upload_matrix_palette_bytes(const float* matrices, const uint8_t* indices, uint32_t count, uint32_t flags);
bool gs_upload_matrix_palette_indexed(const float* rows, const uint16_t* indices, uint32_t count);
bool gs_upload_matrix_palette34_bytes(const float* rows, const uint8_t* indices, uint32_t count);
bool gs_upload_matrix_palette_rows(const float* rows, uint32_t count);

// Writes registers [first, first + count) of a bank of the context and marks their blocks; false when
// the range leaves the 256 registers.
bool gs_write_vs_registers(render_context* context, uint32_t first, const float* data, uint32_t count);
bool gs_write_ps_registers(render_context* context, uint32_t first, const float* data, uint32_t count);

}  // namespace vqd

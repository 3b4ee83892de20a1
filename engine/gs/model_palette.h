// Posing a model for drawing on the recording side: the node walks, which compute every node's world
// matrix through the calling thread's matrix stack, and the palette builders, which turn node world matrices
// into what the shaders read: transposed 4x4 or 3x4 rows, multiplied first by the node's inverse bind
// matrix (when the model has one for the node) and last by an optional base matrix. Products are in
// row-vector order (B x N x M applies B first). An array given as null is the calling thread's node scratch
// (256 matrices of 64 bytes), so the common call builds a palette in place there; each node's input is read
// before its output is written, so input and output may be one array.
#pragma once

#include <cstdint>

namespace vqd {

struct cgs_model;
class cmm_matrix_stack;

using gs_matrix44 = float[16];
using gs_matrix34 = float[12];

// The calling thread's node scratch (the render context's, or a spare of the thread's own); null when the
// thread has neither.
gs_matrix44* gs_node_scratch();

// Node walks: element i of the output gets node i's world matrix (the range and masked walks: node first + i).
// The walks leave the matrix stack as they found it. Null when there is no output array or stack.
gs_matrix44* gs_model_calc_node_world(const cgs_model* model, gs_matrix44* out);
gs_matrix44* gs_model_calc_node_world_range(const cgs_model* model, uint32_t first, uint32_t count, gs_matrix44* out);
// Only the nodes whose bit is set (bit i % 32 of word i / 32 for node i) are written.
gs_matrix44* gs_model_calc_node_world_masked(const cgs_model* model, const uint32_t* bits, uint32_t first,
                                             uint32_t count, gs_matrix44* out);
void cgs_model_walk_nodes(const cgs_model* model, cmm_matrix_stack* stack, gs_matrix44* out);
void cgs_model_walk_node_range(const cgs_model* model, cmm_matrix_stack* stack, gs_matrix44* out, uint32_t first,
                               uint32_t count);
void cgs_model_walk_node_mask(const cgs_model* model, cmm_matrix_stack* stack, gs_matrix44* out, const uint32_t* bits,
                              uint32_t first, uint32_t count);

// 4x4 palettes: transpose(B x N [x M]).
gs_matrix44* gs_model_calc_node_matrices_pair(const cgs_model* model, const float* base, gs_matrix44* out,
                                              const gs_matrix44* in);
gs_matrix44* gs_model_calc_node_range(const cgs_model* model, uint32_t first, uint32_t count, gs_matrix44* out,
                                      const gs_matrix44* in);
gs_matrix44* gs_model_calc_node_range_base(const cgs_model* model, uint32_t first, uint32_t count, const float* base,
                                           gs_matrix44* out, const gs_matrix44* in);
// 3x4 palettes: the first three rows of transpose(B x N [x M]) (48 bytes per node). Null output or input:
// the node scratch (the 3x4 rows are packed from its start).
gs_matrix34* gs_model_calc_node_matrices34(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in);
gs_matrix34* gs_model_calc_node_matrices34_base(const cgs_model* model, const float* base, gs_matrix34* out,
                                                const gs_matrix44* in);
// The same over explicit arrays: all nodes, a range (element i belongs to node first + i), or the listed
// nodes (element idx of input and output for each listed idx).
gs_matrix34* gs_model_palette34(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in);
gs_matrix34* gs_model_palette34_base(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in, const float* base);
gs_matrix34* gs_model_palette34_range(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in, uint32_t first,
                                      uint32_t count);
gs_matrix34* gs_model_palette34_range_base(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in,
                                           const float* base, uint32_t first, uint32_t count);
gs_matrix34* gs_model_palette34_list(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in,
                                     const uint8_t* nodes, uint32_t length);
gs_matrix34* gs_model_palette34_list_base(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in,
                                          const float* base, const uint8_t* nodes, uint32_t length);

}  // namespace vqd

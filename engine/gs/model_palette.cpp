/*
 * Computes the matrices a model is drawn with, in two stages. The walks go through the nodes in
 * index order, posing each on a matrix stack and storing the resulting world matrix. The builders
 * then combine those matrices with the model's bone matrices and an optional base, and transpose
 * them into palette rows. Both stages can share the calling thread's scratch array, so a later
 * call on the same thread may overwrite an earlier result that was left there.
 */
#include "engine/gs/model_palette.h"

#include <cstring>

#include "engine/gs/gs_model_draw.h"
#include "engine/gs/render_context.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"

namespace vqd {
namespace {
namespace model_palette {

struct Mat {
    float m[4][4];
};

Mat Load(const float* p) {
    Mat r;
    std::memcpy(r.m, p, sizeof r.m);
    return r;
}

// a x b, row vectors (a applied first).
Mat Mul(const Mat& a, const Mat& b) {
    // The product is built in a separate matrix, so a caller can assign it back to one of its
    // operands, as Build does with p.
    Mat r;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            r.m[i][k] = a.m[i][0] * b.m[0][k] + a.m[i][1] * b.m[1][k] + a.m[i][2] * b.m[2][k] + a.m[i][3] * b.m[3][k];
    return r;
}

// transpose(B x N x M) of one node, N read from in, written as `rows` rows (4 or 3) to out.
void Build(const cgs_model* model, uint32_t node, const float* in, const float* base, float* out, int rows) {
    // The input is copied before anything is written, which is what allows out to be the same
    // memory as in.
    Mat p = Load(in);
    if (base != nullptr) p = Mul(p, Load(base));
    // Nodes at or past bone_matrix_count skip this product and keep N, or N x M. The bone matrix
    // goes on the left so that it is applied first.
    if (model != nullptr && model->bone_matrices != nullptr && node < model->bone_matrix_count)
        p = Mul(Load(&model->bone_matrices[node][0][0]), p);
    // Element t[r * 4 + c] takes column r of p. A translation stored in p.m[3][0..2] therefore
    // ends up in t[3], t[7] and t[11], the last element of each of the first three rows. With rows
    // at 3 only 12 floats are copied, because a 3x4 output element has no space for the fourth
    // row.
    float t[16];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c) t[r * 4 + c] = p.m[c][r];
    std::memcpy(out, t, sizeof(float) * 4 * size_t(rows));
}

uint32_t NodeCount(const cgs_model* model) { return model != nullptr && model->nodes != nullptr ? model->node_count : 0; }

// Nodes first .. first + count - 1 clamped to the model and, for the scratch, to its 256 entries.
uint32_t Clamp(const cgs_model* model, uint32_t first, uint32_t count, bool scratch) {
    const uint32_t nodes = NodeCount(model);
    // With 300 nodes and the scratch in use the limit is 256, so first 250 with count 20 yields 6.
    // Comparing count with limit - first, after first is known to be below limit, avoids the
    // overflow that first + count could have.
    const uint32_t limit = scratch && nodes > kPaletteStagingMatrices ? kPaletteStagingMatrices : nodes;
    if (first >= limit) return 0;
    return count < limit - first ? count : limit - first;
}

// 4x4 builders over a range: element i belongs to node first + i.
gs_matrix44* Range44(const cgs_model* model, uint32_t first, uint32_t count, const float* base, gs_matrix44* out,
                     const gs_matrix44* in) {
    // The scratch stands in for either missing array, and the 256-node limit applies as soon as
    // one of them is the scratch. If the thread has no scratch, the caller's out comes back
    // unwritten, or null if none was given.
    gs_matrix44* scratch = (out == nullptr || in == nullptr) ? gs_node_scratch() : nullptr;
    if (out == nullptr) out = scratch;
    if (in == nullptr) in = scratch;
    if (out == nullptr || in == nullptr) return out;
    const uint32_t n = Clamp(model, first, count, scratch != nullptr);
    for (uint32_t i = 0; i < n; ++i) Build(model, first + i, in[i], base, out[i], 4);
    return out;
}

gs_matrix34* Range34(const cgs_model* model, uint32_t first, uint32_t count, const float* base, gs_matrix34* out,
                     const gs_matrix44* in) {
    // Unlike All34 there is no scratch to fall back on: a null array means nothing is built, and
    // out is returned as it came.
    if (out == nullptr || in == nullptr) return out;
    const uint32_t n = Clamp(model, first, count, false);
    for (uint32_t i = 0; i < n; ++i) Build(model, first + i, in[i], base, out[i], 3);
    return out;
}

// The scratch-defaulting 3x4 builders: the 48-byte rows are packed from the scratch's start, each node's
// 64-byte input read before its output is written (output i never reaches input i + 1).
gs_matrix34* All34(const cgs_model* model, const float* base, gs_matrix34* out, const gs_matrix44* in) {
    gs_matrix44* scratch = (out == nullptr || in == nullptr) ? gs_node_scratch() : nullptr;
    if (out == nullptr) out = reinterpret_cast<gs_matrix34*>(scratch);
    if (in == nullptr) in = scratch;
    if (out == nullptr || in == nullptr) return out;
    const uint32_t n = Clamp(model, 0, NodeCount(model), scratch != nullptr);
    // Ascending order matters when packing in place. Node 1 writes bytes 48 to 95 while the input
    // of node 2 starts at byte 128, so only inputs already used are overwritten.
    for (uint32_t i = 0; i < n; ++i) Build(model, i, in[i], base, out[i], 3);
    return out;
}

// The listed number indexes both arrays, so out must reach the highest listed node and is not
// packed. Input and output must not overlap here, since the list may come in any order: writing
// node 4 covers bytes 192 to 239, which is where the 64-byte input of node 3 begins. Byte-sized
// entries can name nodes 0 to 255 only, and entries beyond the model are skipped.
gs_matrix34* List34(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in, const float* base,
                    const uint8_t* nodes, uint32_t length) {
    if (out == nullptr || in == nullptr || nodes == nullptr) return out;
    const uint32_t count = NodeCount(model);
    for (uint32_t k = 0; k < length; ++k) {
        const uint32_t idx = nodes[k];
        if (idx < count) Build(model, idx, in[idx], base, out[idx], 3);
    }
    return out;
}

// The push and pop flags of node i (only bones carry them).
uint8_t NodeFlags(const cgs_model* model, uint32_t i) {
    return model->bone_flags != nullptr && i < model->bone_count ? model->bone_flags[i] : 0;
}

// Changes the top matrix in place, so nodes that follow without a pop in between inherit this
// pose. The translation has to come before the rotation, as swapping them would give a different
// matrix.
void Pose(const cgs_model* model, cmm_matrix_stack* stack, uint32_t i) {
    const cgs_model_node& n = model->nodes[i];
    stack->translate(n.vectors[0][0], n.vectors[0][1], n.vectors[0][2]);
    stack->rotate_quat(n.vectors[1]);
}

void RestoreDepth(cmm_matrix_stack* stack, uint32_t depth) {
    // Also ends when the stack refuses a pop, so it cannot spin.
    while (stack->depth > depth && stack->pop()) {
    }
}

// Node 37 is tested in word 1, bit 5. The index is the model's node number, not the position in
// the range, so the mask needs words up to the last node walked.
bool Selected(const uint32_t* bits, uint32_t node) { return bits == nullptr || (bits[node / 32] >> (node % 32)) & 1u; }

// The walk body: nodes first .. first + count - 1; unselected nodes keep only their push and pop so that
// the next selected node sees the stack its parent left. The stack ends as deep as it started.
void Walk(const cgs_model* model, cmm_matrix_stack* stack, gs_matrix44* out, const uint32_t* bits, uint32_t first,
          uint32_t count, bool pushFirst) {
    if (model == nullptr || stack == nullptr || stack->top == nullptr || out == nullptr) return;
    const uint32_t n = Clamp(model, first, count, false);
    const uint32_t depth = stack->depth;
    // Saves the caller's top matrix before a range is posed, because the first node of a range
    // need not carry a push flag of its own.
    if (pushFirst) stack->push();
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t i = first + k;
        const uint8_t flags = NodeFlags(model, i);
        // A push the stack has no room for is refused by the stack itself; the walk goes on in place.
        if (flags & 1) stack->push();
        if (Selected(bits, i)) {
            Pose(model, stack, i);
            // Stored before the pop below, which would discard this node's matrix. The output is
            // indexed from the start of the range: with first 10, node 12 goes to out[2]. Elements
            // of unselected nodes keep their old contents.
            std::memcpy(out[k], stack->top, sizeof(gs_matrix44));
        }
        if (flags & 2) stack->pop();
    }
    // Removes the extra push and any level the range opened without reaching its matching pop.
    RestoreDepth(stack, depth);
}

}  // namespace model_palette
}  // namespace

gs_matrix44* gs_node_scratch() {
    return reinterpret_cast<gs_matrix44*>(cgs_thread_matrix_buffer(kPaletteStagingMatrices));
}

void cgs_model_walk_nodes(const cgs_model* model, cmm_matrix_stack* stack, gs_matrix44* out) {
    model_palette::Walk(model, stack, out, nullptr, 0, model_palette::NodeCount(model), false);
}

void cgs_model_walk_node_range(const cgs_model* model, cmm_matrix_stack* stack, gs_matrix44* out, uint32_t first,
                               uint32_t count) {
    model_palette::Walk(model, stack, out, nullptr, first, count, true);
}

void cgs_model_walk_node_mask(const cgs_model* model, cmm_matrix_stack* stack, gs_matrix44* out, const uint32_t* bits,
                              uint32_t first, uint32_t count) {
    // Walk takes a null mask to mean every node, so a missing mask has to be stopped here.
    if (bits == nullptr) return;
    model_palette::Walk(model, stack, out, bits, first, count, true);
}

gs_matrix44* gs_model_calc_node_world(const cgs_model* model, gs_matrix44* out) {
    if (out == nullptr) out = gs_node_scratch();
    // The scratch holds 256 nodes: a bigger model needs its own array.
    if (out == nullptr || (out == gs_node_scratch() && model_palette::NodeCount(model) > kPaletteStagingMatrices))
        return nullptr;
    cgs_model_walk_nodes(model, cgs_thread_matrix_stack(), out);
    return out;
}

gs_matrix44* gs_model_calc_node_world_range(const cgs_model* model, uint32_t first, uint32_t count, gs_matrix44* out) {
    if (out == nullptr) out = gs_node_scratch();
    if (out == nullptr) return nullptr;
    // Only count needs limiting, because output starts at element 0 whatever first is: nodes 300
    // to 309 fill elements 0 to 9.
    if (out == gs_node_scratch() && count > kPaletteStagingMatrices) count = kPaletteStagingMatrices;
    cgs_model_walk_node_range(model, cgs_thread_matrix_stack(), out, first, count);
    return out;
}

gs_matrix44* gs_model_calc_node_world_masked(const cgs_model* model, const uint32_t* bits, uint32_t first,
                                             uint32_t count, gs_matrix44* out) {
    if (out == nullptr) out = gs_node_scratch();
    if (out == nullptr) return nullptr;
    if (out == gs_node_scratch() && count > kPaletteStagingMatrices) count = kPaletteStagingMatrices;
    cgs_model_walk_node_mask(model, cgs_thread_matrix_stack(), out, bits, first, count);
    return out;
}

float (*gs_model_calc_node_matrices(const cgs_model* model, float (*out)[16], const float (*in)[16]))[16] {
    // Of the palette builders here, only this one counts its calls in the thread's draw record.
    ++gs_thread_draw_record().node_matrix_calcs;
    return model_palette::Range44(model, 0, model_palette::NodeCount(model), nullptr, out, in);
}

gs_matrix44* gs_model_calc_node_matrices_pair(const cgs_model* model, const float* base, gs_matrix44* out,
                                              const gs_matrix44* in) {
    return model_palette::Range44(model, 0, model_palette::NodeCount(model), base, out, in);
}

gs_matrix44* gs_model_calc_node_range(const cgs_model* model, uint32_t first, uint32_t count, gs_matrix44* out,
                                      const gs_matrix44* in) {
    return model_palette::Range44(model, first, count, nullptr, out, in);
}

gs_matrix44* gs_model_calc_node_range_base(const cgs_model* model, uint32_t first, uint32_t count, const float* base,
                                           gs_matrix44* out, const gs_matrix44* in) {
    return model_palette::Range44(model, first, count, base, out, in);
}

// Either array may be null here, which selects the scratch; the palette34 functions further down
// need both.
gs_matrix34* gs_model_calc_node_matrices34(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in) {
    return model_palette::All34(model, nullptr, out, in);
}

gs_matrix34* gs_model_calc_node_matrices34_base(const cgs_model* model, const float* base, gs_matrix34* out,
                                                const gs_matrix44* in) {
    return model_palette::All34(model, base, out, in);
}

gs_matrix34* gs_model_palette34(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in) {
    return model_palette::Range34(model, 0, model_palette::NodeCount(model), nullptr, out, in);
}

gs_matrix34* gs_model_palette34_base(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in, const float* base) {
    return model_palette::Range34(model, 0, model_palette::NodeCount(model), base, out, in);
}

gs_matrix34* gs_model_palette34_range(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in, uint32_t first,
                                      uint32_t count) {
    return model_palette::Range34(model, first, count, nullptr, out, in);
}

gs_matrix34* gs_model_palette34_range_base(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in,
                                           const float* base, uint32_t first, uint32_t count) {
    return model_palette::Range34(model, first, count, base, out, in);
}

gs_matrix34* gs_model_palette34_list(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in,
                                     const uint8_t* nodes, uint32_t length) {
    // A null base makes Build leave out the last product, which differs from the _base variant
    // only in that step.
    return model_palette::List34(model, out, in, nullptr, nodes, length);
}

gs_matrix34* gs_model_palette34_list_base(const cgs_model* model, gs_matrix34* out, const gs_matrix44* in,
                                          const float* base, const uint8_t* nodes, uint32_t length) {
    return model_palette::List34(model, out, in, base, nodes, length);
}

}  // namespace vqd

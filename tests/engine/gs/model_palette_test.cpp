#include "engine/gs/model_palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gs/gs_model_draw.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"

namespace {
namespace model_palette_test {

using Matrix = std::array<float, 16>;

Matrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
Matrix Translation(float x, float y, float z) {
    Matrix m = Identity();
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}
// a x b in row-vector order.
Matrix Mul(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j) r[i * 4 + k] += a[i * 4 + j] * b[j * 4 + k];
    return r;
}
Matrix Transpose(const Matrix& a) {
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) r[k * 4 + i] = a[i * 4 + k];
    return r;
}
// A quarter turn about z with a translation: a matrix whose product order matters.
Matrix TurnAndMove(float x, float y, float z) {
    Matrix m = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    return m;
}

void ExpectRows(const float* got, const float* want, int rows, const char* what) {
    for (int i = 0; i < rows * 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " element " << i;
}
void ExpectRows(const float* got, const Matrix& want, int rows, const char* what) { ExpectRows(got, want.data(), rows, what); }

// A model of three nodes: node 0 the root, nodes 1 and 2 its children. Node 0 pushes; node 1 pushes and
// pops; node 2 pops: the flags balance. Node 0 has an inverse bind matrix (a translation); the others none.
struct ThreeNodes {
    vqd::cgs_model model{};
    vqd::cgs_model_node nodes[3]{};
    uint8_t flags[3] = {1, 3, 2};
    float inverseBind[1][4][4];

    ThreeNodes() {
        const float quarterZ[4] = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
        const float none[4] = {0, 0, 0, 1};
        const float t[3][3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
        for (int i = 0; i < 3; ++i) {
            nodes[i].index = uint16_t(i);
            std::memcpy(nodes[i].vectors[0], t[i], sizeof t[i]);
            std::memcpy(nodes[i].vectors[1], i == 0 ? quarterZ : none, sizeof none);
        }
        const Matrix b = Translation(0, 0, -5);
        std::memcpy(inverseBind, b.data(), sizeof inverseBind);
        model.nodes = nodes;
        model.node_count = 3;
        model.bone_count = 3;
        model.bone_flags = flags;
        model.bone_matrices = inverseBind;
        model.bone_matrix_count = 1;
    }
};

TEST(ModelPalette, BuildersTransposeInverseBindTimesNodeTimesBase) {
    ThreeNodes m;
    const Matrix n0 = TurnAndMove(1, 2, 3), n1 = Translation(4, 5, 6), n2 = TurnAndMove(-1, 0, 0);
    const Matrix base = TurnAndMove(0, 0, 10);
    float in[3][16];
    std::memcpy(in[0], n0.data(), 64), std::memcpy(in[1], n1.data(), 64), std::memcpy(in[2], n2.data(), 64);
    const Matrix b = Translation(0, 0, -5);

    float out44[3][16];
    ASSERT_EQ(vqd::gs_model_calc_node_matrices(&m.model, out44, in), out44);
    ExpectRows(out44[0], Transpose(Mul(b, n0)), 4, "node 0 with its inverse bind");
    ExpectRows(out44[1], Transpose(n1), 4, "node 1 without one");

    vqd::gs_model_calc_node_matrices_pair(&m.model, base.data(), out44, in);
    ExpectRows(out44[0], Transpose(Mul(Mul(b, n0), base)), 4, "B x N x M");
    ExpectRows(out44[2], Transpose(Mul(n2, base)), 4, "N x M");

    // Ranges: element i belongs to node first + i.
    float range[2][16] = {};
    vqd::gs_model_calc_node_range_base(&m.model, 1, 5, base.data(), range, in + 1);  // count clamped to 2
    ExpectRows(range[0], Transpose(Mul(n1, base)), 4, "range node 1");
    ExpectRows(range[1], Transpose(Mul(n2, base)), 4, "range node 2");

    // 3x4: the first three rows of the same.
    float out34[3][12];
    vqd::gs_model_palette34_base(&m.model, out34, in, base.data());
    ExpectRows(out34[0], Transpose(Mul(Mul(b, n0), base)), 3, "3x4 node 0");
    ExpectRows(out34[2], Transpose(Mul(n2, base)), 3, "3x4 node 2");
    float listed[3][12] = {};
    const uint8_t list[2] = {2, 0};
    vqd::gs_model_palette34_list(&m.model, listed, in, list, 2);
    ExpectRows(listed[0], Transpose(Mul(b, n0)), 3, "listed node 0");
    ExpectRows(listed[2], Transpose(n2), 3, "listed node 2");
    for (float v : listed[1]) EXPECT_EQ(v, 0.0f);  // not listed: untouched
}

TEST(ModelPalette, BuildingInPlaceReadsEachInputBeforeWritingItsOutput) {
    ThreeNodes m;
    const Matrix n[3] = {TurnAndMove(1, 2, 3), Translation(4, 5, 6), TurnAndMove(-1, 0, 0)};
    float buffer[3][16];
    for (int i = 0; i < 3; ++i) std::memcpy(buffer[i], n[i].data(), 64);
    vqd::gs_model_calc_node_matrices(&m.model, buffer, buffer);
    ExpectRows(buffer[0], Transpose(Mul(Translation(0, 0, -5), n[0])), 4, "4x4 in place");
    ExpectRows(buffer[2], Transpose(n[2]), 4, "4x4 in place");

    // The 3x4 rows packed over the 4x4 inputs of the node scratch.
    vqd::gs_matrix44* scratch = vqd::gs_node_scratch();
    ASSERT_NE(scratch, nullptr);
    for (int i = 0; i < 3; ++i) std::memcpy(scratch[i], n[i].data(), 64);
    vqd::gs_matrix34* packed = vqd::gs_model_calc_node_matrices34(&m.model, nullptr, nullptr);
    ASSERT_EQ(static_cast<void*>(packed), static_cast<void*>(scratch));
    ExpectRows(packed[0], Transpose(Mul(Translation(0, 0, -5), n[0])), 3, "3x4 scratch node 0");
    ExpectRows(packed[1], Transpose(n[1]), 3, "3x4 scratch node 1");
    ExpectRows(packed[2], Transpose(n[2]), 3, "3x4 scratch node 2");
}

TEST(ModelPalette, NodeWalksPoseChildrenInTheirParentsFrameAndLeaveTheStackAsTheyFoundIt) {
    ThreeNodes m;
    vqd::t_matrix_stack<8> stack;
    const Matrix top = Translation(100, 0, 0);
    stack.load(top.data());
    float out[3][16];
    vqd::cgs_model_walk_nodes(&m.model, &stack, out);
    // Node 0: turned a quarter about z and moved to (1, 0, 0), under the top.
    const Matrix n0 = Mul(TurnAndMove(1, 0, 0), top);
    ExpectRows(out[0], n0, 4, "root");
    // Node 1 moves 2 along the parent's y, which the quarter turn made -x.
    ExpectRows(out[1], Mul(Translation(0, 2, 0), n0), 4, "first child");
    // Node 2 starts from node 0 again (node 1 popped what it pushed).
    ExpectRows(out[2], Mul(Translation(0, 0, 3), n0), 4, "second child");
    EXPECT_EQ(stack.depth, 1u);
    ExpectRows(stack.top, top, 4, "stack top after the walk");

    // A range walk from node 1, its parent's matrix on top: the same children, and the stack as before.
    stack.load(n0.data());
    float range[2][16];
    vqd::cgs_model_walk_node_range(&m.model, &stack, range, 1, 2);
    ExpectRows(range[0], out[1], 4, "range node 1");
    ExpectRows(range[1], out[2], 4, "range node 2");
    EXPECT_EQ(stack.depth, 1u);
    ExpectRows(stack.top, n0, 4, "stack top after the range walk");

    // Masked: nodes 0 and 2 only; node 1's element is left alone and node 2 still sees node 0's matrix.
    stack.load(top.data());
    float masked[3][16];
    std::memset(masked, 0, sizeof masked);
    const uint32_t bits = 0x5;
    vqd::cgs_model_walk_node_mask(&m.model, &stack, masked, &bits, 0, 3);
    ExpectRows(masked[0], out[0], 4, "masked node 0");
    for (float v : masked[1]) EXPECT_EQ(v, 0.0f);
    ExpectRows(masked[2], out[2], 4, "masked node 2");
    EXPECT_EQ(stack.depth, 1u);
}

TEST(ModelPalette, EmptyRangesAndMissingArraysDoNothing) {
    ThreeNodes m;
    float out[3][16] = {};
    float in[3][16] = {};
    vqd::gs_model_calc_node_range(&m.model, 3, 4, out, in);  // starts past the last node
    for (const auto& row : out)
        for (float v : row) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(vqd::gs_model_palette34(&m.model, nullptr, in), nullptr);
    vqd::t_matrix_stack<2> stack;
    vqd::cgs_model_walk_node_range(&m.model, &stack, out, 7, 1);
    EXPECT_EQ(stack.depth, 1u);
    vqd::cgs_model_walk_nodes(nullptr, &stack, out);
}

}  // namespace model_palette_test
}  // namespace

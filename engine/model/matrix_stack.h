// The matrix stack interface of the model layer: 4 x 4 float matrices (row-vector convention: p x M, row
// 3 the translation) with the current transform on top. Every implementation shares this layout: top,
// base, depth, capacity. Pushes never pass the capacity and the first entry is never popped; pose
// evaluation checks a model's nesting against the room left before it walks.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/matrix_affine.h"

namespace vqd {

class cmm_matrix_stack {
public:
    virtual ~cmm_matrix_stack() = default;

    float* top = nullptr;   // the current matrix (16 floats)
    float* base = nullptr;  // the first matrix of the array
    uint32_t depth = 0;     // matrices on the stack
    uint32_t capacity = 0;  // matrices the array holds

    // Copies the top into the next entry and makes that the top; false (nothing changes) when full.
    bool push() {
        if (top == nullptr || depth >= capacity) return false;
        std::memcpy(top + 16, top, 16 * sizeof(float));
        top += 16;
        ++depth;
        return true;
    }
    // Makes the previous entry the top; the first entry is never popped.
    bool pop() {
        if (depth <= 1) return false;
        top -= 16;
        --depth;
        return true;
    }
    void load(const float* matrix) {
        if (top != nullptr) std::memcpy(top, matrix, 16 * sizeof(float));
    }
    void load_identity() {
        if (top == nullptr) return;
        std::memset(top, 0, 16 * sizeof(float));
        top[0] = top[5] = top[10] = top[15] = 1.0f;
    }
    // Pushes still possible.
    uint32_t room() const { return capacity > depth ? capacity - depth : 0; }
    // Row 3 += x row 0 + y row 1 + z row 2: the translation applied in the current (parent) space.
    void translate(float x, float y, float z) {
        for (int c = 0; c < 4; ++c) top[12 + c] += x * top[c] + y * top[4 + c] + z * top[8 + c];
    }
    // Rows 0-2 become R x rows 0-2, R the rotation of the quaternion (x, y, z, w); row 3 is unchanged.
    // Translating, then rotating, makes the top R x T x parent.
    void rotate_quat(const float* q) {
        float r[4][4];
        vqd::MatrixFromQuat(r, q);
        float rows[12];
        std::memcpy(rows, top, sizeof rows);
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 4; ++c)
                top[4 * i + c] = r[i][0] * rows[c] + r[i][1] * rows[4 + c] + r[i][2] * rows[8 + c];
    }
    // Turns the top about its own x axis by a 16-bit angle (cosine and sine from the shared table), applied
    // to a vertex before the matrix already there: row 1 becomes c row 1 + s row 2, row 2 c row 2 - s row 1.
    void rotate_x16(int32_t angle) {
        if (top == nullptr) return;
        const float s = angle16_sin(angle), c = angle16_cos(angle);
        for (int i = 0; i < 4; ++i) {
            const float r1 = top[4 + i], r2 = top[8 + i];
            top[4 + i] = c * r1 + s * r2;
            top[8 + i] = c * r2 - s * r1;
        }
    }
    // About its own y axis: row 0 becomes c row 0 - s row 2, row 2 s row 0 + c row 2.
    void rotate_y16(int32_t angle) {
        if (top == nullptr) return;
        const float s = angle16_sin(angle), c = angle16_cos(angle);
        for (int i = 0; i < 4; ++i) {
            const float r0 = top[i], r2 = top[8 + i];
            top[i] = c * r0 - s * r2;
            top[8 + i] = s * r0 + c * r2;
        }
    }
    // About its own z axis (x turns toward y): row 0 becomes c row 0 + s row 1, row 1 c row 1 - s row 0.
    void rotate_z16(int32_t angle) {
        if (top == nullptr) return;
        const float s = angle16_sin(angle), c = angle16_cos(angle);
        for (int i = 0; i < 4; ++i) {
            const float r0 = top[i], r1 = top[4 + i];
            top[i] = c * r0 + s * r1;
            top[4 + i] = c * r1 - s * r0;
        }
    }
};

// The top of a stack turned in its first two rows (about its z axis) by a 16-bit angle, applied to a
// vertex before the matrix already there. Nothing without a stack.
inline void MatrixStackRotateZ(cmm_matrix_stack* stack, int32_t angle) {
    if (stack != nullptr) stack->rotate_z16(angle);
}
// The same turn in the screen plane under its other name.
inline void MatrixStackRotateY(cmm_matrix_stack* stack, int32_t angle) { MatrixStackRotateZ(stack, angle); }

// The top of a stack turned about a unit axis (x, y, z) by a 16-bit angle, applied to a vertex before the
// matrix already there; about (0, 1, 0) it is the stack's own y turn. Nothing without a stack.
inline void MatrixStackRotateAxis(cmm_matrix_stack* stack, float x, float y, float z, int32_t angle) {
    if (stack == nullptr || stack->top == nullptr) return;
    const float s = angle16_sin(angle), c = angle16_cos(angle), t = 1.0f - c;
    const float k[3] = {x, y, z};
    // The cross-product matrix of the axis: the turn's rows are c I + t k k^T - s [k]x.
    const float cross[3][3] = {{0.0f, -z, y}, {z, 0.0f, -x}, {-y, x, 0.0f}};
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = (i == j ? c : 0.0f) + t * k[i] * k[j] - s * cross[i][j];
    float rows[12];
    std::memcpy(rows, stack->top, sizeof rows);
    for (int i = 0; i < 3; ++i)
        for (int col = 0; col < 4; ++col)
            stack->top[4 * i + col] = r[i][0] * rows[col] + r[i][1] * rows[4 + col] + r[i][2] * rows[8 + col];
}

// A stack whose matrices live inside the object: one identity matrix on it at the start.
template <uint32_t Capacity>
class t_matrix_stack : public cmm_matrix_stack {
public:
    t_matrix_stack() {
        base = top = storage_;
        depth = 1;
        capacity = Capacity;
        load_identity();
    }
    t_matrix_stack(const t_matrix_stack&) = delete;
    t_matrix_stack& operator=(const t_matrix_stack&) = delete;

private:
    alignas(16) float storage_[16 * Capacity];
};

// The deepest nesting a node walk reaches (flags bit 0 push before the node, bit 1 pop after it; both set:
// push, then pop); -1 when a pop finds nothing the walk pushed.
inline int32_t cgs_node_stack_nesting(const uint8_t* flags, uint32_t count) {
    int32_t level = 0, deepest = 0;
    for (uint32_t n = 0; n < count; ++n) {
        if (flags[n] & 1) {
            ++level;
            if (level > deepest) deepest = level;
        }
        if (flags[n] & 2) {
            if (level == 0) return -1;
            --level;
        }
    }
    return deepest;
}
// Pushes a model's skeleton may nest: the drawing threads' stacks hold 256 matrices, one of them the base.
constexpr uint32_t kModelStackNestingLimit = 255;

}  // namespace vqd

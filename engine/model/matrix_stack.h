// The matrix stack interface of the model layer: 4 x 4 float matrices (row-vector convention) with the
// current transform on top. Every implementation shares this layout: top, base, depth, capacity.
// Minimal for now: the layout, push, pop and loading the top; the multiplies and rotations come with the
// model layer's transform code.
#pragma once

#include <cstdint>
#include <cstring>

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
};

}  // namespace vqd

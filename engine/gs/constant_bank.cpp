/*
 * Fills the memory image of the constant bank and flags the slots that need upload. The device
 * context's setters prepare matrices, colours, palettes and user blocks, write them at the row
 * held in a slot key, then flag that key; without a bank they change nothing. Full 4x4 matrices
 * arrive in row-vector form, translation in the fourth row, and are stored transposed, while the
 * bank keeps untransposed copies of view, projection and world. Setting the view or the projection
 * also refreshes their product. Some writers skip data equal to the image, so reset plants values
 * that make the next comparison differ.
 */
#include "engine/gs/constant_bank.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/matrix_affine.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gs_matrix.h"
#include "engine/system/debug_output.h"

namespace vqd {

namespace {
namespace constant_bank_detail {

// Offset 0 flags the slot as a whole, whichever of its rows were written; the key's rows field
// tells how many rows it spans.
void flag(cgs_constant_bank* bank, uint64_t key) { gs_bank_mark_written(bank, gs_bank_location(key, 0)); }

// Rows are 16 bytes, so the eye row 30 becomes byte offset 480 in the low 16 bits of the location.
uint64_t camera(uint32_t row) { return gs_bank_location(kBankKeyCamera, row * 16); }

// Writes rows when any differs from the image; true when written (and the slot flagged with the key).
bool write_rows_compared(cgs_constant_bank* bank, uint64_t key, uint32_t first_row, const float* rows, uint32_t count) {
    // The row in the key is absolute within data, and first_row counts from there: the camera key
    // starts at row 6, so its row 12 is bank row 18.
    uint8_t* at = bank->data + size_t(gs_bank_key_row(key) + first_row) * 16;
    // The comparison is bitwise: 0.0 and -0.0 count as different, and a NaN with the same bits
    // counts as equal.
    if (std::memcmp(at, rows, size_t(count) * 16) == 0) return false;
    std::memcpy(at, rows, size_t(count) * 16);
    flag(bank, key);
    return true;
}

// The location's byte offset picks the row inside the slot. Nothing is flagged here; the caller
// does that after the copy.
void write_transposed_rows(cgs_constant_bank* bank, uint64_t location, const float* matrix, uint32_t rows) {
    const gs_mat4 t = gs_mat4_transpose(gs_mat4_load(matrix));
    std::memcpy(gs_bank_slot_address(bank, location), t.m, size_t(rows) * 16);
}

// The eye of a view matrix: the point that the view takes to the origin (-t times the inverse of the 3x3).
void eye_of(const float v[4][4], float out[4]) {
    // The 3x3 is inverted in full through its cofactors rather than transposed, so a view that
    // carries scale still gives the right eye. With an identity 3x3 and translation (0, 0, -5) the
    // determinant is 1 and the eye is (0, 0, 5).
    const float a = v[0][0], b = v[0][1], c = v[0][2];
    const float d = v[1][0], e = v[1][1], f = v[1][2];
    const float g = v[2][0], h = v[2][1], i = v[2][2];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    const float inv[3][3] = {{A, -(b * i - c * h), b * f - c * e},
                             {B, a * i - c * g, -(a * f - c * d)},
                             {C, -(a * h - b * g), a * e - b * d}};
    // A singular 3x3 gives scale 0, which puts the eye at the origin instead of dividing by zero.
    const float s = det != 0.0f ? 1.0f / det : 0.0f;
    for (int j = 0; j < 3; ++j)
        out[j] = -(v[3][0] * inv[0][j] + v[3][1] * inv[1][j] + v[3][2] * inv[2][j]) * s;
    out[3] = 1.0f;
}

// An aspect of 0 asks for the viewport's own width over height; a viewport of zero height falls
// back to 1.
float aspect_of(const cgs_device_context* w, float aspect) {
    if (aspect != 0.0f) return aspect;
    return w->viewport_scale[1] != 0.0f ? w->viewport_scale[0] / w->viewport_scale[1] : 1.0f;
}

void perspective(cgs_device_context* w, float e, float n, float f, float aspect, bool reversed) {
    float p[4][4] = {};
    p[0][0] = e / aspect_of(w, aspect);
    p[1][1] = e;
    p[2][3] = -1.0f;
    if (reversed) {
        p[2][2] = -f / (n - f) - 1.0f;
        p[3][2] = -n * f / (n - f);
    } else {
        p[2][2] = f / (n - f);
        p[3][2] = n * f / (n - f);
    }
    w->set_projection(&p[0][0]);
}

// Copies without comparing, so each accepted call flags the slot, even for zero bytes. The size
// limit matters because the stages' blocks lie 32 rows (512 bytes) apart: a longer one would run
// into the next stage's rows.
bool user_block(cgs_device_context* w, uint64_t key, const void* data, uint32_t bytes) {
    cgs_constant_bank* bank = w->constant_bank;
    if (bank == nullptr) return false;
    if (bytes > kBankUserBlockBytes) {
        debug_print("constant bank: a user block of %u bytes refused (at most %u)\n", bytes, kBankUserBlockBytes);
        return false;
    }
    // The copy works in whole 8-byte units while the flagged row count rounds up to 16 bytes: a
    // block of 24 bytes is copied in full and flagged as 2 rows.
    const uint32_t copied = bytes & ~7u;
    if (copied != 0) std::memcpy(bank->data + size_t(gs_bank_key_row(key)) * 16, data, copied);
    flag(bank, gs_bank_key_with_rows(key, (bytes + 15) / 16));
    return true;
}

}  // namespace constant_bank_detail
}  // namespace

// The block must hold user_size bytes beyond the structure, since both are zeroed together. No
// slot is flagged and the hook is only stored; reset does the flagging and calls it.
void cgs_constant_bank_init(void* block, uint32_t user_size, gs_bank_reset_hook hook) {
    std::memset(block, 0, sizeof(cgs_constant_bank) + user_size);
    auto* bank = static_cast<cgs_constant_bank*>(block);
    bank->user_size = user_size;
    bank->reset_hook = hook;
    // Four rows fill two slots: kBankKeyDefaults0 starts at row 813 with two rows and
    // kBankKeyDefaults1 follows at row 815.
    const float defaults[4][4] = {{0, 0, 0, 0}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    std::memcpy(bank->data + size_t(gs_bank_key_row(kBankKeyDefaults0)) * 16, defaults, sizeof defaults);
}

void cgs_constant_bank::reset() {
    // No ordinary matrix or colour row equals FLT_MAX throughout, so the next set_world, and the
    // next write of the first colour row, is stored and flagged even when the value is the one
    // used before the reset.
    const float max_row[4] = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    std::memcpy(data + size_t(gs_bank_key_row(kBankKeyWorld)) * 16, max_row, 16);
    std::memcpy(data + size_t(gs_bank_key_row(kBankKeyColour)) * 16, max_row, 16);
    const float defaults[4][4] = {{0, 0, 0, 0}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    std::memcpy(data + size_t(gs_bank_key_row(kBankKeyDefaults0)) * 16, defaults, sizeof defaults);
    static constexpr uint64_t kFlagSlots[6] = {kBankKeyVertexFlags, kBankKeyPixelFlags, kBankKeyGeometryFlags,
                                               kBankKeyHullFlags, kBankKeyDomainFlags, kBankKeyComputeFlags};
    for (uint64_t key : kFlagSlots) {
        std::memset(data + size_t(gs_bank_key_row(key)) * 16, 0, 16);
        constant_bank_detail::flag(this, key);
    }
    constant_bank_detail::flag(this, kBankKeyDefaults0);
    constant_bank_detail::flag(this, kBankKeyDefaults1);
    // The hook runs last, so what it writes is not overwritten by the defaults above.
    if (reset_hook != nullptr) reset_hook(this, user_area());
}

// Written and flagged without a comparison, unlike write_row; camera matrices therefore go up
// again on each call.
void cgs_constant_bank::write_matrix(uint64_t location, const float* matrix) {
    constant_bank_detail::write_transposed_rows(this, location, matrix, 4);
    gs_bank_mark_written(this, location);
}

bool cgs_constant_bank::write_row(uint64_t location, const float* row) {
    uint8_t* at = gs_bank_slot_address(this, location);
    if (std::memcmp(at, row, 16) == 0) return false;
    std::memcpy(at, row, 16);
    gs_bank_mark_written(this, location);
    return true;
}

// Row vectors multiply from the left, so view comes before projection. The plain product stays in
// view_projection and the transposed one goes to camera rows 8-11. Call it after either factor
// changes.
void cgs_constant_bank::update_view_projection() {
    const gs_mat4 vp = gs_mat4_mul(gs_mat4_load(&view[0][0]), gs_mat4_load(&projection[0][0]));
    std::memcpy(view_projection, vp.m, sizeof vp.m);
    write_matrix(constant_bank_detail::camera(kCameraViewProjectionRow), &vp.m[0][0]);
}

// Slots count from the top bit of each word: slot 0 is bit 63 of word 0 and slot 65 is bit 62 of
// word 1. A slot beyond the bank is reported as not pending.
bool cgs_constant_bank_pending(const cgs_constant_bank* bank, uint32_t slot) {
    return slot < kGsBankSlotCount && (bank->dirty[slot >> 6] >> (63 - (slot & 63)) & 1) != 0;
}

// Uses the same top-down bit order as the test above; an out-of-range slot is ignored, which keeps
// the write inside the dirty array.
void cgs_constant_bank_clear_pending(cgs_constant_bank* bank, uint32_t slot) {
    if (slot < kGsBankSlotCount) bank->dirty[slot >> 6] &= ~(uint64_t{1} << (63 - (slot & 63)));
}

// ---- the device context's setters

void cgs_device_context::set_view(const float* view) {
    cgs_constant_bank* bank = constant_bank;
    if (bank == nullptr) return;
    // The copy has to come first: both the eye and the product below are computed from bank->view.
    std::memcpy(bank->view, view, sizeof bank->view);
    bank->write_matrix(constant_bank_detail::camera(kCameraViewRow), view);
    float eye[4];
    constant_bank_detail::eye_of(bank->view, eye);
    bank->write_row(constant_bank_detail::camera(kCameraEyeRow), eye);
    bank->update_view_projection();
}

void cgs_device_context::set_projection(const float* p) {
    cgs_constant_bank* bank = constant_bank;
    if (bank == nullptr) return;
    std::memcpy(bank->projection, p, sizeof bank->projection);
    bank->write_matrix(constant_bank_detail::camera(kCameraProjectionRow), p);
    // Recovers the plane distances from a perspective matrix: near_distance is where depth is 0
    // and far_distance where depth is 1. With both terms -1.01, near is 1 and far is 1 * -1.01 /
    // -0.01 = 101. A zero divisor yields 0.
    const float p22 = bank->projection[2][2], p32 = bank->projection[3][2];
    bank->near_distance = p22 != 0.0f ? p32 / p22 : 0.0f;
    bank->far_distance = p22 + 1.0f != 0.0f ? bank->near_distance * p22 / (p22 + 1.0f) : 0.0f;
    bank->update_view_projection();
}

// The product is computed twice; the first one still uses the old projection and is replaced by
// the second call.
void cgs_device_context::set_view_projection(const float* view, const float* projection) {
    set_view(view);
    set_projection(projection);
}

void cgs_device_context::set_look_at(const float* eye, const float* target, const float* up) {
    float v[4][4];
    MatrixLookAt(v, eye, target, up);
    set_view(&v[0][0]);
}

// The angle is halved by a signed shift, in the units angle16_tan takes; the floating-point
// variant below takes radians, where pi / 2 gives a scale of 1.
void cgs_device_context::set_perspective_angle(uint32_t angle, float n, float f, float aspect) {
    constant_bank_detail::perspective(this, 1.0f / angle16_tan(static_cast<int32_t>(angle) >> 1), n, f, aspect, false);
}

void cgs_device_context::set_perspective(float fov, float n, float f, float aspect) {
    constant_bank_detail::perspective(this, 1.0f / std::tan(fov * 0.5f), n, f, aspect, false);
}

void cgs_device_context::set_perspective_angle_reversed(uint32_t angle, float n, float f, float aspect) {
    constant_bank_detail::perspective(this, 1.0f / angle16_tan(static_cast<int32_t>(angle) >> 1), n, f, aspect, true);
}

void cgs_device_context::set_perspective_reversed(float fov, float n, float f, float aspect) {
    constant_bank_detail::perspective(this, 1.0f / std::tan(fov * 0.5f), n, f, aspect, true);
}

// The height is the full extent of the view: height 10 with aspect 2 scales x by 0.1 and y by 0.2,
// so x = 10 lands on 1. Depth runs from 0 at n to 1 at f, and w stays 1.
void cgs_device_context::set_orthographic(float height, float n, float f, float aspect) {
    const float a = constant_bank_detail::aspect_of(this, aspect);
    const float p[4][4] = {{2.0f / (height * a), 0, 0, 0}, {0, 2.0f / height, 0, 0}, {0, 0, 1.0f / (n - f), 0},
                           {0, 0, n / (n - f), 1}};
    set_projection(&p[0][0]);
}

void cgs_device_context::set_viewport_constants(float width, float height, float x, float y) {
    if (constant_bank == nullptr) return;
    // FLT_MAX stands for "use the context's viewport size". The lower limit of 1 below keeps the
    // divisions finite for an empty viewport.
    if (width >= FLT_MAX) width = viewport_scale[0];
    if (height >= FLT_MAX) height = viewport_scale[1];
    const float w = std::max(width, 1.0f), h = std::max(height, 1.0f);
    // Scale in the first two values, offset in the last two. For 1280x720 at 0, 0 this takes pixel
    // (0, 0) to (-1, 1) and (1280, 720) to (1, -1), with y flipped.
    const float row[4] = {2.0f / w, -2.0f / h, 2.0f * x / w - 1.0f, 1.0f - 2.0f * y / h};
    constant_bank->write_row(constant_bank_detail::camera(kCameraViewportMappingRow), row);
}

void cgs_device_context::set_world(const float* matrix) {
    cgs_constant_bank* bank = constant_bank;
    if (bank == nullptr) return;
    std::memcpy(bank->world, matrix, sizeof bank->world);
    const gs_mat4 t = gs_mat4_transpose(gs_mat4_load(matrix));
    // Only three rows are stored; the fourth would hold the matrix's last column, which is (0, 0,
    // 0, 1) for an affine transform. The comparison uses the image, not bank->world, because the
    // palette starts at the same row 37 and may have replaced these rows.
    constant_bank_detail::write_rows_compared(bank, kBankKeyWorld, 0, &t.m[0][0], 3);
}

void cgs_device_context::set_world_identity() {
    const gs_mat4 i = gs_mat4_identity();
    set_world(&i.m[0][0]);
}

void cgs_device_context::set_world_3x4(const float* rows) {
    cgs_constant_bank* bank = constant_bank;
    if (bank == nullptr) return;
    // The record holds three rows (48 bytes), often the last one of a palette: no fourth row is read.
    gs_mat4 full{};
    std::memcpy(full.m, rows, 48);
    full.m[3][3] = 1.0f;
    // The input is already in the stored layout, so it goes into the image as it is and only the
    // copy in bank->world is transposed back.
    const gs_mat4 row_form = gs_mat4_transpose(full);
    std::memcpy(bank->world, row_form.m, sizeof bank->world);
    constant_bank_detail::write_rows_compared(bank, kBankKeyWorld, 0, rows, 3);
}

// The four user matrices take camera rows 12-27, so index 3 ends just before the viewport mapping
// row 28.
void cgs_device_context::set_user_matrix(uint32_t index, const float* matrix) {
    if (constant_bank == nullptr || index > 3) return;
    const gs_mat4 t = gs_mat4_transpose(gs_mat4_load(matrix));
    constant_bank_detail::write_rows_compared(constant_bank, kBankKeyCamera, kCameraUserRow + 4 * index, &t.m[0][0], 4);
}

namespace {
namespace constant_bank_detail {

// Each source(i) must point at 12 readable floats in the stored layout. The rows field is replaced
// by 3 * count, so 10 matrices flag 30 rows rather than the full 768. Matrix 0 lands on the world
// matrix's rows, while bank->world keeps its value.
template <typename Source>
bool palette(cgs_device_context* w, uint32_t count, Source source) {
    cgs_constant_bank* bank = w->constant_bank;
    if (bank == nullptr) return false;
    if (count > kBankPaletteMatrices) {
        debug_print("constant bank: a palette of %u matrices refused (at most %u)\n", count, kBankPaletteMatrices);
        return false;
    }
    uint8_t* at = bank->data + size_t(gs_bank_key_row(kBankKeyPalette)) * 16;
    for (uint32_t i = 0; i < count; ++i) std::memcpy(at + size_t(i) * 48, source(i), 48);
    flag(bank, gs_bank_key_with_rows(kBankKeyPalette, 3 * count));
    return true;
}

}  // namespace constant_bank_detail
}  // namespace

bool cgs_device_context::set_palette(const float* m, uint32_t count) {
    return constant_bank_detail::palette(this, count, [m](uint32_t i) { return m + size_t(i) * 12; });
}

// Indices select 12-float records and are not checked against the size of m, so the caller must
// keep them in range.
bool cgs_device_context::set_palette_indexed8(const float* m, const uint8_t* indices, uint32_t count) {
    return constant_bank_detail::palette(this, count, [m, indices](uint32_t i) { return m + size_t(indices[i]) * 12; });
}

bool cgs_device_context::set_palette_indexed16(const float* m, const uint16_t* indices, uint32_t count) {
    return constant_bank_detail::palette(this, count, [m, indices](uint32_t i) { return m + size_t(indices[i]) * 12; });
}

void cgs_device_context::set_color_rows(const float* rows) {
    if (constant_bank == nullptr) return;
    // Rows are compared one at a time, so an unchanged row is not copied again.
    for (uint32_t r = 0; r < 3; ++r)
        constant_bank_detail::write_rows_compared(constant_bank, kBankKeyColour, r, rows + 4 * r, 1);
}

void cgs_device_context::set_color_vector(const float* v) {
    if (constant_bank != nullptr) constant_bank_detail::write_rows_compared(constant_bank, kBankKeyColour, 3, v, 1);
}

// The eight colour rows are split as 0-2 for the rows, 3 for the vector and 4-7 for the pairs;
// index 1 puts first in row 5 and second in row 7.
void cgs_device_context::set_color_pair(uint32_t index, const float* first, const float* second) {
    if (constant_bank == nullptr || index > 1) return;
    constant_bank_detail::write_rows_compared(constant_bank, kBankKeyColour, 4 + index, first, 1);
    constant_bank_detail::write_rows_compared(constant_bank, kBankKeyColour, 6 + index, second, 1);
}

// The key alone selects the stage's region in this and the five setters below; false means no bank
// or a block over 512 bytes.
bool cgs_device_context::set_user_block_vs(const void* d, uint32_t n) {
    return constant_bank_detail::user_block(this, kBankKeyUserVertex, d, n);
}
bool cgs_device_context::set_user_block_ps(const void* d, uint32_t n) {
    return constant_bank_detail::user_block(this, kBankKeyUserPixel, d, n);
}
bool cgs_device_context::set_user_block_gs(const void* d, uint32_t n) {
    return constant_bank_detail::user_block(this, kBankKeyUserGeometry, d, n);
}
bool cgs_device_context::set_user_block_hs(const void* d, uint32_t n) {
    return constant_bank_detail::user_block(this, kBankKeyUserHull, d, n);
}
bool cgs_device_context::set_user_block_ds(const void* d, uint32_t n) {
    return constant_bank_detail::user_block(this, kBankKeyUserDomain, d, n);
}
bool cgs_device_context::set_user_block_cs(const void* d, uint32_t n) {
    return constant_bank_detail::user_block(this, kBankKeyUserCompute, d, n);
}

}  // namespace vqd

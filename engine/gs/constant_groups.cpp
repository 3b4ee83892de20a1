/*
 * Keeps the render context's vertex and pixel constant registers up to date and records which
 * blocks of four registers changed, one bit per block in a 64-bit mask. The public setters turn a
 * slot, matrix index or palette into a register range, stage matrices in register layout where
 * needed, and end in one bounds-checked write. A separate path maps numbered register groups to
 * block masks and stores, for each shader stage, the blocks its groups cover.
 * gs_init_constant_groups must run before stages are registered, because their masks are built
 * from its tables.
 */
#include "engine/gs/constant_groups.h"

#include <cstring>
#include <mutex>

#include "engine/gs/effect_file.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_matrix.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/render_globals.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/vertex_decl.h"
#include "engine/system/debug_output.h"

namespace vqd {

namespace {
namespace constant_groups {

// Both ends are inclusive. Each group starts on a multiple of 4 and no two groups of a stage share
// a block of four, which lets the init code give each block a single group number.
struct range {
    uint16_t first, last;
};
// Group n of each stage covers these registers. Vertex group 6 runs to register 223 so that the whole
// 48-matrix palette (registers 112-255) lies in groups 5, 6 and 7.
constexpr range kVertexRanges[kVertexGroupCount] = {{16, 35}, {52, 64}, {80, 87}, {88, 111},
                                                    {112, 135}, {136, 223}, {224, 255}};
constexpr range kPixelRanges[kPixelGroupCount] = {{16, 35}, {52, 67}, {80, 83}, {116, 207}, {208, 223}};

// Named register slots: first register, registers per element, capacity in elements.
struct slot {
    // Capacity counts elements, not registers: {84, 4, 4} is four matrices in registers 84-99.
    uint16_t first, per_element, capacity;
};
// Slots may overlap: slot 7 covers registers 112-239 and so shares registers with slots 1 and 2,
// and a matrix palette overwrites all three. The last write wins.
constexpr slot kVertexSlots[] = {{16, 4, 1},  {224, 1, 32}, {116, 1, 92}, {84, 4, 4}, {100, 4, 1}, {104, 4, 1},
                                 {108, 4, 1}, {112, 4, 32}, {58, 1, 1},   {56, 1, 1}, {52, 4, 1},  {20, 1, 8},
                                 {28, 1, 8},  {80, 1, 4},   {60, 1, 1},   {59, 1, 1}, {64, 1, 1}};
constexpr slot kPixelSlots[] = {{16, 4, 1}, {208, 1, 16}, {116, 1, 92}, {56, 1, 1}, {57, 1, 1}, {52, 4, 1},
                                {20, 1, 8}, {28, 1, 8},   {80, 1, 4},   {63, 1, 2}, {66, 1, 1}, {65, 1, 2}};

// Needs count of at least 1, as the last register is first + count - 1. Registers 6-8 touch blocks
// 1 and 2 and give mask 6. The b < 64 test keeps the shift within the word.
uint64_t blocks_of(uint32_t first, uint32_t count) {
    uint64_t mask = 0;
    for (uint32_t b = first / 4; b <= (first + count - 1) / 4 && b < 64; ++b) mask |= uint64_t{1} << b;
    return mask;
}

bool write_registers(float4* bank, uint64_t* dirty, uint32_t first, const float* data, uint32_t count) {
    // An empty write succeeds before the range check, which also keeps a zero count away from
    // blocks_of.
    if (count == 0) return true;
    // The subtraction form cannot wrap, whereas first + count could for large values. A refused
    // write leaves both registers and mask untouched.
    if (first >= kConstantRegisterCount || count > kConstantRegisterCount - first) {
        debug_print("constants: registers %u-%u are outside the bank, write refused\n", first, first + count - 1);
        return false;
    }
    std::memcpy(&bank[first], data, size_t(count) * 16);
    *dirty |= blocks_of(first, count);
    return true;
}

// Both count and first are in elements of the slot: vertex slot 3 with first 1 and count 2 starts
// at register 88 and writes eight registers. The data is copied as it is, so matrices must already
// be in register layout.
bool write_slot(bool vertex, uint32_t index, const void* data, uint32_t count, uint32_t first) {
    render_context* c = gs_current_render_context();
    const slot* table = vertex ? kVertexSlots : kPixelSlots;
    const uint32_t n = vertex ? sizeof kVertexSlots / sizeof kVertexSlots[0] : sizeof kPixelSlots / sizeof kPixelSlots[0];
    if (c == nullptr) return false;
    // Testing first against the capacity before subtracting keeps the unsigned difference from
    // wrapping.
    if (index >= n || first > table[index].capacity || count > table[index].capacity - first) {
        debug_print("constants: %s slot %u elements %u+%u refused\n", vertex ? "vertex" : "pixel", index, first, count);
        return false;
    }
    const slot& s = table[index];
    const uint32_t start = s.first + first * s.per_element;
    return vertex ? write_registers(c->vs_registers, &c->vs_bank_dirty, start, static_cast<const float*>(data),
                                    count * s.per_element)
                  : write_registers(c->ps_registers, &c->ps_bank_dirty, start, static_cast<const float*>(data),
                                    count * s.per_element);
}

// Null when the thread has no current matrix stack; callers give up in that case.
const float* stack_top() {
    cmm_matrix_stack* s = gs_current_matrix_stack();
    return s != nullptr ? s->top : nullptr;
}

// Transposes count 4x4 matrices into the staging area (or copies them when already in register layout);
// the staged rows, or null when they do not fit.
const float* stage_matrices(render_context* c, const float* matrices, uint32_t count, uint32_t flags) {
    // The staging rows belong to the context and are shared with the palette code, so the returned
    // pointer is good only until the next staging call.
    if (count * 4 > kPaletteStagingRows) {
        debug_print("constants: %u matrices do not fit the staging area, refused\n", count);
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) {
        gs_mat4 m = gs_mat4_load(matrices + size_t(i) * 16);
        // Bit 0 of flags means that the matrices are already in register layout.
        if (!(flags & 1)) m = gs_mat4_transpose(m);
        std::memcpy(c->palette_rows[4 * i], m.m, sizeof m.m);
    }
    return &c->palette_rows[0][0];
}

// A null matrices pointer means the top of the current matrix stack, and count is then forced to
// 1. first counts matrices, so base 116 with first 2 starts at register 124. The range is checked
// against the end of the bank, not the end of the group.
bool matrices_at(bool vertex, uint32_t base, uint32_t first, const float* matrices, uint32_t count, uint32_t flags) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return false;
    if (matrices == nullptr) {
        matrices = stack_top();
        count = 1;
        if (matrices == nullptr) return false;
    }
    const float* rows = stage_matrices(c, matrices, count, flags);
    if (rows == nullptr) return false;
    return vertex ? write_registers(c->vs_registers, &c->vs_bank_dirty, base + 4 * first, rows, 4 * count)
                  : write_registers(c->ps_registers, &c->ps_bank_dirty, base + 4 * first, rows, 4 * count);
}

// Writes the staged palette rows and makes the next world-matrix set upload whatever it is given.
bool write_palette(render_context* c, uint32_t count) {
    if (!write_registers(c->vs_registers, &c->vs_bank_dirty, kPaletteFirstRegister, &c->palette_rows[0][0], 3 * count))
        return false;
    // The palette replaces registers that other setters fill, so the remembered world matrices are
    // spoiled after a successful write. Eight bytes of 0xFF read as two NaN floats, a pattern that
    // an ordinary matrix does not contain.
    std::memset(&c->transform.world, 0xFF, 8);
    std::memset(&c->transform.world_t, 0xFF, 8);
    return true;
}

// Runs before any entry is staged, so an oversized palette is refused without touching the staging
// rows.
bool palette_count_ok(uint32_t count) {
    if (count <= kPaletteMaxMatrices) return true;
    debug_print("constants: a palette of %u matrices refused (registers hold %u)\n", count, kPaletteMaxMatrices);
    return false;
}

// Stages matrix i of a palette as three register rows.
void stage_palette_entry(render_context* c, uint32_t i, const float* source, bool is_4x4, bool register_layout) {
    // A 3x4 source, or a 4x4 one already in register layout, has its three rows at the front, so
    // 48 bytes are enough. Otherwise the matrix is transposed and its last column, now the fourth
    // row, is dropped.
    if (!is_4x4 || register_layout) {
        std::memcpy(c->palette_rows[3 * i], source, 48);
        return;
    }
    const gs_mat4 t = gs_mat4_transpose(gs_mat4_load(source));
    std::memcpy(c->palette_rows[3 * i], t.m, 48);
}

// Gathers the chosen matrices in order and uploads them in one write. The stride is in floats:
// index 5 reads from float 80 of a 4x4 source or float 60 of a 3x4 one. Null indices take the
// matrices in sequence; given indices are not checked against the source size.
template <typename Index>
bool palette(const float* source, const Index* indices, uint32_t count, bool is_4x4, uint32_t flags) {
    render_context* c = gs_current_render_context();
    if (c == nullptr || !palette_count_ok(count)) return false;
    const size_t stride = is_4x4 ? 16 : 12;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = indices != nullptr ? size_t(indices[i]) : size_t(i);
        stage_palette_entry(c, i, source + at * stride, is_4x4, (flags & 1) != 0);
    }
    return write_palette(c, count);
}

}  // namespace constant_groups
}  // namespace

// Group numbers start at 1, so entry 0 of the masks stays empty and a block number that maps to 0
// belongs to no group, as with registers 0-15. Pixel group 3, registers 80-83, becomes mask bit
// 20, and block 20 maps back to 3.
void gs_init_constant_groups() {
    std::memset(g_render.vs_group_mask, 0, sizeof g_render.vs_group_mask);
    std::memset(g_render.ps_group_mask, 0, sizeof g_render.ps_group_mask);
    std::memset(g_render.vs_block_group, 0, sizeof g_render.vs_block_group);
    std::memset(g_render.ps_block_group, 0, sizeof g_render.ps_block_group);
    for (uint32_t g = 0; g < kVertexGroupCount; ++g) {
        const auto& r = constant_groups::kVertexRanges[g];
        g_render.vs_group_mask[g + 1] = constant_groups::blocks_of(r.first, r.last - r.first + 1u);
        for (uint32_t reg = r.first; reg <= r.last; ++reg) g_render.vs_block_group[reg / 4] = uint8_t(g + 1);
    }
    for (uint32_t g = 0; g < kPixelGroupCount; ++g) {
        const auto& r = constant_groups::kPixelRanges[g];
        g_render.ps_group_mask[g + 1] = constant_groups::blocks_of(r.first, r.last - r.first + 1u);
        for (uint32_t reg = r.first; reg <= r.last; ++reg) g_render.ps_block_group[reg / 4] = uint8_t(g + 1);
    }
}

// Bit g of groups selects group g, and bit 0 is ignored. The value 6 selects groups 1 and 2,
// giving blocks 4-8 and 13-16.
uint64_t gs_vs_groups_block_mask(uint32_t groups) {
    uint64_t mask = 0;
    for (uint32_t g = 1; g <= kVertexGroupCount; ++g)
        if (groups & (1u << g)) mask |= g_render.vs_group_mask[g];
    return mask;
}

// Pixel counterpart of the function above, with its own group count and masks; the same group
// number can cover different registers in the two stages.
uint64_t gs_ps_groups_block_mask(uint32_t groups) {
    uint64_t mask = 0;
    for (uint32_t g = 1; g <= kPixelGroupCount; ++g)
        if (groups & (1u << g)) mask |= g_render.ps_group_mask[g];
    return mask;
}

namespace {
namespace constant_groups {

// Effects and shader stages are created on several threads at once (loaders, workers): their table entries
// are written under one lock, and only when they change, so a thread drawing with an entry never sees it
// rewritten.
std::mutex& shader_table_lock() {
    // A function-local static is constructed on first use, and the language makes that
    // construction thread-safe.
    static std::mutex m;
    return m;
}

void store_entry(gs_shader_constant_record* entry, const gs_shader_constant_record& value) {
    if (entry->descriptor != value.descriptor || entry->block_mask != value.block_mask) *entry = value;
}

}  // namespace constant_groups
}  // namespace

// Describes the effect's stages, then stores a descriptor and a block mask for each stage present.
// The low 16 bits of the handle index the vertex table and the next 16 the pixel table: 0x00030005
// means vertex entry 5 and pixel entry 3. A stage index beyond the table is skipped and the call
// still returns 0.
int32_t gs_register_shader_constants(uint64_t handle) {
    gs_effect_stage_description d{};
    // The description is read before the lock is taken, so a failed lookup returns without
    // touching the tables.
    if (gs_describe_effect_stages(&d, handle) < 0) return kGsFail;
    std::lock_guard<std::mutex> guard(constant_groups::shader_table_lock());
    if (d.flags & 2) {
        const uint32_t slot = uint32_t(handle) & 0xFFFF;
        if (slot < kShaderTableEntries) {
            uint64_t descriptor = d.vertex_usage;
            // Group 0 in the set is no group: it adds nothing to the mask.
            const uint64_t mask = gs_vs_groups_block_mask(uint32_t(descriptor >> 16) & 0xFFFE);
            // The stride of vertex stream 0 replaces bits 55-63 of the descriptor. The group set
            // in bits 16-31 is unaffected, so the mask computed above stays valid.
            if (d.vertex_declaration != nullptr)
                descriptor = (descriptor & ((uint64_t{1} << 55) - 1)) | uint64_t{d.vertex_declaration->strides[0]} << 55;
            constant_groups::store_entry(&g_render.vs_table[slot], {descriptor, mask});
        }
    }
    if (d.flags & 4) {
        const uint32_t slot = uint32_t(handle >> 16) & 0xFFFF;
        if (slot < kShaderTableEntries)
            constant_groups::store_entry(&g_render.ps_table[slot],
                                         {d.pixel_usage, gs_ps_groups_block_mask(uint32_t(d.pixel_usage >> 16) & 0xFFFE)});
    }
    return 0;
}

// Takes raw register numbers and an explicit context, bypassing the slot table; a null context
// returns false.
bool gs_write_vs_registers(render_context* c, uint32_t first, const float* data, uint32_t count) {
    return c != nullptr && constant_groups::write_registers(c->vs_registers, &c->vs_bank_dirty, first, data, count);
}

bool gs_write_ps_registers(render_context* c, uint32_t first, const float* data, uint32_t count) {
    return c != nullptr && constant_groups::write_registers(c->ps_registers, &c->ps_bank_dirty, first, data, count);
}

// False when no context is current or the elements exceed the slot; nothing is written then.
bool gs_set_vs_constants(uint32_t slot, const void* data, uint32_t count, uint32_t first) {
    return constant_groups::write_slot(true, slot, data, count, first);
}

bool gs_set_ps_constants(uint32_t slot, const void* data, uint32_t count, uint32_t first) {
    return constant_groups::write_slot(false, slot, data, count, first);
}

// Slots 0-3 are the four matrices of vertex slot 3, 4-6 are single-matrix slots, and 7-38 are the
// 32 matrices of vertex slot 7. Slot 9 is therefore element 2, at register 120. A count that runs
// past the end is shortened, not refused: slot 2 with five matrices writes two.
bool gs_set_matrix_slots(uint32_t slot, const float* matrices, uint32_t count, uint32_t flags) {
    render_context* c = gs_current_render_context();
    if (c == nullptr) return false;
    if (matrices == nullptr) {
        matrices = constant_groups::stack_top();
        count = 1;
        if (matrices == nullptr) return false;
    }
    uint32_t vertex_slot = 3, element = slot;
    if (slot >= 4 && slot <= 6) {
        vertex_slot = slot;
        element = 0;
        count = count > 1 ? 1 : count;
    } else if (slot >= 7) {
        vertex_slot = 7;
        element = slot - 7;
        if (element >= 32) return false;
        if (element + count > 32) count = 32 - element;
    } else if (element + count > 4) {
        count = 4 - element;
    }
    // Staging comes after the count is shortened, so only matrices that will be written need to
    // fit. The rows are then in register layout, which the slot write expects.
    const float* rows = constant_groups::stage_matrices(c, matrices, count, flags);
    return rows != nullptr && gs_set_vs_constants(vertex_slot, rows, count, element);
}

// Passes flags 0, so the matrices are always transposed; the pixel versions below let the caller
// choose.
bool gs_set_vs_matrices_at_116(uint32_t first, const float* matrices, uint32_t count) {
    return constant_groups::matrices_at(true, 116, first, matrices, count, 0);
}

bool gs_set_vs_matrices_at_224(uint32_t first, const float* matrices, uint32_t count) {
    return constant_groups::matrices_at(true, 224, first, matrices, count, 0);
}

bool gs_set_ps_matrices_at_116(uint32_t first, const float* matrices, uint32_t count, uint32_t flags) {
    return constant_groups::matrices_at(false, 116, first, matrices, count, flags);
}

bool gs_set_ps_matrices_at_208(uint32_t first, const float* matrices, uint32_t count, uint32_t flags) {
    return constant_groups::matrices_at(false, 208, first, matrices, count, flags);
}

// Reads 4x4 matrices 16 floats apart, in sequence when indices is null; bit 0 of flags marks them
// as already in register layout.
bool gs_upload_matrix_palette(const float* matrices, const uint16_t* indices, uint32_t count, uint32_t flags) {
    return constant_groups::palette(matrices, indices, count, true, flags);
}

bool gs_upload_matrix_palette_bytes(const float* matrices, const uint8_t* indices, uint32_t count, uint32_t flags) {
    return constant_groups::palette(matrices, indices, count, true, flags);
}

// The source holds 12-float records already in register layout, so they are staged without a
// transpose.
bool gs_upload_matrix_palette_indexed(const float* rows, const uint16_t* indices, uint32_t count) {
    return constant_groups::palette(rows, indices, count, false, 0);
}

bool gs_upload_matrix_palette34_bytes(const float* rows, const uint8_t* indices, uint32_t count) {
    return constant_groups::palette(rows, indices, count, false, 0);
}

bool gs_upload_matrix_palette_rows(const float* rows, uint32_t count) {
    // The cast only gives the template an index type; a null pointer selects sequential reading.
    return constant_groups::palette(rows, static_cast<const uint16_t*>(nullptr), count, false, 0);
}

}  // namespace vqd

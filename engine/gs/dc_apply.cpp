// The state cache's application of pending state: shaders, input layout, sampler runs, fixed-function
// state and the constant bank before a draw or a dispatch, and the resets that bring the cache in line
// with a fresh device context.
#include <cfloat>
#include <cstring>

#include "engine/gs/cb_pool.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_bank.h"
#include "engine/gs/effect_file.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/input_layout.h"
#include "engine/gs/rasterizer_cache.h"
#include "engine/gs/render_target.h"
#include "engine/gs/shader_stage.h"
#include "engine/gs/state_cache.h"
#include "engine/gs/texture.h"
#include "engine/model/vertex_decl.h"
#include "engine/system/lock_word.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace gpu = plat::gpu;

namespace {
namespace dc_apply {

// Device stage of each sampler stage and of each bind stage.
constexpr gpu::shader_stage kSamplerDevice[kGsStageCount] = {gpu::shader_stage::pixel, gpu::shader_stage::vertex,
                                                            gpu::shader_stage::geometry, gpu::shader_stage::hull,
                                                            gpu::shader_stage::domain, gpu::shader_stage::compute};
// Bind order starts vertex, pixel, while kSamplerDevice starts pixel, vertex; the other four
// stages agree. Indexing one table with the other's stage number would therefore send vertex state
// to the pixel stage and the reverse.
constexpr gpu::shader_stage kBindDevice[kGsStageCount] = {gpu::shader_stage::vertex, gpu::shader_stage::pixel,
                                                         gpu::shader_stage::geometry, gpu::shader_stage::hull,
                                                         gpu::shader_stage::domain, gpu::shader_stage::compute};
// Stage masks of a constant-bank slot key in bind order.
constexpr uint32_t kBankStageBits[kGsStageCount] = {0x01, 0x02, 0x04, 0x10, 0x20, 0x08};

// Swaps bits 0 and 2 and keeps bit 1, so 6 (110) becomes 3 (011) and a second call gives 6 back.
// Bits above the third are dropped.
uint32_t bit_reverse3(uint32_t v) { return ((v & 1) << 2) | (v & 2) | ((v >> 2) & 1); }

// A missing stage gives a null shader, which set_shader takes as an unbind.
gpu::shader* device_shader(const cgs_shader_stage* s) { return s != nullptr ? s->shader : nullptr; }

// The compute shader of a 1-based index (low 16 bits), or null.
cgs_shader_stage* compute_shader_at(uint32_t index) {
    // Bits 16 and up of the index are ignored. Slot 0 means no shader; slot n reads entry n - 1,
    // so a slot equal to the capacity is still the last valid entry.
    const uint32_t slot = index & 0xFFFF;
    if (g_gs_context == nullptr || slot == 0) return nullptr;
    const gs_slot_table& t = g_gs_context->tables[kGsTableComputeShader];
    if (t.entries == nullptr || slot > t.capacity) return nullptr;
    return reinterpret_cast<cgs_shader_stage*>(static_cast<uintptr_t>(t.entries[slot - 1]));
}

// Merges a shader's own override entries, then the list's, into the stage's keys.
void merge_all(cgs_sampler_key* keys, const cgs_shader_stage* s, const gs_sampler_set& list) {
    // The shader's entries go first because a merge overwrites: where both sources name the same
    // slot, the list's entry wins. The low four bits of an entry choose the slot, which keeps the
    // index within the 16 keys.
    if (s != nullptr)
        for (uint32_t i = 0; i < s->sampler_count && i < 15; ++i) cgs_merge_sampler_override(&keys[s->samplers[i] & 15], s->samplers[i]);
    for (uint32_t i = 0; i < list.count && i < 16; ++i) cgs_merge_sampler_override(&keys[list.words[i] & 15], list.words[i]);
}

// The result is 64 bits wide so that callers can shift it up to the vertex sampler bits, 32-47 of
// the dirty word, without losing it.
uint64_t sampler_use_mask(const cgs_shader_stage* s) { return s != nullptr ? (s->usage & 0xFFFF) : 0; }

// The key that is sent for a slot: a texture of kind 1 is never sampled anisotropically.
cgs_sampler_key effective_key(const cgs_device_context* w, uint32_t sampler_stage, uint32_t slot) {
    // Works on a copy. The stored key keeps its full settings, so they apply again once a texture
    // of another kind is bound to the slot.
    cgs_sampler_key k = w->sampler_key[sampler_stage][slot];
    // The key is indexed in sampler order but texture_object in bind order, so the stage has to be
    // translated first.
    static constexpr uint32_t kBindOfSampler[kGsStageCount] = {kBindPixel, kBindVertex, kBindGeometry,
                                                               kBindHull, kBindDomain, kBindCompute};
    const cgs_texture* t = w->texture_object[kBindOfSampler[sampler_stage]][slot];
    if (t != nullptr && (t->flags >> 28) == 1) {
        // Bit 4, bits 21-24 and the three filter bits are cleared, then the filter is rebuilt from
        // w[2], where cgs_merge_sampler_override saved it unreversed. With 6 in w[2], the low bits
        // of w[0] become 3.
        k.w[0] &= ~(0x10u | (0xFu << 21) | 7u);
        k.w[0] |= bit_reverse3(k.w[2] & 7);
    }
    return k;
}

// Sends the changed slots of one stage (bits of `pending`, slot 0 at bit 0) in runs of adjacent slots.
void apply_samplers(cgs_device_context* w, uint32_t sampler_stage, uint32_t pending) {
    // Each pending slot is compared with what was last sent, so callers may mark slots generously:
    // a slot whose key is unchanged costs no device call.
    if (pending == 0 || w->immediate == nullptr) return;
    gpu::sampler_state* run[16];
    uint32_t run_first = 0, run_count = 0;
    // The last lookup is remembered, so neighbouring slots with the same key share one
    // gs_find_sampler_state call.
    uint64_t previous_key = ~0ull;
    gpu::sampler_state* previous_state = nullptr;
    // Does nothing for an empty run, so it can be called without a test, also at the end when no
    // slot had changed.
    const auto flush = [&]() {
        if (run_count != 0) w->immediate->set_samplers(kSamplerDevice[sampler_stage], run_first, run_count, run);
        run_count = 0;
    };
    for (uint32_t slot = 0; slot < 16; ++slot) {
        if (!(pending & (1u << slot))) continue;
        const cgs_sampler_key k = effective_key(w, sampler_stage, slot);
        cgs_sampler_key& applied = w->applied_sampler[sampler_stage][slot];
        // w[2] is left out of the test because only w[0] and w[1] form the lookup word. A slot
        // skipped here also leaves a gap in the run.
        if (k.w[0] == applied.w[0] && k.w[1] == applied.w[1]) continue;
        applied.w[0] = k.w[0];
        applied.w[1] = k.w[1];
        applied.w[2] = k.w[2];
        const uint64_t word = uint64_t{k.w[0]} | uint64_t{k.w[1]} << 32;
        if (word != previous_key) {
            const gs_sampler_entry* e = gs_find_sampler_state(word);
            previous_state = e != nullptr ? e->state.state : nullptr;
            previous_key = word;
        }
        // A gap ends the run, since set_samplers takes one contiguous range. If slots 0, 1 and 3
        // changed, slots 0-1 go out in one call and slot 3 in a second.
        if (run_count != 0 && slot != run_first + run_count) flush();
        if (run_count == 0) run_first = slot;
        run[run_count++] = previous_state;
    }
    // The loop sends a run only when it meets a gap, so the last one is still waiting here.
    flush();
}

// Bit 14 of a program index says it has a geometry shader, bit 15 a hull and domain pair. Only
// stages the old program had and the new one lacks are unbound: going from 0xC001 to 0x4002 leaves
// 0x8001 in gone, so hull and domain are unbound and geometry stays.
void unbind_program_stages(cgs_device_context* w, uint16_t old_index, uint16_t new_index) {
    if (w->immediate == nullptr) return;
    const uint16_t gone = old_index & ~new_index;
    if (gone & 0x4000) w->immediate->set_shader(gpu::shader_stage::geometry, nullptr);
    if (gone & 0x8000) {
        w->immediate->set_shader(gpu::shader_stage::hull, nullptr);
        w->immediate->set_shader(gpu::shader_stage::domain, nullptr);
    }
}

}  // namespace dc_apply
}  // namespace

// The version must be kGsEmptyOverrideVersion and not zero: reset_shader_records stores the same
// value as the applied version, so a cleared list counts as already applied.
void gs_override_list_clear(gs_sampler_set* list) {
    std::memset(list, 0, sizeof *list);
    list->hash = kGsEmptyOverrideVersion;
}

// Fields of the entry word: bits 0-3 slot (used by the callers), 4-6 filter, 7-15 to bits 8-16 of
// w[0], 16-19 to bits 17-20, 20-26 to bits 25-31. Bit 4 and bits 21-24 of w[0] and all of w[1]
// keep their values.
void cgs_merge_sampler_override(cgs_sampler_key* k, uint32_t e) {
    const uint32_t filter = (e >> 4) & 7;
    k->w[2] = filter;
    // While bit 4 is set, the low filter bits of w[0] stay as they are and the requested filter
    // lives only in w[2], from which effective_key can restore it.
    if (!(k->w[0] & 0x10)) k->w[0] = (k->w[0] & ~7u) | dc_apply::bit_reverse3(filter);
    k->w[0] = (k->w[0] & ~0x1FFF00u) | ((e >> 7) & 0x1FF) << 8 | ((e >> 16) & 0xF) << 17;
    k->w[0] = (k->w[0] & ~(0x7Fu << 25)) | ((e >> 20) & 0x7F) << 25;
}

void cgs_device_context::begin_event(const char*) {}
void cgs_device_context::end_event() {}

// Brings the device in line with the requested state before a draw. Each piece is guarded twice: a
// dirty bit says it may have changed, and a comparison with the applied value decides whether a
// device call is made.
void cgs_device_context::apply_draw_state() {
    ++draw_state_applies;
    const uint64_t d = dirty_draw;
    dirty_draw = 0;
    if (d != 0 && immediate != nullptr) {
        // Covers the shader, override, format and program bits (4-10) and the sampler bits
        // (16-47). Raster, blend and depth are tested on their own further down, so a change of
        // those alone skips this block.
        if (d & 0xFFFFFFFF07F0ull) {
            // A working copy that grows: a shader change adds the sampler slots the shader uses,
            // and an override flag is removed once its merge is done.
            uint64_t taken = d;
            // Vertex shader and its overrides.
            if ((taken & kDcDirtyVertexShader) && vs_index != applied_vs_index) {
                applied_vs_index = vs_index;
                vs_object = static_cast<cgs_vertex_shader*>(gs_shader_stage_get(kGsStageVertex, vs_index));
                immediate->set_shader(plat::gpu::shader_stage::vertex, dc_apply::device_shader(vs_object));
                dc_apply::merge_all(sampler_key[kSamplerVertex], vs_object, override_list[kSamplerVertex]);
                // The merge may have changed the keys of any slot the shader uses, so all of them
                // become pending; apply_samplers then drops those that match what was sent.
                taken |= dc_apply::sampler_use_mask(vs_object) << kDcDirtyVertexSampler0;
                applied_override_version[kSamplerVertex] = override_list[kSamplerVertex].hash;
                // The list has just been merged along with the shader, so the override step below
                // must not run a second time for the same version.
                taken &= ~kDcDirtyVertexOverrides;
                // The layout key holds the shader's input signature id in its high half and the
                // vertex format id in its low half: signature 5 with format 3 gives
                // 0x0000000500000003.
                const uint32_t signature = vs_object != nullptr && vs_object->signature != nullptr ? vs_object->signature->id : 0;
                layout_key = (layout_key & 0xFFFFFFFFull) | uint64_t{signature} << 32;
            }
            if (taken & kDcDirtyVertexOverrides) {
                taken &= ~kDcDirtyVertexOverrides;
                // The flag only says the list was touched. When its version is the one already
                // merged, the keys stand and no sampler becomes pending.
                if (override_list[kSamplerVertex].hash != applied_override_version[kSamplerVertex]) {
                    dc_apply::merge_all(sampler_key[kSamplerVertex], vs_object, override_list[kSamplerVertex]);
                    taken |= dc_apply::sampler_use_mask(vs_object) << kDcDirtyVertexSampler0;
                    applied_override_version[kSamplerVertex] = override_list[kSamplerVertex].hash;
                }
            }
            // Vertex format and input layout.
            const cgs_vertex_decl* format = vertex_format;
            // With no format set, the shader's own declaration is used. This reads vs_object, so
            // it has to come after the vertex shader step.
            if (format == nullptr && vs_object != nullptr) format = vs_object->declaration;
            if (taken & kDcDirtyVertexFormat)
                layout_key = (layout_key & ~0xFFFFFFFFull) | (format != nullptr ? format->id : 0u);
            // One comparison covers both halves, so a new signature or a new format leads to a
            // fresh layout lookup, and a shader with the same signature keeps the bound layout.
            if (layout_key != applied_layout_key) {
                applied_layout_key = layout_key;
                input_layout_object =
                    gs_get_input_layout(layout_key, const_cast<cgs_vertex_decl*>(format), vs_object);
                immediate->ia_set_input_layout(input_layout_object != nullptr ? input_layout_object->layout : nullptr);
            }
            // Pixel shader and its overrides.
            if ((taken & kDcDirtyPixelShader) && ps_index != applied_ps_index) {
                applied_ps_index = ps_index;
                ps_object = static_cast<cgs_pixel_shader*>(gs_shader_stage_get(kGsStagePixel, ps_index));
                immediate->set_shader(plat::gpu::shader_stage::pixel, dc_apply::device_shader(ps_object));
                dc_apply::merge_all(sampler_key[kSamplerPixel], ps_object, override_list[kSamplerPixel]);
                taken |= dc_apply::sampler_use_mask(ps_object) << kDcDirtyPixelSampler0;
                applied_override_version[kSamplerPixel] = override_list[kSamplerPixel].hash;
                taken &= ~kDcDirtyPixelOverrides;
            }
            if (taken & kDcDirtyPixelOverrides) {
                // Follows the vertex rule: a shader change above has already cleared the flag, so
                // this runs only when the list changed under an unchanged shader.
                if (override_list[kSamplerPixel].hash != applied_override_version[kSamplerPixel]) {
                    dc_apply::merge_all(sampler_key[kSamplerPixel], ps_object, override_list[kSamplerPixel]);
                    taken |= dc_apply::sampler_use_mask(ps_object) << kDcDirtyPixelSampler0;
                    applied_override_version[kSamplerPixel] = override_list[kSamplerPixel].hash;
                }
            }
            // Stage program.
            if ((taken & kDcDirtyStageProgram) && stage_program_index != applied_stage_program) {
                // Kept because the unbind below compares the old stage bits with the new ones
                // before applied_stage_program is overwritten.
                const uint16_t old_index = applied_stage_program;
                stage_program_object = nullptr;
                if (stage_program_index != 0) {
                    // The low 14 bits are the program number; the two above are the stage flags
                    // read by unbind_program_stages. Index 0 means no program, which leaves the
                    // object null and just unbinds the old stages.
                    if (cgs_stage_set* p = gs_stage_set_get(stage_program_index & 0x3FFF)) apply_stage_program(p);
                }
                dc_apply::unbind_program_stages(this, old_index, stage_program_index);
                applied_stage_program = stage_program_index;
            }
            // Samplers go last because the shader and override steps above change both the keys
            // and the set of pending slots. Bits 32-47 are the vertex slots, bits 16-31 the pixel
            // slots.
            dc_apply::apply_samplers(this, kSamplerVertex, static_cast<uint32_t>(taken >> 32) & 0xFFFF);
            dc_apply::apply_samplers(this, kSamplerPixel, static_cast<uint32_t>(taken >> 16) & 0xFFFF);
        }
        // Fixed-function state.
        if ((d & kDcDirtyRaster) && raster_key != applied_raster) {
            applied_raster = raster_key;
            applied_raster_extra[0] = raster_extra[0];
            applied_raster_extra[1] = raster_extra[1];
            const cgs_rasterizer_state* r = cgs_rasterizer_state_get(raster_key);
            immediate->rs_set_state(r != nullptr ? r->state : nullptr);
        }
        if ((d & kDcDirtyBlend) && blend_key != applied_blend) {
            applied_blend = blend_key;
            const gs_blend_entry* b = gs_find_blend_state(blend_key);
            // A null blend factor means the device default of all ones, and the full mask lets
            // every sample be written.
            immediate->om_set_blend_state(b != nullptr ? b->state.state : nullptr, nullptr, 0xFFFFFFFFu);
        }
        if (d & (kDcDirtyDepth | kDcDirtyStencilRef)) {
            // State and stencil reference travel in one device call, so a new key sends both. If
            // only the reference changed, the object kept in depth_state_object is sent again
            // without a lookup.
            if (depth_key != applied_depth) {
                applied_depth = depth_key;
                applied_depth_mode = depth_mode;
                applied_stencil_ref = stencil_ref;
                const gs_depth_stencil_entry* e = gs_find_depth_stencil_state(depth_key);
                depth_state_object = e != nullptr ? e->state.state : nullptr;
                immediate->om_set_depth_stencil_state(depth_state_object, stencil_ref);
            } else if (stencil_ref != applied_stencil_ref) {
                applied_stencil_ref = stencil_ref;
                immediate->om_set_depth_stencil_state(depth_state_object, stencil_ref);
            }
        }
    }
    // Runs even when no draw state is dirty, because the bank tracks its changes in its own dirty
    // words.
    upload_constant_bank();
}

// Sends the geometry, hull and domain shaders of a program with their samplers. dirty_stage holds
// 16 slot bits per stage: geometry from bit 16, hull from 32, domain from 48. Stages the program
// lacks are not unbound here; apply_draw_state does that afterwards.
void cgs_device_context::apply_stage_program(cgs_stage_set* p) {
    const uint64_t d = dirty_stage;
    dirty_stage = 0;
    stage_program_object = p;
    if (p == nullptr || immediate == nullptr) return;
    if (cgs_shader_stage* g = p->stages[0]) {
        immediate->set_shader(plat::gpu::shader_stage::geometry, g->shader);
        // An empty list is merged, so these stages take overrides only from their own shader. The
        // merge must precede apply_samplers, which reads the keys it changes.
        dc_apply::merge_all(sampler_key[kSamplerGeometry], g, gs_sampler_set{kGsEmptyOverrideVersion, 0, 0, {}});
        dc_apply::apply_samplers(this, kSamplerGeometry,
                                 static_cast<uint32_t>(((d >> 16) | dc_apply::sampler_use_mask(g)) & 0xFFFF));
    }
    // Hull and domain shaders are set only as a pair, since tessellation needs both; a program
    // with just one of them gets neither.
    if (p->stages[1] != nullptr && p->stages[2] != nullptr) {
        const gs_sampler_set none{kGsEmptyOverrideVersion, 0, 0, {}};
        immediate->set_shader(plat::gpu::shader_stage::hull, p->stages[1]->shader);
        dc_apply::merge_all(sampler_key[kSamplerHull], p->stages[1], none);
        dc_apply::apply_samplers(this, kSamplerHull,
                                 static_cast<uint32_t>(((d >> 32) | dc_apply::sampler_use_mask(p->stages[1])) & 0xFFFF));
        immediate->set_shader(plat::gpu::shader_stage::domain, p->stages[2]->shader);
        dc_apply::merge_all(sampler_key[kSamplerDomain], p->stages[2], none);
        dc_apply::apply_samplers(this, kSamplerDomain,
                                 static_cast<uint32_t>(((d >> 48) | dc_apply::sampler_use_mask(p->stages[2])) & 0xFFFF));
    }
}

// The compute counterpart of apply_draw_state, with its own dirty word, so a dispatch leaves
// pending draw state untouched. Compute sampler slots sit at bits 16-31.
void cgs_device_context::apply_dispatch_state() {
    const uint64_t d = dirty_compute;
    dirty_compute = 0;
    if (d != 0 && immediate != nullptr) {
        uint64_t taken = d;
        if ((taken & kDcDirtyComputeShader) && cs_index != applied_cs_index) {
            applied_cs_index = cs_index;
            cs_object = dc_apply::compute_shader_at(cs_index);
            immediate->set_shader(plat::gpu::shader_stage::compute, dc_apply::device_shader(cs_object));
            dc_apply::merge_all(sampler_key[kSamplerCompute], cs_object, override_list[kSamplerCompute]);
            taken |= dc_apply::sampler_use_mask(cs_object) << 16;
            applied_override_version[kSamplerCompute] = override_list[kSamplerCompute].hash;
            // The list was merged with the new shader, so the override test that follows has to be
            // skipped.
            taken &= ~kDcDirtyComputeOverrides;
        }
        if ((taken & kDcDirtyComputeOverrides) &&
            override_list[kSamplerCompute].hash != applied_override_version[kSamplerCompute]) {
            dc_apply::merge_all(sampler_key[kSamplerCompute], cs_object, override_list[kSamplerCompute]);
            taken |= dc_apply::sampler_use_mask(cs_object) << 16;
            applied_override_version[kSamplerCompute] = override_list[kSamplerCompute].hash;
        }
        dc_apply::apply_samplers(this, kSamplerCompute, static_cast<uint32_t>(taken >> 16) & 0xFFFF);
    }
    upload_constant_bank();
}

void cgs_device_context::upload_constant_bank() {
    cgs_constant_bank* bank = constant_bank;
    if (bank == nullptr) return;
    // Each word is scanned from its highest bit down, so slots are handled in ascending order. If
    // two slots name the same stage and register, the later slot is the one left bound.
    for (uint32_t word = 0; word < 2; ++word) {
        uint64_t bits = bank->dirty[word];
        while (bits != 0) {
            // Bit b of word w stands for slot 64w + 63 - b: the highest bit is the lowest slot.
            const uint32_t b = 63u - static_cast<uint32_t>(__builtin_clzll(bits));
            bits &= ~(uint64_t{1} << b);
            // For example, bit 62 of word 1 gives slot 64 + 63 - 62 = 65.
            const uint32_t slot = 64 * word + 63 - b;
            if (slot >= kGsBankSlotCount) continue;
            // Key fields: bits 0-3 register, 8-15 stage mask, 16-27 row count, 28 and up first
            // data row. Key 0xA0040302 takes four rows starting at row 10 and binds them to
            // register 2 of the vertex and pixel stages.
            const uint64_t key = bank->key[slot];
            const uint32_t rows = static_cast<uint32_t>(key >> 16) & 0xFFF;
            // Kept in 64 bits so that the sum with rows in the range test below cannot wrap around
            // and pass.
            const uint64_t data_row = key >> 28;
            if (rows == 0 || data_row + rows > kGsBankDataRows) continue;  // a key that does not fit the image
            cgs_constant_buffer* buffer =
                cgs_constant_buffer_fill(this, static_cast<uint32_t>(key & 0xFF), rows, bank->data + data_row * 16);
            if (buffer == nullptr) continue;
            const uint32_t stages = static_cast<uint32_t>(key >> 8) & 0xFF;
            const uint32_t reg = static_cast<uint32_t>(key) & 0xF;
            for (uint32_t s = 0; s < kGsStageCount; ++s)
                if (stages & dc_apply::kBankStageBits[s]) bind_constant_buffer(s, reg, buffer);
        }
    }
    bank->dirty[0] = bank->dirty[1] = 0;
}

// Registers 0-13 are accepted. The recorded id, not the object pointer, decides whether the
// register already holds this buffer; reset_buffer_records zeroes the ids to make later binds go
// through.
void cgs_device_context::bind_constant_buffer(uint32_t s, uint32_t reg, cgs_constant_buffer* buffer) {
    if (s >= kGsStageCount || reg >= 14 || buffer == nullptr) return;
    if (cb_id[s][reg] == buffer->self) return;
    cb_id[s][reg] = buffer->self;
    cb_object[s][reg] = buffer;
    gpu::buffer* b = buffer->inner.buffer;
    if (immediate != nullptr) immediate->set_constant_buffers(dc_apply::kBindDevice[s], reg, 1, &b);
}

// Handle 0 unbinds the slot, and a handle equal to the recorded one returns before any lookup or
// device call.
void cgs_device_context::bind_texture(uint32_t s, uint32_t slot, uint32_t handle) {
    if (s >= kGsStageCount || slot >= 16 || texture_handle[s][slot] == handle) return;
    texture_handle[s][slot] = handle;
    cgs_texture* t = handle != 0 ? cgs_texture_get(handle) : nullptr;
    texture_object[s][slot] = t;
    // The slot's sampler is marked pending because effective_key depends on the kind of texture
    // bound: the same stored key can need a different device state. An emptied slot needs no such
    // check.
    if (t != nullptr) {
        switch (s) {
            case kBindVertex: dirty_draw |= uint64_t{1} << (kDcDirtyVertexSampler0 + slot); break;
            case kBindPixel: dirty_draw |= uint64_t{1} << (kDcDirtyPixelSampler0 + slot); break;
            case kBindGeometry: dirty_stage |= uint64_t{1} << (16 + slot); break;
            case kBindHull: dirty_stage |= uint64_t{1} << (32 + slot); break;
            case kBindDomain: dirty_stage |= uint64_t{1} << (48 + slot); break;
            default: dirty_compute |= uint64_t{1} << (16 + slot); break;
        }
    }
    // A missing texture, or one without a GPU object, binds a null view, so the slot does not keep
    // showing the previous texture.
    gpu::shader_resource_view* view = t != nullptr && t->gpu != nullptr ? t->gpu->shader_view() : nullptr;
    if (immediate != nullptr) immediate->set_shader_resources(dc_apply::kBindDevice[s], slot, 1, &view);
}

// Id 0 unbinds the stream, and does so only if something was recorded there, so repeated unbinds
// cost no device call.
void cgs_device_context::bind_vertex_stream(uint32_t stream, uint64_t id, void* buffer, uint32_t stride,
                                            uint32_t offset) {
    if (stream >= 16) return;
    if (id == 0) {
        if (vb_id[stream] == 0) return;
        vb_id[stream] = 0;
        vb_offset[stream] = 0;
        gpu::buffer* none = nullptr;
        const uint32_t zero = 0;
        if (immediate != nullptr) immediate->ia_set_vertex_buffers(stream, 1, &none, &zero, &zero);
        return;
    }
    if (vb_id[stream] == id && vb_offset[stream] == offset) return;
    vb_id[stream] = id;
    vb_offset[stream] = offset;
    auto* b = static_cast<gpu::buffer*>(buffer);
    if (immediate != nullptr) immediate->ia_set_vertex_buffers(stream, 1, &b, &stride, &offset);
}

// Indices are bound as 16-bit. As with vertex streams, id 0 unbinds once, and the same id at the
// same offset is not sent again; a new offset in the same buffer is.
void cgs_device_context::bind_index_buffer(uint64_t id, void* buffer, uint32_t offset) {
    if (id == 0) {
        if (ib_id == 0) return;
        ib_id = 0;
        ib_offset = 0;
        if (immediate != nullptr) immediate->ia_set_index_buffer(nullptr, gpu::format::unknown, 0);
        return;
    }
    if (ib_id == id && ib_offset == offset) return;
    ib_id = id;
    ib_offset = offset;
    if (immediate != nullptr) immediate->ia_set_index_buffer(static_cast<gpu::buffer*>(buffer), gpu::format::r16_uint, offset);
}

// Fills empty slots with the texture of handle 1 and leaves occupied ones alone. The mask picks
// among vertex, pixel, geometry and compute; hull and domain have no entry.
void cgs_device_context::bind_default_textures(uint32_t mask) {
    static constexpr struct {
        uint32_t bit, stage;
    } kStages[4] = {{kDefaultTexturesVertex, kBindVertex},
                    {kDefaultTexturesPixel, kBindPixel},
                    {kDefaultTexturesGeometry, kBindGeometry},
                    {kDefaultTexturesCompute, kBindCompute}};
    for (const auto& st : kStages) {
        if (!(mask & st.bit)) continue;
        for (uint32_t slot = 0; slot < 16; ++slot)
            if (texture_handle[st.stage][slot] == 0) {
                // Recording the handle makes the slot count as occupied: a second call passes over
                // it, and bind_texture with handle 1 returns early.
                texture_handle[st.stage][slot] = 1;
                cgs_texture* t = cgs_texture_get(1);
                texture_object[st.stage][slot] = t;
                if (t != nullptr) {
                    if (st.stage == kBindVertex) dirty_draw |= uint64_t{1} << (kDcDirtyVertexSampler0 + slot);
                    else if (st.stage == kBindPixel) dirty_draw |= uint64_t{1} << (kDcDirtyPixelSampler0 + slot);
                    else if (st.stage == kBindGeometry) dirty_stage |= uint64_t{1} << (16 + slot);
                    else dirty_compute |= uint64_t{1} << (16 + slot);
                }
                gpu::shader_resource_view* view = t != nullptr && t->gpu != nullptr ? t->gpu->shader_view() : nullptr;
                if (immediate != nullptr) immediate->set_shader_resources(dc_apply::kBindDevice[st.stage], slot, 1, &view);
            }
    }
}

// ---- resets

void cgs_device_context::reset_raster() {
    raster_key = cgs_raster_key{};
    raster_extra[0] = raster_extra[1] = 0;
    for (int32_t i = 0; i < color_count; ++i) {
        const auto* r = static_cast<const cgs_render_target*>(color_object[i]);
        // One bound colour target with more than one sample is enough to set bit 5 of the key, so
        // the search stops there. The targets must therefore be in place before this reset.
        if (r != nullptr && r->sample_count() != 1) {
            raster_key = raster_key | 0x20;
            break;
        }
    }
    // All ones stands for nothing applied yet; together with the dirty bit it makes the next draw
    // send the state.
    applied_raster = ~0ull;
    dirty_draw |= kDcDirtyRaster;
}

void cgs_device_context::reset_blend() {
    // Bits 59-61 carry the blend target count modulo 8; the constant's own value there is cleared
    // first. With four targets the key becomes 0x20F0F0F0F0F0F0F0.
    blend_key = (0x08F0F0F0F0F0F0F0ull & ~(uint64_t{7} << 59)) | uint64_t{blend_target_count & 7} << 59;
    // The key just built has bit 63 clear, so setting it here guarantees a mismatch and a fresh
    // lookup at the next draw.
    applied_blend = blend_key | uint64_t{1} << 63;
    dirty_draw |= kDcDirtyBlend;
}

// The low six bits of the key come from the mode table to suit the target: entry 3 when no depth
// target is bound, entry 1 when it is read-only. Otherwise the default key stays, with mode 0.
void cgs_device_context::reset_depth() {
    uint64_t key = kDcDepthKeyDefault;
    uint32_t mode = 0;
    if (!(depth_flags & kGsDepthFlagsBound)) {
        key = (key & ~0x3Full) | kDcDepthModeTable[3];
        mode = 3;
    } else if (depth_flags & kGsDepthTargetReadOnly) {
        key = (key & ~0x3Full) | kDcDepthModeTable[1];
        mode = 1;
    }
    depth_key = key;
    depth_mode = mode;
    applied_depth = ~0ull;
    applied_depth_mode = ~0u;
    // applied_stencil_ref can stay as it is: the forced key mismatch takes the branch of
    // apply_draw_state that sends the reference with the state.
    stencil_ref = 0;
    dirty_draw |= kDcDirtyDepth | kDcDirtyStencilRef;
}

void cgs_device_context::reset_samplers(uint32_t stage) {
    if (stage >= kGsStageCount) return;
    for (uint32_t slot = 0; slot < 16; ++slot) {
        sampler_key[stage][slot] = cgs_sampler_key{};
        applied_sampler[stage][slot] = cgs_sampler_key{};
        // The invalid bit makes the applied key differ from the fresh default key; without it the
        // two would be equal and apply_samplers would skip the slot, leaving the old sampler on
        // the device.
        applied_sampler[stage][slot].w[0] |= kGsSamplerKeyInvalid;
    }
    // Stage numbers here are in sampler order. Each stage's 16 slot bits go to the word its apply
    // step reads: pixel and vertex to the draw word, geometry, hull and domain to the stage word,
    // the rest to compute.
    switch (stage) {
        case kSamplerPixel: dirty_draw |= 0xFFFFull << kDcDirtyPixelSampler0; break;
        case kSamplerVertex: dirty_draw |= 0xFFFFull << kDcDirtyVertexSampler0; break;
        case kSamplerGeometry: dirty_stage |= 0xFFFFull << 16; break;
        case kSamplerHull: dirty_stage |= 0xFFFFull << 32; break;
        case kSamplerDomain: dirty_stage |= 0xFFFFull << 48; break;
        default: dirty_compute |= 0xFFFFull << 16; break;
    }
}

namespace {
namespace dc_apply {

// The records of reset_shaders; device, when given, loses the shaders the records say it has bound.
void reset_shader_records(cgs_device_context* w, gpu::context* device) {
    w->dirty_draw |= kDcDirtyVertexShader | kDcDirtyPixelShader | kDcDirtyStageProgram | kDcDirtyVertexFormat;
    if (device != nullptr) {
        // Must run before the records are zeroed, since applied_stage_program tells which stages
        // to unbind. A new index of 0 has no stage bits, so every stage the old program had is
        // dropped.
        unbind_program_stages(w, w->applied_stage_program, 0);
        if (w->applied_cs_index != 0 || w->cs_object != nullptr) device->set_shader(gpu::shader_stage::compute, nullptr);
    }
    w->vs_index = w->ps_index = w->stage_program_index = 0;
    w->applied_vs_index = w->applied_ps_index = w->applied_stage_program = 0;
    w->cs_index = w->applied_cs_index = 0;
    w->vertex_format = nullptr;
    w->vs_object = nullptr;
    w->ps_object = nullptr;
    w->stage_program_object = nullptr;
    w->cs_object = nullptr;
    w->input_layout_object = nullptr;
    w->applied_layout_key = 0;
    for (uint32_t s = 0; s < kGsStageCount; ++s) {
        gs_override_list_clear(&w->override_list[s]);
        // Matches the version gs_override_list_clear gives the lists, so an empty list does not
        // look like a change.
        w->applied_override_version[s] = kGsEmptyOverrideVersion;
    }
}

// The records of reset_buffers; device, when given, gets every stream, register and view they cover unbound.
void reset_buffer_records(cgs_device_context* w, gpu::context* device) {
    std::memset(w->vb_id, 0, sizeof w->vb_id);
    std::memset(w->vb_offset, 0, sizeof w->vb_offset);
    w->ib_id = 0;
    w->ib_offset = 0;
    w->index_buffer_id = nullptr;
    std::memset(w->cb_id, 0, sizeof w->cb_id);
    std::memset(w->cb_object, 0, sizeof w->cb_object);
    std::memset(w->register_view, 0, sizeof w->register_view);
    std::memset(w->uav, 0, sizeof w->uav);
    w->effect_cache = nullptr;
    w->effect_cache_time = FLT_MAX;
    // Without a device only the records are cleared, which is right when the context has already
    // dropped its bindings.
    if (device == nullptr) return;
    // Constant empty lists: read from constant memory, not written afresh before every call.
    static constexpr plat::gpu::buffer* none[16] = {};
    static constexpr uint32_t zeros[16] = {};
    // The counts here match the limits of the bind methods: 16 streams as in bind_vertex_stream
    // and 14 registers as in bind_constant_buffer.
    device->ia_set_vertex_buffers(0, 16, none, zeros, zeros);
    device->ia_set_index_buffer(nullptr, gpu::format::unknown, 0);
    static constexpr plat::gpu::shader_resource_view* views[8] = {};
    for (uint32_t s = 0; s < kGsStageCount; ++s) {
        device->set_constant_buffers(kBindDevice[s], 0, 14, none);
        // Covers view slots 16-23 only; slots 0-15 belong to reset_texture_records.
        device->set_shader_resources(kBindDevice[s], 16, 8, views);
    }
    static constexpr plat::gpu::unordered_access_view* uavs[8] = {};
    device->cs_set_unordered_access_views(0, 8, uavs, nullptr);
}

// The records of reset_textures; device, when given, gets slots 0-15 of every stage unbound.
void reset_texture_records(cgs_device_context* w, gpu::context* device) {
    // Zero handles mark the slots empty, so bind_default_textures will fill them and any nonzero
    // handle passes the early return of bind_texture.
    std::memset(w->texture_handle, 0, sizeof w->texture_handle);
    std::memset(w->texture_object, 0, sizeof w->texture_object);
    if (device == nullptr) return;
    static constexpr plat::gpu::shader_resource_view* views[16] = {};
    for (uint32_t s = 0; s < kGsStageCount; ++s) device->set_shader_resources(kBindDevice[s], 0, 16, views);
}

// The full reset; device as for the record resets above.
void reset_everything(cgs_device_context* w, gpu::context* device) {
    w->reset_raster();
    w->reset_blend();
    w->reset_depth();
    for (uint32_t s = 0; s < kGsStageCount; ++s) w->reset_samplers(s);
    reset_shader_records(w, device);
    reset_buffer_records(w, device);
    reset_texture_records(w, device);
    if (w->constant_bank != nullptr) w->constant_bank->reset();
    w->topology = 0;
}

}  // namespace dc_apply
}  // namespace

void cgs_device_context::reset_shaders() { dc_apply::reset_shader_records(this, immediate); }

// Unlike reset_shaders, this keeps the requested indices and override lists and clears only what
// counts as applied, so the next draw or dispatch binds the same shaders again.
void cgs_device_context::forget_shaders() {
    // The flags are needed as well as the zeroed applied indices, because the apply steps compare
    // indices only when the matching bit is set.
    dirty_draw |= kDcDirtyVertexShader | kDcDirtyPixelShader | kDcDirtyStageProgram;
    dirty_compute |= kDcDirtyComputeShader;
    if (immediate != nullptr) {
        // Reads applied_stage_program, so it has to come before that field is zeroed below.
        dc_apply::unbind_program_stages(this, applied_stage_program, 0);
        immediate->set_shader(plat::gpu::shader_stage::compute, nullptr);
    }
    applied_vs_index = applied_ps_index = applied_stage_program = 0;
    applied_cs_index = 0;
    vs_object = nullptr;
    ps_object = nullptr;
    stage_program_object = nullptr;
    cs_object = nullptr;
}

void cgs_device_context::reset_buffers() { dc_apply::reset_buffer_records(this, immediate); }

void cgs_device_context::reset_textures() { dc_apply::reset_texture_records(this, immediate); }

void cgs_device_context::reset_all() { dc_apply::reset_everything(this, immediate); }

// Passing null keeps the record resets from issuing unbind calls, which a context that has just
// been cleared does not need.
void cgs_device_context::reset_all_after_device_clear() { dc_apply::reset_everything(this, nullptr); }

}  // namespace vqd

/*
 * Keeps equal animation descriptions as one counted set in a tree of the graphics context, and
 * turns a set plus a time into eight floats for the shaders. Acquire and release work on the tree
 * and the counts under uv_anim_lock, while evaluation just reads the set it is given. The apply
 * functions evaluate at the context's effect_time, note set and time in its one-entry cache, and
 * copy the floats to effect_parameters and, when there is one, the constant bank. A reset takes
 * another path where it can: it binds a ready buffer of defaults and keeps the bank block from
 * going up.
 */
#include "engine/gs/uv_anim.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_bank.h"
#include "engine/gs/gs_constant_bank.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_resources.h"
#include "engine/system/lock_word.h"
#include "platform/gpu/device.h"

namespace vqd {

const cgs_uv_anim_result kUvAnimDefaults = {{0, 0, 0, 0, 0, 0, 1, 1}};

namespace {

// Orders descriptions by their raw bits, not by float value, so 0.0 and -0.0 make two different
// sets and a NaN still equals itself, which keeps the tree's order total. The 17 words cover the
// whole 136-byte struct; a field added to it must be covered here too.
int compare_desc(const cgs_uv_anim_desc& a, const cgs_uv_anim_desc& b) {
    uint64_t wa[17], wb[17];
    std::memcpy(wa, &a, sizeof wa);
    std::memcpy(wb, &b, sizeof wb);
    for (int i = 0; i < 17; ++i)
        if (wa[i] != wb[i]) return wa[i] < wb[i] ? -1 : 1;
    return 0;
}

struct uv_traits {
    using node_type = cgs_uv_anim;
    using key_type = cgs_uv_anim_desc;
    static avl_link* link(node_type* n) { return &n->link; }
    static const cgs_uv_anim_desc& key(const node_type* n) { return n->desc; }
    static int compare(const cgs_uv_anim_desc& k, const node_type* n) { return compare_desc(k, n->desc); }
};
using uv_registry = avl_tree<uv_traits>;

cgs_uv_anim* find_in(gs_context* c, const cgs_uv_anim_desc& desc) {
    avl_path path;
    return uv_registry::find(&c->uv_anim_root, desc, path);
}

void add_ref(cgs_uv_anim* set) { std::atomic_ref<uint32_t>(set->reference_count).fetch_add(1); }

// Sine of a phase in turns through the shared 16-bit angle table.
int32_t turns_to_angle(float turns) {
    // Subtracting the floor gives a fraction from 0 up for negative phases as well: 1.25 turns
    // becomes 0.25 and angle 16384, -0.25 becomes 0.75 and angle 49152.
    const float frac = turns - std::floor(turns);
    return int32_t(std::lround(frac * 65536.0f));
}
float sine_turns(float turns) { return angle16_sin(turns_to_angle(turns)); }
// 0x4000 is a quarter of the 65536 steps in a turn, which makes a cosine out of the sine table.
float cosine_turns(float turns) { return angle16_sin(turns_to_angle(turns) + 0x4000); }

// With amplitude 0.25, base 0.75, frequency 1 and phase 0 this gives 1.0 at time 0 and 0.5 at time
// 0.5.
float pulse(const float* p, float t) { return cosine_turns((t + p[3]) * p[2]) * p[0] + p[1]; }

// The two animation vectors sit in the bank's slot 5 block (bound at register 5 of the vertex and pixel
// stages); the wrapper keeps a copy of the last written pair.
constexpr uint64_t kUvAnimLocation = kBankKeyDefaults0 << 16;
constexpr uint32_t kUvAnimRegister = kBankKeyDefaults0 & 0xF;

// A cached time no frame reaches: the next application writes whatever the set and time.
constexpr float kUvAnimNoCachedTime = FLT_MAX;

void write_result(cgs_device_context* context, const cgs_uv_anim_result& r) {
    static_assert(sizeof context->effect_parameters == sizeof r.values);
    // The context's copy is written even when it has no bank, so effect_parameters matches the
    // last result either way.
    std::memcpy(context->effect_parameters, r.values, sizeof r.values);
    if (context->constant_bank != nullptr) gs_write_bank_constants(context->constant_bank, kUvAnimLocation, r.values, 2);
}

void apply(const cgs_uv_anim* set, cgs_device_context* context, const float* offsets) {
    cgs_uv_anim_result r;
    gs_uv_anim_evaluate(set, context->effect_time, &r);
    if (offsets != nullptr)
        for (int i = 0; i < 8; ++i) r.values[i] += offsets[i];
    context->effect_cache = set;
    // A per-draw offset stays pending until the next plain application rewrites the vectors.
    context->effect_cache_time = offsets != nullptr ? kUvAnimNoCachedTime : context->effect_time;
    write_result(context, r);
}

}  // namespace

cgs_uv_anim* gs_uv_anim_find(const cgs_uv_anim_desc& desc) {
    gs_context* c = g_gs_context;
    return c == nullptr ? nullptr : find_in(c, desc);
}

cgs_uv_anim* gs_uv_anim_acquire(const cgs_uv_anim_desc& desc) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return nullptr;
    // The common case, a set that exists already, needs just the read lock; the count is raised
    // before unlocking so that a release cannot free the set in between.
    rw_lock_read(&c->uv_anim_lock);
    cgs_uv_anim* set = find_in(c, desc);
    if (set != nullptr) add_ref(set);
    spin_unlock_read(&c->uv_anim_lock);
    if (set != nullptr) return set;

    rw_lock_write(&c->uv_anim_lock);
    // Another thread may have added the same description between the two locks, so the search is
    // repeated before a set is made.
    set = find_in(c, desc);
    if (set != nullptr) {
        add_ref(set);
    } else if (void* block = c->current_allocator->allocate(sizeof(cgs_uv_anim), 16)) {
        set = new (block) cgs_uv_anim{1, {}, desc};
        // A set that could not be linked is freed again, and the caller gets null as it does when
        // the allocation fails.
        if (!uv_registry::insert(&c->uv_anim_root, set)) {
            c->current_allocator->free(set);
            set = nullptr;
        }
    }
    rw_unlock_write(&c->uv_anim_lock);
    return set;
}

uint32_t gs_uv_anim_release(cgs_uv_anim* set) {
    gs_context* c = g_gs_context;
    if (set == nullptr || c == nullptr) return 0;
    // Under the write lock no reader can find the set and raise its count while it goes.
    rw_lock_write(&c->uv_anim_lock);
    const uint32_t left = std::atomic_ref<uint32_t>(set->reference_count).fetch_sub(1) - 1;
    if (left == 0) {
        avl_path path;
        // The search also fills the path that erase needs, and the comparison makes sure that the
        // node taken out is this very set and not another with an equal description.
        if (uv_registry::find(&c->uv_anim_root, set->desc, path) == set) uv_registry::erase(&c->uv_anim_root, set, path);
        c->current_allocator->free(set);
    }
    rw_unlock_write(&c->uv_anim_lock);
    return left;
}

void gs_uv_anim_evaluate(const cgs_uv_anim* set, float t, cgs_uv_anim_result* result) {
    *result = kUvAnimDefaults;
    const uint32_t flags = set->desc.flags();
    if ((flags & kUvAnimEvaluatedBits) == 0) return;
    for (int i = 0; i < 3; ++i) {
        const float* f = set->desc.layers[i];
        float u, v;
        // Scrolling wins when a layer has both its scroll and its sheet bit. The wobble bits come
        // in pairs per layer: layer 1 uses bits 18 and 19.
        if (flags & (1u << i)) {
            u = t * f[0];
            if (flags & (kUvAnimWobbleU << (2 * i))) u += sine_turns((t + f[3]) * f[1]) * f[2];
            v = t * f[4];
            if (flags & (kUvAnimWobbleV << (2 * i))) v += sine_turns((t + f[7]) * f[5]) * f[6];
            // Dropping whole turns keeps the coordinates small as time grows. The sign stays:
            // -2.25 becomes -0.25.
            u -= std::trunc(u);
            v -= std::trunc(v);
        } else if (flags & (1u << (i + 3))) {
            float frame = std::floor(t * f[6]);
            // The frame is wrapped by the frame count before the first frame is added. With 4
            // frames per unit, 4 frames, first frame 0 and 2 columns of 0.5 by 0.5 cells, time 1.5
            // gives frame 6, wrapped to 2: column 0 of row 1, so u is 0 and v is 0.5.
            frame = frame - std::trunc(frame / f[2]) * f[2] + f[3];
            u = (frame - std::trunc(frame / f[4]) * f[4]) * f[0];
            v = std::floor(frame * f[5]) * f[1];
        } else {
            continue;
        }
        result->values[2 * i] = u;
        result->values[2 * i + 1] = v;
    }
    if (flags & kUvAnimPulseA) result->values[6] = pulse(set->desc.pulse_a, t);
    if (flags & kUvAnimPulseB) result->values[7] = pulse(set->desc.pulse_b, t);
}

void gs_apply_uv_anim(const cgs_uv_anim* set, cgs_device_context* context) {
    if (context == nullptr) return;
    // This test comes before the null test so that repeated draws without a set, after a reset at
    // the same time, cost nothing either.
    if (set == context->effect_cache && context->effect_time == context->effect_cache_time) return;
    if (set == nullptr) {
        gs_reset_uv_anim(context);
        return;
    }
    apply(set, context, nullptr);
}

void gs_apply_uv_anim_offset(const cgs_uv_anim* set, cgs_device_context* context, const float* offsets) {
    if (context == nullptr || offsets == nullptr) return;
    if (set != nullptr) {
        apply(set, context, offsets);
        return;
    }
    cgs_uv_anim_result r = kUvAnimDefaults;
    for (int i = 0; i < 8; ++i) r.values[i] += offsets[i];
    context->effect_cache = nullptr;
    // The offset values must not pass for plain defaults: with this time the next plain
    // application without a set does a full reset.
    context->effect_cache_time = kUvAnimNoCachedTime;
    write_result(context, r);
}

void gs_reset_uv_anim(cgs_device_context* context) {
    if (context == nullptr) return;
    const auto* fallback = g_gs_context != nullptr ? static_cast<const cgs_buffer*>(g_gs_context->constant_buffer) : nullptr;
    if (fallback == nullptr || fallback->buffer == nullptr || context->immediate == nullptr) {
        // Without the context's default buffer the defaults go up through the bank like any other values.
        write_result(context, kUvAnimDefaults);
    } else {
        // The context's default buffer holds the defaults: bound at slot 5, the bank block need not go up.
        const uint64_t id = reinterpret_cast<uintptr_t>(fallback);
        // The two arrays run in parallel: the first indexes the wrapper's binding records, the
        // second names the same stage to the device.
        constexpr uint32_t kStages[2] = {kBindVertex, kBindPixel};
        constexpr plat::gpu::shader_stage kDevice[2] = {plat::gpu::shader_stage::vertex, plat::gpu::shader_stage::pixel};
        for (uint32_t i = 0; i < 2; ++i) {
            if (context->cb_id[kStages[i]][kUvAnimRegister] == id) continue;
            plat::gpu::buffer* b = fallback->buffer;
            context->immediate->set_constant_buffers(kDevice[i], kUvAnimRegister, 1, &b);
            context->cb_id[kStages[i]][kUvAnimRegister] = id;
            context->cb_object[kStages[i]][kUvAnimRegister] = nullptr;
        }
        std::memcpy(context->effect_parameters, kUvAnimDefaults.values, sizeof kUvAnimDefaults.values);
        if (cgs_constant_bank* bank = context->constant_bank) {
            std::memcpy(gs_bank_slot_address(bank, kUvAnimLocation), kUvAnimDefaults.values, sizeof kUvAnimDefaults.values);
            // The block now equals what the bound buffer holds, so its dirty bit is cleared; left
            // set, it would mark the block as still having to go up.
            gs_bank_dirty_word(bank, kUvAnimLocation) &= ~gs_bank_dirty_bit(kUvAnimLocation);
        }
    }
    // The defaults stand for "no set" at this time: further unanimated materials write nothing.
    context->effect_cache = nullptr;
    context->effect_cache_time = context->effect_time;
}

}  // namespace vqd

#include "engine/model/camera_clip.h"

#include <emmintrin.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/allocator.h"
#include "engine/base/fast_math.h"
#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/system/csl_buffer.h"
#include "engine/system/lock_word.h"

namespace vqd {

namespace {
namespace camera_clip_detail {

uint32_t get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
float getf(const uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
int16_t gets16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void swap32(uint8_t* p, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t v = __builtin_bswap32(get32(p + 4 * i));
        std::memcpy(p + 4 * i, &v, 4);
    }
}
void swap16(uint8_t* p, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        v = __builtin_bswap16(v);
        std::memcpy(p + 2 * i, &v, 2);
    }
}

struct traits {
    using node_type = cgs_motion_clip;
    using key_type = gs_name_key;
    static avl_link* link(node_type* n) { return &n->link; }
    static gs_name_key key(const node_type* n) { return n->name; }
    static int compare(const gs_name_key& k, const node_type* n) { return gs_name_key_compare(k, n->name); }
};
using tree = avl_tree<traits>;

uint32_t* lock() { return g_gs_context->lock(kGsLockMotionClip); }

bool all_zero(const gs_name_key& key) {
    for (uint8_t b : key.bytes)
        if (b != 0) return false;
    return true;
}

// One path as read (in host order) before anything is converted.
struct path_plan {
    uint32_t key_count;
    uint32_t offset;
    uint32_t flags;
};

// Reads and checks the header and path table in the file's byte order: every path has keys, and its keys
// (and extra values) lie inside the data past the path table.
bool plan_paths(const uint8_t* d, size_t size, bool big_endian, std::vector<path_plan>* out) {
    auto word = [&](size_t at) { return big_endian ? __builtin_bswap32(get32(d + at)) : get32(d + at); };
    const uint32_t version = word(kCmtVersion);
    const uint64_t paths = word(kCmtPathCount);
    const uint64_t table_end = kCmtHeaderBytes + paths * kCmtPathBytes;
    if (table_end > size) return false;
    out->resize(size_t(paths));
    for (uint64_t i = 0; i < paths; ++i) {
        const size_t e = kCmtHeaderBytes + size_t(i) * kCmtPathBytes;
        const int32_t n = int32_t(word(e + 4));
        const uint32_t offset = word(e + 8);
        const uint32_t flags = version >= kCmtLayoutVersion ? word(e + 12) : 0;
        if (n < 1) return false;
        const uint64_t bytes = uint64_t(n) * (kCmtKeyBytes + ((flags & kCmtExtras) ? 8 : 0));
        if (offset < table_end || offset > size || bytes > size - offset) return false;
        (*out)[size_t(i)] = path_plan{uint32_t(n), offset, flags};
    }
    return true;
}

// Converts a big-endian file in place from the checked plan; files before the layout version lose their
// layout flags in either byte order.
void convert(uint8_t* d, bool big_endian, const std::vector<path_plan>& plan) {
    const uint32_t version = big_endian ? __builtin_bswap32(get32(d + kCmtVersion)) : get32(d + kCmtVersion);
    if (big_endian) {
        swap32(d + 8, 6);
        swap32(d + kCmtHeaderBytes, plan.size() * 4);
        for (const path_plan& p : plan) {
            uint8_t* keys = d + p.offset;
            if (version < kCmtLayoutVersion || (p.flags & kCmtPackedOrbit) == 0 ||
                (p.flags & (kCmtLookAt | kCmtOrbit)) != 0) {
                swap32(keys, size_t(p.key_count) * 8);
            } else {
                for (uint32_t k = 0; k < p.key_count; ++k) {
                    swap32(keys + kCmtKeyBytes * size_t(k), 6);
                    swap16(keys + kCmtKeyBytes * size_t(k) + 24, 4);
                }
            }
            if (p.flags & kCmtExtras) swap32(keys + kCmtKeyBytes * size_t(p.key_count), size_t(p.key_count) * 2);
        }
        d[5] = 0;
    }
    if (version < kCmtLayoutVersion)
        for (size_t i = 0; i < plan.size(); ++i) std::memset(d + kCmtHeaderBytes + kCmtPathBytes * i + 12, 0, 4);
}

bool build(cgs_motion_clip* clip, uint8_t* d, size_t size) {
    if (get32(d) != kCmtMagic) return false;
    const bool big_endian = d[5] != 0;
    std::vector<path_plan> plan;
    if (!plan_paths(d, size, big_endian, &plan)) return false;
    convert(d, big_endian, plan);
    auto* block = static_cast<uint64_t*>(heap_alloc_any_thread(16 + sizeof(cgs_camera_path) * plan.size()));
    if (block == nullptr) return false;
    block[0] = plan.size();
    clip->paths = reinterpret_cast<cgs_camera_path*>(block + 2);
    for (size_t i = 0; i < plan.size(); ++i)
        clip->paths[i] = cgs_camera_path{d + kCmtHeaderBytes + kCmtPathBytes * i, d + plan[i].offset};
    clip->path_count = uint32_t(plan.size());
    clip->data = d;
    clip->state |= kClipBuilt;
    return true;
}

// Frees the clip; the caller holds the lock.
void destroy(cgs_motion_clip* clip) {
    if (clip->paths != nullptr) heap_free_any_thread(reinterpret_cast<uint64_t*>(clip->paths) - 2);
    if (clip->buffer != nullptr) csl_buffer_release(clip->buffer);
    if (!all_zero(clip->name)) {
        avl_path path;
        if (tree::find(&g_gs_context->motion_clip_root, clip->name, path) == clip)
            tree::erase(&g_gs_context->motion_clip_root, clip, path);
    }
    g_library_context->current_allocator->free(clip);
}

// A reciprocal square root refined by one Newton step from the correctly rounded estimate.
float refined_rsqrt(float x) {
    const float r0 = 1.0f / std::sqrt(x);
    return r0 * 0.5f * (3.0f - x * r0 * r0);
}

float lerp(float a, float b, float f) { return a + (b - a) * f; }

struct quat {
    float v[4];
};

quat normalised(const quat& q) {
    const float l2 = q.v[0] * q.v[0] + q.v[1] * q.v[1] + q.v[2] * q.v[2] + q.v[3] * q.v[3];
    if (!(l2 > 0.0f)) return quat{{0.0f, 0.0f, 0.0f, 1.0f}};
    const float inv = 1.0f / std::sqrt(l2);
    return quat{{q.v[0] * inv, q.v[1] * inv, q.v[2] * inv, q.v[3] * inv}};
}

// The rotation of a key in the orbit, packed orbit and position-rotation layouts, and its distance.
quat key_rotation(const uint8_t* k, uint32_t flags, float* distance) {
    if (flags & kCmtOrbit) {
        *distance = getf(k + 16);
        const float x = getf(k + 20), y = getf(k + 24), z = getf(k + 28);
        const float rest = 1.0f - x * x - y * y - z * z;
        return quat{{x, y, z, std::sqrt(rest > 0.0f ? rest : 0.0f)}};
    }
    if (flags & kCmtPackedOrbit) {
        *distance = getf(k + 16);
        constexpr float kScale = 1.0f / 16384.0f;
        return normalised(quat{{gets16(k + 24) * kScale, gets16(k + 26) * kScale, gets16(k + 28) * kScale,
                                gets16(k + 30) * kScale}});
    }
    *distance = 1.0f;
    return quat{{getf(k + 16), getf(k + 20), getf(k + 24), getf(k + 28)}};
}

void evaluate_look_at(const uint8_t* ki, const uint8_t* kj, float f, cgs_camera_sample* out) {
    float eye[4], target[4];
    for (int c = 0; c < 4; ++c) {
        eye[c] = lerp(getf(ki + 4 * c), getf(kj + 4 * c), f);
        target[c] = lerp(getf(ki + 16 + 4 * c), getf(kj + 16 + 4 * c), f);
    }
    float dir[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float d2 = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
    const float r = d2 > 0.0f ? refined_rsqrt(d2) : 0.0f;
    if (d2 == 0.0f || !std::isfinite(r)) {
        // Eye and target coincide: look along +Z.
        dir[0] = 0.0f;
        dir[1] = 0.0f;
        dir[2] = 1.0f;
    } else {
        for (float& c : dir) c *= r;
    }
    const float yaw = math_atan2(dir[0], dir[2]);
    const float pitch = math_atan2(dir[1], std::sqrt(dir[0] * dir[0] + dir[2] * dir[2]));
    float sc[4];
    _mm_storeu_ps(sc, math_sincos_vec(pitch));
    const float sin_pitch = sc[0], cos_pitch = sc[1];
    _mm_storeu_ps(sc, math_sincos_vec(yaw));
    const float sin_yaw = sc[0], cos_yaw = sc[1];
    const float up0[3] = {-sin_pitch * sin_yaw, cos_pitch, -sin_pitch * cos_yaw};
    // Rotated about the view direction by -roll (right-hand rule); up0 is perpendicular to it.
    _mm_storeu_ps(sc, math_sincos_vec(-target[3]));
    const float s = sc[0], c = sc[1];
    const float cross[3] = {dir[1] * up0[2] - dir[2] * up0[1], dir[2] * up0[0] - dir[0] * up0[2],
                            dir[0] * up0[1] - dir[1] * up0[0]};
    for (int i = 0; i < 3; ++i) {
        out->eye[i] = eye[i];
        out->target[i] = target[i];
        out->up[i] = up0[i] * c + cross[i] * s;
    }
    out->field_of_view = eye[3];
}

void evaluate_rotation(const uint8_t* ki, const uint8_t* kj, float f, uint32_t flags, cgs_camera_sample* out) {
    float position[4];
    for (int c = 0; c < 4; ++c) position[c] = lerp(getf(ki + 4 * c), getf(kj + 4 * c), f);
    float di, dj;
    const quat qi = key_rotation(ki, flags, &di);
    quat qj = key_rotation(kj, flags, &dj);
    const float dot = qi.v[0] * qj.v[0] + qi.v[1] * qj.v[1] + qi.v[2] * qj.v[2] + qi.v[3] * qj.v[3];
    if (dot < 0.0f)
        for (float& c : qj.v) c = -c;
    quat q;
    for (int c = 0; c < 4; ++c) q.v[c] = qi.v[c] + (qj.v[c] - qi.v[c]) * f;
    q = normalised(q);
    const float x = q.v[0], y = q.v[1], z = q.v[2], w = q.v[3];
    const float up[3] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    const float forward[3] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
    const float distance = lerp(di, dj, f);
    for (int i = 0; i < 3; ++i) {
        out->eye[i] = position[i];
        out->target[i] = position[i] + forward[i] * distance;
        out->up[i] = up[i];
    }
    out->field_of_view = position[3];
}

}  // namespace camera_clip_detail
}  // namespace

int32_t cgs_camera_path::key_count() const { return int32_t(camera_clip_detail::get32(entry + 4)); }
uint32_t cgs_camera_path::flags() const { return camera_clip_detail::get32(entry + 12); }

cgs_motion_clip* cgs_motion_clip_create(void* data, size_t size, const gs_name_key* name) {
    if (data == nullptr || size < kCmtHeaderBytes || g_gs_context == nullptr) return nullptr;
    using namespace camera_clip_detail;
    const gs_name_key key = name != nullptr ? *name : gs_name_key{};
    const bool shared = !all_zero(key);
    uint32_t* word = lock();
    spin_lock_recursive(word);
    avl_path path;
    if (shared) {
        if (cgs_motion_clip* found = tree::find(&g_gs_context->motion_clip_root, key, path)) {
            std::atomic_ref<int32_t>(found->reference_count).fetch_add(1);
            spin_unlock_recursive(word);
            return found;
        }
    }
    void* block = g_library_context->current_allocator->allocate(sizeof(cgs_motion_clip), 16);
    if (block == nullptr) {
        spin_unlock_recursive(word);
        return nullptr;
    }
    auto* clip = new (block) cgs_motion_clip{};
    clip->reference_count = 1;
    clip->name = key;
    if (shared && !tree::insert(&g_gs_context->motion_clip_root, clip)) clip->name = gs_name_key{};
    if (!build(clip, static_cast<uint8_t*>(data), size)) {
        clip->state |= kClipFailed;
        cgs_motion_clip_release(clip);
        clip = nullptr;
    }
    spin_unlock_recursive(word);
    return clip;
}

int32_t cgs_motion_clip_release(cgs_motion_clip* clip) {
    if (clip == nullptr) return 0;
    uint32_t* word = camera_clip_detail::lock();
    spin_lock_recursive(word);
    const int32_t n = std::atomic_ref<int32_t>(clip->reference_count).fetch_sub(1) - 1;
    if (n == 0) camera_clip_detail::destroy(clip);
    spin_unlock_recursive(word);
    return n;
}

void cgs_camera_motion_evaluate(const cgs_camera_path* path, cgs_camera_sample* out, float key_time) {
    using namespace camera_clip_detail;
    const int32_t n = path->key_count();
    const uint32_t flags = path->flags();
    const float last = float(n - 1);
    const float t = key_time > 0.0f ? (key_time < last ? key_time : last) : 0.0f;
    int32_t i = int32_t(std::floor(t));
    if (i > n - 1) i = n - 1;  // a key count past float precision
    const float f = t - float(i);
    const int32_t j = (i + 1) % n;
    const uint8_t* ki = path->keys + kCmtKeyBytes * size_t(i);
    const uint8_t* kj = path->keys + kCmtKeyBytes * size_t(j);
    std::memset(out, 0, sizeof *out);
    if (flags & kCmtLookAt)
        evaluate_look_at(ki, kj, f, out);
    else
        evaluate_rotation(ki, kj, f, flags, out);
    if (flags & kCmtExtras) {
        const uint8_t* extras = path->keys + kCmtKeyBytes * size_t(n);
        for (int e = 0; e < 2; ++e) out->extra[e] = lerp(getf(extras + 8 * i + 4 * e), getf(extras + 8 * j + 4 * e), f);
    }
}

}  // namespace vqd

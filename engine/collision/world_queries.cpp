/*
 * Answers nearest-hit queries against the whole world or one handle through two shared frames,
 * world_query and handle_query. The public functions supply lambdas that say how a set, an
 * instance and a primitive are asked. The world frame tries each set and instance with a scratch
 * hit, keeps the nearer one, and then passes the result on to the primitives. An instance moves
 * the query into its own space, asks its target by handle, and has the hit moved back on the way
 * out, so nested instances resolve by recursion.
 */
#include "engine/collision/world_queries.h"

#include <bit>
#include <cmath>

#include "engine/collision/collision_world.h"
#include "engine/collision/instance_space.h"
#include "engine/collision/primitive_pool.h"
#include "engine/collision/primitive_tree.h"
#include "engine/collision/set_walker.h"
#include "engine/collision/shape_math.h"

namespace ct {

namespace {
namespace world_queries {

const vec4 kDown{0.0f, -1.0f, 0.0f, 0.0f};

// A walker cleared, reset and attached to a set.
struct attached_walker {
    set_walker w{};
    attached_walker(const void* set, uint32_t handle) {
        w.reset();
        w.attach(set, handle);
    }
};

// The scratch hit of an instance moved back into the world, the result's reserved bytes kept.
void accept_instance_hit(hit_result* result, const instance_node* node, const hit_result& scratch) {
    hit_result moved;
    transform_hit(&moved, node, &scratch);
    moved.normal.w = 0.0f;
    for (int i = 0; i < 12; ++i) moved.reserved[i] = result->reserved[i];
    *result = moved;
}

// Keeps the start and rebuilds the direction and the end, whose w holds the length. From the
// origin to (3,0,4) the direction becomes (0.6,0,0.8) and end.w becomes 5.
void shorten_segment(segment* s, const vec4& to) {
    const vec4 d = with_w(to - s->start, 0.0f);
    s->direction = safe_normalize(d);
    s->end = with_w(to, std::sqrt(dot(d, d)));
}

// The motion, direction, end and length in end.w must change together, or later tests would see a
// mixed sweep.
void shorten_sweep(moving_sphere* s, const vec4& to) {
    const vec4 m = with_w(to - s->start, 0.0f);
    s->motion = m;
    s->direction = safe_normalize(m);
    s->end = with_w(s->start + m, std::sqrt(dot(m, m)));
}

// The frame every whole-world query shares: claim, clear, sets, instances, primitives. `on_set` and
// `on_instance` run after an accepted hit (the shortening rules of each query).
template <typename SetWalk, typename InstanceCall, typename PrimitiveWalk, typename OnSet, typename OnInstance>
int world_query(hit_result* result, SetWalk&& set_walk, InstanceCall&& instance_call, PrimitiveWalk&& primitive_walk,
                OnSet&& on_set, OnInstance&& on_instance) {
    // The claim is taken before any set is walked and handed to the primitive walk at the end.
    const int32_t claim = primitives_begin_query();
    result->flags = 0;
    result->distance = kFloatMax;
    // Each round clears the lowest set bit, so 0b1010 visits slot 1 and then slot 3.
    for (uint32_t live = live_set_slots(); live != 0; live &= live - 1) {
        const int slot = std::countr_zero(live);
        uint32_t word = 0;
        const void* set = set_slot_data(slot, &word);
        if (set == nullptr || (word & kHandleOff) != 0) continue;
        attached_walker aw(set, word);
        hit_result scratch{};
        // The comparison is strict, so on equal distances the earlier set or instance keeps the
        // result. The result must be written before the callback runs, because the shortening
        // callbacks read its position.
        if (set_walk(aw.w, &scratch) && result->distance > scratch.distance) {
            *result = scratch;
            on_set();
        }
    }
    for (const instance_node* node = first_instance(); node != nullptr; node = node->next) {
        hit_result scratch{};
        // The distance is compared as measured in the instance's space, so the ranking relies on
        // to_local keeping lengths.
        if (instance_call(node, &scratch) && result->distance > scratch.distance) {
            accept_instance_hit(result, node, scratch);
            on_instance();
        }
    }
    // Primitives receive the result itself, not a scratch, so the best set or instance hit is
    // already in it when they run.
    primitive_walk(claim);
    return (result->flags & kHitFlag) ? 1 : 0;
}

// The single-handle frame: a primitive's virtual slot, an instance's recursion, or a set's walk.
template <typename PrimitiveCall, typename InstanceCall, typename SetWalk>
int handle_query(hit_result* result, uint32_t mask, uint32_t handle, PrimitiveCall&& primitive_call,
                 InstanceCall&& instance_call, SetWalk&& set_walk) {
    result->flags = 0;
    result->distance = kFloatMax;
    // The invalid handle is ruled out before its bits are read as a primitive or instance kind.
    if (handle == kInvalidHandle) return 0;
    if (handle & kHandlePrimitive) {
        const ct_primitive* p = find_primitive(handle);
        if (p == nullptr || (p->mask & mask) == 0) return 0;
        return primitive_call(p) ? 1 : 0;
    }
    if (handle & kHandleInstance) {
        const instance_node* node = instance_of_handle(handle);
        if (node == nullptr) return 0;
        if (!instance_call(node)) return 0;
        // Source and destination are the same record. In nested instances each level applies its
        // own node as the recursion unwinds, so the hit climbs out one space at a time.
        transform_hit(result, node, result);
        result->normal.w = 0.0f;
        return 1;
    }
    const void* set = set_of_handle(handle);
    if (set == nullptr) return 0;
    attached_walker aw(set, handle);
    return set_walk(aw.w) ? 1 : 0;
}

}  // namespace world_queries
}  // namespace

int ray_cast(hit_result* result, const ray& r, uint32_t mask) {
    using namespace world_queries;
    // A ray has no end to pull in, so both callbacks are empty and the distance comparison alone
    // picks the nearest hit.
    return world_query(
        result, [&](set_walker& w, hit_result* scratch) { return w.ray_cast(scratch, r, mask); },
        [&](const instance_node* n, hit_result* scratch) {
            return ray_cast_handle(scratch, instance_ray(n->to_local, r), mask, n->target);
        },
        [&](int32_t claim) { primitives_ray_cast(claim, result, r, mask); }, [] {}, [] {});
}

int segment_cast(hit_result* result, const segment& s, uint32_t mask) {
    using namespace world_queries;
    // The lambdas hold q by reference, so shortening this copy narrows what later sets, instances
    // and primitives see, while the caller's segment stays as it was.
    segment q = s;
    return world_query(
        result, [&](set_walker& w, hit_result* scratch) { return w.segment_cast(scratch, q, mask); },
        [&](const instance_node* n, hit_result* scratch) {
            return segment_cast_handle(scratch, instance_segment(n->to_local, q), mask, n->target);
        },
        [&](int32_t claim) { primitives_segment_cast(claim, result, q, mask); },
        [&] { shorten_segment(&q, result->position); }, [&] { shorten_segment(&q, result->position); });
}

int sphere_overlap(hit_result* result, const sphere& s, uint32_t mask) {
    using namespace world_queries;
    return world_query(
        result, [&](set_walker& w, hit_result* scratch) { return w.sphere_overlap(scratch, s, mask); },
        [&](const instance_node* n, hit_result* scratch) {
            return sphere_overlap_handle(scratch, sphere{instance_point(n->to_local, s.centre)}, mask, n->target);
        },
        [&](int32_t claim) { primitives_sphere_overlap(claim, result, s.centre, mask); }, [] {}, [] {});
}

int sphere_sweep(hit_result* result, const moving_sphere& s, uint32_t mask) {
    using namespace world_queries;
    // Set hits shorten this copy, but instance hits do not. Later instances are still ranked by
    // distance, so a farther one cannot replace a nearer hit.
    moving_sphere q = s;
    return world_query(
        result, [&](set_walker& w, hit_result* scratch) { return w.sphere_sweep(scratch, q, mask); },
        [&](const instance_node* n, hit_result* scratch) {
            return sphere_sweep_handle(scratch, instance_moving_sphere(n->to_local, q), mask, n->target);
        },
        [&](int32_t claim) { primitives_sphere_sweep(claim, result, q, mask); },
        [&] { shorten_sweep(&q, result->position); }, [] {});
}

int ground_cast(hit_result* result, const vec4& point, uint32_t mask) {
    using namespace world_queries;
    return world_query(
        result, [&](set_walker& w, hit_result* scratch) { return w.ground_cast(scratch, point, mask); },
        [&](const instance_node* n, hit_result* scratch) {
            // World down may point anywhere in a rotated instance, so the target gets a general
            // ray query instead of the straight-down one used for sets.
            const ray local{instance_point(n->to_local, point), instance_direction(n->to_local, kDown)};
            return ray_cast_handle(scratch, local, mask, n->target);
        },
        [&](int32_t claim) { primitives_ray_cast(claim, result, ray{point, kDown}, mask); }, [] {}, [] {});
}

bool point_probe(const vec4& point, uint32_t mask, vec4* hit_point, vec4* normal) {
    hit_result result{};
    if (ground_cast(&result, point, mask) == 0) return false;
    // Either output may be null. The w lanes are set to 1 for a point and 0 for a direction.
    if (hit_point != nullptr) *hit_point = vec4{result.point.x, result.point.y, result.point.z, 1.0f};
    if (normal != nullptr) *normal = vec4{result.normal.x, result.normal.y, result.normal.z, 0.0f};
    return true;
}

int ray_cast_handle(hit_result* result, const ray& r, uint32_t mask, uint32_t handle) {
    using namespace world_queries;
    // The recursion reuses the same result; the inner call resets it, and this frame then moves a
    // hit into the caller's space.
    return handle_query(
        result, mask, handle, [&](const ct_primitive* p) { return p->cast_ray(result, r); },
        [&](const instance_node* n) { return ray_cast_handle(result, instance_ray(n->to_local, r), mask, n->target); },
        [&](set_walker& w) { return w.ray_cast(result, r, mask); });
}

int segment_cast_handle(hit_result* result, const segment& s, uint32_t mask, uint32_t handle) {
    using namespace world_queries;
    return handle_query(
        result, mask, handle, [&](const ct_primitive* p) { return p->cast_segment(result, s); },
        [&](const instance_node* n) {
            return segment_cast_handle(result, instance_segment(n->to_local, s), mask, n->target);
        },
        [&](set_walker& w) { return w.segment_cast(result, s, mask); });
}

int sphere_overlap_handle(hit_result* result, const sphere& s, uint32_t mask, uint32_t handle) {
    using namespace world_queries;
    return handle_query(
        result, mask, handle, [&](const ct_primitive* p) { return p->overlap_sphere(result, s); },
        [&](const instance_node* n) {
            return sphere_overlap_handle(result, sphere{instance_point(n->to_local, s.centre)}, mask, n->target);
        },
        [&](set_walker& w) { return w.sphere_overlap(result, s, mask); });
}

int sphere_sweep_handle(hit_result* result, const moving_sphere& s, uint32_t mask, uint32_t handle) {
    using namespace world_queries;
    return handle_query(
        result, mask, handle, [&](const ct_primitive* p) { return p->sweep_sphere(result, s); },
        [&](const instance_node* n) {
            return sphere_sweep_handle(result, instance_moving_sphere(n->to_local, s), mask, n->target);
        },
        [&](set_walker& w) { return w.sphere_sweep(result, s, mask); });
}

int ground_cast_handle(hit_result* result, const vec4& point, uint32_t mask, uint32_t handle) {
    using namespace world_queries;
    return handle_query(
        result, mask, handle, [&](const ct_primitive* p) { return p->cast_ray(result, ray{point, kDown}); },
        [&](const instance_node* n) {
            // Down is turned into the instance's space, so this recursion continues as a ray cast
            // and not as a ground cast.
            const ray local{instance_point(n->to_local, point), instance_direction(n->to_local, kDown)};
            return ray_cast_handle(result, local, mask, n->target);
        },
        [&](set_walker& w) { return w.ground_cast(result, point, mask); });
}

}  // namespace ct

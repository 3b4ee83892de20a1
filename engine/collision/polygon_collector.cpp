/*
 * Copies the collision polygons that meet one query shape into the collector's flat buffer, in
 * world space. The entry points wrap their shape in a query object and run it either over the
 * whole world (sets, then instances, then primitives) or over one handle, and accepted polygons
 * end in add_record. For an instance the query is moved into its local space, the placed set is
 * scanned there and the results are moved back out. The gather forms bracket this with start and
 * finish; the collect forms append to what the collector holds and need a buffer already in place.
 * A full buffer stops the adding without an error, so the count ends at the capacity.
 */
#include "engine/collision/polygon_collector.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/collision/collision_set.h"
#include "engine/collision/collision_world.h"
#include "engine/collision/instance_space.h"
#include "engine/collision/oriented_point.h"
#include "engine/collision/primitive_pool.h"
#include "engine/collision/primitive_tree.h"
#include "engine/collision/query_shapes.h"
#include "engine/collision/set_walker.h"
#include "engine/collision/shape_math.h"
#include "engine/system/debug_output.h"

namespace ct {

namespace {
namespace polygon_collector_impl {

// Placement for geometry already in world space: directly reached sets and primitives go through
// the same add_record path as instances and come out unmoved.
const vec4 kIdentity[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// A null buffer becomes the world's scratch record area, but only on the thread it belongs to.
void take_buffer(polygon_collector* c) {
    // Once taken, the scratch area stays in the collector, so later gathers return here and keep
    // the capacity found the first time.
    if (c->buffer != nullptr) return;
    if (!world_records_belong_to_caller()) {
        vqd::debug_print("collision: a gather without a buffer on a thread that does not own the scratch records\n");
        // The buffer is still null, so full() holds from the start and the gather runs through
        // with a count of 0.
        c->capacity = 0;
        return;
    }
    uint32_t n = 0;
    uint8_t* records = world_records(&n);
    // Without a record area the buffer stays null; full() tests that before the capacity, so the
    // capacity's value does not matter here.
    if (records == nullptr) return;
    c->buffer = reinterpret_cast<gathered_polygon*>(records);
    c->capacity = n;
}

// A null buffer counts as full, so a collector without storage needs no separate check before an
// append.
bool full(const polygon_collector* c) { return c->buffer == nullptr || c->count >= c->capacity; }

// Appends one polygon moved by the placement (corners as points, the normal by the rotation rows).
bool add_record(polygon_collector* c, const vec4* placement, const vec4& normal, const vec4* corner, int corners,
                uint32_t kind, uint32_t attribute, uint32_t mask, uint32_t flags) {
    if (full(c)) return false;
    gathered_polygon& g = c->buffer[c->count++];
    g.normal = with_w(instance_direction(placement, normal), 0.0f);
    for (int k = 0; k < corners; ++k) g.corner[k] = with_w(instance_point(placement, corner[k]), 0.0f);
    // The plane constant has to be measured after the move, because a translation changes it: a
    // corner at height 2 with an upward normal, raised by 3, gives 5. The w components were
    // cleared above so nothing stale takes part in it.
    g.corner[0].w = dot(g.normal, g.corner[0]);
    // Comes after the plane constant is stored so that the copy carries it too. The repeated
    // corner also lets finish loop over four corners for both kinds without widening a triangle's
    // box.
    if (corners == 3) g.corner[3] = g.corner[0];
    g.kind = kind;
    g.attribute = attribute;
    g.mask = mask;
    g.flags = flags;
    // Only finish fills the bounds. Records appended by the collect forms therefore hold zeros
    // here and not whatever the buffer contained before.
    g.bounds_centre = vec4{};
    g.bounds_half = vec4{};
    return true;
}

// The records of one set that pass the shape, by a leaf scan in cell order or a flood from the leaf of
// the shape's centre.
template <typename Query>
void set_pass(polygon_collector* c, const void* set, uint32_t handle, const Query& q, const vec4* placement,
              bool by_flood, uint32_t mask) {
    set_walker w{};
    w.reset();
    w.attach(set, handle);
    // Cells are numbered from 1 and cell 1 is the root, so one cube test can reject the whole set
    // before any cell is visited.
    if (!q.cube(cell_cube(w.cells[1]))) return;
    // Tests one leaf's polygons and returns false only when a candidate turns up with no room
    // left, which tells the caller to stop.
    const auto leaf = [&](const set_cell& cell) {
        // A leaf lists its triangles and its quadrangles as two index ranges into the same polygon
        // and attribute arrays; run 0 takes the triangles, run 1 the quadrangles.
        for (int run = 0; run < 2; ++run) {
            const uint32_t first = run == 0 ? cell.first_triangle : cell.first_quad;
            const uint32_t count = run == 0 ? cell.triangle_count : cell.quad_count;
            for (uint32_t k = 0; k < count; ++k) {
                const uint32_t i = first + k;
                const set_polygon& p = w.polygons[i];
                // The tests go from cheap to costly: the mask, then the bounding sphere, and only
                // then are the corners built for the exact polygon test.
                if ((p.mask & mask) == 0 || !q.bound(w.polygon_sphere(i))) continue;
                if (full(c)) return false;
                if (run == 0) {
                    triangle t;
                    w.fill_triangle(i, &t);
                    if (q.polygon(t)) {
                        add_record(c, placement, t.normal, t.corner, 3, kGatheredTriangle, w.attributes[i], p.mask,
                                   p.flags);
                    }
                } else {
                    quadrangle r;
                    w.fill_quad(i, &r);
                    if (q.polygon(r)) {
                        add_record(c, placement, r.normal, r.corner, 4, kGatheredQuadrangle, w.attributes[i], p.mask,
                                   p.flags);
                    }
                }
            }
        }
        return true;
    };
    if (by_flood) {
        // The walker only points at the visited marks and the stack held in this local, so it must
        // stay alive until the flood returns. The flood starts in the leaf found by descending
        // from the root towards the query's centre.
        set_flood_space space;
        w.visited = space.visited;
        w.cell_stack = space.stack;
        w.flood(w.descend(1, q.centre()), [&](const set_cell& cell) { return q.cube(cell_cube(cell)); }, leaf);
        return;
    }
    // The scan runs over the cell array itself instead of descending the tree. The upper bound is
    // inclusive because numbering starts at 1, and a cell whose first child is 0 is a leaf; inner
    // cells are skipped.
    for (uint32_t n = 1; n <= w.cell_count; ++n) {
        const set_cell& cell = w.cells[n];
        if (cell.child[0] != 0 || !q.cube(cell_cube(cell))) continue;
        if (!leaf(cell)) return;
    }
}

// A primitive in world space: a quadrangle whole, a box by its faces, a sphere never.
template <typename Query>
bool primitive_step(polygon_collector* c, const Query& q, const ct_primitive* p) {
    if (p->kind == kPrimitiveQuadrangle) {
        if (q.polygon(p->shape.quad)) {
            // Only the top four bits of the state reach the record's flags: a state of 0x30000005
            // is stored as 0x30000000.
            add_record(c, kIdentity, p->shape.quad.normal, p->shape.quad.corner, 4, kGatheredQuadrangle, p->attribute,
                       p->mask, p->state & 0xF0000000u);
        }
    } else if (p->kind == kPrimitiveAabox || p->kind == kPrimitiveOrbox) {
        // Room is checked before each face, so a box can be gathered in part: with two places
        // left, at most two of its faces are stored.
        for (int face = 0; face < 6 && !full(c); ++face) {
            quadrangle f;
            box_primitive_face(*p, face, &f);
            if (q.polygon(f)) {
                add_record(c, kIdentity, f.normal, f.corner, 4, kGatheredQuadrangle, p->attribute, p->mask,
                           kGatheredBoxFaceFlags);
            }
        }
    }
    // False once the buffer is full, even if this primitive added nothing. The primitive walk
    // receives this as its callback's result.
    return !full(c);
}

// Carries the collector and the query through the walk's untyped pointer, since the callbacks
// capture nothing. It holds plain pointers to the caller's objects and is valid only during the
// walk.
template <typename Query>
struct walk_context {
    polygon_collector* c;
    const Query* q;
};

template <typename Query>
void primitive_walk(int32_t claim, polygon_collector* c, const Query& q, uint32_t mask) {
    // The two callbacks get different pointers: the node box test receives the query itself, the
    // primitive step receives this context. Mixing them up would compile, because both arrive as
    // void pointers.
    walk_context<Query> ctx{c, &q};
    primitives_walk(
        claim, mask, [](const aabox& b, const void* t) { return static_cast<const Query*>(t)->node(b); }, &q,
        [](const ct_primitive* p, void* v) {
            auto* x = static_cast<walk_context<Query>*>(v);
            return primitive_step(x->c, *x->q, p);
        },
        &ctx);
}

// The per-handle pass: `local` runs the set pass of the query moved into an instance's space.
template <typename Query, typename Local>
void handle_pass(polygon_collector* c, const Query& q, bool by_flood, uint32_t mask, uint32_t handle, Local&& local) {
    if (handle == kInvalidHandle) return;
    // The primitive bit is tested first and the instance bit second; a handle with neither is
    // looked up as a set.
    if (handle & kHandlePrimitive) {
        const ct_primitive* p = find_primitive(handle);
        // The mask is tested here because primitive_step does not look at it; in the world pass
        // the mask is handed to the walk instead.
        if (p != nullptr && (p->mask & mask) != 0) primitive_step(c, q, p);
        return;
    }
    if (handle & kHandleInstance) {
        const instance_node* node = instance_of_handle(handle);
        if (node == nullptr) return;
        // Only a set placed by the instance is gathered.
        const void* set = (node->target & (kHandlePrimitive | kHandleInstance)) ? nullptr : set_of_handle(node->target);
        if (set == nullptr) return;
        // `local` brings its own collector, mask and traversal choice, so by_flood and the mask
        // given here affect only directly reached sets and primitives.
        local(node, set);
        return;
    }
    const void* set = set_of_handle(handle);
    if (set != nullptr) set_pass(c, set, handle, q, kIdentity, by_flood, mask);
}

template <typename Query, typename Local>
void world_pass(polygon_collector* c, const Query& q, bool by_flood, uint32_t mask, Local&& local) {
    // The order of the three parts decides what is lost when the buffer is too small: sets fill it
    // first, then instances, and primitives get what is left.
    const int32_t claim = primitives_begin_query();
    // Each bit is one live slot, and live & (live - 1) clears the lowest one: for binary 1010 the
    // loop visits slot 1, then slot 3.
    for (uint32_t live = live_set_slots(); live != 0; live &= live - 1) {
        const int slot = std::countr_zero(live);
        uint32_t word = 0;
        const void* set = set_slot_data(slot, &word);
        // The slot's word serves twice: its off bit excludes a switched-off set, and the word is
        // then passed on as the set's handle.
        if (set == nullptr || (word & kHandleOff) != 0) continue;
        set_pass(c, set, word, q, kIdentity, by_flood, mask);
    }
    for (const instance_node* node = first_instance(); node != nullptr; node = node->next) {
        // Going by the node's handle reuses the lookup of the single-handle pass, so an instance
        // is treated the same either way.
        handle_pass(c, q, by_flood, mask, node->handle, local);
    }
    primitive_walk(claim, c, q, mask);
}

// Resets the list but leaves the options alone, so the caller's choice of bounds lasts from one
// gather to the next.
void start(polygon_collector* c) {
    take_buffer(c);
    c->centre = vec4{};
    c->half = vec4{};
    c->count = 0;
}

// Per-record and overall boxes of the corners, when the collector asks for them.
uint32_t finish(polygon_collector* c) {
    // On an empty list the zero box from start is kept; going on would leave the inverted limits
    // below in the result.
    if (c->count == 0 || (c->options & kCollectorBounds) == 0) return c->count;
    // Starts inverted, so the first record replaces both limits on every axis.
    vec4 all_lo = splat(kFloatMax), all_hi = splat(-kFloatMax);
    for (uint32_t i = 0; i < c->count; ++i) {
        gathered_polygon& g = c->buffer[i];
        vec4 lo = g.corner[0], hi = g.corner[0];
        for (int k = 1; k < 4; ++k) {
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::fmin(lo[a], g.corner[k][a]);
                hi[a] = std::fmax(hi[a], g.corner[k][a]);
            }
        }
        // lo and hi began as copies of corner 0 and still carry its plane constant in w; with_w
        // overwrites it here and in the centre below. With w at 0 the dot product is the squared
        // length of the half extents: (3, 4, 0) gives a radius of 5.
        const vec4 half = with_w((hi - lo) * 0.5f, 0.0f);
        g.bounds_centre = with_w((lo + hi) * 0.5f, std::sqrt(dot(half, half)));
        g.bounds_half = half;
        for (int a = 0; a < 3; ++a) {
            all_lo[a] = std::fmin(all_lo[a], lo[a]);
            all_hi[a] = std::fmax(all_hi[a], hi[a]);
        }
    }
    const vec4 half = with_w((all_hi - all_lo) * 0.5f, 0.0f);
    c->centre = with_w((all_lo + all_hi) * 0.5f, std::sqrt(dot(half, half)));
    c->half = half;
    return c->count;
}

// The local forms of the four shapes for an instance: boxes become oriented boxes.
auto aabox_local(polygon_collector* c, const aabox& box, uint32_t mask) {
    // Copies the box and keeps the collector as a pointer, so the box passed in need not outlive
    // the call but the collector must.
    return [=](const instance_node* node, const void* set) {
        orbox local;
        TransformOrientedPoint(&local, box, node->to_local);
        // The scan runs in the set's own space with the moved box, and to_world then takes each
        // accepted polygon back. False selects the leaf scan, as for sets reached directly.
        set_pass(c, set, node->target, orbox_query{local}, node->to_world, false, mask);
    };
}
auto orbox_local(polygon_collector* c, const orbox& box, uint32_t mask) {
    return [=](const instance_node* node, const void* set) {
        orbox local;
        PoseTransformByMatrix(&local, box, node->to_local);
        set_pass(c, set, node->target, orbox_query{local}, node->to_world, false, mask);
    };
}
auto quadrangle_local(polygon_collector* c, const quadrangle& q, uint32_t mask) {
    return [=](const instance_node* node, const void* set) {
        // The query is built from the already moved quadrangle, so whatever it derives from the
        // shape is in the set's space. The flood is used here as in the direct case.
        set_pass(c, set, node->target, quadrangle_query(instance_quadrangle(node->to_local, q)), node->to_world, true,
                 mask);
    };
}
auto sphere_local(polygon_collector* c, const sphere& s, uint32_t mask) {
    return [=](const instance_node* node, const void* set) {
        set_pass(c, set, node->target, sphere_query{sphere{instance_point(node->to_local, s.centre)}}, node->to_world,
                 true, mask);
    };
}

}  // namespace polygon_collector_impl
}  // namespace

// Corner 0 keeps the plane constant in its w. A triangle record yields a quadrangle whose last
// edge has zero length, as corner 3 repeats corner 0.
quadrangle gathered_quadrangle(const gathered_polygon& g) {
    quadrangle q;
    q.normal = g.normal;
    for (int k = 0; k < 4; ++k) q.corner[k] = g.corner[k];
    return q;
}

// Takes the first three corners whatever the record's kind; for a quadrangle record that is only
// the half cut off by the diagonal from corner 0 to corner 2.
triangle gathered_triangle(const gathered_polygon& g) {
    triangle t;
    t.normal = g.normal;
    for (int k = 0; k < 3; ++k) t.corner[k] = g.corner[k];
    return t;
}

// Replaces the earlier contents, since start sets the count to 0, and returns the full count.
uint32_t gather_aabox(polygon_collector* c, const aabox& box, uint32_t mask) {
    using namespace polygon_collector_impl;
    start(c);
    world_pass(c, aabox_query{box}, false, mask, aabox_local(c, box, mask));
    return finish(c);
}

uint32_t gather_aabox_handle(polygon_collector* c, const aabox& box, uint32_t mask, uint32_t handle) {
    using namespace polygon_collector_impl;
    start(c);
    handle_pass(c, aabox_query{box}, false, mask, handle, aabox_local(c, box, mask));
    return finish(c);
}

// Leaves out start and finish: earlier records stay, a null buffer is not replaced, and neither
// the new records nor the overall box get bounds. A count going from 10 to 14 returns 4.
uint32_t collect_aabox(polygon_collector* c, const aabox& box, uint32_t mask) {
    using namespace polygon_collector_impl;
    const uint32_t before = c->count;
    world_pass(c, aabox_query{box}, false, mask, aabox_local(c, box, mask));
    return c->count - before;
}

uint32_t collect_aabox_handle(polygon_collector* c, const aabox& box, uint32_t mask, uint32_t handle) {
    using namespace polygon_collector_impl;
    const uint32_t before = c->count;
    handle_pass(c, aabox_query{box}, false, mask, handle, aabox_local(c, box, mask));
    return c->count - before;
}

uint32_t gather_orbox(polygon_collector* c, const orbox& box, uint32_t mask) {
    using namespace polygon_collector_impl;
    start(c);
    // Directly reached sets and primitives are tested with the box as given; only the instances
    // need the moved copy.
    world_pass(c, orbox_query{box}, false, mask, orbox_local(c, box, mask));
    return finish(c);
}

uint32_t gather_orbox_handle(polygon_collector* c, const orbox& box, uint32_t mask, uint32_t handle) {
    using namespace polygon_collector_impl;
    start(c);
    handle_pass(c, orbox_query{box}, false, mask, handle, orbox_local(c, box, mask));
    return finish(c);
}

uint32_t collect_orbox(polygon_collector* c, const orbox& box, uint32_t mask) {
    using namespace polygon_collector_impl;
    const uint32_t before = c->count;
    world_pass(c, orbox_query{box}, false, mask, orbox_local(c, box, mask));
    return c->count - before;
}

uint32_t collect_orbox_handle(polygon_collector* c, const orbox& box, uint32_t mask, uint32_t handle) {
    using namespace polygon_collector_impl;
    const uint32_t before = c->count;
    handle_pass(c, orbox_query{box}, false, mask, handle, orbox_local(c, box, mask));
    return c->count - before;
}

uint32_t gather_quadrangle(polygon_collector* c, const quadrangle& q, uint32_t mask) {
    using namespace polygon_collector_impl;
    start(c);
    // True selects the flood, which starts at the leaf of the quadrangle's centre.
    world_pass(c, quadrangle_query(q), true, mask, quadrangle_local(c, q, mask));
    return finish(c);
}

uint32_t gather_quadrangle_handle(polygon_collector* c, const quadrangle& q, uint32_t mask, uint32_t handle) {
    using namespace polygon_collector_impl;
    start(c);
    handle_pass(c, quadrangle_query(q), true, mask, handle, quadrangle_local(c, q, mask));
    return finish(c);
}

uint32_t collect_quadrangle(polygon_collector* c, const quadrangle& q, uint32_t mask) {
    using namespace polygon_collector_impl;
    // The count must be read before the pass, as the pass advances it directly in the collector.
    const uint32_t before = c->count;
    world_pass(c, quadrangle_query(q), true, mask, quadrangle_local(c, q, mask));
    return c->count - before;
}

uint32_t collect_quadrangle_handle(polygon_collector* c, const quadrangle& q, uint32_t mask, uint32_t handle) {
    using namespace polygon_collector_impl;
    const uint32_t before = c->count;
    handle_pass(c, quadrangle_query(q), true, mask, handle, quadrangle_local(c, q, mask));
    return c->count - before;
}

uint32_t gather_polygons(polygon_collector* c, const sphere& s, uint32_t mask) {
    using namespace polygon_collector_impl;
    start(c);
    world_pass(c, sphere_query{s}, true, mask, sphere_local(c, s, mask));
    return finish(c);
}

uint32_t gather_polygons_handle(polygon_collector* c, const sphere& s, uint32_t mask, uint32_t handle) {
    using namespace polygon_collector_impl;
    start(c);
    // The handle alone decides which form runs: the sphere as given for a primitive or a set, the
    // moved one for an instance.
    handle_pass(c, sphere_query{s}, true, mask, handle, sphere_local(c, s, mask));
    return finish(c);
}

uint32_t collect_sphere(polygon_collector* c, const sphere& s, uint32_t mask) {
    using namespace polygon_collector_impl;
    const uint32_t before = c->count;
    world_pass(c, sphere_query{s}, true, mask, sphere_local(c, s, mask));
    return c->count - before;
}

uint32_t collect_sphere_handle(polygon_collector* c, const sphere& s, uint32_t mask, uint32_t handle) {
    using namespace polygon_collector_impl;
    const uint32_t before = c->count;
    handle_pass(c, sphere_query{s}, true, mask, handle, sphere_local(c, s, mask));
    return c->count - before;
}

}  // namespace ct

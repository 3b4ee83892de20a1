/*
 * Answers whether anything blocks a segment or box, and hands polygons that meet a box, quadrangle
 * or sphere to a callback. Both jobs go over sets, instances and primitives, with one frame for
 * the whole world and one for a single handle. Query objects supply a cell test, a bounding-sphere
 * test and an exact polygon test, applied from coarse to fine. Blocking tests stop at the first
 * yes, while a visit can be ended by the callback during a set pass. Instances move the query into
 * their own space and recurse on their target, where an axis-aligned box continues as an oriented
 * one.
 */
#include "engine/collision/world_visitors.h"

#include <bit>
#include <cmath>

#include "engine/collision/collision_set.h"
#include "engine/collision/collision_world.h"
#include "engine/collision/instance_space.h"
#include "engine/collision/oriented_point.h"
#include "engine/collision/primitive_pool.h"
#include "engine/collision/primitive_tree.h"
#include "engine/collision/query_shapes.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/collision/set_walker.h"
#include "engine/collision/shape_math.h"

namespace ct {

namespace {
namespace world_visitors {

const set_walker& attached(set_walker& w, const void* set, uint32_t handle) {
    w.reset();
    w.attach(set, handle);
    return w;
}

// A segment in an instance's space: the start moved, the direction turned, the end at the same length.
segment local_segment(const instance_node* n, const segment& s) {
    // The end is rebuilt from the turned direction and the length in end.w, so that length must be
    // valid. A start of (1,0,0), a direction of (0,0,1) and a length of 5 give the end (1,0,5)
    // with w = 5.
    const vec4 start = instance_point(n->to_local, s.start);
    const vec4 dir = instance_direction(n->to_local, s.direction);
    return segment{start, dir, with_w(start + dir * s.end.w, s.end.w)};
}

// An instance may be rotated, so the box's faces need not line up with the local axes and the
// result has to be an oriented box.
orbox local_aabox(const instance_node* n, const aabox& box) {
    orbox out;
    TransformOrientedPoint(&out, box, n->to_local);
    return out;
}

orbox local_orbox(const instance_node* n, const orbox& box) {
    orbox out;
    PoseTransformByMatrix(&out, box, n->to_local);
    return out;
}

// ---- Blocking tests ----

bool primitive_blocks_segment(const ct_primitive* p, const segment& s) {
    switch (p->kind) {
        case kPrimitiveQuadrangle:
            // A quadrangle blocks from its front only: a direction of (0,-1,0) against a normal of
            // (0,1,0) gives -1 and is tested, while the opposite direction gives 1 and passes
            // through.
            return dot(s.direction, p->shape.quad.normal) < 0.0f && test_segment_quad(s, p->shape.quad) != 0;
        case kPrimitiveAabox: return test_segment_aabb(s, p->shape.box) != 0;
        case kPrimitiveOrbox: return test_segment_obb(p->shape.obox, s) != 0;
        case kPrimitiveSphere: {
            const vec4 c = p->shape.ball.centre;
            // The ball blocks when the segment point nearest its centre is within the radius in w;
            // an exact touch counts.
            return distance_sq(closest_point_segment(c, s), c) <= c.w * c.w;
        }
        default: return false;
    }
}

bool primitive_blocks_aabox(const ct_primitive* p, const aabox& box) {
    switch (p->kind) {
        case kPrimitiveQuadrangle: return test_aabb_quad(box, p->shape.quad) != 0;
        case kPrimitiveAabox: return aaboxes_overlap(box, p->shape.box);
        case kPrimitiveOrbox: return test_aabb_obb(box, p->shape.obox) != 0;
        case kPrimitiveSphere: {
            const vec4 c = p->shape.ball.centre;
            return distance_sq_to_aabox(c, box) <= c.w * c.w;
        }
        default: return false;
    }
}

bool primitive_blocks_orbox(const ct_primitive* p, const orbox& box) {
    switch (p->kind) {
        case kPrimitiveQuadrangle: return test_obb_quad(box, p->shape.quad) != 0;
        // The primitive is the axis-aligned operand here and the query the oriented one, so the
        // argument order is the reverse of the call in primitive_blocks_aabox.
        case kPrimitiveAabox: return test_aabb_obb(p->shape.box, box) != 0;
        case kPrimitiveOrbox: return test_obb_obb(p->shape.obox, box) != 0;
        case kPrimitiveSphere: {
            const vec4 c = p->shape.ball.centre;
            // The box point nearest the ball's centre decides; a centre inside the box gives
            // distance 0.
            return distance_sq(c, ClampPointToOrientedBox(c, box)) <= c.w * c.w;
        }
        default: return false;
    }
}

// A set pass that answers 1 at the first polygon the query's polygon test accepts, by a leaf scan in
// cell order or a flood from the leaf of the query's centre.
template <typename Query>
bool set_blocks(const void* set, uint32_t handle, const Query& q, uint32_t mask, bool by_flood) {
    set_walker w{};
    attached(w, set, handle);
    // Cell 1 is the root, so a query that misses its cube can touch no polygon of the set.
    if (!q.cube(cell_cube(w.cells[1]))) return false;
    bool found = false;
    // Returns true to carry on and false once a polygon blocks, which is the signal the flood
    // takes. Both loops also check found, so a blocking triangle skips the quadrangles.
    const auto leaf = [&](const set_cell& cell) {
        for (uint32_t k = 0; k < cell.triangle_count && !found; ++k) {
            const uint32_t i = cell.first_triangle + k;
            // The mask and bounding sphere are checked first, so vertices are filled in just for
            // polygons that may really touch the query.
            if ((w.polygons[i].mask & mask) == 0 || !q.bound(w.polygon_sphere(i))) continue;
            triangle t;
            w.fill_triangle(i, &t);
            found = q.polygon(t);
        }
        for (uint32_t k = 0; k < cell.quad_count && !found; ++k) {
            const uint32_t i = cell.first_quad + k;
            if ((w.polygons[i].mask & mask) == 0 || !q.bound(w.polygon_sphere(i))) continue;
            quadrangle r;
            w.fill_quad(i, &r);
            found = q.polygon(r);
        }
        return !found;
    };
    if (by_flood) {
        // The flood needs scratch memory for its visited marks and cell stack. The walker holds
        // pointers into space, so space must outlive the flood call.
        set_flood_space space;
        w.visited = space.visited;
        w.cell_stack = space.stack;
        w.flood(w.descend(1, q.centre()), [&](const set_cell& cell) { return q.cube(cell_cube(cell)); }, leaf);
        return found;
    }
    // Cells are numbered from 1 to cell_count inclusive, and a zero first child marks a leaf. The
    // scan drops the leaf's return value because the loop condition reads found.
    for (uint32_t n = 1; n <= w.cell_count && !found; ++n) {
        const set_cell& cell = w.cells[n];
        if (cell.child[0] == 0 && q.cube(cell_cube(cell))) leaf(cell);
    }
    return found;
}

// The tree walk of a blocking test: nodes and slots by the query's box test, primitives by `blocks`.
template <typename BoxTest, typename Blocks>
int tree_blocks(int32_t claim, uint32_t mask, BoxTest&& box_test, Blocks&& blocks) {
    // The walk takes plain function pointers, so its lambdas capture nothing and reach the
    // callables through this context. It stores addresses and is valid for this call only. Callers
    // pass temporaries: a named callable would deduce a reference type, and a pointer to that does
    // not compile.
    struct context {
        BoxTest* test;
        Blocks* blocks;
        bool found;
    } ctx{&box_test, &blocks, false};
    primitives_walk(
        claim, mask, [](const aabox& b, const void* c) { return (*static_cast<const context*>(c)->test)(b); }, &ctx,
        [](const ct_primitive* p, void* c) {
            auto* x = static_cast<context*>(c);
            x->found = (*x->blocks)(p);
            // The walk continues while nothing blocks, so found keeps the answer of the last
            // primitive tested.
            return !x->found;
        },
        &ctx);
    return ctx.found ? 1 : 0;
}

// The whole-world frame of the blocking tests.
template <typename SetTest, typename InstanceTest, typename TreeTest>
int world_blocks(SetTest&& set_test, InstanceTest&& instance_test, TreeTest&& tree_test) {
    for (uint32_t live = live_set_slots(); live != 0; live &= live - 1) {
        const int slot = std::countr_zero(live);
        uint32_t word = 0;
        const void* set = set_slot_data(slot, &word);
        if (set == nullptr || (word & kHandleOff) != 0) continue;
        // The set is passed on by its handle word, and the handle version of the test looks it up
        // again.
        if (set_test(word)) return 1;
    }
    for (const instance_node* node = first_instance(); node != nullptr; node = node->next) {
        if (instance_test(node)) return 1;
    }
    // The primitive claim is taken only after every set and instance has answered no.
    return tree_test(primitives_begin_query());
}

// The one-handle frame of the blocking tests.
template <typename PrimitiveTest, typename InstanceTest, typename SetTest>
int handle_blocks(uint32_t mask, uint32_t handle, PrimitiveTest&& primitive_test, InstanceTest&& instance_test,
                  SetTest&& set_test) {
    if (handle == kInvalidHandle) return 0;
    if (handle & kHandlePrimitive) {
        const ct_primitive* p = find_primitive(handle);
        // The mask is applied here for primitives alone; the instance and set lambdas carry it
        // further down themselves.
        return p != nullptr && (p->mask & mask) != 0 && primitive_test(p) ? 1 : 0;
    }
    if (handle & kHandleInstance) {
        const instance_node* node = instance_of_handle(handle);
        return node != nullptr && instance_test(node) ? 1 : 0;
    }
    const void* set = set_of_handle(handle);
    return set != nullptr && set_test(set) ? 1 : 0;
}

// ---- Visitors ----

struct visit_target {
    visit_callback fn;
    uint64_t user;
};

// The set pass of a visitor: 1 when it ran to the end (or the shape missed the root), 0 when the callback
// ended it.
template <typename Query>
int set_visit(const void* set, uint32_t handle, const Query& q, const visit_target& v, uint32_t mask) {
    set_walker w{};
    attached(w, set, handle);
    // Missing the root returns 1, the same as a full pass, so the world visit moves on to the next
    // set.
    if (!q.cube(cell_cube(w.cells[1]))) return 1;
    for (uint32_t n = 1; n <= w.cell_count; ++n) {
        const set_cell& cell = w.cells[n];
        if (cell.child[0] != 0 || !q.cube(cell_cube(cell))) continue;
        for (uint32_t k = 0; k < cell.triangle_count; ++k) {
            const uint32_t i = cell.first_triangle + k;
            if ((w.polygons[i].mask & mask) == 0 || !q.bound(w.polygon_sphere(i))) continue;
            triangle t;
            w.fill_triangle(i, &t);
            // The callback runs only for polygons that pass the exact test, and its zero return
            // ends the pass. It gets the address of a local, so it must copy the polygon to keep
            // it. Polygon records, spheres and attributes share the index i.
            if (q.polygon(t) && v.fn(v.user, handle, w.attributes[i], kVisitTriangle, &t) == 0) return 0;
        }
        for (uint32_t k = 0; k < cell.quad_count; ++k) {
            const uint32_t i = cell.first_quad + k;
            if ((w.polygons[i].mask & mask) == 0 || !q.bound(w.polygon_sphere(i))) continue;
            quadrangle r;
            w.fill_quad(i, &r);
            if (q.polygon(r) && v.fn(v.user, handle, w.attributes[i], kVisitQuadrangle, &r) == 0) return 0;
        }
    }
    return 1;
}

template <typename Query>
void primitive_visit(const ct_primitive* p, const Query& q, const visit_target& v) {
    // A box primitive is offered as six quadrangles and may cause up to six callbacks. Ball
    // primitives cause none. The callback's return value is not read here, so a zero does not stop
    // the remaining faces or primitives.
    if (p->kind == kPrimitiveQuadrangle) {
        if (q.polygon(p->shape.quad)) v.fn(v.user, p->handle, p->attribute, kVisitQuadrangle, &p->shape.quad);
    } else if (p->kind == kPrimitiveAabox || p->kind == kPrimitiveOrbox) {
        for (int face = 0; face < 6; ++face) {
            quadrangle f;
            box_primitive_face(*p, face, &f);
            if (q.polygon(f)) v.fn(v.user, p->handle, p->attribute, kVisitQuadrangle, &f);
        }
    }
}

// The one-handle frame of the visitors; `local` recurses on an instance's target with the query moved.
template <typename Query, typename Local>
int handle_visit(const Query& q, const visit_target& v, uint32_t mask, uint32_t handle, Local&& local) {
    // Zero means that the handle leads to nothing or that the callback ended a set pass. A
    // primitive that exists returns 1 even if the mask excludes it, and an instance returns 1
    // whatever its target's visit returned.
    if (handle == kInvalidHandle) return 0;
    if (handle & kHandlePrimitive) {
        const ct_primitive* p = find_primitive(handle);
        if (p == nullptr) return 0;
        if ((p->mask & mask) != 0) primitive_visit(p, q, v);
        return 1;
    }
    if (handle & kHandleInstance) {
        const instance_node* node = instance_of_handle(handle);
        if (node == nullptr) return 0;
        local(node);
        return 1;
    }
    const void* set = set_of_handle(handle);
    return set != nullptr ? set_visit(set, handle, q, v, mask) : 0;
}

template <typename Query, typename Local>
void world_visit(const Query& q, const visit_target& v, uint32_t mask, Local&& local) {
    for (uint32_t live = live_set_slots(); live != 0; live &= live - 1) {
        const int slot = std::countr_zero(live);
        uint32_t word = 0;
        const void* set = set_slot_data(slot, &word);
        if (set == nullptr || (word & kHandleOff) != 0) continue;
        // A callback that stops inside a set ends the whole visit, instances and primitives
        // included. Past this loop nothing stops it early, as neither of the two remaining loops
        // looks at a result.
        if (set_visit(set, word, q, v, mask) == 0) return;
    }
    for (const instance_node* node = first_instance(); node != nullptr; node = node->next) local(node);
    for (const ct_primitive* p = first_active_primitive(); p != nullptr; p = p->next) {
        if ((p->mask & mask) != 0) primitive_visit(p, q, v);
    }
}

}  // namespace world_visitors
}  // namespace

int primitives_segment_test(int32_t claim, const segment& s, uint32_t mask) {
    using namespace world_visitors;
    // The segment is tested against the tree's boxes first, and the exact shape test runs for the
    // primitives that remain.
    return tree_blocks(
        claim, mask, [&](const aabox& b) { return test_segment_aabb(s, b) != 0; },
        [&](const ct_primitive* p) { return primitive_blocks_segment(p, s); });
}

int primitives_aabox_test(int32_t claim, const aabox& box, uint32_t mask) {
    using namespace world_visitors;
    return tree_blocks(
        claim, mask, [&](const aabox& b) { return aaboxes_overlap(b, box); },
        [&](const ct_primitive* p) { return primitive_blocks_aabox(p, box); });
}

int primitives_orbox_test(int32_t claim, const orbox& box, uint32_t mask) {
    using namespace world_visitors;
    return tree_blocks(
        claim, mask, [&](const aabox& b) { return test_aabb_obb(b, box) != 0; },
        [&](const ct_primitive* p) { return primitive_blocks_orbox(p, box); });
}

int segment_test_handle(const segment& s, uint32_t mask, uint32_t handle) {
    using namespace world_visitors;
    return handle_blocks(
        mask, handle, [&](const ct_primitive* p) { return primitive_blocks_segment(p, s); },
        [&](const instance_node* n) { return segment_test_handle(local_segment(n, s), mask, n->target) != 0; },
        [&](const void* set) {
            set_walker w{};
            attached(w, set, handle);
            // Segments use the walker's own test; the boxes go through set_blocks with a query
            // object.
            return w.segment_test(s, mask) != 0;
        });
}

int segment_test(const segment& s, uint32_t mask) {
    using namespace world_visitors;
    // Sets and instances both go through the handle version, so a set reached directly and one
    // reached through an instance follow the same code.
    return world_blocks([&](uint32_t h) { return segment_test_handle(s, mask, h) != 0; },
                        [&](const instance_node* n) {
                            return segment_test_handle(local_segment(n, s), mask, n->target) != 0;
                        },
                        [&](int32_t claim) { return primitives_segment_test(claim, s, mask); });
}

int orbox_test_handle(const orbox& box, uint32_t mask, uint32_t handle) {
    using namespace world_visitors;
    return handle_blocks(
        mask, handle, [&](const ct_primitive* p) { return primitive_blocks_orbox(p, box); },
        [&](const instance_node* n) { return orbox_test_handle(local_orbox(n, box), mask, n->target) != 0; },
        [&](const void* set) { return set_blocks(set, handle, orbox_block_query(box), mask, true); });
}

int orbox_test(const orbox& box, uint32_t mask) {
    using namespace world_visitors;
    return world_blocks([&](uint32_t h) { return orbox_test_handle(box, mask, h) != 0; },
                        [&](const instance_node* n) {
                            return orbox_test_handle(local_orbox(n, box), mask, n->target) != 0;
                        },
                        [&](int32_t claim) { return primitives_orbox_test(claim, box, mask); });
}

int aabox_test_handle(const aabox& box, uint32_t mask, uint32_t handle) {
    using namespace world_visitors;
    return handle_blocks(
        mask, handle, [&](const ct_primitive* p) { return primitive_blocks_aabox(p, box); },
        [&](const instance_node* n) { return orbox_test_handle(local_aabox(n, box), mask, n->target) != 0; },
        [&](const void* set) { return set_blocks(set, handle, aabox_query{box}, mask, false); });
}

int aabox_test(const aabox& box, uint32_t mask) {
    using namespace world_visitors;
    return world_blocks([&](uint32_t h) { return aabox_test_handle(box, mask, h) != 0; },
                        [&](const instance_node* n) {
                            return orbox_test_handle(local_aabox(n, box), mask, n->target) != 0;
                        },
                        [&](int32_t claim) { return primitives_aabox_test(claim, box, mask); });
}

int visit_orbox_handle(const orbox& box, visit_callback fn, uint64_t user, uint32_t mask, uint32_t handle) {
    using namespace world_visitors;
    const visit_target v{fn, user};
    // The target is visited in its own space, so the callback receives the target's handle and
    // polygons in the instance's coordinates, not the world's. A zero from it ends that target's
    // set pass, and this call still returns 1.
    return handle_visit(orbox_query{box}, v, mask, handle, [&](const instance_node* n) {
        visit_orbox_handle(local_orbox(n, box), fn, user, mask, n->target);
    });
}

void visit_orbox(const orbox& box, visit_callback fn, uint64_t user, uint32_t mask) {
    using namespace world_visitors;
    const visit_target v{fn, user};
    // The instance lambda drops the handle visit's result, so the remaining instances are visited
    // after a stop inside one of them.
    world_visit(orbox_query{box}, v, mask, [&](const instance_node* n) {
        visit_orbox_handle(local_orbox(n, box), fn, user, mask, n->target);
    });
}

int visit_aabox_handle(const aabox& box, visit_callback fn, uint64_t user, uint32_t mask, uint32_t handle) {
    using namespace world_visitors;
    const visit_target v{fn, user};
    // Sets and primitives get the axis-aligned query, while an instance's target gets the oriented
    // one, since its axes may differ.
    return handle_visit(aabox_query{box}, v, mask, handle, [&](const instance_node* n) {
        visit_orbox_handle(local_aabox(n, box), fn, user, mask, n->target);
    });
}

void visit_aabox(const aabox& box, visit_callback fn, uint64_t user, uint32_t mask) {
    using namespace world_visitors;
    const visit_target v{fn, user};
    world_visit(aabox_query{box}, v, mask, [&](const instance_node* n) {
        visit_orbox_handle(local_aabox(n, box), fn, user, mask, n->target);
    });
}

int visit_quadrangle_handle(const quadrangle& q, visit_callback fn, uint64_t user, uint32_t mask, uint32_t handle) {
    using namespace world_visitors;
    const visit_target v{fn, user};
    // The query is built anew at each instance level from the moved quadrangle, so whatever it
    // derives from the corners fits the space it is used in.
    return handle_visit(quadrangle_visit_query(q), v, mask, handle, [&](const instance_node* n) {
        visit_quadrangle_handle(instance_quadrangle(n->to_local, q), fn, user, mask, n->target);
    });
}

void visit_quadrangle(const quadrangle& q, visit_callback fn, uint64_t user, uint32_t mask) {
    using namespace world_visitors;
    const visit_target v{fn, user};
    world_visit(quadrangle_visit_query(q), v, mask, [&](const instance_node* n) {
        visit_quadrangle_handle(instance_quadrangle(n->to_local, q), fn, user, mask, n->target);
    });
}

int visit_sphere_handle(const sphere& s, visit_callback fn, uint64_t user, uint32_t mask, uint32_t handle) {
    using namespace world_visitors;
    const visit_target v{fn, user};
    return handle_visit(sphere_query{s}, v, mask, handle, [&](const instance_node* n) {
        // Just the centre needs moving, as a sphere has no orientation.
        visit_sphere_handle(sphere{instance_point(n->to_local, s.centre)}, fn, user, mask, n->target);
    });
}

void visit_sphere(const sphere& s, visit_callback fn, uint64_t user, uint32_t mask) {
    using namespace world_visitors;
    const visit_target v{fn, user};
    world_visit(sphere_query{s}, v, mask, [&](const instance_node* n) {
        visit_sphere_handle(sphere{instance_point(n->to_local, s.centre)}, fn, user, mask, n->target);
    });
}

}  // namespace ct

/*
 * Sorts the live pool slots into a binary tree of boxes and walks that tree to find the nearest
 * primitive a query touches. A query first calls primitives_begin_query, which rebuilds a dirty
 * tree or tells the caller to wait, then hands the claim to one walk or to primitives_end_query,
 * which releases it. The build gathers live slots into one list, splits it in place with an
 * explicit stack, and writes node boxes into primitive_bounds and slot lists into g_lists. The
 * query functions share one walk routine and differ in their box test and in what they do with a
 * primitive. If the lists do not fit, the same routine scans the pool slots instead.
 */
#include "engine/collision/primitive_tree.h"

#include <atomic>
#include <cstring>

#include "engine/collision/box_overlap.h"
#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "engine/collision/ray_aabb.h"
#include "engine/collision/ray_segment_tests.h"
#include "engine/collision/shape_math.h"
#include "engine/gs/debug_shapes.h"
#include "engine/gs/render_context.h"
#include "engine/system/time.h"

namespace ct {

// Lane w of each second vector holds an integer word stored bit for bit, not a number. Read it
// through word_of, and clear it with with_w before doing arithmetic on the half extents: some bit
// patterns are NaN when taken as a float.
vec4 primitive_bounds[2048][2] = {};
const vec4 sphere_query_margin{0.002f, 0.002f, 0.002f, 0.002f};
const vec4 contact_offset{0.0025f, 0.0025f, 0.0025f, 0.0025f};
const vec4 edge_tolerance{0.000004f, 0.000004f, 0.000004f, 0.000004f};

namespace {
namespace primitive_tree {

constexpr uint32_t kNodeBase = 1024;  // bounds entry of node n
// With the first attempt this makes three tries, enough for one per axis.
constexpr uint32_t kMaxRetries = 2;
constexpr uint32_t kTreeDrawColour = 0xFF0000FF;

uint16_t g_lists[kPrimitiveListWords];
// Filling starts at word 2, so offset 0 is free to mean "no list" in node words and "store full"
// from store_list.
uint32_t g_fill = 2;
uint32_t g_nodes = 0;
bool g_linear = false;
// Bit 0: a primitive was added or removed since the last build. Published with release stores after a
// rebuild, read with acquire loads, so a waiting query sees the finished tree.
std::atomic<uint32_t> g_dirty{0};
// Number of queries that found the tree dirty and have not released yet. The one that raises it
// from 0 may rebuild; the others wait.
std::atomic<int32_t> g_claims{0};

// One node still to be split. It owns the range at to at + count - 1 of g_build_list, and entries
// on the stack never share slots, so each can reorder its own range freely.
struct build_entry {
    uint32_t node;
    uint32_t at;  // start of the entry's slots in the build list
    uint16_t count;
    uint16_t retries;
    uint32_t tried;  // bit per axis already tried
};
// Only the caller holding the rebuild claim builds, so one fixed stack serves every build; it has the
// size of the collision world's 16 KB build area.
constexpr uint32_t kBuildStackEntries = kScratchTailSize / sizeof(build_entry);
build_entry g_stack[kBuildStackEntries];
uint16_t g_build_list[kPrimitivePoolSize];

// Copies the bits, with no numeric conversion, so that a word survives its stay in a float lane.
uint32_t word_of(float w) {
    uint32_t v;
    std::memcpy(&v, &w, 4);
    return v;
}
float float_of(uint32_t v) {
    float w;
    std::memcpy(&w, &v, 4);
    return w;
}

vec4* node_entry(uint32_t n) { return primitive_bounds[kNodeBase + n]; }

// Writes w of the half extents as 0, so the node word must be stored after this call or it is
// lost. For lo.x = 2 and hi.x = 6 the centre is 4 and the half extent 2.
void set_node_box(uint32_t n, const vec4& lo, const vec4& hi) {
    const vec4 centre = with_w((lo + hi) * 0.5f, 0.0f);
    const vec4 half = with_w(hi - centre, 0.0f);
    node_entry(n)[0] = with_w(centre, std::sqrt(dot(half, half)));
    node_entry(n)[1] = half;
}

// Grows the box by the primitive's full bounds, not only its centre, so a node box encloses what
// its slots enclose. Start from lo = kFloatMax and hi = -kFloatMax.
void widen(vec4* lo, vec4* hi, uint32_t slot) {
    const vec4& c = primitive_bounds[slot][0];
    const vec4& h = primitive_bounds[slot][1];
    for (int k = 0; k < 3; ++k) {
        if (c[k] - h[k] < (*lo)[k]) (*lo)[k] = c[k] - h[k];
        if (c[k] + h[k] > (*hi)[k]) (*hi)[k] = c[k] + h[k];
    }
}

// A list in the store; its offset, or 0 when the store is full.
uint32_t store_list(const uint16_t* slots, uint32_t n) {
    const uint32_t at = g_fill;
    if (at + 1 + n > kPrimitiveListWords) return 0;
    g_lists[at] = static_cast<uint16_t>(n);
    std::memcpy(g_lists + at + 1, slots, n * sizeof(uint16_t));
    // Rounds up to the next even word, because node words keep offset / 2 in 10 bits. A list of 3
    // at offset 2 fills words 2 to 5 and the next starts at 6; a list of 4 fills 2 to 6 and the
    // next starts at 8.
    g_fill = (at + n + 2) & ~1u;
    return at;
}

// A leaf of the entry's slots; false when the list store is full.
bool make_leaf(const build_entry& e) {
    // Node word: bit 1 set, first child + 1 in bits 2-11, second child + 1 in bits 12-21, list
    // offset / 2 in bits 22-31. A zero field means no such child or list, so a leaf leaves both
    // child fields 0.
    uint32_t word = 2;
    if (e.count > 0) {
        const uint32_t at = store_list(g_build_list + e.at, e.count);
        if (at == 0) return false;
        word |= (at / 2) << 22;
    }
    node_entry(e.node)[1].w = float_of(word);
    return true;
}

// Picks the longest axis. Ties go to y if it is among the longest, else to z: extents (5, 1, 5)
// give 2 and (5, 5, 5) give 1.
int split_axis(const vec4& e) {
    const float x = e.x, y = e.y, z = e.z;
    if (z < x && y < x) return 0;
    if (z < x) return 1;
    if (y < z) return 2;
    return 1;
}

// Splits nodes until the stack is empty; false when the list store ran out.
bool split_nodes(uint32_t depth) {
    while (depth > 0) {
        // The entry stays on the stack while it is examined, so a retry only needs to change it
        // and continue.
        build_entry& e = g_stack[depth - 1];
        if (e.count <= kPrimitiveLeafSize) {
            if (!make_leaf(e)) return false;
            --depth;
            continue;
        }
        const vec4 centre = node_entry(e.node)[0];
        const vec4 ext = with_w(node_entry(e.node)[1], 0.0f);
        vec4 ext2 = ext;
        for (int k = 0; k < 3; ++k) {
            // An axis that already failed counts as having no extent, so the next longest one is
            // chosen.
            if (e.tried & (1u << k)) ext2[k] = 0.0f;
        }
        const int axis = split_axis(ext2);
        vec4 h{0.0f, 0.0f, 0.0f, 0.0f};
        h[axis] = ext2[axis] * 0.5f;
        const vec4 reach = ext + ext2;
        uint16_t pos[kPrimitivePoolSize], neg[kPrimitivePoolSize], stay[kPrimitivePoolSize];
        uint32_t np = 0, nn = 0, ns = 0;
        vec4 plo = splat(kFloatMax), phi = splat(-kFloatMax), nlo = splat(kFloatMax), nhi = splat(-kFloatMax);
        // A slot goes by the side its centre lies on, with an offset of exactly 0 on the positive
        // side. Its whole box is added to that child, so the two child boxes may overlap.
        for (uint32_t i = 0; i < e.count; ++i) {
            const uint16_t slot = g_build_list[e.at + i];
            const vec4 d = primitive_bounds[slot][0] - centre;
            const vec4 dp = abs3(d - h), dn = abs3(d + h);
            if (d[axis] >= 0.0f && dp.x <= reach.x && dp.y <= reach.y && dp.z <= reach.z) {
                pos[np++] = slot;
                widen(&plo, &phi, slot);
            } else if (d[axis] < 0.0f && dn.x <= reach.x && dn.y <= reach.y && dn.z <= reach.z) {
                neg[nn++] = slot;
                widen(&nlo, &nhi, slot);
            } else {
                stay[ns++] = slot;
            }
        }
        // A split that leaves one child with the parent's full count gains nothing. Rejecting it
        // also guarantees that children are smaller than their parent, which is what makes the
        // loop end. Of 20 slots, 12 and 8 is accepted, 20 and 0 is not.
        const bool failed = np == e.count || nn == e.count || ns > np + nn;
        if (failed) {
            if ((e.tried & (1u << axis)) == 0 && e.retries < kMaxRetries) {
                e.tried |= 1u << axis;
                ++e.retries;
                continue;
            }
            if (!make_leaf(e)) return false;
            --depth;
            continue;
        }
        // Node numbers are 10-bit fields holding node + 1, and the stack is fixed: past either limit the
        // node stays a leaf holding everything.
        const uint32_t children = (np > 0 ? 1u : 0u) + (nn > 0 ? 1u : 0u);
        // Popping the parent and pushing two children needs one more stack entry at most. With
        // 1022 nodes in use, two children would make 1024, over the 1023 allowed, so the node
        // becomes a leaf.
        if (g_nodes + children > kPrimitiveTreeNodes || depth + 1 > kBuildStackEntries) {
            if (!make_leaf(e)) return false;
            --depth;
            continue;
        }
        // For a root without its own list whose children are nodes 1 and 2, the word becomes 2 |
        // (2 << 2) | (3 << 12) = 0x300A.
        uint32_t word = 2;
        if (ns > 0) {
            const uint32_t at = store_list(stay, ns);
            if (at == 0) return false;
            word |= (at / 2) << 22;
        }
        // A copy is needed because the first child pushed overwrites the stack entry that e refers
        // to.
        const build_entry parent = e;
        --depth;
        if (np > 0) {
            const uint32_t child = g_nodes++;
            set_node_box(child, plo, phi);
            // The positive slots take the front of the parent's range and the negative ones
            // follow. Both come from local arrays, so overwriting the range loses nothing.
            std::memcpy(g_build_list + parent.at, pos, np * sizeof(uint16_t));
            g_stack[depth++] = build_entry{child, parent.at, static_cast<uint16_t>(np), 0, 0};
            word |= (child + 1) << 2;
        }
        if (nn > 0) {
            const uint32_t child = g_nodes++;
            set_node_box(child, nlo, nhi);
            std::memcpy(g_build_list + parent.at + np, neg, nn * sizeof(uint16_t));
            g_stack[depth++] = build_entry{child, parent.at + np, static_cast<uint16_t>(nn), 0, 0};
            word |= (child + 1) << 12;
        }
        node_entry(parent.node)[1].w = float_of(word);
    }
    return true;
}

// The query's test against a node or slot box: centre (w bounding radius) and half extents.
aabox box_of(const vec4* entry) { return aabox{entry[0], with_w(entry[1], 0.0f)}; }

void release(int32_t claim) {
    if (claim == kClaimClean) return;
    // Waits for the rebuilding query to clear the dirty bit, then gives back its own count.
    if (claim & kClaimWait) {
        while (g_dirty.load(std::memory_order_acquire) & 1u) vqd::sleep(0);
        g_claims.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    // The bit is cleared before the count drops. In the reverse order a new query could raise the
    // count from 0 while the bit was still set and start a second rebuild.
    g_dirty.store(0, std::memory_order_release);
    g_claims.fetch_sub(1, std::memory_order_acq_rel);
}

// The walk frame: every candidate whose box passes `test`, in walk order, through `visit`; a visit that
// answers false ends the walk.
template <typename Test, typename Visit>
void walk(uint32_t mask, Test&& test, Visit&& visit) {
    if (g_linear) {
        for (uint32_t slot = 0; slot < kPrimitivePoolSize; ++slot) {
            // Bit 0 marks a live slot.
            if ((word_of(primitive_bounds[slot][1].w) & 1u) == 0) continue;
            const ct_primitive* p = primitive_slot(slot);
            // Activity and mask are read here, not at build time, so the tree can hold inactive
            // primitives and they are still skipped.
            if ((p->state & kPrimitiveStateActive) == 0 || (p->mask & mask) == 0) continue;
            if (!test(box_of(primitive_bounds[slot]))) continue;
            if (!visit(p)) return;
        }
        return;
    }
    if (g_nodes == 0) return;
    uint16_t stack[kPrimitiveTreeNodes + 2];
    uint32_t depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const uint32_t n = stack[--depth];
        const vec4* entry = node_entry(n);
        // A failed test drops the whole subtree. The tests read the query by reference, so once a
        // hit has shortened it, later boxes are judged against the shorter one.
        if (!test(box_of(entry))) continue;
        const uint32_t word = word_of(entry[1].w);
        if (const uint32_t at = (word >> 22) * 2) {
            const uint32_t count = g_lists[at];
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t slot = g_lists[at + 1 + i];
                const ct_primitive* p = primitive_slot(slot);
                if ((p->state & kPrimitiveStateActive) == 0 || (p->mask & mask) == 0) continue;
                if (!test(box_of(primitive_bounds[slot]))) continue;
                if (!visit(p)) return;
            }
        }
        // The second child is pushed last and so is walked first. The fields hold node + 1, hence
        // the subtraction.
        const uint32_t first = (word >> 2) & 0x3FF, second = (word >> 12) & 0x3FF;
        if (first != 0 && depth < kPrimitiveTreeNodes + 1) stack[depth++] = static_cast<uint16_t>(first - 1);
        if (second != 0 && depth < kPrimitiveTreeNodes + 1) stack[depth++] = static_cast<uint16_t>(second - 1);
    }
}

// Keeps a strictly nearer hit.
bool keep(hit_result* result, const hit_result& scratch) {
    // An equal distance keeps the earlier hit, and a NaN distance is rejected since the comparison
    // is then false.
    if (!(scratch.distance < result->distance)) return false;
    *result = scratch;
    return true;
}

// Ends the segment at `to`, with the new length in end.w. From a start at the origin to (4, 0, 0),
// end.w becomes 4.
void shorten(segment* s, const vec4& to) {
    const vec4 d = to - s->start;
    s->direction = safe_normalize(d);
    s->end = with_w(to, std::sqrt(dot(d, d)));
}

}  // namespace primitive_tree
}  // namespace

void mark_primitive_tree_dirty() { primitive_tree::g_dirty.fetch_or(1u, std::memory_order_release); }

bool primitive_tree_dirty() { return (primitive_tree::g_dirty.load(std::memory_order_acquire) & 1u) != 0; }

// Leaves the dirty bit alone; reset_primitive_tree clears that as well.
void clear_primitive_tree() {
    primitive_tree::g_fill = 2;
    primitive_tree::g_nodes = 0;
    primitive_tree::g_linear = false;
}

void reset_primitive_tree() {
    clear_primitive_tree();
    primitive_tree::g_dirty.store(0, std::memory_order_release);
}

uint32_t primitive_tree_node_count() { return primitive_tree::g_nodes; }

bool primitive_tree_linear() { return primitive_tree::g_linear; }

void draw_primitive_tree() {
    using namespace primitive_tree;
    const uint32_t previous = vqd::gs_set_draw_color(kTreeDrawColour);
    // The boxes draw in the debug-draw mode (bit 1 on, bit 0 off); the thread's own mode comes back after.
    vqd::render_context* c = vqd::gs_current_render_context();
    // Without a current context the mode change is skipped, but the boxes are still submitted.
    const uint32_t previousState = c != nullptr ? c->debug_draw_state : 0;
    if (c != nullptr) {
        c->debug_draw_state = (previousState | 2u) & ~1u;
        c->debug_draw_flags |= 1u;
    }
    for (uint32_t n = 0; n < g_nodes; ++n) {
        const aabox box{node_entry(n)[0], with_w(node_entry(n)[1], 0.0f)};
        vqd::gs_draw_debug_aabox(&box);
    }
    if (c != nullptr) {
        c->debug_draw_state = previousState;
        c->debug_draw_flags |= 1u;
    }
    vqd::gs_set_draw_color(previous);
}

// The pointer leads into the shared list store just past the count word, so it holds good only
// until the next build.
const uint16_t* primitive_tree_list(uint32_t node, uint32_t* count) {
    using namespace primitive_tree;
    *count = 0;
    if (node >= g_nodes) return nullptr;
    const uint32_t at = (word_of(node_entry(node)[1].w) >> 22) * 2;
    if (at == 0) return nullptr;
    *count = g_lists[at];
    return g_lists + at + 1;
}

void build_primitive_tree() {
    using namespace primitive_tree;
    clear_primitive_tree();
    uint32_t active = 0, inactive = 0;
    primitive_counts(&active, &inactive, nullptr);
    // Inactive primitives are built in too, since the walk checks activity itself.
    const uint32_t live = active + inactive;
    // With no live slots the node count stays 0 and a walk returns at once.
    if (live == 0) return;
    vec4 lo = splat(kFloatMax), hi = splat(-kFloatMax);
    uint32_t found = 0;
    for (uint32_t slot = 0; slot < kPrimitivePoolSize && found < live; ++slot) {
        if ((word_of(primitive_bounds[slot][1].w) & 1u) == 0) continue;
        g_build_list[found++] = static_cast<uint16_t>(slot);
        widen(&lo, &hi, slot);
    }
    g_nodes = 1;
    set_node_box(0, lo, hi);
    node_entry(0)[1].w = 0.0f;
    g_stack[0] = build_entry{0, 0, static_cast<uint16_t>(found), 0, 0};
    // A failure can leave some nodes already written, so the partial tree is discarded. Lists of
    // one slot take 2 words each, so 1024 of them need 2048 words while only 2046 are available.
    if (!split_nodes(1)) {
        // The list store could not hold the tree: the walks test every live slot instead.
        clear_primitive_tree();
        g_linear = true;
    }
}

int32_t primitives_begin_query() {
    using namespace primitive_tree;
    // A clean result takes no count, so releasing it does nothing.
    if ((g_dirty.load(std::memory_order_acquire) & 1u) == 0) return kClaimClean;
    if (g_claims.fetch_add(1, std::memory_order_acq_rel) != 0) return kClaimWait;
    // A query that released the previous claim may already have cleared the bit and be walking: then
    // this caller only waits (which ends at once) instead of rebuilding under it.
    if ((g_dirty.load(std::memory_order_acquire) & 1u) == 0) return kClaimWait;
    build_primitive_tree();
    // The dirty bit stays set until this claim is released. Each claim must therefore reach
    // exactly one walk or primitives_end_query: without a release the waiters keep sleeping, and a
    // second one would lower the count twice.
    return kClaimRebuilt;
}

void primitives_end_query(int32_t claim) { primitive_tree::release(claim); }

int primitives_ray_cast(int32_t claim, hit_result* result, const ray& r, uint32_t mask) {
    using namespace primitive_tree;
    release(claim);
    const segment as_segment{r.origin, r.direction, r.origin};
    walk(mask, [&](const aabox& b) { vec4 p; return intersect_ray_aabb(&p, b, as_segment) != 0; },
         [&](const ct_primitive* p) {
             // The cast writes to a copy, so a miss or a farther hit leaves the result untouched.
             hit_result scratch = *result;
             if (p->cast_ray(&scratch, r)) keep(result, scratch);
             return true;
         });
    // Tests the record, not this walk: a result that came in holding a hit returns 1 even if no
    // primitive was nearer.
    return (result->flags & kHitFlag) ? 1 : 0;
}

int primitives_segment_cast(int32_t claim, hit_result* result, const segment& s, uint32_t mask) {
    using namespace primitive_tree;
    release(claim);
    segment q = s;
    walk(mask, [&](const aabox& b) { return test_segment_aabb(q, b) != 0; },
         [&](const ct_primitive* p) {
             hit_result scratch = *result;
             // Shortening to each kept hit lets the walk skip boxes that lie beyond it.
             if (p->cast_segment(&scratch, q) && keep(result, scratch)) shorten(&q, result->position);
             return true;
         });
    return (result->flags & kHitFlag) ? 1 : 0;
}

int primitives_sphere_overlap(int32_t claim, hit_result* result, const vec4& centre, uint32_t mask) {
    using namespace primitive_tree;
    release(claim);
    // Both the box test and the primitive test use the widened radius: 0.5 becomes 0.502, and a
    // box passes when its closest point is within that distance of the centre.
    const float r = centre.w + sphere_query_margin.w;
    const sphere wide{with_w(centre, r)};
    walk(mask,
         [&](const aabox& b) {
             vec4 q = centre;
             for (int k = 0; k < 3; ++k) q[k] = clampf(centre[k], b.centre[k] - b.half[k], b.centre[k] + b.half[k]);
             return distance_sq(q, centre) <= r * r;
         },
         [&](const ct_primitive* p) {
             hit_result scratch = *result;
             if (p->overlap_sphere(&scratch, wide)) keep(result, scratch);
             return true;
         });
    return (result->flags & kHitFlag) ? 1 : 0;
}

int primitives_sphere_sweep(int32_t claim, hit_result* result, const moving_sphere& s, uint32_t mask) {
    using namespace primitive_tree;
    release(claim);
    moving_sphere q = s;
    walk(mask,
         [&](const aabox& b) { return test_capsule_aabb(b, segment{q.start, q.direction, q.end}) != 0; },
         [&](const ct_primitive* p) {
             hit_result scratch = *result;
             if (p->sweep_sphere(&scratch, q) && keep(result, scratch)) {
                 // direction, end and motion all describe the same path, so they are updated
                 // together; start does not change.
                 segment path{q.start, q.direction, q.end};
                 shorten(&path, result->position);
                 q.direction = path.direction;
                 q.end = path.end;
                 q.motion = with_w(result->position - q.start, 0.0f);
             }
             return true;
         });
    return (result->flags & kHitFlag) ? 1 : 0;
}

// No nearest hit is kept here; the visit decides what to collect. The test sees node boxes as well
// as slot boxes, so it must accept a node box whenever it would accept a box inside it, or that
// primitive is missed.
void primitives_walk(int32_t claim, uint32_t mask, primitive_box_test test, const void* test_context,
                     primitive_visit visit, void* visit_context) {
    using namespace primitive_tree;
    release(claim);
    walk(mask, [&](const aabox& b) { return test(b, test_context); },
         [&](const ct_primitive* p) { return visit(p, visit_context); });
}

}  // namespace ct

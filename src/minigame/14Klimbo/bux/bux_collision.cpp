/*
 * Finds where bodies touch and separates them by moving positions. test_pair filters a pair from
 * cheap flag tests up to a box overlap, then runs generate_contacts in both directions, so each
 * body's vertices are tested against the other's shape. The resulting contacts belong to
 * contact_list, while the bodies hold plain pointers to them in adjacent pairs, an arrangement
 * push_out depends on. push_out shifts the bodies and edits the stored depths as it goes. The
 * remaining methods keep a reusable pool of debug records that expire with time.
 */
#include "src/minigame/14Klimbo/bux/bux_collision.h"

#include <cmath>

#include "engine/collision/obb_overlap.h"
#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"

namespace bux {

namespace {


// The blueprint and its mesh must both exist; test_pair checks the blueprint before it calls this.
// The centre's w carries the half diagonal, for example 5 for half extents 3, 4, 0.
ct::orbox BoundingBox(const node& n) {
    const mesh& m = *n.blueprint->mesh;
    ct::orbox box;
    // The centre offset is added unrotated: the booth's pieces are authored so that it rarely matters, and
    // the box is only a pre-test before the exact point tests.
    box.centre = xyz(n.position + m.center);
    box.centre.w = length3(m.half_extents);
    box.half = xyz(m.half_extents);
    box.rotation = n.orientation;
    return box;
}

// Solid box: inside (faces included), pushed out through the nearest face or faces.
bool SolidBox(const vec4& p, const vec4& lo, const vec4& hi, vec4* out) {
    float dist[3], sign[3];
    for (int k = 0; k < 3; ++k) {
        if (p[k] < lo[k] || p[k] > hi[k]) return false;
        const float a = p[k] - lo[k], b = hi[k] - p[k];
        dist[k] = a < b ? a : b;
        sign[k] = a < b ? -1.0f : 1.0f;
    }
    // In a box from 0 to 2 on every axis, the point (1, 0.2, 0.5) has distances 1, 0.2 and 0.5, so
    // the normal is (0, -1, 0) and w is 0.2. When axes tie, each of them gets a component and the
    // normal is longer than 1.
    const float t = std::fmin(dist[0], std::fmin(dist[1], dist[2]));
    for (int k = 0; k < 3; ++k) (*out)[k] = dist[k] == t ? sign[k] : 0.0f;
    out->w = t;
    return true;
}

// Floor box: only the upper faces bound the solid.
bool FloorBox(const vec4& p, const vec4& hi, vec4* out) {
    float dist[3];
    for (int k = 0; k < 3; ++k) {
        if (p[k] > hi[k]) return false;
        dist[k] = hi[k] - p[k];
    }
    const float t = std::fmin(dist[0], std::fmin(dist[1], dist[2]));
    for (int k = 0; k < 3; ++k) (*out)[k] = dist[k] == t ? 1.0f : 0.0f;
    out->w = t;
    return true;
}

// Inner box: the inside is free space; a point outside is sent back along its smallest excursion.
bool InnerBox(const vec4& p, const vec4& lo, const vec4& hi, vec4* out) {
    bool inside = true;
    for (int k = 0; k < 3; ++k) inside = inside && lo[k] <= p[k] && p[k] <= hi[k];
    if (inside) return false;
    float dist[3], sign[3];
    for (int k = 0; k < 3; ++k) {
        // An axis on which the point is within range gets kLargest, so it cannot win the minimum.
        // With a box from 0 to 10, the point (12, -1, 5) has excursions 2, 1 and none, which gives
        // the normal (0, 1, 0) with w 1.
        const float a = lo[k] - p[k] > 0.0f ? lo[k] - p[k] : kLargest;
        const float b = p[k] - hi[k] > 0.0f ? p[k] - hi[k] : kLargest;
        dist[k] = a < b ? a : b;
        sign[k] = a < b ? 1.0f : -1.0f;
    }
    const float t = std::fmin(dist[0], std::fmin(dist[1], dist[2]));
    for (int k = 0; k < 3; ++k) (*out)[k] = dist[k] == t ? sign[k] : 0.0f;
    out->w = t;
    return true;
}

// Distance grid: the nearest cell's distance carried to the point along the cell's normal.
bool Grid(const vec4& p, const mesh& m, vec4* out) {
    // Written as a negated comparison so that a NaN cell size is refused along with zero and
    // negative ones, before anything is divided by it.
    if (!(m.cell_size > 0.0f)) return false;
    const vec4 rel = xyz(p - m.bounds_min);
    for (int k = 0; k < 3; ++k)
        if (rel[k] < 0.0f || rel[k] > m.bounds_size[k]) return false;
    const float i = std::floor(rel.x / m.cell_size + 0.5f);
    const float j = std::floor(rel.y / m.cell_size + 0.5f);
    const float k = std::floor(rel.z / m.cell_size + 0.5f);
    // A grid smaller than its box would be read past its end: such points are simply not tested.
    const uint64_t index = uint64_t(i) + uint64_t(j) * m.nx + uint64_t(k) * m.nx * uint64_t(m.ny);
    if (index >= m.cells.count()) return false;
    const vec4& cell = m.cells[uint32_t(index)];
    const vec4 centre = m.bounds_min + vec4{i, j, k, 0.0f} * m.cell_size;
    // The cell stores a normal in xyz and the distance at its centre in w. With w -0.2 and a point
    // 0.05 further out along the normal, s is -0.15, still inside; zero or more counts as no hit.
    // Unlike the box tests, a hit here leaves a negative w.
    const float s = cell.w + dot(cell, xyz(p - centre));
    if (!(s < 0.0f)) return false;
    *out = vec4{cell.x, cell.y, cell.z, s};
    return true;
}

}  // namespace

// The list frees only its array of pointers, so the contacts themselves have to be deleted first.
collision::~collision() { clear_contacts(); }

contact* collision::new_contact(node* a, node* b) {
    contact* c = new contact(a, b);
    contact_list.push_back(c);
    return c;
}

// Bodies may still hold pointers to the contacts deleted here, so their own contact lists must be
// emptied before anyone reads them again.
void collision::clear_contacts() {
    for (uint32_t i = 0; i < contact_list.count(); ++i) delete contact_list[i];
    contact_list.clear();
}

// Clearing kProcessed this way opens the contacts to another push_out pass, which otherwise skips
// those it has already handled.
void collision::clear_contact_flag(uint32_t bits) {
    for (uint32_t i = 0; i < contact_list.count(); ++i) contact_list[i]->flags &= ~bits;
}

// The group test must pass in both directions, so either body's mask can veto the pair. The order
// of the arguments matters when there are hits: only b takes on heat or a deferred wake from a.
uint32_t collision::test_pair(node* a, node* b, bool retest) {
    if (((a->flags | b->flags) & kNoCollision) != 0) return 0;
    if ((a->flags & kStill) != 0 && (b->flags & kStill) != 0) return 0;
    if ((a->mask & b->group) == 0 || (a->group & b->mask) == 0) return 0;
    if (a->blueprint == nullptr || b->blueprint == nullptr) return 0;
    if (!vqd::ct_obb_overlap(BoundingBox(*a), BoundingBox(*b))) return 0;
    if (a->has_contact_with(b)) return 0;

    // c1 holds a's points inside b, c2 holds b's points inside a. Each body lists the contact with
    // its own points first and its partner right after it; push_out steps through the list in twos
    // and relies on this.
    contact* c1 = new_contact(a, b);
    contact* c2 = new_contact(b, a);
    const uint32_t n = generate_contacts(c1, a, b) + generate_contacts(c2, b, a);
    // Both contacts stay listed even without points, so the pair is not tested again in this phase.
    a->add_contact(c1);
    a->add_contact(c2);
    b->add_contact(c2);
    b->add_contact(c1);
    if (n == 0) return 0;
    if ((b->flags & kAsleep) == 0) {
        b->heat = std::fmax(a->heat, b->heat);
    } else if (retest && (a->flags & kActive) != 0 && (b->flags & kActive) != 0) {
        b->flags |= kDeferredWake;
    }
    return n;
}

uint32_t collision::generate_contacts(contact* c, node* a, node* b) {
    const mesh& ma = *a->blueprint->mesh;
    // A mesh for which is_box() holds offers no points of its own and serves only as the shape the
    // other body is tested against, so two such bodies never produce points.
    if (ma.is_box()) return 0;
    a->refresh();
    b->refresh();
    const mesh& mb = *b->blueprint->mesh;
    const vec4 lo = mb.bounds_min;
    const vec4 hi = xyz(mb.bounds_min + mb.bounds_size);
    points_tested += ma.vertices.count();
    for (uint32_t i = 0; i < ma.vertices.count(); ++i) {
        const vec4 v = ma.vertices[i];
        // The vertex goes from a's frame to the scene and then into b's frame, where b's shape is
        // axis aligned. The contact keeps v in a's frame and the normal in b's frame, and later
        // code must turn each by the right body.
        const vec4 p = apply(b->inverse_rotation, a->position + apply(a->rotation, v) - b->position);
        vec4 normal{};
        bool hit = false;
        switch (mb.kind()) {
            case kShapeSolidBox: hit = SolidBox(p, lo, hi, &normal); break;
            case kShapeFloorBox: hit = FloorBox(p, hi, &normal); break;
            case kShapeInnerBox: hit = InnerBox(p, lo, hi, &normal); break;
            default: hit = Grid(p, mb, &normal); break;
        }
        if (hit) c->points.push_back(contact_point{v, normal});
    }
    return c->points.count();
}

uint32_t collision::push_out(node* n, float fraction) {
    uint32_t moved = 0;
    for (uint32_t i = 0; i + 1 < n->contacts.count(); i += 2) {
        for (uint32_t e = 0; e < 2; ++e) {
            contact* c = n->contacts[i + e];
            contact* other = n->contacts[i + 1 - e];
            // The same contact is reachable from both bodies' lists; the flag makes sure it is
            // pushed once, whichever body is visited first.
            if ((c->flags & kProcessed) != 0) continue;
            c->flags |= kProcessed;
            if (c->points.count() == 0) continue;
            node* p = c->second;
            node* q = c->first;
            p->refresh();
            q->refresh();
            for (uint32_t k = 0; k < c->points.count(); ++k) {
                const float w = c->points[k].normal.w;
                // Depths are negative here, and each push raises them. A point that an earlier
                // push has already lifted above zero is passed over, so overlapping points do not
                // add up to too large a move.
                if (w > 0.0f) continue;
                const vec4 push = apply(p->rotation, xyz(c->points[k].normal)) * (-w * fraction);
                const bool q_still = (q->flags & kStill) != 0, p_still = (p->flags & kStill) != 0;
                if (!q_still) {
                    if (p_still) {
                        q->position = q->position + push;
                    } else {
                        q->position = q->position + push * 0.5f;
                        p->position = p->position - push * 0.5f;
                    }
                } else if (!p_still) {
                    p->position = p->position - push;
                }
                // Every point of the contact gains what this push achieved along its normal. With
                // w -0.2 and fraction 0.5 the push is 0.1 long and the point's own w becomes -0.1;
                // a parallel one at -0.05 rises to 0.05 and is skipped. Losses are ignored.
                const vec4 dp = apply(p->inverse_rotation, push);
                for (uint32_t m = 0; m < c->points.count(); ++m) {
                    const float g = dot(dp, c->points[m].normal);
                    if (g > 0.0f) c->points[m].normal.w += g;
                }
                // The partner contact has its normals in q's frame and p as the owner of its
                // points, so the same relative move counts with the opposite sign.
                const vec4 dq = apply(q->inverse_rotation, push);
                for (uint32_t m = 0; m < other->points.count(); ++m) {
                    const float g = -dot(dq, other->points[m].normal);
                    if (g > 0.0f) other->points[m].normal.w += g;
                }
                ++moved;
                ++push_outs;
            }
        }
    }
    return moved;
}

void collision::add_debug_primitive(const debug_primitive& record) {
    for (uint32_t i = 0; i < debug_primitives.count(); ++i) {
        // An expired record is overwritten before the list is allowed to grow. A lifetime of
        // exactly zero still counts as alive.
        if (debug_primitives[i].lifetime < 0.0f) {
            debug_primitives[i] = record;
            return;
        }
    }
    debug_primitives.push_back(record);
}

void collision::debug_grid(node* n) {
    if (n == nullptr || n->blueprint == nullptr) return;
    const mesh& m = *n->blueprint->mesh;
    if (m.cells.count() == 0 || !(m.cell_size > 0.0f)) return;
    n->refresh();
    uint32_t count[3];
    // A size of 1 with cells of 0.25 gives floor(1.25 / 0.25) + 1 = 6 markers per axis, the last
    // one cell beyond the upper face, and 216 records in all.
    for (int a = 0; a < 3; ++a) count[a] = uint32_t(std::floor((m.bounds_size[a] + m.cell_size) / m.cell_size)) + 1;
    const vec4 up = apply(n->rotation, vec4{0.0f, m.cell_size, 0.0f, 0.0f});
    for (uint32_t k = 0; k < count[2]; ++k)
        for (uint32_t j = 0; j < count[1]; ++j)
            for (uint32_t i = 0; i < count[0]; ++i) {
                const vec4 local = m.bounds_min + vec4{float(i), float(j), float(k), 0.0f} * m.cell_size;
                debug_primitive r{};
                r.v[0] = xyz(n->position + apply(n->rotation, local));
                r.v[1] = r.v[0] + up;
                r.type = 2;
                r.lifetime = 0.5f;
                add_debug_primitive(r);
            }
}

void collision::debug_normals(node* n) {
    if (n == nullptr || n->blueprint == nullptr) return;
    const mesh& m = *n->blueprint->mesh;
    n->refresh();
    auto scene_point = [&](const vec4& v) { return xyz(n->position + apply(n->rotation, v)); };
    // Each triangle takes eight indices: entries 0 to 2 pick vertices and 4 to 6 pick normals. An
    // incomplete group at the end is left out, and a corner with an index out of range is skipped.
    for (uint32_t t = 0; t + 8 <= m.triangles.count(); t += 8) {
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t vi = m.triangles[t + c], ni = m.triangles[t + 4 + c];
            if (vi >= m.vertices.count() || ni >= m.normals.count()) continue;
            debug_primitive r{};
            r.v[0] = scene_point(m.vertices[vi]);
            r.v[1] = scene_point(m.normals[ni]);
            r.type = 1;
            r.lifetime = 0.5f;
            add_debug_primitive(r);
        }
    }
}

// Nothing is removed here; a record merely becomes reusable below zero. A lifetime of 0.5 aged by
// 0.25 reaches that on the third call.
void collision::age_debug_primitives(float dt) {
    for (uint32_t i = 0; i < debug_primitives.count(); ++i) debug_primitives[i].lifetime -= dt;
}

}  // namespace bux

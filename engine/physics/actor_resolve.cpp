// Resolving the actors of each group against each other and against the collision world, and the
// per-frame world contact of one actor.
#include <cfloat>
#include <cmath>
#include <cstddef>

#include "engine/collision/closest_points.h"
#include "engine/collision/polygon_collector.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "engine/physics/actor_base.h"

namespace Grue3Physics {

namespace {
namespace actor_resolve {

using ct::vec4;

// Turns the groups of touching actors into corrected positions: each group is worked down one
// pending actor at a time, earliest meeting first, and an actor that meets nobody is settled
// against its world contact alone. A probe asks the collision world about a move and applying it
// stores the contact, so that must happen before ResolveGroups, which ends by emptying the group
// store. Each resolution picks a response code from contacts, ranks and motion, writes the new
// position and then feeds the smoothed one. The collision mode is shared by all of this, so probes
// use the mode left by the latest ResolveGroups or SetCollisionMode.
uint32_t g_collision_mode = 1;

constexpr float kMoveEpsilon = 1.1920929e-7f;
// Cosine of half a degree: directions closer together than that count as the same line.
constexpr float kHeadOn = 0.9999619f;
constexpr float kStillSq = 1e-8f;
constexpr uint32_t kWorldHitFlags = 0x90000000u;

bool has_world_contact(const ActorShape& a) { return (a.world_contact.flags & ct::kHitFlag) != 0; }
// The radius travels in the w of the initial centre, so overwriting that w changes every query and
// push made for the actor.
float radius_of(const ActorShape& a) { return a.initial_centre.w; }
vec4 at_height(const vec4& p, float y) { return vec4{p.x, y, p.z, p.w}; }
vec4 horizontal(const vec4& v) { return vec4{v.x, 0.0f, v.z, 0.0f}; }
float length3(const vec4& v) { return std::sqrt(ct::dot(v, v)); }

// Unit vector from a hit's contact point to the query's position at contact; its normal when they meet.
vec4 push_direction(const ct::hit_result& h) {
    const vec4 d = ct::with_w(h.position - h.point, 0.0f);
    if (ct::dot(d, d) > 0.0f) return ct::safe_normalize(d);
    return ct::with_w(h.normal, 0.0f);
}

// Packs a move the way the sweep takes it: radius in start.w, travel length in end.w. A move of
// zero length gets a zero direction instead of a division by zero.
ct::moving_sphere moving_sphere_of(const vec4& from, const vec4& to, float radius) {
    const vec4 m = ct::with_w(to - from, 0.0f);
    const float len = length3(m);
    ct::moving_sphere s{};
    s.start = ct::with_w(from, radius);
    s.direction = len > 0.0f ? m * (1.0f / len) : vec4{0, 0, 0, 0};
    s.end = ct::with_w(to, len);
    s.motion = m;
    return s;
}

// The world query of a move of `a` from `from` towards `to`.
vec4 world_query(ActorShape& a, const vec4& from, const vec4& to) {
    const float r = radius_of(a);
    if (g_collision_mode != 0) {
        // A move this short has no usable direction, so the target is accepted without asking the
        // world.
        if (length3(to - from) <= kMoveEpsilon) return to;
        ct::hit_result hit{};
        // The swept sphere is 0.003 thinner than the actor, so a surface that only grazes the
        // outer skin does not stop the move.
        if (ct::sphere_sweep(&hit, moving_sphere_of(from, to, r - 0.003f), a.group_bit) != 0)
            return ct::with_w(hit.position, to.w);
        return to;
    }
    ct::polygon_collector c{};
    // Mode 0 sweeps nothing: it looks only at polygons around the target, at the actor's full
    // radius.
    const uint32_t n = ct::gather_polygons(&c, ct::sphere{ct::with_w(to, r)}, a.group_bit);
    const vec4 dir = ct::safe_normalize(ct::with_w(to - from, 0.0f));
    for (uint32_t i = 0; i < n && c.buffer != nullptr; ++i) {
        const ct::gathered_polygon& g = c.buffer[i];
        // Skips a polygon whose normal points along the move to within half a degree, as the actor
        // is leaving its face. The first polygon not skipped decides the answer.
        if (!(ct::dot(g.normal, dir) < kHeadOn)) continue;
        vec4 point{};
        if (g.kind == ct::kGatheredTriangle)
            ct::closest_point_triangle(&point, to, ct::gathered_triangle(g));
        else
            ct::closest_point_quad(&point, to, ct::gathered_quadrangle(g));
        // This branch has a side effect the sweep lacks: it replaces the actor's world contact, so
        // callers that still need the old contact must read it before the query. The move is
        // refused outright, and the answer is a.start even when `from` was another point.
        a.world_contact.point = point;
        a.world_contact.position = to;
        a.world_contact.normal = ct::with_w(g.normal, g.corner[0].w);
        a.world_contact.flags = kWorldHitFlags;
        return a.start;
    }
    return to;
}

// Slides `a` along a surface of normal n touched at c.
vec4 slide_query(ActorShape& a, const vec4& c, vec4 n) {
    const float into = ct::dot(n, a.direction);
    // Slides only when the move goes into the surface. Moving away or parallel leaves the actor at
    // c, and so does a hit within half a degree of head on, where the sideways direction would be
    // mostly rounding noise.
    if (!(into < 0.0f && into > -kHeadOn)) return c;
    // Unless the actor is descending, the surface is treated as a vertical wall, so a level move
    // into a slope slides sideways rather than up it.
    if (a.motion.y > -0.001f) {
        const vec4 h = horizontal(n);
        if (ct::dot(h, h) > 0.0f) n = ct::safe_normalize(h);
    }
    // s is the part of the direction that lies in the surface, at unit length.
    const vec4 s = ct::cross(ct::safe_normalize(ct::cross(n, a.direction)), n);
    const vec4 reflected = a.direction - n * (2.0f * ct::dot(a.direction, n));
    // The distance left to travel is scaled by how far the direction agrees with s. With direction
    // (1,0,0) and n (-0.6,0,0.8), s is (0.8,0,0.6) and the factor is 0.8, so 1 unit left becomes
    // 0.8 along the surface.
    const vec4 target = c + s * (ct::dot(reflected, s) * length3(a.end - c));
    return world_query(a, c, ct::with_w(target, c.w));
}

// Pushes a sphere out of the polygons around it (collision mode 2).
vec4 push_out(const ActorShape& a, vec4 centre, float radius) {
    ct::polygon_collector c{};
    const uint32_t n = ct::gather_polygons(&c, ct::sphere{ct::with_w(centre, radius)}, a.group_bit);
    // The polygons are gathered once, around the centre passed in, but each is measured from the
    // centre as already moved by those before it, so their order affects the result.
    for (uint32_t i = 0; i < n && c.buffer != nullptr; ++i) {
        const ct::gathered_polygon& g = c.buffer[i];
        vec4 point{};
        if (g.kind == ct::kGatheredTriangle)
            ct::closest_point_triangle(&point, centre, ct::gathered_triangle(g));
        else
            ct::closest_point_quad(&point, centre, ct::gathered_quadrangle(g));
        const vec4 d = ct::with_w(centre - point, 0.0f);
        const float dist = length3(d);
        if (dist >= radius - 0.001f) continue;
        // With the centre practically on the polygon the offset gives no reliable direction, so
        // the normal is used, and the push below gains 0.01 to get off the surface. Otherwise a
        // radius of 0.45 at distance 0.30 pushes 0.15 along the offset.
        vec4 dir = dist > 0.001f ? d * (1.0f / dist) : ct::with_w(g.normal, 0.0f);
        float push = radius - dist;
        if (g.normal.y < -0.707f) push = std::fmin(push, 0.45f);  // steep ceilings push little
        if (ct::dot(dir, g.normal) < 0.0f && dist <= 0.001f) dir = ct::with_w(g.normal, 0.0f);
        centre = centre + dir * (push + 0.01f * (dist <= 0.001f ? 1.0f : 0.0f));
    }
    return centre;
}

// Lets the smoothed position chase the resolved one like a damped spring. It needs the state from
// before the resolution, because resolving sets the very bits tested here; with neither bit set,
// the chase starts from the actor's start instead of an old smoothed position.
void smooth(ActorShape& a, uint32_t state_before) {
    if ((state_before & (kStateMovedByPair | kStateWorldResolved)) == 0) {
        a.smoothed_position = a.start;
        a.smoothed_target = a.start;
    }
    a.smoothed_target = a.position;
    if (g_collision_mode == 2) {
        a.smoothed_position = a.smoothed_target;
        a.smoothed_velocity = vec4{0, 0, 0, 0};
        return;
    }
    // A gap of 3 from rest gives a step of 0.75; the gap is then 2.25 and the next step (0.75 +
    // 0.75) * 0.75 = 1.125.
    vec4 v = ((a.smoothed_target - a.smoothed_position) * (1.0f / 3.0f) + a.smoothed_velocity) * 0.75f;
    // Flushes components below the smallest normal float to zero, since the repeated damping would
    // otherwise carry them into denormal values.
    for (int i = 0; i < 4; ++i)
        if (std::fabs(v[i]) < 1.1754944e-38f) v[i] = 0.0f;
    a.smoothed_velocity = v;
    if (ct::distance_sq(a.smoothed_target, a.smoothed_position) <= (1.0f / 65536.0f) * (1.0f / 65536.0f))
        a.smoothed_position = a.smoothed_target;
    else
        a.smoothed_position = a.smoothed_position + v;
}

// Moves an actor off its world contact: by stepped push-outs in mode 2, by one slide in the
// others. The contact must have been stored already, as the normal is taken from it.
void resolve_world(ActorShape& a) {
    a.state |= kStateWorldResolved;
    a.contact_normal = push_direction(a.world_contact);
    const float r = radius_of(a);
    if (g_collision_mode == 2) {
        const float big = r + 0.05f;
        // The step count follows from the radius, not from the length of the move: radius 0.4
        // gives 4 / 0.45, so 8 steps of an eighth of the move each. Above a radius of 3.95 the
        // division yields 0.
        const int steps = int(4.0f / big);
        const int n = steps > 0 ? steps : 1;  // at least one step, so the end is always reached
        vec4 centre = a.start;
        const vec4 step = ct::with_w(a.end - a.start, 0.0f) * (1.0f / float(n));
        for (int i = 0; i < n; ++i) centre = push_out(a, centre + step, big);
        a.position = ct::with_w(centre, a.position.w);
        return;
    }
    // An actor that hardly moves keeps its position, yet its state bit and contact normal are set
    // by now.
    if (!(ct::dot(a.motion, a.motion) > kStillSq)) return;
    vec4 p = slide_query(a, a.world_contact.position, a.contact_normal);
    // A slide may not lift the actor above the higher end of its own move.
    const float top = std::fmax(a.start.y, a.end.y);
    if (p.y > top) {
        p.y = top;
        const vec4 hn = horizontal(a.contact_normal);
        if (ct::dot(hn, hn) > 0.0f) {
            // Lowering the sphere can press it back into the surface, so it is moved out sideways.
            // At height h from the contact point the sphere is sqrt(r*r - h*h) wide, and w of that
            // is already kept. With r 0.5, h 0.3 and w 0.25 the push is 0.4 - 0.25 = 0.15. Capping
            // h at r keeps the root real.
            const float h = std::fmin(std::fabs(p.y - a.world_contact.point.y), r);
            const float w = length3(horizontal(a.world_contact.point - a.world_contact.position));
            const float push = std::sqrt(std::fmax(r * r - h * h, 0.0f)) - w;
            if (push > 0.0f) p = p + ct::safe_normalize(hn) * push;
        }
    }
    a.position = ct::with_w(p, a.position.w);
}

// Resolves `a` against partner `b` (or the world alone when b is null); the code it acted on.
int resolve_actor(ActorShape& a, ActorShape* b, vec4 c, const vec4& cb, const vec4& n, float t) {
    const uint32_t state_before = a.state;
    const bool world = has_world_contact(a);
    int code = 0;
    if (b == nullptr) {
        code = world ? ((a.state & kStateKeepWorldContact) ? 1 : 2) : 0;
    } else {
        // Passing means the two are separating along n while `a` still has travel ahead of it, so
        // the partner needs no response and at most the world contact is handled.
        const bool passing = ct::dot(a.motion - b->motion, n) > 0.0f && ct::dot(a.end - c, a.direction) > 0.0f;
        // The lower rank gives way entirely (4), equal ranks share the overlap (5), and the higher
        // rank stays put (0).
        const int by_rank = a.rank < b->rank ? 4 : (a.rank == b->rank ? 5 : 0);
        if (world) {
            if (passing)
                code = (a.state & kStateKeepWorldContact) ? 1 : 2;
            else if (a.state & kStateKeepWorldContact)
                code = (t < 0.0f && has_world_contact(*b)) ? 6 : 1;
            else
                code = t >= 0.0f ? 1 : by_rank;
        } else if (!passing) {
            code = by_rank;
            if (code == 0 && has_world_contact(*b)) {
                code = 4;
                c = b->position;
            }
        }
    }
    const float ra = radius_of(a);
    switch (code) {
    case 1:
    case 2:
        resolve_world(a);
        break;
    case 4: {
        const float rb = radius_of(*b);
        const float sum = ra + rb;
        // The partner's whole path is laid at the height of c, so the distance is judged in the
        // horizontal plane and `a` is kept clear of the partner's entire move, not just its end.
        ct::segment path = ct::make_segment(at_height(b->start, c.y), at_height(b->end, c.y), 0.0f);
        const vec4 tp = ct::closest_point_segment(c, path);
        const vec4 off = ct::with_w(c - tp, 0.0f);
        if (length3(off) < sum) {
            const vec4 u = ct::safe_normalize(off);
            // Places `a` exactly the two radii away from the path: with radii 0.4 and 0.3 and c
            // 0.5 from it, the goal is 0.7 away.
            vec4 goal = tp + u * sum;
            const vec4 d = ct::with_w((a.end - c) - (b->end - cb), 0.0f);
            if (ct::dot(d, d) > kStillSq) {
                // Adds what is left of the relative motion without its part along u, so `a` slips
                // around the partner without using up the clearance. If nothing is left sideways,
                // it backs off by that motion.
                const vec4 tangent = d - u * ct::dot(d, u);
                goal = goal + (ct::dot(tangent, tangent) > 0.0f ? tangent : -d);
            }
            const vec4 got = world_query(a, a.start, ct::with_w(goal, a.start.w));
            // Pair responses take only x and z from the query; the height stays that of the
            // actor's own move.
            a.position = ct::with_w(at_height(got, a.end.y), a.position.w);
        }
        vec4 cn = ct::with_w(c - a.start, 0.0f);
        if (g_collision_mode == 2) cn = horizontal(cn);
        a.contact_normal = ct::dot(cn, cn) > 0.0f ? ct::safe_normalize(cn) : -a.direction;
        a.state |= kStateMovedByPair;
        a.paired_actor = b;
        break;
    }
    case 5: {
        const float overlap = ra + radius_of(*b) - length3(c - cb);
        if (overlap > 0.01f) {
            // Each side takes half: radii 0.4 and 0.4 with centres 0.7 apart overlap by 0.1, so
            // each moves 0.05. An overlap up to 0.01 is tolerated, though the actor still counts
            // as paired.
            const vec4 got = world_query(a, c, ct::with_w(c + n * (0.5f * overlap), c.w));
            a.position = ct::with_w(at_height(got, a.end.y), a.position.w);
        }
        a.state |= kStateMovedByPair;
        a.contact_normal = n;
        a.paired_actor = b;
        break;
    }
    case 6: {
        const vec4 d = ct::with_w(a.motion - b->motion, 0.0f);
        const vec4 u = ct::safe_normalize(d);
        // Both depths are measured before the query below, which in mode 0 may replace the world
        // contact.
        const float pw = std::fmax(ra - length3(a.world_contact.point - a.world_contact.position), 0.0f);
        const float pc = std::fmax(ra + radius_of(*b) - length3(c - cb), 0.0f);
        const vec4 corr = ct::with_w(a.world_contact.normal * pw + n * pc - d * ct::dot(n, u), 0.0f);
        if (length3(corr) > 0.01f) {
            a.contact_normal = ct::safe_normalize(corr);
            const vec4 got = world_query(a, c, ct::with_w(c + corr, c.w));
            a.position = ct::with_w(at_height(got, a.end.y), a.position.w);
            a.state |= kStateWorldResolved;
        } else {
            code = 0;  // nothing changed
        }
        break;
    }
    default:
        break;
    }
    // Code 0 leaves the smoothed values alone and also tells the caller not to raise the actor's
    // rank.
    if (code != 0) smooth(a, state_before);
    return code;
}

constexpr uint32_t kNotAMember = 0xFFFFFFFFu;

// The answer of r->CollideShape(s), asked once per pair of members.
const GroupPairAnswer& pair_answer(GroupResolveScratch& w, uint32_t ri, uint32_t si) {
    // Answers are filed by row for the asking shape, so r against s and s against r are separate
    // entries.
    const size_t i = size_t(ri) * w.members.size() + si;
    GroupPairAnswer& a = w.answers[i];
    if (w.asked[i] == 0) {
        w.asked[i] = 1;
        a = GroupPairAnswer{};
        // Starts at the largest float so that an answer whose time was never written cannot win
        // the strict comparison for the earliest meeting.
        a.t = FLT_MAX;
        a.code = w.members[ri]->CollideShape(&a.point, &a.other_point, &a.normal, &a.t, *w.members[si]);
    }
    return a;
}

// Takes the first pending node of `shape` off the group's pending list and the scratch's copy of it.
void leave_pending(ActorGroup* g, GroupResolveScratch& w, const ActorShape* shape) {
    for (size_t i = 0; i < w.pending.size(); ++i)
        if (w.pending[i]->shape == shape) {
            ActorGroupNode* n = w.pending[i];
            w.pending.erase(w.pending.begin() + std::ptrdiff_t(i));
            w.pending_member.erase(w.pending_member.begin() + std::ptrdiff_t(i));
            TakeOffPending(g, n);
            return;
        }
}

// Copies the group's lists into the scratch; false when a pending shape is not among the members (the
// answers are then asked afresh each time, as they cannot be filed).
bool load_group(const ActorGroup* g, GroupResolveScratch& w) {
    w.members.clear();
    w.pending.clear();
    w.pending_member.clear();
    for (ActorGroupNode* n = g->members.first; n != nullptr; n = n->next) w.members.push_back(n->shape);
    bool filed = true;
    uint32_t from = 0;  // the pending list follows the members' order: look on from the last one found
    const uint32_t k = uint32_t(w.members.size());
    for (ActorGroupNode* n = g->pending.first; n != nullptr; n = n->next) {
        uint32_t found = kNotAMember;
        // Starting behind the last find makes a pending list in member order match at the first
        // look. The index wraps: with 4 members and the last find at 3, the search goes on at 0.
        for (uint32_t j = 0; j < k && found == kNotAMember; ++j)
            if (w.members[(from + j) % k] == n->shape) found = (from + j) % k;
        if (found == kNotAMember) filed = false;
        else from = found + 1;
        w.pending.push_back(n);
        w.pending_member.push_back(found);
    }
    if (filed) {
        // Clearing `asked` is what invalidates the answers of the group before; the answers
        // themselves stay and only ever grow in number. They must not be resized while a group is
        // being resolved, since references into them are in use.
        w.asked.assign(size_t(k) * k, 0);
        if (w.answers.size() < w.asked.size()) w.answers.resize(w.asked.size());
    }
    return filed;
}

// Resolves one group: round after round, the pending member and partner that meet first are resolved
// against each other, or, when no pending member meets any, the first pending one against the world.
void resolve_group(ActorGroup* g, GroupResolveScratch& w) {
    const bool filed = load_group(g, w);
    const uint32_t k = uint32_t(w.members.size());
    // Each round takes at least one node off the list, so the rounds cannot outnumber the pending
    // nodes; the guard only bounds the loop should that stop holding.
    uint32_t guard = uint32_t(w.pending.size()) + 1;
    while (!w.pending.empty() && guard-- > 0) {
        float best_t = FLT_MAX;
        ActorShape *br = nullptr, *bs = nullptr;
        vec4 bpr{}, bps{}, bn{};
        for (size_t p = 0; p < w.pending.size(); ++p) {
            ActorShape* r = w.pending[p]->shape;
            const uint32_t ri = w.pending_member[p];
            for (uint32_t si = 0; si < k; ++si) {
                ActorShape* s = w.members[si];
                // A pair is taken up from its lower or equal rank. A resolved actor has the
                // highest rank, so it is still found by those pending and they give way to it.
                // Linked actors pass through each other.
                if (s == r || s->rank < r->rank || s == r->linked_actor) continue;
                GroupPairAnswer fresh;
                const GroupPairAnswer* a = &fresh;
                if (filed) {
                    a = &pair_answer(w, ri, si);
                } else {
                    fresh.t = FLT_MAX;
                    fresh.code = r->CollideShape(&fresh.point, &fresh.other_point, &fresh.normal, &fresh.t, *s);
                }
                // The strict comparison gives a tie to the pair found first, so the result depends
                // on the order of the lists.
                if (a->code != 0 && a->t < best_t) {
                    best_t = a->t;
                    br = r;
                    bs = s;
                    bpr = a->point;
                    bps = a->other_point;
                    bn = a->normal;
                }
            }
        }
        if (br == nullptr) {
            ActorShape* first = w.pending.front()->shape;
            if (has_world_contact(*first) && resolve_actor(*first, nullptr, first->start, first->start, vec4{}, 0.0f) != 0)
                first->rank = 0xFFFFFFFFu;
            // Taken off whether or not anything was resolved, otherwise the same actor would come
            // up again next round.
            leave_pending(g, w, first);
            continue;
        }
        // The pair routine's normal points from r towards s; r is pushed along its reverse.
        const vec4 toward_r = -ct::with_w(bn, 0.0f);
        const int code_r = resolve_actor(*br, bs, bpr, bps, toward_r, best_t);
        const int code_s = resolve_actor(*bs, br, bps, bpr, -toward_r, best_t);
        // Ranks are raised only after both calls. Had r been raised first, an equal partner would
        // see itself outranked and give way in full on top of the half r already moved.
        if (code_r != 0) br->rank = 0xFFFFFFFFu;
        if (code_s != 0) bs->rank = 0xFFFFFFFFu;
        leave_pending(g, w, br);
        leave_pending(g, w, bs);
    }
}

}  // namespace actor_resolve
}  // namespace

uint32_t CollisionMode() { return actor_resolve::g_collision_mode; }
void SetCollisionMode(uint32_t mode) { actor_resolve::g_collision_mode = mode; }

// The mode is stored even without a grid, so later probes follow it. All groups share one scratch
// and must be resolved one after another.
void ResolveGroups(uint32_t collision_mode) {
    actor_resolve::g_collision_mode = collision_mode;
    ActorGrid* grid = actor_grid();
    if (grid == nullptr) return;
    for (uint32_t gi = 0; gi < GroupCount(); ++gi) actor_resolve::resolve_group(GroupAt(gi), grid->resolve_scratch);
    ResetGroups();
}

WorldContactProbe ProbeWorldContact(const ActorShape& a) {
    namespace ar = actor_resolve;
    WorldContactProbe probe;
    ct::hit_result& hit = probe.hit;
    const float r = a.initial_centre.w;
    bool sweep = true;
    float sweep_radius = r;
    if (ar::g_collision_mode == 2) {
        // Mode 2 sweeps the same enlarged radius that resolve_world pushes out with, and makes no
        // overlap test at the start.
        sweep_radius = r + 0.05f;
    } else if (ct::sphere_overlap(&hit, ct::sphere{ct::with_w(a.start, r)}, a.group_bit) != 0) {
        const vec4 push = ar::push_direction(hit);
        const bool away = ct::dot(a.direction, push) > 0.0f;
        // An overlap at the start holds unless the actor is moving out of it; one that stands
        // still has a zero direction and so does not count as leaving. Even a leaving actor is
        // held when it is more than 0.02 deep and its start is at least 0.02 from the hit's
        // position (0.0004 is 0.02 squared).
        if (!away || (hit.distance < r - 0.02f && ct::distance_sq(a.start, hit.position) >= 0.0004f)) {
            // Sets the actor 0.002 clear of the surface instead of exactly touching it.
            hit.position = ct::with_w(hit.point + push * (r + 0.002f), hit.position.w);
            probe.keep = true;
            probe.stands = true;
            sweep = false;
        }
    }
    if (sweep) {
        // Drops what an overlap that was not held may have written, so the sweep starts from an
        // empty result.
        hit = ct::hit_result{};
        if (ct::sphere_sweep(&hit, ar::moving_sphere_of(a.start, a.end, sweep_radius), a.group_bit) != 0) {
            const vec4 push = ar::push_direction(hit);
            if (hit.flags & ct::kHitStartTouch) hit.position = ct::with_w(hit.point + push * r, hit.position.w);
            // Only a surface the actor moves into, or along, counts as a contact.
            probe.stands = !(ct::dot(push, a.direction) > 0.0f);
            if (!probe.stands) hit.flags = 0;
        }
    }
    return probe;
}

void ApplyWorldContact(ActorShape* shape, const WorldContactProbe& probe) {
    ActorShape& a = *shape;
    a.state &= ~kStateWorldResolved;
    // Cleared before the early return, so last frame's contact cannot outlive a probe that found
    // nothing.
    a.world_contact.flags = 0;
    if (probe.keep) a.state |= kStateKeepWorldContact;
    if (!probe.stands) return;
    a.world_contact = probe.hit;
    // The highest rank makes other actors give way to one held by the world, rather than push it
    // into the surface.
    a.rank = 0xFFFFFFFFu;
    // ResolveGroups visits only groups, so a lone actor needs one to have its contact resolved.
    // This changes the shared group store, which is why applying, unlike probing, cannot run for
    // many actors at once.
    if (a.group_index == kNoGroup) {
        const uint32_t g = NewGroup();
        if (g != kNoGroup) JoinGroup(g, shape);
    }
}

void ActorWorldContact(ActorShape* shape) { ApplyWorldContact(shape, ProbeWorldContact(*shape)); }

}  // namespace Grue3Physics

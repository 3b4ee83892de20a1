/*
 * Answers distance and sight questions over a built path group: route cost between two nodes,
 * signed distance between two positions, blocked lines and corridors, and the nearest node to a
 * point. Distance queries take a cost search between the two nodes, correct its total for where
 * the positions really stand, and prefer the straight line when sight is clear both ways. The sign
 * of a distance carries direction: negative means the goal lies ahead along the forward
 * successors. Graph nodes are only read here, while the line and corridor tests raise the caller's
 * points in place.
 */
#include "src/chase/chase_path_queries.h"

#include <cmath>
#include <vector>

#include "engine/collision/shape_math.h"
#include "engine/collision/world_visitors.h"
#include "src/chase/chase_path_graph.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/wanderer/path_graph.h"

namespace {
namespace chase_queries_impl {

// A node waiting to be expanded, with the lowest cost from the start found so far.
struct Open {
    PathNode* node;
    float cost;
};

// The node a route came from. The start is entered with a null parent, which ends every walk back.
struct Reached {
    PathNode* node;
    PathNode* parent;
};

// The cost search of the queries: every edge both ways, the first open node of lowest cost expanded first.
// Its lists and parents live on the query, so a cost query never disturbs a route another search left in
// the graph's nodes.
class CostSearch {
public:
    // Use one object per run, because the parent list is not cleared here. With S-A 3, A-G 4 and
    // S-G 10, G is first listed at 10 from S, then lowered to 7 with parent A once A is expanded.
    // The goal counts only when it is taken from the open list, not when first seen, so that
    // cheaper detour wins. Failure leaves the cost at 0.
    bool Run(PathNode* start, PathNode* goal, float* cost) {
        *cost = 0.0f;
        if (start == nullptr || goal == nullptr) return false;
        std::vector<Open> open{{start, 0.0f}};
        reached.push_back({start, nullptr});
        std::vector<PathNode*> closed;
        while (!open.empty()) {
            size_t best = 0;
            for (size_t i = 1; i < open.size(); ++i)
                if (open[i].cost < open[best].cost) best = i;
            // Copied, not referenced, because the erase below moves the list's entries.
            const Open at = open[best];
            open.erase(open.begin() + std::ptrdiff_t(best));
            if (at.node == goal) {
                *cost = at.cost;
                return true;
            }
            closed.push_back(at.node);
            for (PathLink* l = at.node->m_edgeEnds.First(); l != nullptr; l = at.node->m_edgeEnds.Next(l)) {
                const PathEdge* edge = static_cast<PathEdgeEnd*>(l->owner)->edge;
                if (edge == nullptr) continue;
                PathNode* other = edge->GetOtherEndNode(at.node);
                if (other == nullptr) continue;
                bool isClosed = false;
                for (PathNode* c : closed) isClosed = isClosed || c == other;
                // An expanded node is final and never reopened, which gives the lowest cost only
                // while edge lengths are not negative.
                if (isClosed) continue;
                const float next = at.cost + edge->m_length;
                bool listed = false;
                for (Open& o : open)
                    if (o.node == other) {
                        listed = true;
                        // On equal cost the later parent replaces the earlier one, so ties depend
                        // on the order of expansion.
                        if (next <= o.cost) {
                            o.cost = next;
                            SetParent(other, at.node);
                        }
                    }
                if (!listed) {
                    open.push_back({other, next});
                    SetParent(other, at.node);
                }
            }
        }
        return false;
    }
    PathNode* ParentOf(const PathNode* n) const {
        for (const Reached& r : reached)
            if (r.node == n) return r.parent;
        return nullptr;
    }
    size_t Size() const { return reached.size(); }

private:
    void SetParent(PathNode* n, PathNode* parent) {
        for (Reached& r : reached)
            if (r.node == n) {
                r.parent = parent;
                return;
            }
        reached.push_back({n, parent});
    }
    std::vector<Reached> reached;
};

// The fourth component is zero, so differences between these points carry nothing into dot
// products.
ct::vec4 NodeVec(const PathNode* n) {
    const EntityVec4& p = n->Position();
    return ct::vec4{p.x, p.y, p.z, 0.0f};
}

ct::vec4 Vec(const float* p) { return ct::vec4{p[0], p[1], p[2], 0.0f}; }

float Length(const ct::vec4& v) { return std::sqrt(ct::dot(v, v)); }

// Where p projects onto the line from a to b: 0 at a, 1 at b, and not clamped. With a at x 0, b at
// x 4 and p at x 6 it gives 24 / 16 = 1.5. Coinciding ends give 0 instead of a division by zero.
float Parameter(const ct::vec4& a, const ct::vec4& b, const ct::vec4& p) {
    const ct::vec4 d = b - a;
    constexpr float kTiny = 1.1920929e-07f;  // 2^-23
    if (std::fabs(d.x) <= kTiny && std::fabs(d.y) <= kTiny && std::fabs(d.z) <= kTiny) return 0.0f;
    return ct::dot(p - a, d) / ct::dot(d, d);
}

bool SegmentBlocked(const ct::vec4& a, const ct::vec4& b, uint32_t mask) {
    return ct::segment_test(ct::make_segment(a, b, 0.0f), mask) != 0;
}

// Null for a node of another class, which callers must handle.
const CChasePathNode* AsChaseNode(const PathNode* n) { return dynamic_cast<const CChasePathNode*>(n); }

}  // namespace chase_queries_impl
}  // namespace

int32_t ChasePathCost(float* cost, PathNode* start, PathNode* goal) {
    chase_queries_impl::CostSearch search;
    return search.Run(start, goal, cost) ? 1 : 0;
}

float ChaseSegmentParameter(const float* a, const float* b, const float* p) {
    using namespace chase_queries_impl;
    return Parameter(Vec(a), Vec(b), Vec(p));
}

// Raises the caller's own points by height and leaves them raised, so pass copies if they are used
// again.
int32_t IsChaseLineBlocked(float* a, float* b, uint32_t mask, float height) {
    a[1] += height;
    b[1] += height;
    return chase_queries_impl::SegmentBlocked(chase_queries_impl::Vec(a), chase_queries_impl::Vec(b), mask) ? 1 : 0;
}

// Tests the middle line and one line at halfWidth to each side, and one hit blocks the corridor.
// Like the single line test, it leaves the caller's points raised.
int32_t IsChaseCorridorBlocked(float* a, float* b, float halfWidth, uint32_t mask, float height) {
    using namespace chase_queries_impl;
    a[1] += height;
    b[1] += height;
    const ct::vec4 A = Vec(a), B = Vec(b);
    const ct::vec4 d{A.x - B.x, 0.0f, A.z - B.z, 0.0f};
    ct::vec4 side = ct::safe_normalize(ct::vec4{-d.z, 0.0f, d.x, 0.0f});
    // A vertical corridor has no horizontal direction. The z axis stands in so the outer lines
    // keep their spacing and do not collapse onto the middle one.
    if (side.x == 0.0f && side.z == 0.0f) side = ct::vec4{0.0f, 0.0f, 1.0f, 0.0f};
    side = side * halfWidth;
    if (SegmentBlocked(A, B, mask)) return 1;
    if (SegmentBlocked(A + side, B + side, mask)) return 1;
    if (SegmentBlocked(A - side, B - side, mask)) return 1;
    return 0;
}

// Returns 0 with distance 0 when a node is null, or when there is neither a route nor clear sight.
// firstEdge is written only when a route was found, and is null when both nodes are the same.
int32_t ChasePathDistance(float* distance, PathEdge** firstEdge, PathGroup* /*group*/, PathNode* S, const float* s,
                          PathNode* G, const float* g) {
    using namespace chase_queries_impl;
    *distance = 0.0f;
    if (S == nullptr || G == nullptr) return 0;
    CostSearch search;
    float c = 0.0f;
    const bool reached = search.Run(S, G, &c);
    float k = 0.0f;
    const ct::vec4 sv = Vec(s), gv = Vec(g);
    if (reached) {
        // Signed: negative when every step of the route runs along its parent's forward successors. The
        // walks below follow parents the search itself wrote, and stop after as many steps as it reached
        // nodes, so a missing or looping parent cannot make them run on.
        bool forward = true;
        size_t left = search.Size();
        for (PathNode* n = G; left-- != 0;) {
            PathNode* parent = search.ParentOf(n);
            if (parent == nullptr) break;
            const CChasePathNode* cp = AsChaseNode(parent);
            const auto* cn = dynamic_cast<const CChasePathNode*>(n);
            if (cp == nullptr || cp->successorCount == 0 || !cp->HasSuccessor(cn)) {
                forward = false;
                break;
            }
            n = parent;
        }
        if (forward && G != S) c = -c;
        // The route cost ends at node G, but the position g may stand short of it, beyond it or
        // beside it. On a last edge of length 10, with g at t 0.7 and 2 to the side, k is 7 - 10 +
        // 2 = -1.
        if (PathNode* P = search.ParentOf(G)) {
            const ct::vec4 pv = NodeVec(P), Gv = NodeVec(G);
            const float t = Parameter(pv, Gv, gv);
            const float L = Length(Gv - pv);
            k = t * L - L + Length(gv - (pv + (Gv - pv) * t));
        }
        PathNode* N = nullptr;
        left = search.Size();
        // Finds the first node after S on the route, the one whose parent is S.
        for (PathNode* n = G; n != nullptr && left-- != 0; n = search.ParentOf(n))
            if (search.ParentOf(n) == S) {
                N = n;
                break;
            }
        // The same correction at the start, measured from N towards S. On a single edge of length
        // 10, with s 3 past S and g 7 past S, each end gives -3, so 10 becomes 4.
        if (N != nullptr) {
            const ct::vec4 nv = NodeVec(N), Sv = NodeVec(S);
            const float t = Parameter(nv, Sv, sv);
            const float L = Length(Sv - nv);
            k += t * L - L + Length(sv - (nv + (Sv - nv) * t));
        }
        if (firstEdge != nullptr) *firstEdge = N != nullptr ? S->FindEdgeTo(N) : nullptr;
    }
    // Each line test raises copies of the two points, so the second sees them where the caller gave them.
    float a[4] = {s[0], s[1], s[2], 0.0f}, b[4] = {g[0], g[1], g[2], 0.0f};
    const bool there = IsChaseLineBlocked(a, b, kChaseDistanceSightMask, kChaseSightHeight) == 0;
    float a2[4] = {g[0], g[1], g[2], 0.0f}, b2[4] = {s[0], s[1], s[2], 0.0f};
    const bool back = IsChaseLineBlocked(a2, b2, kChaseDistanceSightMask, kChaseSightHeight) == 0;
    const float straight = Length(sv - gv);
    // With both positions at one node there is no route to give a sign, so the direction to the
    // first successor decides. Parameters 0.2 for s and 0.6 for g put the goal ahead and make the
    // distance negative. Sight does not matter here.
    if (S == G) {
        *distance = straight;
        const CChasePathNode* cs = AsChaseNode(S);
        if (cs != nullptr && cs->successorCount != 0 && cs->successors[0] != nullptr) {
            const ct::vec4 Sv = NodeVec(S), Fv = NodeVec(cs->successors[0]);
            if (Parameter(Sv, Fv, sv) < Parameter(Sv, Fv, gv)) *distance = -straight;
        }
        return 1;
    }
    // Clear sight works without a route too; c is then still 0 and the distance positive.
    if (there && back) {
        *distance = c < 0.0f ? -straight : straight;
        return 1;
    }
    if (!reached) return 0;
    const float magnitude = std::fabs(c) + k;
    *distance = c < 0.0f ? -magnitude : magnitude;
    return 1;
}

// Both fighters need a path node, and the first also needs a path group, although the distance
// itself does not use the group. If one is lacking the result is 0 and distance is left unwritten.
int32_t ChaseFighterDistance(float* distance, PathEdge** firstEdge, Fighter* a, Fighter* b) {
    if (a == nullptr || b == nullptr || g_pEntityManager == nullptr) return 0;
    auto* na = dynamic_cast<PathNode*>(g_pEntityManager->FindById(a->GetPathNodeId()));
    auto* nb = dynamic_cast<PathNode*>(g_pEntityManager->FindById(b->GetPathNodeId()));
    auto* group = dynamic_cast<PathGroup*>(g_pEntityManager->FindById(a->GetPathEntityId()));
    if (na == nullptr || nb == nullptr || group == nullptr) return 0;
    const float pa[4] = {a->m_position.x, a->m_position.y, a->m_position.z, 0.0f};
    const float pb[4] = {b->m_position.x, b->m_position.y, b->m_position.z, 0.0f};
    return ChasePathDistance(distance, firstEdge, group, na, pa, nb, pb);
}

// Prefers the nearest node in clear sight. With none in sight, a nonzero fallback accepts the
// nearest node regardless, otherwise the result is null. Distances stay squared, as they are only
// compared.
CChasePathNode* FindNearestChaseNode(PathGroup* group, const float* p, int32_t fallback) {
    using namespace chase_queries_impl;
    if (group == nullptr) return nullptr;
    CChasePathNode* nearest = nullptr;
    CChasePathNode* nearestClear = nullptr;
    float best = 0.0f, bestClear = 0.0f;
    const ct::vec4 from{p[0], p[1] + kChaseSightHeight, p[2], 0.0f};
    for (PathLink* l = group->m_nodes.First(); l != nullptr; l = group->m_nodes.Next(l)) {
        auto* node = dynamic_cast<CChasePathNode*>(static_cast<Entity*>(static_cast<PathNode*>(l->owner)));
        if (node == nullptr) continue;
        const ct::vec4 nv = NodeVec(node);
        const ct::vec4 d = nv - Vec(p);
        const float d2 = ct::dot(d, d);
        if (nearest == nullptr || d2 < best) {
            nearest = node;
            best = d2;
        }
        const ct::vec4 to{nv.x, nv.y + kChaseSightHeight, nv.z, 0.0f};
        if (!SegmentBlocked(from, to, kChaseLineMask) && (nearestClear == nullptr || d2 < bestClear)) {
            nearestClear = node;
            bestClear = d2;
        }
    }
    if (nearestClear != nullptr) return nearestClear;
    return fallback != 0 ? nearest : nullptr;
}

Entity* CChasePathNode::GetLinkedEntity() const {
    // The type must be checked before the cast, since the header is shared by records of different
    // layouts.
    if (record == nullptr || record->type != kChasePathPointRecord) return nullptr;
    const auto* r = reinterpret_cast<const PathPointRecord*>(record);
    if (r->linkedEntityId == 0 || g_pEntityManager == nullptr) return nullptr;
    return g_pEntityManager->FindById(r->linkedEntityId);
}

uint32_t CChasePathNode::HasLinkFlag100() const {
    if (record == nullptr || record->type != kChaseFreePathPointRecord) return 0;
    return reinterpret_cast<const FreePathPointRecord*>(record)->flags & 0x100u;
}

bool IsChaseEscapePoint(const CChasePathNode* node) { return node != nullptr && node->HasLinkFlag100() != 0; }

// 999 means the node is not an escape point, null included.
uint32_t ChaseEscapePointNumber(const CChasePathNode* node) {
    if (!IsChaseEscapePoint(node)) return 999;
    return reinterpret_cast<const FreePathPointRecord*>(node->record)->escapeNumber;
}

/*
 * Runs the route search step by step and leaves the answer in the nodes themselves. Search resets
 * the lists, lays the walls, repeats Step until it reports the end, then turns the search parents
 * into previous and next links. Costs and parents live in the shared nodes, so a later search over
 * the same graph overwrites them and a caller has to use a result before the next search. The
 * lists hold bare node pointers and own only their arrays. GetPointAhead is separate: it follows
 * forward edges and uses neither costs nor masks.
 */
#include "src/chase/chase_path_finder.h"

#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/collision/closest_points.h"
#include "engine/collision/hit_result.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "src/chase/chase_fighter_view.h"
#include "src/chase/chase_path_graph.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/util/math_helper.h"

namespace {
namespace chase_finder_impl {

ct::vec4 NodePosition(const PathNode* n) {
    const EntityVec4& p = n->Position();
    return ct::vec4{p.x, p.y, p.z, 0.0f};
}

}  // namespace chase_finder_impl
}  // namespace

// Returns false when the heap gives nothing, with the list unchanged. An empty list grows to 16
// entries, a full one of 16 to 32.
bool ChaseNodeList::Append(PathNode* node) {
    if (count == capacity) {
        const uint32_t grown = capacity + kChaseListGrowth > count + 1 ? capacity + kChaseListGrowth : count + 1;
        auto** bigger = static_cast<PathNode**>(vqd::heap_alloc_any_thread(sizeof(PathNode*) * grown));
        if (bigger == nullptr) return false;
        if (count != 0) std::memcpy(bigger, entries, sizeof(PathNode*) * count);
        vqd::heap_free_any_thread(entries);
        entries = bigger;
        capacity = grown;
    }
    entries[count++] = node;
    return true;
}

bool ChaseNodeList::Contains(const PathNode* node) const {
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i] == node) return true;
    return false;
}

// Shifts the tail down instead of moving the last entry into the gap, because PopCheapest settles
// equal costs by list order.
void ChaseNodeList::RemoveAt(uint32_t index) {
    if (index >= count) return;
    for (uint32_t i = index + 1; i < count; ++i) entries[i - 1] = entries[i];
    --count;
}

// Gives up the array as well as the entries, so the next Append allocates anew.
void ChaseNodeList::Free() {
    vqd::heap_free_any_thread(entries);
    entries = nullptr;
    capacity = count = 0;
}

PathNode* CChasePathFinder::PopCheapest(ChaseNodeList& open) {
    if (open.count == 0) return nullptr;
    uint32_t best = 0;
    // The strict comparison keeps the earliest of equals: costs 5, 3, 3 yield index 1.
    for (uint32_t i = 1; i < open.count; ++i)
        if (open.entries[i]->m_g < open.entries[best]->m_g) best = i;
    PathNode* node = open.entries[best];
    open.RemoveAt(best);
    return node;
}

ChaseWall CChasePathFinder::BuildWall(Fighter* a, Fighter* b) {
    using namespace chase_finder_impl;
    const ChasePathAnchor aa = ChaseFighterAnchor(a), ba = ChaseFighterAnchor(b);
    const ct::vec4 pa{aa.position[0], aa.position[1], aa.position[2], 0.0f};
    const ct::vec4 pb{ba.position[0], ba.position[1], ba.position[2], 0.0f};
    // Sits 95% of the way from a to b: with the two 10 apart, the wall crosses 9.5 from a and 0.5
    // short of b. Its height is taken from b.
    ct::vec4 centre = pa + (pb - pa) * kChaseWallShare;
    centre.y = pb.y;
    centre.w = 0.0f;
    ct::vec4 h{pa.x - pb.x, 0.0f, pa.z - pb.z, 0.0f};
    h = ct::safe_normalize(h);
    // Fighters at the same spot, or one right above the other, give no horizontal direction, so a
    // fixed one stands in and the wall still has a side to run along.
    if (h.x == 0.0f && h.z == 0.0f) h = ct::vec4{0.0f, 0.0f, 1.0f, 0.0f};
    const ct::vec4 side{h.z, 0.0f, -h.x, 0.0f};
    ct::vec4 ends[2] = {centre, centre};
    for (int i = 0; i < 2; ++i) {
        const ct::ray r{ct::vec4{centre.x, centre.y + 1.0f, centre.z, 0.0f}, i == 0 ? side : side * -1.0f};
        ct::hit_result hit{};
        // A ray that hits nothing leaves this end at the centre, so the wall reaches only to the
        // other side, or shrinks to a point if both miss.
        if (ct::ray_cast(&hit, r, 0xFFFFFFFFu) == 0) continue;
        const ct::vec4 v{hit.point.x - centre.x, 0.0f, hit.point.z - centre.z, 0.0f};
        const float len = std::sqrt(ct::dot(v, v));
        ct::vec4 u = ct::safe_normalize(v);
        if (len == 0.0f) u = ct::vec4{0.0f, 0.0f, 1.0f, 0.0f};
        // Each end stops at the hit or 8 from the centre, whichever is nearer, so the wall is at
        // most 16 long.
        ends[i] = centre + u * (len < kChaseWallReach ? len : kChaseWallReach);
        ends[i].w = 0.0f;
    }
    ChaseWall w;
    w.capsule = ct::make_segment(ends[0], ends[1], kChaseWallRadius);
    const ct::vec4 mid = (ends[0] + ends[1]) * 0.5f;
    // The sphere encloses the whole capsule: half the length plus the radius, 8 + 0.5 = 8.5 for
    // the longest wall. EdgeTouchesWall relies on this to reject edges early without losing one
    // that touches.
    w.sphere = ct::vec4{mid.x, mid.y, mid.z, kChaseWallRadius + w.capsule.end.w * 0.5f};
    return w;
}

bool CChasePathFinder::EdgeTouchesWall(const PathEdge* edge, const ChaseWall& wall, float edgeRadius) {
    using namespace chase_finder_impl;
    const ct::vec4 a = NodePosition(edge->GetEndNode(0)), b = NodePosition(edge->GetEndNode(1));
    const ct::segment axis = ct::make_segment(a, b, 0.0f);
    const ct::vec4 centre{wall.sphere.x, wall.sphere.y, wall.sphere.z, 0.0f};
    const ct::vec4 nearest = ct::closest_point_segment(centre, axis);
    const ct::vec4 off = nearest - centre;
    const float reach = wall.sphere.w + edgeRadius;
    if (ct::dot(off, off) > reach * reach) return false;
    ct::vec4 onA{}, onB{};
    // The result is a squared distance, hence the squared limit: an edge radius of 1 gives a touch
    // of 1.5 and passes up to 2.25.
    const float d2 = ct::closest_segment_segment(&onA, &onB, wall.capsule, axis).x;
    const float touch = wall.capsule.start.w + edgeRadius;
    return d2 <= touch * touch;
}

void CChasePathFinder::Search(PathGroup* /*group*/, CChasePathNode* startNode, CChasePathNode* goalNode,
                              int32_t avoidFlag, int32_t hardFlag, Fighter* fighter, uint32_t kinds) {
    MemoryCategoryScopeExit category(vqd::heap_push_category(2, 0));
    kindMask = kinds;
    open.Free();
    closed.Free();
    result = nullptr;
    start = startNode;
    goal = goalNode;
    avoid = uint32_t(avoidFlag);
    hard = uint32_t(hardFlag);
    wallsBuilt = false;
    fighterEdge = nullptr;
    if (startNode == nullptr) return;
    // The start's cost and parent are set here because Step only writes those of neighbours it
    // discovers.
    startNode->m_searchParent = nullptr;
    startNode->m_g = 0.0f;
    if (!open.Append(startNode)) return;
    if (avoid != 0 && fighter != nullptr) {
        if (Fighter* opponent = ChaseOpponentOf(fighter)) {
            // wallA stands just before the opponent and wallB just before the fighter. Step uses
            // wallB when there is a goal and wallA in a flood. Without an opponent neither is
            // built and the avoid flag changes nothing.
            wallA = BuildWall(fighter, opponent);
            wallB = BuildWall(opponent, fighter);
            wallsBuilt = true;
            const uint32_t edgeId = ChaseFighterAnchor(fighter).edgeId;
            if (edgeId != 0 && g_pEntityManager != nullptr)
                fighterEdge = dynamic_cast<PathEdge*>(g_pEntityManager->FindById(edgeId));
        }
    }
    while (!Step()) {
    }
    // The route: from the result back to the start along the search parents. The walk is bounded by the
    // nodes the search closed, so parents that a foreign search left can never make it run for ever.
    CChasePathNode* after = nullptr;
    uint32_t left = closed.count + open.count + 1;
    for (CChasePathNode* n = result; n != nullptr && left-- != 0;) {
        auto* parent = static_cast<CChasePathNode*>(n->m_searchParent);
        // For a route A, B, C the walk starts at C and leaves A with next B, B with previous A and
        // next C, and C with no next. Nodes off the route are not written, so their links may come
        // from an earlier search.
        n->pathPrevious = n == start ? nullptr : parent;
        n->pathNext = after;
        if (n == start) break;
        after = n;
        n = parent;
    }
}

bool CChasePathFinder::Step() {
    auto* node = static_cast<CChasePathNode*>(PopCheapest(open));
    if (node == nullptr) {
        // An unreachable goal ends here: goal becomes null, and result keeps the last node
        // expanded, the dearest one reached.
        goal = nullptr;
        return true;
    }
    if (node == goal) {
        result = node;
        return true;
    }
    result = node;
    // When a list cannot grow the search stops with the result found so far.
    if (!closed.Append(node)) return true;
    for (PathLink* l = node->m_edgeEnds.First(); l != nullptr; l = node->m_edgeEnds.Next(l)) {
        auto* end = static_cast<PathEdgeEnd*>(l->owner);
        auto* edge = dynamic_cast<CChasePathEdge*>(end->edge);
        if (edge == nullptr) continue;
        PathNode* neighbour = nullptr;
        // The end the node occupies gives the direction of travel: leaving end 0 needs the forward
        // mask, leaving end 1 the backward mask.
        if (edge->GetEndNode(0) == node) {
            if ((kindMask & edge->forwardMask) == 0) continue;
            neighbour = edge->GetEndNode(1);
        } else {
            if ((kindMask & edge->backwardMask) == 0) continue;
            neighbour = edge->GetEndNode(0);
        }
        if (neighbour == nullptr || closed.Contains(neighbour)) continue;
        float cost = node->m_g + edge->m_length;
        if (avoid != 0 && wallsBuilt) {
            bool blocked = false;
            if (goal != nullptr) {
                blocked = EdgeTouchesWall(edge, wallB, 0.0f);
            } else {
                // In a flood the edge the fighter runs on may be crossed only from the start node,
                // so the flood cannot come back through the fighter.
                if (node != start && node->FindEdgeTo(neighbour) == fighterEdge && fighterEdge != nullptr) continue;
                const float r0 = edge->GetEndNode(0)->m_radius, r1 = edge->GetEndNode(1)->m_radius;
                blocked = EdgeTouchesWall(edge, wallA, r0 > r1 ? r0 : r1);
            }
            if (blocked) {
                if (hard != 0) continue;
                // A soft wall leaves the edge usable: one of length 12 costs 10012, so it is taken
                // only if every other way is dearer still.
                cost += kChaseWallPenalty;
            }
        }
        bool listed = false;
        for (uint32_t i = 0; i < open.count; ++i) {
            if (open.entries[i] != neighbour) continue;
            listed = true;
            // An open neighbour whose cost has reached kChaseClosedCost is closed without being
            // expanded, so no route goes on through it.
            if (neighbour->m_g >= kChaseClosedCost) {
                closed.Append(neighbour);
                open.RemoveAt(i);
            } else if (cost <= neighbour->m_g) {
                neighbour->m_g = cost;
                neighbour->m_searchParent = node;
            }
            break;
        }
        if (listed) continue;
        // Written before the node enters the open list, so a cost left by an earlier search is
        // never compared.
        neighbour->m_g = cost;
        neighbour->m_searchParent = node;
        if (!open.Append(neighbour)) return true;
    }
    return false;
}

void CChasePathFinder::GetPointAhead(float* out, CChasePathEdge** edgeOut, CChasePathNode* startNode, float distance) {
    using namespace chase_finder_impl;
    if (edgeOut != nullptr) *edgeOut = nullptr;
    if (startNode == nullptr) {
        for (int i = 0; i < 4; ++i) out[i] = 0.0f;
        return;
    }
    PathNode* at = startNode;
    float left = distance;
    // Each step moves to a node farther along; a forward loop ends after as many steps as the graph has
    // edges at the nodes passed, so the walk is bounded by a generous count.
    for (uint32_t guard = 0; guard < 65536; ++guard) {
        CChasePathEdge* forward = nullptr;
        for (PathLink* l = at->m_edgeEnds.First(); l != nullptr; l = at->m_edgeEnds.Next(l)) {
            auto* end = static_cast<PathEdgeEnd*>(l->owner);
            auto* e = dynamic_cast<CChasePathEdge*>(end->edge);
            if (e != nullptr && e->GetEndNode(0) == at) {
                forward = e;
                break;
            }
        }
        if (forward == nullptr) break;
        if (edgeOut != nullptr) *edgeOut = forward;
        const float length = forward->m_length;
        // With edges of 10 and 8 and a distance of 12, the first is passed with 2 left and the
        // point lies at 2/8 of the second. An edge with a negative stop is not passed: a distance
        // beyond its length puts the point past end 1 on the same line.
        if (left > length && forward->stop >= 0) {
            left -= length;
            at = forward->GetEndNode(1);
            continue;
        }
        const ct::vec4 a = NodePosition(forward->GetEndNode(0)), b = NodePosition(forward->GetEndNode(1));
        const ct::vec4 p = length > 0.0f ? a + (b - a) * (left / length) : a;
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
        out[3] = 0.0f;
        return;
    }
    // No forward edge leaves this node, so the point rests on it, and edgeOut still names the last
    // edge passed, if there was one.
    const ct::vec4 p = NodePosition(at);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = 0.0f;
}

/*
 * Steers a fighter through a graph of path nodes. The path navigator keeps a cursor on one edge,
 * from and to, and advances it with a search towards the goal; each update is reported through
 * delegates to the fighter navigator, which lays waypoints along that edge.
 * CChaseFighterNavigator::Update asks GetSteerTarget for a point, bends it around one obstacle and
 * stores the result in steeringPoint. The searches leave their result in the nodes' m_searchParent
 * links, so code that reads those links must run right after its own search.
 */
#include "src/chase/chase_navigator.h"

#include <cmath>
#include <new>
#include <vector>

#include "engine/collision/shape_math.h"
#include "src/action/action_fighter_manager.h"
#include "src/chase/chase_fighter_view.h"
#include "src/chase/chase_path_finder.h"
#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_path_queries.h"
#include "src/chase/chaser_manager.h"
#include "src/fighter/fighter.h"
#include "src/otl/delegate_store.h"

namespace {
namespace chase_nav_impl {

// w is zero so that the four-component dot product in DistSq yields the plain squared distance in
// space.
ct::vec4 NodeVec(const PathNode* n) {
    const EntityVec4& p = n->Position();
    return ct::vec4{p.x, p.y, p.z, 0.0f};
}

float DistSq(const ct::vec4& a, const ct::vec4& b) {
    const ct::vec4 d = a - b;
    return ct::dot(d, d);
}

// The corridor test of the navigators: copies of the two points go in, so the callers' points stay put.
bool CorridorBlocked(const ct::vec4& a, const ct::vec4& b, float halfWidth, uint32_t mask) {
    float pa[4] = {a.x, a.y, a.z, 0.0f}, pb[4] = {b.x, b.y, b.z, 0.0f};
    return IsChaseCorridorBlocked(pa, pb, halfWidth, mask, kChaseSightHeight) != 0;
}

// Takes the first successor alone, so where a route branches the cursor follows that first branch.
CChasePathNode* FirstForwardSuccessor(const CChasePathNode* n) {
    return n != nullptr && n->successorCount != 0 ? n->successors[0] : nullptr;
}

// Whether the edge may be taken by kind 1 when leaving `node`.
bool PermitsKindOneFrom(const CChasePathEdge* e, const PathNode* node) {
    // The masks are stored relative to end node 0: leaving from there reads forwardMask, leaving
    // from the other end reads backwardMask.
    return ((e->GetEndNode(0) == node ? e->forwardMask : e->backwardMask) & 1u) != 0;
}

// Walks from `start` up the search parents for the node whose parent is `parent`; bounded by the number
// of nodes of the group, so a parent chain a foreign search left can never make it run for ever.
CChasePathNode* ChildOf(CChasePathNode* start, const PathNode* parent, uint64_t bound) {
    uint64_t left = bound + 1;
    for (PathNode* n = start; n != nullptr && left-- != 0; n = n->m_searchParent)
        if (n->m_searchParent == parent) return dynamic_cast<CChasePathNode*>(n);
    // Null means that the parent does not occur in the chain within the bound, or that the node
    // found is not a chase node.
    return nullptr;
}

// A node without a group gets 4096 as its bound, so walks over the links still end.
uint64_t NodeBound(const PathNode* n) {
    return n != nullptr && n->m_group != nullptr ? n->m_group->m_nodes.Count() : 4096;
}

bool AvoidsOthers(Fighter* f) { return !ChaseHasChaseSlot(f); }

}  // namespace chase_nav_impl
}  // namespace

// Builds the delegate in a node of the shared store when that exists and on the heap otherwise.
// The result may be null in both cases. The assertion guards the placement, since a larger body
// would overrun its store node.
ChaseEdgeDelegate* ChaseEdgeDelegate::Take(void* object, Call call) {
    static_assert(sizeof(ChaseEdgeDelegate) <= otl::kDelegateNodeBytes && alignof(ChaseEdgeDelegate) <= 16);
    if (!otl::delegate_store_exists()) return new (std::nothrow) ChaseEdgeDelegate(object, call);
    void* node = otl::delegate_store_take();
    return node != nullptr ? new (node) ChaseEdgeDelegate(object, call) : nullptr;
}

// Undoes Take for either origin. A body in a store node was made by placement new, so its
// destructor is called by hand and the node handed back; delete is for the heap ones.
void ChaseEdgeDelegate::GiveBack(ChaseEdgeDelegate* body) {
    if (body == nullptr) return;
    body->release();
    if (otl::delegate_store_owns(body)) {
        body->~ChaseEdgeDelegate();
        otl::delegate_store_give(body);
    } else {
        delete body;
    }
}

// ---- path navigator

void CChasePathNavigator::SetEdge(Fighter* /*fighter*/, CChasePathNode* fromNode, CChasePathNode* toNode, PathEdge* e) {
    from = fromNode;
    to = toNode;
    edge = e;
}

void CChasePathNavigator::Notify(const ChaseEdgeUpdateArgs& args) const {
    std::vector<const ChaseEdgeDelegate*> order;
    for (const otl::delegate* d = callbacks; d != nullptr; d = d->m_next) order.push_back(static_cast<const ChaseEdgeDelegate*>(d));
    // New delegates are put at the front of the list, so walking the copy backwards calls them in
    // the order they were registered.
    for (size_t i = order.size(); i-- != 0;) order[i]->Invoke(args);
}

// True when the current edge is a special crossing: either from is linked directly to to, or the
// edge permits kind 1 in the direction of travel and its record has one of the two lowest
// attribute bits set. GetSteerTarget then heads straight for the end node and ignores the
// waypoints.
bool CChasePathNavigator::IsOnActionLink() const {
    if (from == nullptr || to == nullptr) return false;
    if (from->GetLinkedEntity() == to) return true;
    auto* e = dynamic_cast<CChasePathEdge*>(from->FindEdgeTo(to));
    if (e == nullptr || e->record == nullptr) return false;
    const uint16_t mask = e->GetEndNode(0) == from ? e->forwardMask : e->backwardMask;
    return (mask & 1u) != 0 && (e->record->attributes & 3u) != 0;
}

void CChasePathNavigator::Update(Fighter* fighter, CChasePathNode* goal) {
    using namespace chase_nav_impl;
    if (to == nullptr) return;
    CChasePathFinder finder;
    // Searches from the end of the current edge, not from the fighter. The parent links it leaves
    // lead from the goal back to to, and both the reversal test and ChildOf below read them.
    finder.Search(group, to, goal, AvoidsOthers(fighter) ? 1 : 0, 0, fighter, 1);
    const ct::vec4 f = ChaseFighterPosition(fighter);
    // Progress along the edge. It stays 0 without a from node, so the cursor cannot advance by
    // distance then.
    float t = 0.0f;
    if (from != nullptr) {
        const ct::vec4 a = NodeVec(from), b = NodeVec(to);
        const float pa[4] = {a.x, a.y, a.z, 0}, pb[4] = {b.x, b.y, b.z, 0}, pf[4] = {f.x, f.y, f.z, 0};
        t = ChaseSegmentParameter(pa, pb, pf);
    }
    bool reverse = false;
    // After a reversal the test is suspended for kChaseReversalHold calls, which keeps the cursor
    // from flipping back and forth on neighbouring frames.
    if (reversalHold > 0) {
        --reversalHold;
    } else if (from != nullptr) {
        CChasePathEdge* back = nullptr;
        // A reversal needs somewhere to go: another edge out of from, not leading to to, that kind
        // 1 may take.
        for (PathLink* l = from->m_edgeEnds.First(); l != nullptr; l = from->m_edgeEnds.Next(l)) {
            auto* e = dynamic_cast<CChasePathEdge*>(static_cast<PathEdgeEnd*>(l->owner)->edge);
            if (e == nullptr || e->GetOtherEndNode(from) == to || !PermitsKindOneFrom(e, from)) continue;
            back = e;
            break;
        }
        if (back != nullptr && goal != nullptr) {
            // Follows the parents from the goal towards the search start. Meeting from before to
            // means that the route to the goal leads back over the current edge.
            uint64_t left = NodeBound(goal) + 1;
            for (PathNode* n = goal; n != nullptr && left-- != 0; n = n->m_searchParent) {
                if (n == from) {
                    reverse = true;
                    reversalHold = kChaseReversalHold;
                    break;
                }
                if (n == to) break;
            }
        }
    }
    if (t >= kChaseEdgeAdvance || reverse) {
        // The next node is chosen in this order: the first forward successor of to, then the
        // turned edge on a reversal, then the search's first step towards the goal.
        if (CChasePathNode* s = FirstForwardSuccessor(to)) {
            // The edge is changed only when one leads to the successor; otherwise the cursor stays put.
            for (PathLink* l = to->m_edgeEnds.First(); l != nullptr; l = to->m_edgeEnds.Next(l)) {
                PathEdge* e = static_cast<PathEdgeEnd*>(l->owner)->edge;
                if (e == nullptr || e == edge) continue;
                auto* far = dynamic_cast<CChasePathNode*>(e->GetOtherEndNode(to));
                if (far != s) continue;  // the successor itself (node entities are unique)
                edge = e;
                from = to;
                to = far;
                break;
            }
        } else if (reverse) {
            // Only the ends are swapped; edge stays, because the same edge joins the two nodes
            // both ways.
            CChasePathNode* swap = from;
            from = to;
            to = swap;
        } else {
            // The child of to in the chain from the goal is the first node on the way there.
            // Without one the method returns before Notify, and the waypoints keep their state.
            CChasePathNode* child = goal != nullptr ? ChildOf(goal, to, NodeBound(goal)) : nullptr;
            if (child == nullptr) return;
            edge = to->FindEdgeTo(child);
            from = to;
            to = child;
        }
    }
    // Sent even when the cursor did not move, so the waypoints are laid again from the current
    // edge.
    if (from != nullptr && to != nullptr) Notify(ChaseEdgeUpdateArgs{fighter, from, to});
}

// Measures the distance from the node to, not from the fighter, so the caller must first subtract
// the way to that node. With distance 5 and legs of 3 and 4, the first leg is used up and the
// point lies 2 into the second.
void CChasePathNavigator::GetPositionAhead(float* out, Fighter* fighter, float distance) const {
    using namespace chase_nav_impl;
    const ct::vec4 fp = ChaseFighterPosition(fighter);
    if (from == nullptr || to == nullptr) {
        out[0] = fp.x, out[1] = fp.y, out[2] = fp.z, out[3] = 0.0f;
        return;
    }
    const CChasePathNode* q = to;
    float d = distance;
    ct::vec4 target;
    uint64_t left = NodeBound(q) + 1;
    while (q->pathNext != nullptr && left-- != 0) {
        const float step = std::sqrt(DistSq(NodeVec(q), NodeVec(q->pathNext)));
        if (d < step) break;
        d -= step;
        q = q->pathNext;
    }
    if (q->pathNext != nullptr) {
        target = NodeVec(q->pathNext);
    } else {
        // Past the end of the chain the point continues in the fighter's facing. A full turn is
        // 65536, so 0 faces +z and 16384, a quarter turn, faces +x.
        const float a = float(uint16_t(fighter != nullptr ? fighter->m_angle : 0)) * (6.283185307f / 65536.0f);
        target = NodeVec(q) + ct::vec4{std::sin(a), 0.0f, std::cos(a), 0.0f};
    }
    const ct::vec4 qv = NodeVec(q);
    ct::vec4 dir = ct::safe_normalize(target - qv);
    const ct::vec4 p = qv + dir * d;
    out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = 0.0f;
}

// ---- waypoints

void ChaseWaypointList::SetLine(Fighter* fighter, const ct::vec4& p, const ct::vec4& q, uint32_t n) {
    for (ChaseWaypoint& e : entries) e.valid = 0;
    if (n > kChaseWaypointRoom) n = kChaseWaypointRoom;
    // One point or none is handled apart, since the spacing below divides by n - 1.
    if (n <= 1) {
        entries[0].position = q;
        entries[0].valid = 1;
        count = 1;
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            // The list is stored backwards: entry 0 is q, the destination, and the last entry is
            // p. With n = 5, entry 2 is the midpoint. The fighter works from the end of the list
            // towards entry 0.
            entries[i].position = q + (p - q) * (float(i) / float(n - 1));
            entries[i].valid = 1;
        }
        count = n;
    }
    Validate(fighter);
}

void ChaseWaypointList::SetSingle(Fighter* fighter, const ct::vec4& q) {
    for (ChaseWaypoint& e : entries) e.valid = 0;
    entries[0].position = q;
    entries[0].valid = 1;
    count = 1;
    Validate(fighter);
}

ct::vec4 ChaseWaypointList::GetLast() const {
    return count == 0 ? ct::vec4{0.0f, 0.0f, 0.0f, 0.0f} : entries[count - 1].position;
}

// Shortens the list to what the fighter still needs. It looks from the destination for the first
// entry in clear reach and drops those behind it: with 5 entries and entry 2 reachable, count
// becomes 3 and GetLast returns entry 2.
void ChaseWaypointList::Validate(Fighter* fighter) {
    using namespace chase_nav_impl;
    const float r = ChaseCollisionRadius(fighter);
    const ct::vec4 f = ChaseFighterPosition(fighter);
    // The last entry is left out of this loop, as dropping what follows it would change nothing.
    // The test for zero keeps the unsigned count - 1 from wrapping.
    for (uint32_t i = 1; count != 0 && i - 1 < count - 1; ++i) {
        if (!CorridorBlocked(entries[i - 1].position, f, r, kChaseWaypointMask)) {
            for (uint32_t j = i; j < count; ++j) entries[j].valid = 0;
            count = i;
            break;
        }
    }
    // The slot just past the list remembers where the fighter last had a clear way to the last
    // entry. If that way becomes blocked, raising count makes the remembered position the next
    // waypoint, so the fighter goes back there first. The range check keeps that slot inside the
    // array.
    if (count >= 1 && count <= kChaseWaypointRoom - 1) {
        if (!CorridorBlocked(entries[count - 1].position, f, r, kChaseWaypointMask)) {
            entries[count].position = f;
            entries[count].valid = 1;
        } else if (entries[count].valid != 0) {
            ++count;
        }
    }
}

// ---- fighter navigator

void CChaseFighterNavigator::EdgeUpdateThunk(void* object, const ChaseEdgeUpdateArgs& args) {
    static_cast<CChaseFighterNavigator*>(object)->OnEdgeUpdate(args);
}

CChaseFighterNavigator::CChaseFighterNavigator(PathGroup* pathGroup) : group(pathGroup) {
    path.group = pathGroup;
    // The delegate stores this address, so a navigator must not be moved or copied while it is
    // registered. If none can be had, the navigator works on without edge reports.
    if (ChaseEdgeDelegate* body = ChaseEdgeDelegate::Take(this, &EdgeUpdateThunk)) {
        body->m_next = path.callbacks;
        path.callbacks = body;
    }
}

CChaseFighterNavigator::~CChaseFighterNavigator() {
    // Walking the address of each link lets the first body be removed like one in the middle.
    otl::delegate** link = reinterpret_cast<otl::delegate**>(&path.callbacks);
    while (*link != nullptr) {
        auto* body = static_cast<ChaseEdgeDelegate*>(*link);
        if (body->IsBoundTo(this, &EdgeUpdateThunk)) {
            *link = body->m_next;
            ChaseEdgeDelegate::GiveBack(body);
            break;
        }
        link = &(*link)->m_next;
    }
    // The list owns its bodies, so those registered by others are given back here as well.
    while (path.callbacks != nullptr) {
        ChaseEdgeDelegate* body = path.callbacks;
        path.callbacks = static_cast<ChaseEdgeDelegate*>(body->m_next);
        ChaseEdgeDelegate::GiveBack(body);
    }
}

void CChaseFighterNavigator::OnEdgeUpdate(const ChaseEdgeUpdateArgs& args) {
    using namespace chase_nav_impl;
    if (args.from == nullptr || args.to == nullptr) return;
    // A direct link has no line to walk along, so the destination is its single waypoint.
    if (args.from != nullptr && args.from->GetLinkedEntity() == args.to)
        waypoints.SetSingle(args.fighter, NodeVec(args.to));
    else
        waypoints.SetLine(args.fighter, NodeVec(args.from), NodeVec(args.to), kChaseLineWaypoints);
}

// Puts the cursor on the first edge of a route from F towards the goal and lays its waypoints. It
// returns 1 on success; on 0 the previous edge and waypoints remain in force.
int32_t CChaseFighterNavigator::SetRoute(Fighter* fighter, CChasePathNode* F, CChasePathNode* goal, int32_t /*flag*/) {
    using namespace chase_nav_impl;
    if (F == nullptr) return 0;
    CChasePathFinder finder;
    finder.Search(group, F, goal, AvoidsOthers(fighter) ? 1 : 0, 0, fighter, 1);
    CChasePathNode* R = finder.result;
    if (R == nullptr) return 0;
    // The search ended where it began, so there is no step to take from it. The first forward
    // successor serves instead, or failing that the far end of F's first edge, so the fighter
    // still gets an edge to follow.
    if (R == F) {
        CChasePathNode* N = FirstForwardSuccessor(F);
        PathEdge* e = N != nullptr ? F->FindEdgeTo(N) : nullptr;
        if (N == nullptr) {
            if (PathLink* l = F->m_edgeEnds.First()) {
                e = static_cast<PathEdgeEnd*>(l->owner)->edge;
                N = e != nullptr ? dynamic_cast<CChasePathNode*>(e->GetOtherEndNode(F)) : nullptr;
            }
        }
        if (N != nullptr && e != nullptr) {
            path.SetEdge(fighter, F, N, e);
            waypoints.SetLine(fighter, NodeVec(F), NodeVec(N), kChaseLineWaypoints);
            return 1;
        }
    }
    // Walks back from the node reached to the one just after F, which is the first step of the
    // route.
    CChasePathNode* N = ChildOf(R, F, NodeBound(F));
    PathEdge* e = N != nullptr ? F->FindEdgeTo(N) : nullptr;
    if (N == nullptr || e == nullptr) return 0;
    path.SetEdge(fighter, F, N, e);
    waypoints.SetLine(fighter, NodeVec(F), NodeVec(N), kChaseLineWaypoints);
    return 1;
}

void CChaseFighterNavigator::SetDirectTarget(const float* point) {
    directTarget = ct::vec4{point[0], point[1], point[2], point[3]};
    // A request is used up by the GetSteerTarget call that tests it, so a lasting direct run needs
    // a new one each time. It stays pending while the fighter has no chase slot or the waypoint
    // list is full.
    directTargetRequest = 1;
}

// Picks the point to head for, in order of priority: the end of an action link, the goal if there
// is no opponent, a direct run at the requested target, the way back to the edge, and last the end
// node of the current edge.
ct::vec4 CChaseFighterNavigator::GetSteerTarget(Fighter* fighter, CChasePathNode* goal) {
    using namespace chase_nav_impl;
    if (path.IsOnActionLink()) {
        path.Update(fighter, goal);
        if (path.to != nullptr) return NodeVec(path.to);
    }
    waypoints.Validate(fighter);
    if (ChaseOpponentOf(fighter) == nullptr) return goal != nullptr ? NodeVec(goal) : ChaseFighterPosition(fighter);
    // With a single waypoint left the far node is next, so this is the moment to let the path
    // advance.
    if (waypoints.count < 2) {
        path.Update(fighter, goal);
        if (path.IsOnActionLink() && path.to != nullptr) return NodeVec(path.to);
    }
    if (directRunCountdown > 0) --directRunCountdown;
    const ct::vec4 f = ChaseFighterPosition(fighter);
    const float radius = ChaseCollisionRadius(fighter);
    if (waypoints.count < kChaseWaypointRoom && ChaseHasChaseSlot(fighter) && directTargetRequest != 0) {
        directTargetRequest = 0;
        uint32_t mask = kChaseWaypointMask;
        if (fighter->IsChaserClass() != 0) {
            CActionFighterManager* fm = GetFighterManager();
            Fighter* player = fm != nullptr ? fm->GetPlayer() : nullptr;
            if (player != nullptr && player->IsState24() != 0) mask = 0x100;
        }
        const bool clear = !CorridorBlocked(f, directTarget, radius, mask);
        if (clear) {
            directRunCountdown = kChaseDirectRunFrames;
            // The run point lies kChaseDirectRunShort in front of the target, on the fighter's
            // side. When both stand on the same spot the direction is zero, and +z replaces it.
            ct::vec4 towards = ct::safe_normalize(ct::vec4{f.x - directTarget.x, f.y - directTarget.y, f.z - directTarget.z, 0.0f});
            if (towards.x == 0.0f && towards.y == 0.0f && towards.z == 0.0f) towards = ct::vec4{0.0f, 0.0f, 1.0f, 0.0f};
            directRunPoint = directTarget + towards * kChaseDirectRunShort;
            // directTarget carries the caller's fourth component, which DistSq below would
            // otherwise count as distance.
            directRunPoint.w = 0.0f;
        } else if (directRunCountdown > 0 && CorridorBlocked(f, directRunPoint, radius, kChaseWaypointMask)) {
            // The way to the run point has closed, so the run ends and a new route is asked for.
            reroute = 1;
            directRunCountdown = 0;
        }
        // Arrival at the run point also ends the run. If the target was clear on this call, the
        // point is still returned once more below.
        if (DistSq(f, directRunPoint) < kChaseDirectRunShort * kChaseDirectRunShort) {
            reroute = 1;
            directRunCountdown = 0;
        }
        if (clear || directRunCountdown > 0) return directRunPoint;
    }
    const float fp[4] = {f.x, f.y, f.z, 0.0f};
    // Two or more waypoints mean that the far node is not in clear reach. Inside the radius of a
    // nearby node the route restarts there; otherwise the fighter heads for the next waypoint.
    // Both ways return, so the code below runs with fewer than two waypoints or during a direct
    // run.
    if (directRunCountdown == 0 && waypoints.count >= 2) {
        CChasePathNode* near = FindNearestChaseNode(group, fp, 0);
        if (near != nullptr && DistSq(f, NodeVec(near)) < near->m_radius * near->m_radius) {
            SetRoute(fighter, near, goal, 0);
            // steeringPoint still holds the previous call's result, which bridges the frame in
            // which the route changes.
            return steeringPoint;
        }
        reroute = 1;
        return waypoints.GetLast();
    }
    if (reroute != 0 && waypoints.count < 2) {
        if (CChasePathNode* near = FindNearestChaseNode(group, fp, 0)) {
            SetRoute(fighter, near, goal, 0);
            reroute = 0;
        }
    }
    if (waypoints.count < 2) {
        stuckCounter = 0;
    } else if (path.IsOnActionLink()) {
        stuckCounter = 0;
    } else if (++stuckCounter > kChaseStuckFrames) {
        if (CChasePathNode* near = FindNearestChaseNode(group, fp, 1)) {
            stuckCounter = 0;
            SetRoute(fighter, near, goal, 0);
        }
    }
    return path.to != nullptr ? NodeVec(path.to) : steeringPoint;
}

void CChaseFighterNavigator::Update(Fighter* fighter, CChasePathNode* goal) {
    using namespace chase_nav_impl;
    const ct::vec4 T = GetSteerTarget(fighter, goal);
    const ct::vec4 f = ChaseFighterPosition(fighter);
    struct Obstacle {
        uint32_t id;
        ct::vec4 position;
    };
    Obstacle obstacles[kChaseObstacleRoom];
    uint32_t n = 0;
    Fighter* opponent = ChaseOpponentOf(fighter);
    // A fighter without a chase slot avoids just its opponent. One with a slot avoids the other
    // live fighters but not its opponent, which it must be able to reach.
    if (!ChaseHasChaseSlot(fighter)) {
        if (opponent != nullptr) obstacles[n++] = {opponent->GetId(), ChaseFighterPosition(opponent)};
    } else if (CActionFighterManager* fm = GetFighterManager()) {
        for (int32_t s = 0; s < kFighterSlots && n < kChaseObstacleRoom; ++s) {
            if ((fm->aliveMask & SlotBit(s)) == 0) continue;
            Fighter* o = fm->GetFighter(s);
            if (o == nullptr || o == fighter || o == opponent) continue;
            obstacles[n++] = {o->GetId(), ChaseFighterPosition(o)};
        }
    }
    if (fighter != nullptr && (fighter->GetChaseParams()->GetFlags() & kChaserTypeAvoidHumans) != 0 && n < kChaseObstacleRoom) {
        ChaseHumanList humans;
        CollectNearbyHumans(&humans, f, kChaseNearbyHumanRadius, 0);
        for (Human* h : humans.items) {
            if (n >= kChaseObstacleRoom) break;
            EntityVec4 q;
            h->GetPosition(&q);
            obstacles[n++] = {h->GetId(), ct::vec4{q.x, q.y, q.z, 0.0f}};
        }
    }
    if (n == 0) {
        steeringPoint = T;
        return;
    }
    const Obstacle* chosen = nullptr;
    // The remembered obstacle is preferred over a nearer one, so the fighter does not swing
    // between two at similar distances. An id of 0 stands for none.
    for (uint32_t i = 0; i < n && chosen == nullptr; ++i)
        if (obstacles[i].id == rememberedObstacle && rememberedObstacle != 0) chosen = &obstacles[i];
    if (chosen == nullptr) {
        float best = 0.0f;
        for (uint32_t i = 0; i < n; ++i) {
            const float d = DistSq(f, obstacles[i].position);
            if (chosen == nullptr || d < best) {
                chosen = &obstacles[i];
                best = d;
            }
        }
    }
    // The top byte of an id is its kind. Chasers are not remembered, so among them the nearest is
    // chosen afresh each call.
    if ((chosen->id >> 24) != kChaseChaserKind) rememberedObstacle = chosen->id;
    const ct::segment seg = ct::make_segment(f, T, 0.0f);
    const ct::vec4 onSeg = ct::closest_point_segment(chosen->position, seg);
    // An obstacle farther than kChaseAvoidReach from the straight line to the target is not in the
    // way. The comparison is on squares, which saves the root.
    if (DistSq(onSeg, chosen->position) > kChaseAvoidReach * kChaseAvoidReach) {
        steeringPoint = T;
        return;
    }
    ct::vec4 d{f.x - T.x, 0.0f, f.z - T.z, 0.0f};
    // The two detour points lie on either side of the obstacle, square to the line of travel on
    // the ground plane. Going from (0, 0, 0) to (0, 0, 10), perp is (1, 0, 0), so A is moved along
    // +x and B along -x.
    ct::vec4 perp = ct::safe_normalize(ct::vec4{-d.z, 0.0f, d.x, 0.0f});
    if (perp.x == 0.0f && perp.z == 0.0f) perp = ct::vec4{0.0f, 0.0f, 1.0f, 0.0f};
    const ct::vec4 A = chosen->position + perp * kChaseAvoidSide;
    const ct::vec4 B = chosen->position - perp * kChaseAvoidSide;
    const float r = ChaseCollisionRadius(fighter);
    // A side counts only if both legs are clear, to the detour point and from there to the target.
    const bool useA = !CorridorBlocked(f, A, r, kChaseWaypointMask) && !CorridorBlocked(A, T, r, kChaseWaypointMask);
    const bool useB = !CorridorBlocked(f, B, r, kChaseWaypointMask) && !CorridorBlocked(B, T, r, kChaseWaypointMask);
    if (useA && useB) {
        const float la = std::sqrt(DistSq(f, A)) + std::sqrt(DistSq(A, T));
        const float lb = std::sqrt(DistSq(f, B)) + std::sqrt(DistSq(B, T));
        // The shorter detour wins, and equal lengths give B. If neither side is open the fighter
        // keeps the straight line.
        steeringPoint = la < lb ? A : B;
    } else if (useA) {
        steeringPoint = A;
    } else if (useB) {
        steeringPoint = B;
    } else {
        steeringPoint = T;
    }
}

// Predicts where the fighter will be after the given number of frames, with 60 frames to a second
// of velocity: at 6 units per second, 30 frames give 3 units.
void CChaseFighterNavigator::GetPointAhead(float* out, Fighter* fighter, float frames) {
    using namespace chase_nav_impl;
    const ct::vec4 f = ChaseFighterPosition(fighter);
    const Vec4f v = fighter != nullptr ? fighter->GetChaseVelocity() : Vec4f{};
    if (waypoints.count >= 2) {
        out[0] = f.x + v.x * frames / 60.0f;
        out[1] = f.y + v.y * frames / 60.0f;
        out[2] = f.z + v.z * frames / 60.0f;
        out[3] = 0.0f;
        return;
    }
    // With fewer than two waypoints the prediction follows the route, using ground speed alone. If
    // it would travel 5 and the steering point is 3 away, the remaining 2 are measured along the
    // path.
    const float d = std::sqrt(v.x * v.x + v.z * v.z) * frames / 60.0f;
    const float s = std::sqrt(DistSq(f, steeringPoint));
    if (d < s) {
        ct::vec4 dir = ct::safe_normalize(steeringPoint - f);
        if (dir.x == 0.0f && dir.y == 0.0f && dir.z == 0.0f) dir = ct::vec4{0.0f, 0.0f, 1.0f, 0.0f};
        const ct::vec4 p = f + dir * d;
        out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = 0.0f;
        return;
    }
    path.GetPositionAhead(out, fighter, d - s);
}

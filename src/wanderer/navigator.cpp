/*
 * Steers a walker over the path graph by handing it one sub-target after another and moving its
 * registration from edge to edge. The owner calls Step with the present position; once the
 * sub-target counts as reached, the path finder advances its status and its queue of route nodes,
 * while the wanderer draws a random next edge. Searches leave their route in FoundPath, outside
 * the navigators, so it is copied into the ring right after the search. The walker is detached
 * before m_currentEdge changes and attached afterwards, because detaching relies on m_currentEdge
 * still being the edge it is registered on.
 */
#include "src/wanderer/navigator.h"

#include <cmath>

#include "engine/base/angle.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/random15.h"

namespace {

float NavDistanceSq(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

void NavDeleteBodies(NavigatorEdgeCallback*& head) {
    while (head != nullptr) {
        NavigatorEdgeCallback* next = head->m_next;
        delete head;
        head = next;
    }
}

}  // namespace

Navigator::Navigator() { m_membership.owner = this; }

Navigator::~Navigator() {
    // The edge comes first, so that its list keeps no link to a destroyed navigator. The callback
    // bodies are deleted without being called.
    ReleaseEdge();
    NavDeleteBodies(m_suspendCallbacks);
    NavDeleteBodies(m_edgeEntered);
}

void Navigator::SetSuspended(bool suspended) {
    if (suspended)
        m_flags |= kNavigatorSuspended;
    else
        m_flags &= ~kNavigatorSuspended;
}

int32_t Navigator::Step(const EntityVec4& /*position*/) { return 1; }

// The callbacks run while the walker is off the edge's list, and they receive a null edge when
// there is none. m_currentEdge itself is kept, so a callback may replace or release it.
void Navigator::SuspendNotice() {
    PathEdge* edge = m_currentEdge.get();
    DetachFromEdge(edge);
    InvokeEdgeCallbacks(m_suspendCallbacks, edge);
    // The callbacks may have dropped the edge, or it may be on its way out: read it again.
    if (PathEdge* again = m_currentEdge.get()) AttachToEdge(again);
}

int32_t Navigator::SetTarget(const EntityVec4& point, float radius, const EntityVec4& start) {
    m_subTarget = point;
    m_arrivalRadiusSq = radius * radius;
    const float d2 = NavDistanceSq(start, point);
    // A start inside the radius, or exactly on the point, leaves the old approach direction in
    // place but marks it invalid. This also keeps a zero distance away from the division below.
    if (m_arrivalRadiusSq >= d2) {
        m_directionValid = 0;
        return 0;
    }
    const float inv = 1.0f / std::sqrt(d2);
    // The unit direction of the walk, which IsTargetReached uses to notice an overshoot. From
    // (0,0,0) to (3,0,4), d2 is 25, inv is 0.2 and the direction is (0.6, 0, 0.8).
    m_approach = EntityVec4{(point.x - start.x) * inv, (point.y - start.y) * inv, (point.z - start.z) * inv, 0};
    m_directionValid = 1;
    return 1;
}

bool Navigator::IsTargetReached(const EntityVec4& position) const {
    // Height is tested apart from the radius, so a walker on another floor straight above or below
    // the point has not arrived.
    if (std::fabs(m_subTarget.y - position.y) > 1.0f) return false;
    const float dx = position.x - m_subTarget.x, dz = position.z - m_subTarget.z;
    if (dx * dx + dz * dz <= m_arrivalRadiusSq) return true;
    if (m_directionValid == 0) return false;
    // Outside the radius, the target still counts as reached once the walker has crossed the plane
    // through it at right angles to the approach. With direction (0.6, 0, 0.8), target (3,0,4) and
    // radius 1, position (3.5,0,6) is too far away, but its dot product is 0.3 + 1.6 = 1.9, so the
    // walker doesn't turn back for a point it has passed.
    const float dot = (position.x - m_subTarget.x) * m_approach.x + (position.y - m_subTarget.y) * m_approach.y +
                      (position.z - m_subTarget.z) * m_approach.z;
    return dot >= 0;
}

int32_t Navigator::TurnToward(const EntityVec4& position, int32_t heading, int32_t maximum) const {
    return AngleTowardClamped(m_subTarget, position, heading, maximum);
}

void Navigator::AttachToEdge(PathEdge* edge) {
    if (edge == nullptr) return;
    // The old registration is taken to be on m_currentEdge. A caller that changes m_currentEdge
    // while attached would leave the link in the previous edge's list, so detach first.
    if (m_attached != 0) DetachFromEdge(m_currentEdge.get());
    edge->AddNavigator(this);
    m_attached = 1;
}

// The flag is cleared even when the edge is null: an edge that has been destroyed reads as null
// and leaves nothing to be removed from.
void Navigator::DetachFromEdge(PathEdge* edge) {
    if (m_attached != 0 && edge != nullptr) edge->RemoveNavigator(this);
    m_attached = 0;
}

void Navigator::ReleaseEdge() {
    DetachFromEdge(m_currentEdge.get());
    m_currentEdge.reset(nullptr);
}

void Navigator::AddEdgeEnteredCallback(NavigatorEdgeCallback* body) {
    body->m_next = m_edgeEntered;
    m_edgeEntered = body;
}

void Navigator::AddSuspendCallback(NavigatorEdgeCallback* body) {
    body->m_next = m_suspendCallbacks;
    m_suspendCallbacks = body;
}

void InvokeEdgeCallbacks(NavigatorEdgeCallback* head, PathEdge* edge) {
    if (head == nullptr) return;
    // New bodies go to the head of the list, so recursing to the tail before invoking gives the
    // order of registration. The depth of the recursion equals the length of the list.
    InvokeEdgeCallbacks(head->m_next, edge);
    head->Invoke(edge);
}

bool IsWayClear(const EntityVec4& from, const EntityVec4& to) {
    if (IsLineBlocked(from, to, kSightCategory, kClearSightLift) != 0) return false;
    // For points up to 0.5 apart the centre line alone decides.
    if (NavDistanceSq(from, to) <= 0.25f) return true;
    // The horizontal vector at right angles to the walk, scaled to kClearSightShift, moves the
    // line to both sides. Going from (0,0,0) to (4,0,0) it starts as (0,-4), so the side lines
    // differ from the centre line only in z. A purely vertical walk has no such vector and passes
    // with the centre test.
    float px = to.z - from.z, pz = -(to.x - from.x);
    const float len = std::sqrt(px * px + pz * pz);
    if (!(len > 0)) return true;
    px *= kClearSightShift / len;
    pz *= kClearSightShift / len;
    for (float s : {1.0f, -1.0f}) {
        const EntityVec4 a{from.x + px * s, from.y, from.z + pz * s, 0};
        const EntityVec4 b{to.x + px * s, to.y, to.z + pz * s, 0};
        if (IsLineBlocked(a, b, kSightCategory, kClearSightLift) != 0) return false;
    }
    return true;
}

float EdgeWidthAt(const PathEdge* edge, const EntityVec4& point) {
    const float w = edge->WidthAt(point);
    if (w >= 0.05f) return w;
    const PathNode* a = edge->GetEndNode(0);
    const PathNode* b = edge->GetEndNode(1);
    const float dx = a->Position().x - point.x, dy = a->Position().y - point.y, dz = a->Position().z - point.z;
    // The fallback blends the node radii by the distance from node 0. On an edge of length 10, a
    // point 2.5 from node 0 with radii 1 and 2 gets 0.75 * 1 + 0.25 * 2 = 1.25. An edge without
    // length uses node 0's radius. The callers here pass points from ClosestPoint.
    const float t = edge->m_length > 0 ? std::sqrt(dx * dx + dy * dy + dz * dz) / edge->m_length : 0.0f;
    return (1 - t) * a->m_radius + t * b->m_radius;
}

float EdgeEndWidth(const PathEdge* edge, const PathNode* node) {
    // A node that is not end 0 is taken for end 1 without a check, so pass only nodes of this
    // edge.
    return edge->GetEndWidth(edge->GetEndNode(0) == node ? 0 : 1);
}

// --- path finding ------------------------------------------------------------------------------------------

namespace {

constexpr float kNavigatorSnapDistance = 30.0f;
constexpr uint32_t kNavigatorSnapFlags = 3;
constexpr float kNavigatorHighProbeOffset = 0.75f;
constexpr float kNavigatorWanderSearch = 100.0f;
constexpr int32_t kNavigatorCandidates = 32;

// While a navigator with high probes plans or steps, probes run higher and closed edges count; both are
// put back on every way out.
class NavHighProbeScope {
public:
    explicit NavHighProbeScope(uint32_t flags) : m_on((flags & kNavigatorHighProbes) != 0) {
        if (!m_on) return;
        SetProbeHeightOffset(kNavigatorHighProbeOffset);
        SetAllowClosedEdges(1);
    }
    // Puts back the fixed values 0 and 0, not the ones found on entry. When Step plans again, the
    // scope inside SetDestination therefore ends the outer one's settings too; Step returns
    // straight after Replan, so it does no more probing by then.
    ~NavHighProbeScope() {
        if (!m_on) return;
        SetProbeHeightOffset(0);
        SetAllowClosedEdges(0);
    }
    NavHighProbeScope(const NavHighProbeScope&) = delete;
    NavHighProbeScope& operator=(const NavHighProbeScope&) = delete;

private:
    bool m_on;
};

float NavDistance(const EntityVec4& a, const EntityVec4& b) { return std::sqrt(NavDistanceSq(a, b)); }

}  // namespace

void PathFindingNavigator::SetSuspended(bool suspended) {
    Navigator::SetSuspended(suspended);
    // The flag is set before the callbacks run, so they already see the navigator as suspended.
    // Resuming calls nothing.
    if (suspended) SuspendNotice();
}

void PathFindingNavigator::QueueFoundPath(PathNode* skip) {
    // FoundPath runs from the destination back to the start, so it is read from its end. Of 11
    // nodes, entries 10 down to 3 fill the 8 places; the rest are searched for again when the ring
    // runs empty.
    for (uint64_t i = FoundPathCount; i > 0 && m_ring.count < 8; --i) {
        PathNode* n = FoundPath[i - 1];
        if (n != skip) m_ring.Push(n);
    }
    // Taken from the whole route, even when that node did not fit in the ring, so AdvanceWaypoint
    // can tell the last node from the last queued one.
    if (FoundPathCount > 0) m_destinationSideNode = FoundPath[0];
}

void PathFindingNavigator::SearchAgain(PathNode* skip, const EntityVec4& p) {
    CActWandererPathGroupManager* manager = GetPathGroupManager();
    // The search gets pointers to local copies, so a start or destination edge it replaces does
    // not change the navigator's own references.
    PathEdge* start = m_currentEdge.get();
    PathEdge* dest = m_destinationEdge.get();
    ClearFoundPath();
    if (manager != nullptr && start != nullptr && dest != nullptr) {
        manager->FindPath(&start, &dest, m_pathGroup, p, m_destination, kNavigatorSnapDistance, kNavigatorSnapFlags);
    }
    QueueFoundPath(skip);
}

void PathFindingNavigator::HeadForDestinationEdge(const EntityVec4& p) {
    // The edge must still exist. Step makes sure of this by planning again when the destination
    // edge is gone in status 3 or 4.
    PathEdge* dest = m_destinationEdge.get();
    const EntityVec4 c = dest->ClosestPoint(m_destination);
    m_status = 2;
    SetTarget(c, EdgeWidthAt(dest, c), p);
}

// Sets m_status for Step: 0 arrived, 1 straight to the destination, 2 to the destination edge's
// point nearest to it, 3 to the first queued node, 4 onto the current edge, 6 plan again at the
// sub-target. Status 5 is the value before the first plan.
bool PathFindingNavigator::SetDestination(const EntityVec4& p, const EntityVec4& d, float r, bool shortcuts,
                                          bool noFinalTest) {
    NavHighProbeScope probes(m_flags);
    m_ring.Clear();
    DetachFromEdge(m_currentEdge.get());
    m_destinationEdge.reset(nullptr);
    m_flags = shortcuts ? (m_flags | kNavigatorShortcuts) : (m_flags & ~kNavigatorShortcuts);
    m_flags = noFinalTest ? (m_flags | kNavigatorNoFinalTest) : (m_flags & ~kNavigatorNoFinalTest);
    m_destination = d;
    m_destinationRadius = r;

    PathEdge* start = m_currentEdge.get();
    PathEdge* dest = nullptr;
    CActWandererPathGroupManager* manager = GetPathGroupManager();
    const int32_t ran = manager != nullptr
                            ? manager->FindPath(&start, &dest, m_pathGroup, p, d, kNavigatorSnapDistance, kNavigatorSnapFlags)
                            : 0;
    // Without a search, or without an edge at either end, the walker heads straight for the
    // destination and stays unregistered.
    if (ran == 0) {
        m_status = 1;
        SetTarget(d, r, p);
        return false;
    }
    m_currentEdge.reset(start);
    m_destinationEdge.reset(dest);
    if (start == nullptr || dest == nullptr) {
        m_status = 1;
        SetTarget(d, r, p);
        return false;
    }
    SetTarget(d, r, p);
    if (IsWaypointReached(p)) {
        if ((m_flags & kNavigatorNoFinalTest) != 0 || IsWayClear(p, d)) {
            m_status = 0;
            return true;
        }
    }
    // The sub-target is already the destination here, so changing the status is enough.
    if ((m_flags & kNavigatorShortcuts) != 0 && IsWayClear(p, d)) {
        m_status = 1;
        return false;
    }
    // Both ends lie on one edge, so no node is needed. SetTarget doubles as a test here: first
    // whether the walker is already at the destination's point on the edge, then whether it is
    // inside the corridor where it stands. In the corridor it goes along the edge (status 2);
    // otherwise the sub-target stays at its own closest point, to get onto the edge first (status
    // 4).
    if (start == dest) {
        const EntityVec4 cd = start->ClosestPoint(d);
        SetTarget(cd, start->WidthAt(cd), p);
        if (IsTargetReached(p)) {
            m_status = 1;
            SetTarget(d, r, p);
            return false;
        }
        const EntityVec4 cp = start->ClosestPoint(p);
        SetTarget(cp, start->WidthAt(cp), p);
        if (IsTargetReached(p)) {
            m_status = 2;
            SetTarget(cd, start->WidthAt(cd), p);
        } else {
            m_status = 4;
        }
        AttachToEdge(start);
        return false;
    }
    // Reset here because QueueFoundPath leaves the old node in place when the route is empty.
    m_destinationSideNode = FoundPathCount > 0 ? FoundPath[0] : nullptr;
    QueueFoundPath(nullptr);
    if (m_ring.count == 0) {
        m_status = 6;
        return true;
    }
    PathNode* first = m_ring.At(0);
    // A first node within the arrival radius is skipped, so the walk doesn't begin with a step
    // back to it. The edge to the second node has to be looked up before the pop, while both are
    // still queued.
    if (first != nullptr && NavDistance(first->Position(), p) <= r) {
        if (m_ring.count >= 2) {
            if (PathEdge* joining = first->FindEdgeTo(m_ring.At(1))) m_currentEdge.reset(joining);
        }
        m_ring.Pop();
        if (m_ring.count == 0) {
            m_status = 2;
            return true;
        }
    }
    PathEdge* current = m_currentEdge.get();
    const EntityVec4 cp = current->ClosestPoint(p);
    SetTarget(cp, EdgeWidthAt(current, cp), p);
    if (!IsTargetReached(p)) {
        m_status = 4;
    } else if (PathNode* next = m_ring.At(0)) {
        m_status = 3;
        SetTarget(next->Position(), next->m_radius, p);
    } else {
        m_status = 6;  // the queued node vanished while planning: plan again at the sub-target
    }
    AttachToEdge(current);
    return false;
}

// With shortcuts on, a sub-target also counts as reached as soon as the walker could go straight
// to what follows it: the destination in status 2, the second queued node in status 3, the first
// one in status 4. A following node that has been destroyed counts as reached too, so that Step
// moves on and deals with the gap.
bool PathFindingNavigator::IsWaypointReached(const EntityVec4& p) {
    if (IsTargetReached(p)) return true;
    if ((m_flags & kNavigatorShortcuts) == 0) return false;
    switch (m_status) {
    case 2:
        return IsWayClear(p, m_destination);
    case 3:
        if (m_ring.count < 2) return false;
        if (PathNode* second = m_ring.At(1)) return IsWayClear(p, second->Position());
        return true;
    case 4:
        if (m_ring.count == 0) return false;
        if (PathNode* first = m_ring.At(0)) return IsWayClear(p, first->Position());
        return true;
    default:
        return false;
    }
}

bool PathFindingNavigator::Replan(const EntityVec4& p) {
    return SetDestination(p, m_destination, m_destinationRadius, (m_flags & kNavigatorShortcuts) != 0,
                          (m_flags & kNavigatorNoFinalTest) != 0);
}

// Returns 0 while the walk goes on. Status 0 passes the reached test at any position, so an
// arrived navigator keeps returning 1 until a new plan is made.
int32_t PathFindingNavigator::Step(const EntityVec4& p) {
    NavHighProbeScope probes(m_flags);
    if (m_status == 3 && m_ring.At(0) == nullptr) return Replan(p) ? 1 : 0;
    if (!IsWaypointReached(p) && m_status != 0) {
        // Before the next node is reached, a clear line to the destination drops the rest of the
        // route. The walker stays registered on its edge until the next sub-target is reached.
        if ((m_status == 2 || m_status == 3) && (m_flags & kNavigatorShortcuts) != 0 && IsWayClear(p, m_destination)) {
            m_status = 1;
            SetTarget(m_destination, m_destinationRadius, p);
        }
        return 0;
    }
    // The cases below may change m_currentEdge, so the walker leaves its old edge here. Those that
    // keep following the graph attach it again; those that head straight for the destination do
    // not.
    DetachFromEdge(m_currentEdge.get());
    if (m_status == 6 || ((m_status == 3 || m_status == 4) && m_destinationEdge.get() == nullptr)) return Replan(p) ? 1 : 0;
    switch (m_status) {
    case 0:
        return 1;
    case 1:
        m_status = 0;
        return 1;
    case 2:
        // The walker leaves the edge for the destination only over a clear way, unless the final
        // test is turned off. When blocked it keeps the same sub-target and tests again at the
        // next step.
        if ((m_flags & kNavigatorNoFinalTest) != 0 || IsWayClear(p, m_destination)) {
            m_status = 1;
            SetTarget(m_destination, m_destinationRadius, p);
        } else {
            AttachToEdge(m_currentEdge.get());
        }
        return 0;
    case 3:
        if (AdvanceWaypoint(p) != 0) HeadForDestinationEdge(p);
        AttachToEdge(m_currentEdge.get());
        return 0;
    case 4:
        if (m_currentEdge.get() == m_destinationEdge.get()) {
            HeadForDestinationEdge(p);
        } else if (m_ring.count == 0) {
            m_status = 0;
            return 1;
        } else if (PathNode* first = m_ring.At(0)) {
            m_status = 3;
            SetTarget(first->Position(), first->m_radius, p);
        } else {
            m_status = 3;  // gone: the next step plans again
        }
        AttachToEdge(m_currentEdge.get());
        return 0;
    default:
        AttachToEdge(m_currentEdge.get());
        return 0;
    }
}

int32_t PathFindingNavigator::AdvanceWaypoint(const EntityVec4& p) {
    PathNode* first = m_ring.At(0);
    // Returns 1 when the last node of the route is reached and only the destination edge is left.
    // The node stays queued, and m_destinationSideNode is only compared, not followed.
    if (first != nullptr && first == m_destinationSideNode) return 1;
    PathNode* reached = first;
    if (reached == nullptr) {
        m_ring.Clear();
    } else {
        m_ring.Pop();
        // The queue ran out before the destination side, as on a route of more than 8 nodes. The
        // new search may begin with the node just reached, so that one is left out.
        if (m_ring.count == 0) SearchAgain(reached, p);
    }
    // The following node was destroyed, or the search found nothing: drop the queue and search
    // once more without leaving out a node.
    if (m_ring.At(0) == nullptr) {
        m_ring.Clear();
        SearchAgain(nullptr, p);
    }
    PathNode* next = m_ring.At(0);
    if (next == nullptr) {
        // No route from here any more: wait at the present sub-target and plan again from there.
        m_status = 6;
        return 0;
    }
    SetTarget(next->Position(), 1.0f, p);
    if (reached != nullptr) {
        // When no edge joins the two nodes, the current edge stays. The callbacks below run in
        // either case, after the new sub-target is set and, when called from Step, before the
        // walker is registered again.
        if (PathEdge* joining = reached->FindEdgeTo(next)) m_currentEdge.reset(joining);
    }
    InvokeEdgeCallbacks(m_edgeEntered, m_currentEdge.get());
    return 0;
}

// --- wandering ---------------------------------------------------------------------------------------------

void WanderingNavigator::SetSuspended(bool suspended) {
    Navigator::SetSuspended(suspended);
    if (suspended) SuspendNotice();
}

bool WanderingNavigator::Start(const EntityVec4& p, int32_t heading, PathEdge* edge) {
    CActWandererPathGroupManager* manager = GetPathGroupManager();
    if (m_pathGroup == nullptr && manager != nullptr) m_pathGroup = manager->GetDefaultGroup();
    DetachFromEdge(m_currentEdge.get());
    EntityVec4 entry;
    if (edge != nullptr) {
        entry = edge->ClosestPoint(p);
    } else if (manager != nullptr) {
        edge = manager->FindNearestEdge(&entry, m_pathGroup, p, kNavigatorWanderSearch, 1);
    }
    if (edge == nullptr) return false;
    m_currentEdge.reset(edge);
    PathNode* n0 = edge->GetEndNode(0);
    PathNode* n1 = edge->GetEndNode(1);
    PathNode* first = n1;
    // A one-way edge is walked towards end 1 only. Otherwise an end within a quarter turn (0x4000)
    // of the heading wins over one behind, even if that one is nearer; with both or neither ahead,
    // the nearer end is taken.
    if ((edge->m_recordFlags & kPathRecordOneWay) == 0) {
        const int32_t a0 = SignedAngleTo(n0->Position(), p, heading);
        const int32_t a1 = SignedAngleTo(n1->Position(), p, heading);
        const bool ahead0 = (a0 < 0 ? -a0 : a0) <= 0x4000, ahead1 = (a1 < 0 ? -a1 : a1) <= 0x4000;
        if (ahead0 != ahead1)
            first = ahead0 ? n0 : n1;
        else
            first = NavDistanceSq(p, n0->Position()) < NavDistanceSq(p, n1->Position()) ? n0 : n1;
    }
    m_ring.Clear();
    SetTarget(entry, edge->WidthAt(entry), p);
    // The null entry stands for the entry point. ChooseNextEdge pops it on arrival and then heads
    // for the first node on the same edge.
    m_ring.Push(nullptr);
    m_ring.Push(first);
    AttachToEdge(edge);
    return true;
}

int32_t WanderingNavigator::Step(const EntityVec4& p) {
    // A destroyed edge is noticed only after the sub-target is reached; until then the walker goes
    // on and gets 1.
    if (!IsTargetReached(p)) return 1;
    if (m_currentEdge.get() == nullptr) return 0;
    DetachFromEdge(m_currentEdge.get());
    ChooseNextEdge(p);
    AttachToEdge(m_currentEdge.get());
    return 1;
}

void WanderingNavigator::ChooseNextEdge(const EntityVec4& p) {
    PathEdge* current = m_currentEdge.get();
    if (current == nullptr) return;
    PathNode* n = m_ring.At(0);
    if (n == nullptr) {
        // The entry point was reached (or the queued node vanished): head for the next queued node's end.
        m_ring.Pop();
        PathNode* next = m_ring.At(0);
        if (next == nullptr) {
            // With no node left in the queue, the farther end is taken, so that the walker has a
            // stretch to go.
            next = NavDistanceSq(p, current->GetEndNode(0)->Position()) > NavDistanceSq(p, current->GetEndNode(1)->Position())
                       ? current->GetEndNode(0)
                       : current->GetEndNode(1);
            m_ring.Clear();
            m_ring.Push(next);
        }
        SetTarget(current->CrossPoint(next, m_lateral), EdgeEndWidth(current, next), p);
        return;
    }
    const PathNode* from = current->GetOtherEndNode(n);
    const int32_t travel = vqd::math_atan2_angle16(n->Position().x - from->Position().x, n->Position().z - from->Position().z);
    PathEdge* freeList[kNavigatorCandidates];
    float freeSum[kNavigatorCandidates];
    PathEdge* fullList[kNavigatorCandidates];
    float fullSum[kNavigatorCandidates];
    int32_t freeCount = 0, fullCount = 0;
    float freeTotal = 0, fullTotal = 0;
    for (PathLink* l = n->m_edgeEnds.First(); l != nullptr; l = n->m_edgeEnds.Next(l)) {
        PathEdge* e = static_cast<PathEdgeEnd*>(l->owner)->edge;
        if (e == current || e->IsClosed()) continue;
        const bool neverCut = (e->m_derivedFlags & kPathEdgeNeverCut) != 0;
        // A one-way edge can't be entered from its end 1, and a two-way edge of capacity 0 is left
        // out unless full edges are accepted. The never-cut flag overrides both.
        if ((e->m_recordFlags & kPathRecordOneWay) != 0) {
            if (e->GetEndNode(1) == n && !neverCut) continue;
        } else if (e->m_capacity == 0 && !neverCut && (m_flags & kNavigatorAcceptFull) == 0) {
            continue;
        }
        if ((m_flags & kNavigatorAvoidFlagged) != 0 && (e->m_recordFlags & kPathRecordAvoided) != 0) continue;
        const PathNode* to = e->GetOtherEndNode(n);
        const int32_t turn = SignedAngleTo(to->Position(), n->Position(), travel);
        // A bell curve over the turn, with half a turn at 2.5 deviations. Straight on weighs about
        // 0.40, a right angle (t = 1.25) about 0.18 and nearly straight back about 0.02.
        const float t = float(turn) * 2.5f / 32768.0f;
        const float weight = std::exp(-t * t * 0.5f) / std::sqrt(2.0f * 3.14159265f);
        // Full edges go into a list of their own, which is used only when no free edge was found.
        // An edge beyond the 32 places adds no weight either, so the totals match the lists.
        if (float(e->NavigatorCount()) >= e->m_capacity) {
            if (fullCount < kNavigatorCandidates) {
                fullTotal += weight;
                fullList[fullCount] = e;
                fullSum[fullCount++] = fullTotal;
            }
        } else if (freeCount < kNavigatorCandidates) {
            freeTotal += weight;
            freeList[freeCount] = e;
            freeSum[freeCount++] = freeTotal;
        }
    }
    // At a dead end the current edge stays chosen, and its other end below sends the walker back
    // the way it came.
    PathEdge* chosen = current;
    PathEdge** list = freeCount > 0 ? freeList : fullList;
    const float* sums = freeCount > 0 ? freeSum : fullSum;
    const int32_t count = freeCount > 0 ? freeCount : fullCount;
    if (count > 0) {
        // Draws from the running sums: with weights 0.4 and 0.2 the sums are 0.4 and 0.6, and x =
        // 0.5 picks the second edge. The largest draw equals the last sum, so it still finds an
        // edge.
        const float x = float(Random15()) / 32767.0f * (freeCount > 0 ? freeTotal : fullTotal);
        for (int32_t i = 0; i < count; ++i) {
            if (sums[i] >= x) {
                chosen = list[i];
                break;
            }
        }
    }
    m_ring.Pop();
    PathNode* m = chosen->GetOtherEndNode(n);
    if (m_ring.count < 2) m_ring.Push(m);
    SetTarget(chosen->CrossPoint(m, m_lateral), EdgeEndWidth(chosen, m), p);
    m_currentEdge.reset(chosen);
    InvokeEdgeCallbacks(m_edgeEntered, chosen);
}

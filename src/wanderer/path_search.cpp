/*
 * Runs three searches over the path graph: a route between two positions, the points where a
 * distance budget runs out, and the points where walls would bound such an area. Each works from a
 * point on an edge and moves nodes between three lists: 0 untouched, 1 open, 2 done. States, costs
 * and parents live in the nodes and results go to global arrays, so searches must not overlap, and
 * a new one replaces the last result of its kind. Nodes have to be registered with the finder
 * first.
 */
#include "src/wanderer/path_search.h"

#include <cmath>

#include "src/mission/mission_flags.h"
#include "src/wanderer/path_manager.h"

// Filled from the destination side back to the start side: a route that leaves start edge A-B
// through B and runs over C to D on the destination edge is stored as D, C, B.
PathNode* FoundPath[kFoundPathCapacity];
uint64_t FoundPathCount = 0;
EntityVec4 ReachablePoints[kReachablePointsCapacity];
uint64_t ReachablePointsCount = 0;

namespace {

float SearchDistance(const EntityVec4& a, const EntityVec4& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The point at distance d from `from` toward `to`.
EntityVec4 SearchPointToward(const EntityVec4& from, const EntityVec4& to, float d) {
    // For `from` (0,0,0), `to` (10,0,0) and d 4, s is 0.4 and the result (4,0,0). d is not
    // clamped, so a value above the length gives a point beyond `to`.
    const float len = SearchDistance(from, to);
    // Two coinciding points have no direction, and the division below would be by zero.
    if (!(len > 0)) return from;
    const float s = d / len;
    return EntityVec4{from.x + (to.x - from.x) * s, from.y + (to.y - from.y) * s, from.z + (to.z - from.z) * s, 0};
}

void SearchAppendReachable(const EntityVec4& p) {
    // The list is fixed storage: points beyond it are dropped.
    if (ReachablePointsCount < kReachablePointsCapacity) ReachablePoints[ReachablePointsCount++] = p;
}

bool SearchIsEndOf(const PathEdge* edge, const PathNode* node) {
    return edge->GetEndNode(0) == node || edge->GetEndNode(1) == node;
}

// Snaps a position to the nearest edge within reach; the snapped point goes to out.
PathEdge* SearchSnap(PathGroup* group, const EntityVec4& p, float snapDistance, bool sight, EntityVec4* out) {
    CActWandererPathGroupManager* manager = GetPathGroupManager();
    if (manager == nullptr) return nullptr;
    return manager->FindNearestEdge(out, group, p, snapDistance, sight ? 1 : 0);
}

}  // namespace

// Nodes may outlive the lists. State -1 turns a later Unregister into a no-op, so it does not
// unlink from a list that is gone.
PathAssociationList::~PathAssociationList() {
    for (PathList& list : m_lists) {
        while (PathLink* l = list.First()) {
            list.Unlink(l);
            static_cast<PathNode*>(l->owner)->m_searchState = -1;
        }
    }
}

// Only states go back to 0. Costs and parents stay stale, which is harmless as long as a search
// writes them when it seeds or opens a node, before reading them.
void PathAssociationList::Reset() {
    for (int32_t state : {1, 2}) {
        while (PathLink* l = m_lists[state].First()) {
            m_lists[state].Unlink(l);
            m_lists[0].Append(l);
            static_cast<PathNode*>(l->owner)->m_searchState = 0;
        }
    }
}

// Keeps state and list in step: m_searchState must name the list that holds the link, or Unlink
// works on the wrong one. Unregistered nodes (state -1) are ignored. Appending keeps the open list
// in order of opening, which settles ties in the searches.
void PathAssociationList::SetNodeState(PathNode* node, int32_t state) {
    const int32_t old = node->m_searchState;
    if (old == state || old < 0 || old > 2 || state < 0 || state > 2) return;
    m_lists[old].Unlink(&node->m_searchLink);
    m_lists[state].Append(&node->m_searchLink);
    node->m_searchState = state;
}

void PathAssociationList::Register(PathNode* node) {
    if (node->m_searchLink.Linked()) return;
    m_lists[0].Append(&node->m_searchLink);
    node->m_searchState = 0;
}

void PathAssociationList::Unregister(PathNode* node) {
    // A node in no list (state -1) has nothing to leave.
    const int32_t state = node->m_searchState;
    if (state < 0 || state > 2) return;
    m_lists[state].Unlink(&node->m_searchLink);
    node->m_searchState = -1;
}

void ClearFoundPath() { FoundPathCount = 0; }

// Sums straight lines between stored nodes only; the legs from the real start and destination
// points to the route's end nodes are not included.
float FoundPathLength() {
    if (FoundPathCount < 2) return 0;
    float sum = 0;
    for (uint64_t i = 1; i < FoundPathCount; ++i) sum += SearchDistance(FoundPath[i - 1]->Position(), FoundPath[i]->Position());
    return sum;
}

// Each kept point removes the later points closer than d, so earlier points win. With points at 0,
// 1, 3 and 4 on a line and d 2, point 0 drops 1, then 3 drops 4, leaving 0 and 3. `keep` never
// passes `j`, so compacting in place overwrites no unread point.
void ThinReachablePoints(float d) {
    // The count is unsigned; written as count - 1, the bound would wrap round on an empty list.
    for (uint64_t i = 0; i + 1 < ReachablePointsCount; ++i) {
        uint64_t keep = i + 1;
        for (uint64_t j = i + 1; j < ReachablePointsCount; ++j)
            if (!(SearchDistance(ReachablePoints[i], ReachablePoints[j]) < d)) ReachablePoints[keep++] = ReachablePoints[j];
        ReachablePointsCount = keep;
    }
}

WallPoint WallPoints[kWallPointsCapacity];
uint64_t WallPointsCount = 0;

void ClearWallPoints() { WallPointsCount = 0; }

void AddWallPoint(const EntityVec4& point, PathEdge* edge) {
    if (WallPointsCount < kWallPointsCapacity) WallPoints[WallPointsCount++] = WallPoint{point, edge};
}

// A best-first search where m_g is the length walked and m_f adds the straight line to the
// destination. Edges that come in null are snapped and handed back. Returns the route's node on
// the start edge, or null with an empty FoundPath.
PathNode* PathFinder::Search(PathGroup* group, PathEdge** startEdge, PathEdge** destinationEdge,
                             const EntityVec4& start, const EntityVec4& destination, float snapDistance,
                             uint32_t snapFlags) {
    // Reference points: the snapped point, or the point of a supplied edge nearest to the given position.
    EntityVec4 destPoint = destination, startPoint = start;
    if (*destinationEdge == nullptr)
        *destinationEdge = SearchSnap(group, destination, snapDistance, (snapFlags & kPathSnapDestinationSight) != 0, &destPoint);
    else
        destPoint = (*destinationEdge)->ClosestPoint(destination);
    if (*startEdge == nullptr)
        *startEdge = SearchSnap(group, start, snapDistance, (snapFlags & kPathSnapStartSight) != 0, &startPoint);
    else
        startPoint = (*startEdge)->ClosestPoint(start);
    FoundPathCount = 0;
    PathEdge* from = *startEdge;
    PathEdge* to = *destinationEdge;
    // When both positions lie on one edge, no node is needed: the result is null, but both edge
    // pointers are set and equal, which tells this case from a failed snap.
    if (from == nullptr || to == nullptr || from == to) return nullptr;
    Reset();

    PathNode* a = from->GetEndNode(0);
    PathNode* b = from->GetEndNode(1);
    // Both seeds must belong to this finder (state 0 after the reset).
    if (a->m_searchState != 0 || b->m_searchState != 0 || !m_lists[0].Contains(&a->m_searchLink) ||
        !m_lists[0].Contains(&b->m_searchLink))
        return nullptr;
    for (PathNode* n : {a, b}) {
        n->m_g = SearchDistance(startPoint, n->Position());
        n->m_f = n->m_g + SearchDistance(n->Position(), destPoint);
    }
    a->m_searchParent = nullptr;
    // Linking b to a costs nothing in the result, because the walk back stops at the first node on
    // the start edge and so ends at b before reaching a.
    b->m_searchParent = a;
    SetNodeState(b, 1);
    PathNode* current = a;
    const bool allowClosed = GetAllowClosedEdges() != 0;

    while (!SearchIsEndOf(to, current)) {
        for (PathLink* l = current->m_edgeEnds.First(); l != nullptr; l = current->m_edgeEnds.Next(l)) {
            PathEdge* edge = static_cast<PathEdgeEnd*>(l->owner)->edge;
            if (edge->IsClosed() && !allowClosed) continue;
            PathNode* other = edge->GetOtherEndNode(current);
            // A node that is already open or done keeps its first cost and parent, even when this
            // edge would offer a shorter way.
            if (other == nullptr || other->m_searchState != 0) continue;
            other->m_g = current->m_g + edge->m_length;
            other->m_f = other->m_g + SearchDistance(other->Position(), destPoint);
            other->m_searchParent = current;
            SetNodeState(other, 1);
        }
        SetNodeState(current, 2);
        PathLink* l = m_lists[1].First();
        // No open node left means the destination edge cannot be reached.
        if (l == nullptr) return nullptr;
        current = static_cast<PathNode*>(l->owner);
        for (l = m_lists[1].Next(l); l != nullptr; l = m_lists[1].Next(l)) {
            auto* n = static_cast<PathNode*>(l->owner);
            if (n->m_f < current->m_f) current = n;
        }
    }

    for (PathNode* n = current; n != nullptr; n = n->m_searchParent) {
        // A route longer than the result list is refused rather than cut: a cut route would lose its start
        // or its destination side.
        if (FoundPathCount >= kFoundPathCapacity) {
            FoundPathCount = 0;
            return nullptr;
        }
        FoundPath[FoundPathCount++] = n;
        if (SearchIsEndOf(from, n)) return n;
    }
    FoundPathCount = 0;
    return nullptr;
}

// Seeds the budget searches, where m_f is the budget left rather than an estimate. With budget 10
// and ends 3 and 5 away, the start is the nearer end with 7 left, and the far end is opened with 5
// left. The start stays in state 0; the caller must expand or close it. Outputs are written only
// on success.
bool PathFinder::SeedFromEdge(PathEdge* edge, const EntityVec4& snapped, float budget, PathNode** start,
                              PathNode** far) {
    Reset();
    PathNode* n0 = edge->GetEndNode(0);
    PathNode* n1 = edge->GetEndNode(1);
    if (n0->m_searchState != 0 || n1->m_searchState != 0) return false;
    const float d0 = SearchDistance(snapped, n0->Position());
    const float d1 = SearchDistance(snapped, n1->Position());
    PathNode* s = d0 <= d1 ? n0 : n1;
    PathNode* f = s == n0 ? n1 : n0;
    s->m_g = s == n0 ? d0 : d1;
    f->m_g = s == n0 ? d1 : d0;
    s->m_f = budget - s->m_g;
    f->m_f = budget - f->m_g;
    s->m_searchParent = nullptr;
    f->m_searchParent = s;
    SetNodeState(f, 1);
    *start = s;
    *far = f;
    return true;
}

// Spreads from the snapped point, taking the open node with the most budget left first, and lists
// the spots where the budget ends. Closed edges are not skipped here, unlike in Search. Points can
// repeat; ThinReachablePoints with a positive distance drops the repeats.
void PathFinder::FindReachablePoints(PathGroup* group, const EntityVec4& position, float budget, float snapDistance,
                                     uint32_t snapFlags) {
    ReachablePointsCount = 0;
    EntityVec4 snapped;
    PathEdge* edge = SearchSnap(group, position, snapDistance, (snapFlags & kPathSnapStartSight) != 0, &snapped);
    if (edge == nullptr) return;
    PathNode* s = nullptr;
    PathNode* f = nullptr;
    if (!SeedFromEdge(edge, snapped, budget, &s, &f)) return;
    if (f->m_f <= 0) {
        SearchAppendReachable(SearchPointToward(snapped, f->Position(), budget));
        SetNodeState(f, 2);
    }
    // The far end is at least as distant, so it ran out too: both points lie on the start edge and
    // the search is over.
    if (s->m_f <= 0) {
        SearchAppendReachable(SearchPointToward(snapped, s->Position(), budget));
        SetNodeState(s, 2);
        return;
    }
    const bool skipMarked = IsMissionFlagBit30() != 0;
    PathNode* current = s;
    while (current != nullptr) {
        for (PathLink* l = current->m_edgeEnds.First(); l != nullptr; l = current->m_edgeEnds.Next(l)) {
            PathEdge* e = static_cast<PathEdgeEnd*>(l->owner)->edge;
            if (skipMarked && (e->m_derivedFlags & kPathEdgeNoSpreadUnderMission) != 0) continue;
            PathNode* n = e->GetOtherEndNode(current);
            if (n == nullptr || n->m_searchState != 0) continue;
            n->m_searchParent = current;
            n->m_g = current->m_g + e->m_length;
            n->m_f = budget - n->m_g;
            SetNodeState(n, 1);
            // With budget 20, 15 used at `current` and an edge of 8, the point lies 5 along the
            // edge. Closing the node keeps it from being expanded, so open nodes always have
            // budget left.
            if (n->m_f <= 0) {
                SearchAppendReachable(SearchPointToward(current->Position(), n->Position(), budget - current->m_g));
                SetNodeState(n, 2);
            }
        }
        SetNodeState(current, 2);
        // Handles edges whose two ends were reached by different ways. The start node can skip
        // this: when it is expanded, the only other done nodes are those that ran out, and their
        // points are already listed.
        if (current->m_searchParent != nullptr) {
            for (PathLink* l = current->m_edgeEnds.First(); l != nullptr; l = current->m_edgeEnds.Next(l)) {
                PathEdge* e = static_cast<PathEdgeEnd*>(l->owner)->edge;
                if (skipMarked && (e->m_derivedFlags & kPathEdgeNoSpreadUnderMission) != 0) continue;
                PathNode* other = e->GetOtherEndNode(current);
                if (other == nullptr || other->m_searchState != 2 || other == current->m_searchParent) continue;
                const float via = current->m_g + e->m_length;
                if (via < other->m_g) other->m_g = via;
                const float r = budget - current->m_g;
                const float eLeft = budget - other->m_g;
                // On an edge of 10, 6 left here and 5 left at the other end overlap, so nothing
                // ends on it. With 3 and 4 left there is a gap, and each side gets its own point.
                if (eLeft > 0 && eLeft + r > e->m_length) continue;  // the edge is covered from both sides
                if (eLeft + r == e->m_length) SearchAppendReachable(SearchPointToward(current->Position(), other->Position(), r));
                SearchAppendReachable(SearchPointToward(current->Position(), other->Position(), r));
                if (eLeft > 0) SearchAppendReachable(SearchPointToward(other->Position(), current->Position(), eLeft));
            }
        }
        current = nullptr;
        for (PathLink* l = m_lists[1].First(); l != nullptr; l = m_lists[1].Next(l)) {
            auto* n = static_cast<PathNode*>(l->owner);
            if (current == nullptr || n->m_f > current->m_f) current = n;
        }
    }
}

namespace {

bool SearchIsDeadEnd(PathNode* node) { return node->m_edgeEnds.Count() == 1; }
bool SearchIsNarrow(const PathEdge* edge) { return (edge->m_derivedFlags & kPathEdgeNarrowShutter) != 0; }

PathNode* SearchBestOpen(PathList& open) {
    PathNode* best = nullptr;
    for (PathLink* l = open.First(); l != nullptr; l = open.Next(l)) {
        auto* n = static_cast<PathNode*>(l->owner);
        if (best == nullptr || n->m_f > best->m_f) best = n;
    }
    return best;
}

}  // namespace

// Like FindReachablePoints, but within one group, and dead ends and narrow edges also decide where
// points go. The first pass over a node's edges only sets costs and states; the second adds the
// points, each with its edge.
void PathFinder::FindWallPoints(PathGroup* group, const EntityVec4& position, float budget, float snapDistance,
                                uint32_t /*snapFlags*/) {
    ClearWallPoints();
    if (group == nullptr) return;
    EntityVec4 snapped;
    PathEdge* edge = group->FindNearestEdgeOutline(&snapped, position, snapDistance, 1);
    if (edge == nullptr) return;
    PathNode* s = nullptr;
    PathNode* f = nullptr;
    if (!SeedFromEdge(edge, snapped, budget, &s, &f)) return;
    // The start edge is never narrow (the outline query skips narrow edges), so a start node beyond the budget
    // always gives the point toward it.
    if (f->m_f <= 0) {
        AddWallPoint(SearchPointToward(snapped, f->Position(), budget), edge);
        SetNodeState(f, 2);
    } else if (SearchIsDeadEnd(f)) {
        AddWallPoint(f->Position(), edge);
        SetNodeState(f, 2);
    }
    PathNode* current = s;
    if (s->m_f <= 0) {
        AddWallPoint(SearchPointToward(snapped, s->Position(), budget), edge);
        SetNodeState(s, 2);
        return;
    }
    if (SearchIsDeadEnd(s)) {
        AddWallPoint(s->Position(), edge);
        SetNodeState(s, 2);
        // The far end if it is still open; otherwise null, and the loop does not run.
        current = SearchBestOpen(m_lists[1]);
    }
    while (current != nullptr) {
        for (PathLink* l = current->m_edgeEnds.First(); l != nullptr; l = current->m_edgeEnds.Next(l)) {
            PathEdge* e = static_cast<PathEdgeEnd*>(l->owner)->edge;
            PathNode* n = e->GetOtherEndNode(current);
            if (n == nullptr || n->m_searchState != 0) continue;
            n->m_searchParent = current;
            n->m_g = current->m_g + e->m_length;
            n->m_f = budget - n->m_g;
            SetNodeState(n, 1);
            if (n->m_f <= 0) {
                if (SearchIsNarrow(e)) {
                    // No point may lie on a narrow edge, so the node stays open with nothing left.
                    // When it is expanded, the wider edges beyond it get their points at distance
                    // 0, which is the node itself.
                    n->m_g = budget;
                    n->m_f = 0;
                } else {
                    SetNodeState(n, 2);
                }
            } else if (SearchIsDeadEnd(n)) {
                // A zero remainder marks the dead end for the second pass, which then puts the
                // point on the node although budget was left.
                n->m_g = budget;
                n->m_f = 0;
                SetNodeState(n, 2);
            }
        }
        SetNodeState(current, 2);
        for (PathLink* l = current->m_edgeEnds.First(); l != nullptr; l = current->m_edgeEnds.Next(l)) {
            PathEdge* e = static_cast<PathEdgeEnd*>(l->owner)->edge;
            PathNode* other = e->GetOtherEndNode(current);
            // The far end of the start edge was settled before the loop, so edges leading to it
            // get no points here.
            if (other == nullptr || other->m_searchState != 2 || other == current->m_searchParent || other == f) continue;
            const float via = current->m_g + e->m_length;
            if (via < other->m_g) other->m_g = via;
            if (other->m_f == 0 && current->m_f != 0) {
                AddWallPoint(other->Position(), e);
                continue;
            }
            const float r = budget - current->m_g;
            const float eLeft = budget - other->m_g;
            if (SearchIsNarrow(e)) continue;
            if (eLeft > 0) {
                // Reaches that meet exactly leave no gap and add nothing; with 3 and 4 left on an
                // edge of 10, two points enclose the unreached 3 in the middle.
                if (eLeft + r < e->m_length) {
                    AddWallPoint(SearchPointToward(current->Position(), other->Position(), r), e);
                    AddWallPoint(SearchPointToward(other->Position(), current->Position(), eLeft), e);
                }
            } else {
                AddWallPoint(SearchPointToward(current->Position(), other->Position(), r), e);
            }
        }
        // Nodes held at zero come up only after those with budget left, since the largest
        // remainder is taken first.
        current = SearchBestOpen(m_lists[1]);
    }
}

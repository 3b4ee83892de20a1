/*
 * Builds and removes the temporary nodes and edges that lead around a closed street edge. Points
 * are first added to the rings, then Join links rings of different detours, TrimBeyondBridges
 * marks the surplus ends, MergeCoincidentPoints shares nodes, and CreateNodes and CreateEdges make
 * the entities. Each step reads flags or ids left by the earlier ones, also on points of other
 * rings, so one step should finish for all joined detours before the next begins. Points keep
 * entity ids, not pointers, and look them up on each use. Clear undoes everything and returns the
 * numbers to two process-wide pools.
 */
#include "src/wanderer/path_detour.h"

#include <cmath>
#include <new>

#include "src/action/listed_entity_managers.h"
#include "src/entity/entity_registry.h"
#include "src/wanderer/navigator.h"
#include "src/wanderer/path_manager.h"

namespace {

constexpr const char* kDetourNodeName = "PathNode";
constexpr const char* kDetourEdgeName = "PathEdge";

float DetourDot3(const EntityVec4& a, const EntityVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
EntityVec4 DetourSub(const EntityVec4& a, const EntityVec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0}; }
float DetourDistance3(const EntityVec4& a, const EntityVec4& b) {
    const EntityVec4 d = DetourSub(a, b);
    return std::sqrt(DetourDot3(d, d));
}
// Where p projects on the segment, clamped to 0 .. its length.
float DetourAlong(const DetourSegment& s, const EntityVec4& p) {
    // The direction has unit length, so t is a distance: with a length of 10, a point projecting
    // to 12 reads 10 and one at -3 reads 0.
    const float t = DetourDot3(DetourSub(p, s.origin), s.direction);
    return t < 0 ? 0 : (t > s.end.w ? s.end.w : t);
}

template <class T>
T* DetourFind(uint32_t id) {
    if (id == kDetourNoId || g_pEntityManager == nullptr) return nullptr;
    // The cast also gives null when the id belongs to an entity of another class.
    return dynamic_cast<T*>(g_pEntityManager->FindById(id));
}

PathGroup* DetourDefaultGroup() {
    CActWandererPathGroupManager* manager = GetPathGroupManager();
    return manager != nullptr ? manager->GetDefaultGroup() : nullptr;
}

void DetourReleaseEntity(Entity* entity) {
    DestroyWorldEntity(entity);
}

// Deletes the detour edge of an id and gives its number back; the id reads none afterwards.
void DetourDeleteEdge(uint32_t* edgeId) {
    if (*edgeId == kDetourNoId) return;
    // The low 24 bits hold the base plus the pool index, so 0xFB0007 gives back 7. The number is
    // returned even when the entity itself can no longer be found.
    DetourEdgeIds().Give((*edgeId & 0xFFFFFF) - kDetourIdBase);
    if (PathEdge* edge = DetourFind<PathEdge>(*edgeId)) DetourReleaseEntity(edge);
    *edgeId = kDetourNoId;
}

DetourLink* DetourLinkOf(PathLink* l) { return static_cast<DetourLink*>(l->owner); }

// Both points list the same link object through its two ends, and each end's owner leads back to
// it. The argument order matters: a becomes A(), the side that later handles the link's edge in
// SuspendWalkers and ApplyEdgeProperties.
void DetourMakeLink(DetourPoint* a, DetourPoint* b, uint32_t kind) {
    auto* link = new (std::nothrow) DetourLink;
    if (link == nullptr) return;
    link->kind = kind;
    link->ends[0].point = a;
    link->ends[1].point = b;
    link->ends[0].link.owner = link;
    link->ends[1].link.owner = link;
    a->links.Append(&link->ends[0].link);
    b->links.Append(&link->ends[1].link);
}

// The index distance of i from the nearer end of a ring of n points.
int32_t DetourEndDistance(int32_t i, int32_t n) { return i < (n + 1) / 2 ? i : n - i - 1; }

// A trimmed point still counts when merged, because its node is shared with a live point of the
// cluster and the ring can run through it.
bool DetourUsable(const DetourPoint* p) { return !p->Has(kDetourPointTrimmed) || p->Has(kDetourPointMerged); }

// The closed edge's half-width at the end a point stands for; 0 (the node's radius) for other points.
float DetourEndWidth(const PathEdge* closedEdge, const DetourPoint* p) {
    if (!p->Has(kDetourPointEnd) || closedEdge == nullptr) return 0;
    const int32_t end = closedEdge->EndIndexOfNodeId(p->nodeId);
    return end < 0 ? 0 : closedEdge->GetEndWidth(end);
}

bool DetourEdgeJoins(uint32_t edgeId, uint32_t a, uint32_t b) {
    const PathEdge* e = DetourFind<PathEdge>(edgeId);
    if (e == nullptr || e->GetEndNode(0) == nullptr || e->GetEndNode(1) == nullptr) return false;
    const uint32_t n0 = e->GetEndNode(0)->GetId(), n1 = e->GetEndNode(1)->GetId();
    return (n0 == a && n1 == b) || (n0 == b && n1 == a);
}

// The merged cluster being gathered (a process-wide list of at most 32 points).
DetourPoint* g_detourCluster[kDetourClusterCapacity];
// Shared scratch state: MergeCoincidentPoints resets it around each cluster, so two merges must
// not run at the same time.
uint32_t g_detourClusterCount = 0;

bool DetourClusterHas(const DetourPoint* p) {
    for (uint32_t i = 0; i < g_detourClusterCount; ++i)
        if (g_detourCluster[i] == p) return true;
    return false;
}

// Follows merge links depth first, across rings, and ignores bridges. The membership test ends the
// recursion, since every link can be walked both ways; points found once the list is full are left
// out.
void DetourGatherMergedCluster(DetourPoint* p) {
    if (DetourClusterHas(p) || g_detourClusterCount >= kDetourClusterCapacity) return;
    g_detourCluster[g_detourClusterCount++] = p;
    for (PathLink* l = p->links.First(); l != nullptr; l = p->links.Next(l)) {
        DetourLink* link = DetourLinkOf(l);
        if (link->kind == 1) DetourGatherMergedCluster(link->Other(p));
    }
}

// A new node of the default group with an id of the node pool; its id, or none.
uint32_t DetourCreateNode(const EntityVec4& position, float radius) {
    PathGroup* group = DetourDefaultGroup();
    if (group == nullptr) return kDetourNoId;
    // The number is taken only after the group is known, and is given back if the allocation
    // fails, so no failure path here uses up the pool.
    const int32_t index = DetourNodeIds().Take();
    if (index < 0) return kDetourNoId;
    ++g_EntityChangeCounter;
    auto* node = new (std::nothrow) PathNode(EntityVec4{position.x, position.y, position.z, 0}, radius);
    if (node == nullptr) {
        DetourNodeIds().Give(uint32_t(index));
        return kDetourNoId;
    }
    node->SetUniqueId(kPathNodeEntityKind, kDetourIdBase + uint32_t(index));
    node->SetNameAndRegister(kDetourNodeName);
    group->AddNode(node);
    return node->GetId();
}

PathEdge* DetourNearestOf(uint32_t edgeId, const EntityVec4& p, EntityVec4* outPoint, float* best) {
    PathEdge* edge = DetourFind<PathEdge>(edgeId);
    if (edge == nullptr) return nullptr;
    const EntityVec4 c = edge->ClosestPoint(p);
    // Measures to the border of the edge, not to its middle line: a point 3 away from an edge of
    // width 2 scores 1, and one inside the width scores below zero. Wide edges therefore win over
    // narrow ones at equal distance.
    const float m = DetourDistance3(c, p) - edge->WidthAt(c);
    // Only a strictly smaller measure replaces the best, so the first edge found wins a tie, and
    // visiting the same edge twice changes nothing.
    if (!(*best > m)) return nullptr;
    *best = m;
    *outPoint = c;
    return edge;
}

void DetourFreeOfEdge(PathEdge* edge) {
    auto* detour = DetourOf(edge);
    FreeDetour(&detour);
    // FreeDetour clears only the local pointer, so the edge's own field has to be cleared here.
    edge->m_detour = nullptr;
}

}  // namespace

// --- id pools ----------------------------------------------------------------------------------------------

void DetourIdPool::Reset() {
    for (uint32_t i = 0; i < kDetourIdPoolSize; ++i) {
        m_next[i] = uint8_t(i + 1);
        m_taken[i] = false;
    }
    m_head = 0;
    m_used = 0;
}

// Pops the head of the free list, so the number given back last is handed out first.
int32_t DetourIdPool::Take() {
    if (m_head >= kDetourIdPoolSize) return -1;  // every number is in use
    const uint32_t index = m_head;
    m_head = m_next[index];
    m_next[index] = uint8_t(kDetourIdPoolSize);
    m_taken[index] = true;
    ++m_used;
    return int32_t(index);
}

void DetourIdPool::Give(uint32_t index) {
    // Callers compute the index by subtracting the id base, and an id below the base wraps to a
    // huge unsigned value that the range test drops. The taken flag stops a second return from
    // linking the number into the list twice, which would give two entities the same id.
    if (index >= kDetourIdPoolSize || !m_taken[index]) return;
    m_taken[index] = false;
    m_next[index] = uint8_t(m_head);
    m_head = index;
    --m_used;
}

DetourIdPool& DetourNodeIds() {
    static DetourIdPool pool;
    return pool;
}
DetourIdPool& DetourEdgeIds() {
    static DetourIdPool pool;
    return pool;
}

// --- points and links --------------------------------------------------------------------------------------

void DetourPoint::DeleteLinks() {
    // Each pass removes the link from both lists before freeing it, so the loop advances and the
    // other point keeps no dangling entry. The point at the far end must still exist at this time.
    while (PathLink* l = links.First()) {
        DetourLink* link = DetourLinkOf(l);
        link->ends[0].point->links.Unlink(&link->ends[0].link);
        link->ends[1].point->links.Unlink(&link->ends[1].link);
        delete link;
    }
}

void DetourEdgeProperties::ApplyTo(PathEdge* edge) const {
    edge->m_density = density;
    edge->m_generatorValue = 0;
    edge->RefreshCapacity(-1);
    edge->m_modelName = modelName;
    // Detour edges never inherit the one-way flag of the closed edge.
    edge->m_recordFlags = recordFlags & ~kPathRecordOneWay;
    // Replaces the whole word, including the kPathEdgeDetourBuilt bit set by CreateDetourEdge, so
    // the bit remains only if the properties carry it.
    edge->m_derivedFlags = derivedFlags;
}

PathEdge* CreateDetourEdge(uint32_t nodeA, uint32_t nodeB, float w0, float w1) {
    PathNode* a = DetourFind<PathNode>(nodeA);
    PathNode* b = DetourFind<PathNode>(nodeB);
    if (a == nullptr || b == nullptr) return nullptr;
    // Both nodes are looked up before a number is taken, so a missing node costs none.
    const int32_t index = DetourEdgeIds().Take();
    if (index < 0) return nullptr;
    if (w0 == 0) w0 = a->m_radius;
    if (w1 == 0) w1 = b->m_radius;
    ++g_EntityChangeCounter;
    auto* edge = new (std::nothrow) PathEdge(a, b, w0, w1);
    if (edge == nullptr) {
        DetourEdgeIds().Give(uint32_t(index));
        return nullptr;
    }
    edge->SetUniqueId(kPathEdgeEntityKind, kDetourIdBase + uint32_t(index));
    edge->SetNameAndRegister(kDetourEdgeName);
    edge->m_derivedFlags |= kPathEdgeDetourBuilt;
    return edge;
}

// --- rings -------------------------------------------------------------------------------------------------

DetourPoint* DetourRing::AddPoint(const DetourSegment& segment, const EntityVec4& position, float radius) {
    if (m_count >= kDetourRingCapacity) return nullptr;
    auto* point = new (std::nothrow) DetourPoint;
    if (point == nullptr) return nullptr;
    point->position = position;
    point->radius = radius;
    if (radius < kDetourSmallRadius) point->flags |= kDetourPointSmall;
    const float s = DetourAlong(segment, position);
    uint64_t at = m_count;
    for (uint64_t i = 0; i < m_count; ++i) {
        // Strict comparison places equal distances after the existing ones: adding 4 to 0, 4, 9
        // puts it at index 2. Points beyond either end of the segment are clamped and so tie with
        // that end.
        if (s < DetourAlong(segment, m_points[i]->position)) {
            at = i;
            break;
        }
    }
    for (uint64_t i = m_count; i > at; --i) m_points[i] = m_points[i - 1];
    m_points[at] = point;
    ++m_count;
    return point;
}

// Frees the point and its links and closes the gap, but leaves any node or edge named by its ids
// alone. Clear is the one that deletes those, so use this before entities are made.
void DetourRing::RemoveAt(uint64_t i) {
    if (i >= m_count) return;
    DetourPoint* p = m_points[i];
    p->DeleteLinks();
    delete p;
    for (uint64_t k = i; k + 1 < m_count; ++k) m_points[k] = m_points[k + 1];
    m_points[--m_count] = nullptr;
}

void DetourRing::TrimEnds() {
    auto drop = [](const DetourPoint* p) { return p->Has(kDetourPointSmall) && !p->Has(kDetourPointEnd); };
    if (m_count > 0 && drop(m_points[0])) RemoveAt(0);
    if (m_count > 0 && drop(m_points[m_count - 1])) RemoveAt(m_count - 1);
}

// Links this ring to another in two ways: a merge link for each pair of points that nearly
// coincide, and at most one bridge between the best pair of overlapping circles. Rings that
// already share an end node get neither, as walkers can pass through that node.
void DetourRing::Join(DetourRing& other) {
    if (m_disabled != 0 || other.m_disabled != 0) return;
    // The two closed edges already share a node: their end points stand for it.
    for (uint64_t i = 0; i < m_count; ++i) {
        if (!m_points[i]->Has(kDetourPointEnd)) continue;
        for (uint64_t j = 0; j < other.m_count; ++j)
            if (other.m_points[j]->Has(kDetourPointEnd) && other.m_points[j]->nodeId == m_points[i]->nodeId) return;
    }
    for (uint64_t i = 0; i < m_count; ++i) {
        for (uint64_t j = 0; j < other.m_count; ++j) {
            DetourPoint* p = m_points[i];
            DetourPoint* q = other.m_points[j];
            if (DetourDistance3(p->position, q->position) < kDetourMergeDistance) {
                DetourMakeLink(p, q, 1);
                p->flags |= kDetourPointCoincident;
                q->flags |= kDetourPointCoincident;
            }
        }
    }
    const int32_t n = int32_t(m_count), m = int32_t(other.m_count);
    // Starts at the lowest value because a score can be negative: two ring ends more than 100
    // apart score below zero and must still be able to win.
    float best = -kPathLargestFloat;
    DetourPoint* bestP = nullptr;
    DetourPoint* bestQ = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < m; ++j) {
            DetourPoint* p = m_points[i];
            DetourPoint* q = other.m_points[j];
            const float d = DetourDistance3(p->position, q->position);
            if (!(p->radius + q->radius > d)) continue;
            // Prefers pairs deep inside both rings, with distance mostly breaking ties, as 100
            // units weigh as much as one index step. In two rings of 5, the middle points at
            // distance 1.5 score 2 + 2 - 0.015 = 3.985 and beat a closer pair with index distances
            // 1 and 2.
            const float score = float(DetourEndDistance(i, n) + DetourEndDistance(j, m)) - d / 100.0f;
            if (score > best) {
                best = score;
                bestP = p;
                bestQ = q;
            }
        }
    }
    // Only the single best pair is considered; if it is refused here or below, no second choice is
    // tried.
    if (bestP == nullptr || (bestP->Has(kDetourPointEnd) && bestQ->Has(kDetourPointEnd))) return;
    // The best pair may already hold a merge link from the loop above, and a bridge would join the
    // same two points again.
    for (PathLink* l = bestP->links.First(); l != nullptr; l = bestP->links.Next(l))
        if (DetourLinkOf(l)->B() == bestQ) return;
    DetourMakeLink(bestP, bestQ, 0);
    bestP->flags |= kDetourPointBridged;
    bestQ->flags |= kDetourPointBridged;
}

// Cuts off the part of a ring that sticks out past its outermost bridge on a free side, where it
// would lead nowhere useful. A side that starts at an end node of the closed edge is kept whole.
// Join must have run for all neighbours first, since it sets the bridged and coincident flags read
// here.
void DetourRing::TrimBeyondBridges() {
    if (m_disabled != 0 || m_count == 0) return;
    // Each scan covers half the ring plus one: with 7 points, the first looks at indices 0 to 3
    // and the second at 6 down to 3. A bridge at index 2 trims points 0 and 1.
    const uint64_t span = m_count / 2 + 1;
    if (!m_points[0]->Has(kDetourPointEnd)) {
        for (uint64_t i = 0; i < span && i < m_count; ++i) {
            if (!m_points[i]->Has(kDetourPointBridged)) continue;
            for (uint64_t k = 0; k < i; ++k)
                if (!m_points[k]->Has(kDetourPointCoincident)) m_points[k]->flags |= kDetourPointTrimmed;
            break;
        }
    }
    if (!m_points[m_count - 1]->Has(kDetourPointEnd)) {
        for (uint64_t s = 0; s < span && s < m_count; ++s) {
            const uint64_t i = m_count - 1 - s;
            if (!m_points[i]->Has(kDetourPointBridged)) continue;
            for (uint64_t k = i + 1; k < m_count; ++k)
                if (!m_points[k]->Has(kDetourPointCoincident)) m_points[k]->flags |= kDetourPointTrimmed;
            break;
        }
    }
}

// Gives each cluster of coincident points one common node, which is how separate rings become
// connected. The flag is set on members in other rings as well, so their own calls skip the
// finished cluster.
void DetourRing::MergeCoincidentPoints() {
    if (m_disabled != 0) return;
    for (uint64_t i = 0; i < m_count; ++i) {
        DetourPoint* p = m_points[i];
        if (!p->Has(kDetourPointCoincident) || p->Has(kDetourPointMerged)) continue;
        g_detourClusterCount = 0;
        DetourGatherMergedCluster(p);
        bool live = false;
        // One untrimmed member is enough to keep the cluster; if all are trimmed, no node is made
        // for it.
        for (uint32_t k = 0; k < g_detourClusterCount; ++k) live |= !g_detourCluster[k]->Has(kDetourPointTrimmed);
        if (live) {
            uint32_t node = kDetourNoId;
            // A node that a member already has, such as an end node of a closed edge, is reused
            // before a new one is made, so the rings attach to the existing street.
            for (uint32_t k = 0; k < g_detourClusterCount && node == kDetourNoId; ++k) node = g_detourCluster[k]->nodeId;
            if (node == kDetourNoId) node = DetourCreateNode(p->position, p->radius);
            // Without a node (no group or no id left) the points stay apart and get nodes of their own.
            if (node != kDetourNoId) {
                for (uint32_t k = 0; k < g_detourClusterCount; ++k) {
                    g_detourCluster[k]->flags |= kDetourPointMerged;
                    g_detourCluster[k]->nodeId = node;
                }
            }
        }
        g_detourClusterCount = 0;
    }
}

// Makes nodes for the points that still lack one; end points and merged points already have
// theirs, and trimmed ones get none. If the pool runs out the id stays unset and CreateEdges
// passes over the point.
void DetourRing::CreateNodes(PathEdge* closedEdge) {
    if (m_disabled != 0) return;
    for (uint64_t i = 0; i < m_count; ++i) {
        DetourPoint* p = m_points[i];
        if (p->Has(kDetourPointEnd) || p->Has(kDetourPointTrimmed) || p->nodeId != kDetourNoId) continue;
        EntityVec4 at = p->position;
        // Takes the height from the closed edge at this position instead of the height stored in
        // the point.
        if (closedEdge != nullptr) at.y = closedEdge->HeightAt(p->position);
        p->nodeId = DetourCreateNode(at, p->radius);
    }
}

// First connects neighbours along the ring, then turns links to other rings into edges. The ring
// edges must come first because the duplicate test of the second pass reads them. Linked points of
// other rings need their nodes by now, or the link is skipped.
void DetourRing::CreateEdges(PathEdge* closedEdge) {
    if (m_disabled != 0) return;
    PathGroup* group = DetourDefaultGroup();
    for (uint64_t i = 0; i + 1 < m_count; ++i) {
        DetourPoint* p = m_points[i];
        DetourPoint* q = m_points[i + 1];
        // Merged neighbours can share one node, and an edge from a node to itself would make no
        // sense.
        if (!DetourUsable(p) || !DetourUsable(q) || p->nodeId == q->nodeId) continue;
        // An existing edge is kept, so a repeated call only fills the gaps.
        if (p->nodeId == kDetourNoId || q->nodeId == kDetourNoId || p->edgeId != kDetourNoId) continue;
        PathEdge* e = CreateDetourEdge(p->nodeId, q->nodeId, DetourEndWidth(closedEdge, p), DetourEndWidth(closedEdge, q));
        if (e == nullptr) continue;
        if (group != nullptr) group->AddEdge(e);
        p->edgeId = e->GetId();
    }
    for (uint64_t i = 0; i < m_count; ++i) {
        DetourPoint* p = m_points[i];
        if (p->Has(kDetourPointLinked) || p->Has(kDetourPointTrimmed) || p->nodeId == kDetourNoId) continue;
        for (PathLink* l = p->links.First(); l != nullptr; l = p->links.Next(l)) {
            DetourLink* link = DetourLinkOf(l);
            DetourPoint* o = link->Other(p);
            // A link is seen from both of its points; once one has made its edges it is flagged,
            // and the other side skips it here. Merge links normally drop out because both points
            // share a node, but they do become edges when the merge got no node.
            if (o->Has(kDetourPointLinked) || o->Has(kDetourPointTrimmed) || o->nodeId == p->nodeId ||
                o->nodeId == kDetourNoId || link->edgeId != kDetourNoId)
                continue;
            if (DetourEdgeJoins(p->edgeId, p->nodeId, o->nodeId)) {
                p->flags |= kDetourPointLinkDuplicate;
                continue;
            }
            p->flags |= kDetourPointLinked;
            // The closed edge given here belongs to this ring, so it knows widths only for p; the
            // 0 makes the far end use its node's radius.
            PathEdge* e = CreateDetourEdge(p->nodeId, o->nodeId, DetourEndWidth(closedEdge, p), 0);
            if (e == nullptr) continue;
            if (group != nullptr) group->AddEdge(e);
            link->edgeId = e->GetId();
        }
    }
}

// Searches ring edges and link edges with one running best, so the result is the nearest of both
// kinds. With no edge at all, the point is zero and the distance is the largest float.
PathEdge* DetourRing::FindNearestEdge(EntityVec4* outPoint, float* outDistance, const EntityVec4& p) const {
    float best = kPathLargestFloat;
    PathEdge* answer = nullptr;
    EntityVec4 point{};
    for (uint64_t i = 0; i < m_count; ++i)
        if (PathEdge* e = DetourNearestOf(m_points[i]->edgeId, p, &point, &best)) answer = e;
    for (uint64_t i = 0; i < m_count; ++i) {
        DetourPoint* q = m_points[i];
        for (PathLink* l = q->links.First(); l != nullptr; l = q->links.Next(l))
            if (PathEdge* e = DetourNearestOf(DetourLinkOf(l)->edgeId, p, &point, &best)) answer = e;
    }
    if (outPoint != nullptr) *outPoint = answer != nullptr ? point : EntityVec4{};
    if (outDistance != nullptr) *outDistance = best;
    return answer;
}

// An edge made from a link counts as owned by both rings it connects, since both points list the
// link.
bool DetourRing::OwnsEdge(uint32_t edgeId) const {
    if (edgeId == kDetourNoId) return false;
    for (uint64_t i = 0; i < m_count; ++i) {
        DetourPoint* q = m_points[i];
        if (q->edgeId == edgeId) return true;
        for (PathLink* l = q->links.First(); l != nullptr; l = q->links.Next(l))
            if (DetourLinkOf(l)->edgeId == edgeId) return true;
    }
    return false;
}

void DetourRing::SuspendWalkers() const {
    for (uint64_t i = 0; i < m_count; ++i) {
        DetourPoint* q = m_points[i];
        if (PathEdge* e = DetourFind<PathEdge>(q->edgeId)) e->NotifyNavigators(3);
        for (PathLink* l = q->links.First(); l != nullptr; l = q->links.Next(l)) {
            const DetourLink* link = DetourLinkOf(l);
            // The link is listed in two rings; acting only from the A side notifies each link edge
            // once when both rings are processed.
            if (link->A() != q) continue;
            if (PathEdge* e = DetourFind<PathEdge>(link->edgeId)) e->NotifyNavigators(3);
        }
    }
}

void DetourRing::ApplyEdgeProperties(const DetourEdgeProperties& properties) const {
    for (uint64_t i = 0; i < m_count; ++i) {
        DetourPoint* q = m_points[i];
        if (PathEdge* e = DetourFind<PathEdge>(q->edgeId)) properties.ApplyTo(e);
        for (PathLink* l = q->links.First(); l != nullptr; l = q->links.Next(l)) {
            const DetourLink* link = DetourLinkOf(l);
            // The edge of a link takes its properties from the ring that made the link, not from
            // whichever ring is processed last.
            if (link->A() != q) continue;
            if (PathEdge* e = DetourFind<PathEdge>(link->edgeId)) properties.ApplyTo(e);
        }
    }
}

DetourRing::~DetourRing() { Clear(); }

// Works in two passes, because a node is only deleted once no edge ends at it, so all edges of the
// ring have to go first. Calling it on an empty ring does nothing, which lets the destructor run
// after an explicit Destroy.
void DetourRing::Clear() {
    for (uint64_t i = 0; i < m_count; ++i) {
        DetourPoint* p = m_points[i];
        DetourDeleteEdge(&p->edgeId);
        // The id lives in the link shared with the other ring, so clearing it here also keeps that
        // ring from deleting the same edge again.
        for (PathLink* l = p->links.First(); l != nullptr; l = p->links.Next(l)) DetourDeleteEdge(&DetourLinkOf(l)->edgeId);
    }
    for (uint64_t i = 0; i < m_count; ++i) {
        DetourPoint* p = m_points[i];
        // Takes the links out of the other rings' lists too, so those rings stay valid after this
        // one is gone.
        p->DeleteLinks();
        // A node merged with another ring lives on while that ring's edges still use it.
        if (!p->Has(kDetourPointEnd)) {
            PathNode* node = DetourFind<PathNode>(p->nodeId);
            if (node != nullptr && node->m_edgeEnds.Empty()) {
                DetourNodeIds().Give((p->nodeId & 0xFFFFFF) - kDetourIdBase);
                // The node leaves its group before it is destroyed, so the group does not keep an
                // entry for it.
                if (PathGroup* group = node->m_group) group->RemoveNode(node);
                DetourReleaseEntity(node);
            }
        }
        delete p;
        m_points[i] = nullptr;
    }
    m_count = 0;
}

// --- detours -----------------------------------------------------------------------------------------------

void PathEdgeDetour::Join(PathEdgeDetour& other) {
    rings[0].Join(other.rings[0]);
    rings[0].Join(other.rings[1]);
    rings[1].Join(other.rings[0]);
    rings[1].Join(other.rings[1]);
}

void PathEdgeDetour::TrimBeyondBridges() {
    for (DetourRing& r : rings) r.TrimBeyondBridges();
}
void PathEdgeDetour::MergeCoincidentPoints() {
    for (DetourRing& r : rings) r.MergeCoincidentPoints();
}
void PathEdgeDetour::CreateNodes(PathEdge* closedEdge) {
    for (DetourRing& r : rings) r.CreateNodes(closedEdge);
}
void PathEdgeDetour::CreateEdges(PathEdge* closedEdge) {
    for (DetourRing& r : rings) r.CreateEdges(closedEdge);
}

PathEdge* PathEdgeDetour::FindNearestEdge(EntityVec4* outPoint, const EntityVec4& p) const {
    EntityVec4 p0{}, p1{};
    float d0 = 0, d1 = 0;
    PathEdge* e0 = rings[0].FindNearestEdge(&p0, &d0, p);
    PathEdge* e1 = rings[1].FindNearestEdge(&p1, &d1, p);
    // On equal measures ring 1 wins, as ring 0 must be strictly nearer unless ring 1 has no edge.
    if (e0 != nullptr && (e1 == nullptr || d1 > d0)) {
        if (outPoint != nullptr) *outPoint = p0;
        return e0;
    }
    if (outPoint != nullptr) *outPoint = e1 != nullptr ? p1 : EntityVec4{};
    return e1;
}

bool PathEdgeDetour::OwnsEdge(const PathEdge* edge) const {
    if (edge == nullptr) return false;
    return rings[0].OwnsEdge(edge->GetId()) || rings[1].OwnsEdge(edge->GetId());
}

void PathEdgeDetour::Destroy() {
    rings[0].Clear();
    rings[1].Clear();
}

void FreeDetour(PathEdgeDetour** pointer) {
    if (pointer == nullptr || *pointer == nullptr) return;
    delete *pointer;
    *pointer = nullptr;
}

PathEdgeDetour* CreateDetourFor(PathEdge* edge) {
    // Installs the callback through which edges release their detours; it is set here, before any
    // edge is given one by this function.
    PathEdgeDetourFree = DetourFreeOfEdge;
    // The old detour goes first, so its numbers are back in the pools before the new one needs
    // any.
    if (edge->m_detour != nullptr) DetourFreeOfEdge(edge);
    auto* detour = new (std::nothrow) PathEdgeDetour;
    edge->m_detour = detour;
    return detour;
}

// Call this while the detour still exists, because the walkers are reached through the edges its
// rings hold.
void SuspendDetourWalkers(PathEdge* closedEdge) {
    if (const PathEdgeDetour* detour = DetourOf(closedEdge)) {
        detour->rings[0].SuspendWalkers();
        detour->rings[1].SuspendWalkers();
    }
}

PathEdge* PathEdge::FindNearestDetourEdge(EntityVec4* outPoint, const EntityVec4& p) const {
    const PathEdgeDetour* detour = DetourOf(this);
    if (detour == nullptr) {
        if (outPoint != nullptr) *outPoint = EntityVec4{};
        return nullptr;
    }
    return detour->FindNearestEdge(outPoint, p);
}

/*
 * Builds the walkable strips between nodes, answers geometric questions about them, and ties
 * nodes, edges, groups and navigators together through intrusive links. Links sit inside the
 * objects they list, and their owner pointer leads back to the object, so the lists allocate
 * nothing. Connect works out an edge's corners, length and area once, and the queries read those
 * stored values. Teardown may start at a node, an edge or a group, and whichever goes first cuts
 * the pointers that lead to it. The nearest-edge query uses static buffers and leaves its measure
 * in a global, which a caller must read before the next query.
 */
#include "src/wanderer/path_graph.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/angle.h"
#include "src/msg/placement_switch.h"
#include "src/wanderer/chip_sight.h"
#include "src/wanderer/navigator.h"
#include "src/wanderer/path_manager.h"

// Overwritten by each group query, hit or miss. The manager's query over several groups reads it
// right after each group answers and finally stores the winner's measure here.
float LastNearestEdgeDistance = kPathLargestFloat;

namespace {

// Zero makes FindNearestEdge skip closed edges; a nonzero value lets them compete like open ones.
int32_t g_pathAllowClosedEdges = 0;

float PathDot3(const EntityVec4& a, const EntityVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
EntityVec4 PathSub(const EntityVec4& a, const EntityVec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
EntityVec4 PathAdd(const EntityVec4& a, const EntityVec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
EntityVec4 PathScale(const EntityVec4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
EntityVec4 PathCross(const EntityVec4& a, const EntityVec4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
float PathLength3(const EntityVec4& a) { return std::sqrt(PathDot3(a, a)); }
// The reciprocal square root refined by one Newton step; 0 stands for "degenerate" when s is 0.
float PathRsqrt(float s) {
    // Written as a negated comparison so that NaN takes this exit too, along with zero and
    // negatives.
    if (!(s > 0)) return 0;
    const float r = 1.0f / std::sqrt(s);
    return r * (3.0f - s * r * r) * 0.5f;
}
// The closest point of segment a-b to p (a when the segment is a point).
EntityVec4 PathSegmentClosest(const EntityVec4& a, const EntityVec4& b, const EntityVec4& p) {
    const EntityVec4 d = PathSub(b, a);
    const float len = PathLength3(d);
    if (len <= 0) return a;
    const EntityVec4 u = PathScale(d, 1.0f / len);
    // u has unit length, so t is a distance along the segment and clamps to 0..len. With a at x =
    // 0, b at x = 10 and p at x = 12, t is 12, clamps to 10, and the result is b.
    float t = PathDot3(PathSub(p, a), u);
    t = t < 0 ? 0 : (t > len ? len : t);
    return PathAdd(a, PathScale(u, t));
}

}  // namespace

void SetAllowClosedEdges(int32_t flag) { g_pathAllowClosedEdges = flag; }
int32_t GetAllowClosedEdges() { return g_pathAllowClosedEdges; }

// --- lists -------------------------------------------------------------------------------------------------

void PathList::Append(PathLink* link) {
    // In an empty list m_head.prev is the head itself, so these four writes also set the first
    // link without a special case. The link must not be in a list already, because its old
    // neighbours are not told.
    link->prev = m_head.prev;
    link->next = &m_head;
    m_head.prev->next = link;
    m_head.prev = link;
    ++m_count;
}

void PathList::Unlink(PathLink* link) {
    // A null next marks a link that is in no list, so a repeated unlink does nothing. A link of
    // another list would pass this test and lower the wrong count, hence the Contains checks in
    // callers that can't be sure.
    if (link->next == nullptr) return;
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->next = link->prev = nullptr;
    if (--m_count == 0) Reset();
}

// Compares addresses and never reads the link passed in, so it may be asked about a link that is
// in another list or in none. The cost is a walk of the list.
bool PathList::Contains(const PathLink* link) const {
    for (const PathLink* l = m_head.next; l != &m_head; l = l->next)
        if (l == link) return true;
    return false;
}

// --- nodes -------------------------------------------------------------------------------------------------

PathNode::PathNode(const EntityVec4& position, float radius) : m_radius(radius) {
    m_position = position;
    m_managerLink.owner = this;
    m_groupLink.owner = this;
    m_searchLink.owner = this;
}

PathNode::~PathNode() {
    // An edge still touching this node (its record went first) can no longer be walked or measured: it
    // leaves its nodes, its group and its walkers, so no query reaches the freed node through it.
    while (PathLink* l = m_edgeEnds.First()) {
        // Retire takes the edge's ends off this list, so First yields a different edge on the next
        // pass and the loop ends. Stepping with Next would follow a link that has just been
        // cleared.
        auto* end = static_cast<PathEdgeEnd*>(l->owner);
        end->edge->Retire();
    }
    if (m_group != nullptr) m_group->RemoveNode(this);
}

// Sets the pointers both ways: the end knows its node and edge, and the node lists the end. The
// end must not be linked at this point, as Append does not unlink it.
void PathNode::AttachEdgeEnd(PathEdge* edge, int32_t end) {
    PathEdgeEnd* e = edge->GetEnd(end);
    e->edge = edge;
    e->node = this;
    e->link.owner = e;
    m_edgeEnds.Append(&e->link);
}

void PathNode::DetachEdgeEnd(PathEdgeEnd* end) { m_edgeEnds.Unlink(&end->link); }

// Two nodes are joined when one edge has an end in both lists, so the direction of the edge does
// not matter. The cost is the product of the two nodes' edge counts.
PathEdge* PathNode::FindEdgeTo(PathNode* other) {
    if (other == nullptr) return nullptr;
    for (PathLink* a = m_edgeEnds.First(); a != nullptr; a = m_edgeEnds.Next(a)) {
        PathEdge* edge = static_cast<PathEdgeEnd*>(a->owner)->edge;
        for (PathLink* b = other->m_edgeEnds.First(); b != nullptr; b = other->m_edgeEnds.Next(b))
            if (static_cast<PathEdgeEnd*>(b->owner)->edge == edge) return edge;
    }
    return nullptr;
}

// --- edges -------------------------------------------------------------------------------------------------

PathEdge::PathEdge(PathNode* node0, PathNode* node1) {
    m_managerLink.owner = this;
    m_groupLink.owner = this;
    float w0 = node0->m_radius, w1 = node1->m_radius;
    size_t size = 0;
    // The two 16-bit widths sit at 0x28 and 0x2A, so the payload must reach 0x2C. A shorter
    // payload, or none, leaves the node radii in place.
    if (const uint8_t* payload = GetRecordPayload(GetPlacementRecord(), &size); payload != nullptr && size >= 0x2C) {
        uint16_t h0, h1;
        std::memcpy(&h0, payload + 0x28, 2);
        std::memcpy(&h1, payload + 0x2A, 2);
        // Hundredths divided (not multiplied by 0.01) so 15 reads as the float nearest 0.15, which the narrow test
        // against 0.15 must not count as narrower.
        w0 = float(h0) / 100.0f;
        w1 = float(h1) / 100.0f;
    }
    Connect(node0, node1, w0, w1);
}

// Takes the widths as given and consults no record, so these values are in the edge's own units,
// not hundredths.
PathEdge::PathEdge(PathNode* node0, PathNode* node1, float w0, float w1) {
    m_managerLink.owner = this;
    m_groupLink.owner = this;
    Connect(node0, node1, w0, w1);
}

// May run after an end node's death has already retired the edge. The second pass finds no group,
// detour, nodes or navigators and changes nothing further.
PathEdge::~PathEdge() { Retire(); }

void PathEdge::Retire() {
    // A closed edge deleted on its own must not stay listed for the next reopening.
    if (CActWandererPathGroupManager* manager = GetPathGroupManager()) manager->ForgetClosedEdge(this);
    // RemoveEdge also nulls m_group, which keeps a later Retire from unlinking again.
    if (m_group != nullptr) m_group->RemoveEdge(this);
    if (m_detour != nullptr) {
        if (PathEdgeDetourFree != nullptr) PathEdgeDetourFree(this);
        m_detour = nullptr;
    }
    // Must come before the node pointers are nulled, since they are how each end finds the list it
    // is in.
    DetachFromNodes();
    m_ends[0].node = m_ends[1].node = nullptr;
    // Weak references read null from here on, so a navigator told of the loss never attaches to this edge
    // again; each membership is taken off the list before its navigator hears of it.
    ClearLinks();
    // The navigators are copied first because the loop below empties the list, and they are
    // suspended only after it is empty. A navigator reacting to SetSuspended therefore sees an
    // edge with no nodes and no members.
    std::vector<Navigator*> snapshot;
    for (PathLink* l = m_navigators.First(); l != nullptr; l = m_navigators.Next(l))
        snapshot.push_back(static_cast<Navigator*>(l->owner));
    while (PathLink* l = m_navigators.First()) {
        m_navigators.Unlink(l);
        static_cast<Navigator*>(l->owner)->m_attached = 0;
    }
    for (Navigator* n : snapshot) n->SetSuspended(true);
}

void (*PathEdgeDetourFree)(PathEdge* edge) = nullptr;

// Leaves the node pointers as they are; Retire clears them afterwards.
void PathEdge::DetachFromNodes() {
    for (PathEdgeEnd& e : m_ends)
        if (e.node != nullptr && e.link.Linked()) e.node->DetachEdgeEnd(&e);
}

// Expects a fresh edge: its ends are appended without being unlinked, and m_detour is reset
// without being freed. Nodes at (0,0,0) and (10,0,0) with half-widths 1 and 2 give the side vector
// (0,0,1), the corners (0,0,1), (10,0,2), (10,0,-2), (0,0,-1), an upward normal and an area of 30.
void PathEdge::Connect(PathNode* node0, PathNode* node1, float w0, float w1) {
    node0->AttachEdgeEnd(this, 0);
    node1->AttachEdgeEnd(this, 1);
    const EntityVec4 a = node0->Position(), b = node1->Position();
    SetAngle(vqd::math_atan2_angle16(b.x - a.x, b.z - a.z));
    m_length = PathLength3(PathSub(b, a));
    EntityVec4 n{a.z - b.z, 0, b.x - a.x, 0};
    // Nodes that share x and z give a zero side vector, so PathRsqrt returns 0 and the corners
    // collapse onto the nodes instead of becoming NaN.
    n = PathScale(n, PathRsqrt(n.x * n.x + n.z * n.z));
    m_corners[0] = PathAdd(a, PathScale(n, w0));
    m_corners[1] = PathAdd(b, PathScale(n, w1));
    m_corners[2] = PathSub(b, PathScale(n, w1));
    m_corners[3] = PathSub(a, PathScale(n, w0));
    for (EntityVec4& c : m_corners) c.w = 0;
    const EntityVec4 c = PathCross(PathSub(m_corners[1], m_corners[0]), PathSub(m_corners[2], m_corners[1]));
    m_normal = PathScale(c, PathRsqrt(PathDot3(c, c)));
    m_normal.w = 0;
    // Corner 0 carries the plane offset in its w, so this follows the loop that clears w. Code
    // that copies corners must not take that w for part of a position.
    m_corners[0].w = PathDot3(m_normal, m_corners[0]);
    m_halfWidth[0] = w0;
    m_halfWidth[1] = w1;
    // The full widths are twice the half-widths, so their mean is w0 + w1; times the length, that
    // is the trapezoid's area.
    m_area = (w0 + w1) * m_length;
    m_detour = nullptr;
}

// Returns -1 when neither end matches, which is also the answer for a retired edge.
int32_t PathEdge::EndIndexOfNodeId(uint32_t id) const {
    if (m_ends[0].node != nullptr && m_ends[0].node->GetId() == id) return 0;
    if (m_ends[1].node != nullptr && m_ends[1].node->GetId() == id) return 1;
    return -1;
}

EntityVec4 PathEdge::EndPosition(int32_t n) const {
    if (const PathNode* node = m_ends[n & 1].node) return node->Position();
    // A retired edge keeps its last shape: each end lies midway between the corners built around it.
    const EntityVec4& a = m_corners[n & 1 ? 1 : 0];
    const EntityVec4& b = m_corners[n & 1 ? 2 : 3];
    return EntityVec4{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 0};
}

// Projects onto the centre line between the ends, not onto the strip's border, and stops at the
// ends.
EntityVec4 PathEdge::ClosestPoint(const EntityVec4& p) const {
    return PathSegmentClosest(EndPosition(0), EndPosition(1), p);
}

// A zero-length edge reads as its end 0 instead of dividing by its length.
float PathEdge::WidthAt(const EntityVec4& p) const {
    if (!(m_length > 0)) return m_halfWidth[0];
    // Uses the straight distance from end 0 without clamping, so p should lie on the centre line,
    // as ClosestPoint returns it. With half-widths 1 and 2 and length 10, a point 5 along gives
    // 1.5, while one 20 away extrapolates to 3.
    const float t = PathLength3(PathSub(EndPosition(0), p)) / m_length;
    return (1 - t) * m_halfWidth[0] + t * m_halfWidth[1];
}

float PathEdge::HeightAt(const EntityVec4& p) const {
    const EntityVec4 a = EndPosition(0), b = EndPosition(1);
    if (!(m_length > 0)) return a.y;
    // Projecting first keeps t within 0..1, up to rounding, so a point past an end gets that end's
    // height.
    const float t = PathLength3(PathSub(ClosestPoint(p), a)) / m_length;
    return a.y + t * (b.y - a.y);
}

// Gives 0 on the centre line and magnitude 1 at the strip's border, signed by the walking
// direction. With half-width 1, a point 0.5 towards corner 0's side reads -0.5 when heading from
// end 0 to end 1, and +0.5 when heading back.
float PathEdge::LateralOffset(const EntityVec4& p, int32_t heading) const {
    const EntityVec4 a = EndPosition(0), b = EndPosition(1);
    const EntityVec4 c = ClosestPoint(p);
    const float t = m_length > 0 ? PathLength3(PathSub(a, c)) / m_length : 0.0f;
    float v = PathLength3(PathSub(c, p)) / ((1 - t) * m_halfWidth[0] + t * m_halfWidth[1]);
    if (PathDot3(PathSub(m_corners[0], a), PathSub(p, a)) > 0) v = -v;
    const EntityVec4 dir{vqd::angle16_sin(heading), 0, vqd::angle16_cos(heading), 0};
    if (PathDot3(dir, PathSub(b, a)) < 0) v = -v;
    return v;
}

// Maps s from -1..1 across the strip at one end, with 0 at the middle. At end 0, +1 is corner 0;
// at end 1, +1 is corner 2, on the opposite side. This matches the sign LateralOffset gives a
// walker heading towards that node, so an offset carries over. A node that is not end 0 is taken
// as end 1.
EntityVec4 PathEdge::CrossPoint(const PathNode* node, float s) const {
    const float a = (s + 1) * 0.5f;
    if (node == m_ends[0].node) return PathAdd(m_corners[3], PathScale(PathSub(m_corners[0], m_corners[3]), a));
    return PathAdd(m_corners[1], PathScale(PathSub(m_corners[2], m_corners[1]), a));
}

bool QuadContainsPoint(const EntityVec4& p, const EntityVec4 quad[4]) {
    EntityVec4 c[4];
    for (int i = 0; i < 4; ++i) {
        c[i] = PathSub(quad[i], p);
        c[i].w = 0;
    }
    // Each cross product is the normal of a triangle from p to one side, and p is inside when the
    // other three agree with this one. A point on a side fails. So does one too far off the plane:
    // over the middle of a 2 by 2 square it passes only below height 1.
    const EntityVec4 k = PathCross(c[1], c[2]);
    return PathDot3(k, PathCross(c[2], c[3])) > 0 && PathDot3(k, PathCross(c[3], c[0])) > 0 &&
           PathDot3(k, PathCross(c[0], c[1])) > 0;
}

bool PathEdge::Contains(const EntityVec4& p) const {
    if (QuadContainsPoint(p, m_corners)) return true;
    // Adds a sphere around each end, with that end's half-width as radius, so points just past an
    // end or in the gap at a bend still count. Squared values avoid the roots.
    const EntityVec4 da = PathSub(EndPosition(0), p), db = PathSub(EndPosition(1), p);
    return m_halfWidth[0] * m_halfWidth[0] > PathDot3(da, da) || m_halfWidth[1] * m_halfWidth[1] > PathDot3(db, db);
}

// A navigator has a single membership link, so it can be on one edge's list at a time and must
// leave the old one first.
void PathEdge::AddNavigator(Navigator* navigator) { m_navigators.Append(&navigator->m_membership); }

void PathEdge::RemoveNavigator(Navigator* navigator) {
    PathLink* link = &navigator->m_membership;
    // Unlink lowers this list's count without checking membership, so the test comes first. A link
    // not found here just has its pointers cleared and then reads as unlinked.
    if (m_navigators.Contains(link)) {
        m_navigators.Unlink(link);
    } else {
        link->next = link->prev = nullptr;
    }
}

void PathEdge::NotifyNavigators(int32_t n) {
    // A suspended navigator may move itself to the list's tail (or leave it), so the walk goes over a snapshot
    // and skips any navigator that is no longer on this edge by the time its turn comes.
    std::vector<Navigator*> snapshot;
    snapshot.reserve(size_t(m_navigators.Count()));
    for (PathLink* l = m_navigators.First(); l != nullptr; l = m_navigators.Next(l))
        snapshot.push_back(static_cast<Navigator*>(l->owner));
    for (Navigator* nav : snapshot) {
        // The pointer is compared with the owners in the list before it is used, so a navigator
        // that has left is not dereferenced.
        bool present = false;
        for (PathLink* l = m_navigators.First(); l != nullptr && !present; l = m_navigators.Next(l))
            present = l->owner == nav;
        if (!present) continue;
        // n counts from the top bit: 0 sets 0x80000000 and 1 sets 0x40000000, so n must stay
        // within 0..31.
        nav->m_flags |= 1u << (31 - n);
        nav->SetSuspended(true);
    }
}

// A switch byte of 0 closes the edge and another value opens it; without a record or a switch the
// bit stays as it was. A negative value recomputes the capacity, for example density 1.25 times
// area 30 gives 37.5, so m_density must be set beforehand.
void PathEdge::RefreshCapacity(float value) {
    if (PlacementRecord* record = GetPlacementRecord()) {
        if (const uint8_t* sw = FindPlacementSwitch(record)) {
            if (*sw == 0)
                m_derivedFlags |= kPathEdgeClosed;
            else
                m_derivedFlags &= ~kPathEdgeClosed;
        }
    }
    m_capacity = value >= 0 ? value : m_density * m_area;
}

// --- groups ------------------------------------------------------------------------------------------------

PathGroup::PathGroup() {
    m_managerLink.owner = this;
    m_createdLink.owner = this;
}

PathGroup::~PathGroup() {
    CActWandererPathGroupManager* manager = GetPathGroupManager();
    // Nodes may outlive their group. Each leaves the finder while m_kind is still readable, then
    // loses its group pointer so that its own destructor does not call back here.
    while (PathLink* l = m_nodes.First()) {
        auto* node = static_cast<PathNode*>(l->owner);
        if (manager != nullptr) manager->UnregisterNode(m_kind, node);
        m_nodes.Unlink(l);
        node->m_group = nullptr;
    }
    m_nodes.Reset();
    // Edges should be gone first; any still listed forget this group so they never reach back into it.
    while (PathLink* l = m_edges.First()) {
        m_edges.Unlink(l);
        static_cast<PathEdge*>(l->owner)->m_group = nullptr;
    }
    // A group the manager has already taken off its lists skips both calls; they serve a group
    // destroyed by another route.
    if (manager != nullptr && m_managerLink.Linked()) manager->RemoveGroup(this);
    if (manager != nullptr && m_createdLink.Linked()) manager->ForgetCreatedGroup(this);
}

void PathGroup::AddEdge(PathEdge* edge) {
    m_edges.Append(&edge->m_groupLink);
    edge->m_group = this;
}

void PathGroup::RemoveEdge(PathEdge* edge) {
    m_edges.Unlink(&edge->m_groupLink);
    edge->m_group = nullptr;
}

// The finder is chosen by m_kind at this moment, so the group needs its kind before it gets nodes.
// The kind must also stay the same until they leave, or RemoveNode would ask a different finder.
void PathGroup::AddNode(PathNode* node) {
    m_nodes.Append(&node->m_groupLink);
    node->m_group = this;
    if (CActWandererPathGroupManager* manager = GetPathGroupManager()) manager->RegisterNode(m_kind, node);
}

void PathGroup::RemoveNode(PathNode* node) {
    if (CActWandererPathGroupManager* manager = GetPathGroupManager()) manager->UnregisterNode(m_kind, node);
    m_nodes.Unlink(&node->m_groupLink);
    node->m_group = nullptr;
}

namespace {
// Shared by all groups' filtered queries, so two such queries must not overlap.
PathEdgeCandidate g_pathCandidates[kPathEdgeCandidateCapacity];
PathEdgeCandidate* g_pathCandidatePtrs[kPathEdgeCandidateCapacity];
PathEdgeCandidate* g_pathCandidateTemp[kPathEdgeCandidateCapacity];
}  // namespace

PathEdge* PathGroup::FindNearestEdge(EntityVec4* outPoint, const EntityVec4& p, float limit, int32_t filtered) {
    PathEdge* best = nullptr;
    EntityVec4 bestPoint{};
    float bestMeasure = limit;
    uint64_t candidates = 0;
    for (PathLink* l = m_edges.First(); l != nullptr; l = m_edges.Next(l)) {
        auto* edge = static_cast<PathEdge*>(l->owner);
        if (edge->IsClosed() && g_pathAllowClosedEdges == 0) continue;
        if (!(edge->m_length > 0)) continue;  // a zero-length edge has no width to measure against
        if (!edge->HasBothNodes()) continue;
        const EntityVec4 c = edge->ClosestPoint(p);
        const float h = edge->WidthAt(c);
        const float d = PathLength3(PathSub(c, p));
        // Outside the strip this is the distance to its border; inside it runs from -1 on the
        // centre line up to 0. With half-width 2, a distance of 5 gives 3 and a distance of 1
        // gives -0.5, so an edge containing p beats one that does not. Testing h <= d first also
        // keeps a zero width out of the division.
        const float m = h <= d ? d - h : d / h - 1.0f;
        if (filtered == 0) {
            if (m < bestMeasure) {
                bestMeasure = m;
                best = edge;
                bestPoint = c;
            }
        } else if (m < limit && candidates < kPathEdgeCandidateCapacity) {
            PathEdgeCandidate& rec = g_pathCandidates[candidates];
            // The key keeps the measure in steps of 1/1024, truncated, so 3.0 becomes 3072. Edges
            // closer together than a step may tie and then stay in list order.
            rec = PathEdgeCandidate{edge, int32_t(m * 1024.0f), m, c};
            g_pathCandidatePtrs[candidates++] = &rec;
        }
    }
    if (filtered != 0) {
        if (candidates >= 2) SortEdgeCandidates(g_pathCandidatePtrs, candidates, g_pathCandidateTemp);
        // Sight lines are tested nearest first and the loop stops at the first clear one, so
        // farther candidates cost no test. If all are blocked, the result is the same as finding
        // nothing.
        for (uint64_t i = 0; i < candidates; ++i) {
            const PathEdgeCandidate* rec = g_pathCandidatePtrs[i];
            if (IsLineBlocked(p, rec->point, kSightCategory, kClearSightLift) != 0) continue;
            best = rec->edge;
            bestPoint = rec->point;
            bestMeasure = rec->measure;
            break;
        }
    }
    if (best == nullptr) {
        if (outPoint != nullptr) *outPoint = EntityVec4{};
        LastNearestEdgeDistance = kPathLargestFloat;
        return nullptr;
    }
    if (outPoint != nullptr) *outPoint = bestPoint;
    LastNearestEdgeDistance = bestMeasure;
    return best;
}

void SortEdgeCandidates(PathEdgeCandidate** array, uint64_t count, PathEdgeCandidate** temp) {
    for (uint64_t width = 1; width < count; width *= 2) {
        for (uint64_t lo = 0; lo < count; lo += 2 * width) {
            // Clamping handles a short last run. With 5 entries and width 4, the run 0..4 merges
            // with the single entry at 4; a run with no partner has mid equal to hi and is just
            // copied.
            const uint64_t mid = lo + width < count ? lo + width : count;
            const uint64_t hi = lo + 2 * width < count ? lo + 2 * width : count;
            uint64_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) temp[k++] = array[j]->key < array[i]->key ? array[j++] : array[i++];
            while (i < mid) temp[k++] = array[i++];
            while (j < hi) temp[k++] = array[j++];
        }
        // The next, wider pass reads from array again, so the merged order is copied back.
        for (uint64_t i = 0; i < count; ++i) array[i] = temp[i];
    }
}

// Measures to the four sides of the strip, so a point inside it still has a distance above zero.
// Doubling the heights makes a difference of 1 count as 2, or 4 once squared. Closed edges take
// part; narrow shutters do not. With enabled at 0 nothing is taken and the result is null with a
// zero point.
PathEdge* PathGroup::FindNearestEdgeOutline(EntityVec4* outPoint, const EntityVec4& at, float radius,
                                             int32_t enabled) {
    // Heights count double; the caller's point keeps its own.
    EntityVec4 p = at;
    p.y *= 2.0f;
    float best = kPathLargestFloat;
    const float bound = radius * radius;
    PathEdge* taken = nullptr;
    EntityVec4 point{};
    for (PathLink* l = m_edges.First(); l != nullptr; l = m_edges.Next(l)) {
        auto* edge = static_cast<PathEdge*>(l->owner);
        if ((edge->m_derivedFlags & kPathEdgeNarrowShutter) != 0 || !edge->HasBothNodes()) continue;
        float f = kPathLargestFloat;
        for (int i = 0; i < 4; ++i) {
            EntityVec4 a = edge->m_corners[i], b = edge->m_corners[(i + 1) & 3];
            a.y *= 2.0f;
            b.y *= 2.0f;
            a.w = b.w = 0;
            const EntityVec4 q = PathSub(PathSegmentClosest(a, b, p), p);
            const float d = q.x * q.x + q.y * q.y + q.z * q.z;
            if (d < f) f = d;
        }
        if (best > f && bound > f && enabled != 0) {
            best = f;
            taken = edge;
            point = edge->ClosestPoint(p);
        }
    }
    if (outPoint != nullptr) *outPoint = taken != nullptr ? point : EntityVec4{};
    return taken;
}

// --- battle-area view --------------------------------------------------------------------------------------

float PathCrossingEdge::WidthAt(const EntityVec4& point) const {
    if (ends[0] == nullptr || length <= 0) return width[0];
    const float dx = point.x - ends[0]->position.x, dz = point.z - ends[0]->position.z;
    float t = std::sqrt(dx * dx + dz * dz) / length;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return width[0] + (width[1] - width[0]) * t;
}

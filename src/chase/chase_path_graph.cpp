/*
 * Turns the records of one path file into a group of node and edge entities and takes the group
 * down again. Build makes the nodes and the chain between them, then the explicit links, then lets
 * BuildAutomaticEdges join nearby nodes that have no short route yet; each stage depends on the
 * edges of the one before. Nodes and chained edges take their numbers from records, while linked
 * and automatic edges borrow theirs from a shared pool. DestroyChasePathGroup has to tell the two
 * apart to give back only what was borrowed. The object tests and the choice of a start node work
 * on the same nodes and records.
 */
#include "src/chase/chase_path_graph.h"

#include <cmath>
#include <new>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/collision/box_overlap.h"
#include "engine/collision/oriented_point.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_visitors.h"
#include "engine/system/debug_output.h"
#include "src/action/act_arms_dispose.h"
#include "src/action/listed_entity_managers.h"
#include "src/chase/chase_path_queries.h"
#include "src/chase/chase_project_manager.h"
#include "src/entity/entity_registry.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/random15.h"

// Refuses a successor once the room is used up and does not look for duplicates.
bool CChasePathNode::AddSuccessor(CChasePathNode* node) {
    if (successorCount >= kChaseSuccessorRoom) return false;
    successors[successorCount++] = node;
    return true;
}

bool CChasePathNode::HasSuccessor(const CChasePathNode* node) const {
    for (uint32_t i = 0; i < successorCount; ++i)
        if (successors[i] == node) return true;
    return false;
}

CChasePathEdge::CChasePathEdge(PathLinkRecord* linkRecord, PathNode* end0, PathNode* end1)
    : PathEdge(end0, end1), record(linkRecord) {
    const EntityVec4& a = end0->Position();
    const EntityVec4& b = end1->Position();
    // The edge entity stands at the midpoint of its ends, all four components averaged. Both ends
    // are read here, so neither may be null.
    m_position = EntityVec4{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, (a.w + b.w) * 0.5f};
}

void ChaseRegisterEntity(Entity* entity, const char* name, uint32_t kind, uint32_t number) {
    entity->SetNameAndRegister(name);
    entity->SetUniqueId(kind, number);
    ++g_EntityChangeCounter;
}

namespace {
namespace chase_graph_impl {

// Whether an entity's number was lent by the pool. A number that a record's id gave is never one, even when
// bad data puts the id in the pooled range: giving it back would free a number another entity still holds.
// A node made from a record carries the record's id; a chained edge carries its end-0 node's record id.
bool IsPooledNodeNumber(const PathNode* node, uint32_t number) {
    const auto* n = dynamic_cast<const CChasePathNode*>(node);
    // Nodes that Build makes all have a record, so their numbers are never handed to the pool.
    return number >= kChasePooledIdBase && n != nullptr && n->record == nullptr;
}

bool IsPooledEdgeNumber(const PathEdge* edge, uint32_t number) {
    const auto* e = dynamic_cast<const CChasePathEdge*>(edge);
    if (number < kChasePooledIdBase || e == nullptr) return false;
    if (e->record != nullptr) return true;  // an explicit link
    const auto* from = dynamic_cast<const CChasePathNode*>(e->GetEndNode(0));
    // An automatic edge has no record either, so only the number separates it from a chained one:
    // the chained edge repeats the low 24 bits of its end-0 record id, the automatic one does not.
    // This reads the end-0 node, which therefore has to be alive still.
    return from == nullptr || from->record == nullptr || (from->record->id & 0xFFFFFFu) != number;
}

constexpr int32_t kChaseIgnoredObjectKind = 9;

// The entity leaves the manager before it is deleted, so a lookup by id cannot return it
// afterwards. The caller has to take it out of its group first.
void DeleteGraphEntity(Entity* entity) {
    entity->ReleaseAttachments();
    if (g_pEntityManager != nullptr) g_pEntityManager->RemoveActive(entity);
    RaiseEntityLifecycleCounter();
    ++g_EntityChangeCounter;
    delete entity;
}

template <typename T, typename... Args>
T* NewGraphEntity(Args&&... args) {
    // Raised before the constructor runs. When the allocation fails no constructor runs, so the
    // count is taken back by hand.
    RaiseEntityLifecycleCounter();
    T* entity = new (std::nothrow) T(std::forward<Args>(args)...);
    if (entity == nullptr) LowerEntityLifecycleCounter();
    return entity;
}

const float* RecordPosition(const ChaseRecordHeader* r) { return r->position; }

float DistanceSq(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// A chained edge from one node to the next; one-way paths list the successor and let only kind 4 back.
CChasePathEdge* MakeChainedEdge(PathGroup* group, CChasePathNode* from, CChasePathNode* to, bool oneWay) {
    auto* edge = NewGraphEntity<CChasePathEdge>(nullptr, from, to);
    if (edge == nullptr) return nullptr;
    // Borrows the number of the from node's record, so the chain uses nothing from the pool
    // however long it is.
    ChaseRegisterEntity(edge, "CChasePathEdge", kPathEdgeEntityKind, from->record != nullptr ? from->record->id : 0);
    if (oneWay) {
        // The result is ignored: with the successor list full the edge is still made, but the node
        // does not list it.
        from->AddSuccessor(to);
        edge->forwardMask = kChaseMaskChained;
        edge->backwardMask = kChaseMaskBuild;
    } else {
        edge->forwardMask = edge->backwardMask = kChaseMaskChained;
    }
    edge->SetFlags(edge->GetFlags() | kChaseEdgeBuiltFlag);
    group->AddEdge(edge);
    return edge;
}

// An edge numbered from the pool; null (nothing made) when the pool is empty.
CChasePathEdge* MakePooledEdge(PathGroup* group, PathLinkRecord* record, PathNode* a, PathNode* b,
                               ChaseEntityNumberPool* pool) {
    // The number is taken before the edge exists and returned if the edge cannot be made, so a
    // failure does not drain the pool. The edge masks are left for the caller to set.
    uint16_t number = 0;
    if (pool == nullptr || !pool->Take(&number)) return nullptr;
    auto* edge = NewGraphEntity<CChasePathEdge>(record, a, b);
    if (edge == nullptr) {
        pool->Give(number);
        return nullptr;
    }
    // The pool counts from 0 and the entity number from kChasePooledIdBase; DestroyChasePathGroup
    // subtracts the same base before giving the number back.
    ChaseRegisterEntity(edge, "CChasePathEdge", kPathEdgeEntityKind, kChasePooledIdBase + number);
    edge->SetFlags(edge->GetFlags() | kChaseEdgeBuiltFlag);
    group->AddEdge(edge);
    return edge;
}

struct Pair {
    // Record indices, not candidate positions; BuildAutomaticEdges bounds them before narrowing
    // them to a byte.
    uint8_t i, j;
    float key;
};

// Bottom-up merge sort by key; on equal keys the element of the right-hand run goes first.
void SortPairs(std::vector<Pair>& pairs) {
    // The order of equal keys shapes the graph, because an edge made for one pair can make another
    // needless; a sort with a different tie rule could build different edges. Keys 3, 1, 2, 1
    // become 1, 3 and 1, 2 after the first pass, then 1, 1, 2, 3 with the later 1 in front.
    std::vector<Pair> temp(pairs.size());
    for (size_t width = 1; width < pairs.size(); width *= 2) {
        for (size_t lo = 0; lo < pairs.size(); lo += 2 * width) {
            const size_t mid = std::min(lo + width, pairs.size()), hi = std::min(lo + 2 * width, pairs.size());
            size_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi) temp[out++] = pairs[b].key <= pairs[a].key ? pairs[b++] : pairs[a++];
            while (a < mid) temp[out++] = pairs[a++];
            while (b < hi) temp[out++] = pairs[b++];
        }
        // Each pass fills all of temp, runs without a partner included, so the swap loses no pair.
        pairs.swap(temp);
    }
}

// Tests three parallel lines: the centre line and one on each side, a's radius away. Only a's
// radius counts, so swapping the nodes can change the answer when their radii differ.
bool SightBlocked(const CChasePathNode* a, const CChasePathNode* b) {
    const EntityVec4& pa = a->Position();
    const EntityVec4& pb = b->Position();
    const ct::vec4 A{pa.x, pa.y + kChaseSightRaise, pa.z, 0.0f};
    const ct::vec4 B{pb.x, pb.y + kChaseSightRaise, pb.z, 0.0f};
    // The horizontal perpendicular of B - A (cross product with the vertical axis), scaled by a's radius.
    const float dx = B.x - A.x, dz = B.z - A.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    ct::vec4 side{0.0f, 0.0f, 1.0f, 0.0f};
    // Nodes right above one another have no horizontal direction, so the side keeps its fixed axis
    // and nothing is divided by zero.
    if (length > 0.0f) side = ct::vec4{-dz / length, 0.0f, dx / length, 0.0f};
    side = side * a->m_radius;
    const ct::vec4 offsets[3] = {ct::vec4{0.0f, 0.0f, 0.0f, 0.0f}, side, side * -1.0f};
    for (const ct::vec4& o : offsets) {
        // Each line is tested from both ends, and a hit either way blocks the pair.
        if (ct::segment_test(ct::make_segment(A + o, B + o, 0.0f), kChaseSightMask) != 0) return true;
        if (ct::segment_test(ct::make_segment(B + o, A + o, 0.0f), kChaseSightMask) != 0) return true;
    }
    return false;
}

// Whether another candidate lies within twice its radius of the segment between two record positions.
bool PassesNearCandidate(const float* pa, const float* pb, const CChasePathNode* c) {
    const float* pc = c->record->position;
    const float d[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
    const float lengthSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    float t = 0.0f;
    // Projects the candidate on the segment, and the clamp below keeps the nearest point between
    // the ends. For a segment from (0,0,0) to (10,0,0) and a candidate at (4,1,0) with radius 1, t
    // is 0.4, the squared distance 1 and the limit 4, so it is near. Two equal positions leave t
    // at 0.
    if (lengthSq > 0.0f) t = ((pc[0] - pa[0]) * d[0] + (pc[1] - pa[1]) * d[1] + (pc[2] - pa[2]) * d[2]) / lengthSq;
    t = std::fmin(1.0f, std::fmax(0.0f, t));
    const float q[3] = {pa[0] + d[0] * t, pa[1] + d[1] * t, pa[2] + d[2] * t};
    const float r2 = 2.0f * c->m_radius;
    return DistanceSq(q, pc) <= r2 * r2;
}

// Whether an object a chase path keeps clear of stands in the sphere and meets the test: the objects of the
// weapons-in-the-world manager whose bounds touch the sphere, less those held, of weapon kind 9, weapon items,
// those flagged 0x400 unless the caller includes them, those without a collision body and, for the fixed-only
// test without the include flag, those not fixed in place.
template <typename Test>
bool AnyObjectBox(const float centre[3], float radius, int32_t includeFlagged, bool fixedOnly, Test test) {
    CActArmsDispose* arms = GetArmsDispose();
    // Without the manager no object can be found, so both callers report the way as free.
    if (arms == nullptr) return false;
    std::vector<reactive_object*> objects;
    arms->CollectObjectsInSphere(&objects, centre, radius, 0);
    for (reactive_object* o : objects) {
        if ((o->state & kObjHeld) != 0 || o->params.kind == kChaseIgnoredObjectKind) continue;
        if ((o->state & kObjWeapon) != 0 && (o->params.flags & kKindItem) != 0) continue;
        if ((o->state & kObjNoWorldFade) != 0 && includeFlagged == 0) continue;
        if (o->body_block.bodies == nullptr) continue;
        if (fixedOnly && includeFlagged == 0 && (o->state & kObjRestricted) == 0) continue;
        ct::orbox box{};
        // An object that yields no model box is passed over, and the first box that meets the test
        // ends the search.
        if (o->GetModelBox(&box) && test(box)) return true;
    }
    return false;
}

}  // namespace chase_graph_impl
}  // namespace

// The two record types have their own layouts, so the type has to be checked before the cast;
// other types are never candidates.
bool IsChaseStartCandidate(const ChaseRecordHeader* record) {
    if (record == nullptr) return false;
    if (record->type == kChasePathPointRecord)
        return (reinterpret_cast<const PathPointRecord*>(record)->flags & 1u) != 0;
    if (record->type == kChaseFreePathPointRecord)
        return (reinterpret_cast<const FreePathPointRecord*>(record)->flags & 1u) != 0;
    return false;
}

bool IsInsideChaseArea(const float* position, const AreaRecord& area) {
    const float yaw = area.yawDegrees * 3.14159265358979f / 180.0f;
    const float dx = position[0] - area.head.position[0], dy = position[1] - area.head.position[1],
                dz = position[2] - area.head.position[2];
    // Turned by minus the yaw about the vertical axis.
    const float c = std::cos(-yaw), s = std::sin(-yaw);
    // With a yaw of 90 degrees c is 0 and s is -1, so a point 3 along world x becomes lx 0 and lz
    // 3 and is held against the depth of the box. Height is not turned, and points on the border
    // count as inside.
    const float lx = dx * c + dz * s, lz = -dx * s + dz * c;
    return std::fabs(lx) <= area.halfExtents[0] && std::fabs(dy) <= area.halfExtents[1] &&
           std::fabs(lz) <= area.halfExtents[2];
}

bool PathNode::IsCorridorBlockedByObject(const PathNode* a, const PathNode* b, int32_t includeFlagged) {
    using namespace chase_graph_impl;
    if (a == nullptr || b == nullptr) return false;
    const EntityVec4& pa = a->Position();
    const EntityVec4& pb = b->Position();
    const float r = std::fmax(a->m_radius, b->m_radius);
    const ct::vec4 A{pa.x, pa.y, pa.z, 0.0f}, B{pb.x, pb.y, pb.z, 0.0f};
    const ct::segment capsule = ct::make_segment(A, B, r);
    const float middle[3] = {(pa.x + pb.x) * 0.5f, (pa.y + pb.y) * 0.5f, (pa.z + pb.z) * 0.5f};
    // The search sphere round the midpoint encloses the whole capsule: nodes 8 apart with a larger
    // radius of 1.5 give 4 + 1.5 = 5.5. The capsule test then decides for each box found.
    return AnyObjectBox(middle, std::sqrt(ct::distance_sq(A, B)) * 0.5f + r, includeFlagged, false,
                        [&capsule](const ct::orbox& box) { return ct::test_capsule_obb(box, capsule) != 0; });
}

// Unlike the corridor test this asks for fixed objects only, unless flagged ones are included. An
// object touches when the point of its box nearest to the node lies within the node's radius, the
// limit included.
bool PathNode::IsTouchingObject(const PathNode* node, int32_t includeFlagged) {
    using namespace chase_graph_impl;
    if (node == nullptr) return false;
    const EntityVec4& p = node->Position();
    const ct::vec4 centre{p.x, p.y, p.z, 0.0f};
    const float r = node->m_radius;
    const float at[3] = {p.x, p.y, p.z};
    return AnyObjectBox(at, r, includeFlagged, true, [&centre, r](const ct::orbox& box) {
        return ct::distance_sq(centre, ClampPointToOrientedBox(centre, box)) <= r * r;
    });
}

void CFileChaseProjectPath::Build(ChaseEntityNumberPool* pool) {
    using namespace chase_graph_impl;
    if (builtOnce) return;
    // Set before anything can fail, so a failed build is not tried again. Release leaves it set,
    // so releasing the graph does not by itself allow another build.
    builtOnce = true;
    auto* definition = reinterpret_cast<PathDefinitionRecord*>(FindFirstRecord(kChasePathDefinitionRecord));
    if (definition == nullptr) return;
    // The pushed heap category has to be popped on every way out from here on, the early return
    // for a missing group included.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    group = NewGraphEntity<PathGroup>();
    if (group == nullptr) {
        vqd::heap_pop_category();
        return;
    }
    ChaseRegisterEntity(group, "PathGroup", kPathGroupEntityKind, definition->head.id);
    if (CActWandererPathGroupManager* manager = GetPathGroupManager()) manager->AddGroup(group, kChaseGroupRegisterKind);

    const uint32_t count = GetRecordCount();
    // Indexed by record, with null for records that are no points or whose node could not be made;
    // BuildAutomaticEdges depends on this matching.
    std::vector<CChasePathNode*> nodeOfRecord(count, nullptr);
    // The path is one-way only when both low flag bits are clear; either of them opens the chain
    // in both directions.
    const bool oneWay = (definition->flags & 3u) == 0;
    CChasePathNode* previous = nullptr;
    CChasePathNode* first = nullptr;
    CChasePathNode* loop = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        ChaseRecordHeader* r = GetRecord(i);
        if (r == nullptr || (r->type != kChasePathPointRecord && r->type != kChaseFreePathPointRecord)) continue;
        const EntityVec4 position{r->position[0], r->position[1], r->position[2], r->position[3]};
        auto* node = NewGraphEntity<CChasePathNode>(position, r->position[3]);
        // A node that fails is left out, and the chain then joins its neighbours directly.
        if (node == nullptr) continue;
        node->record = r;
        ChaseRegisterEntity(node, "CChasePathNode", kPathNodeEntityKind, r->id);
        group->AddNode(node);
        nodeOfRecord[i] = node;
        if (r->type != kChasePathPointRecord) continue;  // free points are not chained
        if (first == nullptr) first = node;
        if (r->id == definition->loopId) loop = node;
        if (previous != nullptr) MakeChainedEdge(group, previous, node, oneWay);
        previous = node;
    }
    if (definition->loopId != 0) {
        // The last point is joined to the one named by loopId: with points 1 to 4 and loopId 2 the
        // extra edge runs from 4 to 2. An id that matches no chained point closes the loop at the
        // first one. A target equal to the last point makes no edge, so a node is never joined to
        // itself.
        CChasePathNode* target = loop != nullptr ? loop : first;
        if (target != nullptr && previous != nullptr && target != previous) MakeChainedEdge(group, previous, target, oneWay);
    }

    // Explicit links join two nodes of this graph only.
    ForEachChaseRecord<PathLinkRecord>(this, kChasePathLinkRecord, [&](PathLinkRecord* link, uint32_t) {
        if (g_pEntityManager == nullptr) return;
        auto* a = dynamic_cast<CChasePathNode*>(g_pEntityManager->FindById(link->endIds[0]));
        auto* b = dynamic_cast<CChasePathNode*>(g_pEntityManager->FindById(link->endIds[1]));
        // The lookup covers all entities, so an id may name something that is not a path node or
        // belongs to another group; such a link is skipped.
        if (a == nullptr || b == nullptr || a->m_group != group || b->m_group != group) return;
        CChasePathEdge* edge = MakePooledEdge(group, link, a, b, pool);
        if (edge == nullptr) return;
        // The build bit is added in both directions whatever the record's masks say.
        edge->forwardMask = uint16_t(link->masks[0] | kChaseMaskBuild);
        edge->backwardMask = uint16_t(link->masks[1] | kChaseMaskBuild);
    });

    // Runs last so that pairs already joined by the chain or a link are recognised, and so that
    // explicit links get their pool numbers first.
    BuildAutomaticEdges(pool, nodeOfRecord.data());
    vqd::heap_pop_category();
}

void CFileChaseProjectPath::BuildAutomaticEdges(ChaseEntityNumberPool* pool, CChasePathNode** nodeOfRecord) {
    using namespace chase_graph_impl;
    // Automatic edges stop at this level of use, not when the pool is empty; the check is repeated
    // after each edge made.
    if (pool == nullptr || pool->InUse() >= kChaseAutoPoolStop) return;
    const uint32_t count = GetRecordCount();
    const bool anyArea = CountRecordsOfType(kChaseAreaRecord) != 0;
    std::vector<uint8_t> candidates;
    // The limit applies to the record index as well as to the number of candidates, so points late
    // in a long file take no part even if few were accepted before them.
    for (uint32_t i = 0; i < count && i < kChaseAutoCandidates && candidates.size() < kChaseAutoCandidates; ++i) {
        ChaseRecordHeader* r = GetRecord(i);
        if (r == nullptr || nodeOfRecord[i] == nullptr) continue;
        // A file without areas admits every point; otherwise lying in one of the areas is enough.
        bool inside = !anyArea;
        if (anyArea)
            ForEachChaseRecord<AreaRecord>(this, kChaseAreaRecord, [&](AreaRecord* area, uint32_t) {
                inside = inside || IsInsideChaseArea(r->position, *area);
            });
        if (inside) candidates.push_back(uint8_t(i));
    }
    std::vector<Pair> pairs;
    // Takes each pair once: 10 candidates give 45 pairs.
    for (size_t a = 0; a < candidates.size(); ++a)
        for (size_t b = a + 1; b < candidates.size(); ++b)
            pairs.push_back({candidates[a], candidates[b],
                             DistanceSq(RecordPosition(GetRecord(candidates[a])), RecordPosition(GetRecord(candidates[b])))});
    // Shortest pairs go first, so the short edges already exist when the route test looks at
    // longer pairs.
    SortPairs(pairs);

    for (const Pair& p : pairs) {
        CChasePathNode* a = nodeOfRecord[p.i];
        CChasePathNode* b = nodeOfRecord[p.j];
        if (a->FindEdgeTo(b) != nullptr) continue;
        if (SightBlocked(a, b)) continue;
        if (PathNode::IsCorridorBlockedByObject(a, b, 0)) continue;
        bool nearOther = false;
        for (uint8_t c : candidates)
            if (c != p.i && c != p.j && PassesNearCandidate(a->record->position, b->record->position, nodeOfRecord[c])) {
                nearOther = true;
                break;
            }
        if (nearOther) continue;
        float cost = 0.0f;
        const float straight = std::sqrt(p.key);
        // Skips the pair when the graph already offers a route that is not much longer than the
        // straight line. The key is a squared distance, hence the root: a key of 100 and a route
        // of 12 give 12 / 10 = 1.2 to compare with the ratio. Edges made earlier in this loop
        // count as part of the route.
        if (ChasePathCost(&cost, a, b) != 0 && cost / straight < kChaseRouteDetourRatio) continue;
        CChasePathEdge* edge = MakePooledEdge(group, nullptr, a, b, pool);
        // With no edge to be had the remaining pairs are given up; the edges made so far stay.
        if (edge == nullptr) return;
        edge->forwardMask = edge->backwardMask = kChaseMaskChained;
        if (pool->InUse() >= kChaseAutoPoolStop) return;
    }
}

// Needs the pool that Build drew from, because the borrowed numbers go back to it. Clearing the
// pointer makes a second call do nothing.
void CFileChaseProjectPath::Release(ChaseEntityNumberPool* pool) {
    if (group == nullptr) return;
    DestroyChasePathGroup(group, pool);
    group = nullptr;
}

uint32_t CFileChaseProjectPath::GetFirstStartNodeId() {
    for (uint32_t i = 0, n = GetRecordCount(); i < n; ++i)
        if (const ChaseRecordHeader* r = GetRecord(i); IsChaseStartCandidate(r)) return r->id;
    return 0;
}

uint32_t CFileChaseProjectPath::GetRandomStartNodeId() {
    uint32_t candidates = 0;
    for (uint32_t i = 0, n = GetRecordCount(); i < n; ++i) candidates += IsChaseStartCandidate(GetRecord(i)) ? 1 : 0;
    // Returns before a random number is drawn, so a file without candidates does not advance the
    // shared sequence and the modulo never divides by zero.
    if (candidates == 0) return 0;
    uint32_t pick = uint32_t(SharedRandom15()) % candidates;
    for (uint32_t i = 0, n = GetRecordCount(); i < n; ++i) {
        const ChaseRecordHeader* r = GetRecord(i);
        if (!IsChaseStartCandidate(r)) continue;
        // Counts down over the candidates alone: with 3 of them and a draw of 7, pick is 1 and the
        // second is returned.
        if (pick-- == 0) return r->id;
    }
    return 0;
}

void DestroyChasePathGroup(PathGroup* group, ChaseEntityNumberPool* pool) {
    using namespace chase_graph_impl;
    if (group == nullptr) return;
    // Edges go before nodes because IsPooledEdgeNumber reads the edge's end-0 node. The loop takes
    // the first link again each time, so it ends only because RemoveEdge unlinks the edge.
    while (PathLink* l = group->m_edges.First()) {
        auto* edge = static_cast<PathEdge*>(l->owner);
        // The low 24 bits of the id hold the number. It is read, and returned to the pool if it
        // was borrowed, before the edge is deleted.
        const uint32_t number = edge->GetId() & 0xFFFFFFu;
        if (pool != nullptr && IsPooledEdgeNumber(edge, number)) pool->Give(number - kChasePooledIdBase);
        group->RemoveEdge(edge);
        DeleteGraphEntity(edge);
    }
    while (PathLink* l = group->m_nodes.First()) {
        auto* node = static_cast<PathNode*>(l->owner);
        const uint32_t number = node->GetId() & 0xFFFFFFu;
        if (pool != nullptr && IsPooledNodeNumber(node, number)) pool->Give(number - kChasePooledIdBase);
        group->RemoveNode(node);
        DeleteGraphEntity(node);
    }
    // The manager lets go of the group before it is deleted, so its list does not keep a dead
    // pointer.
    if (CActWandererPathGroupManager* manager = GetPathGroupManager()) manager->RemoveGroup(group);
    DeleteGraphEntity(group);
}

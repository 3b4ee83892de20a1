/*
 * Copies the part of the pedestrian graph that lies in the section's areas, sets wanderers walking
 * on it and takes both down again. Build picks a start edge and lets GraphCopy fill a new path
 * group; SpawnWalkers then turns that group, or one named by entity id, into a shuffled list of
 * points and puts one walker on a point per record. Build therefore has to run before SpawnWalkers
 * when the section uses its own group. Entities made here take numbers from the shared pool and
 * carry them in their ids, which is how Release finds what to give back. Each walker's id is
 * parked in its record until then, with zero meaning that there is no walker.
 */
#include "src/chase/chase_walkers.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/system/debug_output.h"
#include "src/action/action_manager.h"
#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_project_manager.h"
#include "src/entity/entity_registry.h"
#include "src/mission/mt_random.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_collision.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip.h"
#include "src/wanderer/path_manager.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/wanderer.h"

namespace {
namespace chase_walkers_impl {

constexpr uint32_t kEntityFlagChaseWalker = 0x80000000u;
constexpr uint32_t kHumanChaseWalker = 0x2000u;

// The lifecycle counter goes up before the constructor runs and comes down again only when the
// allocation yields null, so a failed creation leaves the count as it was.
template <class T, class... Args>
T* NewEntity(Args&&... args) {
    RaiseEntityLifecycleCounter();
    T* entity = new (std::nothrow) T(std::forward<Args>(args)...);
    if (entity == nullptr) LowerEntityLifecycleCounter();
    return entity;
}

bool InsideAny(const float* position, const std::vector<const AreaRecord*>& areas) {
    for (const AreaRecord* a : areas)
        if (IsInsideChaseArea(position, *a)) return true;
    return false;
}

// One pedestrian node being copied: the node, its copy, the edge being followed and the area to try next.
struct CopyFrame {
    PathNode* pedestrian;
    // Never null in a stacked frame: Run pushes a frame only after MakeNode has delivered the
    // copy.
    CChasePathNode* made;
    PathLink* edgeAt;     // the last edge-list entry taken
    PathEdge* following;  // the edge whose far end is being copied into the areas, null between edges
    // Kept across the depth-first descent, so that the search for a further area holding the same
    // far end resumes where it stopped.
    size_t nextArea;
};

// The copy of the pedestrian graph reachable from a node inside the areas: depth first in each node's
// edge-list order, every pedestrian edge followed once; a node is copied once per area that holds it, each
// copy joined to the node it was reached from. Iterative, and bounded by the visited list.
class GraphCopy {
public:
    GraphCopy(PathGroup* group, ChaseEntityNumberPool* pool, const std::vector<const AreaRecord*>& areas,
              std::vector<uint32_t>* visited)
        : group_(group), pool_(pool), areas_(areas), visited_(visited) {}

    // The start node is copied without an area test; only nodes reached over an edge are tested.
    // If the start cannot be copied the stack stays empty and the group gets nothing.
    void Run(PathNode* start) {
        std::vector<CopyFrame> stack;
        if (CChasePathNode* first = MakeNode(start)) stack.push_back(CopyFrame{start, first, nullptr, nullptr, 0});
        while (!stack.empty()) {
            // This reference points into the vector, so it must not be used after a push_back,
            // which may move the frames. The loop therefore starts over right after each push.
            CopyFrame& f = stack.back();
            if (f.following != nullptr) {
                PathNode* other = f.following->GetOtherEndNode(f.pedestrian);
                const float p[3] = {other->Position().x, other->Position().y, other->Position().z};
                while (f.nextArea < areas_.size() && !IsInsideChaseArea(p, *areas_[f.nextArea])) ++f.nextArea;
                if (f.nextArea < areas_.size()) {
                    // Advanced before the copy is tried, so a refused copy is not retried for the
                    // same area. Example with three areas, the far end lying in 0 and 2: the first
                    // copy is made with nextArea at 1, the second with nextArea at 3, and the next
                    // round finds no area left and drops the edge.
                    ++f.nextArea;
                    if (CChasePathNode* w = MakeNode(other)) {
                        // The edge is made when the far node's own copy has finished (as a return would).
                        stack.push_back(CopyFrame{other, w, nullptr, nullptr, 0});
                    }
                    continue;
                }
                f.following = nullptr;
            }
            PathEdge* next = NextEdge(f);
            if (next != nullptr) {
                f.following = next;
                f.nextArea = 0;
                continue;
            }
            // This node is done: join its copy to the copy it was reached from.
            const CopyFrame done = f;
            // The frame was copied out first because popping destroys it. Afterwards the top of
            // the stack is the parent, whose edge being followed is still the one that led to this
            // node.
            stack.pop_back();
            if (!stack.empty()) MakeEdge(stack.back().made, done.made, stack.back().following);
        }
    }

private:
    PathEdge* NextEdge(CopyFrame& f) {
        PathList& ends = f.pedestrian->m_edgeEnds;
        // Resumes behind the link taken last, so each call goes on through the list instead of
        // starting over.
        for (PathLink* l = f.edgeAt == nullptr ? ends.First() : ends.Next(f.edgeAt); l != nullptr; l = ends.Next(l)) {
            f.edgeAt = l;
            PathEdge* e = static_cast<PathEdgeEnd*>(l->owner)->edge;
            if (e == nullptr) continue;
            // A blocked edge is skipped without entering the visited list, so it uses up none of
            // the limit.
            if (PathNode::IsCorridorBlockedByObject(e->GetEndNode(0), e->GetEndNode(1), 1)) continue;
            bool seen = false;
            for (uint32_t id : *visited_) seen = seen || id == e->GetId();
            if (seen) continue;
            // With 512 edges recorded, each node still on the stack gets null here, finishes and
            // is joined to its parent. What has been copied so far stays connected, and the
            // message is printed once.
            if (visited_->size() >= kChaseWalkerVisitedEdges) {
                if (!reportedFull_) vqd::debug_print("chase walkers: more than %u pedestrian edges, copy stops\n", kChaseWalkerVisitedEdges);
                reportedFull_ = true;
                return nullptr;
            }
            // Recorded before the far end is looked at, so the far node does not follow the same
            // edge back. Edges leading out of the areas count too. Only edges are remembered, not
            // nodes: in a triangle A, B, C started at A, the third edge makes a second copy of A.
            visited_->push_back(e->GetId());
            return e;
        }
        return nullptr;
    }

    // Null when an object touches the node, the pool has no number left or the allocation fails.
    // In the last case the number already taken goes back, otherwise it would be lost to the pool.
    CChasePathNode* MakeNode(PathNode* pedestrian) {
        if (PathNode::IsTouchingObject(pedestrian, 1)) return nullptr;
        uint16_t number = 0;
        if (pool_ == nullptr || !pool_->Take(&number)) return nullptr;
        auto* node = NewEntity<CChasePathNode>(pedestrian->Position(), pedestrian->m_radius);
        if (node == nullptr) {
            pool_->Give(number);
            return nullptr;
        }
        ChaseRegisterEntity(node, "CChasePathNode", kPathNodeEntityKind, kChasePooledIdBase + number);
        group_->AddNode(node);
        return node;
    }

    // A failure here leaves both copied nodes in the group, just without an edge between them.
    void MakeEdge(CChasePathNode* from, CChasePathNode* to, PathEdge* pedestrian) {
        if (from == nullptr || to == nullptr || pedestrian == nullptr) return;
        uint16_t number = 0;
        if (pool_ == nullptr || !pool_->Take(&number)) return;
        auto* edge = NewEntity<CChasePathEdge>(nullptr, from, to);
        if (edge == nullptr) {
            pool_->Give(number);
            return;
        }
        ChaseRegisterEntity(edge, "CChasePathEdge", kPathEdgeEntityKind, kChasePooledIdBase + number);
        EntityVec4 at{};
        pedestrian->GetPosition(&at);
        edge->SetPositionRaw(at);
        edge->RefreshCapacity(kChaseWalkerEdgeWidth);
        edge->SetFlags(edge->GetFlags() | kChaseEdgeBuiltFlag);
        group_->AddEdge(edge);
        edge->forwardMask = edge->backwardMask = kChaseWalkerEdgeMask;
    }

    PathGroup* group_;
    ChaseEntityNumberPool* pool_;
    // Held by reference: the caller's list has to outlive the copy, as Build's local vector does.
    const std::vector<const AreaRecord*>& areas_;
    std::vector<uint32_t>* visited_;
    bool reportedFull_ = false;
};

CActionWandererManager* Wanderers() {
    return GetWandererManager();
}

}  // namespace chase_walkers_impl
}  // namespace

// The release runs with a null pool here, so the walkers are deleted but their numbers are not
// given back. Releasing the section with its pool beforehand avoids that.
CFileChaseProjectWalker::~CFileChaseProjectWalker() {
    // A section destroyed without its release leaves no walker and no group behind.
    if (walkerGroup != nullptr || header != nullptr) Release(nullptr);
}

// Does nothing unless the low two flag bits are zero, at least one area exists and no group has
// been built yet. A second call without a Release in between therefore keeps the first group.
void CFileChaseProjectWalker::Build(ChaseEntityNumberPool* pool) {
    using namespace chase_walkers_impl;
    auto* settings = reinterpret_cast<WalkerSettingRecord*>(FindFirstRecord(kChaseWalkerSettingRecord));
    if (settings == nullptr || (settings->flags & 3u) != 0 || walkerGroup != nullptr) return;
    std::vector<const AreaRecord*> areas;
    ForEachChaseRecord<AreaRecord>(this, kChaseAreaRecord, [&](AreaRecord* a, uint32_t) { areas.push_back(a); });
    if (areas.empty()) return;
    CActWandererPathGroupManager* paths = GetPathGroupManager();
    PathGroup* pedestrians = paths != nullptr ? paths->GetDefaultGroup() : nullptr;
    if (pedestrians == nullptr) return;
    // The position in the settings counts only when it lies inside an area; otherwise the search
    // starts from the first area's own position.
    const float* start = InsideAny(settings->head.position, areas) ? settings->head.position : areas[0]->head.position;
    EntityVec4 onEdge{};
    PathEdge* nearest = paths->FindNearestEdge(&onEdge, pedestrians, EntityVec4{start[0], start[1], start[2], 0.0f},
                                               kChaseWalkerStartSearch, kChaseWalkerEdgeSearchOption);
    if (nearest == nullptr || nearest->GetEndNode(0) == nullptr) return;
    // From here on every way out has to pop the category again, the failed allocation included.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* group = NewEntity<PathGroup>();
    if (group == nullptr) {
        vqd::heap_pop_category();
        return;
    }
    ChaseRegisterEntity(group, "PathGroup", kPathGroupEntityKind, settings->head.id & 0xFFFFFFu);
    paths->AddGroup(group, kChaseGroupRegisterKind);
    visited.clear();
    GraphCopy(group, pool, areas, &visited).Run(nearest->GetEndNode(0));
    // Stored even when nothing could be copied. SpawnWalkers then finds no placement points and
    // creates nobody, and Release still removes the empty group.
    walkerGroup = group;
    vqd::heap_pop_category();
}

// Takes the nodes first, then points along the edges, until n points are found; it returns fewer
// when the group has no more to offer. Example with nodes at x 0 and x 8, one edge and n = 4: the
// result is 0, 8, 2, 4.
std::vector<std::vector<float>> CFileChaseProjectWalker::CollectPlacementPoints(PathGroup* group, uint32_t n) {
    std::vector<std::vector<float>> points;
    if (group == nullptr || n == 0) return points;
    auto keep = [&](float x, float y, float z) {
        // Points closer than 0.01 units to a kept one are dropped, since the limit is a squared
        // distance. This also merges the several copies GraphCopy can make of one node.
        for (const auto& p : points) {
            const float dx = p[0] - x, dy = p[1] - y, dz = p[2] - z;
            if (dx * dx + dy * dy + dz * dz < kChaseWalkerSamePoint) return;
        }
        points.push_back({x, y, z});
    };
    for (PathLink* l = group->m_nodes.First(); l != nullptr && points.size() < n; l = group->m_nodes.Next(l)) {
        const EntityVec4& p = static_cast<PathNode*>(l->owner)->Position();
        keep(p.x, p.y, p.z);
    }
    // One pass per quarter of the edge, so all edges offer their point at 0.25 before any offers
    // one at 0.5. A small n is thus spread over many edges.
    for (int32_t pass = 0; pass < 3; ++pass)
        for (PathLink* l = group->m_edges.First(); l != nullptr && points.size() < n; l = group->m_edges.Next(l)) {
            auto* e = static_cast<PathEdge*>(l->owner);
            const PathNode* a = e->GetEndNode(0);
            const PathNode* b = e->GetEndNode(1);
            if (a == nullptr || b == nullptr) continue;
            const float dx = b->Position().x - a->Position().x, dy = b->Position().y - a->Position().y,
                        dz = b->Position().z - a->Position().z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < kChaseWalkerShortestEdge) continue;
            const float t = 0.25f * float(pass + 1);
            keep(a->Position().x + dx * t, a->Position().y + dy * t, a->Position().z + dz * t);
        }
    return points;
}

// Equal points and an equal seed give the same order again. Each draw covers the whole list, not
// just the rest of it, so changing the loop changes the placement. Example with A B C and draws 5,
// 3, 7: the swap partners are 2, 0 and 1, giving C B A, then B C A, then B A C.
void CFileChaseProjectWalker::ShufflePlacementPoints(std::vector<std::vector<float>>* points, uint32_t seed) {
    if (points == nullptr || points->empty()) return;
    CMtRandom random;
    random.Seed(seed);
    const uint32_t count = uint32_t(points->size());
    for (uint32_t k = 0; k < count; ++k) std::swap((*points)[k], (*points)[random.Next() % count]);
}

void CFileChaseProjectWalker::SpawnWalkers(ChaseEntityNumberPool* pool) {
    using namespace chase_walkers_impl;
    auto* settings = reinterpret_cast<WalkerSettingRecord*>(FindFirstRecord(kChaseWalkerSettingRecord));
    if (settings == nullptr) return;
    PathGroup* group = nullptr;
    const uint32_t source = settings->flags & 3u;
    // Source 0 is the group Build made and source 1 an entity looked up by id, which may be of
    // another type and then gives null. For other values the group stays null and nobody is
    // created.
    if (source == 0) {
        group = walkerGroup;
    } else if (source == 1 && g_pEntityManager != nullptr) {
        group = dynamic_cast<PathGroup*>(g_pEntityManager->FindById(settings->entityId));
    }
    CActionWandererManager* wanderers = Wanderers();
    if (group == nullptr || wanderers == nullptr) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    std::vector<std::vector<float>> points = CollectPlacementPoints(group, CountRecordsOfType(kChaseWalkerRecord));
    const uint32_t count = uint32_t(points.size());
    if (count == 0) {
        vqd::heap_pop_category();
        return;
    }
    ShufflePlacementPoints(&points, settings->seed);
    uint32_t w = 0;
    ForEachChaseRecord<WalkerRecord>(this, kChaseWalkerRecord, [&](WalkerRecord* record, uint32_t r) {
        // More walkers than points start over at the first point. With 3 points, record indices 0
        // to 2 stand exactly on them and 3 to 5 are moved by 0.1 in x and z, because r / count is
        // an integer division.
        const std::vector<float>& p = points[w % count];
        ++w;
        const float shift = kChaseWalkerShift * float(r / count);
        const EntityVec4 at{p[0] + shift, p[1], p[2] + shift, 0.0f};
        // One byte longer than the field and zero-filled, so a name that fills the whole field is
        // still terminated.
        char name[sizeof record->name + 1] = {};
        std::memcpy(name, record->name, sizeof record->name);
        Wanderer* walker = wanderers->CreateWanderer(at, name, 0, 0, 0xFFFF, -1);
        if (walker == nullptr) return;
        wanderers->AddWanderer(walker);
        uint16_t number = 0;
        if (pool == nullptr || !pool->Take(&number)) {
            // Without a number the walker could not be released by id: it does not join the chase.
            wanderers->DeleteEntity(walker);
            return;
        }
        walker->SetIdFromValue(kChaseWalkerIdBase + number);
        if (walker->m_motion != nullptr) {
            walker->m_motion->collision.SetEnabled(false);
            walker->m_motion->collision.SetNoGravity(false);
        }
        walker->SetHidden(1);
        walker->SetFlags(walker->GetFlags() | kEntityFlagChaseWalker);
        walker->m_statusWord |= kHumanChaseWalker;
        // The controlled mode: a placed wanderer, which the street's recycling leaves alone.
        wanderers->MoveWanderer(walker, eWandererPlaced);
        // The chip's creation takes no owner argument, so the walker has to be made the current
        // owner beforehand.
        AIChipRunner::SetCurrentOwner(walker);
        if (auto* chip = static_cast<AIChip_WalkOnPath*>(CreateAIChipWalkOnPath())) {
            chip->BeginInGroup(group->GetId(), nullptr, 0.0f, nullptr, 1.0f);
            walker->StartAIChip(chip);
        }
        // The record keeps the walker's id; the walker is looked up by it when it is released.
        record->head.word3 = int32_t(walker->GetId());
    });
    vqd::heap_pop_category();
}

void CFileChaseProjectWalker::Release(ChaseEntityNumberPool* pool) {
    using namespace chase_walkers_impl;
    CActionWandererManager* wanderers = Wanderers();
    if (header != nullptr)
        ForEachChaseRecord<WalkerRecord>(this, kChaseWalkerRecord, [&](WalkerRecord* record, uint32_t) {
            const uint32_t id = uint32_t(record->head.word3);
            if (id == 0) return;
            // Cleared before anything else, so a second Release does not give the same number back
            // twice.
            record->head.word3 = 0;
            // Undoes the numbering of SpawnWalkers: number 5 became 0xFF8005 in the low 24 bits,
            // and taking off 0xFF8000 leaves 5.
            if (pool != nullptr) pool->Give((id & 0xFFFFFFu) - kChaseWalkerIdBase);
            Entity* found = g_pEntityManager != nullptr ? g_pEntityManager->FindById(id) : nullptr;
            // A walker the street already removed is not deleted twice.
            if (auto* walker = dynamic_cast<Wanderer*>(found); walker != nullptr && wanderers != nullptr)
                wanderers->DeleteEntity(walker);
        });
    // The walkers go first because their chips walk this group. A group found by entity id is
    // never stored here, so it is left alone.
    if (walkerGroup != nullptr) {
        // The teardown gives the pooled numbers of the copied nodes and edges back.
        DestroyChasePathGroup(walkerGroup, pool);
        walkerGroup = nullptr;
    }
}

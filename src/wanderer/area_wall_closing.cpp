// The path-group manager's talk-area closing: the street edges around a conversation are closed, given
// detours around the talk, and reopened when the talk changes or ends.
#include <cmath>

#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/msg/talk_state.h"
#include "src/wanderer/area_wall.h"
#include "src/wanderer/path_detour.h"
#include "src/wanderer/path_manager.h"

namespace {

constexpr uint32_t kAreaClosingStaleKey = 0x02000000u;  // entity flag bit 25

// The closing points of the last closing (at most 10).
EntityVec4 g_areaClosingPoints[kTalkClosingPointCapacity];
uint64_t g_areaClosingCount = 0;

// Points beyond the tenth are dropped without notice. The camera's ground point is appended after
// the participants, so it is the first to be lost when ten of them have been found.
void AreaClosingAppend(const EntityVec4& p) {
    if (g_areaClosingCount < kTalkClosingPointCapacity) g_areaClosingPoints[g_areaClosingCount++] = p;
}

bool AreaClosingExcluded(uint32_t id) {
    for (uint32_t e : kTalkExcludedEntities)
        if (e == id) return true;
    return false;
}

// Compares both ends crosswise by node id. A missing end node counts as id 0, so two edges that
// each lack one compare as sharing it.
bool AreaClosingShareNode(const PathEdge* earlier, const PathEdge* later) {
    auto id = [](const PathEdge* e, int end) { return e->GetEndNode(end) != nullptr ? e->GetEndNode(end)->GetId() : 0u; };
    return id(earlier, 0) == id(later, 0) || id(later, 1) == id(earlier, 0) || id(later, 0) == id(earlier, 1) ||
           id(later, 1) == id(earlier, 1);
}

}  // namespace

// Reopening comes before the test for an active talk, so a talk that has ended leaves nothing
// closed and a changed one is closed afresh. If the state can't be read, the present closings stay
// as they are.
void CActWandererPathGroupManager::UpdateTalkClosing() {
    TalkAreaState talk;
    if (ReadTalkAreaState == nullptr || !ReadTalkAreaState(&talk)) return;
    ReopenClosedEdges();
    if (talk.active) CloseAroundTalk();
}

void CActWandererPathGroupManager::CloseAroundTalk() {
    TalkAreaState talk;
    if (ReadTalkAreaState == nullptr || !ReadTalkAreaState(&talk)) return;
    const uint32_t count = talk.participantCount < kTalkAreaParticipantCapacity ? talk.participantCount
                                                                                 : kTalkAreaParticipantCapacity;
    if (count == 0) return;
    // UpdateTalkClosing has already reopened the edges by now, so during this wait the street
    // stays open.
    if (talk.mode == 3 && !talk.cameraOwnerReady) return;
    if (GetDefaultGroup() == nullptr) return;
    if (count > 1) {
        for (uint32_t i = 0; i < count; ++i) {
            Entity* e = FindTalkEntityById(int32_t(talk.participants[i]));
            if (e != nullptr && AreaClosingExcluded(e->GetId())) return;
        }
    }
    g_areaClosingCount = 0;
    auto positionOf = [](Entity* e) {
        if ((e->GetFlags() & kAreaClosingStaleKey) != 0) Human::UpdateSpatialKey(e);
        EntityVec4 p;
        e->GetPosition(&p);
        return p;
    };
    // The camera point counts as a speaker here: one participant plus a counting camera gives 1 +
    // 1 = 2 and takes this branch. Participants whose entity isn't found add no point.
    if (count + (talk.cameraPointCounts ? 1u : 0u) > 1) {
        for (uint32_t i = 0; i < count; ++i)
            if (Entity* e = FindTalkEntityById(int32_t(talk.participants[i])))
                AreaClosingAppend(positionOf(e));
        if (talk.cameraPointCounts) AreaClosingAppend(AreaWallGroundBelow(talk.cameraPosition));
        CloseAround(g_areaClosingPoints, uint32_t(g_areaClosingCount), talk.mode == 2 ? 2.0f : 1.0f);
        EntityVec4 centre;
        float radius = 0;
        // The radius is known only after the walls are built, so an oversized area is closed first
        // and then undone. A radius of exactly 20 stays closed.
        if (GetAreaWalls().GetBoundingSphere(&centre, &radius) && radius > kTalkClosingLargestRadius) ReopenClosedEdges();
        return;
    }
    if (Entity* e = FindTalkEntityById(int32_t(talk.participants[0]))) {
        AreaClosingAppend(positionOf(e));
        CloseAround(g_areaClosingPoints, uint32_t(g_areaClosingCount), 1.0f);
    }
}

// Builds the walls, lists the edges they close, then takes the new entries through the passes.
// Each pass finishes the whole list before the next begins, so a later pass finds the earlier
// one's work done on neighbouring edges too.
void CActWandererPathGroupManager::CloseAround(const EntityVec4* points, uint32_t count, float scale) {
    AreaWalls& walls = GetAreaWalls();
    walls.Build(points, count, scale);
    EntityVec4 c;
    float r = 0;
    if (!walls.GetBoundingSphere(&c, &r)) return;
    // Entries listed before this call lie below this index and are left out of the passes.
    const uint64_t first = m_closedCount;
    bool full = false;
    for (PathLink* g = m_groups[0].First(); g != nullptr && !full; g = m_groups[0].Next(g)) {
        auto* group = static_cast<PathGroup*>(g->owner);
        for (PathLink* l = group->m_edges.First(); l != nullptr && !full; l = group->m_edges.Next(l)) {
            auto* edge = static_cast<PathEdge*>(l->owner);
            if ((edge->m_derivedFlags & kPathEdgeNeverCut) != 0) continue;
            if (edge->m_length <= 0) continue;
            const EntityVec4 onEdge = edge->ClosestPoint(c);
            const float dx = onEdge.x - c.x, dy = onEdge.y - c.y, dz = onEdge.z - c.z;
            // The width reaches toward the sphere. With r = 3 and the closest point 4.5 away, a
            // width of 2 gives 2.5 and the edge is tried, while a width of 1 gives 3.5 and it is
            // skipped.
            if (!(r > std::sqrt(dx * dx + dy * dy + dz * dz) - edge->WidthAt(onEdge))) continue;
            // Only an edge the walls actually closed is listed; one left open is neither listed nor told.
            if (walls.CloseEdge(edge) == 0) continue;
            AddClosedEdge(edge);
            // At 48 edges the closing stops adding edges but still finishes the listed ones.
            full = m_closedCount >= kClosedEdgeCapacity;
        }
    }
    // Takes each pair once, the earlier listed edge first: three edges give (0,1), (0,2) and
    // (1,2).
    for (uint64_t i = first; i < m_closedCount; ++i)
        for (uint64_t j = i + 1; j < m_closedCount; ++j)
            if (AreaClosingShareNode(m_closed[i], m_closed[j])) walls.JoinDetours(m_closed[i], m_closed[j]);
    for (uint64_t i = first; i < m_closedCount; ++i) walls.TrimPass(m_closed[i]);
    for (uint64_t i = first; i < m_closedCount; ++i) walls.MergePass(m_closed[i]);
    for (uint64_t i = first; i < m_closedCount; ++i) walls.NodePass(m_closed[i]);
    for (uint64_t i = first; i < m_closedCount; ++i) walls.EdgePass(m_closed[i]);
    for (uint64_t i = first; i < m_closedCount; ++i) {
        PathEdge* edge = m_closed[i];
        if (const PathEdgeDetour* detour = DetourOf(edge)) {
            // Each of the two rings gets half the density, 0.4 for an edge at 0.8. The flags are
            // read before the closed bit is added below, so this closing's bit isn't handed to the
            // rings.
            const DetourEdgeProperties properties{0.5f * edge->m_density, edge->m_modelName, edge->m_recordFlags,
                                                  edge->m_derivedFlags};
            detour->rings[0].ApplyEdgeProperties(properties);
            detour->rings[1].ApplyEdgeProperties(properties);
            edge->RefreshCapacity(0);
            edge->m_derivedFlags |= kPathEdgeClosed;
        }
    }
    // A loop of its own, so the first navigator is told only when all the new edges have their
    // final rings and flags.
    for (uint64_t i = first; i < m_closedCount; ++i) m_closed[i]->NotifyNavigators(2);
}

PathEdge* CActWandererPathGroupManager::FindDetourOwner(const PathEdge* edge) {
    for (uint64_t i = 0; i < m_closedCount; ++i)
        if (const PathEdgeDetour* detour = DetourOf(m_closed[i]); detour != nullptr && detour->OwnsEdge(edge))
            return m_closed[i];
    return nullptr;
}

// Tests the inner polygon in its non-strict form, which keeps the allowance around one or two
// points. IsInsideAreaWalls tests against the outer band instead, and both answer 0 while the
// tests are off or no walls stand.
int32_t CActWandererPathGroupManager::IsBlockedByAreaWalls(const EntityVec4& point) {
    if (m_areaWallTestsOff != 0 || GetAreaWalls().CornerCount() == 0) return 0;
    return GetAreaWalls().IsInsideCore(point);
}

int32_t CActWandererPathGroupManager::IsInsideAreaWalls(const EntityVec4& point) {
    if (m_areaWallTestsOff != 0 || GetAreaWalls().CornerCount() == 0) return 0;
    return GetAreaWalls().IsInsideOffset(point);
}

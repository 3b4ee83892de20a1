/*
 * Reads chase state from fighters, chase controls and path groups and hands it back as plain
 * values: positions, distances, flags and entity ids. Path group ids are resolved through the
 * entity manager on each call and no pointer is kept between calls. In the ids returned, 0 stands
 * for no node or no edge. The functions share no state of their own and need no order of calls.
 */
#include "src/chase/chase_fighter_view.h"

#include "src/chase/chase_path_finder.h"
#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_path_queries.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter.h"
#include "src/motion/human_motion.h"
#include "src/onigokko/chase_event.h"

Fighter* ChaseOpponentOf(const Fighter* f) {
    if (f == nullptr) return nullptr;
    const int32_t slot = f->GetChaseTarget();
    // Valid slots run from 0 to 31, and the range is checked before the slot is used for the
    // lookup.
    if (slot < 0 || slot >= 32) return nullptr;
    Fighter* o = GetFighterBySlot(slot);
    // A fighter whose target slot is its own gets null, so it is never reported as its own
    // opponent.
    return o != f ? o : nullptr;
}

bool ChaseHasChaseSlot(const Fighter* f) { return f != nullptr && f->IsPursuer() != 0; }

float ChaseCollisionRadius(const Fighter* f) {
    return f != nullptr && f->m_motion != nullptr ? f->m_motion->collision.Radius() : Motion::kDefaultRadius;
}

ct::vec4 ChaseFighterPosition(const Fighter* f) {
    if (f == nullptr) return ct::vec4{0.0f, 0.0f, 0.0f, 0.0f};
    return ct::vec4{f->m_position.x, f->m_position.y, f->m_position.z, f->m_position.w};
}

ChasePathAnchor ChaseFighterAnchor(Fighter* f) {
    ChasePathAnchor a;
    if (f == nullptr) return a;
    const ct::vec4 p = ChaseFighterPosition(f);
    for (int i = 0; i < 4; ++i) a.position[i] = p[i];
    // edgeId keeps its default 0 when there is no control, when either node is null or when no
    // edge joins the two; the position is filled in regardless.
    if (IChaserControl* c = f->GetChaseControl()) {
        CChasePathNode* cur = c->GetCurrentPathNode();
        CChasePathNode* next = c->GetNextPathNode();
        if (cur != nullptr && next != nullptr)
            if (PathEdge* e = cur->FindEdgeTo(next)) a.edgeId = e->GetId();
    }
    return a;
}

namespace {
// The cast gives null for an entity that is not a PathGroup, and id 0 is turned away before the
// manager is asked.
PathGroup* ChaseGroupById(uint32_t pathEntityId) {
    return pathEntityId != 0 && g_pEntityManager != nullptr ? dynamic_cast<PathGroup*>(g_pEntityManager->FindById(pathEntityId))
                                                            : nullptr;
}
}  // namespace

bool ChaseIsPathGroup(uint32_t pathEntityId) { return ChaseGroupById(pathEntityId) != nullptr; }

uint32_t ChaseGroupNearestNodeId(uint32_t pathEntityId, const float* position) {
    PathGroup* group = ChaseGroupById(pathEntityId);
    if (group == nullptr) return 0;
    CChasePathNode* n = FindNearestChaseNode(group, position, 1);
    return n != nullptr ? n->GetId() : 0;
}

// Both outputs are written only on success. A true result with edge id 0 means the distance was
// measured but no first edge came back.
bool ChaseMeasureGap(Fighter* from, Fighter* to, float* gap, uint32_t* firstEdgeId) {
    float d = 0.0f;
    PathEdge* first = nullptr;
    if (ChaseFighterDistance(&d, &first, from, to) == 0) return false;
    *gap = d;
    *firstEdgeId = first != nullptr ? first->GetId() : 0;
    return true;
}

bool ChaseGroupPointAhead(uint32_t pathEntityId, const float* position, float distance, float* point,
                          float* edgeDirection, bool* hasEdge) {
    // The walk ahead starts at the node nearest to position, not at position itself. Without such
    // a node the outputs stay unwritten.
    PathGroup* group = ChaseGroupById(pathEntityId);
    CChasePathNode* node = group != nullptr ? FindNearestChaseNode(group, position, 1) : nullptr;
    if (node == nullptr) return false;
    CChasePathEdge* edge = nullptr;
    CChasePathFinder::GetPointAhead(point, &edge, node, distance);
    const PathNode* a = edge != nullptr ? edge->GetEndNode(0) : nullptr;
    const PathNode* b = edge != nullptr ? edge->GetEndNode(1) : nullptr;
    *hasEdge = a != nullptr && b != nullptr;
    // End 1 minus end 0 in x and z, not normalised: ends at (2, 0, 1) and (5, 4, 1) give (3, 0).
    edgeDirection[0] = *hasEdge ? b->Position().x - a->Position().x : 0.0f;
    edgeDirection[1] = *hasEdge ? b->Position().z - a->Position().z : 0.0f;
    return true;
}

uint32_t ChaseControlEdgeId(IChaserControl* control) {
    if (control == nullptr) return 0;
    CChasePathNode* cur = control->GetCurrentPathNode();
    CChasePathNode* next = control->GetNextPathNode();
    PathEdge* e = cur != nullptr && next != nullptr ? cur->FindEdgeTo(next) : nullptr;
    return e != nullptr ? e->GetId() : 0;
}

uint32_t ChaseNodeEntityId(const CChasePathNode* node) { return node != nullptr ? node->GetId() : 0; }

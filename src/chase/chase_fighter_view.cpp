#include "src/chase/chase_fighter_view.h"

#include "src/chase/chase_path_graph.h"
#include "src/fighter/fighter.h"
#include "src/motion/human_motion.h"
#include "src/onigokko/chase_event.h"

Fighter* ChaseOpponentOf(const Fighter* f) {
    if (f == nullptr) return nullptr;
    const int32_t slot = f->GetChaseTarget();
    if (slot < 0 || slot >= 32) return nullptr;
    Fighter* o = GetFighterBySlot(slot);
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
    if (IChaserControl* c = f->GetChaseControl()) {
        CChasePathNode* cur = c->GetCurrentChaseNode();
        CChasePathNode* next = c->GetNextChaseNode();
        if (cur != nullptr && next != nullptr)
            if (PathEdge* e = cur->FindEdgeTo(next)) a.edgeId = e->GetId();
    }
    return a;
}

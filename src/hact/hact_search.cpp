#include "src/hact/hact_search.h"

#include "src/hact/hact_manager.h"

bool HActDirectionInWindow(uint32_t direction, uint32_t centre, uint32_t halfWidth) {
    const uint32_t a = direction & 0xFFFFu;
    const uint32_t lo = (centre - halfWidth) & 0xFFFFu;
    const uint32_t hi = (centre + halfWidth) & 0xFFFFu;
    if (lo < hi) return lo <= a && a <= hi;
    return a >= lo || a <= hi;
}

CLookForHAct::CLookForHAct(const HActTableView& tableArg, CHActInterface* candidatesArg, CActionHActManager* managerArg)
    : table(tableArg), candidates(candidatesArg), manager(managerArg) {
    Reset();
}

CLookForHAct::~CLookForHAct() {
    Reset();
    candidates = nullptr;
    manager = nullptr;
}

void CLookForHAct::Reset() {
    actorCount = 0;
    for (int32_t& u : used) u = 0;
    for (HActActorSlot& s : actorSlots) s = HActActorSlot{};
}

// Minimal for now: the search finds nothing.
void CLookForHAct::SearchAll() {}
void CLookForHAct::TryEntry(int32_t, const HActEntry*, CHActInterface*) {}
bool CLookForHAct::IsKindEnabled(const HActEntry*) const { return false; }
bool CLookForHAct::TestSituation(const HActEntry*) const { return false; }
bool CLookForHAct::AssignActors(const HActEntry*, CHActInterface*) { return false; }
bool CLookForHAct::TestCandidate(const HActActorReq*, CHActFighterState*, int32_t, CHActRange**) const { return false; }
bool CLookForHAct::TestKindAndState(const HActActorReq*, CHActFighterState*) const { return false; }
bool CLookForHAct::TestActorConditions(const HActActorReq*, CHActFighterState*, CHActRange*) const { return false; }
bool CLookForHAct::PushActor(const HActActorReq*, Fighter*, CHActRange*) { return false; }
int32_t CLookForHAct::RequestStart(int32_t) { return 0; }
int32_t CLookForHAct::RequestChain(const char*) { return 0; }
void CLookForHAct::ReserveInManager(int32_t, const HActEntry*) {}
void CLookForHAct::ClearManagerRequest() {}

// CLookForHAct: decides which heat actions are playable in the present situation and with which fighters.
// Built on the stack for one search (the idle frame's), one request by index or name, or one chained request;
// it reads the table in place and writes its answers into the fighters' setups or into the manager.
#pragma once

#include <cstdint>

#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_table.h"

class CActionHActManager;
class CHActInterface;
class CHActRange;
class Fighter;

// The fighter kinds whose heat-action stance bits (254, 255) do not apply.
constexpr int32_t kHActSpecialKindA = 152;
constexpr int32_t kHActSpecialKindB = 153;
constexpr float kHActKind0MaxHeight = 0.3f;

// Whether a 16-bit direction lies in the window (centre, half width); a window whose ends meet or cross
// wraps (half width 0 or 0x8000 admits every direction).
bool HActDirectionInWindow(uint32_t direction, uint32_t centre, uint32_t halfWidth);
// Bit n of a set of 32-bit words counted from the most significant bit.
inline bool HActBitOf(const uint32_t* words, uint32_t n) { return (words[n / 32] >> (31 - n % 32)) & 1u; }

class CLookForHAct {
public:
    CLookForHAct(const HActTableView& table, CHActInterface* candidates, CActionHActManager* manager);
    virtual ~CLookForHAct();
    CLookForHAct(const CLookForHAct&) = delete;
    CLookForHAct& operator=(const CLookForHAct&) = delete;

    void Reset();
    void SearchAll();
    void TryEntry(int32_t index, const HActEntry* entry, CHActInterface* module);
    bool IsKindEnabled(const HActEntry* entry) const;
    bool TestSituation(const HActEntry* entry) const;
    bool AssignActors(const HActEntry* entry, CHActInterface* self);
    bool TestEntry(const HActEntry* entry, CHActInterface* self) { return TestSituation(entry) && AssignActors(entry, self); }
    bool TestCandidate(const HActActorReq* req, CHActFighterState* candidate, int32_t kind, CHActRange** outRange) const;
    bool TestKindAndState(const HActActorReq* req, CHActFighterState* candidate) const;
    bool TestActorConditions(const HActActorReq* req, CHActFighterState* candidate, CHActRange* range) const;
    // Appends an actor slot; refused (false, reported) when 18 are filled.
    bool PushActor(const HActActorReq* req, Fighter* fighter, CHActRange* range);
    int32_t RequestStart(int32_t index);
    int32_t RequestChain(const char* name);

    uint32_t GetActorCount() const { return actorCount; }
    const HActActorSlot* GetActorSlots() const { return actorSlots; }

    HActTableView table;
    CHActInterface* candidates = nullptr;
    CActionHActManager* manager = nullptr;
    uint32_t actorCount = 0;
    HActActorSlot actorSlots[18];
    int32_t used[32] = {};

private:
    // Reserves the entry in the manager directly (no fighter is told to start).
    void ReserveInManager(int32_t index, const HActEntry* entry);
    void ClearManagerRequest();
};

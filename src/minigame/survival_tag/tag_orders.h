// The game master's order list of survival tag: the fixed table of 37 orders in three kinds, one shuffled
// draw list per kind, and the rule that picks the order for the n-th order mail of a round.
#pragma once

#include <cstdint>

namespace survival_tag {

constexpr uint32_t kOrderCount = 37;
constexpr uint32_t kNoOrder = 37;
constexpr uint32_t kNoOrderPicked = 44;
enum OrderKind : int32_t { kOrderPlain = 0, kOrderGauge = 1, kOrderPicture = 2, kOrderNone = 3 };

struct OrderEntry {
    int32_t messageId = 0;
    int32_t flagA = 0;  // named flag slot set by scenario content
    int32_t flagB = 0;  // named flag slot: the order's task is done
    int32_t kind = kOrderNone;
    int32_t order = int32_t(kNoOrderPicked);
};

class COrderManager {
public:
    COrderManager() = default;
    ~COrderManager() { Release(); }
    COrderManager(const COrderManager&) = delete;
    COrderManager& operator=(const COrderManager&) = delete;

    int32_t Setup();
    // The order of the n-th order mail of the round, or 44 when none is left.
    uint32_t PickNext(uint32_t n);
    int32_t IsActive() const { return active; }
    int32_t IsCurrentCleared() const;
    // A new round: every order's flags cleared, the draw lists reshuffled from their starts.
    void Reset();
    uint32_t CountKind(int32_t kind) const;
    void Release();
    // The entry of the current order, null while none.
    const OrderEntry* Current() const { return current < kOrderCount ? &entries[current] : nullptr; }

    struct DrawList {
        uint32_t* list = nullptr;
        uint32_t count = 0;
        uint32_t next = 0;
        // Takes the next element; false when the list is used up.
        bool Take(uint32_t* order);
    };

    uint32_t current = kNoOrder;
    int32_t active = 0;
    DrawList lists[3];  // plain, gauge, picture
    OrderEntry entries[kOrderCount];
};

}  // namespace survival_tag

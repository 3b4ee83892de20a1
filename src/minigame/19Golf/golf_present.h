// The golf course's prize screen (action 183): the named flag a talk script set says which item is due; the
// item-get window shows it, the player confirms, one is put into the inventory and all six flags are cleared.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CSIXAXISListener;

constexpr int32_t kGolfPresentActionId = 183;

struct GolfPrize {
    int32_t flag;
    uint16_t item;
};
extern const GolfPrize kGolfPrizes[6];

class CActionGolfPresent final : public CActionBase {
public:
    enum State : int32_t { kShow = 1, kGive = 2, kWaitExchange = 3, kEnd = 4 };
    static constexpr uint16_t kNoPrize = 2;

    CActionGolfPresent(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionGolfPresent() override;
    CActionGolfPresent(const CActionGolfPresent&) = delete;
    CActionGolfPresent& operator=(const CActionGolfPresent&) = delete;

    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override;

    CSIXAXISListener* m_listener = nullptr;
    uint32_t m_item = kNoPrize;
    int32_t m_state = 0;
};

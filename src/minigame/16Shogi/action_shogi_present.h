// The parlour's prize screen (action 149): after a won match or a solved puzzle it shows the prize of the
// opponent or puzzle played in the item-get window and puts it into the bag, then clears the visit's flags.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CSIXAXISListener;

constexpr int32_t kShogiPresentActionId = 149;

// The prize of a played flag: the first-win flag, the first-win item and the repeat item.
struct ShogiPrize {
    int32_t playedFlag;
    int32_t firstWinFlag;  // 0: none
    uint16_t firstItem;
    uint16_t repeatItem;
};
// The played flag's row, or the row of no played flag (played flag 340, item 18 either way).
ShogiPrize ShogiPrizeOf(int32_t playedFlag);

class CActionShogiPresent : public CActionBase {
public:
    enum State : int32_t { kShow = 1, kGrant = 2, kWait = 3, kEnd = 4 };

    CActionShogiPresent(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionShogiPresent() override;
    CActionShogiPresent(const CActionShogiPresent&) = delete;
    CActionShogiPresent& operator=(const CActionShogiPresent&) = delete;

    void Update() override;
    void Draw() override {}
    void CreateDrawNode() override;

    CSIXAXISListener* listener = nullptr;
    uint32_t playedFlag = 0;
    uint32_t item = 2;
    int32_t state = kEnd;
};

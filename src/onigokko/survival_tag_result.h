// The rows of the survival tag game's result screen (action 223) over the survival result presentation:
// cleared orders and their reward, the remaining order time and its bonus, the complete bonus and the total
// prize, which is paid into the money counter. The rows are filled from the tag game when the screen is made.
#pragma once

#include <cstdint>

#include "src/action/action_survival_battle_result.h"
#include "src/cse/layout.h"

constexpr int32_t kSurvivalTagResultActionId = 223;

class CActionSurvivalOnigokkoResult final : public CActionSurvivalResult {
public:
    static constexpr int32_t kRowCount = 6;
    enum Row : int32_t { kClearedOrders, kOrderReward, kRemainingSeconds, kTimeBonus, kCompleteBonus, kTotalPrize };

    CActionSurvivalOnigokkoResult(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSurvivalOnigokkoResult() override = default;

    // What the tag game hands over: the target value of a row (0-5).
    void SetRowValue(int32_t row, double value);

    int32_t AdvanceStep() override { return 1; }
    void ApplyResult() override;
    void BuildTexts() override;
    CSEObj* GetLayout() const override;
    CSEPlayState* GetLayoutNode() const override { return GetLayout(); }
    uint32_t GetRowLabel(int32_t index) const override;
    uint32_t GetRowValue(int32_t row) const override;
    uint32_t GetRowPart(int32_t row) const override;
    int32_t GetRowCount() const override { return kRowCount; }
    // The title's text node in object 2, next to the rows' nodes.
    uint32_t GetTitleNode() const override { return 0x2001E; }
};

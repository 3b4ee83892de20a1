// The talk voice pack manager (action 184): keeps the talk voice sheets of the (at most three) distinct
// voice kinds nearest to the player loaded, giving back the ones no longer wanted.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kTalkPackManagerActionId = 184;

class CActionSoundTalkPackManager : public CActionBase {
public:
    static constexpr int32_t kSlots = 3;
    static constexpr int32_t kMaxCandidates = 128;
    static constexpr float kRadius = 20.0f;

    CActionSoundTalkPackManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionSoundTalkPackManager() override;
    void Update() override;
    // Gives back every pack and stops taking new ones for the rest of the action's life.
    void ReleaseAll();

    int32_t m_slots[kSlots] = {};
    int32_t m_released = 0;
};

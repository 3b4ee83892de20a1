// The start caption of the story screens (action id 64): the caption shown when a chapter or a battle
// opens. Minimal for now: the caption draws nothing; it keeps its state word and the frame value it was
// given.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"

constexpr int32_t kStartCaptionActionId = 64;
// The state a heat action puts the caption into when it shows it from a given frame.
constexpr int32_t kStartCaptionHActState = 16;

class CActionStartCaption final : public CActionBase {
public:
    using CActionBase::CActionBase;

    void SetState(int32_t state) { m_state = state; }
    int32_t GetState() const { return m_state; }
    void SetFrameValue(float frame) { m_frame = frame; }
    float GetFrameValue() const { return m_frame; }

    int32_t m_state = 0;
    float m_frame = 0.0f;
};

// The live start caption, or null.
inline CActionStartCaption* FindStartCaption() {
    return dynamic_cast<CActionStartCaption*>(GetActionById(kStartCaptionActionId));
}

/*
 * Shares five screen anchors among the popups through m_taken and reads the window styles from a
 * fixed table. A caller keeps the index TakeAnchor returns and hands it to ReleaseAnchor, since
 * the anchor counts as taken until then.
 */
#include "src/action/action_popup_manager.h"

#include "src/action/action_manager.h"
#include "src/action/static_values.h"

namespace {
struct PopupStyle {
    int32_t frame;
    uint32_t colour;
};
// Any fixed set serves: a dark fill in five tints.
constexpr PopupStyle kPopupStyles[kPopupWindowStyles] = {
    {0, 0xC0000000u}, {1, 0xC0202040u}, {0, 0xC0402020u}, {1, 0xC0204020u}, {0, 0xC0303030u},
};
}  // namespace

int32_t CActionPopupManager::TakeAnchor(float x, float y, float* out) {
    const int32_t layout = m_layout >= 0 && m_layout < kPopupAnchorLayouts ? m_layout : 0;
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < kPopupAnchors; ++i) {
        if (m_taken[i] != 0) continue;
        const float dx = PopupSlotPositions[layout][i].x - x;
        const float dy = PopupSlotPositions[layout][i].y - y;
        // Squared distances rank the anchors just as well, so no root is taken. The test best < 0
        // accepts the first free anchor whatever its distance.
        const float d = dx * dx + dy * dy;
        if (best < 0 || d <= bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (best < 0) return -1;
    m_taken[best] = 1;
    if (out != nullptr) {
        out[0] = PopupSlotPositions[layout][best].x;
        out[1] = PopupSlotPositions[layout][best].y;
    }
    return best;
}

void CActionPopupManager::ReleaseAnchor(int32_t index) {
    if (index >= 0 && index < kPopupAnchors) m_taken[index] = 0;
}

int32_t CActionPopupManager::GetStyleFrame(int32_t n) {
    return kPopupStyles[n >= 0 && n < kPopupWindowStyles ? n : 0].frame;
}

uint32_t CActionPopupManager::GetStyleColour(int32_t n) {
    return kPopupStyles[n >= 0 && n < kPopupWindowStyles ? n : 0].colour;
}

// The result is also null when the action found under this id has another type.
CActionPopupManager* GetPopupManager() { return dynamic_cast<CActionPopupManager*>(GetActionById(kPopupManagerActionId)); }

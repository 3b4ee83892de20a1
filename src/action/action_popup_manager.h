// The popup manager (action 111): the screen anchors the talk popups stand at and the five popup window
// styles. A popup asks for the free anchor nearest to the point it starts from and gives it back when it
// goes; the playgo popup (action 241) is the notice of a partly installed game.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kPopupManagerActionId = 111;
constexpr int32_t kPlaygoPopupActionId = 241;
constexpr int32_t kPopupAnchorLayouts = 3;
constexpr int32_t kPopupAnchors = 5;
constexpr int32_t kPopupWindowStyles = 5;

class CActionPopupManager final : public CActionBase {
public:
    using CActionBase::CActionBase;
    // The free anchor of the current layout nearest to (x, y) (the later one on ties), taken; -1 and nothing
    // changed when all five are taken. The anchor's position is written to out (x, y).
    int32_t TakeAnchor(float x, float y, float* out);
    // Gives an anchor back (indices outside 0-4 are ignored).
    void ReleaseAnchor(int32_t index);
    int32_t IsAnchorTaken(int32_t index) const { return index >= 0 && index < kPopupAnchors ? m_taken[index] : 0; }
    // The frame style and fill colour of window style n (0-4; others read as 0).
    static int32_t GetStyleFrame(int32_t n);
    static uint32_t GetStyleColour(int32_t n);

    // Which of the three anchor layouts is in use; whoever knows the screen's state sets it.
    int32_t m_layout = 0;
    uint8_t m_taken[kPopupAnchors] = {};
};

// The popup manager when it exists.
CActionPopupManager* GetPopupManager();

// Everything reports installed, so the notice has nothing to say: it ends on its first update.
class CActionPlaygoPopup final : public CActionBase {
public:
    using CActionBase::CActionBase;
    void Update() override { Kill(); }
};

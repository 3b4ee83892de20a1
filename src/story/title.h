// The title screen (action id 63). Minimal for now: the title screen is not built; it keeps the load
// request that the slot screen hands it (a slot chosen from the pause options' load), which outlives the
// screen itself.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kTitleActionId = 63;

class CActionTitle final : public CActionBase {
public:
    using CActionBase::CActionBase;

    // The quit question's answer, and the option popups' answers the title passes to its options page.
    // Minimal for now: the title screen and its options page are not built; the last answers are kept.
    void ConfirmQuit(int32_t answer) { m_quitAnswer = answer; }
    void ForwardKeepDisplay(int32_t answer) { Forwarded(1, answer); }
    void ForwardRevertDisplay(int32_t answer) { Forwarded(2, answer); }
    void ForwardDefaultGraphics(int32_t answer) { Forwarded(3, answer); }
    void ForwardDefaultVolumes(int32_t answer) { Forwarded(4, answer); }
    void ForwardDefaultSettings(int32_t answer) { Forwarded(5, answer); }
    void ForwardDisplayChange(int32_t answer) { Forwarded(6, answer); }
    int32_t m_quitAnswer = -1;
    int32_t m_forwardedTo = 0;  // 1-6: the forwarder last called, in the order above
    int32_t m_forwardedAnswer = -1;

    // The pending load request: set, and the slot to load.
    static inline int32_t s_loadRequestPending = 0;
    static inline int32_t s_loadRequestSlot = -1;

    // ---- what the title mission asks. Minimal for now (title screen): the title reports ready unless its
    // owner (or a test) holds it back; Begin and TakeOver record that they ran, and TakeOver takes the
    // pending request of slot 0 of the system-data mirror when there is one, else opens the menu.
    bool IsReady() const { return !m_holdReady; }
    void Begin() { m_begun = true; }
    void TakeOver();
    bool m_holdReady = false;
    bool m_begun = false;
    bool m_menuOpened = false;
    bool m_requestTaken = false;

private:
    void Forwarded(int32_t which, int32_t answer) {
        m_forwardedTo = which;
        m_forwardedAnswer = answer;
    }
};

// Sets the title screen's pending load request and its slot.
inline void TitleSetLoadRequest(int32_t slot) {
    CActionTitle::s_loadRequestPending = 1;
    CActionTitle::s_loadRequestSlot = slot;
}

#include "src/save_data/system_data.h"

inline void CActionTitle::TakeOver() {
    if (IsTitleRequestPending()) {
        TakeHandOverRecord(0, nullptr);
        m_requestTaken = true;
    } else {
        m_menuOpened = true;
    }
}

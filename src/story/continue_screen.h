// The continue screen (action id 62). Minimal for now: the continue screen is not built; it keeps what the
// slot screen it opened tells it at its end.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kContinueActionId = 62;

class CActionContinue final : public CActionBase {
public:
    using CActionBase::CActionBase;

    int32_t m_slotScreenEnded = 0;  // the slot screen it opened has ended
    int32_t m_loadChosen = 0;       // and a load was chosen there
    int32_t m_chosenSlot = -1;      // the slot of the chosen row

    // The mission's view of the screen. Minimal for now (story screens): the answer (-1 not yet, 0 retry,
    // 1 a saved game was loaded, 2 give up) and the loaded game's mission value are what the screen's owner
    // (or a test) stores; SetOpening puts the screen back to its opening state.
    void SetOpening() {
        m_answer = -1;
        ++m_openings;
    }
    int32_t GetAnswer() const { return m_answer; }
    // A retry was chosen with the play level lowered.
    bool IsLoweredLevelChosen() const { return m_loweredLevel != 0; }
    int32_t m_loweredLevel = 0;
    int32_t GetMissionParam() const { return m_missionParam; }
    int32_t m_answer = -1;
    int32_t m_missionParam = 0;
    int32_t m_openings = 0;
};

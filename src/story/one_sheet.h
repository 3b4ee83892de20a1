// The one-sheet screen (action 94): a single boot or notice picture chosen by mission type. Minimal for now
// (story screens): no picture is loaded or drawn; the screen keeps the type it was set up for, reports the
// picture loaded once set up and its last page shown once shown (always for type 102), and its owner (or
// a test) may hold either answer back.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kOneSheetActionId = 94;

class CActionOneSheet final : public CActionBase {
public:
    using CActionBase::CActionBase;

    // Selects the row of the mission type (145, 146, 147, 148, 116, 104, 150, 151) and starts the picture.
    void Setup(int32_t missionType) {
        m_type = missionType;
        m_setUp = true;
    }
    bool IsPictureLoaded() const { return m_type == 102 || (m_setUp && !m_holdLoad); }
    void Show() { m_shown = true; }
    bool IsDone() const { return m_type == 102 || (m_shown && !m_holdDone); }
    void Release() { m_released = true; }

    int32_t m_type = -1;
    bool m_setUp = false;
    bool m_shown = false;
    bool m_released = false;
    bool m_holdLoad = false;
    bool m_holdDone = false;
};

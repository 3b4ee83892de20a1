// The dojo's schedule, menu, status, skill, facility and week windows as the main action drives them: their
// masks, the cursor each reports with its decided flag, and the operations the main action calls. Minimal
// for now (fighter training's dojo screens and training week): the windows draw nothing, and the input
// windows only back out on the cancel button (reporting cancelled, which is also their "done").
#pragma once

#include <cstdint>

#include "src/colosseum/fighter_training_window.h"

class CFtBackOutWindow : public CActionFT_ExecBase {
public:
    CFtBackOutWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId, uint32_t visible, uint32_t active)
        : CActionFT_ExecBase(id, priority, heapCategory, parentId) {
        m_visibleMask = visible;
        m_activeMask = active;
    }
    void Update() override { Step(ReadFtInput(m_listener)); }
    void Step(const FtInput& in) {
        if (m_inactive == 0 && in.cancel) m_cancelled = 1;
    }
    int32_t m_choice = 0;
};

class CActionFT_FarmStateWindow final : public CActionFT_WindowBase {
public:
    CActionFT_FarmStateWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
        : CActionFT_WindowBase(id, priority, heapCategory, parentId) {
        m_visibleMask = 0x200000;  // state 10
    }
};

class CActionFT_HumanWindow final : public CActionFT_WindowBase {
public:
    CActionFT_HumanWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
        : CActionFT_WindowBase(id, priority, heapCategory, parentId) {
        m_visibleMask = 0x3C580000;  // states 2-5, 9, 11, 12
    }
};

class CActionFT_ResultMenu final : public CActionFT_CtrlBase {
public:
    using CActionFT_CtrlBase::CActionFT_CtrlBase;
};

class CActionFT_RegularMenu final : public CFtBackOutWindow {
public:
    CActionFT_RegularMenu(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
        : CFtBackOutWindow(id, priority, heapCategory, parentId, 0x8000000, 0x8000000) {}
};

class CActionFT_SpecialMenu final : public CFtBackOutWindow {
public:
    CActionFT_SpecialMenu(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
        : CFtBackOutWindow(id, priority, heapCategory, parentId, 0x4000000, 0x4000000) {}
};

class CActionFT_SkillWindow final : public CFtBackOutWindow {
public:
    CActionFT_SkillWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
        : CFtBackOutWindow(id, priority, heapCategory, parentId, 0x2000000, 0x2000000) {}
};

class CActionFT_FarmUpdate final : public CFtBackOutWindow {
public:
    CActionFT_FarmUpdate(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
        : CFtBackOutWindow(id, priority, heapCategory, parentId, 0x1000000, 0x1000000) {}
};

// The weekly schedule: m_choice is its cursor (0-3 the regular slots, 4 the special slot, 5 run the week).
class CActionFT_Schedule final : public CFtBackOutWindow {
public:
    CActionFT_Schedule(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
        : CFtBackOutWindow(id, priority, heapCategory, parentId, 0x3C400000, 0x10000000) {}
    void SetSlotMenu(int32_t menu) { m_lastSlotMenu = menu; }
    void SetSpecialMenu(int32_t item) { m_lastSpecialMenu = item; }
    void SetCursor(int32_t cursor) { m_choice = cursor; }
    int32_t m_lastSlotMenu = -1;
    int32_t m_lastSpecialMenu = -1;
};

// The week's run: made on demand by the main action; reports finished through cancelled.
class CActionFT_ScheduleExecWindow final : public CFtBackOutWindow {
public:
    CActionFT_ScheduleExecWindow(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
        : CFtBackOutWindow(id, priority, heapCategory, parentId, 0x400000, 0x400000) {
        // Not in the broadcast list: shown and taking input from its creation.
        m_hidden = 0;
        m_inactive = 0;
    }
    bool IsFinished() const { return m_cancelled != 0; }
};

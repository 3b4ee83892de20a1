// The window protocol of the dojo: every window is a child action of the fighter-training main action.
// CActionFT_CtrlBase shows a window exactly while the main action's state mask (0x80000000 >> state) meets
// the window's VisibleMask; CActionFT_WindowBase is the base of the display-only windows; CActionFT_ExecBase
// adds a pad listener, an ActiveMask that switches input by state, and the decided / cancelled flags the
// main action polls and clears.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CCSEObjAll;
class CSIXAXISListener;

constexpr uint32_t kFtPassMask2D = 0x400000;
// The overlay mode the training screen holds: it and its windows step in it.
constexpr uint32_t kFtOverlayMode = 14;

// The mask of a main-action state 0-12.
constexpr uint32_t FtStateMask(int32_t state) { return state >= 0 && state < 32 ? 0x80000000u >> state : 0; }

// The layouts a window receives once, in this order.
enum FtBoundLayout : int32_t {
    kFtBindFrame = 0,         // "pjs_t_ikusei"
    kFtBindStatus = 1,        // "pjs_t_ikusei_status"
    kFtBindTraining = 2,      // "pjs_t_ikusei_training"
    kFtBindIcon = 3,          // "pjs_t_ikusei_icon"
    kFtBindStatusDojo = 4,    // "pjs_t_ikusei_status_dojo"
    kFtBindSkillSet = 5,      // "pjs_t_ikusei_skill_set"
    kFtBindShisetukyouka = 6, // "pjs_t_ikusei_shisetukyouka"
    kFtBoundLayouts = 7,
};

// What one frame of input asks of a dojo screen: fresh presses and repeats of the menu directions
// (0x10000000 up, 0x20000000 down, 0x40000000 left, 0x80000000 right) and the first press of decide and
// cancel.
struct FtInput {
    uint32_t pressed = 0;
    uint32_t repeat = 0;
    bool decide = false;
    bool cancel = false;
};
// The listener's input this frame (repeat: delay 30, interval 2); nothing without a listener.
FtInput ReadFtInput(CSIXAXISListener* listener);

class CActionFT_CtrlBase : public CActionBase {
public:
    CActionFT_CtrlBase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);

    void CreateDrawNode() override;
    // The visibility rule: true when the window was shown or hidden by this mask.
    virtual int32_t ApplyStateMask(uint32_t mask);
    // The window was shown (hidden 0) or hidden (1) by the mask.
    virtual void OnVisibilityChanged(uint32_t /*mask*/, int32_t /*hidden*/) {}
    // The main action's layouts, once, in FtBoundLayout order.
    virtual void BindLayouts(CCSEObjAll* const* /*layouts*/) {}

    bool IsHidden() const { return m_hidden != 0; }
    uint32_t GetVisibleMask() const { return m_visibleMask; }

    int32_t m_hidden = 1;
    uint32_t m_visibleMask = 0;
};

class CActionFT_WindowBase : public CActionFT_CtrlBase {
public:
    using CActionFT_CtrlBase::CActionFT_CtrlBase;
};

class CActionFT_ExecBase : public CActionFT_CtrlBase {
public:
    CActionFT_ExecBase(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionFT_ExecBase() override;

    // The visibility rule, then the input rule: true when input was switched on or off by this mask.
    int32_t ApplyStateMask(uint32_t mask) override;
    // Input was switched on (inactive 0) or off.
    virtual void OnActiveChanged() {}

    bool IsActive() const { return m_inactive == 0; }
    uint32_t GetActiveMask() const { return m_activeMask; }

    CSIXAXISListener* m_listener = nullptr;
    int32_t m_spare = 0;
    int32_t m_decided = 0;
    int32_t m_cancelled = 0;
    int32_t m_inactive = 1;
    uint32_t m_activeMask = 0;
};

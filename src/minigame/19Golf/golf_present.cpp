/*
 * Runs the prize screen as a small state machine. The constructor picks the item, Update shows it,
 * waits for confirm and for the window to go, then adds it to the inventory, with an extra wait
 * when there is no room. If no flag is set the state starts at kEnd and the first update ends the
 * action. The constructor's GolfScreenHoldTalk(0) is paired with the destructor's
 * GolfScreenHoldTalk(1).
 */
#include "src/minigame/19Golf/golf_present.h"

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/item_inventory.h"
#include "src/menu/item_get_window.h"
#include "src/minigame/19Golf/golf_screen_talk.h"
#include "src/msg/ccc.h"
#include "src/msg/scenario_state.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

// The order is a priority, because the constructor stops at the first set flag: with 494 and 496
// both set, item 681 is given and the destructor clears both.
const GolfPrize kGolfPrizes[6] = {{493, 11}, {494, 681}, {495, 680}, {496, 682}, {497, 83}, {498, 842}};

CActionGolfPresent::CActionGolfPresent(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    mng_golf::GolfScreenHoldTalk(0);
    COwnedSIXAXISListener::Attach(&m_listener, 0, mng_golf::kGolfScreenListenerRow);
    m_state = kEnd;
    for (const GolfPrize& p : kGolfPrizes)
        if (CScenarioState::TestNamedFlag(p.flag, 1) != 0) {
            m_state = kShow;
            m_item = p.item;
            break;
        }
}

CActionGolfPresent::~CActionGolfPresent() {
    for (const GolfPrize& p : kGolfPrizes) CScenarioState::SetNamedFlag(p.flag, 0);
    COwnedSIXAXISListener::Release(&m_listener);
    mng_golf::GolfScreenHoldTalk(1);
}

void CActionGolfPresent::CreateDrawNode() { new CDrawBase(this, nullptr, mng_golf::kGolfScreenPassMask, 1); }

void CActionGolfPresent::Update() {
    switch (m_state) {
    case kShow: {
        auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
        // The window is looked up by id on each update and no pointer is kept. If creating it
        // fails, the state stays kShow and the next update tries again.
        if (window == nullptr) {
            if ((window = dynamic_cast<CActionItemGetWindow*>(CreateAction(kItemGetWindowActionId, this))) != nullptr)
                window->Open(uint16_t(m_item), 0, 0, 0);
            return;
        }
        if (!window->IsLayoutReady() || ListenerButton(m_listener, ConfirmButtonIndex) == 0) return;
        window->Close();
        m_state = kGive;
        return;
    }
    case kGive:
        // The item is added only after the closed window has left the action list.
        if (GetActionById(kItemGetWindowActionId) != nullptr) return;
        // No room: the conversation action opens (or queues) the item exchange, and the screen waits for it.
        m_state = ChangeItemCount(uint16_t(m_item), 1, 0, 0, 0) != 0 ? kEnd : kWaitExchange;
        return;
    case kWaitExchange:
        if (CCCC* ccc = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)); ccc != nullptr && ccc->shopWindow == nullptr)
            m_state = kEnd;
        return;
    default:
        Kill();
        return;
    }
}

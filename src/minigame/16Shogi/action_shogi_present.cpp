/*
 * Pays out the prize of a won visit as a small state machine. The constructor silences the talk,
 * takes a pad listener and settles the item from the story flags. Update then shows the item,
 * waits for the confirm button, puts it into the bag and kills the action. The destructor clears
 * the visit's flags and wakes the talk, so the flags stay set while the action lives. Without the
 * win flag the action goes straight to its end and leaves the flags alone.
 */
#include "src/minigame/16Shogi/action_shogi_present.h"

#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/item_inventory.h"
#include "src/menu/item_get_window.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/msg/talk_state.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace {

constexpr uint32_t kPresentPassMask = 0x400000;
constexpr uint32_t kPresentListenerRow = 7;
constexpr int32_t kPresentWinFlag = 308;
constexpr uint16_t kPresentNoItem = 1179;

constexpr ShogiPrize kShogiPrizes[] = {
    {340, 309, 28, 510},  {341, 310, 28, 510},  {342, 311, 20, 18},   {343, 312, 20, 18},  {344, 313, 21, 530},
    {345, 314, 21, 532},  {346, 315, 22, 531},  {347, 316, 22, 530},  {348, 317, 26, 532}, {349, 318, 26, 531},
    {350, 319, 25, 20},   {351, 320, 25, 20},   {352, 321, 6, 21},    {353, 322, 6, 21},   {354, 323, 6, 21},
    {355, 324, 23, 25},   {356, 325, 23, 25},   {357, 326, 2, 6},     {358, 327, 2, 6},    {359, 328, 31, 6},
    {360, 329, 11, 10},   {361, 330, 3, 10},    {362, 331, 833, 10},  {363, 332, 73, 7},   {364, 333, 75, 7},
    {365, 334, 74, 2},    {366, 335, 76, 2},    {367, 336, 914, 11},  {368, 337, 478, 11}, {369, 338, 479, 4},
    {370, 339, 842, 5},   {382, 371, 29, 29},   {383, 372, 30, 30},   {384, 373, 24, 18},  {385, 374, 11, 454},
    {386, 375, 3, 27},    {387, 376, 915, 18},  {388, 377, 77, 7},    {389, 378, 79, 7},   {390, 379, 479, 18},
    {391, 380, 478, 3},   {392, 381, 83, 5},
};
constexpr ShogiPrize kShogiNoPrizeRow = {340, 0, 18, 18};

bool PresentFlag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

void PresentSuspendTalk(int32_t on) {
    if (CMsgPlay* play = GetTalkState().msgPlay) {
        play->active = on;
        play->SetTextShown(on);
    }
}

}  // namespace

ShogiPrize ShogiPrizeOf(int32_t playedFlag) {
    for (const ShogiPrize& p : kShogiPrizes)
        if (p.playedFlag == playedFlag) return p;
    return kShogiNoPrizeRow;
}

CActionShogiPresent::CActionShogiPresent(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    PresentSuspendTalk(0);
    COwnedSIXAXISListener::Attach(&listener, 0, kPresentListenerRow);
    playedFlag = 0;
    item = 2;
    if (!PresentFlag(kPresentWinFlag)) {
        state = kEnd;
        return;
    }
    state = kShow;
    int32_t played = 0;
    // The first row in table order whose flag is set decides, so with 341 and 350 both set the
    // prize is that of 341.
    for (const ShogiPrize& p : kShogiPrizes)
        if (PresentFlag(p.playedFlag)) {
            played = p.playedFlag;
            break;
        }
    // With no played flag set this looks up 0 and gets the fallback row. Its firstWinFlag of 0
    // makes the branch below hand out firstItem without marking a first win.
    const ShogiPrize prize = ShogiPrizeOf(played);
    playedFlag = uint32_t(prize.playedFlag);
    // For played flag 344 the first win sets flag 313 and gives item 21; a later win finds 313 set
    // and gives item 530.
    if (prize.firstWinFlag != 0 && !PresentFlag(prize.firstWinFlag)) {
        CScenarioState::SetNamedFlag(prize.firstWinFlag, 1);
        item = prize.firstItem;
    } else {
        item = prize.firstWinFlag != 0 ? prize.repeatItem : prize.firstItem;
    }
}

CActionShogiPresent::~CActionShogiPresent() {
    // playedFlag stays 0 when the win flag was missing at construction. The first-win flag is left
    // out of the list because it has to outlast the visit for repeat prizes to work.
    if (playedFlag != 0)
        for (int32_t n : {393, 394, int32_t(playedFlag), kPresentWinFlag}) CScenarioState::SetNamedFlag(n, 0);
    COwnedSIXAXISListener::Release(&listener);
    PresentSuspendTalk(1);
}

void CActionShogiPresent::CreateDrawNode() { new CDrawBase(this, nullptr, kPresentPassMask, 1); }

void CActionShogiPresent::Update() {
    switch (state) {
        case kShow: {
            auto* window = dynamic_cast<CActionItemGetWindow*>(GetActionById(kItemGetWindowActionId));
            // Creation is tried again on each Update until it yields a window; the confirm button
            // counts only from a later Update.
            if (window == nullptr) {
                if ((window = dynamic_cast<CActionItemGetWindow*>(CreateAction(kItemGetWindowActionId, this))) != nullptr)
                    window->Open(uint16_t(item), 0, 0, 0);
                return;
            }
            if (!window->IsLayoutReady() || ListenerButton(listener, ConfirmButtonIndex) == 0) return;
            window->Close();
            state = kGrant;
            return;
        }
        case kGrant:
            // Close does not end this step by itself: the item is added only once the window's
            // action is gone.
            if (GetActionById(kItemGetWindowActionId) != nullptr) return;
            if (item == kPresentNoItem) {
                state = kEnd;
                return;
            }
            // A result of 0 goes to kWait, which holds the action until no popup is open.
            state = ChangeItemCount(uint16_t(item), 1, 0, 0, 0) != 0 ? kEnd : kWait;
            return;
        case kWait:
            if (CCCC* ccc = GetCCCC(); ccc != nullptr && ccc->CountOpenPopups() == 0) state = kEnd;
            return;
        default:
            Kill();
            return;
    }
}

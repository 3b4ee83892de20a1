/*
 * Lets the player enter an amount through a minigame bet action, which the constructor creates,
 * Setup configures and Update polls until a decision is made. The constructor also changes the
 * game mode, the speed, the player's active state and the music ducking. The destructor takes
 * these back, so they last exactly as long as this object.
 */
#include "src/msg/msg_money_input.h"

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/save_data/save_data.h"

namespace {
namespace money_input {

constexpr int32_t kRootChildActionId = 1;
// While the input is open the game is in menu mode (12) and the window keeps the normal speed.
constexpr uint32_t kMenuGameMode = 12;
constexpr uint32_t kMenuGameSpeed = 1;

void SetPlayerActive(int32_t value) {
    if (CMsgPlay* p = GetCurrentMsgPlay()) p->active = value;
}

}  // namespace money_input
}  // namespace

void* CMsgMoneyInput::operator new(size_t size) noexcept {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_MSG, 0);
    void* block = vqd::heap_alloc_tagged(size, "src/msg/msg_money_input", __LINE__);
    vqd::heap_pop_category();
    return block;
}
void CMsgMoneyInput::operator delete(void* block) { ::operator delete(block); }

CMsgMoneyInput::CMsgMoneyInput(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    // 0x1000 is 1 << 12, the bit of the menu mode that is requested below.
    m_modeMask |= kMoneyInputActionFlag;
    // A conversation that starts while the amount is entered does not duck the music until the window is gone.
    if (CActionSoundBGMManager* bgm = GetBgmManager()) bgm->m_duckDeferral = 1;
    CreateAction(kMinigameBetActionId, GetActionById(money_input::kRootChildActionId));
    money_input::SetPlayerActive(0);
    if (g_pActionManager != nullptr) {
        g_pActionManager->PushModeRequest(money_input::kMenuGameMode);
        g_pActionManager->PushRequest(money_input::kMenuGameSpeed);
    }
}

CMsgMoneyInput::~CMsgMoneyInput() {
    // The requests go in the reverse order of the constructor's: the speed first, then the mode.
    if (g_pActionManager != nullptr) {
        g_pActionManager->PushClearRequest();
        g_pActionManager->PushModeRequest(kModePop);
    }
    money_input::SetPlayerActive(1);
    if (CActionSoundBGMManager* bgm = GetBgmManager()) bgm->m_duckDeferral = 0;
}

CActionBase* CMsgMoneyInput::Bet() const { return GetActionById(kMinigameBetActionId); }

void CMsgMoneyInput::Setup(int32_t record, int32_t amount) {
    recordIndex = record;
    // This runs before the held value is read below, so an emptied record 0 gets the whole amount
    // as its limit.
    if (record == 0 && CScenarioState::TestNamedFlag(kMoneyInputKeepFlag, 0) != 0 && GetRecordValue(record) >= amount)
        SetRecordValue(record, 0);
    auto* bet = dynamic_cast<CActionMinigameBet*>(Bet());
    if (bet == nullptr || (bet->m_betFlags & kMinigameBetOpen) != 0) return;
    bet->SetLabels(g_MoneyInputLabels[0], g_MoneyInputLabels[1]);
    const int32_t held = GetRecordValue(record);
    // With an amount of 10000 and 3000 held, the limit is 7000; with 12000 held it is the full
    // 10000.
    bet->Setup(held <= amount ? amount - held : amount, 0, 0);
    bet->m_options[0] = bet->m_options[1] = 1;
}

void CMsgMoneyInput::Update() {
    auto* bet = dynamic_cast<CActionMinigameBet*>(Bet());
    // Without the bet action no decision can arrive, so the input ends with the record and the
    // result slot untouched.
    if (bet == nullptr) {
        Kill();
        return;
    }
    if ((bet->m_betFlags & kMinigameBetDecided) == 0) return;
    const int32_t v = bet->m_value;
    AddRecordValue(recordIndex, v);
    // Deciding on zero also ends the input, but leaves 0 in the slot, which tells the talk that
    // nothing was entered.
    if (CCCC* c = GetMsgConversation()) c->resultSlots[0] = v != 0 ? 1 : 0;
    bet->Deactivate(0);
    bet->Close();
    Kill();
}

/*
 * Runs the poker table's selection menu, the rule picture pages and the item window. Build lays
 * out one of two menus, HandleInput moves the cursor by mouse or pad, and Decide marks the choice
 * and starts the blink that Draw shows. The rule pictures belong to an action and the item window
 * to a shared service, so the functions look these up on each call and cope with finding none.
 */
#include "src/minigame/12Poker/poker_menu.h"

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/action/action_manager.h"
#include "src/action/action_turn_page.h"
#include "src/cse/sprite_window.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_shop_windows.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace {

constexpr int32_t kRepeatDelay = 30;
constexpr int32_t kRepeatInterval = 2;
constexpr int32_t kHitTop = 238, kHitLeft = 520, kHitWidth = 258, kHitHeight = 43, kHitGap = 2;
constexpr uint32_t kItemShopKind = 4;
constexpr int32_t kItemShopFlags = 0x500001;
constexpr int32_t kItemWindowDrawOrder = 0x3000;


// Gives the mouse only while keyboard and mouse are the active device. With a pad in use it is
// null, so a resting pointer cannot pull the cursor in HandleInput.
InputMouse* PokerActiveMouse() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse ? g_pInputMouse.load()
                                                                                           : nullptr;
}

CActionTurnPage* MakePageViewer() {
    // An action of another type, or none, comes out of the cast as null, which Open tests for.
    auto* viewer = dynamic_cast<CActionTurnPage*>(CreateAction(kTurnPageActionId, nullptr));
    return viewer;
}

}  // namespace

// ---- the select window

int32_t PokerMenu::Create() {
    // Windows that already exist are kept, so a second call without Release does not leak them.
    if (selectWindow == nullptr) selectWindow = new CSpriteSelectWindow;
    if (popupWindow == nullptr) popupWindow = new CSprPopupWindow(0, 1);
    return selectWindow != nullptr ? 1 : 0;
}

void PokerMenu::Release() {
    delete selectWindow;
    // Cleared so that Create can build it again and a repeated Release deletes nothing twice.
    selectWindow = nullptr;
    delete popupWindow;
    popupWindow = nullptr;
}

void PokerMenu::Build(int32_t k) {
    decided = 0;
    kind = k;
    // For another kind only decided and kind change; the item range and the window keep their
    // earlier contents.
    if (k != kPokerMenuContinue && k != kPokerMenuRules) return;
    firstItem = 0;
    // One past the last item, so HandleInput takes itemEnd - 1 as the last.
    itemEnd = k == kPokerMenuContinue ? 2 : 3;
    if (selectWindow == nullptr) return;
    for (int32_t i = 0; i < CSpriteSelectWindow::kItems; ++i) selectWindow->ClearItem(i);
    const int32_t count = ItemCount();
    selectWindow->SetPosition(650.0f, 300.0f);
    // A margin of 40 plus 40 per item: 120 high for two items, 160 for three. The item offsets
    // below are likewise 40 apart and centred on 0.
    selectWindow->SetSize(300.0f, 40.0f + 40.0f * float(count));
    if (k == kPokerMenuContinue) {
        selectWindow->SetItem(0, 0.0f, -20.0f, 4, BoundOrBuiltIn(PokerContinueChoiceTexts[0], "ゲームを続ける"));
        selectWindow->SetItem(1, 0.0f, 20.0f, 4, BoundOrBuiltIn(PokerContinueChoiceTexts[1], "やめる"));
    } else {
        selectWindow->SetItem(0, 0.0f, -40.0f, 4, BoundOrBuiltIn(PokerHelpMenuTexts[0], "基本ルール"));
        selectWindow->SetItem(1, 0.0f, 0.0f, 4, BoundOrBuiltIn(PokerHelpMenuTexts[1], "役一覧"));
        selectWindow->SetItem(2, 0.0f, 40.0f, 4, BoundOrBuiltIn(PokerHelpMenuTexts[2], "閉じる"));
    }
    selectWindow->SetCursor(firstItem);
    selectWindow->SetWindowPriority(0x7000);
    selectWindow->SetCursorPriority(0x6000);
}

void PokerMenu::HandleInput(CSIXAXISListener* listener) {
    const int32_t first = firstItem, last = int32_t(itemEnd) - 1;
    if (last < first) return;
    int32_t next = cursor;
    // The mouse is read before the pad, so a pad step in the same call starts from the item
    // pointed at.
    if (InputMouse* mouse = PokerActiveMouse()) {
        int32_t pointed = -1;
        if (mouse->HitTestList(kHitTop, kHitLeft, kHitWidth, kHitHeight, kHitGap, ItemCount(), &pointed) && pointed >= 0 &&
            pointed < ItemCount())
            next = first + pointed;
        mouse->UpdateClickCommand();
    }
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad != nullptr) {
        // A fresh press wraps round the ends, while a held button stops there: with items 0 to 2
        // and the cursor on 2, pressing down goes to 0 but holding it stays on 2. The else keeps a
        // press that also counts as a repeat from moving two items.
        const uint32_t repeat = pad->GetRepeat(kPadMenuUp | kPadMenuDown, kRepeatDelay, kRepeatInterval);
        if ((pad->pressed & kPadMenuUp) != 0) next = next <= first ? last : next - 1;
        else if ((repeat & kPadMenuUp) != 0 && next > first) --next;
        if ((pad->pressed & kPadMenuDown) != 0) next = next >= last ? first : next + 1;
        else if ((repeat & kPadMenuDown) != 0 && next < last) ++next;
    }
    // Leaving here when nothing moved keeps the cursor sound from playing on every call.
    if (next == cursor) return;
    cursor = next;
    snd_cue::Play(kPokerCueCursor, nullptr, 0, 0);
    if (selectWindow != nullptr) selectWindow->SetCursor(cursor);
}

void PokerMenu::Decide() {
    snd_cue::Play(kPokerCueDecide, nullptr, 0, 0);
    if (selectWindow != nullptr) selectWindow->StartBlink(kPokerMenuBlinkFrames);
    blinkFrames = kPokerMenuBlinkFrames;
    decided = 1;
}

void PokerMenu::Draw() {
    if (selectWindow != nullptr) selectWindow->DrawBlink();
}

// ---- the rule pictures

RulePictureViewer::Maker RulePictureViewer::maker = &MakePageViewer;

void RulePictureViewer::Open(int32_t which) {
    picture = which;
    // Set before the viewer is made, so it is 1 even when none could be created. Loaded then still
    // answers 0.
    open = 1;
    CActionTurnPage* viewer = maker != nullptr ? maker() : nullptr;
    if (viewer == nullptr) return;
    viewer->Setup(1, 0, 640.0f, 360.0f, 1024.0f, 512.0f,
                  which == 0 ? "data/2d/picture/rule_poker" : "data/2d/picture/rule_poker_yaku", 4, 0, 3, 0);
}

void RulePictureViewer::Close() {
    picture = -1;
    if (CActionBase* viewer = Viewer()) viewer->DestroyNow();
}

void RulePictureViewer::PageForward() {
    if (CActionTurnPage* viewer = Viewer()) viewer->TurnForward();
}

void RulePictureViewer::PageBack() {
    if (CActionTurnPage* viewer = Viewer()) viewer->TurnBack();
}

int32_t RulePictureViewer::Loaded() const {
    const CActionTurnPage* viewer = Viewer();
    return viewer != nullptr && viewer->IsLoaded() ? 1 : 0;
}

// Found by its action id each time instead of through a kept pointer, so none can go stale once
// the action is destroyed. The result is null when there is no such action, and callers must test
// it.
CActionTurnPage* RulePictureViewer::Viewer() const {
    return dynamic_cast<CActionTurnPage*>(GetActionById(kTurnPageActionId));
}

// ---- the item window

int32_t OpenPokerItemWindow() {
    CCCC* service = GetCCCC();
    if (service == nullptr) return 0;
    // A result left by an earlier window must not read as this choice.
    service->ResetShopResult();
    // The present window's captions 4-6 become the "use an item" texts once it loads. It draws its texts,
    // icons and scroll bar at the order the table gives its item window.
    if (CMsgShopBase* window = service->OpenShop(int32_t(kItemShopKind), kItemShopFlags)) {
        window->drawOrder = kItemWindowDrawOrder;
        window->onLoaded = &SetItemUseTexts;
    }
    // Tells only that the service was there: it is 1 even if OpenShop returned no window, so
    // PokerItemWindowOpen is the way to learn whether one is up.
    return 1;
}

// Reads the first entry of the shop result; 0 stands for no service or nothing chosen. It depends
// on OpenPokerItemWindow having cleared the earlier result.
int32_t LastPokerItemUsed() {
    const CCCC* service = GetCCCC();
    return service != nullptr && service->m_shopItemCount > 0 ? int32_t(service->m_shopItems[0]) : 0;
}

bool PokerItemWindowOpen() {
    const CCCC* service = GetCCCC();
    return service != nullptr && service->shopWindow != nullptr;
}

/*
 * Runs a shop window as a state machine: Update calls one handler per frame, from loading the file
 * through an optional message, the list, the confirmation and the payment to closing. The list is
 * an array of rows whose count and order fields hold the player's choice; the total price and the
 * unit counts are derived from them and must be rebuilt when they change. Navigate and
 * AdjustQuantity edit the choice, OnConfirmRow checks it, and ExecuteTransaction moves money and
 * items and leaves the result in the conversation action. Menu mode, the hidden gauge and the icon
 * loaders are borrowed, and the destructor returns what is still held.
 */
#include "src/msg/msg_shop.h"

#include <cstdlib>
#include <cstring>

#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_shop.h"
#include "src/cse/sprite.h"
#include "src/fighter/fighter.h"
#include "src/file/file_base.h"
#include "src/file/file_pause_item.h"
#include "src/hud/gauge.h"
#include "src/hud/hud_misc.h"
#include "src/hud/money_board.h"
#include "src/minigame/18BattingCenter/mini18_batting_center.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_eat.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_shop_inventory.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/action/action_message.h"
#include "src/string_tbl/text_tables.h"
#include "src/util/number_text.h"

// Counter (signed) and flags (unsigned) of each shop kind.
const ShopKindRow ShopKindTable[kShopKindCount] = {
    {0, 0x40F},     {1, 0x40F},      {2, 0x40F},      {3, 0x40F},      {4, 0x40F},      {6, 0x40F},
    {11, 0x40F},    {0, 0x2427},     {0, 0x2467},     {0, 0x2667},     {0, 0x82667},    {0, 0x2667},
    {0, 0x2527},    {6, 0x2427},     {0, 0x417},      {0, 0x4010},     {0, 0x40C010},   {0, 0xC010},
    {6, 0x13},      {0, 0x9},        {0, 0x408},      {0, 0x401},      {0, 0x1},        {0, 0x48F},
    {0, 0x10441},   {0, 0x407},      {0, 0x10401},    {0, 0x10441},    {0, 0x102427},   {0, 0x122427},
    {0, 0x122467},  {0, 0x122667},   {0, 0x1A2667},   {0, 0x122667},   {0, 0x200507},
};

namespace {
// Menu mode: the game enters mode 12 (the world and the side activities hold) and the window keeps the normal
// speed on the speed stack; leaving pops both again.
constexpr uint32_t kMenuGameMode = 12;
constexpr uint32_t kMenuGameSpeed = 1;
constexpr const char* kAlreadyOwnedText = "\xEF\xBC\x88\xE3\x81\x93\xE3\x82\x8C\xE3\x81\xAF\xE6\x97\xA2\xE3\x81\xAB"
                                          "\xE6\x8C\x81\xE3\x81\xA3\xE3\x81\xA6\xE3\x81\x84\xE3\x82\x8B\xE3\x81\xAA"
                                          "\xE2\x80\xA6\xE2\x80\xA6\xEF\xBC\x89";  // "（これは既に持っているな……）"

// The hover, hold and payment timers are compared with multiples of this value, so their limits
// follow the frame rate. Without an action manager 60 is assumed.
float ShopFramesPerSecond() {
    return g_pActionManager != nullptr ? float(g_pActionManager->m_framesPerSecond) : 60.0f;
}
// The window is looked up on every use instead of being kept, since the action may be absent;
// callers have to allow for null.
CActionMessage* TalkWindow() { return dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId)); }
void TalkWindowCommand(int32_t command) {
    if (CActionMessage* w = TalkWindow()) w->Control(command);
}
CActionIconManager* IconManager() { return dynamic_cast<CActionIconManager*>(GetActionById(kIconManagerActionId)); }
bool MouseActive() { return ActiveMouse() != nullptr; }
bool MouseClicked(int32_t button) {
    InputMouse* m = g_pInputMouse.load();
    return MouseActive() && m->GetButtonTrigger(button) != 0;
}
// The vertical coordinate comes first: MouseIn(555, 421, 100, 45) means top 555, left 421, 100
// wide and 45 high.
bool MouseIn(int32_t top, int32_t left, int32_t width, int32_t height) {
    InputMouse* m = g_pInputMouse.load();
    return MouseActive() && m->IsCursorInRect(top, left, width, height);
}
int32_t ClampCount(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// The effects of dishes as the eating scene will give them (a "%" gain is a share of the player's maximum).
struct DishSums {
    int32_t health = 0;
    int32_t heat = 0;
    int32_t meter = 0;
    void Add(uint16_t item, int32_t units) {
        const DishEffect e = GetDishEffect(item);
        health += e.health * units;
        heat += e.heat * units;
        meter += e.meter * units;
    }
};
// The callers use gauge 1 for health and 2 for heat; flag 1 is the preview of the dishes already
// chosen, and flag 0 that of the dish under the cursor.
void SetFoodPreview(int32_t gauge, float amount, int32_t flag) {
    if (auto* g = dynamic_cast<CActionGaugeManager*>(GetActionById(kGaugeManagerActionId)))
        g->SetGaugePreview(gauge, amount, flag);
}
}  // namespace

// Ends the shop's ownership of a loader. The icon manager takes it over when there is one,
// otherwise it is deleted here. The pointer is passed by reference and cleared, so a second call
// for the same slot does nothing.
void CMsgShopBase::HandIconBack(CFilePauseItem*& loader) {
    if (loader == nullptr) return;
    if (CActionIconManager* m = IconManager())
        m->AddIconFile(loader);
    else
        delete loader;
    loader = nullptr;
}

void* CMsgShopBase::operator new(size_t size) noexcept { return MsgHeapAlloc(size); }
void CMsgShopBase::operator delete(void* block) { MsgHeapFree(block); }

CMsgShopBase::CMsgShopBase(int32_t number) : shopNumber(number) {
    CActionMessage* window = TalkWindow();
    // Tells later states whether the shop may open and close the talk window for its own messages
    // (0) or has to hide it during the list and bring it back at the end (1). A missing window
    // counts as open.
    talkWindowWasOpen = window == nullptr || window->IsOpen() != 0 ? 1 : 0;
    if (CCCC* c = Conversation())
        if (CMsgPlay* p = c->talkPlayer) {
            // The name plate is kept so that the destructor can put it back when restoreTalkText
            // is set. The suspended state set here is also reversed there.
            savedTalkText = p->namePlate;
            p->SetSuspended(0);
        }
    if (CActionShop* layout = Layout()) {
        layout->SetOffsetA(0.0f, 0.0f);
        layout->SetOffsetB(0.0f, 0.0f);
    }
    COwnedSIXAXISListener::Attach(&listener, 0, 6);
}

CMsgShopBase::~CMsgShopBase() {
    COwnedSIXAXISListener::Release(&listener);
    // Reached with menu mode still on when the window ends without StateCloseLayout having left
    // it, for example when GetCloseResult was not 0. Shops with the NO_MONEY flag never push the
    // mode in SetMenuMode, so nothing may be popped for them.
    if (menuModeOn != 0 && (shopFlags & eSHOP_FLAG_NO_MONEY) == 0 && g_pActionManager != nullptr) {
        g_pActionManager->PushClearRequest();
        g_pActionManager->PushModeRequest(kModePop);
    }
    if (gaugeVisible == 0) {
        gaugeVisible = 1;
        SetAlcoholGaugeHidden(0);
    }
    for (CFilePauseItem*& l : bagIcons) HandIconBack(l);
    for (CFilePauseItem*& l : equipIcons) HandIconBack(l);
    for (CFilePauseItem*& l : rowIcons) HandIconBack(l);
    CCCC* c = Conversation();
    CActionMessage* window = TalkWindow();
    if (c != nullptr)
        if (CMsgPlay* p = c->talkPlayer) {
            p->SetSuspended(1);
            if (restoreTalkText != 0 && savedTalkText != nullptr && window != nullptr) {
                p->namePlate = savedTalkText;
                window->Control(eMessageNamePlateOn);
            }
        }
    if (window != nullptr) window->m_choiceArrow = 0;
    FreeRows();
    if ((shopFlags & eSHOP_FLAG_KEEP_FILES) == 0 && c != nullptr) c->KeepShopFile(nullptr);
}

CCCC* CMsgShopBase::Conversation() { return dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)); }
CActionShop* CMsgShopBase::Layout() { return dynamic_cast<CActionShop*>(GetActionById(kShopLayoutActionId)); }

ShopRow* CMsgShopBase::AllocateRows(int32_t count) {
    FreeRows();
    if (count <= 0) return nullptr;
    // Rows are raw, zero-filled memory: no constructor runs, and FreeRows runs no destructor, so
    // ShopRow cannot take a member that needs either. Zero in count and order means "not chosen".
    // rowCount stays 0 here; whoever fills the rows has to set it.
    rows = static_cast<ShopRow*>(MsgHeapAlloc(sizeof(ShopRow) * size_t(count)));
    if (rows != nullptr) std::memset(static_cast<void*>(rows), 0, sizeof(ShopRow) * size_t(count));
    return rows;
}
void CMsgShopBase::FreeRows() {
    if (rows != nullptr) MsgHeapFree(rows);
    rows = nullptr;
    rowCount = 0;
}

// ---- input

uint32_t CMsgShopBase::Pressed(uint32_t mask) const {
    // Without a listener or an input state the button queries read as nothing pressed, so the
    // handlers need no test of their own.
    const PadButtonState* s = listener != nullptr ? listener->GetInputState() : nullptr;
    return s != nullptr ? PadTestButtons(s, mask) : 0u;
}
uint32_t CMsgShopBase::Repeated(uint32_t mask) const {
    const PadButtonState* s = listener != nullptr ? listener->GetInputState() : nullptr;
    return s != nullptr ? s->GetRepeat(mask, 30, 2) : 0u;
}
uint32_t CMsgShopBase::Held(uint32_t mask) const {
    const PadButtonState* s = listener != nullptr ? listener->GetInputState() : nullptr;
    return s != nullptr ? s->held & mask : 0u;
}
bool CMsgShopBase::ConfirmPressed() const {
    // The index comes from the button assignment and is checked before the shift, because a shift
    // by a negative amount or by 32 and more is undefined. Outside 0 to 31, confirm falls back to
    // button 0 and cancel to button 1.
    const int32_t b = ConfirmButtonIndex >= 0 && ConfirmButtonIndex < 32 ? ConfirmButtonIndex : 0;
    return Pressed(1u << b) != 0;
}
bool CMsgShopBase::CancelPressed() const {
    const int32_t b = CancelButtonIndex >= 0 && CancelButtonIndex < 32 ? CancelButtonIndex : 1;
    return Pressed(1u << b) != 0;
}
void CMsgShopBase::Cue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kShopCueVoice); }

int32_t CMsgShopBase::Money() const { return g_pSaveData != nullptr ? g_pSaveData->GetCounter(currencyCounter) : 0; }

// ---- the frame

void CMsgShopBase::Update() {
    stateTimer += frameStep;
    if (state >= 1 && state <= 12) UpdateCommon();
    using Handler = void (CMsgShopBase::*)();
    // The position in this table is the state number passed to SetState, so a handler cannot be
    // moved or inserted without renumbering the states used throughout the class.
    static constexpr Handler kHandlers[14] = {
        &CMsgShopBase::StateCreateFile,  &CMsgShopBase::StateWaitFile,    &CMsgShopBase::StateIntroMessage,
        &CMsgShopBase::StateWaitLayout,  &CMsgShopBase::StateStartList,   &CMsgShopBase::StateBrowse,
        &CMsgShopBase::StateCustom6,     &CMsgShopBase::StateCustom7,     &CMsgShopBase::StateConfirm,
        &CMsgShopBase::StateWaitPayment, &CMsgShopBase::StateCloseLayout, &CMsgShopBase::StateFinish,
        &CMsgShopBase::StateFinalMessage, &CMsgShopBase::StateClose,
    };
    if (state >= 0 && state < 14) (this->*kHandlers[state])();
    hoverTimer += frameStep;
    // Row icons are kept up to date from browsing to the payment wait. The test comes after the
    // handler, so it sees the state that the handler has just chosen.
    if (state >= 5 && state <= 9) {
        CollectRowIconIds();
        RefreshRowIcons();
    }
}

void CMsgShopBase::StateCreateFile() { SetState(1); }

void CMsgShopBase::StateWaitFile() {
    // A shop without a data file passes both tests and goes on at once. A file still loading is
    // asked again next frame.
    if (dataFile != nullptr && !dataFile->loaded) return;
    if (dataFile != nullptr && dataFile->result != 1) {
        // A file that failed to load (or held bad data) ends the window without opening anything.
        SetState(13);
        return;
    }
    // The order matters: the file is read first, the load callback can then act on what was read,
    // and BuildRows uses the outcome to choose the next state: 2 for a message before the list, 3
    // for the list directly, 12 for a message that ends the visit.
    ReadFile();
    if (onLoaded != nullptr) onLoaded();
    const int32_t next = BuildRows();
    if (CCCC* c = Conversation()) {
        // A shop that carries its total continues an earlier one, so that shop's result must
        // survive. m_shopState is 2 from here on; ExecuteTransaction turns it into 1 and
        // StateFinalMessage into 3.
        if ((shopFlags & eSHOP_FLAG_CARRY_TOTAL) == 0) c->ResetShopResult();
        c->m_shopState = 2;
    }
    SetState(next);
    if (next == 2 || next == 12) {
        if (talkWindowWasOpen == 0) TalkWindowCommand(eMessageOpen);
        TalkWindowCommand(eMessagePageEndOn);
        if (secondMessage != nullptr) TalkWindowCommand(eMessageNamePlateOn);
    } else if (next == 3) {
        SetMenuMode(1);
        OpenLayout();
        if (CActionShop* layout = Layout()) {
            layout->quantitySwitch = (shopFlags & eSHOP_FLAG_QUANTITY) != 0 ? 1 : 0;
            layout->specialListSwitch = IsGarbageJudge() || IsReward() || IsArmsRecovery() ? 1 : 0;
        }
    }
}

void CMsgShopBase::StateIntroMessage() {
    if (!ConfirmPressed() && !MouseClicked(0)) return;
    Cue(kShopCueMessageClosed);
    message = nullptr;
    OpenLayout();
    OnIntroConfirmed();
    SetMenuMode(1);
    TalkWindowCommand(eMessagePageEndOff);
    // Closes the talk window now if the shop opened it. One that was open before stays until
    // StateWaitLayout finds the layout ready, and StateFinish opens it again.
    if (talkWindowWasOpen == 0) TalkWindowCommand(eMessageClose);
    if (CActionMessage* w = TalkWindow()) w->m_choiceArrow = 0;
    SetState(3);
}

void CMsgShopBase::StateWaitLayout() {
    // Icons are requested once the layout is ready, and the talk window of a running conversation
    // is hidden at the same moment.
    if (!IsLayoutReady()) return;
    for (int32_t i = 0; i < kShopBagIcons; ++i) LoadBagIcon(i);
    LoadEquipIcons();
    if (talkWindowWasOpen != 0) TalkWindowCommand(eMessageClose);
    SetState(4);
}

void CMsgShopBase::StateStartList() {
    if (auto* batting = dynamic_cast<CActionMini18BattingCenter*>(GetActionById(kBattingCenterActionId)))
        batting->ResetLayoutIndicator();
    SetState(5);
    // -1 means that no row is selected yet. Navigate picks row 0 on the first direction press, or
    // by itself after half a second without one.
    cursor = -1;
    firstVisible = 0;
    hoverTimer = 0.0f;
    ResetTotal();
    normalCount = kindListCount = 0;
    OnCursorMoved();
    if (!KeepsGaugeShown()) {
        SetAlcoholGaugeHidden(1);
        gaugeVisible = 0;
    }
}

void CMsgShopBase::StateBrowse() {
    // Taken before AdjustQuantity can change the count, so that OnConfirmRow can tell whether its
    // own automatic choice has added a unit.
    const int32_t remembered = normalCount;
    Navigate();
    AdjustQuantity();
    // AdjustQuantity has to run first because it sets the two mouse flags: a click on the minus or
    // plus column changes a quantity and must not confirm the row as well.
    if (ConfirmPressed() || (MouseClicked(0) && mouseOverMinus == 0 && mouseOverPlus == 0))
        OnConfirmRow(remembered);
    else if (CancelPressed() || MouseClicked(1))
        OnCancel();
}

void CMsgShopBase::StateWaitPayment() {
    // Waits for the money board to stop rolling, but leaves once the timer passes one second's
    // worth of frames, so a board that keeps moving cannot hold the shop.
    if (stateTimer > ShopFramesPerSecond() || !IsMoneyBoardAnimating()) SetState(10);
}

void CMsgShopBase::StateCloseLayout() {
    // Runs every frame until all steps are done: Close is requested once, then the animation is
    // awaited, the gauge is shown again and the icon loads are awaited. The early returns make
    // later steps depend on earlier ones. Without a layout the first part is skipped.
    if (CActionShop* layout = Layout()) {
        if (!layout->IsClosing()) layout->Close();
        if (!layout->IsAnimationDone()) return;
    }
    if (gaugeVisible == 0) {
        gaugeVisible = 1;
        SetAlcoholGaugeHidden(0);
    }
    if (!AreIconsSettled()) return;
    // Another result leaves menu mode on for now; the destructor then pops it.
    if (GetCloseResult() == 0) SetMenuMode(0);
    SetState(11);
}

void CMsgShopBase::StateFinish() {
    if ((shopFlags & eSHOP_FLAG_FOOD) != 0) {
        // Clears both previews of both gauges, so that no planned dish remains visible on the
        // health and heat gauges after the shop.
        SetFoodPreview(1, 0.0f, 1);
        SetFoodPreview(1, 0.0f, 0);
        SetFoodPreview(2, 0.0f, 1);
        SetFoodPreview(2, 0.0f, 0);
    }
    if (talkWindowWasOpen != 0) TalkWindowCommand(eMessageOpen);
    SetState(13);
}

void CMsgShopBase::StateFinalMessage() {
    const PadButtonState* s = listener != nullptr ? listener->GetInputState() : nullptr;
    const int32_t b = ConfirmButtonIndex >= 0 && ConfirmButtonIndex < 32 ? ConfirmButtonIndex : 0;
    InputMouse* m = g_pInputMouse.load();
    const bool mouseHeld = MouseActive() && (m->GetButtonHeld(0) != 0 || m->GetButtonHeld(1) != 0);
    // Uses the repeat and held queries instead of a fresh press, so a mouse button that is already
    // down ends the message too. Cancel on the pad is not accepted here.
    const bool confirm = s != nullptr && s->GetRepeat(1u << b, 30, 2) != 0;
    if (!confirm && !mouseHeld) return;
    if (CCCC* c = Conversation()) c->m_shopState = 3;
    if (secondMessage != nullptr) TalkWindowCommand(eMessageNameCountDown);
    TalkWindowCommand(eMessagePageEndOff);
    if (talkWindowWasOpen == 0) TalkWindowCommand(eMessageClose);
    if (CActionMessage* w = TalkWindow()) w->m_choiceArrow = 0;
    Cue(kShopCueMessageClosed);
    message = nullptr;
    SetState(13);
}

void CMsgShopBase::StateClose() {
    // The icon loaders belong to this window until they are handed back, so it asks to be removed
    // only after each load has ended.
    if (AreIconsSettled()) readyToClose = 1;
}

bool CMsgShopBase::AreIconsSettled() {
    // A load that ended (delivered or failed) has settled; waiting for success would hold a window whose
    // icon file is missing open for ever.
    auto settled = [](const CFilePauseItem* l) { return l == nullptr || l->loaded; };
    for (const CFilePauseItem* l : bagIcons)
        if (!settled(l)) return false;
    for (const CFilePauseItem* l : equipIcons)
        if (!settled(l)) return false;
    for (const CFilePauseItem* l : rowIcons)
        if (!settled(l)) return false;
    return true;
}

// ---- the list

void CMsgShopBase::Navigate() {
    // Leaves the cursor at -1 for an empty list; below this point the list has at least one row.
    if (rows == nullptr || rowCount <= 0) {
        cursor = -1;
        firstVisible = 0;
        return;
    }
    const int32_t before = cursor;
    bool mouseChanged = false;
    const float fps = ShopFramesPerSecond();
    InputMouse* mouse = g_pInputMouse.load();
    if (MouseActive()) {
        // Hit areas of the list in its four layouts: the quantity list, its wider form for file
        // kind 14, one particular shop, and the narrow list; the values set here are for the
        // normal one.
        int32_t top = 136, left = 172, width = 924, height = 44, gap = 2;
        if ((shopFlags & eSHOP_FLAG_QUANTITY) != 0) {
            top = 121, left = 372, width = 725, height = 40, gap = 4;
            if (fileKind == 14) left = 170, width = 930;
        } else if (uint32_t(shopNumber) == kShopNarrowMouseShop) {
            top = 80, left = 175, width = 924, height = 44, gap = 2;
        } else if (UsesNarrowList()) {
            top = 152, left = 100, width = 446, height = 44, gap = 4;
        }
        int32_t hovered = -1;
        if (mouse->HitTestList(top, left, width, height, gap, kShopVisibleRows, &hovered) && hovered >= 0 &&
            firstVisible + hovered < rowCount && firstVisible + hovered != cursor) {
            cursor = firstVisible + hovered;
            mouseChanged = true;
        }
        // The wheel moves the cursor together with the visible part, so the selection stays on the
        // same line of the screen.
        if (mouse->WheelDown() > 0.0f && firstVisible + kShopVisibleRows < rowCount) {
            ++cursor, ++firstVisible;
            mouseChanged = true;
        } else if (mouse->WheelUp() > 0.0f && firstVisible > 0) {
            --cursor, --firstVisible;
            mouseChanged = true;
        }
    }
    const int32_t last = rowCount - 1;
    // After more than three seconds of holding a direction, the repeat moves by a whole page of
    // visible rows instead of one.
    const int32_t step = holdTimer > 3.0f * fps ? visibleRows : 1;
    // A fresh press wraps around and a repeat stops at the end: in a list of 10, pressing up on
    // row 0 goes to row 9, while holding it stays on row 0. With no row selected, either one just
    // selects row 0.
    if (Pressed(kShopPadUp) != 0) {
        if (cursor == -1) {
            cursor = 0;
        } else {
            scrollDirection = 1;
            cursor = cursor <= 0 ? last : cursor - 1;
        }
    } else if (Pressed(kShopPadDown) != 0) {
        if (cursor == -1) {
            cursor = 0;
        } else {
            scrollDirection = 2;
            cursor = cursor >= last ? 0 : cursor + 1;
        }
    } else if (Repeated(kShopPadUp) != 0) {
        cursor = cursor == -1 ? 0 : ClampCount(cursor - step, 0, last);
        scrollDirection = 1;
    } else if (Repeated(kShopPadDown) != 0) {
        cursor = cursor == -1 ? 0 : ClampCount(cursor + step, 0, last);
        scrollDirection = 2;
    } else if (Held(kShopPadUp | kShopPadDown) == 0 && cursor == -1 && hoverTimer > fps * 0.5f) {
        cursor = 0;
    }
    if (Held(kShopPadUp | kShopPadDown) != 0) {
        holdTimer = holdTimer + frameStep;
        // The timer is capped at a minute; the limit that matters is three seconds, and the cap
        // stops it from growing without end.
        if (holdTimer > 60.0f * fps) holdTimer = 60.0f * fps;
        if (holdTimer < 0.0f) holdTimer = 0.0f;
    } else {
        scrollDirection = 0;
        holdTimer = 0.0f;
    }
    if (cursor != before || mouseChanged) {
        hoverTimer = 0.0f;
        Cue(kShopCueMove);
        // Scrolls just far enough to show the cursor: with 8 visible rows from row 0 on, moving to
        // row 9 makes row 2 the first one.
        if (cursor < firstVisible) firstVisible = cursor;
        else if (cursor >= firstVisible + visibleRows) firstVisible = cursor - visibleRows + 1;
        if (firstVisible < 0) firstVisible = 0;
        message = rows[cursor].description;
        messageColour = -1;
        OnCursorMoved();
        UpdateFoodGauges();
    }
}

void CMsgShopBase::RebuildTotals() {
    // Starts from ResetTotal, not from 0, since a shop that carries its total has to keep the
    // amount of the earlier one. Units for the bag and for the kind list are counted apart because
    // the bag's space applies to the former alone.
    ResetTotal();
    normalCount = kindListCount = 0;
    for (int32_t i = 0; i < rowCount; ++i) {
        AddToTotal(rows[i].price, rows[i].count);
        if (rows[i].toKindList != 0)
            kindListCount += rows[i].count;
        else
            normalCount += rows[i].count;
    }
}

void CMsgShopBase::ClearOtherRows(ShopRow* keep) {
    for (int32_t i = 0; i < rowCount; ++i)
        if (&rows[i] != keep) {
            rows[i].count = 0;
            rows[i].order = 0;
        }
    RebuildTotals();
}

void CMsgShopBase::AdjustQuantity() {
    if (MouseActive()) {
        const bool wide = fileKind == 14;
        mouseOverMinus = MouseIn(121, wide ? 950 : 968, 35, 300) ? 1 : 0;
        mouseOverPlus = MouseIn(121, wide ? 1093 : 1063, 35, 300) ? 1 : 0;
    } else {
        mouseOverMinus = mouseOverPlus = 0;
    }
    ShopRow* row = CursorRow();
    // Rows that are no goods have no quantity. The mouse flags above are set before this return
    // because StateBrowse reads them in any case.
    if ((shopFlags & eSHOP_FLAG_QUANTITY) == 0 || row == nullptr || IsSpecialRow(*row)) return;
    const int32_t countBefore = row->count;
    const int32_t normalBefore = normalCount;
    const bool click = MouseClicked(0);
    int32_t wanted = countBefore;
    if (Repeated(kShopPadLeft) != 0 || (click && mouseOverMinus != 0)) {
        wanted = countBefore - 1;
    } else if (Repeated(kShopPadRight) != 0 || (click && mouseOverPlus != 0)) {
        if ((shopFlags & eSHOP_FLAG_SINGLE) != 0) ClearOtherRows(row);
        wanted = countBefore + 1;
    }
    int32_t stockLimit = kShopMaxQuantity, alreadyOwned = 0, cannotUse = 0;
    const int32_t limit = GetMaxQuantity(row, countBefore, &stockLimit, &alreadyOwned, &cannotUse);
    // Taking the last unit away is never refused, and without input a row with no units shows no
    // refusal either.
    if (wanted == 0) alreadyOwned = cannotUse = 0;
    const bool noSpace = (shopFlags & eSHOP_FLAG_BUY) != 0 && limit < wanted;
    // Example for buying: 2 empty bag slots, one unit of this row and one of another chosen. The
    // limit is 2 - 2 + 1 = 1, so a wish for 2 is cut back to 1 and reported as no space.
    row->count = int16_t(ClampCount(wanted, 0, limit));
    const bool changed = row->count != countBefore;
    // The order of the tests decides which reason is shown. Reaching the shop's own stock just
    // shows the description again, without a refusal.
    if (stockLimit < wanted) {
        message = row->description;
    } else if (alreadyOwned != 0) {
        Refuse(GetAlreadyOwnedText(), &CMsgShopBase::ShowAlreadyOwned);
    } else if (noSpace) {
        if (!shop_items::IsKindListItem(row->itemId)) Refuse(GetNoSpaceText(), &CMsgShopBase::ShowNoSpace);
    } else if (cannotUse != 0) {
        Refuse(GetCannotUseText(), &CMsgShopBase::ShowCannotUse);
    } else if (changed) {
        message = row->description;
        messageColour = -1;
    }
    if (changed) {
        Cue(kShopCueCount);
        RebuildTotals();
    }
    // A row takes its place in the order with its first unit and gives it up with its last one; more or
    // fewer units of a row already chosen keep its place (its items are recorded by that place).
    if (normalCount > normalBefore && row->order == 0) {
        row->order = uint16_t(GetMaxOrder() + 1);
    } else if (normalCount < normalBefore && row->count == 0 && row->order != 0) {
        // Closes the gap left by the row: of the places 1, 2 and 3, dropping 2 turns 3 into 2.
        // Places thus stay consecutive, and the next new row gets the highest place plus one.
        for (int32_t i = 0; i < rowCount; ++i)
            if (rows[i].order > row->order) --rows[i].order;
        row->order = 0;
    }
    UpdateFoodGauges();
}

void CMsgShopBase::Refuse(const char* text, void (CMsgShopBase::*show)()) {
    // Compares pointers, not characters: while the same refusal is already on display, the sound
    // and the text are not repeated. This works as long as the text getters return the same
    // pointer each time.
    if (text != nullptr && message == text) return;
    Cue(kShopCueRefuse);
    (this->*show)();
}

void CMsgShopBase::OnConfirmRow(int32_t previousNormalCount) {
    ShopRow* row = CursorRow();
    if (row == nullptr) return;
    const bool special = IsSpecialRow(*row);
    bool noSpace = false, noMoney = false;
    int32_t stockLimit = kShopMaxQuantity, alreadyOwned = 0, cannotUse = 0;
    // Confirming a row while nothing at all is chosen takes one unit of it, so a single item can
    // be bought without setting a quantity first. The unit is added only after the space, money
    // and usability tests.
    if (!special && normalCount == 0 && kindListCount == 0 && row->count == 0) {
        if ((shopFlags & eSHOP_FLAG_SINGLE) != 0) ClearOtherRows(row);
        const int32_t limit = GetMaxQuantity(row, 0, &stockLimit, &alreadyOwned, &cannotUse);
        if (limit == 0) {
            if ((shopFlags & eSHOP_FLAG_BUY) != 0) noSpace = true;
        } else if ((shopFlags & (eSHOP_FLAG_DEFER_PAYMENT | eSHOP_FLAG_FREE)) == 0 && Money() < row->price) {
            noMoney = true;
        } else if (cannotUse == 0) {
            AddToTotal(row->price, 1);
            if (row->toKindList != 0)
                ++kindListCount;
            else
                ++normalCount;
            ++row->count;
            if (normalCount > previousNormalCount) row->order = uint16_t(GetMaxOrder() + 1);
        }
        UpdateFoodGauges();
    }
    message = nullptr;
    int32_t next = 5;
    bool refused = true;
    // The reasons are tested in a fixed order, and the first match decides the message. The leave
    // row comes before them all, so leaving works whatever is chosen or affordable.
    if (row->itemId == kShopLeaveItem) {
        Cue(kShopCueRefuse);
        next = 10;
        refused = false;
    } else if (alreadyOwned != 0) {
        Cue(kShopCueRefuse);
        ShowAlreadyOwned();
    } else if (noSpace) {
        Cue(kShopCueRefuse);
        if (row->toKindList == 0) ShowNoSpace();
    } else if (cannotUse != 0) {
        Cue(kShopCueRefuse);
        ShowCannotUse();
    } else if (noMoney) {
        Cue(kShopCueRefuse);
        ShowNotEnoughMoney();
    } else if (normalCount == 0 && kindListCount == 0) {
        Cue(kShopCueRefuse);
        ShowNothingSelected();
    } else if ((shopFlags & (eSHOP_FLAG_SELL | eSHOP_FLAG_FREE)) == 0 && Money() < totalPrice) {
        Cue(kShopCueRefuse);
        ShowNotEnoughMoney();
    } else if (row->itemId != kShopCheckoutItem && (shopFlags & eSHOP_FLAG_CHECKOUT_ROW) != 0) {
        Cue(kShopCueAccept);
        cursor = rowCount - 1;
        if (cursor >= firstVisible + visibleRows) firstVisible = cursor - visibleRows + 1;
        message = rows[cursor].description;
        messageColour = -1;
        OnCursorMoved();
        UpdateFoodGauges();
        refused = false;
    } else {
        // BeginConfirm answers with the next state; 5 means that it stays in the list, which is
        // treated as a refusal.
        next = BeginConfirm();
        refused = next == 5;
    }
    // Without quantity mode a refusal undoes the choice: every row, so that the counts stay consistent.
    if (refused && (shopFlags & eSHOP_FLAG_QUANTITY) == 0) {
        for (int32_t i = 0; i < rowCount; ++i) {
            rows[i].count = 0;
            rows[i].order = 0;
        }
        ResetTotal();
        normalCount = kindListCount = 0;
        ResetFoodGauges(0);
    }
    choice = 0;
    SetState(next);
}

void CMsgShopBase::OnCancel() {
    // With no row selected, the first cancel selects row 0 instead of leaving. An empty list has
    // nothing to select, so it closes at once unless cancelling is disabled.
    if (cursor == -1) {
        if (rows != nullptr && rowCount > 0) {
            cursor = firstVisible = 0;
            message = rows[0].description;
            messageColour = -1;
        } else if ((shopFlags & eSHOP_FLAG_NO_CANCEL) == 0) {
            OnLeave();
            SetState(10);
        }
        return;
    }
    Cue(kShopCueRefuse);
    if ((shopFlags & eSHOP_FLAG_NO_CANCEL) != 0) return;
    message = nullptr;
    // With a leave row, cancel first jumps to it, and a second cancel on it closes the shop. That
    // row has to be at index 0.
    if ((shopFlags & eSHOP_FLAG_LEAVE_ROW) != 0 && cursor != 0) {
        cursor = firstVisible = 0;
        message = rows[0].description;
        messageColour = -1;
        OnCursorMoved();
    } else {
        OnLeave();
        SetState(10);
    }
}

// Returns how many units the row may hold in total, and reports through the pointers why the
// number is low. countBefore is what the row holds now: those units are part of normalCount and
// have to be added back, or the row would count against itself.
int32_t CMsgShopBase::GetMaxQuantity(ShopRow* row, int32_t countBefore, int32_t* stockLimit, int32_t* alreadyOwned,
                                     int32_t* cannotUse) {
    int32_t stock = kShopMaxQuantity, owned = 0, unusable = 0;
    int32_t limit = kShopMaxQuantity;
    if (row == nullptr) return 0;
    if ((shopFlags & eSHOP_FLAG_BUY) != 0) {
        if (row->toKindList != 0) {
            owned = shop_items::HasItem(kInventoryKindList, row->itemId) ? 1 : 0;
            limit = owned != 0 ? 0 : 1;
        } else {
            limit = shop_items::CountEmptySlots(kInventoryBag) - normalCount + countBefore;
        }
    } else if ((shopFlags & eSHOP_FLAG_SELL) != 0) {
        limit = row->owned;
    }
    if ((shopFlags & (eSHOP_FLAG_ORDER | eSHOP_FLAG_NO_MONEY | eSHOP_FLAG_FREE)) != 0) limit = 1;
    // Units of any other row block this one: with 3 chosen in all and 1 of them here, 2 belong to
    // others and the limit becomes 0.
    if ((shopFlags & eSHOP_FLAG_ONE_KIND) != 0 && normalCount - countBefore >= 1) limit = 0;
    // A stockLeft of 0 means that the shop sets no limit for the row, not that it is sold out.
    if (row->stockLeft != 0) {
        stock = row->stockLeft;
        if (limit > row->stockLeft) limit = row->stockLeft;
    }
    // Applies to food shops without the NO_EAT_CHECK flag, and just for the first unit of a row.
    // The dish is tested on top of what was ordered earlier and of the other rows chosen now, so a
    // dish that would help alone can still be refused.
    if ((shopFlags & (eSHOP_FLAG_FOOD | eSHOP_FLAG_NO_EAT_CHECK)) == eSHOP_FLAG_FOOD && countBefore == 0) {
        if (Fighter* player = GetPlayerFighter()) {
            DishSums sums;
            if (CCCC* c = Conversation())
                for (int32_t i = 0; i < c->m_shopItemCount && i < 64; ++i) sums.Add(c->m_shopItems[i], 1);
            for (int32_t i = 0; i < rowCount; ++i)
                if (&rows[i] != row && rows[i].count > 0) sums.Add(rows[i].itemId, rows[i].count);
            DishSums own;
            own.Add(row->itemId, 1);
            if (IsRestaurant()) {
                if (own.health != 0 && player->CanChangeHealth(own.health, sums.health) == 0) unusable = 1;
            } else if (IsBar()) {
                CProtagonistRecord* p = g_pSaveData != nullptr ? g_pSaveData->GetProtagonistRecord(4) : nullptr;
                if (own.meter != 0 && p != nullptr && !p->CanAddMeter(own.meter, sums.meter)) unusable = 1;
            } else {
                unusable = 1;
            }
            if (unusable != 0) limit = 0;
        }
    }
    if (stockLimit != nullptr) *stockLimit = stock;
    if (alreadyOwned != nullptr) *alreadyOwned = owned;
    if (cannotUse != nullptr) *cannotUse = unusable;
    // Without quantity mode the answer is 1 whatever limit was found, so a caller has to look at
    // alreadyOwned and cannotUse as well.
    if ((shopFlags & eSHOP_FLAG_QUANTITY) == 0) return 1;
    if (limit < 0) limit = 0;
    return limit > kShopMaxQuantity ? kShopMaxQuantity : limit;
}

int32_t CMsgShopBase::BeginConfirm() {
    if (CActionShop* layout = Layout()) layout->ShowConfirm();
    Cue(kShopCueAccept);
    return 8;
}

// choice is 1 for the left answer, which carries the deal out, and 0 for the right one, which
// declines. OnConfirmRow sets it to 0, so confirming twice in a row does not buy anything by
// itself. The pad is read after the mouse and wins when both point to different answers.
void CMsgShopBase::StateConfirm() {
    const int32_t before = choice;
    if (MouseActive()) {
        if (MouseIn(555, 421, 100, 45)) choice = 1;
        if (MouseIn(555, 600, 100, 45)) choice = 0;
    }
    if (Pressed(kShopPadLeft) != 0) choice = 1;
    if (Pressed(kShopPadRight) != 0) choice = 0;
    if (choice != before) Cue(kShopCueMove);
    const bool confirm = ConfirmPressed() || MouseClicked(0);
    const bool cancel = CancelPressed() || MouseClicked(1);
    if (confirm && choice == 1) {
        ExecuteTransaction();
        // Paid now: priced, neither deferred nor free (a free priced shop has no money to roll).
        if ((shopFlags & 0x200440u) == eSHOP_FLAG_PRICED) {
            Cue(kShopCuePurchase);
            SetState(9);
            if (CActionShop* layout = Layout()) layout->rollSwitch = 1;
        } else {
            Cue(kShopCueAccept);
            SetState(10);
        }
        declined = 0;
    } else if ((confirm || cancel) && choice == 0) {
        if (CActionShop* layout = Layout()) layout->HideConfirm();
        Cue(kShopCueRefuse);
        // With `declined` set, the refusal leads to state 7 with its own text; otherwise the list
        // comes back with the description of the current row.
        if (declined != 0) {
            message = GetDeclinedText();
            SetState(7);
        } else {
            // Without quantity mode the row was chosen by the confirm press itself, so declining
            // has to take it back. In quantity mode the chosen amounts stay.
            if ((shopFlags & eSHOP_FLAG_QUANTITY) == 0) {
                totalPrice = 0;
                normalCount = kindListCount = 0;
                if (ShopRow* row = CursorRow()) {
                    row->count = 0;
                    row->order = 0;
                }
            }
            ShopRow* row = CursorRow();
            message = row != nullptr ? row->description : nullptr;
            SetState(5);
        }
        messageColour = -1;
        OnConfirmDeclined();
    } else if (cancel && choice == 1) {
        Cue(kShopCueRefuse);
        choice = 0;
    }
}

void CMsgShopBase::ExecuteTransaction() {
    transactionDone = 1;
    OnBeforeTransaction();
    // Money moves here when the shop has prices and payment is neither deferred nor free: selling
    // adds the total and buying subtracts it.
    if ((shopFlags & 0x200440u) == eSHOP_FLAG_PRICED && g_pSaveData != nullptr) {
        const int32_t amount = (shopFlags & eSHOP_FLAG_SELL) != 0 ? totalPrice : -totalPrice;
        g_pSaveData->AddCounter(currencyCounter, amount, 0x10000000u, 0, 4);
    }
    // 0xFFFF means that the shop has no sales counter. Otherwise each row adds its count times its
    // unit amount: 3 units of 2 add 6.
    if (salesCounter != 0xFFFF)
        for (int32_t i = 0; i < rowCount; ++i)
            if (rows[i].count > 0) CScenarioState::AddCounter(salesCounter, rows[i].count * rows[i].unitAmount);
    TransferItems();
    CCCC* c = Conversation();
    if (c == nullptr) return;
    c->m_shopState = 1;
    // Reports the items in the order in which they were chosen, not in list order. A row is
    // reported once, whatever its count, and a row without a place is not reported. Places start
    // at 1, as 0 means none.
    const int32_t maxOrder = GetMaxOrder();
    for (int32_t o = 1; o <= maxOrder; ++o)
        for (int32_t i = 0; i < rowCount; ++i)
            if (rows[i].order == o && rows[i].count > 0) {
                c->AddShopResult(rows[i].itemId);
                break;
            }
    // ResetTotal reads this value in a following shop that carries the total.
    c->lastTotal = totalPrice;
    if ((shopFlags & eSHOP_FLAG_DEFER_PAYMENT) != 0)
        FormatLargeNumber(c->paramTexts[0], sizeof c->paramTexts[0], totalPrice, currencyCounter, false);
}

void CMsgShopBase::TransferItems() {
    if ((shopFlags & (eSHOP_FLAG_BUY | eSHOP_FLAG_SELL)) == 0) return;
    for (int32_t i = 0; i < rowCount; ++i) {
        ShopRow& row = rows[i];
        if (IsSpecialRow(row)) continue;
        for (int32_t u = 0; u < row.count; ++u) {
            if ((shopFlags & eSHOP_FLAG_BUY) != 0) {
                const int32_t list = row.toKindList != 0 ? kInventoryKindList : kInventoryBag;
                const int32_t slot = shop_items::AddOne(list, row.itemId);
                if (slot >= 0 && list == kInventoryBag) LoadBagIcon(slot);
            } else {
                // The entry is looked up again for each unit, because removing the previous one
                // may have emptied it. The slot number is taken before the removal, and the icon
                // goes once the entry's item has become 0.
                InventoryEntry* e = shop_items::FindItem(row.rowKind, row.itemId);
                const int32_t slot = row.rowKind == kInventoryBag ? shop_items::EntryIndex(kInventoryBag, e) : -1;
                if (shop_items::RemoveOne(e) && slot >= 0 && e->item == 0) ReleaseBagIcon(slot);
            }
        }
    }
}

void CMsgShopBase::ResetTotal() {
    CCCC* c = Conversation();
    totalPrice = (shopFlags & eSHOP_FLAG_CARRY_TOTAL) != 0 && c != nullptr ? c->lastTotal : 0;
}

void CMsgShopBase::AddToTotal(int32_t price, int32_t units) {
    const int64_t cap = CSaveData::GetCounterCap(currencyCounter);
    for (int32_t u = 0; u < units; ++u) {
        // Units are added one by one in 64 bits and kept between 0 and the counter's cap: with a
        // cap of 1,000, a total of 900 and a price of 60, three units give 960, 1,000 and 1,000.
        int64_t t = int64_t(totalPrice) + price;
        if (t > cap) t = cap;
        if (t < 0) t = 0;
        totalPrice = int32_t(t);
    }
}

int32_t CMsgShopBase::GetMaxOrder() const {
    int32_t m = 0;
    for (int32_t i = 0; i < rowCount; ++i)
        if (rows[i].order > m) m = rows[i].order;
    return m;
}

// Shows two previews per gauge: the sum of earlier orders and chosen rows, and the dish under the
// cursor. The latter is left at 0 once its row is chosen, as it is then part of the first sum.
void CMsgShopBase::UpdateFoodGauges() {
    if ((shopFlags & eSHOP_FLAG_FOOD) == 0) return;
    DishSums chosen;
    if (CCCC* c = Conversation())
        for (int32_t i = 0; i < c->m_shopItemCount && i < 64; ++i) chosen.Add(c->m_shopItems[i], 1);
    for (int32_t i = 0; i < rowCount; ++i)
        if (rows[i].count > 0) chosen.Add(rows[i].itemId, 1);
    DishSums atCursor;
    if (ShopRow* row = CursorRow())
        if (row->count == 0) atCursor.Add(row->itemId, 1);
    SetFoodPreview(1, float(chosen.health), 1);
    SetFoodPreview(1, float(atCursor.health), 0);
    SetFoodPreview(2, float(chosen.heat), 1);
    SetFoodPreview(2, float(atCursor.heat), 0);
}

void CMsgShopBase::ResetFoodGauges(int32_t force) {
    if ((shopFlags & eSHOP_FLAG_FOOD) == 0) return;
    CCCC* c = Conversation();
    // Dishes ordered earlier in the conversation still count, so the previews are recomputed
    // instead of cleared, unless the caller forces it.
    if (force == 0 && c != nullptr && c->m_shopItemCount > 0) {
        UpdateFoodGauges();
        return;
    }
    SetFoodPreview(1, 0.0f, 1);
    SetFoodPreview(1, 0.0f, 0);
    SetFoodPreview(2, 0.0f, 1);
    SetFoodPreview(2, 0.0f, 0);
}

void CMsgShopBase::SetMenuMode(int32_t on) {
    // Entering twice or leaving twice is ignored, which keeps pushes and pops paired on the action
    // manager's stacks.
    if ((shopFlags & eSHOP_FLAG_NO_MONEY) != 0 || menuModeOn == on) return;
    if (g_pActionManager != nullptr) {
        if (on != 0) {
            g_pActionManager->PushModeRequest(kMenuGameMode);
            g_pActionManager->PushRequest(kMenuGameSpeed);
        } else {
            g_pActionManager->PushClearRequest();
            g_pActionManager->PushModeRequest(kModePop);
        }
    }
    menuModeOn = on;
}

// ---- refusal texts

void CMsgShopBase::ShowNotEnoughMoney() {
    // Shows no text of its own: it clears the line and its colour. The other refusals below do the
    // same through this method.
    message = nullptr;
    messageColour = -1;
}
void CMsgShopBase::ShowNoSpace() { ShowNotEnoughMoney(); }
void CMsgShopBase::ShowCannotUse() { ShowNotEnoughMoney(); }
void CMsgShopBase::ShowNothingSelected() { ShowNotEnoughMoney(); }
const char* CMsgShopBase::GetAlreadyOwnedText() {
    // The string table's text, or the built-in one while the table holds none.
    return BoundOrBuiltIn(AlreadyOwnedText, kAlreadyOwnedText);
}
void CMsgShopBase::ShowAlreadyOwned() {
    message = GetAlreadyOwnedText();
    // The refusal gets a colour of its own; -1 is what the ordinary descriptions set.
    messageColour = int32_t(GetUiColor(6));
}

// ---- icons and names

void CMsgShopBase::ReleaseBagIcon(int32_t slot) {
    if (slot < 0 || slot >= kShopBagIcons) return;
    HandIconBack(bagIcons[slot]);
}

void CMsgShopBase::LoadBagIcon(int32_t slot) {
    if (slot < 0 || slot >= kShopBagIcons) return;
    // The old loader is given back first, so the slot cannot lose track of it. An empty bag slot
    // ends with no loader, which AreIconsSettled takes as settled.
    ReleaseBagIcon(slot);
    InventoryEntry* e = g_pSaveData != nullptr ? g_pSaveData->GetInventoryEntry(kInventoryBag, uint32_t(slot), 0, 4)
                                               : nullptr;
    if (e == nullptr || e->item == 0) return;
    bagIcons[slot] = CreateItemIcon(e->item);
}

void CMsgShopBase::LoadEquipIcons() {
    for (int32_t j = 0; j < kShopEquipIcons; ++j) {
        HandIconBack(equipIcons[j]);
        InventoryEntry* e = g_pSaveData != nullptr ? g_pSaveData->GetProtagonistEquip(j, 4) : nullptr;
        // An equipment place that refers to the bag's reserved empty entry counts as empty and
        // gets no icon.
        if (e != nullptr && e->item != 0 && e != g_pSaveData->Bag(game_data::kEmptySlotEntry))
            equipIcons[j] = CreateItemIcon(e->item);
    }
}

void CMsgShopBase::SetProtagonistName() {
    int32_t p = GetCurrentProtagonist();
    // An index outside 0 to 3 uses the first name, so the table is not read beyond its entries.
    if (p < 0 || p > 3) p = 0;
    secondMessage = ProtagonistNameTexts[p];
}

InventoryEntry* CMsgShopBase::FindItemInLists(uint16_t itemId, int32_t* list) {
    // The lists are searched in this order and the first hit wins, so an item in both bag and
    // storage is reported from the bag. When nothing is found the list number is 5, which stands
    // for none of them.
    for (int32_t kind : {kInventoryBag, kInventoryStorage, kInventoryKindList})
        if (InventoryEntry* e = shop_items::FindItem(kind, itemId)) {
            if (list != nullptr) *list = kind;
            return e;
        }
    if (list != nullptr) *list = 5;
    return nullptr;
}

int32_t CMsgShopBase::CountOwned(const ShopRow& row) {
    using namespace shop_items;
    // Rewards count all three lists. Otherwise an item for the kind list counts as 0 or 1, and
    // anything else is the sum of bag and storage.
    if (IsReward())
        return CountItem(kInventoryBag, row.itemId) + CountItem(kInventoryStorage, row.itemId) +
               CountItem(kInventoryKindList, row.itemId);
    if (row.toKindList != 0) return HasItem(kInventoryKindList, row.itemId) ? 1 : 0;
    return CountItem(kInventoryBag, row.itemId) + CountItem(kInventoryStorage, row.itemId);
}

// For callers without a shop object; nothing happens while the layout action does not exist. The
// offset lasts until it is changed, and the next shop's constructor sets it back to 0.
void SetShopOffsetA(float x, float y) {
    if (auto* layout = dynamic_cast<CActionShop*>(GetActionById(kShopLayoutActionId))) layout->SetOffsetA(x, y);
}
void SetShopOffsetB(float x, float y) {
    if (auto* layout = dynamic_cast<CActionShop*>(GetActionById(kShopLayoutActionId))) layout->SetOffsetB(x, y);
}

#include "src/pause/pause_item.h"

#include <algorithm>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/player_loadout.h"
#include "src/cse/layout.h"
#include "src/item_inventory.h"
#include "src/menu/item_window.h"
#include "src/pause/pause_item_rules.h"
#include "src/pause/pause_sound.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace {
namespace item_page {

constexpr int32_t kListenerRow = 7;
constexpr int32_t kItemExpansionId = 201;

SlotKind KindOfItem(uint16_t item) {
    if (IsWeaponItem(item)) return SlotKind::kWeapon;
    if (IsBodyArmourItem(item)) return SlotKind::kBody;
    if (IsAccessoryItem(item)) return SlotKind::kAccessory;
    return SlotKind::kNone;
}

bool Empty(const InventoryEntry* r) { return r == nullptr || r->item == 0; }

bool Locked() { return IsEquipmentLocked() || IsEquipmentChangeBarred(); }

}  // namespace item_page
}  // namespace

CPauseItem::CPauseItem() { COwnedSIXAXISListener::Attach(&m_listener, 0, item_page::kListenerRow); }

CPauseItem::~CPauseItem() {
    if (m_opened != 0) Close();
    COwnedSIXAXISListener::Release(&m_listener);
}

InventoryEntry* CPauseItem::SlotRecord(int32_t slot) { return GetInventorySlot(kInventoryEquip, slot, 4); }

CActionItemWindow* CPauseItem::Bag() const { return dynamic_cast<CActionItemWindow*>(GetActionById(kItemWindowActionId)); }

void CPauseItem::Open() {
    m_firstFrame = 1;
    m_opened = 1;
    if (m_layout == nullptr) m_layout = new CCSEObjAll("pjs_pause_item", 1);
    m_column = m_row = 0;
    m_heldRecord = nullptr;
    m_heldSlot = -1;
    m_iconsDirty = 1;
    m_moveSlotA = m_moveSlotB = -1;
    m_stateBits = kOpening;
}

void CPauseItem::Close() {
    m_opened = 0;
    delete m_layout;
    m_layout = nullptr;
    if (CActionBase* expansion = GetActionById(item_page::kItemExpansionId)) {
        PlayPauseCue(kPauseCueCancel);
        expansion->Kill();
    }
    if (CActionItemWindow* bag = Bag()) bag->DestroyNow();
}

uint32_t CPauseItem::Modes() const {
    const CActionItemWindow* bag = Bag();
    return bag != nullptr ? bag->modeFlags & CActionItemWindow::kModeMask : 0;
}

void CPauseItem::ClearModes() {
    if (CActionItemWindow* bag = Bag()) bag->modeFlags &= ~CActionItemWindow::kModeMask;
}

void CPauseItem::StartLeave() {
    m_stateBits |= kClosing;
    if (m_layout == nullptr || !m_layout->IsBuilt()) return;
    if (CSEObj* panel = m_layout->GetObj(1)) panel->SetAnim(panel->m_animId == 1 ? 2 : 6, 0);
}

void CPauseItem::Update() {
    if (m_iconsDirty != 0) {
        m_iconsDirty = 0;
        if (Bag() == nullptr) {
            if (auto* bag = dynamic_cast<CActionItemWindow*>(CreateAction(kItemWindowActionId, nullptr))) bag->SetMode(0);
        }
    }
    if (m_layout != nullptr && !m_layout->IsBuilt() && m_layout->Setup(1) == 0) return;
    CActionItemWindow* bag = Bag();
    if ((m_stateBits & kOpening) != 0) {
        CSEObj* panel = m_layout != nullptr ? m_layout->GetObj(1) : nullptr;
        if (panel == nullptr || panel->IsFinished()) m_stateBits &= ~kOpening;
        return;
    }
    if (bag != nullptr && bag->closeRequest != 0 && (m_stateBits & kClosing) == 0) StartLeave();
    if ((m_stateBits & kClosing) != 0) {
        if (bag != nullptr) bag->BeginClose();
        CSEObj* panel = m_layout != nullptr ? m_layout->GetObj(1) : nullptr;
        if (panel == nullptr || panel->IsFinished()) {
            m_stateBits &= ~kClosing;
            m_stateBits |= kClosed;
        }
        return;
    }
    if (bag != nullptr && bag->focus != 0) {
        HandleBagEvents();
        return;
    }
    int32_t words[4];
    GuideWords(words);
    SubmitPauseGuide(words[0], words[1], words[2], words[3]);
    HandlePanelInput(ReadPauseInput(m_listener));
    if (bag != nullptr && bag->focus == 0) {
        const InventoryEntry* r = SlotRecord(CursorSlot());
        bag->ShowItemPreview(r != nullptr ? r->item : 0);
    }
}

void CPauseItem::HandOver(int32_t column, int32_t row, InventoryEntry* record) {
    if (CActionItemWindow* bag = Bag()) bag->FocusCell(column, row, record);
}

void CPauseItem::HandleBagEvents() {
    CActionItemWindow* bag = Bag();
    if (bag == nullptr) return;
    if (bag->iconsChanged != 0) {
        bag->iconsChanged = 0;
        m_iconsDirty = 1;
    }
    if (bag->exchangeDone != 0) {
        m_moveSlotA = bag->iconMoveFrom;
        m_moveSlotB = bag->iconMoveTo;
        bag->exchangeDone = 0;
        bag->modeFlags &= ~CActionItemWindow::kModeMask;
        m_iconsDirty = 1;
    }
    if ((bag->modeFlags & CActionItemWindow::kModeMask) != 0 && !item_page::Empty(bag->held)) {
        for (int32_t i = 0; i < 6; ++i)
            if (SlotRecord(i) == bag->held) {
                m_heldRecord = bag->held;
                m_heldSlot = i;
                m_column = i % 3;
                m_row = i / 3;
                break;
            }
    }
    if ((bag->exitFlags & CActionItemWindow::kExitLeft) != 0) EnterFromBag(true);
    else if ((bag->exitFlags & CActionItemWindow::kExitRight) != 0) EnterFromBag(false);
}

void CPauseItem::EnterFromBag(bool fromLeftEdge) {
    CActionItemWindow* bag = Bag();
    bag->exitFlags = 0;
    bag->focus = 0;
    m_bagColumn = bag->column;
    m_bagRow = bag->row;
    m_column = fromLeftEdge ? 2 : 0;
    m_row = m_bagRow < 2 ? 0 : 1;
    if ((bag->modeFlags & CActionItemWindow::kModeEquipPick) == 0) return;
    m_heldRecord = bag->held;
    m_heldSlot = -1;
    const SlotKind kind = item_page::KindOfItem(m_heldRecord != nullptr ? m_heldRecord->item : 0);
    auto firstEmpty = [](int32_t a, int32_t b) {
        for (int32_t s = a; s <= b; ++s)
            if (item_page::Empty(SlotRecord(s))) return s;
        return a;
    };
    int32_t slot = -1;
    if (fromLeftEdge) slot = kind == SlotKind::kWeapon ? 2 : kind == SlotKind::kBody ? 3 : kind == SlotKind::kAccessory ? 5 : -1;
    else slot = kind == SlotKind::kWeapon ? firstEmpty(0, 2) : kind == SlotKind::kBody ? 3 : kind == SlotKind::kAccessory ? firstEmpty(4, 5) : -1;
    if (slot >= 0) {
        m_column = slot % 3;
        m_row = slot / 3;
    }
    for (int32_t i = 0; i < 6; ++i)
        if (SlotRecord(i) == m_heldRecord && !item_page::Empty(m_heldRecord)) {
            m_heldSlot = i;
            m_column = i % 3;
            m_row = i / 3;
            break;
        }
}

void CPauseItem::HandlePanelInput(const PauseInput& in) {
    CActionItemWindow* bag = Bag();
    const uint32_t modes = Modes();
    const SlotKind heldKind = item_page::KindOfItem(m_heldRecord != nullptr ? m_heldRecord->item : 0);
    int32_t a = 0, b = 2;
    if (modes != 0 && heldKind == SlotKind::kBody) a = b = 0;
    else if (modes != 0 && heldKind == SlotKind::kAccessory) a = 1, b = 2;
    const int32_t n = b - a + 1;
    const int32_t enterRow = m_row == 0 ? std::min(m_bagRow, 1) : std::max(m_bagRow, 2);
    if (in.cancel) {
        PlayPauseCue(kPauseCueCancel);
        if (modes != 0) {
            if ((modes & CActionItemWindow::kModeEquipPick) != 0) HandOver(m_bagColumn, m_bagRow, nullptr);
            ClearModes();
        } else {
            StartLeave();
        }
        return;
    }
    const bool handModes = modes == 0 || modes == CActionItemWindow::kModeItemCell;
    if (in.Pressed(kPadMenuLeft)) {
        PlayPauseCue(kPauseCueCursor);
        if (m_column == a && handModes) {
            HandOver(4, enterRow, modes == 0 ? nullptr : m_heldRecord);
            return;
        }
        m_column = ((m_column - a) - 1 + n) % n + a;
    } else if (in.Pressed(kPadMenuRight)) {
        PlayPauseCue(kPauseCueCursor);
        if (m_column == b && handModes) {
            HandOver(0, enterRow, modes == 0 ? nullptr : m_heldRecord);
            return;
        }
        m_column = ((m_column - a) + 1 + n) % n + a;
    } else if (in.Repeated(kPadMenuLeft) || in.Repeated(kPadMenuRight)) {
        const bool left = in.Repeated(kPadMenuLeft);
        if (!((left ? m_column == a : m_column == b) && handModes)) {
            PlayPauseCue(kPauseCueCursor);
            m_column = ((m_column - a) + (left ? -1 : 1) + n) % n + a;
        }
    }
    if (in.Pressed(kPadMenuUp | kPadMenuDown)) {
        PlayPauseCue(kPauseCueCursor);
        if (modes == 0) m_row ^= 1;
    }
    const int32_t slot = CursorSlot();
    InventoryEntry* record = SlotRecord(slot);
    if (in.Pressed(kFaceButton4)) {
        if (!item_page::Locked() && modes == 0 && !item_page::Empty(record)) {
            RemoveFlow(slot);
        }
        return;
    }
    if (in.Pressed(kFaceButton3)) {
        if (item_page::Locked()) return;
        if ((modes & kModeRearrangeSlot) == 0) {
            if (modes != 0 || item_page::Empty(record)) return;
            PlayPauseCue(kPauseCueDecide);
            m_heldRecord = record;
            if (bag != nullptr) {
                bag->modeFlags |= kModeRearrangeSlot;
                bag->SelectHeld(record);
            }
            m_heldSlot = slot;
        } else if (KindFitsSlot(heldKind, slot)) {
            PlayPauseCue(kPauseCueDecide);
            PlaceFlow(slot);
        }
        return;
    }
    if (in.confirm) {
        if (item_page::Locked()) return;
        if ((modes & CActionItemWindow::kModeEquipPick) == 0) {
            if (modes != 0) return;
            PlayPauseCue(kPauseCueDecide);
            if (bag != nullptr) {
                if (item_page::Empty(record)) {
                    bag->modeFlags |= CActionItemWindow::kModeEmptyCell;
                    bag->targetSlot = slot;
                } else {
                    bag->modeFlags |= CActionItemWindow::kModeItemCell;
                }
                bag->SelectHeld(record);
            }
            m_heldRecord = record;
            m_heldSlot = slot;
            HandOver(0, 0, record);
        } else if (record == m_heldRecord) {
            PlayPauseCue(kPauseCueDecide);
            RemoveFlow(slot);
            HandOver(m_bagColumn, m_bagRow, nullptr);
            ClearModes();
        } else if (KindFitsSlot(heldKind, slot)) {
            PlayPauseCue(kPauseCueDecide);
            PlaceFlow(slot);
        }
    }
}

void CPauseItem::RemoveFlow(int32_t slot) {
    UnequipPlayerItem(slot, 0);
    const uint32_t style = GetPlayerBattleStyle();
    const uint32_t after = StyleAfterRemove(style, slot);
    if (after != style) SetPlayerBattleStyle(after);
    m_moveSlotA = slot;
    m_iconsDirty = 1;
}

void CPauseItem::PlaceFlow(int32_t target) {
    const int32_t from = m_heldSlot;
    InventoryEntry* displaced = SlotRecord(target);
    InventoryEntry* held = m_heldRecord;
    if (from < 0) {
        m_moveSlotA = target;
        HandOver(m_bagColumn, m_bagRow, nullptr);
    } else {
        m_moveSlotA = target;
        m_moveSlotB = from;
    }
    const uint32_t style = GetPlayerBattleStyle();
    const uint32_t after = StyleAfterPlace(style, target, from, item_page::Empty(displaced), item_page::Empty(held));
    if (g_pSaveData != nullptr) {
        if (held != nullptr) g_pSaveData->SetEquipSlot(target, held, 4);
        if (from >= 0 && displaced != nullptr) g_pSaveData->SetEquipSlot(from, displaced, 4);
    }
    if (from < 0) m_heldRecord = displaced;
    if (after != style) SetPlayerBattleStyle(after);
    ClearModes();
    m_iconsDirty = 1;
}

void CPauseItem::GuideWords(int32_t words[4]) const {
    words[0] = words[1] = words[2] = words[3] = 0;
    words[1] = 15;
    if (item_page::Locked()) return;
    const uint32_t modes = Modes();
    const InventoryEntry* record = SlotRecord(CursorSlot());
    const bool empty = item_page::Empty(record);
    if (modes == 0) {
        words[0] = 61;
        if (!empty) words[2] = 60, words[3] = 38;
    } else if (modes == kModeRearrangeSlot) {
        if (empty) words[0] = 61;
        words[2] = 60;
    } else if ((modes & CActionItemWindow::kModeEquipPick) != 0) {
        words[0] = !empty && record == m_heldRecord ? 38 : 59;
    } else if (empty) {
        words[0] = 61;
    }
}

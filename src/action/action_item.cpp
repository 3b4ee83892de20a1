// The item HUD action, the bag window of the pause item page, the item-get window and the item exchange
// window.
#include "src/menu/action_item.h"

#include <algorithm>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/player_loadout.h"
#include "src/action/static_values.h"
#include "src/cse/cse_resident.h"
#include "src/item_inventory.h"
#include "src/menu/item_exchange.h"
#include "src/menu/item_get_window.h"
#include "src/menu/item_small_windows.h"
#include "src/menu/item_window.h"
#include "src/pause/pause_item_rules.h"
#include "src/pause/pause_layout.h"
#include "src/action/action_message.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "port/button_assignment.h"
#include "src/save_data/game_data.h"
#include "src/save_data/save_data.h"
#include "src/scene/draw_node.h"
#include "src/util/number_text.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
constexpr int32_t kItemWindowCueCategory = 0;
constexpr int32_t kExchangeParentActionId = 1;
constexpr uint32_t kItemWindowListenerRow = 7;

void PlayItemCue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kItemWindowCueCategory); }
}  // namespace

// ---- item action

void RequestItemWindowText(const char* name, int32_t v0, int32_t v1, int32_t v2, int32_t v3) {
    // With the item action alive the text goes straight to it. Otherwise it is parked, and the bit
    // set last tells CActionItem::Update to pick it up. There is room for one request, so a second
    // one made before that replaces the first.
    if (auto* item = dynamic_cast<CActionItem*>(GetActionById(kItemActionId))) {
        item->ShowText(name, v0, v1, v2, v3);
        return;
    }
    ItemWindowRequest& parked = PendingItemWindowRequest;
    parked.Reset();
    std::strncpy(parked.name, name != nullptr ? name : "", sizeof parked.name - 1);
    parked.values[0] = v0;
    parked.values[1] = v1;
    parked.values[2] = v2;
    parked.values[3] = v3;
    g_ItemStateWord |= kItemStateRequestPending;
}

void ShowHeldItemIcon(int32_t heldMask) {
    // Same hand-over as the text, but with its own bit and variable, so a text and a held icon can
    // wait side by side without disturbing each other.
    if (auto* item = dynamic_cast<CActionItem*>(GetActionById(kItemActionId))) {
        item->SetHeldIcon(heldMask);
        return;
    }
    g_PendingHeldMask = heldMask;
    g_ItemStateWord |= kItemStateHeldIconPending;
}

void SetBattleHudItemShown(int32_t shown) {
    // Unlike the text and the held icon, this value is not parked: without an item action the call
    // has no effect, and the caller has to repeat it once the action exists.
    if (auto* item = dynamic_cast<CActionItem*>(GetActionById(kItemActionId))) item->m_battleItemShown = shown;
}

void SetArenaStyleIndicator(int32_t style) {
    if (auto* item = dynamic_cast<CActionItem*>(GetActionById(kItemActionId))) item->m_arenaStyle = style;
}

// Matches the whole mask, not single bits: 0x4000 gives pattern 1 and 0x8000 gives 0, while 0 or a
// combination such as 0x5000 falls through to 3.
int32_t CActionItem::HeldIconOf(int32_t heldMask) {
    switch (heldMask) {
        case 0x4000: return 1;
        case 0x8000: return 0;
        case 0x1000: return 2;
        default: return 3;
    }
}

void CActionItem::SetHeldIcon(int32_t heldMask) { m_heldIcon = HeldIconOf(heldMask); }

void CActionItem::SetDirectionStyle(int32_t key) {
    // Any other key leaves the last accepted style in place.
    if (key == 0x1000 || key == 0x4000 || key == 0x8000) m_directionStyle = key;
}

void CActionItem::ShowText(const char* name, int32_t v0, int32_t v1, int32_t v2, int32_t v3) {
    m_shown.Reset();
    // The name is passed as an argument, so a percent sign in it prints as it is. The precision
    // cuts it to the buffer size less one, and null becomes an empty name.
    std::snprintf(m_shown.name, sizeof m_shown.name, "%.*s", int(sizeof m_shown.name) - 1, name != nullptr ? name : "");
    m_shown.values[0] = v0;
    m_shown.values[1] = v1;
    m_shown.values[2] = v2;
    m_shown.values[3] = v3;
}

CActionItem::CActionItem(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionCseReloadBase(id, priority, heap, parent) {
    m_layout.Create(kLayoutName, 1);
}

void CActionItem::CreateDrawNode() { new CDrawBase(this, nullptr, kItemWindowDrawPass, 1); }

void CActionItem::FormatWeaponCount(char* out, size_t size) const {
    // A weapon with a use limit shows uses over limit, so 3 and 10 give "3/10". With a limit of 0
    // or less the durability is shown alone.
    if (weaponUseCount > 0)
        std::snprintf(out, size, "%d/%d", weaponUses, weaponUseCount);
    else
        std::snprintf(out, size, "%d", weaponDurability);
}

void CActionItem::Draw() {
    if (!m_layout.IsBuilt()) return;
    // The weapon panel needs all three: a weapon name, the battle HUD switch on, and the heat
    // action flag clear. Visibility is worked out again on every draw, so a change in any of them
    // shows without a separate refresh.
    const bool weaponShown = weaponName[0] != '\0' && m_battleItemShown != 0 && (m_flags & kFlagHeatActionHud) == 0;
    m_layout.SetHidden(kWeaponObject, weaponShown ? 0 : 1);
    m_layout.SetHidden(kNameObject, m_shown.name[0] != '\0' ? 0 : 1);
    if (weaponShown) {
        m_layout.Print(kWeaponObject, CseNodeId(0, 0, kWeaponNameNode), weaponName);
        char count[32];
        FormatWeaponCount(count, sizeof count);
        m_layout.Print(kWeaponObject, CseNodeId(0, 0, kWeaponCountNode), count);
    }
    m_layout.Print(kNameObject, CseNodeId(0, 0, kNameNode), m_shown.name);
}

void CActionItem::Update() {
    // Step is called once per update until it reports the layout ready, and not again after that.
    if (!m_layoutReady) m_layoutReady = m_layout.Step();
    // The pattern is set before the parked requests are taken below, so a held icon that arrives
    // in this update reaches the panel in the next one.
    if (CSEObj* panel = m_layout.Obj(kWeaponObject)) panel->SetNodePattern(CseNodeId(0, 0, kHeldIconNode), float(m_heldIcon));
    // Clearing the bit after use matters: left set, it would write the emptied request over
    // whatever text is shown, on every update.
    if ((g_ItemStateWord & kItemStateRequestPending) != 0) {
        const ItemWindowRequest& parked = PendingItemWindowRequest;
        ShowText(parked.name, parked.values[0], parked.values[1], parked.values[2], parked.values[3]);
        PendingItemWindowRequest.Reset();
        g_ItemStateWord &= ~kItemStateRequestPending;
    }
    if ((g_ItemStateWord & kItemStateHeldIconPending) != 0) {
        SetHeldIcon(g_PendingHeldMask);
        g_ItemStateWord &= ~kItemStateHeldIconPending;
    }
    // A one-shot request to read the held mask again from the save data. It runs after the parked
    // mask, so when both are due in one update the save data decides the icon.
    if ((m_flags & kFlagReapplyEquipment) != 0) {
        m_flags &= ~kFlagReapplyEquipment;
        if (g_pSaveData != nullptr) SetHeldIcon(g_pSaveData->GetHeldMask());
        m_iconsChanged = 1;
    }
}

// ---- bag window

void CActionItemWindow::SetMode(int32_t m) {
    mode = m;
    // A mode other than 0 is only recorded; the layout and the root objects below belong to mode
    // 0.
    if (m != 0) return;
    layoutName = kPauseLayout;
    m_layout.Create(kPauseLayout, 0);
    shownRootObjects = (1u << kRootFrameObject) | (1u << kRootTextObject);
    if (CCSEObjAll* root = GetPauseRootLayout())
        for (int32_t object : {kRootFrameObject, kRootTextObject})
            if (CSEObj* o = root->GetObj(object)) o->SetHidden(0);
}

InventoryEntry* CActionItemWindow::CellRecord(int32_t cell) const {
    if (cell < 0 || cell >= kCells) return nullptr;
    // On the valuables pages the cell counts from the page's start: with listBase at
    // kValuablesBase + kCells, cell 3 is list slot kCells + 3. The carried list has a single page,
    // so there the cell is the bag slot itself.
    if (listBase >= kValuablesBase) return GetInventorySlot(kInventoryKindList, listBase - kValuablesBase + cell, 4);
    return GetInventorySlot(kInventoryBag, cell, 4);
}

void CActionItemWindow::RefreshIcons() {
    for (int32_t cell = 0; cell < kCells; ++cell) {
        const InventoryEntry* r = CellRecord(cell);
        const uint16_t item = r != nullptr ? r->item : 0;
        // An icon is set again only when its cell's item changed, or when the cell has an item but
        // the icon has no path yet. The second case makes a failed or unfinished load try again on
        // the next update.
        if (item == m_cellItems[cell] && !(item != 0 && m_icons[cell].Path()[0] == '\0')) continue;
        m_cellItems[cell] = item;
        if (item == 0)
            m_icons[cell].Release();
        else
            m_icons[cell].SetItem(item);
    }
}

void CActionItemWindow::PlaceCursor() {
    CSEObj* cursor = m_layout.Obj(kCursorObject);
    if (cursor == nullptr) return;
    cursor->SetHidden(focus != 0 ? 0 : 1);
    float at[2] = {};
    // Cell nodes are numbered row by row from kFirstCellNode, so row 1, column 2 is node
    // kFirstCellNode + kColumns + 2. Draw relies on the same numbering for the icons.
    const uint32_t node = kFirstCellNode + uint32_t(row * kColumns + column);
    // If the node has no position to give, the cursor stays where it was last put.
    if (focus != 0 && PauseNodePosition(m_layout.Obj(kGridObject), CseNodeId(0, 0, node), at))
        cursor->SetPosition(at[0], at[1]);
}

void CActionItemWindow::CreateDrawNode() { new CDrawBase(this, nullptr, kItemWindowDrawPass, 1); }

void CActionItemWindow::Draw() {
    if (!m_layout.IsBuilt() || closing != 0) return;
    CSEObj* grid = m_layout.Obj(kGridObject);
    for (int32_t cell = 0; cell < kCells; ++cell) {
        float at[2] = {};
        if (m_cellItems[cell] != 0 && PauseNodePosition(grid, CseNodeId(0, 0, kFirstCellNode + uint32_t(cell)), at))
            m_icons[cell].Draw(at[0], at[1], kIconSize, kIconPriority);
    }
    // The icons are drawn with or without focus, but the item name only while the window has it.
    // The name goes into the pause page's root layout, not into this window's own.
    if (focus == 0 || g_pFont == nullptr) return;
    const InventoryEntry* r = GetCursorRecord();
    CCSEObjAll* root = GetPauseRootLayout();
    CSEObj* texts = root != nullptr ? root->GetObj(kRootTextObject) : nullptr;
    const char* name = r != nullptr && r->item != 0 ? GetItemName(r->item) : nullptr;
    if (texts == nullptr || name == nullptr || name[0] == '\0') return;
    // The font takes its settings from the node first; Printf then draws with them. The name is an
    // argument of "%s" and is not read as a format.
    texts->SetupFontFromNode(CseNodeId(0, 0, kRootNameNode), 0);
    g_pFont->Printf("%s", name);
}

// Gives the window the focus on a cell chosen by the caller. Positions outside the grid are
// clamped to its edge, where Move would wrap or leave. The record says which equipment slot is
// waiting: a filled one sets the item-cell mode, an empty one the empty-cell mode, and null means
// no slot is waiting, which leaves held and heldBagIndex unchanged.
void CActionItemWindow::FocusCell(int32_t c, int32_t r, InventoryEntry* record) {
    state = kStateFocused;
    focus = 1;
    column = c < 0 ? 0 : c >= kColumns ? kColumns - 1 : c;
    row = r < 0 ? 0 : r >= kRows ? kRows - 1 : r;
    if (record == nullptr) {
        modeFlags &= ~kModeMask;
        return;
    }
    modeFlags = (modeFlags & ~kModeMask) | (record->item != 0 ? kModeItemCell : kModeEmptyCell);
    held = record;
    const int32_t index = GetInventorySlotIndex(kInventoryBag, record, 0);
    // A record that is not among the bag's visible cells gives -1, which PlaceRearranged treats as
    // nothing to swap.
    heldBagIndex = index >= 0 && index < kCells ? index : -1;
}

InventoryEntry* CActionItemWindow::GetCursorRecord() const { return CellRecord(row * kColumns + column); }

void CActionItemWindow::SelectHeld(InventoryEntry* record) {
    held = record;
    // Moves the cursor to the record only if it is on the current list page. Otherwise the record
    // is still held but the cursor stays; null just clears the hold.
    for (int32_t cell = 0; record != nullptr && cell < kCells; ++cell) {
        if (CellRecord(cell) == record) {
            column = cell % kColumns;
            row = cell / kColumns;
            return;
        }
    }
}

void CActionItemWindow::ShowItemPreview(uint16_t item) {
    previewItem = item;
    // An equipment preview that already exists is reused, so stepping through items does not pile
    // up preview actions.
    auto* preview = dynamic_cast<CActionEquipCheck*>(GetActionById(kEquipCheckActionId));
    if (preview == nullptr) preview = dynamic_cast<CActionEquipCheck*>(CreateAction(kEquipCheckActionId, this));
    if (preview != nullptr) preview->ShowItem(item);
}

// Columns and rows end differently: past the left or right edge the window gives up focus, while
// past the top or bottom the cursor wraps, so up from row 0 lands on row kRows - 1.
void CActionItemWindow::Move(int32_t dx, int32_t dy) {
    if (focus == 0) return;
    const int32_t c = column + dx, r = row + dy;
    if (c < 0 || c >= kColumns) {
        // An item being moved within the bag stays in it.
        if ((modeFlags & kModeRearrangeHeld) != 0) return;
        // The exit flag tells which side the cursor left by. Column and row keep their last
        // values, and no cursor cue is played here.
        exitFlags |= c < 0 ? kExitLeft : kExitRight;
        focus = 0;
        return;
    }
    column = c;
    row = r < 0 ? kRows - 1 : r >= kRows ? 0 : r;
    lastCue = int32_t(kItemCueCursor);
    PlayItemCue(kItemCueCursor);
}

namespace {
namespace bag_window {
// The equipment slot (0-5) that holds a filled record, or -1.
int32_t SlotOfRecord(const InventoryEntry* record) {
    // Null and empty records are turned away first, so an empty entry is never reported as worn.
    if (record == nullptr || record->item == 0) return -1;
    const int32_t slot = FindEquipSlotOfEntry(record);
    return slot == kEquipSlotNone ? -1 : slot;
}
bool FitsSlot(uint16_t item, int32_t slot) {
    // Slots 0 to 2 take weapons, 3 body armour, 4 and 5 accessories. Any other number, including
    // -1, fits nothing.
    if (slot >= 0 && slot <= 2) return IsWeaponItem(item);
    if (slot == 3) return IsBodyArmourItem(item);
    return (slot == 4 || slot == 5) && IsAccessoryItem(item);
}
// Two carried cells trade their entries; an equipment slot that pointed at one of them follows its item.
void SwapBagCells(int32_t a, int32_t b) {
    InventoryEntry* first = GetInventorySlot(kInventoryBag, a, 4);
    InventoryEntry* second = GetInventorySlot(kInventoryBag, b, 4);
    if (first == nullptr || second == nullptr || first == second || g_pSaveData == nullptr) return;
    // Which slots point at either cell is noted before anything is changed. If slot 0 points at
    // the first cell and slot 4 at the second, they end up pointing at the second and the first.
    // As the two records differ, a slot has at most one mark, so the second assignment cannot undo
    // the first.
    int32_t slotOfFirst[kLoadoutEquipSlots], slotOfSecond[kLoadoutEquipSlots];
    for (int32_t s = 0; s < kLoadoutEquipSlots; ++s) {
        const InventoryEntry* e = g_pSaveData->GetProtagonistEquip(s, 4);
        slotOfFirst[s] = e == first ? 1 : 0;
        slotOfSecond[s] = e == second ? 1 : 0;
    }
    const InventoryEntry kept = *first;
    *first = *second;
    *second = kept;
    for (int32_t s = 0; s < kLoadoutEquipSlots; ++s) {
        if (slotOfFirst[s] != 0) g_pSaveData->SetEquipSlot(s, second, 4);
        if (slotOfSecond[s] != 0) g_pSaveData->SetEquipSlot(s, first, 4);
    }
}
}  // namespace bag_window
}  // namespace

void CActionItemWindow::Confirm() {
    if (focus == 0) return;
    InventoryEntry* record = GetCursorRecord();
    const int32_t cell = row * kColumns + column;
    // This check comes first because a picked-up item must be put down before the confirm button
    // can mean anything else. After it come the case of a slot waiting for an item, and last the
    // plain choice of a carried item.
    if ((modeFlags & kModeRearrangeHeld) != 0) {
        PlaceRearranged();
        return;
    }
    if ((modeFlags & (kModeEmptyCell | kModeItemCell)) != 0) {
        // The page chose a slot: an empty one (its number in the target slot) or a filled one (its record
        // held). A fitting carried item goes into it; one worn elsewhere trades places with the slot's item.
        if (listBase >= kValuablesBase || record == nullptr || record->item == 0) return;
        // A filled slot is found through the record FocusCell held; an empty one has no item to
        // trace back, so its number must already be in targetSlot.
        const int32_t slot = (modeFlags & kModeItemCell) != 0 ? bag_window::SlotOfRecord(held) : targetSlot;
        if (slot < 0 || !bag_window::FitsSlot(record->item, slot)) return;
        if (IsEquipmentLocked() || IsEquipmentChangeBarred()) return;
        // The slot's present entry is read before EquipPlayerItem replaces it; it is needed below
        // for the trade and as the new held record.
        InventoryEntry* former = GetInventorySlot(kInventoryEquip, slot, 4);
        const bool formerEmpty = former == nullptr || former->item == 0;
        const int32_t worn = bag_window::SlotOfRecord(record);
        // Choosing the item that is already in the slot changes nothing and leaves the mode as it
        // was, so another item can still be picked.
        if (worn == slot) return;
        // The battle style keeps to a wielded weapon as when the page places one.
        const uint32_t style = GetPlayerBattleStyle();
        // The new style is worked out from the state before the change, since worn and formerEmpty
        // describe the slots as they were. It is applied only after both slots are set, and only
        // if it differs.
        const uint32_t after = StyleAfterPlace(style, slot, worn, formerEmpty, false);
        EquipPlayerItem(slot, record, 4);
        // With A in slot 0 and B in slot 1, choosing B for slot 0 puts B in 0 and A in 1. Had slot
        // 0 been empty, slot 1 would be emptied instead, so one item never sits in two slots.
        if (worn >= 0) EquipPlayerItem(worn, formerEmpty ? nullptr : former, 4);
        if (after != style) SetPlayerBattleStyle(after);
        held = former;
        exchangeDone = 1;
        iconMoveFrom = slot;
        // This is -1 when the chosen item was carried but not worn.
        iconMoveTo = worn;
        iconsChanged = 1;
        modeFlags &= ~kModeMask;
        PlayItemCue(kItemCueDecide);
        return;
    }
    // Confirming again while already picking is allowed and replaces the held item with the one
    // now under the cursor; any other mode bit blocks it.
    if ((modeFlags & kModeMask & ~kModeEquipPick) == 0 && listBase < kValuablesBase && record != nullptr &&
        IsEquippableItem(record->item)) {
        modeFlags = (modeFlags & ~kModeMask) | kModeEquipPick;
        held = record;
        heldBagIndex = cell;
        PlayItemCue(kItemCueDecide);
    }
}

void CActionItemWindow::Rearrange() {
    if (focus == 0) return;
    // The same button picks up and puts down: the first press marks the item, the second places
    // it. Confirm can also do the placing.
    if ((modeFlags & kModeRearrangeHeld) != 0) {
        PlaceRearranged();
        return;
    }
    InventoryEntry* record = GetCursorRecord();
    // Picking up needs the carried list, a filled cell and no other mode under way.
    if ((modeFlags & kModeMask) != 0 || listBase >= kValuablesBase || record == nullptr || record->item == 0) return;
    // The carried item under the cursor is picked up and waits for the cell it moves to.
    modeFlags |= kModeRearrange | kModeRearrangeHeld;
    held = record;
    heldBagIndex = row * kColumns + column;
    PlayItemCue(kItemCueDecide);
}

void CActionItemWindow::PlaceRearranged() {
    const int32_t cell = row * kColumns + column;
    // Putting the item back on its own cell only ends the mode. An empty target is swapped like a
    // filled one, which moves the item there and leaves its old cell empty.
    if (heldBagIndex >= 0 && heldBagIndex != cell) bag_window::SwapBagCells(heldBagIndex, cell);
    modeFlags &= ~kModeMask;
    // Read after the swap, so it is the entry at the new cell, which now contains the moved item.
    held = GetCursorRecord();
    heldBagIndex = cell;
    iconsChanged = 1;
    PlayItemCue(kItemCueDecide);
}

void CActionItemWindow::StepList(int32_t step) {
    if (focus == 0 || (modeFlags & kModeMask) != 0) return;
    // The carried list, then the valuables a page of cells at a time.
    const int32_t last = kValuablesBase + (kValuablesCount - 1) / kCells * kCells;
    // The last page starts at a multiple of kCells: with 20 cells and 45 valuables, for example,
    // 44 / 20 * 20 = 40. Stepping back from the first valuables page goes to base 0, the carried
    // list.
    int32_t base = listBase;
    if (step > 0) base = base < kValuablesBase ? kValuablesBase : std::min(base + kCells, last);
    else if (step < 0) base = base <= kValuablesBase ? 0 : base - kCells;
    // At either end the base does not change, so neither the list nor the cue reacts.
    if (base == listBase) return;
    listBase = base;
    lastCue = int32_t(kItemCueCursor);
    PlayItemCue(kItemCueCursor);
}

void CActionItemWindow::Cancel() {
    // With no mode active the press does nothing here; with one, only the mode is dropped, while
    // the held record and the cursor stay.
    if (focus == 0 || (modeFlags & kModeMask) == 0) return;
    modeFlags &= ~kModeMask;
    PlayItemCue(kItemCueCancel);
}

CActionItemWindow::CActionItemWindow(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionBase(id, priority, heap, parent) {
    COwnedSIXAXISListener::Attach(&listener, 0, kItemWindowListenerRow);
}

CActionItemWindow::~CActionItemWindow() { COwnedSIXAXISListener::Release(&listener); }

void CActionItemWindow::Update() {
    if (closing != 0) {
        Kill();
        return;
    }
    if (!m_layoutReady && m_layout.Step()) {
        m_layoutReady = true;
        // The window's instance shows only its grid and cursor; the page's own instance shows the rest.
        for (int32_t i = 0; CSEObj* o = m_layout.Obj(i); ++i) o->SetHidden(i == kGridObject || i == kCursorObject ? 0 : 1);
    }
    // Both run before the focus check, so the icons follow changes made while the window is not
    // focused, and the cursor is hidden once focus is lost.
    RefreshIcons();
    PlaceCursor();
    // The pause button asks the item page to close the pause menu, whichever of the two has focus.
    if (ListenerPressed(listener, kPadStartButton) != 0) RequestClose();
    if (focus == 0) return;
    // One direction counts per update, tested in the order left, right, up, down, so a diagonal
    // press moves sideways.
    const uint32_t moves = ListenerPressed(listener, kPadMenuUp | kPadMenuDown | kPadMenuLeft | kPadMenuRight);
    if ((moves & kPadMenuLeft) != 0)
        Move(-1, 0);
    else if ((moves & kPadMenuRight) != 0)
        Move(1, 0);
    else if ((moves & kPadMenuUp) != 0)
        Move(0, -1);
    else if ((moves & kPadMenuDown) != 0)
        Move(0, 1);
    // Move may just have given up the focus; the buttons are then left unread for this update.
    if (focus == 0) return;
    // At most one of these actions runs per update, with confirm ahead of the rest. If both list
    // buttons are pressed together, the next list wins.
    if (ListenerButton(listener, ConfirmButtonIndex) != 0)
        Confirm();
    else if (ListenerButton(listener, CancelButtonIndex) != 0)
        Cancel();
    else if (ListenerPressed(listener, kBagRearrangeButton) != 0)
        Rearrange();
    else if (ListenerPressed(listener, kBagPreviousListButton | kBagNextListButton) != 0)
        StepList(ListenerPressed(listener, kBagNextListButton) != 0 ? 1 : -1);
}

// ---- item-get window

CActionItemGetWindow::CActionItemGetWindow(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionCseReloadBase(id, priority, heap, parent) {
    m_layout.Create(kLayoutName, 0);
}

void CActionItemGetWindow::CreateDrawNode() { new CDrawBase(this, nullptr, kItemWindowDrawPass, 1); }

void CActionItemGetWindow::Open(uint16_t item, int32_t value1, int32_t value2, int32_t value3) {
    m_item = item;
    const bool amount = item == kItemIdMoney || item == kItemIdPoints || item == kItemIdCounter4;
    // Each of the three counters reads its own argument; every other item uses value1 as its
    // quantity.
    m_count = item == kItemIdMoney ? value1 : item == kItemIdPoints ? value2 : item == kItemIdCounter4 ? value3 : value1;
    // A counter shows its amount even at 0 or 1, but an ordinary item shows a count only from 2
    // up.
    m_countShown = amount || m_count > 1;
    const char* name = GetItemName(item);
    std::strncpy(m_text, name != nullptr ? name : "", sizeof m_text - 1);
    m_icon.SetItem(item);
    m_open = true;
    // Opening again during the closing countdown cancels it, so the window is not killed under its
    // new content.
    m_closing = false;
    // Before the layout is built there may be no panel yet; Update then shows it and starts the
    // enter animation, going by m_open.
    if (CSEObj* panel = m_layout.Obj(kPanelObject)) {
        panel->SetHidden(0);
        panel->SetAnim(kEnterAnim, 0);
    }
}

void CActionItemGetWindow::OpenWithCaption(uint16_t item, const char* caption) {
    // Open sets the icon, count and panel; its plain name text is then overwritten below.
    Open(item, 1, 0, 0);
    const char* name = GetItemName(item);
    if (name == nullptr) name = "";
    if (caption == nullptr) caption = "%s";
    // The name replaces the first "%s"; the caption is never used as a format.
    const char* at = std::strstr(caption, "%s");
    size_t n = 0;
    // Stops one short of the buffer size, so the terminator fits however long the pieces are. "You
    // got %s!" with "Key" is put together from the first 8 characters, the name, and the rest
    // after the marker. A caption without a marker is used alone, and a later "%s" is copied as it
    // stands.
    auto put = [&](const char* from, size_t count) {
        for (size_t i = 0; i < count && from[i] != '\0' && n + 1 < sizeof m_text; ++i) m_text[n++] = from[i];
    };
    if (at == nullptr) {
        put(caption, std::strlen(caption));
    } else {
        put(caption, size_t(at - caption));
        put(name, std::strlen(name));
        put(at + 2, std::strlen(at + 2));
    }
    m_text[n] = '\0';
}

void CActionItemGetWindow::Close() {
    // A repeated call must not restart the countdown or the leave animation.
    if (m_closing) return;
    m_closing = true;
    m_closeFrames = kClosingFrames;
    if (CSEObj* panel = m_layout.Obj(kPanelObject)) panel->SetAnim(kLeaveAnim, kCseAnimStopAtEnd);
}

void CActionItemGetWindow::Update() {
    if (!m_layoutReady && m_layout.Step()) {
        m_layoutReady = true;
        // Built after the caller opened it: the panel comes in now.
        if (CSEObj* panel = m_layout.Obj(kPanelObject)) {
            panel->SetHidden(m_open ? 0 : 1);
            if (m_open) panel->SetAnim(kEnterAnim, 0);
        }
    }
    // The action lives on for the countdown so that the leave animation has time to play.
    if (m_closing && --m_closeFrames <= 0) Kill();
}

void CActionItemGetWindow::Draw() {
    if (!m_open || !m_layout.IsBuilt()) return;
    float at[2] = {};
    if (PauseNodePosition(m_layout.Obj(kPanelObject), CseNodeId(0, 0, kIconNode), at))
        m_icon.Draw(at[0], at[1], kIconSize, kIconPriority);
    m_layout.Print(kPanelObject, CseNodeId(0, 0, kNameNode), m_text);
    if (!m_countShown) return;
    char count[32];
    // Money goes through the large-number formatter; everything else gets a multiplication sign
    // and the plain number.
    if (m_item == kItemIdMoney)
        FormatLargeNumber(count, sizeof count, m_count, kAmountMoney, false);
    else
        std::snprintf(count, sizeof count, "×%d", m_count);
    m_layout.Print(kPanelObject, CseNodeId(0, 0, kCountNode), count);
}

// ---- item exchange window

namespace {
// Opened from a talk, the exchange window hides the talk window until it closes.
void HideTalkWindowForExchange(int32_t hidden) {
    if (auto* message = dynamic_cast<CActionMessage*>(GetActionById(kMessageActionId))) message->Control(eMessageHide, hidden);
}
}  // namespace

CActionItemExchangeWindow::~CActionItemExchangeWindow() {
    // Covers a window destroyed before its closing ran out. After a finished close m_fromTalk is
    // already 0, so the talk window is not touched again.
    if (m_fromTalk != 0) HideTalkWindowForExchange(0);
    ReleaseSpeedRequest();
}

// Opened from a talk the window holds the world (speed 0) until it closes.
void CActionItemExchangeWindow::ReleaseSpeedRequest() {
    // The flag pairs each pushed speed request with one clear, so Update and the destructor can
    // both call this without clearing twice.
    if (m_speedRequest == 0) return;
    m_speedRequest = 0;
    if (g_pActionManager != nullptr) g_pActionManager->PushClearRequest();
}

void CActionItemExchangeWindow::Open(int32_t fromTalk) {
    // Ignored while opening or open, but a window that is still closing can be opened again.
    if (m_state != kClosed && m_state != kClosing) return;
    // When a talk reopens the window during its closing, m_fromTalk is still set: the talk window
    // is still hidden and the speed request still held, so neither is repeated.
    if (fromTalk != 0 && m_fromTalk == 0) {
        HideTalkWindowForExchange(1);
        if (m_speedRequest == 0 && g_pActionManager != nullptr) {
            g_pActionManager->PushRequest(0);
            m_speedRequest = 1;
        }
    }
    m_fromTalk = fromTalk != 0 ? 1 : 0;
    m_state = kOpening;
}

void CActionItemExchangeWindow::Close() {
    if (m_state == kClosed || m_state == kClosing) return;
    m_state = kClosing;
    m_closeFrames = kClosingFrames;
    PlayItemCue(kItemCueCancel);
}

void CActionItemExchangeWindow::Setup(int32_t /*mode*/) { Open(0); }

// Goes to closed at once, without the countdown, so the closing steps in Update do not run.
void CActionItemExchangeWindow::Cleanup() { m_state = kClosed; }

void CActionItemExchangeWindow::ForwardInput(int32_t id, void* /*object*/, int32_t /*value*/) {
    m_lastInput = id;
    // Id 0 closes the window; other ids are only remembered.
    if (id == 0) Close();
}

void CActionItemExchangeWindow::Update() {
    switch (m_state) {
        case kOpening: m_state = kOpen; break;
        case kClosing:
            if (--m_closeFrames > 0) break;
            m_state = kClosed;
            // Only a window opened from a talk ends itself here, after the talk window and the
            // speed have been given back. One opened through Setup stays alive in the closed state
            // and can be opened again.
            if (m_fromTalk != 0) {
                HideTalkWindowForExchange(0);
                ReleaseSpeedRequest();
                m_fromTalk = 0;
                Kill();
            }
            break;
        default: break;
    }
}

void OpenItemExchangeWindow() {
    auto* window = dynamic_cast<CActionItemExchangeWindow*>(GetActionById(kItemExchangeActionId));
    // An existing window is used again; a new one is made only when there is none, and if that
    // fails the call does nothing.
    if (window == nullptr)
        window = dynamic_cast<CActionItemExchangeWindow*>(
            CreateAction(kItemExchangeActionId, GetActionById(kExchangeParentActionId)));
    if (window != nullptr) window->Open(1);
}

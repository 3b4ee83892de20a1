/*
 * Runs the equipment half of the item screen as a per-frame state machine over six slot records
 * that live in the inventory. Open resets the state, the first steps create the bag window and the
 * layout instances, and kOpening, kClosing and kClosed carry the page from entry to exit. Input
 * goes to the panel or to the bag window, whichever has the focus, and both work on the mode flags
 * kept in the bag. RemoveFlow and PlaceFlow change the equipment, start an icon flight and mark
 * the icons dirty, so that the next Step reloads what the slots show.
 */
#include "src/pause/pause_item.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/player_loadout.h"
#include "src/cse/cse_resident.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/msg_params.h"
#include "src/cse/sprite.h"
#include "src/file/file_item.h"
#include "src/file/file_pause_item.h"
#include "src/hud/gauge.h"
#include "src/hud/hud_misc.h"
#include "src/item_inventory.h"
#include "src/menu/item_small_windows.h"
#include "src/menu/item_window.h"
#include "src/msg/language_index.h"
#include "src/pause/pause_item_rules.h"
#include "src/pause/pause_layout.h"
#include "src/pause/pause_sound.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/str_tbl_text.h"

namespace {
namespace item_page {

constexpr int32_t kListenerRow = 7;
constexpr int32_t kCorrelationChartId = 98;
constexpr int32_t kAnchorFirst = 33;     // panel nodes 33-38: the slot anchors
constexpr uint32_t kTotalDigits = 43;    // 43-45
constexpr uint32_t kTotalArrowA = 46, kTotalArrowB = 50, kTotalDiffDigits = 47;
constexpr uint32_t kPadPromptNode = 25;
constexpr uint32_t kFrameSize = 1, kFrameNumber = 2, kFrameDurability = 5, kFrameUses = 6;
constexpr uint32_t kValueDigits = 8;     // 8-10
constexpr uint32_t kArrowA = 11, kArrowB = 15, kDiffDigits = 12;  // 12-14
constexpr uint32_t kUnlimitedNode = 4;
constexpr uint32_t kNameNode = 7, kStatNode = 8, kDescriptionNode = 9;
constexpr int32_t kRootItemTexts = 3;
constexpr uint32_t kHalfWhite = 0x80FFFFFFu;
constexpr int32_t kBrokenTexture = 50, kBrokenUvMode = 5;
constexpr int32_t kWrapWidth = 1192;
constexpr uint32_t kItemColDescription = 10, kItemColStat2 = 33, kItemColStat3 = 34;
constexpr int32_t kPadPromptDevice = 5;
constexpr uint16_t kPriorityObjects = 0xB000, kPriorityPanel = 0xA000, kPriorityCursor = 0x9000,
                   kPriorityDigits = 0x8000;
constexpr int32_t kIconPriority = 0x8000, kBrokenPriority = 0x7FFF;
// Animations of the panel, the slot frames and the digits; of the cursor.
constexpr int32_t kAnimEnter = 0, kAnimIdle = 1, kAnimLeave = 2, kAnimDim = 3, kAnimDimmed = 4, kAnimUndim = 5,
                  kAnimLeaveDimmed = 6;
constexpr int32_t kCursorSelect = 4, kCursorSelected = 5, kCursorDeselect = 6;

SlotKind KindOfItem(uint16_t item) {
    if (IsWeaponItem(item)) return SlotKind::kWeapon;
    if (IsBodyArmourItem(item)) return SlotKind::kBody;
    if (IsAccessoryItem(item)) return SlotKind::kAccessory;
    return SlotKind::kNone;
}

bool Empty(const InventoryEntry* r) { return r == nullptr || r->item == 0; }

// Either condition bars a change of equipment. RefreshDisplay shows the lock signs for
// IsEquipmentLocked alone, so a barred change can be refused with no sign on the slots.
bool Locked() { return IsEquipmentLocked() || IsEquipmentChangeBarred(); }

// With next left at -1 no follow-up animation is set, as for the leave animations, whose end Step
// waits for on the panel.
void Play(CSEObj* o, int32_t anim, int32_t next = -1) {
    if (o == nullptr) return;
    o->SetAnim(anim, 0);
    if (next >= 0) o->SetNextAnim(next, 0);
}

// Idle: in the idle animation, or (the panel, which has no idle step) standing at the end of its entry.
bool IsIdle(const CSEObj* o) {
    return o != nullptr && (o->m_animId == kAnimIdle || (o->m_animId == kAnimEnter && o->HasReachedEnd()));
}

// Dims an idle object, or brings a dimmed one back, unless it is already on its way.
void SetDimmed(CSEObj* o, bool dim) {
    // RefreshDisplay calls this each time it runs, so an object already dimming or undimming must
    // be left alone or its animation would restart every frame. An object in a leave animation
    // matches neither branch below and is not disturbed.
    if (o == nullptr || o->m_animId == kAnimDim || o->m_animId == kAnimUndim) return;
    if (dim && IsIdle(o)) Play(o, kAnimDim, kAnimDimmed);
    else if (!dim && o->m_animId == kAnimDimmed) Play(o, kAnimUndim, kAnimIdle);
}

void Hide(CSEObj* o, uint32_t first, uint32_t last, bool hidden) {
    if (o == nullptr) return;
    // Both ends are included, and the ids from first to last must be consecutive nodes of the same
    // object.
    for (uint32_t n = first; n <= last; ++n) o->SetNodeHidden(n, hidden ? 1 : 0);
}

// Three digit nodes showing a value (a minus sign first for a negative one).
void ShowDigits(CSEObj* o, uint32_t first, int32_t value) {
    if (o == nullptr) return;
    const ValueDigits d = DigitsOf(value);
    for (uint32_t i = 0; i < 3; ++i) {
        // The node's time picks the digit picture. The nodes are also made visible, so a caller
        // that wants them hidden has to hide them afterwards.
        o->SetNodeTime(first + i, float(d.frames[i]));
        o->SetNodeHidden(first + i, 0);
    }
}

// A difference: both arrows (frame 0 up, 1 down) and the digits of its size; all hidden for none.
void ShowDifference(CSEObj* o, uint32_t arrowA, uint32_t digits, uint32_t arrowB, bool shown, int32_t d) {
    if (o == nullptr) return;
    if (!shown || d == 0) {
        // The arrows stand on either side of the digits, so one range covers the group: for a slot
        // frame, arrows 11 and 15 around digits 12 to 14 give nodes 11 to 15.
        Hide(o, std::min(arrowA, digits), std::max(arrowB, digits + 2), true);
        return;
    }
    const float frame = d > 0 ? 0.0f : 1.0f;
    for (uint32_t arrow : {arrowA, arrowB}) {
        o->SetNodeTime(arrow, frame);
        o->SetNodeHidden(arrow, 0);
    }
    // Three digit nodes hold at most 999, and the sign is carried by the arrows: a difference of
    // -1200 shows the down frame and 999.
    ShowDigits(o, digits, std::min(d < 0 ? -d : d, 999));
}

// The candidate's value against a slot: a weapon's plain attack, else its defence (column 31).
int32_t CandidateValue(uint16_t item) {
    return IsWeaponItem(item) ? GetItemName28Value(item) : GetItemStat(item, 0);
}

const char* Text(uint32_t column, uint16_t item) {
    // An item without a text in this column gives an empty string, because the result goes
    // straight to a %s.
    const char* t = GetItemText(column, item);
    return t != nullptr ? t : "";
}

}  // namespace item_page
}  // namespace

// Refuses a null or empty path, one with ".." or a backslash in it, and one too long for the
// field. The output is emptied before the checks, so after a refusal it holds an empty string. It
// must have room for kIconPathBytes bytes; the longest accepted path is one shorter, which leaves
// space for the terminator.
bool CopyItemIconPath(char* out, const char* path) {
    if (out == nullptr) return false;
    out[0] = '\0';
    if (path == nullptr || path[0] == '\0' || std::strstr(path, "..") != nullptr || std::strchr(path, '\\') != nullptr)
        return false;
    const size_t n = std::strlen(path);
    if (n >= size_t(CPauseItem::kIconPathBytes)) return false;
    std::memcpy(out, path, n + 1);
    return true;
}

CPauseItem::CPauseItem() : m_descriptionWrap(CFont::kWrapCapacity) { COwnedSIXAXISListener::Attach(&m_listener, 0, item_page::kListenerRow); }

CPauseItem::~CPauseItem() {
    // Close also destroys the bag window and closes the item expansion, so it is skipped for a
    // page that is not open.
    if (m_opened != 0) Close();
    COwnedSIXAXISListener::Release(&m_listener);
}

// The returned pointer doubles as the item's identity: the page compares record pointers, not item
// numbers, to tell whether a slot holds the held item, and RemoveFlow finds the same pointer again
// among the bag's cells. Two equal items in different records are therefore kept apart.
InventoryEntry* CPauseItem::SlotRecord(int32_t slot) { return GetInventorySlot(kInventoryEquip, slot, 4); }

// An empty slot counts as 0, so the defence total can add the slots without a check of its own.
int32_t CPauseItem::SlotValue(int32_t slot) {
    const InventoryEntry* r = SlotRecord(slot);
    if (item_page::Empty(r)) return 0;
    if (KindOfSlot(slot) != SlotKind::kWeapon) return GetItemStat(r->item, 0);
    const int32_t attack = GetItemName28Value(r->item);
    // For this one weapon the attack depends on wear: WornWeaponValue works it out from the plain
    // attack, the item's own durability figure and the durability left in the record. Other
    // weapons show the plain attack.
    if (r->item != kWearWeaponItem) return attack;
    return WornWeaponValue(attack, GetItemDurability(r->item), r->durability);
}

// The window is looked up again at each use, not kept as a member, since it is an action that can
// go away by itself. Null means there is no such window or the id belongs to another type, and
// callers have to test for it.
CActionItemWindow* CPauseItem::Bag() const { return dynamic_cast<CActionItemWindow*>(GetActionById(kItemWindowActionId)); }

// Goes from the slot to its cache index and from there to the loader. An index of -1 stands for a
// slot without a loaded icon and gives null, as does an empty cache entry.
CFilePauseItem* CPauseItem::SlotIcon(int32_t slot) const {
    if (slot < 0 || slot >= kSlots) return nullptr;
    const int32_t i = m_slotIconLoader[slot];
    return i >= 0 && i < kIconCacheSize ? m_iconLoaders[i] : nullptr;
}

// Each slot owns its path buffer, and a null buffer means the slot has no icon. The path is
// checked into a local copy first, so a refused one frees the buffer instead of leaving the old
// icon in place, and an accepted one may even come from the slot's own buffer.
void CPauseItem::SetSlotIconPathText(int32_t slot, const char* path) {
    if (slot < 0 || slot >= kSlots) return;
    char checked[kIconPathBytes];
    if (!CopyItemIconPath(checked, path)) {
        delete[] m_slotIconPath[slot];
        m_slotIconPath[slot] = nullptr;
        return;
    }
    if (m_slotIconPath[slot] == nullptr) m_slotIconPath[slot] = new char[kIconPathBytes];
    std::memcpy(m_slotIconPath[slot], checked, sizeof checked);
}

void CPauseItem::SetSlotIconPath(int32_t slot, uint16_t item) {
    char path[128];
    // When no path can be formed for the item the slot loses its icon. Callers pass item 0 for a
    // slot without a record.
    SetSlotIconPathText(slot, CFileItem::FormatIconPath(path, sizeof path, item) != 0 ? path : nullptr);
}

void CPauseItem::SwapSlotIconPaths(int32_t a, int32_t b) {
    if (a < 0 || a >= kSlots || b < 0 || b >= kSlots) return;
    // Ownership moves with the pointers, so nothing is copied or freed. The cache indexes in
    // m_slotIconLoader are not swapped along; they stay as they were until RefreshIconCache
    // matches them to the paths again, and PlaceFlow makes use of that.
    std::swap(m_slotIconPath[a], m_slotIconPath[b]);
}

void CPauseItem::Open() {
    // Opened again without a Close: what the last opening built goes first (a built layout never sets
    // up twice).
    if (m_opened != 0) Close();
    m_firstFrame = 1;
    m_opened = 1;
    // This drops the pointers without deleting anything, which works because Close has emptied the
    // cache of an earlier opening.
    for (CFilePauseItem*& loader : m_iconLoaders) loader = nullptr;
    // No slot refers to the cache yet (index 0 would name a real entry).
    for (int32_t& index : m_slotIconLoader) index = -1;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const InventoryEntry* r = SlotRecord(slot);
        SetSlotIconPath(slot, r != nullptr ? r->item : 0);
    }
    if (m_layout == nullptr) m_layout = new CCSEObjAll("pjs_pause_item", 1);
    m_layoutReady = false;
    m_column = m_row = 0;
    m_heldRecord = nullptr;
    m_heldSlot = -1;
    // Makes the first Step create the bag window and load the icons of the paths set above.
    m_iconsDirty = 1;
    m_moveSlotA = m_moveSlotB = -1;
    // No cell counts as being under the mouse yet, so the first one it is found on is treated as
    // newly entered.
    m_mouseCell = -1;
    m_stateBits = kOpening;
    // Borrowed from the pause root: Draw writes the item texts through it, and Close does not
    // delete it.
    m_rootLayout = GetPauseRootLayout();
}

void CPauseItem::ReleaseInstances() {
    delete m_heldIndicator;
    m_heldIndicator = nullptr;
    for (CSEObj** set : {m_slotFrame, m_durabilityDigits, m_usesDigits, m_lockSign})
        for (int32_t i = 0; i < kSlots; ++i) {
            delete set[i];
            set[i] = nullptr;
        }
}

void CPauseItem::ReleaseIconCache() {
    auto* icons = dynamic_cast<CActionIconManager*>(GetActionById(kIconManagerActionId));
    for (int32_t i = 0; i < kIconCacheSize; ++i) {
        if (m_iconLoaders[i] == nullptr) continue;
        // The icon manager deletes a loader once its read has finished; without one nothing is pending.
        if (icons != nullptr) icons->AddIconFile(m_iconLoaders[i]);
        else delete m_iconLoaders[i];
        m_iconLoaders[i] = nullptr;
    }
    for (int32_t& index : m_slotIconLoader) index = -1;
}

void CPauseItem::Close() {
    m_opened = 0;
    // The instances were made from the layout's slot in SetupLayout, so they are deleted before
    // the layout.
    ReleaseInstances();
    delete m_layout;
    m_layout = nullptr;
    m_layoutReady = false;
    // Nulling each path matters as much as freeing it, because SetSlotIconPathText reuses any
    // buffer that is not null.
    for (char*& path : m_slotIconPath) {
        delete[] path;
        path = nullptr;
    }
    ReleaseIconCache();
    if (auto* expansion = dynamic_cast<CActionItemExpansion*>(GetActionById(kItemExpansionActionId))) expansion->Close();
    if (CActionItemWindow* bag = Bag()) bag->DestroyNow();
}

int32_t CPauseItem::FindCachedIcon(const char* path) const {
    if (path == nullptr) return -1;
    for (int32_t i = 0; i < kIconCacheSize; ++i)
        if (m_iconLoaders[i] != nullptr && m_iconLoaders[i]->IsPath(path)) return i;
    return -1;
}

// Works in two passes. The first matches all six slots against what is already loaded, so that the
// second knows which entries are in use before it evicts one. Done in a single pass, an early slot
// could push out an icon that a later slot still shows.
void CPauseItem::RefreshIconCache() {
    for (int32_t slot = 0; slot < kSlots; ++slot) m_slotIconLoader[slot] = FindCachedIcon(m_slotIconPath[slot]);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (m_slotIconPath[slot] == nullptr || m_slotIconLoader[slot] >= 0) continue;
        // A slot whose path an earlier slot of this pass loaded shares that entry.
        int32_t entry = FindCachedIcon(m_slotIconPath[slot]);
        if (entry < 0) {
            for (int32_t i = 0; i < kIconCacheSize && entry < 0; ++i)
                if (m_iconLoaders[i] == nullptr) entry = i;
        }
        if (entry < 0) {
            // Full: evict the first entry no slot uses (indexes written this pass included).
            for (int32_t i = 0; i < kIconCacheSize && entry < 0; ++i)
                if (std::find(std::begin(m_slotIconLoader), std::end(m_slotIconLoader), i) == std::end(m_slotIconLoader))
                    entry = i;
            // Every entry is in use by some slot. This slot keeps index -1 and is drawn without an
            // icon.
            if (entry < 0) continue;
            auto* icons = dynamic_cast<CActionIconManager*>(GetActionById(kIconManagerActionId));
            // An evicted loader may still be reading, so it goes to the icon manager when there is
            // one, as in ReleaseIconCache.
            if (icons != nullptr) icons->AddIconFile(m_iconLoaders[entry]);
            else delete m_iconLoaders[entry];
            m_iconLoaders[entry] = nullptr;
        }
        if (m_iconLoaders[entry] == nullptr) m_iconLoaders[entry] = new CFilePauseItem(m_slotIconPath[slot], 7, 0);
        m_slotIconLoader[slot] = entry;
    }
}

// The mode is kept in the bag window so that the window and this page see the same state. The mask
// strips the window's other flags, and without a window the answer is 0, the same as no mode.
uint32_t CPauseItem::Modes() const {
    const CActionItemWindow* bag = Bag();
    return bag != nullptr ? bag->modeFlags & CActionItemWindow::kModeMask : 0;
}

void CPauseItem::ClearModes() {
    if (CActionItemWindow* bag = Bag()) bag->modeFlags &= ~CActionItemWindow::kModeMask;
}

// The closing bit is set before the layout is looked at, so a page whose layout never became ready
// still moves on to closed in Step.
void CPauseItem::StartLeave() {
    m_stateBits |= kClosing;
    if (!m_layoutReady) return;
    auto leave = [](CSEObj* o) {
        // A dimmed object, or one on its way there, has its own leave animation, so it does not
        // jump to full brightness as it goes. A null object passes through both calls without
        // effect.
        item_page::Play(o, item_page::IsIdle(o) ? item_page::kAnimLeave : item_page::kAnimLeaveDimmed);
    };
    leave(m_layout->GetObj(kObjPanel));
    for (int32_t k = 0; k < kSlots; ++k) {
        leave(m_slotFrame[k]);
        // The digits are hidden at once and do not play a leave animation. StartEnter makes them
        // visible again.
        if (m_durabilityDigits[k] != nullptr) m_durabilityDigits[k]->SetHidden(1);
        if (m_usesDigits[k] != nullptr) m_usesDigits[k]->SetHidden(1);
        item_page::Play(m_lockSign[k], item_page::kAnimLeave);
    }
    item_page::Play(m_layout->GetObj(kObjCursor), item_page::kAnimLeave);
}

// When the slot is out of range or its node was not found, out is left untouched, so callers must
// test the result before reading it.
bool CPauseItem::SlotAnchors::Get(int32_t slot, float out[2]) const {
    if (slot < 0 || slot >= kSlots || !placed[slot]) return false;
    out[0] = at[slot][0];
    out[1] = at[slot][1];
    return true;
}

// The result is a snapshot of the six slot centres for one state of the panel's animation. Callers
// that run each frame fetch a new one, and within a call they reuse it for all slots so that the
// parts of a slot stay together.
CPauseItem::SlotAnchors CPauseItem::PanelAnchors() const {
    SlotAnchors anchors{};
    uint32_t nodes[kSlots];
    for (int32_t k = 0; k < kSlots; ++k) nodes[k] = PauseNodeId(kObjPanel, uint32_t(item_page::kAnchorFirst + k));
    PauseNodePositions(m_layoutReady ? m_layout->GetObj(kObjPanel) : nullptr, nodes, kSlots, anchors.at, anchors.placed);
    return anchors;
}

bool CPauseItem::BagCellAnchor(int32_t cell, float out[2]) const {
    // The range test also answers for callers without a cell: PlaceFlow passes -1 when there is no
    // bag window and gets false. Cell 0 is grid node 14, so cell 3 is node 17.
    if (!m_layoutReady || cell < 0 || cell >= CActionItemWindow::kCells) return false;
    return PauseNodePosition(m_layout->GetObj(kObjBagGrid), PauseNodeId(kObjBagGrid, 14 + uint32_t(cell)), out);
}

bool CPauseItem::IconSize(float out[2]) const {
    // The first slot's own instance is preferred, and the layout's frame object stands in while
    // the instances do not exist. Icons, broken marks and flights all take their size from this
    // node.
    CSEObj* frame = m_slotFrame[0] != nullptr ? m_slotFrame[0] : (m_layoutReady ? m_layout->GetObj(kObjSlotFrame) : nullptr);
    return PauseNodeSize(frame, PauseNodeId(kObjSlotFrame, item_page::kFrameSize), out);
}

bool CPauseItem::BagCellSize(float out[2]) const {
    return m_layoutReady &&
           PauseNodeSize(m_layout->GetObj(kObjBagCell), PauseNodeId(kObjBagCell, item_page::kFrameSize), out);
}

// Runs once per layout, after Setup has succeeded. It sets priorities and textures on the shared
// objects, then makes for each of the six slots a frame, two digit groups and a lock sign. These
// belong to the page and are deleted by ReleaseInstances.
void CPauseItem::SetupLayout() {
    const int32_t common = CseGetCommonTextureId();
    for (int32_t n = 0; n < m_layout->GetObjCount(); ++n)
        if (CSEObj* o = m_layout->GetObj(n)) {
            o->m_priority = item_page::kPriorityObjects;
            // A negative id means there is no common texture to use, and the objects keep their
            // own.
            if (common >= 0) o->SetTextureOverride(common);
        }
    CSEObj* panel = m_layout->GetObj(kObjPanel);
    if (panel != nullptr) {
        panel->m_priority = item_page::kPriorityPanel;
        panel->SetHidden(0);
        item_page::Play(panel, item_page::kAnimEnter);
    }
    // The page draws its own instances of the per-slot objects; the objects themselves stay out of sight.
    for (int32_t n : {kObjSlotFrame, kObjDurability, kObjUses, kObjLock})
        if (CSEObj* o = m_layout->GetObj(n)) o->SetHidden(1);
    const int32_t slot = m_layout->GetSlot();
    auto make = [&](int32_t object, uint16_t priority) {
        auto* o = new CSEObj(slot, object, 1);
        o->m_priority = priority;
        if (common >= 0) o->SetTextureOverride(common);
        return o;
    };
    // A second instance of the cursor object. It lets a mark stay on the slot an item was picked
    // from while the real cursor moves on.
    m_heldIndicator = make(kObjCursor, item_page::kPriorityCursor);
    m_heldIndicator->SetHidden(1);
    const SlotAnchors anchors = PanelAnchors();
    for (int32_t k = 0; k < kSlots; ++k) {
        float anchor[2] = {};
        const bool placed = anchors.Get(k, anchor);
        m_slotFrame[k] = make(kObjSlotFrame, item_page::kPriorityPanel);
        if (placed) m_slotFrame[k]->SetPosition(anchor[0], anchor[1]);
        // The six frames are copies of one object; the time set on this node, 0 to 5, is what
        // gives each its own number picture.
        m_slotFrame[k]->SetNodeTime(PauseNodeId(kObjSlotFrame, item_page::kFrameNumber), float(k));
        item_page::Play(m_slotFrame[k], item_page::kAnimEnter, item_page::kAnimIdle);
        float at[2] = {};
        m_durabilityDigits[k] = make(kObjDurability, item_page::kPriorityDigits);
        if (PauseNodePosition(m_slotFrame[k], PauseNodeId(kObjSlotFrame, item_page::kFrameDurability), at))
            m_durabilityDigits[k]->SetPosition(at[0], at[1]);
        m_usesDigits[k] = make(kObjUses, item_page::kPriorityDigits);
        if (PauseNodePosition(m_slotFrame[k], PauseNodeId(kObjSlotFrame, item_page::kFrameUses), at))
            m_usesDigits[k]->SetPosition(at[0], at[1]);
        m_lockSign[k] = make(kObjLock, item_page::kPriorityDigits);
        if (placed) m_lockSign[k]->SetPosition(anchor[0], anchor[1]);
    }
    // Has to be set before RefreshNumbers, which returns at once while the layout is not ready.
    m_layoutReady = true;
    RefreshNumbers();
    for (int32_t k = 0; k < kSlots; ++k) {
        item_page::Play(m_durabilityDigits[k], item_page::kAnimEnter, item_page::kAnimIdle);
        item_page::Play(m_usesDigits[k], item_page::kAnimEnter, item_page::kAnimIdle);
    }
    if (CSEObj* cursor = m_layout->GetObj(kObjCursor)) {
        cursor->m_priority = item_page::kPriorityCursor;
        item_page::Play(cursor, item_page::kAnimEnter, item_page::kAnimIdle);
        // The cursor starts hidden, and RefreshDisplay shows it when the page has the focus.
        cursor->SetHidden(1);
    }
}

// Called by the first RefreshDisplay after Open, so that the panel and the slot frames begin their
// entry in the same frame. The lock signs made visible here are set again later in that same call,
// which hides those that are not needed.
void CPauseItem::StartEnter() {
    item_page::Play(m_layout->GetObj(kObjPanel), item_page::kAnimEnter);
    const SlotAnchors anchors = PanelAnchors();
    for (int32_t k = 0; k < kSlots; ++k) {
        float anchor[2];
        if (m_slotFrame[k] != nullptr) {
            if (anchors.Get(k, anchor)) m_slotFrame[k]->SetPosition(anchor[0], anchor[1]);
            m_slotFrame[k]->SetNodeTime(PauseNodeId(kObjSlotFrame, item_page::kFrameNumber), float(k));
            item_page::Play(m_slotFrame[k], item_page::kAnimEnter, item_page::kAnimIdle);
        }
        for (CSEObj* o : {m_durabilityDigits[k], m_usesDigits[k], m_lockSign[k]})
            if (o != nullptr) o->SetHidden(0);
    }
    if (CSEObj* cursor = m_layout->GetObj(kObjCursor)) {
        item_page::Play(cursor, item_page::kAnimEnter, item_page::kAnimIdle);
        cursor->SetHidden(1);
    }
}

void CPauseItem::Update() { Step(ReadPauseInput(m_listener)); }

// A row of gates, several of which end the frame: loading the layout, an icon flight, the opening
// and the closing. Input is handled once all of them are passed, so no equipment change can start
// while an icon is flying or the page is entering or leaving.
void CPauseItem::Step(const PauseInput& in) {
    // Comes before the layout test, so the bag window and the icon reads start in the first frame
    // instead of waiting for the layout. The flag is cleared first; a later change sets it again.
    if (m_iconsDirty != 0) {
        m_iconsDirty = 0;
        if (Bag() == nullptr) {
            if (auto* bag = dynamic_cast<CActionItemWindow*>(CreateAction(kItemWindowActionId, GetPauseRoot()))) bag->SetMode(0);
        }
        RefreshIconCache();
    }
    if (m_layout == nullptr) return;
    if (!m_layoutReady) {
        // A project that cannot be read never sets up: the page then runs without drawing, so that it can
        // still be left.
        if (m_layout->Setup(1) != 0) SetupLayout();
        else if (!m_layout->HasFailed()) return;
    }
    // While a flight is on, the page neither takes input nor refreshes. Draw leaves out the icons
    // of these two slots in the meantime, so both numbers must return to -1 or the icons would
    // stay missing.
    if (m_moveSlotA != -1 || m_moveSlotB != -1) {
        if (auto* move = dynamic_cast<CActionItemIconMove*>(GetActionById(kItemIconMoveActionId))) {
            if (move->IsDone()) {
                m_moveSlotA = m_moveSlotB = -1;
                move->DestroyNow();
            }
            return;
        }
        // The move has gone without reporting its end: the two icons are drawn again.
        m_moveSlotA = m_moveSlotB = -1;
    }
    CActionItemWindow* bag = Bag();
    if ((m_stateBits & kOpening) != 0) {
        RefreshDisplay();
        CSEObj* panel = m_layout->GetObj(kObjPanel);
        // A missing panel counts as finished, so a page that runs without a layout is not held in
        // the opening state.
        if (panel == nullptr || panel->IsFinished()) m_stateBits &= ~kOpening;
        return;
    }
    // The test of the closing bit keeps a request that stays set from restarting the leave
    // animations each frame. The closing branch below is entered in the same frame.
    if (bag != nullptr && bag->closeRequest != 0 && (m_stateBits & kClosing) == 0) StartLeave();
    if ((m_stateBits & kClosing) != 0) {
        RefreshDisplay();
        if (bag != nullptr) bag->BeginClose();
        CSEObj* panel = m_layout->GetObj(kObjPanel);
        if (panel == nullptr || panel->IsFinished()) {
            m_stateBits &= ~kClosing;
            m_stateBits |= kClosed;
        }
        return;
    }
    if (bag == nullptr || bag->focus == 0) {
        int32_t words[4];
        GuideWords(words);
        SubmitPauseGuide(words[0], words[1], words[2], words[3]);
    } else {
        HandleBagEvents();
    }
    // The focus is asked again, not taken from the test above, because HandleBagEvents may just
    // have brought it back to the panel. In that case the panel handles this frame's input.
    if (bag == nullptr || bag->focus == 0) {
        // The panel waits for the HUD gauges while their manager is still loading them.
        const CActionGaugeManager* gauges = GetGaugeManager();
        if (gauges == nullptr || gauges->AreGaugesReady()) HandlePanelInput(in);
        // Asked once more, since the input may have handed the focus to the bag. The preview
        // follows the panel's cursor while the panel has the focus, and item 0 stands for an empty
        // slot.
        if (bag != nullptr && bag->focus == 0) {
            const InventoryEntry* r = SlotRecord(CursorSlot());
            bag->ShowItemPreview(r != nullptr ? r->item : 0);
        }
    }
    RefreshDisplay();
}

// Gives the item that is waiting for a place, or null when no mode is on. The side with the focus
// decides whose record counts: the bag's own held record or the one this page remembers.
// RefreshDisplay and Draw dim the slots it does not fit.
const InventoryEntry* CPauseItem::FitItem() const {
    const CActionItemWindow* bag = Bag();
    if (bag == nullptr || (bag->modeFlags & CActionItemWindow::kModeMask) == 0) return nullptr;
    const InventoryEntry* r = bag->focus != 0 ? bag->held : m_heldRecord;
    return item_page::Empty(r) ? nullptr : r;
}

// Unlike FitItem this also answers without a mode: while the bag has the focus, the item under its
// cursor is compared, so browsing shows the differences. On the valuables list that item is
// ignored. With the focus on the panel and no mode, there is nothing to compare.
const InventoryEntry* CPauseItem::ComparisonItem() const {
    const CActionItemWindow* bag = Bag();
    const bool mode = Modes() != 0;
    const InventoryEntry* r = nullptr;
    if (bag != nullptr && bag->focus != 0 && bag->listBase < CActionItemWindow::kValuablesBase)
        r = mode ? bag->held : bag->GetCursorRecord();
    else if (mode)
        r = m_heldRecord;
    return item_page::Empty(r) ? nullptr : r;
}

// Writes the numbers of the panel and of each slot from the inventory as it stands now, so
// equipment changes need no notice of their own. The node groups not used by a slot are hidden
// explicitly, because the digits of an earlier item would otherwise stay on screen.
void CPauseItem::RefreshNumbers() {
    if (!m_layoutReady) return;
    CSEObj* panel = m_layout->GetObj(kObjPanel);
    const CActionItemWindow* bag = Bag();
    const bool pageFocus = bag == nullptr || bag->focus == 0;
    int32_t values[kSlots];
    for (int32_t k = 0; k < kSlots; ++k) values[k] = SlotValue(k);
    item_page::ShowDigits(panel, PauseNodeId(kObjPanel, item_page::kTotalDigits),
                          TotalDefence(values[3], values[4], values[5]));
    const InventoryEntry* candidate = ComparisonItem();
    const SlotKind candidateKind = candidate != nullptr ? item_page::KindOfItem(candidate->item) : SlotKind::kNone;
    int32_t total = 0;
    // A body item can go to slot 3 alone, so its effect on the total is known at once: defence 12
    // against 8 shows +4. An accessory has two possible slots, so its difference is worked out
    // when the panel has the focus and the cursor names one of them.
    if (candidateKind == SlotKind::kBody) total = GetItemStat(candidate->item, 0) - values[3];
    else if (candidateKind == SlotKind::kAccessory && pageFocus) total = GetItemStat(candidate->item, 0) - values[CursorSlot()];
    item_page::ShowDifference(panel, PauseNodeId(kObjPanel, item_page::kTotalArrowA),
                              PauseNodeId(kObjPanel, item_page::kTotalDiffDigits),
                              PauseNodeId(kObjPanel, item_page::kTotalArrowB), candidate != nullptr, total);
    auto node = [](int32_t object, uint32_t n) { return PauseNodeId(object, n); };
    for (int32_t k = 0; k < kSlots; ++k) {
        CSEObj* frame = m_slotFrame[k];
        CSEObj* durability = m_durabilityDigits[k];
        CSEObj* uses = m_usesDigits[k];
        const InventoryEntry* r = SlotRecord(k);
        // An empty slot shows no numbers at all, not even a difference to the candidate.
        if (item_page::Empty(r)) {
            item_page::Hide(frame, node(kObjSlotFrame, item_page::kValueDigits), node(kObjSlotFrame, 10), true);
            item_page::Hide(frame, node(kObjSlotFrame, item_page::kArrowA), node(kObjSlotFrame, item_page::kArrowB), true);
            item_page::Hide(durability, node(kObjDurability, 1), node(kObjDurability, 4), true);
            item_page::Hide(uses, node(kObjUses, 1), node(kObjUses, 4), true);
            continue;
        }
        const int32_t v = values[k];
        item_page::ShowDigits(frame, node(kObjSlotFrame, item_page::kValueDigits), v);
        int32_t d = 0;
        // A slot of another kind keeps d at 0, which ShowDifference treats as nothing to show. A
        // weapon of attack 40 against a slot value of 25 gives 15 with the arrows up.
        if (candidate != nullptr && KindFitsSlot(candidateKind, k)) d = item_page::CandidateValue(candidate->item) - v;
        item_page::ShowDifference(frame, node(kObjSlotFrame, item_page::kArrowA), node(kObjSlotFrame, item_page::kDiffDigits),
                                  node(kObjSlotFrame, item_page::kArrowB), candidate != nullptr, d);
        if (KindOfSlot(k) != SlotKind::kWeapon) {
            item_page::Hide(durability, node(kObjDurability, 1), node(kObjDurability, 4), true);
            item_page::Hide(uses, node(kObjUses, 1), node(kObjUses, 4), true);
            continue;
        }
        // Digits and the unlimited sign share one object, so each branch has to show one and hide
        // the other: nodes 1 to 3 are the digits and node 4 is the sign.
        if (r->durability == kNoDurability) {
            item_page::Hide(durability, node(kObjDurability, 1), node(kObjDurability, 3), true);
            item_page::Hide(durability, node(kObjDurability, item_page::kUnlimitedNode),
                            node(kObjDurability, item_page::kUnlimitedNode), false);
        } else {
            item_page::ShowDigits(durability, node(kObjDurability, 1), ShownDurability(r->durability));
            item_page::Hide(durability, node(kObjDurability, item_page::kUnlimitedNode),
                            node(kObjDurability, item_page::kUnlimitedNode), true);
        }
        // Both special values must be tested before the count is cut to 999, or they would be
        // shown as 999. With 0xFFFE the slot shows no uses, with 0xFFFF the unlimited sign.
        if (r->value == 0xFFFE) {
            item_page::Hide(uses, node(kObjUses, 1), node(kObjUses, 4), true);
        } else if (r->value == 0xFFFF) {
            item_page::Hide(uses, node(kObjUses, 1), node(kObjUses, 3), true);
            item_page::Hide(uses, node(kObjUses, item_page::kUnlimitedNode), node(kObjUses, item_page::kUnlimitedNode), false);
        } else {
            item_page::ShowDigits(uses, node(kObjUses, 1), std::min<int32_t>(r->value, 999));
            item_page::Hide(uses, node(kObjUses, item_page::kUnlimitedNode), node(kObjUses, item_page::kUnlimitedNode), true);
        }
    }
}

// Brings the objects in line with the inventory, the bag's mode and the focus; it takes no input
// and changes no equipment. The order matters: the entry starts first, then the panel's dimming is
// chosen, and then the anchors are read and used for the frames, the cursor and the lock signs.
void CPauseItem::RefreshDisplay() {
    if (!m_layoutReady) return;
    if (m_firstFrame != 0) {
        m_firstFrame = 0;
        StartEnter();
    }
    const CActionItemWindow* bag = Bag();
    const uint32_t modes = Modes();
    const InventoryEntry* fit = FitItem();
    const bool valuables = bag != nullptr && bag->listBase >= CActionItemWindow::kValuablesBase;
    const bool fitUnequippable = fit != nullptr && !IsEquippableItem(fit->item);
    const SlotKind fitKind = fit != nullptr ? item_page::KindOfItem(fit->item) : SlotKind::kNone;
    // The panel dims when nothing on it can be used: the bag shows valuables, or the item in hand
    // cannot be equipped.
    item_page::SetDimmed(m_layout->GetObj(kObjPanel), valuables || fitUnequippable);
    const bool bagBusy = (modes & (CActionItemWindow::kModeRearrange | CActionItemWindow::kModeItemCell)) != 0;
    // Every anchor this refresh uses, from one evaluation of the panel in its dimming state.
    const SlotAnchors anchors = PanelAnchors();
    for (int32_t k = 0; k < kSlots; ++k) {
        float anchor[2];
        if (m_slotFrame[k] != nullptr && anchors.Get(k, anchor)) m_slotFrame[k]->SetPosition(anchor[0], anchor[1]);
        float at[2];
        // The digits hang on nodes of the slot frame, so they are placed after the frame has been
        // moved to its anchor.
        if (m_durabilityDigits[k] != nullptr &&
            PauseNodePosition(m_slotFrame[k], PauseNodeId(kObjSlotFrame, item_page::kFrameDurability), at))
            m_durabilityDigits[k]->SetPosition(at[0], at[1]);
        if (m_usesDigits[k] != nullptr &&
            PauseNodePosition(m_slotFrame[k], PauseNodeId(kObjSlotFrame, item_page::kFrameUses), at))
            m_usesDigits[k]->SetPosition(at[0], at[1]);
        // Two of the bag's modes dim all six slots whatever the item is. Otherwise an item in hand
        // leaves the slots of its own kind bright: with an accessory these are slots 4 and 5.
        const bool dim = bagBusy || valuables || fitUnequippable || (fit != nullptr && !KindFitsSlot(fitKind, k));
        for (CSEObj* o : {m_slotFrame[k], m_durabilityDigits[k], m_usesDigits[k]}) item_page::SetDimmed(o, dim);
    }
    RefreshNumbers();
    CSEObj* cursor = m_layout->GetObj(kObjCursor);
    const bool pageFocus = bag == nullptr || bag->focus == 0;
    float cursorAnchor[2] = {};
    const bool cursorPlaced = anchors.Get(CursorSlot(), cursorAnchor);
    if (cursor != nullptr) {
        if (pageFocus) {
            // The animation is chosen at the moment the cursor appears, so one already visible
            // keeps what HandlePanelInput started. A cursor in its leave animation is not brought
            // back.
            if (cursor->IsHidden() && cursor->m_animId != item_page::kAnimLeave) {
                cursor->SetHidden(0);
                item_page::Play(cursor, modes != 0 ? item_page::kCursorSelected : item_page::kAnimIdle);
            }
            if (cursorPlaced) cursor->SetPosition(cursorAnchor[0], cursorAnchor[1]);
        } else {
            cursor->SetHidden(1);
        }
    }
    if (m_heldIndicator != nullptr) {
        if (modes == 0 || (modes & CActionItemWindow::kModeRearrange) != 0) {
            // The mark is placed once, when it becomes visible with the cursor on the held
            // record's slot. From then on it is not moved, so it shows where the item came from.
            // It is hidden when the mode ends.
            m_heldIndicator->SetHidden(1);
        } else if (m_heldIndicator->IsHidden() && m_heldRecord != nullptr && SlotRecord(CursorSlot()) == m_heldRecord) {
            m_heldIndicator->SetHidden(0);
            if (cursorPlaced) m_heldIndicator->SetPosition(cursorAnchor[0], cursorAnchor[1]);
            item_page::Play(m_heldIndicator, item_page::kAnimIdle);
            m_heldIndicator->m_time = 0.0f;
            m_heldIndicator->m_flags |= kCseHeld;
        }
    }
    const bool locked = IsEquipmentLocked();
    for (int32_t k = 0; k < kSlots; ++k) {
        if (m_lockSign[k] == nullptr) continue;
        float anchor[2];
        if (anchors.Get(k, anchor)) m_lockSign[k]->SetPosition(anchor[0], anchor[1]);
        m_lockSign[k]->SetHidden(locked && !item_page::Empty(SlotRecord(k)) ? 0 : 1);
    }
}

// Draws the texts, icons and broken marks that are not part of the layout objects. Without the bag
// window nothing is drawn, since the modes and the focus decide how the icons look.
void CPauseItem::Draw() {
    if (!m_layoutReady) return;
    CActionItemWindow* bag = Bag();
    if (bag == nullptr) return;
    const uint32_t modes = Modes();
    // These texts go into nodes of the pause root's layout, and they are written here while the
    // panel has the focus. The root's layout has to be built before its nodes can be used.
    if (bag->focus == 0 && g_pFont != nullptr && m_rootLayout != nullptr && m_rootLayout->IsBuilt()) {
        if (CSEObj* texts = m_rootLayout->GetObj(item_page::kRootItemTexts)) {
            const InventoryEntry* r = SlotRecord(CursorSlot());
            const uint16_t item = r != nullptr ? r->item : 0;
            texts->SetupFontFromNode(PauseNodeId(item_page::kRootItemTexts, item_page::kNameNode), 0);
            g_pFont->Printf("%s", item_page::Text(kItemColName, item));
            texts->SetupFontFromNode(PauseNodeId(item_page::kRootItemTexts, item_page::kDescriptionNode), 0);
            const char* description = item_page::Text(item_page::kItemColDescription, item);
            if (GetLanguageIndex() == 3) {
                g_pFont->Printf("%s", m_descriptionWrap.Get(description, item_page::kWrapWidth));
            } else {
                g_pFont->Printf("%s", description);
            }
            const SlotKind kind = item_page::KindOfItem(item);
            MsgParamList params;
            char a[16], b[16], c[16];
            const char* format = nullptr;
            if (kind == SlotKind::kWeapon) {
                // Taken from SlotValue and not from the item table, so a worn weapon shows its
                // reduced attack here just as on its slot.
                std::snprintf(a, sizeof a, "%3d", SlotValue(CursorSlot()));
                params.Set("value", a);
                format = GetStrTbl14Text(1, 46);
            } else if (kind == SlotKind::kBody || kind == SlotKind::kAccessory) {
                std::snprintf(a, sizeof a, "%3d", SlotValue(CursorSlot()));
                std::snprintf(b, sizeof b, "%3d", GetItemStat(item, 2));
                std::snprintf(c, sizeof c, "%3d", GetItemStat(item, 3));
                params.Set("value1", a);
                params.Set("value2", b);
                params.Set("value3", c);
                format = GetStrTbl14Text(1, 47);
            }
            // An item of no equipment kind, an empty slot's included, has no format and gets no
            // line of values.
            if (format != nullptr) {
                char line[256];
                FormatMsgParams(line, sizeof line, format, params);
                texts->SetupFontFromNode(PauseNodeId(item_page::kRootItemTexts, item_page::kStatNode), 0);
                g_pFont->Printf("%s", line);
            }
        }
    }
    const InventoryEntry* fit = FitItem();
    const bool valuables = bag->listBase >= CActionItemWindow::kValuablesBase;
    const bool fitUnequippable = fit != nullptr && !IsEquippableItem(fit->item);
    const bool chart = GetActionById(item_page::kCorrelationChartId) != nullptr;
    const SlotKind fitKind = fit != nullptr ? item_page::KindOfItem(fit->item) : SlotKind::kNone;
    float size[2] = {};
    IconSize(size);
    const SlotAnchors anchors = PanelAnchors();
    for (int32_t k = 0; k < kSlots; ++k) {
        CFilePauseItem* icon = SlotIcon(k);
        float anchor[2];
        if (!anchors.Get(k, anchor)) continue;
        // While the correlation chart is up the dimmed icons fade with the slot frame.
        float frameAlpha = 1.0f;
        // The frame's current alpha is read by attaching a state to its size node and evaluating
        // it. The state starts at 0xFF, so the icon stays opaque if nothing is written to it.
        if (chart && m_slotFrame[k] != nullptr) {
            CSENodeState state{};
            state.alpha = 0xFF;
            m_slotFrame[k]->AttachNodeState(PauseNodeId(kObjSlotFrame, item_page::kFrameSize), &state, 1);
            m_slotFrame[k]->Evaluate();
            frameAlpha = float(state.alpha) / 255.0f;
        }
        if (icon != nullptr) {
            // In the bag's rearrange mode the icons other than that of the item in hand are half
            // transparent.
            const bool moving = (modes & CActionItemWindow::kModeRearrange) != 0 && fit != SlotRecord(k);
            const bool wrongKind = fit != nullptr && !KindFitsSlot(fitKind, k);
            uint32_t colour = 0xFFFFFFFFu;
            if (valuables || fitUnequippable) {
                // The alpha goes into the top byte above white: 1.0 gives 0xFFFFFFFF, while
                // kHalfWhite has 0x80 there.
                colour = chart ? (uint32_t(frameAlpha * 255.0f) << 24 | 0xFFFFFFu) : item_page::kHalfWhite;
            } else if (moving || wrongKind) {
                colour = item_page::kHalfWhite;
            }
            icon->SetColour(colour);
            // The icons of slots in a flight are left to DrawMovingIcons, otherwise they would be
            // seen at rest and moving at once.
            if (k != m_moveSlotA && k != m_moveSlotB) icon->DrawIcon(anchor[0], anchor[1], size[0], item_page::kIconPriority);
        }
        const InventoryEntry* r = SlotRecord(k);
        // Independent of the icon, so the mark appears on a weapon whose picture has not been
        // loaded. It takes the same centre and size as the icon.
        if (KindOfSlot(k) == SlotKind::kWeapon && !item_page::Empty(r) && CheckItemSlot(r)) {
            CSprite broken;
            broken.SetTexture(item_page::kBrokenTexture);
            broken.SetUvMode(item_page::kBrokenUvMode);
            broken.SetPosition(anchor[0], anchor[1], item_page::kBrokenPriority);
            broken.SetSize(size[0], size[1]);
            if (chart) broken.SetAlpha(uint8_t(frameAlpha * 255.0f));
            broken.Draw();
        }
    }
    DrawMovingIcons(size);
    if (g_pFont != nullptr) {
        float at[2];
        if (PauseNodePosition(m_layout->GetObj(kObjPanel), PauseNodeId(kObjPanel, item_page::kPadPromptNode), at)) {
            const InputKeyboard* keyboard = g_pInputKeyboard.load();
            const int32_t device = keyboard != nullptr ? keyboard->GetActiveDevice() : 0;
            // The font object is shared, so the size is set back to 24 after the prompt. Without a
            // keyboard object the device counts as 0 and the prompt is drawn at 24.
            g_pFont->SetSize(device == item_page::kPadPromptDevice ? 26 : 24);
            g_pFont->m_x = int32_t(at[0]);
            g_pFont->m_y = int32_t(at[1]);
            g_pFont->Printf("%s", "<Action:Button_DPad_All>");
            g_pFont->SetSize(24);
        }
    }
}

void CPauseItem::DrawMovingIcons(const float size[2]) {
    const auto* move = dynamic_cast<const CActionItemIconMove*>(GetActionById(kItemIconMoveActionId));
    if (move == nullptr || move->IsDone() || m_moveSlotA < 0) return;
    // The move runs between top-left corners; the icons are drawn centred.
    const CActionItemIconMove::Point p = move->Position();
    const float half[2] = {size[0] * 0.5f, size[1] * 0.5f};
    CFilePauseItem* first = move->m_icon >= 0 && move->m_icon < kIconCacheSize ? m_iconLoaders[move->m_icon] : nullptr;
    // A flight started from a path had no cache entry to name. By now the target slot's icon may
    // have been loaded, and it is looked up through the slot.
    if (move->m_kind == CActionItemIconMove::kPathToSlot) first = SlotIcon(m_moveSlotA);
    if (first != nullptr) {
        first->SetColour(0xFFFFFFFFu);
        first->DrawIcon(p.x + half[0], p.y + half[1], size[0], kIconMovePriority);
    }
    if (move->m_kind != CActionItemIconMove::kCross) return;
    // The icon coming the other way, now the source slot's.
    if (CFilePauseItem* second = SlotIcon(m_moveSlotB); second != nullptr && second != first) {
        second->SetColour(0xFFFFFFFFu);
        // The second icon mirrors the first on the same line: from 100 to 300 with the first at
        // 150, it stands at 100 + 300 - 150 = 250. Two slots with the same picture share one
        // loader, and then one icon is drawn.
        second->DrawIcon(move->m_from.x + move->m_to.x - p.x + half[0], move->m_from.y + move->m_to.y - p.y + half[1], size[0],
                         kIconMovePriority);
    }
}

void CPauseItem::HandOver(int32_t column, int32_t row, InventoryEntry* record) {
    if (CActionItemWindow* bag = Bag()) bag->FocusCell(column, row, record);
}

// The bag window reports by setting fields, and this takes each report and clears it, so it is
// acted on once. The exchange is handled before the held item is looked for, because it ends the
// mode that the search depends on.
void CPauseItem::HandleBagEvents() {
    CActionItemWindow* bag = Bag();
    if (bag == nullptr) return;
    if (bag->iconsChanged != 0) {
        bag->iconsChanged = 0;
        for (int32_t k = 0; k < kSlots; ++k)
            if (item_page::Empty(SlotRecord(k))) SetSlotIconPath(k, 0);
        m_iconsDirty = 1;
    }
    if (bag->exchangeDone != 0) {
        m_moveSlotA = bag->iconMoveFrom;
        m_moveSlotB = bag->iconMoveTo;
        // Finds out where the bag's held item ended up. If it now sits in an equipment slot, two
        // slots changed places and their icons are swapped. Otherwise the slot exchanged with a
        // bag cell, and the item under the bag's cursor gives its new icon. An empty held record
        // ends the search at once.
        int32_t moved = -1;
        for (int32_t i = 0; i < kSlots && !item_page::Empty(bag->held); ++i)
            if (SlotRecord(i) == bag->held) {
                moved = i;
                break;
            }
        if (moved >= 0) {
            SwapSlotIconPaths(CursorSlot(), moved);
        } else {
            const InventoryEntry* under = bag->GetCursorRecord();
            SetSlotIconPath(CursorSlot(), under != nullptr ? under->item : 0);
        }
        bag->exchangeDone = 0;
        bag->modeFlags &= ~CActionItemWindow::kModeMask;
        m_iconsDirty = 1;
    }
    // When the item held in the bag is also equipped, the panel's cursor follows it to its slot,
    // so the panel is entered there. Slot 4 becomes column 1, row 1.
    if ((bag->modeFlags & CActionItemWindow::kModeMask) != 0 && !item_page::Empty(bag->held)) {
        for (int32_t i = 0; i < kSlots; ++i)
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

// Takes the focus back from the bag and chooses the slot to start on. The bag's cell is remembered
// because cancel, removal and placing return to it. In the equip mode a slot that suits the item
// replaces the plain entry position.
void CPauseItem::EnterFromBag(bool fromLeftEdge) {
    CActionItemWindow* bag = Bag();
    bag->exitFlags = 0;
    bag->focus = 0;
    m_bagColumn = bag->column;
    m_bagRow = bag->row;
    // The two halves join in a ring: leaving the bag at its left edge enters the panel at its
    // right column, and the other way round. Bag rows 0 and 1 lead to the upper panel row, lower
    // ones to the second.
    m_column = fromLeftEdge ? 2 : 0;
    m_row = m_bagRow < 2 ? 0 : 1;
    if ((bag->modeFlags & CActionItemWindow::kModeEquipPick) == 0) return;
    m_heldRecord = bag->held;
    m_heldSlot = -1;
    const SlotKind kind = item_page::KindOfItem(m_heldRecord != nullptr ? m_heldRecord->item : 0);
    // If no slot in the range is empty the first one is offered, so the item in it would be
    // displaced.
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
    // An item that is already equipped overrides the choice above. The cursor goes to its slot,
    // and m_heldSlot then tells PlaceFlow to swap two slots instead of bringing an item in from
    // the bag.
    for (int32_t i = 0; i < kSlots; ++i)
        if (SlotRecord(i) == m_heldRecord && !item_page::Empty(m_heldRecord)) {
            m_heldSlot = i;
            m_column = i % 3;
            m_row = i / 3;
            break;
        }
}

void CPauseItem::HandleMouse(const PauseInput& in, uint32_t modes) {
    const SlotKind heldKind = item_page::KindOfItem(m_heldRecord != nullptr ? m_heldRecord->item : 0);
    const int32_t target = ItemPageMouseTarget(in.cursorX, in.cursorY, modes != 0, heldKind);
    // Acting on a change of target, not on the target itself, lets the pad move the cursor away
    // from under a mouse that lies still.
    const bool entered = target != m_mouseCell;
    m_mouseCell = target;
    if (entered && target >= kMouseBagCellBase) {
        PlayPauseCue(kPauseCueCursor);
        const int32_t cell = target - kMouseBagCellBase;
        // Targets from kMouseBagCellBase on are bag cells and smaller ones from 0 up are slots; a
        // cell number is split into the bag's column and row. A negative target moves nothing.
        HandOver(cell % CActionItemWindow::kColumns, cell / CActionItemWindow::kColumns, nullptr);
    } else if (entered && target >= 0 && target != CursorSlot()) {
        PlayPauseCue(kPauseCueCursor);
        m_column = target % 3;
        m_row = target / 3;
    }
    if (InputMouse* mouse = g_pInputMouse.load()) mouse->UpdateClickCommand();
}

void CPauseItem::HandlePanelInput(const PauseInput& in) {
    CActionItemWindow* bag = Bag();
    const uint32_t modes = Modes();
    if (in.mouse) {
        HandleMouse(in, modes);
        // The mouse may have passed the focus to the bag, and the rest of this input is then not
        // for the panel.
        if (bag != nullptr && bag->focus != 0) return;
    }
    const SlotKind heldKind = item_page::KindOfItem(m_heldRecord != nullptr ? m_heldRecord->item : 0);
    // Limits the cursor to the columns that can take the held item: column 0 for a body item, 1
    // and 2 for an accessory, all three otherwise. The width n is used for the wrapping below.
    int32_t a = 0, b = 2;
    if (modes != 0 && heldKind == SlotKind::kBody) a = b = 0;
    else if (modes != 0 && heldKind == SlotKind::kAccessory) a = 1, b = 2;
    const int32_t n = b - a + 1;
    // The counterpart of the row choice in EnterFromBag: it returns to the remembered bag row if
    // that lies in the matching half. From the upper panel row a remembered row 3 becomes 1, from
    // the lower one a remembered row 0 becomes 2.
    const int32_t enterRow = m_row == 0 ? std::min(m_bagRow, 1) : std::max(m_bagRow, 2);
    CSEObj* cursor = m_layoutReady ? m_layout->GetObj(kObjCursor) : nullptr;
    if (in.cancel) {
        PlayPauseCue(kPauseCueCancel);
        // Cancel goes back one level: it ends a running mode first and leaves the page when there
        // is none. An item picked in the bag also sends the focus back to the cell it came from.
        if (modes != 0) {
            if ((modes & CActionItemWindow::kModeEquipPick) != 0) HandOver(m_bagColumn, m_bagRow, nullptr);
            ClearModes();
            item_page::Play(cursor, item_page::kCursorDeselect, item_page::kAnimIdle);
        } else {
            StartLeave();
        }
        return;
    }
    // The cursor may cross into the bag with no mode or with a filled slot waiting for its
    // exchange. In the other modes it wraps inside the panel.
    const bool handModes = modes == 0 || modes == CActionItemWindow::kModeItemCell;
    if (in.Pressed(kPadMenuLeft)) {
        PlayPauseCue(kPauseCueCursor);
        if (m_column == a && handModes) {
            HandOver(4, enterRow, modes == 0 ? nullptr : m_heldRecord);
            return;
        }
        // Wraps inside the allowed columns. For an accessory a is 1 and n is 2, so left from
        // column 1 gives (0 - 1 + 2) % 2 + 1 = 2.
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
        // A held direction stops at the edge where a new press would cross into the bag, so the
        // cursor does not run from one side to the other. Where crossing is barred it keeps
        // wrapping.
        if (!((left ? m_column == a : m_column == b) && handModes)) {
            PlayPauseCue(kPauseCueCursor);
            m_column = ((m_column - a) + (left ? -1 : 1) + n) % n + a;
        }
    }
    if (in.Pressed(kPadMenuUp | kPadMenuDown)) {
        PlayPauseCue(kPauseCueCursor);
        // In a mode the row stays fixed, which keeps the item in the row of its own kind. The
        // sound is played in either case.
        if (modes == 0) m_row ^= 1;
    }
    // Read after the movement, so a button pressed in the same frame acts on the slot the cursor
    // has just reached.
    const int32_t slot = CursorSlot();
    InventoryEntry* record = SlotRecord(slot);
    if (in.Pressed(kFaceButton4)) {
        if (!item_page::Locked() && modes == 0 && !item_page::Empty(record)) RemoveFlow(slot);
        return;
    }
    if (in.Pressed(kFaceButton3)) {
        if (item_page::Locked()) return;
        // The button works in two steps. The first press picks up the item of a filled slot,
        // provided no other mode is on; the next one puts it into the slot under the cursor. On a
        // slot of another kind nothing happens and the item stays in hand.
        if ((modes & kModeRearrangeSlot) == 0) {
            if (modes != 0 || item_page::Empty(record)) return;
            PlayPauseCue(kPauseCueDecide);
            m_heldRecord = record;
            if (bag != nullptr) {
                bag->modeFlags |= kModeRearrangeSlot;
                bag->SelectHeld(record);
            }
            m_heldSlot = slot;
            item_page::Play(cursor, item_page::kCursorSelect, item_page::kCursorSelected);
        } else if (KindFitsSlot(heldKind, slot)) {
            PlayPauseCue(kPauseCueDecide);
            PlaceFlow(slot);
            item_page::Play(cursor, item_page::kCursorDeselect, item_page::kAnimIdle);
        }
        return;
    }
    if (in.confirm) {
        if (item_page::Locked()) return;
        // Outside the equip mode, confirm starts an exchange from the slot's side. The bag learns
        // whether it has to fill an empty slot or replace an item, then gets the focus at its
        // first cell. The mode and the held record are set before the focus moves, so they are in
        // place when the bag takes over.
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
            item_page::Play(cursor, item_page::kCursorSelect, item_page::kCursorSelected);
            return;
        }
        // Confirm on the slot that already holds the picked item takes it off. The test compares
        // records, so another item of the same number does not count as the same one.
        if (record == m_heldRecord) {
            PlayPauseCue(kPauseCueDecide);
            RemoveFlow(slot);
            HandOver(m_bagColumn, m_bagRow, nullptr);
            ClearModes();
        } else if (KindFitsSlot(heldKind, slot)) {
            PlayPauseCue(kPauseCueDecide);
            PlaceFlow(slot);
        } else {
            return;
        }
        item_page::Play(cursor, item_page::kCursorDeselect, item_page::kAnimIdle);
    }
}

// The icon index is used by the kinds that fly a cached picture, the path by kPathToSlot alone. If
// the action cannot be created there is simply no flight, and the next Step finds none and resets
// the two move slots.
void CPauseItem::StartIconMove(int32_t kind, int32_t icon, const char* path, const float from[2], const float to[2]) {
    auto* move = dynamic_cast<CActionItemIconMove*>(CreateAction(kItemIconMoveActionId, GetPauseRoot()));
    if (move == nullptr) return;
    float size[2] = {};
    IconSize(size);
    const CActionItemIconMove::Point a{from[0], from[1]}, b{to[0], to[1]}, s{size[0], size[1]};
    switch (kind) {
    case CActionItemIconMove::kCross: move->StartCross(icon, a, b, kIconMovePriority, s); break;
    case CActionItemIconMove::kToSlot: move->StartToSlot(icon, a, b, kIconMovePriority, s); break;
    case CActionItemIconMove::kPathToSlot: move->StartPathToSlot(path, a, b, kIconMovePriority, s); break;
    default: move->StartIntoBag(icon, a, b, kIconMovePriority, s); break;
    }
}

// Takes the item off, adjusts the battle style and lets the icon fly to the item's bag cell. It
// also serves the equip mode, where the caller then returns the focus to the bag.
void CPauseItem::RemoveFlow(int32_t slot) {
    const InventoryEntry* record = SlotRecord(slot);
    int32_t u = -1;
    // The cell is searched for by record before the slot is emptied, while the slot can still name
    // the item. If no bag cell has it, u stays -1.
    for (int32_t cell = 0; cell < CActionItemWindow::kCells && record != nullptr; ++cell)
        if (GetInventorySlot(kInventoryBag, cell, 4) == record) {
            u = cell;
            break;
        }
    UnequipPlayerItem(slot, 4);
    const uint32_t style = GetPlayerBattleStyle();
    const uint32_t after = StyleAfterRemove(style, slot);
    if (after != style) SetPlayerBattleStyle(after);
    // An item that is in no carried cell has nowhere to fly to: only the slot's icon changes.
    float anchor[2], icon[2], cell[2], cellSize[2];
    // The chain also makes sure that each position has been filled in before it is used.
    // m_moveSlotA is set inside, so a removal without a flight hides no icon.
    if (u >= 0 && PanelAnchors().Get(slot, anchor) && IconSize(icon) && BagCellAnchor(u, cell) && BagCellSize(cellSize)) {
        m_moveSlotA = slot;
        // Anchors are centres, while a flight runs between top-left corners: a centre of 200 with
        // an icon 64 wide starts at 168.
        const float from[2] = {anchor[0] - icon[0] * 0.5f, anchor[1] - icon[1] * 0.5f};
        const float to[2] = {cell[0] - cellSize[0], cell[1] - cellSize[1] * 0.5f};
        StartIconMove(CActionItemIconMove::kIntoBag, m_slotIconLoader[slot], nullptr, from, to);
    }
    // Clearing the path does not drop the loaded picture: the cache entry remains, and the flight
    // draws it by its index.
    SetSlotIconPath(slot, 0);
    m_iconsDirty = 1;
}

// Puts the held item into the target slot. A negative m_heldSlot means it comes from the bag,
// otherwise it comes from another slot and the two slots exchange their items. Both records are
// read at the start, because equipping changes what the slots return.
void CPauseItem::PlaceFlow(int32_t target) {
    const int32_t from = m_heldSlot;
    InventoryEntry* displaced = SlotRecord(target);
    InventoryEntry* held = m_heldRecord;
    float size[2] = {};
    const bool sized = IconSize(size);
    float to[2];
    const SlotAnchors anchors = PanelAnchors();
    // The target corner in to has a value when this is true, so each flight below depends on it.
    // The equipment change itself goes ahead without a flight.
    const bool targetPlaced = sized && anchors.Get(target, to);
    if (targetPlaced) to[0] -= size[0] * 0.5f, to[1] -= size[1] * 0.5f;
    if (from < 0) {
        SetSlotIconPath(target, held != nullptr ? held->item : 0);
        m_moveSlotA = target;
        CActionItemWindow* bag = Bag();
        float cell[2], cellSize[2];
        const int32_t bagCell = bag != nullptr ? bag->row * CActionItemWindow::kColumns + bag->column : -1;
        if (targetPlaced && BagCellAnchor(bagCell, cell) && BagCellSize(cellSize)) {
            const float start[2] = {cell[0] - cellSize[0], cell[1] - cellSize[1] * 0.5f};
            // The picture may not be loaded yet for an item that comes from the bag. The flight is
            // then given the path instead of a cache index.
            const int32_t cached = FindCachedIcon(m_slotIconPath[target]);
            if (cached >= 0) StartIconMove(CActionItemIconMove::kToSlot, cached, nullptr, start, to);
            else StartIconMove(CActionItemIconMove::kPathToSlot, -1, m_slotIconPath[target], start, to);
        }
        HandOver(m_bagColumn, m_bagRow, nullptr);
    } else {
        // The paths are exchanged now but the cache indexes are not, so m_slotIconLoader[from]
        // still names the held item's picture when the flight starts below.
        SwapSlotIconPaths(target, from);
        m_moveSlotA = target;
        m_moveSlotB = from;
        float start[2];
        if (targetPlaced && anchors.Get(from, start)) {
            start[0] -= size[0] * 0.5f, start[1] -= size[1] * 0.5f;
            StartIconMove(CActionItemIconMove::kCross, m_slotIconLoader[from], nullptr, start, to);
        }
    }
    const uint32_t style = GetPlayerBattleStyle();
    // Worked out from whether the two records were empty before the exchange, so it has to come
    // before EquipPlayerItem. The style is then set after the equipment is in place.
    const uint32_t after = StyleAfterPlace(style, target, from, item_page::Empty(displaced), item_page::Empty(held));
    if (held != nullptr) EquipPlayerItem(target, held, 4);
    // For an exchange of two slots the displaced item goes back to the source: an item moved from
    // slot 0 to slot 2 sends the old item of slot 2 to slot 0. With an item from the bag, the
    // displaced record becomes the held one.
    if (from < 0) m_heldRecord = displaced;
    else if (displaced != nullptr) EquipPlayerItem(from, displaced, 4);
    if (after != style) SetPlayerBattleStyle(after);
    // Ends the mode in the bag window as well, since both sides read the same flags. The dirty
    // flag makes the next Step match the icons to the new paths.
    ClearModes();
    m_iconsDirty = 1;
}

// Chooses the guide entries to match what HandlePanelInput would accept. The second entry is set
// even when the equipment is locked, as cancel still works then; the others depend on the mode and
// on whether the slot is empty.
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
        // Uses the same comparison as confirm does when it chooses between taking the held item
        // off and placing it.
        words[0] = !empty && record == m_heldRecord ? 38 : 59;
    } else if (empty) {
        words[0] = 61;
    }
}

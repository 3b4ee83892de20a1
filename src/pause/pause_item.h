// The item page of the pause menu: the six equipment slots of the current protagonist beside the bag
// window (action 103). Input focus moves between the panel and the bag window; the panel picks slots,
// rearranges and removes equipment and keeps the battle style with the wielded weapon. The page draws
// through its own layout "pjs_pause_item" (panel, slot frames, digits, lock signs, cursor) and describes
// the cursor slot's item on the pause root's layout.
#pragma once

#include <cstdint>

#include "src/pause/pause_base.h"
#include "src/pause/pause_layout.h"
#include "src/pause/pause_page_input.h"

struct InventoryEntry;
class CActionItemWindow;
class CCSEObjAll;
class CFilePauseItem;
class CSEObj;
class CSIXAXISListener;

class CPauseItem final : public CPauseBase {
public:
    static constexpr uint32_t kOpening = 0x80000000u, kClosing = 0x40000000u, kClosed = 0x20000000u;
    static constexpr uint32_t kModeRearrangeSlot = 0x1000000;
    static constexpr uint32_t kFaceButton3 = 0x4, kFaceButton4 = 0x8;
    static constexpr int32_t kSlots = 6;
    static constexpr int32_t kIconCacheSize = 64;
    static constexpr int32_t kIconPathBytes = 50;
    // Layout objects of "pjs_pause_item".
    static constexpr int32_t kObjPanel = 1, kObjBagGrid = 2, kObjSlotFrame = 5, kObjBagCell = 6, kObjCursor = 7,
                             kObjDurability = 8, kObjUses = 9, kObjLock = 10;
    static constexpr int32_t kIconMovePriority = 32668;

    CPauseItem();
    ~CPauseItem() override;
    int32_t IsFinished() override { return 0; }
    void Open() override;
    void Close() override;
    void Update() override;
    // One frame of the page with this input (Update reads it from the page's listener).
    void Step(const PauseInput& in);
    void Draw() override;
    int32_t GetResult() override { return (m_stateBits & kClosing) != 0 ? 1 : 0; }
    int32_t GetState() override { return (m_stateBits & kClosed) != 0 ? 1 : 0; }

    // The events the bag window reports while it has focus (exits through its edges, a held item).
    void HandleBagEvents();
    // One frame of panel input while the panel has focus.
    void HandlePanelInput(const PauseInput& in);
    // The button guide words (confirm, cancel, third, fourth face button) for the situation; 0 none.
    void GuideWords(int32_t words[4]) const;
    int32_t CursorSlot() const { return m_row * 3 + m_column; }
    CActionItemWindow* Bag() const;
    // The record slot k refers to (the shared empty record for an empty slot).
    static InventoryEntry* SlotRecord(int32_t slot);
    // The value a slot shows: a weapon's attack (the worn value for the weapon that grows with wear), a
    // body item's or accessory's defence; 0 for an empty slot.
    static int32_t SlotValue(int32_t slot);
    // Updates what the page's layout shows (dimming, digits, arrows, cursor, held indicator, lock signs).
    void RefreshDisplay();
    // The loader of a slot's cached icon, or null.
    CFilePauseItem* SlotIcon(int32_t slot) const;
    bool IsLayoutReady() const { return m_layoutReady; }
    CCSEObjAll* Layout() const { return m_layout; }
    CSEObj* SlotFrame(int32_t slot) const { return slot >= 0 && slot < kSlots ? m_slotFrame[slot] : nullptr; }
    CSEObj* DurabilityDigits(int32_t slot) const { return slot >= 0 && slot < kSlots ? m_durabilityDigits[slot] : nullptr; }
    CSEObj* UsesDigits(int32_t slot) const { return slot >= 0 && slot < kSlots ? m_usesDigits[slot] : nullptr; }
    CSEObj* LockSign(int32_t slot) const { return slot >= 0 && slot < kSlots ? m_lockSign[slot] : nullptr; }
    CSEObj* HeldIndicator() const { return m_heldIndicator; }

    int32_t m_column = 0, m_row = 0;
    int32_t m_bagColumn = 0, m_bagRow = 0;
    InventoryEntry* m_heldRecord = nullptr;
    int32_t m_heldSlot = -1;
    int32_t m_iconsDirty = 0;
    int32_t m_firstFrame = 0;
    int32_t m_opened = 0;
    uint32_t m_stateBits = 0;
    int32_t m_moveSlotA = -1, m_moveSlotB = -1;
    // The icon cache: its loaders; per slot the cache index (-1 none) and the slot's icon path (null none).
    CFilePauseItem* m_iconLoaders[kIconCacheSize] = {};
    int32_t m_slotIconLoader[kSlots] = {-1, -1, -1, -1, -1, -1};
    char* m_slotIconPath[kSlots] = {};
    // The cell of the panel or bag grid the mouse was last over (-1 none; bag cells count from 100).
    int32_t m_mouseCell = -1;

private:
    uint32_t Modes() const;
    void ClearModes();
    void PlaceFlow(int32_t target);
    void RemoveFlow(int32_t slot);
    void HandOver(int32_t column, int32_t row, InventoryEntry* record);
    void EnterFromBag(bool fromLeftEdge);
    void StartLeave();
    void HandleMouse(const PauseInput& in, uint32_t modes);
    void SetupLayout();
    void StartEnter();
    void RefreshIconCache();
    void SetSlotIconPath(int32_t slot, uint16_t item);
    void SetSlotIconPathText(int32_t slot, const char* path);
    void SwapSlotIconPaths(int32_t a, int32_t b);
    void ReleaseIconCache();
    void ReleaseInstances();
    void RefreshNumbers();
    int32_t FindCachedIcon(const char* path) const;
    // The six slot anchors of the panel, read in one evaluation of it.
    struct SlotAnchors {
        float at[kSlots][2];
        bool placed[kSlots];
        // False for a slot out of range or whose anchor is missing.
        bool Get(int32_t slot, float out[2]) const;
    };
    // Anchor positions and sizes read from the layout.
    SlotAnchors PanelAnchors() const;
    bool BagCellAnchor(int32_t cell, float out[2]) const;
    bool IconSize(float out[2]) const;
    bool BagCellSize(float out[2]) const;
    void StartIconMove(int32_t kind, int32_t icon, const char* path, const float from[2], const float to[2]);
    // The icons an icon move carries, at the move's point (the page holds their loaders).
    void DrawMovingIcons(const float size[2]);
    const InventoryEntry* FitItem() const;
    const InventoryEntry* ComparisonItem() const;

    CSIXAXISListener* m_listener = nullptr;
    CCSEObjAll* m_layout = nullptr;
    CCSEObjAll* m_rootLayout = nullptr;
    bool m_layoutReady = false;
    CSEObj* m_heldIndicator = nullptr;
    CSEObj* m_slotFrame[kSlots] = {};
    CSEObj* m_durabilityDigits[kSlots] = {};
    CSEObj* m_usesDigits[kSlots] = {};
    CSEObj* m_lockSign[kSlots] = {};
    PauseWrappedText m_descriptionWrap;  // the cursor item's description, wrapped in language 3
};

// Copies an item icon path into a slot's 50-byte buffer: false (and an empty text) for a path that is
// empty, does not fit, or holds ".." or a backslash (a path that could leave the icon folder).
bool CopyItemIconPath(char* out, const char* path);

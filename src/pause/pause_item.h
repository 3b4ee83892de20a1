// The item page of the pause menu: the six equipment slots of the current protagonist beside the bag
// window (action 103). Input focus moves between the panel and the bag window; the panel picks slots,
// rearranges and removes equipment and keeps the battle style with the wielded weapon.
#pragma once

#include <cstdint>

#include "src/pause/pause_base.h"
#include "src/pause/pause_page_input.h"

struct InventoryEntry;
class CActionItemWindow;
class CCSEObjAll;
class CSIXAXISListener;

class CPauseItem final : public CPauseBase {
public:
    static constexpr uint32_t kOpening = 0x80000000u, kClosing = 0x40000000u, kClosed = 0x20000000u;
    static constexpr uint32_t kModeRearrangeSlot = 0x1000000;
    static constexpr uint32_t kFaceButton3 = 0x4, kFaceButton4 = 0x8;

    CPauseItem();
    ~CPauseItem() override;
    int32_t IsFinished() override { return 0; }
    void Open() override;
    void Close() override;
    void Update() override;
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

    int32_t m_column = 0, m_row = 0;
    int32_t m_bagColumn = 0, m_bagRow = 0;
    InventoryEntry* m_heldRecord = nullptr;
    int32_t m_heldSlot = -1;
    int32_t m_iconsDirty = 0;
    int32_t m_firstFrame = 0;
    int32_t m_opened = 0;
    uint32_t m_stateBits = 0;
    int32_t m_moveSlotA = -1, m_moveSlotB = -1;

private:
    uint32_t Modes() const;
    void ClearModes();
    void PlaceFlow(int32_t target);
    void RemoveFlow(int32_t slot);
    void HandOver(int32_t column, int32_t row, InventoryEntry* record);
    void EnterFromBag(bool fromLeftEdge);
    void StartLeave();

    CSIXAXISListener* m_listener = nullptr;
    CCSEObjAll* m_layout = nullptr;
};

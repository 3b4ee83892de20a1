// The bag window (action 103) of the pause menu's item page: a 5 x 4 grid of cells over the carried list
// (list base 0) or the valuables (list base 80 or more), which the item page drives through its public
// fields while the window has focus. In pause mode it draws on its own instance of "pjs_pause_item": the
// icon of each cell at the bag grid's cell anchors (object 2, node 14 + cell) and its cursor (object 7) on
// the cell under the cursor while it has focus; the name of the item under the cursor goes to the pause
// root's item-name node (object 3, node 7).
#pragma once

#include <cstdint>

#include "src/action/action_base.h"
#include "src/menu/item_window_layout.h"

struct InventoryEntry;
class CSIXAXISListener;

constexpr int32_t kItemWindowActionId = 103;

class CActionItemWindow final : public CActionBase {
public:
    static constexpr int32_t kColumns = 5;
    static constexpr int32_t kRows = 4;
    static constexpr int32_t kCells = kColumns * kRows;
    static constexpr int32_t kValuablesBase = 80;
    static constexpr int32_t kValuablesCount = 250;
    // Pad buttons of the window: the third face button picks up and puts down a carried item; the shoulder
    // pair turns from the carried list to the valuables' pages and back.
    static constexpr uint32_t kBagRearrangeButton = 0x4;
    static constexpr uint32_t kBagPreviousListButton = 0x40, kBagNextListButton = 0x80;
    // Mode flags.
    static constexpr uint32_t kModeRearrange = 0x2000000;
    static constexpr uint32_t kModeEmptyCell = 0x8000000;
    static constexpr uint32_t kModeItemCell = 0x10000000;
    static constexpr uint32_t kModeEquipPick = 0x20000000;
    static constexpr uint32_t kModeRearrangeHeld = 0x40000000;
    static constexpr uint32_t kModeMask = 0x7A000000 | 0x1000000;
    // Exit flags (a separate word: 0x40000000 here is not the mode bit of the same value).
    static constexpr uint32_t kExitLeft = 0x40000000;
    static constexpr uint32_t kExitRight = 0x80000000;
    static constexpr int32_t kStateFocused = 29;
    static constexpr const char* kPauseLayout = "pjs_pause_item";
    static constexpr int32_t kGridObject = 2, kCursorObject = 7;
    static constexpr uint32_t kFirstCellNode = 14;
    static constexpr int32_t kRootFrameObject = 0, kRootTextObject = 3;
    static constexpr uint32_t kRootNameNode = 7;
    static constexpr float kIconSize = 48.0f;
    static constexpr uint32_t kIconPriority = 0x7E00;

    CActionItemWindow(int32_t id, int32_t priority, int32_t heap, int32_t parent);
    ~CActionItemWindow() override;
    // While it has focus the window reads its pad: directions move the cursor, confirm and cancel act.
    void Update() override;
    void CreateDrawNode() override;
    void Draw() override;
    bool IsLayoutReady() const { return m_layoutReady; }
    // The record of a cell of the list shown (list base 0 the bag, 80 or more the valuables from base - 80).
    InventoryEntry* CellRecord(int32_t cell) const;

    // Mode 0: pause mode, its own "pjs_pause_item" layout with root layout objects 0 and 3 shown.
    void SetMode(int32_t mode);
    void FocusCell(int32_t column, int32_t row, InventoryEntry* record);
    void SelectHeld(InventoryEntry* record);
    InventoryEntry* GetCursorRecord() const;
    void BeginClose() { closing = 1; }
    // Makes the equipment preview show the item.
    void ShowItemPreview(uint16_t item);
    // The pad steps the item page hands on while the window has focus: a direction (-1/+1 in x or y), confirm,
    // cancel, and the request to close the pause menu.
    void Move(int32_t dx, int32_t dy);
    // Confirm: with a slot chosen on the page, equips the fitting item under the cursor there; with no mode,
    // holds an equippable carried item for the page to place; while moving an item, puts it down.
    void Confirm();
    void Cancel();
    // The third face button: picks up the carried item under the cursor (modes 0x40000000 and 0x2000000), or
    // puts the one picked up down on the cursor cell, the two cells trading their items.
    void Rearrange();
    // One list page on (step 1) or back (-1): the carried list, then the valuables 20 at a time.
    void StepList(int32_t step);
    void RequestClose() { closeRequest = 1; }

    int32_t listBase = 0;
    int32_t column = 0, row = 0;
    int32_t focus = 0;
    int32_t closeRequest = 0;
    int32_t iconsChanged = 0;
    int32_t exchangeDone = 0;
    int32_t iconMoveFrom = -1, iconMoveTo = -1;
    InventoryEntry* held = nullptr;
    int32_t heldBagIndex = -1;
    int32_t targetSlot = -1;
    uint32_t modeFlags = 0;
    uint32_t exitFlags = 0;
    int32_t state = 0;
    int32_t mode = -1;
    int32_t closing = 0;
    const char* layoutName = nullptr;
    uint32_t shownRootObjects = 0;  // bit per root layout object shown
    uint16_t previewItem = 0;
    int32_t lastCue = 0;
    CSIXAXISListener* listener = nullptr;
    bool m_layoutReady = false;
    CItemWindowLayout m_layout;
    uint16_t m_cellItems[kCells] = {};
    CItemWindowPicture m_icons[kCells];

private:
    void RefreshIcons();
    void PlaceCursor();
    void PlaceRearranged();
};

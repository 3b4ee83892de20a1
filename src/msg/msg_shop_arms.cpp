/*
 * Runs three shop windows on top of CMsgShopBase: crafting from a catalogue, repairing or
 * reloading weapons, and reading held recipe documents. In each, BuildRows collects what the
 * player can be offered and returns 3 when there are rows, or 12 when there is only a refusal
 * message to show. StateBrowse then turns input into a selection and moves to state 8 for the
 * yes/no question, 7 for reading, or 10 for leaving. TransferItems changes the inventory for a
 * crafted or recovered item, using the slots that BuildRows recorded. For those two windows,
 * StateCloseLayout and StateFinish also drive a production presentation that holds the window open
 * until it has finished.
 */
#include "src/msg/msg_shop_arms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/heap.h"
#include "engine/input/input_device.h"
#include "engine/input/input_mouse.h"
#include "src/action/action_manager.h"
#include "src/action/action_shop.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_pause_item.h"
#include "src/hud/hud_misc.h"
#include "src/item_inventory.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_play.h"
#include "src/msg/msg_shop_craft_production.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/save_data.h"

namespace {
namespace shop_arms {

// Indexed by entry number, so the position of each text matters. A null entry reads as an empty
// string through GetMsgShopText unless a text is bound to it.
const char* const kDefaultTexts[kShopTextCount] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "威力", "耐久", "防御力", "刃物", "銃弾", "作れるものがありません。",
    nullptr, nullptr,
    "（修理が必要な武器は持っていないな……）", "（補充が必要な武器は持っていないな……）",
    "やめる", "やめる", "それなら、%sだな。", "（手持ちが足りないようだな……）",
    nullptr, nullptr,
    "（レシピを持っていないな……）", "やめる", "やめる", "（<Action:Button_Cross@UI>で文書を読む）",
    "料金", "%sが直った", "%sの弾を補充した",
};
// Bound texts take precedence over the defaults. Only the pointer is stored, so the bound string
// has to outlive its use here.
const char* g_boundTexts[kShopTextCount] = {};

// An entry's material n is kept (required, never consumed): item attribute 16, such as recipe documents.
bool IsKept(uint16_t item) { return ItemHasAttr16(item) != 0; }

// The kind list is left out on purpose of this sum: with 1 in the bag and 2 in storage the result
// is 3, whatever the kind list holds.
int32_t HeldOverBagAndStorage(uint16_t item) {
    return CountItemInList(kInventoryBag, item) + CountItemInList(kInventoryStorage, item);
}

// The shop screen on the page of the window (9 blacksmith, told its variant; 2 arms recovery; 3 recipe reading).
void OpenShopScreen(int32_t page, int32_t variant) {
    // The action is created only when none with this id exists, so reopening a page reuses the
    // screen already there.
    if (GetActionById(kShopLayoutActionId) == nullptr) CreateAction(kShopLayoutActionId, GetActionById(0));
    if (auto* layout = dynamic_cast<CActionShop*>(GetActionById(kShopLayoutActionId))) {
        // The variant is set before the page is shown; the other pages ignore the argument.
        if (page == kShopPageBlacksmith) layout->SetVariant(variant);
        layout->ShowPage(page);
    }
}
bool ShopScreenReady() {
    auto* layout = dynamic_cast<CActionShop*>(GetActionById(kShopLayoutActionId));
    // A missing action, or one of another type, reads as not ready.
    return layout != nullptr && layout->IsReady();
}

void FillItemTexts(ShopRow& row, uint16_t item) {
    row.name = ShopItemName(item);
    row.description = GetItemText(10, item);
    // With language index 3 the unit text stays null, so whatever reads the row has to accept a
    // null unit.
    row.unitText = GetLanguageIndex() == 3 ? nullptr : GetItemText(13, item);
}

// The recovery price: column 12, else half of column 11.
int32_t ColumnNumber(uint16_t item, uint32_t column) {
    // strtol stops at the first character that is not part of a number, so "120 G" gives 120;
    // missing or non-numeric text gives 0.
    const char* t = GetItemText(column, item);
    return t != nullptr ? int32_t(std::strtol(t, nullptr, 10)) : 0;
}
int32_t RecoveryPrice(uint16_t item) {
    const char* c12 = GetItemText(12, item);
    // Only an empty or missing column 12 falls back. A "0" there means a price of 0, while an
    // empty one with "301" in column 11 gives 301 / 2 = 150.
    if (c12 != nullptr && c12[0] != '\0') return ColumnNumber(item, 12);
    return ColumnNumber(item, 11) / 2;
}

// The blacksmith keeps one row array per tab; the base frees only the array it owns, so these come from
// the same heap and are handed back by the window itself.
ShopRow* AllocateTabRows(int32_t n) {
    // Returns null for an empty tab as well as for a failed allocation; callers treat both as a
    // tab without rows.
    if (n <= 0) return nullptr;
    auto* r = static_cast<ShopRow*>(MsgHeapAlloc(sizeof(ShopRow) * size_t(n)));
    // Fields that the row builder does not assign, such as the price and the count, rely on this
    // zero fill.
    if (r != nullptr) std::memset(static_cast<void*>(r), 0, sizeof(ShopRow) * size_t(n));
    return r;
}
// Takes the pointer by reference and clears it, so a second call on the same tab does nothing.
void FreeTabRows(ShopRow*& r) {
    if (r != nullptr) MsgHeapFree(r);
    r = nullptr;
}

// A question whose "%s" takes the item's name; the text is data, so it is never used as a format.
const char* FillQuestion(char* out, size_t size, const char* question, const char* name) {
    // Only the first "%s" is replaced and a longer result is cut to the buffer. "Make %s?" with
    // "Axe" copies the 5 characters before the mark, then "Axe", then the "?" found at + 2. A null
    // question returns null and leaves the buffer untouched.
    if (question == nullptr) return nullptr;
    const char* at = std::strstr(question, "%s");
    if (at == nullptr) std::snprintf(out, size, "%s", question);
    else std::snprintf(out, size, "%.*s%s%s", int(at - question), question, name != nullptr ? name : "", at + 2);
    return out;
}

void MakeSpecialRow(ShopRow& row, const char* name, const char* description) {
    row = ShopRow{};
    // The browse states recognise this row by its item id, and the null slot with index -1 tells
    // that no inventory entry stands behind it.
    row.itemId = kShopLeaveItem;
    row.rowKind = kShopRowSpecial;
    row.name = name;
    row.description = description;
    row.slotRef = nullptr;
    row.slotIndex = -1;
}

// The base item's slot of list `baseList` is emptied and the product put into the list's first empty slot; the
// equipment slot that wore the base item wears the product when the product fits it.
void ReplaceBaseItem(uint16_t product, int32_t baseList, InventoryEntry* baseEntry) {
    // Stays -1 when there is no save data or the base item is not worn, and the later equip step
    // is then skipped. That is also why g_pSaveData needs no further check below.
    int32_t equipSlot = -1;
    // Worn items are found by comparing entry pointers, not item ids, so a second copy of the same
    // item elsewhere is not mistaken for the worn one.
    for (int32_t j = 0; j < kShopEquipIcons && g_pSaveData != nullptr; ++j)
        if (g_pSaveData->GetProtagonistEquip(j, 4) == baseEntry) {
            equipSlot = j;
            break;
        }
    if (equipSlot >= 0) {
        // The equipment slot is cleared while the entry still holds the item, so it does not go on
        // pointing at an emptied entry.
        g_pSaveData->ClearEquipSlot(equipSlot, 4);
        // Slots 0 to 2 take weapons, 3 body armour, 4 and 5 accessories. A weapon made from
        // something worn in slot 3 therefore stays in the list unequipped.
        const bool fits = (IsWeaponItem(product) && equipSlot <= 2) || (IsBodyArmourItem(product) && equipSlot == 3) ||
                          (IsAccessoryItem(product) && (equipSlot == 4 || equipSlot == 5));
        if (!fits) equipSlot = -1;
    }
    // Removal comes before the search for an empty slot, so the place it frees can take the
    // product even when the list was full.
    RemoveInventoryItem(baseEntry, 1, 0);
    const int32_t slot = FindEmptyInventorySlot(baseList);
    InventoryEntry* made = AddInventoryItem(baseList, slot, product, 0, 0, 1, 4);
    if (made == nullptr) return;
    // These are the two flags the recovery window sets one at a time, the first for repair and the
    // second for reload; a crafted weapon gets both.
    if (IsWeaponItem(product)) RefillWeapon(made, 1, 1);
    if (equipSlot >= 0) g_pSaveData->SetEquipSlot(equipSlot, made, 4);
}
}  // namespace shop_arms
}  // namespace

// Looks for a bound text, then the default, then falls back to "". The result is never null, even
// for an entry out of range, so callers can use it unchecked.
const char* GetMsgShopText(int32_t entry) {
    if (entry < 0 || entry >= kShopTextCount) return "";
    const char* t = shop_arms::g_boundTexts[entry] != nullptr ? shop_arms::g_boundTexts[entry] : shop_arms::kDefaultTexts[entry];
    return t != nullptr ? t : "";
}
// Binding null brings the default text back; an entry out of range is ignored.
void BindMsgShopText(int32_t entry, const char* text) {
    if (entry >= 0 && entry < kShopTextCount) shop_arms::g_boundTexts[entry] = text;
}

// Each BuildRows copies these values into its window, so the flags and the currency take effect
// when the rows are built.
ShopKindSetting GetArmsShopKindSetting(int32_t kind) {
    switch (kind) {
    case kShopKindBlacksmith: return {0, 0x408};
    case kShopKindArmsRecovery: return {0, 0x401};
    case kShopKindArmsRecipe: return {0, 0x001};
    default: return {0, 0};
    }
}

const char* ShopItemName(uint16_t item) { return GetItemText(kItemColName, item); }

// The bag is searched before storage and storage before the kind list, which decides where a
// material is taken from. The list number is written only on success, so the caller's variable
// keeps its old value when null is returned.
InventoryEntry* FindHeldItem(uint16_t item, int32_t* list) {
    for (int32_t l : {kInventoryBag, kInventoryStorage, kInventoryKindList})
        if (InventoryEntry* e = FindInventoryItem(l, item, 4)) {
            if (list != nullptr) *list = l;
            return e;
        }
    return nullptr;
}

// Takes back what StateBrowse recorded for a choice that was then refused. Only the row under the
// cursor is reset, so it has to run before the cursor moves.
void ResetArmsSelection(CMsgShopBase& window) {
    window.totalPrice = 0;
    window.normalCount = 0;
    window.kindListCount = 0;
    if (ShopRow* row = window.CursorRow()) row->count = 0;
    window.choice = 1;
}

// The argument becomes the variant of the first two windows: it picks the blacksmith's catalogue,
// and for recovery 0 means repair and anything else reload. An unknown kind returns null.
CMsgShopBase* CreateArmsShopWindow(int32_t kind, int32_t argument) {
    // The windows' own allocation puts them in the "MSG" category.
    switch (kind) {
    case kShopKindBlacksmith: return new CMsgBlacksmith(argument);
    case kShopKindArmsRecovery: return new CMsgArmsRecovery(argument);
    case kShopKindArmsRecipe: return new CMsgArmsRecipe(argument);
    default: return nullptr;
    }
}

// ---------------------------------------------------------------- blacksmith

CMsgBlacksmith::CMsgBlacksmith(int32_t variantArg) : CMsgShopBase(variantArg), variant(variantArg) {}

CMsgBlacksmith::~CMsgBlacksmith() {
    // The tab arrays are the window's; the base must not free the one it was handed.
    rows = nullptr;
    // rows is only an alias of one of the tab arrays, so it is dropped before the loop below frees
    // them all; otherwise the same block could be freed twice.
    rowCount = 0;
    for (ShopRow*& r : tabRows) shop_arms::FreeTabRows(r);
    for (IconSlot& icon : icons) HandIconBack(icon.loader);
    // StateFinish normally deletes the presentation and nulls it; this covers a window destroyed
    // before that point.
    delete presentation;
}

// The variant selects the catalogue path. A failed allocation leaves dataFile null, which ReadFile
// handles.
void CMsgBlacksmith::StateCreateFile() {
    char path[256];
    FormatArmsShopPath(path, sizeof path, variant);
    // The conversation keeps the loader with its parked shop files and frees it with them.
    dataFile = new (std::nothrow) CFileMsgArmsShop(path);
    SetState(1);
}

void CMsgBlacksmith::ReadFile() {
    auto* file = dynamic_cast<CFileMsgArmsShop*>(dataFile);
    // fileData ends up null when the loader is missing, is of another type, or has no data, so
    // later code has one condition to test.
    fileData = file != nullptr && file->Data() != nullptr ? static_cast<uint8_t*>(file->buffer) : nullptr;
}

// Gives 0 without a catalogue. BuildRows relies on this: its loops over the categories then never
// run and never touch the null file pointer.
int32_t CMsgBlacksmith::CategoryCount() const {
    const SArmsShopHeader* c = Catalogue();
    return c != nullptr ? c->categoryCount : 0;
}

// With keptOnly set, this answers whether an entry may be listed at all; without it, whether every
// material is at hand. A material listed once may be in any of the three lists, but one listed
// several times must be covered by the bag and storage together. For materials A, A, B, two of A
// are needed there, while B may also sit in the kind list.
bool CMsgBlacksmith::HasMaterials(const SArmsShopEntry& entry, bool keptOnly) {
    for (int32_t i = 0; i < entry.materialCount; ++i) {
        const uint16_t m = entry.Material(i);
        if (keptOnly && !shop_arms::IsKept(m)) continue;
        if (FindHeldItem(m, nullptr) == nullptr) return false;
        int32_t n = 0;
        // Counts how often this material occurs in the entry, since a recipe states a quantity by
        // repeating the item.
        for (int32_t j = 0; j < entry.materialCount; ++j) n += entry.Material(j) == m ? 1 : 0;
        if (n > 1 && shop_arms::HeldOverBagAndStorage(m) < n) return false;
    }
    return true;
}

bool CMsgBlacksmith::CanMake(const SArmsShopEntry& entry) const {
    // Having exactly the fee is enough.
    return HasMaterials(entry, false) && Money() >= entry.fee;
}

// Works in two passes with the same filter: the first counts the entries offered per category, the
// second fills arrays of exactly that size. A change to the conditions of one pass has to be made
// in the other too, or the counts and the rows drift apart.
int32_t CMsgBlacksmith::BuildRows() {
    const SArmsShopHeader* file = Catalogue();
    const ShopKindSetting kind = GetArmsShopKindSetting(kShopKindBlacksmith);
    shopFlags = kind.flags;
    currencyCounter = kind.currencyCounter;
    const int32_t categories = CategoryCount();
    int32_t offered[kArmsShopCategoryLimit] = {};
    int32_t total = 0;
    for (int32_t c = 0; c < categories; ++c) {
        const SArmsShopCategory* cat = file->Category(c);
        const SArmsShopEntry* entries = cat->Entries();
        for (int32_t e = 0; e < cat->entryCount && entries != nullptr; ++e) {
            const SArmsShopEntry& entry = entries[e];
            const bool available =
                entry.flagGroup == kArmsShopAlwaysOffered || CScenarioState::TestFlag(entry.flagGroup, entry.flagBit, 1) != 0;
            // An entry whose recipe document is not held stays hidden, whereas one that lacks only
            // consumable materials is still listed, greyed.
            if (!available || !HasMaterials(entry, true) || offered[c] >= kBlacksmithRowLimit) continue;
            ++offered[c];
            ++total;
        }
    }
    if (total == 0) {
        message = file != nullptr ? file->Text(3) : nullptr;
        SetProtagonistName();
        messageColour = int32_t(GetUiColor(kShopMessageRefusal));
        return 12;
    }
    for (int32_t c = 0; c < categories; ++c) {
        // Arrays from an earlier build are released first, so building the rows again does not
        // leak them.
        shop_arms::FreeTabRows(tabRows[c]);
        tabRows[c] = shop_arms::AllocateTabRows(offered[c]);
        tabRowCounts[c] = 0;
        const SArmsShopCategory* cat = file->Category(c);
        const SArmsShopEntry* entries = cat->Entries();
        // The null test covers both a category with nothing to offer and a failed allocation; such
        // a tab stays with 0 rows.
        for (int32_t e = 0; e < cat->entryCount && entries != nullptr && tabRows[c] != nullptr; ++e) {
            const SArmsShopEntry& entry = entries[e];
            const bool available =
                entry.flagGroup == kArmsShopAlwaysOffered || CScenarioState::TestFlag(entry.flagGroup, entry.flagBit, 1) != 0;
            if (!available || !HasMaterials(entry, true) || tabRowCounts[c] >= offered[c]) continue;
            ShopRow& row = tabRows[c][tabRowCounts[c]++];
            row.itemId = entry.product;
            row.isHandItem = 1;
            // Greying does not block the choice by itself; StateBrowse and BeginConfirm test money
            // and materials again when the row is confirmed.
            row.greyed = CanMake(entry) ? 0 : 1;
            // Points at the catalogue's entry instead of copying it, so the catalogue has to stay
            // loaded as long as the rows do.
            row.record = &entry;
            // The base item's list and entry; a base item held in neither list is recorded as not found.
            const uint16_t base = entry.Material(0);
            row.rowKind = 0;
            row.slotRef = nullptr;
            row.slotIndex = -1;
            for (int32_t list : {kInventoryBag, kInventoryStorage})
                if (InventoryEntry* e = FindInventoryItem(list, base, 4)) {
                    // rowKind carries the list number here; TransferItems reads it back as the
                    // list that receives the product.
                    row.rowKind = list;
                    row.slotRef = e;
                    row.slotIndex = GetInventorySlotIndex(list, e, 0);
                    break;
                }
            shop_arms::FillItemTexts(row, entry.product);
        }
    }
    // A tab kept from before is pulled into range: tab 3 with two categories becomes 1, and
    // without categories it becomes 0.
    if (tab >= categories) tab = categories > 0 ? categories - 1 : 0;
    // From here on rows refers to the tab's own array, so the usual row and cursor code works on
    // whichever tab is open.
    rows = tabRows[tab];
    rowCount = tabRowCounts[tab];
    cursor = rowCount > 0 ? 0 : -1;
    return 3;
}

// Slot 0 shows the base item and slot 1 the product; the material slots are set in OnCursorMoved.
// Only the wish is recorded, with 0 for no icon, and UpdateCommon does the loading later.
void CMsgBlacksmith::ResetWantedIcons() {
    const ShopRow* row = CursorRow();
    const bool item = row != nullptr && row->itemId != kShopLeaveItem && row->itemId != kShopCheckoutItem;
    icons[0].wanted = item && selected != nullptr ? selected->Material(0) : 0;
    icons[1].wanted = item && selected != nullptr ? selected->product : 0;
}

void CMsgBlacksmith::OnCursorMoved() {
    // Cleared first so that an empty tab or a row without a matching entry leaves no earlier
    // recipe selected; the confirm path tests this pointer.
    selected = nullptr;
    const ShopRow* row = CursorRow();
    if (row == nullptr) {
        ResetWantedIcons();
        return;
    }
    message = row->description;
    messageColour = int32_t(GetUiColor(kShopMessagePlain));
    const SArmsShopHeader* file = Catalogue();
    const SArmsShopCategory* cat = file != nullptr ? file->Category(tab) : nullptr;
    const SArmsShopEntry* entries = cat != nullptr ? cat->Entries() : nullptr;
    for (int32_t e = 0; entries != nullptr && e < cat->entryCount; ++e)
        if (entries[e].product == row->itemId && HasMaterials(entries[e], true)) {
            selected = &entries[e];
            break;
        }
    const bool item = row->itemId != kShopLeaveItem && row->itemId != kShopCheckoutItem;
    for (int32_t m = 0; m < kArmsShopMaterialLimit; ++m)
        icons[2 + m].wanted = selected != nullptr && item ? selected->Material(m) : 0;
    ResetWantedIcons();
    // BuildRows leaves the price at zero, so the fee reaches the row here, and StateBrowse reads
    // it when the row is confirmed.
    if (selected != nullptr) rows[cursor].price = selected->fee;
}

void CMsgBlacksmith::SelectTab(int32_t newTab) {
    const int32_t categories = CategoryCount();
    // The upper limit is applied before the lower one, so without categories the -1 it produces is
    // raised to 0.
    if (newTab > categories - 1) newTab = categories - 1;
    if (newTab < 0) newTab = 0;
    // An unchanged tab returns early, keeping the cursor and scroll position and playing no cue.
    // Pressing past either end lands here after the clamp.
    if (newTab == tab) return;
    tab = newTab;
    if (tab < firstTab) firstTab = tab;
    // Scrolls the strip just far enough to show the tab. With three visible and firstTab 0,
    // choosing tab 3 gives firstTab 3 - 2 = 1.
    if (tab > firstTab + kBlacksmithVisibleTabs - 1) firstTab = tab - (kBlacksmithVisibleTabs - 1);
    Cue(kShopCueMove);
    rows = tabRows[tab];
    rowCount = tabRowCounts[tab];
    // A tab without rows gets cursor -1, for which CursorRow is expected to give null;
    // OnCursorMoved then clears the selection.
    cursor = rowCount > 0 ? 0 : -1;
    firstVisible = 0;
    message = nullptr;
    OnCursorMoved();
}

// Combines the pointer and the pad into one wanted tab and lets SelectTab clamp it. Returns
// whether the tab really changed.
bool CMsgBlacksmith::SwitchTab() {
    const int32_t before = tab;
    InputMouse* mouse = g_pInputMouse.load();
    int32_t wanted = tab;
    if (mouse != nullptr && mouse->m_pointerMode.load() != 0) {
        // Holding the button on an arrow beside the tabs presses that tab button on the pad, so the arrow
        // steps once and then repeats as the button does.
        int32_t arrow = -1;
        if (mouse->IsCursorInRect(117, 83, 28, 28) && mouse->GetButtonHeld(0) != 0) arrow = kShopTabPrevButton;
        else if (mouse->IsCursorInRect(117, 547, 28, 28) && mouse->GetButtonHeld(0) != 0) arrow = kShopTabNextButton;
        if (arrow >= 0) {
            if (g_pInputDeviceStatus != nullptr) g_pInputDeviceStatus->m_injectedButtons = arrow;
        } else {
            // The strip is one line of three cells side by side: the cell is the line's index.
            int32_t inner = -1, outer = -1;
            // Pointing at a cell is enough, as no button is tested. The cell counts from the first
            // visible tab, so with firstTab 1 the third cell, index 2, means tab 3.
            if (mouse->HitTestGrid(1, kBlacksmithVisibleTabs, 0, 0, 111, 96, 155, 36, 5, 0, &inner, &outer, false, 0, 0,
                                   0) &&
                outer >= 0 && outer < kBlacksmithVisibleTabs)
                wanted = firstTab + outer;
        }
    }
    // The step may go one below or above the valid tabs, which SelectTab corrects; when both are
    // pressed the previous tab wins.
    if (Repeated(kShopTabPrevMask) != 0) --wanted;
    else if (Repeated(kShopTabNextMask) != 0) ++wanted;
    SelectTab(wanted);
    if (tab != before) {
        ResetWantedIcons();
        return true;
    }
    return false;
}

void CMsgBlacksmith::StateBrowse() {
    // Tabs are handled before navigation so that the cursor row fetched below belongs to the tab
    // now open.
    SwitchTab();
    Navigate();
    ShopRow* row = CursorRow();
    bool cancel = CancelPressed();
    if (ConfirmPressed()) {
        if (row != nullptr && selected != nullptr) {
            // Adding in 64 bits keeps the sum from overflowing before it is limited to the
            // currency's cap: a sum of 1050 under a cap of 999 is stored as 999.
            const int64_t sum = int64_t(totalPrice) + row->price;
            const int32_t cap = CSaveData::GetCounterCap(currencyCounter);
            totalPrice = int32_t(sum > cap ? cap : sum);
            // The counts are raised before the purchase is known to be possible; both refusals
            // below undo them through ResetArmsSelection.
            ++normalCount;
            ++row->count;
            message = nullptr;
            // Money is tested before materials, so a player short of both is told about the money.
            if (Money() < totalPrice) {
                Cue(kShopCueRefuse);
                ShowNotEnoughMoney();
                ResetArmsSelection(*this);
                return;
            }
            const int32_t next = BeginConfirm();
            // State 5 from BeginConfirm means refused: the window keeps browsing and the message
            // it set stays.
            if (next != 5) {
                choice = 1;
                SetState(next);
            } else {
                ResetArmsSelection(*this);
            }
            return;
        }
        Cue(kShopCueRefuse);
        // Confirming where no recipe is selected is treated as a cancel and continues below.
        cancel = true;
    }
    if (!cancel) return;
    if (row == nullptr) {
        // With rows but no cursor, cancel first puts the cursor on the top row. An empty tab
        // closes the shop, unless the flags forbid cancelling.
        if (rowCount > 0) {
            cursor = 0;
            firstVisible = 0;
        } else if ((shopFlags & eSHOP_FLAG_NO_CANCEL) == 0) {
            OnLeave();
            SetState(10);
        }
        return;
    }
    Cue(kShopCueRefuse);
    message = nullptr;
    // In a shop with a leave row, the first cancel only jumps to row 0 and a second one there
    // leaves.
    if ((shopFlags & eSHOP_FLAG_LEAVE_ROW) != 0 && cursor != 0) {
        cursor = 0;
        OnCursorMoved();
    } else {
        OnLeave();
        SetState(10);
    }
}

// Checks materials and money again and returns the next state: 8 to ask the question, 5 to refuse.
int32_t CMsgBlacksmith::BeginConfirm() {
    ShopRow* row = CursorRow();
    const SArmsShopHeader* file = Catalogue();
    if (selected == nullptr || row == nullptr) {
        Cue(kShopCueRefuse);
        message = row != nullptr ? row->description : nullptr;
        messageColour = int32_t(GetUiColor(kShopMessagePlain));
        return 5;
    }
    // A base item held only where crafting cannot replace it (the kind list) counts as missing.
    const bool materials = HasMaterials(*selected, false) && row->slotRef != nullptr;
    if (materials && Money() >= selected->fee) {
        Cue(kShopCuePurchase);
        choice = 1;
        message = nullptr;
        row->price = selected->fee;
        // Assigned, not added, so the total is exactly one fee whatever StateBrowse had summed up.
        totalPrice = selected->fee;
        if (CActionShop* layout = Layout()) layout->ShowConfirm();
        return 8;
    }
    Cue(kShopCueRefuse);
    // If the materials are complete the money must be what is short, hence text 2; otherwise text
    // 6 reports the missing materials.
    message = file != nullptr ? file->Text(materials ? 2 : 6) : nullptr;
    messageColour = int32_t(GetUiColor(kShopMessageRefusal));
    return 5;
}

// Swaps the base item for the product and then uses up the other materials. It changes the
// inventory only; the fee is not charged here.
void CMsgBlacksmith::TransferItems() {
    const ShopRow* row = CursorRow();
    if (selected == nullptr || row == nullptr) return;
    const int32_t baseList = row->rowKind;
    InventoryEntry* baseEntry = row->slotRef;
    const uint16_t base = selected->Material(0);
    // The recorded entry must still hold the base item; otherwise nothing is replaced.
    if (baseEntry == nullptr || baseEntry->item != base || baseEntry->count == 0) return;
    // The base item goes first, from its recorded slot, so that a further material of the same id is taken
    // from another slot rather than emptying the base's before it is replaced.
    if (!shop_arms::IsKept(base)) shop_arms::ReplaceBaseItem(selected->product, baseList, baseEntry);
    // Starts at 1 because material 0 is the base item, already dealt with above.
    for (int32_t i = 1; i < selected->materialCount; ++i) {
        const uint16_t m = selected->Material(i);
        if (shop_arms::IsKept(m)) continue;
        // Each material is looked up afresh, since an earlier removal can have emptied the entry a
        // repeated material was found in.
        if (InventoryEntry* e = FindHeldItem(m, nullptr)) RemoveInventoryItem(e, 0, 0);
    }
}

void CMsgBlacksmith::ShowNotEnoughMoney() {
    const SArmsShopHeader* file = Catalogue();
    message = file != nullptr ? file->Text(2) : nullptr;
    messageColour = int32_t(GetUiColor(kShopMessageRefusal));
}

const char* CMsgBlacksmith::GetConfirmQuestion(CActionShop*) {
    const SArmsShopHeader* file = Catalogue();
    const char* question = file != nullptr ? file->Text(5) : nullptr;
    const char* name = selected != nullptr ? ShopItemName(selected->product) : nullptr;
    // The text lives in the window's own buffer, so the returned pointer is good only until the
    // next question is built or the window goes.
    return shop_arms::FillQuestion(m_question, sizeof m_question, question, name);
}

void CMsgBlacksmith::OpenLayout() { shop_arms::OpenShopScreen(kShopPageBlacksmith, variant); }
bool CMsgBlacksmith::IsLayoutReady() { return shop_arms::ShopScreenReady(); }

bool CMsgBlacksmith::AreIconsSettled() {
    if (!CMsgShopBase::AreIconsSettled()) return false;
    for (const IconSlot& icon : icons)
        if (icon.loader != nullptr && !icon.loader->loaded) return false;
    return true;
}

void CMsgBlacksmith::UpdateCommon() {
    if (state < 5 || state > 9) return;
    // Materials first, then the base item and the product.
    for (int32_t order = 0; order < kBlacksmithIcons; ++order) {
        // The offset of 2 puts slots 0 and 1 last: with eight icons the order is 2 to 7, then 0
        // and 1.
        IconSlot& icon = icons[(order + 2) % kBlacksmithIcons];
        // A slot is left alone when it shows what is wanted. One that wants an icon but has no
        // loader falls through, so a failed creation is tried again on the next call.
        if (icon.shown == icon.wanted && (icon.loader != nullptr || icon.wanted == 0)) continue;
        if (icon.loader != nullptr) {
            // A loader is not handed back in the middle of loading; the slot waits for a later
            // call, even if the cursor has already moved on.
            if (!icon.loader->loaded) continue;
            if (icon.shown == icon.wanted) continue;
            HandIconBack(icon.loader);
            // The replacement is not created in the same pass; a later call does it once the slot
            // has no loader.
            continue;
        }
        icon.shown = icon.wanted;
        if (icon.shown == 0) continue;
        icon.loader = CreateItemIcon(icon.shown);
    }
}

void CMsgBlacksmith::CreatePresentation() {
    // At most one presentation exists at a time. If the allocation fails the pointer stays null
    // and StateFinish simply goes on without it.
    if (presentation != nullptr || selected == nullptr) return;
    presentation = new (std::nothrow)
        CMsgBlacksmithProduction(variant != 0 ? kProductionCraftedWeapon : kProductionCraftedGoods, selected->Material(0),
                                 selected->product);
}

void CMsgBlacksmith::StateCloseLayout() {
    // This state runs repeatedly while the screen closes; the flag limits the start to the first
    // run, whether or not a presentation was created.
    if (presentationStarted == 0) {
        // The game runs again under the presentation while the shop screen closes.
        SetMenuMode(0);
        // Leaving without a completed transaction creates no presentation.
        if (transactionDone != 0 && (normalCount != 0 || kindListCount != 0)) CreatePresentation();
        presentationStarted = 1;
    }
    if (presentation != nullptr) presentation->Update();
    CMsgShopBase::StateCloseLayout();
}

void CMsgBlacksmith::StateFinish() {
    // Covers a window that arrives here without StateCloseLayout having started the presentation.
    if (presentationStarted == 0) {
        if (transactionDone != 0 && (normalCount != 0 || kindListCount != 0)) CreatePresentation();
        presentationStarted = 1;
    }
    if (presentation != nullptr) {
        presentation->Update();
        // Returning early keeps the window in this state until the presentation ends; only then
        // may the base finish.
        if (presentation->state != kProductionFinished) return;
        delete presentation;
        presentation = nullptr;
    }
    CMsgShopBase::StateFinish();
}

// ---------------------------------------------------------------- arms recovery

CMsgArmsRecovery::CMsgArmsRecovery(int32_t variantArg) : CMsgShopBase(variantArg), variant(variantArg) {}

CMsgArmsRecovery::~CMsgArmsRecovery() {
    delete presentation;
}

// Gathers the weapons that need work, bag first and then storage, into a fixed array before any
// row is allocated, because the number of rows has to be known first.
int32_t CMsgArmsRecovery::BuildRows() {
    struct Kept {
        int32_t list, slot;
        InventoryEntry* entry;
    };
    Kept kept[kBlacksmithRowLimit];
    int32_t n = 0;
    for (int32_t list : {kInventoryBag, kInventoryStorage}) {
        const int32_t size = GetInventorySize(list, 0);
        // The row limit is shared by both lists, so a bag that fills the array leaves no room for
        // weapons in storage.
        for (int32_t slot = 0; slot < size && n < kBlacksmithRowLimit; ++slot) {
            InventoryEntry* e = GetInventorySlot(list, slot, 4);
            if (e == nullptr || e->item == 0 || e->count == 0 || !IsWeaponItem(e->item)) continue;
            if (variant == 0 ? NeedsRepair(e) : NeedsReload(e)) kept[n++] = {list, slot, e};
        }
    }
    const ShopKindSetting kind = GetArmsShopKindSetting(kShopKindArmsRecovery);
    shopFlags = kind.flags;
    currencyCounter = kind.currencyCounter;
    if (n == 0) {
        message = GetMsgShopText(variant == 0 ? kShopTextNoRepair : kShopTextNoReload);
        SetProtagonistName();
        messageColour = int32_t(GetUiColor(kShopMessageRefusal));
        return 12;
    }
    // One extra row is the leave entry at index 0. Two worn weapons give three rows, with kept[0]
    // going to rows[1].
    if (AllocateRows(n + 1) == nullptr) return 12;
    shop_arms::MakeSpecialRow(rows[0], GetMsgShopText(kShopTextRecoveryLeave),
                              GetMsgShopText(kShopTextRecoveryLeaveDescription));
    for (int32_t i = 0; i < n; ++i) {
        ShopRow& row = rows[i + 1];
        const uint16_t item = kept[i].entry->item;
        row.itemId = item;
        row.price = shop_arms::RecoveryPrice(item);
        row.owned = 1;
        row.isHandItem = IsEquippableItem(item) ? 1 : 0;
        row.rowKind = kept[i].list;
        row.slotIndex = kept[i].slot;
        // TransferItems refills through this pointer, so the entry has to stay where it is while
        // the window is open.
        row.slotRef = kept[i].entry;
        shop_arms::FillItemTexts(row, item);
    }
    rowCount = n + 1;
    cursor = 0;
    return 3;
}

void CMsgArmsRecovery::StateBrowse() {
    Navigate();
    ShopRow* row = CursorRow();
    if (ConfirmPressed() && row != nullptr && row->itemId != kShopLeaveItem) {
        // Set to 1, not increased, because one weapon is handled per question and the price is
        // that of this row alone.
        row->count = 1;
        normalCount = 1;
        totalPrice = row->price;
        if (Money() < totalPrice) {
            Cue(kShopCueRefuse);
            ShowNotEnoughMoney();
            ResetArmsSelection(*this);
            normalCount = 0;
            return;
        }
        // The recovery's own cue, then the question of the base without its accept cue.
        Cue(kShopCuePurchase);
        choice = 1;
        if (CActionShop* layout = Layout()) layout->ShowConfirm();
        // Goes straight to the question without passing through BeginConfirm; the money was tested
        // just above.
        SetState(8);
        return;
    }
    // Confirming the leave row counts as a cancel. Since that row is row 0 it leaves at once,
    // while a cancel on a weapon first returns to row 0.
    if (CancelPressed() || (ConfirmPressed() && row != nullptr)) {
        Cue(kShopCueRefuse);
        if (cursor != 0 && rowCount > 0) {
            cursor = 0;
            OnCursorMoved();
            return;
        }
        OnLeave();
        SetState(10);
    }
}

void CMsgArmsRecovery::TransferItems() {
    for (int32_t i = 0; i < rowCount; ++i) {
        const ShopRow& row = rows[i];
        // Rows that were not chosen have a count of 0 and are skipped. The leave row is excluded
        // explicitly because it has no slot to refill.
        for (int32_t k = 0; k < row.count && row.itemId != kShopLeaveItem; ++k)
            RefillWeapon(row.slotRef, variant == 0 ? 1 : 0, variant != 0 ? 1 : 0);
    }
}

void CMsgArmsRecovery::ShowNotEnoughMoney() {
    message = GetMsgShopText(kShopTextRecoveryMoneyShort);
    messageColour = int32_t(GetUiColor(kShopMessageRefusal));
}

const char* CMsgArmsRecovery::GetConfirmQuestion(CActionShop*) {
    const ShopRow* row = CursorRow();
    const char* name = row != nullptr && row->name != nullptr ? row->name : "";
    return shop_arms::FillQuestion(m_question, sizeof m_question, GetMsgShopText(kShopTextRecoveryQuestion), name);
}

void CMsgArmsRecovery::OpenLayout() { shop_arms::OpenShopScreen(kShopPageArmsRecovery, 0); }
bool CMsgArmsRecovery::IsLayoutReady() { return shop_arms::ShopScreenReady(); }

void CMsgArmsRecovery::CreatePresentation() {
    const ShopRow* row = CursorRow();
    if (presentation != nullptr || row == nullptr) return;
    // The same item is passed as both material and product, since recovery turns nothing into
    // something else.
    presentation = new (std::nothrow) CMsgBlacksmithProduction(
        variant == 0 ? kProductionRepaired : kProductionReloaded, row->itemId, row->itemId);
}

void CMsgArmsRecovery::StateCloseLayout() {
    // As at the blacksmith, the start happens once, and only a completed transaction brings up a
    // presentation.
    if (presentationStarted == 0) {
        // The game runs again under the presentation while the shop screen closes.
        SetMenuMode(0);
        if (transactionDone != 0 && (normalCount != 0 || kindListCount != 0)) CreatePresentation();
        presentationStarted = 1;
    }
    if (presentation != nullptr) presentation->Update();
    CMsgShopBase::StateCloseLayout();
}

void CMsgArmsRecovery::StateFinish() {
    if (presentationStarted == 0) {
        if (transactionDone != 0 && (normalCount != 0 || kindListCount != 0)) CreatePresentation();
        presentationStarted = 1;
    }
    if (presentation != nullptr) {
        presentation->Update();
        // Keeps the window alive until the presentation has ended.
        if (presentation->state != kProductionFinished) return;
        delete presentation;
        presentation = nullptr;
    }
    CMsgShopBase::StateFinish();
}

// ---------------------------------------------------------------- recipe reading

CMsgArmsRecipe::CMsgArmsRecipe(int32_t number) : CMsgShopBase(number) {
    popup = new (std::nothrow) CSprPopupWindow(0, 1);
}

CMsgArmsRecipe::~CMsgArmsRecipe() {
    delete popup;
}

int32_t CMsgArmsRecipe::BuildRows() {
    // Sized for every id in the range, both ends included, so the loop below cannot overrun it.
    uint16_t held[kRecipeLast - kRecipeFirst + 1];
    int32_t n = 0;
    for (uint16_t id = kRecipeFirst; id <= kRecipeLast; ++id)
        if (HasInventoryItem(kInventoryKindList, id) != 0) held[n++] = id;
    const ShopKindSetting kind = GetArmsShopKindSetting(kShopKindArmsRecipe);
    shopFlags = kind.flags;
    currencyCounter = kind.currencyCounter;
    messageColour = int32_t(GetUiColor(kShopMessageRefusal));
    if (n == 0) {
        message = GetMsgShopText(kShopTextNoRecipe);
        SetProtagonistName();
        return 12;
    }
    if (AllocateRows(n + 1) == nullptr) return 12;
    shop_arms::MakeSpecialRow(rows[0], GetMsgShopText(kShopTextRecipeLeave), GetMsgShopText(kShopTextRecipeLeaveDescription));
    for (int32_t i = 0; i < n; ++i) {
        ShopRow& row = rows[i + 1];
        row.itemId = held[i];
        row.owned = 1;
        row.toKindList = 1;
        row.slotIndex = -1;
        row.name = ShopItemName(held[i]);
        // All document rows share one buffer, which OnCursorMoved rewrites for the row under the
        // cursor; the text is meaningful for that row only.
        row.description = description;
        row.unitText = " ";
    }
    rowCount = n + 1;
    cursor = 0;
    return 3;
}

void CMsgArmsRecipe::OnCursorMoved() {
    ShopRow* row = CursorRow();
    if (row == nullptr) return;
    page = 0;
    if (row->itemId == kShopLeaveItem || row->itemId == kShopCheckoutItem) return;
    // The first line of the document's description, then the reading hint, within the buffer.
    const char* text = GetItemText(10, row->itemId);
    size_t n = 0;
    if (text != nullptr) {
        const char* nl = std::strchr(text, '\n');
        // The newline is kept so the hint starts on its own line: for "Axe plans\nMore" n is 10.
        n = nl != nullptr ? size_t(nl - text + 1) : std::strlen(text);
        if (n > sizeof description - 1) n = sizeof description - 1;
        std::memcpy(description, text, n);
    }
    // strncat looks for this terminator, so it has to be in place before the hint is appended. It
    // is also what makes a missing description an empty string.
    description[n] = '\0';
    // The limit is the room left besides the terminator: in a 128-byte buffer with n = 10, at most
    // 117 bytes are added.
    std::strncat(description, GetMsgShopText(kShopTextRecipeRead), sizeof description - 1 - n);
    row->description = description;
    message = description;
}

int32_t CMsgArmsRecipe::BeginConfirm() {
    const ShopRow* row = CursorRow();
    pageCount = 0;
    // Each of the columns 43 to 50 can hold one page, so a document has at most eight; three
    // filled columns give pageCount 3.
    for (uint32_t column = 43; row != nullptr && column <= 50; ++column) {
        const char* t = GetItemText(column, row->itemId);
        if (t != nullptr && t[0] != '\0') ++pageCount;
    }
    // Pages count from 1 and 0 means none is open, so a document without pages plays no cue and
    // stays at 0, yet still enters state 7.
    if (page < pageCount) {
        Cue(kShopCuePurchase);
        page = 1;
    }
    message = row != nullptr ? row->description : nullptr;
    messageColour = int32_t(GetUiColor(kShopMessagePlain));
    opacity = 10;
    return 7;
}

void CMsgArmsRecipe::StateBrowse() {
    Navigate();
    const ShopRow* row = CursorRow();
    if (ConfirmPressed() && row != nullptr && row->itemId != kShopLeaveItem) {
        // BeginConfirm always answers 7, the reading state; no price or question is involved.
        SetState(BeginConfirm());
        return;
    }
    if (CancelPressed() || (ConfirmPressed() && row != nullptr)) {
        Cue(kShopCueRefuse);
        if (cursor != 0 && rowCount > 0) {
            cursor = 0;
            OnCursorMoved();
            return;
        }
        OnLeave();
        SetState(10);
    }
}

void CMsgArmsRecipe::StateCustom7() {
    // The page stays between 1 and pageCount, without wrapping; a press at either end does
    // nothing.
    if (Repeated(kShopPagePrevMask) != 0 && page > 1) {
        --page;
        Cue(kShopCueMove);
    } else if (Repeated(kShopPageNextMask) != 0 && page < pageCount) {
        ++page;
        Cue(kShopCueMove);
    }
    if (CancelPressed()) {
        Cue(kShopCueRefuse);
        // Back to 0 so the document can be opened again: if page stayed at 3 of 3, the test in
        // BeginConfirm would fail and page 1 would not be set.
        page = 0;
        const ShopRow* row = CursorRow();
        message = row != nullptr ? row->description : nullptr;
        messageColour = int32_t(GetUiColor(kShopMessagePlain));
        SetState(5);
    }
}

void CMsgArmsRecipe::OpenLayout() { shop_arms::OpenShopScreen(kShopPageArmsRecipe, 0); }
bool CMsgArmsRecipe::IsLayoutReady() { return shop_arms::ShopScreenReady(); }

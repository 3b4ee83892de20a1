// The windows that take held items: the buyer, the send and throw windows for an item that does not fit the
// bag, the present window and the junk appraiser.
#include <cstdio>
#include <cstring>
#include <vector>

#include "src/action/action_manager.h"
#include "src/action/action_shop.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/hud/money_board.h"
#include "src/menu/item_queries.h"
#include "src/item_inventory.h"
#include "src/mission/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_shop_file.h"
#include "src/msg/msg_shop_inventory.h"
#include "src/msg/msg_shop_windows.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"
#include "src/wanderer/random15.h"

namespace {
using namespace shop_items;
// Upper bound for the lists gathered while rows are built. The temporary vectors are created at
// this size and do not grow, so a loop that fills one tests its counter against it first; held
// items past the limit get no row.
constexpr int32_t kHeldRowCapacity = 880;
// The flag reference whose group's queued changes make a throw window quiet (and that leaving drops).
constexpr int32_t kGiftFlagReference = 292;
// Junk: families of five, three results each.
constexpr uint16_t kJunkFirst = 280;
// First result id of the three that belong to a family. Family 0 can become 285, 286 or 287,
// family 4 can become 297, 298 or 299; the bases lie three apart so that the families do not
// overlap.
constexpr uint16_t kJunkResultBase[5] = {285, 288, 291, 294, 297};
constexpr int32_t kJunkCounter = 6;
// The throw window's refusals and the two windows' notices, as built in; the string table's texts take their
// place once it is bound.
constexpr const char* kThrowRefusalText = "（これは捨てるには惜しいな……）";
constexpr const char* kThrowWeaponRefusalText = "（この武器は捨てるには惜しいな……）";
constexpr const char* kThrownNotice = "%s を捨てました";
constexpr const char* kSentNotice = "%s をアイテムボックスに送りました";

// Both casts can fail: the conversation action may not exist, and its open window may be of
// another kind. Either case gives null, which the quiet functions further down rely on.
CMsgItemWindow* OpenItemWindow() {
    auto* c = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    return c != nullptr ? dynamic_cast<CMsgItemWindow*>(c->shopWindow) : nullptr;
}
CCCC* ItemConversation() { return dynamic_cast<CCCC*>(GetActionById(kCCCCActionId)); }

// One row for a held item of a list slot.
void FillHeldRow(ShopRow& r, uint16_t item, int32_t owned, int32_t list, int32_t slot, InventoryEntry* entry) {
    // Clearing first leaves count, price, unitAmount and greyed at zero, so callers set these
    // fields only where they differ. The row memory may still hold an earlier record's values.
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.itemId = item;
    // The owned count stops at 99, also for a joined row: three stacks of 50 give 150 and show as
    // 99. The transfer works from the row's chosen count and the slots themselves, not from this
    // number.
    r.owned = int16_t(owned > 99 ? 99 : owned);
    r.isHandItem = IsHandItem(item) ? 1 : 0;
    r.toKindList = IsKindListItem(item) ? 1 : 0;
    r.rowKind = list;
    r.slotIndex = slot;
    // Null here means the row stands for no single slot. The transfer then has to search the list
    // for the item id.
    r.slotRef = entry;
    r.name = ItemName(item);
    r.description = Description(item);
    r.unitText = UnitText(item);
}
// Leave and checkout rows go through here. They keep a null slotRef and a slotIndex of -1, so
// nothing can mistake them for a held item, and their itemId tells the two apart.
void FillSpecialRow(ShopRow& r, uint16_t item, const char* name, const char* description) {
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.itemId = item;
    r.name = name;
    r.description = description;
    r.rowKind = kShopRowSpecial;
    r.slotIndex = -1;
}
// Gives null without save data or for a negative slot such as the -1 of a joined row, so callers
// test the pointer before reading the item.
InventoryEntry* SlotEntry(int32_t list, int32_t slot) {
    return g_pSaveData != nullptr && slot >= 0 ? g_pSaveData->GetInventoryEntry(list, uint32_t(slot), 0, 4) : nullptr;
}
// A capacity of 0 without save data makes the slot loops below run zero times, and the windows
// then behave as if nothing were held.
int32_t ListCapacity(int32_t list) { return g_pSaveData != nullptr ? g_pSaveData->GetInventoryCapacity(list, 0, 0) : 0; }
}  // namespace

// ---- the shared part

CMsgItemWindow::~CMsgItemWindow() {
    // The layout is an action of its own, so it does not go away with this object and has to be
    // destroyed here.
    if (CActionShop* layout = Layout()) layout->DestroyNow();
}

bool CMsgItemWindow::IsLayoutReady() {
    CActionShop* layout = Layout();
    return layout != nullptr && layout->IsReady();
}

void CMsgItemWindow::ReadItemFile() {
    // If the cast fails, data and size are reset together. FileText then gives null in place of
    // reading through an old pointer.
    auto* file = dynamic_cast<CFileMsgShopBase*>(dataFile);
    fileData = file != nullptr ? file->Image() : nullptr;
    fileSize = file != nullptr ? file->size : 0;
}

const char* CMsgItemWindow::FileText(uint32_t at) const {
    return fileData != nullptr ? shop_file::Text(fileData, at) : nullptr;
}

void CMsgItemWindow::ShowFileText(uint32_t at) {
    // The message may become null here when no file is loaded; the colour is set regardless.
    message = FileText(at);
    messageColour = int32_t(GetUiColor(6));
}

void CMsgItemWindow::OpenLayoutMode(int32_t mode, int32_t variant) {
    // The action has to be created before Layout() is asked for it, and the mode is set only if
    // that lookup succeeds.
    CreateAction(kShopLayoutActionId, GetActionById(0));
    if (CActionShop* layout = Layout()) layout->SetMode(mode, variant);
}

// ---- the buyer

namespace {
// Offsets of text references, four bytes apart. From 12 on come the leave name (12), leave
// description (16), checkout name (20) and checkout description (24), which is why BuildRows adds
// 4, 8 and 12 to the first one.
constexpr uint32_t kSaleLeaveName = 12, kSaleNothingToSell = 28, kSaleNothingChosen = 32, kSaleQuestion = 36;

// Picks what this buyer takes. Mode 0 leaves out hand equipment, mode 1 wants one of three marks
// in the slot kind column, mode 2 wants F in the category column, and other modes let everything
// through.
bool SaleModeLists(int32_t mode, uint16_t item) {
    switch (mode) {
        case 0: return !IsHandEquipment(item);
        case 1:
            return ColumnContains(kSlotKindColumn, item, "手") || ColumnContains(kSlotKindColumn, item, "胴") ||
                   ColumnContains(kSlotKindColumn, item, "飾");
        case 2: return ColumnContains(kCategoryColumn, item, "F");
        default: return true;
    }
}
}  // namespace

// SalePriceFactor reads the weapon record through these two pointers, so the source of the full
// values can be exchanged without touching the price rule. They must not be null when a sale list
// is built.
int32_t (*g_ShopRecordDurability)(uint16_t item) = GetItemDurability;
int32_t (*g_ShopRecordCapacity)(uint16_t item) = GetItemCapacity;

namespace {
// A broken weapon sells at a tenth; one whose durability or second value (its charges) is short of its
// weapon record's full values at half.
float SalePriceFactor(const InventoryEntry& e) {
    // Tested first, so a broken weapon stays at a tenth even when its second value is still full.
    if (e.durability == 0) return 0.1f;
    // Narrowing to 16 bits turns a result of -1 into 0xFFFF, the mark that the next line accepts
    // as full.
    const uint16_t full = uint16_t(g_ShopRecordDurability(e.item));
    // The held durability counts in tenths of the record's unit. A record value of 30 needs 300 to
    // count as full, and 299 already halves the price. 0xFFFF on either side also counts as full.
    const bool durabilityFull = e.durability == 0xFFFF || full == 0xFFFF || e.durability == uint32_t(full) * 10u;
    // 0xFFFE and 0xFFFF pass as full without a look at the record; lower values must match its
    // capacity exactly.
    const bool valueFull = e.value > 0xFFFD || e.value == uint32_t(g_ShopRecordCapacity(e.item));
    return durabilityFull && valueFull ? 1.0f : 0.5f;
}
}  // namespace

CMsgSale::CMsgSale(int32_t argument) : CMsgItemWindow(argument) {
    // The argument packs two values: the low 16 bits are the shop number and the next 8 the sale
    // mode. 0x00020005 means shop 5 in mode 2.
    shopNumber = argument & 0xFFFF;
    saleMode = (argument >> 16) & 0xFF;
}

void CMsgSale::StateCreateFile() {
    dataFile = new CFileMsgSale(shopNumber);
    SetState(1);
}

// Gathers the sellable items first, because the row count must be known before rows are allocated,
// then writes the leave row, the items and the checkout row. Returns 13 without data or rows, 12
// with a message when nothing can be sold, and 3 when the list is ready.
int32_t CMsgSale::BuildRows() {
    shopFlags = ShopKindTable[14].flags;
    currencyCounter = ShopKindTable[14].counter;
    if (fileData == nullptr) return 13;
    salesCounter = shop_file::U16(fileData, shop_file::kSaleSalesCounterAt);
    struct Held {
        uint16_t item;
        int32_t list, slot, count;
        float factor;
        InventoryEntry* entry;
    };
    std::vector<Held> held(kHeldRowCapacity);
    int32_t n = 0;
    for (int32_t list : {kInventoryBag, kInventoryStorage})
        for (int32_t slot = 0; slot < ListCapacity(list); ++slot) {
            InventoryEntry* e = SlotEntry(list, slot);
            // Empty slots are passed over, and so is an item that has any text in the protected
            // column.
            if (e == nullptr || e->item == 0 || ItemText(kProtectedColumn, e->item) != nullptr) continue;
            if (!SaleModeLists(saleMode, e->item)) continue;
            // A stored count of 0 still means one unit, so it must not add nothing to a joined
            // row.
            const int32_t units = e->count != 0 ? e->count : 1;
            if (!IsHandEquipment(e->item)) {
                bool joined = false;
                // Items other than hand equipment are joined per list: 5 in one bag slot and 2 in
                // another make one row of 7, while the same item in storage gets its own row. A
                // null entry marks such a row. Hand equipment keeps a row per slot because its
                // price depends on that slot's wear.
                for (int32_t i = 0; i < n && !joined; ++i)
                    if (held[i].entry == nullptr && held[i].item == e->item && held[i].list == list) {
                        held[i].count += units;
                        joined = true;
                    }
                if (joined) continue;
                if (n < kHeldRowCapacity) held[n++] = Held{e->item, list, slot, units, 1.0f, nullptr};
            } else if (n < kHeldRowCapacity) {
                held[n++] = Held{e->item, list, slot, units, SalePriceFactor(*e), e};
            }
        }
    if (n == 0) {
        ShowFileText(kSaleNothingToSell);
        SetProtagonistName();
        return 12;
    }
    // The two extra rows are the leave row at the front and the checkout row at the end.
    if (AllocateRows(n + 2) == nullptr) return 13;
    FillSpecialRow(rows[0], kShopLeaveItem, FileText(kSaleLeaveName), FileText(kSaleLeaveName + 4));
    const uint32_t count = shop_file::U16(fileData, shop_file::kSaleCountAt);
    // A null target leaves unitAmount at the zero that FillHeldRow wrote; the rows are still
    // built.
    const uint8_t* records = shop_file::Target(fileData + shop_file::kSaleRecordsAt);
    for (int32_t i = 0; i < n; ++i) {
        ShopRow& r = rows[i + 1];
        FillHeldRow(r, held[i].item, held[i].count, held[i].list, held[i].entry != nullptr ? held[i].slot : -1,
                    held[i].entry);
        // The price table is indexed by item id.
        if (records != nullptr && held[i].item < count)
            r.unitAmount = shop_file::U16(records, uint32_t(held[i].item) * shop_file::kSaleRecordBytes + 2);
        // The cast drops the fraction, so a sell price of 25 at half becomes 12.
        r.price = int32_t(float(SellPrice(held[i].item)) * held[i].factor);
    }
    FillSpecialRow(rows[n + 1], kShopCheckoutItem, FileText(kSaleLeaveName + 8), FileText(kSaleLeaveName + 12));
    rowCount = n + 2;
    return 3;
}

// Removes the sold units from the save. A single unit with a known slot comes straight out of that
// slot; other rows walk their own list by item id until the chosen count is covered.
void CMsgSale::TransferItems() {
    for (int32_t i = 0; i < rowCount; ++i) {
        ShopRow& row = rows[i];
        if (IsSpecialRow(row) || row.count <= 0) continue;
        if (row.count == 1 && row.slotRef != nullptr) {
            // TakeOff has to see the entry while it still holds the item, since RemoveOne may
            // empty the slot.
            TakeOff(row.slotRef);
            // The icon goes only once the slot is really empty; a stack with units left still
            // needs it.
            if (RemoveOne(row.slotRef) && row.rowKind == kInventoryBag && row.slotRef->item == 0)
                ReleaseBagIcon(row.slotIndex);
            continue;
        }
        int32_t needed = row.count;
        for (int32_t slot = 0; slot < ListCapacity(row.rowKind) && needed > 0; ++slot) {
            InventoryEntry* e = SlotEntry(row.rowKind, slot);
            if (e == nullptr || e->item != row.itemId) continue;
            const int32_t units = e->count != 0 ? e->count : 1;
            // A stack larger than the rest is only reduced. With 5 to sell and stacks of 3 and 4,
            // the first is emptied, 2 remain to be taken, and the second drops from 4 to 2.
            if (units > needed) {
                e->AddCount(-needed);
                needed = 0;
                break;
            }
            needed -= units;
            TakeOff(e);
            // Lowering the count to 1 first lets the single RemoveOne clear the whole stack.
            e->SetCount(1);
            if (RemoveOne(e) && row.rowKind == kInventoryBag) ReleaseBagIcon(slot);
        }
    }
}

void CMsgSale::ShowNoSpace() { ShowFileText(kSaleNothingToSell); }
const char* CMsgSale::GetNoSpaceText() { return FileText(kSaleNothingToSell); }
void CMsgSale::ShowNothingSelected() { ShowFileText(kSaleNothingChosen); }
const char* CMsgSale::GetConfirmQuestion(CActionShop*) { return FileText(kSaleQuestion); }

// ---- send and throw

namespace {
// The send and throw windows share these two offsets. The intro text also serves as the message
// when nothing is selected.
constexpr uint32_t kListIntro = 24, kListQuestion = 28;

// The incoming item is not in the inventory yet, so its row has no slot entry. Both BuildRows
// functions put it in row 0, and both transfers recognise it by that index.
void IncomingRow(ShopRow& r, uint16_t item) {
    FillHeldRow(r, item, 1, kShopRowSpecial, 0, nullptr);
    r.rowKind = kShopRowSpecial;
}
// The talk side shows it as one of its notices, for two seconds. The format may come from the string table:
// its "%s" takes the name, and it is never handed to a format of its own.
void ShowShopNotice(const char* format, const char* name) {
    // Longer text is cut to the buffer by snprintf. A format without a placeholder is shown as it
    // is, without the name.
    char text[256];
    const char* at = std::strstr(format, "%s");
    if (at != nullptr)
        std::snprintf(text, sizeof text, "%.*s%s%s", int(at - format), format, name != nullptr ? name : "", at + 2);
    else
        std::snprintf(text, sizeof text, "%s", format);
    ShowTalkNotice(text, 2.0f, 0);
}
// Confirming the send or throw intro closes the notices still showing.
void CloseShopNotices() {
    if (CCCC* c = ItemConversation()) c->StartClosingNotices();
}
}  // namespace

CMsgSend::CMsgSend(int32_t item) : CMsgItemWindow(item) {
    // Slot 0 is raised to 1 while the window is open, and OnLeave puts it back to 0. The
    // constructor argument is the incoming item's id, read back later through shopNumber.
    if (CCCC* c = ItemConversation()) c->resultSlots[0] = 1;
    SetMenuMode(1);
}

void CMsgSend::StateCreateFile() {
    dataFile = new CFileMsgSend();
    SetState(1);
}

// Row 0 is the incoming item, followed by one row per occupied bag slot. Stacks are not joined
// here, because the transfer moves a whole slot and needs its entry.
int32_t CMsgSend::BuildRows() {
    shopFlags = ShopKindTable[17].flags;
    // This takes effect while the rows are built, so quiet must already be set by then to change
    // the flag.
    if (quiet != 0) shopFlags &= ~uint32_t(eSHOP_FLAG_NO_CANCEL);
    currencyCounter = 0;
    const int32_t capacity = ListCapacity(kInventoryBag);
    if (AllocateRows(1 + capacity) == nullptr) return 13;
    IncomingRow(rows[0], uint16_t(shopNumber));
    int32_t n = 1;
    for (int32_t slot = 0; slot < capacity && n < kHeldRowCapacity; ++slot) {
        InventoryEntry* e = SlotEntry(kInventoryBag, slot);
        if (e != nullptr && e->item != 0) FillHeldRow(rows[n++], e->item, e->count, kInventoryBag, slot, e);
    }
    rowCount = n;
    ShowFileText(kListIntro);
    SetProtagonistName();
    return 2;
}

// Choosing row 0 puts the incoming item into storage. Choosing a held row moves that stack to
// storage instead and gives the incoming item the freed place.
void CMsgSend::TransferItems() {
    const uint16_t incoming = uint16_t(shopNumber);
    bool sentHeld = false;
    const char* sentName = nullptr;
    for (int32_t i = 0; i < rowCount; ++i) {
        ShopRow& row = rows[i];
        for (int32_t u = 0; u < row.count; ++u) {
            if (i == 0) {
                AddOne(kInventoryStorage, incoming);
                sentName = row.name;
                continue;
            }
            // The whole stack goes, so that its bag slot frees for the incoming item: sending one unit of a
            // larger stack would leave the bag full and the incoming item with nowhere to go. With no room in
            // the storage the stack stays where it is.
            InventoryEntry* e = row.slotRef;
            // The first unit already moves the full stack, so for the row's remaining units the
            // entry is empty and this test skips them.
            if (e == nullptr || e->item == 0) continue;
            const int32_t slot = g_pSaveData != nullptr ? g_pSaveData->FindEmptyInventorySlot(kInventoryStorage) : -1;
            if (slot < 0) continue;
            // The copy must be taken before RemoveOne clears the entry; item, durability, value
            // and count are written to storage from it.
            const InventoryEntry moved = *e;
            TakeOff(e);
            e->SetCount(1);
            RemoveOne(e);
            ReleaseBagIcon(row.slotIndex);
            g_pSaveData->AddInventoryItem(kInventoryStorage, slot, moved.item, moved.durability, moved.value,
                                          moved.count != 0 ? moved.count : 1, 4);
            sentHeld = true;
            sentName = row.name;
        }
    }
    // Depends on a stack having really moved: if storage had no slot, nothing was freed and the
    // incoming item is not added. An item of the kind list goes there and uses no bag slot.
    if (sentHeld) {
        if (IsKindListItem(incoming)) {
            AddOne(kInventoryKindList, incoming);
        } else {
            const int32_t slot = AddOne(kInventoryBag, incoming);
            if (slot >= 0 && !IsHandItem(incoming)) LoadBagIcon(slot);
        }
    }
    // The notice carries the name of the last row handled, so moving several stacks still shows
    // one notice.
    if (quiet == 0 && sentName != nullptr) ShowShopNotice(BoundOrBuiltIn(DiscardResultFormatTexts[1], kSentNotice), sentName);
}

void CMsgSend::OnLeave() {
    if (CCCC* c = ItemConversation()) c->resultSlots[0] = 0;
}
void CMsgSend::OnIntroConfirmed() { CloseShopNotices(); }
void CMsgSend::ShowNothingSelected() { ShowFileText(kListIntro); }
const char* CMsgSend::GetConfirmQuestion(CActionShop*) { return FileText(kListQuestion); }

CMsgThrow::CMsgThrow(int32_t item) : CMsgItemWindow(item) {
    if (CCCC* c = ItemConversation()) c->resultSlots[0] = 1;
    SetMenuMode(1);
}

void CMsgThrow::StateCreateFile() {
    dataFile = new CFileMsgThrow();
    SetState(1);
}

// Lists what can be thrown from bag and storage behind the incoming item. Items with text in the
// no-throw column are set aside and come back only if nothing else is listed and the incoming item
// is itself such an item.
int32_t CMsgThrow::BuildRows() {
    const uint16_t incoming = uint16_t(shopNumber);
    const int32_t capacity = ListCapacity(kInventoryBag) + ListCapacity(kInventoryStorage);
    if (AllocateRows(1 + capacity) == nullptr) return 13;
    IncomingRow(rows[0], incoming);
    struct Aside {
        int32_t list, slot;
        InventoryEntry* entry;
    };
    std::vector<Aside> aside(kHeldRowCapacity);
    int32_t asideCount = 0;
    int32_t n = 1;
    for (int32_t list : {kInventoryBag, kInventoryStorage})
        for (int32_t slot = 0; slot < ListCapacity(list); ++slot) {
            InventoryEntry* e = SlotEntry(list, slot);
            if (e == nullptr || e->item == 0) continue;
            if (ItemText(kNoThrowColumn, e->item) != nullptr) {
                if (asideCount < kHeldRowCapacity) aside[asideCount++] = Aside{list, slot, e};
            } else if (n < kHeldRowCapacity) {
                FillHeldRow(rows[n++], e->item, e->count, list, slot, e);
            }
        }
    bool duplicated = false;
    // n is still 1 only if no throwable item was found, as row 0 is the incoming one.
    const bool fallback = n == 1 && ItemText(kNoThrowColumn, incoming) != nullptr;
    if (fallback)
        for (int32_t a = 0; a < asideCount && n < kHeldRowCapacity; ++a) {
            // An item set aside is offered only when another copy exists, either in a second slot
            // or as the incoming item. Holding A, A and B with C incoming lists both A rows and
            // leaves B out.
            bool twin = aside[a].entry->item == incoming;
            for (int32_t b = 0; b < asideCount && !twin; ++b)
                twin = b != a && aside[b].entry->item == aside[a].entry->item;
            if (!twin) continue;
            FillHeldRow(rows[n++], aside[a].entry->item, aside[a].entry->count, aside[a].list, aside[a].slot,
                        aside[a].entry);
            if (aside[a].entry->item == incoming) duplicated = true;
        }
    rowCount = n;
    for (int32_t i = 0; i < rowCount; ++i) {
        rows[i].greyed = ItemText(kNoThrowColumn, rows[i].itemId) != nullptr ? 1 : 0;
        // In the fallback the held rows become selectable. The incoming row stays greyed unless a
        // held copy of it is listed: with B held and B incoming, either may go.
        if (fallback) rows[i].greyed = i == 0 && !duplicated && rows[i].greyed != 0 ? 1 : 0;
    }
    const ScenarioFlagRef ref = CScenarioState::GetNamedFlag(kGiftFlagReference);
    // This must run before the flags below are worked out, because quiet decides whether the
    // no-cancel flag stays.
    if (ref.group >= 0 && CScenarioState::IsGroupQueued(ref.group) != 0) quiet = 1;
    shopFlags = ShopKindTable[16].flags;
    if (quiet != 0) shopFlags &= ~uint32_t(eSHOP_FLAG_NO_CANCEL);
    currencyCounter = 0;
    ShowFileText(kListIntro);
    SetProtagonistName();
    return 2;
}

// Refuses a greyed row under the cursor with a text that depends on whether it is hand equipment,
// and returns 5; otherwise it returns 8.
int32_t CMsgThrow::BeginConfirm() {
    ShopRow* row = CursorRow();
    if (row != nullptr && row->greyed != 0) {
        Cue(kShopCueRefuse);
        message = IsHandEquipment(row->itemId) ? BoundOrBuiltIn(DiscardRefusalTexts[1], kThrowWeaponRefusalText)
                                               : BoundOrBuiltIn(DiscardRefusalTexts[0], kThrowRefusalText);
        messageColour = int32_t(GetUiColor(6));
        return 5;
    }
    Cue(kShopCueAccept);
    return 8;
}

// Throwing the incoming item just means not adding it. If it was kept, it goes into the list that
// the last thrown item came from.
void CMsgThrow::TransferItems() {
    const uint16_t incoming = uint16_t(shopNumber);
    bool incomingThrown = false;
    // The bag is the default when no held item was thrown.
    int32_t lastList = kInventoryBag;
    const char* thrownName = nullptr;
    for (int32_t i = 0; i < rowCount; ++i) {
        ShopRow& row = rows[i];
        for (int32_t u = 0; u < row.count; ++u) {
            if (i == 0) {
                incomingThrown = true;
                thrownName = row.name;
                continue;
            }
            InventoryEntry* e = row.slotRef;
            if (e == nullptr || e->item == 0) continue;
            TakeOff(e);
            // The id is saved before RemoveOne, since the icon test after it still needs to know
            // what the slot held.
            const uint16_t item = e->item;
            e->SetCount(1);
            RemoveOne(e);
            if (row.rowKind == kInventoryBag && !IsHandEquipment(item)) ReleaseBagIcon(row.slotIndex);
            lastList = row.rowKind;
            thrownName = row.name;
        }
    }
    if (!incomingThrown) {
        // After a storage item was thrown, the incoming item lands in storage, and no bag icon is
        // loaded for it.
        const int32_t slot = AddOne(lastList, incoming);
        if (slot >= 0 && lastList == kInventoryBag) LoadBagIcon(slot);
    }
    if (quiet == 0 && thrownName != nullptr) ShowShopNotice(BoundOrBuiltIn(DiscardResultFormatTexts[0], kThrownNotice), thrownName);
}

void CMsgThrow::OnLeave() {
    // The flag is looked up again here; a negative group means there is none and no queued changes
    // are dropped.
    const ScenarioFlagRef ref = CScenarioState::GetNamedFlag(kGiftFlagReference);
    if (ref.group >= 0) CScenarioState::RemoveQueuedGroup(ref.group);
    if (CCCC* c = ItemConversation()) c->resultSlots[0] = 0;
}
void CMsgThrow::OnIntroConfirmed() { CloseShopNotices(); }
void CMsgThrow::ShowNothingSelected() { ShowFileText(kListIntro); }
const char* CMsgThrow::GetConfirmQuestion(CActionShop*) { return FileText(kListQuestion); }

void SetShopWindowQuiet(int32_t quiet) { SetShopWindowQuietAlt(quiet); }
// Stores the value in an open send or throw window and returns whichever item window is open, even
// one of another kind. Set after BuildRows, it no longer changes the flags but still suppresses
// the notice of the transfer.
CMsgShopBase* SetShopWindowQuietAlt(int32_t quiet) {
    CMsgItemWindow* w = OpenItemWindow();
    if (auto* send = dynamic_cast<CMsgSend*>(w)) send->quiet = quiet;
    if (auto* thr = dynamic_cast<CMsgThrow*>(w)) thr->quiet = quiet;
    return w;
}
// Gives 0 when no window is open or the open one is neither send nor throw.
int32_t IsShopWindowQuiet() {
    CMsgItemWindow* w = OpenItemWindow();
    if (auto* send = dynamic_cast<CMsgSend*>(w)) return send->quiet;
    if (auto* thr = dynamic_cast<CMsgThrow*>(w)) return thr->quiet;
    return 0;
}

// ---- present

CMsgPresent::CMsgPresent(int32_t argument) : CMsgItemWindow(argument) {
    // Bit 0 says whether the gift is consumed, bit 1 lets protected items in, and bits 16 to 23
    // hold the category letter. 0x00590001 is the letter Y with consumption, which also turns on
    // direct mode.
    consumeItem = argument & 1;
    allowProtected = (argument >> 1) & 1;
    letter = uint8_t((uint32_t(argument) >> 16) & 0xFF);
    directMode = letter == 'Y' ? 1 : 0;
    if (directMode == 0) SetMenuMode(1);
    restoreTalkText = 1;
}

void CMsgPresent::StateCreateFile() {
    dataFile = new CFileMsgPresent();
    SetState(1);
}

// Turns the offset into an index of four-byte steps. One of the seven slots that has been replaced
// wins over the file's text, even if the replacement is null.
const char* CMsgPresent::PresentText(uint32_t at) const {
    const int32_t index = int32_t(at - shop_file::kPresentTextsAt) / 4;
    return index >= 0 && index < 7 && m_isReplaced[index] ? m_replaced[index] : FileText(at);
}

void CMsgPresent::ShowPresentText(uint32_t at) {
    message = PresentText(at);
    messageColour = int32_t(GetUiColor(6));
}

void CMsgPresent::SetHeaderText(int32_t index, const char* text) {
    // Ignored until the file data is there, so a call made too early has no effect.
    if (fileData == nullptr || index < 0 || index >= 7) return;
    // The pointer itself is kept, so the text must outlive the window.
    m_replaced[index] = text;
    m_isReplaced[index] = true;
}

int32_t CMsgPresent::BuildRows() {
    shopFlags = ShopKindTable[15].flags;
    currencyCounter = 0;
    // ColumnContains takes a string, so the letter is wrapped into one of length one.
    const char wanted[2] = {char(letter), '\0'};
    const int32_t capacity = ListCapacity(kInventoryBag) + ListCapacity(kInventoryKindList);
    // Sized for both lists in full, since rows are written during the scan without counting first.
    if (AllocateRows(capacity) == nullptr) return 13;
    int32_t n = 0;
    for (int32_t list : {kInventoryBag, kInventoryKindList})
        for (int32_t slot = 0; slot < ListCapacity(list) && n < kHeldRowCapacity; ++slot) {
            InventoryEntry* e = SlotEntry(list, slot);
            if (e == nullptr || e->item == 0 || !ColumnContains(kCategoryColumn, e->item, wanted)) continue;
            if (allowProtected == 0 && ItemText(kNoThrowColumn, e->item) != nullptr) continue;
            FillHeldRow(rows[n++], e->item, 1, list, slot, e);
        }
    rowCount = n;
    SetProtagonistName();
    messageColour = int32_t(GetUiColor(6));
    if (n == 0) {
        // Nothing matched, so the rows allocated before the scan are given back.
        FreeRows();
        message = PresentText(kNothingToGive);
        return 12;
    }
    message = PresentText(kIntro);
    // Direct mode and the letter T skip the intro: the message is cleared and 3 is returned in
    // place of 2.
    if (directMode != 0 || letter == 'T') {
        message = nullptr;
        return 3;
    }
    return 2;
}

// Without consumeItem the gift is only shown and the inventory stays as it is.
void CMsgPresent::TransferItems() {
    if (consumeItem == 0) return;
    for (int32_t i = 0; i < rowCount; ++i) {
        ShopRow& row = rows[i];
        for (int32_t u = 0; u < row.count; ++u) {
            InventoryEntry* e = row.slotRef;
            // Once the slot is empty, further units of this row have nothing left to take.
            if (e == nullptr || e->item == 0) break;
            const uint16_t item = e->item;
            TakeOff(e);
            // A stack can outlast the gift, so its icon is released only when the slot has become
            // empty. Hand equipment is left out.
            if (RemoveOne(e) && row.rowKind == kInventoryBag && !IsHandEquipment(item) && e->item == 0)
                ReleaseBagIcon(row.slotIndex);
        }
    }
}

namespace {
// The texts of the use and place variants, as built in; the string table's take their place once bound.
const char* const kItemUseTexts[3] = {"使える物は持っていない。", "何を使おうか。", "本当に使っていいですか？"};
const char* const kItemPlaceTexts[3] = {"置けそうな物は持っていない。", "何を置こうか。", "本当に置いていいですか？"};
// Fills slots 4 to 6 of the open window with the texts for having nothing, choosing and
// confirming. Bound or built-in is decided at this call, so a string table bound later does not
// change them.
void ReplacePresentTexts(const char* const (&builtIn)[3], const char* const (&bound)[3]) {
    CCCC* c = ItemConversation();
    if (c == nullptr || c->shopWindow == nullptr) return;
    for (int32_t i = 0; i < 3; ++i) c->shopWindow->SetHeaderText(4 + i, BoundOrBuiltIn(bound[i], builtIn[i]));
}
}  // namespace

// Call this with the window open and its file read; SetHeaderText drops the texts otherwise.
void SetItemUseTexts() {
    ReplacePresentTexts(kItemUseTexts, {NoUsableItemText, UseWhichItemText, ConfirmUseItemText});
}
void SetItemPlacementTexts() {
    ReplacePresentTexts(kItemPlaceTexts, {NoPlaceableItemText, PlaceWhichItemText, ConfirmPlaceItemText});
}

// ---- junk appraisal

namespace {
// The first four references are the leave name and description at 0 and 4 and the checkout pair at
// 8 and 12. The nothing-to-appraise message sits at 16.
constexpr uint32_t kJudgeLeaveName = 0, kJudgeResult = 24;
}

CMsgJudgeGarbage::CMsgJudgeGarbage(int32_t shopNumber) : CMsgItemWindow(shopNumber) {}

void CMsgJudgeGarbage::StateCreateFile() {
    dataFile = new CFileMsgJudgeGarbage();
    SetState(1);
}

// Makes one row per slot whose category has the letter G, each standing for one unit whatever the
// stack size. The slot is not remembered, so the transfer finds the item again by id.
int32_t CMsgJudgeGarbage::BuildRows() {
    shopFlags = ShopKindTable[18].flags;
    currencyCounter = ShopKindTable[18].counter;
    salesCounter = 0;
    struct Junk {
        uint16_t item;
        int32_t list;
    };
    std::vector<Junk> junk(kHeldRowCapacity);
    int32_t n = 0;
    for (int32_t list : {kInventoryBag, kInventoryStorage})
        for (int32_t slot = 0; slot < ListCapacity(list) && n < kHeldRowCapacity; ++slot) {
            InventoryEntry* e = SlotEntry(list, slot);
            if (e != nullptr && e->item != 0 && ColumnContains(kCategoryColumn, e->item, "G"))
                junk[n++] = Junk{e->item, list};
        }
    if (n == 0) {
        ShowFileText(16);
        SetProtagonistName();
        return 12;
    }
    if (AllocateRows(n + 2) == nullptr) return 13;
    FillSpecialRow(rows[0], kShopLeaveItem, FileText(kJudgeLeaveName), FileText(kJudgeLeaveName + 4));
    for (int32_t i = 0; i < n; ++i) FillHeldRow(rows[i + 1], junk[i].item, 1, junk[i].list, -1, nullptr);
    FillSpecialRow(rows[n + 1], kShopCheckoutItem, FileText(kJudgeLeaveName + 8), FileText(kJudgeLeaveName + 12));
    rowCount = n + 2;
    return 3;
}

// Junk is appraised as one lot: confirming marks all item rows with a count of 1. On an item row
// the cursor then jumps to the checkout row, on the leave row the state becomes 10, and on the
// checkout row BeginConfirm decides.
void CMsgJudgeGarbage::OnConfirmRow(int32_t) {
    ShopRow* row = CursorRow();
    if (row == nullptr) return;
    // The totals restart here because this can run again after the player backs out, and the count
    // would otherwise add up.
    totalPrice = normalCount = kindListCount = 0;
    for (int32_t i = 0; i < rowCount; ++i)
        if (!IsSpecialRow(rows[i])) {
            rows[i].count = 1;
            ++normalCount;
        }
    message = nullptr;
    int32_t next = 5;
    if (row->itemId == kShopLeaveItem) {
        Cue(kShopCueRefuse);
        next = 10;
    } else if (row->itemId == kShopCheckoutItem) {
        next = BeginConfirm();
    } else {
        Cue(kShopCueAccept);
        cursor = rowCount - 1;
        // Scrolls just far enough to show the last row: with 6 visible rows and the cursor at 9,
        // the first visible row becomes 4.
        if (firstVisible + visibleRows <= cursor) firstVisible = cursor - visibleRows + 1;
        message = rows[cursor].description;
        messageColour = -1;
        OnCursorMoved();
    }
    choice = 0;
    SetState(next);
}

// Draws a result for each junk row and shows its name, text and price. The row's itemId stays the
// junk's own id, because TransferItems still has to find and remove that item.
void CMsgJudgeGarbage::OnBeforeTransaction() {
    totalPrice = 0;
    for (int32_t i = 0; i < rowCount; ++i) {
        ShopRow& row = rows[i];
        if (IsSpecialRow(row)) continue;
        const uint32_t x = uint32_t(Random15());
        // Item 282 gives family 2 with base 291; a random value of 7 leaves 1 after the modulo by
        // 3, so the result is 292.
        const uint32_t family = (uint32_t(row.itemId) - kJunkFirst) % 5u;
        const uint16_t result = uint16_t(kJunkResultBase[family] + x % 3u);
        row.name = ItemName(result);
        row.description = Description(result);
        row.unitText = UnitText(result);
        row.price = SellPrice(result);
        AddToTotal(row.price, 1);
    }
    // The result message holds one integer: the total. It is filled without handing the data's text to a
    // format of its own.
    const char* format = FileText(kJudgeResult);
    char total[16];
    std::snprintf(total, sizeof total, "%d", totalPrice);
    resultText[0] = '\0';
    if (format != nullptr) {
        const char* at = std::strstr(format, "%d");
        if (at != nullptr)
            std::snprintf(resultText, sizeof resultText, "%.*s%s%s", int(at - format), format, total, at + 2);
        else
            std::snprintf(resultText, sizeof resultText, "%s", format);
    }
    message = resultText;
    messageColour = int32_t(GetUiColor(1));
    // Both special rows take the result as description, so moving the cursor to either of them
    // still shows it.
    rows[0].description = resultText;
    rows[rowCount - 1].description = resultText;
    shopFlags |= eSHOP_FLAG_PRICED;
}

// Takes one unit per row from the first matching stack. A stack of 3 with one row keeps 2; a
// single unit empties its slot and frees the bag icon.
void CMsgJudgeGarbage::TransferItems() {
    for (int32_t i = 0; i < rowCount; ++i) {
        ShopRow& row = rows[i];
        if (IsSpecialRow(row)) continue;
        int32_t needed = row.count;
        for (int32_t slot = 0; slot < ListCapacity(row.rowKind) && needed > 0; ++slot) {
            InventoryEntry* e = SlotEntry(row.rowKind, slot);
            if (e == nullptr || e->item != row.itemId) continue;
            const int32_t units = e->count != 0 ? e->count : 1;
            if (units > needed) {
                e->AddCount(-needed);
                needed = 0;
                break;
            }
            needed -= units;
            e->SetCount(1);
            if (RemoveOne(e) && row.rowKind == kInventoryBag) ReleaseBagIcon(slot);
        }
    }
}

void CMsgJudgeGarbage::StateWaitPayment() {
    Navigate();
    // Without an action manager, 60 frames count as a second.
    const float fps = g_pActionManager != nullptr ? float(g_pActionManager->m_framesPerSecond) : 60.0f;
    // Buttons are ignored while the money board animates, but only for the first second of this
    // state. After that the player can leave even if it is still running.
    if (IsMoneyBoardAnimating() && stateTimer <= fps) return;
    if (!ConfirmPressed() && !CancelPressed()) return;
    Cue(kShopCuePurchase);
    SetState(10);
}

void CMsgJudgeGarbage::DrawYesNo(CActionShop* layout) {
    const char* question = GetConfirmQuestion(layout);
    if (question == nullptr || layout == nullptr || g_pFont == nullptr) return;
    char count[16];
    // The question has room for one integer, the number of items. It is inserted by hand, and the
    // finished text is printed through a plain string format so that a percent sign in it does no
    // harm.
    std::snprintf(count, sizeof count, "%d", normalCount);
    char text[512];
    const char* at = std::strstr(question, "%d");
    if (at != nullptr)
        std::snprintf(text, sizeof text, "%.*s%s%s", int(at - question), question, count, at + 2);
    else
        std::snprintf(text, sizeof text, "%s", question);
    layout->PlaceDescription();
    g_pFont->Printf("%s", text);
    layout->PlaceYes();
    g_pFont->m_colour = choice == 1 ? 0xFF00FFFFu : 0xFFFFFFFFu;
    g_pFont->Printf("%s", "はい");
    layout->PlaceNo();
    g_pFont->m_colour = choice == 0 ? 0xFF00FFFFu : 0xFFFFFFFFu;
    g_pFont->Printf("%s", "いいえ");
    // The font's colour is shared, so it goes back to white for whatever is drawn next.
    g_pFont->m_colour = 0xFFFFFFFFu;
}

/*
 * Answers questions about items from the text columns of the item table, and moves items into and
 * out of the save data's lists. Weapon values take one step more: column 28 names a parameter row,
 * which holds durability, charges and power. Gains search for an empty entry and fill it through
 * AddInventoryItem, losses go through RemoveInventoryItem, and ChangeItemCount joins both after
 * picking the list by whether the item is a valuable. An entry whose item is 0 is empty, and the
 * searches rely on that. The data lives behind g_pFileItem and g_pSaveData, and both are tested
 * for null before use.
 */
#include "src/item_inventory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/action/action_manager.h"
#include "src/file/file_item.h"
#include "src/menu/action_item.h"
#include "src/menu/item_window.h"
#include "src/menu/storage_share.h"
#include "src/msg/message_refresh.h"
#include "src/msg/msg_popup.h"
#include "src/msg/scenario_state.h"
#include "src/msg/ccc.h"
#include "src/reactive_object/file_arms_parameter.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/save_data/save_data.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {

constexpr int32_t kItemCueCategory = 0;
constexpr float kItemNoticeDefaultSeconds = -1.0f;
// Named story flags of the equipment locks and the stock.
constexpr int32_t kFlagEquipLock = 307;
constexpr int32_t kFlagEquipLockFrom = 1457;
constexpr int32_t kFlagEquipLockUntil = 1458;
constexpr int32_t kFlagEquipLockAlso = 1459;
constexpr int32_t kFlagEquipChangeBar = 5;
constexpr int32_t kFlagStockKept = 2;
// The item stock in the item-exchange section: 250 entries after its version word.
constexpr int32_t kItemExchangeSection = 45;
constexpr uint32_t kStockAt = 4;
constexpr uint16_t kStockUnregisteredFirst = 991;
constexpr uint16_t kStockUnregisteredLast = 994;

bool NamedFlag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

// The row is found by a 16-byte key made from the column 28 name, not by the item id. Null covers
// an item without that name, so each caller needs an answer for "no record".
const ArmsParameter* WeaponRecord(uint16_t item) {
    const char* name = GetItemText(kItemColWeaponRecord, item);
    if (name == nullptr || name[0] == '\0') return nullptr;
    uint8_t key[16];
    MakeUpperNameKey16(name, key);
    return GetReactiveObjectParamRow(key);
}

// Compares the whole text, so a column holding the kind plus further characters does not match.
bool SlotKindIs(uint16_t item, const char* kind) {
    if (item == kItemIdNone) return false;
    const char* text = GetItemText(kItemColSlotKind, item);
    return text != nullptr && std::strcmp(text, kind) == 0;
}

// The bag entries of the protagonist being played take the given count as one list.
int32_t Capacity(int32_t list) { return g_pSaveData != nullptr ? g_pSaveData->GetInventoryCapacity(list, 0, 0) : 0; }

// Only raises flags. A display that is absent, or an action of another class under that id, makes
// the cast null and is passed over.
void RefreshItemDisplays() {
    if (auto* item = dynamic_cast<CActionItem*>(GetActionById(kItemActionId))) item->m_iconsChanged = 1;
    if (auto* window = dynamic_cast<CActionItemWindow*>(GetActionById(kItemWindowActionId))) window->iconsChanged = 1;
}

// The talk notice of a gain or loss; the parameter is the popup's draw value.
void Notice(const char* format, uint16_t item, int32_t param) {
    // The format must hold exactly one %s. A null name becomes the empty text because %s needs a
    // real string, and snprintf cuts anything beyond 255 bytes.
    char text[256];
    const char* name = GetItemName(item);
    std::snprintf(text, sizeof text, format, name != nullptr ? name : "");
    ShowTalkNotice(text, kItemNoticeDefaultSeconds, uint16_t(param));
}

// A unit that found the bag full: kept as a pending gift while a shop window is open (the conversation opens
// it once the window closes), else the conversation offers to send an item to storage (6) or, with storage
// full too, to throw one away (5).
void OfferRoom(uint16_t item) {
    CCCC* ccc = GetCCCC();
    if (ccc == nullptr) return;
    if (ccc->shopWindow != nullptr) {
        // Zero marks a free entry. The loop variable has to be a reference, or the gift would be
        // written to a copy.
        for (uint16_t& gift : ccc->pendingGifts)
            if (gift == 0) {
                gift = item;
                return;
            }
        return;  // every entry taken: the unit is lost, as a seventeenth gift is
    }
    // Index 0 is a valid free entry and -1 means full, hence the test for >= 0.
    ccc->OpenShop(FindEmptyInventorySlot(kInventoryStorage, 4) >= 0 ? 6 : 5, item);
}

// Entry i starts at byte 4 + i * sizeof(InventoryEntry), since the index is added after the cast.
// Null means the section is absent; keeping i in range is left to the caller.
InventoryEntry* StockEntry(CSaveData* data, int32_t i) {
    uint8_t* section = data->Section(kItemExchangeSection);
    return section != nullptr ? reinterpret_cast<InventoryEntry*>(section + kStockAt) + i : nullptr;
}

}  // namespace

// ---- item texts and kinds

const char* GetItemText(uint32_t column, uint16_t item) {
    return g_pFileItem != nullptr ? g_pFileItem->GetText(column, item) : nullptr;
}

const char* GetItemName(uint16_t item) {
    if (item == kItemIdNone) return nullptr;
    if (item == 0) return "";
    const char* name = GetItemText(kItemColName, item);
    return name != nullptr ? name : "";
}

// Scans from id 1 upwards, so the lowest id wins when two items share a name. It reads the column
// directly instead of calling GetItemName, so an item without text is not taken as equal to an
// empty name.
uint16_t GetItemIdByName(const char* name) {
    if (name == nullptr) return kItemIdNone;
    for (uint16_t id = 1; id < kItemIdSearchEnd; ++id) {
        const char* text = GetItemText(kItemColName, id);
        if (text != nullptr && std::strcmp(text, name) == 0) return id;
    }
    return kItemIdNone;
}

uint16_t FindItemByName28(const char* name) {
    if (name == nullptr) return kItemIdNone;
    // Starts at 0, unlike the display-name search, so 0 can be a real result: test for failure
    // against kItemIdNone.
    for (uint16_t id = 0; id < kItemIdSearchEnd; ++id) {
        const char* text = GetItemText(kItemColWeaponRecord, id);
        if (text != nullptr && std::strcmp(text, name) == 0) return id;
    }
    return kItemIdNone;
}

// The kinds are single characters: 手 (hand) for weapons, 胴 (torso) for body armour, 飾 (ornament)
// for accessories. strcmp compares bytes, so these literals must stay in the same encoding as the
// table's text.
bool IsWeaponItem(uint16_t item) { return SlotKindIs(item, "手"); }
bool IsBodyArmourItem(uint16_t item) { return SlotKindIs(item, "胴"); }
bool IsAccessoryItem(uint16_t item) { return SlotKindIs(item, "飾"); }
// Any non-empty kind counts, including one that none of the three tests above knows.
bool IsEquippableItem(uint16_t item) {
    if (item == kItemIdNone) return false;
    const char* text = GetItemText(kItemColSlotKind, item);
    return text != nullptr && text[0] != '\0';
}

// Every text except the empty one and exactly "0" marks a valuable, so "1" and even "00" give 1.
int32_t ItemHasAttr16(uint16_t item) {
    if (item == 0 || item == kItemIdNone) return 0;
    const char* text = GetItemText(kItemColValuable, item);
    return text != nullptr && text[0] != '\0' && std::strcmp(text, "0") != 0 ? 1 : 0;
}

int32_t GetItemStat(uint16_t item, int32_t n) {
    // Limits the read to columns 31 to 35. A negative n would otherwise wrap in the unsigned
    // column number.
    if (n < 0 || n > 4) return 0;
    const char* text = GetItemText(kItemColFirstStat + uint32_t(n), item);
    return text != nullptr ? int32_t(std::strtol(text, nullptr, 10)) : 0;
}

bool ItemHasCategory(uint16_t item, char letter) {
    const char* text = GetItemText(kItemColCategory, item);
    // strchr also finds the terminating zero, so without the '\0' test that letter would match
    // every item that has a text.
    return text != nullptr && letter != '\0' && std::strchr(text, letter) != nullptr;
}

// ---- weapon records

int32_t GetItemDurability(uint16_t item) {
    const ArmsParameter* record = WeaponRecord(item);
    // A negative durability in the record means unbreakable. The result is 65535 as a positive
    // int, not -1, and a record value of 0 stays 0.
    return record == nullptr || record->durability < 0 ? 0xFFFF : record->durability;
}

int32_t GetItemCapacity(uint16_t item) {
    const ArmsParameter* record = WeaponRecord(item);
    // The 0xFFFF is stored as it is in an entry's value, where NeedsReload sees it as above 0xFFFD
    // and leaves the weapon alone.
    return record == nullptr || record->charges < 0 ? 0xFFFF : record->charges;
}

int32_t GetItemName28Value(uint16_t item) {
    const ArmsParameter* record = WeaponRecord(item);
    return record != nullptr ? record->attack_power * 2 : 0;
}

bool CheckItemSlot(const InventoryEntry* slot) {
    return slot != nullptr && slot->item != 0 && IsWeaponItem(slot->item) && slot->durability == 0;
}

namespace {
// Ten times the record's durability, within the entry's 16 bits; unbreakable stays 0xFFFF.
uint16_t FullDurability(uint16_t item) {
    const int32_t d = GetItemDurability(item);
    // Must come before the multiplication: 65535 * 10 would be clamped to 10000 and make an
    // unbreakable weapon breakable. Otherwise a record value of 150 gives 1500, and 1200 gives
    // 12000, cut to 10000.
    if (d == 0xFFFF) return 0xFFFF;
    const int32_t tenths = d * 10;
    return uint16_t(tenths > 10000 ? 10000 : tenths < 0 ? 0 : tenths);
}
}  // namespace

bool NeedsRepair(const InventoryEntry* slot) {
    if (slot == nullptr || slot->item == 0 || slot->durability == 0xFFFF) return false;
    // Tests for a difference, not for less: with a full value of 1500, both 1499 and 1600 answer
    // true.
    return slot->durability != FullDurability(slot->item);
}

bool NeedsReload(const InventoryEntry* slot) {
    if (slot == nullptr || slot->item == 0 || slot->value > 0xFFFD) return false;
    return slot->value != GetItemCapacity(slot->item);
}

// Not limited to weapons: an item without a record gets 0xFFFF for the chosen values. The entry is
// written directly, with no refresh of the item displays.
void RefillWeapon(InventoryEntry* slot, int32_t restoreDurability, int32_t restoreAmmunition) {
    if (slot == nullptr || slot->item == 0) return;
    if (restoreDurability != 0) slot->durability = FullDurability(slot->item);
    if (restoreAmmunition != 0) slot->value = uint16_t(GetItemCapacity(slot->item));
}

const char* GetItemModelName(uint32_t item) {
    // Refused before the cast to 16 bits, which would turn 0x10001 into item 1.
    if (item > 0xFFFF) return nullptr;
    const char* name = GetItemText(kItemColWeaponRecord, uint16_t(item));
    return name != nullptr && name[0] != '\0' ? name : nullptr;
}

// ---- story locks

bool IsEquipmentLocked() {
    // Flag 1457 opens a span that 1458 closes. With both set this pair no longer locks, but 307 or
    // 1459 still does.
    return NamedFlag(kFlagEquipLock) || (NamedFlag(kFlagEquipLockFrom) && !NamedFlag(kFlagEquipLockUntil)) ||
           NamedFlag(kFlagEquipLockAlso);
}

bool IsEquipmentChangeBarred() { return NamedFlag(kFlagEquipChangeBar); }

// ---- inventory

InventoryEntry* GetInventorySlot(int32_t list, int32_t index, int32_t protagonist) {
    // A negative index has to stop here, because the unsigned cast below would turn -1 into
    // 4294967295. This also lets callers pass on a -1 from a failed search and get null.
    if (g_pSaveData == nullptr || index < 0) return nullptr;
    return g_pSaveData->GetInventoryEntry(list, uint32_t(index), 0, protagonist);
}

int32_t GetInventorySize(int32_t list, int32_t allProtagonists) {
    return g_pSaveData != nullptr ? g_pSaveData->GetInventoryCapacity(list, allProtagonists, 0) : 0;
}

int32_t GetInventorySlotIndex(int32_t list, const InventoryEntry* slot, int32_t absolute) {
    return g_pSaveData != nullptr ? g_pSaveData->GetInventoryEntryIndex(list, slot, absolute, 4) : -1;
}

int32_t FindEmptyInventorySlot(int32_t list, int32_t protagonist) {
    // Equipment entries are never offered as free, so nothing can be added to that list by way of
    // this search.
    if (list == kInventoryEquip) return -1;
    for (int32_t i = 0; i < Capacity(list); ++i) {
        const InventoryEntry* e = GetInventorySlot(list, i, protagonist);
        if (e != nullptr && e->item == 0) return i;
    }
    return -1;
}

int32_t CountEmptyInventorySlots(int32_t list) {
    int32_t n = 0;
    for (int32_t i = 0; list != kInventoryEquip && i < Capacity(list); ++i) {
        const InventoryEntry* e = GetInventorySlot(list, i, 4);
        if (e != nullptr && e->item == 0) ++n;
    }
    return n;
}

InventoryEntry* FindInventoryItem(int32_t list, uint16_t item, int32_t protagonist) {
    // Empty entries hold item 0, so a search for 0 would return an empty entry as if it were a
    // find.
    if (item == 0 || item == kItemIdNone) return nullptr;
    const int32_t capacity = list == kInventoryEquip ? 6 : Capacity(list);
    for (int32_t i = 0; i < capacity; ++i) {
        InventoryEntry* e = GetInventorySlot(list, i, protagonist);
        if (e != nullptr && e->item == item) return e;
    }
    return nullptr;
}

int32_t HasInventoryItem(int32_t list, uint16_t item) { return FindInventoryItem(list, item, 4) != nullptr ? 1 : 0; }

int32_t CountItemInList(int32_t list, uint16_t item) {
    if (item == 0 || item == kItemIdNone || list == kInventoryEquip) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < Capacity(list); ++i) {
        const InventoryEntry* e = GetInventorySlot(list, i, 4);
        // Adds up units, not entries: two entries with counts 3 and 5 give 8.
        if (e != nullptr && e->item == item) n += e->count;
    }
    return n;
}

int32_t CountItemHeld(uint16_t item) {
    if (g_pSaveData == nullptr || item == 0 || item == kItemIdNone) return 0;
    int32_t n = 0;
    auto count = [&](int32_t list, int32_t capacity, int32_t protagonist) {
        for (int32_t i = 0; i < capacity; ++i) {
            const InventoryEntry* e = GetInventorySlot(list, i, protagonist);
            if (e != nullptr && e->item == item) n += e->count;
        }
    };
    // Decides how storage is read: shared, once as a single list of 800 entries; otherwise 200 for
    // each of the four protagonists. Only one of the two branches runs, so no unit is added by
    // both. The valuables are read once, outside the loop.
    const bool shared = IsStorageShared();
    for (int32_t p = 0; p < 4; ++p) {
        count(kInventoryBag, 20, p);
        if (!shared) count(kInventoryStorage, 200, p);
    }
    if (shared) count(kInventoryStorage, 800, 4);
    count(kInventoryKindList, GetInventorySize(kInventoryKindList, 0), 4);
    return n;
}

InventoryEntry* AddInventoryItem(int32_t list, int32_t slot, uint16_t item, uint16_t a, uint16_t b, int32_t count,
                                 int32_t protagonist) {
    // Whether the entry is free is not checked, and its old contents are overwritten, so callers
    // look for an empty one first.
    if (g_pSaveData == nullptr || list == kInventoryEquip || item == 0) return nullptr;
    InventoryEntry* e = GetInventorySlot(list, slot, protagonist);
    if (e == nullptr) return nullptr;
    // A weapon arrives whole and loaded unless the caller says otherwise.
    const uint16_t durability = a != 0 ? a : FullDurability(item);
    // For a weapon with record durability 150 and 30 charges, a and b of 0 store 1500 and 30.
    // Since 0 means full, a broken or empty weapon cannot be asked for through these arguments.
    const uint16_t value = b != 0 ? b : uint16_t(GetItemCapacity(item));
    g_pSaveData->SetInventoryEntry(e, item, durability, value);
    e->SetCount(count < 1 ? 1 : count);
    return e;
}

bool RemoveInventoryItem(InventoryEntry* slot, int32_t whole, int32_t /*unused*/) {
    if (slot == nullptr || slot->item == 0) return false;
    if (whole != 0)
        *slot = InventoryEntry{};
    else
        slot->TakeOne();
    // Called after the entry has changed, so the save data sees the new contents. The caller's
    // pointer stays usable but may now point at an empty entry.
    if (g_pSaveData != nullptr) g_pSaveData->OnInventoryEntryChanged(slot);
    RefreshItemDisplays();
    return true;
}

int32_t ChangeItemCount(uint16_t item, int32_t count, int32_t playSound, int32_t showNotice, int32_t noticeParam) {
    // Reports success without a cue or notice, as there is nothing to give or take.
    if (item == 0 || item == kItemIdNone) return 1;
    const bool valuable = ItemHasAttr16(item) != 0;
    const int32_t list = valuable ? kInventoryKindList : kInventoryBag;
    int32_t result = 1;
    if (count >= 0) {
        // Each unit takes an entry of its own with count 1. Giving 3 with two entries free stores
        // two, makes an offer for the third and returns 0. The loop goes on after a failure, so
        // every unit without room in the bag gets its own offer.
        for (int32_t i = 0; i < count; ++i) {
            const int32_t slot = FindEmptyInventorySlot(list, 4);
            if (slot >= 0) {
                AddInventoryItem(list, slot, item, 0, 0, 1, 4);
                continue;
            }
            result = 0;
            if (!valuable) OfferRoom(item);
        }
        // Adding does not refresh the displays, so it is done once after all units. The losing
        // branch needs no such call because RemoveInventoryItem refreshes by itself.
        if (count > 0) RefreshItemDisplays();
    } else {
        for (int32_t i = 0; i < -count; ++i) {
            InventoryEntry* e = FindInventoryItem(list, item, 4);
            // Running out is not a failure: taking 5 when 3 are held removes 3 and still returns
            // 1.
            if (e == nullptr) break;
            RemoveInventoryItem(e, 0, 0);
        }
    }
    if (showNotice != 0) Notice(count >= 0 ? "%sを手に入れた" : "%sを失った", item, noticeParam);
    if (playSound != 0 && count >= 0) snd_cue::Play(kItemCueObtained, nullptr, 0, kItemCueCategory);
    return result;
}

int32_t GiveItemWithMessage(uint16_t item, uint32_t entityId) {
    // Valuables go into the bag here too, unlike in ChangeItemCount, and no offer to make room
    // follows. The 0 is how the caller learns that the item was not handed over.
    const int32_t slot = FindEmptyInventorySlot(kInventoryBag, 4);
    if (slot < 0 || AddInventoryItem(kInventoryBag, slot, item, 0, 0, 1, 4) == nullptr) {
        ShowMsgPopup("持ち物がいっぱいです", entityId, 0);
        return 0;
    }
    char text[256];
    const char* name = GetItemName(item);
    std::snprintf(text, sizeof text, "%sを手に入れた", name != nullptr ? name : "");
    ShowMsgPopup(text, entityId, 0);
    snd_cue::Play(kItemCueObtained, nullptr, 0, kItemCueCategory);
    RefreshItemDisplays();
    return 1;
}

void SyncItemStock() {
    CSaveData* data = g_pSaveData;
    // Copies one way, from the save section into the valuables list, entry by entry at the same
    // index. With shared storage nothing is copied and only the message window is refreshed.
    if (data != nullptr && !IsStorageShared()) {
        const int32_t entries = data->GetInventoryCapacity(kInventoryKindList, 0, 0);
        for (int32_t i = 0; i < entries; ++i) {
            const InventoryEntry* stock = StockEntry(data, i);
            InventoryEntry* own = GetInventorySlot(kInventoryKindList, i, 4);
            // Fills gaps only: an occupied entry is left as it is, even when the stock holds a
            // different item at that index.
            if (stock == nullptr || own == nullptr || stock->item == 0 || own->item != 0) continue;
            // Re-registering marks the item obtained; the four stock-only ids are copied as they are.
            if (stock->item >= kStockUnregisteredFirst && stock->item <= kStockUnregisteredLast) {
                *own = *stock;
                continue;
            }
            data->SetInventoryEntry(own, stock->item, stock->durability, stock->value);
            own->SetCount(stock->count);
        }
    }
    RefreshOpenMessageWindow();
}

void RestoreItemStock() {
    if (NamedFlag(kFlagStockKept)) return;
    // Runs first so that items return to their own index where it is free. The loop below then
    // handles the rest: if stock entry 3 holds one item and list entry 3 another, the stock item
    // goes to the first empty entry instead.
    SyncItemStock();
    CSaveData* data = g_pSaveData;
    if (data == nullptr) return;
    const int32_t entries = data->GetInventoryCapacity(kInventoryKindList, 0, 0);
    for (int32_t i = 0; i < entries; ++i) {
        const InventoryEntry* stock = StockEntry(data, i);
        // The search keeps an item that is already in the list, from the sync or from before, from
        // being added twice.
        if (stock == nullptr || stock->item == 0 || FindInventoryItem(kInventoryKindList, stock->item, 4) != nullptr)
            continue;
        const int32_t slot = FindEmptyInventorySlot(kInventoryKindList, 4);
        // With no empty entry left, none of the later stock items could be placed either.
        if (slot < 0) break;
        // A stored durability or value of 0 is replaced by the full one inside AddInventoryItem.
        AddInventoryItem(kInventoryKindList, slot, stock->item, stock->durability, stock->value,
                         stock->count != 0 ? stock->count : 1, 4);
    }
}

// ---- item lists

CItemList::CItemList(int32_t category) {
    // The order of these two calls puts bag items ahead of valuables in the list.
    AddSource(kInventoryBag, category);
    AddSource(kInventoryKindList, category);
}

bool CItemList::AddSource(int32_t list, int32_t filter) {
    if (m_sources >= kMaxSources) return false;
    // A source counts towards the 16 even when it yields no entries, and naming the same list
    // twice adds its items twice.
    ++m_sources;
    const int32_t capacity = list == kInventoryEquip ? 6 : Capacity(list);
    for (int32_t i = 0; i < capacity; ++i) {
        InventoryEntry* e = GetInventorySlot(list, i, 4);
        if (e == nullptr || e->item == 0) continue;
        // 'A' skips the category test, so items without category letters are kept as well. A
        // filter of 0 keeps nothing, since ItemHasCategory refuses that letter.
        if (filter != 'A' && !ItemHasCategory(e->item, char(filter))) continue;
        const char* name = GetItemName(e->item);
        // The name is copied but the slot points at the live entry. After the item is removed, the
        // name remains while the slot reads as empty, so build a new list after changing the
        // inventory.
        m_entries.push_back({name != nullptr ? name : "", e, list});
    }
    return true;
}

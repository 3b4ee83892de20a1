#include "src/msg/msg_shop_craft_record.h"

#include <cstring>

#include "src/menu/completion_record.h"
#include "src/msg/ccc.h"
#include "src/item_inventory.h"
#include "src/msg/msg_play.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"

namespace {
namespace craft_record {

constexpr int32_t kCompletionSection = 11;

// The entries the record can hold: the list's count, cut at the bits the completion record has room for.
int32_t EntryCount(const SCraftListTable* t) {
    return t->entryCount < kCraftListEntryLimit ? int32_t(t->entryCount) : kCraftListEntryLimit;
}
uint8_t* Bits() {
    return g_pSaveData != nullptr ? g_pSaveData->Section(kCompletionSection) + kCraftedBitsAt : nullptr;
}
bool TestBit(int32_t i) {
    const uint8_t* b = Bits();
    if (b == nullptr || i < 0 || i >= kCraftListEntryLimit) return false;
    uint32_t word;
    std::memcpy(&word, b + 4 * (i / 32), 4);
    return (word >> (i % 32) & 1u) != 0;
}
void SetBit(int32_t i) {
    uint8_t* b = Bits();
    if (b == nullptr || i < 0 || i >= kCraftListEntryLimit) return;
    uint32_t word;
    std::memcpy(&word, b + 4 * (i / 32), 4);
    word |= 1u << (i % 32);
    std::memcpy(b + 4 * (i / 32), &word, 4);
}
int32_t KindOf(const SCraftListTable* t, int32_t i) { return IsWeaponItem(t->Items()[i]) ? 0 : 1; }

}  // namespace craft_record
}  // namespace

const SCraftListTable* GetCraftListTable() {
    CCCC* c = GetMsgConversation();
    const SCraftListTable* t = c != nullptr && c->armsCompletionFile != nullptr ? c->armsCompletionFile->Data() : nullptr;
    return t != nullptr && (t->entryCount == 0 || (t->Groups() != nullptr && t->Items() != nullptr)) ? t : nullptr;
}

int32_t GetCraftListCount(int32_t kind) {
    const SCraftListTable* t = GetCraftListTable();
    if (t == nullptr) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < craft_record::EntryCount(t); ++i)
        if (craft_record::KindOf(t, i) == kind) ++n;
    return n;
}

int32_t GetCraftListIndex(int32_t kind, int32_t n) {
    const SCraftListTable* t = GetCraftListTable();
    if (t == nullptr || n < 0) return 0;
    for (int32_t i = 0; i < craft_record::EntryCount(t); ++i)
        if (craft_record::KindOf(t, i) == kind && n-- == 0) return i;
    return 0;
}

uint16_t GetCraftListItemId(int32_t kind, int32_t n) {
    const SCraftListTable* t = GetCraftListTable();
    if (t == nullptr || n < 0 || n >= GetCraftListCount(kind)) return 0;
    return t->Items()[GetCraftListIndex(kind, n)];
}

int32_t IsCraftedItem(int32_t kind, int32_t n) {
    const SCraftListTable* t = GetCraftListTable();
    if (t == nullptr || n < 0 || n >= GetCraftListCount(kind)) return 0;
    return craft_record::TestBit(GetCraftListIndex(kind, n)) ? 1 : 0;
}

int32_t CountCraftedItems(int32_t kind) {
    const SCraftListTable* t = GetCraftListTable();
    if (t == nullptr) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < craft_record::EntryCount(t); ++i)
        if (craft_record::KindOf(t, i) == kind && craft_record::TestBit(i)) ++n;
    return n;
}

void RecordItemCrafted(uint16_t item) {
    const SCraftListTable* t = GetCraftListTable();
    if (t == nullptr || g_pSaveData == nullptr) return;
    bool seen[kCraftWeaponGroups] = {};
    int32_t seenCount = 0, newWeapon = -1;
    const uint16_t* groups = t->Groups();
    const uint16_t* items = t->Items();
    const int32_t count = craft_record::EntryCount(t);
    for (int32_t i = 0; i < count; ++i) {
        const bool weapon = craft_record::KindOf(t, i) == 0;
        if (craft_record::TestBit(i)) {
            // A group number outside the ten groups belongs to no group.
            if (weapon && groups[i] < kCraftWeaponGroups && !seen[groups[i]]) {
                seen[groups[i]] = true;
                ++seenCount;
            }
        } else if (items[i] == item) {
            craft_record::SetBit(i);
            if (weapon) newWeapon = i;
        }
    }
    if (seenCount == kCraftWeaponGroups - 1 && newWeapon >= 0 && groups[newWeapon] < kCraftWeaponGroups &&
        !seen[groups[newWeapon]])
        UnlockTrophy(kCraftTrophy);
    if (CountCraftedItems(0) + CountCraftedItems(1) == count) RecordCompletionUnlock(kCraftCompletionEntry);
}

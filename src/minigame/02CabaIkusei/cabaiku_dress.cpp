/*
 * Builds the dress-up catalogue from the item table, keeps track of what is owned, chosen and to
 * be paid for, and turns a hostess's appearance into four style values. Build fills the lists; the
 * ownership methods then work on their entries, identifying an item by its table row and a dress
 * colour by a separate colour bit. Load must come before GrantStart and ApplySelection, because it
 * resets the sets and the running cost. CabaikuComputeStyleValues adds clothing and make-up using
 * the same catalogue, and CabaikuStyleTraining turns style values from before and after a change
 * into stored styles, motivation and stress.
 */
#include "src/minigame/02CabaIkusei/cabaiku_dress.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/number_parse.h"
#include "engine/base/text_encoding.h"
#include "src/file/file_cabaiku.h"
#include "src/minigame/02CabaIkusei/cabaiku_effects.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/msg/caption_lookup.h"
#include "src/string_tbl/text_tables.h"

// The position is the slot number, shared by the accessory lists, FindAccessory and, shifted by 2,
// kWeights. Reordering the keys means reordering those users as well.
const char* const kCabaikuAccessoryKeys[kCabaikuAccessorySlots] = {"HAIRACC", "GLASSES",  "EARRING", "NECKLACE",
                                                                    "NAIL",    "RING",     "WATCH",   "BRACELET"};

namespace {
namespace cabaiku_dress {

constexpr uint32_t kColName = 1, kColIcon = 2, kColPrice = 3, kColDescription = 4, kColDressRow = 5;
// Both are first columns: four styles from 7 to 10, then one bonus column per dress number from 11
// on.
constexpr uint32_t kColStyle = 7, kColBonus = 11;
constexpr const char* kDress = "DRESS";
constexpr const char* kDressColour = "DRESS_COLOR";
constexpr const char* kHair = "HAIR";

// Copies at most size - 1 bytes, never splitting a two-byte character at the cut.
void CopyBounded(char* out, size_t size, const char* text) {
    size_t n = 0;
    if (text != nullptr) {
        for (size_t i = 0; text[i] != '\0' && n + 1 < size; ++i) {
            const char c = text[i];
            const uint8_t b = uint8_t(c);
            // Lead-byte ranges of Shift-JIS, the encoding DisplayText converts to.
            const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            if (lead) {
                // Both bytes and the terminator must fit. With a size of 4, a second two-byte
                // character finds n = 2, and 2 + 2 reaches the size, so the text ends after the
                // first.
                if (text[i + 1] == '\0' || n + 2 >= size) break;
                out[n++] = c;
                out[n++] = text[++i];
                continue;
            }
            out[n++] = c;
        }
    }
    out[n] = '\0';
}

// The captions of the catalogue's names and descriptions.
constexpr int32_t kCaptionGroup = 16;
constexpr size_t kCellTextBytes = 1024;

// A catalogue cell as it is shown: the UTF-8 cell (its backslash-n pairs made line breaks when asked) in the
// display encoding, replaced by its group-16 caption when there is one; bounded copy into out.
void DisplayText(char* out, size_t size, const char* cell, bool lineBreaks) {
    char raw[kCellTextBytes];
    size_t n = 0;
    if (cell != nullptr)
        for (size_t i = 0; cell[i] != '\0' && n + 1 < sizeof raw; ++i) {
            // The pair shrinks to one byte, so the second character has to be skipped as well.
            if (lineBreaks && cell[i] == '\\' && cell[i + 1] == 'n') {
                raw[n++] = '\n';
                ++i;
                continue;
            }
            raw[n++] = cell[i];
        }
    raw[n] = '\0';
    char converted[kCellTextBytes] = {};
    // One byte less than the buffer is offered and the last byte is then forced to zero, so the
    // text is terminated whatever the conversion filled.
    vqd::utf8_to_sjis(converted, int(sizeof converted) - 1, raw);
    converted[sizeof converted - 1] = '\0';
    // The converted text itself is the search key, which is why the conversion comes first. Empty
    // text is not looked up.
    const char* caption = converted[0] != '\0' ? FindStrTbl4Text(kCaptionGroup, converted, 0) : nullptr;
    CopyBounded(out, size, BoundOrBuiltIn(caption, converted));
}

// A cell of an item row read as a signed decimal; 0 when empty.
int32_t Int(const CFileCabaikuItem& t, uint32_t column, uint32_t row) {
    const char* cell = t.GetCell(column, row);
    return cell != nullptr ? vqd::str_to_int(cell) : 0;
}

// Entry fields from the item's own row. The row comes from the table's available-row lookup of the exact
// category; the table's walks by category prefix would take a "HAIRACC" row for a hair style, or a
// "DRESS_COLOR" row for a dress, whenever such rows come first in the file.
void FillCommon(CabaikuItemEntry& e, const CFileCabaikuItem& t, uint32_t row, const CabaikuCatalogueOptions& options,
                bool withIcon) {
    DisplayText(e.name, sizeof e.name, t.GetCell(kColName, row), false);
    const char* icon = t.GetCell(kColIcon, row);
    // Stays -1 when the list wants no icon, the caller gave no icon function or the cell is
    // missing.
    e.icon = withIcon && options.icon != nullptr && icon != nullptr ? options.icon(icon, options.iconContext) : -1;
    DisplayText(e.description, sizeof e.description, t.GetCell(kColDescription, row), true);
    e.price = Int(t, kColPrice, row);
    for (int32_t k = 0; k < 4; ++k) e.style[k] = float(Int(t, kColStyle + uint32_t(k), row));
}

// Element d is the bonus this item gives while dress number d is worn; CabaikuComputeStyleValues
// picks it by that number.
void FillBonus(CabaikuItemEntry& e, const CFileCabaikuItem& t, uint32_t row) {
    for (int32_t d = 0; d < kCabaikuDressNumbers; ++d) e.dressBonus[d] = float(Int(t, kColBonus + uint32_t(d), row));
}

}  // namespace cabaiku_dress
}  // namespace

// Puts the bytes together low byte first, independent of the machine's byte order: byte 9 lands in
// bits 8 to 15 of words[1]. CabaikuWriteBits128 is the exact inverse, and the two must change
// together.
CabaikuBits128 CabaikuReadBits128(const uint8_t* at) {
    CabaikuBits128 b;
    for (int32_t w = 0; w < 2; ++w)
        for (int32_t i = 0; i < 8; ++i) b.words[w] |= uint64_t(at[8 * w + i]) << (8 * i);
    return b;
}

void CabaikuWriteBits128(uint8_t* at, const CabaikuBits128& bits) {
    for (int32_t w = 0; w < 2; ++w)
        for (int32_t i = 0; i < 8; ++i) at[8 * w + i] = uint8_t(bits.words[w] >> (8 * i));
}

void CabaikuCatalogue::Clear() {
    dresses.clear();
    dressBase.clear();
    hair.clear();
    for (auto& a : accessories) a.clear();
    dressCount = allDressRows = 0;
    everydayRow = false;
}

void CabaikuCatalogue::Build(const CFileCabaikuItem& t, const CabaikuCatalogueOptions& options,
                             bool (*availableWithoutLatest)(const CFileCabaikuItem&, uint32_t, void*), void* context) {
    using namespace cabaiku_dress;
    Clear();
    // Has to follow Clear, which resets it to false.
    everydayRow = options.everydayRow;
    auto badge = [&](uint32_t row) {
        // An item is new when it is on offer now but the caller's test says it would not be
        // without the latest additions. Without that test no badge is set.
        return options.badges && availableWithoutLatest != nullptr && !availableWithoutLatest(t, row, context) ? 1 : 0;
    };
    // Available rows come in table order, so once one lies past the ownership set (or a dress past the bonus
    // columns) every later one does too: none of them can be owned or worn with a bonus.
    allDressRows = int32_t(t.CountAll(kDress));
    const uint32_t dressesAvailable = t.CountAvailable(kDress);
    const uint32_t coloursAvailable = t.CountAvailable(kDressColour);
    for (uint32_t i = 0; i < dressesAvailable; ++i) {
        const uint32_t row = t.GetAvailableRow(kDress, i);
        const uint32_t number = t.GetAvailableRank(kDress, i);
        if (row >= uint32_t(kCabaikuOwnershipBits) || number >= uint32_t(kCabaikuDressNumbers)) break;
        // The colour bits of a dress follow its row and the place of its first colour among all colour rows.
        const int32_t firstColour = int32_t(t.FindPosition(kDressColour, row));
        // Each dress takes one bit for its base colour and one per further colour. Row 4 with its
        // first colour at place 9 and two colours uses bits 13 to 15; a dress in row 5 whose
        // colours begin at place 11 goes on at 16.
        CabaikuItemEntry base;
        base.index = base.baseIndex = int32_t(i);
        base.tableRow = int32_t(row);
        base.number = int32_t(number);
        base.colour = 0;
        base.colourBit = int32_t(row) + firstColour;
        base.newBadge = badge(row);
        FillCommon(base, t, row, options, true);
        // Notes where the dress's first entry will stand, so it must run before the push. The
        // index is capped at 255 to fit a byte.
        dressBase.push_back(uint8_t(std::min<size_t>(dresses.size(), 255)));
        ++dressCount;
        dresses.push_back(base);
        // The dress's available colours, from the first of them on; a colour of another dress between two of
        // them is passed over.
        const uint32_t colours = t.CountAvailableWithNumber(kDressColour, row);
        // Counts matches, not steps, so the loop ends as soon as the dress's last available colour
        // is found.
        int32_t colour = 0;
        for (uint32_t k = t.FindAvailablePosition(kDressColour, row); uint32_t(colour) < colours && k < coloursAvailable;
             ++k) {
            const uint32_t colourRow = t.GetAvailableRow(kDressColour, k);
            if (Int(t, kColDressRow, colourRow) != int32_t(row)) continue;
            ++colour;
            // Starting from a copy of the base keeps tableRow, number and baseIndex, so the
            // colours of a dress share one ownership bit; name, icon, price and style come from
            // the colour's own row.
            CabaikuItemEntry e = base;
            e.index = int32_t(k);
            e.colour = colour;
            e.colourBit = int32_t(row) + firstColour + colour;
            e.newBadge = badge(colourRow);
            FillCommon(e, t, colourRow, options, true);
            if (e.colourBit < kCabaikuOwnershipBits) dresses.push_back(e);
        }
    }
    // Hair styles (no icon), then the accessory slots, each with the bonus it gives per dress.
    auto fillList = [&](const char* category, bool withIcon, std::vector<CabaikuItemEntry>& list) {
        const uint32_t available = t.CountAvailable(category);
        for (uint32_t k = 0; k < available; ++k) {
            const uint32_t row = t.GetAvailableRow(category, k);
            if (row >= uint32_t(kCabaikuOwnershipBits)) break;
            CabaikuItemEntry e;
            e.index = e.baseIndex = int32_t(k);
            e.tableRow = int32_t(row);
            e.number = int32_t(t.GetAvailableRank(category, k));
            // Marks an entry without colour variants of its own; a hair colour is passed to the
            // ownership methods separately.
            e.colour = -1;
            e.newBadge = badge(row);
            FillCommon(e, t, row, options, withIcon);
            FillBonus(e, t, row);
            list.push_back(e);
        }
    };
    fillList(kHair, false, hair);
    for (int32_t s = 0; s < kCabaikuAccessorySlots; ++s) fillList(kCabaikuAccessoryKeys[s], true, accessories[s]);
}

const std::vector<CabaikuItemEntry>& CabaikuCatalogue::List(int32_t kind, int32_t slot) const {
    if (kind == kCabaikuKindDress) return dresses;
    if (kind == kCabaikuKindHair) return hair;
    // Any kind other than dress or hair is taken as an accessory, and a slot out of range is moved
    // to the nearest valid one.
    return accessories[std::clamp(slot, 0, kCabaikuAccessorySlots - 1)];
}

const CabaikuItemEntry* CabaikuCatalogue::DressRow(int32_t row) const {
    // With the everyday row on, row 0 stands for no catalogue entry and gives null, and row 1 is
    // dresses[0].
    const int32_t i = row - (everydayRow ? 1 : 0);
    return i >= 0 && i < int32_t(dresses.size()) ? &dresses[size_t(i)] : nullptr;
}

int32_t FindDressEntry(int32_t number, int32_t count, const CabaikuItemEntry* entries, int32_t colour) {
    if (entries == nullptr) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (entries[i].number == number && (colour == -1 || entries[i].colour == colour)) return i;
    return -1;
}

// The result points into the list and is good only until the next Build or Clear.
const CabaikuItemEntry* CabaikuCatalogue::FindDress(int32_t number, int32_t colour) const {
    const int32_t i = FindDressEntry(number, int32_t(dresses.size()), dresses.data(), colour);
    return i >= 0 ? &dresses[size_t(i)] : nullptr;
}

const CabaikuItemEntry* CabaikuCatalogue::FindHair(int32_t number) const {
    for (const auto& e : hair)
        if (e.number == number) return &e;
    return nullptr;
}

const CabaikuItemEntry* CabaikuCatalogue::FindAccessory(int32_t slot, int32_t number) const {
    // Unlike List, an invalid slot finds nothing here instead of being clamped.
    if (slot < 0 || slot >= kCabaikuAccessorySlots) return nullptr;
    for (const auto& e : accessories[slot])
        if (e.number == number) return &e;
    return nullptr;
}

bool CabaikuCatalogue::AnyNewBadge(int32_t kind) const {
    auto any = [](const std::vector<CabaikuItemEntry>& v) {
        return std::any_of(v.begin(), v.end(), [](const CabaikuItemEntry& e) { return e.newBadge != 0; });
    };
    // For accessories one new item in any slot is enough.
    if (kind != kCabaikuKindAccessory) return any(List(kind));
    return std::any_of(std::begin(accessories), std::end(accessories), any);
}

// ---- Ownership ----

void CabaikuOwnership::Load(const CabaikuBits128& ownedItems, const CabaikuBits128& ownedColours) {
    // purchases starts from the owned set, so it holds old possessions together with new ones;
    // ownedAtStart stays apart as the measure of what is free.
    selected = ownedAtStart = purchases = ownedItems;
    colourPurchases = coloursAtStart = ownedColours;
    hairColourMask = 0;
    cost = 0;
}

void CabaikuOwnership::GrantStart(const CabaikuCatalogue& cat, bool flag935, bool flag934, bool flag937,
                                  bool flag936, int32_t wornHair, int32_t wornHairColour, int32_t wornNail) {
    // Flag 935 wins over 934, as 937 does over 936 below, so at most one dress and one necklace
    // are granted.
    const CabaikuItemEntry* dress = flag935 ? cat.FindDress(5, 0) : (flag934 ? cat.FindDress(8, 0) : nullptr);
    if (dress != nullptr) {
        selected.Set(dress->tableRow);
        ownedAtStart.Set(dress->tableRow);
        purchases.Set(dress->tableRow);
        colourPurchases.Set(dress->colourBit);
        coloursAtStart.Set(dress->colourBit);
    }
    const CabaikuItemEntry* necklace =
        flag937 ? cat.FindAccessory(kCabaikuNecklaceSlot, 1) : (flag936 ? cat.FindAccessory(kCabaikuNecklaceSlot, 0) : nullptr);
    if (necklace != nullptr) {
        selected.Set(necklace->tableRow);
        ownedAtStart.Set(necklace->tableRow);
        purchases.Set(necklace->tableRow);
    }
    // The hair and nails already worn become free to choose but are not entered in purchases,
    // unlike the dress and necklace above.
    for (const CabaikuItemEntry* e : {cat.FindHair(wornHair), cat.FindAccessory(kCabaikuNailSlot, wornNail)}) {
        if (e == nullptr) continue;
        selected.Set(e->tableRow);
        ownedAtStart.Set(e->tableRow);
    }
    if (wornHairColour >= 0 && wornHairColour < 32) hairColourMask |= 1u << wornHairColour;
}

// Tells whether wearing e in this colour costs money compared with the other choice. Accessories
// give false here; ApplySelection charges them through its own ownership test.
bool CabaikuOwnership::NeedsPayment(int32_t kind, const CabaikuItemEntry& e, int32_t colour,
                                    const CabaikuItemEntry* other, int32_t otherColour) const {
    if (colour < 0) return false;
    const bool sameItem = other != nullptr && other->tableRow == e.tableRow;
    const bool changed = !sameItem || colour != otherColour;
    if (kind == kCabaikuKindDress) {
        // Steps back to the dress's first bit and on to the wanted colour: an entry of colour 2 at
        // bit 15 gives bit 14 for colour 1. Both the dress and that colour must be owned from the
        // start to be free.
        const int32_t bit = e.colourBit - e.colour + colour;
        return changed && !(coloursAtStart.Test(bit) && ownedAtStart.Test(e.tableRow));
    }
    if (kind == kCabaikuKindHair) {
        // The mask has 32 bits, so a higher colour is never free and must not be shifted by.
        const bool colourFree = colour < 32 && (hairColourMask >> colour & 1u) != 0;
        return changed && (!colourFree || !ownedAtStart.Test(e.tableRow));
    }
    return false;
}

// Moves the choice from oldIndex to newIndex, charging the new item before refunding the old one;
// an index outside the list means nothing on that side. From an owned dress to an unowned one
// priced 300, cost rises to 300, and going back brings it down to 0.
void CabaikuOwnership::ApplySelection(int32_t kind, const std::vector<CabaikuItemEntry>& entries, int32_t newIndex,
                                      int32_t oldIndex, bool service, int32_t newColour, int32_t oldColour) {
    const bool dress = kind == kCabaikuKindDress;
    auto at = [&](int32_t i) -> const CabaikuItemEntry* {
        return i >= 0 && i < int32_t(entries.size()) ? &entries[size_t(i)] : nullptr;
    };
    const CabaikuItemEntry* ne = at(newIndex);
    const CabaikuItemEntry* oe = at(oldIndex);
    auto colourBit = [](const CabaikuItemEntry& e, int32_t colour) {
        return e.colourBit - e.colour + colour;  // the dress's first colour bit plus the colour
    };
    // Compares table rows, so two colours of one dress are the same item and only the colour bits
    // change hands.
    const bool itemChanged = ne == nullptr || oe == nullptr || ne->tableRow != oe->tableRow;
    if (ne != nullptr) {
        const bool pay = NeedsPayment(kind, *ne, newColour, oe, oldColour);
        if (!selected.Test(ne->tableRow) || pay) {
            if (itemChanged) {
                selected.Set(ne->tableRow);
                // In a service choice the item is marked as selected but not recorded as a
                // purchase.
                if (!service) purchases.Set(ne->tableRow);
            }
            if (dress) colourPurchases.Set(colourBit(*ne, newColour));
            // The payment test covers an owned dress in a new colour; the ownership test covers
            // accessories, for which NeedsPayment is false.
            if (!ownedAtStart.Test(ne->tableRow) || pay) cost += ne->price;
        }
    }
    if (oe == nullptr) return;
    const bool oldPay = (dress && oldIndex < 0) ? false : NeedsPayment(kind, *oe, oldColour, ne, newColour);
    if (!itemChanged && !oldPay) return;
    if (!selected.Test(oe->tableRow) && !oldPay) return;
    if (itemChanged) {
        selected.Clear(oe->tableRow);
        if (!service) purchases.Clear(oe->tableRow);
    }
    if (dress && (itemChanged || oldColour != newColour)) colourPurchases.Clear(colourBit(*oe, oldColour));
    // An item that was free when chosen has added nothing to cost, so nothing is refunded.
    if (ownedAtStart.Test(oe->tableRow) && !oldPay) return;
    // A refund that would take the total below zero is skipped.
    if (cost - oe->price >= 0) cost -= oe->price;
}

bool CabaikuAllDressesOwned(const CabaikuCatalogue& cat, const CabaikuBits128& owned, const CabaikuBits128& colours) {
    int32_t count = 0;
    int32_t lastRow = -1;
    for (const CabaikuItemEntry& e : cat.dresses) {
        // The colours of a dress stand next to each other and share tableRow, so remembering the
        // last row counts a dress once, at its first owned colour.
        if (e.tableRow == lastRow || !owned.Test(e.tableRow) || !colours.Test(e.colourBit)) continue;
        lastRow = e.tableRow;
        ++count;
    }
    // Compared with the count of all dress rows, including those not on offer yet, so a partly
    // available catalogue cannot count as complete. An empty table gives false.
    return cat.allDressRows > 0 && count == cat.allDressRows;
}

// ---- Style values ----

namespace {
namespace cabaiku_dress {

// A centred slot measures its style values from 50, so an item below 50 pulls the total down.
struct SlotWeight {
    float weight;
    bool centred;
};
// Dress first, then hair, then the accessory slots in the order of kCabaikuAccessoryKeys.
constexpr SlotWeight kWeights[2 + kCabaikuAccessorySlots] = {{40, false}, {10, false}, {10, true}, {10, true}, {10, true},
                                                             {10, true},  {10, true},  {5, true},   {5, true},   {10, true}};

// Colour row of each make-up kind, -1 for the glitters.
constexpr int32_t kKindRow[11] = {0, 1, 2, 3, -1, 6, 4, -1, 5, 7, 10};

struct MakeupBase {
    uint32_t at;  // appearance byte of the option
    int8_t option;
    int8_t kind;
    float base[4];
};
// A row applies when the appearance byte at its offset equals its option; an option without a row
// adds nothing. Byte 114 is shared: options -1 and 0 lead to kind 8, option 1 to kind 9.
constexpr MakeupBase kMakeupBases[] = {
    {100, 0, 0, {80, -200, 0, -200}},      {100, 1, 0, {100, 100, 90, 100}},    {100, 2, 0, {-100, 200, 100, 200}},
    {100, 3, 0, {90, -100, 80, -100}},     {102, 0, 1, {200, -200, 80, -200}},  {102, 1, 1, {0, 100, 100, 100}},
    {102, 2, 1, {-200, 200, 90, 200}},     {104, -1, 2, {200, -200, 0, -200}},  {104, 0, 2, {-100, 100, 100, 100}},
    {104, 1, 2, {100, 0, 80, 0}},          {104, 2, 2, {-190, 200, 200, 190}},  {104, 3, 2, {-200, 190, 90, 200}},
    {106, -1, 3, {100, -200, 0, -200}},    {106, 0, 3, {-200, 200, 100, 200}},  {108, -1, 4, {200, 0, 100, 0}},
    {108, 0, 4, {-100, 100, 90, 100}},     {109, -1, 5, {100, 0, 0, 0}},        {109, 0, 5, {-200, -100, 100, 100}},
    {111, -1, 6, {90, -100, 0, -100}},     {111, 0, 6, {100, 100, 100, 100}},   {113, -1, 7, {200, 0, 100, 0}},
    {113, 0, 7, {-100, 100, 90, 100}},     {114, -1, 8, {90, -100, 0, -100}},   {114, 0, 8, {100, 100, 90, 100}},
    {114, 1, 9, {-200, 200, 100, 200}},
};

// Option byte and colour byte of a kind (hair colour: the hair style and its colour).
constexpr uint32_t kOptionAt[11] = {100, 102, 104, 106, 108, 109, 111, 113, 114, 116, 96};
// The -1 entries, kinds 4 and 7, have no colour and must agree with those in kKindRow.
constexpr int32_t kColourAt[11] = {101, 103, 105, 107, -1, 110, 112, -1, 115, 117, 97};

// Picks the colour numbers that take the flat deduction instead of the brightness curves. For kind
// 0 these are 3, 4, 8, 9 and so on, plus 7; for kinds 8 and 9 they are 3, 11 and 15, with 7 left
// out.
bool Dark(int32_t kind, int32_t c) {
    switch (kind) {
    case 0: return c % 5 > 2 || c == 7;
    case 1: return c == 7;
    case 2: return c % 2 != 0;
    case 5: return c % 2 != 0 || c == 14;
    case 8:
    case 9: return c % 4 == 3 && c != 7;
    case 10: return c % 5 >= 3;
    default: return false;
    }
}

}  // namespace cabaiku_dress
}  // namespace

void CabaikuAddMakeupStyle(const CabaikuStyleInputs& in, const uint8_t* a, const float (&base)[4], float (&acc)[4],
                           int32_t kind) {
    using namespace cabaiku_dress;
    if (kind < 0 || kind > 10) return;
    float n = base[0], g = base[1], i = base[2], l = base[3];
    // Read as signed, so a byte of 255 becomes -1, the value for no option.
    const int32_t option = int8_t(a[kOptionAt[kind]]);
    const bool colourless = kColourAt[kind] < 0;
    if (option != -1 && !colourless && !(kind == 1 && option == 0)) {
        const int32_t c = int8_t(a[kColourAt[kind]]);
        float s = 0.0f, v = 0.0f;
        // Without a valid colour number or a successful lookup, the base values count alone.
        const bool have = c >= 0 && in.colour != nullptr && in.colour(in.colourContext, kKindRow[kind], c, &s, &v);
        if (have && Dark(kind, c)) {
            // A v of 0.1 gives k = 210: the first two styles lose 1680 each and the last two 840,
            // except that with flag 748 the third gains 210.
            const float k = v * 100.0f + 200.0f;
            n -= 8 * k;
            g -= 8 * k;
            if (in.flag748) {
                i += k;
                l -= 4 * k;
            } else {
                i -= 4 * k;
                l -= 4 * k;
            }
        } else if (have && kind == 1) {
            // The curve breaks at 0.25: v = 0.1 adds 60, while v = 0.5 takes off 800 + 100 = 900.
            const float o = v < 0.25f ? (0.25f - v) * 400 : -800 - (v - 0.25f) * 400;
            n += o;
            g += o;
            i += o;
            l += v < 0.5f ? (0.5f - v) * 400 : 100;
        } else if (have && kind == 6) {
            // At v = 0.3, o is 80 and the four styles gain 80, 120, 180 and 120.
            const float o = (0.5f - v) * 400;
            n += o;
            g += 1.5f * o;
            i += 1.5f * 400 * v;
            l += 400 * v;
        } else if (have) {
            const float x = (kind == 10 && s > 0.25f) ? s + v : v;
            // Same break as for kind 1: a gain that shrinks to 0 at 0.25, then a loss of more than
            // 800.
            n += x <= 0.25f ? (0.25f - x) * 400 : -((x - 0.25f) * 400 + 800);
            const float y = (kind == 0 && v >= 0.3f) ? v + 0.076f : v;
            // For kinds 2 and 5 very low values count in favour. At v = 0.1 they add 40 to the
            // second style, where other kinds lose 0.025 * 800 + 200 = 220.
            const bool linerOrContact = kind == 2 || kind == 5;
            if (y > 0.375f) g -= (y - 0.375f) * 400 + 400;
            else if (y > 0.125f) g += (y - 0.125f) * 400;
            else if (linerOrContact) g += 400 * y;
            else g -= (0.125f - y) * 800 + 200;
            if (v <= 0.375f) i += 400 * v;
            else i -= (v - 0.375f) * 400 + 200;
            if (v > 0.125f) l += (v - 0.125f) * 400;
            else if (linerOrContact) l += 400 * v;
            else l -= (0.125f - v) * 800 + 200;
        }
    }
    const float parts[4] = {n, g, i, l};
    // The weight follows the sign of base and colour together, so it must be applied after they
    // are summed: 80 and -180 make -100, which counts as -250, while +100 counts as 150.
    for (int32_t k = 0; k < 4; ++k) acc[k] += parts[k] * (parts[k] > 0 ? 1.5f : 2.5f);
}

void CabaikuComputeStyleValues(const CabaikuStyleInputs& in, const uint8_t* a, float (&out)[4]) {
    using namespace cabaiku_dress;
    // Cleared before the null test, so a missing appearance gives four zeros.
    for (float& v : out) v = 0.0f;
    if (a == nullptr) return;
    const int32_t dressNumber = int8_t(a[98]);
    if (in.catalogue != nullptr) {
        const CabaikuCatalogue& cat = *in.catalogue;
        for (int32_t slot = 0; slot < 2 + kCabaikuAccessorySlots; ++slot) {
            const CabaikuItemEntry* e = nullptr;
            if (slot == 0) e = cat.FindDress(dressNumber, int8_t(a[99]));
            else if (slot == 1) e = cat.FindHair(int8_t(a[96]));
            else e = cat.FindAccessory(slot - 2, GetCabaikuDressOption(slot - 2, a));
            if (e == nullptr) continue;
            const float bonus = (slot != 0 && dressNumber >= 0 && dressNumber < kCabaikuDressNumbers) ? e->dressBonus[dressNumber] : 0.0f;
            for (int32_t k = 0; k < 4; ++k) {
                const float s = kWeights[slot].centred ? e->style[k] - 50.0f : e->style[k];
                // The bonus goes to all four styles and is not weighted. An accessory with a style
                // of 60 and a bonus of 30 gives (60 - 50) * 10 + 30 = 130; a dress with 60 gives
                // 60 * 40 = 2400.
                out[k] += s * kWeights[slot].weight + bonus;
            }
        }
    }
    float acc[4] = {};
    const float zero[4] = {};
    // Hair colour has no row in kMakeupBases, so it is added once with a zero base. The totals are
    // not limited here; CabaikuStyleTraining clamps them itself.
    CabaikuAddMakeupStyle(in, a, zero, acc, 10);
    for (const MakeupBase& m : kMakeupBases)
        if (int8_t(a[m.at]) == m.option) CabaikuAddMakeupStyle(in, a, m.base, acc, m.kind);
    for (int32_t k = 0; k < 4; ++k) out[k] += acc[k];
}

// Changes motivation and stress in place and returns the new stored styles with the reasons. The
// caller should store the styles when storeValues is set; otherwise o.stored still holds the old
// ones.
CabaikuTrainingOutcome CabaikuStyleTraining(const CabaikuTrainingInputs& in, const int16_t (&storedBefore)[4],
                                            int16_t& motivation, int16_t& stress) {
    CabaikuTrainingOutcome o;
    int32_t before[4], after[4], delta[4], next[4];
    int32_t sum = 0;
    for (int32_t k = 0; k < 4; ++k) {
        before[k] = int32_t(std::clamp(in.before[k], 0.0f, 10000.0f));
        after[k] = int32_t(std::clamp(in.after[k], 0.0f, 10000.0f));
        delta[k] = int16_t(after[k] - before[k]);
        sum += delta[k];
        o.stored[k] = storedBefore[k];
    }
    int32_t p = 0, q = 0;
    // Tests the sum, so changes that cancel out, such as +500 and -500, also count as no change.
    if (sum == 0) {
        o.noChange = true;
        for (int32_t k = 0; k < 4; ++k) next[k] = after[k];
    } else {
        const float pm = float(motivation) / 10000.0f * 1000.0f;
        for (int32_t k = 0; k < 4; ++k) {
            // Motivation 5000 gives 500, and a factor of 200 makes the rate 700. A style that rose
            // by 500 to 4000 then gains 700 * 0.5 = 350 and becomes 4350. A style that fell gains
            // nothing.
            const int32_t rate = int32_t(std::min(pm + float(in.factor[k]), 1000.0f));
            const float gain = float(rate) * std::clamp(float(delta[k]) / 1000.0f, 0.0f, 1.0f);
            next[k] = int32_t(float(after[k]) + gain);
            o.stored[k] = int16_t(std::clamp(next[k], 0, 10000));
        }
        o.storeValues = true;
        int32_t adjusted = 0;
        for (int32_t k = 0; k < 4; ++k) {
            // Measured from at most 5000, so a high style may sink towards 5000 without counting
            // as a loss: from 8000 to 7000 still gives +2000. Real losses count only where the
            // style's bit in lossBits is set.
            int32_t d = o.stored[k] - std::min(before[k], 5000);
            if ((in.lossBits >> k & 1u) == 0 && d < 0) d = 0;
            adjusted += d;
        }
        p = adjusted / 5;
        const bool allLow = std::all_of(std::begin(o.stored), std::end(o.stored), [](int16_t v) { return v <= 5000; });
        if (in.flag650 && allLow) {
            o.allLow = true;
            int32_t shortfall = 0;
            for (int16_t v : o.stored) shortfall = std::max(shortfall, 5000 - v);
            // Half the distance of the weakest style from 5000: a lowest value of 3000 gives 1000
            // stress.
            q = std::max(0, shortfall) / 2;
        }
    }
    // The strict comparisons let the earlier style win a tie: 5000, 7000, 7000, 1000 gives 1.
    uint8_t d = next[0] < next[1] ? 1 : 0;
    if (next[d] < next[2]) d = 2;
    if (next[d] < next[3]) d = 3;
    o.dominant = d;
    for (int32_t k = 0; k < 4; ++k) o.newValues[k] = next[k];
    // The stress factor's share joins the stress change before the sum is cut to a whole number.
    q = int16_t(int32_t(float(q) + float(std::abs(q)) / 10000.0f * (10000.0f - float(in.stressFactor)) * -0.1f));
    // Taken from the size of p, so it softens a loss too: p = -400 with a factor of 5000 gives
    // +200 and a net change of -200.
    const int16_t bonus = int16_t(float(std::abs(p)) / 10000.0f * float(in.motivationFactor));
    motivation = int16_t(std::clamp(int32_t(motivation) + p + bonus, 0, 10000));
    stress = int16_t(std::clamp(int32_t(stress) + q, 0, 10000));
    // Reports p without the bonus, whereas the stress figure already includes its factor's share.
    o.motivationDelta = p;
    o.stressDelta = q;
    return o;
}

// The dress-up catalogue of the club-training game: the entries built from the item list (dresses with their
// colours, hair styles and the eight accessory slots), what the player owns and has chosen in the current
// edit, the running cost of the choices, and the four style values (neat, gorgeous, idol, gal) an appearance
// earns from its items and make-up, with the training a finished edit gives the hostess.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFileCabaikuItem;

constexpr int32_t kCabaikuAccessorySlots = 8;
constexpr int32_t kCabaikuDressNumbers = 23;  // dress numbers 0-22 have a bonus column each
constexpr int32_t kCabaikuOwnershipBits = 128;
constexpr uint32_t kCabaikuItemNameBytes = 32;
constexpr uint32_t kCabaikuItemDescriptionBytes = 512;

// Item categories in table order of the slots: dress, hair, then the accessory slots.
enum CabaikuItemKind : int32_t { kCabaikuKindDress = 0, kCabaikuKindHair = 1, kCabaikuKindAccessory = 2 };
extern const char* const kCabaikuAccessoryKeys[kCabaikuAccessorySlots];
constexpr int32_t kCabaikuNailSlot = 4;
constexpr int32_t kCabaikuHairAccessorySlot = 0, kCabaikuEarringSlot = 2;
constexpr int32_t kCabaikuNecklaceSlot = 3;

struct CabaikuItemEntry {
    int32_t index = 0;      // within the available rows of its category (colour rows: of "DRESS_COLOR")
    int32_t tableRow = 0;   // the ownership bit (a dress colour shares its dress's row)
    int32_t number = 0;     // position within all rows of the base item's category: what an appearance stores
    int32_t colour = -1;    // dresses: 0 base, 1..n colour rows; -1 hair and accessories
    int32_t baseIndex = 0;  // the base item within the available rows of its category
    char name[kCabaikuItemNameBytes] = {};
    int32_t icon = -1;  // texture of the icon pack, -1 none (hair rows have none)
    int32_t price = 0;
    char description[kCabaikuItemDescriptionBytes] = {};
    int32_t newBadge = 0;
    float dressBonus[kCabaikuDressNumbers] = {};
    float style[4] = {};
    int32_t colourBit = -1;  // dresses: the bit of this colour in the owned-colour set
};

// A 128-bit set of table rows or colour bits; bits outside 0-127 are never set and read as clear.
struct CabaikuBits128 {
    uint64_t words[2] = {};
    bool Test(int32_t bit) const { return bit >= 0 && bit < 128 && (words[bit >> 6] >> (bit & 63) & 1u) != 0; }
    void Set(int32_t bit) {
        if (bit >= 0 && bit < 128) words[bit >> 6] |= uint64_t(1) << (bit & 63);
    }
    void Clear(int32_t bit) {
        if (bit >= 0 && bit < 128) words[bit >> 6] &= ~(uint64_t(1) << (bit & 63));
    }
    void Or(const CabaikuBits128& o) {
        words[0] |= o.words[0];
        words[1] |= o.words[1];
    }
};
// The 16 little-endian bytes of a saved set.
CabaikuBits128 CabaikuReadBits128(const uint8_t* at);
void CabaikuWriteBits128(uint8_t* at, const CabaikuBits128& bits);

// The story switches the build reads: whether the dress list leads with the everyday-clothes row, and the
// availability of a row with the latest unlock step held back (for the new badge).
struct CabaikuCatalogueOptions {
    bool everydayRow = false;
    bool badges = false;
    // The icon pack's texture of an icon name (column 2), -1 when none; null leaves every icon at -1.
    int32_t (*icon)(const char* name, void* context) = nullptr;
    void* iconContext = nullptr;
};

class CabaikuCatalogue {
public:
    // Fills every list from the table. Rows at 128 or later, colour bits of 128 or more and dress numbers above
    // 22 are left out (they have no ownership bit or bonus column); names and descriptions are cut to fit.
    // `availableWithoutLatest` (may be null) answers a row's availability with the latest unlock step cleared.
    void Build(const CFileCabaikuItem& table, const CabaikuCatalogueOptions& options,
               bool (*availableWithoutLatest)(const CFileCabaikuItem&, uint32_t row, void*) = nullptr,
               void* context = nullptr);
    void Clear();

    const std::vector<CabaikuItemEntry>& List(int32_t kind, int32_t slot = 0) const;
    // Dress list rows: the everyday-clothes row (when shown) leads, then the dress entries.
    int32_t DressRows() const { return int32_t(dresses.size()) + (everydayRow ? 1 : 0); }
    // The entry of a dress list row, null for the everyday-clothes row or past the end.
    const CabaikuItemEntry* DressRow(int32_t row) const;
    const CabaikuItemEntry* FindDress(int32_t number, int32_t colour) const;
    const CabaikuItemEntry* FindHair(int32_t number) const;
    const CabaikuItemEntry* FindAccessory(int32_t slot, int32_t number) const;
    bool AnyNewBadge(int32_t kind) const;

    std::vector<CabaikuItemEntry> dresses;
    std::vector<uint8_t> dressBase;  // dress index -> position of its base entry
    std::vector<CabaikuItemEntry> hair;
    std::vector<CabaikuItemEntry> accessories[kCabaikuAccessorySlots];
    int32_t dressCount = 0;          // available dresses
    int32_t allDressRows = 0;        // every "DRESS" row, unavailable included
    bool everydayRow = false;
};

// The index of the first dress entry with that number and colour (colour -1 matches any), -1 when none.
int32_t FindDressEntry(int32_t number, int32_t count, const CabaikuItemEntry* entries, int32_t colour);

// Ownership and the running cost of one edit.
class CabaikuOwnership {
public:
    // The five sets from the saved ownership; cost 0; the hair colour mask empty.
    void Load(const CabaikuBits128& ownedItems, const CabaikuBits128& ownedColours);
    // Story grants and the free worn hair style and nail: flags 935/934 (dress 5/8), 937/936 (necklace 1/0).
    void GrantStart(const CabaikuCatalogue& cat, bool flag935, bool flag934, bool flag937, bool flag936,
                    int32_t wornHair, int32_t wornHairColour, int32_t wornNail);

    // One change of choice in a list; indexes and colours are signed bytes, negative for none.
    void ApplySelection(int32_t kind, const std::vector<CabaikuItemEntry>& entries, int32_t newIndex, int32_t oldIndex,
                        bool service, int32_t newColour, int32_t oldColour);

    CabaikuBits128 selected, ownedAtStart, purchases, colourPurchases, coloursAtStart;
    uint32_t hairColourMask = 0;
    int32_t cost = 0;

private:
    bool NeedsPayment(int32_t kind, const CabaikuItemEntry& e, int32_t colour, const CabaikuItemEntry* other,
                      int32_t otherColour) const;
};

// Counts the distinct owned dresses with an owned colour; true when every "DRESS" row is owned.
bool CabaikuAllDressesOwned(const CabaikuCatalogue& cat, const CabaikuBits128& owned, const CabaikuBits128& colours);

// ---- Style values ----

// Raw make-up colour of a row and index: saturation s (raw / 100) and value v (raw / 200 + 0.5); false when
// the row has no such colour.
using CabaikuColourLookup = bool (*)(void* context, int32_t row, int32_t index, float* saturation, float* value);

struct CabaikuStyleInputs {
    const CabaikuCatalogue* catalogue = nullptr;
    CabaikuColourLookup colour = nullptr;
    void* colourContext = nullptr;
    bool flag748 = false;  // dark colours favour the idol style
};

// Fills the four style values of a 128-byte appearance.
void CabaikuComputeStyleValues(const CabaikuStyleInputs& in, const uint8_t* appearance, float (&out)[4]);
// Adds one make-up part (kind 0-10) with its base values to the accumulator.
void CabaikuAddMakeupStyle(const CabaikuStyleInputs& in, const uint8_t* appearance, const float (&base)[4],
                           float (&acc)[4], int32_t kind);

// What a finished edit does to the hostess.
struct CabaikuTrainingInputs {
    float before[4] = {};
    float after[4] = {};
    int16_t factor[4] = {};          // the manager's style factors
    int16_t motivationFactor = 0;
    int16_t stressFactor = 0;
    uint32_t lossBits = 0;           // bit i: a loss in style i counts
    bool flag650 = false;
};
struct CabaikuTrainingOutcome {
    int16_t stored[4] = {};          // the hostess's stored style values after the edit (unchanged: before)
    bool storeValues = false;        // false: no change, the stored values are left alone
    int32_t newValues[4] = {};       // for the appearance's bytes 88-95
    uint8_t dominant = 0;
    int32_t motivationDelta = 0;     // P
    int32_t stressDelta = 0;         // Q after the factor
    bool noChange = false;           // editor bit 18
    bool allLow = false;             // editor bit 17
};
// `stored` holds the hostess's stored values (read), the motivation and stress are updated in place.
CabaikuTrainingOutcome CabaikuStyleTraining(const CabaikuTrainingInputs& in, const int16_t (&storedBefore)[4],
                                            int16_t& motivation, int16_t& stress);

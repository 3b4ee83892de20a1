/*
 * Tests the shop catalogue, the cost and ownership of a dress-up edit, and the style values and
 * training that result from a look. Item rows are written to a binary table in either byte order,
 * loaded through CFileCabaikuItem and sorted into dress, hair and accessory lists by
 * CabaikuCatalogue. CabaikuOwnership then tracks choices against those lists, using the table row
 * as the ownership bit and a separate bit for each dress colour. The style tests need no table:
 * they pass plain inputs to the calculation functions and compare the totals.
 */
#include "src/minigame/02CabaIkusei/cabaiku_dress.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/text_encoding.h"
#include "src/action/action_manager.h"
#include "src/file/file_cabaiku.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/minigame/02CabaIkusei/cabaiku_fixture.h"
#include "tests/support/cabaiku_table_writer.h"

namespace {

using zelk_test::CabaikuItemRow;

// The name is built from category and price, so rows are told apart by price. dressRow matters
// only to colour rows, where it gives the number of the dress they belong to.
CabaikuItemRow Item(const char* category, const char* price, const char* dressRow = "", bool available = true) {
    CabaikuItemRow r;
    r.category = category;
    r.name = std::string(category) + price;
    r.price = price;
    r.dressRow = dressRow;
    r.available = available;
    return r;
}

// Rows: 0 dress A (owned), 1 dress B, 2 dress C, 3 colour of A, 4 colour of A, 5 hair 0, 6 hair 1, 7 nail 0,
// 8 nail 1, 9 an unavailable dress, 10 colour of C.
std::vector<CabaikuItemRow> Catalogue() {
    // Dresses are numbered in their own sequence, counting the unavailable one: row 9 is dress
    // number 3. The colour rows for "0" and "2" therefore belong to A and C, and B has none.
    return {Item("DRESS", "100"), Item("DRESS", "300"),     Item("DRESS", "500"),    Item("DRESS_COLOR", "40", "0"),
            Item("DRESS_COLOR", "60", "0"), Item("HAIR", "70"), Item("HAIR", "80"), Item("NAIL", "20"),
            Item("NAIL", "25"),  Item("DRESS", "900", "", false), Item("DRESS_COLOR", "45", "2")};
}

class CabaikuDress : public cabaiku_test::CabaikuTest, public ::testing::WithParamInterface<bool> {
protected:
    void Build(const std::vector<CabaikuItemRow>& rows, bool everyday = false,
               int32_t (*icon)(const char*, void*) = nullptr) {
        // The test parameter picks the byte order, so every catalogue test runs once on a
        // big-endian table and once on a native one.
        bytes = zelk_test::write_cabaiku_item_list(rows, GetParam());
        table = std::make_unique<CFileCabaikuItem>("items", 2, 0);
        Deliver(table.get(), bytes);
        CabaikuCatalogueOptions options;
        options.everydayRow = everyday;
        options.icon = icon;
        cat.Build(*table, options);
    }
    void TearDown() override {
        if (table) table->buffer = nullptr;
        CabaikuTest::TearDown();
    }
    std::string bytes;
    std::unique_ptr<CFileCabaikuItem> table;
    CabaikuCatalogue cat;
};

TEST_P(CabaikuDress, TheCatalogueListsAvailableItemsWithTheirColoursAndOwnershipBits) {
    Build(Catalogue(), true);
    // Colours are placed directly after their dress, whatever their position in the table, so the
    // colour in row 10 becomes the last entry, behind C.
    ASSERT_EQ(cat.dresses.size(), 6u);  // A, two colours of A, B, C, one colour of C
    EXPECT_EQ(cat.dressCount, 3);
    // The unavailable dress is missing from dressCount but still counted here, which is what the
    // all-dresses check relies on.
    EXPECT_EQ(cat.allDressRows, 4);
    // Six entries plus the everyday row. That row takes list position 0 and has no entry behind
    // it, so list positions are one higher than entry indexes.
    EXPECT_EQ(cat.DressRows(), 7) << "the everyday row leads the list";
    EXPECT_EQ(cat.DressRow(0), nullptr);
    EXPECT_EQ(cat.DressRow(1)->price, 100);
    const CabaikuItemEntry& colour2 = cat.dresses[2];
    EXPECT_EQ(colour2.tableRow, 0) << "a colour shares its dress's ownership bit";
    EXPECT_EQ(colour2.colour, 2);
    EXPECT_EQ(colour2.price, 60);
    EXPECT_EQ(colour2.colourBit, 2);
    // The sum keeps colour bits of different dresses apart: A's second colour is 0 + 0 + 2 = 2,
    // C's base colour is 2 + 2 + 0 = 4 and C's first extra colour is 5.
    EXPECT_EQ(cat.FindDress(2, 1)->colourBit, 2 + 2 + 1) << "row 2 + first colour row position 2 + colour 1";
    EXPECT_EQ(cat.FindDress(3, -1), nullptr) << "number 3 is the unavailable dress";
    EXPECT_EQ(FindDressEntry(0, int32_t(cat.dresses.size()), cat.dresses.data(), -1), 0);
    EXPECT_EQ(FindDressEntry(7, int32_t(cat.dresses.size()), cat.dresses.data(), -1), -1);
    ASSERT_EQ(cat.hair.size(), 2u);
    EXPECT_EQ(cat.accessories[kCabaikuNailSlot].size(), 2u);
    EXPECT_TRUE(cat.accessories[0].empty());
}

TEST_P(CabaikuDress, RowsPastTheOwnershipSetAndDressesPastTheBonusColumnsAreLeftOut) {
    std::vector<CabaikuItemRow> rows;
    for (int i = 0; i < 24; ++i) rows.push_back(Item("DRESS", "1"));  // numbers 0-23
    while (rows.size() < 130) rows.push_back(Item("RING", "2"));    // rows 24-129
    Build(rows);
    EXPECT_EQ(cat.dresses.size(), 23u) << "dress number 23 has no bonus column";
    // Both limits are hit by the same table: dresses 0 to 22 remain, and of the 106 rings in rows
    // 24 to 129 the 104 up to row 127 remain.
    EXPECT_EQ(cat.accessories[5].size(), 128u - 24u) << "rows 128 and 129 have no ownership bit";
    for (const auto& e : cat.accessories[5]) EXPECT_LT(e.tableRow, 128);
}

TEST_P(CabaikuDress, ARowCountNoDataCouldHoldEndsWithTheRowsPresent) {
    bytes = zelk_test::write_cabaiku_item_list({Item("DRESS", "1"), Item("HAIR", "2")}, GetParam());
    // Four equal bytes read as the same huge count in either byte order. Building must stop at the
    // end of the data; how many of the real rows survive is left open, hence the upper bounds
    // below.
    for (int i = 8; i < 12; ++i) bytes[size_t(i)] = char(0xFF);  // the header's row count
    table = std::make_unique<CFileCabaikuItem>("items", 2, 0);
    Deliver(table.get(), bytes);
    cat.Build(*table, CabaikuCatalogueOptions{});
    EXPECT_LE(cat.dresses.size(), 1u);
    EXPECT_LE(cat.hair.size(), 1u);
}

TEST_P(CabaikuDress, LongNamesAndDescriptionsAreCutAndLineBreaksTurnedIntoNewlines) {
    CabaikuItemRow r = Item("HAIR", "1");
    r.name = std::string(40, 'x');
    r.description = std::string(600, 'y') + "\\n";
    CabaikuItemRow shortRow = Item("HAIR", "2");
    shortRow.description = "a\\nb";
    Build({r, shortRow});
    EXPECT_EQ(std::strlen(cat.hair[0].name), 31u);
    // The cut drops the text past 511 characters, so the line break after the 600 letters does not
    // appear.
    EXPECT_EQ(std::strlen(cat.hair[0].description), 511u);
    EXPECT_STREQ(cat.hair[1].description, "a\nb");
}

// The catalogue's UTF-8 texts reach the screens in the display encoding, or as their group-16 caption.
TEST_P(CabaikuDress, NamesAndDescriptionsAreShownInTheDisplayEncodingOrAsTheirCaptions) {
    auto sjis = [](const char* text) {
        char out[256] = {};
        vqd::utf8_to_sjis(out, int(sizeof out) - 1, text);
        return std::string(out);
    };
    // The manager is published through the global pointer before the text tables are created. The
    // inner scope makes sure that the tables are gone again before the manager is destroyed and
    // the pointer cleared.
    CActionManager actions;
    g_pActionManager = &actions;
    {
        // The second text is registered under group 15 only, so a lookup that ignored the group
        // would wrongly return its caption for the hair.
        zelk_test::ScopedDbTextTables texts({}, {{16, sjis("赤いドレス"), "Red dress"},
                                                 {15, sjis("黒髪"), "a caption of another group"}});
        ASSERT_TRUE(texts.Ready());
        CabaikuItemRow dress = Item("DRESS", "100");
        dress.name = "赤いドレス";
        dress.description = "一行目\\n二行目";
        CabaikuItemRow hair = Item("HAIR", "1");
        hair.name = "黒髪";
        Build({dress, hair});
        ASSERT_EQ(cat.dresses.size(), 1u);
        ASSERT_EQ(cat.hair.size(), 1u);
        EXPECT_STREQ(cat.dresses[0].name, "Red dress");
        EXPECT_EQ(std::string(cat.dresses[0].description), sjis("一行目\n二行目"));
        EXPECT_EQ(std::string(cat.hair[0].name), sjis("黒髪")) << "no caption in group 16: the converted text";
        // Rules out the raw UTF-8 text having been passed through unconverted.
        EXPECT_NE(std::string(cat.hair[0].name), "黒髪");
    }
    actions.DestroyAll();
    g_pActionManager = nullptr;
}

// The plan's purchase rows: each case is a sequence of choices in the dress list (entry indexes; -1 none).
TEST_P(CabaikuDress, TheRunningCostFollowsTheLatestChoices) {
    Build(Catalogue());
    CabaikuBits128 owned, colours;
    // A dress is free only when both its row and its colour are owned; that is why owning A does
    // not make A's extra colours free.
    owned.Set(0);
    colours.Set(cat.dresses[0].colourBit);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> steps;  // (entry index, colour) in order, starting from A base
        int32_t cost;
    };
    // Entries: 0 A, 1 A colour 1, 2 A colour 2, 3 B, 4 C, 5 C colour 1.
    const Case cases[] = {
        {"A then unowned B", {{3, 0}}, 300},
        {"unowned B then unowned C", {{3, 0}, {4, 0}}, 500},
        {"unowned B then back to owned A", {{3, 0}, {0, 0}}, 0},
        {"a new colour of an owned dress", {{1, 1}}, 40},
        {"two colours: only the latest", {{1, 1}, {2, 2}}, 60},
        {"a colour and back to the base colour", {{1, 1}, {0, 0}}, 0},
    };
    for (const Case& c : cases) {
        CabaikuOwnership o;
        // Each case starts from fresh ownership, since cost and selections accumulate over the
        // steps.
        o.Load(owned, colours);
        int prev = 0, prevColour = 0;
        for (auto [index, colour] : c.steps) {
            // The previous entry and colour are passed along so that their charge can be taken
            // back. B then C runs 0 + 300, then 300 + 500 - 300 = 500; the two colours run 40,
            // then 40 + 60 - 40 = 60.
            o.ApplySelection(kCabaikuKindDress, cat.dresses, index, prev, false, colour, prevColour);
            prev = index;
            prevColour = colour;
        }
        EXPECT_EQ(o.cost, c.cost) << c.name;
        EXPECT_GE(o.cost, 0) << c.name;
    }
}

TEST_P(CabaikuDress, AServiceItemIsChargedButNeverOwnedAndTheWornOneIsFree) {
    Build(Catalogue());
    CabaikuOwnership o;
    o.Load({}, {});
    // The closing 0, 1, 0 make the first hair style in colour 1 and the first nail the worn ones,
    // which is what lets both be chosen again below at no cost.
    o.GrantStart(cat, false, false, false, false, 0, 1, 0);
    const auto& nails = cat.accessories[kCabaikuNailSlot];
    o.ApplySelection(kCabaikuKindAccessory, nails, 1, 0, true, -1, -1);
    EXPECT_EQ(o.cost, 25);
    EXPECT_FALSE(o.purchases.Test(nails[1].tableRow)) << "a nail is never bought for keeps";
    o.ApplySelection(kCabaikuKindAccessory, nails, 0, 1, true, -1, -1);
    EXPECT_EQ(o.cost, 0) << "the worn nail stays free";
    // Hair: another colour of the worn style costs the style's price, only the latest choice counts.
    o.ApplySelection(kCabaikuKindHair, cat.hair, 0, 0, true, 2, 1);
    EXPECT_EQ(o.cost, 70);
    // The step from colour 2 to colour 0 adds 70 and removes the earlier 70, so the cost does not
    // grow with each try. Going back to colour 1 removes the charge completely.
    o.ApplySelection(kCabaikuKindHair, cat.hair, 0, 0, true, 0, 2);
    EXPECT_EQ(o.cost, 70);
    o.ApplySelection(kCabaikuKindHair, cat.hair, 0, 0, true, 1, 0);
    EXPECT_EQ(o.cost, 0);
    EXPECT_FALSE(o.purchases.Test(cat.hair[0].tableRow));
}

TEST_P(CabaikuDress, ASubtractionBelowZeroLeavesTheCostAlone) {
    Build(Catalogue());
    CabaikuOwnership o;
    o.Load({}, {});
    // B is selected but was never charged in this edit: leaving it for A charges A, and taking B's 300 off
    // the 100 would go below zero, so the cost stays at 100.
    o.selected.Set(cat.dresses[3].tableRow);
    o.ApplySelection(kCabaikuKindDress, cat.dresses, 0, 3, false, 0, 0);
    EXPECT_EQ(o.cost, 100);
}

TEST_P(CabaikuDress, StoryGrantsAddTheDressAndNecklaceToEverySet) {
    std::vector<CabaikuItemRow> rows;
    // Nine dresses are the fewest that include number 8. The necklaces follow in rows 9 and 10, so
    // necklace number 1 is the second one, with ownership bit 10.
    for (int i = 0; i < 9; ++i) rows.push_back(Item("DRESS", "10"));
    rows.push_back(Item("NECKLACE", "5"));
    rows.push_back(Item("NECKLACE", "6"));
    Build(rows);
    CabaikuOwnership o;
    o.Load({}, {});
    o.GrantStart(cat, false, true, true, false, -1, 0, -1);
    EXPECT_TRUE(o.purchases.Test(8) && o.ownedAtStart.Test(8) && o.selected.Test(8)) << "flag 934: dress 8";
    EXPECT_TRUE(o.coloursAtStart.Test(cat.FindDress(8, 0)->colourBit));
    EXPECT_TRUE(o.purchases.Test(10)) << "flag 937: necklace number 1";
    EXPECT_FALSE(o.purchases.Test(9));
    // The worn hair colour is 0, so only bit 0 is set.
    EXPECT_EQ(o.hairColourMask, 1u);
}

TEST_P(CabaikuDress, AllDressesCountsOwnedDressesWithAnOwnedColour) {
    Build(Catalogue(), true);
    CabaikuBits128 owned, colours;
    for (int row : {0, 1, 2}) owned.Set(row);
    // Dresses are marked by table row but colours by colour bit. C counts through its extra colour
    // alone, so the only thing missing here is the unavailable fourth dress.
    colours.Set(cat.dresses[0].colourBit);
    colours.Set(cat.FindDress(1, 0)->colourBit);
    colours.Set(cat.FindDress(2, 1)->colourBit);
    EXPECT_FALSE(CabaikuAllDressesOwned(cat, owned, colours)) << "the unavailable dress row counts too";
    Build({Item("DRESS", "1"), Item("DRESS", "2")});
    // Both sets are cleared because the new table gives the same bits to different items.
    owned = {};
    colours = {};
    owned.Set(0);
    owned.Set(1);
    colours.Set(cat.dresses[0].colourBit);
    EXPECT_FALSE(CabaikuAllDressesOwned(cat, owned, colours)) << "dress 1 has no owned colour";
    colours.Set(cat.dresses[1].colourBit);
    EXPECT_TRUE(CabaikuAllDressesOwned(cat, owned, colours));
}

// Applies to every test of the suite, including the icon test further down, and makes the byte
// order part of the test name.
INSTANTIATE_TEST_SUITE_P(ByteOrder, CabaikuDress, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "BigEndian" : "Native"; });

// ---- Style values ----

bool FixedColour(void* context, int32_t, int32_t index, float* s, float* v) {
    // The context points to the caller's float, read on every call. The index is multiplied by
    // zero, so each colour gets the same v and a test controls it with one number.
    const float value = *static_cast<float*>(context);
    *s = 0.0f;
    *v = value + 0.0f * float(index);
    return true;
}

TEST(CabaikuStyle, AnOptionMinusOnePartAddsItsBaseScaled) {
    uint8_t a[128];
    std::memset(a, 0xFF, sizeof a);  // every option and colour -1
    a[96] = 0xFF;
    CabaikuStyleInputs in;
    float acc[4] = {};
    // Positive amounts are scaled by 1.5 and negative ones by 2.5, so a poor match costs more than
    // a good one earns: 200 becomes 300, but -200 becomes -500.
    const float base[4] = {200, -200, 0, -200};
    CabaikuAddMakeupStyle(in, a, base, acc, 2);
    EXPECT_FLOAT_EQ(acc[0], 300.0f);
    EXPECT_FLOAT_EQ(acc[1], -500.0f);
    EXPECT_FLOAT_EQ(acc[2], 0.0f * 2.5f);
    EXPECT_FLOAT_EQ(acc[3], -500.0f);
}

TEST(CabaikuStyle, DarkColoursAndTheCheekFollowTheirRules) {
    uint8_t a[128] = {};
    float v = 0.5f;
    CabaikuStyleInputs in;
    in.colour = FixedColour;
    in.colourContext = &v;
    struct Case {
        int32_t kind, colour;
        bool flag748;
        float expect[4];
    };
    // Dark eyebrow (colour 3): k = 250; N,G -2000 -> x2.5; I,L -1000 (or I +250 with flag 748).
    const Case cases[] = {
        {0, 3, false, {-5000, -5000, -2500, -2500}},
        {0, 3, true, {-5000, -5000, 375, -2500}},
        // Cheek at v 0.5: o 0; I 300 -> 450; L 200 -> 300.
        {6, 0, false, {0 * 2.5f, 0 * 2.5f, 450, 300}},
    };
    for (const Case& c : cases) {
        std::memset(a, 0, sizeof a);
        // For both kinds used here the colour byte directly follows the option byte: 100 and 101
        // for kind 0, 111 and 112 for kind 6.
        a[c.kind == 0 ? 100 : 111] = 0;
        a[c.kind == 0 ? 101 : 112] = uint8_t(c.colour);
        in.flag748 = c.flag748;
        float acc[4] = {};
        const float zero[4] = {};
        CabaikuAddMakeupStyle(in, a, zero, acc, c.kind);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(acc[k], c.expect[k]) << c.kind << " " << k;
    }
}

TEST(CabaikuStyle, AnUnchangedLookGivesNoTraining) {
    CabaikuTrainingInputs in;
    // The values differ slightly, 3000 to 3003, so that the dominant style is clearly the last
    // one, even when nothing is trained.
    for (int k = 0; k < 4; ++k) in.before[k] = in.after[k] = 3000.0f + float(k);
    in.flag650 = true;
    int16_t stored[4] = {1, 2, 3, 4};
    int16_t motivation = 5000, stress = 700;
    const CabaikuTrainingOutcome o = CabaikuStyleTraining(in, stored, motivation, stress);
    EXPECT_TRUE(o.noChange);
    EXPECT_FALSE(o.storeValues);
    EXPECT_FALSE(o.allLow);
    EXPECT_EQ(motivation, 5000);
    EXPECT_EQ(stress, 700);
    EXPECT_EQ(o.dominant, 3);
    // A loss in one style and the same gain in another is no change either.
    in.after[0] -= 500;
    in.after[1] += 500;
    EXPECT_TRUE(CabaikuStyleTraining(in, stored, motivation, stress).noChange);
}

TEST(CabaikuStyle, GainsAreCappedAtAThousandAndStressFollowsTheShortfall) {
    CabaikuTrainingInputs in;
    in.before[0] = 1000;
    in.after[0] = 4000;  // delta 3000 counts as 1000
    in.factor[0] = 2000; // rate capped at 1000
    in.flag650 = true;
    in.stressFactor = 0;
    int16_t stored[4] = {};
    int16_t motivation = 10000, stress = 0;
    const CabaikuTrainingOutcome o = CabaikuStyleTraining(in, stored, motivation, stress);
    // Gain and rate are capped separately: 3000 counts as 1000, and a factor of 2000 counts as
    // 1000, which is a rate of 1. Without the caps the style would rise far beyond 5000.
    EXPECT_EQ(o.stored[0], 5000) << "4000 + 1000 x 1";
    EXPECT_TRUE(o.allLow);
    // Shortfall 5000 (styles 1-3 at 0) -> Q 2500, then -250 from the factor term.
    EXPECT_EQ(o.stressDelta, 2250);
    EXPECT_EQ(stress, 2250);
    EXPECT_EQ(o.motivationDelta, (5000 - 1000) / 5);
    EXPECT_EQ(motivation, 10000) << "clamped";
}

TEST(CabaikuStyle, TheStressFactorsShareIsTruncatedWithTheStressChange) {
    struct Case {
        float styles;  // every style before training, none raised
        int32_t stressFactor;
        int16_t stressDelta;
    };
    // Q is half the distance from the style value to 5000, fraction dropped: (5000 - 310) / 2 =
    // 2345. The factor's share is a tenth of Q, reduced by the factor: 2345 x 0.8766 x 0.1 =
    // 205.56. Truncating the share before subtracting would give 2140 and 2498 in the first two
    // cases, so the cut must come after the subtraction.
    const Case cases[] = {
        {310, 1234, 2139},  // Q 2345 - 205.56...: 2139.43
        {3, 9999, 2497},    // Q 2498 - 0.02...: just below 2498
        {0, 0, 2250},       // Q 2500 - 250 exactly
        {5000, 1234, 0},    // no shortfall, no stress
    };
    for (const Case& c : cases) {
        CabaikuTrainingInputs in;
        for (int k = 0; k < 4; ++k) in.before[k] = in.after[k] = c.styles;
        // Without this small loss the inputs would count as unchanged and the training would be
        // skipped.
        in.before[0] = c.styles + 1;  // a change without a gain: the styles stay as worn
        in.flag650 = true;
        in.stressFactor = c.stressFactor;
        int16_t stored[4] = {};
        int16_t motivation = 0, stress = 100;
        const CabaikuTrainingOutcome o = CabaikuStyleTraining(in, stored, motivation, stress);
        // A value of exactly 5000 still counts as low, so the last case passes here and gets zero
        // stress from a zero shortfall.
        ASSERT_TRUE(o.allLow) << c.styles;
        EXPECT_EQ(o.stressDelta, c.stressDelta) << c.styles << " " << c.stressFactor;
        EXPECT_EQ(stress, 100 + c.stressDelta) << c.styles << " " << c.stressFactor;
    }
}

}  // namespace

namespace {

// Icon names "icon<N>" stand for texture N; any other name has no texture.
int32_t IconNumber(const char* name, void*) {
    // The prefix is compared first, so name[4] is read only when four characters are known to be
    // there. A bare "icon" has no number and gives -1, where atoi alone would return 0, a valid
    // texture.
    return std::strncmp(name, "icon", 4) == 0 && name[4] != '\0' ? std::atoi(name + 4) : -1;
}

TEST_P(CabaikuDress, DressesAndAccessoriesTakeTheirIconFromThePackAndHairHasNone) {
    std::vector<CabaikuItemRow> rows = {Item("DRESS", "100"), Item("DRESS_COLOR", "40", "0"), Item("HAIR", "70"),
                                        Item("RING", "30"), Item("RING", "35")};
    rows[0].icon = "icon7";
    rows[1].icon = "icon9";
    // The hair row gets a name that would resolve to texture 3, so the -1 expected below comes
    // from the category and not from a failed lookup.
    rows[2].icon = "icon3";
    rows[3].icon = "icon11";
    rows[4].icon = "missing";
    Build(rows, false, IconNumber);
    ASSERT_EQ(cat.dresses.size(), 2u);
    EXPECT_EQ(cat.dresses[0].icon, 7);
    EXPECT_EQ(cat.dresses[1].icon, 9) << "a colour shows its own icon";
    ASSERT_EQ(cat.hair.size(), 1u);
    EXPECT_EQ(cat.hair[0].icon, -1) << "hair rows are drawn without icons";
    ASSERT_EQ(cat.accessories[5].size(), 2u);
    EXPECT_EQ(cat.accessories[5][0].icon, 11);
    EXPECT_EQ(cat.accessories[5][1].icon, -1) << "a name the pack lacks gives no icon";
    Build(rows);
    EXPECT_EQ(cat.dresses[0].icon, -1) << "without a pack every icon is none";
}

}  // namespace

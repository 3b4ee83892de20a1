/*
 * Opens a CCabaiku office on two tables built in memory, the hostess definitions and the make-up
 * values, and checks what arrives in the office, the current hostess's record and the training
 * factors. The fixture writes both tables and sets the shared hostess state; Open then hands the
 * tables over and runs the update that reads them. A test that needs other make-up rows or
 * accessories has to put them in place before Open. The suite runs once for each value of its bool
 * parameter, which goes to both table writers.
 */
#include "src/minigame/02CabaIkusei/cabaiku_office.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "src/file/file_cabaiku.h"
#include "src/minigame/02CabaIkusei/cabaiku_effects.h"
#include "src/minigame/02CabaIkusei/cabaiku_office_hooks.h"
#include "tests/src/minigame/02CabaIkusei/cabaiku_fixture.h"
#include "tests/support/cabaiku_table_writer.h"

namespace {

using cabaiku_test::CabaikuTest;
using namespace cabaiku_block;
using zelk_test::CabaikuDressupRow;
using zelk_test::CabaikuGirlDefRow;

// Hostess 0 of the definitions: columns 1-31.
CabaikuGirlDefRow FirstHostess() {
    CabaikuGirlDefRow r;
    r.cells = {"h0", "4000", "1000", "3000", "2000", "2500", "2", "100", "200", "300", "400", "6000", "7", "1"};
    // Cells 14 to 31 count from 1 to 18, so a selection read from the wrong column shows:
    // Selection(100) has to be cell 14 = 1 and Selection(117) cell 31 = 18.
    for (int32_t c = 14; c <= 31; ++c) r.cells.push_back(std::to_string(c - 13));
    return r;
}

class CabaikuOffice : public CabaikuTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        CabaikuTest::SetUp();
        Flag(650);
        Flag(953);
        // Starts away from the 30 that the set-up test expects, so a set-up that left the rank
        // alone would be noticed.
        Girl().Set(kRankAt, 20);
        // The options live outside the fixture. Clearing them here and again in TearDown keeps the
        // accessories of one test out of the luck and factors of the next.
        for (int32_t slot = 0; slot < kCabaikuDressGroups; ++slot) SetCabaikuDressOption(slot, -1);
        girlDef = zelk_test::write_cabaiku_girl_def({FirstHostess()}, GetParam());
        // A row is a key, a hue in degrees, two percentages, a fourth value taken as it stands,
        // and four swatch bytes: 90, 100, 100, 0 comes back as 0.25, 1, 1, 0. The keys EYEBLOW,
        // LIP and HAIR end up in rows 0, 5 and 10 of the office.
        std::vector<CabaikuDressupRow> rows = {
            {"EYEBLOW", "180", "50", "0", "1", {"1", "2", "3", "4"}},
            {"EYEBLOW", "90", "100", "100", "0", {"9", "8", "7", "6"}},
            {"LIP", "36", "10", "-100", "0.5", {"255", "0", "0", "128"}},
            {"PUPIL", "0", "0", "0", "0", {"0", "0", "0", "0"}},
        };
        // 40 entries are more than the 32 swatches a row keeps. Each carries its own index as
        // first byte, so swatch 31 reads 31 while swatch 32 has to read 0 and not 32.
        for (int32_t i = 0; i < 40; ++i) rows.push_back({"HAIR", std::to_string(i), "", "", "", {std::to_string(i), "", "", ""}});
        dressup = zelk_test::write_cabaiku_dressup_value(rows, GetParam());
    }
    void TearDown() override {
        for (int32_t slot = 0; slot < kCabaikuDressGroups; ++slot) SetCabaikuDressOption(slot, -1);
        CabaikuTest::TearDown();
    }
    // An office whose two tables arrive and are read on its first update.
    std::unique_ptr<CCabaiku> Open() {
        auto office = std::make_unique<CCabaiku>();
        Deliver(office->GetGirlDef(), girlDef);
        Deliver(office->GetDressupValues(), dressup);
        office->Update(1);
        return office;
    }
    std::string girlDef, dressup;
};

TEST_P(CabaikuOffice, TheColourTableIsReadByRowKeyWithBoundedIndexes) {
    auto office = Open();
    ASSERT_NE(office->GetFlags() & kCabaikuTablesRead, 0u);
    EXPECT_EQ(office->GetMakeupColorCount(0), 2u);
    EXPECT_EQ(office->GetMakeupColorCount(5), 1u);
    EXPECT_EQ(office->GetMakeupColorCount(10), 40u);
    EXPECT_EQ(office->GetMakeupColorCount(11), 0u);
    float c[4] = {};
    office->GetMakeupColor(c, 0, 1);
    EXPECT_FLOAT_EQ(c[0], 0.25f);
    EXPECT_FLOAT_EQ(c[1], 1.0f);
    EXPECT_FLOAT_EQ(c[2], 1.0f);
    EXPECT_FLOAT_EQ(c[3], 0.0f);
    // Row 0 has two entries, so these all give entry 1, hue 90 / 360 = 0.25, where entry 0 would
    // give 0.5. As a signed byte 200 is 200 - 256 = -56.
    for (int32_t past : {5, 127, 200, -1}) {  // past the end and negative (as a signed byte) take the last
        float d[4] = {};
        office->GetMakeupColor(d, 0, past);
        EXPECT_FLOAT_EQ(d[0], 0.25f) << past;
    }
    // No colour in this table has a component of 9, so even a write of zeros to the first one
    // would show.
    float untouched[4] = {9, 9, 9, 9};
    office->GetMakeupColor(untouched, 1, 0);  // a row without entries
    EXPECT_FLOAT_EQ(untouched[0], 9.0f);
    // The first byte is the lowest: 1, 2, 3, 4 pack to 0x04030201, and 255, 0, 0, 128 to
    // 0x800000ff.
    EXPECT_EQ(office->GetMakeupSwatch(0, 0), 0x04030201u);
    EXPECT_EQ(office->GetMakeupSwatch(5, 0), 0x800000ffu);
    EXPECT_EQ(office->GetMakeupSwatch(10, 31), 31u);
    EXPECT_EQ(office->GetMakeupSwatch(10, 32), 0u) << "only 32 swatches per row";
    EXPECT_EQ(office->GetMakeupSwatch(0, -1), 0u);
}

// The make-up values are the table's reals, the swatch bytes included: a swatch written as a real keeps its
// whole part, and a value past what a byte holds keeps its low byte as before.
TEST_P(CabaikuOffice, TheSwatchBytesAreReadAsReals) {
    struct Case {
        const char* cell;
        uint32_t byte;
    } const cases[] = {{"1.5e+2", 150}, {"200.75", 200}, {"7", 7}, {"", 0}, {"258", 2}, {"-1", 255}, {"1e+30", 0}};
    std::vector<CabaikuDressupRow> rows;
    // All cases share the key of row 4, so case i becomes entry i. The three empty bytes read as
    // 0, which leaves the whole swatch equal to the byte under test.
    for (const Case& c : cases) rows.push_back({"CHEEK", "0", "0", "0", "0", {c.cell, "", "", ""}});
    // Replaces the table from SetUp, which has to happen before Open delivers it.
    dressup = zelk_test::write_cabaiku_dressup_value(rows, GetParam());
    auto office = Open();
    ASSERT_EQ(office->GetMakeupColorCount(4), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(office->GetMakeupSwatch(4, int32_t(i)), cases[i].byte) << '"' << cases[i].cell << '"';
}

TEST_P(CabaikuOffice, MakeUpIsEncodedIntoTheRecordAndAnEmptyRowLeavesItAlone) {
    auto office = Open();
    // Taken once, before any make-up is applied: the record refers to the stored hostess, so later
    // writes show through it.
    CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    office->ApplyMakeupToModel(0, 0, nullptr);
    // A component is stored with 16384 for 1.0: hue 180 / 360 = 0.5 gives 8192, and the fourth
    // value 1 gives 16384.
    EXPECT_EQ(girl.Colour(0, 0), 8192);
    EXPECT_EQ(girl.Colour(0, 3), 16384);
    // With both entries counted, entry 7 would fall back to the last, hue 90, and give 4096.
    // Counted as one entry it falls back to entry 0, so 8192 stays.
    office->ApplyMakeupToModel(0, 7, "PUPIL_NONE");  // a none-name counts one entry
    EXPECT_EQ(girl.Colour(0, 0), 8192);
    const int16_t before[4] = {1, 2, 3, 4};
    // Row 1 has no entries and gets recognisable words first. Rows -1 and 11 lie outside the
    // record's rows, and calls with them must not touch these words either.
    girl.SetColour(1, before);
    office->ApplyMakeupToModel(1, 0, nullptr);
    office->ApplyMakeupToModel(-1, 0, nullptr);
    office->ApplyMakeupToModel(11, 0, nullptr);
    EXPECT_EQ(girl.Colour(1, 0), 1);
    EXPECT_EQ(girl.Colour(1, 3), 4);
}

// A make-up real too large for a 32-bit word encodes as 0, as an out-of-range swatch byte does, so the record
// gets the same colour word on every machine; values inside the range wrap as before.
TEST_P(CabaikuOffice, MakeUpRealsPastTheWordRangeEncodeAsZero) {
    // Four cases put the large value into a different component each, and `component` says which
    // word to look at. The last case shows the ordinary wrap: 720 / 360 * 16384 = 32768, one past
    // the largest int16_t, becomes -32768.
    struct Case {
        CabaikuDressupRow row;
        int32_t component;
        int16_t word;
    } const cases[] = {
        {{"LIP", "1e+12", "0", "0", "0", {}}, 0, int16_t(0)},
        {{"LIP", "0", "1e+20", "0", "0", {}}, 1, int16_t(0)},
        {{"LIP", "0", "0", "1e+30", "0", {}}, 2, int16_t(0)},
        {{"LIP", "0", "0", "0", "-3e+9", {}}, 3, int16_t(0)},
        {{"LIP", "0", "1e+39", "0", "0", {}}, 1, int16_t(0)},        // past a float's range: infinite
        {{"LIP", "720", "0", "0", "0", {}}, 0, int16_t(-32768)},    // 32768 wraps
    };
    std::vector<CabaikuDressupRow> rows;
    for (const Case& c : cases) rows.push_back(c.row);
    dressup = zelk_test::write_cabaiku_dressup_value(rows, GetParam());
    auto office = Open();
    ASSERT_EQ(office->GetMakeupColorCount(5), std::size(cases));
    CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    for (size_t i = 0; i < std::size(cases); ++i) {
        office->ApplyMakeupToModel(5, int32_t(i), nullptr);
        EXPECT_EQ(girl.Colour(5, cases[i].component), cases[i].word) << i;
    }
}

TEST_P(CabaikuOffice, AHostessIsSetUpFromHerDefinitionRow) {
    auto office = Open();
    office->InitGirlFromDef(true);
    const CabaikuValues v = Girl();
    EXPECT_EQ(v.Motivation(), 4000);
    EXPECT_EQ(v.Stress(), 1000);
    EXPECT_EQ(v.Looks(), 3000);
    EXPECT_EQ(v.Conversation(), 2500);
    EXPECT_EQ(v.DefinedStyle(), 2);
    EXPECT_EQ(v.StoredStyle(0), 100);
    EXPECT_EQ(v.StoredStyle(3), 400);
    EXPECT_EQ(v.Luck(), 6000);
    // The rank is not taken from the row, none of whose cells is 30; SetUp left it at 20.
    EXPECT_EQ(v.Rank(), 30);
    const CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    EXPECT_EQ(girl.Selection(96), 7);
    EXPECT_EQ(girl.Selection(97), 1);
    EXPECT_EQ(girl.Selection(100), 1);
    EXPECT_EQ(girl.Selection(117), 18);
    // Row 0 takes entry byte 101 = 2, past its two entries: the last (hue 90).
    EXPECT_EQ(girl.Colour(0, 0), 4096);
    EXPECT_EQ(office->GetPending(), kCabaikuStateEdit) << "the first set-up opens the editor";
}

TEST_P(CabaikuOffice, AccessoriesMoveTheFactorsAndLuck) {
    // Set before Open, so they already count when the office first works out luck and factors.
    SetCabaikuDressOption(2, 6);
    SetCabaikuDressOption(5, 1);
    SetCabaikuDressOption(6, 0);
    auto office = Open();
    EXPECT_EQ(Girl().Luck(), 10000) << "6000 + 5000, at most 10000";
    EXPECT_EQ(manager->GetFactor(kCabaikuMotivationFactor), 4000 + 2000 + 4000);
    // The factor may fall below zero: 1000 - 6000 = -5000 is kept.
    EXPECT_EQ(manager->GetFactor(kCabaikuStressFactor), 1000 - 6000);
    EXPECT_EQ(manager->GetFactor(kCabaikuLooksFactor), 3000);
    EXPECT_EQ(manager->GetFactor(kCabaikuGalFactor), 400);
    SetCabaikuDressOption(2, -1);
    SetCabaikuDressOption(5, 2);
    SetCabaikuDressOption(6, 2);
    office->RefreshTrainingFactors();
    // Luck is worked out from the defined 6000 again. Taking the bonus of 5000 back from the
    // capped 10000 would leave 5000.
    EXPECT_EQ(Girl().Luck(), 6000);
    EXPECT_EQ(manager->GetFactor(kCabaikuMotivationFactor), 4000 + 4000 + 1000);
}

TEST_P(CabaikuOffice, ATableThatFailedIsNeverReadAndTheOfficeStaysCovered) {
    auto office = std::make_unique<CCabaiku>();
    Deliver(office->GetGirlDef(), girlDef);
    // Loaded with result 0 is a load that ended in failure. The other table arrives in order, so
    // this also shows that one good table is not enough.
    office->GetDressupValues()->loaded = true;
    office->GetDressupValues()->result = 0;
    for (int32_t i = 0; i < 3; ++i) office->Update(0);
    EXPECT_EQ(office->GetFlags() & (kCabaikuTablesRead | kCabaikuReadyShown), 0u);
    EXPECT_EQ(office->GetStateCopy(), kCabaikuStateIdle) << "no state step runs";
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, CabaikuOffice, ::testing::Bool());

}  // namespace

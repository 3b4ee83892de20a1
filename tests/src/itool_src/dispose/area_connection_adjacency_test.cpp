/*
 * Checks the adjacency side of AreaConnectionEditor: parsing an adjacency line into a record,
 * moving area ids between the dialog's group boxes, and telling whether a record differs from the
 * current one. Tests put text into the dialog's boxes, call the editor's functions and read the
 * boxes or the record back. The editor keeps its state between calls, so the fixture first loads
 * areas, opens the editor, sets a position and updates, in that order. The toggles then rely on
 * the snapshot of area 12 that this leaves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/src/itool_src/dispose/area_editor_fixture.h"

namespace {

namespace ace = AreaConnectionEditor;
using zelk_test::AreaTextSpec;

class AreaAdjacencyTest : public zelk_test::AreaEditorTest {
protected:
    // The point (5, 5) lies inside area 12, which spans 0 to 10 both ways, and outside area 5,
    // which starts at 10. The update therefore makes area 12 the shown one.
    void SetUp() override {
        AreaEditorTest::SetUp();
        LoadAreas({AreaTextSpec::Square(12, 0, 10, 0, 10, {{3, 4}, {8}, {9}}), AreaTextSpec::Square(5, 10, 20, 0, 10)});
        ace::Open();
        StandAt(5, 5);
        ace::Update();
    }
    // ParseAdjacencyLine is given just the record to fill; it takes the text from this dialog box.
    static void SetLine(const std::string& line) { plat::window::set_dlg_item_text(Dialog(), ace::kLineBox, line.c_str()); }
};

TEST_F(AreaAdjacencyTest, TheLineIsReadIntoEntriesAndGroupStartsSkippingEmptyGroups) {
    const struct {
        const char* line;
        std::vector<int> entries;
        std::vector<int> starts;  // start[1] to start[9]
    } cases[] = {
        {"Adjacent:5, -1, 2, -3, -999, -7, ", {5, 1, 2, 3, 7}, {1, 3, 4, 4, 5, 5, 5, 5, 5}},
        {"Adjacent:5, -256, 300, 999, -1000, ", {5, 0, 44, 232}, {1, 3, 4, 4, 4, 4, 4, 4, 4}},
        {"Adjacent:5,-3-4, ", {5, 3, 4}, {1, 3, 3, 3, 3, 3, 3, 3, 3}},  // a dash right behind a digit opens nothing
        {"Adjacent:7, ", {7}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        StageAreaTextRecord r{};
        SetLine(c.line);
        ace::ParseAdjacencyLine(&r);
        ASSERT_EQ(r.entryCount, c.entries.size()) << c.line;
        for (size_t j = 0; j < c.entries.size(); ++j) EXPECT_EQ(r.entries[j], c.entries[j]) << c.line << " entry " << j;
        EXPECT_EQ(r.groupStarts[0], 0);
        for (int g = 1; g <= 9; ++g) EXPECT_EQ(r.groupStarts[g], c.starts[size_t(g - 1)]) << c.line << " start " << g;
    }
    // Parsing also leaves the editor without a shown area.
    EXPECT_EQ(ace::GetState().shownId, -1);
}

TEST_F(AreaAdjacencyTest, ALineWithMoreNumbersOrGroupsThanTheRecordHoldsStopsAtItsSlots) {
    std::string line = "Adjacent:5, ";
    for (int i = 0; i < 100; ++i) line += "-" + std::to_string(i % 200) + ", ";
    SetLine(line);
    StageAreaTextRecord r{};
    // The 77 would survive if the parser stopped one start early. Each group holds one number
    // here, so start g must come out as g, the tenth included.
    r.groupStarts[10] = 77;
    ace::ParseAdjacencyLine(&r);
    EXPECT_EQ(r.entryCount, kStageAreaEntries);
    EXPECT_EQ(r.groupStarts[0], 0);
    for (int g = 1; g <= 10; ++g) EXPECT_EQ(r.groupStarts[g], g) << g;
}

TEST_F(AreaAdjacencyTest, RemovingAnIdFromABoxTakesItsDigitsAndCommasWithIt) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"1, 5, 7, ", "1, 7, "}, {"5, 7, ", " 7, "}, {" 5,", ""}, {"15, 7, ", "15, 7, "}, {"1,5,7,", "1,"}, {"1, 55, 5,", "1, 55,"},
    };
    for (const auto& c : cases) {
        Type(ace::kGroup1Box, c.before);
        // Has to be empty before the toggle: if it already held 5, the id would be removed from it
        // instead of added.
        Type(ace::kGroup3Box, "");
        ace::TogglePostponedArea(5);
        EXPECT_EQ(Box(ace::kGroup1Box), c.after) << c.before;
        EXPECT_EQ(Box(ace::kGroup3Box), " 5,");
    }
}

TEST_F(AreaAdjacencyTest, TheTogglesMoveIdsBetweenTheBoxesByTheSnapshot) {
    // Area 12's snapshot: group 0 {3, 4}, group 1 {8}, group 2 {9}.
    for (const int32_t box : ace::kGroupBox) Type(box, "");
    ace::ToggleAdjacentArea(4);
    ace::ToggleAdjacentArea(8);
    // Area 40 is in none of the snapshot's groups and so goes to the box of group 2.
    ace::ToggleAdjacentArea(40);
    EXPECT_EQ(Box(ace::kGroup0Box), " 4,");
    EXPECT_EQ(Box(ace::kGroup1Box), " 8,");
    EXPECT_EQ(Box(ace::kGroup2Box), " 40,");
    ace::ToggleAdjacentArea(8);  // found: only removed
    EXPECT_EQ(Box(ace::kGroup1Box), "");

    Type(ace::kGroup3Box, " 40,");
    ace::TogglePostponedArea(40);  // in boxes 1057 and 1058: removed from both, added nowhere
    for (const int32_t box : ace::kGroupBox) EXPECT_EQ(Box(box).find("40"), std::string::npos) << box;
    ace::TogglePostponedArea(4);
    EXPECT_EQ(Box(ace::kGroup0Box), "");
    EXPECT_EQ(Box(ace::kGroup3Box), " 4,");
    ace::ToggleAdjacentArea(4);  // found in box 1058 only: back to its snapshot group
    EXPECT_EQ(Box(ace::kGroup0Box), " 4,");
    EXPECT_EQ(Box(ace::kGroup3Box), "");

    // With this pad bit held, 9 goes to the box of group 0 although its snapshot group is 2.
    pads[0].held = 0x40;
    ace::ToggleAdjacentArea(9);
    EXPECT_EQ(Box(ace::kGroup0Box), " 4, 9,");
    pads[0].held = 0;
}

TEST_F(AreaAdjacencyTest, WithoutAShownAreaTheSnapshotGroupIsTheFarGroup) {
    EXPECT_EQ(ace::GetSnapshotGroup(3), 0);
    EXPECT_EQ(ace::GetSnapshotGroup(8), 1);
    EXPECT_EQ(ace::GetSnapshotGroup(9), 2);
    // Area 3 suits this check because its snapshot group is 0, so a 2 can only come from the
    // fallback.
    ace::GetState().shownId = -1;
    EXPECT_EQ(ace::GetSnapshotGroup(3), 2);
}

TEST_F(AreaAdjacencyTest, AnAppendThatWouldPassTheBoxCapacityIsDropped) {
    // The text ends two characters below the limit, so the four of " 77," do not fit; the box
    // keeps its text with no part of the id added.
    std::string full(size_t(ace::kTextChars) - 2, '1');
    Type(ace::kGroup3Box, full);
    ace::TogglePostponedArea(77);
    EXPECT_EQ(Box(ace::kGroup3Box), full);
}

TEST_F(AreaAdjacencyTest, ShapeChangesCountFromAHundredthAndAdjacencyFromAnyEntryOrStart) {
    StageAreaTextRecord r = *Current();
    r.corners[2][0] += 0.005f;
    EXPECT_EQ(ace::IsShapeChanged(&r), 0);
    // Adds to the step before: 0.005 + 0.015 = 0.02, which is above a hundredth.
    r.corners[2][0] += 0.015f;
    EXPECT_EQ(ace::IsShapeChanged(&r), 1);
    r = *Current();
    // Ordered comparisons with NaN are false, so a plain "difference is larger" test would miss
    // it; it must still count as a change.
    r.corners[0][3] = std::nanf("");
    EXPECT_EQ(ace::IsShapeChanged(&r), 1);

    r = *Current();
    EXPECT_EQ(ace::IsAdjacencyChanged(&r), 0);
    r.groupStarts[10] = 50;  // not compared
    EXPECT_EQ(ace::IsAdjacencyChanged(&r), 0);
    r.groupStarts[3] = 2;
    EXPECT_EQ(ace::IsAdjacencyChanged(&r), 1);
    r = *Current();
    r.entries[r.entryCount] = 99;  // past the count
    EXPECT_EQ(ace::IsAdjacencyChanged(&r), 0);
    // Index 2 lies below the entry count of 4, so this difference counts, unlike the one just past
    // the end.
    r.entries[2] = 99;
    EXPECT_EQ(ace::IsAdjacencyChanged(&r), 1);
}

}  // namespace

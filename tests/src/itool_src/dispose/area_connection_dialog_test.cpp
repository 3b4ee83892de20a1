/*
 * Checks what the editor dialog shows: its frame, its set list, the boxes and composed line for
 * the current area, and the VRAM list drawn as debug text. The frame step fills the boxes when the
 * player has entered another area, and takes a snapshot the first time an area is shown. Edits
 * travel the other way: a typed corner reaches the record at once, while the group boxes are read
 * by the apply, which also renews the planes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "src/app/startup.h"
#include "tests/src/itool_src/dispose/area_editor_fixture.h"

namespace {

namespace ace = AreaConnectionEditor;
using zelk_test::AreaTextSpec;
using zelk_test::SetTextSpec;

// Each test opens the dialog itself, since the order of opening and loading is part of what is
// tested.
class AreaDialogTest : public zelk_test::AreaEditorTest {
protected:
    // Area 12 holds groups {3, 4}, {}, {9}; area 5 only itself; area 7 {12}.
    void Areas() {
        LoadAreas({AreaTextSpec::Square(12, 0, 10, 0, 10, {{3, 4}, {}, {9}}), AreaTextSpec::Square(5, 10, 20, 0, 10),
                   AreaTextSpec::Square(7, 20, 30, 0, 10, {{12}})},
                  {SetTextSpec{"Night", {}}, SetTextSpec{"RAIN_b", {}}});
    }
    // Clearing the debug lines first makes the counts in the tests those of a single update, not a
    // running total.
    void Frame() {
        font.ClearDebugLines();
        ace::Update();
    }
};

TEST_F(AreaDialogTest, OpeningBeforeTheStageTextLeavesTheSetListEmptyAndTheFirstFrameWithItFillsIt) {
    Click(ace::kChangeSetCheck);  // no dialog yet: nothing happens
    ace::Open();
    ASSERT_NE(Dialog(), nullptr);
    auto& dc = plat::window::dialog_control();
    EXPECT_EQ(dc.caption(Dialog()), Sjis("エリア接続情報"));
    EXPECT_EQ(dc.owner(Dialog()), GetMainWindowHandle());
    EXPECT_EQ(dc.instance(Dialog()), GetAppInstanceHandle());
    const plat::window::DialogTemplate frame = dc.frame(Dialog());
    EXPECT_EQ(frame.language, 1041);
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.y, 0);
    EXPECT_EQ(frame.width, 580);
    EXPECT_EQ(frame.height, 230);
    EXPECT_EQ(frame.style, 0x90c800c8u);
    EXPECT_EQ(frame.font.name, "MS Shell Dlg");
    EXPECT_EQ(frame.font.points, 8);
    EXPECT_EQ(frame.font.weight, 400);
    EXPECT_EQ(frame.font.charset, 1);
    EXPECT_TRUE(dc.visible(Dialog()));
    EXPECT_TRUE(dc.entries(Dialog(), ace::kSetList).empty());
    EXPECT_FALSE(dc.checked(Dialog(), ace::kChangeSetCheck));

    Areas();
    Click(ace::kChangeSetCheck);
    EXPECT_TRUE(dc.checked(Dialog(), ace::kChangeSetCheck));
    Frame();
    // The names were given as "Night" and "RAIN_b"; the list shows them in lower case, between the
    // default entry and the one for a new set. Filling the list also clears the check box,
    // although it was ticked just before.
    const std::vector<std::string> want = {Sjis("デフォルト"), "night", "rain_b", Sjis("新規作成")};
    EXPECT_EQ(dc.entries(Dialog(), ace::kSetList), want);
    EXPECT_EQ(dc.selection(Dialog(), ace::kSetList), 0);
    EXPECT_FALSE(dc.enabled(Dialog(), ace::kSetList));
    EXPECT_FALSE(dc.checked(Dialog(), ace::kChangeSetCheck));
}

TEST_F(AreaDialogTest, TheFrameStepShowsTheCurrentAreasGroupsCornersAndComposedLine) {
    Areas();
    ace::Open();
    StandAt(5, 5);
    Frame();
    EXPECT_EQ(Box(ace::kGroup0Box), "3, 4, ");
    EXPECT_EQ(Box(ace::kGroup1Box), "");
    EXPECT_EQ(Box(ace::kGroup2Box), "9, ");
    EXPECT_EQ(Box(ace::kGroup3Box), "");
    // The area's own number comes first, the first entry of each group carries a minus sign, and
    // an empty group is written as -999. Groups {3, 4}, {} and {9} give -3, 4, then -999, then -9,
    // and the empty fourth group is left out.
    EXPECT_EQ(Box(ace::kLineBox), "Adjacent:12, -3, 4, -999, -9, ");
    EXPECT_EQ(Box(ace::kCornerXBox[2]), "10.000000");
    EXPECT_EQ(Box(ace::kCornerZBox[1]), "10.000000");
    EXPECT_EQ(Box(ace::kCornerZBox[0]), "0.000000");

    StandAt(15, 5);  // area 5 lists only itself
    Frame();
    for (const int32_t box : ace::kGroupBox) EXPECT_EQ(Box(box), "") << box;
    EXPECT_EQ(Box(ace::kLineBox), "Adjacent:5, -999, ");
}

TEST_F(AreaDialogTest, TheComposedLineEndsEachGroupInOneCommaAndDropsTrailingEmptyGroups) {
    Areas();
    ace::Open();
    StandAt(5, 5);
    Frame();
    // The line takes over the typed text, spacing included, so "3, 4" is followed directly by -999
    // while "8, " keeps its trailing blank. A box with no number in it, such as "abc", counts as
    // empty.
    const struct {
        const char* boxes[4];
        const char* line;
    } cases[] = {
        {{"3, 4", "", "9", ""}, "Adjacent:12, -3, 4,-999, -9,"},
        {{"3, 4,", "", "", ""}, "Adjacent:12, -3, 4,"},
        {{"3, 4", "", "", ""}, "Adjacent:12, -3, 4,"},
        {{"", "", "", "8, "}, "Adjacent:12, -999, -999, -999, -8, "},
        {{"abc", "6", "", ""}, "Adjacent:12, -999, -6,"},
    };
    for (const auto& c : cases) {
        for (int g = 0; g < 4; ++g) Type(ace::kGroupBox[g], c.boxes[g]);
        EXPECT_EQ(Box(ace::kLineBox), c.line) << c.boxes[0] << "|" << c.boxes[1];
    }
}

TEST_F(AreaDialogTest, TheComposedLineStopsAtItsCapacity) {
    Areas();
    ace::Open();
    StandAt(5, 5);
    Frame();
    std::string many;
    // 800 times 5 characters makes 4000, more than the line can hold, so the result has to end at
    // exactly kTextChars.
    for (int i = 0; i < 800; ++i) many += "123, ";
    Type(ace::kGroup0Box, many);
    EXPECT_EQ(Box(ace::kLineBox).size(), size_t(ace::kTextChars));
}

TEST_F(AreaDialogTest, TheVramListColoursEachFigureAndSkipsOneAndBelow) {
    Areas();
    ace::Open();
    StandAt(5, 5);
    // The figures sit on and just past the limits: 100.0 has a colour of its own, 105.0 still
    // shares one with 100.5, and 105.1 gets the next.
    const struct {
        int32_t id;
        float figure;
        uint32_t colour;
    } cases[] = {{10, 99.2f, 0xffc8ffffu}, {11, 100.0f, 0xff00c8ffu}, {12, 100.5f, 0xff8080ffu},
                 {13, 105.0f, 0xff8080ffu}, {14, 105.1f, 0xff4040ffu}, {15, 50.0f, 0xffffffffu}};
    // Area 9 holds exactly 1.0 and must be skipped. That leaves six listed areas, plus the one
    // line that is drawn even with the list off.
    ace::GetState().vram[9] = 1.0f;
    for (const auto& c : cases) ace::GetState().vram[c.id] = c.figure;
    Frame();
    EXPECT_EQ(font.DebugLineCount(), 1) << "the list is off until its box is ticked";
    Click(ace::kVramListCheck);
    Frame();
    ASSERT_EQ(font.DebugLineCount(), 7);
    for (int i = 0; i < 6; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "ID %03d: VRAM %03.2f\n", cases[i].id, double(cases[i].figure));
        EXPECT_STREQ(font.DebugLineText(i), text);
        EXPECT_EQ(font.DebugLineState(i)->m_colour, cases[i].colour) << cases[i].figure;
        EXPECT_EQ(font.DebugLineState(i)->m_alpha, -1);
        EXPECT_EQ(font.DebugLineState(i)->m_size, 15);
    }
    EXPECT_EQ(font.DebugLineState(0)->m_x, 50);
    EXPECT_EQ(font.DebugLineState(0)->m_y, 50);
    EXPECT_EQ(font.DebugLineState(0)->m_align, 9);
    EXPECT_EQ(font.DebugLineText(6), Sjis("VRAM = 0.1％"));
    EXPECT_EQ(font.DebugLineState(6)->m_x, 0);
    EXPECT_EQ(font.DebugLineState(6)->m_y, 680);
    EXPECT_EQ(font.DebugLineState(6)->m_size, 18);
}

TEST_F(AreaDialogTest, TheFortyFirstListedAreaStartsASecondColumn) {
    Areas();
    ace::Open();
    StandAt(5, 5);
    Click(ace::kVramListCheck);
    for (int i = 0; i < 41; ++i) ace::GetState().vram[100 + i] = 50.0f;
    Frame();
    ASSERT_EQ(font.DebugLineCount(), 42);
    EXPECT_EQ(font.DebugLineState(39)->m_x, 50);
    // A column takes 40 lines. Index 40 is therefore the first of the next one, 160 further right
    // and back at the top.
    EXPECT_EQ(font.DebugLineState(40)->m_x, 210);
    EXPECT_EQ(font.DebugLineState(40)->m_y, 50);
}

TEST_F(AreaDialogTest, WalkingBackIntoAnAreaKeepsItsFirstSnapshotAndShowsItsPresentData) {
    Areas();
    ace::Open();
    StandAt(5, 5);
    Frame();
    ASSERT_EQ(Current()->number, 12);
    const StageAreaTextRecord first = *Current();
    StandAt(15, 5);
    Frame();
    StandAt(5, 5);
    Current()->entries[1] = 6;  // area 12 changed while the player was away
    Frame();
    EXPECT_EQ(Box(ace::kGroup0Box), "6, 4, ");
    const ace::Snapshot& snap = ace::GetState().snapshots[12];
    EXPECT_EQ(snap.taken, 1);
    // The snapshot still has 3 where the record now has 6, and IsAdjacencyChanged reports that
    // difference.
    EXPECT_EQ(snap.record.entries[1], first.entries[1]);
    EXPECT_EQ(ace::IsAdjacencyChanged(Current()), 1);
}

TEST_F(AreaDialogTest, ClosingAndOpeningAgainStartsWithoutSnapshotsListOrBusyFlag) {
    Areas();
    ace::Open();
    StandAt(5, 5);
    Click(ace::kVramListCheck);
    Click(ace::kVramColourCheck);
    Frame();
    ace::GetState().busy = 1;
    ace::Close();
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(ace::GetState().snapshots, nullptr);
    ace::Open();
    Frame();
    const ace::State& s = ace::GetState();
    EXPECT_EQ(s.vramList, 0);
    EXPECT_EQ(s.vramColour, 0);
    EXPECT_EQ(s.busy, 0);
    ASSERT_NE(s.snapshots, nullptr);
    // Area 12 is left out of the check because the frame just run has shown it and taken its
    // snapshot anew.
    for (int i = 0; i < ace::kAreaSlots; ++i)
        if (i != 12) { EXPECT_EQ(s.snapshots[i].taken, 0) << i; }
    EXPECT_EQ(font.DebugLineCount(), 1);
}

TEST_F(AreaDialogTest, EscapeAndTheCloseBoxLeaveTheDialogOpenWhileEnterApplies) {
    Areas();
    ace::Open();
    StandAt(5, 5);
    Frame();
    auto& dc = plat::window::dialog_control();
    dc.press_escape(Dialog());
    dc.press_close_box(Dialog());
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(dc.visible(Dialog()));
    Type(ace::kGroup1Box, "7");
    dc.press_enter(Dialog());
    // Groups {3, 4}, {7} and {9} after the own number 12 make five entries, with the 7 at index 3.
    EXPECT_EQ(Current()->entryCount, 5);
    EXPECT_EQ(Current()->entries[3], 7);
    EXPECT_EQ(ace::GetState().shownId, -1);
}

TEST_F(AreaDialogTest, RefillingTheCornerBoxesLeavesATypedCornerAtItsFullPrecision) {
    Areas();
    ace::Open();
    StandAt(5, 5);
    Frame();
    Type(ace::kCornerXBox[1], "0.1234567");
    const float typed = Current()->corners[1][0];
    plat::window::dialog_control().press_enter(Dialog());  // apply; the next frame fills the boxes again
    Frame();
    EXPECT_EQ(Box(ace::kCornerXBox[1]), "0.123457");
    // Compared exactly, not within a tolerance: reading back 0.123457 would change the float
    // slightly.
    EXPECT_EQ(Current()->corners[1][0], typed) << "the six decimals shown are not read back";
    EXPECT_EQ(ace::GetState().fillGuard, 0);
}

TEST_F(AreaDialogTest, EditedCornerBoxesReachTheRecordButTheFillingOfTheBoxesDoesNot) {
    Areas();
    ace::Open();
    StandAt(5, 5);
    Frame();
    const float planeBefore = Current()->planes[1][3];
    Type(ace::kCornerXBox[1], "-2.5");
    EXPECT_FLOAT_EQ(Current()->corners[1][0], -2.5f);
    EXPECT_FLOAT_EQ(Current()->planes[1][3], planeBefore) << "typing keeps the planes until the apply";
    Type(ace::kCornerZBox[3], "not a number");
    EXPECT_FLOAT_EQ(Current()->corners[3][2], 0.0f);
    // This fills the boxes without a frame step. The guard must be back at 0 afterwards, or later
    // typing would be taken for filling.
    ace::ShowShape(Current());
    EXPECT_EQ(Box(ace::kCornerXBox[1]), "-2.500000");
    EXPECT_EQ(ace::GetState().fillGuard, 0);
}

}  // namespace

/*
 * Works the area editor's buttons, boxes, lists and pad control on a small stage and checks what
 * they do to the current area's record, the editor state and the dialog. Areas lie side by side
 * along x, so a test picks the current area by moving the player. A frame step then fills the
 * boxes and records which area they show. That order matters, because the apply and the reset act
 * only on the area being shown.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/src/itool_src/dispose/area_editor_fixture.h"

namespace {

namespace ace = AreaConnectionEditor;
using zelk_test::AdjacencySpec;
using zelk_test::AreaTextSpec;
using zelk_test::SetTextSpec;

// The areas cover x 0 to 10, 10 to 20 and 20 to 30, with differing adjacency so that a result
// shows where it came from. The set "night" gives area 3 the single neighbour 7.
class AreaCommandsTest : public zelk_test::AreaEditorTest {
protected:
    void SetUp() override {
        AreaEditorTest::SetUp();
        // Area 3: entries 3, 4, 5, 6 with starts 1, 3, 4 (group 0 {4, 5}, group 1 {6}).
        LoadAreas({AreaTextSpec::Square(3, 0, 10, 0, 10, {{4, 5}, {6}}), AreaTextSpec::Square(4, 10, 20, 0, 10, {{9}}),
                   AreaTextSpec::Square(7, 20, 30, 0, 10, {{8}, {}, {}, {1}})},
                  {SetTextSpec{"night", {AdjacencySpec{3, {{7}}}}}});
        ace::Open();
    }
    // The player walks to the area's middle and a frame passes.
    void Visit(int32_t area) {
        const float x = area == 3 ? 5.0f : area == 4 ? 15.0f : 25.0f;
        StandAt(x, 5);
        ace::Update();
        ASSERT_EQ(Current()->number, area);
    }
    // The first entry is the area's own number, so group 0 starts at index 1. The starts are
    // compared from groupStarts[1] on: with {1, 3, 4}, group 0 is entries 1 and 2, and group 1 is
    // entry 3. Two equal starts in a row mean an empty group.
    void ExpectAdjacency(std::vector<int> entries, std::vector<int> starts) {
        const StageAreaTextRecord& r = *Current();
        ASSERT_EQ(r.entryCount, entries.size());
        for (size_t j = 0; j < entries.size(); ++j) EXPECT_EQ(r.entries[j], entries[j]) << j;
        for (size_t g = 0; g < starts.size(); ++g) EXPECT_EQ(r.groupStarts[g + 1], starts[g]) << g + 1;
    }
    static auto& Dc() { return plat::window::dialog_control(); }
};

TEST_F(AreaCommandsTest, HeldAdjacencyAppliedToAListedAreaSwapsItForTheHeldArea) {
    Visit(3);
    Click(ace::kHoldButton);
    Visit(4);
    Click(ace::kApplyHeldButton);
    // The held list {3, 4, 5, 6} already names area 4, so 4 goes to the front and the held area's
    // 3 takes the slot that 4 had. The group starts carry over unchanged.
    ExpectAdjacency({4, 3, 5, 6}, {1, 3, 4, 4});
    EXPECT_EQ(ace::GetState().shownId, -1);
    ace::Update();
    EXPECT_EQ(Box(ace::kGroup0Box), "3, 5, ");
    EXPECT_EQ(Box(ace::kGroup1Box), "6, ");
}

TEST_F(AreaCommandsTest, HeldAdjacencyAppliedToAnUnlistedAreaShiftsEveryEntryUp) {
    Visit(3);
    Click(ace::kHoldButton);
    Visit(7);
    Click(ace::kApplyHeldButton);
    // 7 is not among 3, 4, 5, 6, so it goes in front and the rest move up one slot. The count
    // stays 4, which drops the 6, and the starts stay too, so the groups become {3, 4} and {5}.
    ExpectAdjacency({7, 3, 4, 5}, {1, 3, 4, 4});
}

TEST_F(AreaCommandsTest, ApplyingTwicePassesTheFirstResultOn) {
    Visit(3);
    Click(ace::kHoldButton);
    Visit(4);
    Click(ace::kApplyHeldButton);
    Visit(7);
    Click(ace::kApplyHeldButton);
    // The first apply leaves {4, 3, 5, 6} as the held list, and shifting that for area 7 gives {7,
    // 4, 3, 5}. Were the original still held, the result would be {7, 3, 4, 5}.
    ExpectAdjacency({7, 4, 3, 5}, {1, 3, 4, 4});
}

TEST_F(AreaCommandsTest, ApplyHeldWritesNoFurtherThanTheRecordsSlots) {
    Visit(3);
    ace::State& s = ace::GetState();
    Click(ace::kHoldButton);
    s.held.entryCount = 200;  // a held record claiming more entries than it holds
    // The values start at 100 so that none equals 4, and the apply to area 4 takes the shifting
    // path. Slot k then holds 100 + k - 1, which gives 100 + kStageAreaEntries - 2 in the last
    // slot.
    for (uint32_t j = 0; j < kStageAreaEntries; ++j) s.held.entries[j] = uint8_t(100 + j);
    Visit(4);
    const int32_t numberBefore = Current()->number;
    Click(ace::kApplyHeldButton);
    EXPECT_EQ(Current()->entryCount, kStageAreaEntries);
    EXPECT_EQ(Current()->entries[0], 4);
    EXPECT_EQ(Current()->entries[kStageAreaEntries - 1], 100 + kStageAreaEntries - 2);
    EXPECT_EQ(Current()->number, numberBefore);
}

TEST_F(AreaCommandsTest, WithoutAHeldRecordOrCurrentAreaTheCommandsChangeNothing) {
    Visit(4);
    const StageAreaTextRecord before = *Current();
    Click(ace::kApplyHeldButton);
    EXPECT_EQ(std::memcmp(&before, Current(), sizeof before), 0);
    StandAt(-50, -50);
    ASSERT_EQ(Current(), nullptr);
    for (const int32_t id : {ace::kHoldButton, ace::kApplyHeldButton, ace::kApplyButton, ace::kResetButton}) Click(id);
    EXPECT_EQ(ace::GetState().heldFlag, 0);
}

TEST_F(AreaCommandsTest, ApplyReadsTheBoxesIntoTheRecordAndResetRestoresTheFirstShownState) {
    Visit(3);
    const StageAreaTextRecord first = *Current();
    Type(ace::kGroup1Box, "6, 11");
    Type(ace::kCornerXBox[0], "-1");
    Click(ace::kApplyButton);
    // Group 0's box was not touched and still reads 4, 5. The list is rebuilt as the own number,
    // 4, 5, then 6, 11, so group 1 runs from index 3 to 5 and the empty group after it starts at
    // 5.
    ExpectAdjacency({3, 4, 5, 6, 11}, {1, 3, 5, 5});
    EXPECT_FLOAT_EQ(Current()->corners[0][0], -1.0f);
    StageAreaTextRecord replanned = *Current();
    CFileStageArea::ComputeEdgePlanes(&replanned);
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(Current()->planes[k][c], replanned.planes[k][c]);
    // Reset acts only on the area the boxes show, and the apply has cleared that mark, so a frame
    // must show area 3 again first.
    ace::Update();
    Click(ace::kResetButton);
    EXPECT_EQ(std::memcmp(&first, Current(), sizeof first), 0);
    EXPECT_EQ(ace::GetState().shownId, -1);
}

TEST_F(AreaCommandsTest, ApplyAndResetLeaveAnAreaTheBoxesDoNotShow) {
    Visit(3);
    Type(ace::kGroup0Box, "44, ");
    StandAt(15, 5);  // into area 4, no frame step yet: the boxes still show area 3
    const StageAreaTextRecord before = *Current();
    Click(ace::kApplyButton);
    Click(ace::kResetButton);
    EXPECT_EQ(std::memcmp(&before, Current(), sizeof before), 0);
    ace::Update();
    EXPECT_EQ(Box(ace::kGroup0Box), "9, ");
}

TEST_F(AreaCommandsTest, ChoosingASetSelectsItsListAndNewSetAsksForAName) {
    Visit(3);
    Click(ace::kChangeSetCheck);
    EXPECT_TRUE(Dc().enabled(Dialog(), ace::kSetList));
    Dc().choose(Dialog(), ace::kSetList, 1);
    EXPECT_EQ(&stage->stageAreaText->AreasInUse(), &stage->stageAreaText->SpecialSet(0)->areas);
    EXPECT_EQ(stage->areaListChanged, 1);
    Visit(3);  // the stage takes area 3 again, now from the set's list
    EXPECT_EQ(Current(), &stage->stageAreaText->AreasInUse()[0]);
    EXPECT_EQ(Current()->entries[1], 7);

    Dc().choose(Dialog(), ace::kSetList, 0);
    EXPECT_EQ(&stage->stageAreaText->AreasInUse(), &stage->stageAreaText->DefaultAreas());
    EXPECT_TRUE(Dc().modal_dialogs_shown().empty());

    // The name dialog runs inside the choose call below, so its answers have to be lined up first.
    Dc().script_next_modal(ace::kNameDialogTemplate, [](plat::window::Dialog d) {
        Dc().type_text(d, ace::kNameBox, "rain");
        Dc().click(d, plat::window::kDlgIdOk);
    });
    Dc().choose(Dialog(), ace::kSetList, 2);
    ASSERT_EQ(Dc().modal_dialogs_shown(), std::vector<int32_t>{ace::kNameDialogTemplate});
    EXPECT_EQ(Dc().modal_owners().back(), static_cast<const void*>(Dialog()));
    // Naming a set does not switch to it: the default list stays in use, although the list box now
    // selects entry 2, where the typed name has replaced the new-set entry.
    EXPECT_EQ(&stage->stageAreaText->AreasInUse(), &stage->stageAreaText->DefaultAreas());
    const std::vector<std::string> want = {Sjis("デフォルト"), "night", "rain"};
    EXPECT_EQ(Dc().entries(Dialog(), ace::kSetList), want);
    EXPECT_EQ(Dc().selection(Dialog(), ace::kSetList), 2);

    Click(ace::kChangeSetCheck);
    EXPECT_FALSE(Dc().enabled(Dialog(), ace::kSetList));
}

TEST_F(AreaCommandsTest, ACancelledNameDialogKeepsTheNewSetEntry) {
    Click(ace::kChangeSetCheck);
    Dc().choose(Dialog(), ace::kSetList, 2);  // no script: the user presses Escape
    EXPECT_EQ(Dc().modal_dialogs_shown().size(), 1u);
    EXPECT_EQ(Dc().entries(Dialog(), ace::kSetList).back(), Sjis("新規作成"));
    EXPECT_EQ(&stage->stageAreaText->AreasInUse(), &stage->stageAreaText->DefaultAreas());
}

TEST_F(AreaCommandsTest, TheFocusedCornerFollowsThePadUntilTheFocusLeaves) {
    Visit(4);
    const float x = Current()->corners[1][0];
    const float z = Current()->corners[1][2];
    const float plane = Current()->planes[1][3];
    Dc().set_focus(Dialog(), ace::kCornerZBox[1]);
    EXPECT_EQ(ace::GetState().selectedVertex, 1);
    pads[0].held = 0x8000;
    for (int i = 0; i < 10; ++i) ace::Update();
    // Ten frames at 0.2 each move corner 1 from x 10 to 12. The tolerance allows for rounding in
    // the repeated float additions.
    EXPECT_NEAR(Current()->corners[1][0], x + 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Current()->corners[1][2], z);
    EXPECT_FLOAT_EQ(Current()->planes[1][3], plane) << "the planes wait for the apply";
    EXPECT_EQ(Box(ace::kCornerXBox[1]), std::to_string(Current()->corners[1][0]));
    pads[0].held = 0x1000 | 0x4000;  // up and left together
    ace::Update();
    EXPECT_NEAR(Current()->corners[1][0], x + 1.8f, 1e-4f);
    EXPECT_NEAR(Current()->corners[1][2], z - 0.2f, 1e-4f);
    Dc().set_focus(Dialog(), ace::kApplyButton);
    EXPECT_EQ(ace::GetState().selectedVertex, -1);
    const float after = Current()->corners[1][0];
    ace::Update();
    EXPECT_FLOAT_EQ(Current()->corners[1][0], after);
    pads[0].held = 0;
}

TEST_F(AreaCommandsTest, TheCheckBoxesFlipTheirFlagsAndASaveDuringASaveIsIgnored) {
    const struct {
        int32_t id;
        int32_t ace::State::*flag;
    } cases[] = {{ace::kVramColourCheck, &ace::State::vramColour},
                 {ace::kVramListCheck, &ace::State::vramList},
                 {ace::kLoadTimeColourCheck, &ace::State::loadTimeColour},
                 {ace::kLoadTimeDisplayCheck, &ace::State::loadTimeDisplay}};
    for (const auto& c : cases) {
        Click(c.id);
        EXPECT_EQ(ace::GetState().*c.flag, 1) << c.id;
        Click(c.id);
        EXPECT_EQ(ace::GetState().*c.flag, 0) << c.id;
    }
    Visit(3);
    ace::GetState().busy = 1;
    Click(ace::kSaveAllButton);
    Click(ace::kSaveSpecialButton);
    EXPECT_TRUE(plat::os::message_box_control().calls().empty());
    ace::GetState().busy = 0;
    Click(ace::kSaveAllButton);
    EXPECT_EQ(plat::os::message_box_control().calls().size(), 1u + 1u);  // the confirmation, then no folder
    // The flag must be cleared on the failing path as well, or no later save could start.
    EXPECT_EQ(ace::GetState().busy, 0);
}

TEST_F(AreaCommandsTest, ASaveClickedAgainWhileItsConfirmationIsShownRunsOnce) {
    Visit(3);
    Click(ace::kChangeSetCheck);
    Dc().choose(Dialog(), ace::kSetList, 1);  // "night": the special-set save asks too
    for (const int32_t button : {ace::kSaveAllButton, ace::kSaveSpecialButton}) {
        auto& boxes = plat::os::message_box_control();
        boxes.clear();
        // The callback runs while the first box is up, so its clicks arrive inside the outer save.
        // They are ignored only if the busy flag is set before the confirmation is shown.
        boxes.while_next_shown([] {
            Click(ace::kSaveAllButton);
            Click(ace::kSaveSpecialButton);
        });
        Click(button);
        int confirmations = 0;
        for (const plat::os::MessageBoxCall& box : boxes.calls()) confirmations += box.caption == Sjis("確認");
        EXPECT_EQ(confirmations, 1) << button;
        EXPECT_EQ(ace::GetState().busy, 0) << button;
    }
}

TEST_F(AreaCommandsTest, TheSweepButtonsStartAndStopTheirSweeps) {
    Click(ace::kVramSweepButton);
    EXPECT_EQ(ace::GetState().vramIndex, 0);
    // The VRAM sweep is running, so this click must not start a second one; the next click on the
    // VRAM button stops it.
    Click(ace::kLoadTimeButton);
    EXPECT_EQ(ace::GetState().loadTimeIndex, ace::kSweepIdle);
    Click(ace::kVramSweepButton);
    Click(ace::kWeaponCheckButton);
    EXPECT_EQ(ace::GetState().loadTimeIndex, 0);
    EXPECT_EQ(ace::GetState().weaponCheck, 1);
}

}  // namespace

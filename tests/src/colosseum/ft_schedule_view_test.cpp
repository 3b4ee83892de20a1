/*
 * Drives a standalone CActionFT_Schedule against two small layout projects and checks what the
 * player sees and hears: cues, slot icons, cursor picture, start button faces and the closing of
 * the frame. The fixture builds the frame and icon layouts, binds them to the schedule and leaves
 * it active and shown. Each test then writes a plan straight into the schedule, sets the cursor in
 * m_choice, calls Step or a notification by hand and reads the layout objects. No action manager
 * steps the schedule, so a changed field has no visible effect until such a call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/colosseum/fighter_training_main.h"
#include "src/colosseum/ft_dojo_screens.h"
#include "src/cse/layout.h"
#include "src/cse/training_icons.h"
#include "tests/src/colosseum/dojo_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/training_icon_layout.h"

namespace {
namespace ft_schedule_view_test {

// The dojo frame project: object 9 holds the icon anchors 22-26 and the cursor anchors 27-31, object 10 (the
// start button) its ready face 2 and not-ready face 3; the icon project one object per icon.
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> ScheduleProjects() {
    zelk_test::CsbProjectSpec frame = zelk_test::simple_csb(14, 6);
    frame.objects[9] = zelk_test::csb_tree({22, 23, 24, 25, 26, 27, 28, 29, 30, 31});
    // Assigning the tree replaced the whole object, animations included. Three are put back
    // because the hiding test expects index 2 to play.
    frame.objects[9].anims = zelk_test::simple_csb(1, 3).objects[0].anims;
    frame.objects[10] = zelk_test::csb_tree({2, 3});
    return {{"pjs_t_ikusei", frame}, {"pjs_t_ikusei_icon", zelk_test::TrainingIconLayoutSpec()}};
}

class FtScheduleView : public DojoTest {
protected:
    void SetUp() override {
        DojoTest::SetUp();
        Block().SetCurrentDisciple(1);
        // Ten turns used keeps the plan out of the final week, where the start button also demands
        // the tournament.
        Block().SetWord(1, kFdTurnsUsed, 10);
        for (int32_t f = 0; f < 9; ++f) Block().SetFacilityLevel(f, 0);
        // The layouts were constructed with the fixture, so their projects must be delivered here
        // before Setup can build objects from them.
        zelk_test::CseProjects::Pump();
        frame.Setup(0);
        icons.Setup(0);
        ASSERT_TRUE(frame.IsBuilt());
        ASSERT_TRUE(icons.IsBuilt());
        schedule = new CActionFT_Schedule(300, 8, 2, kActionNoParent);
        schedule->m_inactive = 0;
        schedule->m_hidden = 0;
        CCSEObjAll* bound[kFtBoundLayouts] = {};
        bound[kFtBindFrame] = &frame;
        bound[kFtBindIcon] = &icons;
        schedule->BindLayouts(bound);
    }
    void TearDown() override {
        // The schedule goes first, while the layouts bound to it still exist. If an assert stopped
        // SetUp early the pointer is null and the delete does nothing.
        delete schedule;
        DojoTest::TearDown();
    }
    // Writes four slot codes and the special item without the pairing rules of SetSlotMenu, so the
    // caller must pass a valid plan: 10 is empty, and road work 4 is followed by its continuation
    // 11.
    void Plan(std::vector<int32_t> slots, int32_t special) {
        for (int32_t i = 0; i < 4; ++i) schedule->m_slots[i] = slots[size_t(i)];
        schedule->m_special = special;
        // Shown again with this plan: every icon is rebuilt.
        schedule->OnVisibilityChanged(0, 0);
    }
    // Declared before the two layouts so that it is constructed before them and destroyed after
    // them.
    zelk_test::CseProjects projects{ScheduleProjects()};
    CCSEObjAll frame{"pjs_t_ikusei", 0};
    CCSEObjAll icons{"pjs_t_ikusei_icon", 0};
    CActionFT_Schedule* schedule = nullptr;
};

TEST_F(FtScheduleView, EveryChoiceHasItsCue) {
    FtInput decide;
    decide.decide = true;
    FtInput cancel;
    cancel.cancel = true;
    FtInput right;
    right.pressed = right.repeat = 0x80000000u;
    // Cursor 0-3 is a regular slot, 4 the special slot and 5 the start button. Cue 0x10003
    // accepts, 0x10000 refuses or cancels, and 0x10001 moves the cursor.
    struct Case { std::vector<int32_t> slots; int32_t special, cursor; FtInput in; uint32_t cue; bool decided; } cases[] = {
        {{0, 1, 2, 3}, 0, 5, decide, 0x10003, true},    // a full plan starts
        {{0, 1, 2, 10}, 0, 5, decide, 0x10000, false},  // an empty slot refuses
        {{0, 1, 2, 3}, 0, 2, decide, 0x10003, true},    // a slot opens its menu
        {{0, 1, 2, 3}, 0, 4, decide, 0x10003, true},
        {{0, 1, 2, 3}, 0, 1, cancel, 0x10000, false},
        {{0, 1, 2, 3}, 0, 1, right, 0x10001, false},
    };
    for (const Case& c : cases) {
        Plan(c.slots, c.special);
        schedule->m_choice = c.cursor;
        // Cleared for each case: the third and fourth rows expect the same cue and decision, so
        // leftovers from one would let the other pass with nothing done.
        schedule->m_decided = 0;
        schedule->m_lastCue = 0;
        schedule->Step(c.in);
        EXPECT_EQ(schedule->m_lastCue, c.cue) << c.cursor;
        EXPECT_EQ(schedule->m_decided != 0, c.decided) << c.cursor;
    }
}

TEST_F(FtScheduleView, IconsFollowTheSlotsAndTheirFacilityLevels) {
    Block().SetFacilityLevel(4, 1);
    Plan({4, 11, 10, 6}, 10);
    // SetSlotMenu writes at the cursor, so slot 0 receives the road work and slot 1 its
    // continuation.
    schedule->m_choice = 0;
    schedule->SetSlotMenu(4);
    ASSERT_NE(schedule->m_icons[0], nullptr);
    EXPECT_EQ(schedule->m_icons[0]->GetIndex(), TrainingMenuIconObject(kTrainingIconRegular, 4, kTrainingIconSlot));
    EXPECT_FALSE(schedule->m_icons[0]->IsHidden());
    EXPECT_EQ(zelk_test::ShownTrainingIconMarks(schedule->m_icons[0]), 0b010);  // level 1's mark alone
    // No icon for the continuation, the empty slot or the empty special slot.
    EXPECT_EQ(schedule->m_icons[1], nullptr);
    EXPECT_EQ(schedule->m_icons[2], nullptr);
    EXPECT_EQ(schedule->m_icons[4], nullptr);
    // Icons sit on their own anchors.
    ASSERT_NE(schedule->m_icons[3], nullptr);
    EXPECT_NE(schedule->m_icons[0]->m_x, schedule->m_icons[3]->m_x);
    // The special icon is entry 4 whatever the cursor; it is still on slot 0 here.
    schedule->SetSpecialMenu(8);
    ASSERT_NE(schedule->m_icons[4], nullptr);
    EXPECT_EQ(schedule->m_icons[4]->GetIndex(), TrainingMenuIconObject(kTrainingIconSpecial, 8, kTrainingIconSlot));
    // A normal menu over the road work drops the continuation's pairing and the wide icon.
    schedule->SetSlotMenu(2);
    EXPECT_EQ(schedule->m_icons[0]->GetIndex(), TrainingMenuIconObject(kTrainingIconRegular, 2, kTrainingIconSlot));
}

TEST_F(FtScheduleView, TheCursorPictureAndTheStartFaceFitThePosition) {
    CSEObj* normal = frame.GetObj(11);
    CSEObj* wide = frame.GetObj(12);
    CSEObj* start = frame.GetObj(13);
    CSEObj* button = frame.GetObj(10);
    // Road work spans two slots and takes the wide cursor. A continuation counts as filled, so {4,
    // 11, 2, 3} is ready, while a 10 in a slot or as the special item is not.
    struct Case { std::vector<int32_t> slots; int32_t special, cursor; CSEObj* shown; bool ready; } cases[] = {
        {{4, 11, 2, 3}, 0, 0, wide, true}, {{4, 11, 2, 3}, 0, 2, normal, true}, {{4, 11, 2, 3}, 0, 4, normal, true},
        {{4, 11, 2, 10}, 0, 5, start, false}, {{0, 1, 2, 3}, 10, 5, start, false},
    };
    for (const Case& c : cases) {
        Plan(c.slots, c.special);
        schedule->m_choice = c.cursor;
        schedule->Step({});
        for (CSEObj* obj : {normal, wide, start}) EXPECT_EQ(obj->IsHidden(), obj != c.shown) << c.cursor;
        // A node key holds the object in its high half and the node in its low half: 0xA0002 is
        // object 10, node 2. The two checks together require exactly one face to be showing.
        EXPECT_EQ((button->FindNode(0xA0002)->flags & kCseNodeForcedHidden) == 0, c.ready) << c.cursor;
        EXPECT_EQ((button->FindNode(0xA0003)->flags & kCseNodeForcedHidden) != 0, c.ready) << c.cursor;
    }
    // Positions 0-4 take the cursor anchors, in front.
    Plan({0, 1, 2, 3}, 0);
    schedule->m_choice = 1;
    schedule->Step({});
    const float x1 = normal->m_x;
    schedule->m_choice = 2;
    schedule->Step({});
    EXPECT_NE(normal->m_x, x1);
    EXPECT_EQ(normal->m_priority, 0x9000);
    // Leaving for the farm menu fades the cursor out; handing over to a menu list keeps it.
    schedule->m_inactive = 1;
    // Setting the field notifies nobody, so the change is announced by hand.
    schedule->OnActiveChanged();
    EXPECT_EQ(normal->m_animId, 4);
}

TEST_F(FtScheduleView, HidingClosesTheFrameAndHidesIconsAndTheStartButton) {
    // With no 10 or 11 in the plan, all five entries of m_icons hold an icon, which the loops
    // below rely on when they dereference them.
    Plan({0, 1, 2, 3}, 0);
    schedule->SetSpecialMenu(1);
    // The second argument is the hidden state: 1 closes the view and 0 shows it again.
    schedule->OnVisibilityChanged(0, 1);
    for (CSEObj* icon : schedule->m_icons) {
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->IsHidden());
    }
    EXPECT_TRUE(frame.GetObj(10)->IsHidden());
    EXPECT_EQ(frame.GetObj(9)->m_animIndex, 2);
    schedule->OnVisibilityChanged(0, 0);
    for (CSEObj* icon : schedule->m_icons) EXPECT_FALSE(icon->IsHidden());
    EXPECT_FALSE(frame.GetObj(10)->IsHidden());
}

}  // namespace ft_schedule_view_test
}  // namespace

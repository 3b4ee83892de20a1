/*
 * Runs the massage point card against a hand-built scenario, layout and pad, and checks its stamp
 * counter, stamp objects, trophy bit and the talk it releases. Each test sets the counter, creates
 * the card, then advances it one frame at a time until the state it wants. The paths seen are 3 to
 * 5 to 6 when a place is free and 4 to 5 to 6 when the card is full. Counter, save and trophy bits
 * are reached through globals, so the fixture installs them before a card exists and every case
 * sets its own count.
 */
#include "src/minigame/03Massage/mssg_point_card.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/input_device_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/scenario_state_writer.h"

namespace {

// The card (item 0) with its ten places, nodes 18 to 27, node n at (10 n, 5 n); the stamp template (item 1).
zelk_test::CsbProjectSpec PointCardLayout() {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(2);
    spec.objects[0] = zelk_test::csb_tree({18, 19, 20, 21, 22, 23, 24, 25, 26, 27});
    return spec;
}

class MassagePointCard : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &actions;
        g_pSaveData = &save;
        // A global that outlives the fixture, so a bit set by an earlier test would still be
        // there.
        g_UnlockedTrophies = 0;
        zelk_test::ScenarioStateDesc d;
        d.groups.push_back({"MAIN", {"START"}});
        d.counters = {{"STAMPS", 0, 99}};
        d.namedFlags.assign(4, {0, 0});
        // Sized so that index kMssgStampCounter exists. Its entry leads to counter 0, the one Open
        // sets, which is why StampCount reads back the value given to Open.
        d.namedCounters.assign(kMssgStampCounter + 1, {0, 0});
        image = zelk_test::write_scenario_state(d);
        ASSERT_NE(CScenarioState::CreateFromImage(image.data(), uint32_t(image.size())), nullptr);
        context = vqd::g_library_context;
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
    }
    void TearDown() override {
        // Actions go first, while the input manager, scenario state and save they were created
        // with still exist; the globals are cleared last.
        actions.DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        CScenarioState::Destroy();
        g_pSaveData = nullptr;
        g_pActionManager = nullptr;
    }
    // One card update with the confirm button pressed on pad 0 (or nothing pressed).
    void Frame(CActionMssgPointCard* card, bool confirm) {
        // Held and pressed are both set again on every confirming call, so a run of such frames
        // acts as a new press each time and the card takes the first one it is ready for.
        pads[0].held = pads[0].pressed = confirm ? 1u << ConfirmButtonIndex : 0u;
        g_pInputDeviceManager->PreUpdate();
        card->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    // Sets the count before creating the card, then pumps the fake layout project so that it is
    // served before the first Frame. Gives null if creation fails or yields another type, so
    // callers assert on it.
    CActionMssgPointCard* Open(int32_t stamps) {
        CScenarioState::SetCounter(0, stamps);
        auto* card = dynamic_cast<CActionMssgPointCard*>(CreateAction(kActionIdMssgPointCard, nullptr));
        zelk_test::CseProjects::Pump();
        return card;
    }

    CActionManager actions;
    CSaveData save;
    std::vector<uint8_t> image;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    zelk_test::CseProjects projects{{{"pjs_mg_massage_pointcard", PointCardLayout()}}};
};

// With a place free, the confirm raises the counter by one; with ten or more stamps the card goes
// through state 4 and the count stays as it was.
TEST_F(MassagePointCard, AConfirmStampsAFreePlaceAndAFullCardOnlyCloses) {
    struct Case {
        int32_t stamps;
        int32_t confirmState;  // the state the confirm is taken in
        int32_t after;
        // Stamp objects at the end, limited by the ten places: a count of 12 stays 12 but shows
        // only 10.
        int32_t clones;
    };
    for (const Case c : {Case{0, 3, 1, 1}, Case{9, 3, 10, 10}, Case{10, 4, 10, 10}, Case{12, 4, 12, 10}}) {
        CActionMssgPointCard* card = Open(c.stamps);
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(CActionMssgPointCard::StampCount(), c.stamps);
        int32_t framesInConfirmState = 0;
        // The limit of 200 ends the loop if the card never reaches state 5, and the assertion
        // below then fails.
        for (int32_t f = 0; f < 200 && card->m_state != 5; ++f) {
            // Counted before the update, so the frame that takes the confirm is included: frames 0
            // to 16 give 17.
            if (card->m_state == c.confirmState) ++framesInConfirmState;
            Frame(card, true);
        }
        ASSERT_EQ(card->m_state, 5) << c.stamps;
        // Pressed from the first frame: taken on frame 16 of the stamping state, after 15 of the full one.
        EXPECT_EQ(framesInConfirmState, c.confirmState == 3 ? 17 : 16) << c.stamps;
        EXPECT_EQ(CActionMssgPointCard::StampCount(), c.after) << c.stamps;
        int32_t clones = 0;
        for (CSEObj* stamp : card->m_stamps) clones += stamp != nullptr ? 1 : 0;
        EXPECT_EQ(clones, c.clones) << c.stamps;
        for (int32_t f = 0; f < 5; ++f) Frame(card, false);
        EXPECT_EQ(card->m_state, 6) << "closed after five frames";
        card->DestroyNow();
    }
}

// The bit depends on the count after stamping: 3 becomes 4 and leaves it clear, 4 becomes 5 and
// sets it, 8 becomes 9 and sets it too.
TEST_F(MassagePointCard, TheTrophyFollowsTheFifthStampAndEveryLaterOne) {
    struct Case {
        int32_t stamps;
        bool trophy;
    };
    for (const Case c : {Case{3, false}, Case{4, true}, Case{8, true}}) {
        // Cleared per case, or the bit set by the second case would let the third pass by itself.
        g_UnlockedTrophies = 0;
        CActionMssgPointCard* card = Open(c.stamps);
        ASSERT_NE(card, nullptr);
        for (int32_t f = 0; f < 200 && card->m_state != 5; ++f) Frame(card, true);
        EXPECT_EQ(((g_UnlockedTrophies >> kMssgStampTrophy) & 1u) != 0, c.trophy) << c.stamps;
        card->DestroyNow();
    }
}

TEST_F(MassagePointCard, WithoutAConfirmTheCardWaits) {
    CActionMssgPointCard* card = Open(2);
    ASSERT_NE(card, nullptr);
    for (int32_t f = 0; f < 300; ++f) Frame(card, false);
    EXPECT_EQ(card->m_state, 3);
    // The new stamp is already visible, but the counter rises only with the confirm.
    EXPECT_EQ(CActionMssgPointCard::StampCount(), 2);
    // Indices start at 0: two earlier stamps fill 0 and 1, the new one is 2, and 3 stays empty.
    ASSERT_NE(card->m_stamps[2], nullptr);
    EXPECT_FALSE(card->m_stamps[2]->IsHidden()) << "the new stamp is pressed on";
    EXPECT_EQ(card->m_stamps[3], nullptr);
}

TEST_F(MassagePointCard, TheNewStampLandsOnItsPlaceAndTheWaitingTalkGoesOnOnceTheCardHasClosed) {
    CCCC* conversation = zelk_test::BareConversation([] { return CreateAction(kCCCCActionId, nullptr); });
    ASSERT_NE(conversation, nullptr);
    CMsgPlay talk;
    conversation->talkPlayer = &talk;
    struct Case {
        int32_t stamps;
        uint32_t place;  // the node the new stamp lands on
    };
    for (const Case c : {Case{0, 18}, Case{3, 21}, Case{9, 27}}) {
        talk.releaseFlag = 0;
        CActionMssgPointCard* card = Open(c.stamps);
        ASSERT_NE(card, nullptr);
        // Waits a few frames into state 3, so that the stamp's position is read after it has
        // landed.
        for (int32_t f = 0; f < 40 && !(card->m_state == 3 && card->m_frameCount > 5); ++f) Frame(card, false);
        ASSERT_EQ(card->m_state, 3) << c.stamps;
        CSEObj* stamp = card->m_stamps[c.stamps];
        ASSERT_NE(stamp, nullptr);
        EXPECT_FALSE(stamp->IsHidden());
        CSEObj* place = card->m_layout->GetObj(0);
        float at[2] = {};
        // The node's position is read from the array only after Evaluate. Place n is node 18 + n,
        // so three earlier stamps put the new one on node 21, and the stamp's own coordinates are
        // relative to m_stampBase.
        place->AttachNodePosition(c.place, at, 1);
        place->Evaluate();
        EXPECT_FLOAT_EQ(stamp->m_x, at[0] - card->m_stampBase[0]) << c.stamps;
        EXPECT_FLOAT_EQ(stamp->m_y, at[1] - card->m_stampBase[1]) << c.stamps;
        for (int32_t f = 0; f < 40 && card->m_state != 5; ++f) Frame(card, true);
        ASSERT_EQ(card->m_state, 5);
        EXPECT_EQ(talk.releaseFlag, 0) << "the talk waits while the card closes";
        for (int32_t f = 0; f < 5; ++f) Frame(card, false);
        EXPECT_EQ(card->m_state, 6);
        EXPECT_EQ(talk.releaseFlag, 1) << c.stamps;
        card->DestroyNow();
    }
    // The talk is a local of this test, while the conversation is left for TearDown, so the
    // pointer is dropped before the talk goes away.
    conversation->talkPlayer = nullptr;
}

}  // namespace

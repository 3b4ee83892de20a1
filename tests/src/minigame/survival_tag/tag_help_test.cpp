/*
 * Runs the survival tag help action and the button that opens it against the fixture's live game.
 * A test creates the help by its action id, drives it with direct Draw and Update calls or whole
 * manager frames, and judges it by the quads it draws, its active field and the manager's game
 * mode. The tests share global state, namely the current scene pass, two scenario flags and the
 * pad slot of the game's listener, so the two fixture classes put these back before the game is
 * torn down. Kills go through the destroy queue, so an action disappears from lookup only after a
 * flush or a further frame.
 */
#include "src/minigame/survival_tag/tag_help.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/action/action_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_play.h"
#include "src/msg/scenario_state.h"
#include "src/scene/scene_pass.h"
#include "src/file/file_texture.h"
#include "src/sixaxis_slot.h"
#include "tests/support/drawn_quads.h"
#include "port/button_assignment.h"
#include "tests/src/minigame/survival_tag/tag_game_fixture.h"

namespace {

// Both names serve as byte-exact keys, so the escaped bytes must stay as they are: the same
// constant sets a flag in a test and clears it in TearDown.
constexpr const char kTagGreeting[] =
    "ONIGOKKO_\x83\x51\x81\x5B\x83\x80\x83\x7D\x83\x58\x83\x5E\x81\x5B\x8A\x4A\x8E\x6E\x88\xA5\x8E\x41";
constexpr const char kTagComplete[] = "ONIGOKKO_\x83\x52\x83\x93\x83\x76\x83\x8A\x81\x5B\x83\x67";

class TagHelp : public zelk_test::TagGameTest {
protected:
    // The flags and the pass go back first, while the fixture's save data and actions are still in
    // place; the base TearDown then destroys the actions and restores the save pointer.
    void TearDown() override {
        SetScenarioFlagByName(kTagGreeting, 0);
        SetScenarioFlagByName(kTagComplete, 0);
        SceneCameras.currentPass = savedPass;
        TagGameTest::TearDown();
    }
    // The colours of the quads the help draws in pass 22 (the first corner's colour of each).
    std::vector<uint32_t> DrawnColours(CActionSurvivalTagHelp* help) {
        // The pass stays at 22 after the call; TearDown puts the old one back.
        SceneCameras.currentPass = 22;
        std::vector<uint32_t> colours;
        for (const zelk_test::TagQuad& q : zelk_test::CaptureTagQuads([&] { help->Draw(); })) colours.push_back(q.colour);
        return colours;
    }
    // Initialised when the fixture object is built, before SetUp or a test can change the pass.
    int32_t savedPass = SceneCameras.currentPass;
};

TEST_F(TagHelp, TheFirstHelpIsOpaqueLaterOnesAreDimmed) {
    // The cast gives null both when nothing was created and when the action is of another type, so
    // the assert below covers both.
    auto* first = dynamic_cast<CActionSurvivalTagHelp*>(CreateAction(survival_tag::kHelpActionId, nullptr));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->active, 1);
    // No help picture loaded: the backdrop alone.
    EXPECT_EQ(DrawnColours(first), (std::vector<uint32_t>{survival_tag::kHelpBackdropOpaque}));
    // The first help has to go before the second is created under the same id; its pointer is not
    // used again.
    first->DestroyNow();
    auto* later = dynamic_cast<CActionSurvivalTagHelp*>(CreateAction(survival_tag::kHelpActionId, nullptr));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->opaque, 0);
    EXPECT_EQ(DrawnColours(later), (std::vector<uint32_t>{survival_tag::kHelpBackdropDim}));
    // Without the game the help draws nothing and closes itself.
    tag->DestroyNow();
    EXPECT_TRUE(DrawnColours(later).empty());
    // The help is updated directly, so its active field can be read before a queue flush deletes
    // it.
    later->Update();
    EXPECT_EQ(later->active, 0);
}

// Opening needs the greeting flag set, the completion flag clear and the game present. The steps
// change one condition at a time.
TEST_F(TagHelp, TheHelpButtonWaitsForTheGreetingAndStopsAtTheEnd) {
    EXPECT_EQ(CActionSurvivalTagHodan::CanOpenHelp(), 0);
    SetScenarioFlagByName(kTagGreeting, 1);
    EXPECT_EQ(CActionSurvivalTagHodan::CanOpenHelp(), 1);
    SetScenarioFlagByName(kTagComplete, 1);
    EXPECT_EQ(CActionSurvivalTagHodan::CanOpenHelp(), 0);
    // Clearing the completion flag makes opening possible again, so the last check can fail only
    // through the missing game.
    SetScenarioFlagByName(kTagComplete, 0);
    tag->DestroyNow();
    EXPECT_EQ(CActionSurvivalTagHodan::CanOpenHelp(), 0);
}

// The open help holds the game in its own mode; closing it gives back the mode the game was in.
TEST_F(TagHelp, TheHelpHoldsItsGameModeWhileOpen) {
    manager->UpdateGameModes();
    const uint32_t before = manager->m_gameMode;
    // If the game were already in mode 16, the checks below could not tell the help's mode from
    // the old one.
    ASSERT_NE(before, 16u);
    auto* help = dynamic_cast<CActionSurvivalTagHelp*>(CreateAction(survival_tag::kHelpActionId, nullptr));
    ASSERT_NE(help, nullptr);
    manager->UpdateGameModes();
    EXPECT_EQ(manager->m_gameMode, 16u);
    // Taken while the help holds its mode, so closing must bring the depth down by exactly one.
    const int32_t depth = manager->m_modeDepth;
    help->Update();
    manager->UpdateGameModes();
    EXPECT_EQ(manager->m_gameMode, 16u) << "held while it stays open";
    // Kill only queues the removal; the flush carries it out, and the mode update after it finds
    // the help gone.
    help->Kill();
    manager->FlushDestroyQueue();
    manager->UpdateGameModes();
    EXPECT_EQ(manager->m_gameMode, before);
    EXPECT_EQ(manager->m_modeDepth, depth - 1);
}

TEST_F(TagHelp, TheRulePictureSpansTheScreenWidthAtAQuarterOfItsHeight) {
    zelk_test::ScopedBatchList display;  // 16:9: sizes reach the list unmapped
    // The picture is marked as loaded by hand, with texture handle 4, so no file is read.
    m->resources->helpPicture->loaded = true;
    m->resources->helpPicture->result = 1;
    m->resources->helpPicture->texture = 4;
    auto* help = dynamic_cast<CActionSurvivalTagHelp*>(CreateAction(survival_tag::kHelpActionId, nullptr));
    ASSERT_NE(help, nullptr);
    SceneCameras.currentPass = 22;
    const std::vector<zelk_test::TagQuad> quads = zelk_test::CaptureTagQuads([&] { help->Draw(); });
    ASSERT_EQ(quads.size(), 2u) << "the picture, then the backdrop";
    // The drawn record holds the handle plus one: handle 4 appears as 5.
    EXPECT_EQ(quads[0].texture, uint16_t(4 + 1));
    // With a width of zero the ratio checks below would pass on an empty picture.
    EXPECT_GT(quads[0].width, 0.0f);
    EXPECT_FLOAT_EQ(quads[0].width, quads[1].width) << "as wide as the screen";
    EXPECT_FLOAT_EQ(quads[0].height, quads[0].width / 4.0f);
    EXPECT_EQ(quads[1].colour, survival_tag::kHelpBackdropOpaque);
}

// The game's pad slot, its pressed buttons set by the test.
class TagHelpPad : public TagHelp {
protected:
    void SetUp() override {
        TagHelp::SetUp();
        listener = m->resources->listener;
        ASSERT_NE(listener, nullptr);
        savedSlot = listener->m_slot;
        // The pad is a member of this fixture, so the listener must not keep pointing at it;
        // TearDown restores the old slot before the game goes.
        listener->m_slot = &pad;
    }
    void TearDown() override {
        listener->m_slot = savedSlot;
        TagHelp::TearDown();
    }
    CSIXAXISSlot pad;
    CSIXAXISListener* listener = nullptr;
    CInputDeviceSlot* savedSlot = nullptr;
};

TEST_F(TagHelpPad, TheCancelButtonClosesTheHelp) {
    auto* help = dynamic_cast<CActionSurvivalTagHelp*>(CreateAction(survival_tag::kHelpActionId, nullptr));
    ASSERT_NE(help, nullptr);
    pad.m_state.pressed = survival_tag::kHelpButton;  // not the cancel button
    help->Update();
    EXPECT_EQ(help->active, 1);
    // Pressed buttons are a bit mask. The index is cut to 0 to 31 to keep the shift inside 32
    // bits, so index 33 would select bit 1.
    pad.m_state.pressed = 1u << (CancelButtonIndex & 31);
    help->Update();
    EXPECT_EQ(help->active, 0);
    // Closing clears the active field at once, but lookup by id finds nothing only after this
    // flush, so the field is checked first.
    manager->FlushDestroyQueue();
    EXPECT_EQ(GetActionById(survival_tag::kHelpActionId), nullptr) << "it kills itself";
}

TEST_F(TagHelpPad, TheHelpButtonOpensTheHelpOnceTheGameMasterHasGreeted) {
    auto* hodan = GetTagAlertAction();
    ASSERT_NE(hodan, nullptr);
    pad.m_state.pressed = survival_tag::kHelpButton;
    hodan->Update();
    EXPECT_EQ(GetActionById(survival_tag::kHelpActionId), nullptr) << "before the greeting";
    SetScenarioFlagByName(kTagGreeting, 1);
    m->firstHelpPending = 0;  // the game has opened its own help
    // The greeting is set now, so the wrong button is what keeps the help closed here.
    pad.m_state.pressed = 1u << (CancelButtonIndex & 31);
    hodan->Update();
    EXPECT_EQ(GetActionById(survival_tag::kHelpActionId), nullptr) << "another button";
    pad.m_state.pressed = survival_tag::kHelpButton;
    hodan->Update();
    auto* help = dynamic_cast<CActionSurvivalTagHelp*>(GetActionById(survival_tag::kHelpActionId));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->opaque, 0) << "the player's help is dimmed";
}

// A conversation on screen keeps the help button from opening the help; it opens once the talk is over.
TEST_F(TagHelpPad, TheHelpButtonIsRefusedDuringAConversation) {
    auto* hodan = GetTagAlertAction();
    ASSERT_NE(hodan, nullptr);
    auto* talk = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId));
    ASSERT_NE(talk, nullptr);
    SetScenarioFlagByName(kTagGreeting, 1);
    m->firstHelpPending = 0;
    CMsgPlay conversation;
    // Any conversation object will do to make the talk look busy. It lives on the stack, so the
    // pointer is cleared before the test ends.
    talk->talkPlayer = &conversation;
    pad.m_state.pressed = survival_tag::kHelpButton;
    hodan->Update();
    talk->talkPlayer = nullptr;
    EXPECT_EQ(GetActionById(survival_tag::kHelpActionId), nullptr) << "refused while talking";
    // The pressed mask was left unchanged, so the end of the talk alone makes the difference.
    hodan->Update();
    EXPECT_NE(GetActionById(survival_tag::kHelpActionId), nullptr) << "opened after the talk";
}

}  // namespace

// Through the manager's frame: the help holds its own mode and goes on stepping in it, so a cancel there
// closes it and gives the mode back.
TEST_F(TagHelpPad, UnderItsOwnModeTheHelpStepsAndItsCancelClosesIt) {
    manager->RunFrame();
    const uint32_t before = manager->m_gameMode;
    ASSERT_NE(before, 16u);
    auto* help = dynamic_cast<CActionSurvivalTagHelp*>(CreateAction(survival_tag::kHelpActionId, nullptr));
    ASSERT_NE(help, nullptr);
    manager->RunFrame();
    ASSERT_EQ(manager->m_gameMode, 16u);
    pad.m_state.pressed = 1u << (CancelButtonIndex & 31);
    manager->RunFrame();
    // The press lasts one frame. The active field is read before the next frame, in which the help
    // is removed; the mode is checked one frame later still.
    pad.m_state.pressed = 0;
    EXPECT_EQ(help->active, 0) << "it steps in the mode it holds";
    manager->RunFrame();
    EXPECT_EQ(GetActionById(survival_tag::kHelpActionId), nullptr);
    manager->RunFrame();
    EXPECT_EQ(manager->m_gameMode, before);
}

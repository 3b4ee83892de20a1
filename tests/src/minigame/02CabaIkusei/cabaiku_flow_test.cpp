// The club-training game as the minigame factory makes it: the action, its office and the office menu,
// driven frame by frame with pad input on a built office layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/base/library_context.h"
#include "engine/system/par_archive.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_fade_length.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_hostess_variant.h"
#include "src/file/file_cabaiku.h"
#include "src/input_device_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"
#include "src/minigame/02CabaIkusei/cabaiku_cse.h"
#include "src/minigame/02CabaIkusei/cabaiku_edit_human.h"
#include "src/minigame/02CabaIkusei/cabaiku_editor.h"
#include "src/minigame/02CabaIkusei/cabaiku_office.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/minigame/02CabaIkusei/mini02_caba_ikusei.h"
#include "src/motion/motion_manager.h"
#include "src/human_draw_pass.h"
#include "src/mesh_human.h"
#include "src/msg/ccc.h"
#include "src/scene/draw_node.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/sixaxis_slot.h"
#include "tests/src/minigame/02CabaIkusei/cabaiku_fixture.h"
#include "tests/support/bare_conversation.h"
#include "tests/support/cabaiku_table_writer.h"
#include "tests/support/cse_projects.h"
#include "tests/support/csb_writer.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"

namespace {

using cabaiku_test::CabaikuTest;
using namespace cabaiku_block;

class CabaikuGame : public CabaikuTest {
protected:
    void SetUp() override {
        savedManager = g_pActionManager;
        g_pActionManager = &actions;
        CabaikuTest::SetUp();
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        Flag(650);
        Flag(953);
        Girl().Set(kRankAt, 20);
        Girl().Set(kRegularsAt, 95);
        girlDef = zelk_test::write_cabaiku_girl_def({{{"h0", "5000", "2000"}}});
        dressup = zelk_test::write_cabaiku_dressup_value({{"EYEBLOW", "10", "20", "30", "1", {"1", "2", "3", "4"}}});
    }
    void TearDown() override {
        actions.DestroyAll();  // the club-training manager is an action here: the manager deletes it
        manager = nullptr;
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        CabaikuTest::TearDown();
        g_pActionManager = savedManager;
    }
    CActionMini02CabaIkusei* Open() {
        auto* game = dynamic_cast<CActionMini02CabaIkusei*>(CreateAction(kMini02CabaIkuseiActionId, nullptr));
        if (game == nullptr || game->GetOffice() == nullptr) return nullptr;
        zelk_test::CseProjects::Pump();  // the layout loads; the tables' own files are not there
        Deliver(game->GetOffice()->GetGirlDef(), girlDef);
        Deliver(game->GetOffice()->GetDressupValues(), dressup);
        return game;
    }
    // One update with these buttons pressed on pad 0; the next frame releases them.
    void Frame(CActionMini02CabaIkusei* game, uint32_t buttons = 0) {
        pads[0].held = pads[0].pressed = buttons;
        g_pInputDeviceManager->PreUpdate();
        game->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
        g_pInputDeviceManager->PreUpdate();
    }
    void Frames(CActionMini02CabaIkusei* game, int32_t n) {
        for (int32_t i = 0; i < n; ++i) Frame(game);
    }
    static uint32_t Decide() { return 1u << ConfirmButtonIndex; }

    CActionManager actions;
    CActionManager* savedManager = nullptr;
    zelk_test::CseProjects projects{
        {{kCabaikuOfficeLayoutName, zelk_test::simple_csb(71, 3)}, {kCabaikuTimeLayoutName, zelk_test::simple_csb(8, 3)},
         {"pjs_kyabaikusei_back", zelk_test::simple_csb(1)}}};
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    std::string girlDef, dressup;
};

TEST_F(CabaikuGame, TheGameHoldsItsFlagBlocksPauseAndAsksForTheMenuOnlyInTheMenu) {
    CActionMini02CabaIkusei* game = Open();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(IsSet(kCabaikuGameFlag));
    EXPECT_EQ(game->QueryPauseMode(), kPauseBlocked);
    EXPECT_FALSE(game->CanPause());
    EXPECT_EQ(game->IsSelectMenuRequested(), 0) << "nothing has run yet";
    Frames(game, ActionStandardFadeFrames + 2);
    ASSERT_EQ(game->GetOffice()->GetState(), kCabaikuStateMenu);
    EXPECT_NE(game->GetOffice()->GetFlags() & kCabaikuTablesRead, 0u);
    EXPECT_EQ(manager->GetFactor(kCabaikuMotivationFactor), 5000) << "the factors come from the table";
    EXPECT_EQ(game->IsSelectMenuRequested(), 1);
    game->DestroyNow();
    EXPECT_FALSE(IsSet(kCabaikuGameFlag));
}

TEST_F(CabaikuGame, OpeningTheGameSetsTheTrainingModeFromTheHostessBeingRaised) {
    const int32_t cases[][2] = {{0, 2}, {1, 1}, {2, 0}, {3, 0}};  // hostess chosen by flag, mode stored
    for (const auto& c : cases) {
        for (int32_t i = 0; i < 4; ++i) Flag(885 + i, i == c[0] ? 1 : 0);
        EffectEventPlayerHostessVariant = -1;
        CActionMini02CabaIkusei* game = Open();
        ASSERT_NE(game, nullptr) << c[0];
        EXPECT_EQ(GetCabaikuCurrentHostess(), c[0]);
        EXPECT_EQ(EffectEventPlayerHostessVariant, c[1]) << c[0];
        game->DestroyNow();
    }
    for (int32_t i = 0; i < 4; ++i) Flag(885 + i, 0);
    EffectEventPlayerHostessVariant = 0;
}

TEST_F(CabaikuGame, TheStatusViewOpensEveryTimeAndAUsedItemIsRefused) {
    CActionMini02CabaIkusei* game = Open();
    ASSERT_NE(game, nullptr);
    CCabaiku* office = game->GetOffice();
    Frames(game, ActionStandardFadeFrames + 2);
    ASSERT_EQ(office->GetState(), kCabaikuStateMenu);
    // Down twice to item 2, the status view.
    pads[0].held = pads[0].pressed = kPadMenuDown;
    g_pInputDeviceManager->PreUpdate();
    game->Update();
    Frame(game);
    Frame(game, kPadMenuDown);
    EXPECT_EQ(office->GetMenuChoice(), 2);
    for (int32_t round = 0; round < 2; ++round) {
        Frame(game, Decide());
        EXPECT_EQ(office->GetPending(), kCabaikuStateStatus) << round;
        Frames(game, 15 + 1);  // the menu delay, then the 1-frame fade wait
        EXPECT_EQ(office->GetState(), kCabaikuStateStatus) << round;
        EXPECT_EQ(office->GetFlags() & 0xFu, 0u) << "the status view is never used up";
        Frames(game, 9);
        Frame(game, Decide());
        EXPECT_EQ(office->GetState(), kCabaikuStateMenu) << round;
        Frames(game, ActionStandardFadeFrames);
    }
}

TEST_F(CabaikuGame, LeavingTheOfficeRollsTheNightEventAndFinishesTheVisit) {
    CActionMini02CabaIkusei* game = Open();
    ASSERT_NE(game, nullptr);
    CCabaiku* office = game->GetOffice();
    Frames(game, ActionStandardFadeFrames + 2);
    ASSERT_EQ(office->GetState(), kCabaikuStateMenu);
    Frame(game, kPadMenuUp);  // from item 0 up wraps to item 3, "leave"
    EXPECT_EQ(office->GetMenuChoice(), 3);
    Frame(game, Decide());
    EXPECT_EQ(office->GetFlags() & 8u, 8u);
    Frames(game, 15 + 60);
    EXPECT_EQ(office->GetState(), kCabaikuStateWaiting);
    EXPECT_EQ(manager->GetServiceEvent(), kCabaikuNoServiceEvent) << "no request met: no event";
    Frame(game, Decide());
    EXPECT_EQ(office->GetState(), kCabaikuStateWaiting) << "a used item cannot be chosen again, and nothing runs now";
}

// The visit that ends the day's last part leaves the roll to the story's evaluation: it chooses the event the
// club floor plays that night, and the office rolls nothing over it.
TEST_F(CabaikuGame, LeavingAfterTheDaysLastPartChoosesTonightsServiceEvent) {
    Flag(651);  // this visit is the day's last part before the night
    Flag(725);  // a request the hostess has met
    for (uint32_t at : {kLooksAt, kIntelligenceAt, kConversationAt, kMotivationAt}) Girl().Set(at, 10000);
    CActionMini02CabaIkusei* game = Open();
    ASSERT_NE(game, nullptr);
    CCabaiku* office = game->GetOffice();
    Frames(game, ActionStandardFadeFrames + 2);
    ASSERT_EQ(office->GetState(), kCabaikuStateMenu);
    ASSERT_TRUE(IsSet(652));
    Girl().Set(kLuckAt, 10000);  // the table set luck from its (empty) column; lucky enough that a good event comes
    g_Random15State = 0;
    Frame(game, kPadMenuUp);
    ASSERT_EQ(office->GetMenuChoice(), 3);
    Frame(game, Decide());
    Frames(game, 15 + 60);
    ASSERT_EQ(office->GetState(), kCabaikuStateWaiting);
    EXPECT_EQ(manager->GetRequestsMet(), 1);
    const uint8_t event = manager->GetServiceEvent();
    EXPECT_TRUE(event >= 9 && event <= 15) << "a motivated hostess gets a good event, got " << int32_t(event);
    EXPECT_EQ(manager->GetGoodLevel(), 2);
    // On the club floor the chosen event is armed.
    manager->SetTimeDisplayOn(1);
    Flag(734);
    manager->UpdateServiceEvent();
    EXPECT_NE(manager->m_flags & kCbmEventArmed, 0u);
}

// The visit after the day's last part is the night: its result board turns the office camera to the result view
// until the board closes.
TEST_F(CabaikuGame, TheNightsResultBoardTurnsTheCameraToTheResultView) {
    Flag(651);
    Flag(652);
    CActionMini02CabaIkusei* game = Open();
    ASSERT_NE(game, nullptr);
    CCabaiku* office = game->GetOffice();
    ASSERT_EQ(office->GetState(), kCabaikuStateResult);
    ASSERT_NE(office->GetCamera(), nullptr);
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(office->GetCamera()->m_eye[k], CabaikuCameraPreset[23].eye[k]) << k;
        EXPECT_FLOAT_EQ(office->GetCamera()->m_target[k], CabaikuCameraPreset[23].target[k]) << k;
    }
}

TEST_F(CabaikuGame, TheScreenStaysCoveredUntilTheFirstReadyFrame) {
    zelk_test::ScopedBatchList list;
    CActionMini02CabaIkusei* game = Open();
    ASSERT_NE(game, nullptr);
    game->Draw();
    std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].priority, 0x3000);
    EXPECT_EQ(quads[0].colour[0], 0xff000000u);
    EXPECT_FLOAT_EQ(quads[0].left(), 0.0f);
    EXPECT_FLOAT_EQ(quads[0].width(), 1280.0f);
    EXPECT_FLOAT_EQ(quads[0].height(), 720.0f);
    Frames(game, 2);
    vqd::gs_reset_batch_list();
    game->Draw();
    for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads()) EXPECT_NE(q.priority, 0x3000) << "uncovered";
}

TEST_F(CabaikuGame, TheArrivalNoticeNamesTheLargestThresholdCrossed) {
    CActionMini02CabaIkusei* game = Open();
    ASSERT_NE(game, nullptr);
    CCabaiku* office = game->GetOffice();
    Frames(game, ActionStandardFadeFrames + 2);
    manager->Update();  // the time panel builds
    ASSERT_TRUE(manager->HasTimeLayout());
    ASSERT_EQ(office->GetMenuChoice(), 0);
    Frame(game, Decide());  // the dress-up editor
    for (int32_t f = 0; f < 200 && office->GetEdit() == nullptr; ++f) Frame(game);
    ASSERT_NE(office->GetEdit(), nullptr) << "the office runs the real editor";
    EXPECT_EQ(CabaikuValues(const_cast<uint8_t*>(office->GetSnapshot())).Regulars(), 95);
    Girl().Set(kRegularsAt, 210);  // what the visit earned against the snapshot taken as the editor opened
    office->GetEdit()->m_flags |= cabaiku_edit::kFinished;  // the edit is done (its own tests run it through)
    Frames(game, 60 + 1);  // a closed editor hands over to the arrival screen
    EXPECT_EQ(office->GetState(), kCabaikuStateArrival);
    EXPECT_TRUE(IsSet(885)) << "the edit marks the hostess dressed";
    Frames(game, ActionStandardFadeFrames + 2);
    EXPECT_STREQ(manager->GetNoticeText(), "馴染み客が200人を\n越えました！");
    EXPECT_NE(office->GetFlags() & kCabaikuNoticeHandled, 0u);
}

TEST_F(CabaikuGame, AHeldDirectionStopsAtTheMenusEndAndANewPressWraps) {
    CActionMini02CabaIkusei* game = Open();
    ASSERT_NE(game, nullptr);
    CCabaiku* office = game->GetOffice();
    Frames(game, ActionStandardFadeFrames + 2);
    ASSERT_EQ(office->GetState(), kCabaikuStateMenu);
    ASSERT_EQ(office->GetMenuChoice(), 0);
    struct Hold {
        uint32_t button;
        int32_t frames, choice;
    };
    // Held, the cursor repeats to the last item and stays; a new press wraps; up stops at the first item.
    const Hold holds[] = {{kPadMenuDown, 120, 3}, {kPadMenuDown, 1, 0}, {kPadMenuDown, 1, 1},
                          {kPadMenuUp, 120, 0},   {kPadMenuUp, 1, 3}};
    for (const Hold& h : holds) {
        for (int32_t f = 0; f < h.frames; ++f) {
            pads[0].held = h.button;
            pads[0].pressed = f == 0 ? h.button : 0;
            g_pInputDeviceManager->PreUpdate();
            game->Update();
            g_pInputDeviceManager->PostUpdate();
        }
        EXPECT_EQ(office->GetMenuChoice(), h.choice) << h.button << " x" << h.frames;
        Frames(game, 2);  // let go
    }
}

TEST_F(CabaikuGame, FinishingTheEditorEndsTheVisitWhenSlot996IsSet) {
    CActionMini02CabaIkusei* game = Open();
    ASSERT_NE(game, nullptr);
    CCabaiku* office = game->GetOffice();
    Frames(game, ActionStandardFadeFrames + 2);
    manager->Update();
    ASSERT_TRUE(manager->IsTimeDisplayOn());
    Frame(game, Decide());  // the dress-up editor
    for (int32_t f = 0; f < 200 && office->GetEdit() == nullptr; ++f) Frame(game);
    ASSERT_NE(office->GetEdit(), nullptr);
    Flag(996);
    office->GetEdit()->m_flags |= cabaiku_edit::kFinished;  // the edit is done (its own tests run it through)
    Frame(game);
    EXPECT_EQ(office->GetEdit(), nullptr);
    EXPECT_EQ(office->GetPending(), kCabaikuStateWaiting) << "not back to the arrival screen";
    EXPECT_FALSE(manager->IsTimeDisplayOn()) << "the time panel closes";
    Frames(game, ActionStandardFadeFrames);
    EXPECT_EQ(office->GetState(), kCabaikuStateWaiting);
    EXPECT_EQ(office->GetPending(), kCabaikuNoPending);
}

TEST_F(CabaikuGame, TheGameHoldsItsMotionArchiveAndLetsTheEditorsGoWhenItEnds) {
    auto* motions = dynamic_cast<MotionManager*>(CreateAction(kMotionManagerActionId, nullptr));
    ASSERT_NE(motions, nullptr);
    // Whether or not a screen of the office asked for the editor's archive, the game's end lets it go.
    for (const bool editorLoaded : {true, false}) {
        if (editorLoaded) motions->RequestArchive(kCabaikuEditorMotionArchive, false, false);
        CActionMini02CabaIkusei* game = Open();
        ASSERT_NE(game, nullptr);
        EXPECT_NE(motions->GetArchiveState(kCabaikuMotionArchive), Motion::kArchiveIdle) << editorLoaded;
        actions.DestroyAction(game);
        actions.FlushDestroyQueue();
        EXPECT_EQ(GetActionById(kMini02CabaIkuseiActionId), nullptr);
        // Given back: gone, or dropped as soon as its load ends (the files are not there to finish it).
        for (const int32_t archive : {kCabaikuMotionArchive, kCabaikuEditorMotionArchive}) {
            const int32_t state = motions->GetArchiveState(archive);
            EXPECT_TRUE(state == Motion::kArchiveIdle || state == Motion::kArchiveReleasedWhileLoading)
                << editorLoaded << " archive " << archive << " state " << state;
        }
    }
}

TEST_F(CabaikuGame, ClosingTheEditorDropsATalkAskedForMeanwhileAndKeepsTheTalkData) {
    CCCC* talk = zelk_test::BareConversation([] { return new CCCC(kCCCCActionId, 10, 11, kActionNoParent); });
    ASSERT_NE(talk, nullptr);
    CActionMini02CabaIkusei* game = Open();
    ASSERT_NE(game, nullptr);
    CCabaiku* office = game->GetOffice();
    Frames(game, ActionStandardFadeFrames + 2);
    manager->Update();
    Frame(game, Decide());  // the dress-up editor
    for (int32_t f = 0; f < 200 && office->GetEdit() == nullptr; ++f) Frame(game);
    ASSERT_NE(office->GetEdit(), nullptr);
    // A talk asked for while the editor is open has no talk data to start from: it waits as the pending one.
    talk->RequestTalk(4, 7, 16, 5, 1);
    ASSERT_EQ(talk->pendingTalk, 7);
    const int32_t stateBefore = talk->state;
    office->GetEdit()->m_flags |= cabaiku_edit::kFinished;  // the edit is done (its own tests run it through)
    Frame(game);
    EXPECT_EQ(office->GetEdit(), nullptr);
    EXPECT_EQ(talk->pendingSpeaker, -1) << "the waiting talk does not start over the office screen";
    EXPECT_EQ(talk->pendingPartner, -1);
    EXPECT_EQ(talk->pendingTalk, 0xFFFF);
    EXPECT_EQ(talk->state, stateBefore) << "the training sequence still plays its talks from the talk data";
    EXPECT_NE(talk->state, kCCCCStateClosed);
}


// The action's draw nodes, made by the action manager's first frame: the 2-D node draws the office; the four
// model nodes draw the dressed-up hostess of an open editor, each in its own pass, and nothing without one.
TEST_F(CabaikuGame, TheModelDrawNodesDrawTheEditorsHostessInTheirOwnPassOnly) {
    zelk_test::ScopedBatchList list;
    CActionMini02CabaIkusei* game = Open();
    ASSERT_NE(game, nullptr);
    actions.RunPendingFirstFrames();
    std::vector<CDrawBase*> nodes;
    for (CDrawBase* n = game->DrawList().next_owner(); n != nullptr; n = n->OwnerLink().next_owner()) nodes.push_back(n);
    std::vector<uint32_t> masks;
    for (const CDrawBase* n : nodes) masks.push_back(n->GetPassMask());
    std::sort(masks.begin(), masks.end());
    ASSERT_EQ(masks, (std::vector<uint32_t>{0x10, 0x20, 0x400, 0x1000, 0x400000}));
    for (const CDrawBase* n : nodes) {
        EXPECT_TRUE(n->IsRegistered()) << n->GetPassMask();
        EXPECT_EQ(n->GetVisible(), nullptr) << "drawn in every camera";
    }
    struct ModelPass {
        uint32_t mask;
        HumanMeshRoutine routine;
    };
    const ModelPass passes[] = {{0x400, kHumanMeshDrawOpaque},
                                {0x1000, kHumanMeshDrawTranslucent},
                                {0x10, kHumanMeshDrawOpaqueLuminance},
                                {0x20, kHumanMeshDrawSortLuminance}};
    const auto node = [&](uint32_t mask) {
        for (CDrawBase* n : nodes)
            if (n->GetPassMask() == mask) return n;
        return static_cast<CDrawBase*>(nullptr);
    };

    // No editor: the model nodes draw nothing, the 2-D node still draws the office (its covering quad).
    for (const ModelPass& p : passes) {
        g_HumanPassBody = nullptr;
        node(p.mask)->Draw();
        EXPECT_EQ(g_HumanPassBody, nullptr) << p.mask;
    }
    EXPECT_TRUE(zelk_test::batched_quads().empty()) << "the model nodes draw no 2-D";
    node(0x400000)->Draw();
    EXPECT_FALSE(zelk_test::batched_quads().empty());

    // With the editor open and her figure built, each node runs its own pass of her draw.
    zelk_test::LayoutTexArchive icons;
    icons.list_member.clear();
    icons.textures = {"icon_a.dds"};
    zelk_test::CabaikuItemRow dress;
    dress.category = "DRESS";
    dress.name = "dress";
    dress.price = "0";
    std::string folder = zelk_test::write_par({{"cabaiku_item_list.bin", zelk_test::write_cabaiku_item_list({dress})},
                                                     {"cabaiku_item_icon.par", zelk_test::write_layout_tex_archive(icons)}});
    const uint32_t mount = vqd::archive_mount("data/minigame/cabaiku", folder.data(), folder.size(), 0, vqd::kArchiveOnMemory);
    CCabaiku* office = game->GetOffice();
    Frames(game, ActionStandardFadeFrames + 2);
    manager->Update();
    Frame(game, Decide());  // the dress-up editor
    const auto figureReady = [&] {
        return office->GetEdit() != nullptr && office->GetEdit()->m_human != nullptr &&
               office->GetEdit()->m_human->m_draw != nullptr;
    };
    for (int32_t f = 0; f < 400 && !figureReady(); ++f) {
        zelk_test::CseProjects::Pump();  // the frame steps the file manager
        Frame(game);
    }
    const bool ready = figureReady();
    if (mount != 0) vqd::archive_unmount(mount);
    ASSERT_TRUE(ready);
    for (const ModelPass& p : passes) {
        g_HumanPassBody = nullptr;
        node(p.mask)->Draw();
        EXPECT_EQ(g_HumanPassBody, HumanMeshRoutineBody(p.routine)) << p.mask;
    }
    g_HumanPassBody = nullptr;
}

}  // namespace

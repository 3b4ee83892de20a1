#include "src/action/action_pause.h"

#include <gtest/gtest.h>

#include <new>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

#include "engine/base/heap.h"
#include "engine/base/library_context.h"
#include "engine/input/pad_state.h"
#include "port/button_assignment.h"
#include "src/action/action_common_popup.h"
#include "src/action/action_root.h"
#include "src/action/action_sound_bgm_manager.h"
#include "src/input_device_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/minigame/14Klimbo/organizer.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/pause/pause_mail.h"
#include "src/pause/pause_option.h"
#include "engine/input/input_keyboard.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/menu/menu_deco_manager.h"
#include "src/mission/mission.h"
#include "src/sixaxis_slot.h"
#include "tests/src/action/action_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/option_layout.h"
#include "tests/support/temp_dir.h"
#include "platform/store/store.h"
#include "src/file/load_game.h"
#include "src/cse/cse_resident.h"
#include "src/string_tbl/text_tables.h"

namespace {

// A page whose result and state the test scripts; it counts what the root asks of it.
struct ScriptedPage : CPauseBase {
    void Open() override { ++opens; }
    void Close() override { ++closes; }
    void Update() override {
        ++updates;
        if (tells) TellPauseRootPageClosed();
    }
    void Draw() override { ++draws; }
    int32_t GetResult() override { return result; }
    int32_t GetState() override { return state; }
    int32_t result = 0, state = 0;
    bool tells = false;  // the page tells the root each frame that it closed itself
    int opens = 0, closes = 0, updates = 0, draws = 0;
};

std::vector<ScriptedPage*> g_made;

// Opens an options page and runs it until its layout and calibration picture have loaded.
void OpenOptionsShown(CPauseOption& page) {
    page.Open();
    for (int32_t n = 0; n < 4 && ((page.m_flags & pause_option::kFlagShown) == 0 || !page.IsPictureReady()); ++n) {
        zelk_test::CseProjects::Pump();
        page.Update();
    }
    EXPECT_NE(page.m_flags & pause_option::kFlagShown, 0u);
}
CPauseBase* MakeScriptedPage(int32_t) {
    g_made.push_back(new ScriptedPage());
    return g_made.back();
}

class PauseMenu : public ActionManagerTest {
protected:
    void SetUp() override {
        ActionManagerTest::SetUp();
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        g_made.clear();
        g_PausePageMaker = &MakeScriptedPage;
        CActionPauseRoot::s_lock[0] = CActionPauseRoot::s_lock[1] = 0;
        savedAttributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;
    }
    void TearDown() override {
        manager->DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_PausePageMaker = nullptr;
        CActionPauseRoot::s_lock[0] = 0;
        MissionAttributeStandIn = savedAttributes;
        ActionManagerTest::TearDown();
    }
    // One game frame with these buttons pressed on one pad (pad 0 unless said).
    void Frame(uint32_t pressed = 0, int32_t pad = 0) {
        pads[pad].held = pads[pad].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        manager->RunFrame();
        g_pInputDeviceManager->PostUpdate();
        pads[pad].held = pads[pad].pressed = 0;
    }
    CActionPauseRoot* Root() const { return dynamic_cast<CActionPauseRoot*>(manager->GetById(kPauseRootId)); }
    static uint32_t Confirm() { return 1u << ConfirmButtonIndex; }

    uint32_t savedAttributes = 0;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST(PausePageProtocol, AResultEndsTheRootAndAStateClosesOnlyThePageWhenTheRootAgrees) {
    struct Case {
        int32_t result, state;
        bool closing, agrees;
        PausePageStep step;
        int closes;
    };
    const Case cases[] = {
        {0, 0, false, true, PausePageStep::kRuns, 0},
        {0, 1, false, true, PausePageStep::kPageClosed, 1},
        {0, 1, false, false, PausePageStep::kRuns, 0},        // the root does not agree yet
        {1, 0, false, true, PausePageStep::kRootCloses, 0},
        {1, 1, false, true, PausePageStep::kRootCloses, 0},   // a result wins while the root is not closing
        {1, 1, true, true, PausePageStep::kPageClosed, 1},    // ... and the page closes once it is
        {1, 0, true, true, PausePageStep::kRootCloses, 0},
    };
    for (const Case& c : cases) {
        ScriptedPage page;
        page.result = c.result;
        page.state = c.state;
        EXPECT_EQ(DrivePausePage(&page, c.closing, c.agrees), c.step) << c.result << c.state << c.closing << c.agrees;
        EXPECT_EQ(page.updates, 1);
        EXPECT_EQ(page.closes, c.closes);
    }
}

TEST_F(PauseMenu, ThePauseButtonOpensTheLongLivedRootWhichHoldsTheWorldUntilItCloses) {
    auto* world = new ProbeAction(1, 0);
    ASSERT_NE(CreateAction(kPauseManagerId, nullptr), nullptr);
    // The manager makes the root with its pages at once; it waits closed.
    CActionPauseRoot* root = Root();
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(IsPauseMenuOpen());
    EXPECT_EQ(root->GetKind(), kPauseNoOpinion);
    EXPECT_EQ(g_made.size(), size_t(kPauseRootPageCount - 1));  // the options page is the root's own
    ASSERT_NE(dynamic_cast<CPauseOption*>(root->Page(kPauseOptionPage)), nullptr);
    Frame();
    ActionLog().clear();
    EXPECT_EQ(PauseManagerLayer(), -1);
    Frame(kPadStartButton);  // the manager sees the button and opens the root
    ASSERT_EQ(Root(), root);
    EXPECT_TRUE(IsPauseMenuOpen());
    EXPECT_EQ(root->GetKind(), 1);
    EXPECT_EQ(PauseManagerLayer(), 0);
    Frame();  // the root's game mode applies from this frame
    ActionLog().clear();
    for (int i = 0; i < 3; ++i) Frame();
    for (const std::string& step : ActionLog()) EXPECT_NE(step, "U1");  // held still
    EXPECT_EQ(root->GetRootState(), CActionPauseRoot::kStateMenu);
    // A page that may be closed and tells the root it closed goes back to the root menu; the root stays.
    Frame(Confirm());
    ASSERT_EQ(root->OpenPageNumber(), 1);
    ScriptedPage* page = g_made[0];
    EXPECT_EQ(page->opens, 1);
    EXPECT_EQ(root->GetRootState(), CActionPauseRoot::kStatePage);
    page->state = 1;
    Frame();
    Frame();
    EXPECT_EQ(root->OpenPageNumber(), 1) << "a page that may always be closed stays until something asks";
    EXPECT_EQ(page->closes, 0);
    page->tells = true;
    Frame();
    page->tells = false;
    EXPECT_EQ(page->closes, 1);
    EXPECT_EQ(root->OpenPageNumber(), 0);
    EXPECT_EQ(root->GetRootState(), CActionPauseRoot::kStateMenu);
    ASSERT_EQ(Root(), root);
    // A page with a result ends the whole menu: the page closes, the root goes, the world moves again.
    page->state = 0;
    Frame(Confirm());
    ASSERT_EQ(root->OpenPageNumber(), 1);
    page->result = 1;
    Frame();
    page->state = 1;  // the page sees the root's close request and asks to close
    EXPECT_EQ(root->GetState(), 1);
    for (int i = 0; i < 4 && IsPauseMenuOpen(); ++i) Frame();
    EXPECT_FALSE(IsPauseMenuOpen());
    EXPECT_EQ(Root(), root);  // closed, not gone
    EXPECT_EQ(page->closes, 2);
    EXPECT_EQ(root->m_openings, 1);
    ActionLog().clear();
    Frame();
    Frame();
    EXPECT_NE(std::find(ActionLog().begin(), ActionLog().end(), "U1"), ActionLog().end());
    EXPECT_EQ(PauseManagerLayer(), -1);
    // The next press opens the same root on the same pages, at the first row again.
    page->result = page->state = 0;
    Frame(kPadStartButton);
    EXPECT_TRUE(IsPauseMenuOpen());
    EXPECT_EQ(g_made.size(), size_t(kPauseRootPageCount - 1));
    EXPECT_EQ(root->m_cursor, 0);
    EXPECT_EQ(root->GetState(), 0);
    Frame();
    ActionLog().clear();
    Frame();
    for (const std::string& step : ActionLog()) EXPECT_NE(step, "U1");
    (void)world;
}

TEST_F(PauseMenu, ThePauseMenuStaysShutWhileNotAllowedBlockedOrLocked) {
    auto* pause = dynamic_cast<CActionPauseMan*>(CreateAction(kPauseManagerId, nullptr));
    ASSERT_NE(pause, nullptr);
    Frame();
    struct Case {
        int32_t allowed, blocked, locked;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{1, 0, 1}}) {
        pause->m_pauseAllowed = c.allowed;
        pause->SetMenuBlocked(c.blocked);
        CActionPauseRoot::SetPauseLock(c.locked);
        Frame(kPadStartButton);
        EXPECT_FALSE(IsPauseMenuOpen()) << c.allowed << c.blocked << c.locked;
    }
    pause->m_pauseAllowed = 1;
    pause->SetMenuBlocked(0);
    CActionPauseRoot::SetPauseLock(0);
    Frame(kPadStartButton);
    EXPECT_TRUE(IsPauseMenuOpen());
    // A second press while it is open makes no second menu: the root takes it as its own close.
    Frame();
    Frame(kPadStartButton);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(IsPauseMenuOpen());
}

TEST_F(PauseMenu, OptionAnswersAndTheBusyFlagReachTheLiveRoot) {
    SetPauseRootBusy(1);  // no root: nothing
    auto* root = dynamic_cast<CActionPauseRoot*>(CreateAction(kPauseRootId, nullptr));
    ASSERT_NE(root, nullptr);
    SetPauseRootBusy(1);
    EXPECT_EQ(root->m_pageBusy, 1);
    root->ForwardOptionAnswer(14, 1);
    root->ForwardDisplayModeChanged();
    auto* options = dynamic_cast<CPauseOption*>(root->Page(kPauseOptionPage));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->m_entryPage, 1);
    EXPECT_EQ(options->m_inMinigame, 0);
    EXPECT_EQ(options->m_lastPopupKind, 14);
    EXPECT_EQ(options->m_lastPopupAnswer, 1);
    EXPECT_EQ(options->m_displayModeNotices, 1);
    // While a page is busy the root does not let it close.
    root->Open();
    ASSERT_TRUE(root->OpenPage(2));
    SetPauseRootBusy(1);
    g_made[1]->state = 1;
    g_made[1]->tells = true;
    root->Update();
    EXPECT_EQ(root->OpenPageNumber(), 2);
    SetPauseRootBusy(0);
    root->Update();
    EXPECT_EQ(root->OpenPageNumber(), 0);
}

TEST_F(PauseMenu, TheOptionsPageAsksForItsDefaultsPopup) {
    auto* root = dynamic_cast<CActionPauseRoot*>(CreateAction(kPauseRootId, nullptr));
    ASSERT_NE(root, nullptr);
    auto* options = dynamic_cast<CPauseOption*>(root->Page(kPauseOptionPage));
    ASSERT_NE(options, nullptr);
    zelk_test::OptionPageFiles files;
    OpenOptionsShown(*options);
    options->Update();
    options->SetPage(pause_option::kPageAudio);
    options->Update();
    OptionInput in;
    in.triggered = in.pressed = pause_option::kButtonDefaults;
    options->SetInput(in);
    options->Update();
    EXPECT_EQ(options->m_requestedPopup, pause_option::kPopupAudioDefaults);
    CActionCommonPopup* popup = GetTopPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_kind, pause_option::kPopupAudioDefaults);
    // Its answer comes back to the page through the root (no title is up).
    popup->Answer(0);
    for (int i = 0; i < 3 && IsPopupOpen(); ++i) manager->RunFrame();
    EXPECT_FALSE(IsPopupOpen());
    EXPECT_EQ(root->m_forwardedKind, pause_option::kPopupAudioDefaults);
    EXPECT_EQ(options->m_lastPopupKind, pause_option::kPopupAudioDefaults);
    EXPECT_EQ(options->m_lastPopupAnswer, 0);
    EXPECT_EQ(options->m_requestedPopup, -1);
    options->Close();  // the layout goes before its files
}

TEST_F(PauseMenu, TheMinigameRootOpensTheControlsPageAndEndsWithIt) {
    auto* root = dynamic_cast<CActionPauseRootMinigame*>(CreateAction(kPauseRootMinigameId, nullptr));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetKind(), 2);
    ASSERT_NE(root->m_options, nullptr);
    EXPECT_EQ(root->m_options->m_entryPage, 6);
    EXPECT_EQ(root->m_options->m_inMinigame, 1);
    EXPECT_EQ(root->m_options->m_open, 1);
    Frame();
    EXPECT_NE(manager->GetById(kPauseRootMinigameId), nullptr);
    root->m_options->m_finished = 1;
    Frame();
    Frame();
    EXPECT_EQ(manager->GetById(kPauseRootMinigameId), nullptr);
}

TEST_F(PauseMenu, PauseFlagsFollowTheMissionAndTheMenuLayer) {
    auto* pause = dynamic_cast<CActionPauseMan*>(CreateAction(kPauseManagerId, nullptr));
    ASSERT_NE(pause, nullptr);
    // No mission (attribute bit 27 clear) and no layer: the free value.
    for (uint32_t flags : {0u, 2u, 6u}) {
        SetActionPauseFlags(pause, flags);
        EXPECT_EQ(pause->m_pauseFlags, 24u) << flags;
    }
    // A menu layer up, or a mission with attribute bit 27: the flags without bit 2, with bit 0.
    pause->m_layer = 0;
    const struct {
        uint32_t flags, stored;
    } withLayer[] = {{0, 1}, {2, 3}, {6, 3}, {4, 1}};
    for (const auto& c : withLayer) {
        SetActionPauseFlags(pause, c.flags);
        EXPECT_EQ(pause->m_pauseFlags, c.stored) << c.flags;
    }
    pause->m_layer = -1;
    MissionAttributeStandIn = 1u << 27;
    SetActionPauseFlags(pause, 6);
    EXPECT_EQ(pause->m_pauseFlags, 3u);
    // Any other action keeps its word as given.
    auto* game = new ProbeAction(260, 0);
    SetActionPauseFlags(game, 6);
    EXPECT_EQ(GetActionPauseFlags(game), 6u);
    // A destroyed action takes its word with it: a later action in the same storage starts without one.
    CActionManager* saved = g_pActionManager;
    g_pActionManager = nullptr;  // unregistered probes
    alignas(ProbeAction) unsigned char storage[sizeof(ProbeAction)];
    auto* first = new (storage) ProbeAction(261, 0);
    SetActionPauseFlags(first, 6);
    EXPECT_EQ(GetActionPauseFlags(first), 6u);
    first->~ProbeAction();
    auto* second = new (storage) ProbeAction(261, 0);
    EXPECT_EQ(GetActionPauseFlags(second), 0u);
    second->~ProbeAction();
    g_pActionManager = saved;
}

// An action that outlives a game heap keeps its pause word, and its destruction leaves the table whole: the
// table's entries are not in the heap that went.
TEST_F(PauseMenu, PauseWordsSetWhileAGameHeapWasUpOutliveTheHeap) {
    struct QuietAction : CActionBase {  // records nothing, so nothing of it lives in the heap
        explicit QuietAction(int32_t id) : CActionBase(id, 0, 2, kActionNoParent) {}
    };
    CActionManager* saved = g_pActionManager;
    g_pActionManager = nullptr;  // unregistered actions
    auto* early = new QuietAction(262);
    auto* late = new QuietAction(263);
    SetActionPauseFlags(early, 4);
    const uint32_t savedTop = vqd::g_heap_category_stack.top;
    vqd::g_heap_category_stack.top = 1;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x2800), 0u);
    vqd::g_library_context->main_thread_id = uint64_t(syscall(SYS_gettid));
    SetActionPauseFlags(late, 6);
    for (int32_t id = 264; id < 272; ++id) {
        // Entries made and dropped while the heap is up move the table's nodes around.
        QuietAction passing(id);
        SetActionPauseFlags(&passing, 2);
    }
    vqd::g_library_context->main_thread_id = 0;
    vqd::heap_shutdown();
    vqd::heap_release_tracking_table();
    vqd::g_heap_category_stack.top = savedTop;
    EXPECT_EQ(GetActionPauseFlags(late), 6u);
    EXPECT_EQ(GetActionPauseFlags(early), 4u);
    delete late;
    EXPECT_EQ(GetActionPauseFlags(early), 4u);
    delete early;
    g_pActionManager = saved;
}

TEST_F(PauseMenu, TwoPlayerGamesSetBothPauseScreensAtOnce) {
    // Either screen alone is fine: the other is simply not there.
    SetBothPauseModes(0, 1);
    UseSecondPadInBothPauses();
    auto* pause = dynamic_cast<CActionPauseMan*>(CreateAction(kPauseManagerId, nullptr));
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(pause, nullptr);
    ASSERT_NE(select, nullptr);
    SetBothPauseModes(0, 1);
    EXPECT_EQ(pause->m_mode, 0);
    EXPECT_EQ(pause->m_subMode, 1);
    EXPECT_EQ(select->m_modePair[0], 0);
    EXPECT_EQ(select->m_modePair[1], 1);
    // Back to the first player: the second player's start button opens nothing until their pad joins.
    SetBothPauseModes(1, 0);
    Frame();
    Frame(kPadStartButton, 8);
    EXPECT_FALSE(IsPauseMenuOpen());
    UseSecondPadInBothPauses();
    Frame();
    Frame(kPadStartButton, 8);
    EXPECT_TRUE(IsPauseMenuOpen());
}

TEST_F(PauseMenu, TheSelectPauseOpensOnlyWhileAllowedAndItsModePairLeavesTheModeWordAlone) {
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->m_menuKind, 1);
    EXPECT_EQ(select->m_menuFlag, 1);
    select->SetMode(0, 1);
    EXPECT_EQ(select->m_state, 0);
    select->m_menuKind = 0;
    select->OpenMenu();
    EXPECT_FALSE(select->IsBusy());
    select->m_menuKind = 1;
    select->OpenMenu();
    EXPECT_TRUE(select->IsBusy());
    EXPECT_EQ(select->m_state, CActionSelectPause::kMenuUp);
    select->CloseMenu();
    EXPECT_FALSE(select->IsBusy());
    // Without mission attribute bit 27 the menu kind is left as it is.
    SetActionPauseMenu(select, 3);
    EXPECT_EQ(select->m_menuKind, 1);
    MissionAttributeStandIn = 1u << 27;
    SetActionPauseMenu(select, 3);
    EXPECT_EQ(select->m_menuKind, 3);
    EXPECT_EQ(select->m_menuFlag, 0);
}

// The select menu in a two-player game: the second pad works it once it has joined, and while one of the
// per-player flags is set a player whose setting is off cannot.
TEST_F(PauseMenu, TheSelectMenuTakesTheSecondPadOnceItJoinsAndHonoursThePlayerSettings) {
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(select, nullptr);
    Frame();
    constexpr int32_t kSecondPad = 8;
    struct Case {
        bool joined;
        int32_t flag;  // a per-player flag set, or 0
        int32_t playerOn[2];
        int32_t pad;
        bool closes;
    };
    const Case cases[] = {
        {false, 0, {1, 1}, kSecondPad, false},  // the second pad has not joined
        {true, 0, {1, 1}, kSecondPad, true},
        {true, 0, {1, 0}, kSecondPad, true},    // the settings count only under the flags
        {true, 622, {1, 0}, kSecondPad, false},
        {true, 626, {1, 0}, 0, true},
        {true, 624, {0, 1}, 0, false},
        {true, 624, {0, 1}, kSecondPad, true},
    };
    for (const Case& c : cases) {
        if (c.joined) select->SetUse2PController();
        if (c.flag != 0) CScenarioState::SetNamedFlag(c.flag, 1);
        select->SetPlayerOn(0, c.playerOn[0]);
        select->SetPlayerOn(1, c.playerOn[1]);
        select->OpenMenu();
        Frame();
        Frame(Confirm(), c.pad);  // confirm on "continue" closes the menu
        EXPECT_EQ(!select->IsBusy(), c.closes) << c.joined << c.flag << c.playerOn[0] << c.playerOn[1] << c.pad;
        select->CloseMenu();
        if (c.flag != 0) CScenarioState::SetNamedFlag(c.flag, 0);
    }
}

TEST_F(PauseMenu, TheMailNoticeShowsItsMailThroughTheMailPageAndEndsWithIt) {
    auto* notice = dynamic_cast<CActionMailDisplay*>(CreateAction(kMailDisplayActionId, nullptr));
    ASSERT_NE(notice, nullptr);
    notice->SetMailNumber(12);
    Frame();  // first frame: the page is made and opened on the mail
    ASSERT_NE(notice->m_mail, nullptr);
    EXPECT_EQ(notice->m_mail->m_directMode, 1);
    EXPECT_EQ(notice->m_mail->m_directMail, 12);
    EXPECT_EQ(notice->m_mail->m_open, 1);
    Frame();
    EXPECT_EQ(manager->GetById(kMailDisplayActionId), notice);
    // The page finishes (its result and its state): the notice ends with it.
    notice->m_mail->m_finished = 1;
    Frame();
    Frame();
    EXPECT_EQ(manager->GetById(kMailDisplayActionId), nullptr);
}

}  // namespace

namespace {

// The select menu lowers the music for its pause unless the player is at a crane machine, and gives it
// back when it closes; its quit marks a club-training visit whose clock shows.
TEST_F(PauseMenu, TheSelectMenuLowersTheMusicExceptAtACraneAndItsQuitMarksTheClubTraining) {
    ASSERT_NE(CreateAction(kBgmManagerActionId, nullptr), nullptr);
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(select, nullptr);
    select->OpenMenu();
    EXPECT_EQ(select->m_musicLowered, 1);
    select->CloseMenu();
    EXPECT_EQ(select->m_musicLowered, 0);

    auto* crane = dynamic_cast<CActionMini14Klimbo*>(CreateAction(kCraneGameActionId, nullptr));
    ASSERT_NE(crane, nullptr);
    crane->organizer->phase = mg_ufo::kPhaseEntering;
    select->OpenMenu();
    EXPECT_TRUE(select->IsBusy());
    EXPECT_EQ(select->m_musicLowered, 0);
    select->CloseMenu();
    crane->organizer->phase = mg_ufo::kPhaseOutside;

    auto* training = dynamic_cast<CActionCabaikuManager*>(CreateAction(kCabaikuManagerActionId, nullptr));
    ASSERT_NE(training, nullptr);
    for (const int32_t shown : {0, 1}) {
        training->m_flags = 0;
        training->SetTimeDisplayOn(shown);
        select->OpenMenu();
        select->Quit();
        EXPECT_EQ(select->m_quitRequest, 1);
        EXPECT_FALSE(select->IsBusy());
        EXPECT_EQ(select->m_musicLowered, 0);
        EXPECT_EQ((training->m_flags >> 24) & 1u, uint32_t(shown)) << shown;
    }
}

}  // namespace

namespace {

// A menu decoration of three parts whose part 1 has the title text node.
zelk_test::CsbProjectSpec DecoLayout() {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(3);
    spec.objects[1] = zelk_test::csb_tree({1}, kCsbNodeText);
    return spec;
}

class OptionsInMinigamePause : public PauseMenu {
protected:
    void SetUp() override {
        PauseMenu::SetUp();
        savedKeyboard = g_pInputKeyboard.load();
        g_pInputKeyboard.store(&keyboard);
        g_pFont = &font;
        deco = dynamic_cast<CActionMenuDecoManager*>(CreateAction(kMenuDecoManagerActionId, nullptr));
        ASSERT_NE(deco, nullptr);
        auto* layout = new CCSEObjAll("pjs_deco_test", 0);
        deco->SetLayout(layout);
        ASSERT_TRUE(zelk_test::CseProjects::Build(*layout));
        for (int32_t i = 0; i < 3; ++i) layout->GetObj(i)->m_priority = uint16_t(0x1000 + i);
        layout->GetObj(2)->SetHidden(1);
        deco->SetMode(3, 0);
    }
    void TearDown() override {
        CurrentMissionStandIn = nullptr;
        g_pFont = nullptr;
        g_pInputKeyboard.store(savedKeyboard);
        PauseMenu::TearDown();
    }
    CActionPauseRootMinigame* OpenPause() {
        return dynamic_cast<CActionPauseRootMinigame*>(CreateAction(kPauseRootMinigameId, nullptr));
    }
    void ClosePause() {
        if (auto* root = manager->GetById(kPauseRootMinigameId)) root->Kill();
        manager->FlushDestroyQueue();
    }
    CSEObj* Part(int32_t n) const { return deco->GetLayout()->GetObj(n); }

    zelk_test::CseProjects projects{{{"pjs_deco_test", DecoLayout()}}};
    InputKeyboard keyboard{0};
    InputKeyboard* savedKeyboard = nullptr;
    CFont font;
    CActionMenuDecoManager* deco = nullptr;
};

TEST_F(OptionsInMinigamePause, TheDecorationIsRaisedOverTheGameAndGivenBackWhenThePauseCloses) {
    auto* crane = dynamic_cast<CActionMini14Klimbo*>(CreateAction(kCraneGameActionId, nullptr));
    ASSERT_NE(crane, nullptr);
    ASSERT_NE(OpenPause(), nullptr);
    EXPECT_EQ(deco->GetMode(), 7);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Part(i)->m_priority, 0x8000) << i;
    EXPECT_FALSE(Part(2)->IsHidden());
    EXPECT_EQ(crane->IsHudHidden(), 1);
    EXPECT_EQ(keyboard.m_context, 2);

    ClosePause();
    EXPECT_EQ(deco->GetMode(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Part(i)->m_priority, 0x1000 + i) << i;
    EXPECT_TRUE(Part(2)->IsHidden());
    EXPECT_EQ(crane->IsHudHidden(), 0);
    EXPECT_EQ(keyboard.m_context, 0);
}

TEST_F(OptionsInMinigamePause, TheStreamPausingMinigameLeavesTheCraneHudAlone) {
    CMission mission;
    mission.m_desc.type = 208;
    CurrentMissionStandIn = &mission;
    auto* crane = dynamic_cast<CActionMini14Klimbo*>(CreateAction(kCraneGameActionId, nullptr));
    ASSERT_NE(crane, nullptr);
    ASSERT_NE(OpenPause(), nullptr);
    EXPECT_EQ(crane->IsHudHidden(), 0);
    ClosePause();
}

TEST_F(OptionsInMinigamePause, ThePageTitleIsPrintedAtTheDecorationsTitleNodeExceptOnTheTopMenu) {
    CActionPauseRootMinigame* root = OpenPause();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->m_options->m_page, pause_option::kPageControls);
    const int32_t before = font.m_prints;
    root->Draw();
    EXPECT_EQ(font.m_prints, before + 1);
    EXPECT_STREQ(font.m_lastText, CPauseOption::PageTitle(pause_option::kPageControls));
    EXPECT_STRNE(font.m_lastText, "");
    const int32_t titleX = font.m_lastX;
    CFont probe;
    CFont* const drawing = g_pFont;
    g_pFont = &probe;
    Part(1)->SetupFontFromNode(CActionMenuDecoManager::kTitleNode, 0);
    g_pFont = drawing;
    EXPECT_EQ(titleX, probe.m_x);

    root->m_options->SetPage(pause_option::kPageTopMenu);
    root->Draw();
    EXPECT_EQ(font.m_prints, before + 1);
    ClosePause();
}

TEST_F(OptionsInMinigamePause, TheSecondPadOnlyListensInATwoControllerGame) {
    CActionPauseRootMinigame* root = OpenPause();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_options->m_secondPadListener, nullptr);
    ClosePause();
    keyboard.m_twoPlayerGame = 1;
    root = OpenPause();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->m_options->m_secondPadListener, nullptr);
    EXPECT_EQ(root->m_options->m_inputDelay, pause_option::kMinigameInputDelay);
    ClosePause();
}

}  // namespace

namespace {

class OptionsTopMenuLoad : public PauseMenu {
protected:
    void SetUp() override {
        PauseMenu::SetUp();
        plat::store::control().reset();
        plat::store::control().set_folder(storeDir.path());
        plat::store::init();
        files = std::make_unique<zelk_test::OptionPageFiles>();
    }
    void TearDown() override {
        CurrentMissionStandIn = nullptr;
        manager->DestroyAll();
        files.reset();
        plat::store::shutdown();
        plat::store::control().reset();
        PauseMenu::TearDown();
    }
    static void Confirm(CPauseOption& page) {
        OptionInput in;
        in.confirm = 1u << 13;
        in.cancel = 1u << 14;
        in.triggered = in.pressed = in.confirm;
        page.SetInput(in);
        page.Update();
    }
    static CActionLoadGame* LoadScreen() {
        return dynamic_cast<CActionLoadGame*>(GetActionById(kLoadGameActionId));
    }
    zelk_test::TempDir storeDir;
    std::unique_ptr<zelk_test::OptionPageFiles> files;
};

TEST_F(OptionsTopMenuLoad, TheLoadRowRunsTheLoadScreenAndTheTopMenuComesBackWhenItCloses) {
    CPauseOption page(pause_option::kPageTopMenu, 0);
    OpenOptionsShown(page);
    page.Update();  // the page change's skipped frame
    CActionRoot::s_startBootLoad = false;
    CActionBase* root = CreateAction(0, nullptr);
    CActionRoot::s_startBootLoad = true;
    ASSERT_NE(root, nullptr);
    page.m_cursor = 4;
    Confirm(page);
    CActionLoadGame* load = LoadScreen();
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->GetParent(), root);
    EXPECT_EQ(page.m_flags & pause_option::kFlagShown, 0u);
    EXPECT_EQ(page.m_topMenuMode, 0);
    page.Update();
    EXPECT_EQ(page.m_loadScreenRunning, 1);

    // The load screen closes (it ends itself once its work is done).
    load->Kill();
    manager->FlushDestroyQueue();
    page.Update();
    EXPECT_EQ(LoadScreen(), nullptr);
    EXPECT_EQ(page.m_loadScreenRunning, 0);
    EXPECT_EQ(page.m_topMenuMode, 1);
    EXPECT_NE(page.m_flags & pause_option::kFlagShown, 0u);
    EXPECT_EQ(page.m_page, pause_option::kPageTopMenu);
}

TEST_F(OptionsTopMenuLoad, TheLoadRowIsInertInTheMissionsThatMayNotLoad) {
    for (int32_t type : {409, 306}) {
        CMission mission;
        mission.m_desc.type = type;
        CurrentMissionStandIn = &mission;
        CPauseOption page(pause_option::kPageTopMenu, 0);
        OpenOptionsShown(page);
        page.Update();
        EXPECT_EQ(page.m_loadDisabled, 1) << type;
        page.m_cursor = 4;
        Confirm(page);
        EXPECT_EQ(LoadScreen(), nullptr) << type;
        EXPECT_EQ(page.m_topMenuMode, 1) << type;
        CurrentMissionStandIn = nullptr;
    }
}

}  // namespace

namespace {

// The pause layout with the description line's text node (object 2, node 4).
zelk_test::CsbProjectSpec PauseRootLayout() {
    zelk_test::CsbProjectSpec spec = zelk_test::simple_csb(4);
    spec.objects[CActionPauseRoot::kDescriptionObject] = zelk_test::csb_tree({4}, kCsbNodeText);
    return spec;
}

class PauseRootDrawing : public PauseMenu {
protected:
    void SetUp() override {
        PauseMenu::SetUp();
        g_pFont = &font;
        PauseLayoutCreate();
        zelk_test::CseProjects::Pump();
        for (int32_t i = 0; i < kPauseRootPageCount; ++i) {
            saved[i] = PauseMenuTexts[i];
            PauseMenuTexts[i] = kTexts[i];
        }
    }
    void TearDown() override {
        for (int32_t i = 0; i < kPauseRootPageCount; ++i) PauseMenuTexts[i] = saved[i];
        manager->DestroyAll();
        PauseLayoutRelease();
        g_pFont = nullptr;
        PauseMenu::TearDown();
    }
    CSEObj* Part(int32_t n) const { return GetPauseRootLayout()->GetObj(n); }

    static constexpr const char* kTexts[kPauseRootPageCount] = {"row0", "row1", "row2", "row3", "row4",
                                                                "row5", "row6", "row7", "row8"};
    zelk_test::CseProjects projects{{{kPauseLayoutName, PauseRootLayout()}}};
    CFont font;
    const char* saved[kPauseRootPageCount] = {};
};

TEST_F(PauseRootDrawing, TheRootMenuPrintsTheCursorRowsDescriptionAtItsLineAndAPageDrawsInstead) {
    auto* root = dynamic_cast<CActionPauseRoot*>(CreateAction(kPauseRootId, nullptr));
    ASSERT_NE(root, nullptr);
    // The root builds the resident layout itself while idle, its objects hidden until it opens.
    ASSERT_FALSE(GetPauseRootLayout()->IsBuilt());
    root->Update();
    ASSERT_TRUE(GetPauseRootLayout()->IsBuilt());
    EXPECT_TRUE(Part(0)->IsHidden());
    // Closed: nothing is drawn.
    root->Draw();
    EXPECT_EQ(font.m_prints, 0);
    root->Open();
    EXPECT_FALSE(Part(0)->IsHidden());
    EXPECT_FALSE(Part(CActionPauseRoot::kDescriptionObject)->IsHidden());
    root->Update();  // the opening frame
    ASSERT_EQ(root->GetRootState(), CActionPauseRoot::kStateMenu);
    CFont probe;
    g_pFont = &probe;
    Part(CActionPauseRoot::kDescriptionObject)->SetupFontFromNode(CActionPauseRoot::kDescriptionNode, 0);
    g_pFont = &font;
    for (int32_t cursor : {0, 3, 8}) {
        root->m_cursor = cursor;
        const int32_t before = font.m_prints;
        root->Draw();
        EXPECT_EQ(font.m_prints, before + 1) << cursor;
        EXPECT_STREQ(font.m_lastText, kTexts[cursor]);
        EXPECT_EQ(font.m_lastX, probe.m_x);
    }
    // A page open: the page draws, the menu line does not.
    ASSERT_TRUE(root->OpenPage(1));
    const int32_t before = font.m_prints;
    root->Draw();
    EXPECT_EQ(g_made[0]->draws, 1);
    EXPECT_EQ(font.m_prints, before);
    // Closed again: the root's objects are hidden.
    root->RequestClose();
    g_made[0]->state = 1;  // the page sees the request and asks to close
    for (int i = 0; i < 3 && root->IsOpen(); ++i) root->Update();
    EXPECT_FALSE(root->IsOpen());
    EXPECT_TRUE(Part(0)->IsHidden());
    EXPECT_TRUE(Part(CActionPauseRoot::kDescriptionObject)->IsHidden());
}

}  // namespace

#include "src/action/action_title.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/input_binding_config.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_common_popup.h"
#include "src/action/action_manager.h"
#include "src/action/action_extra.h"
#include "src/action/action_staff_roll.h"
#include "src/action/action_title_games.h"
#include "src/action/action_ultimate_box.h"
#include "src/action/gallery_scene_list.h"
#include "src/action/action_title_cse.h"
#include "src/action/screen_fade.h"
#include "src/file/load_game.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/input_device_manager.h"
#include "src/menu/completion_record.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"
#include "src/mission/title_services.h"
#include "src/msg/language_index.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/save_data/system_data.h"
#include "src/scenario_manager/scenario_manager.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "tests/support/cse_projects.h"
#include "tests/support/scenario_tables_scope.h"
#include "tests/support/stream_fixture.h"
#include "platform/store/store.h"
#include "src/save_data/achievements.h"
#include "src/app/game_loop.h"
#include "src/app/message_ring.h"
#include "src/sound/sound_system.h"
#include "platform/window/window.h"
#include "tests/support/temp_dir.h"
#include "tests/support/scenario_state_writer.h"
#include "tests/support/title_layouts.h"
#include "src/mission/mission_val.h"
#include "src/hud/start_caption.h"
#include "src/mission/mission_resume.h"
#include "tests/support/resume_block_writer.h"
#include "tests/support/save_record_writer.h"
#include "src/string_tbl/text_tables.h"
#include "src/mission/mission_stack.h"
#include "src/pause/pause_option.h"

namespace {
namespace title_test {

constexpr uint32_t kUp = 0x10000000u;
constexpr uint32_t kDown = 0x20000000u;
constexpr uint32_t kStart = 0x100;

class TitleTest : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        AddStream("data/snda2/stream/title_clr.adx", 0);
        AddStream("data/snda2/stream/title_def.adx", 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        projects = std::make_unique<zelk_test::CseProjects>(zelk_test::TitleLayoutProjects());
        g_pActionManager = &manager;
        g_pSystemData = &system;
        g_pSaveData = &save;
        g_pScenarioManager = &scenarios;
        DestroySettingsSnapshot();
        CreateSettingsSnapshot();
        ScreenFadeReset();
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        g_pFont = &font;
        CSaveData::s_saveFileSeen = false;
        CActionTitle::s_loadRequestPending = 0;
        CActionTitle::s_loadRequestSlot = kTitleNoLoadSlot;
    }
    void TearDown() override {
        manager.DestroyAll();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        DestroySettingsSnapshot();
        ScreenFadeReset();
        g_pActionManager = nullptr;
        g_pSystemData = nullptr;
        g_pSaveData = nullptr;
        g_pScenarioManager = nullptr;
        g_pFont = nullptr;
        g_PopupShellCalls = PopupShellCalls{};
        ClearSystemBits();
        CActionTitle::s_loadRequestPending = 0;
        CActionTitle::s_loadRequestSlot = kTitleNoLoadSlot;
        projects.reset();
        StreamTest::TearDown();
    }
    CActionTitle* Make() {
        title = dynamic_cast<CActionTitle*>(CreateAction(kTitleActionId, nullptr));
        EXPECT_NE(title, nullptr);
        for (int i = 0; i < 5 && title != nullptr && !title->IsReady(); ++i) Frame();
        EXPECT_TRUE(title != nullptr && title->IsReady());
        return title;
    }
    // One frame with the buttons newly pressed (and held).
    void Frame(uint32_t pressed = 0, uint32_t held = 0) {
        pads[0].held = pressed | held;
        pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        ScreenFadeUpdate();
        zelk_test::CseProjects::Pump();
        StreamFrames(1);
        if (title != nullptr) title->Update();
        if (updateLoadScreen)
            if (CActionBase* load = GetActionById(kLoadGameActionId)) load->Update();
        // The platform sign-in step ends on its first update.
        if (CActionBase* signIn = GetActionById(188)) signIn->Update();
        manager.FlushDestroyQueue();
        zelk_test::CseProjects::Frames(1);
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until the main slot is in the state (at most n frames).
    bool RunUntil(CActionTitle::State s, int n = 400) {
        for (int i = 0; i < n; ++i) {
            if (title->InState(s)) return true;
            Frame();
        }
        return title->InState(s);
    }
    // The press-start prompt looping: the logo and the prompt's first animation have run.
    void ToLoopingPrompt() {
        title->StartFlow();
        for (int i = 0; i < 60 && !title->IsPressStartShowing(); ++i) Frame();
        ASSERT_TRUE(title->IsPressStartShowing());
    }
    static uint32_t Confirm() { return 1u << ConfirmButtonIndex; }
    static uint32_t Cancel() { return 1u << CancelButtonIndex; }
    void Reopen(int32_t cursor) {
        uint32_t record[kHandOverRecordBytes / 4] = {};
        record[1] = static_cast<uint32_t>(cursor);
        PutHandOverRecord(0, record);
    }

    // The story tables a title flow writes (the ultimate mode flag, the carried unlocks) go back with the test.
    zelk_test::ScenarioTablesScope storyTables;
    std::unique_ptr<zelk_test::CseProjects> projects;
    CActionManager manager;
    CSystemData system;
    CSaveData save;
    CScenarioManager scenarios;
    CFont font;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionTitle* title = nullptr;
    bool updateLoadScreen = false;  // the frames also step the load screen the title opens
};

TEST_F(TitleTest, ACleredGameOffersTenEntriesAndItsOwnMusic) {
    struct Case {
        bool cleared;
        std::vector<int32_t> entries;
        const char* music;
        const char* other;
    };
    const Case cases[] = {{true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "data/sound/stream/title_clr.adx", "data/sound/stream/title_def.adx"},
                          {false, {0, 1, 6, 7, 8, 9}, "data/sound/stream/title_def.adx", "data/sound/stream/title_clr.adx"}};
    for (const Case& c : cases) {
        system.m_clearMarks = c.cleared ? 1 : 0;
        std::memset(system.m_titleOpened, 0, sizeof system.m_titleOpened);
        ASSERT_NE(Make(), nullptr);
        std::vector<int32_t> entries;
        for (int32_t i = 0; i < title->GetEntryCount(); ++i) entries.push_back(title->GetEntry(i));
        EXPECT_EQ(entries, c.entries) << c.cleared;
        EXPECT_NE(title->GetMusic(), kTitleMusicNone);
        EXPECT_EQ(snd_stream::FindByName(c.music), title->GetMusic()) << c.cleared;
        EXPECT_NE(snd_stream::FindByName(c.other), title->GetMusic()) << c.cleared;
        // Session bits: 0-7 always, 8-22 and 26 with a cleared game.
        EXPECT_EQ(TestSystemBit(7), 1);
        EXPECT_EQ(TestSystemBit(8), c.cleared ? 1 : 0);
        EXPECT_EQ(TestSystemBit(26), c.cleared ? 1 : 0);
        EXPECT_EQ(TestSystemBit(23), 0);
        EXPECT_EQ(system.m_titleOpened[7], 1);
        // The title clears its target to black before its layout draws.
        CRenderTarget::ClearColour(0);
        title->Draw();
        EXPECT_EQ(CRenderTarget::GetLastClearColour(), 0xFF000000u);
        title->DestroyNow();
        title = nullptr;
        Frames(2);
    }
}

TEST_F(TitleTest, LeftAloneThePressStartScreenStartsTheDemoAfterAWhiteFade) {
    ASSERT_NE(Make(), nullptr);
    ToLoopingPrompt();
    // A held button keeps the idle counter at 0.
    Frames(100);
    EXPECT_GT(title->GetIdleFrames(), 0u);
    Frame(0, 0x4);
    EXPECT_EQ(title->GetIdleFrames(), 0u);
    int frames = 0;
    for (; frames < kTitleIdleFrames + 10 && title->InState(&CActionTitle::PressStart); ++frames) Frame();
    EXPECT_EQ(frames, kTitleIdleFrames + 1) << "the update that finds the counter at 2,820 starts the fade";
    EXPECT_TRUE(title->InState(&CActionTitle::FadeOut) || title->InState(&CActionTitle::WaitFadeOpaque));
    EXPECT_EQ(title->GetFadeFrames(), 120);
    EXPECT_EQ(title->GetFadeColour(), 0xFFFFFFFFu);
    EXPECT_TRUE(snd_stream::IsStopping(title->GetMusic()));
    EXPECT_TRUE(scenarios.m_kindSelections.empty());
    ASSERT_TRUE(RunUntil(nullptr, 200));
    EXPECT_EQ(scenarios.m_kindSelections, std::vector<int32_t>{102});
    EXPECT_EQ(scenarios.m_indexSelections, std::vector<int32_t>{102});
    EXPECT_EQ(g_ScreenFade.c1, 0xFF);
}

TEST_F(TitleTest, StartIsTakenOnlyFromTheLoopingPromptAndFadesTheMusicOverHalfASecond) {
    ASSERT_NE(Make(), nullptr);
    title->StartFlow();
    Frame(kStart);  // the logo still plays: ignored
    EXPECT_TRUE(title->InState(&CActionTitle::PressStart));
    EXPECT_EQ(GetActionById(188), nullptr);
    for (int i = 0; i < 60 && !title->IsPressStartShowing(); ++i) Frame();
    ASSERT_TRUE(title->IsPressStartShowing());
    EXPECT_EQ(title->GetKind(), 32);
    Frame(kStart);
    EXPECT_TRUE(title->InState(&CActionTitle::WaitSignIn));
    EXPECT_TRUE(snd_stream::IsStopping(title->GetMusic()));
    EXPECT_TRUE(title->SideInState(nullptr));
    // The sign-in step ends by itself; the menu follows once the prompt's decide animation has ended.
    ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 100));
    EXPECT_EQ(title->GetLayout()->GetPlateCount(), 6);
    EXPECT_EQ(title->GetLayout()->GetButtonGuide(), 1u);
    EXPECT_EQ(title->GetKind(), 37);
}

// With no string table bound, the menu still reads: every entry's caption and the help line are the built-in
// texts, none of them blank.
TEST_F(TitleTest, WithoutTheStringTableTheMenuShowsItsBuiltInCaptionsAndHelp) {
    system.m_clearMarks = 1;  // all ten entries
    ASSERT_NE(Make(), nullptr);
    ToLoopingPrompt();
    Frame(kStart);
    ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 100));
    const CTitleCse* layout = title->GetLayout();
    ASSERT_EQ(layout->GetCaptionCount(), 10);
    std::set<std::string> captions;
    for (int32_t i = 0; i < layout->GetCaptionCount(); ++i) {
        ASSERT_NE(layout->GetCaption(i), nullptr) << i;
        EXPECT_STRNE(layout->GetCaption(i), "") << i;
        EXPECT_EQ(layout->GetCaption(i), TitleMenuTexts[title->GetEntry(i)]) << i;
        captions.insert(layout->GetCaption(i));
    }
    EXPECT_EQ(captions.size(), 10u) << "each entry has a caption of its own";
    EXPECT_EQ(layout->GetCaption(3), PremiumAdventureTitleText);
    ASSERT_NE(layout->GetHelpText(), nullptr);
    EXPECT_STRNE(layout->GetHelpText(), "");
    EXPECT_EQ(layout->GetHelpText(), TitleMenuHelpTexts[title->GetEntry(title->GetCursor())]);
}

// Cancel from the menu goes back to the press-start prompt with the title music prepared afresh and
// playing, the cursor on Load when a save file was seen, and Start opens the menu again.
TEST_F(TitleTest, CancelFromTheMenuGoesBackToThePromptWithTheMusicPreparedAgain) {
    for (const bool saveSeen : {false, true}) {
        CSaveData::s_saveFileSeen = saveSeen;
        ASSERT_NE(Make(), nullptr);
        ToLoopingPrompt();
        Frame(kStart);
        ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 100));
        Frame(kDown);
        Frame(Cancel());
        EXPECT_TRUE(title->InState(&CActionTitle::BackToPressStart));
        EXPECT_EQ(title->GetLayout()->GetPlateCount(), 0);
        EXPECT_EQ(title->GetLayout()->GetButtonGuide(), 0u);
        ASSERT_NE(title->GetMusic(), kTitleMusicNone);
        EXPECT_TRUE(snd_stream::IsValidHandle(title->GetMusic())) << "a new stream of the title music";
        ASSERT_TRUE(RunUntil(&CActionTitle::PressStart, 100));
        EXPECT_TRUE(title->IsMusicStarted());
        EXPECT_EQ(snd_stream::FindByName("data/sound/stream/title_def.adx"), title->GetMusic());
        EXPECT_TRUE(title->SideInState(&CActionTitle::IdleTimer));
        EXPECT_EQ(title->GetCursor(), saveSeen ? 1 : 0);
        for (int i = 0; i < 60 && !title->IsPressStartShowing(); ++i) Frame();
        ASSERT_TRUE(title->IsPressStartShowing());
        Frame(kStart);
        EXPECT_TRUE(title->InState(&CActionTitle::WaitSignIn)) << saveSeen;
        ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 100));
        EXPECT_EQ(title->GetCursor(), saveSeen ? 1 : 0);
        title->DestroyNow();
        title = nullptr;
        Frames(2);
    }
}

// Leaving the extras screen or the options page writes the system data only when it changed there.
TEST_F(TitleTest, LeavingTheExtrasOrTheOptionsSavesTheSystemDataOnlyWhenItChanged) {
    zelk_test::TempDir storeDir;
    plat::store::control().reset();
    plat::store::control().set_folder(storeDir.path());
    plat::store::init();
    struct Store {
        ~Store() {
            plat::store::shutdown();
            plat::store::control().reset();
        }
    } store;
    system.m_clearMarks = 1;  // ten entries: ids equal rows
    struct Case {
        int32_t row;
        bool changed;
    };
    for (const Case c : {Case{7, false}, Case{7, true}, Case{8, false}, Case{8, true}}) {
        ASSERT_NE(Make(), nullptr);
        // What the title itself writes at its start is the state the screens begin from.
        DestroySettingsSnapshot();
        CreateSettingsSnapshot();
        ToLoopingPrompt();
        Frame(kStart);
        ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 100));
        while (title->GetCursor() != c.row) Frame(kDown);
        Frames(3);
        Frame(Confirm());
        ASSERT_TRUE(RunUntil(c.row == 7 ? &CActionTitle::WaitExtras : &CActionTitle::RunOptions, 20)) << c.row;
        if (c.changed) system.m_options[0] = uint8_t(system.m_options[0] ^ 1);
        const int32_t writes = system.m_writes;
        if (c.row == 7) {
            GetActionById(kExtraActionId)->Kill();
        } else {
            ASSERT_NE(title->GetOptionsPage(), nullptr);
            title->GetOptionsPage()->m_finished = 1;
        }
        ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 400)) << c.row << " " << c.changed;
        EXPECT_EQ(system.m_writes - writes, c.changed ? 1 : 0) << c.row << " " << c.changed;
        EXPECT_FALSE(HaveSettingsChanged());
        EXPECT_EQ(title->GetCursor(), c.row);
        title->DestroyNow();
        title = nullptr;
        Frames(2);
    }
}

// A focus loss over the title with its music playing: the credits above it still hold their scroll, and
// the title keeps the sound running; the focus coming back lets the credits go on.
TEST_F(TitleTest, AFocusLossOverThePlayingTitleHoldsTheCreditsButNotTheSound) {
    ASSERT_NE(Make(), nullptr);
    title->StartFlow();
    for (int i = 0; i < 10 && !title->IsMusicStarted(); ++i) Frame();
    ASSERT_TRUE(title->IsMusicStarted());
    auto* roll = dynamic_cast<CActionStaffroll*>(CreateAction(kStaffrollActionId, nullptr));
    ASSERT_NE(roll, nullptr);
    ClearWindowMessages();
    g_SoundSystem.categoriesPaused = false;
    QueueWindowMessage(plat::window::kWmKillFocus, 0, 0, 0);
    EXPECT_EQ(DispatchOneWindowMessage(nullptr), 0);
    EXPECT_TRUE(roll->IsPaused());
    EXPECT_FALSE(g_SoundSystem.categoriesPaused);
    EXPECT_FALSE(snd_stream::IsPaused(title->GetMusic()));
    QueueWindowMessage(plat::window::kWmSetFocus, 0, 0, 0);
    EXPECT_EQ(DispatchOneWindowMessage(nullptr), 0);
    EXPECT_FALSE(roll->IsPaused());
    roll->DestroyNow();
}

TEST_F(TitleTest, MenuMovementWrapsOnAFreshPressAndStopsOnARepeat) {
    system.m_clearMarks = 1;
    ASSERT_NE(Make(), nullptr);
    ToLoopingPrompt();
    Frame(kStart);
    ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 100));
    ASSERT_EQ(title->GetCursor(), 0);
    Frame(kUp);  // a fresh press at the top wraps
    EXPECT_EQ(title->GetCursor(), 9);
    EXPECT_EQ(title->GetLayout()->GetCursor(), 9);
    Frame(kDown);
    EXPECT_EQ(title->GetCursor(), 0);
    Frame(kDown);
    Frame(kDown);
    EXPECT_EQ(title->GetCursor(), 2);
    for (int i = 0; i < 60; ++i) Frame(0, kUp);  // held: repeats every 2 frames after 30
    EXPECT_EQ(title->GetCursor(), 0) << "an auto-repeat stops at the top";
}

TEST_F(TitleTest, AReopenedTitlePlaysNoMusicAndGoesStraightToTheRecordedEntry) {
    system.m_clearMarks = 1;
    Reopen(6);  // the special games
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(title->GetMusic(), kTitleMusicNone);
    title->BeginIntro();
    title->StartFlow();
    EXPECT_FALSE(IsTitleResumeRequested());
    EXPECT_EQ(title->GetCursor(), 6);
    EXPECT_TRUE(title->InState(&CActionTitle::SpecialGamesEntry));
    EXPECT_NE(GetActionById(86), nullptr);

    // A cursor word outside the menu reopens the first entry rather than reading past the list.
    title->DestroyNow();
    title = nullptr;
    Frames(2);
    system.m_clearMarks = 0;
    Reopen(99);
    ASSERT_NE(Make(), nullptr);
    title->StartFlow();
    EXPECT_EQ(title->GetCursor(), 0);
    EXPECT_TRUE(title->InState(&CActionTitle::DifficultySetup));
}

TEST_F(TitleTest, TheDifficultyListDependsOnTheEntryAndTheHardClear) {
    struct Case {
        int32_t cursor;  // menu row of a cleared game: 0 new game, 2 new game from cleared data
        bool hardCleared;
        std::vector<int32_t> ids;
        int32_t cursorIndex;
    };
    const Case cases[] = {{0, false, {0, 1, 2}, 1}, {0, true, {0, 1, 2, 3}, 1}, {2, false, {1, 2}, 0}, {2, true, {1, 2, 3}, 0}};
    for (const Case& c : cases) {
        system.m_clearMarks = c.hardCleared ? 1 | 4 : 1;
        Reopen(c.cursor);
        ASSERT_NE(Make(), nullptr);
        title->StartFlow();
        if (c.cursor == 2) {
            // Entry 2 asks for a difficulty once its cleared-data file has loaded; here it goes straight on.
            title->DifficultySetup();
        } else {
            Frame();
        }
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < title->GetDifficultyCount(); ++i) ids.push_back(title->GetDifficulty(i));
        EXPECT_EQ(ids, c.ids) << c.cursor << c.hardCleared;
        EXPECT_EQ(title->GetDifficultyCursor(), c.cursorIndex);
        EXPECT_EQ(title->GetDifficulty(title->GetDifficultyCursor()), 1) << "the cursor starts on normal";
        EXPECT_EQ(title->GetLayout()->GetSubItemCount(), int32_t(c.ids.size()));
        title->DestroyNow();
        title = nullptr;
        Frames(2);
    }
}

TEST_F(TitleTest, TheDifficultyListsMouseRowsAreCentred) {
    struct Case {
        int32_t n, top, gap;
    };
    for (const Case c : {Case{3, 236, 24}, Case{4, 228, 16}, Case{2, 260, 48}}) {
        int32_t top = 0, gap = 0;
        TitleDifficultyRows(c.n, &top, &gap);
        EXPECT_EQ(top, c.top) << c.n;
        EXPECT_EQ(gap, c.gap) << c.n;
    }
}

TEST_F(TitleTest, ANewGameWritesTheDifficultyAndAddsTheBonusItemsInOrder) {
    save.ResetGameData();
    ASSERT_EQ(save.FindEmptyInventorySlot(0), 0);
    // The title is reached after playing another protagonist: the bonus still goes to protagonist 1's bag.
    const int32_t played = ProtagonistStandIn;
    ProtagonistStandIn = 2;
    struct Restore {
        int32_t v;
        ~Restore() { ProtagonistStandIn = v; }
    } restore{played};
    Reopen(0);
    ASSERT_NE(Make(), nullptr);
    title->StartFlow();
    Frame();
    ASSERT_TRUE(title->InState(&CActionTitle::DifficultySelect));
    Frame(kDown);  // hard
    Frame(Confirm());
    EXPECT_EQ(save.m_image[game_data::kDifficultyAt], 2);
    EXPECT_EQ(save.m_image[game_data::kStartDifficultyAt], 2);
    EXPECT_EQ(title->GetFadeFrames(), 30);
    EXPECT_EQ(title->GetAfterFade(), &CActionTitle::BonusItems);
    // Not the one-sheet language: the game starts once the bonus items are in.
    SetLanguageIndex(0);
    ASSERT_TRUE(RunUntil(&CActionTitle::BonusItems, 200));
    EXPECT_EQ(GetMenuActionList().count, 0);
    ASSERT_TRUE(RunUntil(&CActionTitle::StartGame, 200));
    SetLanguageIndex(3);
    const uint16_t bonus[4] = {928, 863, 15, 15};
    for (uint32_t i = 0; i < 4; ++i) {
        const InventoryEntry* first = save.GetInventoryEntry(0, i, 0, 1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->item, bonus[i]) << i;
        EXPECT_EQ(save.GetInventoryItem(0, int32_t(i)), 0) << "the protagonist played before gets nothing";
    }
    // The weapons come whole: without a weapon record the full durability is the unbreakable 0xFFFF, not 0.
    const InventoryEntry* weapon = save.GetInventoryEntry(0, 2, 0, 1);
    ASSERT_NE(weapon, nullptr);
    EXPECT_NE(weapon->durability, 0);
    // Notices 8 and 9 open popups; 10 and 11 open none.
    EXPECT_EQ(GetMenuActionList().count, 2);
}

TEST_F(TitleTest, ALoadTheLoadScreenRequestedIsClearedAndTheSlotGoesBackTo41) {
    ASSERT_NE(Make(), nullptr);
    RequestTitleLoad(5);
    EXPECT_EQ(CActionTitle::s_loadRequestSlot, 5);
    title->BeginIntro();
    EXPECT_TRUE(title->InState(&CActionTitle::LoadSlot));
    // Nothing resumable in slot 5: back to the menu, the request gone.
    ASSERT_TRUE(RunUntil(&CActionTitle::ReturnFromLoad, 40));
    EXPECT_EQ(CActionTitle::s_loadRequestPending, 0);
    EXPECT_EQ(CActionTitle::s_loadRequestSlot, kTitleNoLoadSlot);
}

TEST_F(TitleTest, WithoutAnOptionsPageTheForwardersDoNothingAndOnlyYesQuits) {
    ASSERT_NE(Make(), nullptr);
    title->ForwardKeepDisplay(1);
    title->ForwardRefreshDisplayModes();
    EXPECT_EQ(title->GetOptionsPage(), nullptr);
    static int quits = 0;
    quits = 0;
    g_PopupShellCalls.quitGame = [] { ++quits; };
    ConfirmQuit(title, 0);
    EXPECT_EQ(quits, 0);
    ConfirmQuit(nullptr, 1);
    EXPECT_EQ(quits, 1);
}

// The entries that open a mode or a screen: each confirm opens its action and waits for it; a cancelled
// ultimate box, a closed extras screen and an answered quit question come back to the menu on the same entry.
TEST_F(TitleTest, TheModeAndScreenEntriesOpenTheirActionsAndComeBackToTheMenuOnTheSameEntry) {
    system.m_clearMarks = 1;  // ten entries: ids equal rows
    ASSERT_NE(Make(), nullptr);
    ToLoopingPrompt();
    Frame(kStart);
    ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 100));
    const auto toRow = [&](int32_t row) {
        while (title->GetCursor() != row) Frame(kDown);
        Frames(3);
    };
    struct Case {
        int32_t row;
        CActionTitle::State wait;
        int32_t actionId;  // the action the entry opens (-1: none)
    };
    const Case cases[] = {
        {4, &CActionTitle::WaitUltimateBox, kUltimateBoxActionId},
        {5, &CActionTitle::WaitMovieGallery, kMovieWindowActionId},
        {6, &CActionTitle::RunSpecialGames, -1},
        {7, &CActionTitle::WaitExtras, kExtraActionId},
        {8, &CActionTitle::RunOptions, -1},
        {9, &CActionTitle::WaitQuitPopup, 244},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 400)) << c.row;
        toRow(c.row);
        Frame(Confirm());
        ASSERT_TRUE(RunUntil(c.wait, 20)) << c.row;
        if (c.actionId >= 0) { EXPECT_NE(GetActionById(c.actionId), nullptr) << c.row; }
        if (c.row == 8) { EXPECT_NE(title->GetOptionsPage(), nullptr); }
        // Close what the entry opened: the box cancels, the screens go; the gallery, the special games and
        // the options are left to their own tests and the title is made afresh.
        if (c.row == 4) {
            auto* box = dynamic_cast<CActionUltimateBox*>(GetActionById(kUltimateBoxActionId));
            ASSERT_NE(box, nullptr);
            box->m_choice = -1;
            box->m_choiceMade = true;
        } else if (c.row == 7 || c.row == 9) {
            GetActionById(c.actionId)->Kill();
        } else {
            title->Kill();
            title = nullptr;
            Frames(2);
            ASSERT_NE(Make(), nullptr);
            ToLoopingPrompt();
            Frame(kStart);
            continue;
        }
        ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 400)) << c.row;
        EXPECT_EQ(title->GetCursor(), c.row);
        if (c.actionId >= 0) { EXPECT_EQ(GetActionById(c.actionId), nullptr) << c.row; }
    }
}

// The quit question closed from outside (a lost device closes the top popup) gives no answer: the game goes
// on at the menu instead of quitting.
TEST_F(TitleTest, AQuitQuestionClosedFromOutsideDoesNotQuit) {
    system.m_clearMarks = 1;
    ASSERT_NE(Make(), nullptr);
    static int quits = 0;
    quits = 0;
    g_PopupShellCalls.quitGame = [] { ++quits; };
    ToLoopingPrompt();
    Frame(kStart);
    ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 100));
    while (title->GetCursor() != 9) Frame(kDown);
    Frames(3);
    Frame(Confirm());
    ASSERT_TRUE(RunUntil(&CActionTitle::WaitQuitPopup, 20));
    auto* popup = dynamic_cast<CActionCommonPopup*>(GetActionById(244));
    ASSERT_NE(popup, nullptr);
    popup->RequestClose();
    for (int i = 0; i < 100 && GetActionById(244) != nullptr; ++i) {
        GetActionById(244)->Update();
        Frame();
    }
    ASSERT_EQ(GetActionById(244), nullptr) << "the closed question is gone";
    ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 400));
    EXPECT_EQ(quits, 0);
    g_PopupShellCalls.quitGame = nullptr;
}

// A challenge chosen in the ultimate box hands its scenario to the mission framework and records the entry so
// that the next title reopens on it.
TEST_F(TitleTest, AChosenChallengeRecordsTheEntryAndFadesOutToTheHandOver) {
    system.m_clearMarks = 1;
    ASSERT_NE(Make(), nullptr);
    ToLoopingPrompt();
    Frame(kStart);
    ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 100));
    while (title->GetCursor() != 4) Frame(kDown);
    Frames(3);
    Frame(Confirm());
    ASSERT_TRUE(RunUntil(&CActionTitle::WaitUltimateBox, 20));
    auto* box = dynamic_cast<CActionUltimateBox*>(GetActionById(kUltimateBoxActionId));
    ASSERT_NE(box, nullptr);
    box->m_choice = 321;
    box->m_choiceMade = true;
    Frame();
    EXPECT_TRUE(title->InState(&CActionTitle::FadeOut));
    EXPECT_EQ(title->GetAfterFade(), &CActionTitle::HandOver);
    uint32_t record[kHandOverRecordBytes / 4] = {};
    ASSERT_NE(IsHandOverRecordValid(0), 0);
    ASSERT_NE(TakeHandOverRecord(0, record), 0);
    EXPECT_EQ(record[1], 4u);
}

// ---- the special-games menu

class SpecialGamesTest : public TitleTest {};

TEST_F(SpecialGamesTest, WithoutAClearedGameTheKaraokeListHoldsOnlyTheFirstSongAndItIsLocked) {
    SpecialGamesMenu menu(0);
    EXPECT_EQ(menu.GetListSize(kSpecialGamesKaraokeList), 1);
    EXPECT_EQ(menu.GetListEntry(kSpecialGamesKaraokeList, 0).id, 1015u);
    EXPECT_FALSE(IsKaraokeSongPlayable(0, 0));
    EXPECT_TRUE(IsKaraokeSongPlayable(0, 1)) << "a menu made with a value plays the first song";
    SetSystemBit(16);
    EXPECT_TRUE(IsKaraokeSongPlayable(0, 0));
    system.m_clearMarks = 1;
    SpecialGamesMenu cleared(0);
    EXPECT_EQ(cleared.GetListSize(kSpecialGamesKaraokeList), 2);
    SetSystemBit(17);
    SpecialGamesMenu all(0);
    EXPECT_EQ(all.GetListSize(kSpecialGamesKaraokeList), 3);
}


// ---- the title layout

class TitleLayoutTest : public TitleTest {
protected:
    CTitleCse* Built() {
        layout = std::make_unique<CTitleCse>();
        for (int i = 0; i < 5 && !layout->IsReady(); ++i) {
            zelk_test::CseProjects::Pump();
            layout->Update();
        }
        EXPECT_TRUE(layout->IsReady());
        EXPECT_TRUE(layout->IsSlotIdle());
        return layout.get();
    }
    std::unique_ptr<CTitleCse> layout;
};

TEST_F(TitleLayoutTest, MenuRowsUseTheTemplatesAndFrameOfTheirCount) {
    struct Case {
        int32_t n, plate, cursor, frame;
    };
    // Node r of object o lies at x = 1000 o + 10 r, y = 5 r; a one-row menu sits on node 2 of object 8.
    for (const Case c : {Case{6, 11, 14, 18}, Case{10, 13, 22, 21}, Case{7, 12, 15, 6}, Case{8, 13, 16, 9},
                         Case{1, 11, 14, 8}}) {
        CTitleCse* l = Built();
        ASSERT_NE(l, nullptr);
        l->BuildMenu(c.n, c.n - 1, 0);
        ASSERT_EQ(l->GetPlateCount(), c.n);
        ASSERT_EQ(l->GetCursorCount(), c.n);
        l->Draw();
        for (int32_t r = 0; r < c.n; ++r) {
            EXPECT_EQ(l->GetPlate(r)->GetIndex(), c.plate) << c.n;
            const int32_t node = c.n == 1 ? 2 : r + 1;
            EXPECT_FLOAT_EQ(l->GetPlate(r)->m_x, 1000.0f * float(c.frame) + 10.0f * float(node)) << c.n << " row " << r;
            EXPECT_FLOAT_EQ(l->GetPlate(r)->m_y, 5.0f * float(node)) << c.n << " row " << r;
        }
        EXPECT_EQ(l->GetCursorObj(0)->GetIndex(), c.cursor) << c.n;
        // The selected cursor sits on its row.
        EXPECT_FLOAT_EQ(l->GetCursorObj(c.n - 1)->m_x, l->GetPlate(c.n - 1)->m_x) << c.n;
        layout.reset();
        Frames(1);
    }
}

TEST_F(TitleLayoutTest, CaptionsAndHelpArePrintedAsPlainText) {
    CTitleCse* l = Built();
    ASSERT_NE(l, nullptr);
    l->BuildMenu(2, 0, 0);
    l->AddCaption("100%d %s", 0xFF00FF00u);
    l->AddCaption(nullptr, 0xFFFFFFFFu);  // a caption without text is skipped
    l->SetHelpText("50%n");
    font.m_lastText[0] = '\0';
    l->Draw();
    EXPECT_STREQ(font.m_lastText, "50%n");
    l->SetHelpText(nullptr);
    l->Draw();
    EXPECT_STREQ(font.m_lastText, "100%d %s");
    // The caption's colour keeps its own RGB and takes the plate's alpha.
    EXPECT_EQ(font.m_colour & 0x00FFFFFFu, 0x0000FF00u);
    l->ClearMenu();
    EXPECT_EQ(l->GetPlateCount(), 0);
    EXPECT_EQ(l->GetCaptionCount(), 0);
    EXPECT_EQ(l->GetHelpText(), nullptr);
}

TEST_F(TitleLayoutTest, RestartingThePromptAfterTheLogoEndedShowsItAtOnce) {
    CTitleCse* l = Built();
    ASSERT_NE(l, nullptr);
    l->ShowLogoAtOnce();
    EXPECT_FALSE(l->IsPressStartLooping());
    l->RestartPressStart();
    l->Update();
    CSEPlayState* prompt = l->GetLogoLayout()->GetObj(1);
    EXPECT_EQ(prompt->m_animId, 1);
    EXPECT_EQ(prompt->m_nextAnim, prompt->m_record->FindAnim(2));
}

// ---- the special-games menu's flow

class SpecialGamesFlow : public TitleTest {
protected:
    void SetUp() override {
        TitleTest::SetUp();
        plat::store::control().reset();
        plat::store::control().set_folder(storeDir.path());
        plat::store::init();
        CreateSteamAchievements();
        plat::store::run_callbacks();
    }
    void TearDown() override {
        menu.reset();
        DestroySteamAchievements();
        plat::store::shutdown();
        plat::store::control().reset();
        MissionGlobals() = savedMissionGlobals;  // the games the menu starts write the mission words
        TitleTest::TearDown();
    }
    CMissionVal savedMissionGlobals = MissionGlobals();
    void MenuFrame(uint32_t pressed = 0) {
        pads[0].held = pressed;
        pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        ScreenFadeUpdate();
        zelk_test::CseProjects::Pump();
        menu->Update();
        zelk_test::CseProjects::Frames(1);
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    bool MenuUntil(void (SpecialGamesMenu::*s)(), int n = 100) {
        for (int i = 0; i < n && !menu->InState(s); ++i) MenuFrame();
        return menu->InState(s);
    }
    void Open(int32_t value = 0) {
        menu = std::make_unique<SpecialGamesMenu>(value);
        menu->Start();
    }
    zelk_test::TempDir storeDir;
    std::unique_ptr<SpecialGamesMenu> menu;
};

TEST_F(SpecialGamesFlow, ALockedGameIgnoresConfirmAndCancelStepsBackThroughTheCharacterChoices) {
    system.m_clearMarks = 1;
    UnlockTrophy(VersusGameTrophy(0));  // billiards only
    ASSERT_TRUE(IsTrophyAchieved(29));
    Open();
    ASSERT_TRUE(MenuUntil(&SpecialGamesMenu::TopListInput));
    MenuFrame(Confirm());  // the versus list
    ASSERT_TRUE(MenuUntil(&SpecialGamesMenu::VersusInput));
    EXPECT_EQ(menu->GetVisibleRowCount(), 4);
    EXPECT_EQ(menu->GetLayoutPart()->GetRowCaption(0).colour, 0xFFFFFFFFu);
    EXPECT_NE(menu->GetLayoutPart()->GetRowCaption(1).colour, 0xFFFFFFFFu) << "darts is locked: grey";
    MenuFrame(kDown);
    EXPECT_EQ(menu->GetRow(0), 1);
    MenuFrame(Confirm());  // darts: no trophy, nothing happens
    MenuFrame();
    EXPECT_TRUE(menu->InState(&SpecialGamesMenu::VersusInput));
    MenuFrame(kUp);
    MenuFrame(Confirm());
    ASSERT_TRUE(MenuUntil(&SpecialGamesMenu::CharInput1P));
    MenuFrame(kDown);
    EXPECT_EQ(menu->GetCharacter(0), 1);
    MenuFrame(Confirm());
    ASSERT_TRUE(MenuUntil(&SpecialGamesMenu::CharInput2P));
    MenuFrame(Cancel());  // player 2 back to player 1
    ASSERT_TRUE(MenuUntil(&SpecialGamesMenu::CharInput1P));
    EXPECT_EQ(menu->GetCharacter(0), 1) << "player 1 keeps the character";
    MenuFrame(Cancel());  // player 1 back to the versus list
    ASSERT_TRUE(MenuUntil(&SpecialGamesMenu::VersusInput));
    MenuFrame(Confirm());
    ASSERT_TRUE(MenuUntil(&SpecialGamesMenu::CharInput1P));
    MenuFrame(Confirm());
    ASSERT_TRUE(MenuUntil(&SpecialGamesMenu::CharInput2P));
    MenuFrame(kUp);  // a fresh press at 0 wraps to 3
    MenuFrame(Confirm());
    MenuFrame();
    ASSERT_EQ(menu->IsFinished(), 1);
    EXPECT_EQ(menu->GetResult(), 622);
    EXPECT_EQ(MissionVersusCharacters()[0], 0) << "a new versus choice starts both characters at 0";
    EXPECT_EQ(MissionVersusCharacters()[1], 3);
    const auto* record = static_cast<const uint32_t*>(GetHandOverRecord(3));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[1], 0u);
    EXPECT_EQ(record[2], 0u);
}

TEST_F(SpecialGamesFlow, AHandOverRecordOutsideTheListsIsNotRestored) {
    system.m_clearMarks = 1;
    struct Case {
        uint32_t list, row;
        bool restored;
    };
    for (const Case c : {Case{1, 1, true}, Case{1, 2, false}, Case{2, 0, false}, Case{0, 3, true}, Case{0, 0xFFFFFFFFu, false}}) {
        uint32_t record[kHandOverRecordBytes / 4] = {};
        record[1] = c.list;
        record[2] = c.row;
        PutHandOverRecord(3, record);
        Open();
        ASSERT_TRUE(MenuUntil(c.restored ? (c.list == 1 ? &SpecialGamesMenu::KaraokeInput : &SpecialGamesMenu::VersusInput)
                                         : &SpecialGamesMenu::TopListInput))
            << c.list << " " << c.row;
        if (c.restored) { EXPECT_EQ(menu->GetRow(int32_t(c.list)), int32_t(c.row)); }
        EXPECT_EQ(IsHandOverRecordValid(3), 0);
        menu.reset();
        ScreenFadeReset();
    }
}

// The versus and karaoke lists are hit-tested against the lists' own registered region, whatever their
// number of rows; the regions registered for lists of that many rows (other screens') are not theirs.
TEST_F(SpecialGamesFlow, ThePointerPicksRowsOfTheListRegion) {
    system.m_clearMarks = 1;  // versus: 4 rows; karaoke: 2 songs
    InputMouse mouse;
    InputMouse* savedMouse = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    struct Restore {
        InputMouse* mouse;
        ~Restore() { g_pInputMouse.store(mouse); }
    } restore{savedMouse};
    mouse.m_regions[7] = MouseListRegion{100, 300, 500, 40, 10};
    mouse.m_regions[4] = MouseListRegion{600, 0, 100, 10, 0};
    mouse.m_cursorX = 0;
    mouse.m_cursorY = 0;
    struct Case {
        int32_t list, row;
    };
    for (const Case c : {Case{0, 2}, Case{1, 1}}) {
        Open();
        ASSERT_TRUE(MenuUntil(&SpecialGamesMenu::TopListInput));
        if (c.list == 1) MenuFrame(kDown);
        MenuFrame(Confirm());
        ASSERT_TRUE(MenuUntil(c.list == 1 ? &SpecialGamesMenu::KaraokeInput : &SpecialGamesMenu::VersusInput)) << c.list;
        ASSERT_EQ(menu->GetRow(c.list), 0);
        mouse.m_cursorX = 320;
        mouse.m_cursorY = 100 + c.row * 50 + 5;
        MenuFrame();
        EXPECT_EQ(menu->GetRow(c.list), c.row) << c.list;
        EXPECT_EQ(menu->GetLayoutPart()->m_rowCursor, c.row) << c.list;
        mouse.m_cursorX = mouse.m_cursorY = 0;
        menu.reset();
        ScreenFadeReset();
    }
}

TEST_F(SpecialGamesFlow, CancelFromTheTopListFinishesWithNoResult) {
    Open();
    ASSERT_TRUE(MenuUntil(&SpecialGamesMenu::TopListInput));
    MenuFrame(Cancel());
    for (int i = 0; i < 10 && menu->IsFinished() == 0; ++i) MenuFrame();
    EXPECT_EQ(menu->IsFinished(), 1);
    EXPECT_EQ(menu->GetResult(), -1);
    EXPECT_EQ(menu->GetLayoutPart()->m_visible, 0);
    EXPECT_EQ(IsHandOverRecordValid(3), 0);
}


// The unlocks a cleared game carries over: entries recorded in one play-through leave their bits in the system
// data, and the next game's title raises the entries' named flags again; the all-clear entry is read back from
// the milestone word (the word at offset 4 of the system file), not from another word.
TEST_F(TitleTest, TitleUnlocksRaiseTheNamedFlagsOfTheEntriesAPlayThroughRecorded) {
    // (completion bit, entry) of the 23 entries a new game gets back.
    const int32_t carried[23][2] = {
        {0, 1556},  {1, 1557},  {2, 1558},  {3, 1559},  {4, 1560},  {5, 796},   {6, 797},  {7, 800},
        {8, 1561},  {9, 801},   {10, 802},  {11, 795},  {12, 1562}, {13, 1563}, {14, 1567}, {15, 1568},
        {16, 1569}, {17, 799},  {18, 1564}, {19, 1565}, {20, 1566}, {21, 1570}, {22, 798}};
    zelk_test::ScenarioStateDesc d;
    std::vector<std::string> names = {"NONE", "ALL_CLEAR", "FLAG8"};
    for (int32_t k = 0; k < 23; ++k) names.push_back("ENTRY" + std::to_string(k));
    d.groups.push_back({"UNLOCKS", names});
    d.namedFlags.assign(1600, {0, 0});
    d.namedFlags[1587] = {0, 1};
    d.namedFlags[1586] = {0, 2};
    for (int32_t k = 0; k < 23; ++k) d.namedFlags[carried[k][1]] = {0, uint8_t(3 + k)};
    // Each play-through reads its own copy of the tables (the reading works on the image in place).
    std::vector<uint8_t> first = zelk_test::write_scenario_state(d), next = first;

    // The first play-through records every other entry and the all-clear entry.
    ASSERT_NE(CScenarioState::CreateFromImage(first.data(), uint32_t(first.size())), nullptr);
    for (int32_t k = 0; k < 23; k += 2) RecordCompletionUnlock(carried[k][1]);
    RecordCompletionUnlock(kCompletionEntryUltimateAllClear);
    CScenarioState::Destroy();

    // A new game starts from clear flags; the title gives back what the system data kept.
    ASSERT_NE(CScenarioState::CreateFromImage(next.data(), uint32_t(next.size())), nullptr);
    for (int32_t k = 0; k < 23; ++k) ASSERT_EQ(CScenarioState::TestFlag(0, 3 + k, 1), 0) << k;
    CActionTitle::ApplyTitleUnlocks();
    EXPECT_EQ(CScenarioState::TestFlag(0, 1, 1), 1) << "the all-clear entry";
    EXPECT_EQ(CScenarioState::TestFlag(0, 2, 1), 0) << "entry 1586 was not recorded";
    for (int32_t k = 0; k < 23; ++k)
        EXPECT_EQ(CScenarioState::TestFlag(0, 3 + k, 1), k % 2 == 0 ? 1 : 0) << "entry " << carried[k][1];
    CScenarioState::Destroy();
    g_RecordedCompletionUnlocks.clear();
    g_CompletionUnlocks = {};
}


TEST_F(TitleTest, ALoadScreenClosedFromThePremiumSubMenuReturnsToIt) {
    system.m_clearMarks = 1;
    Reopen(3);  // the premium adventure
    ASSERT_NE(Make(), nullptr);
    title->StartFlow();
    ASSERT_TRUE(RunUntil(&CActionTitle::PremiumMenu, 10));
    Frame();
    EXPECT_EQ(title->GetLayout()->GetSubItemCount(), 2);
    Frame(Confirm());  // choice 0: from cleared data, through the load screen
    ASSERT_TRUE(RunUntil(&CActionTitle::WaitLoadScreen, 20));
    EXPECT_EQ(title->GetLoadMode(), 1);
    EXPECT_EQ(title->GetLayout()->GetSubItemCount(), 0) << "the sub-menu gives way to the load screen";
    auto* load = dynamic_cast<CActionLoadGame*>(GetActionById(kLoadGameActionId));
    ASSERT_NE(load, nullptr);
    load->DestroyNow();  // closed without a choice
    ASSERT_TRUE(RunUntil(&CActionTitle::PremiumMenu, 20));
    EXPECT_EQ(title->GetLayout()->GetSubItemCount(), 2);
    EXPECT_EQ(title->GetLoadMode(), 0);
    EXPECT_FALSE(title->InState(&CActionTitle::BuildMenu));
    // Cancel leaves the sub-menu for the main menu.
    Frame();
    Frame(Cancel());
    ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 20));
    EXPECT_EQ(title->GetLayout()->GetSubItemCount(), 0);
    EXPECT_EQ(title->GetLayout()->GetPlateCount(), 10);
}

// A game loaded from cleared data (new game from cleared data, premium adventure) keeps the start caption it
// brought; a plain load lets it go.
TEST_F(TitleTest, ALoadFromClearedDataKeepsTheStartCaption) {
    system.m_clearMarks = 1;  // ten entries: ids equal rows
    struct Case {
        int32_t entry;
        bool kept;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
        ResumeBlock block;
        block.missionType = 300;  // a premium adventure's resume point: resumable
        ASSERT_TRUE(zelk_test::place_resume_block(save.m_image, CSaveData::kImageSize, save.m_resumeBlockOffset,
                                                  zelk_test::write_resume_block(block)));
        auto* caption = dynamic_cast<CActionStartCaption*>(CreateAction(kStartCaptionActionId, nullptr));
        ASSERT_NE(caption, nullptr);
        caption->ShowByName("Tester", nullptr, 0);
        Reopen(c.entry);
        ASSERT_NE(Make(), nullptr);
        title->StartFlow();
        // The slot file has been read: the title applies what it loaded.
        title->AfterLoadSlot();
        EXPECT_NE(title->GetMissionValue(), 0) << c.entry;
        EXPECT_EQ(caption->GetText(), c.kept ? "Tester" : "") << c.entry;
        title->DestroyNow();
        title = nullptr;
        caption->DestroyNow();
        Frames(2);
    }
}

// ---- the game-start entries through the load screen

class TitleGameStartTest : public TitleTest {
protected:
    void SetUp() override {
        TitleTest::SetUp();
        plat::store::control().reset();
        plat::store::control().set_folder(storeDir.path());
        plat::store::init();
        updateLoadScreen = true;
        // The named flags the game-start entries raise: the bonus-bit unlock of bit 0, the carried-over
        // game's flag 8, the start slot 20 and the premium adventure's flag 13.
        zelk_test::ScenarioStateDesc d;
        d.groups.push_back({"GAME_START", {"NONE", "BONUS0", "CARRIED", "START", "PREMIUM"}});
        d.namedFlags.assign(1600, {0, 0});
        d.namedFlags[1556] = {0, 1};
        d.namedFlags[8] = {0, 2};
        d.namedFlags[20] = {0, 3};
        d.namedFlags[13] = {0, 4};
        stateImage = zelk_test::write_scenario_state(d);
        ASSERT_NE(CScenarioState::CreateFromImage(stateImage.data(), uint32_t(stateImage.size())), nullptr);
        system.m_clearMarks = 1;  // ten entries: ids equal rows
        system.SetCompletionBit(0);
    }
    void TearDown() override {
        CScenarioState::Destroy();
        TitleTest::TearDown();
        plat::store::shutdown();
        plat::store::control().reset();
    }
    // A cleared-data file in the slot: a game resumable at a premium adventure's resume point.
    void PutClearedData(int32_t slot, uint32_t playTime) {
        std::vector<uint8_t> record = zelk_test::write_save_record({});
        std::memcpy(record.data() + 8, &playTime, 4);
        ResumeBlock block;
        block.missionType = 300;
        ASSERT_TRUE(zelk_test::place_resume_block(record.data(), record.size(), game_data::kResumeBlockAt,
                                                  zelk_test::write_resume_block(block)));
        char name[32];
        ASSERT_TRUE(CSaveData::SlotFileName(1, slot, name, sizeof(name)));
        ASSERT_TRUE(plat::store::remote_storage()->file_write(name, record.data(), int32_t(record.size())));
    }
    // From the press-start prompt to the confirm of the menu row.
    void ChooseRow(int32_t row) {
        ASSERT_NE(Make(), nullptr);
        ToLoopingPrompt();
        Frame(kStart);
        ASSERT_TRUE(RunUntil(&CActionTitle::TitleMenu, 100));
        while (title->GetCursor() != row) Frame(kDown);
        Frames(3);
        Frame(Confirm());
    }
    static bool Raised(int32_t bit) { return CScenarioState::TestFlag(0, bit, 1) == 1; }
    zelk_test::TempDir storeDir;
    std::vector<uint8_t> stateImage;
};

// New game from cleared data: the load screen lists the cleared-data files, the chosen one is loaded, and
// the difficulty list (no easy) follows; the confirmed game carries the cleared one over, gets no bonus
// items and starts with the title's unlocks.
TEST_F(TitleGameStartTest, ANewGameFromClearedDataLoadsTheFileAsksTheDifficultyAndStartsWithTheUnlocks) {
    PutClearedData(3, 5000);
    ChooseRow(2);
    ASSERT_TRUE(RunUntil(&CActionTitle::WaitLoadScreen, 20));
    EXPECT_EQ(title->GetLoadMode(), 1);
    auto* load = dynamic_cast<CActionLoadGame*>(GetActionById(kLoadGameActionId));
    ASSERT_NE(load, nullptr);
    Frames(2);
    ASSERT_EQ(load->GetSaveCount(), 1) << "the cleared-data file is listed";
    Frame(Confirm());
    ASSERT_TRUE(RunUntil(&CActionTitle::AfterLoadSlot, 200));
    EXPECT_EQ(GetActionById(kLoadGameActionId), nullptr) << "the load screen is gone";
    EXPECT_EQ(save.m_playTime, 5000u) << "the slot's file was read";
    ASSERT_TRUE(RunUntil(&CActionTitle::DifficultySelect, 100));
    EXPECT_NE(title->GetMissionValue(), 0);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < title->GetDifficultyCount(); ++i) ids.push_back(title->GetDifficulty(i));
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(Raised(2));
    Frame(kDown);  // hard
    Frame(Confirm());
    EXPECT_TRUE(Raised(2)) << "the cleared game was carried over";
    EXPECT_EQ(save.m_image[game_data::kDifficultyAt], 2);
    EXPECT_EQ(save.m_image[game_data::kStartDifficultyAt], 2);
    EXPECT_FALSE(Raised(1)) << "the unlocks wait for the start";
    ASSERT_TRUE(RunUntil(&CActionTitle::StartGame, 200));
    EXPECT_EQ(GetMenuActionList().count, 0) << "no bonus notices";
    for (uint32_t i = 0; i < 4; ++i) {
        const InventoryEntry* e = save.GetInventoryEntry(0, i, 0, 1);
        EXPECT_TRUE(e == nullptr || e->item == 0) << "no bonus item in bag entry " << i;
    }
    ASSERT_TRUE(RunUntil(nullptr, 10));
    EXPECT_TRUE(Raised(1)) << "bonus bit 0's unlock";
    EXPECT_TRUE(Raised(3)) << "the start slot";
    EXPECT_EQ(save.m_playTime, 5000u) << "the carried game keeps its play time";
}

// The premium adventure from the initial state: no load screen; the fade ends in the new premium game with
// the title's unlocks and the mission stack's scenario selected.
TEST_F(TitleGameStartTest, ThePremiumAdventureFromTheInitialStateStartsWithTheUnlocks) {
    ChooseRow(3);
    ASSERT_TRUE(RunUntil(&CActionTitle::PremiumMenu, 20));
    Frame();
    Frame(kDown);
    EXPECT_EQ(title->GetLayout()->GetHelpText(), PremiumStartChoiceHelpTexts[1]);
    Frame(Confirm());
    EXPECT_EQ(title->GetMissionValue(), 300);
    EXPECT_EQ(title->GetAfterFade(), &CActionTitle::NewPremium);
    EXPECT_EQ(title->GetFadeFrames(), 60);
    EXPECT_TRUE(scenarios.m_selections.empty());
    ASSERT_TRUE(RunUntil(nullptr, 200));
    EXPECT_EQ(GetActionById(kLoadGameActionId), nullptr);
    EXPECT_EQ(scenarios.m_selections, std::vector<int32_t>{int32_t(CMissionStack::GetScenarioId())});
    EXPECT_TRUE(Raised(1)) << "bonus bit 0's unlock";
    EXPECT_TRUE(Raised(4)) << "the premium adventure's flag";
    EXPECT_EQ(save.m_image[game_data::kDifficultyAt], 1);
}

}  // namespace title_test
}  // namespace

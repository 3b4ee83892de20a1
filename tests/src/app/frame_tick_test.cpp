#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/input/input_clock.h"
#include "engine/input/input_device.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "engine/gs/mouse_state.h"
#include "engine/system/facade.h"
#include "platform/os/known_folder.h"
#include "platform/pad/control.h"
#include "engine/input/pad_state.h"
#include "engine/system/engine_start.h"
#include "platform/window/control.h"
#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "port/display_info_request.h"
#include "port/letterbox.h"
#include "src/app/game_loop.h"
#include "src/app/message_ring.h"
#include "src/app/startup.h"
#include "src/app/window_pump.h"
#include "src/file/file_manager.h"
#include "src/cse/font.h"
#include "src/input_device_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_manager.h"
#include "src/main/system_state.h"
#include "src/action/action_common_popup.h"
#include "src/menu/select_pause.h"
#include "src/pause/pause_option.h"
#include "src/minigame/04Darts/darts_game.h"
#include "src/minigame/04Darts/darts_manager.h"
#include "src/minigame/04Darts/mini04_darts.h"
#include "src/minigame/32BoatChase/mgbc_manager.h"
#include "src/minigame/minigame_base.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_choice.h"
#include "src/sound/sound_system.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr const char* kFolders[kInputFolderNameCount] = {"Orvo", "Varnel4"};

int64_t g_clock = 0;
int64_t TestClock() { return g_clock += 1000; }

// Counts the manager's polls and end-of-frame calls of its slot.
class CountingListener : public CSIXAXISListener {
public:
    void Poll() override { ++polls; }
    void OnFrame() override { ++frames; }
    int polls = 0, frames = 0;
};

// One frame tick after another, with an action manager, the input objects and the input device manager.
class FrameTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        vqd::engine_start(kEngineStartScratch);
        ResetFrameTickState();
        ResetWindowState();
        ScreenFadeReset();  // a fade left running would hide the pointer as it reaches black
        g_SoundSystem = SoundSystemRecord{};  // the ticks count the sound calls from a fresh record
        plat::os::set_known_folder_root(temp.path());  // "input.ini" goes there
        plat::pad::control().reset();
        vqd::input_set_clock(&TestClock);
        vqd::input_system_start(kFolders, vqd::kPadStateCount, nullptr, nullptr, 1);
        new CActInputDeviceManager();
        g_pActionManager = new CActionManager();
    }
    void TearDown() override {
        g_pActionManager->DestroyAll();
        delete g_pActionManager;
        g_pActionManager = nullptr;
        delete g_pInputDeviceManager;
        vqd::input_system_stop();
        vqd::input_set_clock(nullptr);
        plat::pad::control().reset();
        plat::os::set_known_folder_root("");
        ResetFrameTickState();
        ResetWindowState();
        ScreenFadeReset();
        g_SoundSystem = savedSound;
        plat::window::control().reset();  // the ticks counted presented frames
        // A tick with a mission decides the letterbox bars; the decision must not outlive the test.
        Brix::letterbox() = savedLetterbox;
        vqd::engine_stop();
    }
    static CActionCommonPopup* Popup(int32_t id) {
        return dynamic_cast<CActionCommonPopup*>(g_pActionManager->GetById(id));
    }
    zelk_test::TempDir temp;
    const SoundSystemRecord savedSound = g_SoundSystem;
    const Brix::letterbox_state savedLetterbox = Brix::letterbox();
};

TEST_F(FrameTickTest, ReadsTheMouseAndDevicesOnlyWhileActiveAndNotSizing) {
    struct Case {
        uint32_t active;
        uint8_t sizeMove;
        uint32_t wantReads;
    };
    constexpr Case kCases[] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 0}};
    auto* listener = new CountingListener();
    CActInputDeviceManager::AttachListener(0, listener, 7);
    ASSERT_EQ(vqd::mouse_start(0), 0);
    int32_t cursorX = 100;
    for (const Case& c : kCases) {
        g_AppActive = c.active;
        g_SizeMoveCopy.store(c.sizeMove);
        // The cursor moves before each tick: the mouse-button update takes its position only when it runs.
        cursorX += 37;
        plat::window::control().move_mouse(cursorX, 50);
        // Each pad update stamps its time; the mouse update drops its window rectangle without a window.
        const uint64_t stamp = vqd::g_library_context->input_last_change_time;
        g_pInputMouse.load()->m_rectValid = 1;
        const int polls = listener->polls, frames = listener->frames;
        FrameTick();
        EXPECT_EQ(vqd::g_library_context->input_last_change_time != stamp, c.wantReads != 0)
            << c.active << int(c.sizeMove);
        EXPECT_EQ(g_pInputMouse.load()->m_rectValid == 0, c.wantReads != 0);
        EXPECT_EQ(vqd::mouse_record(0)->cursor_x == cursorX, c.wantReads != 0) << c.active << int(c.sizeMove);
        // The input device manager runs around every frame.
        EXPECT_EQ(listener->polls, polls + 1);
        EXPECT_EQ(listener->frames, frames + 1);
    }
    vqd::mouse_stop();
    delete listener;
}

// Every tick takes the font pages that finished loading and steps the mission manager, before the
// action manager's frame; without a font or a mission manager it skips them.
TEST_F(FrameTickTest, EveryTickUpdatesTheFontPagesAndStepsTheMissionManager) {
    FrameTick();
    CFont font;
    g_pFont = &font;
    CreateMissionManager();
    g_pMissionManager->m_firstRequestDone = 1;
    ASSERT_TRUE(g_pMissionManager->RequestMission(124));
    FrameTick();
    FrameTick();
    EXPECT_EQ(font.m_pageUpdates, 2);
    EXPECT_EQ(g_pMissionManager->m_switchState, 3);  // one switch state a tick: requested, created, entering
    g_pFont = nullptr;
    DestroyMissionManager();
}

// A frame-tick observer sees each tick twice: before the input is read, and after the frame's work (the
// tick already counted); none is called once it is taken away.
namespace frame_tick_observer {
std::vector<std::pair<int32_t, uint32_t>> g_observed;
void ObserveTick(int32_t phase) { g_observed.emplace_back(phase, g_FrameTickCount); }
}  // namespace frame_tick_observer

TEST_F(FrameTickTest, AnObserverSeesEachTickBeforeItsInputAndAfterItsWork) {
    using namespace frame_tick_observer;
    g_observed.clear();
    const uint32_t start = g_FrameTickCount;
    SetFrameTickObserver(&ObserveTick);
    FrameTick();
    FrameTick();
    SetFrameTickObserver(nullptr);
    FrameTick();
    const std::vector<std::pair<int32_t, uint32_t>> want = {
        {kFrameTickBegin, start}, {kFrameTickEnd, start + 1}, {kFrameTickBegin, start + 1}, {kFrameTickEnd, start + 2}};
    EXPECT_EQ(g_observed, want);
}

TEST_F(FrameTickTest, AFocusLossOpensOneFocusPausePopupUntilItCloses) {
    g_FocusPauseRequest = 1;
    FrameTick();
    CActionCommonPopup* popup = Popup(244);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_kind, 18);
    EXPECT_EQ(popup->m_openFlags, 7);
    EXPECT_EQ(g_FocusLossPopup, popup);
    EXPECT_EQ(g_NoFocusPopupFlag, 0u);
    EXPECT_EQ(g_FocusPauseRequest.load(), 0u);
    // A second loss while it is open opens nothing more.
    g_FocusPauseRequest = 1;
    FrameTick();
    EXPECT_EQ(g_FocusLossPopup, popup);
    // Answered, the popup closes and the shell's close call lets the frame forget it: the next loss opens a
    // new popup.
    InstallPopupShellCalls();
    popup->Answer(1);
    for (int i = 0; i < 60 && g_FocusLossPopup != nullptr; ++i) FrameTick();
    EXPECT_EQ(g_FocusLossPopup, nullptr);
    EXPECT_EQ(Popup(244), nullptr);
    g_FocusPauseRequest = 1;
    FrameTick();
    EXPECT_NE(g_FocusLossPopup, nullptr) << "a later focus loss pauses again with a popup";
    g_PopupShellCalls = PopupShellCalls{};
}

// The quit question's yes posts the quit record into the ring the loop reads: the next dispatch ends the loop.
TEST_F(FrameTickTest, TheQuitAnswerEndsTheLoopThroughTheMessageRing) {
    InstallWindowMessagePoster();
    InstallPopupShellCalls();
    ASSERT_NE(g_PopupShellCalls.quitGame, nullptr);
    g_PopupShellCalls.quitGame();
    EXPECT_EQ(g_GameQuitFlag, 1u);
    uint32_t ending = 0;
    EXPECT_EQ(DispatchOneWindowMessage(&ending), 1);
    g_PopupShellCalls = PopupShellCalls{};
    Brix::window_message_poster = nullptr;
}

TEST_F(FrameTickTest, ABusySelectPauseScreenTakesTheRequestWithoutAPopup) {
    auto* select = dynamic_cast<CActionSelectPause*>(CreateAction(kSelectPauseActionId, nullptr));
    ASSERT_NE(select, nullptr);
    select->m_busy = 1;
    g_FocusPauseRequest = 1;
    FrameTick();
    EXPECT_EQ(Popup(244), nullptr);
    EXPECT_EQ(g_FocusPauseRequest.load(), 0u);
    select->m_busy = 0;
    g_FocusPauseRequest = 1;
    FrameTick();
    EXPECT_NE(Popup(244), nullptr);
}

namespace {

// An action of the minigame range that answers a fixed pause mode (asked after every other action).
class PauseModeAnswer final : public CActionBase {
public:
    explicit PauseModeAnswer(int32_t mode) : CActionBase(260, 26, 2, kActionNoParent), m_mode(mode) {}
    int32_t GetKind() override { return m_mode; }
    int32_t m_mode;
};

// An action standing in for the page viewer of the rule pictures.
class PageViewerPresence final : public CActionBase {
public:
    PageViewerPresence() : CActionBase(97, 26, 2, kActionNoParent) {}
};

}  // namespace

// Pause mode 24 keeps the pointer only while the darts score detail or the page viewer is up.
TEST_F(FrameTickTest, CursorModeTwentyFourKeepsThePointerOnlyForTheScoreDetailOrThePageViewer) {
    auto* darts = dynamic_cast<CActionMini04Darts*>(CreateAction(kMini04DartsActionId, nullptr));
    ASSERT_NE(darts, nullptr);
    darts->PostUpdate();
    ASSERT_NE(darts->GetManager(), nullptr);
    ASSERT_TRUE(darts->GetManager()->SwitchSequence(MGDarts::kNextGame));
    auto* game = dynamic_cast<MGDarts::GameSequence*>(darts->GetManager()->GetSequence());
    ASSERT_NE(game, nullptr);
    struct Case {
        const char* what;
        int32_t mode, state;
        bool pageViewer;
        uint32_t visible;
    };
    const Case cases[] = {
        {"score detail open", 24, 67, false, 1},
        {"aiming", 24, 29, false, 0},
        {"score detail being opened", 24, 66, false, 0},
        {"page viewer", 24, 29, true, 1},
        {"another mode", 25, 29, false, 1},
    };
    // The menu the action began with faded the screen in from black; the pointer stays hidden under black.
    const ScreenFadeState savedFade = g_ScreenFade;
    for (const Case& c : cases) {
        g_ScreenFade.alpha = 0.0f;
        auto* answer = new PauseModeAnswer(c.mode);
        PageViewerPresence* viewer = c.pageViewer ? new PageViewerPresence() : nullptr;
        game->SetState(c.state);
        g_CursorVisible = 1 - c.visible;
        FrameTick();
        EXPECT_EQ(g_CursorVisible.load(), c.visible) << c.what;
        answer->DestroyNow();
        if (viewer != nullptr) viewer->DestroyNow();
    }
    // Without a darts game mode 24 hides nothing: the pointer stays as the other rules leave it.
    darts->DestroyNow();
    g_ScreenFade.alpha = 0.0f;
    auto* answer = new PauseModeAnswer(24);
    g_CursorVisible = 0;
    FrameTick();
    EXPECT_EQ(g_CursorVisible.load(), 1u) << "no darts game";
    answer->DestroyNow();
    g_ScreenFade = savedFade;
}

namespace {

// The oichokabu table, answering its pause question as the test says (its pause answer stays "no opinion").
class OichokabuTable final : public CActionMinigame {
public:
    explicit OichokabuTable(bool canPause) : CActionMinigame(272, 9, 2, kActionNoParent), m_canPause(canPause) {}
    bool CanPause() override { return m_canPause; }
    bool m_canPause;
};

}  // namespace

// In a minigame (mission bit 27) whose input context is overridden, the pointer is hidden unless the
// oichokabu table says its game may not pause now (the player's turn at the table).
TEST_F(FrameTickTest, InAMinigameTheOichokabuTableKeepsThePointerOnlyWhileItMayNotPause) {
    ASSERT_NE(IsMissionFlagBit27(), 0);
    InputKeyboard* keyboard = g_pInputKeyboard.load();
    const int32_t savedOverride = keyboard->m_contextOverride;
    keyboard->m_contextOverride = 0;
    struct Case {
        const char* what;
        int32_t table;  // -1 none, else its pause answer
        uint32_t visible;
    };
    const Case cases[] = {
        {"no table", -1, 0},
        {"a table that may pause", 1, 0},
        {"a table that may not pause", 0, 1},
    };
    for (const Case& c : cases) {
        auto* answer = new PauseModeAnswer(25);
        OichokabuTable* table = c.table >= 0 ? new OichokabuTable(c.table != 0) : nullptr;
        g_CursorVisible = 1 - c.visible;
        FrameTick();
        EXPECT_EQ(g_CursorVisible.load(), c.visible) << c.what;
        answer->DestroyNow();
        if (table != nullptr) table->DestroyNow();
    }
    keyboard->m_contextOverride = savedOverride;
}

namespace {

// The message window while it waits for the player (it refuses the pause).
class WaitingMessageWindow final : public CActionBase {
public:
    WaitingMessageWindow() : CActionBase(75, 26, 2, kActionNoParent) {}
    int32_t GetKind() override { return kPauseBlocked; }
};

}  // namespace

// In an adventure mission a waiting message window makes the pause mode 0, which hides the pointer, except
// while the message player shows a choice to pick with it.
TEST_F(FrameTickTest, InModeZeroAMessageChoiceKeepsThePointer) {
    CreateMissionManager();
    ASSERT_NE(g_pMissionManager->m_mainMission, nullptr);
    g_pMissionManager->m_mainMission->m_desc.type = 300;
    ASSERT_EQ(g_pMissionManager->GetPauseType(), 0);
    auto* messages = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(messages, nullptr);
    auto* window = new WaitingMessageWindow();
    ASSERT_EQ(g_pActionManager->GetPauseMode(0), 0);
    g_CursorVisible = 1;
    FrameTick();
    EXPECT_EQ(g_CursorVisible.load(), 0u) << "no choice";
    SMsgChoiceRequest request;
    InitChoiceRequest(&request);
    request.options[0].text = "yes";
    request.options[1].text = "no";
    request.count = 2;
    ASSERT_NE(messages->OpenChoice(request), nullptr);
    FrameTick();
    ASSERT_NE(messages->m_choice, nullptr);
    EXPECT_EQ(g_CursorVisible.load(), 1u) << "a choice is open";
    messages->CloseChoice();
    window->DestroyNow();
    messages->DestroyNow();
    DestroyMissionManager();
}

// A focus loss taken from the message ring pauses the boat chase's sounds with the rest; the focus coming
// back releases them.
TEST_F(FrameTickTest, AFocusLossRecordPausesTheBoatChaseSounds) {
    auto* chase = dynamic_cast<CActionMgBcGame*>(CreateAction(kActionIdMgBcGame, nullptr));
    ASSERT_NE(chase, nullptr);
    QueueWindowMessage(plat::window::kWmKillFocus, 0, 0, 0);
    EXPECT_EQ(DispatchOneWindowMessage(nullptr), 0);
    EXPECT_TRUE(chase->m_soundsPaused);
    EXPECT_TRUE(g_SoundSystem.categoriesPaused);
    QueueWindowMessage(plat::window::kWmSetFocus, 0, 0, 0);
    EXPECT_EQ(DispatchOneWindowMessage(nullptr), 0);
    EXPECT_FALSE(chase->m_soundsPaused);
    chase->DestroyNow();
}

TEST_F(FrameTickTest, ARefusedPauseStaysDeferredWhileItIsNotAllowed) {
    // Without a current mission the pause is never allowed: the deferred request waits and opens nothing.
    g_DeferredFocusPauseRequest = 1;
    FrameTick();
    EXPECT_EQ(Popup(244), nullptr);
    EXPECT_EQ(g_DeferredFocusPauseRequest.load(), 1u);
}

// A pad unplugged while a common popup is open: the pad-lost popup waits 60 frames after the last common
// popup has gone, then opens once with kind 24.
TEST_F(FrameTickTest, PadLostPopupWaitsSixtyFramesAfterTheLastCommonPopup) {
    g_pInputDeviceStatus->m_connectedDeviceCount = 1;
    FrameTick();
    CActionBase* other = PushMenuAction(244, nullptr, 1);
    ASSERT_NE(other, nullptr);
    g_pInputDeviceStatus->m_connectedDeviceCount = 0;
    g_pInputDeviceStatus->m_activePadLost = 1;  // stays set while no pad shows input
    FrameTick();
    EXPECT_EQ(g_PadGraceCountdown, 60);
    other->DestroyNow();
    int frames = 0;
    while (Popup(247) == nullptr && frames < 200) {
        FrameTick();
        ++frames;
    }
    EXPECT_EQ(frames, 60);
    ASSERT_NE(Popup(247), nullptr);
    EXPECT_EQ(Popup(247)->m_kind, 24);
    EXPECT_EQ(g_PadPopupShown, 1);
    // Held: no second popup while it is open.
    FrameTick();
    EXPECT_EQ(g_PadLostPopup, Popup(247));
}

// The pad-lost popup cancels a key capture or a value edit of the options page (they would wait for the lost
// pad) and leaves the page open; a page doing neither is left as it is.
TEST_F(FrameTickTest, ThePadLostPopupCancelsAKeyCaptureOfTheOptionsPage) {
    enum class Under { Capture, Edit, Nothing };
    for (const Under under : {Under::Capture, Under::Edit, Under::Nothing}) {
        SCOPED_TRACE(int(under));
        ResetFrameTickState();
        CPauseOption page(pause_option::kPageTopMenu, 0);
        ASSERT_EQ(g_pCurrentPauseOption, &page);
        if (under == Under::Capture) {
            page.m_captureArmed = 1;
            page.m_captureState = 1;
        }
        if (under != Under::Nothing) page.m_editing = 1;
        g_PadGraceCountdown = 0;
        g_pInputDeviceStatus->m_activePadLost = 1;
        FrameTick();
        ASSERT_NE(Popup(247), nullptr);
        EXPECT_EQ(page.m_captureState, 2);
        EXPECT_EQ(page.m_editing, 0);
        EXPECT_EQ(page.IsFinished(), 0) << "the page stays open";
        if (under != Under::Nothing)
            EXPECT_EQ(page.m_lastCue, pause_option::kCueCancel);
        else
            EXPECT_NE(page.m_lastCue, pause_option::kCueCancel) << "no cancel cue with nothing under way";
        g_pInputDeviceStatus->m_activePadLost = 0;
        Popup(247)->DestroyNow();
    }
}

// The pause menu's options page outlives a minigame pause's page: once that one goes, a lost pad still reaches
// the capture running on the pause menu's.
TEST_F(FrameTickTest, ALostPadReachesThePauseMenusPageAfterAShorterLivedPageHasGone) {
    ResetFrameTickState();
    CPauseOption rootPage(pause_option::kPageTopMenu, 0);
    {
        CPauseOption minigamePage(pause_option::kPageTopMenu, 0);
        ASSERT_EQ(g_pCurrentPauseOption, &minigamePage);
    }
    ASSERT_EQ(g_pCurrentPauseOption, &rootPage);
    rootPage.m_captureArmed = 1;
    rootPage.m_captureState = 1;
    rootPage.m_editing = 1;
    g_PadGraceCountdown = 0;
    g_pInputDeviceStatus->m_activePadLost = 1;
    FrameTick();
    ASSERT_NE(Popup(247), nullptr);
    EXPECT_EQ(rootPage.m_captureState, 2);
    EXPECT_EQ(rootPage.m_editing, 0);
    g_pInputDeviceStatus->m_activePadLost = 0;
    Popup(247)->DestroyNow();
}

TEST_F(FrameTickTest, ASecondPlayersLostPadStartsThatPlayersAssignmentOnceThePopupIsUp) {
    g_PadGraceCountdown = 0;
    InputKeyboard* keyboard = g_pInputKeyboard.load();
    keyboard->m_playerPadState[0] = 1;
    keyboard->m_playerPadState[1] = 2;
    keyboard->m_playerDeviceId[1] = 1001;
    g_pInputDeviceStatus->m_twoPlayerMode = 1;
    g_pInputDeviceStatus->m_playerLost[1] = 1;
    FrameTick();
    ASSERT_NE(Popup(247), nullptr);
    EXPECT_EQ(g_pInputDeviceStatus->m_playerLost[1], 0);
    EXPECT_EQ(g_pInputDeviceStatus->m_twoPlayerMode, 0);
    EXPECT_EQ(g_PadRestorePending, 1);
    EXPECT_EQ(keyboard->m_playerPadState[1], -1);
    EXPECT_EQ(keyboard->m_playerDeviceId[1], -1);
    EXPECT_EQ(keyboard->m_playerPadState[0], 1);
    EXPECT_EQ(keyboard->m_assigningPlayer, 1);
    EXPECT_EQ(keyboard->m_padAssignRunning, 1);
    // The popup finishes, but two-player play waits for the new pad.
    Popup(247)->DestroyNow();
    FrameTick();
    EXPECT_EQ(g_PadLostPopup, nullptr);
    EXPECT_EQ(g_pInputDeviceStatus->m_twoPlayerMode, 0);
    keyboard->EndPadAssign();
    FrameTick();
    EXPECT_EQ(g_pInputDeviceStatus->m_twoPlayerMode, 1);
    EXPECT_EQ(g_PadRestorePending, 0);
}

TEST_F(FrameTickTest, FocusPauseHoldsAndReleasesOnlyItsOwnVoicePause) {
    PauseForFocusLoss(1);
    EXPECT_TRUE(g_SoundSystem.categoriesPaused);
    EXPECT_TRUE(g_SoundSystem.streamsPaused);
    EXPECT_TRUE(SoundVoiceIsPaused());
    PauseForFocusLoss(0);
    EXPECT_FALSE(g_SoundSystem.categoriesPaused);
    EXPECT_FALSE(SoundVoiceIsPaused());
    // A voice pause taken by someone else outlives the focus pause.
    SoundVoiceSetPaused(true);
    PauseForFocusLoss(1);
    PauseForFocusLoss(0);
    EXPECT_TRUE(SoundVoiceIsPaused());
}

TEST_F(FrameTickTest, TheLastPassDrainsTheFileRequestsAndStopsTheSound) {
    CFileManager files(kFileManagerRequestCount);
    // Three requests that would deliver a buffer in their turn.
    struct Seen {
        int calls = 0;
        int delivered = 0;
    } seen;
    static char data[4];
    for (int i = 0; i < 3; ++i)
        files.QueueReadyBuffer("ready", data, sizeof data,
                               [](void* user, uint32_t, int32_t result, uint32_t) {
                                   auto* s = static_cast<Seen*>(user);
                                   ++s->calls;
                                   s->delivered += result;
                               },
                               &seen);
    g_pFileManager = &files;
    g_GameQuitFlag = 1;  // the loop ends on its first record
    QueueWindowMessage(0, 0, 0, 0);
    const uint32_t stopsBefore = g_SoundSystem.stopAllCalls;  // earlier tests may have stopped the sound too
    GameLoop();
    EXPECT_FALSE(files.HasPendingRequests());
    EXPECT_EQ(seen.calls, 3);
    EXPECT_EQ(seen.delivered, 0);  // every one was cancelled before its turn
    EXPECT_EQ(g_SoundSystem.stopAllCalls - stopsBefore, 1u);
    EXPECT_TRUE(IsQuitRequested());
    g_pFileManager = nullptr;
    g_SystemState.quitRequest = 0;
    g_PumpStop.store(0);
}

}  // namespace

namespace {

// An action of the normal game modes: it counts the frames in which the world moves.
class WorldProbe final : public CActionBase {
public:
    WorldProbe() : CActionBase(-1, 0, 2, kActionNoParent) {}
    void Update() override { ++updates; }
    int32_t updates = 0;
};

}  // namespace

// The pause binding pressed on the first pad, read by the frame like any input, opens the pause menu through
// the pause manager; the menu holds the world in its game mode until the binding closes it again, and then
// the world moves on.
TEST_F(FrameTickTest, ThePauseButtonOpensThePauseMenuWhichHoldsTheWorldUntilItClosesIt) {
    // The pad's state is the test's: the frame reads no devices over it.
    g_AppActive = 0;
    auto* pads = static_cast<vqd::PadState*>(vqd::g_library_context->input_device_table);
    ASSERT_NE(pads, nullptr);
    auto* world = new WorldProbe();
    ASSERT_NE(CreateAction(kPauseManagerId, nullptr), nullptr);
    const auto tick = [pads](uint32_t buttons) {
        pads[0].held = pads[0].pressed = buttons;
        FrameTick();
        pads[0].held = pads[0].pressed = 0;
    };
    tick(0);
    tick(0);
    const uint32_t modeBefore = g_pActionManager->m_gameMode;
    ASSERT_FALSE(IsPauseMenuOpen());
    tick(kPadStartButton);
    ASSERT_TRUE(IsPauseMenuOpen());
    tick(0);  // the menu's game mode applies from this frame
    const int32_t held = world->updates;
    for (int i = 0; i < 5; ++i) tick(0);
    EXPECT_EQ(g_pActionManager->m_gameMode, kPauseGameMode);
    EXPECT_EQ(world->updates, held);
    EXPECT_TRUE(IsPauseMenuOpen());
    // Pressed again: the menu closes, the mode before comes back and the world moves again.
    tick(kPadStartButton);
    for (int i = 0; i < 3 && IsPauseMenuOpen(); ++i) tick(0);
    EXPECT_FALSE(IsPauseMenuOpen());
    tick(0);
    tick(0);
    EXPECT_EQ(g_pActionManager->m_gameMode, modeBefore);
    EXPECT_GT(world->updates, held);
    world->DestroyNow();
}

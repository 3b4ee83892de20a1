#include "src/action/action_continue.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/library_context.h"
#include "engine/input/input_binding_config.h"
#include "engine/input/input_keyboard.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_yes_no.h"
#include "src/action/screen_fade.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/file/load_game.h"
#include "src/input_device_manager.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_val.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"
#include "platform/store/store.h"
#include "src/mission/mission_resume.h"
#include "tests/support/resume_block_writer.h"
#include "tests/support/temp_dir.h"
#include "src/action/action_sound_bgm_manager.h"
#include "tests/support/stream_fixture.h"

namespace {

// The continue screen run one game frame at a time with pad presses, at a chosen difficulty and count.
class ContinueTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        CreateMissionVal();
        g_pSaveData = &save;
        savedAttributes = MissionAttributeStandIn;
        MissionAttributeStandIn = 0;  // an ordinary mission: no attribute bit 31
        // The load screen fades from what the screen shows: each test starts from a clear screen, and the
        // fade a load starts is not left running for the next test.
        savedFade = g_ScreenFade;
        ScreenFadeReset();
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pSaveData = nullptr;
        MissionAttributeStandIn = savedAttributes;
        g_ScreenFade = savedFade;
        DestroyMissionVal();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pActionManager = nullptr;
    }
    // A screen shown at `difficulty` as the (count + 1)th of the count, past its 60 frames without input.
    CActionContinue* Open(int32_t difficulty = 1, int32_t count = 0) {
        save.m_image[game_data::kDifficultyAt] = uint8_t(difficulty);
        MissionGlobals().continueCount = count;
        auto* screen = dynamic_cast<CActionContinue*>(CreateAction(kContinueActionId, nullptr));
        if (screen == nullptr) return nullptr;
        ShowContinueMenu();
        for (int i = 0; i < 61; ++i) Frame(screen);
        return screen;
    }
    void Frame(CActionContinue* screen, uint32_t pressed = 0) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        screen->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    // Frames until the decision blink and its wait are over.
    void Settle(CActionContinue* screen, int n = 32) {
        for (int i = 0; i < n; ++i) {
            if (screen->menuWindow != nullptr) screen->menuWindow->DrawBlink();
            Frame(screen);
        }
    }
    // Answers the open yes/no question and lets it go.
    void Answer(int32_t* field, int32_t yes) {
        CActionBase* dialog = GetActionById(88);
        ASSERT_NE(dialog, nullptr);
        *field = yes;
        dialog->DestroyNow();
    }
    static uint32_t Confirm() { return 1u << ConfirmButtonIndex; }

    CActionManager manager;
    CSaveData save;
    uint32_t savedAttributes = 0;
    ScreenFadeState savedFade{};
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(ContinueTest, CursorWrapsOnBothEnds) {
    CActionContinue* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->state, eContinueMenu);
    Frame(screen, kPadMenuUp);
    EXPECT_EQ(screen->cursor, eContinueQuit);
    EXPECT_EQ(screen->menuWindow->m_cursor, eContinueQuit);
    EXPECT_EQ(screen->lastCue, kContinueCueCursor);
    Frame(screen, kPadMenuDown);
    EXPECT_EQ(screen->cursor, eContinueRetry);
}

TEST_F(ContinueTest, InputIsIgnoredForTheFirstSixtyFrames) {
    save.m_image[game_data::kDifficultyAt] = 0;
    auto* screen = dynamic_cast<CActionContinue*>(CreateAction(kContinueActionId, nullptr));
    ASSERT_NE(screen, nullptr);
    Frame(screen, Confirm());
    EXPECT_EQ(screen->state, eContinueIdle);  // nothing before the mission shows the menu
    ShowContinueMenu();
    for (int i = 0; i < 60; ++i) Frame(screen, i == 59 ? Confirm() : 0);
    EXPECT_EQ(screen->finished, 0);
    Frame(screen, Confirm());
    EXPECT_EQ(screen->finished, 1);
}

TEST_F(ContinueTest, RetryOffersEasyOnlyAtNormalOnOddCounts) {
    const struct {
        int32_t difficulty, count;
        bool offer;
        uint32_t attributes;
    } cases[] = {{0, 1, false, 0}, {2, 1, false, 0}, {3, 1, false, 0}, {1, 0, false, 0},
                 {1, 1, true, 0},  {1, 2, false, 0}, {1, 3, true, 0},  {1, 1, false, 0x80000000u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.difficulty << "/" << c.count << "/" << c.attributes);
        MissionAttributeStandIn = c.attributes;
        CActionContinue* screen = Open(c.difficulty, c.count);
        ASSERT_NE(screen, nullptr);
        Frame(screen, Confirm());
        EXPECT_EQ(screen->lastCue, kContinueCueDecide);
        EXPECT_EQ(screen->finished, c.offer ? 0 : 1);
        Frame(screen);
        EXPECT_EQ(screen->state, c.offer ? eContinueAskEasy : eContinueFinish);
        if (!c.offer) {
            EXPECT_TRUE(screen->IsRetryChosen());
            EXPECT_EQ(screen->easyChosen, 0);
            Frame(screen);
            EXPECT_EQ(screen->padListener, nullptr);
            EXPECT_EQ(MissionGlobals().continueCount, c.count + 1);
        }
        screen->DestroyNow();
    }
}

// A retry away from normal difficulty has nothing more to ask: the screen lets go of the pad in the frame of
// the press. At normal difficulty the pad is kept until the screen finishes (the plain retry) or for the
// questions of the easy offer.
TEST_F(ContinueTest, ARetryAwayFromNormalDifficultyLetsGoOfThePadAtOnce) {
    const struct {
        int32_t difficulty, count;
        bool detachedAtOnce;
    } cases[] = {{0, 0, true}, {2, 1, true}, {3, 0, true}, {1, 0, false}, {1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.difficulty << "/" << c.count);
        CActionContinue* screen = Open(c.difficulty, c.count);
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->padListener, nullptr);
        ASSERT_NE(screen->padListener->m_slot, nullptr);
        Frame(screen, Confirm());
        ASSERT_NE(screen->padListener, nullptr) << "the listener itself goes when the screen finishes";
        EXPECT_EQ(screen->padListener->m_slot == nullptr, c.detachedAtOnce);
        screen->DestroyNow();
    }
}

TEST_F(ContinueTest, EasyOfferAsksTwiceAndGoesBackOnASecondNo) {
    CActionContinue* screen = Open(1, 1);
    ASSERT_NE(screen, nullptr);
    Frame(screen, Confirm());
    Settle(screen);
    ASSERT_EQ(screen->state, eContinueWaitFirstAnswer);
    Answer(&screen->easyAnswer, 1);
    Settle(screen);  // the decision's wait runs out first
    ASSERT_EQ(screen->state, eContinueWaitSecondAnswer);
    Answer(&screen->easyConfirm, 0);  // no: the first question again
    Settle(screen);
    EXPECT_EQ(screen->state, eContinueWaitFirstAnswer);
    EXPECT_EQ(screen->easyAnswer, 0);
    EXPECT_NE(GetActionById(88), nullptr);
    Answer(&screen->easyAnswer, 1);
    Settle(screen);  // the decision's wait runs out first
    Answer(&screen->easyConfirm, 1);
    Settle(screen);
    EXPECT_TRUE(screen->IsRetryChosen());
    EXPECT_EQ(screen->easyChosen, 1);
}

TEST_F(ContinueTest, NoToTheFirstEasyQuestionIsAPlainRetry) {
    CActionContinue* screen = Open(1, 1);
    ASSERT_NE(screen, nullptr);
    Frame(screen, Confirm());
    Settle(screen);
    Answer(&screen->easyAnswer, 0);
    Settle(screen);
    EXPECT_TRUE(screen->IsRetryChosen());
    EXPECT_EQ(screen->easyChosen, 0);
}

TEST_F(ContinueTest, LoadOpensTheLoadScreenAndARefusedGameReturnsToTheMenuOnce) {
    CActionContinue* screen = Open(1, 0);
    ASSERT_NE(screen, nullptr);
    Frame(screen, kPadMenuDown);
    Frame(screen, Confirm());
    EXPECT_EQ(screen->loadChosen, 1);
    EXPECT_EQ(screen->state, eContinueMenu);
    Settle(screen);
    auto* load = dynamic_cast<CActionLoadGame*>(GetActionById(kLoadGameActionId));
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(load->IsFromContinue());
    // The load screen goes (its own report: closed, nothing confirmed), and a slot confirmed there would
    // have reported slot 3.
    load->DestroyNow();
    EXPECT_EQ(screen->loadClosed, 1);
    EXPECT_EQ(screen->loadChosen, 0);
    screen->loadSlot = 3;
    screen->loadConfirmed = 1;
    Frame(screen);
    EXPECT_EQ(screen->nextState, eContinueLoadSlot);
    for (int i = 0; i < 8; ++i) Frame(screen);
    // Nothing was saved in slot 3, so the loaded game has no resumable kind: back to the menu, answered.
    EXPECT_EQ(screen->state, eContinueMenu);
    EXPECT_EQ(screen->restartValue, -1);
    EXPECT_EQ(screen->finished, 0);
    EXPECT_EQ(screen->loadClosed | screen->loadConfirmed | screen->loadChosen, 0);
    for (int i = 0; i < 20; ++i) {
        Frame(screen);
        ASSERT_EQ(screen->state, eContinueMenu);  // not loaded again
    }
    EXPECT_EQ(screen->cursor, eContinueLoadAndRetry);
}

TEST_F(ContinueTest, ALoadClosedWithoutASlotStaysOnTheMenu) {
    CActionContinue* screen = Open();
    ASSERT_NE(screen, nullptr);
    screen->cursor = eContinueLoadAndRetry;
    screen->loadClosed = 1;
    screen->loadConfirmed = 0;
    Frame(screen);
    EXPECT_EQ(screen->loadClosed, 0);
    EXPECT_EQ(screen->nextState, -1);
    EXPECT_EQ(screen->state, eContinueMenu);
}

TEST_F(ContinueTest, DrawsTheMenuOverAnOpaqueBlackScreenUntilFinished) {
    zelk_test::ScopedBatchList batch;
    CActionContinue* screen = Open(0);
    ASSERT_NE(screen, nullptr);
    screen->Draw();
    const auto quads = zelk_test::batched_quads();
    ASSERT_FALSE(quads.empty());
    bool black = false;
    for (const auto& q : quads)
        black = black || (q.colour[0] == 0xFF000000u && q.left() <= 0.0f && q.top() <= 0.0f && q.width() >= 1280.0f);
    EXPECT_TRUE(black);
    Frame(screen, Confirm());
    Frame(screen);
    Frame(screen);
    ASSERT_EQ(screen->padListener, nullptr);
    batch.clear();
    screen->Draw();
    EXPECT_TRUE(zelk_test::batched_quads().empty());
}

TEST(PadTestButtonsTest, ButtonsFrom4096TestTheTriggerMask) {
    PadButtonState pad;
    pad.pressed = 0x1000;
    pad.released = 0;
    EXPECT_EQ(PadTestButtons(&pad, 0x1000), 0x1000u);
    pad.pressed = 0;
    pad.released = 0x1000;
    EXPECT_EQ(PadTestButtons(&pad, 0x1000), 0u);
    EXPECT_EQ(PadTestButtons(nullptr, 0x1000), 0u);
}

// In the menus' input context a menu button counts on its release; buttons from 4096 on, and every button
// in another context, on the press.
TEST(PadTestButtonsTest, TheMenuContextTestsMenuButtonsOnTheirRelease) {
    InputKeyboard keyboard(0);
    InputKeyboard* const saved = g_pInputKeyboard.exchange(&keyboard);
    PadButtonState pad;
    pad.pressed = 0x1001;
    pad.released = 0;
    keyboard.m_context = kInputContextUI;
    EXPECT_EQ(PadTestButtons(&pad, 0x1), 0u);
    EXPECT_EQ(PadTestButtons(&pad, 0x1000), 0x1000u);
    pad.released = 0x1;
    EXPECT_EQ(PadTestButtons(&pad, 0x1), 0x1u);
    keyboard.m_context = 0;
    pad.pressed = 0;
    EXPECT_EQ(PadTestButtons(&pad, 0x1), 0u);
    g_pInputKeyboard.store(saved);
}

// The game-over screen over a one-object layout whose animation ends at frame 10.
class GameOverTest : public ::testing::Test {
protected:
    void SetUp() override { g_pActionManager = &manager; }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    CActionManager manager;
    // A second project without objects stands in for a layout with nothing to play.
    zelk_test::CseProjects projects{{{"pjs_gameover", zelk_test::simple_csb(1, 1, 10)},
                                     {"pjs_gameover_empty", zelk_test::simple_csb(0)}}};
};

TEST_F(GameOverTest, ReadyWithoutMusicStartsAndFinishes120FramesPastTheEnd) {
    auto* screen = dynamic_cast<CActionGameOver*>(CreateAction(kGameOverActionId, nullptr));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->music, 0xFFFFFFFFu);  // no stream system here
    EXPECT_FALSE(screen->IsShowing());
    zelk_test::CseProjects::Pump();
    // The stream never plays, and the screen does not wait on it for ever.
    EXPECT_TRUE(screen->PrepareReady());
    CSEObj* object = screen->layout->GetObj(0);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsHidden());
    EXPECT_EQ(object->m_priority, 0x2000);
    EXPECT_FALSE(screen->IsShowing());
    screen->Start();
    EXPECT_FALSE(object->IsHidden());
    EXPECT_EQ(object->m_flags & kCseHeld, 0u);
    EXPECT_TRUE(screen->IsShowing());
    int frames = 0;
    while (!screen->IsFinished() && frames < 400) {
        zelk_test::CseProjects::Frames(1);
        ++frames;
    }
    EXPECT_GE(object->m_time + object->m_timePastEnd, 130.0f);
    EXPECT_EQ(object->m_time, 10.0f);  // the animation itself stands at its end
    EXPECT_LT(frames, 400);
    EXPECT_FALSE(screen->IsShowing());
}

TEST_F(GameOverTest, WithoutALayoutItIsFinishedAtOnce) {
    auto* screen = dynamic_cast<CActionGameOver*>(CreateAction(kGameOverActionId, nullptr));
    ASSERT_NE(screen, nullptr);
    delete screen->layout;
    screen->layout = nullptr;
    EXPECT_TRUE(screen->IsFinished());
    EXPECT_TRUE(screen->PrepareReady());
}

// A game-over layout whose project cannot be read counts as no layout: the screen gets ready and finishes, so
// the mission waiting on it does not wait for ever.
TEST_F(GameOverTest, ALayoutThatFailsToLoadCountsAsNone) {
    auto* screen = dynamic_cast<CActionGameOver*>(CreateAction(kGameOverActionId, nullptr));
    ASSERT_NE(screen, nullptr);
    delete screen->layout;
    screen->layout = new CCSEObjAll("pjs_not_there", 0);
    for (int i = 0; i < 5 && !screen->layout->HasFailed(); ++i) {
        zelk_test::CseProjects::Pump();
        screen->layout->Setup(1);
    }
    ASSERT_TRUE(screen->layout->HasFailed());
    EXPECT_TRUE(screen->PrepareReady());
    EXPECT_TRUE(screen->IsFinished());
}


// A game-over layout that has nothing to play to an end (no object 0, or an object whose record is gone)
// finishes once started, as one that failed to load does; until its layout is built it does not.
TEST_F(GameOverTest, ALayoutWithNothingToPlayFinishes) {
    for (const bool lostRecord : {false, true}) {
        SCOPED_TRACE(lostRecord ? "record gone" : "no object 0");
        auto* screen = dynamic_cast<CActionGameOver*>(CreateAction(kGameOverActionId, nullptr));
        ASSERT_NE(screen, nullptr);
        if (!lostRecord) {
            delete screen->layout;
            screen->layout = new CCSEObjAll("pjs_gameover_empty", 0);
            EXPECT_FALSE(screen->IsFinished()) << "still loading";
        }
        zelk_test::CseProjects::Pump();
        ASSERT_TRUE(screen->PrepareReady());
        ASSERT_TRUE(screen->layout->IsBuilt());
        screen->Start();
        if (lostRecord) {
            CSEObj* object = screen->layout->GetObj(0);
            ASSERT_NE(object, nullptr);
            EXPECT_FALSE(screen->IsFinished());
            object->m_record = nullptr;
        } else {
            ASSERT_EQ(screen->layout->GetObj(0), nullptr);
        }
        EXPECT_TRUE(screen->IsFinished());
        EXPECT_FALSE(screen->IsShowing());
        screen->DestroyNow();
    }
}

}  // namespace

namespace {
// A load that the game takes back up: the slot the load screen chose is read, the resumed kind (300) is
// accepted, and the screen finishes as a load with the kind as its restart value, the mission values reset
// and the screen counted, and the game marked as loaded from the continue screen.
TEST_F(ContinueTest, AnAcceptedLoadFinishesAsALoadWithTheResumedKind) {
    namespace ps = plat::store;
    zelk_test::TempDir dir;
    ps::control().reset();
    ps::control().set_folder(dir.path());
    ps::init();
    save.ResetGameData();
    ResumeBlock block;
    block.missionType = 300;
    block.stageId = 33;
    ASSERT_TRUE(zelk_test::place_resume_block(save.m_image, CSaveData::kImageSize, save.m_resumeBlockOffset,
                                              zelk_test::write_resume_block(block)));
    ASSERT_EQ(save.WriteSlot(0, 3), 0);
    // What is in memory now is not resumable: only the slot's record can make the load an accepted one.
    ResumeBlock unresumable;
    ASSERT_TRUE(zelk_test::place_resume_block(save.m_image, CSaveData::kImageSize, save.m_resumeBlockOffset,
                                              zelk_test::write_resume_block(unresumable)));
    CActionContinue* screen = Open(0, 4);
    ASSERT_NE(screen, nullptr);
    Frame(screen, kPadMenuDown);
    Frame(screen, Confirm());
    Settle(screen);
    auto* load = dynamic_cast<CActionLoadGame*>(GetActionById(kLoadGameActionId));
    ASSERT_NE(load, nullptr);
    // The player chooses slot 3 there; the screen writes the slot as it closes and reports the choice when
    // it goes.
    load->Confirm();
    screen->loadSlot = 3;
    load->DestroyNow();
    ASSERT_EQ(screen->loadConfirmed, 1);
    for (int i = 0; i < 12 && !screen->IsLoadDone(); ++i) Frame(screen);
    EXPECT_TRUE(screen->IsLoadDone());
    EXPECT_FALSE(screen->IsRetryChosen());
    EXPECT_EQ(screen->restartValue, 300) << "no scenario runs: the kind itself";
    Frame(screen);  // the screen's finish
    EXPECT_EQ(MissionGlobals().continueCount, 1) << "reset by the load, then this screen counted";
    EXPECT_EQ(MissionGlobals().loadedGame, 1);
    EXPECT_EQ(screen->padListener, nullptr);
    ps::shutdown();
    ps::control().reset();
}

// The game-over screen with its music: the stream file exists, so the handle is valid, and the battle music runs
// on the BGM manager when the screen is made.
class GameOverMusicTest : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        AddStream("data/snda2/stream/gameover.adx", 0);
        AddStream("data/snda2/stream/battle.adx", 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        StartActions();
        projects = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{"pjs_gameover", zelk_test::simple_csb(1, 1, 10)}});
        bgm = new CActionSoundBGMManager(kBgmManagerActionId, 20, 2, kActionNoParent);
    }
    void TearDown() override {
        g_pActionManager->DestroyAll();
        projects.reset();
        StreamTest::TearDown();
    }
    // Frames of the file manager, the sound kit and the stream system.
    void Run(int n) {
        for (int i = 0; i < n; ++i) {
            zelk_test::CseProjects::Pump();
            StreamFrames(1);
        }
    }
    std::unique_ptr<zelk_test::CseProjects> projects;
    CActionSoundBGMManager* bgm = nullptr;
};

// The screen is ready only once its music reports playing; then it stops the battle music with a fade of half
// the frames per second.
TEST_F(GameOverMusicTest, ReadinessWaitsForTheMusicAndTheBattleMusicFadesOverHalfASecond) {
    for (const int32_t fps : {60, 30}) {
        g_pActionManager->m_framesPerSecond = fps;
        bgm->PlayBattleBgm("battle.adx", 0);
        Run(2);
        ASSERT_EQ(bgm->m_started, 1) << fps;
        // The kit takes a tenth of a second to prepare the stream before it reports playing.
        plat::sound::control().set_prep_time_us(100000);
        auto* screen = dynamic_cast<CActionGameOver*>(CreateAction(kGameOverActionId, nullptr));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(snd_stream::IsValidHandle(screen->music)) << fps;
        zelk_test::CseProjects::Pump();
        ASSERT_FALSE(snd_stream::IsPlaying(screen->music)) << "prepared, not yet reported playing";
        EXPECT_FALSE(screen->PrepareReady()) << fps;
        ASSERT_EQ(screen->layoutReady, 1) << "the layout is built: only the music is awaited";
        EXPECT_EQ(bgm->m_started, 1) << "the battle music plays on while the music is not playing";
        bool ready = false;
        int frames = 0;
        for (; frames < 120 && !ready; ++frames) {
            Run(1);
            const bool playing = snd_stream::IsPlaying(screen->music);
            ready = screen->PrepareReady();
            EXPECT_EQ(ready, playing) << fps << " frame " << frames;
        }
        ASSERT_TRUE(ready) << fps;
        EXPECT_GT(frames, 1) << "the preparation took frames";
        plat::sound::control().set_prep_time_us(0);
        EXPECT_EQ(bgm->m_started, 0) << fps;
        EXPECT_EQ(bgm->m_quietCountdown, fps / 2 + 120) << "a fade of fps / 2 frames";
        EXPECT_TRUE(screen->PrepareReady()) << "ready stays ready";
        screen->Start();
        EXPECT_TRUE(screen->IsShowing());
        screen->DestroyNow();
        Run(120);  // both streams have faded out and freed their ports
    }
}

}  // namespace

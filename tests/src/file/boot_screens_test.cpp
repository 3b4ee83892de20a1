/*
 * Drives the loading screen, the patch and trophy set-up actions, the sprite pack manager and the
 * install screen one step at a time. The fixture swaps in a hand-moved clock and generated
 * layouts, clears the global hooks, and puts the globals back afterwards. Tests make actions by
 * number through CreateAction; Pump lets file loads finish, Update advances an action, and
 * FlushDestroyQueue removes those that ended themselves. Several actions share one loading
 * request, so many checks ask who started it: an action that finds a request already standing must
 * leave it alone when it goes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/store/store.h"
#include "src/action/action_manager.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/file/install.h"
#include "src/file/loading.h"
#include "src/file/resident_managers.h"
#include "src/mission/mission_callback.h"
#include "src/mission/mission_flags.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/cse_projects.h"
#include "tests/support/drawn_quads.h"

namespace {

// The loading screen's time in microseconds. It moves only through AdvanceMs, so delays are exact
// and no test has to wait.
int64_t g_fakeMicroseconds = 0;
int64_t FakeClock() { return g_fakeMicroseconds; }

// The loading screen's layout and the install bar's: objects with animations 0 and 1 (the bar's 100 frames).
std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> BootLayouts() {
    // The arguments read as objects, animations and frames: one object for the loading screen, two
    // for the install screen (its bar and its finish object). The bar's 100 frames match a
    // progress that runs from 0 to 100.
    return {{"pjs_loading", zelk_test::simple_csb(1, 2, 30)}, {"pjs_install_bar", zelk_test::simple_csb(2, 2, 100)}};
}

// Much of what the actions read is global or static, so whatever a test sets there has to be
// undone in TearDown or it would leak into the next test.
class BootScreens : public file_test::Loaders {
protected:
    void SetUp() override {
        Loaders::SetUp();
        g_pActionManager = &manager;
        projects = std::make_unique<zelk_test::CseProjects>(BootLayouts());
        g_fakeMicroseconds = 1000000;
        CActionLoading::s_clock = &FakeClock;
        g_LoadingDisplayHeight = nullptr;
        CurrentMissionStandIn = nullptr;
        g_TrophiesInstalled = false;
    }
    void TearDown() override {
        // The actions go first, while the action manager pointer, the layouts and the file manager
        // beneath them still exist; Loaders::TearDown comes last for the same reason.
        manager.DestroyAll();
        g_pActionManager = nullptr;
        CActionLoading::s_clock = &LoadingClockMicroseconds;
        g_LoadingDisplayHeight = nullptr;
        CurrentMissionStandIn = nullptr;
        projects.reset();
        g_TrophiesInstalled = false;
        plat::store::control().reset();
        // The install status outlives the fixture. The thread test expects exactly 4000, which
        // holds only if no earlier test's progress is left in it.
        ResetInstallStatus();
        Loaders::TearDown();
    }
    CActionLoading* Loading() {
        auto* l = dynamic_cast<CActionLoading*>(CreateAction(kLoadingActionId, nullptr));
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, so it cannot be
        // used in a function that returns a pointer.
        EXPECT_NE(l, nullptr);
        Pump();  // its layout loads
        return l;
    }
    void AdvanceMs(int64_t ms) { g_fakeMicroseconds += ms * 1000; }
    static bool Shown(const CActionLoading* l) { return (l->GetLoadingFlags() & kLoadingFlagShown) != 0; }

    CActionManager manager;
    std::unique_ptr<zelk_test::CseProjects> projects;
    zelk_test::ScopedBatchList batch;
};

TEST_F(BootScreens, TheLoadingLayoutShowsOnlyAfterTheRequestStoodForItsDelay) {
    CActionLoading* l = Loading();
    l->Update();
    EXPECT_NE(l->GetLoadingFlags() & kLoadingFlagSetUp, 0u);
    // The request starts at 0 ms with a delay of 500. At 300 ms the layout must still be hidden,
    // although the second request's 100 ms would already have passed; at 550 ms it is due.
    l->SetRequested(true, 500);
    EXPECT_EQ(files->m_frameBudgetMs, 33u);
    AdvanceMs(300);
    l->SetRequested(true, 100);  // a second request keeps the first start and delay
    EXPECT_EQ(l->GetDelay(), 500);
    l->Update();
    EXPECT_FALSE(Shown(l));
    AdvanceMs(250);
    l->Update();
    ASSERT_TRUE(Shown(l));
    const CSEObj* o = l->GetLayout()->GetObj(0);
    EXPECT_EQ(o->m_animId, 1);
    EXPECT_EQ(o->m_priority, kLoadingPriority);
    EXPECT_EQ(o->m_x, 0.0f);
    // Animation 1 moves the node right by 1 over its 30 frames.
    CseUpdatePlayStates();
    ASSERT_FALSE(o->Nodes().empty());
    const float start = o->Nodes()[0].x;
    // Twenty passes cover 20 of the 30 frames, a shift of about 0.67. That clears the 0.5 margin
    // and stays short of the animation's end.
    for (int i = 0; i < 20; ++i) CseUpdatePlayStates();
    EXPECT_GT(o->Nodes()[0].x, start + 0.5f);
    // Withdrawn while shown: the next update hides it, and the file manager drops to 1 ms.
    l->SetRequested(false);
    EXPECT_EQ(files->m_frameBudgetMs, 1u);
    l->Update();
    EXPECT_FALSE(Shown(l));
    EXPECT_FALSE(o->IsPlaying());
    // It is left at the animation's first frame and stays stopped in the automatic pass.
    EXPECT_FLOAT_EQ(o->Nodes()[0].x, start);
    // Hiding must also stop the object's clock, since CseUpdatePlayStates runs over the layout
    // objects by itself and would otherwise move the hidden one on.
    const float left = o->m_time;
    CseUpdatePlayStates();
    EXPECT_EQ(o->m_time, left);
}

TEST_F(BootScreens, ARequestWithdrawnBeforeTheDefaultDelayNeverShows) {
    CActionLoading* l = Loading();
    MissionCallbackDispatch(7);  // the mission system's show event: the default delay
    EXPECT_EQ(l->GetDelay(), kLoadingDefaultDelayMs);
    // The layout is loaded and updated throughout, so only the delay can keep the screen hidden.
    // These nine seconds have to stay below kLoadingDefaultDelayMs.
    for (int i = 0; i < 9; ++i) {
        AdvanceMs(1000);
        l->Update();
    }
    MissionCallbackDispatch(8);
    // Five more seconds bring the clock to 14 s after the request; a withdrawn request must not
    // come due later.
    for (int i = 0; i < 5; ++i) {
        AdvanceMs(1000);
        l->Update();
    }
    EXPECT_FALSE(Shown(l));
    ShowLoadingScreen(true);  // the missions' entry
    EXPECT_NE(l->GetLoadingFlags() & kLoadingFlagRequested, 0u);
}

TEST_F(BootScreens, OnAShortDisplayDuringMission217TheLayoutSitsToTheLeft) {
    CMission mission;
    mission.m_kind = 217;
    CurrentMissionStandIn = &mission;
    g_LoadingDisplayHeight = [] { return 480; };  // taken as 600
    CActionLoading* l = Loading();
    // With a delay of 0 the very next update shows the layout, so the clock need not move.
    l->SetRequested(true, 0);
    l->Update();
    ASSERT_TRUE(Shown(l));
    EXPECT_EQ(l->GetLayout()->GetObj(0)->m_x, -120.0f);
}

TEST_F(BootScreens, ALayoutThatNeverLoadsShowsNothing) {
    // This has to come before Loading(), which pumps the layout's load to its end.
    projects.reset();  // no layout project to load
    CActionLoading* l = Loading();
    l->SetRequested(true, 0);
    l->Update();
    EXPECT_EQ(l->GetLoadingFlags() & (kLoadingFlagSetUp | kLoadingFlagShown), 0u);
}

TEST_F(BootScreens, ThePatchActionHoldsTheLoadingScreenOnlyDuringItsMission) {
    CActionLoading* l = Loading();
    CActionBase* patch = CreateAction(202, nullptr);
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(l->GetLoadingFlags() & kLoadingFlagRequested, 0u);
    patch->DestroyNow();
    // SetRequested changes the budget to 33 or 1 ms, so the normal value proves that neither
    // creating nor destroying the action called it.
    EXPECT_EQ(files->m_frameBudgetMs, kFileManagerNormalBudgetMs);  // never touched

    CMission mission;
    mission.m_kind = kPatchMissionType;
    CurrentMissionStandIn = &mission;
    patch = CreateAction(202, nullptr);
    EXPECT_EQ(l->GetDelay(), kPatchLoadingDelayMs);
    patch->Update();
    // Update only marks the action as killed. The request is withdrawn by the time the queue has
    // been flushed, so the flush must come before the check below.
    EXPECT_NE(patch->GetFlags() & kActionFlagKilled, 0u);
    manager.FlushDestroyQueue();
    EXPECT_EQ(l->GetLoadingFlags() & kLoadingFlagRequested, 0u);
}

TEST_F(BootScreens, TheSpritePackManagerFinishesItsRequestBeforeItGoes) {
    CActionBase* manager74 = CreateAction(74, nullptr);
    ASSERT_NE(manager74, nullptr);
    auto* sprites = dynamic_cast<CActionSpriteFileManager*>(manager74);
    ASSERT_NE(sprites, nullptr);
    EXPECT_STREQ(sprites->GetLoader()->mountPath, "data/sprite");
    EXPECT_GT(files->ActiveRequestCount(), 0);
    // No Pump has run, so the request counted above is still open. Destruction itself has to bring
    // the count back to 0.
    manager74->DestroyNow();  // in the frame it was created
    EXPECT_EQ(files->ActiveRequestCount(), 0);
}

TEST_F(BootScreens, InstallProgressIsClampedAndTheSinkAccumulates) {
    CActionBase* install = CreateAction(152, nullptr);
    ASSERT_NE(install, nullptr);
    EXPECT_NE(install->GetModeMask() & kInstallModeBit, 0u);
    InstallReportProgress(7, "copying", 40);
    InstallReportProgress(7, "copying more", 55);
    // The total is 55, the second report's value, and not the sum 95.
    EXPECT_EQ(GetInstallStatus().accumulated.load(), 55);
    EXPECT_STREQ(GetInstallStatus().text, "copying more");
    InstallReportProgress(3, "x", 0);
    EXPECT_TRUE(InstallHasFailed());
    // The text passed with code 3 is not kept; the stored text ends up empty.
    EXPECT_STREQ(GetInstallStatus().text, "");
    InstallReportProgress(1, nullptr, 0);
    EXPECT_TRUE(InstallIsComplete());
    install->DestroyNow();
    EXPECT_EQ(GetInstallStatus().active, 0);

    auto* progress = dynamic_cast<CActionInstallProgress*>(CreateAction(230, nullptr));
    ASSERT_NE(progress, nullptr);
    progress->AddProgress(3);
    progress->AddProgress(-5);
    // 3 - 5 would be -2 and is held at 0; adding 250 to that is then held at 100.
    EXPECT_EQ(progress->GetProgress(), 0);
    progress->AddProgress(250);
    EXPECT_EQ(progress->GetProgress(), 100);
}

TEST_F(BootScreens, TheProgressSinkTakesReportsFromAnotherThread) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // The increments must be atomic: with a plain read and write, two threads could store
            // the same value and the sum would fall short of 4 x 1000.
            for (int i = 0; i < 1000; ++i) GetInstallStatus().accumulated.fetch_add(1);
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(GetInstallStatus().accumulated.load(), 4000);
}

TEST_F(BootScreens, TheInstallSlideshowFadesHoldsAndCrossFades) {
    auto* progress = dynamic_cast<CActionInstallProgress*>(CreateAction(230, nullptr));
    ASSERT_NE(progress, nullptr);
    progress->Update();  // 0 -> 1
    // The pack and the pictures are missing here: once their loads ended, mark them delivered.
    Pump();
    progress->GetPack()->result = 1;
    progress->Update();  // pictures requested
    Pump();
    ASSERT_EQ(progress->GetSlideState(), 2);
    for (int i = 0; i < kInstallPictureCount; ++i) {
        progress->GetPicture(i)->result = 1;
        // Each picture gets its own texture number, 10 plus its index, so a drawn quad can be
        // traced back to its picture: 11 is picture 1.
        progress->GetPicture(i)->texture = 10 + i;
    }
    progress->Update();
    EXPECT_EQ(progress->GetSlideState(), 2);  // ready, not yet visible
    progress->Show();
    ASSERT_NE(progress->GetBar(), nullptr);
    EXPECT_TRUE(progress->GetFinish()->IsHidden());
    EXPECT_NE(progress->GetFinish()->m_flags & kCseHeld, 0u);
    EXPECT_EQ(progress->GetBar()->m_time, 0.0f);  // the bar stands at the progress
    progress->Update();
    ASSERT_EQ(progress->GetSlideState(), 4);
    progress->Update();  // the first fade-in starts at half alpha
    // Half of 255 is 127.5, cut to 127. The alpha is the top byte of the colour, hence the shift
    // by 24.
    EXPECT_EQ(progress->GetColourA() >> 24, 127u);
    int frames = 0;
    while (progress->GetSlideState() == 4) {
        progress->Update();
        ++frames;
    }
    // The update before the loop already ran in state 4, so the whole fade-in takes 30 updates.
    EXPECT_EQ(frames, 29);
    frames = 0;
    while (progress->GetSlideState() == 5) {
        progress->Update();
        ++frames;
    }
    EXPECT_EQ(frames, 390);
    // The cross-fade: both transparent between frames 20 and 40; A's picture then advances by two.
    EXPECT_EQ(progress->GetSlideState(), 6);
    for (int d = 1; d <= 60; ++d) {
        progress->Update();
        if (d >= 20 && d <= 40) {
            EXPECT_EQ(progress->GetColourA() >> 24, 0u) << d;
            EXPECT_EQ(progress->GetColourB() >> 24, 0u) << d;
        }
    }
    EXPECT_EQ(progress->GetColourB() >> 24, 255u);
    // A began with picture 0 and B now shows picture 1, so A moves on to 2, ready for the next
    // cross-fade.
    EXPECT_EQ(progress->GetPictureA(), 2);
    EXPECT_FALSE(progress->GetTurn());
    // Emptied so that the two quads counted below come from this Draw alone.
    batch.clear();
    progress->Draw();
    const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
    ASSERT_EQ(quads.size(), 2u);
    // Equal priorities: the list orders them by texture. A sits at 896, B at 384 with picture 1's texture.
    const zelk_test::DrawnQuad& a = quads[0].centreX() == 896.0f ? quads[0] : quads[1];
    const zelk_test::DrawnQuad& b = quads[0].centreX() == 896.0f ? quads[1] : quads[0];
    EXPECT_EQ(a.centreX(), 896.0f);
    EXPECT_EQ(a.width(), 512.0f);
    EXPECT_EQ(a.priority, 0x4000u);
    EXPECT_EQ(b.texture, 11);
    EXPECT_EQ(b.centreX(), 384.0f);
}

// Every set-up asks for the loading screen at once and sets the trophies-installed flag, whether the store
// runs or not and whether an earlier one ran; the action ends at its first update and its request goes with it.
TEST_F(BootScreens, TheAchievementsSetUpHoldsTheLoadingScreenForOneUpdateEveryTime) {
    struct Case {
        bool storeRunning;
        bool installedBefore;
    } const cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "store " << c.storeRunning << ", installed " << c.installedBefore);
        plat::store::control().reset();
        // Set before init, whose result follows it: init returns false in the cases where the
        // store is not running.
        plat::store::control().set_running(c.storeRunning);
        ASSERT_EQ(plat::store::init(), c.storeRunning);
        g_TrophiesInstalled = c.installedBefore;
        CActionLoading* l = Loading();
        auto* trophy = dynamic_cast<CActionTrophyInstall*>(CreateAction(191, nullptr));
        ASSERT_NE(trophy, nullptr);
        EXPECT_TRUE(trophy->OwnsLoadingRequest());
        EXPECT_NE(l->GetLoadingFlags() & kLoadingFlagRequested, 0u);
        EXPECT_EQ(l->GetDelay(), 0);
        EXPECT_TRUE(g_TrophiesInstalled);
        trophy->Update();
        EXPECT_NE(trophy->GetFlags() & kActionFlagKilled, 0u);
        manager.FlushDestroyQueue();
        EXPECT_EQ(l->GetLoadingFlags() & kLoadingFlagRequested, 0u);
        // Removes this pass's loading action, so the next case begins with a new one and no
        // standing request.
        manager.DestroyAll();
    }
}

// A set-up made while a loading-screen request stands (another set-up's, or a load's) leaves that request
// to its owner when it goes.
TEST_F(BootScreens, ASetUpLeavesARequestItDidNotStartStanding) {
    CActionLoading* l = Loading();
    auto* first = dynamic_cast<CActionTrophyInstall*>(CreateAction(191, nullptr));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->OwnsLoadingRequest());
    // Cleared again because the first set-up has already set it; otherwise the check below could
    // not tell that the second one sets it too.
    g_TrophiesInstalled = false;
    auto* second = dynamic_cast<CActionTrophyInstall*>(CreateAction(191, nullptr));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->OwnsLoadingRequest());
    EXPECT_TRUE(g_TrophiesInstalled) << "the second sets the flag too";
    second->Update();
    manager.FlushDestroyQueue();
    EXPECT_NE(l->GetLoadingFlags() & kLoadingFlagRequested, 0u);  // the first one's request still stands
    first->Update();
    manager.FlushDestroyQueue();
    EXPECT_EQ(l->GetLoadingFlags() & kLoadingFlagRequested, 0u);

    l->SetRequested(true, 500);  // a load's request
    auto* third = dynamic_cast<CActionTrophyInstall*>(CreateAction(191, nullptr));
    ASSERT_NE(third, nullptr);
    // A set-up's own request has a delay of 0, so 500 shows that the load's request was not
    // replaced.
    EXPECT_EQ(l->GetDelay(), 500) << "a standing request keeps its delay";
    third->Update();
    manager.FlushDestroyQueue();
    EXPECT_NE(l->GetLoadingFlags() & kLoadingFlagRequested, 0u);
}

}  // namespace

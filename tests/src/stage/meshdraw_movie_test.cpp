/*
 * Tests the controller that shows a movie on the screen of one stage and holds that stage back
 * until the picture is up. Start requests the movie action; once the movie is ready and the stage
 * is loaded, playback starts, and a few updates later the texture is placed and the controller is
 * running. Stages without a movie are settled at once, and Stop returns the controller to idle.
 * Each frame has to update the movie action, then the movie kit, then the controller.
 */
#include "src/stage/stage_movie.h"

#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_manager.h"
#include "src/action/action_movie.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/movie_fixture.h"

namespace {
namespace meshdraw_movie_test {

class StageScreenMovieTest : public zelk_test::MovieKitFixture {
protected:
    void SetUp() override {
        MovieKitFixture::SetUp();
        graphics = std::make_unique<zelk_test::ScopedGraphics>();
        g_pActionManager = &manager;
        // The manager has to be in the global before this, since CreateAction takes no manager of
        // its own.
        stage = dynamic_cast<CActionStage*>(CreateAction(kStageActionId, nullptr));
        ASSERT_NE(stage, nullptr);
        // Adds the file under the name the controller asks for. The movie can't become ready
        // without it, which one test uses by clearing the files.
        AddMovie("data/mvusm/pachi.usm", {16, 8, 60000, 600});
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the actions are destroyed while the graphics and the
        // movie kit still exist.
        manager.DestroyAll();
        g_pActionManager = nullptr;
        graphics.reset();
        MovieKitFixture::TearDown();
    }
    // Looked up anew on each call, because the action comes and goes with Start and Stop. The
    // result is null while there is none.
    static CActionMovie* Movie() { return dynamic_cast<CActionMovie*>(GetActionById(kMovieActionId)); }
    // One frame: the movie action's own update and the kit's step, then the controller's update.
    void Frame() {
        if (CActionMovie* m = Movie()) m->Update();
        KitFrame();
        screen.Update(stage);
    }
    // Runs frames until the controller leaves state 1 (at most n).
    void FramesUntilStarted(int n = 30) {
        // The limit keeps a movie that never starts from hanging the test, so a caller has to
        // check the state afterwards.
        for (int i = 0; i < n && screen.state == CStageScreenMovie::kRequested; ++i) Frame();
    }

    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
    CActionManager manager;
    CActionStage* stage = nullptr;
    // A controller apart from the stage's own screenMovie. Frame drives this one, and the last
    // test drives the other through the stage.
    CStageScreenMovie screen;
    static constexpr int32_t kPachinko = kStageScreenMovieStage;
};

TEST_F(StageScreenMovieTest, OtherStagesHaveNoMovieAndAreNeverHeldBack) {
    for (int32_t id : {0, 3, 77, 79}) {
        stage->m_stageId = id;
        screen.Start(stage);
        EXPECT_EQ(screen.state, CStageScreenMovie::kNoMovie) << id;
        Frame();
        EXPECT_EQ(screen.IsSettled(), 1) << id;
        EXPECT_EQ(Movie(), nullptr) << id;
        screen.Stop(stage);
        EXPECT_EQ(screen.state, CStageScreenMovie::kIdle);
    }
}

TEST_F(StageScreenMovieTest, ThePachinkoStageIsHeldBackUntilTheTexturePlacedOnTheThirdUpdateAfterPlaybackStarts) {
    stage->m_stageId = kPachinko;
    screen.Start(stage);
    ASSERT_NE(Movie(), nullptr);
    EXPECT_STREQ(Movie()->GetFileName(), "data/mvusm/pachi.usm");
    EXPECT_EQ(screen.IsSettled(), 0);
    // The movie may be ready, but playback waits for the stage's loaded flag.
    for (int i = 0; i < 10; ++i) Frame();
    ASSERT_EQ(Movie()->IsReady(), 1);
    EXPECT_EQ(screen.state, CStageScreenMovie::kRequested);
    // The movie is ready by now, so this flag is the last thing playback waits for.
    stage->stageStateFlags |= CActionStage::kStageLoaded;
    FramesUntilStarted();
    ASSERT_EQ(screen.state, CStageScreenMovie::kStarted);
    EXPECT_EQ(Movie()->m_state, kMovieStatePlaying);
    // Later checks use the difference from this count, so earlier sets don't matter.
    const int32_t sets = stage->m_overrideSets;
    // The differences run 0, 0, 1 over the three updates. IsSettled is read before each frame, so
    // it is still 0 on the way into the third.
    for (int update = 1; update <= 3; ++update) {
        EXPECT_EQ(screen.IsSettled(), 0) << update;
        Frame();
        EXPECT_EQ(stage->m_overrideSets - sets, update == 3 ? 1 : 0) << update;
    }
    EXPECT_EQ(screen.state, CStageScreenMovie::kRunning);
    EXPECT_EQ(screen.IsSettled(), 1);
    EXPECT_EQ(stage->m_textureOverrides[0], Movie()->GetMovieTexture());
    Frame();
    EXPECT_EQ(stage->m_overrideSets - sets, 1) << "placed once";

    // Releasing the stage gives the meshes their own textures back and lets the movie go.
    const int32_t resets = stage->m_overrideResets;
    screen.Stop(stage);
    EXPECT_EQ(screen.state, CStageScreenMovie::kIdle);
    EXPECT_EQ(stage->m_overrideResets - resets, 1);
    // The slot reads -1 again once no override is placed.
    EXPECT_EQ(stage->m_textureOverrides[0], -1);
    EXPECT_EQ(Movie(), nullptr);
}

TEST_F(StageScreenMovieTest, StoppingWhileTheMovieIsRequestedLetsTheMovieActionGoSoTheNextStartMakesItAgain) {
    stage->m_stageId = kPachinko;
    screen.Start(stage);
    ASSERT_NE(Movie(), nullptr);
    const int32_t resets = stage->m_overrideResets;
    screen.Stop(stage);
    EXPECT_EQ(Movie(), nullptr);
    EXPECT_EQ(stage->m_overrideResets, resets) << "no texture was placed";
    // An idle controller counts as settled, so a stopped one doesn't hold a stage back.
    EXPECT_EQ(screen.IsSettled(), 1);
    screen.Start(stage);
    ASSERT_NE(Movie(), nullptr);
    stage->stageStateFlags |= CActionStage::kStageLoaded;
    FramesUntilStarted();
    EXPECT_EQ(screen.state, CStageScreenMovie::kStarted);
    screen.Stop(stage);
}

TEST_F(StageScreenMovieTest, AMovieThatNeverBecomesReadyHoldsTheStageBack) {
    Files().clear();  // no movie file
    stage->m_stageId = kPachinko;
    // The stage counts as loaded here, which leaves the missing movie as the one reason for
    // waiting.
    stage->stageStateFlags |= CActionStage::kStageLoaded;
    screen.Start(stage);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(screen.state, CStageScreenMovie::kRequested);
    EXPECT_EQ(screen.IsSettled(), 0);
    screen.Stop(stage);
    EXPECT_EQ(Movie(), nullptr);
}

TEST_F(StageScreenMovieTest, TheStageActionStartsTheMovieWithThePachinkoStageAndCountsAsLoadedOnlyOnceItsPictureIsUp) {
    ASSERT_TRUE(stage->Load(kPachinko, 0, 0));
    ASSERT_EQ(stage->screenMovie.state, CStageScreenMovie::kRequested);
    ASSERT_NE(Movie(), nullptr);
    // Records that some frame had the loaded flag set before the picture was up. Otherwise the
    // IsLoaded check in the loop could be skipped without notice.
    bool heldWhileLoaded = false;
    // Stops at kRunning or after 40 frames, and the assertion after the loop tells the two apart.
    for (int i = 0; i < 40 && stage->screenMovie.state != CStageScreenMovie::kRunning; ++i) {
        if (CActionMovie* m = Movie()) m->Update();
        KitFrame();
        // The stage's own update moves its screenMovie on, so this loop can't use Frame, which
        // updates the fixture's controller instead.
        stage->Update();
        if ((stage->stageStateFlags & CActionStage::kStageLoaded) != 0 && stage->screenMovie.state != CStageScreenMovie::kRunning) {
            heldWhileLoaded = true;
            EXPECT_EQ(stage->IsLoaded(), 0);
        }
    }
    ASSERT_EQ(stage->screenMovie.state, CStageScreenMovie::kRunning);
    EXPECT_TRUE(heldWhileLoaded);
    EXPECT_EQ(stage->IsLoaded(), 1);
    EXPECT_EQ(stage->m_textureOverrides[0], Movie()->GetMovieTexture());
    // Leaving the stage lets the movie go and takes the picture off.
    stage->Unload();
    EXPECT_EQ(stage->screenMovie.state, CStageScreenMovie::kIdle);
    EXPECT_EQ(Movie(), nullptr);
    EXPECT_EQ(stage->m_textureOverrides[0], -1);
    // Another stage has no movie and is not held back.
    ASSERT_TRUE(stage->Load(3, 0, 0));
    EXPECT_EQ(stage->screenMovie.state, CStageScreenMovie::kNoMovie);
    EXPECT_EQ(Movie(), nullptr);
}

}  // namespace meshdraw_movie_test
}  // namespace
